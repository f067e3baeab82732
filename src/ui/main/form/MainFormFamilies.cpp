/*
 * Defines the design tables for the criteria and filter pages, and derives each control's object
 * name from a row's name by fixed prefix rules. The small helpers (text, numeric, labelled,
 * withUnitLabel, ownUpDown, filter, withEdit, withTolerance) each take a row by value and return
 * the changed copy, so every table entry reads as one nested expression. CriteriaTable,
 * PlainCriteria and FilterTable build function-local statics on their first call and return
 * references to them, so those references stay valid for the process. CriterionNames,
 * FilterToleranceNames and FilterNames turn a row into the names of its box, label, edits,
 * up-down, lists or pickers, and SpacedName turns a name into a caption.
 */
#include "ui/main/form/MainFormFamilies.h"

namespace {

// Unit lists shared by several rows; a row's UnitIndex or ItemIndex is an index into one of them,
// so kDistance with index 1 points at "km".
const QStringList kSeconds = {QStringLiteral("s"), QStringLiteral("min"), QStringLiteral("h"), QStringLiteral("d")};
const QStringList kDistance = {QStringLiteral("m"), QStringLiteral("km")};
const QStringList kDimension = {QStringLiteral("%"), QStringLiteral("px")};
// The duration criteria offer the units their stored code means: index 1
// is seconds in the criteria record, so the list's item 1 must be "s".
const QStringList kDurationCodes = {QStringLiteral("%"), QStringLiteral("s"), QStringLiteral("min"),
                                    QStringLiteral("h"), QStringLiteral("d")};
// The duration filter's own value list runs from ms to h, while its tolerance list
// (kDurationDelta) stops at min; both tables use index 1 with them, which is "s" in each.
const QStringList kFilterDuration = {QStringLiteral("ms"), QStringLiteral("s"), QStringLiteral("min"),
                                     QStringLiteral("h")};
const QStringList kDurationDelta = {QStringLiteral("ms"), QStringLiteral("s"), QStringLiteral("min")};
const QStringList kBitrate = {QStringLiteral("bps"), QStringLiteral("kbps"), QStringLiteral("Mbps")};
const QStringList kAngles = {QStringLiteral("0°"), QStringLiteral("+90°"), QStringLiteral("-90°"),
                             QStringLiteral("180°")};
// Default up-down maximum of numeric tolerances: eight digits.
constexpr int32_t kNumericMax = 99999999;

// A text-similarity tolerance row: Maximum is fixed at 99 to fit two digits, and Value defaults to
// 0 (the audio artist filter passes 1).
TToleranceRow text(const char* name, int32_t value = 0)
{
    TToleranceRow row;
    row.Name = name;
    row.Text = true;
    row.Maximum = 99;
    row.Value = value;
    return row;
}

// A numeric tolerance row: Text stays false, and empty units mean the row gets no unit list,
// because the name builders leave UnitList empty. A non-null unitListName replaces the rule-built
// list name.
TToleranceRow numeric(const char* name, int32_t maximum = kNumericMax, QStringList units = {},
                      int32_t unitIndex = 0, const char* unitListName = nullptr)
{
    TToleranceRow row;
    row.Name = name;
    row.Maximum = maximum;
    row.Units = std::move(units);
    row.UnitIndex = unitIndex;
    row.UnitListName = unitListName;
    return row;
}

// The properties page names its captions and unit labels its own way.
TToleranceRow labelled(TToleranceRow row, const char* label, const char* unitLabel = nullptr)
{
    row.LabelName = label;
    // Passing no unitLabel clears any unit label the row already had.
    row.UnitLabel = unitLabel;
    return row;
}

TToleranceRow withUnitLabel(TToleranceRow row, const char* unitLabel)
{
    row.UnitLabel = unitLabel;
    return row;
}

// Used only by the two duration criteria, whose up-downs are not switched with the criterion's
// box.
TToleranceRow ownUpDown(TToleranceRow row)
{
    row.UpDownFollowsBox = false;
    return row;
}

// Items may stay empty for lists filled at run time; ItemIndex defaults to 0.
TFilterRow filter(const char* name, TFilterValue value, QStringList items = {}, int32_t index = 0)
{
    TFilterRow row;
    row.Name = name;
    row.Value = value;
    row.Items = std::move(items);
    row.ItemIndex = index;
    return row;
}

// filterRows binds "Change" as a change event and any other event string as a key press.
TFilterRow withEdit(TFilterRow row, const char* event, const char* handler)
{
    row.EditEvent = event;
    row.EditHandler = handler;
    return row;
}

TFilterRow withTolerance(TFilterRow row, TToleranceRow tolerance)
{
    row.HasTolerance = true;
    row.Tolerance = std::move(tolerance);
    // The tolerance takes the filter's name, so the "" given to numeric() never survives. With
    // kind "Image" and "Proportion", FilterToleranceNames then yields eFiltImageProportionDelta.
    row.Tolerance.Name = row.Name;
    return row;
}

// The metadata filters the image and video pages share, in their order.
void addMetadataFilters(std::vector<TFilterRow>& rows, const char* deviceNameHandler, const char* daysLabel)
{
    // The day filter's tolerance has no units, only the page's days label after it; the date-time
    // tolerance uses kSeconds starting at index 0 ("s").
    rows.push_back(withTolerance(filter("MetadataDay", TFilterValue::Day), withUnitLabel(numeric(""), daysLabel)));
    rows.push_back(withTolerance(filter("MetadataDateTime", TFilterValue::DateTime), numeric("", kNumericMax, kSeconds)));
    // Both pages' position edits share one key filter.
    rows.push_back(withTolerance(
        withEdit(filter("MetadataGPS", TFilterValue::Edit), "KeyPress", "eFiltVideoMetadataGPSKeyPress"),
        numeric("", kNumericMax, kDistance, 1)));
    // The device name is compared by text similarity, so its tolerance is a 0..99 text row.
    TToleranceRow device = text("");
    rows.push_back(withTolerance(withEdit(filter("MetadataDeviceName", TFilterValue::Edit), "Change", deviceNameHandler),
                                 device));
}

// The page's own of four values, one per criteria page.
template <typename T>
const T& ofPage(TCriteriaPage page, const T& properties, const T& image, const T& video, const T& audio)
{
    // Audio breaks out instead of returning inside the switch, so the function returns a value on
    // every path, including a page value outside the four cases.
    switch (page) {
    case TCriteriaPage::Properties:
        return properties;
    case TCriteriaPage::Image:
        return image;
    case TCriteriaPage::Video:
        return video;
    case TCriteriaPage::Audio:
        break;
    }
    return audio;
}

} // namespace

TToleranceNames CriterionNames(const TToleranceRow& row)
{
    // Rule: prefix + name. "FileSize" gives cbCritFileSize, eCritFileSize, udCritFileSize and
    // cmbCritFileSize.
    const QString name = QLatin1String(row.Name);
    TToleranceNames names;
    names.CheckBox = QStringLiteral("cbCrit") + name;
    // A LabelName replaces the rule, so the properties row "FileName" uses "lFileName" instead of
    // "lCritFileName".
    names.Label = row.LabelName ? QLatin1String(row.LabelName) : QStringLiteral("lCrit") + name;
    // A null UnitLabel converts to an empty name, which callers read as "no unit label".
    names.UnitLabel = QLatin1String(row.UnitLabel);
    names.Edit = QStringLiteral("eCrit") + name;
    names.UpDown = QStringLiteral("udCrit") + name;
    // The unit list gets a name only when the row has units; otherwise UnitList stays empty.
    if (!row.Units.isEmpty())
        names.UnitList = row.UnitListName ? QLatin1String(row.UnitListName) : QStringLiteral("cmbCrit") + name;
    // The handler name is built from the box name, for example cbCritFileSizeClick.
    names.ClickHandler = names.CheckBox + QStringLiteral("Click");
    return names;
}

// A filter tolerance has no box, caption or click handler of its own, so only the edit, up-down,
// unit list and unit label get names.
TToleranceNames FilterToleranceNames(const QString& kind, const TToleranceRow& row)
{
    // Kind + name + "Delta": kind "Video" with "Bitrate" gives eFiltVideoBitrateDelta and
    // udFiltVideoBitrateDelta.
    const QString name = kind + QLatin1String(row.Name) + QStringLiteral("Delta");
    TToleranceNames names;
    names.Edit = QStringLiteral("eFilt") + name;
    names.UpDown = QStringLiteral("udFilt") + name;
    if (!row.Units.isEmpty())
        names.UnitList = row.UnitListName ? QLatin1String(row.UnitListName) : QStringLiteral("cmbFilt") + name;
    names.UnitLabel = QLatin1String(row.UnitLabel);
    return names;
}

TFilterNames FilterNames(const QString& kind, const TFilterRow& row)
{
    const QString name = kind + QLatin1String(row.Name);
    TFilterNames names;
    names.CheckBox = QStringLiteral("cbFilt") + name;
    names.Label = QStringLiteral("lFilt") + name;
    names.ClickHandler = names.CheckBox + QStringLiteral("Click");
    // Only the fields a value kind uses are filled; the rest stay empty. For example, kind "Image"
    // with "Dimension" (SizeEdits) gives eFiltImageDimensionWidth and eFiltImageDimensionHeight,
    // and no list or picker.
    switch (row.Value) {
    case TFilterValue::Edit:
    case TFilterValue::DigitEdit:
        names.Edit = QStringLiteral("eFilt") + name;
        break;
    case TFilterValue::SizeEdits:
        names.Edit = QStringLiteral("eFilt") + name + QStringLiteral("Width");
        names.Edit2 = QStringLiteral("eFilt") + name + QStringLiteral("Height");
        break;
    case TFilterValue::List:
        names.List = QStringLiteral("cmbFilt") + name;
        break;
    case TFilterValue::DigitEditAndList:
        names.Edit = QStringLiteral("eFilt") + name;
        names.List = QStringLiteral("cmbFilt") + name;
        break;
    case TFilterValue::Day:
    case TFilterValue::DateTime:
        names.Picker = QStringLiteral("dtpFilt") + name;
        break;
    }
    return names;
}

const std::vector<TToleranceRow>& CriteriaTable(TCriteriaPage page)
{
    // The properties rows name their captions and unit labels outside the rule. FileDateTime's
    // unit index 1 is "s", and FileSize's index 1 is "B".
    static const std::vector<TToleranceRow> properties = {
        labelled(text("FileName"), "lFileName"),
        labelled(text("FileExt"), "lFileExt"),
        labelled(text("FilePath"), "lFilePath"),
        labelled(numeric("FileDay"), "lFileDay", "lFileDateDays"),
        labelled(numeric("FileDateTime", kNumericMax,
                         {QStringLiteral("ms"), QStringLiteral("s"), QStringLiteral("min"), QStringLiteral("h"),
                          QStringLiteral("d")},
                         1),
                 "lFileDateTime"),
        labelled(numeric("FileSize", kNumericMax,
                         {QStringLiteral("%"), QStringLiteral("B"), QStringLiteral("kB"), QStringLiteral("MB"),
                          QStringLiteral("GB")},
                         1),
                 "lFileSize"),
    };
    // The image proportion tolerance tops out at 100, and the GPS tolerance's index 1 is "km".
    static const std::vector<TToleranceRow> image = {
        numeric("ImageProportion", 100),
        numeric("ImageDimension", kNumericMax, kDimension),
        text("ImageMetadataDeviceName"),
        withUnitLabel(numeric("ImageMetadataDay"), "lCritImageMetadataDateDays"),
        numeric("ImageMetadataDateTime", kNumericMax, kSeconds),
        numeric("ImageMetadataGPS", kNumericMax, kDistance, 1),
    };
    // The duration row relies on kDurationCodes: its UnitIndex 1 lands on "s", as the stored code
    // requires.
    static const std::vector<TToleranceRow> video = {
        numeric("VideoProportion", 100),
        numeric("VideoDimension", kNumericMax, kDimension),
        numeric("VideoFPS", 100),
        numeric("VideoBitrate", 100),
        ownUpDown(numeric("VideoDuration", kNumericMax, kDurationCodes, 1)),
        withUnitLabel(numeric("VideoMetadataDay"), "lVideoMetadataDateDays"),
        numeric("VideoMetadataDateTime", kNumericMax, kSeconds),
        numeric("VideoMetadataGPS", kNumericMax, kDistance, 1),
        text("VideoMetadataDeviceName"),
    };
    // The audio year tolerance is capped at 10, with its own unit label after it.
    static const std::vector<TToleranceRow> audio = {
        text("AudioMetadataTitle"),
        text("AudioMetadataAlbum"),
        text("AudioMetadataArtist"),
        text("AudioMetadataGenre"),
        text("AudioMetadataComment"),
        withUnitLabel(numeric("AudioMetadataYear", 10), "lCritAudioMetadataYear2"),
        numeric("AudioSampleRate", 100),
        numeric("AudioBitrate", 100),
        ownUpDown(numeric("AudioDuration", kNumericMax, kDurationCodes, 1)),
    };
    return ofPage(page, properties, image, video, audio);
}

const QStringList& PlainCriteria(TCriteriaPage page)
{
    // The properties page has no plain criteria, so it maps to this empty list.
    static const QStringList none;
    static const QStringList image = {QStringLiteral("cbCritImageRot"), QStringLiteral("cbCritImageSym"),
                                      QStringLiteral("cbCritImageNegative"), QStringLiteral("cbCritImageOrientation"),
                                      QStringLiteral("cbCritImageAngle")};
    static const QStringList video = {QStringLiteral("cbCritVideoOrientation"), QStringLiteral("cbCritVideoAngle"),
                                      QStringLiteral("cbCritVideoCodec")};
    static const QStringList audio = {QStringLiteral("cbCritAudioCodec")};
    return ofPage(page, none, image, video, audio);
}

const std::vector<TFilterRow>& FilterTable(const QString& kind)
{
    // Each lambda runs once, on the first call, and the finished vector is kept for the process.
    static const std::vector<TFilterRow> image = [] {
        std::vector<TFilterRow> rows;
        rows.push_back(withTolerance(
            withEdit(filter("Proportion", TFilterValue::Edit), "KeyPress", "eFiltImageProportionKeyPress"),
            numeric("", 100)));
        // The image Dimension tolerance follows the naming rule; the video one below overrides its
        // unit list name.
        rows.push_back(withTolerance(filter("Dimension", TFilterValue::SizeEdits), numeric("", kNumericMax, kDimension)));
        rows.push_back(filter("Orientation", TFilterValue::List));
        rows.push_back(filter("Angle", TFilterValue::List, kAngles));
        addMetadataFilters(rows, "eFiltImageMetadataDeviceNameChange", "lFiltImageMetadataDays");
        return rows;
    }();
    static const std::vector<TFilterRow> video = [] {
        std::vector<TFilterRow> rows;
        rows.push_back(withTolerance(
            withEdit(filter("Proportion", TFilterValue::Edit), "KeyPress", "eFiltVideoProportionKeyPress"),
            numeric("", 100)));
        rows.push_back(withTolerance(filter("Dimension", TFilterValue::SizeEdits),
                                     numeric("", kNumericMax, kDimension, 0, "cmbFiltVideoDimension")));
        rows.push_back(filter("Orientation", TFilterValue::List));
        rows.push_back(filter("Angle", TFilterValue::List, kAngles, 0));
        rows.push_back(withTolerance(withEdit(filter("FPS", TFilterValue::Edit), "KeyPress", "eFiltVideoFPSKeyPress"),
                                     numeric("", 100)));
        // The bitrate and duration value lists both start at index 1: "kbps" and "s".
        rows.push_back(withTolerance(filter("Bitrate", TFilterValue::DigitEditAndList, kBitrate, 1), numeric("", 100)));
        rows.push_back(withTolerance(filter("Duration", TFilterValue::DigitEditAndList, kFilterDuration, 1),
                                     numeric("", kNumericMax, kDurationDelta, 1)));
        rows.push_back(filter("Codec", TFilterValue::List,
                              {QStringLiteral("AV1"), QStringLiteral("VPx"), QStringLiteral("H266/VVC"),
                               QStringLiteral("H265/HEVC"), QStringLiteral("H264"), QStringLiteral("H263"),
                               QStringLiteral("MPEG4"), QStringLiteral("H261"), QStringLiteral("VC1"),
                               QStringLiteral("THEORA"), QStringLiteral("WMV"), QStringLiteral("MPEG1"),
                               QStringLiteral("MPEG2"), QStringLiteral("FFV1"), QStringLiteral("LAGARITH"),
                               QStringLiteral("HUFFYUV"), QStringLiteral("DV"), QStringLiteral("RVx0"),
                               QStringLiteral("AVS"), QStringLiteral("MJPEG"), QStringLiteral("RAW")},
                              0));
        addMetadataFilters(rows, "eFiltVideoMetadataDeviceNameChange", "lFiltVideoMetadataDays");
        return rows;
    }();
    static const std::vector<TFilterRow> audio = [] {
        std::vector<TFilterRow> rows;
        // Five text filters, each with a change handler named eFiltAudio<tag>Change, for example
        // eFiltAudioMetadataTitleChange.
        for (const char* tag : {"MetadataTitle", "MetadataAlbum", "MetadataArtist", "MetadataGenre", "MetadataComment"}) {
            // The handler names are built once and kept for the process.
            static std::vector<QByteArray> handlers;
            // The capacity is held at five, so the five pushes never reallocate. EditHandler keeps
            // the pointer from constData() of the element just pushed, and the static vector keeps
            // that element alive.
            handlers.reserve(5);
            handlers.push_back(QByteArray("eFiltAudio") + tag + "Change");
            // Only the artist filter's text tolerance starts at 1; the other four start at 0.
            const bool artist = QByteArray(tag) == "MetadataArtist";
            rows.push_back(withTolerance(withEdit(filter(tag, TFilterValue::Edit), "Change", handlers.back().constData()),
                                         text("", artist ? 1 : 0)));
        }
        rows.push_back(withTolerance(filter("MetadataYear", TFilterValue::DigitEdit),
                                     withUnitLabel(numeric("", 10), "lFiltAudioMetadataYears")));
        rows.push_back(withTolerance(filter("SampleRate", TFilterValue::DigitEdit), numeric("", 100)));
        TToleranceRow bitrate = numeric("", 100);
        // This is the one row in the tables that sets Tag to 0; every other row keeps the default
        // 1.
        bitrate.Tag = 0;
        rows.push_back(withTolerance(filter("Bitrate", TFilterValue::DigitEditAndList, kBitrate, 1), bitrate));
        rows.push_back(withTolerance(filter("Duration", TFilterValue::DigitEditAndList, kFilterDuration, 1),
                                     numeric("", kNumericMax, kDurationDelta, 1)));
        rows.push_back(filter("Codec", TFilterValue::List,
                              {QStringLiteral("MP3"), QStringLiteral("MP2"), QStringLiteral("FLAC"),
                               QStringLiteral("PCM (WAV)"), QStringLiteral("ALAC"), QStringLiteral("AAC"),
                               QStringLiteral("EAC3"), QStringLiteral("AC3"), QStringLiteral("DTS"),
                               QStringLiteral("WMA"), QStringLiteral("VORBIS"), QStringLiteral("OPUS"),
                               QStringLiteral("WAVPACK"), QStringLiteral("APE"), QStringLiteral("MUSEPACK"),
                               QStringLiteral("DV")},
                              -1));
        return rows;
    }();
    // Any kind other than "Image" or "Video" falls through to the audio table, the empty string
    // included.
    if (kind == QLatin1String("Image"))
        return image;
    if (kind == QLatin1String("Video"))
        return video;
    return audio;
}

// A capital starts a new word when the letter before it is lower-case, or when the letter after it
// is lower-case (the end of an acronym). It is lowered unless the next letter is also a capital.
// Traces: "FileDateTime" gives "File date time", "VideoFPS" gives "Video FPS", and "FPSRate" gives
// "FPS rate".
QString SpacedName(const char* name)
{
    QString out;
    const QString in = QLatin1String(name);
    for (qsizetype i = 0; i < in.size(); ++i) {
        const QChar c = in[i];
        const bool wordStart = i > 0 && c.isUpper() && (in[i - 1].isLower() || (i + 1 < in.size() && in[i + 1].isLower()));
        if (wordStart)
            out += u' ';
        out += (i > 0 && wordStart && !(i + 1 < in.size() && in[i + 1].isUpper())) ? c.toLower() : c;
    }
    return out;
}
