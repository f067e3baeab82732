#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

struct TAppContext;

// The start-up sequence: everything the main window needs before it is made.

// Runs the steps in their order on the main thread. False when the run must
// end quietly (another instance, a missing file, a failed package, an
// uninstall run); what was made stays. Failures that a message cannot answer
// are thrown (ExceptionEx) to the entry.
bool InitExe(TAppContext& app, const QStringList& arguments);

// The single-instance lock: held by this run from here to the shutdown. True
// when another instance holds it (the user has been told).
bool CheckSingleInstance(TAppContext& app);
// Where the lock lies: the runtime folder (the working folder without one),
// under the instance name with what a file name cannot hold replaced.
QString SingleInstanceLockPath();

// Loads the settings (a numbered step) and counts this start in NumStarts.
void LoadSettingsForStart();

// The language object with the language of LangDll; with that missing, the
// first listed language (LangDll then names it) or the built-in texts, after
// a warning.
void PrepareLang();

// Makes the DB and DB_BCK folders and the process's cache database, and
// starts its opening with the run's purge request. Throws ExceptionEx when
// a folder cannot be made or the opening cannot start (the user has been
// told then).
void PrepareDBStep1(TAppContext& app, bool noThreads);

// The name the messages give the program.
inline const QString kProductName = QStringLiteral("Zentrovo");
