#pragma once

#include "engine/PrepareGroupPool.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

// The identification window on screen: a top band with the animation, the
// two counters and the path being read, and the Cancel, Pause and Search
// buttons below. It stays on top of the main window and has no close box:
// only its buttons end it, so a close that a window manager offers anyway
// (a title bar's close, a key) is refused. A question that waits for its
// answer stays above it: the window shows once no question waits. Main
// thread only.
class TScanStartWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int32_t kClientWidth = 546;
    static constexpr int32_t kClientHeight = 182;

    explicit TScanStartWindow(QWidget* owner);

    QLabel* NumItemsValue() const { return m_numItemsValue; }
    QLabel* NumFilesValue() const { return m_numFilesValue; }
    QLabel* FileInProgress() const { return m_fileInProgress; }
    QPushButton* CancelButton() const { return m_cancel; }
    QPushButton* PauseButton() const { return m_pause; }
    QPushButton* ScanButton() const { return m_scan; }
    // The characters of the path label's width.
    int32_t MaxChars() const;
    void SetAnimationRunning(bool running);
    bool IsAnimationRunning() const { return m_animation.isActive(); }
    // Shows the window centred on `centre` (none: where it is), without
    // taking the focus; while a question waits, once none waits.
    void ShowWhenNoQuestionWaits(QWidget* centre);
    // Hides the window for good, a show still waiting included.
    void HideForGood();
    // Deletes the window once no dialog it owns remains.
    void DeleteWhenItOwnsNoDialog();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void nextFrame();
    void showNow();

    QLabel* m_progress = nullptr;
    QLabel* m_numItemsValue = nullptr;
    QLabel* m_numFilesValue = nullptr;
    QLabel* m_fileInProgress = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_pause = nullptr;
    QPushButton* m_scan = nullptr;
    QTimer m_animation;
    int32_t m_frame = 0;
    bool m_showWanted = false;
    QPointer<QWidget> m_centre;
};

// The engine's display over that window. The window's buttons reach the
// identification once Bind has named it.
class TScanStartDisplay : public TPrepareGroupPoolDisplay {
public:
    explicit TScanStartDisplay(QWidget* owner);
    ~TScanStartDisplay() override;

    void Bind(TfPrepareGroopPool& identification);
    TScanStartWindow* Window() const { return m_window; }

    void SetCaption(const QString& text) override;
    int32_t MaxChars() const override;
    void ShowCounters(const QString& filesFound, const QString& filesKept) override;
    void ShowFileInProgress(const QString& text) override;
    void SetPauseText(const QString& text) override;
    void DisableButtons() override;
    void SetAnimationRunning(bool running) override;
    void Show() override;
    void Close() override;

private:
    QPointer<TScanStartWindow> m_window;
    QPointer<QWidget> m_owner;
};
