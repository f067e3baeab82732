#include "ui/look/DesktopPictures.h"

#include "ui/look/ThemeValues.h"

#include <QAbstractButton>
#include <QIcon>
#include <QPainter>
#include <QStandardPaths>
#include <QWidget>

namespace {

using enum TPictureList;

// Picture index -> freedesktop icon name. An index that is not here has no
// natural icon and stays empty.
constexpr TDesktopPicture kTable[] = {
    // Popup menus of the results grid and the scan tab (ilPopupMenuGrid).
    {PopupMenuGrid, 12, "edit-select-all", false},
    {PopupMenuGrid, 15, "edit-clear", false},
    {PopupMenuGrid, 16, "view-fullscreen", false},
    {PopupMenuGrid, 18, "go-jump", false},
    {PopupMenuGrid, 19, "insert-link", false},
    {PopupMenuGrid, 20, "edit-delete", false},
    {PopupMenuGrid, 21, "edit-delete", false},
    {PopupMenuGrid, 22, "user-trash", false},
    {PopupMenuGrid, 23, "view-sort-ascending", false},
    {PopupMenuGrid, 24, "edit-find", false},
    {PopupMenuGrid, 27, "edit-select-all", false},
    {PopupMenuGrid, 28, "document-save-as", false},
    {PopupMenuGrid, 29, "document-open", false},
    {PopupMenuGrid, 30, "edit-copy", false},
    {PopupMenuGrid, 31, "edit-cut", false},
    {PopupMenuGrid, 38, "view-refresh", false},
    {PopupMenuGrid, 39, "document-properties", false},
    {PopupMenuGrid, 40, "folder-open", false},
    {PopupMenuGrid, 41, "starred", false},
    {PopupMenuGrid, 42, "image-x-generic", false},
    {PopupMenuGrid, 43, "edit-select-all", false},
    {PopupMenuGrid, 44, "edit-clear", false},
    {PopupMenuGrid, 53, "edit-copy", false},
    {PopupMenuGrid, 55, "media-playback-start", false},
    {PopupMenuGrid, 56, "folder", false},
    {PopupMenuGrid, 57, "drive-harddisk", false},
    {PopupMenuGrid, 58, "folder-new", false},
    {PopupMenuGrid, 59, "user-desktop", false},
    {PopupMenuGrid, 60, "view-sort-ascending", false},
    {PopupMenuGrid, 61, "view-sort-descending", false},
    {PopupMenuGrid, 62, "go-previous", false},
    {PopupMenuGrid, 63, "go-next", false},
    {PopupMenuGrid, 64, "go-up", false},
    {PopupMenuGrid, 65, "go-down", false},
    {PopupMenuGrid, 67, "dialog-warning", false},
    // State icons of the details panel (ilCellHint); 6 to 14 are the
    // hard-link counts, drawn as digits by design; no icon theme has a
    // hidden and a shown eye in every format.
    {CellHint, 3, "media-floppy", false},
    {CellHint, 4, "media-floppy", true},
    {CellHint, 5, "emblem-symbolic-link", false},
    {CellHint, 15, "package-x-generic", false},
    {CellHint, 16, "package-x-generic", true},
    // The help page (ilHelpIcons).
    {HelpIcons, 0, "media-playback-start", false},
    {HelpIcons, 1, "help-browser", false},
    {HelpIcons, 2, "help-faq", false},
    // Folder tree nodes (ilTreeExDirs), by node kind.
    {TreeExDirs, 0, "computer", false},
    {TreeExDirs, 1, "computer", false},
    {TreeExDirs, 2, "network-workgroup", false},
    {TreeExDirs, 3, "drive-harddisk", false},
    {TreeExDirs, 4, "drive-harddisk", false},
    {TreeExDirs, 5, "drive-removable-media", false},
    {TreeExDirs, 6, "folder-remote", false},
    {TreeExDirs, 7, "drive-optical", false},
    {TreeExDirs, 8, "folder", false},
    {TreeExDirs, 9, "network-server", false},
    {TreeExDirs, 10, "phone", false},
    {TreeExDirs, 11, "starred", false},
    {TreeExDirs, 12, "folder-documents", false},
    {TreeExDirs, 13, "folder-pictures", false},
    {TreeExDirs, 14, "folder-videos", false},
    {TreeExDirs, 15, "folder-music", false},
    {TreeExDirs, 16, "folder-download", false},
    {TreeExDirs, 17, "user-desktop", false},
    // A portable device, as the file manager shows a phone's mount: the
    // themes' player picture is white, lost on the tree's white.
    {TreeExDirs, 18, "phone", false},
    {TreeExDirs, 19, "folder-remote", false},
    {TreeExDirs, 20, "folder-remote", false},
    {TreeExDirs, 21, "folder-remote", false},
    {TreeExDirs, 22, "folder-remote", false},
    {TreeExDirs, 23, "folder-remote", false},
    {TreeExDirs, 24, "folder-remote", false},
    {TreeExDirs, 25, "folder-remote", false},
    {TreeExDirs, 26, "folder-remote", false},
    {TreeExDirs, 27, "folder-remote", false},
    {TreeExDirs, 28, "folder-remote", false},
    {TreeExDirs, 29, "folder-remote", false},
    {TreeExDirs, 30, "folder-remote", false},
    {TreeExDirs, 31, "folder-remote", false},
    {TreeExDirs, 32, "folder-remote", false},
    {TreeExDirs, 33, "system-search", false},
    // The plain text page is white too.
    {TreeExDirs, 34, "x-office-document", false},
    // The folder tree's popup menu (ilPopupDirs), by item.
    {PopupDirs, 0, "folder-open", false},
    {PopupDirs, 1, "list-add", false},
    {PopupDirs, 2, "list-remove", false},
    {PopupDirs, 3, "network-server", false},
    {PopupDirs, 4, "list-remove", false},
    {PopupDirs, 5, "edit-clear", false},
    {PopupDirs, 6, "view-refresh", false},
    {PopupDirs, 7, "network-workgroup", false},
    {PopupDirs, 9, "edit-clear", false},
    // Cloud rows: no service's logo is in an icon theme.
    {Clouds, 0, "folder-remote", false},
    {Clouds, 1, "folder-remote", false},
    {Clouds, 2, "folder-remote", false},
    {Clouds, 3, "folder-remote", false},
    {Clouds, 4, "folder-remote", false},
    {Clouds, 5, "folder-remote", false},
    {Clouds, 6, "folder-remote", false},
    {Clouds, 7, "folder-remote", false},
    {Clouds, 8, "folder-remote", false},
    {Clouds, 9, "folder-remote", false},
    {Clouds, 10, "folder-remote", false},
    {Clouds, 11, "folder-remote", false},
    {Clouds, 12, "folder-remote", false},
    // The comparison kinds: identical files, images, videos, audio.
    {IconGP, 0, "edit-copy", false},
    {IconGP, 1, "image-x-generic", false},
    {IconGP, 2, "video-x-generic", false},
    {IconGP, 3, "audio-x-generic", false},
    // Group column: number of files, duplicate volume (the group number
    // has none).
    {Column0, 1, "edit-copy", false},
    {Column0, 2, "drive-harddisk", false},
    {IconCells, 0, "dialog-warning", false},
    // Speed buttons, in ThemeGlyphButtons() order.
    {Glyphs, 0, "image-x-generic", false},
    {Glyphs, 1, "video-x-generic", false},
    {Glyphs, 2, "audio-x-generic", false},
    {Glyphs, 3, "media-playback-pause", false},
    {Glyphs, 4, "media-playback-stop", false},
    {Glyphs, 5, "image-x-generic", false},
    {Glyphs, 6, "video-x-generic", false},
    {Glyphs, 7, "audio-x-generic", false},
    {Glyphs, 8, "text-x-generic", false},
    {Glyphs, 9, "folder", false},
    // Main tabs, by the ImageIndex their pages carry: the search, results,
    // settings, about, help and debug pages, then the mode, criteria and
    // filters pages of the configuration.
    {MainTabs, 0, "system-search", false},
    {MainTabs, 1, "x-office-spreadsheet", false},
    {MainTabs, 2, "preferences-system", false},
    {MainTabs, 3, "help-about", false},
    {MainTabs, 4, "help-browser", false},
    {MainTabs, 5, "utilities-terminal", false},
    {MainTabs, 6, "edit-find", false},
    {MainTabs, 7, "document-properties", false},
    {MainTabs, 8, "view-sort-descending", false},
    // The message dialog, by kind: warning, error, information, question.
    {MsgIcons, 0, "dialog-warning", false},
    {MsgIcons, 1, "dialog-error", false},
    {MsgIcons, 2, "dialog-information", false},
    {MsgIcons, 3, "dialog-question", false},
};

constexpr const char* kGlyphButtons[] = {
    "sbImages",           "sbVideos",           "sbAudios",           "sbPauseContinueRef", "sbStopRef",
    "sbFilterFTimageRef", "sbFilterFTvideoRef", "sbFilterFTaudioRef", "sbFilterFilesRef",   "sbFilterFoldersRef",
};

const TDesktopPicture* row(TPictureList list, int32_t index)
{
    for (const TDesktopPicture& r : kTable)
        if (r.List == list && r.Index == index)
            return &r;
    return nullptr;
}

// A bare window manager (or no display at all) gives Qt no icon theme and no
// folder to look in: the XDG data folders are searched, and Adwaita, which
// the program's setup installs, serves as the theme.
void ensureIconTheme()
{
    static const bool once = [] {
        QStringList paths = QIcon::themeSearchPaths();
        for (const QString& folder : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                               QStringLiteral("icons"),
                                                               QStandardPaths::LocateDirectory))
            if (!paths.contains(folder))
                paths.append(folder);
        QIcon::setThemeSearchPaths(paths);
        if (QIcon::themeName().isEmpty())
            QIcon::setThemeName(QStringLiteral("Adwaita"));
        const QString fallback = QIcon::fallbackThemeName();
        if (fallback.isEmpty() || fallback == QLatin1String("hicolor"))
            QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
        return true;
    }();
    (void)once;
}

void fillWhenEmpty(TThemeImageList& target, TPictureList list, int32_t count)
{
    if (target.Count() == 0)
        AddDesktopPictures(target, list, count);
}

} // namespace

std::span<const TDesktopPicture> DesktopPictureTable()
{
    return kTable;
}

std::span<const char* const> ThemeGlyphButtons()
{
    return kGlyphButtons;
}

QImage DesktopPicture(TPictureList list, int32_t index, QSize size)
{
    const TDesktopPicture* r = row(list, index);
    if (!r || size.isEmpty())
        return QImage();
    ensureIconTheme();
    const QIcon icon = QIcon::fromTheme(QLatin1String(r->IconName));
    if (icon.isNull())
        return QImage();
    // Icons are square: a list of another shape gets it centred, not stretched.
    const int side = std::min(size.width(), size.height());
    const QPixmap pixmap = icon.pixmap(QSize(side, side), 1.0, r->Grey ? QIcon::Disabled : QIcon::Normal);
    if (pixmap.isNull())
        return QImage();
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    const QImage picture = pixmap.toImage().scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    painter.drawImage((size.width() - picture.width()) / 2, (size.height() - picture.height()) / 2, picture);
    return canvas;
}

void AddDesktopPictureAt(TThemeImageList& target, TPictureList list, int32_t index)
{
    const QSize size(target.Width(), target.Height());
    QImage picture = DesktopPicture(list, index, size);
    if (picture.isNull()) {
        picture = QImage(size, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
    }
    target.Add(picture);
}

void AddDesktopPictures(TThemeImageList& target, TPictureList list, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        AddDesktopPictureAt(target, list, i);
}

QImage MessagePicture(int32_t kind, QSize size)
{
    // The kinds are numbered as the message dialog numbers them: warning,
    // error, information, confirmation.
    return kind >= 0 && kind <= 3 ? DesktopPicture(MsgIcons, kind, size) : QImage();
}

void FillEmptyThemePictures(TThemeValues& values, QWidget* form)
{
    fillWhenEmpty(values.ilMainTabs, MainTabs, 9);
    fillWhenEmpty(values.ilIconGPNormal, IconGP, 4);
    fillWhenEmpty(values.ilIconGPSmall, IconGP, 4);
    fillWhenEmpty(values.ilColumn0, Column0, 3);
    fillWhenEmpty(values.ilIconCells, IconCells, 1);
    if (!form)
        return;
    for (int32_t i = 0; i < int32_t(std::size(kGlyphButtons)); ++i) {
        auto* button = form->findChild<QAbstractButton*>(QLatin1String(kGlyphButtons[i]));
        if (!button || !button->icon().isNull())
            continue;
        const QSize size = button->iconSize();
        const QImage picture = DesktopPicture(Glyphs, i, size.isEmpty() ? QSize(16, 16) : size);
        if (!picture.isNull())
            button->setIcon(QIcon(QPixmap::fromImage(picture)));
    }
}
