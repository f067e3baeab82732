#include "ui/main/Main.h"
#include "ui/main/config/MainConfigView.h"

#include <QAbstractButton>

// The clicks that choose the search on the mode page: the mode pictures and
// captions, and the kinds' captions and picture boxes.

namespace {

// A kind's caption and picture box act as its button does: a button that
// cannot be pressed is not toggled by its neighbours either.
void toggleKind(TfMain& form, const char* button)
{
    auto* kind = form.findChild<QAbstractButton*>(QLatin1String(button));
    if (kind && kind->isEnabled())
        kind->toggle();
    form.RefreshScanConfigPanels();
}

} // namespace

void TfMain::imModeFileXClick(QObject* sender)
{
    const TFormConfigView view(*this);
    if (const std::optional<int32_t> mode = ChosenScanMode(view, sender ? sender->objectName() : QString()))
        SetScanMode(*mode);
    RefreshScanConfigPanels();
}

void TfMain::lImagesClick(QObject*)
{
    toggleKind(*this, "sbImages");
}

void TfMain::lVideosClick(QObject*)
{
    toggleKind(*this, "sbVideos");
}

void TfMain::lAudiosClick(QObject*)
{
    toggleKind(*this, "sbAudios");
}
