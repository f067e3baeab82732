#pragma once

// The distribution into sub-folders as the grid sees it. The dialog belongs
// to the result dialogs, above the grid: the main window installs the maker
// that shows it, and a grid without one does not offer the commands.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class QWidget;
class TGroupItems;
struct TScanCriteria;

// What the distribution dialog reads of the scan and its grid.
struct TDistributionRequest {
    // The criteria the scan compared by: they decide which names it offers.
    const TScanCriteria* Criteria = nullptr;
    // The scan compared codecs by family.
    bool CodecByFamily = false;
    // The grid's groups in its order: line i names the folder of Groups[i].
    std::vector<TGroupItems*> Groups;
    // 1 copy, 0 move: only the title and a label say which.
    uint8_t Copy = 1;
    QWidget* Owner = nullptr;
};

// Shows the dialog: true when the user confirmed, with one line per group
// in `lines` and an existing parent folder in `destFolder`; false, leaving
// both alone, when the user cancelled.
using TDistributionMaker =
    std::function<bool(const TDistributionRequest& request, QStringList& lines, QString& destFolder)>;
void SetDistributionMaker(TDistributionMaker maker);
const TDistributionMaker& DistributionMaker();
