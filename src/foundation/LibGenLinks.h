#pragma once

#include <QString>

#include <cstdint>

// Links, shortcuts and the programs that open files, as the desktop knows
// them. Called on the main thread; nothing here keeps state.

// Whether symbolic links can be made in the folder: 0 when a test link could
// be made (it is removed again at once), else the Windows error (1314 when
// the file system or the user cannot make symbolic links there). `flags`
// has no meaning on this system.
uint32_t TestSymbolicLinkCreation(const QString& folder, uint32_t flags);

// Writes a desktop link to `target` named after the target's file name, as
// `linkPath` + ".desktop", or with bit 0 of `flags` with ".desktop" in place
// of the link path's extension. An existing file is never replaced. 0 on
// success; 1, after an Error record, when the link could not be written.
int CreateShortCut(const QString& linkPath, const QString& target, uint32_t flags);

// The full path of the default program for files with this extension (dot
// included), or "".
QString AssociatedExecutable(const QString& extension);

// Opens the file with its default program: with `useAssociation` by starting
// the program associated with its extension (when there is none, a Warning
// and the desktop's own way of opening it), else the desktop's own way.
// False when it was handed over, true when that failed.
bool ExeDefaultProgramForFile(const QString& file, bool useAssociation);

// With `parsingForm`, the parsing name of the "This PC" folder; the desktop
// has no such folder to show, so the display form is "".
QString ThisPcShellName(bool parsingForm);
