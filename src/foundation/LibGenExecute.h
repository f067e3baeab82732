#pragma once

#include <QString>
#include <QStringList>

// Runs a program without a window; its arguments go to it one by one, never
// through a shell. With `wait`, waits for it without a time-out and answers
// its exit code; without, answers 0 once it has started. -1 when the program
// file does not exist, when it cannot be started, and when it was killed
// before it could end on its own.
int ExecuteHidden(const QString& program, const QStringList& arguments, bool wait);
