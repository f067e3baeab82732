#pragma once

#include "ui/dialogs/ShownPathText.h"
#include "ui/dialogs/SmallDialog.h"

#include <cstdint>
#include <functional>

class QPushButton;
class TLabeledEdit;

// The modal dialog that asks for the full path of a file to find among a
// scan's results. It only edits the text; the grid looks it up, exactly
// first. Locate (also Enter) hands back the text trimmed of blanks and
// control characters at both ends, its case kept; Cancel and the close box
// leave the caller's text alone; Escape does nothing.
class TfLocateItem : public TSmallDialog {
    Q_OBJECT

public:
    // `searchText` is shown, and overwritten only by Locate.
    TfLocateItem(QWidget* owner, bool showHints, QString* searchText);

    QWidget* pTop = nullptr;
    TLabeledEdit* lePathFilename = nullptr;
    QPushButton* bSelectDir = nullptr;
    QPushButton* bSearch = nullptr;
    QPushButton* bCancel = nullptr;

private:
    void bSearchClick();
    void bSelectDirClick();

    QString* m_searchText;
    TShownPathText m_startText;
};

// The grid's locate maker: true, with the path to look for, when the user
// pressed Locate.
bool AskLocateWithDialog(QWidget* owner, QString& path);

// Test hook: called with the dialog right before it would run modally; a
// hook that returns a result ends the dialog with it instead of waiting.
using TLocateItemExecHook = std::function<int32_t(TfLocateItem&)>;
void SetLocateItemExecHook(TLocateItemExecHook hook);
