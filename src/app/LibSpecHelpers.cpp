#include "app/LibSpec.h"

#include "foundation/ExceptionEx.h"
#include "foundation/LibGenFolders.h"
#include "foundation/Logs.h"
#include "foundation/TextDecode.h"
#include "platform/FileHandle.h"
#include "platform/Locations.h"
#include "settings/SettingsUpdateCheck.h"

#include <QByteArray>

#include <algorithm>

QString ThumbCacheReport()
{
    // The freedesktop cache holds one file per picture: a count and a size
    // per sub-folder ("normal", "large", "fail", ...) say what a list of
    // files would.
    const QString root = platform::xdgCacheHome() + QStringLiteral("/thumbnails");
    QStringList folders;
    ListFolder(root, nullptr, &folders, 0, QStringLiteral("*.*"));
    if (folders.isEmpty())
        return {};
    std::sort(folders.begin(), folders.end());
    QString text = QStringLiteral("Thumbnails cache location:") + root + QStringLiteral("\r\n");
    for (const QString& folder : folders) {
        QStringList files;
        ListFolder(folder, &files, nullptr, -1, QStringLiteral("*.*"));
        text += folder.mid(root.size() + 1) + QStringLiteral("\tFiles=") + QString::number(files.size())
            + QStringLiteral("\tFilesize=") + QString::number(FolderSize(folder, true)) + QStringLiteral("\r\n");
    }
    return text;
}

std::pair<int32_t, int32_t> ParseVersion(const QString& version)
{
    const TVersionNumber number = ParseVersionNumber(version);
    return {number.Major, number.Minor};
}

uint8_t CheckStateToMode(bool on, bool negate)
{
    if (!on)
        return 0;
    return negate ? 255 : 1;
}

QString ReadTextFileHead(const QString& path, int32_t count)
{
    platform::FileHandle file;
    uint32_t error = file.open(path, platform::FileHandle::Access::ReadOnly);
    int64_t size = 0;
    if (error == 0)
        error = file.size(size);
    QByteArray bytes(qsizetype(std::clamp<int64_t>(size, 0, std::max(count, 0))), Qt::Uninitialized);
    if (error == 0 && !bytes.isEmpty())
        error = file.readAt(0, bytes.data(), size_t(bytes.size()));
    if (error != 0)
        throw MAKE_EXCEPTION_EX(QStringLiteral("Cannot open file"), LOG_ERROR, path, int32_t(error));
    return DecodeFileText(bytes, true);
}
