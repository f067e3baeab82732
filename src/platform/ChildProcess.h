#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <utility>

// Runs another program without a window and without a shell: the arguments
// go to it one by one, as given, every name with its exact bytes (see
// ChildCommand.h), and nothing it reads or writes reaches the program's own
// standard streams.
namespace platform {

// What a child that never ran to its end answers: it could not start (the
// file is missing or not executable), or it was killed by a signal.
constexpr int kChildFailed = -1;

// Starts the program, waits for it without a time-out and answers its exit
// code, or kChildFailed.
int runChildAndWait(const QString& program, const QStringList& arguments);

// Starts the program and leaves it running on its own: true once it has
// started.
bool startChildDetached(const QString& program, const QStringList& arguments);

// How a watched run of a child ended.
enum class ChildEnd {
    Exited,     // it ended on its own: the exit code tells how
    NotStarted, // it could not start, or the caller was stopping already
    Crashed,    // a signal ended it
    Stopped,    // the caller asked to stop: it was killed
};

struct ChildRunOptions {
    // Set in the child's environment on top of the program's own.
    QList<std::pair<QString, QString>> environment;
    // Keep what the child writes to its standard output and error, merged,
    // in memory; otherwise both go nowhere. Its standard input is always empty.
    bool captureOutput = false;
    // How long one wait lasts before the callbacks below are asked again.
    int sliceMs = 50;
    // Asked before the start and between waits: true kills the child.
    std::function<bool()> shouldStop;
    // Told after each wait while the child still runs: the time since its start.
    std::function<void(int64_t elapsedMs)> stillRunning;
};

struct ChildRun {
    ChildEnd end = ChildEnd::NotStarted;
    int exitCode = 0;  // with ChildEnd::Exited
    QByteArray output; // what was captured, also from a child that did not exit on its own
};

// Starts the program and waits for it in slices, so that a caller that is
// stopping never waits on a child that hangs.
ChildRun runChildWatched(const QString& program, const QStringList& arguments, const ChildRunOptions& options);

} // namespace platform
