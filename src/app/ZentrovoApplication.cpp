#include "app/ZentrovoApplication.h"

#include "app/ZentrovoFatalError.h"
#include "platform/TerminationSignals.h"
#include "ui/main/Main.h"

#include <QSocketNotifier>

TZentrovoApplication::TZentrovoApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Zentrovo"));
    // The desktop entry installed with the program (zentrovo.desktop): the
    // launcher's progress names it.
    setDesktopFileName(QStringLiteral("zentrovo"));
}

TZentrovoApplication::~TZentrovoApplication() = default;

bool TZentrovoApplication::notify(QObject* receiver, QEvent* event)
{
    return DeliverGuarded([&] { return QApplication::notify(receiver, event); });
}

void TZentrovoApplication::CloseOnTerminationSignals()
{
    m_terminationNotifier = WatchTerminationSignals();
}

std::unique_ptr<QSocketNotifier> WatchTerminationSignals()
{
    const int fd = platform::catchTerminationSignals();
    if (fd < 0)
        return nullptr;
    auto notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(), [fd] {
        platform::drainTerminationSignals(fd);
        if (fMain) {
            // A window still being made would be shown after its close: main
            // closes it once it shows.
            if (fMain->isVisible())
                fMain->CloseForTermination();
        } else
            // Before the window: every loop ends, a start-up message's
            // included (quit() would leave a modal one open), and the
            // start-up's next step sees the end asked for.
            QCoreApplication::exit(0);
    });
    return notifier;
}

bool DisplayAvailable()
{
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (!qEnvironmentVariableIsEmpty(variable))
            return true;
    return false;
}
