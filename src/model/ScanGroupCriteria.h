#pragma once

#include <QString>

#include <cstdint>

// Units of a criterion or filter value. Within one group the main window
// converts the user's value to the canonical unit before the scan starts;
// percent, pixel, plain and text values keep their unit.
enum eValueUnit : uint32_t {
    vuPercent = 2,
    vuNumber = 3,
    vuPixel = 4,
    vuMillimetre = 7,
    vuMetre = 8,
    vuKilometre = 9,
    vuMillisecond = 10,
    vuSecond = 11,
    vuMinute = 12,
    vuHour = 13,
    vuDay = 14,
    vuYear = 15,
    vuBit = 16,
    vuByte = 17,
    vuKiloByte = 18,
    vuMegaByte = 19,
    vuGigaByte = 20,
    vuBps = 21,
    vuKbps = 22,
    vuMbps = 23,
    vuGbps = 24,
    vuText = 25,
    vuPattern = 26,
};

// Search modes of a scan.
enum eScanMode : uint32_t {
    smIdentical = 0,
    smMediaSimilarContent = 1,
    smMediaNotSimilarContent = 2,
};

// Kinds of comparison pools: 0 every file (identical-files search), then the
// three media kinds.
enum eScanKind : int32_t {
    skFiles = 0,
    skImage = 1,
    skVideo = 2,
    skAudio = 3,
};

// The first exact criterion by which a pool sorts and splits its items.
// 15 and 16 are never produced.
enum eGroupingKey : uint32_t {
    gkNone = 0,
    gkSizeAndContent = 1,
    gkDay = 2,
    gkDateTime = 3,
    gkName = 4,
    gkNameAndExt = 5,
    gkExt = 6,
    gkPath = 7,
    gkProportion = 8,
    gkRate = 9, // frame rate or sampling rate
    gkBitrate = 10,
    gkDuration = 11,
    gkCodec = 12,
    gkDeviceName = 13,
    gkShootingDay = 14,
    gkAngle = 17,
    gkOrientation = 18,
    gkTitle = 19,
    gkAlbum = 20,
    gkArtist = 21,
    gkGenre = 22,
    gkComment = 23,
    gkYear = 24,
};

// One criterion or filter entry. `Value` means something only while
// `bActive` is set, except where the main window always writes it.
template <typename T>
struct TCritValue {
    bool bActive = false;
    QString sText;            // the value as the user saw it, in DisplayUnit
    uint32_t DisplayUnit = 0; // eValueUnit chosen by the user
    T Value{};
    uint32_t Unit = 0;        // eValueUnit of Value
};

using TCritInt32 = TCritValue<int32_t>;
using TCritInt64 = TCritValue<int64_t>;
using TCritUInt16 = TCritValue<uint16_t>;
using TCritUInt8 = TCritValue<uint8_t>;
using TCritFloat = TCritValue<float>;
using TCritText = TCritValue<QString>;
// Seconds since 1970-01-01 UTC; 0 for earlier dates.
using TCritDate = TCritValue<uint32_t>;

// Everything that decides which files of one scan are grouped together. The
// main window writes the user's fields and calls Update once; from then on
// the record is only read, from any thread, without a lock.
//
// Int criteria: -1 off, 0 the values must be equal, n > 0 the tolerance.
// Entries: bActive says whether the criterion is on, Value 0 means equal.
struct TScanCriteria {
    uint32_t Mode = smIdentical;
    bool DisplayGroupsWith1Item = false;

    bool bCompareContent = false;
    bool bCompareContentWithSameCRC2 = false;
    bool bAreInfoCritCalc = false;
    bool bAreInfoFiltCalc = false;
    bool bIsInfoNeeded = false;
    bool bAreMetadataCritCalc = false;
    bool bAreMetadataFiltCalc = false;
    bool bIsMetadataNeeded = false;
    bool bInfoCritAtInit = false;
    bool bInfoFiltAtInit = false;
    bool bMetadataCritAtInit = false;
    bool bMetadataFiltAtInit = false;
    bool bMetadataOnDemand = false;
    bool bInfoOnDemand = false;
    bool bInfoAtInit = false;
    bool bMetadataAtInit = false;
    bool bAnyAtInit = false;
    bool bAnyCrit = false;
    bool bModeMediaInModeFileX = false;
    bool bModeIdentical = false;
    bool bGridCommandVisible = false;
    bool bModeSimilar = false;
    uint32_t GridLayout = 0;
    uint32_t ThumbLayout = 0;
    bool bPropertiesCrit = false;
    bool bCompareTexts = false;

    // 0..6; in mode 1 the level 6 means identical content.
    int32_t Sensibility = 0;

    // File properties.
    int32_t CritFileName = -1;  // n > 0: edit distance at most n
    int32_t CritFileExt = -1;
    int32_t CritFilePath = -1;
    int32_t CritFileDay = -1;   // tolerance in days of the chosen file date
    TCritInt32 CritFileDateTime; // ms
    TCritInt64 CritFileSize;     // bytes or percent
    bool bAnyPropertiesCrit = false;
    bool CritAllFilesCRC = false; // mode 0: "Same content"

    // Images.
    bool Images = false;
    bool CritImageRot = false;
    bool CritImageSym = false;
    bool CritImageNegative = false;
    TCritInt32 CritImageProportion; // percent
    TCritInt32 CritImageDimension;  // percent or pixels
    bool CritImageOrientation = false;
    bool CritImageAngle = false;
    TCritInt32 CritImageMetadataDeviceName; // edit distance; Value always written
    int32_t CritImageMetadataDay = -1;      // days
    TCritInt32 CritImageMetadataDateTime;   // seconds
    TCritInt32 CritImageMetadataGPS;        // metres
    bool bImageInfoCrit = false;
    bool bImageInfoCritAtInit = false;
    bool bImageMetadataCrit = false;
    bool bImageMetadataCritAtInit = false;
    TCritFloat FiltImageProportion;
    TCritInt32 FiltImageProportionDelta; // percent; active with its filter
    TCritUInt16 FiltImageDimensionWidth;
    TCritUInt16 FiltImageDimensionHeight;
    TCritInt32 FiltImageDimensionDelta;  // percent or pixels; always active
    TCritUInt8 FiltImageOrientation;     // orientation class 0..2
    TCritUInt8 FiltImageAngle;           // rotation code, 1 = upright
    TCritText FiltImageMetadataDeviceName; // unit 25 plain or 26 pattern
    uint32_t FiltImageMetadataDeviceNameDelta = 0;
    TCritDate FiltImageMetadataDay;
    TCritInt32 FiltImageMetadataDayDelta;      // days; active with its filter
    TCritDate FiltImageMetadataDateTime;
    TCritInt32 FiltImageMetadataDateTimeDelta; // seconds; always active
    TCritFloat FiltImageMetadataGPSLat;
    TCritFloat FiltImageMetadataGPSLon;
    TCritInt32 FiltImageMetadataGPSDelta;      // metres; always active
    bool bImageInfoFilt = false;
    bool bImageInfoFiltAtInit = false;
    bool bImageMetadataFilt = false;
    bool bImageMetadataFiltAtInit = false;
    bool bImageAnyCrit = false;

    // Videos.
    bool Videos = false;
    TCritInt32 CritVideoProportion;
    TCritInt32 CritVideoDimension;
    bool CritVideoOrientation = false;
    bool CritVideoAngle = false;
    int32_t CritVideoFPS = -1;     // tolerance in percent
    int32_t CritVideoBitrate = -1;
    bool CritVideoCodec = false;
    TCritInt32 CritVideoDuration;  // ms or percent
    TCritInt32 CritVideoMetadataDeviceName;
    int32_t CritVideoMetadataDay = -1;
    TCritInt32 CritVideoMetadataDateTime;
    TCritInt32 CritVideoMetadataGPS;
    bool bVideoInfoCrit = false;
    bool bVideoInfoCritAtInit = false;
    bool bVideoMetadataCrit = false;
    bool bVideoMetadataCritAtInit = false;
    TCritFloat FiltVideoProportion;
    TCritInt32 FiltVideoProportionDelta; // always active
    TCritUInt16 FiltVideoDimensionWidth;
    TCritUInt16 FiltVideoDimensionHeight;
    TCritInt32 FiltVideoDimensionDelta;
    TCritUInt8 FiltVideoOrientation;
    TCritUInt8 FiltVideoAngle;
    TCritInt32 FiltVideoFPS;          // thousandths of a frame per second
    TCritInt32 FiltVideoFPSDelta;     // percent; always active
    TCritInt32 FiltVideoBitrate;      // bps
    TCritInt32 FiltVideoBitrateDelta; // percent; always active
    TCritInt32 FiltVideoDuration;     // ms
    TCritInt32 FiltVideoDurationDelta; // ms; always active
    TCritUInt8 FiltVideoCodec;        // codec family index
    TCritText FiltVideoMetadataDeviceName;
    uint32_t FiltVideoMetadataDeviceNameDelta = 0;
    TCritDate FiltVideoMetadataDay;
    TCritInt32 FiltVideoMetadataDayDelta;
    TCritDate FiltVideoMetadataDateTime;
    TCritInt32 FiltVideoMetadataDateTimeDelta;
    TCritFloat FiltVideoMetadataGPSLat;
    TCritFloat FiltVideoMetadataGPSLon;
    TCritInt32 FiltVideoMetadataGPSDelta;
    bool bVideoInfoFilt = false;
    bool bVideoInfoFiltAtInit = false;
    bool bVideoMetadataFilt = false;
    bool bVideoMetadataFiltAtInit = false;
    bool bVideoAnyCrit = false;

    // Audio.
    bool Audios = false;
    int32_t CritAudioSampleRate = -1; // tolerance in percent
    int32_t CritAudioBitrate = -1;
    TCritInt32 CritAudioDuration;     // ms or percent
    bool CritAudioCodec = false;
    int32_t CritAudioMetadataYear = -1; // years
    int32_t CritAudioMetadataTitle = -1; // edit distances
    int32_t CritAudioMetadataAlbum = -1;
    int32_t CritAudioMetadataArtist = -1;
    int32_t CritAudioMetadataGenre = -1;
    int32_t CritAudioMetadataComment = -1;
    bool bAudioInfoCrit = false;
    bool bAudioInfoCritAtInit = false;
    bool bAudioMetadataCrit = false;
    bool bAudioMetadataCritAtInit = false;
    TCritText FiltAudioMetadataTitle;
    uint32_t FiltAudioMetadataTitleDelta = 0;
    TCritText FiltAudioMetadataAlbum;
    uint32_t FiltAudioMetadataAlbumDelta = 0;
    TCritText FiltAudioMetadataArtist;
    uint32_t FiltAudioMetadataArtistDelta = 0;
    TCritText FiltAudioMetadataGenre;
    uint32_t FiltAudioMetadataGenreDelta = 0;
    TCritText FiltAudioMetadataComment;
    uint32_t FiltAudioMetadataCommentDelta = 0;
    TCritInt32 FiltAudioMetadataYear;
    TCritInt32 FiltAudioMetadataYearDelta; // years, not converted
    TCritUInt8 FiltAudioCodec;             // codec family index
    TCritInt32 FiltAudioSampleRate;        // Hz
    TCritInt32 FiltAudioSampleRateDelta;   // always active
    TCritInt32 FiltAudioBitrate;           // bps
    TCritInt32 FiltAudioBitrateDelta;      // percent
    TCritInt32 FiltAudioDuration;          // ms
    TCritInt32 FiltAudioDurationDelta;     // ms
    bool bAudioInfoFilt = false;
    bool bAudioInfoFiltAtInit = false;
    bool bAudioMetadataFilt = false;
    bool bAudioMetadataFiltAtInit = false;
    bool bAudioAnyCrit = false;

    // Derives every derived field from the user's fields. Called once, after
    // the main window has written them.
    void Update();

    // Whether files of `kind` (eScanKind) take part in this scan.
    bool IsKindEnabled(int32_t kind) const;

    // The eGroupingKey by which a pool of `kind` sorts and splits its items.
    uint32_t GetGroupingKey(int32_t kind) const;

    // Whether some criterion that applies to `kind` is on with a non-zero
    // tolerance. The kind switches are not consulted.
    bool HasToleranceCriteria(int32_t kind) const;

    // Appends the readable form of the record, lines ending in CR LF; the
    // short form leaves out the derived flags.
    void GetText(QString& text, bool bShort) const;
};
