/*
 * Widget-free rules behind the parameters pages: the control defaults, the developer page's bit
 * calculator, the busy panel's place and the parsing of the cache age. The calculator reads both
 * operands with readHex, combines their values, and formats each operand and the result into a
 * line through bitLine: padded hex, 64-digit binary and a count of set bits.
 */
#include "ui/main/config/MainParamsRules.h"

#include "foundation/LibGenBytes.h"

#include <bit>

namespace {

// Sixteen digits hold a full 64-bit value; the same count is the width that shown numbers are
// padded to.
constexpr int32_t kHexDigits = 16;

struct THexNumber {
    QString Shown; // the digits as typed, padded to 16
    uint64_t Value = 0;
};

// The "0x" prefix is optional, so "ff" and "0xff" both read as 255 and show as "00000000000000ff".
// Nothing is returned for an empty text, for more than 16 digits, or when Qt's toULongLong rejects
// a digit.
std::optional<THexNumber> readHex(QString text)
{
    if (!text.startsWith(QStringLiteral("0x")))
        text.prepend(QStringLiteral("0x"));
    const QString digits = text.mid(2);
    if (digits.isEmpty() || digits.size() > kHexDigits)
        return std::nullopt;
    bool ok = false;
    const uint64_t value = digits.toULongLong(&ok, 16);
    if (!ok)
        return std::nullopt;
    return THexNumber{digits.rightJustified(kHexDigits, u'0'), value};
}

// The count comes from std::popcount on the value, not from the text. For example, a value of 255
// gives a binary column ending in eight 1s and a count of 8.
QString bitLine(const QString& label, const QString& hex, uint64_t value)
{
    return label + hex + u'\t' + HexToBinaryText(hex).rightJustified(64, u'0') + u'\t' +
           QString::number(std::popcount(value));
}

} // namespace

// Check boxes get 1 or 0 and lists get an item index. eTrash is the one entry that takes its value
// from the argument.
QList<TControlValue> ParamsDefaults(const QString& storageDir)
{
    auto on = [](const char* name) { return TControlValue{QLatin1String(name), 1}; };
    auto off = [](const char* name) { return TControlValue{QLatin1String(name), 0}; };
    auto item = [](const char* name, int32_t index) { return TControlValue{QLatin1String(name), index}; };
    auto text = [](const char* name, const QString& value) { return TControlValue{QLatin1String(name), value}; };
    return {
        on("cbShowHint"), on("cbShowCellHint"), on("cbRibbonVisible"), on("cbKeepSystemAwake"),
        off("cbNoSoundEffects"), text("leSleepModeThresholdDuration", QStringLiteral("0")),
        on("cbScanHiddenFolders"), on("cbScanHiddenFiles"), on("cbScanSystemFolders"), off("cbScanArchives"),
        off("cbFollowJunctionPoints"), item("cbDateFormat", 0), text("eTrash", storageDir), item("cbMaxThreads", 0),
        off("cbCrashMode"), on("cbCompareDurationVideo"), on("cbCompareDurationAudio"),
        off("cbCloudCheckVolumeName"), off("cbLogLevel3"), item("cmbMediaSimilarContentSearchMode", 0),
        on("cbSpeedVsAccuracyImgAlt"), text("leCsvSeparator", QStringLiteral(",")),
        // "/" separates folders here, so the wildcards escape with "\".
        text("leJockerEscape", QStringLiteral("\\")), off("cbShowParamsExpert"), off("cbAutoHideEmptyGroups"),
        on("cbCheckNewVersion"), off("cbDebugMode"), item("cbItemDateType", 2), on("cbShowExif"),
        on("cbCompareCodecByFamily"), on("cbShowHiddenShares"), off("cbAlsoDeleteEmptySystemDirs"),
        off("cbDuplFoldersFastMode"), on("cbConfimationQuit"), item("cbConfirmRemoveDupl", 0),
        item("cbConfirmRemoveAllDupl", 0), item("cbConfirmRemoveSystemFiles", 0),
        item("cbConfirmMasterFileReplacement", 0), item("cbConfirmMove2StorageFolder", 0),
        on("cbRegroupEmptyMetadata"), text("leImageMargin100Value", QStringLiteral("0")),
        item("cbImageMargin100Mode", 0), item("cmbVideoAnalysisMode", 0),
        text("leSelectionOpenMaxFiles", QStringLiteral("20")), off("cbProcessExcludedFiles"),
        text("leAutoPurgeCacheFileSize", QStringLiteral("100")), item("cbAutoPurgeCacheFileSize", 1),
        text("leAutoPurgeCacheFileDays", QStringLiteral("30")), text("leArchivesSizeMax", QStringLiteral("100")),
        item("cbArchivesSizeMax", 2), text("leArchivesFileSizeMax", QStringLiteral("10")),
        item("cbArchivesFileSizeMax", 2), off("cbArchivesScanArchivesUnalterable"), off("cbArchivesLikeFolder"),
    };
}

// Any operation other than 0 or 1 falls to OR. For example, A "F0" and B "3C" give CC with
// operation 0 (4 bits set), 30 with 1 and FC with 2.
std::optional<QStringList> DebugBitLines(const QString& a, const QString& b, int32_t operation)
{
    const std::optional<THexNumber> numberA = readHex(a);
    const std::optional<THexNumber> numberB = readHex(b);
    if (!numberA || !numberB)
        return std::nullopt;
    uint64_t result = 0;
    QString label;
    switch (operation) {
    case 0:
        result = numberA->Value ^ numberB->Value;
        label = QStringLiteral("XOR ");
        break;
    case 1:
        result = numberA->Value & numberB->Value;
        label = QStringLiteral("AND ");
        break;
    default:
        result = numberA->Value | numberB->Value;
        label = QStringLiteral("OR  ");
        break;
    }
    // The result is upper case, while A and B keep the case in which they were typed.
    const QString resultHex = QString::number(result, 16).toUpper().rightJustified(kHexDigits, u'0');
    // Labels such as "XOR :" and "OR  :" are five characters long, like "A:   ", so the hex
    // columns line up.
    return QStringList{
        QStringLiteral("           Hex                                        Bin                                     BitSet"),
        bitLine(QStringLiteral("A:   "), numberA->Shown, numberA->Value),
        bitLine(QStringLiteral("B:   "), numberB->Shown, numberB->Value),
        QString(102, u'-'),
        bitLine(label + u':', resultHex, result),
    };
}

// The panel keeps a 30-pixel margin on each side, is 150 pixels high and is centred vertically.
// For example, a 400x600 left panel gives x 30, y 225, width 340 and height 150.
QRect BusyPanelRect(const QSize& leftPanel)
{
    constexpr int32_t kHeight = 150;
    return {30, (leftPanel.height() - kHeight) / 2, leftPanel.width() - 60, kHeight};
}

// Zero is accepted. A negative number, or text that toInt cannot read as an integer such as "1.5"
// or "", gives nothing.
std::optional<int32_t> CacheDaysFromText(const QString& text)
{
    bool ok = false;
    const int32_t days = text.toInt(&ok);
    if (!ok || days < 0)
        return std::nullopt;
    return days;
}
