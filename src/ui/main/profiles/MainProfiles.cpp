#include "ui/main/Main.h"

#include "settings/Lang.h"
#include "settings/Profiles.h"
#include "ui/look/MsgDlg.h"
#include "ui/main/profiles/MainProfileHost.h"
#include "ui/main/profiles/ProfilesWindow.h"
#include "ui/main/profiles/SregistryControls.h"

#include <QAction>
#include <QMenu>

namespace {

// The containers whose option controls a profile keeps, in their order.
const char* const kProfileContainers[] = {"gbFilesProperties", "gbSP_OptionsFileX", "sbCritImage",
                                          "sbCritVideo",       "sbCritAudio",       "sbFiltProperties",
                                          "sbFiltImage",       "sbFiltVideo",       "sbFiltAudio"};

// Controls whose Tag has this bit stay out of the profiles.
constexpr int32_t kProfileTagMask = 1;

QMenu* profilesLoadMenu(const TfMain& form)
{
    return form.findChild<QMenu*>(QStringLiteral("miProfilesLoadMenu"));
}

QList<QAction*> profileItems(const TfMain& form)
{
    const QMenu* load = profilesLoadMenu(form);
    return load ? load->actions() : QList<QAction*>();
}

QStringList captionsOf(const QList<QAction*>& items)
{
    QStringList captions;
    for (const QAction* item : items)
        captions << item->text();
    return captions;
}

} // namespace

TProfileHost& TfMain::ProfileHost()
{
    if (!m_profileHost)
        m_profileHost = std::make_unique<TMainProfileHost>(*this);
    return *m_profileHost;
}

void TfMain::PrepareProfile()
{
    ProfilesControls = std::make_unique<TControlsRegistry>(kProfileTagMask);
    for (const char* name : kProfileContainers)
        if (auto* container = findChild<QWidget*>(QLatin1String(name)))
            ProfilesControls->AddContainer(container);
    CreateFirstProfile(ProfileHost());
    FillProfilesMenu();
    if (m_options.Profile.isEmpty()) {
        ApplyProfile(GetDefaultProfileName(true));
    } else if (ApplyProfile(m_options.Profile) != 0) {
        bProfileNotFound = true;
        ShowMsgDlg(GetMessageText(12028), mkError);
    }
}

QAction* TfMain::GetProfileItem(int32_t n) const
{
    const QList<QAction*> items = profileItems(*this);
    return n >= 0 && n < items.size() ? items[n] : nullptr;
}

QAction* TfMain::FindProfileItem(const QString& name) const
{
    const QList<QAction*> items = profileItems(*this);
    const int32_t index = FindProfileCaption(captionsOf(items), name);
    return index < 0 ? nullptr : items[index];
}

QAction* TfMain::GetCheckedProfileItem() const
{
    for (QAction* item : profileItems(*this))
        if (item->isChecked())
            return item;
    return nullptr;
}

QString TfMain::GetCheckedProfileName() const
{
    const QAction* item = GetCheckedProfileItem();
    return item ? ProfileNameFromCaption(item->text()) : QString();
}

void TfMain::FillProfilesMenu()
{
    QMenu* load = profilesLoadMenu(*this);
    if (!load)
        return;
    for (QAction* item : load->actions()) {
        load->removeAction(item);
        delete item;
    }
    for (const QString& caption : ProfileMenuCaptions(GetProfileNames())) {
        QAction* item = load->addAction(caption);
        connect(item, &QAction::triggered, this, [this, item] { ProfileItemClick(item); });
    }
}

int32_t TfMain::ApplyProfile(const QString& text)
{
    const QString name = ProfileNameFromCaption(text);
    const int32_t result = LoadProfile(ProfileHost(), name);
    if (result != 0)
        return result;
    if (QAction* item = FindProfileItem(name)) {
        // Only the current profile's item carries a check mark, so that a
        // click on any other one never checks it before it has loaded.
        for (QAction* other : profileItems(*this)) {
            other->setChecked(false);
            other->setCheckable(false);
        }
        item->setCheckable(true);
        item->setChecked(true);
    }
    return result;
}

void TfMain::ProfileItemClick(QAction* item)
{
    // A click on the current item has just cleared its mark.
    if (item->isCheckable())
        item->setChecked(true);
    ApplyProfile(item->text());
}

void TfMain::SaveProfile(const QString& name)
{
    ::SaveProfile(ProfileHost(), name);
}

void TfMain::UpdateCurrentProfile(bool ask)
{
    if (ask && ShowMsgDlg(GetMessageText(12216, {QStringLiteral("Zentrovo")}), mkConfirmation) != mrYes)
        return;
    SaveProfile(GetCheckedProfileName());
}

void TfMain::miProfilesManageClick(QObject*)
{
    ShowProfilesDialog();
}

void TfMain::miProfileCurrentUpdateClick(QObject*)
{
    UpdateCurrentProfile(true);
}

int32_t TfMain::ShowProfilesDialog()
{
    return ::ShowProfilesDialog(*this);
}
