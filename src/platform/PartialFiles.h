#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// The hidden ".zentrovo-<hex>.partial" files that stand beside a target while
// it is written, where the file system gives no unnamed file, and for the
// moment between linking a finished file and renaming it over an old one. A
// run killed outright leaves them behind; the next file staged in the same
// folder removes what earlier runs left there (StagedFile.h).
namespace platform {

// A fresh name of the pattern in `folder` (not yet taken when made, but not
// reserved either: create it with O_EXCL or link it without replacing).
QByteArray newPartialName(const QByteArray& folder);

// `name` (one component) is exactly of the pattern the program makes.
bool isPartialName(const QByteArray& name);

// Removes, once per folder in a run, the partial files earlier runs left in
// `folder`: names of the pattern that are regular files of this user, last
// written before this run began and locked by no writer (a running copy of
// the program holds a lock on the file it writes). Links are never followed.
void removeLeftoverPartials(const QByteArray& folder);

// Takes the path of each leftover removed, for the log. Until one is set
// they go to qInfo. Called from whichever thread staged the file.
using PartialRemovalSink = std::function<void(const QString& path)>;
void setPartialRemovalSink(PartialRemovalSink sink);

} // namespace platform
