#include "locations/DiskViewUserFolders.h"

#include "platform/FileNames.h"
#include "platform/FileOps.h"
#include "platform/Locations.h"
#include "platform/UserDirs.h"

#include <QDir>

#include <algorithm>
#include <array>

namespace {

struct Slot {
    int32_t kind;
    int32_t captionId;
    const char* key;
    const char* defaultName;
};

constexpr std::array<Slot, 6> kSlots = {{
    {17, 11030, "XDG_DESKTOP_DIR", "Desktop"},
    {12, 11031, "XDG_DOCUMENTS_DIR", "Documents"},
    {13, 11032, "XDG_PICTURES_DIR", "Pictures"},
    {14, 11033, "XDG_VIDEOS_DIR", "Videos"},
    {15, 11034, "XDG_MUSIC_DIR", "Music"},
    {16, 11035, "XDG_DOWNLOAD_DIR", "Downloads"},
}};

// The value of a line KEY="value" as the shell would read it: "$HOME" at the
// start stands for the home folder, a backslash keeps the next character.
QString valueOf(const QByteArray& quoted, const QString& home)
{
    QByteArray text = quoted.trimmed();
    if (text.size() < 2 || !text.startsWith('"') || !text.endsWith('"'))
        return {};
    text = text.mid(1, text.size() - 2);
    QByteArray plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size())
            ++i;
        plain.append(text[i]);
    }
    QString value = platform::nameFromBytes(plain);
    if (value == u"$HOME" || value.startsWith(u"$HOME/"))
        value = home + value.mid(5);
    return value;
}

} // namespace

std::vector<TUserFolder> UserFoldersFrom(const QByteArray& userDirs, const QString& home)
{
    std::vector<TUserFolder> folders;
    for (const Slot& slot : kSlots)
        folders.push_back({slot.kind, slot.captionId, home + u'/' + QLatin1String(slot.defaultName)});
    for (const QByteArray& line : userDirs.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        const qsizetype equals = trimmed.indexOf('=');
        if (trimmed.startsWith('#') || equals <= 0)
            continue;
        const QByteArray key = trimmed.left(equals);
        for (size_t i = 0; i < kSlots.size(); ++i) {
            if (key != kSlots[i].key)
                continue;
            const QString value = valueOf(trimmed.mid(equals + 1), home);
            if (value.startsWith(u'/'))
                folders[i].Path = QDir::cleanPath(value);
        }
    }
    return folders;
}

std::vector<TUserFolder> UserFolders()
{
    return UserFoldersFrom(platform::readUserDirsTable(), platform::homeDir());
}

QString UserDesktopFolder()
{
    return UserFolders().front().Path;
}

std::vector<TUserFolder> QuickAccessFolders(const std::vector<TUserFolder>& folders, const QString& home,
                                            const std::function<bool(const QString&)>& exists)
{
    constexpr int32_t kPlainFolder = 8;
    constexpr int32_t kHomeCaption = 60900;
    const QString homePath = QDir::cleanPath(home);
    std::vector<TUserFolder> listed = {{kPlainFolder, kHomeCaption, homePath}};
    for (const TUserFolder& folder : folders) {
        const QString path = QDir::cleanPath(folder.Path);
        const bool seen = std::any_of(listed.cbegin(), listed.cend(),
                                      [&path](const TUserFolder& other) { return other.Path == path; });
        if (!seen && exists(path))
            listed.push_back({folder.Kind, folder.CaptionId, path});
    }
    return listed;
}

std::vector<TUserFolder> QuickAccessFolders()
{
    return QuickAccessFolders(UserFolders(), platform::homeDir(),
                              [](const QString& path) { return platform::folderExists(path); });
}
