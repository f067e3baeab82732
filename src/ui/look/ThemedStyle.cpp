/*
 * Sends the drawing and measuring of qualifying tabs and menu items to the themed painters and
 * leaves everything else to the proxied base style. Each override first checks the widget: a tab
 * bar whose parent page control yields a look from ThemedTabLookOf, or a menu whose "OwnerDraw"
 * property is true. A themed tab is painted whole from its shape element, and the sizes are
 * widened so the themed captions fit. The flags and theme values are read on every call, so a
 * change shows at the next paint or layout.
 */
#include "ui/look/ThemedStyle.h"

#include "ui/look/ThemedMenus.h"
#include "ui/look/ThemedTabs.h"
#include "ui/look/ThemesApply.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

namespace {

const QTabWidget* pagesOf(const QWidget* widget)
{
    // Only a QTabBar whose direct parent is a QTabWidget counts; for any other widget the result
    // is nullptr, which ThemedTabLookOf rejects.
    const auto* strip = qobject_cast<const QTabBar*>(widget);
    return strip ? qobject_cast<const QTabWidget*>(strip->parentWidget()) : nullptr;
}

bool ownerDrawnMenu(const QWidget* widget)
{
    const auto* menu = qobject_cast<const QMenu*>(widget);
    return menu && menu->property("OwnerDraw").toBool();
}

// The tab an option draws: the strip paints them one by one at their
// places.
int32_t tabIndexOf(const QTabBar& strip, const QRect& rect)
{
    // The option carries only the tab's rectangle, so an exact match with a tab's rectangle is
    // sought first; tabAt on the centre is the fallback and gives -1 when no tab lies there.
    for (int i = 0; i < strip.count(); ++i)
        if (strip.tabRect(i) == rect)
            return i;
    return strip.tabAt(rect.center());
}

void drawTab(const QTabWidget& pages, const TThemedTabLook& look, const QStyleOptionTab& option,
             QPainter& painter)
{
    const auto& strip = *pages.tabBar();
    const int32_t index = tabIndexOf(strip, option.rect);
    TThemedTab tab;
    tab.Rect = option.rect;
    tab.Caption = option.text;
    // An index of -1 leaves the tab unselected and without a page, so it also gets no picture.
    tab.Selected = index >= 0 && index == pages.currentIndex();
    const QWidget* page = index >= 0 ? pages.widget(index) : nullptr;
    const QVariant picture = page ? page->property("ImageIndex") : QVariant();
    // A page without an "ImageIndex" property gets -1.
    tab.ImageIndex = picture.isValid() ? picture.toInt() : -1;
    tab.Style = TabStyleOf(&pages);
    tab.CaptionScale = ThemedTabCaptionScale(&pages);
    DrawThemedTab(painter, pages.font(), look, tab);
}

void drawMenuItem(const QStyleOptionMenuItem& option, QPainter& painter, const QStyle& style, const QWidget* menu)
{
    TThemedMenuItem item;
    // A separator is recognised by its item type or by the caption "-".
    item.Separator = option.menuItemType == QStyleOptionMenuItem::Separator || option.text == QLatin1String("-");
    // The shortcut is not shown.
    item.Caption = option.text.section(u'\t', 0, 0);
    item.Selected = option.state & QStyle::State_Selected;
    item.Enabled = option.state & QStyle::State_Enabled;
    // The checked flag counts only on checkable items.
    item.Checked = option.checkType != QStyleOptionMenuItem::NotCheckable && option.checked;
    item.Radio = option.checkType == QStyleOptionMenuItem::Exclusive;
    item.Picture = option.icon;
    DrawThemedMenuItem(painter, option.font, item, option.rect);
    // The sub-menu arrow is drawn after the item, as the base primitive, in a square half the
    // item's height that sits 4 px from the right and is centred vertically: at height 22 the side
    // is 11 and the top is offset by 5. Its ButtonText colour is set to the item's text colour.
    if (option.menuItemType == QStyleOptionMenuItem::SubMenu) {
        QStyleOption arrow = option;
        const int32_t side = option.rect.height() / 2;
        arrow.rect = QRect(option.rect.right() - side - 4, option.rect.top() + (option.rect.height() - side) / 2, side,
                           side);
        arrow.palette.setColor(QPalette::ButtonText,
                               ToQColor(ThemedMenuColours(ThemeValues(), item.Selected, item.Enabled).Text));
        style.drawPrimitive(QStyle::PE_IndicatorArrowRight, &arrow, &painter, menu);
    }
}

} // namespace

TThemedStyle::TThemedStyle(QStyle* base)
    : QProxyStyle(base)
{
}

void TThemedStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const
{
    // Both tab elements are intercepted. Only the shape element draws, and the label element
    // returns without drawing, so the base style never writes the caption a second time.
    if (element == CE_TabBarTabShape || element == CE_TabBarTabLabel) {
        // ThemedTabLookOf copies the look into this local, and the returned pointer is used only
        // within this block.
        TThemedTabLook storage;
        const QTabWidget* pages = pagesOf(widget);
        if (const TThemedTabLook* look = ThemedTabLookOf(pages, storage)) {
            // The shape draws the whole tab; the label has been drawn with it.
            if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
                tab && element == CE_TabBarTabShape)
                drawTab(*pages, *look, *tab, *painter);
            return;
        }
    }
    // When the option is not a menu-item option, the call falls through to the base style.
    if (element == CE_MenuItem && ownerDrawnMenu(widget))
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            drawMenuItem(*item, *painter, *this, widget);
            return;
        }
    QProxyStyle::drawControl(element, option, painter, widget);
}

QSize TThemedStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                     const QWidget* widget) const
{
    QSize made = QProxyStyle::sizeFromContents(type, option, size, widget);
    // A themed tab is widened to fit its caption in the scaled tab font, after the larger of the
    // selected and unselected indents plus 10: an indent of 30 and a caption of 60 give at least
    // 100. A positive "TabHeight" property replaces the height outright.
    if (type == CT_TabBarTab) {
        TThemedTabLook storage;
        const QTabWidget* pages = pagesOf(widget);
        const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
        if (const TThemedTabLook* look = ThemedTabLookOf(pages, storage); look && tab) {
            const QFont font = ThemedTabCaptionFont(pages->font(), ThemedTabCaptionScale(pages));
            const TTabStyle style = TabStyleOf(pages);
            const int32_t indent =
                std::max(ThemedTabCaptionIndent(*look, true, style), ThemedTabCaptionIndent(*look, false, style));
            made.setWidth(std::max(made.width(), indent + QFontMetrics(font).horizontalAdvance(tab->text) + 10));
            if (const int32_t height = pages->property("TabHeight").toInt(); height > 0)
                made.setHeight(height);
        }
    } else if (type == CT_MenuItem && ownerDrawnMenu(widget)) {
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
            item && item->menuItemType != QStyleOptionMenuItem::Separator) {
            QFont font = item->font;
            ThemeFont(font, ThemeValues().MenuFont, tfAll, 1.0f);
            const QFontMetrics metrics(font);
            const QString caption = item->text.section(u'\t', 0, 0);
            // Room for the caption after the gutter, and for a sub-menu's arrow.
            made.setWidth(std::max(made.width(), kThemedMenuTextIndent + metrics.horizontalAdvance(caption) + 24));
            made.setHeight(std::max({made.height(), metrics.height() + 6, 22}));
        }
    }
    return made;
}

int TThemedStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    const int base = QProxyStyle::pixelMetric(metric, option, widget);
    // Widgets other than owner-drawn menus keep every base metric.
    if (!ownerDrawnMenu(widget))
        return base;
    switch (metric) {
    // Themed items fill their whole rectangles. Without a frame of its own
    // around them a menu has no edge, and a sub-menu that opens over another
    // menu runs into that menu's items.
    case PM_MenuPanelWidth:
        return std::max(base, 1);
    // A sub-menu's frame lies on its parent's, never on the parent's items.
    case PM_SubMenuOverlap:
        return 0;
    default:
        return base;
    }
}

void UseThemedStyle()
{
    // Nothing is done without a QApplication, or when a TThemedStyle is already installed, so
    // repeated calls never stack proxies.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || qobject_cast<TThemedStyle*>(QApplication::style()))
        return;
    // QApplication takes ownership of the new style, and the proxy takes ownership of the Fusion
    // base.
    QApplication::setStyle(new TThemedStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
}
