#include "ui/main/look/MainHelpPage.h"

#include "settings/Lang.h"
#include "ui/look/Container.h"
#include "ui/look/ThemesParsers.h"
#include "ui/look/TipLinks.h"
#include "ui/main/Main.h"
#include "ui/main/lifecycle/MainProgramPlaces.h"

#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QUrl>

#include <functional>

namespace {

constexpr int32_t kFirstRowGap = 20;
constexpr int32_t kRowStep = 38;

enum THelpIcon : int32_t { hiVideo = 0, hiUserGuide = 1, hiBestPractices = 2 };

int32_t scaled(double designUnits, double scale)
{
    return qRound(designUnits * scale);
}

void showIcon(QLabel* image, int32_t index)
{
    if (!image || !dmContainer || !dmContainer->ilHelpIcons.IsValidIndex(index))
        return;
    image->setPixmap(QPixmap::fromImage(dmContainer->ilHelpIcons.Image(index)));
}

QSize helpIconSize()
{
    return dmContainer ? QSize(dmContainer->ilHelpIcons.Width(), dmContainer->ilHelpIcons.Height()) : QSize(27, 27);
}

void setLink(QLabel* label, const QString& address, const QString& title)
{
    label->setText(LinkCaption(address, title));
    label->setProperty(kLinkAddressProperty, address);
    label->adjustSize();
}

QString pageAddress(const std::function<QString(bool)>& address)
{
    return address ? address(true) : QString();
}

QString videoAddress(const QString& text)
{
    const auto& address = MainProgramPlaces().VideoPageUrl;
    return address && !text.isEmpty() ? address(text) : QString();
}

void openLinkOf(QObject* sender)
{
    if (sender)
        OpenTipLink(QUrl(sender->property(kLinkAddressProperty).toString()));
}

} // namespace

THelpRowPlace HelpVideoRowPlace(const QRect& videoLabel, QSize picture, double scale, int32_t row)
{
    if (scale <= 0)
        scale = 1.0;
    // In design units: only the label's place comes in screen pixels.
    const int32_t firstTop = int32_t((videoLabel.top() + videoLabel.height() + kFirstRowGap) / scale);
    const int32_t top = firstTop + kRowStep * row;
    const int32_t imageLeft = int32_t((videoLabel.left() + 10) / scale);
    const int32_t labelLeft = imageLeft + picture.width() + 10;
    THelpRowPlace place;
    place.Image = QRect(scaled(imageLeft, scale), scaled(top - 3, scale), scaled(picture.width(), scale),
                        scaled(picture.height(), scale));
    place.Label = QPoint(scaled(labelLeft, scale), scaled(top, scale));
    return place;
}

QString LinkCaption(const QString& address, const QString& title)
{
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(address.toHtmlEscaped(), title.toHtmlEscaped());
}

void TfMain::tsHelpShow(QObject*)
{
    auto* box = Control<QScrollArea>(QStringLiteral("sbHelp"));
    auto* online = Control<QLabel>(QStringLiteral("lHelpOnline"));
    auto* onlineIcon = Control<QLabel>(QStringLiteral("imHelpOnline"));
    auto* guide = Control<QLabel>(QStringLiteral("llHelpUserGuide"));
    auto* practicesIcon = Control<QLabel>(QStringLiteral("imHelpBestPractices"));
    auto* practices = Control<QLabel>(QStringLiteral("llBestPractices"));
    auto* video = Control<QLabel>(QStringLiteral("lHelpVideo"));
    QWidget* surface = box ? box->widget() : nullptr;
    if (!surface || !online || !onlineIcon || !guide || !practicesIcon || !practices || !video)
        return;
    // A show without a hide in between must not add the rows twice.
    tsHelpHide(nullptr);

    online->setText(GetLangText(17080) + GetLangText(213));
    online->adjustSize();
    showIcon(onlineIcon, hiUserGuide);
    onlineIcon->move(online->x() + 10, onlineIcon->y());
    guide->move(onlineIcon->x() + onlineIcon->width() + 10, guide->y());
    setLink(guide, pageAddress(MainProgramPlaces().HelpPageUrl), GetLangText(17090));
    video->move(video->x(), onlineIcon->y() + 60);
    const bool bestPractices = LangHasText(54);
    if (bestPractices) {
        showIcon(practicesIcon, hiBestPractices);
        practicesIcon->move(onlineIcon->x(), practicesIcon->y());
        practices->move(guide->x(), practices->y());
        setLink(practices, pageAddress(MainProgramPlaces().HowToPageUrl), GetLangText(17092));
        video->move(video->x(), practicesIcon->y() + 60);
    }
    practicesIcon->setVisible(bestPractices);
    practices->setVisible(bestPractices);

    HelpLinkItems = std::make_unique<std::vector<THelpLinkItem>>();
    const QRect videoPlace(video->pos(), QSize(video->width(), video->height()));
    video->setText(GetLangText(17000));
    video->adjustSize();
    const double scale = ScreenScale();
    const QSize picture = helpIconSize();
    int32_t placed = 0;
    for (int32_t k = 0; k < kHelpVideoRows; ++k) {
        // Every pass makes its pair, also for a row that stays empty, so
        // that the hide frees as many as the show made.
        THelpLinkItem item{new QLabel(surface), new QLabel(surface)};
        item.Image->setScaledContents(true);
        HelpLinkItems->push_back(item);
        const QString title = GetLangText(kHelpVideoFirstTitle + 2 * k);
        const QString address = videoAddress(GetLangText(kHelpVideoFirstTitle + 2 * k + 1));
        if (title.isEmpty() || address.isEmpty())
            continue;
        const THelpRowPlace place = HelpVideoRowPlace(videoPlace, picture, scale, placed++);
        item.Image->setGeometry(place.Image);
        showIcon(item.Image, hiVideo);
        item.Label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        setLink(item.Label, address, title);
        item.Label->move(place.Label);
        QLabel* label = item.Label;
        connect(label, &QLabel::linkActivated, this, [this, label] { HelpVideoLinkClick(label); });
        item.Image->show();
        item.Label->show();
    }
    // The page scrolls once its rows reach below the window.
    const QRect used = surface->childrenRect();
    surface->setMinimumSize(used.right() + 16, used.bottom() + 16);
}

void TfMain::tsHelpHide(QObject*)
{
    if (!HelpLinkItems)
        return;
    for (const THelpLinkItem& item : *HelpLinkItems) {
        delete item.Label;
        delete item.Image;
    }
    HelpLinkItems.reset();
}

void TfMain::llHelpUserGuideLinkClick(QObject* sender)
{
    openLinkOf(sender);
}

void TfMain::HelpVideoLinkClick(QObject* sender)
{
    openLinkOf(sender);
}
