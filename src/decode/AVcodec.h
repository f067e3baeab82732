#pragma once

#include "decode/AVcodecConsumers.h"
#include "platform/FfmpegLibraries.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class TScanItem;
struct CodecIdCard;

// The try-again answer a caller without retry gets from Decode; FFmpeg's
// own, AVERROR(EAGAIN), is -11. Both are taken alike.
constexpr int kAVcodecTryAgain = -42;

// Where DecodeAudio hands each decoded frame's samples: the first plane,
// the second one (null unless the layout is planar with two or more
// channels), the sample count and the decoder's channel count. The answer
// is the continue flag: false stops the decoding of the file.
using TAudioSamplesSink =
    std::function<bool(const uint8_t* plane0, const uint8_t* plane1, int32_t samples, int32_t channels)>;

// The object through which a thread decodes media with FFmpeg; every
// decoding thread owns one and uses it alone. Each processing operation
// opens one file, keeps its per-file state here and closes the file before
// it returns. Errors never throw: they are logged and come back as codes,
// their texts appended to the log text of the current file.
class TAVcodec {
public:
    // `abort` (may be null): a set flag asks the running operation to stop.
    // `frameConsumer` (may be null): where converted still images go.
    // Throws ExceptionEx "AVcodec: Error with Dlls!" while the FFmpeg
    // libraries are not loaded.
    explicit TAVcodec(const std::atomic<bool>* abort = nullptr, TImage2Grid* frameConsumer = nullptr);
    ~TAVcodec();
    TAVcodec(const TAVcodec&) = delete;
    TAVcodec& operator=(const TAVcodec&) = delete;

    // The first opening step: the item becomes the current one, the path
    // its file or its local copy (made now when needed), the log text its
    // own.
    void BeginItem(TScanItem& item);
    // The same for a file that is no scan item.
    void BeginFile(const QString& path, const QString& logText);

    // The stream's duration in its time base, or AV_NOPTS_VALUE when it
    // cannot be found. With a decoder context, a stream that tells neither
    // its duration nor its frame count in a container without a duration
    // is measured by decoding its end; the time base and frame rate above
    // must be the stream's.
    int64_t GetStreamDurationTB(AVFormatContext* format, int32_t streamIndex, AVCodecContext* decoder);

    // Sends the packet and receives one frame: the receiving answer (0 a
    // frame, AVERROR_EOF), kAVcodecTryAgain when the decoder wants more
    // input and `bRetry` is off, AVERROR_BUG when it keeps wanting it
    // through 101 sendings, or the failing negative code.
    int32_t Decode(AVCodecContext* context, AVFrame* frame, AVPacket* packet, bool bRetry);
    // Sends the packet and hands every frame received with samples to
    // `sink`, which sets `bContinue`; 0, or the failing negative code.
    int32_t DecodeAudio(AVCodecContext* context, AVFrame* frame, AVPacket* packet, bool planar,
                        const TAudioSamplesSink& sink, bool& bContinue);
    // Sends the frame to an encoder and receives one packet: 0 (the packet
    // filled, or the encoder wants more), or the failing negative code.
    int32_t Encode(AVCodecContext* context, AVPacket* packet, AVFrame* frame);

    // The abort flag is set.
    bool IsAborted() const { return abort_ != nullptr && abort_->load(std::memory_order_relaxed); }
    const std::atomic<bool>* AbortFlag() const { return abort_; }

    // Appends "<separator>AvCodecError=<code>" to the log text.
    void AppendError(const char* separator, int32_t code);

    // The thumbnail of the current video has been made.
    bool bThumbDone = false;
    // Receives converted still images; not owned.
    TImage2Grid* FrameConsumer = nullptr;
    // Receives converted video frames; the wrapper's own, put in by whoever
    // builds the wrapper for fingerprints.
    std::unique_ptr<TVideoHash> VideoHash;
    // The screen's size in pixels, the box of a cached thumbnail. Taken on
    // the main thread when the scan starts and handed to the wrapper: a
    // worker never asks the screen itself.
    int32_t ScreenWidth = 0;
    int32_t ScreenHeight = 0;
    // Frames kept for the video stripe: low 32 bits of a frame's timestamp
    // to the frame's hash.
    std::map<uint32_t, uint32_t> StripeMap;
    // Scratch of the audio sample conversion; grows, never shrinks.
    std::vector<int16_t> ConversionBuffer;
    int32_t VideoAnalysisMode = 0;
    // Of the chosen stream.
    AVRational TimeBase{0, 1};
    AVRational FrameRate{0, 1};
    int64_t StartTime = 0;
    // The file FFmpeg opens.
    QString Path;
    // The current item's log text; every record of the wrapper carries it.
    QString LogText;
    // Not owned.
    TScanItem* CurrentItem = nullptr;
    // Clockwise display rotation of the current picture, in degrees.
    int16_t Rotation = 0;
    const CodecIdCard* CodecCard = nullptr;
    // Of the chosen stream, in time-base units.
    int64_t Duration = 0;

private:
    const std::atomic<bool>* abort_ = nullptr;
};
