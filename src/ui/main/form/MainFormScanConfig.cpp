/*
 * Builds the Scan page: a fixed 480-pixel settings column with the Mode, Criteria and Filters
 * tabs, beside a column where a splitter divides the folders to scan from a files grid.
 * buildScanConfig lays both columns into a row of the page's QVBoxLayout and hands each tab to its
 * builder. buildModePage places the mode panel's controls at fixed pixel spots over a background
 * picture and binds their events by handler name. Menus are found on the form by object name, so
 * they must exist before these run; popupEverywhere gives a menu to a panel and every widget
 * beneath it.
 */
#include "foundation/widgets/Shape.h"
#include "ui/main/Main.h"
#include "ui/main/form/MainFormBuild.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QMenu* menuOf(TfMain& form, const char* name)
{
    // findChild searches the whole form by object name and returns null when no such menu exists.
    return form.findChild<QMenu*>(QLatin1String(name));
}

// Every control of the panel opens the panel's menu.
void popupEverywhere(TMainFormBuilder& b, QWidget* panel, QMenu* menu)
{
    // findChildren is recursive, so grandchildren get the menu too; widgets made after this call
    // are not reached, which is why buildModePage calls it last.
    b.popup(panel, menu);
    for (QWidget* child : panel->findChildren<QWidget*>())
        b.popup(child, menu);
}

} // namespace

void TMainFormBuilder::buildScanConfig(QWidget* page)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Same cast as on the Results page: the page must already hold the QVBoxLayout that
    // buildWindow gives it.
    static_cast<QVBoxLayout*>(page->layout())->addLayout(row, 1);

    QFrame* left = panel(page, QStringLiteral("pScanConfigLeft"));
    left->setFixedWidth(480);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    QLabel* background = picture(left, QStringLiteral("imScanConfig"));
    // The background is placed by hand rather than through the layout, and lowered so the tabs lie
    // over it; its 480-pixel width matches the column's fixed width.
    background->setGeometry(0, 0, 480, 600);
    background->lower();
    QPushButton* clearCache = button(left, QStringLiteral("bClearCache"), QStringLiteral("C"));
    clearCache->setFixedSize(16, 16);
    // Hidden from the start, yet its click is already bound to bClearCacheClick.
    clearCache->hide();
    on(clearCache, TFormEvent::Click, QStringLiteral("bClearCacheClick"));
    QTabWidget* pcConfig = pageControl(left, QStringLiteral("pcConfig"));
    on(pcConfig, TFormEvent::DrawTab, QStringLiteral("pcConfigDrawTab"));
    on(pcConfig, TFormEvent::Change, QStringLiteral("pcConfigChange"));
    leftLayout->addWidget(pcConfig);
    // All three pages must exist before the loop below numbers them: indexOf gives 0, 1 and 2, so
    // their ImageIndex is 6, 7 and 8.
    QWidget* tsMode = this->page(pcConfig, QStringLiteral("tsMode"), QStringLiteral("Mode"));
    QWidget* tsCriteria = this->page(pcConfig, QStringLiteral("tsCriteria"), QStringLiteral("Criteria"));
    QWidget* tsFilters = this->page(pcConfig, QStringLiteral("tsFilters"), QStringLiteral("Filters"));
    // They follow the main tabs' six pictures in ilMainTabs.
    for (QWidget* tab : {tsMode, tsCriteria, tsFilters})
        tab->setProperty("ImageIndex", 6 + pcConfig->indexOf(tab));
    on(tsCriteria, TFormEvent::Show, QStringLiteral("tsCriteriaShow"));
    on(tsFilters, TFormEvent::Show, QStringLiteral("tsFiltersShow"));
    // Each page builder runs after all three tabs exist and fills its own page.
    buildModePage(tsMode);
    buildCriteria(tsCriteria);
    buildFilters(tsFilters);
    row->addWidget(left);

    QFrame* right = panel(page, QStringLiteral("pScanConfigRight"));
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(4, 4, 4, 4);
    // A caption strip over the splitter, with 2-pixel margins around its text.
    QFrame* selectDirs = panel(right, QStringLiteral("pSelectDirs"));
    auto* captionRow = new QHBoxLayout(selectDirs);
    captionRow->setContentsMargins(2, 2, 2, 2);
    captionRow->addWidget(new QLabel(QStringLiteral("Folders to scan"), selectDirs));
    rightLayout->addWidget(selectDirs);
    QSplitter* splitter = make<QSplitter>(right, QStringLiteral("sSelectDirs"));
    splitter->setOrientation(Qt::Vertical);
    splitter->setHandleWidth(5);
    QWidget* surface = nullptr;
    // The scroll box's inner widget comes back through surface; pbDirs is laid out on it with no
    // margins, filling it.
    QScrollArea* sbDirs = scrollBox(splitter, QStringLiteral("sbDirs"), &surface);
    sbDirs->setFrameShape(QFrame::StyledPanel);
    on(sbDirs, TFormEvent::Click, QStringLiteral("sbDirsClick"));
    QMenu* pmDirs = menuOf(m_form, "pmDirs");
    // pmDirs is looked up, not created here, so buildMenus must have run; the scroll box and the
    // paint box inside it both open it.
    popup(sbDirs, pmDirs);
    auto* surfaceLayout = new QVBoxLayout(surface);
    surfaceLayout->setContentsMargins(0, 0, 0, 0);
    TPaintBox* pbDirs = make<TPaintBox>(surface, QStringLiteral("pbDirs"));
    on(pbDirs, TFormEvent::DblClick, QStringLiteral("pbDirsDblClick"));
    on(pbDirs, TFormEvent::MouseLeave, QStringLiteral("pbDirsMouseLeave"));
    on(pbDirs, TFormEvent::MouseMove, QStringLiteral("pbDirsMouseMove"));
    on(pbDirs, TFormEvent::MouseUp, QStringLiteral("pbDirsMouseUp"));
    on(pbDirs, TFormEvent::Paint, QStringLiteral("pbDirsPaint"));
    popup(pbDirs, pmDirs);
    surfaceLayout->addWidget(pbDirs);
    splitter->addWidget(sbDirs);
    QTableWidget* sgFiles = make<QTableWidget>(splitter, QStringLiteral("sgFiles"));
    sgFiles->setColumnCount(3);
    sgFiles->setRowCount(1);
    sgFiles->verticalHeader()->hide();
    // Row 0 is the grid's own header: the view's numbered one stays hidden.
    sgFiles->horizontalHeader()->hide();
    sgFiles->verticalHeader()->setDefaultSectionSize(17);
    // The columns are resizable by the user, and the last stretches to the grid's width.
    sgFiles->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    sgFiles->horizontalHeader()->setStretchLastSection(true);
    on(sgFiles, TFormEvent::DblClick, QStringLiteral("sgFilesDblClick"));
    on(sgFiles, TFormEvent::DrawCell, QStringLiteral("sgFilesDrawCell"));
    popup(sgFiles, menuOf(m_form, "pmFiles"));
    splitter->addWidget(sgFiles);
    // With stretch factors 3 and 1, extra height is shared three to one: 400 spare pixels give the
    // folders 300 and the files grid 100.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    rightLayout->addWidget(splitter, 1);
    // The splitter takes all the height under the caption strip, and the right column takes every
    // pixel beside the fixed 480-pixel left column.
    row->addWidget(right, 1);
}

// Lays the mode panel out by hand, each control at fixed coordinates over the background. It then
// binds each control's enter and leave to the rollover area it lies in, so that area lights while
// the mouse is anywhere over it.
void TMainFormBuilder::buildModePage(QWidget* page)
{
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    QFrame* pMode = panel(page, QStringLiteral("pMode"));
    pageLayout->addWidget(pMode);
    // The mode page keeps the design's places: the slider's levels are
    // counted in pixels of this panel.
    QLabel* imFond = picture(pMode, QStringLiteral("imFond"));
    // The background covers 480 by 440 and stays the bottom layer: it is left out when the
    // controls are raised at the end.
    imFond->setGeometry(0, 0, 480, 440);
    // The theme's background fills the page whatever its picture's size.
    imFond->setScaledContents(true);
    on(imFond, TFormEvent::MouseEnter, QStringLiteral("imFondMouseEnter"));

    struct Rollover {
        const char* name;
        const char* leave;
        QRect area;
    };
    // Seven areas, indexed in this order by onArea: 0 to 2 the three mode rows, 3 to 5 the three
    // kinds, 6 the sensibility block.
    const Rollover rollovers[] = {
        {"lModeFileXRollover", "lModFileXRolloverMouseLeave", {8, 6, 464, 36}},
        {"lModeMediaSimilarContentRollover", nullptr, {8, 44, 464, 36}},
        {"lModeMediaNotSimilarContentRollover", nullptr, {8, 82, 464, 36}},
        {"lImagesRollover", nullptr, {24, 124, 136, 56}},
        {"lVideosRollover", nullptr, {172, 124, 136, 56}},
        {"lAudiosRollover", nullptr, {320, 124, 136, 56}},
        {"lSensibilityRollover", nullptr, {8, 184, 464, 144}},
    };
    QList<QWidget*> rolloverLabels;
    QStringList rolloverLeaves;
    for (const Rollover& r : rollovers) {
        // Each area is an empty label at the area's rectangle; its enter handler is its name plus
        // MouseEnter.
        QLabel* area = label(pMode, QLatin1String(r.name), QString());
        area->setGeometry(r.area);
        const QString name = QLatin1String(r.name);
        on(area, TFormEvent::MouseEnter, name + QStringLiteral("MouseEnter"));
        // The first area's leave handler is named explicitly; the others take their name plus
        // MouseLeave. The list keeps, by area index, the name used, for onArea.
        rolloverLeaves << (r.leave ? QLatin1String(r.leave) : name + QStringLiteral("MouseLeave"));
        on(area, TFormEvent::MouseLeave, rolloverLeaves.last());
        rolloverLabels.append(area);
    }
    // The controls of an area lie above its label, so the label sees the
    // mouse go only when it leaves from the label itself: a control that
    // lights the area puts it out again when the mouse leaves it. Moving
    // within the area, the leave of one part comes before the enter of
    // the next, so the area stays lit.
    auto onArea = [&](QWidget* control, int area) {
        // Indexes rolloverLabels and rolloverLeaves by area, so area must be 0 to 6; both lists
        // are captured by reference and are already full when it runs.
        on(control, TFormEvent::MouseEnter, rolloverLabels[area]->objectName() + QStringLiteral("MouseEnter"));
        on(control, TFormEvent::MouseLeave, rolloverLeaves[area]);
    };

    // The three modes.
    const struct {
        const char* image;
        const char* label;
        const char* caption;
        int tag;
    } modes[] = {
        {"imModeFileX", "lModeFileX", "Search for identical files", 0},
        {"imModeMediaSimilairContent", "lModeMediaSimilarContent", "Search for similar media", 1},
        {"imModeMediaNotSimilairContent", "lModeMediaNotSimilarContent", "Sort media", 1},
    };
    for (int i = 0; i < 3; ++i) {
        // Rows 38 pixels apart: tops at 8, 46 and 84, each 32 high, inside the areas that start at
        // 6, 44 and 82 and are 36 high.
        const int top = 8 + 38 * i;
        QLabel* image = picture(pMode, QLatin1String(modes[i].image));
        image->setGeometry(20, top, 32, 32);
        QLabel* caption = label(pMode, QLatin1String(modes[i].label), QLatin1String(modes[i].caption));
        caption->setGeometry(60, top, 400, 32);
        // Only the two media modes carry a tag, both 1; the first mode is left untagged.
        if (modes[i].tag != 0)
            tag(caption, modes[i].tag);
        for (QWidget* control : {static_cast<QWidget*>(image), static_cast<QWidget*>(caption)}) {
            // Every mode's picture and caption raise the same click handler, imModeFileXClick, and
            // light their own row's area.
            on(control, TFormEvent::Click, QStringLiteral("imModeFileXClick"));
            onArea(control, i);
        }
    }

    // The three kinds, each toggling on its own.
    const struct {
        const char* button;
        const char* box;
        const char* label;
        const char* caption;
        const char* handler;
    } kinds[] = {
        {"sbImages", "pbImages", "lImages", "Images", "lImagesClick"},
        {"sbVideos", "pbVideos", "lVideos", "Videos", "lVideosClick"},
        {"sbAudios", "pbAudios", "lAudios", "Audios", "lAudiosClick"},
    };
    for (int i = 0; i < 3; ++i) {
        // Kinds 148 pixels apart: left edges at 28, 176 and 324, each 4 pixels inside its area at
        // 24, 172 and 320.
        const int left = 28 + 148 * i;
        QToolButton* kind = make<QToolButton>(pMode, QLatin1String(kinds[i].button));
        kind->setCheckable(true);
        kind->setAutoExclusive(false);
        kind->setProperty("GroupIndex", i + 1);
        kind->setGeometry(left, 128, 40, 40);
        // A chosen kind is filled with the theme's selection colour and
        // framed: told from the others at a glance, in a light theme as in
        // a dark one.
        kind->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid palette(mid); border-radius: 4px;"
                                           " background: transparent; }"
                                           "QToolButton:checked { border: 2px solid palette(highlight);"
                                           " background: palette(highlight); }"));
        // The button's click goes to UpdateScanConfigClick, while the box and caption beside it go
        // to the kind's own handler.
        on(kind, TFormEvent::Click, QStringLiteral("UpdateScanConfigClick"));
        TPaintBox* box = make<TPaintBox>(pMode, QLatin1String(kinds[i].box));
        // The box sits 46 pixels right of the button at y 130, and the caption below it at y 150,
        // both inside the kind's area.
        box->setGeometry(left + 46, 130, 16, 16);
        QLabel* caption = label(pMode, QLatin1String(kinds[i].label), QLatin1String(kinds[i].caption));
        caption->setGeometry(left + 46, 150, 80, 18);
        for (QWidget* control : {static_cast<QWidget*>(box), static_cast<QWidget*>(caption)})
            on(control, TFormEvent::Click, QLatin1String(kinds[i].handler));
        for (QWidget* control : {static_cast<QWidget*>(kind), static_cast<QWidget*>(box), static_cast<QWidget*>(caption)})
            onArea(control, 3 + i);
    }

    // The sensibility: the track at the design's place, the cursor, and
    // the seven levels' labels and boxes.
    QLabel* title = label(pMode, QStringLiteral("lSensibility"), QStringLiteral("Sensibility"));
    title->setGeometry(24, 170, 200, 16);
    TShape* track = make<TShape>(pMode, QStringLiteral("sSensibilityVert"));
    // The track runs from y 194 to 317, covering the seven positions from 194 to 313.
    track->setGeometry(60, 194, 6, 123);
    on(track, TFormEvent::MouseDown, QStringLiteral("sSensibilityVertMouseDown"));
    TShape* cursor = make<TShape>(pMode, QStringLiteral("sSensibilityCursor"));
    // The cursor, 22 wide from x 52, is centred on the 6-pixel track at x 60: both centres are at
    // 63.
    cursor->setGeometry(52, 251, 22, 8);
    on(cursor, TFormEvent::MouseMove, QStringLiteral("sSensibilityCursorMouseMove"));
    const struct {
        const char* name;
        int level;
        bool box;
        const char* caption;
    } levels[] = {
        {"lSensibilityMax", 0, false, "Highest"},   {"pbSensibilityVeryHigh", 1, true, nullptr},
        {"pbSensibilityHigh", 2, true, nullptr},    {"lSensibilityNormal", 3, false, "Normal"},
        {"pbSensibilityLow", 4, true, nullptr},     {"pbSensibilityVeryLow", 5, true, nullptr},
        {"lSensibilityMin", 6, false, "Lowest"},
    };
    // Each level's control is centred on the level's position.
    const int positions[] = {194, 213, 233, 253, 273, 293, 313};
    for (const auto& level : levels) {
        QWidget* control = nullptr;
        if (level.box)
            control = make<TPaintBox>(pMode, QLatin1String(level.name));
        else
            control = label(pMode, QLatin1String(level.name), QLatin1String(level.caption));
        // Each control is 18 high, starting 8 above its position, so Normal at 253 spans 245 to
        // 263. Its tag is its level, 0 for the highest to 6 for the lowest, and all seven share
        // the click handler lSensibilityNormalClick.
        control->setGeometry(110, positions[level.level] - 8, 160, 18);
        tag(control, level.level);
        on(control, TFormEvent::Click, QStringLiteral("lSensibilityNormalClick"));
        onArea(control, 6);
    }
    // The title, track and cursor light the sensibility area too.
    for (QWidget* control : {static_cast<QWidget*>(title), static_cast<QWidget*>(track), static_cast<QWidget*>(cursor)})
        onArea(control, 6);

    TPaintBox* tip = make<TPaintBox>(pMode, QStringLiteral("pbTipOnStarting1"));
    // A 4-pixel strip just above the Start button, at the same x and width, with its own enter
    // handler.
    tip->setGeometry(150, 340, 180, 4);
    on(tip, TFormEvent::MouseEnter, QStringLiteral("pbTipOnStarting1MouseEnter"));
    QPushButton* start = button(pMode, QStringLiteral("bStart"), QStringLiteral("Start"));
    start->setGeometry(150, 348, 180, 40);
    on(start, TFormEvent::Click, QStringLiteral("bStartClick"));

    // The raise order sets the stacking: the areas go above the background, then every other
    // direct child goes above the areas.
    for (QWidget* area : rolloverLabels)
        area->raise();
    // The controls answer clicks above their rollover areas.
    for (QWidget* child : pMode->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!rolloverLabels.contains(child) && child != imFond)
            child->raise();
    // The cursor is raised last of all, so it lies above the track and the level controls.
    cursor->raise();
    // Called once every control exists, so each one takes the pmSelectParams menu.
    popupEverywhere(*this, pMode, menuOf(m_form, "pmSelectParams"));
}
