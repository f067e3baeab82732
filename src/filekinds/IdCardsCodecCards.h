#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>

// Per-codec switches of the video decoder: whether files whose video stream
// uses the codec are refused, and whether frames are decoded in RealVideo
// mode (the same packet handed again while the decoder asks for more input).
struct CodecIdCard {
    int32_t Excluded = 0;
    int32_t RealVideoMode = 0;

    bool operator==(const CodecIdCard&) const = default;
};

// The codec name that the override report prints for a codec id ("RV20");
// empty for an id without a name.
using TCodecNameFn = std::function<QString(int32_t codecId)>;

// Codec id -> card, built once by the constructor on the main thread: the
// default card (id -1), the built-in cards of the RealVideo codecs and AVS2,
// then the overrides under the registry key IdCards\Codec. From then on only
// read, from any thread, without a lock; no lookup inserts, and card
// pointers stay valid until the map is destroyed.
class TCodecIdCards {
public:
    // `codecName` names the codecs in the override report; it is not kept.
    explicit TCodecIdCards(const TCodecNameFn& codecName);
    TCodecIdCards(const TCodecIdCards&) = delete;
    TCodecIdCards& operator=(const TCodecIdCards&) = delete;

    // The card of the codec, or the default card with `found` false.
    const CodecIdCard* GetCodecIdCard(int32_t codecId, bool* found = nullptr) const noexcept;

    const std::map<int32_t, CodecIdCard>& Cards() const { return cards_; }

private:
    void LoadDefaultCodecIdCards();
    void LoadFromIdCardsCodecRegistry(const TCodecNameFn& codecName);

    std::map<int32_t, CodecIdCard> cards_;
    const CodecIdCard* default_ = nullptr;
};

// "Excluded=<n>\tRealVideoMode=<n>\t".
QString CodecIdCardToText(const CodecIdCard& card);

// The program's map, set by the main window once it is built; null before.
extern std::atomic<const TCodecIdCards*> gCodecIdCards;
