#include "app/InitExe.h"
#include "foundation/ExceptionEx.h"

#include <QApplication>

#include <cstdio>
#include <utility>

// The program entry. The main window arrives with its own module; until then
// the program prepares its log and ends cleanly.
int main(int argc, char** argv)
{
    AppContext = new TAppContext;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zentrovo"));
    try {
        PrepareLogsStep1(*AppContext);
    } catch (const ExceptionEx& e) {
        // Nothing is logged yet: there is no log.
        std::fprintf(stderr, "%s\n", qUtf8Printable(e.Message));
        return 1;
    }
    ShutdownAppContext(*AppContext);
    delete std::exchange(AppContext, nullptr);
    return 0;
}
