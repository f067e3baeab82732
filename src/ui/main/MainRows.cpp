/*
 * Wires the criteria and filter pages of the main form to their rule tables. InstallEditKeyFilters
 * attaches key filters to the numeric edits named in EditKeyFilterRules. Each check box's click
 * applies its row rule through a TFormConfigView and then refreshes the scan config panels, and
 * each text filter's change applies its text rule. On first showing, the criteria and filters tabs
 * pick a starting page from the scan mode and the three kind buttons.
 */
#include "foundation/widgets/LibGenControls.h"
#include "ui/main/Main.h"
#include "ui/main/MainConfigView.h"
#include "ui/main/MainRows.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabWidget>

namespace {

// Drops the keys its edit refuses before the edit sees them.
class TEditKeyFilterObject : public QObject {
public:
    // Parented to its edit, so Qt deletes the filter together with the edit.
    TEditKeyFilterObject(QLineEdit* edit, TEditKeyFilter filter)
        : QObject(edit)
        , m_edit(edit)
        , m_filter(filter)
    {
    }

    // Only key presses with exactly one character of text are judged. Others, such as arrow keys
    // with empty text, reach the edit unchanged.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (text.size() != 1)
            return false;
        QChar key = text.front();
        // Decimal edits are judged against the edit's current content, the others by the key
        // alone. Either filter may set the key to null to refuse it.
        if (m_filter == TEditKeyFilter::Decimal)
            FilterDecimalKey(m_edit, key);
        else
            FilterPositionKey(key);
        // Returning true swallows the press, so a refused key never reaches the edit.
        return key.isNull();
    }

private:
    QLineEdit* m_edit;
    TEditKeyFilter m_filter;
};

} // namespace

void InstallEditKeyFilters(QWidget* form)
{
    // Edits missing from the form are skipped, and each edit that is found gets its own filter
    // object.
    for (const TEditKeyFilterRule& rule : EditKeyFilterRules())
        if (auto* edit = form->findChild<QLineEdit*>(QLatin1String(rule.Edit)))
            edit->installEventFilter(new TEditKeyFilterObject(edit, rule.Filter));
}

void TfMain::applyRowRule(const char* box)
{
    TFormConfigView view(*this);
    // An unknown box name applies no rule, but the panels are still refreshed.
    if (const TRowRule* rule = FindRowRule(QLatin1String(box)))
        ApplyRowRule(view, *rule);
    RefreshScanConfigPanels();
}

// Every criterion and filter box: its row follows it, then the pages.
#define ROW_HANDLER(box)                                                                                               \
    void TfMain::box##Click(QObject*)                                                                                  \
    {                                                                                                                  \
        applyRowRule(#box);                                                                                            \
    }
// Example: ROW_HANDLER(cbCritFileName) defines cbCritFileNameClick, which calls
// applyRowRule("cbCritFileName"). The stringized name must match the rule's box name.
ROW_HANDLER(cbCritFileName)
ROW_HANDLER(cbCritFileExt)
ROW_HANDLER(cbCritFilePath)
ROW_HANDLER(cbCritFileDay)
ROW_HANDLER(cbCritFileDateTime)
ROW_HANDLER(cbCritFileSize)
ROW_HANDLER(cbCritImageRot)
ROW_HANDLER(cbCritImageNegative)
ROW_HANDLER(cbCritImageOrientation)
ROW_HANDLER(cbCritImageAngle)
ROW_HANDLER(cbCritImageProportion)
ROW_HANDLER(cbCritImageDimension)
ROW_HANDLER(cbCritImageMetadataDeviceName)
ROW_HANDLER(cbCritImageMetadataDay)
ROW_HANDLER(cbCritImageMetadataDateTime)
ROW_HANDLER(cbCritImageMetadataGPS)
ROW_HANDLER(cbCritVideoProportion)
ROW_HANDLER(cbCritVideoDimension)
ROW_HANDLER(cbCritVideoFPS)
ROW_HANDLER(cbCritVideoBitrate)
ROW_HANDLER(cbCritVideoDuration)
ROW_HANDLER(cbCritVideoMetadataDeviceName)
ROW_HANDLER(cbCritVideoMetadataDay)
ROW_HANDLER(cbCritVideoMetadataDateTime)
ROW_HANDLER(cbCritVideoMetadataGPS)
ROW_HANDLER(cbCritVideoOrientation)
ROW_HANDLER(cbCritVideoAngle)
ROW_HANDLER(cbCritVideoCodec)
ROW_HANDLER(cbCritAudioMetadataTitle)
ROW_HANDLER(cbCritAudioMetadataAlbum)
ROW_HANDLER(cbCritAudioMetadataArtist)
ROW_HANDLER(cbCritAudioMetadataGenre)
ROW_HANDLER(cbCritAudioMetadataComment)
ROW_HANDLER(cbCritAudioMetadataYear)
ROW_HANDLER(cbCritAudioSampleRate)
ROW_HANDLER(cbCritAudioBitrate)
ROW_HANDLER(cbCritAudioDuration)
ROW_HANDLER(cbCritAudioCodec)
ROW_HANDLER(cbFiltImageProportion)
ROW_HANDLER(cbFiltImageDimension)
ROW_HANDLER(cbFiltImageOrientation)
ROW_HANDLER(cbFiltImageAngle)
ROW_HANDLER(cbFiltImageMetadataDeviceName)
ROW_HANDLER(cbFiltImageMetadataDay)
ROW_HANDLER(cbFiltImageMetadataDateTime)
ROW_HANDLER(cbFiltImageMetadataGPS)
ROW_HANDLER(cbFiltVideoProportion)
ROW_HANDLER(cbFiltVideoDimension)
ROW_HANDLER(cbFiltVideoOrientation)
ROW_HANDLER(cbFiltVideoAngle)
ROW_HANDLER(cbFiltVideoFPS)
ROW_HANDLER(cbFiltVideoBitrate)
ROW_HANDLER(cbFiltVideoDuration)
ROW_HANDLER(cbFiltVideoCodec)
ROW_HANDLER(cbFiltVideoMetadataDeviceName)
ROW_HANDLER(cbFiltVideoMetadataDay)
ROW_HANDLER(cbFiltVideoMetadataDateTime)
ROW_HANDLER(cbFiltVideoMetadataGPS)
ROW_HANDLER(cbFiltAudioMetadataTitle)
ROW_HANDLER(cbFiltAudioMetadataAlbum)
ROW_HANDLER(cbFiltAudioMetadataArtist)
ROW_HANDLER(cbFiltAudioMetadataGenre)
ROW_HANDLER(cbFiltAudioMetadataComment)
ROW_HANDLER(cbFiltAudioMetadataYear)
ROW_HANDLER(cbFiltAudioSampleRate)
ROW_HANDLER(cbFiltAudioBitrate)
ROW_HANDLER(cbFiltAudioDuration)
ROW_HANDLER(cbFiltAudioCodec)
#undef ROW_HANDLER

void TfMain::UpdateScanConfigClick(QObject*)
{
    // Only refreshes the panels; no row rule is applied.
    RefreshScanConfigPanels();
}

// The seven text filters: their tolerance follows their text.
#define TEXT_FILTER_HANDLER(handler)                                                                                   \
    void TfMain::handler(QObject* sender)                                                                              \
    {                                                                                                                  \
        applyTextFilterRule(sender);                                                                                   \
    }
// The rule is found by the sender's object name, not by the handler's name. So
// eFiltAudioMetadataTitleChange acts only when it is raised by the edit named in its rule.
TEXT_FILTER_HANDLER(eFiltAudioMetadataTitleChange)
TEXT_FILTER_HANDLER(eFiltAudioMetadataAlbumChange)
TEXT_FILTER_HANDLER(eFiltAudioMetadataArtistChange)
TEXT_FILTER_HANDLER(eFiltAudioMetadataGenreChange)
TEXT_FILTER_HANDLER(eFiltAudioMetadataCommentChange)
TEXT_FILTER_HANDLER(eFiltImageMetadataDeviceNameChange)
TEXT_FILTER_HANDLER(eFiltVideoMetadataDeviceNameChange)
#undef TEXT_FILTER_HANDLER

void TfMain::applyTextFilterRule(QObject* edit)
{
    // A sender that is not a line edit, or whose name has no rule, changes nothing.
    auto* line = qobject_cast<QLineEdit*>(edit);
    const TTextFilterRule* rule = line ? FindTextFilterRule(line->objectName()) : nullptr;
    if (!rule)
        return;
    TFormConfigView view(*this);
    ApplyTextFilterRule(view, *rule, line->text());
}

// Handlers bound by the form that have nothing to do: the numeric edits'
// keys are filtered before they reach the edit (InstallEditKeyFilters), and
// the search settings' archive box and the properties page's tolerance
// edits and up-downs change nothing else on the pages.
#define NO_EFFECT_HANDLER(handler)                                                                                     \
    void TfMain::handler(QObject*)                                                                                     \
    {                                                                                                                  \
    }
NO_EFFECT_HANDLER(eFiltImageProportionKeyPress)
NO_EFFECT_HANDLER(eFiltVideoProportionKeyPress)
NO_EFFECT_HANDLER(eFiltVideoFPSKeyPress)
NO_EFFECT_HANDLER(eFiltVideoMetadataGPSKeyPress)
NO_EFFECT_HANDLER(cbScanArchivesClick)
NO_EFFECT_HANDLER(eCritFileNameChange)
NO_EFFECT_HANDLER(eCritFileExtChange)
NO_EFFECT_HANDLER(eCritFilePathChange)
NO_EFFECT_HANDLER(eCritFileDayChange)
NO_EFFECT_HANDLER(eCritFileDateTimeChange)
NO_EFFECT_HANDLER(eCritFileSizeChange)
NO_EFFECT_HANDLER(udCritFileNameMouseUp)
NO_EFFECT_HANDLER(udCritFileExtMouseUp)
NO_EFFECT_HANDLER(udCritFilePathMouseUp)
NO_EFFECT_HANDLER(udCritFileDayMouseUp)
NO_EFFECT_HANDLER(udCritFileDateTimeMouseUp)
NO_EFFECT_HANDLER(udCritFileSizeMouseUp)
#undef NO_EFFECT_HANDLER
void TfMain::firstShow(bool& done, const char* pageControl, const std::array<QString, 3>& kindPages)
{
    // The checked state of the three kind buttons, in the same images, videos, audios order as
    // kindPages. A missing button counts as up.
    std::array<bool, 3> down{};
    const char* const kinds[] = {"sbImages", "sbVideos", "sbAudios"};
    for (size_t i = 0; i < down.size(); ++i) {
        const auto* kind = findChild<QAbstractButton*>(QLatin1String(kinds[i]));
        down[i] = kind && kind->isChecked();
    }
    // FirstShowPage takes the flag, the scan mode and the buttons, and returns the page and the
    // new flag. The flag is written back even when no page is chosen.
    const TFirstShow show = FirstShowPage(done, GetScanMode(), down, kindPages);
    done = show.Done;
    // An empty page name leaves the current page alone.
    if (show.Page.isEmpty())
        return;
    TFormConfigView view(*this);
    view.SetCurrentPage(QLatin1String(pageControl), show.Page);
}

// Criteria and filters keep separate first-show flags, so each tab picks its page independently.
void TfMain::tsCriteriaShow(QObject*)
{
    firstShow(m_criteriaShown, "pcCriteria",
              {QStringLiteral("tsCritImage"), QStringLiteral("tsCritVideo"), QStringLiteral("tsCritAudio")});
}

void TfMain::tsFiltersShow(QObject*)
{
    firstShow(m_filtersShown, "pcFilters",
              {QStringLiteral("tsFiltImage"), QStringLiteral("tsFiltVideo"), QStringLiteral("tsFiltAudio")});
}
