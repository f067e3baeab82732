#include "decode/AVcodecInput.h"

#include "decode/AVcodecLibraries.h"
#include "decode/AVcodecLog.h"
#include "decode/Avcodecid.h"
#include "filekinds/IdCardsCodecCards.h"
#include "platform/FfmpegLibraries.h"

using platform::gFfmpeg;

TAVcodecInput::~TAVcodecInput()
{
    if (Decoder != nullptr)
        gFfmpeg.avcodec_free_context(&Decoder);
    if (Format != nullptr)
        gFfmpeg.avformat_close_input(&Format);
}

void TAVcodecInput::Fail(const TAVcodecOpenTexts& texts, const char* message, int32_t level)
{
    ZT_LOG_AT(QStringLiteral("AVcodec"), QLatin1String(texts.Function), QLatin1String(message), level, owner_.LogText);
}

bool TAVcodecInput::OpenContainer(const TAVcodecOpenTexts& texts)
{
    if (!IsAVcodecLoaded()) {
        Fail(texts, "AVcodec: Dll error!");
        return false;
    }
    const QByteArray path = platform::ffmpegInputName(owner_.Path);
    Format = gFfmpeg.avformat_alloc_context();
    if (Format == nullptr) {
        Fail(texts, texts.OpenFailed);
        return false;
    }
    // On failure FFmpeg frees the context itself.
    int32_t result = gFfmpeg.avformat_open_input(&Format, path.constData(), nullptr, nullptr);
    if (result != 0) {
        Format = nullptr;
        owner_.AppendError(texts.ErrorSeparator, result);
        Fail(texts, texts.OpenFailed);
        return false;
    }
    result = gFfmpeg.avformat_find_stream_info(Format, nullptr);
    if (result < 0) {
        owner_.AppendError(texts.ErrorSeparator, result);
        Fail(texts, texts.StreamInfoFailed);
        return false;
    }
    return true;
}

const CodecIdCard* CodecCardOf(int32_t codecId)
{
    const TCodecIdCards* cards = gCodecIdCards.load(std::memory_order_acquire);
    return cards != nullptr ? cards->GetCodecIdCard(codecId) : nullptr;
}

bool TAVcodecInput::ChooseStream(AVMediaType type, const TAVcodecOpenTexts& texts)
{
    for (unsigned i = 0; i < Format->nb_streams; ++i) {
        if (Format->streams[i]->codecpar->codec_type == type) {
            StreamIndex = int32_t(i);
            Stream = Format->streams[i];
            break;
        }
    }
    if (Stream == nullptr) {
        Fail(texts, texts.NoStream, texts.NoStreamLevel);
        return false;
    }
    owner_.TimeBase = Stream->time_base;
    owner_.CodecCard = CodecCardOf(Stream->codecpar->codec_id);
    return true;
}

bool TAVcodecInput::Open(AVMediaType type, const TAVcodecOpenTexts& texts)
{
    if (!OpenContainer(texts) || !ChooseStream(type, texts))
        return false;
    const AVCodec* codec = gFfmpeg.avcodec_find_decoder(Stream->codecpar->codec_id);
    if (codec == nullptr) {
        Fail(texts, "AVcodec: Codec not found!");
        return false;
    }
    if (texts.RefuseExcluded && owner_.CodecCard != nullptr && owner_.CodecCard->Excluded != 0) {
        const int32_t id = int32_t(codec->id);
        ZT_LOG_AT(QStringLiteral("AVcodec"), QLatin1String(texts.Function), QStringLiteral("AVcodec: Codec rejected!"),
                  LOG_WARNING,
                  owner_.LogText + QStringLiteral("\r\nCodecId:") + QString::number(id) + QStringLiteral(" (") + GetCodecName(id) + u')');
        return false;
    }
    Decoder = gFfmpeg.avcodec_alloc_context3(codec);
    if (Decoder == nullptr) {
        Fail(texts, texts.DecoderFailed);
        return false;
    }
    int32_t result = gFfmpeg.avcodec_parameters_to_context(Decoder, Stream->codecpar);
    if (result < 0) {
        owner_.AppendError(texts.ErrorSeparator, result);
        Fail(texts, texts.DecoderFailed);
        return false;
    }
    result = gFfmpeg.avcodec_open2(Decoder, codec, nullptr);
    if (result < 0) {
        owner_.AppendError(texts.ErrorSeparator, result);
        Fail(texts, texts.DecoderFailed);
        return false;
    }
    return true;
}
