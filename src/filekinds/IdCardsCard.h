#pragma once

#include <QString>

#include <cstdint>

// The card of one file extension: what a file is, and which decoder or reader
// serves each purpose. Cards are plain values; the map (IdCardsMap.h) owns
// them and hands out pointers that stay valid for the rest of the run.

// File kinds (`FT`). A value outside 1..5 counts as "NONE" wherever a kind
// becomes a name.
enum : uint8_t {
    FT_IMAGE = 1,
    FT_VIDEO = 2,
    FT_AUDIO = 3,
    FT_TEXT = 4,
    FT_DOC = 5,
    FT_NONE = 6,
};

// Format ids (`FF`): the kind's base plus the format's number within the
// kind. Stored in registry overrides and compared by the decoders, so the
// numbers never change.
enum : uint16_t {
    FF_IMAGE = 4096,
    FF_JPEG = 4097,
    FF_PNG = 4098,
    FF_BMP = 4099,
    FF_TIFF = 4100,
    FF_GIF = 4101,
    FF_ICO = 4102,
    FF_JPEG2000 = 4103,
    FF_JPEGXL = 4104,
    FF_IFF = 4105,
    FF_PPM = 4106,
    FF_PCX = 4107,
    FF_TGA = 4108,
    FF_PBM = 4109,
    FF_SGI = 4110,
    FF_QOI = 4111,
    FF_WEBP = 4112,
    FF_HEIF = 4113,
    FF_AVIF = 4114,
    FF_PSD = 4115,
    FF_CAMERA_RAW = 4116,

    FF_VIDEO = 8192,
    FF_AVI = 8193,
    FF_MKV = 8194,
    FF_WMV = 8195,
    FF_MP4 = 8196,
    FF_MOV = 8197,
    FF_ASF = 8198,

    FF_AUDIO = 16384,
    FF_MP3 = 16385,
    FF_FLAC = 16386,
    FF_MP2 = 16387,
    FF_WMA = 16388,
    FF_AC3 = 16389,
    FF_M4A = 16390,
    FF_AMR = 16391,
    FF_OGG = 16392,
    FF_OPUS = 16393,
    FF_MKA = 16394,
    FF_APE = 16395,
    FF_MPC = 16396,
    FF_WAVPACK = 16397,
    FF_WAV = 16398,

    FF_FOLDER = 32768,
};

// Decoder codes (`eCodec`). A card field holds one code; readers compare the
// whole field with each code they know and treat anything else (a
// combination of bits included) by their own default.
enum : uint32_t {
    eCodecDefault = 0, // the reader's own default
    eCodecPng = 1, // PNG with its alpha channel; PNG header for information
    eCodecBitmap = 2, // the target picture's own loader; BMP header for information
    eCodecJpeg = 4, // libjpeg at a reduced scale, turned by the EXIF orientation
    eCodecGif = 8,
    eCodecPsd = 16, // PSD header for information, its JPEG thumbnail for pictures
    eCodecImageReaderPreview = 32, // the image reader, or the embedded preview
    eCodecImageReader = 64,
    eCodecImageMetadata = 128, // EXIF/TIFF tags, JPEG markers, RAW containers, previews
    eCodecHeif = 256,
    eCodecCameraRaw = 512, // embedded preview, else the shell's thumbnail, else the image reader
    eCodecWmfAudio = 1024,
    eCodecMmfAudio = 2048,
    eCodecAudioTags = 4096, // the program's own tag readers (tags and cover)
    eCodecFFmpeg = 8192,
    eCodecShellThumb = 16384,
    eCodecNoThumb = 32768, // thumbnails only: the item starts with its thumbnail done
};

// Bits of `Excluded`: which scan modes leave files of the extension out.
enum : uint8_t {
    ExcludedInMediaModes = 1, // similar media, sort media
    ExcludedInFilesMode = 2, // identical files
};

struct IdCard {
    uint8_t FT = 0;
    uint16_t FF = 0;
    uint8_t SFF = 0; // kept and printed, read by nobody else
    uint8_t Excluded = 0;
    uint8_t Transparent = 0; // thumbnails kept with alpha, cached as PNG
    uint8_t Crc3 = 0; // large files may be compared by the sampled content hash
    uint32_t Metadata = 0; // 0 also means: load no metadata for such files
    uint32_t eCodecViewer = 0;
    uint32_t eCodecInfo = 0;
    uint32_t eCodecHash = 0;
    uint32_t eCodecThumb = 0;

    bool operator==(const IdCard&) const = default;
};

// "IMAGE", "VIDEO", "AUDIO", "TEXT", "DOC"; "NONE" for any other value.
QString IdCardKindName(uint8_t kind);

// The kind as readers act on it: `FT` 1..6, any other value (an override
// out of range) as 6.
inline uint8_t IdCardKind(const IdCard& card)
{
    return card.FT >= FT_IMAGE && card.FT <= FT_NONE ? card.FT : uint8_t(FT_NONE);
}

// Whether `code` is one decoder code (or 0): a single bit of the table.
constexpr bool IsDecoderCode(uint32_t code)
{
    return code <= eCodecNoThumb && (code & (code - 1)) == 0;
}
