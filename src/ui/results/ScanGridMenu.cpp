/*
 * Builds the results grid's popup from the GridMenuEntries table and then keeps it in step with
 * state worked out elsewhere. The constructor walks the entries once, creating separators,
 * sub-menus and command actions. It records each action in m_items and each sub-menu in m_menus by
 * objectName, and every later call finds items only through these two hashes. UpdateMenuCaptions,
 * ApplyStates and ApplyChecks change text, visibility, enabled state and check marks, and a
 * command click leaves through OnCommand with the entry's name and tag.
 */
#include "ui/results/ScanGridMenu.h"

#include "ui/look/Container.h"
#include "ui/results/ScanGridCellLayout.h"
#include "ui/results/ScanGridMenuItems.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

namespace {

// Pictures of the two toggles, checked and not.
constexpr int32_t kSimilarityOn = 32;
constexpr int32_t kSimilarityOff = 33;
constexpr int32_t kSingleItemsOn = 36;
constexpr int32_t kSingleItemsOff = 37;

// A colour item shows its colour: a framed square of the highlight.
QPixmap colourSwatch(int32_t colour)
{
    // The frame is drawn from 2 to 13, leaving a transparent margin inside the 16-pixel pixmap.
    QPixmap swatch(16, 16);
    swatch.fill(Qt::transparent);
    QPainter painter(&swatch);
    painter.setPen(QColor(0x60, 0x60, 0x60));
    painter.setBrush(QColor::fromRgb(HighlightColour(colour)));
    painter.drawRect(2, 2, 11, 11);
    return swatch;
}

void setPicture(QAction* action, int32_t picture)
{
    // The index is stored even when it is -1. An icon is set only for a non-negative index once
    // dmContainer exists; otherwise the action keeps whatever icon it had.
    action->setProperty("ImageIndex", picture);
    if (picture >= 0 && dmContainer != nullptr)
        action->setIcon(QPixmap::fromImage(dmContainer->ilPopupMenuGrid.Image(picture)));
}

// Colour items are told apart by their colour, not by a picture of the list.
bool isColourItem(const TMenuEntry& entry)
{
    // Only generated colour items carry this text number: buildEntries gives each of them 11544,
    // and no row of the table uses it.
    return entry.TextId == 11544;
}

} // namespace

TScanGridMenu::TScanGridMenu(QMenu* popup)
    : QObject(popup)
    , m_popup(popup)
{
    // The empty key stands for the popup itself, so a top-level entry, whose Parent is null, looks
    // up QString() and gets the popup.
    m_menus.insert(QString(), popup);
    // Radio items show as such; their marks are set by the commands, which
    // an optional exclusion leaves free to clear them all.
    QHash<QString, QActionGroup*> radioGroups;
    for (const TMenuEntry& entry : GridMenuEntries()) {
        // The parent's sub-menu must already be in m_menus, which holds because GridMenuEntries
        // lists parents before their children.
        QMenu* parent = m_menus.value(entry.Parent ? QString::fromLatin1(entry.Parent) : QString());
        const QString name = QString::fromLatin1(entry.Name);
        QAction* action = nullptr;
        switch (entry.Kind) {
        case TMenuEntryKind::Separator:
            action = parent->addSeparator();
            break;
        case TMenuEntryKind::SubMenu: {
            auto* menu = new QMenu(parent);
            menu->setObjectName(name);
            parent->addMenu(menu);
            m_menus.insert(name, menu);
            action = menu->menuAction();
            break;
        }
        case TMenuEntryKind::Command: {
            action = parent->addAction(QString());
            const int32_t tag = entry.Tag;
            // Name and tag are captured by value. OnCommand is tested at click time, so it may be
            // assigned after construction.
            connect(action, &QAction::triggered, this, [this, name, tag] {
                if (OnCommand)
                    OnCommand(name, tag);
            });
            break;
        }
        }
        action->setObjectName(name);
        action->setProperty("Tag", entry.Tag);
        action->setProperty("RadioGroup", entry.Radio);
        setPicture(action, entry.Picture);
        // This runs after setPicture, so a colour item's swatch replaces any image-list icon its
        // picture index gave it.
        if (isColourItem(entry))
            action->setIcon(colourSwatch(entry.Tag));
        // The two toggles have no radio group but still need a check mark for ApplyChecks to set.
        if (entry.Radio != 0 || name == QLatin1String("miShowSimilarity") || name == QLatin1String("miShowSingleItems"))
            action->setCheckable(true);
        if (entry.Radio != 0) {
            // Keys join parent and radio number. "miOrderDuplicates/1" (the sort keys) and
            // "miOrderDuplicates/2" (ascending, descending) stay separate groups, and so does
            // radio 1 under miOrderGroups.
            const QString key = QString::fromLatin1(entry.Parent) + u'/' + QString::number(entry.Radio);
            QActionGroup*& group = radioGroups[key];
            if (group == nullptr) {
                group = new QActionGroup(this);
                group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
            }
            group->addAction(action);
        }
        m_items.insert(name, action);
    }
    // A default TGridChecks unchecks every order and highlight item and checks both Descending
    // items, because the Ascending flags start false.
    ApplyChecks(TGridChecks());
    UpdateMenuCaptions(false);
}

void TScanGridMenu::UpdateMenuCaptions(bool groupColumnCollapsed)
{
    // Entries come parents first, so the group items copy captions already set.
    for (const TMenuEntry& entry : GridMenuEntries()) {
        if (entry.Kind == TMenuEntryKind::Separator)
            continue;
        QAction* action = m_items.value(QString::fromLatin1(entry.Name));
        // No letter is an accelerator: an "&" shows as it stands.
        action->setText(GridMenuCaption(entry, groupColumnCollapsed).replace(u'&', QStringLiteral("&&")));
    }
}

void TScanGridMenu::ApplyStates(const TMenuStates& states)
{
    // Only names present in the hashes change. Any other item keeps the visibility and enabled
    // state of earlier calls, and names with no item are skipped.
    for (auto it = states.Visible.begin(); it != states.Visible.end(); ++it) {
        if (QAction* action = m_items.value(it.key()))
            action->setVisible(it.value());
    }
    for (auto it = states.Enabled.begin(); it != states.Enabled.end(); ++it) {
        if (QAction* action = m_items.value(it.key()))
            action->setEnabled(it.value());
    }
}

void TScanGridMenu::ApplyChecks(const TGridChecks& checks)
{
    // Walks codes from 1 until the lookup gives null, checking only the item whose code matches,
    // so a code of 0 leaves the whole list unchecked.
    for (int32_t code = 1; DuplicatesOrderItem(code) != nullptr; ++code)
        m_items.value(QString::fromLatin1(DuplicatesOrderItem(code)))->setChecked(code == checks.DuplicatesOrder);
    for (int32_t code = 1; GroupsOrderItem(code) != nullptr; ++code)
        m_items.value(QString::fromLatin1(GroupsOrderItem(code)))->setChecked(code == checks.GroupsOrder);
    for (int32_t type = 1; HighlightItem(type) != nullptr; ++type)
        m_items.value(QString::fromLatin1(HighlightItem(type)))->setChecked(type == checks.Highlight);
    m_items.value(QStringLiteral("miDupAscending"))->setChecked(checks.DuplicatesAscending);
    m_items.value(QStringLiteral("miDupDescending"))->setChecked(!checks.DuplicatesAscending);
    m_items.value(QStringLiteral("miGrpAscending"))->setChecked(checks.GroupsAscending);
    m_items.value(QStringLiteral("miGrpDescending"))->setChecked(!checks.GroupsAscending);

    QAction* similarity = m_items.value(QStringLiteral("miShowSimilarity"));
    similarity->setChecked(checks.Similarity);
    // The toggle's picture follows its state, switching between the on and off images.
    setPicture(similarity, checks.Similarity ? kSimilarityOn : kSimilarityOff);
    QAction* single = m_items.value(QStringLiteral("miShowSingleItems"));
    single->setChecked(checks.SingleItems);
    setPicture(single, checks.SingleItems ? kSingleItemsOn : kSingleItemsOff);
}
