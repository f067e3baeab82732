#pragma once

#include <QList>
#include <QSize>

#include <cstdint>
#include <optional>

// How videos are sampled (key Scan\Video) and how their frame stripes are
// built and shown (key Scan\CellHint). A value out of the range its readers
// need (a length or spacing below 1, a negative margin, a latest end before
// its window's length, a stripe height below 1) counts as its default, so
// no reader divides by 0 or starts a window before 0.

// One sampling window, in ms of media time.
struct TVideoWindow {
    int32_t Index = 0;
    int32_t Start = 0;
    int32_t Length = 0; // 0: no such window
    int32_t Step = 0;   // spacing of the sampled frames (SPKF)
};

// The plan of at most two windows for a video of `durationMs`, and whether
// the video is long (over 120000 ms), which the decoder samples otherwise.
struct TVideoSamplingPlan {
    TVideoWindow First;
    TVideoWindow Second;
    bool bLong = false;
};
TVideoSamplingPlan VideoSamplingPlan(int64_t durationMs);

// The spacing of the extra frames that fill wide gaps between sampled
// frames (SPRS); none when gap filling is off (SPRS -1).
std::optional<int32_t> VideoGapFillSpacing();

// Entries (8 bytes each) of the video pool's work buffer, made once per
// scan: 2 x (the longer window / SPRS), with SPRS 1000 when it is not
// positive; at least 1.
int32_t VideoPoolBufferEntries();

// How many frames the stripe may hold while frames of this window are
// decoded: VideoStripeNum, or half of it in the first window of a video
// that has a second one.
int32_t StripeFrameLimit(bool firstOfTwoWindows);

// Whether a candidate frame is left out because its frame hash is within
// VideoStripeHamDist bits of the hash of a frame already in the stripe.
bool StripeSkipsFrame(uint32_t frameHash, const QList<uint32_t>& stripeHashes);

// The size a stripe frame is stored at: VideoStripeHeight pixels high,
// proportions kept (at least 1 pixel wide).
QSize StripeFrameSize(const QSize& frame);

// The size the cell hint shows a stored stripe picture at: stretched to
// VideoStripeHorizStretch per cent of its width when that differs from 100
// and the stretched width exceeds its height; otherwise as stored.
QSize StripeShownSize(const QSize& picture);
