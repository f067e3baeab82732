#pragma once

// The real main window in this process as a user has it: the program's own
// creation hooks, a cache of its own, English texts, and dialogs answered at
// once (Yes where a dialog asks, else OK) and recorded. It clicks what a user
// clicks: Start, a tab's close picture, its popup's items, the grid's keys.

#include "ProgramServicesInProcess.h"
#include "ui/main/Main.h"

#include <QElapsedTimer>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class ScanList;
class TScan;
class TScanDrawGrid;
class TScanTab;

namespace endtoend {

// Pictures of `count` colours and sizes, each twice (in two folders), so
// that a search of either kind finds groups and has decoding to do.
void MakePictureTree(const QString& root, int count, unsigned seed);
// `count` files of 4 KiB in folders of a thousand, every two of them alike,
// so that a search has every file to hash and groups to make.
void MakeManyFiles(const QString& root, int count);

class MainWindowSession {
public:
    // `moreSteps` adds creation steps to the session's own.
    explicit MainWindowSession(const ProgramServicesInProcess::MoreHooks& moreSteps = {});
    ~MainWindowSession();
    MainWindowSession(const MainWindowSession&) = delete;
    MainWindowSession& operator=(const MainWindowSession&) = delete;

    // The window, shown at `size`, set to search `folder` alone in `mode`;
    // with `profile`, the window of an unattended run of that profile whose
    // search has not started by itself.
    void Open(const QString& folder, const QSize& size, int32_t mode = 0, const QString& profile = QString());
    // The search mode, clicked on the mode page with a media kind ticked,
    // and the one folder searched.
    void Choose(int32_t mode, const QString& folder);
    // Presses Start; false when no tab came within the bound, a failure
    // of the test when `required`. `made` is given the new scan as soon as
    // the click has made it, before its search goes on.
    bool StartScan(bool required = true, const std::function<void(TScan&)>& made = {});
    // Presses Start and waits for the search's end.
    bool ScanToTheEnd();

    ScanList& List() const;
    // The open scans with a page.
    int32_t OpenTabs() const;
    TScan* LastScan() const;
    TScan* ShownScan() const;
    TScanTab* TabOf(TScan& scan) const;
    TScanDrawGrid* GridOf(TScan& scan) const;
    // Each search that reached its end.
    bool IsEnded(TScan& scan) const;

    // A left click on the scan's close picture, as the mouse gives it:
    // over it, down, up.
    void ClickClose(TScan& scan);
    // Waits until `scan` has left the open scans.
    bool WaitUntilClosed(TScan* scan, int boundMs = 120000);

    // Closes the window as its title bar's close does; true when the
    // close was accepted.
    bool CloseWindow();
    // Destroys the window as the program does once its event loop has
    // returned.
    void EndWindow() { m_form.reset(); }
    // A check box of the window's settings turned over before a close,
    // and whether the settings the close wrote hold it so.
    void TurnOverSetting();
    bool SettingWritten() const;

    TfMain& Form() const { return *m_form; }
    QString Home() const { return m_services.Home(); }
    QStringList& Shown() { return m_services.Shown(); }
    zt::test::LogCapture& Log() { return m_services.Log(); }

private:
    ProgramServicesInProcess m_services;
    std::unique_ptr<TfMain> m_form;
    int32_t m_turnedOver = -1;
    QElapsedTimer m_lastStart;
};

} // namespace endtoend
