#include "ui/results/ScanGridExport.h"

#include "model/ScanGroupCriteria.h"
#include "model/ScanGroupItems.h"
#include "model/ScanItem.h"
#include "model/ScanItemGroupState.h"
#include "model/ScanItemMediaValues.h"
#include "model/ScanItemPaths.h"
#include "platform/FileNames.h"
#include "platform/FileReplace.h"

#include <QDateTime>

namespace {

constexpr char16_t kReplacement = u'\uFFFD';

// One exported file's values as texts.
struct FileTexts {
    QString Folder;
    QString Name;
    QString Creation;
    QString LastAccess;
    QString LastWrite;
    QString Size;
    QString Dimension; // empty when the pool kind has none
    QString Duration;
    bool HasDimension = false;
    bool HasDuration = false;
};

FileTexts textsOf(const TScanItem& item, int8_t kind, const TExportTimes& times, int32_t dateFormat)
{
    FileTexts texts;
    // Bytes that are no UTF-8 become U+FFFD, so every document converts to
    // valid UTF-8 or UTF-16.
    texts.Folder = item.Folder ? platform::displayName(*item.Folder) : QString();
    texts.Name = item.Name ? platform::displayName(*item.Name) : QString();
    // A file that can no longer be read gets three empty times.
    if (times.Known) {
        texts.Creation = ExportDateTimeText(times.Creation, dateFormat);
        texts.LastAccess = ExportDateTimeText(times.LastAccess, dateFormat);
        texts.LastWrite = ExportDateTimeText(times.LastWrite, dateFormat);
    }
    texts.Size = QString::number(item.Size);
    texts.HasDimension = kind == skImage || kind == skVideo;
    texts.HasDuration = kind == skVideo || kind == skAudio;
    if (texts.HasDimension)
        texts.Dimension = QString::number(ItemWidth(item)) + QStringLiteral(" x ") + QString::number(ItemHeight(item));
    if (texts.HasDuration)
        texts.Duration = QString::number(ItemDuration(item));
    return texts;
}

// Characters that XML 1.0 does not allow at all, even as references.
bool forbiddenInXml(char16_t c)
{
    return (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF;
}

// Markup escaping shared by HTML and XML: the specials as named
// references, CR, LF and TAB as numeric ones so that readers keep them,
// characters the document may not hold as U+FFFD (for HTML also the C1
// controls, which XML allows).
QString escapeMarkup(const QString& text, const TExportOptions& options, bool html)
{
    QString result;
    result.reserve(text.size() + 16);
    bool replaced = false;
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        switch (c) {
        case u'&':
            result += QStringLiteral("&amp;");
            break;
        case u'<':
            result += QStringLiteral("&lt;");
            break;
        case u'>':
            result += QStringLiteral("&gt;");
            break;
        case u'"':
            result += QStringLiteral("&quot;");
            break;
        case u'\r':
            result += QStringLiteral("&#13;");
            break;
        case u'\n':
            result += QStringLiteral("&#10;");
            break;
        case u'\t':
            result += QStringLiteral("&#9;");
            break;
        default:
            if (forbiddenInXml(c) || (html && c >= 0x7F && c <= 0x9F)) {
                result += QChar(kReplacement);
                replaced = true;
            } else {
                result += qc;
            }
        }
    }
    if (replaced && options.OnReplacedCharacters)
        options.OnReplacedCharacters(text);
    return result;
}

QString escapeJson(const QString& text)
{
    QString result;
    result.reserve(text.size() + 8);
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c == u'\\' || c == u'"') {
            result += u'\\';
            result += qc;
        } else if (c < 0x20) {
            result += QStringLiteral("\\u%1").arg(uint(c), 4, 16, QChar(u'0'));
        } else {
            result += qc;
        }
    }
    return result;
}

// RFC 4180: a field holding the separator, a quote, CR or LF is quoted,
// its quotes doubled; every other field stays as it is.
QString quoteCsv(const QString& field, const QString& separator)
{
    const bool needs = field.contains(u'"') || field.contains(u'\r') || field.contains(u'\n')
        || (!separator.isEmpty() && field.contains(separator));
    if (!needs)
        return field;
    QString doubled = field;
    doubled.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QStringLiteral("\"") + doubled + QStringLiteral("\"");
}

// Converts and writes each piece; the first failure ends the document.
class Sink {
public:
    Sink(platform::ReplacingFile& file, bool utf16)
        : m_file(file)
        , m_utf16(utf16)
    {
    }
    uint32_t Error() const { return m_error; }
    void Raw(const void* data, size_t size)
    {
        if (m_error == 0)
            m_error = m_file.write(data, size);
    }
    void Write(const QString& text)
    {
        if (m_utf16) {
            QByteArray bytes;
            bytes.resize(text.size() * 2);
            for (qsizetype i = 0; i < text.size(); ++i) {
                const char16_t c = text[i].unicode();
                bytes[2 * i] = char(c & 0xFF);
                bytes[2 * i + 1] = char(c >> 8);
            }
            Raw(bytes.constData(), size_t(bytes.size()));
        } else {
            const QByteArray bytes = text.toUtf8();
            Raw(bytes.constData(), size_t(bytes.size()));
        }
    }

private:
    platform::ReplacingFile& m_file;
    bool m_utf16;
    uint32_t m_error = 0;
};

const QString kCsvHeader[9] = {QStringLiteral("GroupId"),          QStringLiteral("Path"),
                               QStringLiteral("Filename"),         QStringLiteral("Creation Time"),
                               QStringLiteral("Last Access Time"), QStringLiteral("Last Write Time"),
                               QStringLiteral("File size (bytes)"), QStringLiteral("Dimension (pixels)"),
                               QStringLiteral("Duration (ms)")};

QString htmlHead(const TExportOptions& options)
{
    return QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
                          "\"http://www.w3.org/TR/html4/loose.dtd\">\r\n<html>\r\n<head>\r\n<title>")
        + escapeMarkup(options.Title, options, true)
        + QStringLiteral("</title>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\r\n"
                         "<style type=\"text/css\"><!--\r\n"
                         "table { border: 1px solid #669bdc; background:#48688e; margin-top: 50px;border-spacing: 1px;}"
                         "tr.odd {background:#dbeafb;}tr.even {background:#dbfbf0;}"
                         "tr.header {background:#285080; color:#FFFFFF;}th,td {padding:4px 6px;}"
                         "--></style>\r\n</head>\r\n<body>\r\n<center>\r\n<table>\r\n");
}

const QString kHtmlHeaderRow = QStringLiteral(
    "<tr class=\"header\">\r\n\t<th>GroupId</th><th>Path</th><th>Filename</th><th>Creation Time</th>"
    "<th>Last Access Time</th><th>Last Write Time</th><th>File size (bytes)</th><th>Dimension (pixels)</th>"
    "<th>Duration (ms)</th>\r\n</tr>\r\n");

QString htmlRow(int32_t number, const FileTexts& t, const TExportOptions& options)
{
    const QString cell = QStringLiteral("</td>\r\n\t<td>");
    QString row = QStringLiteral("<tr class=\"") + (number % 2 ? QStringLiteral("odd") : QStringLiteral("even"))
        + QStringLiteral("\">\r\n\t<td>") + QString::number(number) + cell + escapeMarkup(t.Folder, options, true) + cell
        + escapeMarkup(t.Name, options, true) + cell + t.Creation + cell + t.LastAccess + cell + t.LastWrite + cell + t.Size;
    if (t.HasDimension && t.HasDuration)
        row += cell + t.Dimension + QStringLiteral("</td>\r\n<td>") + t.Duration + QStringLiteral("</td>\r\n");
    else if (t.HasDimension)
        row += cell + t.Dimension + QStringLiteral("</td><td>\r\n");
    else if (t.HasDuration)
        row += QStringLiteral("</td>\r\n\t<td></td>\r\n\t<td>") + t.Duration + QStringLiteral("</td>\r\n");
    else
        row += QStringLiteral("</td>\r\n<td></td>\r\n<td>\r\n");
    return row + QStringLiteral("</tr>\r\n");
}

QString xmlFile(const FileTexts& t, const TExportOptions& options)
{
    const auto element = [](const char16_t* name, const QString& value) {
        const QString tag = QString::fromUtf16(name);
        return QStringLiteral("\t\t\t<") + tag + u'>' + value + QStringLiteral("</") + tag + QStringLiteral(">\r\n");
    };
    QString text = QStringLiteral("\t\t<Duplicate>\r\n") + element(u"Path", escapeMarkup(t.Folder, options, false))
        + element(u"Filename", escapeMarkup(t.Name, options, false)) + element(u"CreationTime", t.Creation)
        + element(u"LastAccessTime", t.LastAccess) + element(u"LastWriteTime", t.LastWrite)
        + element(u"FileSize", t.Size);
    if (t.HasDimension)
        text += element(u"Dimension", t.Dimension);
    if (t.HasDuration)
        text += element(u"Duration", t.Duration);
    return text + QStringLiteral("\t\t</Duplicate>\r\n");
}

QString jsonFile(const FileTexts& t)
{
    QString text = QStringLiteral("\r\n\t\t\t\t{\"Path\":\"") + escapeJson(t.Folder) + QStringLiteral("\", \"Filename\":\"")
        + escapeJson(t.Name) + QStringLiteral("\", \"CreationTime\":\"") + t.Creation
        + QStringLiteral("\", \"LastAccessTime\":\"") + t.LastAccess + QStringLiteral("\", \"LastWriteTime\":\"")
        + t.LastWrite + QStringLiteral("\", \"FileSize\":\"") + t.Size + u'"';
    if (t.HasDimension)
        text += QStringLiteral(", \"Dimension\":\"") + t.Dimension + u'"';
    if (t.HasDuration)
        text += QStringLiteral(", \"Duration\":\"") + t.Duration + u'"';
    return text + u'}';
}

} // namespace

TExportTimes ReadExportTimes(const TScanItem& item)
{
    TExportTimes times;
    platform::FileFacts facts;
    if (platform::readFileFacts(GetItemPathFileName(item), facts, true) != 0)
        return times;
    times.Known = true;
    times.Creation = facts.creationTime;
    times.LastAccess = facts.lastAccessTime;
    times.LastWrite = facts.lastWriteTime;
    return times;
}

QString ExportDateTimeText(platform::FileTime time, int32_t dateFormat)
{
    if (dateFormat < 0 || dateFormat > 2)
        return {};
    int64_t seconds = 0;
    uint32_t nanoseconds = 0;
    platform::unixFromFileTime(time, seconds, nanoseconds);
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
    const QDate date = utc.date();
    const QTime clock = utc.time();
    const auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0')); };
    const QString day = two(date.day()), month = two(date.month()), year = two(date.year());
    QString text;
    switch (dateFormat) {
    case 0:
        text = day + u'/' + month + u'/' + year;
        break;
    case 1:
        text = year + u'/' + month + u'/' + day;
        break;
    default:
        text = month + u'/' + day + u'/' + year;
        break;
    }
    return text + u' ' + two(clock.hour()) + u':' + two(clock.minute()) + u':' + two(clock.second());
}

QString CsvSeparatorOf(const QString& fieldText)
{
    QString separator = fieldText;
    separator.replace(QStringLiteral("\\t"), QStringLiteral("\t"));
    return separator;
}

uint32_t WriteExport(TExportFormat format, const std::vector<TGroupItems*>& groups, const QString& path,
                     const TExportOptions& options)
{
    platform::ReplacingFile file;
    if (const uint32_t code = file.create(path); code != 0)
        return code;
    Sink sink(file, format == TExportFormat::Csv);
    std::function<TExportTimes(const TScanItem&)> readTimes = options.ReadTimes;
    if (!readTimes)
        readTimes = ReadExportTimes;
    const QString& separator = options.Separator;

    switch (format) {
    case TExportFormat::Csv: {
        static const unsigned char bom[2] = {0xFF, 0xFE};
        sink.Raw(bom, 2);
        QString header;
        for (int i = 0; i < 9; ++i)
            header += (i ? separator : QString()) + kCsvHeader[i];
        sink.Write(header + QStringLiteral("\r\n"));
        break;
    }
    case TExportFormat::Html:
        sink.Write(htmlHead(options));
        sink.Write(kHtmlHeaderRow);
        break;
    case TExportFormat::Xml:
        sink.Write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Export>\r\n\t<title>")
                   + escapeMarkup(options.Title, options, false) + QStringLiteral("</title>\r\n"));
        break;
    case TExportFormat::Json:
        sink.Write(QStringLiteral("{\t\"Export\":["));
        break;
    }

    for (size_t g = 0; g < groups.size() && sink.Error() == 0; ++g) {
        const TGroupItems& group = *groups[g];
        const int32_t number = int32_t(g) + 1;
        // The pool that holds the files decides which media values they have.
        const int8_t kind = group.Pool ? group.Pool->PoolKind() : int8_t(0);
        QString text;
        int32_t written = 0;
        for (int32_t i = 0; i < group.Count(); ++i) {
            const TScanItem* item = group.GetVisibleItem(i);
            if (item == nullptr)
                break;
            if (!item->GroupState || !item->GroupState->bSelected)
                continue;
            const FileTexts t = textsOf(*item, kind, readTimes(*item), options.DateFormat);
            switch (format) {
            case TExportFormat::Csv: {
                const QString fields[9] = {QString::number(number),
                                           quoteCsv(t.Folder, separator),
                                           quoteCsv(t.Name, separator),
                                           t.Creation,
                                           t.LastAccess,
                                           t.LastWrite,
                                           t.Size,
                                           t.Dimension,
                                           t.Duration};
                QString line;
                for (int f = 0; f < 9; ++f)
                    line += (f ? separator : QString()) + fields[f];
                sink.Write(line + QStringLiteral("\r\n"));
                break;
            }
            case TExportFormat::Html:
                sink.Write(htmlRow(number, t, options));
                break;
            case TExportFormat::Xml:
                text += xmlFile(t, options);
                break;
            case TExportFormat::Json:
                if (written > 0)
                    text += u',';
                text += jsonFile(t);
                break;
            }
            ++written;
        }
        if (format == TExportFormat::Xml && written > 0) {
            sink.Write(QStringLiteral("\t<Group Id=\"") + QString::number(number) + QStringLiteral("\" Num=\"")
                       + QString::number(written) + QStringLiteral("\">\r\n") + text + QStringLiteral("\t</Group>\r\n"));
        } else if (format == TExportFormat::Json) {
            sink.Write(QStringLiteral("\r\n\t\t{\t\"GroupId\":\"") + QString::number(number)
                       + QStringLiteral("\",\r\n\t\t\t\"Num\":\"") + QString::number(written)
                       + QStringLiteral("\",\r\n\t\t\t\"Duplicates\":[") + text + QStringLiteral("\r\n\t\t\t]\r\n\t\t}")
                       + (g + 1 < groups.size() ? QStringLiteral(",") : QString()));
        }
    }

    switch (format) {
    case TExportFormat::Csv:
        break;
    case TExportFormat::Html:
        sink.Write(QStringLiteral("\r\n</table>\r\n</center>\r\n</body>\r\n</html>"));
        break;
    case TExportFormat::Xml:
        sink.Write(QStringLiteral("</Export>"));
        break;
    case TExportFormat::Json:
        sink.Write(QStringLiteral("\r\n\t]\r\n}"));
        break;
    }
    if (sink.Error() != 0)
        return sink.Error();
    return file.commit();
}
