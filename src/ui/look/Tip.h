#pragma once

#include <QDialog>

#include <atomic>
#include <cstdint>
#include <functional>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QPushButton;
class QTextBrowser;

// The tips window: one text in the tips' markup in a read-only rich edit,
// an optional picture beside it, and for a tip the two do-not-show-again
// boxes. Modal, on top, freed when the call that made it returns. The
// controls carry their names as object names.
class TfTip : public QDialog {
    Q_OBJECT
public:
    // picture: the index in the tips' pictures, -1 for none. showHints: the
    // caller's show-hints box, counter: the caller's tip counter; either may
    // be null, which hides its box. Neither is owned.
    TfTip(QWidget* owner, int32_t picture, QAbstractButton* showHints, std::atomic<int32_t>* counter,
          const QString& text);

    QWidget* TopPanel() const { return pTop; }
    QTextBrowser* Text() const { return reMsg; }
    QLabel* Picture() const { return imTip; }
    QLabel* Icon() const { return imIconTip; }
    QPushButton* OkButton() const { return bOk; }
    QCheckBox* HideThisTip() const { return cbDoNotShowThisTipAgain; }
    QCheckBox* HideAllTips() const { return cbShowDoNotShowAnyHintAgain; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyTheme();
    // Fits the text and the picture; once, when the window first shows.
    void FormShow();
    void PlaceLowerPart();
    void fitTextToScreen();

    QWidget* pTop = nullptr;
    QLabel* imTip = nullptr;
    QTextBrowser* reMsg = nullptr;
    QPushButton* bOk = nullptr;
    QCheckBox* cbDoNotShowThisTipAgain = nullptr;
    QCheckBox* cbShowDoNotShowAnyHintAgain = nullptr;
    QLabel* imIconTip = nullptr;
    std::atomic<int32_t>* TipCounter = nullptr;
    QAbstractButton* HintOption = nullptr;
    QString TipText;
    bool m_arranged = false;
    bool m_closed = false;
};

// A tip with its two boxes (a null counter or box hides its box). In an
// unattended run nothing shows: the text's first line is logged, and the
// counter and the box are left as they are.
void ShowTip(const QString& text, std::atomic<int32_t>* counter, QAbstractButton* showHints, int32_t picture);
// A help box: the same window without the boxes, titled "Tips" unless it
// has a title of its own.
void ShowHelpBox(const QString& text, int32_t picture, const QString& title = QString());

// Test hook: called with each tips window right after it shows, in place of
// waiting for the user; the hook closes the window.
using TTipExecHook = std::function<void(TfTip&)>;
void SetTipExecHook(TTipExecHook hook);
