#include "locations/ZipNameList.h"

namespace {

// How the program's text carries a byte that is not UTF-8 (platform/FileNames.h),
// and how the tool carries it.
constexpr char16_t kProgramEscapeBase = 0xDC00;
constexpr char16_t kToolEscapeBase = 0xEF00;

void appendUnit(QByteArray& bytes, char16_t unit)
{
    bytes.append(char(unit & 0xFF));
    bytes.append(char(unit >> 8));
}

} // namespace

QByteArray ZipNameListContent(const QString& pattern)
{
    QByteArray bytes;
    bytes.reserve((pattern.size() + 1) * 2);
    for (const QChar c : pattern) {
        char16_t unit = c.unicode();
        if (unit >= 0xDC80 && unit <= 0xDCFF)
            unit = char16_t(unit - kProgramEscapeBase + kToolEscapeBase);
        appendUnit(bytes, unit);
    }
    appendUnit(bytes, u'\n');
    return bytes;
}

