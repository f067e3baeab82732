#pragma once

// What the grid's popup menu and keys do. The grid hands them the cell the
// user acts on; the commands themselves live with the menu. Until they are
// installed the grid opens no menu and leaves its keys to the page.

#include "ui/results/ScanGridModel.h"

#include <QPoint>
#include <Qt>

class TScanGridInput {
public:
    virtual ~TScanGridInput() = default;

    // The popup requested over `cell` (the pressed cell, or (-1, -1)), at
    // `global` screen coordinates.
    virtual void PopupAt(TCell cell, const QPoint& global) = 0;
    // A key pressed while the grid has the focus; true when it was used.
    virtual bool KeyDown(int key, Qt::KeyboardModifiers modifiers) = 0;
    // The popup's captions again, after a change of language.
    virtual void UpdateCaptions() {}
};

// No menu and no keys of the grid's own.
class TScanGridNoInput : public TScanGridInput {
public:
    void PopupAt(TCell, const QPoint&) override {}
    bool KeyDown(int, Qt::KeyboardModifiers) override { return false; }
};
