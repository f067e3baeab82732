#pragma once

#include <QProxyStyle>

// The program's style over its base (Fusion): it draws the tabs of page
// controls that ask for themed tabs and the items of menus whose
// "OwnerDraw" is on, in the theme's fonts and colours (ThemedTabs.h,
// ThemedMenus.h); everything else, and those too once their flag is off,
// is the base style's.
class TThemedStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit TThemedStyle(QStyle* base);

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
};

// Makes the application's style a TThemedStyle over Fusion, unless it is
// one already.
void UseThemedStyle();
