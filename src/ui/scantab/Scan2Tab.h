#pragma once

#include "engine/ScanViews.h"

#include <QObject>
#include <QPointer>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class ScanList;
class TShape;

// The button of one scan in the strip of tabs: its caption "Result [n]", a
// themed background that marks the shown scan and follows the mouse, a
// close picture, and a 2-pixel strip along its bottom that fills with the
// scan's progress. The scan owns it; the panel lives in the strip and is
// freed with the button (or with the strip, whichever goes first).
class TScanTab : public QObject, public TScanTabView {
    Q_OBJECT

public:
    // `list` (may be null) is what the button's click and popup act on;
    // `rowHeight` the strip's one-row height; `scale` the screen's.
    TScanTab(TScan& scan, int32_t number, QWidget* strip, int32_t rowHeight, ScanList* list, float scale);
    ~TScanTab() override;

    QString GetCaption() const override;
    void SetProgress(int32_t percent) override;
    void SetActive() override;
    void SetInactive() override;
    void OnScanRun() override {}
    void OnScanStopped() override {}
    void OnScanEnded() override {}
    int32_t Width() const override;
    int32_t Height() const override;
    void SetPosition(int32_t left, int32_t top) override;

    void RefreshCaption();
    void ShowState();
    void ApplyTheme();
    // Sets the popup's items for the scan's state, as each opening does.
    void pmTabPopup();

    // The background and close pictures shown (indexes of ilTab and
    // ilTabClose).
    int32_t BackgroundIndex() const { return m_background; }
    int32_t CloseIndex() const { return m_close; }

    const int32_t ScanNumber;
    int32_t Percent = 0;
    QPointer<QFrame> Panel;
    QLabel* imBackground = nullptr;
    QLabel* lCaption = nullptr;
    QLabel* imClose = nullptr;
    QFrame* pStrip = nullptr;
    TShape* sStrip = nullptr;
    QMenu* pmTab = nullptr;
    QAction* miClose = nullptr;
    QAction* miStop = nullptr;
    QAction* miCloseCompleted = nullptr;
    QAction* miPauseRestart = nullptr;
    const int32_t FontSize = 11;
    const int32_t CaptionTop = 4;
    bool bActive = false;
    TScan& OwnerScan;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showBackground(int32_t index);
    void showClose(int32_t index);
    void imBackgroundClick();
    void imCloseMouseLeave();

    ScanList* const m_list;
    int32_t m_background = 0;
    int32_t m_close = 0;
    bool m_freeing = false;
};
