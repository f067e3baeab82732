/*
 * Declares the adapter that lets the configuration rules read and set the main window's controls
 * by name, through the TConfigView interface, without knowing the form's widget types.
 */
#pragma once

#include "ui/main/config/MainScanConfigRules.h"

class TfMain;

// The configuration rules' view of the main window's own controls.
class TFormConfigView : public TConfigView {
public:
    // Keeps a reference only, so the form must outlive this view.
    explicit TFormConfigView(TfMain& form) : m_form(form) {}

    bool Checked(const QString& name) const override;
    bool Enabled(const QString& name) const override;
    void SetEnabled(const QString& name, bool enabled) override;
    int32_t Tag(const QString& name) const override;
    void SetTabVisible(const QString& page, bool visible) override;
    QString CurrentPage(const QString& pageControl) const override;
    void SetCurrentPage(const QString& pageControl, const QString& page) override;
    int32_t SensibilityLevel() const override;
    void SetSensibilityEnabled(bool enabled) override;
    void ShowFileXPicture(int32_t index) override;

private:
    TfMain& m_form;
};
