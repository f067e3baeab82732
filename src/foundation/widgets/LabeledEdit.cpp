/*
 * Builds the caption-over-edit widget. The constructor stacks the label above the edit in a
 * vertical layout with no margins. It re-emits the edit's two signals as the widget's own. The
 * remaining methods pass straight through to the edit.
 */
#include "foundation/widgets/LabeledEdit.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

TLabeledEdit::TLabeledEdit(QWidget* parent)
    : QWidget(parent)
    , m_label(new QLabel(this))
    , m_edit(new QLineEdit(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_label);
    layout->addWidget(m_edit);
    // The buddy lets the label's mnemonic move focus to the edit.
    m_label->setBuddy(m_edit);
    // Focus given to the composite widget, by tab order or setFocus, lands in the edit.
    setFocusProxy(m_edit);
    connect(m_edit, &QLineEdit::textChanged, this, &TLabeledEdit::textChanged);
    connect(m_edit, &QLineEdit::editingFinished, this, &TLabeledEdit::editingFinished);
}

QString TLabeledEdit::text() const
{
    return m_edit->text();
}

void TLabeledEdit::setText(const QString& text)
{
    m_edit->setText(text);
}

void TLabeledEdit::SetDigitsOnly(bool digits)
{
    static const QRegularExpression digitsOnly(QStringLiteral("[0-9]*"));
    // The validator is parented to the edit, so Qt frees it with the edit. The expression is
    // static, so it is compiled once and shared by every instance.
    m_edit->setValidator(digits ? new QRegularExpressionValidator(digitsOnly, m_edit) : nullptr);
}

void TLabeledEdit::setMaxLength(int length)
{
    m_edit->setMaxLength(length);
}

int TLabeledEdit::maxLength() const
{
    return m_edit->maxLength();
}
