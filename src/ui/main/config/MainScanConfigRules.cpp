/*
 * Widget-free rules of the scan configuration page, acting through a TConfigView that is read and
 * changed by control name. The scan mode is taken from the mode pictures' tags. A per-mode step
 * table enables, shows or hides controls, row rules tie each criterion or filter box to the
 * controls it enables, and text-filter rules turn a tolerance off for wildcard patterns. The
 * shortcut tables, the full-screen cycle and the start and hint texts are also built here. The
 * tables are function-local statics built on the first call and returned by reference, so the
 * pointers returned by the Find functions stay valid for the life of the program.
 */
#include "ui/main/config/MainScanConfigRules.h"

#include "foundation/StringtoolsWildcard.h"
#include "ui/main/form/MainFormFamilies.h"

#include <Qt>

namespace {

QStringList names(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* name : list)
        out << QLatin1String(name);
    return out;
}

// A criterion's box and what follows it: its caption, its tolerance and the
// tolerance's units.
TRowRule criterionRule(const TToleranceRow& row)
{
    // The followers are the caption, the tolerance edit, the up-down only when the row says it
    // follows the box, and then whichever unit list and unit label are named. Empty names are
    // dropped, so SetEnabled is never given an empty name.
    const TToleranceNames names = CriterionNames(row);
    QStringList followers{names.Label, names.Edit};
    if (row.UpDownFollowsBox)
        followers << names.UpDown;
    for (const QString& name : {names.UnitList, names.UnitLabel})
        if (!name.isEmpty())
            followers << name;
    return {names.CheckBox, followers};
}

// A filter's box and what follows it: its value's controls, its caption
// (a list filter is its list alone; a size filter has the "x" between its
// edits too) and its tolerance.
TRowRule filterRule(const QString& kind, const TFilterRow& row)
{
    // The value controls that are named (edit, second edit, list, picker) come first. A list
    // filter then stops there, while a size filter also gets "<label>X", the "x" between its two
    // edits.
    const TFilterNames names = FilterNames(kind, row);
    QStringList followers;
    for (const QString& name : {names.Edit, names.Edit2, names.List, names.Picker})
        if (!name.isEmpty())
            followers << name;
    if (row.Value != TFilterValue::List)
        followers << names.Label;
    if (row.Value == TFilterValue::SizeEdits)
        followers << names.Label + QLatin1Char('X');
    if (row.HasTolerance) {
        const TToleranceNames tolerance = FilterToleranceNames(kind, row.Tolerance);
        followers << tolerance.Edit << tolerance.UpDown;
        for (const QString& name : {tolerance.UnitList, tolerance.UnitLabel})
            if (!name.isEmpty())
                followers << name;
    }
    return {names.CheckBox, followers};
}

// A cell holding Unchanged is skipped by RefreshScanConfigRules, which keeps the control's state
// as it stands.
constexpr TModeCell on{TModeRule::On};
constexpr TModeCell off{TModeRule::Off};
constexpr TModeCell same{TModeRule::Unchanged};

// The view is read when decide is called, so a cell that reads a control sees any state set
// earlier in the same pass.
bool decide(const TConfigView& view, const TModeCell& cell, bool current)
{
    switch (cell.Rule) {
    case TModeRule::On:
        return true;
    case TModeRule::Off:
        return false;
    case TModeRule::WhenChecked:
        return view.Checked(QLatin1String(cell.Source));
    case TModeRule::WhenEnabledAndChecked:
        // The source must be both enabled and checked, so a checked box that an earlier step
        // disabled counts as off.
        return view.Enabled(QLatin1String(cell.Source)) && view.Checked(QLatin1String(cell.Source));
    case TModeRule::WhenSliderAboveZero:
        return view.SensibilityLevel() != 0;
    case TModeRule::Unchanged:
        break;
    }
    return current;
}

} // namespace

// Indexed by mode 0, 1 and 2. The static keeps the returned reference valid.
const std::array<QString, 3>& ModePictureNames()
{
    static const std::array<QString, 3> pictures = {QStringLiteral("imModeFileX"),
                                                    QStringLiteral("imModeMediaSimilairContent"),
                                                    QStringLiteral("imModeMediaNotSimilairContent")};
    return pictures;
}

// The first picture tagged 1 wins. When neither of the first two is tagged, the mode is 2, even
// when no picture is tagged at all.
int32_t ScanModeOf(const TConfigView& view)
{
    if (view.Tag(ModePictureNames()[0]) == 1)
        return 0;
    if (view.Tag(ModePictureNames()[1]) == 1)
        return 1;
    return 2;
}

// Either the picture or the caption of a mode selects it, but only when it differs from the
// current mode. For example, clicking lModeMediaSimilarContent in mode 0 gives 1; clicking it
// again in mode 1, or clicking an unknown sender, gives nothing.
std::optional<int32_t> ChosenScanMode(const TConfigView& view, const QString& sender)
{
    static const std::array<QString, 3> captions = {QStringLiteral("lModeFileX"),
                                                    QStringLiteral("lModeMediaSimilarContent"),
                                                    QStringLiteral("lModeMediaNotSimilarContent")};
    for (int32_t mode = 0; mode < 3; ++mode) {
        if (sender != ModePictureNames()[size_t(mode)] && sender != captions[size_t(mode)])
            continue;
        if (ScanModeOf(view) == mode)
            return std::nullopt;
        return mode;
    }
    return std::nullopt;
}

const std::vector<TModeStep>& ModeSteps()
{
    // Each row holds a target, its controls and one cell each for modes 0, 1 and 2. Rows run top
    // to bottom, so in mode 0 the fourth row's WhenEnabledAndChecked on cbCritFileSize sees the
    // enabled state that the third row has just decided from cbCritAllFilesCRC.
    static const std::vector<TModeStep> steps = {
        {TModeTarget::TabVisible, names({"tsCritFileX"}), {on, off, off}},
        {TModeTarget::TabVisible,
         names({"tsCritImage", "tsCritVideo", "tsCritAudio", "tsFiltImage", "tsFiltVideo", "tsFiltAudio"}),
         {off, on, on}},
        {TModeTarget::Enabled,
         names({"cbCritFileSize"}),
         {TModeCell{TModeRule::WhenChecked, "cbCritAllFilesCRC"}, TModeCell{TModeRule::WhenSliderAboveZero}, on}},
        {TModeTarget::Enabled,
         names({"lFileSize", "eCritFileSize", "udCritFileSize", "cmbCritFileSize"}),
         {TModeCell{TModeRule::WhenEnabledAndChecked, "cbCritFileSize"}, same, same}},
        // In mode 0 the criteria page leaves a hidden media page.
        {TModeTarget::CriteriaPage, names({"pcCriteria"}), {on, same, same}},
        {TModeTarget::Slider, {}, {off, on, off}},
        {TModeTarget::Enabled, names({"lSensibility", "lSensibilityMax", "lSensibilityNormal", "lSensibilityMin"}),
         {off, on, off}},
        {TModeTarget::Enabled,
         names({"cbFiltDisplayGroupsWith1Item"}),
         {TModeCell{TModeRule::WhenChecked, "cbCritAllFilesCRC"}, off, on}},
        // Rotations, symmetries and negatives are compared by content only.
        {TModeTarget::Enabled, names({"cbCritImageRot", "cbCritImageSym", "cbCritImageNegative"}), {off, on, off}},
    };
    return steps;
}

// A hint label is enabled when any of its source boxes is checked.
const std::vector<TWildcardHintRule>& WildcardHintRules()
{
    static const std::vector<TWildcardHintRule> rules = {
        {"lFiltPropertiesWildcards", names({"tsFilenameWildcards", "tsPathWildcards"})},
        {"lFiltImageWildcards", names({"cbFiltImageMetadataDeviceName"})},
        {"lFiltVideoWildcards", names({"cbFiltVideoMetadataDeviceName"})},
        {"lFiltAudioWildcards",
         names({"cbFiltAudioMetadataTitle", "cbFiltAudioMetadataAlbum", "cbFiltAudioMetadataArtist",
                "cbFiltAudioMetadataGenre", "cbFiltAudioMetadataComment"})},
    };
    return rules;
}

void RefreshScanConfigRules(TConfigView& view)
{
    const int32_t mode = ScanModeOf(view);
    // A page control moves off a tab as it hides it: the page the user
    // stood on is the one seen before the tabs change.
    const QString criteriaPage = view.CurrentPage(QStringLiteral("pcCriteria"));
    // Each kind's box copies the enabled state of its caption, so in mode 0 both are disabled.
    const char* const kinds[][2] = {{"lImages", "sbImages"}, {"lVideos", "sbVideos"}, {"lAudios", "sbAudios"}};
    for (const auto& kind : kinds) {
        view.SetEnabled(QLatin1String(kind[0]), mode != 0);
        view.SetEnabled(QLatin1String(kind[1]), view.Enabled(QLatin1String(kind[0])));
    }

    for (const TModeStep& step : ModeSteps()) {
        // The mode from ScanModeOf is always 0, 1 or 2, so it indexes ByMode directly.
        const TModeCell& cell = step.ByMode[size_t(mode)];
        if (cell.Rule == TModeRule::Unchanged)
            continue;
        switch (step.Target) {
        case TModeTarget::TabVisible:
            for (const QString& page : step.Controls)
                view.SetTabVisible(page, decide(view, cell, true));
            break;
        case TModeTarget::Enabled: {
            // Every control of a line takes the state decided before any of them changes.
            const bool enabled = decide(view, cell, true);
            for (const QString& control : step.Controls)
                view.SetEnabled(control, enabled);
            break;
        }
        case TModeTarget::Slider:
            view.SetSensibilityEnabled(decide(view, cell, true));
            break;
        case TModeTarget::CriteriaPage: {
            // Only mode 0 has a cell here. If the saved page was a media page, the criteria move
            // to the properties page; the properties and file-X pages are kept.
            if (criteriaPage != QLatin1String("tsCritProperties") && criteriaPage != QLatin1String("tsCritFileX"))
                view.SetCurrentPage(step.Controls.first(), QStringLiteral("tsCritProperties"));
            break;
        }
        }
    }

    // The file-X picture shows index 1 while cbCritAllFilesCRC is checked and 0 otherwise.
    view.ShowFileXPicture(view.Checked(QStringLiteral("cbCritAllFilesCRC")) ? 1 : 0);
    // In mode 0 Start is always enabled. In the other modes at least one kind box must be checked.
    view.SetEnabled(QStringLiteral("bStart"), mode == 0 || view.Checked(QStringLiteral("sbImages"))
                                                  || view.Checked(QStringLiteral("sbVideos"))
                                                  || view.Checked(QStringLiteral("sbAudios")));
    // The wildcard labels are decided last, after every step of the mode table has run.
    for (const TWildcardHintRule& rule : WildcardHintRules()) {
        bool any = false;
        for (const QString& source : rule.Sources)
            any = any || view.Checked(source);
        view.SetEnabled(QLatin1String(rule.Label), any);
    }
}

// Built once, in this order: for each criteria page, its tolerance rows and then its plain
// criteria with no followers; after that, the filter rows of Image, Video and Audio.
const std::vector<TRowRule>& RowRules()
{
    static const std::vector<TRowRule> rules = [] {
        std::vector<TRowRule> out;
        for (const TCriteriaPage page :
             {TCriteriaPage::Properties, TCriteriaPage::Image, TCriteriaPage::Video, TCriteriaPage::Audio}) {
            // The plain criterion named by kSharedClickCriterion is given no row of its own below.
            for (const TToleranceRow& row : CriteriaTable(page))
                out.push_back(criterionRule(row));
            // A criterion without a tolerance has nothing that follows it.
            for (const QString& box : PlainCriteria(page))
                if (box != QLatin1String(kSharedClickCriterion))
                    out.push_back({box, {}});
        }
        // Filter rows come after all criteria, in the order Image, Video, Audio.
        for (const QString& kind : {QStringLiteral("Image"), QStringLiteral("Video"), QStringLiteral("Audio")})
            for (const TFilterRow& row : FilterTable(kind))
                out.push_back(filterRule(kind, row));
        return out;
    }();
    return rules;
}

// A linear search in which the first matching rule wins. A box without a rule gives null.
const TRowRule* FindRowRule(const QString& box)
{
    for (const TRowRule& rule : RowRules())
        if (box == rule.Box)
            return &rule;
    return nullptr;
}

// The followers are enabled exactly when the box is checked; the state depends on the box alone.
void ApplyRowRule(TConfigView& view, const TRowRule& rule)
{
    const bool checked = view.Checked(rule.Box);
    for (const QString& follower : rule.Followers)
        view.SetEnabled(follower, checked);
}

const std::vector<TTextFilterRule>& TextFilterRules()
{
    // Only filter rows whose tolerance is textual get a rule. The followers are the row's label,
    // the tolerance edit and the up-down.
    static const std::vector<TTextFilterRule> rules = [] {
        std::vector<TTextFilterRule> out;
        for (const QString& kind : {QStringLiteral("Audio"), QStringLiteral("Image"), QStringLiteral("Video")})
            for (const TFilterRow& row : FilterTable(kind))
                if (row.HasTolerance && row.Tolerance.Text) {
                    const TFilterNames names = FilterNames(kind, row);
                    const TToleranceNames tolerance = FilterToleranceNames(kind, row.Tolerance);
                    out.push_back({names.Edit, {names.Label, tolerance.Edit, tolerance.UpDown}});
                }
        return out;
    }();
    return rules;
}

const TTextFilterRule* FindTextFilterRule(const QString& edit)
{
    for (const TTextFilterRule& rule : TextFilterRules())
        if (edit == rule.Edit)
            return &rule;
    return nullptr;
}

// Text that HasWildcards flags disables the followers; plain text enables them.
void ApplyTextFilterRule(TConfigView& view, const TTextFilterRule& rule, const QString& text)
{
    // A pattern has no distance to tolerate: the tolerance is for plain texts.
    const bool plain = !HasWildcards(text, 0);
    for (const QString& follower : rule.Followers)
        view.SetEnabled(follower, plain);
}

// Control characters below 32, such as backspace, pass through, as do digits, space, comma and
// period. Any other key is nulled, and the edit's key filter swallows it.
void FilterPositionKey(QChar& key)
{
    const char16_t c = key.unicode();
    if (c < 32 || (c >= u'0' && c <= u'9') || c == u' ' || c == u',' || c == u'.')
        return;
    key = QChar(0);
}

// The proportion and frame-rate edits take decimal keys; the two GPS edits take position keys.
const std::vector<TEditKeyFilterRule>& EditKeyFilterRules()
{
    static const std::vector<TEditKeyFilterRule> rules = {
        {"eFiltImageProportion", TEditKeyFilter::Decimal},
        {"eFiltVideoProportion", TEditKeyFilter::Decimal},
        {"eFiltVideoFPS", TEditKeyFilter::Decimal},
        {"eFiltImageMetadataGPS", TEditKeyFilter::Position},
        {"eFiltVideoMetadataGPS", TEditKeyFilter::Position},
    };
    return rules;
}

// A page is chosen at most once.
TFirstShow FirstShowPage(bool done, int32_t mode, const std::array<bool, 3>& kindsDown,
                         const std::array<QString, 3>& kindPages)
{
    TFirstShow show;
    show.Done = done;
    // In mode 0 the flag stays unset, so the choice waits for a mode with media pages.
    if (done || mode == 0)
        return show;
    // Marked done even when no kind is down; the page is then empty and nothing is switched. For
    // example, kinds {false, true, true} choose the video page.
    show.Done = true;
    for (size_t i = 0; i < kindsDown.size(); ++i)
        if (kindsDown[i]) {
            show.Page = kindPages[i];
            break;
        }
    return show;
}

const std::vector<TConfigKeyRule>& ConfigKeyRules()
{
    // Ctrl is checked only for being present, so Ctrl+Shift+3 still applies profile 3. The F keys
    // match with any modifiers.
    static const std::vector<TConfigKeyRule> rules = [] {
        std::vector<TConfigKeyRule> out;
        // Qt's Key_0 to Key_9 are consecutive codes, so Key_0 + digit gives each digit's key.
        for (int32_t digit = 0; digit <= 9; ++digit)
            out.push_back({Qt::Key_0 + digit, true, TConfigKey::Profile});
        out.push_back({Qt::Key_P, true, TConfigKey::ProfilesDialog});
        out.push_back({Qt::Key_U, true, TConfigKey::SaveProfile});
        out.push_back({Qt::Key_Delete, true, TConfigKey::ClearCaches});
        out.push_back({Qt::Key_F3, false, TConfigKey::StartOneThread});
        out.push_back({Qt::Key_F4, false, TConfigKey::Start});
        out.push_back({Qt::Key_F5, false, TConfigKey::ReloadTree});
        out.push_back({Qt::Key_F11, false, TConfigKey::FullScreen});
        return out;
    }();
    return rules;
}

// The first matching rule wins.
TConfigKeyCommand ConfigKeyCommand(int32_t key, int32_t modifiers)
{
    const bool ctrl = (modifiers & Qt::ControlModifier) != 0;
    for (const TConfigKeyRule& rule : ConfigKeyRules()) {
        if (rule.Key != key || (rule.CtrlRequired && !ctrl))
            continue;
        // Digit stays -1 except for a profile key, where it is the key minus Key_0; for example
        // Ctrl+3 gives 3.
        TConfigKeyCommand command{rule.Action, -1};
        if (rule.Action == TConfigKey::Profile)
            command.Digit = key - Qt::Key_0;
        return command;
    }
    return {};
}

// The beep comes first, before a save or a clearing, unless sound effects are off. Clearing caches
// runs three operations in a fixed order.
std::vector<TConfigOperation> ConfigKeyOperations(const TConfigKeyCommand& command, bool noSoundEffects,
                                                  bool clearCacheAllEnabled)
{
    using O = TConfigOperation;
    switch (command.Action) {
    case TConfigKey::None:
        return {};
    case TConfigKey::Profile:
        return {O::ApplyProfileAt};
    case TConfigKey::ProfilesDialog:
        return {O::ShowProfilesDialog};
    case TConfigKey::SaveProfile:
        if (noSoundEffects)
            return {O::SaveCheckedProfile};
        return {O::Beep, O::SaveCheckedProfile};
    case TConfigKey::ClearCaches: {
        // The clear-all button is disabled while a scan runs: then nothing,
        // not even the beep.
        if (!clearCacheAllEnabled)
            return {};
        std::vector<O> ops;
        if (!noSoundEffects)
            ops.push_back(O::Beep);
        ops.insert(ops.end(), {O::ClearCacheDbLiteWhenReady, O::ClearCacheForceSimilarity, O::ExcludedFilesClearAll});
        return ops;
    }
    case TConfigKey::StartOneThread:
        return {O::StartWithOneThread};
    case TConfigKey::Start:
        return {O::Start};
    case TConfigKey::ReloadTree:
        return {O::ReloadFolderTree};
    case TConfigKey::FullScreen:
        return {O::ToggleFullScreen};
    }
    return {};
}

// Normal goes to maximized and maximized goes to full screen. Full screen and minimized keep the
// step's default Show and let the ribbon follow its setting again.
TFullScreenStep NextFullScreenStep(TWindowLook look)
{
    TFullScreenStep step;
    switch (look) {
    case TWindowLook::Normal:
        // The two larger looks are for the files: both give up the ribbon,
        // which comes back with the normal window.
        step.Show = TWindowShow::Maximized;
        return step;
    case TWindowLook::Maximized:
        step.Show = TWindowShow::FullScreen;
        return step;
    case TWindowLook::FullScreen:
    case TWindowLook::Minimized:
        break;
    }
    // Only the full-screen and minimized cases reach this line.
    step.RibbonFromSetting = true;
    return step;
}

// Integer division: a 4-pixel space gives 7 spaces of padding, and a space wider than 30 pixels
// gives none.
QString StartCaption(int32_t spaceWidth, const QString& caption)
{
    // A font whose space has no width gets no padding.
    const int32_t count = spaceWidth > 0 ? 30 / spaceWidth : 0;
    // The padding goes before the caption, so the text moves right.
    return QString(count, QLatin1Char(' ')) + caption;
}

QString StartHint(const QString& hint)
{
    return hint + QStringLiteral("  [F4]");
}

// The properties hint is wrapped in parentheses and lists "**"; the media hint starts with "(*) "
// and leaves "**" out.
TWildcardHints WildcardHints(const QString& supported, const QString& escapeWord, const QString& escape)
{
    TWildcardHints hints;
    hints.Properties = QStringLiteral("( ") + supported + QStringLiteral(" ? * ** [!]      ") + escapeWord
                       + QStringLiteral(": ") + escape + QStringLiteral(" )");
    // Media tags have no folders, so no "**".
    hints.Media = QStringLiteral("(*) ") + supported + QStringLiteral(" ? * [!]      ") + escapeWord
                  + QStringLiteral(": ") + escape;
    return hints;
}

// Japanese is checked only against Segoe Print; Russian is checked against Wind Sans Serif and
// Segoe Print.
std::optional<TThemeFont> LanguageTabFont(int32_t primaryLanguage, const TThemeFont& tabFont)
{
    constexpr int32_t kJapanese = 17;
    constexpr int32_t kRussian = 25;
    // These script fonts lack the language's letters.
    bool replace = false;
    if (primaryLanguage == kJapanese)
        replace = tabFont.Name == QLatin1String("Segoe Print");
    else if (primaryLanguage == kRussian)
        replace = tabFont.Name == QLatin1String("Wind Sans Serif") || tabFont.Name == QLatin1String("Segoe Print");
    // Any other language or font returns nothing, and the caller keeps the theme's tab font.
    if (!replace)
        return std::nullopt;
    TThemeFont font = tabFont;
    font.Name = QStringLiteral("Arial");
    // A size of 0 stands for the font's own size: taken as an absolute
    // size it would shrink the tabs to the smallest point size.
    font.Sign = '+';
    font.Size = 0;
    return font;
}
