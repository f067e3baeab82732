#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

struct TAppContext;

// The start-up sequence: everything the main window needs before it is made.

// How the start-up sequence ended: the window may be made; the run ends as
// it was meant to (another instance runs and the user was told, an uninstall
// run); or it ends on a failure (a folder that cannot be made, a missing
// file, a failed package, a settings file that cannot be read, an unattended
// run that another instance keeps out), which the user has been told and the
// exit code must say; or an end asked for by a signal (SIGTERM, Ctrl+C) took
// effect between two steps.
enum class TInitOutcome { Run, EndAsMeant, Failed, EndAsked };

// Runs the steps in their order on the main thread; what was made stays.
// Failures that a message cannot answer are thrown (ExceptionEx) to the
// entry.
TInitOutcome InitExe(TAppContext& app, const QStringList& arguments);

// The single-instance lock: held by this run from here to the shutdown. True
// when another running instance holds it (the user has been told: in an
// unattended run by one line on standard error). A file or a link at the
// lock's name that no running instance holds is taken over.
bool CheckSingleInstance(TAppContext& app);
// Where the lock lies: the working folder, under the instance name with what
// a file name cannot hold replaced.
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
