#include <QApplication>

// The program entry. The start-up sequence and the main window arrive with
// their own modules; until then the program starts and ends cleanly.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zentrovo"));
    return 0;
}
