#include "ui/main/form/MainTexts.h"

#include "foundation/widgets/LabeledEdit.h"
#include "foundation/widgets/LibGenControls.h"
#include "settings/Lang.h"
#include "settings/Settings.h"
#include "sysinfo/SysinfoProduct.h"
#include "ui/look/Container.h"
#include "ui/look/ThemeValues.h"
#include "ui/main/Main.h"
#include "ui/main/folders/MainFolderSource.h"
#include "ui/main/look/MainHelpPage.h"
#include "ui/main/look/MainLooks.h"
#include "ui/main/lifecycle/MainProgramPlaces.h"
#include "ui/main/scans/MainScanStartScans.h"
#include "ui/main/form/MainTextsRules.h"
#include "ui/main/look/MainHelpPage.h"
#include "ui/main/folders/MainTreeEvents.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>

namespace {

QTabWidget* pagesOf(QWidget* page)
{
    for (QWidget* parent = page->parentWidget(); parent; parent = parent->parentWidget())
        if (auto* pages = qobject_cast<QTabWidget*>(parent); pages && pages->indexOf(page) >= 0)
            return pages;
    return nullptr;
}

void setCaption(QObject* control, const QString& text)
{
    if (auto* action = qobject_cast<QAction*>(control))
        return action->setText(text);
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        return button->setText(text);
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->setText(text);
    if (auto* box = qobject_cast<QGroupBox*>(control))
        return box->setTitle(text);
    auto* widget = qobject_cast<QWidget*>(control);
    if (!widget)
        return;
    if (QTabWidget* pages = pagesOf(widget))
        return pages->setTabText(pages->indexOf(widget), text);
    // A panel shows its caption on its own unnamed label.
    for (auto* label : widget->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (label->objectName().isEmpty())
            return label->setText(text);
}

void setText(TfMain& form, const char* name, TTextSlot slot, const QString& text)
{
    QObject* control = form.findChild<QObject*>(QLatin1String(name));
    if (!control)
        return;
    const QString shown = ShownText(text);
    switch (slot) {
    case TTextSlot::Caption:
        setCaption(control, shown);
        break;
    case TTextSlot::Hint:
        if (auto* action = qobject_cast<QAction*>(control))
            action->setToolTip(shown);
        else if (auto* widget = qobject_cast<QWidget*>(control))
            widget->setToolTip(shown);
        break;
    case TTextSlot::EditLabel:
    case TTextSlot::EditLabelHint:
        if (auto* edit = qobject_cast<TLabeledEdit*>(control)) {
            if (slot == TTextSlot::EditLabel)
                edit->EditLabel()->setText(shown);
            else
                edit->EditLabel()->setToolTip(shown);
        }
        break;
    case TTextSlot::CueBanner:
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            SetCueBanner(edit, shown);
        break;
    }
}

QString tabCaption(int32_t text, int32_t before, int32_t after, const TThemePair& trims, int32_t extraAfter)
{
    return PaddedCaption(GetLangText(text), GetLangCaptionBlanks(before) + trims.First,
                         GetLangCaptionBlanks(after) + trims.Second + extraAfter);
}

void setTabCaptions(TfMain& form)
{
    const TThemeValues& theme = ThemeValues();
    const std::pair<const char*, int32_t> mainTabs[] = {
        {"tsScanConfig", 10000}, {"tsScanResult", 10001}, {"tsParams", 10002}, {"tsHelp", 10004}, {"tsAbout", 10013}};
    for (const auto& [name, text] : mainTabs)
        setText(form, name, TTextSlot::Caption, tabCaption(text, 250, 251, theme.TabMainTrims, 0));
    setText(form, "tsDebug", TTextSlot::Caption, QStringLiteral("Debug"));
    const std::pair<const char*, int32_t> configTabs[] = {{"tsParamsGeneral", 10200},
                                                          {"tsParamsSearch", 10202},
                                                          {"tsParamsAdvanced", 10204},
                                                          {"tsParamsClouds", 10208},
                                                          {"tsParamsExpert", 10206}};
    for (const auto& [name, text] : configTabs)
        setText(form, name, TTextSlot::Caption, tabCaption(text, 256, 257, theme.TabParamsTrims, 2));
    // The about page's title repeats its tab, padding included.
    if (auto* about = form.findChild<QWidget*>(QStringLiteral("tsAbout")))
        if (QTabWidget* pages = pagesOf(about))
            setText(form, "lAboutLeft", TTextSlot::Caption, pages->tabText(pages->indexOf(about)));
}

void setLanguageList(TfMain& form)
{
    auto* languages = form.findChild<QComboBox*>(QStringLiteral("cbLang"));
    if (!languages)
        return;
    const QSignalBlocker quiet(languages);
    languages->clear();
    const std::shared_ptr<TLang> lang = GetLang();
    if (!lang)
        return;
    for (int32_t i = 0; i < lang->GetCount(); ++i)
        languages->addItem(lang->GetLanguageName(i));
    languages->setCurrentIndex(lang->GetCurrentIndex());
}

// Clears and fills the combo box, keeping the chosen index.
void refill(QComboBox* combo, const QStringList& items)
{
    if (!combo)
        return;
    const QSignalBlocker quiet(combo);
    const int index = combo->currentIndex();
    combo->clear();
    combo->addItems(items);
    combo->setCurrentIndex(index < combo->count() ? index : -1);
}

void setAboutPage(TfMain& form)
{
    if (auto* version = form.findChild<QLabel*>(QStringLiteral("lVersionAppli"))) {
        version->setText(GetProductText(0, false, QStringLiteral(" "), 0, true));
        QPalette palette = version->palette();
        palette.setColor(QPalette::WindowText, QColor(171, 87, 11));
        version->setPalette(palette);
    }
    if (auto* picture = form.findChild<QLabel*>(QStringLiteral("imAboutZtv")); picture && dmContainer)
        if (dmContainer->vilAboutZtv.IsValidIndex(0))
            picture->setPixmap(QPixmap::fromImage(dmContainer->vilAboutZtv.Image(0)));
    setText(form, "lVersionLang", TTextSlot::Caption, LanguageVersionText());
    if (const auto& url = MainProgramPlaces().WebSiteUrl)
        setText(form, "llWebSite", TTextSlot::Caption,
                LinkCaption(url(true, true), url(false, false)));
}

// Both media-mode highlights end 20 pixels right of the longer caption.
void fitModeRollovers(TfMain& form)
{
    auto* similar = form.findChild<QLabel*>(QStringLiteral("lModeMediaSimilarContent"));
    auto* notSimilar = form.findChild<QLabel*>(QStringLiteral("lModeMediaNotSimilarContent"));
    if (!similar || !notSimilar)
        return;
    const auto rightOf = [](QLabel* label) { return label->x() + label->sizeHint().width(); };
    const int right = qMax(rightOf(similar), rightOf(notSimilar)) + 20;
    for (const char* name : {"lModeMediaSimilarContentRollover", "lModeMediaNotSimilarContentRollover"})
        if (auto* rollover = form.findChild<QWidget*>(QLatin1String(name)))
            rollover->resize(right - rollover->x(), rollover->height());
}

// The mode page places its labels by hand: each takes its text's width, a
// media kind's at most up to the next kind's picture.
void fitModePageLabels(TfMain& form)
{
    const std::pair<const char*, const char*> labels[] = {
        {"lImages", "sbVideos"}, {"lVideos", "sbAudios"}, {"lAudios", nullptr}, {"lSensibility", nullptr},
        {"lSensibilityMax", nullptr}, {"lSensibilityNormal", nullptr}, {"lSensibilityMin", nullptr}};
    for (const auto& [name, next] : labels) {
        auto* label = form.findChild<QLabel*>(QLatin1String(name));
        if (!label || label->parentWidget()->layout())
            continue;
        int width = label->sizeHint().width();
        if (const QWidget* neighbour = next ? form.findChild<QWidget*>(QLatin1String(next)) : nullptr)
            width = qMin(width, neighbour->x() - label->x() - 4);
        label->resize(width, label->height());
    }
}

void setFilesHeader(TfMain& form)
{
    auto* files = form.findChild<QTableWidget*>(QStringLiteral("sgFiles"));
    if (!files || files->rowCount() < 1)
        return;
    const int32_t texts[] = {11010, 11011, 11012};
    for (int column = 0; column < 3 && column < files->columnCount(); ++column) {
        if (!files->item(0, column))
            files->setItem(0, column, new QTableWidgetItem);
        files->item(0, column)->setText(GetLangText(texts[column]));
    }
}

} // namespace

void SetMainTexts(TfMain& form)
{
    form.setWindowTitle(GetProductText(2, false, QStringLiteral("  "), 2, true));
    setLanguageList(form);
    for (const TMainText& text : MainTextTable())
        setText(form, text.Control, text.Slot, ExpandTextPattern(text.Pattern));
    if (auto* roots = dynamic_cast<TFolderSource*>(form.LocationTree))
        roots->UpdateRootTeDirsCaptions();
    setTabCaptions(form);
    setAboutPage(form);

    refill(form.findChild<QComboBox*>(QStringLiteral("cbDateFormat")),
           ShownText(GetLangText(10862)).split(u'\n'));
    form.RefreshScanConfigPanels();
    if (auto* hidden = form.findChild<QWidget*>(QStringLiteral("cbScanHiddenFolders")))
        hidden->setEnabled(Settings.SkipHiddenDir.load() == 0);
    for (const TMainComboTexts& combo : MainComboTextTable()) {
        std::array<QString, 6> items;
        for (size_t i = 0; i < items.size(); ++i)
            items[i] = ExpandTextPattern(combo.Items[i]);
        if (auto* control = form.findChild<QComboBox*>(QLatin1String(combo.Combo)))
            SetComboItemTexts(control, items);
    }
    form.SetWildcardHints();
    fitModeRollovers(form);
    fitModePageLabels(form);

    auto* imageOrientation = form.findChild<QComboBox*>(QStringLiteral("cmbFiltImageOrientation"));
    refill(imageOrientation, {GetLangText(10653), GetLangText(10654), GetLangText(10655)});
    if (imageOrientation) {
        QStringList items;
        for (int i = 0; i < imageOrientation->count(); ++i)
            items << imageOrientation->itemText(i);
        refill(form.findChild<QComboBox*>(QStringLiteral("cmbFiltVideoOrientation")), items);
    }
    setFilesHeader(form);
    form.SetStartButtonTexts();
    if (TMainScans* scans = form.Scans())
        scans->List().RefreshTabs();

    setText(form, "lArchivesScanRegularArchives", TTextSlot::Caption,
            ArchiveExtensionsLabel(QStringLiteral(".7z|.tar|.xz|.wim|.zip|.cb7|.cbt|.cbz|")));
    setText(form, "lArchivesScanUnalterableArchives", TTextSlot::Caption,
            ArchiveExtensionsLabel(QStringLiteral(".ar|.arj|.gz|.bz2|.cab|.dmg|.iso|.lzh|.lzma|.msi|.rar|.cbr|")));
    form.ApplyLanguageTabFont();
    RemeasureTabs(form);
}
