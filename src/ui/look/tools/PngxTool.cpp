// Writes the scrambled .pngx copy of a picture for a theme:
//   zentrovo_pngx_tool <picture> <target.pngx>
#include "ui/look/ThemesPngx.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: zentrovo_pngx_tool <picture> <target.pngx>\n");
        return 2;
    }
    if (WritePngxFile(args.at(1), args.at(2)) != 0) {
        std::fprintf(stderr, "cannot scramble %s into %s\n", qUtf8Printable(args.at(1)), qUtf8Printable(args.at(2)));
        return 1;
    }
    return 0;
}
