#pragma once

// The tree of the results grid's popup menu as data: every item with its
// objectName, parent, text number, shortcut suffix, picture and radio group,
// in menu order, and the captions in the current language. The keys the
// suffixes name are those of ScanGridKeys.h.

#include <QString>

#include <cstdint>
#include <vector>

enum class TMenuEntryKind : uint8_t { Command, SubMenu, Separator };

struct TMenuEntry {
    const char* Name;
    const char* Parent; // null at the top level
    TMenuEntryKind Kind;
    int32_t TextId; // 0: a caption of its own (GridMenuCaption)
    const char* Suffix;
    int32_t Picture; // -1: none
    int32_t Radio; // 0: none
    int32_t Tag; // the colour of a colour item, else 0
};

// The twelve colours of each colour list.
constexpr int32_t kMenuColours = 12;

// Every entry, parents before their children, each list in menu order. The
// colour items are "miSelectColor0".."miSelectColor11" under
// miSelectHighlighted and "miHlColor0".."miHlColor11" under miHlSelection.
const std::vector<TMenuEntry>& GridMenuEntries();

// The caption of an entry now; `groupColumnCollapsed` picks the group
// column item's.
QString GridMenuCaption(const TMenuEntry& entry, bool groupColumnCollapsed);

// The items of the order codes (1..17 for the files, 1..14 for the groups)
// and of the highlight types 1..13; null outside.
const char* DuplicatesOrderItem(int32_t code);
const char* GroupsOrderItem(int32_t code);
const char* HighlightItem(int32_t type);
// The code or type of such an item; 0 for another name.
int32_t DuplicatesOrderCode(const QString& item);
int32_t GroupsOrderCode(const QString& item);
int32_t HighlightType(const QString& item);
