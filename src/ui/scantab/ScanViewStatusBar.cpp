// The page's status bar (the selection, then the file under the mouse) and
// its metadata list.

#include "ui/scantab/ScanViewPage.h"

#include "foundation/LibGenSizes.h"
#include "model/ScanItem.h"
#include "model/ScanItemFaultText.h"
#include "model/ScanItemGroupState.h"
#include "model/ScanItemPaths.h"
#include "model/ScanItemRefs.h"
#include "platform/FileNames.h"
#include "settings/Lang.h"
#include "ui/scantab/ScanViewExifGrid.h"
#include "ui/scantab/ScanViewStatusText.h"

#include <QLabel>
#include <QStatusBar>
#include <QTableWidget>


// A null item gives an empty text. The name comes first, then the link target, then the fault text
// when the item is in fault with a nonzero code, then a deleted or moved note. Example: "a.jpg ->
// b.jpg" followed by the moved text in parentheses.
QString StatusBarItemText(const TScanItem* item)
{
    if (item == nullptr)
        return QString();
    QString text = platform::displayName(GetItemPathFileName(*item));
    if (item->IsLink())
        text += QStringLiteral(" -> ") + platform::displayName(item->Link()->TargetPath);
    const TGroupItemState* state = item->GroupState.get();
    if (state != nullptr && state->State == kItemInFault && state->ErrorCode != 0)
        text += QStringLiteral("  Err=\"") + FaultText(state->ErrorCode) + u'"';
    // The path is where the file was: the words of its cell say it is gone.
    if (state != nullptr && (state->State == kItemDeleted || state->State == kItemMoved))
        text += QStringLiteral("  (") + GetLangText(state->State == kItemMoved ? 11286 : 11285).simplified() + u')';
    return text;
}

// No selection gives an empty panel; otherwise the text is the size, the language word, and the
// count in parentheses.
QString StatusBarSelectionText(int32_t count, uint64_t volume)
{
    if (count == 0)
        return QString();
    return FormatByteSize(int64_t(volume), 2, QStringLiteral(" ")) + GetLangText(11041) + QStringLiteral(" (") +
           QString::number(count) + u')';
}

// Index 0 holds the selection and 1 the item; each write shows the bar, even with an empty text.
void TScanPage::setStatusPanel(int32_t index, const QString& text)
{
    StatusPanels[index]->SetText(text);
    sb->show();
}

void TScanPage::SetStatusBarSelection(int32_t count, uint64_t volume)
{
    setStatusPanel(0, StatusBarSelectionText(count, volume));
}

void TScanPage::SetStatusBarItem(const TScanItem* item)
{
    setStatusPanel(1, StatusBarItemText(item));
}

void TScanPage::ShowMetadataGrid(const QStringList& names, const QStringList& values, const QStringList& gps)
{
    // An empty name list hides the list instead of showing it empty.
    if (names.isEmpty())
        sgExif->hide();
    else
        sgExif->FillExifGrid(names, values, gps);
}

void TScanPage::HideMetadataGrid()
{
    sgExif->hide();
}
