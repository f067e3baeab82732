#include "foundation/widgets/LabeledEdit.h"
#include "ui/main/Main.h"
#include "ui/main/form/MainFormBuild.h"
#include "ui/main/form/MainTextsRules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QStringList kSizeUnits = {QStringLiteral("B"), QStringLiteral("KB"), QStringLiteral("MB"), QStringLiteral("GB")};

// A settings page: its panel with a column of controls.
QBoxLayout* settingsPage(TMainFormBuilder& b, QTabWidget* pages, const char* page, const char* panel,
                         const char* caption, QFrame** panelOut = nullptr)
{
    QWidget* sheet = b.page(pages, QLatin1String(page), QLatin1String(caption));
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 0, 0, 0);
    QFrame* frame = b.panel(sheet, QLatin1String(panel));
    column->addWidget(frame);
    if (panelOut)
        *panelOut = frame;
    return columnLayout(frame);
}

QBoxLayout* row(QBoxLayout* column)
{
    auto* line = new QHBoxLayout;
    column->addLayout(line);
    return line;
}

QMenu* menuOf(TfMain& form, const char* name)
{
    return form.findChild<QMenu*>(QLatin1String(name));
}

// A fixed list's items in the current language, from the window's text
// table, which also puts them back after a change of language.
QStringList tableItems(const char* combo)
{
    QStringList items;
    for (const TMainComboTexts& texts : MainComboTextTable()) {
        if (qstrcmp(texts.Combo, combo) != 0)
            continue;
        for (const char* pattern : texts.Items)
            if (*pattern)
                items << ShownText(ExpandTextPattern(pattern));
    }
    return items;
}

} // namespace

void TMainFormBuilder::buildParams(QWidget* tsParams)
{
    QWidget* content = leftTitlePage(*this, tsParams, QStringLiteral("pParamsLeft"), QStringLiteral("lParamsLeft"),
                                     QStringLiteral("imParamsLeft"), QStringLiteral("Settings"));
    QWidget* surface = scrolledPanel(*this, content, QStringLiteral("pParams"), QStringLiteral("sbParams"));
    auto* surfaceColumn = new QVBoxLayout(surface);
    surfaceColumn->setContentsMargins(0, 0, 0, 0);
    QTabWidget* pcParams = pageControl(surface, QStringLiteral("pcParams"));
    on(pcParams, TFormEvent::DrawTab, QStringLiteral("pcParamsDrawTab"));
    surfaceColumn->addWidget(pcParams);

    // General.
    {
        QFrame* p = nullptr;
        QBoxLayout* c = settingsPage(*this, pcParams, "tsParamsGeneral", "pParamsGeneral", "General", &p);
        auto* grid = new QGridLayout;
        c->addLayout(grid);
        grid->addWidget(label(p, QStringLiteral("lThemes"), QStringLiteral("Theme")), 0, 0);
        QComboBox* themes = list(p, QStringLiteral("cbThemes"), {});
        themes->setMaxVisibleItems(17);
        on(themes, TFormEvent::Change, QStringLiteral("cbThemesChange"));
        grid->addWidget(themes, 0, 1);
        grid->addWidget(label(p, QStringLiteral("lDateFormat"), QStringLiteral("Date format")), 1, 0);
        QComboBox* dates = list(p, QStringLiteral("cbDateFormat"),
                                {QStringLiteral("DMY"), QStringLiteral("MDY"), QStringLiteral("YMD")});
        on(dates, TFormEvent::Change, QStringLiteral("cbDateFormatChange"));
        grid->addWidget(dates, 1, 1);
        grid->addWidget(label(p, QStringLiteral("lLang"), QStringLiteral("Language")), 2, 0);
        QComboBox* lang = list(p, QStringLiteral("cbLang"), {});
        lang->setMaxVisibleItems(15);
        on(lang, TFormEvent::Change, QStringLiteral("cbLangChange"));
        grid->addWidget(lang, 2, 1);
        grid->addWidget(label(p, QStringLiteral("lVersionLang"), QStringLiteral("lVersionLang")), 2, 2);
        grid->setColumnStretch(1, 1);
        QCheckBox* ribbon = check(p, QStringLiteral("cbRibbonVisible"), QStringLiteral("Show the ribbon"));
        on(ribbon, TFormEvent::Click, QStringLiteral("cbRibbonVisibleClick"));
        c->addWidget(ribbon);
        QCheckBox* hint = check(p, QStringLiteral("cbShowHint"), QStringLiteral("Show hints"));
        on(hint, TFormEvent::Click, QStringLiteral("cbShowHintClick"));
        on(hint, TFormEvent::MouseUp, QStringLiteral("cbShowHintMouseUp"));
        c->addWidget(hint);
        for (const char* name : {"cbShowCellHint", "cbNoSoundEffects"}) {
            QCheckBox* box = check(p, QLatin1String(name), SpacedName(name + 2));
            on(box, TFormEvent::Click, QStringLiteral("cbShowHintClick"));
            c->addWidget(box);
        }
        c->addWidget(check(p, QStringLiteral("cbCheckNewVersion"), QStringLiteral("Check for new versions")));
        c->addWidget(check(p, QStringLiteral("cbConfimationQuit"), QStringLiteral("Confirm quitting")));
        QGroupBox* sleep = groupBox(p, QStringLiteral("gbSleepMode"), QStringLiteral("Sleep mode"));
        auto* sleepRow = new QHBoxLayout(sleep);
        sleepRow->addWidget(labeledEdit(sleep, QStringLiteral("leSleepModeThresholdDuration"),
                                        QStringLiteral("Threshold"), QString(), true, 4));
        sleepRow->addWidget(check(sleep, QStringLiteral("cbKeepSystemAwake"), QStringLiteral("Keep awake")),
                            0, Qt::AlignBottom);
        c->addWidget(sleep);
        c->addStretch(1);
    }

    // Search.
    {
        QFrame* p = nullptr;
        QBoxLayout* c = settingsPage(*this, pcParams, "tsParamsSearch", "pParamsSearch", "Search", &p);
        QGroupBox* search = groupBox(p, QStringLiteral("gbParamsSearch"), QStringLiteral("Search"));
        auto* searchColumn = columnLayout(search);
        for (const char* name : {"cbScanSystemFolders", "cbFollowJunctionPoints", "cbScanHiddenFolders",
                                 "cbScanHiddenFiles", "cbScanArchives"})
            searchColumn->addWidget(check(search, QLatin1String(name), SpacedName(name + 2)));
        on(m_form.findChild<QObject*>(QStringLiteral("cbScanArchives")), TFormEvent::Click,
           QStringLiteral("cbScanArchivesClick"));
        c->addWidget(search);
        QGroupBox* media = groupBox(p, QStringLiteral("gbMediaComparaison"), QStringLiteral("Media"));
        auto* mediaColumn = columnLayout(media);
        for (const char* name : {"cbCompareDurationVideo", "cbCompareDurationAudio"})
            mediaColumn->addWidget(check(media, QLatin1String(name), SpacedName(name + 2)));
        c->addWidget(media);
        c->addStretch(1);
    }

    // Clouds.
    {
        QFrame* p = nullptr;
        QBoxLayout* c = settingsPage(*this, pcParams, "tsParamsClouds", "pParamsClouds", "Clouds", &p);
        QWidget* clouds = nullptr;
        c->addWidget(scrollBox(p, QStringLiteral("sbClouds"), &clouds), 1);
        // The column heads live with the rows, which place them over their columns.
        label(clouds, QStringLiteral("lCloudName"), QStringLiteral("Cloud name:"));
        label(clouds, QStringLiteral("lCloudPath"), QStringLiteral("Path:"));
        QBoxLayout* line = row(c);
        line->addWidget(check(p, QStringLiteral("cbCloudCheckVolumeName"), QStringLiteral("Check the volume name")));
        QPushButton* volume = button(p, QStringLiteral("bCloudCheckVolumeName"), QStringLiteral("..."));
        on(volume, TFormEvent::Click, QStringLiteral("bCloudCheckVolumeNameClick"));
        line->addWidget(volume);
        line->addStretch(1);
        QPushButton* help = button(p, QStringLiteral("bCloudHelp"), QStringLiteral("?"));
        on(help, TFormEvent::Click, QStringLiteral("bCloudHelpClick"));
        line->addWidget(help);
    }

    // Advanced.
    {
        QFrame* p = nullptr;
        QBoxLayout* c = settingsPage(*this, pcParams, "tsParamsAdvanced", "pParamsAdvanced", "Advanced", &p);
        const std::pair<const char*, const char*> checks[] = {{"cbShowParamsExpert", "cbShowParamsExpertClick"},
                                                              {"cbShowExif", nullptr},
                                                              {"cbCompareCodecByFamily", nullptr},
                                                              {"cbAutoHideEmptyGroups", "cbAutoHideEmptyGroupsClick"}};
        for (const auto& [name, handler] : checks) {
            QCheckBox* box = check(p, QLatin1String(name), SpacedName(name + 2));
            if (handler)
                on(box, TFormEvent::Click, QLatin1String(handler));
            c->addWidget(box);
        }
        QBoxLayout* edits = row(c);
        edits->addWidget(labeledEdit(p, QStringLiteral("leCsvSeparator"), QStringLiteral("CSV separator"), QString(),
                                     false, 1));
        TLabeledEdit* escape =
            labeledEdit(p, QStringLiteral("leJockerEscape"), QStringLiteral("Wildcard escape"), QString(), false, 1);
        on(escape, TFormEvent::Exit, QStringLiteral("leJockerEscapeExit"));
        edits->addWidget(escape);
        edits->addWidget(label(p, QStringLiteral("lMediaSimilarContentSearchMode"), QStringLiteral("Search mode")),
                         0, Qt::AlignBottom);
        edits->addWidget(list(p, QStringLiteral("cmbMediaSimilarContentSearchMode"),
                              {QStringLiteral("Mode 1"), QStringLiteral("Mode 2")}),
                         0, Qt::AlignBottom);
        QPushButton* defaults = button(p, QStringLiteral("bParamsDefault"), QStringLiteral("Defaults"));
        on(defaults, TFormEvent::Click, QStringLiteral("bParamsDefaultClick"));
        c->addWidget(defaults, 0, Qt::AlignLeft);
        QGroupBox* cache = groupBox(p, QStringLiteral("gbCache"), QStringLiteral("Cache"));
        auto* cacheRow = new QHBoxLayout(cache);
        TLabeledEdit* tooOld = labeledEdit(cache, QStringLiteral("leDeleteCacheTooOldDays"), QStringLiteral("Days"),
                                           QString(), true, 3);
        on(tooOld, TFormEvent::Change, QStringLiteral("leDeleteCacheTooOldDaysChange"));
        cacheRow->addWidget(tooOld);
        QToolButton* clear = splitButton(cache, QStringLiteral("bClearCacheAll"), QStringLiteral("Clear"));
        clear->setMenu(menuOf(m_form, "pmClearCaches"));
        on(clear, TFormEvent::Click, QStringLiteral("bClearCacheAllClick"));
        cacheRow->addWidget(clear, 0, Qt::AlignBottom);
        cacheRow->addStretch(1);
        c->addWidget(cache);
        QGroupBox* trash = groupBox(p, QStringLiteral("gbTrash"), QStringLiteral("Storage folder"));
        auto* trashRow = new QHBoxLayout(trash);
        auto* trashEdit = make<QLineEdit>(trash, QStringLiteral("eTrash"));
        on(trashEdit, TFormEvent::Enter, QStringLiteral("eTrashEnter"));
        on(trashEdit, TFormEvent::Exit, QStringLiteral("eTrashExit"));
        trashRow->addWidget(trashEdit, 1);
        const std::pair<const char*, const char*> trashButtons[] = {{"btTrash", "btTrashClick"},
                                                                    {"bTrashOpenExplorer", "bTrashOpenExplorerClick"},
                                                                    {"bTrashEmpty", "bTrashEmptyClick"}};
        for (const auto& [name, handler] : trashButtons) {
            QPushButton* b = button(trash, QLatin1String(name), QStringLiteral("..."));
            on(b, TFormEvent::Click, QLatin1String(handler));
            trashRow->addWidget(b);
        }
        c->addWidget(trash);
        QGroupBox* debug = groupBox(p, QStringLiteral("gbDebug"), QStringLiteral("Debug"));
        auto* debugRow = new QHBoxLayout(debug);
        QCheckBox* level = check(debug, QStringLiteral("cbLogLevel3"), QStringLiteral("Verbose mode"));
        on(level, TFormEvent::Click, QStringLiteral("cbLogLevel3Click"));
        debugRow->addWidget(level);
        QCheckBox* mode = check(debug, QStringLiteral("cbDebugMode"), QStringLiteral("Debug mode"));
        on(mode, TFormEvent::Click, QStringLiteral("cbDebugModeClick"));
        debugRow->addWidget(mode);
        c->addWidget(debug);
        c->addStretch(1);
    }

    buildParamsExpert(pcParams);
}

void TMainFormBuilder::buildParamsExpert(QTabWidget* pcParams)
{
    QWidget* expert = page(pcParams, QStringLiteral("tsParamsExpert"), QStringLiteral("Expert"));
    auto* expertColumn = new QVBoxLayout(expert);
    expertColumn->setContentsMargins(0, 0, 0, 0);
    QTabWidget* pages = pageControl(expert, QStringLiteral("pcParamsExpert"));
    on(pages, TFormEvent::DrawTab, QStringLiteral("pcParamsExpertDrawTab"));
    expertColumn->addWidget(pages);

    {
        QFrame* p = nullptr;
        QBoxLayout* c = settingsPage(*this, pages, "tsParamsExpert0", "pParamsExpert0", "", &p);
        QBoxLayout* threads = row(c);
        threads->addWidget(label(p, QStringLiteral("lMaxThreads"), QString()));
        QComboBox* maxThreads = list(p, QStringLiteral("cbMaxThreads"), {});
        maxThreads->setMaxVisibleItems(16);
        threads->addWidget(maxThreads);
        threads->addStretch(1);
        QGroupBox* archives = groupBox(p, QStringLiteral("gbArchives"), QString());
        auto* grid = new QGridLayout(archives);
        grid->addWidget(labeledEdit(archives, QStringLiteral("leArchivesSizeMax"), QString(), QString(), true, 4),
                        0, 0);
        grid->addWidget(list(archives, QStringLiteral("cbArchivesSizeMax"), kSizeUnits, 0), 0, 1, Qt::AlignBottom);
        grid->addWidget(labeledEdit(archives, QStringLiteral("leArchivesFileSizeMax"), QString(), QString(), true, 4),
                        0, 2);
        grid->addWidget(list(archives, QStringLiteral("cbArchivesFileSizeMax"), kSizeUnits, 0), 0, 3,
                        Qt::AlignBottom);
        grid->addWidget(check(archives, QStringLiteral("cbArchivesScanArchivesUnalterable"), QString()),
                        1, 0, 1, 4);
        QCheckBox* alterable = check(archives, QStringLiteral("cbArchivesScanArchivesAlterable"), QString(), true);
        alterable->setEnabled(false);
        grid->addWidget(alterable, 2, 0, 1, 4);
        grid->addWidget(
            check(archives, QStringLiteral("cbArchivesLikeFolder"), QString(), true),
            3, 0, 1, 4);
        grid->addWidget(label(archives, QStringLiteral("lArchivesScanRegularArchives"), QStringLiteral(".zip .7z")),
                        4, 0, 1, 4);
        grid->addWidget(label(archives, QStringLiteral("lArchivesScanUnalterableArchives"), QStringLiteral(".iso")),
                        5, 0, 1, 4);
        c->addWidget(archives);
        c->addStretch(1);
    }
    {
        QFrame* p = nullptr;
        QBoxLayout* c = settingsPage(*this, pages, "tsParamsExpert1", "pParamsExpert1", "", &p);
        QGroupBox* excluded = groupBox(p, QStringLiteral("gbExcludedFiles"), QString());
        auto* column = columnLayout(excluded);
        QBoxLayout* top = row(column);
        QToolButton* clear = splitButton(excluded, QStringLiteral("bClearExcludedFiles"), QString());
        clear->setMenu(menuOf(m_form, "pmClearExcludedFiles"));
        on(clear, TFormEvent::Click, QStringLiteral("bClearExcludedFilesClick"));
        top->addWidget(clear);
        QCheckBox* crash = check(excluded, QStringLiteral("cbCrashMode"), QString());
        on(crash, TFormEvent::Click, QStringLiteral("cbCrashModeClick"));
        top->addWidget(crash);
        top->addStretch(1);
        QPlainTextEdit* files = make<QPlainTextEdit>(excluded, QStringLiteral("mExcludedFiles"));
        files->setReadOnly(true);
        column->addWidget(files);
        QBoxLayout* bottom = row(column);
        QPushButton* refresh = button(excluded, QStringLiteral("bRefreshExcludedFiles"), QString());
        on(refresh, TFormEvent::Click, QStringLiteral("bRefreshExcludedFilesClick"));
        bottom->addWidget(refresh);
        QPushButton* black = button(excluded, QStringLiteral("bExcludedFilesAdd2BlackList"), QString());
        on(black, TFormEvent::Click, QStringLiteral("bExcludedFilesAdd2BlackListClick"));
        bottom->addWidget(black);
        bottom->addWidget(check(excluded, QStringLiteral("cbProcessExcludedFiles"), QString()));
        c->addWidget(excluded, 1);
    }
    {
        QFrame* p = nullptr;
        QBoxLayout* c = settingsPage(*this, pages, "tsParamsExpert2", "pParamsExpert2", "", &p);
        // Two to a row: in one column the five boxes leave the lists below
        // no room at the window's designed size.
        auto* boxes = new QGridLayout;
        c->addLayout(boxes);
        int box = 0;
        for (const char* name : {"cbRegroupEmptyMetadata", "cbShowHiddenShares", "cbAlsoDeleteEmptySystemDirs",
                                 "cbDuplFoldersFastMode", "cbSpeedVsAccuracyImgAlt"}) {
            boxes->addWidget(check(p, QLatin1String(name), QString()), box / 2, box % 2);
            ++box;
        }
        QObject* speed = m_form.findChild<QObject*>(QStringLiteral("cbSpeedVsAccuracyImgAlt"));
        on(speed, TFormEvent::KeyPress, QStringLiteral("cbSpeedVsAccuracyImgAltKeyPress"));
        on(speed, TFormEvent::MouseUp, QStringLiteral("cbSpeedVsAccuracyImgAltMouseUp"));
        auto* grid = new QGridLayout;
        c->addLayout(grid);
        int r = 0;
        grid->addWidget(label(p, QStringLiteral("lConfirmMasterFileReplacement"), QString()), r, 0);
        grid->addWidget(
            list(p, QStringLiteral("cbConfirmMasterFileReplacement"), tableItems("cbConfirmMasterFileReplacement")),
            r++, 1);
        // Each list has its label, named after it, for the words.
        for (const char* name : {"ConfirmRemoveSystemFiles", "ConfirmRemoveAllDupl", "ConfirmRemoveDupl",
                                 "ConfirmMove2StorageFolder"}) {
            grid->addWidget(label(p, QStringLiteral("l") + QLatin1String(name), QString()), r, 0);
            const QString combo = QStringLiteral("cb") + QLatin1String(name);
            QComboBox* confirm = list(p, combo, tableItems(qPrintable(combo)));
            tag(confirm, 2);
            grid->addWidget(confirm, r++, 1);
        }
        TLabeledEdit* openMax =
            labeledEdit(p, QStringLiteral("leSelectionOpenMaxFiles"), QString(), QString(), true, 0);
        grid->addWidget(openMax, r++, 0, 1, 2);
        TLabeledEdit* margin = labeledEdit(p, QStringLiteral("leImageMargin100Value"), QString(), QString(), true, 2);
        on(margin, TFormEvent::Enter, QStringLiteral("leImageMargin100ValueEnter"));
        on(margin, TFormEvent::KeyUp, QStringLiteral("leImageMargin100ValueKeyUp"));
        grid->addWidget(margin, r, 0);
        QComboBox* marginMode = list(p, QStringLiteral("cbImageMargin100Mode"),
                                     {QStringLiteral("%"), QStringLiteral("% Min(W, H)"), QStringLiteral("% Max(W, H)")});
        on(marginMode, TFormEvent::Click, QStringLiteral("cbImageMargin100ModeClick"));
        on(marginMode, TFormEvent::Enter, QStringLiteral("cbImageMargin100ModeEnter"));
        grid->addWidget(marginMode, r++, 1, Qt::AlignBottom);
        grid->addWidget(label(p, QStringLiteral("lVideoAnalysisMode"), QString()), r, 0);
        QComboBox* video = list(p, QStringLiteral("cmbVideoAnalysisMode"),
                                tableItems("cmbVideoAnalysisMode"), 0);
        on(video, TFormEvent::Click, QStringLiteral("cmbVideoAnalysisModeClick"));
        on(video, TFormEvent::Enter, QStringLiteral("cmbVideoAnalysisModeEnter"));
        grid->addWidget(video, r++, 1);
        grid->setColumnStretch(2, 1);
        c->addStretch(1);
    }
    {
        QFrame* p = nullptr;
        QBoxLayout* c = settingsPage(*this, pages, "tsParamsExpert3", "pParamsExpert3", "", &p);
        QBoxLayout* top = row(c);
        top->addWidget(list(p, QStringLiteral("cbItemDateType"),
                            tableItems("cbItemDateType"), 2));
        QPushButton* proxy = button(p, QStringLiteral("bProxy"), QStringLiteral("Proxy"));
        on(proxy, TFormEvent::Click, QStringLiteral("bProxyClick"));
        top->addWidget(proxy);
        top->addStretch(1);
        QGroupBox* issues = groupBox(p, QStringLiteral("gbConfigIssues"), QString());
        auto* issuesColumn = columnLayout(issues);
        QPlainTextEdit* text = make<QPlainTextEdit>(issues, QStringLiteral("mConfigIssues"));
        text->setReadOnly(true);
        issuesColumn->addWidget(text);
        // Hidden while there is no issue to list, so no empty box stands on the page.
        issues->hide();
        c->addWidget(issues, 1);
        QGroupBox* clean = groupBox(p, QStringLiteral("gbCacheClean"), QString());
        auto* cleanRow = new QHBoxLayout(clean);
        cleanRow->addWidget(
            labeledEdit(clean, QStringLiteral("leAutoPurgeCacheFileSize"), QString(), QString(), true, 4));
        cleanRow->addWidget(list(clean, QStringLiteral("cbAutoPurgeCacheFileSize"), kSizeUnits, 0), 0,
                            Qt::AlignBottom);
        cleanRow->addWidget(
            labeledEdit(clean, QStringLiteral("leAutoPurgeCacheFileDays"), QString(), QString(), true, 4));
        c->addWidget(clean);
        // Takes the page's spare height only while the issues' box is hidden.
        c->addStretch(0);
    }
}
