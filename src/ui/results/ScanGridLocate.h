#pragma once

// The locate dialog as the grid sees it: it belongs to the result dialogs,
// above the grid; the main window installs the maker that shows it, and a
// grid without one does not offer the command.

#include <QString>

#include <functional>

class QWidget;

// Asks for the path of a file to find among the results, starting from
// `path`: true with the path to look for, false (the path untouched) when
// the user cancelled.
using TLocateMaker = std::function<bool(QWidget* owner, QString& path)>;
void SetLocateMaker(TLocateMaker maker);
const TLocateMaker& LocateMaker();
