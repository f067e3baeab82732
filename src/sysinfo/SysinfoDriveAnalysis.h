#pragma once

#include <QString>

// One line per drive of the machine (every root of GetLogicalDriveRoots, in
// its order), appended to `text`; nothing is emptied first. The short form
// (support summary) gives type, solid-state guess and size; the detailed form
// (computer report) adds the disk number, command queueing, bus, mount state,
// file system, free space, cluster size, and first logs the list of drives at
// Init level. Both end with the device's vendor, model, revision and serial.
// A drive whose queries fail still gets its line, with empty or zero fields.
void AnalyseDisks(QString& text, bool shortForm);
