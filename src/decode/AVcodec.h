#pragma once

#include "decode/AVcodecConsumers.h"
#include "decode/AudioHash.h"
#include "platform/FfmpegLibraries.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QImage;
class TBitmapEx;
class TScanItem;
struct CodecIdCard;
struct MediaInfoRecord;
struct sAudioStreamInfo;
struct sSampleLayout;
struct sWavBuffer;
struct sFrameRequest;
struct sVideoInfo;
struct sVideoSegments;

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

    // Still images (AVcodecImage.cpp). Reads the picture's size, depth,
    // codec and (TIFF) rotation into `record` and refuses sizes the scan
    // does not take; then, when asked, decodes the first frame into
    // `bitmap` (BGR24), else as the item's thumbnail, else (`bHash`) to the
    // frame consumer. 0, 3 failed, 1 aborted.
    int32_t ProcessImage(TScanItem& item, bool bThumbnail, bool bHash, MediaInfoRecord* record, TBitmapEx* bitmap);
    // The same for the file BeginFile named, of file format `fileFormat`.
    int32_t ProcessImage(uint16_t fileFormat, bool bThumbnail, bool bHash, MediaInfoRecord* record,
                         TBitmapEx* bitmap);
    // The file BeginFile named decoded as ProcessImage decodes it into a
    // bitmap, its first frame converted in one pass straight into one
    // opaque Format_RGB32 picture: the viewer's way, without the bitmap.
    // Rotation as ProcessImage leaves it. 0, 3 failed, 1 aborted.
    int32_t ProcessImageToPicture(uint16_t fileFormat, QImage& picture);
    // Decodes the stream's first frame and hands it on; 0, or -1.
    int32_t ProcessImageNext1(int32_t streamIndex, AVFormatContext* format, AVCodecContext* decoder, bool bThumbnail,
                              bool bHash, MediaInfoRecord* record, TBitmapEx* bitmap);

    // Audio (AVcodecAudio*.cpp). Describes the first audio stream of the
    // item in `info` and, unless `bInfoOnly`, decodes it into `pcm` when
    // given, else into a fingerprint builder of AudioHashFactory. 0 done, 1
    // aborted, 3 failed (Status 99).
    int32_t ProcessAudio(TScanItem& item, sAudioStreamInfo& info, bool bInfoOnly, sWavBuffer* pcm);
    // The same for the file BeginFile named.
    int32_t ProcessAudio(sAudioStreamInfo& info, bool bInfoOnly, sWavBuffer* pcm);
    // The packet loop of ProcessAudio into the builder or the buffer.
    int32_t ReadAudioPackets(sAudioStreamInfo& info, const sSampleLayout& layout, int32_t streamIndex,
                             AVFormatContext* format, AVCodecContext* decoder, TAudioHash* builder, sWavBuffer* pcm);
    // Converts one decoded frame for the builder (16-bit mono) and the
    // buffer (the player's form); whether decoding goes on.
    bool ConvertSamples(TAudioHash* builder, sAudioStreamInfo& info, const sSampleLayout& layout,
                        const uint8_t* plane0, const uint8_t* plane1, int64_t samples, int32_t channels,
                        sWavBuffer* pcm);
    // Makes the fingerprint builders of ProcessAudio; set by the similar-audio
    // search. Without it a fingerprint request fails.
    TAudioHashFactory AudioHashFactory;

    // Container metadata (AVcodecMetadata*.cpp). Fills the record with the
    // fields of `mask` (its low 32 bits, MediaInfoRequestFlags) that the
    // container, its video and attachment streams, and for JPEG, MP3 and MKA
    // files their first picture, hold. 0, 3 failed, 1 aborted.
    int32_t ProcessMetadata(TScanItem& item, MediaInfoRecord& record, uint64_t mask);
    // The same for the file BeginFile named, of file format `fileFormat`
    // (an IdCard FF value).
    int32_t ProcessMetadata(uint16_t fileFormat, MediaInfoRecord& record, uint64_t mask);

    // The abort flag is set.
    bool IsAborted() const { return abort_ != nullptr && abort_->load(std::memory_order_relaxed); }
    const std::atomic<bool>* AbortFlag() const { return abort_; }

    // Video processing (AVcodecVideo*.cpp): the information of the item's
    // video, or with neither flag its frame hashes, thumbnail and stripe,
    // or with `bThumbOnly` its thumbnail. 0 done, 3 failed (logged), 1
    // whenever the abort flag is set at the end.
    int32_t ProcessVideo(TScanItem& item, sVideoInfo& info, bool bInfoOnly, bool bThumbOnly,
                         int32_t videoAnalysisMode);
    // One frame pass over a window of the open stream: 0 ended normally, 1
    // the stream ended first, -1 failed.
    int32_t ProcessVideoNext1(AVFormatContext* format, int32_t streamIndex, AVCodecContext* decoder,
                              const sVideoSegments& plan, const sFrameRequest& request, int32_t window,
                              bool bThumbOnly, bool bStripe);
    // Passes over the wide gaps between the window's recorded frames; `gap`
    // the typical distance of key-frame-only decoding, else 0. 0 done, 1
    // aborted, or the failing pass's negative result.
    int32_t CompleteGaps(AVFormatContext* format, int32_t streamIndex, AVCodecContext* decoder,
                         const sVideoSegments& plan, int32_t window, int32_t gap);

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
    // The stream decoding pass of ProcessMetadata: covers and frame tags.
    int32_t ReadPictureStreams(AVFormatContext* format, MediaInfoRecord& record, uint32_t remaining);

    const std::atomic<bool>* abort_ = nullptr;
    // Where ProcessImageNext1 puts the frame instead, for ProcessImageToPicture.
    QImage* pictureTarget_ = nullptr;
};
