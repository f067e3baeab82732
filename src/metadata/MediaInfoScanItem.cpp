/*
 * Turns a scan item's media information into its criteria metadata. TMediaInfoOfFile reads the
 * groups in requestMask when it is constructed, and its fields are then copied out as they stand.
 * The services class forwards metadata reads to this function, and forwards audio retrieval only
 * when a target is given.
 */
#include "metadata/MediaInfoScanItem.h"

#include "metadata/AudioInfoData.h"
#include "metadata/MediaInfo.h"

TFileMetadata ReadScanItemMetadata(TScanItem& item, const QString& path, uint32_t requestMask)
{
    const TMediaInfoOfFile info(item, path, requestMask);
    // Copied whatever the availability bits say: the unknown values carry
    // that meaning for the criteria.
    TFileMetadata metadata;
    metadata.DateTaken = info.Date;
    metadata.Latitude = info.Latitude;
    metadata.Longitude = info.Longitude;
    metadata.Altitude = uint16_t(info.Altitude);
    // Year and track are narrowed to signed 16 bits, so a value above 32767 turns negative.
    metadata.Year = int16_t(info.Year);
    metadata.Track = int16_t(info.TrackNumber);
    metadata.CameraModel = info.CameraModel;
    metadata.CameraSerial = info.SerialNumber;
    metadata.Title = info.Title;
    metadata.Album = info.Album;
    metadata.Artist = info.Artist;
    metadata.Genre = info.Genre;
    metadata.Comment = info.Comment;
    return metadata;
}

TFileMetadata TMediaInfoServices::ReadFileMetadata(TScanItem& item, const QString& path, uint32_t requestMask)
{
    return ReadScanItemMetadata(item, path, requestMask);
}

void TMediaInfoServices::RetrieveAudioInfo(TScanItem& item, TAudioInfoData* audioInfo)
{
    if (audioInfo != nullptr)
        AudioInfoData::RetrieveInfo(item, *audioInfo);
}
