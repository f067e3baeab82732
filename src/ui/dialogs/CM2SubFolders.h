#pragma once

#include "ui/dialogs/CM2SubFoldersNames.h"
#include "ui/dialogs/ShownPathText.h"
#include "ui/dialogs/SmallDialog.h"
#include "ui/results/ScanGridDistribution.h"


#include <cstdint>
#include <functional>
#include <vector>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QScrollArea;
class TLabeledEdit;

// The modal dialog in which the user chooses and orders the criteria that
// name each group's folder, the mode (one folder, or one nested level per
// criterion), the prefix and delimiter of one-folder names and the parent
// folder. OK builds one line per group and closes; Cancel, which Enter
// presses too, builds nothing. Escape does nothing. The prefix and the
// delimiter are written into the settings as they are typed, whatever the
// outcome; the parent folder only on OK.
class TfCM2SubFolders : public TSmallDialog {
    Q_OBJECT

public:
    // `destination` is shown as the parent folder and receives the chosen
    // one on OK; `lines` receives the names. Neither is owned.
    TfCM2SubFolders(QWidget* owner, uint8_t copy, QString* destination, QStringList* lines,
                    const TDistributionRequest& request);

    QWidget* pTop = nullptr;
    QPushButton* bCancel = nullptr;
    QPushButton* bOk = nullptr;
    TLabeledEdit* leParentPath = nullptr;
    QPushButton* bPath = nullptr;
    QLabel* im1SubFolderMode = nullptr;
    QScrollArea* sbCriteria = nullptr;
    QLabel* lCriteria = nullptr;
    TLabeledEdit* lePrefix = nullptr;
    QMenu* pmCriteria = nullptr;
    QAction* miUp = nullptr;
    QAction* miDown = nullptr;
    QAction* miSeparator0 = nullptr;
    QAction* miSelectAll = nullptr;
    QAction* miUnselectAll = nullptr;
    TLabeledEdit* leDelimiter = nullptr;
    QLabel* imNSubFoldersMode = nullptr;
    QLabel* lDestSubFolders = nullptr;
    QRadioButton* rb1SubFolderMode = nullptr;
    QRadioButton* rbNSubFoldersMode = nullptr;
    QLabel* lRightClick2ChangeOrder = nullptr;
    QLabel* lArrowUpDown = nullptr;
    QPushButton* bHelp = nullptr;
    QLabel* im123 = nullptr;

    // The criterion boxes in list order.
    const std::vector<QCheckBox*>& Criteria() const { return m_criteria; }
    // Prepares the popup as a right click on `component` (a box, or the
    // list's empty area) does, without showing it.
    void PreparePopup(QWidget* component);
    // Validates the parent folder and fills the lines: false, after the
    // error message, when the folder does not exist.
    bool BuildSubFolderNames();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildCriteriaList();
    void AddCriterion(eSubFolderCriterion criterion, bool checked);
    void SetTexts();
    void UpdateDestSubFolders();
    TSubFolderNaming Naming() const;
    void SwapCriteria(size_t first, size_t second);
    // The position of the popup's box in the list; -1 for the empty area.
    int PopupPosition() const;
    // The nearest checked box from `from` on, stepping by `step`; -1 for none.
    int NearestChecked(int from, int step) const;
    void bOkClick();
    void bPathClick();
    void lePrefixChange(const QString& text);
    void leDelimiterChange(const QString& text);
    void SetMode(bool nested);
    void miUpClick();
    void miDownClick();
    void bHelpClick();

    QWidget* m_criteriaArea = nullptr;
    std::vector<QCheckBox*> m_criteria;
    QWidget* m_popupComponent = nullptr;
    TDistributionRequest m_request;
    QStringList* m_lines;
    QString* m_destination;
    TShownPathText m_parentText;
    uint8_t m_copy;
};

// Shows the dialog modally: 1 when the user confirmed, the lines and the
// destination then filled; 2 when cancelled.
int32_t ExecuteCM2SubFolders(const TDistributionRequest& request, QStringList& lines, QString& destination,
                             uint8_t copy);

// The grid's distribution maker: the dialog over the setting LastDestPath,
// which it writes back only when the user confirms.
bool DistributeWithDialog(const TDistributionRequest& request, QStringList& lines, QString& destFolder);

// Test hook: called with the dialog right before it would run modally; a
// hook that returns a result ends the dialog with it instead of waiting.
using TCM2SubFoldersExecHook = std::function<int32_t(TfCM2SubFolders&)>;
void SetCM2SubFoldersExecHook(TCM2SubFoldersExecHook hook);
