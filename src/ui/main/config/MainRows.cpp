/*
 * Key filters for numeric edits, plus TfMain's handlers that refresh the scan-config panels and
 * pick a kind's page the first time the criteria or filter pages are shown. InstallEditKeyFilters
 * walks EditKeyFilterRules and attaches a filter object to each edit it finds. That object lets a
 * rule function null a typed character, and a nulled character is swallowed. firstShow reads the
 * three kind buttons and passes them to FirstShowPage, then writes the returned done flag back
 * into the member it was given.
 */
#include "foundation/widgets/LibGenControls.h"
#include "ui/main/Main.h"
#include "ui/main/config/MainConfigView.h"
#include "ui/main/config/MainRows.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabWidget>

namespace {

// Drops the keys its edit refuses before the edit sees them.
class TEditKeyFilterObject : public QObject {
public:
    // The filter object is parented to its edit, so it is deleted together with the edit.
    TEditKeyFilterObject(QLineEdit* edit, TEditKeyFilter filter)
        : QObject(edit)
        , m_edit(edit)
        , m_filter(filter)
    {
    }

    // Only key presses with exactly one character of text are filtered. Keys with no text, such as
    // the arrows, pass through untouched.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (text.size() != 1)
            return false;
        QChar key = text.front();
        // The decimal rule is also given the edit; the position rule looks at the key alone.
        if (m_filter == TEditKeyFilter::Decimal)
            FilterDecimalKey(m_edit, key);
        else
            FilterPositionKey(key);
        // A key that the rule nulled is consumed here. For example, a letter typed into a GPS edit
        // never reaches it.
        return key.isNull();
    }

private:
    QLineEdit* m_edit;
    TEditKeyFilter m_filter;
};

} // namespace

// Rules whose edit is not on the form are skipped.
void InstallEditKeyFilters(QWidget* form)
{
    for (const TEditKeyFilterRule& rule : EditKeyFilterRules())
        if (auto* edit = form->findChild<QLineEdit*>(QLatin1String(rule.Edit)))
            edit->installEventFilter(new TEditKeyFilterObject(edit, rule.Filter));
}

void TfMain::UpdateScanConfigClick(QObject*)
{
    RefreshScanConfigPanels();
}

// The kind buttons are read in the order images, videos, audios, which must match the order of
// kindPages.
void TfMain::firstShow(bool& done, const char* pageControl, const std::array<QString, 3>& kindPages)
{
    std::array<bool, 3> down{};
    const char* const kinds[] = {"sbImages", "sbVideos", "sbAudios"};
    for (size_t i = 0; i < down.size(); ++i) {
        const auto* kind = findChild<QAbstractButton*>(QLatin1String(kinds[i]));
        down[i] = kind && kind->isChecked();
    }
    const TFirstShow show = FirstShowPage(done, GetScanMode(), down, kindPages);
    // The flag is written back even when no page is chosen. Once the page has been shown in mode 1
    // or 2 it is never re-chosen; in mode 0 the flag stays as it was.
    done = show.Done;
    if (show.Page.isEmpty())
        return;
    TFormConfigView view(*this);
    view.SetCurrentPage(QLatin1String(pageControl), show.Page);
}

void TfMain::tsCriteriaShow(QObject*)
{
    // The criteria and filter pages keep separate flags, so each page control gets its own first
    // choice.
    firstShow(m_criteriaShown, "pcCriteria",
              {QStringLiteral("tsCritImage"), QStringLiteral("tsCritVideo"), QStringLiteral("tsCritAudio")});
}

void TfMain::tsFiltersShow(QObject*)
{
    firstShow(m_filtersShown, "pcFilters",
              {QStringLiteral("tsFiltImage"), QStringLiteral("tsFiltVideo"), QStringLiteral("tsFiltAudio")});
}
