#include "ui/dialogs/RenameNItemsPattern.h"

#include "foundation/LibclassDates.h"
#include "model/ScanItem.h"
#include "platform/FileFacts.h"
#include "platform/LocalTime.h"
#include "ui/dialogs/RenameNItemsModifiers.h"

#include <QDateTime>
#include <QLocale>

#include <array>
#include <exception>
#include <limits>
#include <optional>

namespace {

struct TTagName {
    const char16_t* Name;
    TRenameTagCode Code;
};

// Longest names first: the tag is the longest name the inner text begins with.
constexpr std::array<TTagName, 33> kTagNames = {{
    {u"mLONG", TRenameTagCode::Longitude}, {u"mLAT", TRenameTagCode::Latitude},
    {u"mTI", TRenameTagCode::Title},       {u"mAL", TRenameTagCode::Album},
    {u"mAR", TRenameTagCode::Artist},      {u"mGE", TRenameTagCode::Genre},
    {u"mCO", TRenameTagCode::Comment},     {u"mYE", TRenameTagCode::MetaYear},
    {u"mTN", TRenameTagCode::Track},       {u"iCF", TRenameTagCode::CodecFamily},
    {u"pf", TRenameTagCode::ParentFolder}, {u"dY", TRenameTagCode::Year},
    {u"dM", TRenameTagCode::Month},        {u"dD", TRenameTagCode::Day},
    {u"tH", TRenameTagCode::Hour},         {u"tM", TRenameTagCode::Minute},
    {u"tS", TRenameTagCode::Second},       {u"sB", TRenameTagCode::SizeB},
    {u"sK", TRenameTagCode::SizeKB},       {u"sM", TRenameTagCode::SizeMB},
    {u"sG", TRenameTagCode::SizeGB},       {u"mM", TRenameTagCode::Model},
    {u"mD", TRenameTagCode::MetaDate},     {u"mT", TRenameTagCode::MetaTime},
    {u"iW", TRenameTagCode::Width},        {u"iH", TRenameTagCode::Height},
    {u"iC", TRenameTagCode::Codec},        {u"f", TRenameTagCode::FileName},
    {u"e", TRenameTagCode::Extension},     {u"d", TRenameTagCode::Date},
    {u"t", TRenameTagCode::Time},          {u"q", TRenameTagCode::Counter},
    {u"#", TRenameTagCode::GroupNumber},
}};

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// A decimal number of 32-bit signed range; nothing when it is out of range.
std::optional<int32_t> toInt32(QStringView digits)
{
    int64_t value = 0;
    for (const QChar c : digits) {
        value = value * 10 + (c.unicode() - u'0');
        if (value > std::numeric_limits<int32_t>::max())
            return std::nullopt;
    }
    return int32_t(value);
}

// At `p`: ", *" then at least one digit; the digits, or nothing.
std::optional<QStringView> commaNumber(QStringView inner, qsizetype& p)
{
    if (p >= inner.size() || inner[p] != u',')
        return std::nullopt;
    qsizetype q = p + 1;
    while (q < inner.size() && inner[q] == u' ')
        ++q;
    const qsizetype first = q;
    while (q < inner.size() && isDigit(inner[q]))
        ++q;
    if (q == first)
        return std::nullopt;
    p = q;
    return inner.mid(first, q - first);
}

// "^q([0-9])" with up to two more numbers: false when the counter does not
// fit, or a number is out of range.
bool parseCounter(QStringView inner, RenameTag& tag)
{
    if (inner.size() < 2 || !isDigit(inner[1]))
        return false;
    tag.Digits = inner[1].unicode() - u'0';
    tag.Start = 1;
    tag.Step = 1;
    qsizetype p = 2;
    const std::optional<QStringView> start = commaNumber(inner, p);
    if (!start)
        return true;
    const std::optional<QStringView> step = commaNumber(inner, p);
    const std::optional<int32_t> startValue = toInt32(*start);
    if (!startValue)
        return false;
    tag.Start = *startValue;
    if (!step)
        return true;
    const std::optional<int32_t> stepValue = toInt32(*step);
    if (!stepValue)
        return false;
    tag.Step = *stepValue;
    return true;
}

bool parseModifier(QStringView inner, RenameTag& tag)
{
    const TModifierMatch match = MatchTagModifier(inner);
    switch (match.Form) {
    case TModifierForm::None:
        return true;
    case TModifierForm::Substring: {
        const std::optional<int32_t> start = toInt32(match.First);
        const std::optional<int32_t> length = toInt32(match.Second);
        if (!start || !length)
            return false;
        tag.SubStart = *start;
        tag.SubLength = *length;
        return true;
    }
    case TModifierForm::Replace:
        tag.OldText = match.First;
        tag.NewText = match.Second;
        return true;
    case TModifierForm::Delete:
        tag.OldText = match.First;
        return true;
    case TModifierForm::Padding: {
        const std::optional<int32_t> width = toInt32(match.First);
        if (!width)
            return false;
        tag.PadWidth = *width;
        tag.PadChar = match.Second;
        return true;
    }
    }
    return true;
}

QString zeroPadded(int64_t value, int32_t digits)
{
    // Computed in 64 bits, shown as the 32-bit value it wraps to.
    return QString::number(int32_t(uint32_t(uint64_t(value)))).rightJustified(digits, u'0');
}

// Fixed notation with six decimals, the digits past the seventh significant
// one written as 0, with the user's decimal separator.
QString coordinateText(float value)
{
    const double rounded = QString::number(double(value), 'g', 7).toDouble();
    QString text = QString::number(rounded, 'f', 6);
    const QString separator = QLocale::system().decimalPoint();
    if (separator != QLatin1String("."))
        text.replace(u'.', separator);
    return text;
}

QString metadataValue(TRenameTagCode code, const TItemMetadata& meta)
{
    switch (code) {
    case TRenameTagCode::Title:
        return meta.Title;
    case TRenameTagCode::Album:
        return meta.Album;
    case TRenameTagCode::Artist:
        return meta.Artist;
    case TRenameTagCode::Genre:
        return meta.Genre;
    case TRenameTagCode::Comment:
        return meta.Comment;
    case TRenameTagCode::MetaYear:
        return QString::number(uint16_t(meta.Year));
    case TRenameTagCode::Track:
        return QString::number(uint16_t(meta.Track));
    case TRenameTagCode::Model:
        return meta.CameraModel + meta.CameraSerial;
    case TRenameTagCode::MetaDate:
        return UnixTimeText(&meta.DateTaken, 1, false);
    case TRenameTagCode::MetaTime:
        return UnixTimeOfDayText(&meta.DateTaken, QStringLiteral("-"));
    case TRenameTagCode::Latitude:
        return coordinateText(meta.Latitude);
    case TRenameTagCode::Longitude:
        return coordinateText(meta.Longitude);
    default:
        return QString();
    }
}

// Values read from the item when the name is built, not when the entry was.
QString itemValue(TRenameTagCode code, const TScanItem* item)
{
    if (item == nullptr)
        return QString();
    switch (code) {
    case TRenameTagCode::Width:
        return QString::number(item->RowImage.Get(kTfWidth));
    case TRenameTagCode::Height:
        return QString::number(item->RowImage.Get(kTfHeight));
    case TRenameTagCode::Codec:
        return item->GetCodecName(false);
    case TRenameTagCode::CodecFamily:
        return item->GetCodecName(true);
    default: {
        // A file without a metadata record has no metadata value at all.
        const TItemMetadata* meta = item->Metadata();
        return meta != nullptr ? metadataValue(code, *meta) : QString();
    }
    }
}

QString entryValue(const RenameTag& tag, const RenameEntry& e)
{
    switch (tag.Code) {
    case TRenameTagCode::None:
        return QString();
    case TRenameTagCode::FileName:
        return e.BaseName;
    case TRenameTagCode::Extension:
        return e.Extension;
    case TRenameTagCode::ParentFolder:
        return e.ParentFolder;
    case TRenameTagCode::Date:
        return e.Year + u'-' + e.Month + u'-' + e.Day;
    case TRenameTagCode::Year:
        return e.Year;
    case TRenameTagCode::Month:
        return e.Month;
    case TRenameTagCode::Day:
        return e.Day;
    case TRenameTagCode::Time:
        return e.Hour + u'-' + e.Minute + u'-' + e.Second;
    case TRenameTagCode::Hour:
        return e.Hour;
    case TRenameTagCode::Minute:
        return e.Minute;
    case TRenameTagCode::Second:
        return e.Second;
    case TRenameTagCode::SizeB:
        return e.SizeB;
    case TRenameTagCode::SizeKB:
        return e.SizeKB;
    case TRenameTagCode::SizeMB:
        return e.SizeMB;
    case TRenameTagCode::SizeGB:
        return e.SizeGB;
    case TRenameTagCode::Counter:
        return zeroPadded(int64_t(tag.Start) + int64_t(tag.Step) * e.SeqIndex, tag.Digits);
    case TRenameTagCode::GroupNumber:
        return zeroPadded(e.GroupNumber, tag.Digits);
    default:
        return itemValue(tag.Code, e.Item);
    }
}

// The first `length` units from `start`, moved inwards where an edge would
// cut a surrogate pair in two.
QString cutWhole(const QString& text, qsizetype start, qsizetype length)
{
    qsizetype end = start + std::min<qsizetype>(length, text.size() - start);
    if (start > 0 && start < text.size() && text[start].isLowSurrogate() && text[start - 1].isHighSurrogate())
        ++start;
    if (end > start && end < text.size() && text[end].isLowSurrogate() && text[end - 1].isHighSurrogate())
        --end;
    return end > start ? text.mid(start, end - start) : QString();
}

QString capped(QString text)
{
    return text.size() > kMaxTagValueLength ? cutWhole(text, 0, kMaxTagValueLength) : text;
}

QString twoDigits(int value)
{
    return QString::number(value).rightJustified(2, u'0');
}

} // namespace

RenameEntry::RenameEntry(TScanItem& item, int32_t seqIndex, int32_t groupNumber)
    : Item(&item)
    , SeqIndex(seqIndex)
    , GroupNumber(groupNumber)
    , Folder(item.Folder != nullptr ? *item.Folder : QString())
    , Name(item.Name != nullptr ? *item.Name : QString())
{
    ParentFolder = Folder.mid(Folder.lastIndexOf(u'/') + 1);
    const qsizetype dot = Name.lastIndexOf(u'.');
    BaseName = dot < 0 ? Name : Name.left(dot);
    Extension = dot < 0 ? QString() : Name.mid(dot);

    const int64_t utc = int64_t(item.FileDate / 10000000ULL) - platform::kFileTimeUnixEpochSeconds;
    const QDateTime local =
        QDateTime::fromSecsSinceEpoch(utc + platform::localOffsetAt(utc), Qt::UTC);
    Year = QString::number(local.date().year());
    Month = twoDigits(local.date().month());
    Day = twoDigits(local.date().day());
    Hour = twoDigits(local.time().hour());
    Minute = twoDigits(local.time().minute());
    Second = twoDigits(local.time().second());

    SizeB = QString::number(item.Size);
    SizeKB = QString::number(item.Size >> 10);
    SizeMB = QString::number(item.Size >> 20);
    SizeGB = QString::number(item.Size >> 30);
}

QString RenameEntry::GetStatusSymbol() const
{
    switch (Status) {
    case kRenameDone:
        return QStringLiteral("\u2714");
    case kRenameSkipped:
        return QStringLiteral("\u226B");
    case kRenameDoneWithSuffix:
        return QStringLiteral("\u26A0");
    case kRenameFailed:
        return QStringLiteral("\u2757");
    default:
        return QString();
    }
}

TTagSpan FindNextTag(const QString& text, qsizetype from)
{
    qsizetype open = text.indexOf(u'<', from);
    if (open < 0)
        return TTagSpan();
    for (qsizetype i = open + 1; i < text.size(); ++i) {
        if (text[i] == u'<')
            open = i;
        else if (text[i] == u'>')
            return TTagSpan{open, i};
    }
    return TTagSpan();
}

RenameTag ParseTag(const QString& text, qsizetype start, qsizetype end)
{
    RenameTag tag;
    tag.Text = text.mid(start, end - start + 1);
    const QStringView inner = QStringView(text).mid(start + 1, end - start - 1);
    TRenameTagCode code = TRenameTagCode::None;
    for (const TTagName& name : kTagNames) {
        if (inner.startsWith(QStringView(name.Name))) {
            code = name.Code;
            break;
        }
    }
    if (code == TRenameTagCode::Counter && !parseCounter(inner, tag))
        return tag;
    if (code == TRenameTagCode::GroupNumber) {
        if (inner.size() < 2 || inner[1] < u'1' || inner[1] > u'9')
            return tag;
        tag.Digits = inner[1].unicode() - u'0';
    }
    if (code == TRenameTagCode::None || !parseModifier(inner, tag))
        return tag;
    tag.Code = code;
    return tag;
}

QString ApplyTagModifier(const RenameTag& tag, const QString& value)
{
    if (tag.SubLength != 0) {
        const qsizetype start = std::max(tag.SubStart, 1) - 1;
        return start >= value.size() ? QString() : cutWhole(value, start, tag.SubLength);
    }
    if (!tag.OldText.isEmpty())
        return capped(QString(value).replace(tag.OldText, tag.NewText, Qt::CaseInsensitive));
    if (!tag.PadChar.isEmpty()) {
        const qsizetype width = std::min(tag.PadWidth, kMaxTagValueLength);
        QString padding;
        while (padding.size() + value.size() < width)
            padding += tag.PadChar;
        return padding + value;
    }
    return value;
}

QString TagValue(const RenameTag& tag, const RenameEntry& entry)
{
    return ApplyTagModifier(tag, capped(entryValue(tag, entry)));
}

QString BuildNewName(const QString& pattern, const RenameEntry& entry)
{
    try {
        // What lies before `rest` is final: unrecognised tags stay as written.
        QString name = pattern;
        qsizetype rest = 0;
        for (int32_t substitutions = 0; substitutions < kMaxTagSubstitutions;) {
            const TTagSpan span = FindNextTag(name, rest);
            if (span.Start < 0)
                break;
            const RenameTag tag = ParseTag(name, span.Start, span.End);
            if (tag.Code == TRenameTagCode::None) {
                rest = span.End + 1;
                continue;
            }
            // A value is searched for tags again, from the start of the rest.
            name.replace(span.Start, span.End - span.Start + 1, TagValue(tag, entry));
            ++substitutions;
        }
        name.remove(u'<');
        name.remove(u'>');
        name.remove(u'"');
        return name;
    } catch (const std::exception&) {
        // Only memory can run out here; an empty name renames nothing.
        return QString();
    }
}
