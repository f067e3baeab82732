#pragma once

#include <QStringList>

class TfMain;

// The file-name masks offered by cobFilenameWildcards, "*.*" first.
QStringList DefaultFilenameMasks();

// Puts the scan configuration (mode page, criteria and filters) back to its
// built-in default. Controls it does not name keep their state: the
// sensibility, the folders, the audio tag and device-name tolerances.
void DefaultConfiguration(TfMain& form);
