/*
 * Exercises small widget helpers: renaming combo box items without moving the selection, filtering
 * keys typed into decimal fields, setting placeholder text and asking whether a key is held.
 */
#include "foundation/widgets/LibGenControls.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

namespace {

TEST(LibGenControls, ComboTextsChangeButTheSelectionStays)
{
    QComboBox combo;
    combo.addItems({"B", "KB", "MB"});
    combo.setCurrentIndex(2);
    // Six texts for three items: only the first three are renamed, in order, and index 2 stays
    // selected.
    SetComboItemTexts(&combo, {"o", "Ko", "Mo", "Go", "To", "Po"});
    EXPECT_EQ(combo.count(), 3) << "only the items the combo box has";
    EXPECT_EQ(combo.itemText(0), QStringLiteral("o"));
    EXPECT_EQ(combo.itemText(2), QStringLiteral("Mo"));
    EXPECT_EQ(combo.currentIndex(), 2);

    QComboBox many;
    for (int i = 0; i < 8; ++i)
        many.addItem(QString::number(i));
    many.setCurrentIndex(7);
    SetComboItemTexts(&many, {"a", "b", "c", "d", "e", "f"});
    EXPECT_EQ(many.itemText(5), QStringLiteral("f"));
    EXPECT_EQ(many.itemText(6), QStringLiteral("6")) << "items beyond the sixth keep their texts";
    EXPECT_EQ(many.currentIndex(), 7);
}

TEST(LibGenControls, DecimalKeyFilter)
{
    QLineEdit edit;
    QSpinBox spin;
    const struct {
        QString text;
        QChar key;
        bool passes;
    } cases[] = {
        {"", '5', true},       {"12", '0', true},     {"12", '.', true},     {"12", ',', true},
        {"1.2", '.', false},   {"1.2", ',', false},   {"1,2", '.', false},   {"", 'a', false},
        {"", '-', false},      {"1.5", '\b', true},   {"", QChar(3), true},  {"", QChar(0x0660), false},
    };
    // FilterDecimalKey reads the widget's current text and either leaves the key as it is or sets
    // it to QChar(0). A separator passes only while the text holds neither '.' nor ','.
    for (const auto& c : cases) {
        edit.setText(c.text);
        QChar key = c.key;
        FilterDecimalKey(&edit, key);
        EXPECT_EQ(key, c.passes ? c.key : QChar(0)) << c.text.toStdString() << " + " << int(c.key.unicode());
    }
    // The spin box shows 12, which has no separator yet, so '.' is let through.
    spin.setValue(12);
    QChar key = '.';
    FilterDecimalKey(&spin, key);
    EXPECT_EQ(key, QChar('.')) << "a spin box's text is read too";
}

TEST(LibGenControls, CueBannerAndKeys)
{
    QLineEdit edit;
    SetCueBanner(&edit, QStringLiteral("*.jpg;*.png"));
    EXPECT_EQ(edit.placeholderText(), QStringLiteral("*.jpg;*.png"));
    EXPECT_FALSE(IsKeyDown(0x41)) << "only modifier keys are known";
    EXPECT_FALSE(IsKeyDown(VirtualKeys::VK_CONTROL)) << "no key is held in the test";
}

} // namespace
