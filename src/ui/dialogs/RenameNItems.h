#pragma once

// The batch renaming dialog: every selected file of the grid's shown groups
// gets a new name built from one pattern. A live preview, a list of tags
// that a double-click inserts, a conflict warning, numbered names for taken
// ones, four counters, Stop, Refresh and Help.
//
// The run works on the main thread without a nested event loop: it renames
// the file at index 0, 10, 20, … and then returns to the event loop, which
// serves Stop, Help and repaints before the next files; Stop takes effect
// there. While the help box is open the run waits for it. No close box;
// Escape does nothing; Enter closes (Close is the default button).

#include "ui/dialogs/RenameNItemsPattern.h"
#include "ui/dialogs/RenameNItemsRun.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <vector>

class QCheckBox;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTableView;
class TGroupItems;
class TLabelBaslise;
class TLabeledEdit;
class TRenamePreviewModel;

constexpr int32_t kModalResultClose = 8;

class TfRenameNItems : public QDialog {
    Q_OBJECT

public:
    // `groups`: the grid's shown groups and their items, not owned; `mode`
    // the scan's mode (0: identical files, without the media tags' help).
    // A run starts by `clearFailedMarks`, the grid's, which unmarks every
    // file the grid holds; without one, the files of `groups`.
    TfRenameNItems(QWidget* owner, int32_t mode, const std::vector<TGroupItems*>& groups,
                   std::function<void()> clearFailedMarks = {});
    ~TfRenameNItems() override;

    QWidget* pTop = nullptr;
    TLabeledEdit* leReplacementPatterns = nullptr;
    QCheckBox* cbRenameSystemFiles = nullptr;
    QPushButton* bRename = nullptr;
    QPushButton* bRefresh = nullptr;
    QPushButton* bStop = nullptr;
    QProgressBar* pb = nullptr;
    QTableView* dgPreview = nullptr;
    TLabeledEdit* leRenamedOk = nullptr;
    TLabeledEdit* leRenamedOKRenamed = nullptr;
    TLabeledEdit* leRenamedSkipped = nullptr;
    TLabeledEdit* leRenamedKO = nullptr;
    QScrollArea* sbBalises = nullptr;
    QPushButton* bClose = nullptr;
    QPushButton* bHelp = nullptr;

    const std::vector<RenameEntry>& Entries() const { return m_entries; }
    const std::vector<TLabelBaslise*>& TagLabels() const { return m_tagLabels; }
    TRenamePreviewModel& Preview() { return *m_preview; }
    bool IsRunning() const { return m_running; }
    // The column rule, as a mouse release over the preview runs it.
    void ApplyColumnRuleNow();

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void setTexts();
    void addHelpLines(int32_t mode);
    void BuildEntries();
    void ShowCounters(int32_t renamed, int32_t skipped, int32_t suffixed, int32_t errors);
    QString Pattern() const;

    void TagLabelDblClick(TLabelBaslise* label);
    void bRenameClick();
    void bRefreshClick();
    void bStopClick();
    void bHelpClick();

    void Rename();
    void RunFiles();
    void ContinueRun();
    void FinishRun();
    void CountOutcome(const RenameEntry& entry);

    std::vector<TGroupItems*> m_groups;
    std::function<void()> m_clearFailedMarks;
    std::vector<RenameEntry> m_entries;
    std::vector<TLabelBaslise*> m_tagLabels;
    std::vector<int> SavedColWidths;
    TRenamePreviewModel* m_preview = nullptr;
    bool StopRequested = false;
    bool m_running = false;
    // The help box holds the run: a step that comes while it shows waits.
    bool m_holdRun = false;
    bool m_runPending = false;
    size_t m_next = 0;
    int32_t m_counts[5] = {};
    QString m_dump;
    TNumberedNames m_numbered;
};

// Shows the dialog modally over the active window and answers its modal
// result (8 after Close).
int32_t ExecuteRenameNItems(const std::vector<TGroupItems*>& groups, int32_t mode,
                            std::function<void()> clearFailedMarks = {});
