#pragma once

// The program itself as a user starts it: a child process under a home of
// its own, on the off-screen platform or on an X server of its own, and what
// it leaves behind (its exit code, standard error and log).

#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>

namespace endtoend {

enum class Display { Offscreen, Xvfb };

const char* DisplayName(Display display);

// The program, the repository's scripts folder.
QString ProgramPath();
QString ScriptPath(const QString& name);

struct Outcome {
    // -1 when the run did not end by itself within its bound.
    int ExitCode = -1;
    QString StandardError;
};

// A run that a test acted on while it ran (a signal sent, say).
struct WatchedOutcome {
    bool Acted = false;      // the act was done
    bool Finished = false;   // the program ended by itself within the bound after the act
    bool OverMemory = false; // killed: its resident memory passed the bound
    int ExitCode = -1;       // when Finished; 128 + the signal when a signal ended it
    long PeakKiB = 0;
    QString StandardError;
    std::string Hang; // what the program was doing when it was killed for lateness

    std::string Describe() const;
};

struct LogLine {
    QString Level;
    QString Description;
    QString Record;
};

// HOME, the XDG folders and TMPDIR as they are set in this process (a
// test's temporary home); the places the program keeps its data follow.
class ProgramHome {
public:
    ProgramHome();
    QString Path() const { return m_home; }
    QString Working() const { return m_home + QStringLiteral("/.local/share/Zentrovo"); }

    QProcessEnvironment Environment(Display display) const;
    Outcome Run(const QStringList& arguments, Display display) const;
    // The same off screen with `overrides` ("NAME=value") set over the home's
    // environment, and the program started through `wrapper` (a command and
    // its arguments, the program's path and arguments after them).
    Outcome RunWith(const QStringList& arguments, const QStringList& overrides, const QStringList& wrapper) const;
    // The same off screen; `act` is asked every few milliseconds while the
    // program runs, its process id given, until it answers that it acted.
    // From then on the program has `boundAfterActMs` to end; it is killed
    // past that, or once its resident memory passes `memoryBoundKiB`. A
    // `wrapper` as RunWith's must end by executing the program in its own
    // process, so that the process id is the program's.
    WatchedOutcome RunWatched(const QStringList& arguments, const std::function<bool(qint64 pid)>& act,
                              int boundAfterActMs, long memoryBoundKiB, const QStringList& wrapper = {}) const;

    // The records of the last run's log, in their order, read from the log
    // or from its archive; the log and its archive are removed first by
    // ForgetLog, so that each run is read on its own.
    QList<LogLine> LogLines() const;
    void ForgetLog() const;

private:
    QString m_home;
};

// The system's python3 with a script of the repository.
Outcome RunScript(const QString& script, const QStringList& arguments);

// The index of the first line at or after `from` whose description starts
// with `prefix`, or -1.
qsizetype IndexOfPrefix(const QList<LogLine>& lines, const QString& prefix, qsizetype from = 0);

} // namespace endtoend
