#include "ui/main/form/MainFormBuild.h"

#include "foundation/widgets/LabeledEdit.h"
#include "ui/main/Main.h"
#include "ui/main/form/MainFormFamilies.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

QBoxLayout* columnLayout(QWidget* parent, int32_t margin)
{
    auto* layout = new QVBoxLayout(parent);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(6);
    return layout;
}

QFrame* TMainFormBuilder::panel(QWidget* parent, const QString& name)
{
    return make<QFrame>(parent, name);
}

QLabel* TMainFormBuilder::label(QWidget* parent, const QString& name, const QString& caption)
{
    QLabel* control = make<QLabel>(parent, name);
    control->setText(caption);
    return control;
}

QLabel* TMainFormBuilder::picture(QWidget* parent, const QString& name)
{
    return make<QLabel>(parent, name);
}

QCheckBox* TMainFormBuilder::check(QWidget* parent, const QString& name, const QString& caption, bool checked)
{
    QCheckBox* control = make<QCheckBox>(parent, name);
    control->setText(caption);
    control->setChecked(checked);
    return control;
}

QPushButton* TMainFormBuilder::button(QWidget* parent, const QString& name, const QString& caption)
{
    QPushButton* control = make<QPushButton>(parent, name);
    control->setText(caption);
    return control;
}

QToolButton* TMainFormBuilder::splitButton(QWidget* parent, const QString& name, const QString& caption)
{
    QToolButton* control = make<QToolButton>(parent, name);
    control->setText(caption);
    control->setPopupMode(QToolButton::MenuButtonPopup);
    control->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return control;
}

QComboBox* TMainFormBuilder::list(QWidget* parent, const QString& name, const QStringList& items, int32_t index)
{
    QComboBox* control = make<QComboBox>(parent, name);
    control->setEditable(false);
    control->addItems(items);
    control->setCurrentIndex(items.isEmpty() ? -1 : index);
    return control;
}

QSpinBox* TMainFormBuilder::upDown(QWidget* parent, const QString& name, const QString& editName, int32_t maximum,
                                   int32_t value, int32_t maxLength, int32_t tag)
{
    QSpinBox* control = make<QSpinBox>(parent, name);
    control->setRange(0, maximum);
    control->setValue(value);
    QLineEdit* edit = control->findChild<QLineEdit*>();
    edit->setObjectName(editName);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    if (tag != 0)
        this->tag(edit, tag);
    return control;
}

TLabeledEdit* TMainFormBuilder::labeledEdit(QWidget* parent, const QString& name, const QString& caption,
                                            const QString& text, bool digits, int32_t maxLength)
{
    TLabeledEdit* control = make<TLabeledEdit>(parent, name);
    control->EditLabel()->setText(caption);
    control->SetDigitsOnly(digits);
    if (maxLength > 0)
        control->setMaxLength(maxLength);
    control->setText(text);
    return control;
}

QDateTimeEdit* TMainFormBuilder::picker(QWidget* parent, const QString& name, bool withTime)
{
    QDateTimeEdit* control = make<QDateTimeEdit>(parent, name);
    control->setDisplayFormat(withTime ? QStringLiteral("yyyy-MM-dd HH:mm") : QStringLiteral("yyyy-MM-dd"));
    control->setCalendarPopup(true);
    return control;
}

QGroupBox* TMainFormBuilder::groupBox(QWidget* parent, const QString& name, const QString& caption)
{
    QGroupBox* control = make<QGroupBox>(parent, name);
    control->setTitle(caption);
    return control;
}

QTabWidget* TMainFormBuilder::pageControl(QWidget* parent, const QString& name)
{
    QTabWidget* control = make<QTabWidget>(parent, name);
    control->setDocumentMode(true);
    return control;
}

QWidget* TMainFormBuilder::page(QTabWidget* pages, const QString& name, const QString& caption)
{
    auto* control = new QWidget;
    control->setObjectName(name);
    pages->addTab(control, caption);
    return control;
}

QScrollArea* TMainFormBuilder::scrollBox(QWidget* parent, const QString& name, QWidget** surface)
{
    QScrollArea* control = make<QScrollArea>(parent, name);
    control->setWidgetResizable(true);
    control->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget;
    control->setWidget(inner);
    *surface = inner;
    return control;
}

QMenu* TMainFormBuilder::menu(const QString& name)
{
    auto* control = new QMenu(&m_form);
    control->setObjectName(name);
    return control;
}

void TMainFormBuilder::item(QMenu* menu, const QString& name, const QString& caption, const QString& handler)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    if (!handler.isEmpty())
        on(action, TFormEvent::Click, handler);
}

void TMainFormBuilder::separator(QMenu* menu, const QString& name)
{
    menu->addSeparator()->setObjectName(name);
}

void TMainFormBuilder::toleranceRow(QGridLayout* grid, int32_t row, int32_t column, QWidget* parent,
                                    const TToleranceRow& tolerance, const TToleranceNames& names)
{
    QSpinBox* upDown = this->upDown(parent, names.UpDown, names.Edit, tolerance.Maximum, tolerance.Value,
                                    tolerance.Text ? 2 : 0, tolerance.Tag);
    upDown->setMinimumWidth(90);
    grid->addWidget(upDown, row, column);
    if (!names.UnitList.isEmpty()) {
        QComboBox* units = list(parent, names.UnitList, tolerance.Units, tolerance.UnitIndex);
        grid->addWidget(units, row, column + 1);
    } else if (!names.UnitLabel.isEmpty()) {
        grid->addWidget(label(parent, names.UnitLabel, QString()), row, column + 1);
    }
}

void TMainFormBuilder::on(QObject* control, TFormEvent event, const QString& handler)
{
    BindFormEvent(m_form, control, event, handler);
}

void TMainFormBuilder::tag(QObject* control, int32_t tag)
{
    control->setProperty("Tag", tag);
}

void TMainFormBuilder::popup(QWidget* control, QMenu* menu)
{
    control->setProperty("PopupMenu", menu->objectName());
    control->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(control, &QWidget::customContextMenuRequested, menu,
                     [control, menu](const QPoint& at) { menu->popup(control->mapToGlobal(at)); });
}
