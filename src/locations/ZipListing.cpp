#include "locations/ZipListing.h"

#include "foundation/SystemTime.h"
#include "locations/ZipEntryPath.h"

namespace {

constexpr qsizetype kDateWidth = 19;  // "YYYY-MM-DD HH:MM:SS"
constexpr qsizetype kAttributesAt = 20;
constexpr qsizetype kSizeAt = 26;
constexpr qsizetype kNumberWidth = 12; // the size and compressed-size columns
constexpr qsizetype kNameGap = 2;      // blanks before the inner path

bool isBlank(QStringView text)
{
    for (const QChar c : text) {
        if (c != u' ')
            return false;
    }
    return true;
}

// Decimal digits after optional leading blanks.
bool readNumber(QStringView field, int64_t& value)
{
    qsizetype at = 0;
    while (at < field.size() && field[at] == u' ')
        ++at;
    if (at == field.size() || field.size() - at > 18)
        return false;
    value = 0;
    for (; at < field.size(); ++at) {
        const char16_t c = field[at].unicode();
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
    }
    return true;
}

// The end of a right-aligned number column that starts at `from`: a value
// wider than the column runs on up to the next blank.
qsizetype numberColumnEnd(QStringView line, qsizetype from)
{
    qsizetype end = from + kNumberWidth;
    while (end < line.size() && line[end] != u' ')
        ++end;
    return end;
}

bool readDate(QStringView field, platform::FileTime& time)
{
    time = 0;
    if (isBlank(field))
        return true;
    int64_t year, month, day, hour, minute, second;
    if (!readNumber(field.mid(0, 4), year) || !readNumber(field.mid(5, 2), month) ||
        !readNumber(field.mid(8, 2), day) || !readNumber(field.mid(11, 2), hour) ||
        !readNumber(field.mid(14, 2), minute) || !readNumber(field.mid(17, 2), second))
        return false;
    SYSTEMTIME st;
    st.wYear = uint16_t(year);
    st.wMonth = uint16_t(month);
    st.wDay = uint16_t(day);
    st.wHour = uint16_t(hour);
    st.wMinute = uint16_t(minute);
    st.wSecond = uint16_t(second);
    // A date the calendar does not have is kept as no date at all.
    if (!SystemTimeToFileTime(st, time))
        time = 0;
    return true;
}

bool isRuleLine(QStringView line)
{
    if (line.size() < kDateWidth)
        return false;
    for (qsizetype i = 0; i < kDateWidth; ++i) {
        if (line[i] != u'-')
            return false;
    }
    return true;
}

} // namespace

ZipLineKind ParseListingLine(QStringView line, TZipItem& item)
{
    if (line.size() <= kAttributesAt || line[kDateWidth] != u' ')
        return ZipLineKind::Malformed;
    if (line[kAttributesAt] == u'D')
        return ZipLineKind::Folder;
    if (line.size() <= kSizeAt || line[kSizeAt - 1] != u' ')
        return ZipLineKind::Malformed;
    const qsizetype sizeEnd = numberColumnEnd(line, kSizeAt);
    if (sizeEnd >= line.size())
        return ZipLineKind::Malformed;
    const qsizetype packedEnd = numberColumnEnd(line, sizeEnd + 1);
    const qsizetype nameAt = packedEnd + kNameGap;
    if (nameAt >= line.size() || !isBlank(line.mid(packedEnd, kNameGap)))
        return ZipLineKind::Malformed;

    TZipItem parsed;
    if (!readDate(line.first(kDateWidth), parsed.LastWriteTime))
        return ZipLineKind::Malformed;
    const QStringView sizeField = line.mid(kSizeAt, sizeEnd - kSizeAt);
    if (!isBlank(sizeField) && !readNumber(sizeField, parsed.Size))
        return ZipLineKind::Malformed;
    SplitInnerPath(line.mid(nameAt).toString(), parsed.Folder, parsed.FileName);
    if (parsed.FileName.isEmpty())
        return ZipLineKind::Malformed;
    item = std::move(parsed);
    return ZipLineKind::File;
}

ZipListing ParseListing(const QString& output)
{
    ZipListing listing;
    QStringView text(output);
    if (const qsizetype nul = text.indexOf(QChar(0)); nul >= 0)
        text = text.first(nul);
    // A name may hold a carriage return, which the tool prints as it is:
    // only a line feed ends a line, and a carriage return before it is taken
    // off only when the table's rule line ends that way too.
    bool crlf = false;
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype end = text.indexOf(u'\n', at);
        if (end < 0)
            end = text.size();
        QStringView line = text.mid(at, end - at);
        at = end + 1;

        if (!listing.hasTable) {
            listing.hasTable = isRuleLine(line);
            crlf = listing.hasTable && line.endsWith(u'\r');
            continue;
        }
        if (crlf && line.endsWith(u'\r'))
            line.chop(1);
        if (isRuleLine(line))
            break;
        TZipItem item;
        switch (ParseListingLine(line, item)) {
        case ZipLineKind::File:
            listing.items.append(std::move(item));
            break;
        case ZipLineKind::Folder:
            break;
        case ZipLineKind::Malformed:
            listing.malformedLines.append(line.toString());
            break;
        }
    }
    return listing;
}
