#include "ui/look/ThemedTabsFit.h"

#include "ui/look/ThemedTabs.h"

#include <QEvent>
#include <QFontMetrics>
#include <QTabBar>
#include <QTabWidget>

namespace {

constexpr float kScaleStep = 0.05f;
const char* const kFitName = "TabCaptionsFit";

// Refits the captions whenever the control's width, font or tabs change,
// once the change has been laid out.
class TCaptionFit : public QObject {
public:
    TCaptionFit(QTabWidget* pages, float least)
        : QObject(pages)
        , m_pages(pages)
        , m_least(least)
    {
        setObjectName(QLatin1String(kFitName));
        pages->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::FontChange:
        // A tab's caption changed: the bar asks for a new layout.
        case QEvent::LayoutRequest:
            schedule();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void schedule()
    {
        if (m_scheduled)
            return;
        m_scheduled = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_scheduled = false;
                fit();
            },
            Qt::QueuedConnection);
    }

    int captionsWidth(float scale) const
    {
        const QFontMetrics metrics(ThemedTabCaptionFont(m_pages->font(), scale));
        int width = 0;
        for (int i = 0; i < m_pages->count(); ++i)
            if (m_pages->isTabVisible(i))
                width += metrics.horizontalAdvance(m_pages->tabText(i));
        return width;
    }

    void fit()
    {
        TThemedTabLook storage;
        if (!m_pages->isVisible() || ThemedTabLookOf(m_pages, storage) == nullptr)
            return;
        QTabBar* bar = m_pages->tabBar();
        const float current = ThemedTabCaptionScale(m_pages);
        // What each tab adds to its caption stays the same at any scale.
        const int frames = bar->sizeHint().width() - captionsWidth(current);
        float chosen = m_least;
        for (float scale = 1.0f; scale > m_least; scale -= kScaleStep)
            if (frames + captionsWidth(scale) <= m_pages->width()) {
                chosen = scale;
                break;
            }
        if (qFuzzyCompare(chosen, current))
            return;
        SetThemedTabCaptionScale(m_pages, chosen);
        // The bar measures its tabs in its own font too: at the same scale,
        // and its own again at full size.
        if (chosen == 1.0f) {
            bar->setFont(QFont());
        } else {
            QFont font = m_pages->font();
            font.setPointSizeF(font.pointSizeF() * chosen);
            bar->setFont(font);
        }
    }

    QTabWidget* const m_pages;
    const float m_least;
    bool m_scheduled = false;
};

} // namespace

void KeepThemedTabCaptionsWhole(QTabWidget* pages, float least)
{
    if (pages != nullptr &&
        pages->findChild<QObject*>(QLatin1String(kFitName), Qt::FindDirectChildrenOnly) == nullptr)
        new TCaptionFit(pages, least);
}
