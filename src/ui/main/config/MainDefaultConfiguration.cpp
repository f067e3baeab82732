/*
 * Puts the main window's scan configuration back to fixed defaults. Each control is found by
 * object name, and its widget type decides how it is set. DefaultConfiguration freezes redrawing
 * of the left configuration panel and selects the first pages of the mode, criteria and filters
 * tabs. It then sets scan mode 1 with only images on, and runs the criteria, file-filter and
 * media-filter defaults in that order before it releases the lock. Every setter skips a name that
 * has no matching child, so such a control keeps its state rather than failing. The file also
 * supplies the file-name mask list and the handler that applies the chosen date format to the
 * filter date pickers.
 */
#include "ui/main/config/MainDefaultConfiguration.h"

#include "foundation/LibGenDateTexts.h"
#include "foundation/widgets/LabeledEdit.h"
#include "foundation/widgets/LibGenWidgets.h"
#include "ui/main/Main.h"
#include "ui/main/config/MainConfigView.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDate>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

#include <initializer_list>

namespace {

// Finds a descendant of the window by object name and type. The result is null when no child of
// that name is a T, and every caller tests it before use.
template <typename T>
T* child(TfMain& form, const QString& name)
{
    return form.findChild<T*>(name);
}

// Off, 0, index 0 or empty, whatever the control is.
void reset(TfMain& form, const QString& name)
{
    QWidget* control = form.findChild<QWidget*>(name);
    // The casts are tried in order and only the first match acts. TLabeledEdit is tested before
    // QLineEdit, so a labeled edit goes through its own setText. Any other control type, such as a
    // date picker, is left as it is.
    if (auto* box = qobject_cast<QAbstractButton*>(control))
        box->setChecked(false);
    else if (auto* spin = qobject_cast<QSpinBox*>(control))
        spin->setValue(0);
    else if (auto* list = qobject_cast<QComboBox*>(control))
        list->setCurrentIndex(0);
    else if (auto* labeled = qobject_cast<TLabeledEdit*>(control))
        labeled->setText(QString());
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->clear();
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(control))
        memo->clear();
}

// Resets each listed name in turn. The literals are taken as Latin-1 object names.
void reset(TfMain& form, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        reset(form, QLatin1String(name));
}

// A criterion's box with its tolerance spinner.
void resetPairs(TfMain& form, const char* prefix, std::initializer_list<const char*> criteria)
{
    for (const char* criterion : criteria) {
        // For prefix "File" and criterion "Name", this builds "cbCritFileName" and
        // "udCritFileName". The first is unchecked and the second is set to 0.
        reset(form, QStringLiteral("cbCrit%1%2").arg(QLatin1String(prefix), QLatin1String(criterion)));
        reset(form, QStringLiteral("udCrit%1%2").arg(QLatin1String(prefix), QLatin1String(criterion)));
    }
}

// Acts only on a combo box of that name; any other control, or a missing name, is ignored.
void setIndex(TfMain& form, const char* name, int index)
{
    if (auto* list = child<QComboBox>(form, QLatin1String(name)))
        list->setCurrentIndex(index);
}

// As in reset, TLabeledEdit is tested before QLineEdit; other control types keep their text.
void setText(TfMain& form, const char* name, const QString& text)
{
    QWidget* control = form.findChild<QWidget*>(QLatin1String(name));
    if (auto* labeled = qobject_cast<TLabeledEdit*>(control))
        labeled->setText(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(text);
}

// Needed because reset has no branch for date pickers, so their values are always set through
// here.
void setDateTime(TfMain& form, const char* name, const QDateTime& value)
{
    if (auto* picker = child<QDateTimeEdit>(form, QLatin1String(name)))
        picker->setDateTime(value);
}

// Every criterion checkbox is turned off and its tolerance spinner set to 0. The plain combos go
// to index 0, and five combos end on other indexes.
void defaultCriteria(TfMain& form)
{
    // Reset alone, since it has no udCrit partner in the lists below.
    reset(form, {"cbCritAllFilesCRC"});
    resetPairs(form, "File", {"Name", "Ext", "Path", "Day", "DateTime", "Size"});
    reset(form, {"cbCritImageRot", "cbCritImageSym", "cbCritImageNegative", "cbCritImageOrientation",
                 "cbCritImageAngle"});
    resetPairs(form, "Image",
               {"Dimension", "Proportion", "MetadataDeviceName", "MetadataDay", "MetadataDateTime", "MetadataGPS"});
    reset(form, {"cbCritVideoOrientation", "cbCritVideoAngle", "cbCritVideoCodec", "cbCritVideoMetadataDeviceName"});
    resetPairs(form, "Video",
               {"Proportion", "Dimension", "FPS", "Bitrate", "Duration", "MetadataDay", "MetadataDateTime",
                "MetadataGPS"});
    reset(form, {"cbCritAudioCodec"});
    resetPairs(form, "Audio",
               {"MetadataTitle", "MetadataAlbum", "MetadataArtist", "MetadataGenre", "MetadataComment",
                "MetadataYear", "SampleRate", "Bitrate", "Duration"});
    reset(form, {"cmbCritFileSize", "cmbCritImageDimension", "cmbCritImageMetadataDateTime", "cmbCritVideoDimension",
                 "cmbCritVideoMetadataDateTime"});
    // These five are set after the index-0 resets above, so their own indexes are the ones that
    // stay: 1 for the file date-time and both GPS combos, 2 for both durations.
    setIndex(form, "cmbCritFileDateTime", 1);
    setIndex(form, "cmbCritImageMetadataGPS", 1);
    setIndex(form, "cmbCritVideoMetadataGPS", 1);
    setIndex(form, "cmbCritVideoDuration", 2);
    setIndex(form, "cmbCritAudioDuration", 2);
}

void defaultFileFilters(TfMain& form)
{
    reset(form, {"tsFilenameWildcards"});
    if (auto* masks = child<QComboBox>(form, QStringLiteral("cobFilenameWildcards"))) {
        // The list is rebuilt rather than just reselected, so masks added to the combo since are
        // dropped. Index 0 is then the first mask, "*.*".
        masks->clear();
        masks->addItems(DefaultFilenameMasks());
        masks->setCurrentIndex(0);
    }
    reset(form, {"tsPathWildcards", "mPathWildcards", "tsMinMaxFileDate"});
    // The date format is applied before the pickers get their values. nullptr is passed because
    // the handler never reads its sender.
    form.cbDateFormatChange(nullptr);
    // The date range spans one whole day: midnight today to midnight the next day.
    const QDateTime from(QDate::currentDate(), QTime(0, 0));
    setDateTime(form, "dtpDateTimeFrom", from);
    setDateTime(form, "dtpDateTimeTo", from.addDays(1));
    reset(form, {"tsMinMaxFileSize"});
    // The size range starts at 0 with min unit index 0 and ends at 100 with max unit index 3.
    setText(form, "leFileSizeMin", QStringLiteral("0"));
    setIndex(form, "cbFileSizeMinUnit", 0);
    setText(form, "leFileSizeMax", QStringLiteral("100"));
    setIndex(form, "cbFileSizeMaxUnit", 3);
    // The four invert boxes are turned off, so every file filter starts uninverted.
    reset(form, {"cbFilenameWildcardsInv", "cbPathWildcardsInv", "cbMinMaxFileDateInv", "cbMinMaxFileSizeInv"});
}

void defaultMediaFilters(TfMain& form)
{
    // Both values are taken once, so the image and video pickers get the same moments. Day pickers
    // get midnight today and date-time pickers the current time.
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    const QDateTime now = QDateTime::currentDateTime();
    // This list holds checkboxes, edits, spinners and combos only; the two image date pickers are
    // set after it.
    reset(form, {"cbFiltImageProportion", "eFiltImageProportion", "udFiltImageProportionDelta",
                 "cbFiltImageDimension", "eFiltImageDimensionWidth", "eFiltImageDimensionHeight",
                 "udFiltImageDimensionDelta", "cmbFiltImageDimensionDelta", "cbFiltImageOrientation",
                 "cmbFiltImageOrientation", "cbFiltImageAngle", "cmbFiltImageAngle", "cbFiltImageMetadataDeviceName",
                 "eFiltImageMetadataDeviceName", "cbFiltImageMetadataDay", "udFiltImageMetadataDayDelta",
                 "cbFiltImageMetadataDateTime", "udFiltImageMetadataDateTimeDelta",
                 "cmbFiltImageMetadataDateTimeDelta", "cbFiltImageMetadataGPS", "eFiltImageMetadataGPS",
                 "udFiltImageMetadataGPSDelta", "cmbFiltImageMetadataGPSDelta"});
    setDateTime(form, "dtpFiltImageMetadataDay", today);
    setDateTime(form, "dtpFiltImageMetadataDateTime", now);

    reset(form, {"cbFiltVideoProportion", "eFiltVideoProportion", "udFiltVideoProportionDelta",
                 "cbFiltVideoDimension", "eFiltVideoDimensionWidth", "eFiltVideoDimensionHeight",
                 "udFiltVideoDimensionDelta", "cmbFiltVideoDimension", "cbFiltVideoOrientation",
                 "cmbFiltVideoOrientation", "cbFiltVideoAngle", "cmbFiltVideoAngle", "cbFiltVideoFPS",
                 "eFiltVideoFPS", "udFiltVideoFPSDelta", "cbFiltVideoBitrate", "eFiltVideoBitrate",
                 "udFiltVideoBitrateDelta", "cbFiltVideoDuration", "eFiltVideoDuration", "udFiltVideoDurationDelta",
                 "cbFiltVideoCodec", "cmbFiltVideoCodec", "cbFiltVideoMetadataDeviceName", "cbFiltVideoMetadataDay",
                 "udFiltVideoMetadataDayDelta", "cbFiltVideoMetadataDateTime", "udFiltVideoMetadataDateTimeDelta",
                 "cmbFiltVideoMetadataDateTimeDelta", "cbFiltVideoMetadataGPS", "eFiltVideoMetadataGPS",
                 "udFiltVideoMetadataGPSDelta", "cmbFiltVideoMetadataGPSDelta"});
    // These three combos start at index 1, set after the reset that put them at 0.
    setIndex(form, "cmbFiltVideoBitrate", 1);
    setIndex(form, "cmbFiltVideoDuration", 1);
    setIndex(form, "cmbFiltVideoDurationDelta", 1);
    setDateTime(form, "dtpFiltVideoMetadataDay", today);
    setDateTime(form, "dtpFiltVideoMetadataDateTime", now);

    reset(form, {"cbFiltAudioMetadataTitle", "eFiltAudioMetadataTitle", "cbFiltAudioMetadataAlbum",
                 "eFiltAudioMetadataAlbum", "cbFiltAudioMetadataArtist", "eFiltAudioMetadataArtist",
                 "cbFiltAudioMetadataGenre", "eFiltAudioMetadataGenre", "cbFiltAudioMetadataComment",
                 "eFiltAudioMetadataComment", "cbFiltAudioMetadataYear", "eFiltAudioMetadataYear",
                 "udFiltAudioMetadataYearDelta", "cbFiltAudioSampleRate", "eFiltAudioSampleRate",
                 "udFiltAudioSampleRateDelta", "cbFiltAudioBitrate", "eFiltAudioBitrate", "udFiltAudioBitrateDelta",
                 "cbFiltAudioDuration", "eFiltAudioDuration", "udFiltAudioDurationDelta", "cbFiltAudioCodec",
                 "cmbFiltAudioCodec"});
    // The audio combos follow the same pattern as the video ones: reset to 0 first, then these
    // three moved to index 1.
    setIndex(form, "cmbFiltAudioBitrate", 1);
    setIndex(form, "cmbFiltAudioDuration", 1);
    setIndex(form, "cmbFiltAudioDurationDelta", 1);
}

} // namespace

// Each entry is one choice of the mask combo, with its patterns separated by '|'. The list order
// is the combo order, so index 0 is the match-all mask that defaultFileFilters selects.
QStringList DefaultFilenameMasks()
{
    return {
        QStringLiteral("*.*"),
        QStringLiteral("*.odt|*.txt|*.pdf|*.doc|*.docx|*.xls|*.xlsx|*.ppt|*.pptx|*.rtf"),
        QStringLiteral("*.jp2|*.bmp|*.jpg|*.jpeg|*.jfif|*.png|*.tif|*.tiff|*.psd|*.gif|*.ico|*.tga|*.pcx|*.j2k|"
                       "*.heic|*.heif|*.avif|*.qoi"),
        QStringLiteral("*.oga|*.wav|*.mp3|*.wma|*.m4a|*.aac|*.ac3|*.ogg|*.ape|*.flac|*.mka|*.wv|*.mp2|*.mpc|*.amr"),
        QStringLiteral("*.vob|*.mp4|*.mov|*.avi|*.mkv|*.wmv|*.flv|*.f4v|*.mpg|*.mpeg|*.divx|*.3gp|*.3g2|*.xvid|"
                       "*.mpeg|*.mpg|*.m2p|*.wmf|*.3gp|*.3g2|*.ts|*.rm|*.rmvb"),
        QStringLiteral("*.iso|*.zip|*.rar|*.7z|*.bz|*.bz2|*.ace|*.arj|*.arc|*.cab|*.tar|*.gz|*.lzma|*.dmg|*.ar|"
                       "*.lzh|*.cb7|*.cbt|*.cbz|*.cbr"),
    };
}

void DefaultConfiguration(TfMain& form)
{
    // The lock is taken only when the panel exists, and released under the same test at the end.
    // Nothing between the two returns early, so on and off stay paired.
    QWidget* left = form.findChild<QWidget*>(QStringLiteral("pScanConfigLeft"));
    if (left)
        RedrawLockOn(left);
    TFormConfigView view(form);
    view.SetCurrentPage(QStringLiteral("pcConfig"), QStringLiteral("tsMode"));
    view.SetCurrentPage(QStringLiteral("pcCriteria"), QStringLiteral("tsCritProperties"));
    view.SetCurrentPage(QStringLiteral("pcFilters"), QStringLiteral("tsFiltProperties"));
    form.SetScanMode(1);
    // Images are on and videos and audios off, so only the image kind starts selected.
    if (auto* images = child<QAbstractButton>(form, QStringLiteral("sbImages")))
        images->setChecked(true);
    reset(form, {"sbVideos", "sbAudios"});
    defaultCriteria(form);
    // Turned on here because neither filter function sets this box.
    if (auto* single = child<QAbstractButton>(form, QStringLiteral("cbFiltDisplayGroupsWith1Item")))
        single->setChecked(true);
    defaultFileFilters(form);
    defaultMediaFilters(form);
    if (left)
        RedrawLockOff(left);
}

// The date pickers of the filters follow the main window's date format.
void TfMain::cbDateFormatChange(QObject*)
{
    const auto* formats = findChild<QComboBox*>(QStringLiteral("cbDateFormat"));
    // Without a cbDateFormat combo, -1 is passed on to DateFormatPatternMM as the index.
    const int index = formats ? formats->currentIndex() : -1;
    const QString date = DateFormatPatternMM(index, 0);
    // A pattern such as "dd/MM/yyyy" becomes "dd/MM/yyyy HH:mm" for the date-time pickers. An
    // empty pattern stays empty rather than becoming " HH:mm".
    const QString dateTime = date.isEmpty() ? QString() : date + QStringLiteral(" HH:mm");
    // The day pickers show the date pattern alone.
    for (const char* name : {"dtpFiltImageMetadataDay", "dtpFiltVideoMetadataDay"})
        if (auto* picker = findChild<QDateTimeEdit*>(QLatin1String(name)))
            picker->setDisplayFormat(date);
    // The date-time pickers include the file date range's from and to pickers, so the range
    // follows the same format.
    for (const char* name :
         {"dtpFiltImageMetadataDateTime", "dtpFiltVideoMetadataDateTime", "dtpDateTimeFrom", "dtpDateTimeTo"})
        if (auto* picker = findChild<QDateTimeEdit*>(QLatin1String(name)))
            picker->setDisplayFormat(dateTime);
}
