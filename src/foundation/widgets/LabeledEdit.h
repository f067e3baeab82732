#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

// A one-line edit with its caption above it, moved and shown together.
// The edit takes the widget's name prefixed by nothing: settings find the
// widget itself by its name and read its text.
class TLabeledEdit : public QWidget {
    Q_OBJECT

public:
    explicit TLabeledEdit(QWidget* parent = nullptr);

    QLabel* EditLabel() const { return m_label; }
    QLineEdit* Edit() const { return m_edit; }

    QString text() const;
    void setText(const QString& text);
    // Only the digits 0 to 9 may be typed.
    void SetDigitsOnly(bool digits);
    void setMaxLength(int length);
    int maxLength() const;

signals:
    void textChanged(const QString& text);
    void editingFinished();

private:
    QLabel* m_label;
    QLineEdit* m_edit;
};
