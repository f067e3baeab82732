// Every test file includes GoogleTest, whose parse was a third of a test
// file's compile time, and most include the program's common headers.
#pragma once

#include "ProgramHeaders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
