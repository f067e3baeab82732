#pragma once

// What the program's start gives its main window, set up in this process for
// the life of the object: the scan services and media libraries, a cache
// database of its own, English texts, the window's creation steps, and
// dialogs answered at once and recorded. The window itself must be gone
// before the object.

#include "db/DBLiteDesc.h"
#include "db/DBLiteDescTestSupport.h"
#include "platform/RegistryStore.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"
#include "ui/main/lifecycle/MainCreateHooks.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class TfMsgDlg;

namespace endtoend {

// Runs the event loop until `done`, within `boundMs`, which only keeps a
// fault from hanging the suite.
bool RunUntil(const std::function<bool()>& done, int boundMs = 120000);
// Lets the window lay itself out, paint, and its workers report.
void Settle(int ms = 300);

class ProgramServicesInProcess {
public:
    // The button a shown dialog is closed with.
    using Answer = std::function<int32_t(TfMsgDlg&)>;
    // Creation steps set besides the location view, the default
    // configuration and the texts, which every window here gets.
    using MoreHooks = std::function<void(TMainCreateHooks&)>;

    static int32_t AnswerOk(TfMsgDlg& dialog);
    // Yes where the dialog shows a Yes, else OK.
    static int32_t AnswerYesWhereOffered(TfMsgDlg& dialog);

    explicit ProgramServicesInProcess(Answer answer = AnswerOk, const MoreHooks& moreHooks = {});
    ~ProgramServicesInProcess();
    ProgramServicesInProcess(const ProgramServicesInProcess&) = delete;
    ProgramServicesInProcess& operator=(const ProgramServicesInProcess&) = delete;

    // The FFmpeg loader's result: 0 when the media searches can decode.
    int32_t MediaLibraries() const { return m_mediaLibraries; }
    bool CacheOpened() const { return m_cacheOpened; }

    QString Home() const { return m_home.path(); }
    zt::test::LogCapture& Log() { return m_log; }
    // The text of each dialog shown, in order.
    QStringList& Shown() { return m_shown; }

private:
    zt::test::TempHome m_home;
    platform::RegistryStore m_store;
    zt::test::LogCapture m_log{3};
    zt::test::CacheFolders m_folders;
    DBLiteTableSet m_tables;
    QStringList m_shown;
    int32_t m_mediaLibraries = -1;
    bool m_cacheOpened = false;
};

} // namespace endtoend
