/*
 * Adapts the main window to the TCriteriaControls interface that the scan start reads its settings
 * through. The checked, enabled, tag and sensibility answers go straight to a TFormConfigView
 * built over the same window. The position, index, text and date-time answers are implemented out
 * of line, next to the window reference kept for them.
 */
#pragma once

#include "ui/main/config/MainConfigView.h"
#include "ui/main/config/MainScanCriteria.h"

class TfMain;

// The scan start's view of the main window's Criteria and Filters tabs.
class TFormCriteriaControls : public TCriteriaControls {
public:
    explicit TFormCriteriaControls(TfMain& form) : m_form(form), m_config(form) {}

    bool Checked(const QString& name) const override { return m_config.Checked(name); }
    bool Enabled(const QString& name) const override { return m_config.Enabled(name); }
    int32_t Tag(const QString& name) const override { return m_config.Tag(name); }
    int32_t SensibilityLevel() const override { return m_config.SensibilityLevel(); }
    int32_t Position(const QString& name) const override;
    int32_t Index(const QString& name) const override;
    QString Text(const QString& name) const override;
    TDateTime DateTime(const QString& name) const override;

private:
    TfMain& m_form;
    // Built from the same window in the constructor, so both members read one form. As a reference
    // is held, the form must outlive this object.
    TFormConfigView m_config;
};
