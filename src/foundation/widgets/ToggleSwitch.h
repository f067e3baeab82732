#pragma once

#include <QAbstractButton>

// An on/off switch: a rounded track with a knob that slides to the right
// when on. Clicking toggles it and emits clicked().
class TToggleSwitch : public QAbstractButton {
    Q_OBJECT

public:
    explicit TToggleSwitch(QWidget* parent = nullptr);

    bool IsOn() const { return isChecked(); }
    void SetOn(bool on) { setChecked(on); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
