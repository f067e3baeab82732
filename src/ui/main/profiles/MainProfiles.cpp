#include "ui/main/profiles/MainProfiles.h"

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

TMainProfiles::TMainProfiles(TfMain& form) : m_form(form)
{
}

TMainProfiles::~TMainProfiles() = default;

TMainProfiles& TfMain::Profiles()
{
    return *m_profiles;
}

TProfileHost& TMainProfiles::ProfileHost()
{
    if (!m_profileHost)
        m_profileHost = std::make_unique<TMainProfileHost>(m_form);
    return *m_profileHost;
}

void TMainProfiles::PrepareProfile()
{
    ProfilesControls = std::make_unique<TControlsRegistry>(kProfileTagMask);
    for (const char* name : kProfileContainers)
        if (auto* container = m_form.findChild<QWidget*>(QLatin1String(name)))
            ProfilesControls->AddContainer(container);
    CreateFirstProfile(ProfileHost());
    FillProfilesMenu();
    if (m_form.StartOptions().Profile.isEmpty()) {
        ApplyProfile(GetDefaultProfileName(true));
    } else if (const int32_t result = ApplyProfile(m_form.StartOptions().Profile); result != 0) {
        bProfileNotFound = true;
        bProfileDamaged = result == 2;
        ShowMsgDlg(GetMessageText(bProfileDamaged ? 12036 : 12028), mkError);
    }
}

QAction* TMainProfiles::GetProfileItem(int32_t n) const
{
    const QList<QAction*> items = profileItems(m_form);
    return n >= 0 && n < items.size() ? items[n] : nullptr;
}

QAction* TMainProfiles::FindProfileItem(const QString& name) const
{
    const QList<QAction*> items = profileItems(m_form);
    const int32_t index = FindProfileCaption(captionsOf(items), name);
    return index < 0 ? nullptr : items[index];
}

QAction* TMainProfiles::GetCheckedProfileItem() const
{
    for (QAction* item : profileItems(m_form))
        if (item->isChecked())
            return item;
    return nullptr;
}

QString TMainProfiles::GetCheckedProfileName() const
{
    const QAction* item = GetCheckedProfileItem();
    return item ? ProfileNameFromCaption(item->text()) : QString();
}

void TMainProfiles::FillProfilesMenu()
{
    QMenu* load = profilesLoadMenu(m_form);
    if (!load)
        return;
    for (QAction* item : load->actions()) {
        load->removeAction(item);
        delete item;
    }
    for (const QString& caption : ProfileMenuCaptions(GetProfileNames())) {
        QAction* item = load->addAction(caption);
        QObject::connect(item, &QAction::triggered, &m_form, [this, item] { ProfileItemClick(item); });
    }
}

int32_t TMainProfiles::ApplyProfile(const QString& text)
{
    const QString name = ProfileNameFromCaption(text);
    const int32_t result = LoadProfile(ProfileHost(), name);
    if (result != 0)
        return result;
    if (QAction* item = FindProfileItem(name)) {
        // Only the current profile's item carries a check mark, so that a
        // click on any other one never checks it before it has loaded.
        for (QAction* other : profileItems(m_form)) {
            other->setChecked(false);
            other->setCheckable(false);
        }
        item->setCheckable(true);
        item->setChecked(true);
    }
    return result;
}

void TMainProfiles::ProfileItemClick(QAction* item)
{
    // A click on the current item has just cleared its mark.
    if (item->isCheckable())
        item->setChecked(true);
    ApplyProfile(item->text());
}

void TMainProfiles::SaveProfile(const QString& name)
{
    ::SaveProfile(ProfileHost(), name);
}

void TMainProfiles::UpdateCurrentProfile(bool ask)
{
    if (ask && ShowMsgDlg(GetMessageText(12216, {QStringLiteral("Zentrovo")}), mkConfirmation) != mrYes)
        return;
    SaveProfile(GetCheckedProfileName());
}

void TfMain::miProfilesManageClick(QObject*)
{
    Profiles().ShowProfilesDialog();
}

void TfMain::miProfileCurrentUpdateClick(QObject*)
{
    Profiles().UpdateCurrentProfile(true);
}

int32_t TMainProfiles::ShowProfilesDialog()
{
    return ::ShowProfilesDialog(m_form);
}
