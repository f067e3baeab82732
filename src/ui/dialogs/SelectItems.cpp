/*
 * Builds and runs the non-modal dialog that selects or unselects files in a results grid by rules
 * on name, folder, size, date and similarity. Each rule has an on switch and an inversion box. The
 * constructor builds the controls in code, themes them, fills their texts and bounds from the
 * grid, and syncs which controls are enabled. Select and Unselect gather every field into a
 * TSelectItemsInput, pass it to m_rules against the grid's model, then refresh the grid and the
 * count of selected items. An application-wide event filter lets Ctrl+P/N (with Shift for groups)
 * step through the grid's selection from any control of this window. Every grid call first checks
 * m_grid, so the dialog works on after the grid is gone.
 */
#include "ui/dialogs/SelectItems.h"

#include "foundation/LibGenDateTexts.h"
#include "foundation/widgets/LabeledEdit.h"
#include "foundation/widgets/LibGenControls.h"
#include "foundation/widgets/ToggleSwitch.h"
#include "model/ScanGroupItems.h"
#include "settings/Lang.h"
#include "sysinfo/SysinfoDiskList.h"
#include "ui/look/FileDialogRunner.h"
#include "ui/look/MsgDlg.h"
#include "ui/look/ThemeValues.h"
#include "ui/look/ThemedTabs.h"
#include "ui/look/Themes.h"
#include "ui/look/ThemesApply.h"
#include "ui/results/ScanGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QWindow>

namespace {

// The fixed client size, also used to centre the dialog over the grid's window.
constexpr int kClientWidth = 516;
constexpr int kClientHeight = 573;
// The transparency slider's range: 255 is fully opaque, 180 is the most see-through it goes.
constexpr int kOpaque = 255;
constexpr int kMostTransparent = 180;

// The inversion box and its "Rev." label at the right end of a test's row.
void inversion(QWidget* parent, QCheckBox*& box, QLabel*& label, const char* boxName, const char* labelName, int y)
{
    // The box and its label share a row: the label starts 2 pixels right of the box's end and 1
    // pixel lower.
    box = MakeNamedControl<QCheckBox>(parent, boxName, {420, y, 20, 20});
    label = MakeNamedControl<QLabel>(parent, labelName, {442, y + 1, 50, 18});
}

TLabeledEdit* labeledEdit(QWidget* parent, const char* name, const QRect& bounds, int maxLength)
{
    // Every edit made here accepts digits only; maxLength is the number of digits allowed.
    auto* edit = MakeNamedControl<TLabeledEdit>(parent, name, bounds);
    edit->SetDigitsOnly(true);
    edit->setMaxLength(maxLength);
    return edit;
}

QComboBox* unitList(QWidget* parent, const char* name, const QRect& bounds)
{
    auto* list = MakeNamedControl<QComboBox>(parent, name, bounds);
    // The unit list's index is used as the unit value in both directions (setSizeField and Input),
    // so its order matters.
    list->addItems({QStringLiteral("B"), QStringLiteral("KB"), QStringLiteral("MB"), QStringLiteral("GB")});
    return list;
}

QDateTimeEdit* datePicker(QWidget* parent, const char* name, const QRect& bounds, int dateOrder)
{
    auto* picker = MakeNamedControl<QDateTimeEdit>(parent, name, bounds);
    // File times are shown as they are: no zone, so no daylight-saving gap.
    picker->setTimeSpec(Qt::UTC);
    // The display format follows the request's date order.
    picker->setDisplayFormat(DateFormatPatternMM(dateOrder, 2));
    picker->setCalendarPopup(true);
    return picker;
}

void setSizeField(TLabeledEdit* edit, QComboBox* unit, const TSizeField& field)
{
    // The length limit grows to fit the value shown, but never drops below 4: a count of 123456
    // allows 6 digits.
    const QString text = QString::number(field.Count);
    edit->setMaxLength(std::max(4, int(text.size())));
    edit->setText(text);
    unit->setCurrentIndex(field.Unit);
}

QString arrowHint(int32_t textId, int spaces, const char* keys)
{
    // The key names are pushed right by the given number of spaces, under the hint's first line.
    return GetLangText(textId) + QStringLiteral("\r\n") + QString(spaces, u' ') + QLatin1String(keys);
}

} // namespace

TfSelectItems::TfSelectItems(const TSelectItemsRequest& request, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , m_grid(request.Grid)
    , m_escape(SelectEscapeChar(request.EscapeText))
    , m_dateOrder(request.DateOrder)
    , m_similarMedia(request.bSimilarMedia)
    , m_rules(m_escape)
{
    // The object name is set before any styling, which may look widgets up by name.
    setObjectName(QStringLiteral("fSelectItems"));
    // Being non-modal and deleted on close, the dialog lives on its own until closed; the caller
    // keeps no ownership.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setFixedSize(kClientWidth, kClientHeight);
    // The controls must exist before the calls below fill, theme and enable them.
    BuildControls();

    ePath->setText(request.Folder);
    pcSelect->setCurrentIndex(0);
    // Without similar media the whole similarity switch stays disabled, and Input ignores it as
    // well.
    tsSelectDegSim->setEnabled(m_similarMedia);
    lSelectDegSim->setEnabled(m_similarMedia);
    eFilename->setText(InitialNamePattern(request.FileName));
    // Theming runs before the texts, so the font offsets it applies are in place when the texts
    // are set.
    ApplyTheme();
    SetTexts(request.bShowHints);
    UpdateNumSelected();
    SetOpeningFields();
    // One pass with every switch off disables all rule fields and the Select and Unselect buttons.
    tsSelectClick();

    if (m_grid) {
        const QRect main = m_grid->window()->frameGeometry();
        // The dialog is centred on the grid's whole window, not on the grid itself.
        move(main.center() - QPoint(kClientWidth / 2, kClientHeight / 2));
    }
    // The filter is installed on the application so that keys reach FormKeyDown whichever child
    // has the focus; the destructor removes it.
    qApp->installEventFilter(this);
}

TfSelectItems::~TfSelectItems()
{
    qApp->removeEventFilter(this);
}

void TfSelectItems::BuildControls()
{
    // Positions are fixed pixel rectangles: the pages, buttons and slider fill the top 520 pixels
    // and Close sits below.
    pTop = MakeNamedControl<QFrame>(this, "pTop", {0, 0, kClientWidth, 520});
    pcSelect = MakeNamedControl<QTabWidget>(pTop, "pcSelect", {8, 8, 500, 352});
    pcSelect->setStyleSheet(QStringLiteral("QTabBar::tab { height: 30px; }"));
    // These properties ask the program's tab drawing for custom tabs 30 pixels high.
    pcSelect->setProperty("OwnerDraw", true);
    pcSelect->setProperty("TabHeight", 30);
    // The pages are made without a parent; addTab below gives them to the tab widget.
    tsSelect0 = new QWidget;
    tsSelect0->setObjectName(QStringLiteral("tsSelect0"));
    tsSelect1 = new QWidget;
    tsSelect1->setObjectName(QStringLiteral("tsSelect1"));
    pcSelect->addTab(tsSelect0, QString());
    pcSelect->addTab(tsSelect1, QString());

    // First page: the file name and the folder.
    QWidget* page = tsSelect0;
    tsSelectFilename = MakeNamedControl<TToggleSwitch>(page, "tsSelectFilename", {12, 12, 44, 22});
    lSelectFilename = MakeNamedControl<QLabel>(page, "lSelectFilename", {64, 13, 340, 20});
    eFilename = MakeNamedControl<QLineEdit>(page, "eFilename", {64, 38, 340, 24});
    inversion(page, cbSelectFilenameInv, lSelectFilenameInv, "cbSelectFilenameInv", "lSelectFilenameInv", 40);
    lFilenameWildcards = MakeNamedControl<QLabel>(page, "lFilenameWildcards", {64, 66, 420, 18});

    tsSelectInDir = MakeNamedControl<TToggleSwitch>(page, "tsSelectInDir", {12, 100, 44, 22});
    lSelectInDir = MakeNamedControl<QLabel>(page, "lSelectInDir", {64, 101, 340, 20});
    ePath = MakeNamedControl<QLineEdit>(page, "ePath", {64, 126, 310, 24});
    bSelectDir = MakeNamedControl<QPushButton>(page, "bSelectDir", {378, 126, 25, 25});
    inversion(page, cbSelectDirInv, lSelectDirInv, "cbSelectDirInv", "lSelectDirInv", 128);
    cbIncludeSubDirs = MakeNamedControl<QCheckBox>(page, "cbIncludeSubDirs", {64, 154, 340, 20});
    // Both subfolder boxes start checked; UpdateSubDirBoxes decides whether they count.
    cbIncludeSubDirs->setChecked(true);
    lPathWildcards = MakeNamedControl<QLabel>(page, "lPathWildcards", {64, 176, 420, 18});
    leHavingDuplicateInDir = MakeNamedControl<TLabeledEdit>(page, "leHavingDuplicateInDir", {64, 204, 310, 46});
    bHavingDuplicateInDir = MakeNamedControl<QPushButton>(page, "bHavingDuplicateInDir", {378, 225, 25, 25});
    cbHavingDuplicateInDirIncludeSubDirs =
        MakeNamedControl<QCheckBox>(page, "cbHavingDuplicateInDirIncludeSubDirs", {64, 254, 340, 20});
    cbHavingDuplicateInDirIncludeSubDirs->setChecked(true);

    // Second page: size, date and degree of similarity.
    page = tsSelect1;
    tsSelectSize = MakeNamedControl<TToggleSwitch>(page, "tsSelectSize", {12, 12, 44, 22});
    lSelectSize = MakeNamedControl<QLabel>(page, "lSelectSize", {64, 13, 340, 20});
    leSizeFrom = labeledEdit(page, "leSizeFrom", {64, 36, 80, 46}, 4);
    cbSizeFrom = unitList(page, "cbSizeFrom", {148, 58, 64, 24});
    leSizeTo = labeledEdit(page, "leSizeTo", {232, 36, 80, 46}, 4);
    cbSizeTo = unitList(page, "cbSizeTo", {316, 58, 64, 24});
    inversion(page, cbSelectSizeInv, lSelectSizeInv, "cbSelectSizeInv", "lSelectSizeInv", 60);

    tsSelectDateTime = MakeNamedControl<TToggleSwitch>(page, "tsSelectDateTime", {12, 104, 44, 22});
    lSelectDateTime = MakeNamedControl<QLabel>(page, "lSelectDateTime", {64, 105, 340, 20});
    lDateTimeFrom = MakeNamedControl<QLabel>(page, "lDateTimeFrom", {64, 130, 150, 18});
    dtpDateTimeFrom = datePicker(page, "dtpDateTimeFrom", {64, 150, 160, 24}, m_dateOrder);
    lDateTimeTo = MakeNamedControl<QLabel>(page, "lDateTimeTo", {232, 130, 150, 18});
    dtpDateTimeTo = datePicker(page, "dtpDateTimeTo", {232, 150, 160, 24}, m_dateOrder);
    inversion(page, cbSelectDateTimeInv, lSelectDateTimeInv, "cbSelectDateTimeInv", "lSelectDateTimeInv", 152);

    tsSelectDegSim = MakeNamedControl<TToggleSwitch>(page, "tsSelectDegSim", {12, 196, 44, 22});
    lSelectDegSim = MakeNamedControl<QLabel>(page, "lSelectDegSim", {64, 197, 340, 20});
    leSelectDegSimFrom = labeledEdit(page, "leSelectDegSimFrom", {64, 220, 60, 46}, 3);
    // The similarity range starts as the full 0 to 100.
    leSelectDegSimFrom->setText(QStringLiteral("0"));
    lSelectDegSimFrom100 = MakeNamedControl<QLabel>(page, "lSelectDegSimFrom100", {128, 245, 20, 18});
    leSelectDegSimTo = labeledEdit(page, "leSelectDegSimTo", {232, 220, 60, 46}, 3);
    leSelectDegSimTo->setText(QStringLiteral("100"));
    lSelectDegSimTo100 = MakeNamedControl<QLabel>(page, "lSelectDegSimTo100", {296, 245, 20, 18});
    lSelectDegSimFrom100->setText(QStringLiteral("%"));
    lSelectDegSimTo100->setText(QStringLiteral("%"));
    inversion(page, cbSelectDegSimInv, lSelectDegSimInv, "cbSelectDegSimInv", "lSelectDegSimInv", 244);

    // Under the pages.
    bSelect = MakeNamedControl<QPushButton>(pTop, "bSelect", {16, 372, 120, 30});
    bSelect->setDefault(true);
    bSelect->setAutoDefault(true);
    bUnselect = MakeNamedControl<QPushButton>(pTop, "bUnselect", {142, 372, 120, 30});
    bUnselectAll = MakeNamedControl<QPushButton>(pTop, "bUnselectAll", {268, 372, 120, 30});
    cbAddToCurrentSelection = MakeNamedControl<QCheckBox>(pTop, "cbAddToCurrentSelection", {16, 412, 370, 20});
    lNumSelectedItems = MakeNamedControl<QLabel>(pTop, "lNumSelectedItems", {16, 440, 370, 20});
    lTransparency = MakeNamedControl<QLabel>(pTop, "lTransparency", {16, 478, 110, 20});
    tbTransparency = MakeNamedControl<QSlider>(pTop, "tbTransparency", {130, 478, 250, 22});
    tbTransparency->setOrientation(Qt::Horizontal);
    // Starting at the maximum leaves the window fully opaque.
    tbTransparency->setRange(kMostTransparent, kOpaque);
    tbTransparency->setValue(kOpaque);

    gbSearchItem = MakeNamedControl<QGroupBox>(pTop, "gbSearchItem", {400, 366, 104, 136});
    // Arrow buttons show one Unicode triangle each, placed as a cross inside the group box.
    auto arrow = [this](const char* name, char16_t glyph, const QRect& bounds) {
        auto* button = MakeNamedControl<QToolButton>(gbSearchItem, name, bounds);
        button->setText(QString(QChar(glyph)));
        button->setAutoRaise(true);
        return button;
    };
    sbSearchSelectedGroupPrev = arrow("sbSearchSelectedGroupPrev", u'\u25B2', {38, 24, 28, 28});
    sbSearchSelectedItemPrev = arrow("sbSearchSelectedItemPrev", u'\u25C0', {8, 62, 28, 28});
    sbSearchSelectedItemNext = arrow("sbSearchSelectedItemNext", u'\u25B6', {68, 62, 28, 28});
    sbSearchSelectedGroupNext = arrow("sbSearchSelectedGroupNext", u'\u25BC', {38, 100, 28, 28});

    bClose = MakeNamedControl<QPushButton>(this, "bClose", {203, 531, 110, 32});

    // Every switch reruns the full enable pass, since the Select buttons depend on all five
    // switches together.
    for (TToggleSwitch* on : {tsSelectFilename, tsSelectInDir, tsSelectSize, tsSelectDateTime, tsSelectDegSim}) {
        on->setCheckable(true);
        connect(on, &QAbstractButton::toggled, this, [this] { tsSelectClick(); });
    }
    // Editing either path can change whether its subfolder box is enabled.
    connect(ePath, &QLineEdit::textChanged, this, [this] { ePathChange(); });
    connect(leHavingDuplicateInDir, &TLabeledEdit::textChanged, this, [this] { leHavingDuplicateInDirChange(); });
    // The similarity edits are clamped only when editing ends, not on each keystroke.
    connect(leSelectDegSimFrom, &TLabeledEdit::editingFinished, this, [this] { leSelectDegSimFromExit(); });
    connect(leSelectDegSimTo, &TLabeledEdit::editingFinished, this, [this] { leSelectDegSimToExit(); });
    connect(bSelectDir, &QPushButton::clicked, this, [this] { bSelectDirClick(); });
    connect(bHavingDuplicateInDir, &QPushButton::clicked, this, [this] { bHavingDuplicateInDirClick(); });
    connect(bSelect, &QPushButton::clicked, this, [this] { bSelectClick(); });
    connect(bUnselect, &QPushButton::clicked, this, [this] { bUnselectClick(); });
    connect(bUnselectAll, &QPushButton::clicked, this, [this] { bUnselectAllClick(); });
    connect(bClose, &QPushButton::clicked, this, [this] { bCloseClick(); });
    connect(tbTransparency, &QSlider::valueChanged, this, [this] { tbTransparencyChange(); });
    // The grid is checked again at each click, not when the connection is made, so the buttons do
    // nothing once the grid is gone.
    auto go = [this](QToolButton* button, void (TScanDrawGrid::*step)()) {
        connect(button, &QToolButton::clicked, this, [this, step] {
            if (m_grid)
                (m_grid.data()->*step)();
        });
    };
    go(sbSearchSelectedGroupPrev, &TScanDrawGrid::GoToPreviousSelectedGroup);
    go(sbSearchSelectedItemPrev, &TScanDrawGrid::GoToPreviousSelectedDuplicate);
    go(sbSearchSelectedItemNext, &TScanDrawGrid::GoToNextSelectedDuplicate);
    go(sbSearchSelectedGroupNext, &TScanDrawGrid::GoToNextSelectedGroup);
}

void TfSelectItems::ApplyTheme()
{
    const TThemeValues& theme = ThemeValues();
    // A theme font is applied only when both its name and its size are set; otherwise the default
    // font stays.
    if (!theme.DefaultFont.Name.isEmpty() && theme.DefaultFont.Size != 0) {
        ThemeFont(this, theme.DefaultFont, tfAll, 1.0f);
        ThemeFont(tsSelect0, theme.DefaultFont, tfAll, 1.0f);
        ThemeFont(tsSelect1, theme.DefaultFont, tfAll, 1.0f);
    }
    if (!theme.TabFont.Name.isEmpty() && theme.TabFont.Size != 0)
        ThemeFont(pcSelect->tabBar(), theme.TabFont, tfAll, 1.0f);

    // Some hand-written fonts sit lower in their line.
    int labelsUp = 0;
    // Labels beside the switches move up and subfolder boxes move down by these pixel counts,
    // tuned per font.
    int boxesDown = 0;
    if (theme.DefaultFont.Name == QLatin1String("Segoe Print")) {
        labelsUp = 4;
        boxesDown = 5;
    } else if (theme.DefaultFont.Name == QLatin1String("Comic Sans MS")
               || theme.DefaultFont.Name == QLatin1String("Monotype Corsiva")) {
        labelsUp = 2;
        boxesDown = 3;
    }
    for (QLabel* label : {lSelectFilename, lSelectInDir, lSelectSize, lSelectDateTime, lSelectDegSim})
        label->move(label->x(), label->y() - labelsUp);
    for (QCheckBox* box : {cbIncludeSubDirs, cbHavingDuplicateInDirIncludeSubDirs})
        box->move(box->x(), box->y() + boxesDown);

    // The browse buttons are squares as high as their edit, plus one.
    const int side = ePath->height() + 1;
    bSelectDir->resize(side, side);
    // The second browse button is lined up with the bottom of the inner edit, under the labeled
    // edit's caption.
    bHavingDuplicateInDir->setGeometry(bHavingDuplicateInDir->x(),
                                       leHavingDuplicateInDir->y() + leHavingDuplicateInDir->height()
                                           - leHavingDuplicateInDir->Edit()->sizeHint().height(),
                                       side, side);

    // Without a visual style the program's style draws the tabs in the
    // theme's colours; with one, the style's own tabs stay.
    const TTheme* current = CurrentTheme();
    // With no current theme the tabs are drawn themed too.
    const bool themedTabs = current == nullptr || !current->HasVclStyle;
    pcSelect->setProperty("OnDrawTab", themedTabs ? QStringLiteral("pcSelectDrawTab") : QString());
    if (themedTabs) {
        // Clearing the style sheet drops the fixed tab height set when the controls were built, so
        // the themed look decides it.
        pcSelect->setStyleSheet(QString());
        TThemedTabLook look;
        look.SelectedBack = &TThemeValues::ColorTabSelectedParamsBack;
        SetThemedTabLook(pcSelect, look);
    }
    // Two background colours are set only when the theme gives the top and bottom different ones.
    if (theme.ColorMsgBoxTopBack != theme.ColorMsgBoxBottomBack) {
        SetBackgroundColour(pTop, ToQColor(theme.ColorMsgBoxTopBack));
        SetBackgroundColour(this, ToQColor(theme.ColorMsgBoxBottomBack));
    }
}

void TfSelectItems::SetTexts(bool showHints)
{
    // The title joins two language texts with nothing between them.
    setWindowTitle(GetLangText(18606) + GetLangText(213));
    // The padding spaces around the tab texts widen the tabs.
    pcSelect->setTabText(0, QStringLiteral("   ") + GetLangText(10507) + QStringLiteral(" 1    "));
    pcSelect->setTabText(1, QStringLiteral("   ") + GetLangText(10507) + QStringLiteral(" 2    "));
    lSelectFilename->setText(GetLangText(18632));
    lSelectInDir->setText(GetLangText(18614));
    cbIncludeSubDirs->setText(GetLangText(18616));
    cbHavingDuplicateInDirIncludeSubDirs->setText(GetLangText(18616));
    leHavingDuplicateInDir->EditLabel()->setText(GetLangText(18636));
    lSelectSize->setText(GetLangText(18630));
    lSelectDateTime->setText(GetLangText(18628));
    lSelectDegSim->setText(GetLangText(18637));
    for (QLabel* label : {leSizeFrom->EditLabel(), leSelectDegSimFrom->EditLabel(), lDateTimeFrom})
        label->setText(GetLangText(12200));
    for (QLabel* label : {leSizeTo->EditLabel(), leSelectDegSimTo->EditLabel(), lDateTimeTo})
        label->setText(GetLangText(12202));
    for (QLabel* label : {lSelectFilenameInv, lSelectDirInv, lSelectSizeInv, lSelectDateTimeInv, lSelectDegSimInv})
        label->setText(GetLangText(11278));
    cbAddToCurrentSelection->setText(GetLangText(18618));
    lTransparency->setText(GetLangText(18641));
    bSelect->setText(GetLangText(11400));
    bUnselect->setText(GetLangText(11401));
    bUnselectAll->setText(GetLangText(11225));
    bClose->setText(GetLangText(11195));
    bSelectDir->setText(QStringLiteral("..."));
    bHavingDuplicateInDir->setText(QStringLiteral("..."));
    // Without hints the group box has no title and no tooltip is set below.
    gbSearchItem->setTitle(showHints ? GetLangText(11410) : QString());
    // The wildcard help shows the escape character chosen for this dialog; the folder variant is
    // asked for with true.
    lFilenameWildcards->setText(WildcardHelpText(false, m_escape));
    lPathWildcards->setText(WildcardHelpText(true, m_escape));
    if (!showHints)
        return;
    for (QCheckBox* box :
         {cbSelectFilenameInv, cbSelectDirInv, cbSelectSizeInv, cbSelectDateTimeInv, cbSelectDegSimInv})
        box->setToolTip(GetLangText(11279));
    sbSearchSelectedItemPrev->setToolTip(arrowHint(11413, 23, "[Ctrl+P]"));
    sbSearchSelectedItemNext->setToolTip(arrowHint(11412, 23, "[Ctrl+N]"));
    sbSearchSelectedGroupPrev->setToolTip(arrowHint(11415, 15, "[Ctrl+Shift+P]"));
    sbSearchSelectedGroupNext->setToolTip(arrowHint(11414, 15, "[Ctrl+Shift+N]"));
}

void TfSelectItems::SetOpeningFields()
{
    // With no grid, the bounds are worked out from an empty group list.
    const TOpeningBounds bounds =
        m_grid ? OpeningBounds(m_grid->Model().Groups()) : OpeningBounds(std::vector<TGroupItems*>());
    setSizeField(leSizeFrom, cbSizeFrom, bounds.SizeFrom);
    setSizeField(leSizeTo, cbSizeTo, bounds.SizeTo);
    // The pickers work in UTC, so file times are converted to UTC here and back in Input.
    dtpDateTimeFrom->setDateTime(FileTimeToUtc(bounds.DateFrom));
    dtpDateTimeTo->setDateTime(FileTimeToUtc(bounds.DateTo));
}

void TfSelectItems::ShowForm()
{
    // Owned by no window, but kept above the one that shows its grid.
    if (m_grid && m_grid->window()->windowHandle()) {
        // create() makes the native window, so windowHandle() is not null when the transient
        // parent is set.
        create();
        windowHandle()->setTransientParent(m_grid->window()->windowHandle());
    }
    show();
    raise();
}

void TfSelectItems::UpdateNumSelected()
{
    // With no grid the count is shown from empty stats.
    lNumSelectedItems->setText(NumSelectedText(m_grid ? m_grid->Model().GetResultsStats() : TResultsStats()));
}

TSelectItemsInput TfSelectItems::Input() const
{
    TSelectItemsInput input;
    input.bFileName = tsSelectFilename->IsOn();
    input.bFileNameInv = cbSelectFilenameInv->isChecked();
    input.FileName = eFilename->text();
    input.bFolder = tsSelectInDir->IsOn();
    input.bFolderInv = cbSelectDirInv->isChecked();
    input.Folder = ePath->text();
    // An unchecked or disabled box turns off subfolders, for example when the path holds
    // wildcards.
    input.bIncludeSubDirs = cbIncludeSubDirs->isChecked() && cbIncludeSubDirs->isEnabled();
    input.HavingDuplicateInDir = leHavingDuplicateInDir->text();
    input.bHavingDuplicateIncludeSubDirs = cbHavingDuplicateInDirIncludeSubDirs->isChecked();
    input.bSize = tsSelectSize->IsOn();
    input.bSizeInv = cbSelectSizeInv->isChecked();
    input.SizeFrom = leSizeFrom->text();
    input.SizeTo = leSizeTo->text();
    input.SizeFromUnit = cbSizeFrom->currentIndex();
    input.SizeToUnit = cbSizeTo->currentIndex();
    input.bDate = tsSelectDateTime->IsOn();
    input.bDateInv = cbSelectDateTimeInv->isChecked();
    input.DateFrom = UtcToFileTime(dtpDateTimeFrom->dateTime());
    input.DateTo = UtcToFileTime(dtpDateTimeTo->dateTime());
    // The similarity rule counts only when the results have similar media, whatever the switch
    // shows.
    input.bDegSim = tsSelectDegSim->IsOn() && m_similarMedia;
    input.bDegSimInv = cbSelectDegSimInv->isChecked();
    input.DegSimFrom = leSelectDegSimFrom->text();
    input.DegSimTo = leSelectDegSimTo->text();
    return input;
}

void TfSelectItems::AfterCommand(bool done, const QString& error)
{
    // A failed command shows its error and leaves the grid and the count alone.
    if (!done) {
        ShowMsgDlg(error, mkError);
        return;
    }
    if (!m_grid)
        return;
    // On success the grid is told that the selection changed, the count is refreshed and the focus
    // goes back to the grid.
    m_grid->SelectionChanged(false);
    UpdateNumSelected();
    m_grid->setFocus();
}

void TfSelectItems::bSelectClick()
{
    if (!m_grid)
        return;
    QString error;
    // With the add box checked, the rules add to the current selection rather than replacing it.
    const bool done = m_rules.Select(m_grid->Model(), Input(), cbAddToCurrentSelection->isChecked(), error);
    AfterCommand(done, error);
}

void TfSelectItems::bUnselectClick()
{
    if (!m_grid)
        return;
    QString error;
    const bool done = m_rules.Unselect(m_grid->Model(), Input(), error);
    AfterCommand(done, error);
}

void TfSelectItems::bUnselectAllClick()
{
    if (!m_grid)
        return;
    // Unselecting all needs no rule input, so it runs even when every switch is off.
    m_grid->Model().UnselectAll();
    m_grid->SelectionChanged(false);
    UpdateNumSelected();
}

void TfSelectItems::tsSelectClick()
{
    auto enable = [](bool on, std::initializer_list<QWidget*> controls) {
        for (QWidget* control : controls)
            control->setEnabled(on);
    };
    enable(tsSelectFilename->IsOn(), {eFilename, lFilenameWildcards, cbSelectFilenameInv, lSelectFilenameInv});
    enable(tsSelectInDir->IsOn(), {ePath, bSelectDir, lPathWildcards, cbSelectDirInv, lSelectDirInv,
                                   leHavingDuplicateInDir, bHavingDuplicateInDir});
    enable(tsSelectSize->IsOn(), {leSizeFrom, cbSizeFrom, leSizeTo, cbSizeTo, cbSelectSizeInv, lSelectSizeInv});
    enable(tsSelectDateTime->IsOn(), {lDateTimeFrom, dtpDateTimeFrom, lDateTimeTo, dtpDateTimeTo,
                                      cbSelectDateTimeInv, lSelectDateTimeInv});
    enable(tsSelectDegSim->IsOn(), {leSelectDegSimFrom, leSelectDegSimTo, lSelectDegSimFrom100, lSelectDegSimTo100,
                                    cbSelectDegSimInv, lSelectDegSimInv});
    // Select and Unselect are enabled only while at least one rule is switched on.
    const bool any = tsSelectFilename->IsOn() || tsSelectInDir->IsOn() || tsSelectSize->IsOn()
                  || tsSelectDateTime->IsOn() || tsSelectDegSim->IsOn();
    bSelect->setEnabled(any);
    bUnselect->setEnabled(any);
    // The subfolder boxes are left out of the lists above, because their state also depends on the
    // path texts.
    UpdateSubDirBoxes();
}

void TfSelectItems::UpdateSubDirBoxes()
{
    const bool folderOn = tsSelectInDir->IsOn();
    // A folder path with wildcards disables the subfolder box, and Input then reads it as off.
    cbIncludeSubDirs->setEnabled(folderOn && !HasWildcards(ePath->text(), 0));
    // The duplicate folder's subfolder box counts only once that folder is filled in.
    cbHavingDuplicateInDirIncludeSubDirs->setEnabled(folderOn && !leHavingDuplicateInDir->text().isEmpty());
}

void TfSelectItems::ePathChange()
{
    UpdateSubDirBoxes();
}

void TfSelectItems::leHavingDuplicateInDirChange()
{
    UpdateSubDirBoxes();
}

void TfSelectItems::leSelectDegSimFromExit()
{
    // The clamped text replaces what was typed.
    leSelectDegSimFrom->setText(ClampSimilarityText(leSelectDegSimFrom->text()));
}

void TfSelectItems::leSelectDegSimToExit()
{
    leSelectDegSimTo->setText(ClampSimilarityText(leSelectDegSimTo->text()));
}

void TfSelectItems::BrowseInto(QLineEdit* edit)
{
    // An empty result is taken as a cancelled choice, which leaves the edit unchanged.
    const QString picked = ChooseKeptFolder(this, QString(), edit->text());
    if (picked.isEmpty())
        return;
    // The callback tells the resolver whether a path lies on a disk known to the global disk list;
    // with no list no path does.
    edit->setText(ResolvePickedFolder(picked, [](const QString& path) {
        return DiskList != nullptr && FindDiskOfPath(*DiskList, path) != nullptr;
    }));
}

void TfSelectItems::bSelectDirClick()
{
    BrowseInto(ePath);
}

void TfSelectItems::bHavingDuplicateInDirClick()
{
    BrowseInto(leHavingDuplicateInDir->Edit());
}

void TfSelectItems::tbTransparencyChange()
{
    // A compositor may show the window opaque all the same.
    const int alpha = tbTransparency->value();
    // The maximum maps to exactly 1.0; otherwise the value is a fraction of 255, so 180 gives
    // about 0.71.
    setWindowOpacity(alpha >= tbTransparency->maximum() ? 1.0 : alpha / 255.0);
}

void TfSelectItems::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // Only Ctrl combinations matter, and only while there is a grid to move through.
    if (!m_grid || !(modifiers & Qt::ControlModifier))
        return;
    // Shift steps by group, without it by duplicate, in the direction of the key.
    const bool shift = modifiers & Qt::ShiftModifier;
    if (key == Qt::Key_P)
        shift ? m_grid->GoToPreviousSelectedGroup() : m_grid->GoToPreviousSelectedDuplicate();
    else if (key == Qt::Key_N)
        shift ? m_grid->GoToNextSelectedGroup() : m_grid->GoToNextSelectedDuplicate();
}

bool TfSelectItems::eventFilter(QObject* watched, QEvent* event)
{
    // A key is looked at once, where it first arrives: at the focused
    // control of this window, or at the window itself.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        const QWidget* focus = QApplication::focusWidget();
        // The filter sees one key press at every widget it passes through. Only the focused widget
        // counts, or the dialog itself when no widget of this window holds focus, so each press is
        // handled once.
        const bool first = widget == focus || (widget == this && (focus == nullptr || focus->window() != this));
        // Keys aimed at other windows are ignored.
        if (first && widget->window() == this) {
            const auto* key = static_cast<QKeyEvent*>(event);
            FormKeyDown(key->key(), key->modifiers());
        }
    }
    // The event always goes on, so the controls still get their keys.
    return false;
}

void TfSelectItems::keyPressEvent(QKeyEvent* event)
{
    // Enter presses the default button; Escape, with no cancel button,
    // leaves the window open.
    if (event->key() == Qt::Key_Escape) {
        // Ignoring Escape keeps QDialog from rejecting and closing the window.
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfSelectItems::closeEvent(QCloseEvent* event)
{
    // The grid drops its link to this dialog before the dialog is deleted on close.
    if (m_grid)
        m_grid->DetachSelectItemsForm();
    event->accept();
}

TSelectItemsForm* MakeSelectItemsForm(const TSelectItemsRequest& request)
{
    // The dialog is made without an owner window.
    return new TfSelectItems(request);
}
