/*
 * Applies theme values to the main form's widgets, each found by object name and skipped if
 * absent. The three filter labels are lifted for script default fonts, the tab strips get their
 * height, owner-draw flag and font, and the rollover labels get their themed bounds. Design
 * positions and font sizes are saved as dynamic properties on the first call and reused
 * afterwards, so later calls start from the design values.
 */
#include "ui/main/MainLooks.h"

#include "ui/look/ThemeValues.h"
#include "ui/look/ThemesApply.h"
#include "ui/main/Main.h"

#include <QLabel>
#include <QTabWidget>

namespace {

// Dynamic property names that hold a widget's design top and design font size.
const char* const kDesignTop = "DesignTop";
const char* const kDesignFontSize = "DesignFontSize";

void placeFilterLabels(TfMain& form, int32_t lift)
{
    for (const char* name : {"lFilenameWildcards", "lMinMaxFileDate", "lMinMaxFileSize"}) {
        auto* label = form.findChild<QWidget*>(QLatin1String(name));
        if (!label)
            continue;
        // Kept apart from the Tag: a label whose design Top is 0 would
        // otherwise look unset and drift by the lift at every call.
        if (!label->property(kDesignTop).isValid())
            label->setProperty(kDesignTop, label->y());
        // A zero lift leaves the label where it is, but its design Top is still recorded.
        if (lift != 0)
            label->move(label->x(), label->property(kDesignTop).toInt() - lift);
    }
}

void applyTabStrips(TfMain& form, const TThemeValues& theme)
{
    if (auto* main = form.findChild<QTabWidget*>(QStringLiteral("pcMain")))
        main->setProperty("TabHeight", theme.PcMainTabHeight & 0xFF);
    if (auto* config = form.findChild<QTabWidget*>(QStringLiteral("pcConfig")))
        config->setProperty("TabHeight", theme.PcSelectParamsTabHeight & 0xFF);
    // The scale for each tab control, passed to ThemeFont together with the theme's tab font.
    const struct {
        const char* name;
        float scale;
    } pages[] = {{"pcMain", 0.9F},   {"pcConfig", 0.9F},       {"pcCriteria", 0.9F},
                 {"pcParams", 1.0F}, {"pcParamsExpert", 1.0F}, {"pcFilters", 1.0F}};
    for (const auto& page : pages) {
        auto* pages = form.findChild<QTabWidget*>(QLatin1String(page.name));
        if (!pages)
            continue;
        pages->setProperty("OwnerDraw", theme.PcSelectParamsOwnerDraw);
        // The theme's size may be relative: always start from the design one.
        if (!pages->property(kDesignFontSize).isValid())
            pages->setProperty(kDesignFontSize, pages->font().pointSizeF());
        QFont font = pages->font();
        // The font is reset to its design size before ThemeFont, so scales never compound across
        // calls.
        font.setPointSizeF(pages->property(kDesignFontSize).toDouble());
        pages->setFont(font);
        ThemeFont(pages, theme.TabFont, 15, page.scale);
    }
}

void placeRollovers(TfMain& form, const TThemeValues& theme)
{
    const struct {
        const char* name;
        const TThemeBox& box;
        bool keepWidth; // follows the mode captions instead
    } labels[] = {
        {"lModeFileXRollover", theme.ModeFileXRollover, false},
        {"lModeMediaSimilarContentRollover", theme.ModeMediaSimilarContentRollover, true},
        {"lModeMediaNotSimilarContentRollover", theme.ModeMediaNotSimilarContentRollover, true},
        {"lImagesRollover", theme.ImagesRollover, false},
        {"lVideosRollover", theme.VideosRollover, false},
        {"lAudiosRollover", theme.AudiosRollover, false},
        {"lSensibilityRollover", theme.SensibilityRollover, false},
    };
    for (const auto& label : labels) {
        auto* control = form.findChild<QLabel*>(QLatin1String(label.name));
        if (!control)
            continue;
        // The width is taken before SetThemedBounds, so keepWidth labels can get it back
        // afterwards.
        const int width = control->width();
        SetThemedBounds(control, label.box);
        if (label.keepWidth)
            control->resize(width, control->height());
        // The box's colour is the hover highlight: shown only while the
        // mouse is over the label.
        control->setAutoFillBackground(false);
    }
}

} // namespace

// Example: Segoe Print gives 4, Comic Sans MS gives 2, and Arial or a different letter case gives
// 0.
int32_t ScriptFontLift(const QString& defaultFontName)
{
    if (defaultFontName == QLatin1String("Segoe Print"))
        return 4;
    if (defaultFontName == QLatin1String("Comic Sans MS") || defaultFontName == QLatin1String("Monotype Corsiva"))
        return 2;
    return 0;
}

void ApplyMainLooks(TfMain& form)
{
    const TThemeValues& theme = ThemeValues();
    // The lift is derived from the theme's default font name.
    placeFilterLabels(form, ScriptFontLift(theme.DefaultFont.Name));
    applyTabStrips(form, theme);
    placeRollovers(form, theme);
}
