#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>

class QLabel;
class QPushButton;
class QTimer;

// The countdown that puts the computer to sleep after a long scan: a small
// window on top of the others, centred on its owner and not modal, that
// counts 60 seconds down in its message and then asks for sleep. Cancel
// or the close box stops it. Nobody keeps it: it frees itself when it
// closes and after asking for sleep. Main thread.
class TfSleepMode : public QDialog {
    Q_OBJECT
public:
    static constexpr int32_t kClientWidth = 463;
    static constexpr int32_t kClientHeight = 150;
    static constexpr int32_t kSeconds = 60;

    // `message` shows the seconds left in place of each "%0%".
    TfSleepMode(QWidget* owner, const QString& message);

    void UpdateMessage();
    int32_t SecondsLeft() const { return m_secondsLeft; }
    QTimer* Timer() const { return tTimer; }

    // One second has passed.
    void tTimerTimer();
    void bCancelClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPushButton* bCancel = nullptr;
    QWidget* pTop = nullptr;
    QLabel* iIcon = nullptr;
    QLabel* lMessage = nullptr;
    QTimer* tTimer = nullptr;

    QString m_template;
    int32_t m_secondsLeft = kSeconds;
};
