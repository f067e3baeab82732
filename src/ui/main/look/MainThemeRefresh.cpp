#include "ui/main/look/MainThemeRefresh.h"

#include "settings/Settings.h"
#include "ui/look/DesktopPictures.h"
#include "ui/look/MenuOwnerDraw.h"
#include "ui/look/ThemeValues.h"
#include "ui/look/ThemedTabs.h"
#include "ui/look/ThemedTabsFit.h"
#include "ui/look/Themes.h"
#include "ui/look/TreeExView.h"
#include "ui/main/Main.h"
#include "ui/main/lifecycle/MainCreateHooks.h"
#include "ui/main/form/MainFormBinding.h"

#include <QAction>
#include <QComboBox>
#include <QSignalBlocker>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>

namespace {

const char* const kOwnerDraw = "OwnerDraw";
// Captions smaller than this are hard to read: a bar that needs less
// scrolls instead.
constexpr float kLeastCaptionScale = 0.75f;

struct TMainTheme : TMainOwned {
    TTheme Theme;

    TMainTheme()
    {
        InitThemeFonts(Theme);
        SetCurrentTheme(&Theme);
    }
    ~TMainTheme() override
    {
        if (CurrentTheme() == &Theme)
            SetCurrentTheme(nullptr);
        DoneThemeFonts(Theme);
    }
};

} // namespace

std::unique_ptr<TMainOwned> MakeMainTheme(TfMain&)
{
    return std::make_unique<TMainTheme>();
}

void ThemesInit(TfMain& form)
{
    auto* themes = form.findChild<QComboBox*>(QStringLiteral("cbThemes"));
    // Filling the list is no choice of the user's: the theme is loaded already.
    if (TTheme* theme = CurrentTheme(); theme && themes) {
        const QSignalBlocker quiet(themes);
        Init(*theme, themes, Settings.Theme.get());
    }
}

void ApplyThemeDrawing(TfMain& form, bool hasVclStyle, bool menuOwnerDraw)
{
    using V = TThemeValues;
    // How each page control's handler has its tabs drawn: caption and
    // picture offsets, the selected tab's colour and the pictures' list.
    static const struct {
        const char* name;
        const char* handler;
        TThemedTabLook look;
    } kPages[] = {
        {"pcMain", "pcMainDrawTab", {{6, 0}, {}, {6, 0}, {}, &V::ColorTabSelectedMainBack, &V::ilMainTabs}},
        {"pcConfig", "pcConfigDrawTab", {{}, {}, {}, {}, &V::ColorTabSelectedConfigBack, &V::ilMainTabs}},
        {"pcCriteria", "pcCriteriaDrawTab", {{}, {}, {}, {}, &V::ColorTabSelectedCriteriaBack, nullptr}},
        {"pcFilters", "pcFiltersDrawTab", {{}, {}, {}, {}, &V::ColorTabSelectedCriteriaBack, nullptr}},
        {"pcParams", "pcParamsDrawTab", {{}, {}, {}, {}, &V::ColorTabSelectedParamsBack, nullptr}},
        {"pcParamsExpert", "pcParamsExpertDrawTab", {{}, {}, {}, {}, &V::ColorTabSelectedParamsBack, nullptr}},
    };
    const char* drawTab = FormEventProperty(TFormEvent::DrawTab);
    for (const auto& page : kPages) {
        auto* pages = form.findChild<QTabWidget*>(QLatin1String(page.name));
        if (!pages)
            continue;
        SetThemedTabLook(pages, page.look);
        KeepThemedTabCaptionsWhole(pages, kLeastCaptionScale);
        if (hasVclStyle) {
            pages->setProperty(drawTab, QString());
            pages->setProperty(kOwnerDraw, false);
        } else {
            pages->setProperty(drawTab, QLatin1String(page.handler));
        }
        pages->tabBar()->update();
    }
    for (QMenu* menu : form.PopupMenus)
        if (menu)
            SetMenuOwnerDraw(menu, menuOwnerDraw);
}

void ApplyThemeAndTexts(TfMain& form, bool looksAndTexts)
{
    if (TTheme* theme = CurrentTheme()) {
        const auto* themes = form.findChild<QComboBox*>(QStringLiteral("cbThemes"));
        LoadTheme(*theme, themes ? themes->currentText() : theme->Name, &form);
        ApplyThemeDrawing(form, theme->HasVclStyle, ThemeValues().MenuOwnerDraw);
    } else {
        ApplyThemeDrawing(form, false, ThemeValues().MenuOwnerDraw);
    }
    FillEmptyThemePictures(ThemeValues(), &form);
    // The folder tree draws its captions in the theme's font.
    for (TTreeExView* tree : form.findChildren<TTreeExView*>())
        tree->ApplyTheme();
    if (!looksAndTexts)
        return;
    const TMainCreateHooks& hooks = MainCreateHooks();
    if (hooks.ApplyMainLooks)
        hooks.ApplyMainLooks(form);
    if (hooks.SetMainTexts)
        hooks.SetMainTexts(form);
}

// Reaching the mode page's background clears any highlight that a missed
// mouse-leave of a rollover label left behind.
void TfMain::imFondMouseEnter(QObject*)
{
    for (const char* name : {"lModeFileXRollover", "lModeMediaSimilarContentRollover",
                             "lModeMediaNotSimilarContentRollover", "lImagesRollover", "lVideosRollover",
                             "lAudiosRollover", "lSensibilityRollover"})
        if (auto* label = findChild<QLabel*>(QLatin1String(name))) {
            label->setAutoFillBackground(false);
            label->update();
        }
}
