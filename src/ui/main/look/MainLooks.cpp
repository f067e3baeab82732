#include "ui/main/look/MainLooks.h"

#include "foundation/Logs.h"
#include "sysinfo/SysinfoProduct.h"
#include "ui/look/ThemeValues.h"
#include "ui/look/ThemesApply.h"
#include "ui/main/Main.h"
#include "ui/main/form/Main2ControlLists.h"
#include "ui/main/lifecycle/MainProgramPlaces.h"
#include "ui/main/scans/MainScanStartScans.h"
#include "ui/main/config/MainSensibilitySlider.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>

namespace {

const char* const kDesignTop = "DesignTop";
const char* const kDesignFont = "DesignFont";

QWidget* widgetOf(const TfMain& form, const char* name)
{
    return form.findChild<QWidget*>(QLatin1String(name));
}

// A theme's size may be relative to the control's: every call starts from
// the font the control had before the first one.
void themeFont(QWidget* control, const TThemeFont& spec, int32_t parts, float scale = 1.0F)
{
    if (!control)
        return;
    if (!control->property(kDesignFont).isValid()) {
        // Kept whole: a font that still inherits would take at the next call
        // what the themed parents gave meanwhile.
        QFont design = control->font();
        design.setResolveMask(QFont::AllPropertiesResolved);
        control->setProperty(kDesignFont, design);
    }
    control->setFont(control->property(kDesignFont).value<QFont>());
    ThemeFont(control, spec, parts, scale);
}

void themeFonts(const TfMain& form, std::initializer_list<const char*> names, const TThemeFont& spec,
                int32_t parts = tfAll, float scale = 1.0F)
{
    for (const char* name : names)
        themeFont(widgetOf(form, name), spec, parts, scale);
}

void setBackColour(QWidget* control, TColor colour)
{
    if (!control)
        return;
    QPalette palette = control->palette();
    palette.setColor(QPalette::Window, ToQColor(colour));
    control->setPalette(palette);
    control->setAutoFillBackground(true);
}

void setBackColours(const TfMain& form, std::initializer_list<const char*> names, TColor colour)
{
    for (const char* name : names)
        setBackColour(widgetOf(form, name), colour);
}

void setFontColour(QWidget* control, TColor colour)
{
    if (!control)
        return;
    QPalette palette = control->palette();
    palette.setColor(QPalette::WindowText, ToQColor(colour));
    control->setPalette(palette);
}

void setFontColours(const TfMain& form, std::initializer_list<const char*> names, TColor colour)
{
    for (const char* name : names)
        setFontColour(widgetOf(form, name), colour);
}

// Swallows the tooltips of the form's controls while the form's ShowHint is
// off. One per form, made at the first looks.
class THintGate : public QObject {
public:
    explicit THintGate(TfMain& form) : QObject(&form), m_form(form)
    {
        setObjectName(QStringLiteral("HintGate"));
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip || m_form.property("ShowHint").toBool())
            return false;
        const auto* widget = qobject_cast<const QWidget*>(watched);
        return widget && widget->window() == &m_form;
    }

private:
    TfMain& m_form;
};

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
        themeFont(pages, theme.TabFont, tfAll, page.scale);
        // A visual style's sheet fixes the strip's font when it polishes it:
        // the strip is given the tab font itself.
        pages->tabBar()->setFont(pages->font());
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
        const int width = control->width();
        SetThemedBounds(control, label.box);
        if (label.keepWidth)
            control->resize(width, control->height());
        // The box's colour is the hover highlight: shown only while the
        // mouse is over the label.
        control->setAutoFillBackground(false);
    }
}

void applyDefaultFont(TfMain& form, const TThemeValues& theme)
{
    themeFonts(form,
               {"tsParamsGeneral", "tsParamsSearch", "tsParamsAdvanced", "tsParamsClouds", "tsParamsExpert",
                "tsParamsExpert0", "tsParamsExpert1", "tsParamsExpert2", "tsParamsExpert3", "tsParamsExpert4",
                "pFilters", "pParams", "pScanConfigRight", "pAbout"},
               theme.DefaultFont);
    themeFonts(form, {"sbHelp", "lScanResultLeft"}, theme.DefaultFont, tfAll & ~tfSize);
    // The other titles take the results title's whole font, colour included.
    const QWidget* title = widgetOf(form, "lScanResultLeft");
    if (!title)
        return;
    for (const char* name : {"lParamsLeft", "lAboutLeft", "lHelpLeft"})
        if (QWidget* other = widgetOf(form, name)) {
            other->setFont(title->font());
            setFontColour(other, FromQColor(title->palette().color(QPalette::WindowText)));
        }
}

void applyStatistics(TfMain& form, const TThemeValues& theme)
{
    themeFonts(form,
               {"lNumFiles2ScanValueRef", "lNumGroupsFilesValueRef", "lNumFilesDuplValueRef",
                "lVolumeFilesDuplValueRef", "lVolumeRecovValueRef", "lDurationFilesValueRef",
                "lNumFolders2ScanValueRef", "lNumGroupsFoldersValueRef", "lNumFoldersDuplValueRef",
                "lVolumeFoldersDuplValueRef", "lDurationFoldersValueRef"},
               theme.StatsValuesFont);
    const std::initializer_list<const char*> descriptions = {
        "lNumFiles2ScanRef",   "lNumGroupsFilesRef",   "lNumFilesDuplRef",   "lVolumeFilesDuplRef",
        "lVolumeRecovRef",     "lDurationFilesRef",    "lNumFolders2ScanRef", "lNumGroupsFoldersRef",
        "lNumFoldersDuplRef",  "lVolumeFoldersDuplRef", "lDurationFoldersRef"};
    themeFonts(form, descriptions, theme.StatsDescFont);
    setFontColour(widgetOf(form, "lProgressRef"), theme.ColorProgressBarFont);
    setBackColour(widgetOf(form, "pProgressRef"), theme.ColorProgressBarBack);
    // The descriptions are see-through: the colour is theirs, yet the sheet's
    // picture shows behind them.
    for (const char* name : descriptions)
        if (QWidget* description = widgetOf(form, name)) {
            QPalette palette = description->palette();
            palette.setColor(QPalette::Window, ToQColor(theme.ColorStatsBack));
            description->setPalette(palette);
            description->setAutoFillBackground(false);
        }
}

// A page's logo picture that the theme leaves empty shows the program's
// name and version in the theme's font.
void showLogoText(TfMain& form, const TThemeValues& theme)
{
    for (const char* name : {"imScanResultLeft", "imParamsLeft", "imAboutLeft", "imHelpLeft"}) {
        auto* logo = form.findChild<QLabel*>(QLatin1String(name));
        if (!logo || !logo->pixmap().isNull())
            continue;
        themeFont(logo, theme.DefaultFont, tfAll);
        QFont font = logo->font();
        font.setBold(true);
        font.setPointSizeF(font.pointSizeF() * 1.3);
        logo->setFont(font);
        logo->setAlignment(Qt::AlignCenter);
        logo->setWordWrap(true);
        logo->setText(GetProductText(2, false, QStringLiteral("\n"), 0, false));
    }
    setFontColours(form, {"imScanResultLeft", "imParamsLeft", "imAboutLeft", "imHelpLeft"}, theme.ColorTitle2Font);
}

void applyTitlesAndBanner(TfMain& form, const TThemeValues& theme)
{
    showLogoText(form, theme);
    setFontColours(form, {"lScanResultLeft", "lParamsLeft", "lAboutLeft", "lHelpLeft"}, theme.ColorTitle2Font);
    setBackColours(form, {"pSelectDirs", "sSelectDirs"}, theme.ColorSelectDirs);
    setBackColour(widgetOf(form, "pJobRunningRef"), theme.ColorMsgBoxTopBack);
    setBackColour(widgetOf(form, "pJobRunningRightRef"), theme.ColorMsgBoxBottomBack);
    setFontColour(widgetOf(form, "lJobRunningRef"), theme.ColorMsgBoxBottomFont);
}

void applyFolderSelection(TfMain& form, const TThemeValues& theme)
{
    setBackColour(widgetOf(form, "sbDirs"), theme.ColorTreeExCaptionBack);
    // The files grid keeps the theme's height below the tree, which takes
    // the rest of the splitter, now and as the window grows.
    if (auto* splitter = form.findChild<QSplitter*>(QStringLiteral("sSelectDirs")); splitter && splitter->count() == 2) {
        splitter->setStretchFactor(0, 1);
        splitter->setStretchFactor(1, 0);
        const QList<int> sizes = splitter->sizes();
        const int height = qMax(theme.SgFilesHeight, 0);
        splitter->setSizes({qMax(sizes[0] + sizes[1] - height, 1), height});
        splitter->setProperty("Beveled", theme.SelectDirsBeveled);
    }
}

void applyWindowIcon(TfMain& form)
{
    // A missing or unreadable icon leaves the one the window has.
    try {
        const auto& misc1 = MainProgramPlaces().Misc1Dir;
        if (!misc1)
            return;
        const QIcon icon(misc1() + QStringLiteral("/Icons/IconForm.ico"));
        if (!icon.availableSizes().isEmpty())
            form.setWindowIcon(icon);
    } catch (...) {
        LogCaughtException(QStringLiteral("MainLooks"), __LINE__, QStringLiteral("applyWindowIcon"),
                           QStringLiteral("Icon not loaded"));
    }
}

void applyPanelColours(TfMain& form, const TThemeValues& theme)
{
    setBackColour(&form, theme.ColorMainBack);
    setBackColour(widgetOf(form, "pRibbon"), theme.ColorRibbonBack);
    setBackColour(widgetOf(form, "pLeftRef"), theme.ColorPanelResultLeftBack);
    setBackColours(form, {"pScanConfigLeft", "pMode"}, theme.ColorPanelMainLeftBack);
    setBackColours(form, {"pScanEmptyLeft", "pParamsLeft", "pAboutLeft", "pHelpLeft"}, theme.ColorPanelLeftBack);
    setBackColours(form,
                   {"pParams",        "pAbout",         "pAboutZtv",      "pScanResultRight", "pHelp",
                    "pParamsGeneral", "pParamsClouds",  "pParamsSearch",  "pParamsAdvanced",  "pParamsExpert0",
                    "pParamsExpert1", "pParamsExpert2", "pParamsExpert3", "pParamsExpert4",   "pFilters",
                    "pProperties1",   "pFileX",         "sbCritImage",    "sbCritVideo",      "sbCritAudio",
                    "sbFiltImage",    "sbFiltVideo",    "sbFiltAudio",    "pCriteria2Filter"},
                   theme.ColorPanelRightBack);
}

void applyHints(TfMain& form)
{
    if (!form.findChild<QObject*>(QStringLiteral("HintGate"), Qt::FindDirectChildrenOnly))
        new THintGate(form);
    form.setProperty("ShowHint", form.IsShowHintChecked());
}

// Draws the Start button from the theme's pictures of its four states, with
// the caption over them; the standard face while the theme has none.
class TStartButtonFace : public QObject {
public:
    explicit TStartButtonFace(QAbstractButton& button) : QObject(&button)
    {
        setObjectName(QStringLiteral("StartFace"));
        button.setAttribute(Qt::WA_Hover);
        button.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        auto* button = static_cast<QAbstractButton*>(watched);
        const TThemeImageList& pictures = ThemeValues().ilStart;
        const int32_t state = !button->isEnabled() ? 0 : button->isDown() ? 3 : button->underMouse() ? 1 : 2;
        if (!pictures.IsValidIndex(state))
            return false;
        QPainter painter(button);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        pictures.Draw(painter, button->rect(), state);
        painter.setFont(button->font());
        painter.setPen(button->palette().color(QPalette::ButtonText));
        painter.drawText(button->rect(), Qt::AlignCenter, button->text());
        return true;
    }
};

} // namespace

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
    placeFilterLabels(form, ScriptFontLift(theme.DefaultFont.Name));
    themeFonts(form, {"lModeFileX", "lModeMediaSimilarContent", "lModeMediaNotSimilarContent"}, theme.TabConfigFont);
    applyTabStrips(form, theme);
    themeFonts(form, {"lImages", "lVideos", "lAudios"}, theme.GroupPoolFont);
    themeFonts(form,
               {"tsCritProperties", "tsCritFileX", "tsCritImage", "tsCritVideo", "tsCritAudio", "tsFiltProperties",
                "tsFiltImage", "tsFiltVideo", "tsFiltAudio"},
               theme.CriteriaFiltersFont);
    applyDefaultFont(form, theme);
    themeFont(widgetOf(form, "bStart"), theme.StartFont, tfAll, 0.9F);
    themeFont(widgetOf(form, "lSensibility"), theme.SensibilityFont, tfAll);
    themeFonts(form, {"lSensibilityMax", "lSensibilityNormal", "lSensibilityMin"}, theme.SensibilityLevelsFont);
    if (form.SensibilitySlider)
        form.SensibilitySlider->SetSensibilitySliderColors(theme.ColorSensibilityCursor, theme.ColorSensibilityVert,
                                                           theme.ColorSensibilityDisabled);
    applyStatistics(form, theme);
    applyTitlesAndBanner(form, theme);
    placeRollovers(form, theme);
    applyFolderSelection(form, theme);
    form.SetScanMode(form.GetScanMode());
    form.SetStartButtonTexts();
    // The lists the owner drawing takes its pictures from.
    if (auto* start = form.findChild<QAbstractButton*>(QStringLiteral("bStart")))
        if (!start->findChild<QObject*>(QStringLiteral("StartFace"), Qt::FindDirectChildrenOnly))
            new TStartButtonFace(*start);
    for (const char* name : {"pcMain", "pcConfig"})
        if (QWidget* pages = widgetOf(form, name))
            pages->setProperty("Images", QStringLiteral("ilMainTabs"));
    if (QWidget* stats = widgetOf(form, "pcStatsRef"))
        stats->setProperty("Images", QStringLiteral("ilStatsTabs"));
    setBackColour(widgetOf(form, "sbStatsHistoRef"), theme.ColorStatsHistoBack);
    setFontColours(form, {"lHistoTitleRef", "lHistoExtRef"}, theme.ColorStatsHistoFont);
    setFontColour(widgetOf(form, "lHistoValRef"), AdjustColorHsl(theme.ColorStatsHistoFont, -0.05F, 0, -0.04F));
    applyWindowIcon(form);
    applyPanelColours(form, theme);
    applyHints(form);
    if (TMainScans* scans = form.Scans())
        scans->List().RefreshStatisticsPanels();
    if (form.CtrlLists)
        form.CtrlLists->SetSeparatorLinesColour(theme.ColorCriteriaLines);
    form.ApplyLanguageTabFont();
    RemeasureTabs(form);
}

void RemeasureTabs(TfMain& form)
{
    for (const char* name : {"pcMain", "pcConfig", "pcCriteria", "pcParams", "pcParamsExpert", "pcFilters"}) {
        auto* pages = form.findChild<QTabWidget*>(QLatin1String(name));
        if (!pages)
            continue;
        QTabBar* strip = pages->tabBar();
        for (int i = 0; i < strip->count(); ++i) {
            const QString caption = strip->tabText(i);
            strip->setTabText(i, QString());
            strip->setTabText(i, caption);
        }
    }
}
