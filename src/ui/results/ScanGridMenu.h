#pragma once

// The results grid's popup menu: the tree of ScanGridMenuItems.h built into
// the grid's QMenu, items named by their objectName, the captions in the
// current language, and the states and check marks the commands decide.
// No item checks itself when clicked: the marks are set from TGridChecks
// after every command.

#include "ui/results/ScanGridMenuRules.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QMenu;

// The check marks the commands set.
struct TGridChecks {
    int32_t DuplicatesOrder = 0; // the checked files' order item's code, 0 none
    bool DuplicatesAscending = false;
    int32_t GroupsOrder = 0;
    bool GroupsAscending = false;
    int32_t Highlight = 0; // 1..13, 0 none
    bool Similarity = false;
    bool SingleItems = false;
};

class TScanGridMenu : public QObject {
public:
    // Builds the tree into `popup`, which the grid owns.
    explicit TScanGridMenu(QMenu* popup);

    QMenu* Popup() const { return m_popup; }
    // The item, or the item of a sub-menu, of that objectName; null when none.
    QAction* Item(const QString& name) const { return m_items.value(name); }
    QMenu* SubMenu(const QString& name) const { return m_menus.value(name); }

    // Every caption in the current language.
    void UpdateMenuCaptions(bool groupColumnCollapsed);
    void ApplyStates(const TMenuStates& states);
    void ApplyChecks(const TGridChecks& checks);

    // A command item was clicked: its name and its tag.
    std::function<void(const QString& name, int32_t tag)> OnCommand;

private:
    QMenu* m_popup;
    QHash<QString, QAction*> m_items;
    QHash<QString, QMenu*> m_menus;
};
