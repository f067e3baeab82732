#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QString>

// The keys held when a scan start is requested.
struct TStartKeys {
    bool CtrlOrAlt = false;
    bool Escape = false;
};

// Keeps a double click or a held key from starting several scans: a request
// within 1500 ms of the last accepted one is dropped unless Escape is held,
// and Ctrl or Alt drop it without a trace. Times are milliseconds of the
// scans' monotonic tick (GetScanTick).
class TStartDebounce {
public:
    static constexpr uint64_t kIntervalMs = 1500;

    // Whether the request goes on to the cache check; an accepted request
    // restarts the interval even when that check then refuses it.
    bool Accept(const TStartKeys& keys, uint64_t nowMs);

private:
    uint64_t m_lastStart = 0; // 0: nothing accepted yet
};

// The command line's start waits for the cache database, polling every
// 200 ms for at most 10 s and logging each wait; false after the time-out.
// `sleepMs` blocks, so the window's creation waits too.
bool WaitForDbLiteReady(const std::function<bool()>& ready, const std::function<void(uint32_t)>& sleepMs);

// Why the cache database refuses a scan start, by its opening state (0 all
// tables open, 1 still opening, anything else broken): the log level and the
// id of the text the user reads. Nothing while it is ready.
struct TDbLiteRefusal {
    int32_t Level;
    int32_t TextId;
};
std::optional<TDbLiteRefusal> DbLiteRefusal(int32_t openState);

// The refusal's text with the program's name in it.
QString DbLiteRefusalText(const TDbLiteRefusal& refusal, const QString& programName);
