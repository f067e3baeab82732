#pragma once

// The batch rename's work on the files, without a window: the entries of
// the selected files, the count of names that may collide, and the rename
// of one entry with its numbered fall-back. Main thread only.
//
// Every rename goes through the item's own rename, which never replaces an
// existing entry and accepts only one valid name component: a built name
// holding "/" fails with 123 and moves nothing.

#include "ui/dialogs/RenameNItemsPattern.h"

#include <QHash>
#include <QString>

#include <vector>

class TGroupItems;

// One entry per selected file, group by group in list order; every group
// counts for the group number, also one without a selected file.
std::vector<RenameEntry> BuildRenameEntries(const std::vector<TGroupItems*>& groups);

// Names that may collide: a built path met before (without regard to case),
// and a changed name whose path exists already. One entry can count twice.
int32_t CountNameConflicts(const QString& pattern, const std::vector<RenameEntry>& entries);

// The next numbered variant to try for each taken name, kept for a whole
// run, so that many files built to one name cost one attempt each.
using TNumberedNames = QHash<QString, int>;

// Renames one entry's file and sets its status, new name and error code. A
// taken name is followed by "name (k).ext" for k from 2 on, passing over
// every variant the folder holds already (file or folder). A failed file is
// marked as failed for the grid, with the low 16 bits of its error code.
void RenameEntryFile(RenameEntry& entry, const QString& pattern, bool renameSystemFiles, TNumberedNames& numbered);

// Unmarks the files that a previous operation marked as failed.
void ClearFailedStates(const std::vector<TGroupItems*>& groups);

// The log's dump line of a processed entry ("" for status 1).
QString RenameDumpLine(const RenameEntry& entry);
