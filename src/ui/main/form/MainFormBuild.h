#pragma once

#include "ui/main/form/MainFormBinding.h"
#include "ui/main/form/MainFormFamilies.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QFrame;
class QGridLayout;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QWidget;
class TfMain;
class TLabeledEdit;
struct TToleranceRow;
struct TToleranceNames;

// Makes the controls of the main form's description: each one named,
// parented, given its design values and bound to its handlers. Design
// captions are placeholders until the texts are set.
class TMainFormBuilder {
public:
    explicit TMainFormBuilder(TfMain& form) : m_form(form) {}

    template <typename T>
    T* make(QWidget* parent, const QString& name)
    {
        auto* control = new T(parent);
        control->setObjectName(name);
        return control;
    }

    QFrame* panel(QWidget* parent, const QString& name);
    QLabel* label(QWidget* parent, const QString& name, const QString& caption);
    QLabel* picture(QWidget* parent, const QString& name);
    QCheckBox* check(QWidget* parent, const QString& name, const QString& caption, bool checked = false);
    QPushButton* button(QWidget* parent, const QString& name, const QString& caption);
    // A button whose arrow opens its drop-down menu.
    QToolButton* splitButton(QWidget* parent, const QString& name, const QString& caption);
    // A drop-down list: fixed items, never edited.
    QComboBox* list(QWidget* parent, const QString& name, const QStringList& items, int32_t index = 0);
    // An up-down with its edit: the edit takes `editName`.
    QSpinBox* upDown(QWidget* parent, const QString& name, const QString& editName, int32_t maximum, int32_t value,
                     int32_t maxLength, int32_t tag);
    TLabeledEdit* labeledEdit(QWidget* parent, const QString& name, const QString& caption, const QString& text,
                              bool digits, int32_t maxLength);
    QDateTimeEdit* picker(QWidget* parent, const QString& name, bool withTime);
    QGroupBox* groupBox(QWidget* parent, const QString& name, const QString& caption);
    QTabWidget* pageControl(QWidget* parent, const QString& name);
    QWidget* page(QTabWidget* pages, const QString& name, const QString& caption);
    // The scroll box and the surface its controls lie on.
    QScrollArea* scrollBox(QWidget* parent, const QString& name, QWidget** surface);
    QMenu* menu(const QString& name);
    void item(QMenu* menu, const QString& name, const QString& caption, const QString& handler = {});
    void separator(QMenu* menu, const QString& name);

    // One grid row of a tolerance: the tolerance's up-down and unit list.
    void toleranceRow(QGridLayout* grid, int32_t row, int32_t column, QWidget* parent, const TToleranceRow& tolerance,
                      const TToleranceNames& names);

    void on(QObject* control, TFormEvent event, const QString& handler);
    void tag(QObject* control, int32_t tag);
    void popup(QWidget* control, QMenu* menu);

    TfMain& form() { return m_form; }

    // The parts of the description.
    void buildWindow();
    void buildScanConfig(QWidget* page);
    void buildModePage(QWidget* page);
    void buildCriteria(QWidget* page);
    void buildFilters(QWidget* page);
    void buildFilterProperties(QWidget* surface);
    void buildScanResult(QWidget* page);
    void buildParams(QWidget* page);
    void buildParamsExpert(QTabWidget* pcParams);
    void buildAbout(QWidget* page);
    void buildHelp(QWidget* page);
    void buildDebug(QWidget* page);
    void buildMenus();

private:
    TfMain& m_form;
};

// Lays the widgets out in a column, top to bottom, with stretch below.
QBoxLayout* columnLayout(QWidget* parent, int32_t margin = 8);

// A page's left title panel (with its picture, when named) and the surface
// to its right, which is returned.
QWidget* leftTitlePage(TMainFormBuilder& builder, QWidget* page, const QString& panelName, const QString& labelName,
                       const QString& pictureName, const QString& title);

// Fills a page's content with the named panel and, in it, the named scroll
// box; returns the scrolled surface.
QWidget* scrolledPanel(TMainFormBuilder& builder, QWidget* content, const QString& panelName,
                       const QString& scrollName);
