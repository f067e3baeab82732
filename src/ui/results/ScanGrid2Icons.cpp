/*
 * Turns a file's display name, or a folder flag, into a 48-pixel type icon. MimeNameFor picks the
 * MIME type from the name alone, and IconForName looks that type up through Lookup and keeps the
 * pixmap in m_icons under the type's name. The constructor calls EnsureIconTheme first, so later
 * theme lookups have a theme to search.
 */
#include "ui/results/ScanGrid2Icons.h"

#include "filekinds/IdCardsCard.h"
#include "foundation/Logs.h"
#include "model/ScanItem.h"
#include "platform/FileNames.h"

#include <QPainter>
#include <QStandardPaths>

namespace {

const QString kFolderType = QStringLiteral("inode/directory");

QIcon themeIcon(const QMimeType& type)
{
    // The type's own icon wins; its generic icon is only the fallback that QIcon::fromTheme
    // returns when the first name is missing.
    return QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
}

} // namespace

void EnsureIconTheme()
{
    const QString name = QIcon::themeName();
    // A named theme other than hicolor is left alone; only an empty or hicolor name gets the
    // search paths and theme below.
    if (!name.isEmpty() && name != QStringLiteral("hicolor"))
        return;
    // Such a platform names no search paths either: the desktop's own ones.
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& folder :
         QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"), QStandardPaths::LocateDirectory))
        if (!paths.contains(folder))
            paths << folder;
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(QStringLiteral("Adwaita"));
}

TFileIconCache::TFileIconCache()
    : Lookup(themeIcon)
{
    EnsureIconTheme();
}

QString TFileIconCache::MimeNameFor(const QString& name, bool folder) const
{
    if (folder)
        return kFolderType;
    const qsizetype dot = name.lastIndexOf(u'.');
    // "notes" (no dot) and "archive." (trailing dot) have no extension, so both get the generic
    // binary type instead of a guess.
    if (dot < 0 || dot + 1 == name.size())
        return m_database.mimeTypeForName(QStringLiteral("application/octet-stream")).name();
    // MatchExtension goes by the name only, so the file is never opened and need not exist.
    return m_database.mimeTypeForFile(name, QMimeDatabase::MatchExtension).name();
}

QPixmap TFileIconCache::IconForName(const QString& name, bool folder)
{
    const QString key = MimeNameFor(name, folder);
    if (const auto found = m_icons.constFind(key); found != m_icons.constEnd())
        return *found;
    QPixmap icon = Lookup(m_database.mimeTypeForName(key)).pixmap(kSide, kSide);
    // Example: a 32x32 icon lands at (8,8) in a transparent 48x48 box. A larger one is bounded to
    // 48 and fills the whole box.
    if (!icon.isNull() && icon.deviceIndependentSize().toSize() != QSize(kSide, kSide)) {
        // A theme without this size: the smaller icon centred on the box.
        QPixmap boxed(kSide, kSide);
        boxed.fill(Qt::transparent);
        QPainter painter(&boxed);
        const QSize size = icon.deviceIndependentSize().toSize().boundedTo(QSize(kSide, kSide));
        painter.drawPixmap(QRect(QPoint((kSide - size.width()) / 2, (kSide - size.height()) / 2), size), icon);
        painter.end();
        icon = boxed;
    }
    if (icon.isNull()) {
        ZT_LOG_AT(QStringLiteral("ScanGrid2"), QStringLiteral("CreateNewHandleIcon"), QStringLiteral("ICON ERROR"),
                  LOG_VERBOSE, key);
        return {};
    }
    m_icons.insert(key, icon);
    return icon;
}

QPixmap TFileIconCache::GetExtensionIcon(const TScanItem& item)
{
    const bool folder = item.Card && item.Card->FF == FF_FOLDER;
    // An item without a name passes an empty text, which has no dot and so gets the generic type
    // unless it is a folder.
    return IconForName(item.Name ? platform::displayName(*item.Name) : QString(), folder);
}
