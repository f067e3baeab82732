/*
 * Holds the installed services pointer, null until the program sets it.
 */
#include "model/ScanItemServices.h"

std::atomic<TScanItemServices*> gScanItemServices{nullptr};
