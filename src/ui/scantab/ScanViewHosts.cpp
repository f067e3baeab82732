#include "ui/scantab/ScanViewHosts.h"

#include <QEvent>
#include <QResizeEvent>

namespace {

class TWidthWatch : public QObject {
public:
    TWidthWatch(QObject* owner, QWidget* strip, std::function<void()> rearrange)
        : QObject(owner), m_rearrange(std::move(rearrange))
    {
        strip->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) {
            const auto* resize = static_cast<const QResizeEvent*>(event);
            if (resize->size().width() != resize->oldSize().width())
                m_rearrange();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_rearrange;
};

} // namespace

int32_t TScanTabStripWidget::Width() const
{
    return Strip != nullptr ? Strip->width() : 0;
}

void TScanTabStripWidget::SetHeight(int32_t height)
{
    if (Strip == nullptr)
        return;
    Strip->setFixedHeight(height);
}

void TScanTabStripWidget::FollowWidth(QObject* owner, std::function<void()> rearrange) const
{
    if (Strip != nullptr)
        new TWidthWatch(owner, Strip, std::move(rearrange));
}
