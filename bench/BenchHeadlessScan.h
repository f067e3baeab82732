#pragma once

// What the headless whole-scan drivers share: the look that answers every
// question with yes, the folders of the command line, and the cache database
// of the current user's working folder open as the process's table set.

#include "db/DBLiteDesc.h"
#include "engine/ScanViews.h"
#include "platform/FileNames.h"

#include <QDir>
#include <QThread>

#include <cstdio>

namespace benchscan {

class Look : public TScanLook {
public:
    int32_t ShowMsgDlg(const QString& text, int32_t) override
    {
        std::fprintf(stderr, "%s\n", qUtf8Printable(text));
        return kModalResultYes;
    }
    float GetDpiScale() const override { return 1.0f; }
    void ShowHintWindow(const QString&, const QRect&, int32_t, int32_t, int32_t, bool) override {}
    void CancelHintWindow() override {}
};

// A folder named on the command line, absolute and without trailing slashes.
inline QString FolderArgument(const char* argument)
{
    QString path = platform::nameFromBytes(QByteArray(argument));
    if (!path.startsWith(u'/'))
        path = QDir::currentPath() + u'/' + path;
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

// The cache database folder of the working folder, made with its backup
// folder beside it.
inline QString CacheFolder(const QString& workingDir)
{
    QDir().mkpath(workingDir + QStringLiteral("/DB_BCK"));
    const QString folder = workingDir + QStringLiteral("/DB");
    QDir().mkpath(folder);
    return folder;
}

// The cache database of the working folder, open as the process's table set.
class OpenCache {
public:
    explicit OpenCache(const QString& workingDir)
        : set_(CacheFolder(workingDir), 7)
    {
        set_.StartOpenDb(0, false);
        while (set_.GetOpenState() == DBLiteTableSet::kOpenRunning)
            QThread::msleep(2);
        opened_ = set_.GetOpenState() == DBLiteTableSet::kOpenReady;
        if (opened_)
            gDBLiteTableSet.store(&set_);
    }
    ~OpenCache() { gDBLiteTableSet.store(nullptr); }
    OpenCache(const OpenCache&) = delete;
    OpenCache& operator=(const OpenCache&) = delete;

    bool Opened() const { return opened_; }
    // The files table's lock: exclusive takes, and those that found it taken.
    DBLiteRwLock& FilesLock() const { return set_.Table(CacheTable::TF).RwLock(); }

private:
    DBLiteTableSet set_;
    bool opened_ = false;
};

} // namespace benchscan
