#pragma once

// The file-type icons of the results grid: a cell whose file shows no
// thumbnail shows its type's icon. The icon theme is asked once per MIME
// type for the grid's lifetime, so that painting never asks twice for the
// same kind of file. Keying by MIME type lets "a.JPG" and "b.jpg" share one
// icon, and long extensions that merely begin alike keep their own.

#include <QHash>
#include <QIcon>
#include <QMimeDatabase>
#include <QPixmap>
#include <QString>

#include <cstdint>
#include <functional>

class TScanItem;

class TFileIconCache {
public:
    // The side of every icon, in pixels.
    static constexpr int32_t kSide = 48;

    TFileIconCache();

    // The theme's icon of a MIME type: its own, else its generic one. Tests
    // count the lookups here.
    std::function<QIcon(const QMimeType& type)> Lookup;

    // The icon of the item's type; a null pixmap when the theme has none,
    // which is asked for again at the next paint.
    QPixmap GetExtensionIcon(const TScanItem& item);
    // The same by a file's display name, or for a folder.
    QPixmap IconForName(const QString& name, bool folder);
    // The MIME type an icon is keyed by: folders are inode/directory, and a
    // name without an extension takes the generic type.
    QString MimeNameFor(const QString& name, bool folder) const;

private:
    QMimeDatabase m_database;
    QHash<QString, QPixmap> m_icons;
};

// Names an icon theme when the platform names none (offscreen, a bare X
// server), so that file types still get their icons.
void EnsureIconTheme();
