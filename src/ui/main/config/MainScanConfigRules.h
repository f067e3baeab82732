#pragma once

#include "ui/look/ThemesParsers.h"
#include "ui/look/WindowShow.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// The rules that keep the configuration pages consistent, written as data
// over a view of the controls so that they run without a display. The main
// window gives the view of its own controls; the tests give a map.

// What the rules read and change of the controls, by control name.
class TConfigView {
public:
    virtual ~TConfigView() = default;
    // A check box checked, a toggle switch on, a kind button down.
    virtual bool Checked(const QString& name) const = 0;
    virtual bool Enabled(const QString& name) const = 0;
    virtual void SetEnabled(const QString& name, bool enabled) = 0;
    // The "Tag" of a control (the mode pictures hold the mode in it).
    virtual int32_t Tag(const QString& name) const = 0;
    // The tab of a page, on whichever page control holds it.
    virtual void SetTabVisible(const QString& page, bool visible) = 0;
    virtual QString CurrentPage(const QString& pageControl) const = 0;
    virtual void SetCurrentPage(const QString& pageControl, const QString& page) = 0;
    virtual int32_t SensibilityLevel() const = 0;
    virtual void SetSensibilityEnabled(bool enabled) = 0;
    // The picture of the identical-files page: 0 without, 1 with every file hashed.
    virtual void ShowFileXPicture(int32_t index) = 0;
};

// 0 identical files, 1 similar media, 2 media sorted by other criteria.
int32_t ScanModeOf(const TConfigView& view);
// The mode pictures, in mode order.
const std::array<QString, 3>& ModePictureNames();
// The mode a click on the mode page chooses: a mode's picture and its
// caption choose that mode. None when the sender is neither, or when its
// mode is the one shown already.
std::optional<int32_t> ChosenScanMode(const TConfigView& view, const QString& sender);

// How one line of the mode table decides, in one mode.
enum class TModeRule {
    Unchanged,
    On,
    Off,
    WhenChecked,          // the named box is checked
    WhenEnabledAndChecked, // the named box is enabled and checked
    WhenSliderAboveZero,  // the sensitivity is not at its top level
};

struct TModeCell {
    TModeRule Rule = TModeRule::Unchanged;
    const char* Source = nullptr;
};

enum class TModeTarget { TabVisible, Enabled, Slider, CriteriaPage };

struct TModeStep {
    TModeTarget Target;
    QStringList Controls;
    std::array<TModeCell, 3> ByMode;
};

// The lines of the mode table in the order the refresh walks them.
const std::vector<TModeStep>& ModeSteps();

// Labels whose wildcard hint is enabled when any of its boxes is.
struct TWildcardHintRule {
    const char* Label;
    QStringList Sources;
};
const std::vector<TWildcardHintRule>& WildcardHintRules();

// Everything of the refresh that lies in the controls' states: kinds,
// mode table, rotation boxes, picture, Start and wildcard hints. It only
// sets enabled states, tab visibility, the criteria page and the picture.
void RefreshScanConfigRules(TConfigView& view);

// A criterion or filter box and the controls that follow its checked state.
struct TRowRule {
    QString Box;
    QStringList Followers;
};
// Every criterion and filter box with a handler of its own, derived from the
// criteria and filter tables (CriteriaTable, PlainCriteria, FilterTable).
const std::vector<TRowRule>& RowRules();
const TRowRule* FindRowRule(const QString& box);
void ApplyRowRule(TConfigView& view, const TRowRule& rule);

// The text filters whose tolerance is offered only without wildcards.
struct TTextFilterRule {
    QString Edit;
    QStringList Followers; // label, tolerance edit, tolerance up-down
};
const std::vector<TTextFilterRule>& TextFilterRules();
const TTextFilterRule* FindTextFilterRule(const QString& edit);
void ApplyTextFilterRule(TConfigView& view, const TTextFilterRule& rule, const QString& text);

// The key filter of the position edits: control characters, digits,
// space, "," and "." pass; anything else becomes 0.
void FilterPositionKey(QChar& key);

enum class TEditKeyFilter { Decimal, Position };
struct TEditKeyFilterRule {
    const char* Edit;
    TEditKeyFilter Filter;
};
const std::vector<TEditKeyFilterRule>& EditKeyFilterRules();

// The first show of the criteria or filters page: the page of the first
// kind that is down, once per run and never in mode 0.
struct TFirstShow {
    bool Done = false;
    QString Page; // empty: the page stays
};
TFirstShow FirstShowPage(bool done, int32_t mode, const std::array<bool, 3>& kindsDown,
                         const std::array<QString, 3>& kindPages);

// The shortcuts of the configuration tab.
enum class TConfigKey { None, Profile, ProfilesDialog, SaveProfile, ClearCaches, StartOneThread, Start, ReloadTree,
                        FullScreen };
struct TConfigKeyRule {
    int32_t Key; // Qt::Key
    bool CtrlRequired;
    TConfigKey Action;
};
const std::vector<TConfigKeyRule>& ConfigKeyRules();

struct TConfigKeyCommand {
    TConfigKey Action = TConfigKey::None;
    int32_t Digit = -1; // the profile's place for TConfigKey::Profile
};
// The released key with the modifiers held; keypad digits count as digits.
TConfigKeyCommand ConfigKeyCommand(int32_t key, int32_t modifiers);

// The operations a command runs, in order.
enum class TConfigOperation {
    Beep,
    ApplyProfileAt,      // the command's digit
    ShowProfilesDialog,
    SaveCheckedProfile,
    ClearCacheDbLiteWhenReady,
    ClearCacheForceSimilarity,
    ExcludedFilesClearAll,
    StartWithOneThread,
    Start,
    ReloadFolderTree,
    ToggleFullScreen,
};
std::vector<TConfigOperation> ConfigKeyOperations(const TConfigKeyCommand& command, bool noSoundEffects,
                                                  bool clearCacheAllEnabled);

// The window's next look in the full-screen cycle.
enum class TWindowLook { Normal, Maximized, FullScreen, Minimized };
struct TFullScreenStep {
    TWindowShow Show = TWindowShow::Normal;
    bool RibbonFromSetting = false; // else hidden
};
TFullScreenStep NextFullScreenStep(TWindowLook look);

// n spaces then the caption, n being 30 divided by the width of a space.
QString StartCaption(int32_t spaceWidth, const QString& caption);
QString StartHint(const QString& hint);

// The hints of the filter properties page and of the media filter pages.
struct TWildcardHints {
    QString Properties;
    QString Media;
};
TWildcardHints WildcardHints(const QString& supported, const QString& escapeWord, const QString& escape);

// The tab font some languages need in place of the theme's.
std::optional<TThemeFont> LanguageTabFont(int32_t primaryLanguage, const TThemeFont& tabFont);
