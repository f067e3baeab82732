#include "ui/main/profiles/MainProfileHost.h"

#include "foundation/widgets/Shape.h"

#include "ui/main/Main.h"
#include "ui/main/config/MainConfigView.h"
#include "ui/main/config/MainSensibilitySlider.h"
#include "ui/main/profiles/SregistryControls.h"
#include "ui/main/profiles/MainProfiles.h"

#include <QAbstractButton>

namespace {

QAbstractButton* button(const TfMain& form, const QString& name)
{
    return form.findChild<QAbstractButton*>(name);
}

const QString kOneItemGroups = QStringLiteral("cbFiltDisplayGroupsWith1Item");

} // namespace

int32_t TMainProfileHost::GetScanMode() const
{
    return m_form.GetScanMode();
}

void TMainProfileHost::SetScanMode(int32_t mode)
{
    m_form.SetScanMode(mode);
}

bool TMainProfileHost::KindButtonDown(const QString& name) const
{
    return TFormConfigView(m_form).Checked(name);
}

void TMainProfileHost::SetKindButtonDown(const QString& name, bool down)
{
    if (QAbstractButton* kind = button(m_form, name))
        kind->setChecked(down);
}

int32_t TMainProfileHost::SensibilityLevel() const
{
    return TFormConfigView(m_form).SensibilityLevel();
}

void TMainProfileHost::SetSensibilityLevel(int32_t level)
{
    if (m_form.SensibilitySlider)
        m_form.SensibilitySlider->SetSensibilityLevel(level);
}

bool TMainProfileHost::DisplayGroupsWith1Item() const
{
    return TFormConfigView(m_form).Checked(kOneItemGroups);
}

void TMainProfileHost::SetDisplayGroupsWith1Item(bool display)
{
    if (QAbstractButton* box = button(m_form, kOneItemGroups))
        box->setChecked(display);
}

TProfileFolders* TMainProfileHost::ProfileFolders()
{
    return m_form.Profiles().ProfileFolders;
}

QList<TControlValue> TMainProfileHost::OptionControlValues() const
{
    return m_form.Profiles().ProfilesControls ? m_form.Profiles().ProfilesControls->Values() : QList<TControlValue>();
}

void TMainProfileHost::LoadOptionControls(const Registry& key)
{
    if (m_form.Profiles().ProfilesControls)
        m_form.Profiles().ProfilesControls->LoadFromKey(key);
}

void TMainProfileHost::RefreshScanConfigPanels()
{
    m_form.RefreshScanConfigPanels();
}
