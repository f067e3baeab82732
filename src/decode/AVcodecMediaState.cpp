#include "decode/AVcodecMediaState.h"

#include <mutex>

namespace {

struct MediaState {
    std::mutex lock;
    bool on = false;
    QString offText;
};

MediaState& state()
{
    static MediaState media;
    return media;
}

} // namespace

bool IsMediaSearchOn()
{
    MediaState& media = state();
    std::lock_guard guard(media.lock);
    return media.on;
}

QString MediaOffText()
{
    MediaState& media = state();
    std::lock_guard guard(media.lock);
    return media.offText;
}

void SetMediaState(bool on, const QString& offText)
{
    MediaState& media = state();
    std::lock_guard guard(media.lock);
    media.on = on;
    media.offText = on ? QString() : offText;
}
