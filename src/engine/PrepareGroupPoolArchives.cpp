/*
 * Holds the program's archive lister, null until start-up installs one.
 */
#include "engine/PrepareGroupPoolArchives.h"

std::atomic<TArchiveLister*> gArchiveLister{nullptr};
