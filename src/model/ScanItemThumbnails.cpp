/*
 * Builds the paths of an item's thumbnail and stripe frames inside its thumbnail folder, and
 * writes a PNG thumbnail. Every path starts from GetThumbFolder with the item's key text, and the
 * writer first makes the folder with ForceThumbnailFolder, turning any failure into an
 * ExceptionEx.
 */
#include "model/ScanItemThumbnails.h"

#include "foundation/ExceptionEx.h"
#include "foundation/LibGenFolders.h"
#include "foundation/Logs.h"
#include "model/ScanItem.h"
#include "model/ScanItemPaths.h"
#include "platform/FileReplace.h"
#include "platform/OwnFiles.h"
#include "platform/PngImage.h"

QString GetThumbnailPath(const TScanItem& item)
{
    // An item without a card takes the JPEG name.
    const bool transparent = item.Card != nullptr && item.Card->Transparent != 0;
    return item.GetThumbFolder(GetKeyText(item)) +
           (transparent ? QStringLiteral("/Thumbnail.png") : QStringLiteral("/Thumbnail.jpg"));
}

bool ThumbnailExists(const TScanItem& item)
{
    return platform::fileExists(GetThumbnailPath(item));
}

QString GetStripeFolder(const TScanItem& item, const QString& keyHex)
{
    return item.GetThumbFolder(keyHex) + QStringLiteral("/Stripe");
}

QString GetStripePath(const TScanItem& item)
{
    return GetStripeFolder(item, GetKeyText(item));
}

QString GetStripeFramePath(const TScanItem& item, uint32_t frame)
{
    // Frame 26 gives "S0000001A.jpg": written in base 16 as "1a", padded to 8 digits, then
    // upper-cased.
    return GetStripePath(item) + QStringLiteral("/S") + QString::number(frame, 16).rightJustified(8, u'0').toUpper() +
           QStringLiteral(".jpg");
}

void ForceThumbnailFolder(const QString& filePath)
{
    // The folder is everything before the last slash; a path without a slash gives -1, and
    // left(-1) returns the whole string.
    const QString folder = filePath.left(filePath.lastIndexOf(u'/'));
    if (const uint32_t error = ForceFolder(folder); error != 0)
        throw ExceptionEx(QStringLiteral("ScanItem"), __LINE__, QStringLiteral("ForceFolder"),
                          QStringLiteral("Cannot create the thumbnail folder!"), LOG_ERROR, folder, int32_t(error));
}

void ThrowThumbnailWriteError(const char* function, const QString& filePath, int32_t errorCode)
{
    throw ExceptionEx(QStringLiteral("ScanItem"), __LINE__, QString::fromLatin1(function),
                      QStringLiteral("Cannot write the thumbnail!"), LOG_ERROR, filePath, errorCode);
}

int32_t SaveThumbnailPng(const TScanItem& item, const platform::PngImage* png)
{
    // Without an image no folder is made and nothing is written.
    if (png == nullptr)
        return 1;
    const QString path = GetThumbnailPath(item);
    // The folder is made before encoding, so a folder failure throws before any work on the image.
    ForceThumbnailFolder(path);
    const QByteArray bytes = png->Encode();
    // Any nonzero code from the replace throws, so 0 comes back only after a full write.
    if (const uint32_t error = platform::replaceFileContents(path, bytes.constData(), size_t(bytes.size())); error != 0)
        ThrowThumbnailWriteError("SaveThumbnailPng", path, int32_t(error));
    return 0;
}
