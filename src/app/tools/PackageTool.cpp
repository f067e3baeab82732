// Build helper that makes the contents and the protection of the program's
// packages:
//   PackageTool lang <file>        writes the English language file
//   PackageTool xor <from> <to>    writes <from> XOR-ed with the package key
// The archive itself is made by the 7-Zip tool in between.

#include "app/LibSpecKeys.h"
#include "settings/LangEnglish.h"
#include "settings/LangFile.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>

namespace {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char** argv)
{
    const QString command = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (command == QStringLiteral("lang") && argc == 3)
        return writeFile(QString::fromLocal8Bit(argv[2]), EncodeLangFile(EnglishLangEntries())) ? 0 : 1;
    if (command == QStringLiteral("xor") && argc == 4) {
        QFile in(QString::fromLocal8Bit(argv[2]));
        if (!in.open(QIODevice::ReadOnly))
            return 1;
        QByteArray bytes = in.readAll();
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char(uint8_t(bytes[i]) ^ kPackageXorKey[size_t(i) % kPackageXorKey.size()]);
        return writeFile(QString::fromLocal8Bit(argv[3]), bytes) ? 0 : 1;
    }
    std::fprintf(stderr, "usage: PackageTool lang <file> | xor <from> <to>\n");
    return 2;
}
