#pragma once

#include "decode/AVcodec.h"
#include "foundation/Logs.h"

#include <cstdint>

// What a processing operation says when one of the shared opening steps
// fails; each operation has its own texts.
struct TAVcodecOpenTexts {
    const char* Function;         // "ProcessVideo"
    const char* ErrorSeparator;   // put before "AvCodecError=": "\r\r" or "\r\n"
    const char* OpenFailed;       // "AVcodec: Couldn't open file!"
    const char* StreamInfoFailed; // "AVcodec: Couldn't find stream information!"
    const char* NoStream;         // "AVcodec: No video stream found!"
    int32_t NoStreamLevel;        // LOG_WARNING or LOG_ERROR
    const char* DecoderFailed = "AVcodec failed!"; // the decoder cannot be set up
    // Refuse a codec whose card excludes it, before a decoder is made.
    bool RefuseExcluded = false;
};

// The card of the codec in the program's map; null before the map is built.
const CodecIdCard* CodecCardOf(int32_t codecId);

// The file a processing operation has open: its container and the decoder
// of its chosen stream. Both are closed when the object goes, on every path
// out of the operation.
class TAVcodecInput {
public:
    explicit TAVcodecInput(TAVcodec& owner)
        : owner_(owner)
    {
    }
    ~TAVcodecInput();
    TAVcodecInput(const TAVcodecInput&) = delete;
    TAVcodecInput& operator=(const TAVcodecInput&) = delete;

    // The opening steps after the first (TAVcodec::BeginItem): the loaded
    // test, the container of the wrapper's path (its own bytes, whatever
    // their encoding), its stream information, the first stream of `type`,
    // its time base and codec card into the wrapper, and its decoder opened.
    // False when a step failed; the failure is logged with the wrapper's log
    // text, FFmpeg's code appended to it.
    bool Open(AVMediaType type, const TAVcodecOpenTexts& texts);
    // Only the first of those steps: the loaded test, the container and its
    // stream information; for readers that choose their streams themselves.
    bool OpenContainer(const TAVcodecOpenTexts& texts);
    // The next step: the first stream of `type`, its time base and codec
    // card into the wrapper.
    bool ChooseStream(AVMediaType type, const TAVcodecOpenTexts& texts);

    AVFormatContext* Format = nullptr;
    AVCodecContext* Decoder = nullptr;
    int32_t StreamIndex = -1;
    AVStream* Stream = nullptr;

private:
    void Fail(const TAVcodecOpenTexts& texts, const char* message, int32_t level = LOG_ERROR);

    TAVcodec& owner_;
};
