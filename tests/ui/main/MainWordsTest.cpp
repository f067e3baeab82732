#include "foundation/widgets/LabeledEdit.h"
#include "settings/Lang.h"
#include "ui/main/form/MainTexts.h"
#include "ui/main/form/MainTextsRules.h"
#include "ui/main/MainShownTexts.h"
#include "ui/main/MainWindowFixture.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>

namespace {

const char* slotName(TTextSlot slot)
{
    switch (slot) {
    case TTextSlot::Caption:
        return "caption";
    case TTextSlot::Hint:
        return "hint";
    case TTextSlot::EditLabel:
        return "label";
    case TTextSlot::EditLabelHint:
        return "label hint";
    case TTextSlot::CueBanner:
        return "prompt";
    }
    return "?";
}

bool asksForText(const char* pattern)
{
    static const QRegularExpression textNumber(QStringLiteral(R"(\{\d+[}:])"));
    return textNumber.match(QString::fromUtf8(pattern)).hasMatch();
}

bool blank(const QString& text)
{
    return text.trimmed().isEmpty();
}

class MainWordsTest : public MainWindowTest {
protected:
    void TearDown() override
    {
        form.reset();
        SetLang(nullptr);
        MainWindowTest::TearDown();
    }
};

} // namespace

TEST_F(MainWordsTest, EveryCaptionHintAndMenuItemOfTheBuiltFormHasWords)
{
    // The program's own English table, as the start-up sets it up when no
    // language file is there.
    auto lang = std::make_shared<TLang>(home.path(), QStringLiteral("<Zentrovo>"));
    ASSERT_TRUE(lang->SetSource(4));
    SetLang(lang);
    form = std::make_unique<TfMain>(TMainStartOptions{});
    SetMainTexts(*form);

    QStringList faults;
    for (const TMainText& text : MainTextTable()) {
        if (!asksForText(text.Pattern))
            continue;
        QObject* control = form->findChild<QObject*>(QLatin1String(text.Control));
        if (control && blank(maintest::shownInSlot(control, text.Slot)))
            faults << QStringLiteral("%1: empty %2 (%3)")
                          .arg(QLatin1String(text.Control), QLatin1String(slotName(text.Slot)),
                               QString::fromUtf8(text.Pattern));
    }
    for (const TMainComboTexts& combo : MainComboTextTable()) {
        auto* box = form->findChild<QComboBox*>(QLatin1String(combo.Combo));
        if (!box)
            continue;
        for (int i = 0; i < box->count() && i < int(combo.Items.size()); ++i)
            if (asksForText(combo.Items[size_t(i)]) && blank(box->itemText(i)))
                faults << QStringLiteral("%1: empty item %2").arg(QLatin1String(combo.Combo)).arg(i);
    }
    // Menus and tabs: every item and page shows words, whatever made it.
    // Unnamed actions without a menu are Qt's own (an edit's clear button).
    for (QAction* action : form->findChildren<QAction*>())
        if (!action->objectName().isEmpty() && !action->isSeparator() && blank(action->text()))
            faults << QStringLiteral("menu item %1 has no words").arg(action->objectName());
    for (QMenu* menu : form->findChildren<QMenu*>())
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && blank(action->text()))
                faults << QStringLiteral("an item of menu %1 has no words").arg(menu->objectName());
    for (QTabWidget* pages : form->findChildren<QTabWidget*>())
        for (int i = 0; i < pages->count(); ++i)
            if (blank(pages->tabText(i)) && !pages->tabBar()->isHidden())
                faults << QStringLiteral("page %1 of %2 has no caption").arg(i).arg(pages->objectName());
    // A control built with its name for its words shows that name to the
    // user as soon as its panel does, hidden or not today. The "…Ref"
    // controls are the scan page's pattern, never shown: a page copies their
    // places and fonts, not their words.
    // Spaced out ("File ext" on lFileExt) it is still the name, not words,
    // unless the text table or the form's own words ("Debug mode") give the
    // control those very words.
    QSet<QString> captioned{QStringLiteral("cbCrashMode"), QStringLiteral("cbDebugMode"), QStringLiteral("bClearAll")};
    for (const TMainText& text : MainTextTable())
        if (text.Slot == TTextSlot::Caption)
            captioned.insert(QLatin1String(text.Control));
    const auto showsItsName = [&captioned](const QObject* control, const QString& text) {
        const QString name = control->objectName();
        if (name.isEmpty() || name.endsWith(QLatin1String("Ref")))
            return false;
        if (text == name)
            return true;
        const QString words = text.trimmed();
        QString squashed = words;
        squashed.remove(u' ');
        return words.contains(u' ') && !captioned.contains(name) && name.endsWith(squashed, Qt::CaseInsensitive);
    };
    for (QLabel* label : form->findChildren<QLabel*>())
        if (showsItsName(label, label->text()))
            faults << QStringLiteral("label %1 shows its own name").arg(label->objectName());
    for (QAbstractButton* button : form->findChildren<QAbstractButton*>())
        if (showsItsName(button, button->text()))
            faults << QStringLiteral("button %1 shows its own name").arg(button->objectName());
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}
