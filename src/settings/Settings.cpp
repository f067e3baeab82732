/*
 * Defines the one process-wide settings record that every module reads.
 */
#include "settings/Settings.h"

TSettings Settings;
