#pragma once

#include "settings/Profiles.h"

class TfMain;

// The profiles' view of the main window: its mode, kind buttons, slider,
// one-item groups box, option controls and folder tree.
class TMainProfileHost : public TProfileHost {
public:
    explicit TMainProfileHost(TfMain& form) : m_form(form) {}

    int32_t GetScanMode() const override;
    void SetScanMode(int32_t mode) override;
    bool KindButtonDown(const QString& name) const override;
    void SetKindButtonDown(const QString& name, bool down) override;
    int32_t SensibilityLevel() const override;
    void SetSensibilityLevel(int32_t level) override;
    bool DisplayGroupsWith1Item() const override;
    void SetDisplayGroupsWith1Item(bool display) override;
    TProfileFolders* ProfileFolders() override;
    QList<TControlValue> OptionControlValues() const override;
    void LoadOptionControls(const Registry& key) override;
    void RefreshScanConfigPanels() override;

private:
    TfMain& m_form;
};
