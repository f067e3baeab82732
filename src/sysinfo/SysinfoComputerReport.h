#pragma once

#include <QString>

// What the log of a run tells about the machine: processor, memory, computer
// name, machine identifiers, the running account, the program file, the
// system, firmware and board, the interface language, the drives (detailed
// form) and the support summary. `report` is replaced. Every value stands
// alone: one that fails is logged and leaves its field empty, so the report
// always comes whole.
void GetComputerReport(QString& report);

// "<available>Bytes. / <total>Bytes." of the physical memory; a figure that
// cannot be read shows as 0.
QString GetPhysicalMemoryText();

// Writes the report, followed by a line end, as the detail of the Init line
// "Computer" (the main window does so while it is made).
void LogComputerReport();
