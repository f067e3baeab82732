#pragma once

#include <QApplication>

#include <memory>

class QSocketNotifier;

// The program's Qt application: no exception leaves an event handler into
// Qt; it is logged, shown, and the program goes on.
class TZentrovoApplication : public QApplication {
    Q_OBJECT
public:
    TZentrovoApplication(int& argc, char** argv);
    ~TZentrovoApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;

    // From here on an end asked by the session or a terminal closes the
    // main window as the user would (or ends the loop when there is none).
    void CloseOnTerminationSignals();

private:
    std::unique_ptr<QSocketNotifier> m_terminationNotifier;
};

// What CloseOnTerminationSignals sets up, for the application that runs
// the window: while the notifier lives, an end asked by the session or a
// terminal closes the main window (fMain) for termination, or ends every
// loop before there is one. None when the signals cannot be caught.
std::unique_ptr<QSocketNotifier> WatchTerminationSignals();

// Whether Qt can reach a display: without one it would abort inside its own
// start.
bool DisplayAvailable();
