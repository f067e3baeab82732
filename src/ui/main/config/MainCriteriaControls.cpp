/*
 * Reads the criteria controls of the main form by object name, for the code that fills criterion
 * entries. Each reader looks its control up afresh. A missing control gives a neutral value: 0,
 * index -1, an empty text or a zero date.
 */
#include "ui/main/config/MainCriteriaControls.h"

#include "foundation/widgets/LabeledEdit.h"
#include "ui/main/Main.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

int32_t TFormCriteriaControls::Position(const QString& name) const
{
    const auto* spin = m_form.findChild<QSpinBox*>(name);
    return spin ? spin->value() : 0;
}

// -1 when the combo is missing, the same value as a combo with no selection.
int32_t TFormCriteriaControls::Index(const QString& name) const
{
    const auto* list = m_form.findChild<QComboBox*>(name);
    return list ? list->currentIndex() : -1;
}

// The widget kinds are tried in turn and the first one matching the name is read. A name matching
// none of them gives an empty text.
QString TFormCriteriaControls::Text(const QString& name) const
{
    if (const auto* labeled = m_form.findChild<TLabeledEdit*>(name))
        return labeled->text();
    if (const auto* edit = m_form.findChild<QLineEdit*>(name))
        return edit->text();
    if (const auto* list = m_form.findChild<QComboBox*>(name))
        return list->currentText();
    if (const auto* memo = m_form.findChild<QPlainTextEdit*>(name))
        return memo->toPlainText();
    return QString();
}

TDateTime TFormCriteriaControls::DateTime(const QString& name) const
{
    const auto* picker = m_form.findChild<QDateTimeEdit*>(name);
    if (!picker)
        return 0.0;
    // The value as shown, with no time-zone shift: the filters compare it as is.
    const QDateTime shown = picker->dateTime();
    SYSTEMTIME st;
    st.wYear = uint16_t(shown.date().year());
    st.wMonth = uint16_t(shown.date().month());
    st.wDay = uint16_t(shown.date().day());
    // Qt numbers Monday 1 to Sunday 7; % 7 turns Sunday into 0, which is Sunday's number in
    // SYSTEMTIME.
    st.wDayOfWeek = uint16_t(shown.date().dayOfWeek() % 7);
    st.wHour = uint16_t(shown.time().hour());
    st.wMinute = uint16_t(shown.time().minute());
    st.wSecond = uint16_t(shown.time().second());
    st.wMilliseconds = uint16_t(shown.time().msec());
    return SystemTimeToDateTime(st);
}
