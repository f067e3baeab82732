#pragma once

// The selection assistant of one results grid: a modeless window whose five
// tests select or unselect the grid's shown files, with the selection's
// counter, steps between selected files and groups, and a translucency
// slider. It changes nothing but the grid's selection.

#include "ui/dialogs/SelectItemsRules.h"
#include "ui/results/ScanGridSelectItems.h"

#include <QPointer>
#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QTabWidget;
class QToolButton;
class TLabeledEdit;
class TScanDrawGrid;
class TToggleSwitch;
class QLineEdit;

class TfSelectItems : public QDialog, public TSelectItemsForm {
    Q_OBJECT

public:
    // Built by the grid's command through the installed maker.
    TfSelectItems(const TSelectItemsRequest& request, QWidget* owner = nullptr);
    ~TfSelectItems() override;

    // TSelectItemsForm.
    void UpdateNumSelected() override;
    void HideForm() override { hide(); }
    void ShowForm() override;

    // The handlers, bound by the form.
    void bSelectClick();
    void bUnselectClick();
    void bUnselectAllClick();
    void bCloseClick() { close(); }
    void tsSelectClick();
    void ePathChange();
    void leHavingDuplicateInDirChange();
    void leSelectDegSimFromExit();
    void leSelectDegSimToExit();
    void bSelectDirClick();
    void bHavingDuplicateInDirClick();
    void tbTransparencyChange();
    // The keys of the form before its focused control: Ctrl(+Shift)+P/N.
    // Nothing is consumed.
    void FormKeyDown(int key, Qt::KeyboardModifiers modifiers);

    char16_t EscapeChar() const { return m_escape; }
    // The fields as the tests read them.
    TSelectItemsInput Input() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void SetTexts(bool showHints);
    void ApplyTheme();
    void SetOpeningFields();
    void UpdateSubDirBoxes();
    // Shows a refusal, or ends a command: the grid repaints and takes the focus.
    void AfterCommand(bool done, const QString& error);
    // A folder dialog that starts in the edit's folder; the edit takes the
    // pick as ResolvePickedFolder gives it.
    void BrowseInto(QLineEdit* edit);

    QPointer<TScanDrawGrid> m_grid;
    char16_t m_escape = u'\\';
    int32_t m_dateOrder = 0;
    bool m_similarMedia = false;
    TSelectItemsRules m_rules;

public:
    // The controls, by the names the settings and the tests use.
    QFrame* pTop = nullptr;
    QTabWidget* pcSelect = nullptr;
    QWidget* tsSelect0 = nullptr;
    QWidget* tsSelect1 = nullptr;
    TToggleSwitch* tsSelectFilename = nullptr;
    QLabel* lSelectFilename = nullptr;
    QLineEdit* eFilename = nullptr;
    QLabel* lFilenameWildcards = nullptr;
    QCheckBox* cbSelectFilenameInv = nullptr;
    QLabel* lSelectFilenameInv = nullptr;
    TToggleSwitch* tsSelectInDir = nullptr;
    QLabel* lSelectInDir = nullptr;
    QLineEdit* ePath = nullptr;
    QPushButton* bSelectDir = nullptr;
    QCheckBox* cbIncludeSubDirs = nullptr;
    QLabel* lPathWildcards = nullptr;
    QCheckBox* cbSelectDirInv = nullptr;
    QLabel* lSelectDirInv = nullptr;
    TLabeledEdit* leHavingDuplicateInDir = nullptr;
    QPushButton* bHavingDuplicateInDir = nullptr;
    QCheckBox* cbHavingDuplicateInDirIncludeSubDirs = nullptr;
    TToggleSwitch* tsSelectSize = nullptr;
    QLabel* lSelectSize = nullptr;
    TLabeledEdit* leSizeFrom = nullptr;
    TLabeledEdit* leSizeTo = nullptr;
    QComboBox* cbSizeFrom = nullptr;
    QComboBox* cbSizeTo = nullptr;
    QCheckBox* cbSelectSizeInv = nullptr;
    QLabel* lSelectSizeInv = nullptr;
    TToggleSwitch* tsSelectDateTime = nullptr;
    QLabel* lSelectDateTime = nullptr;
    QLabel* lDateTimeFrom = nullptr;
    QLabel* lDateTimeTo = nullptr;
    QDateTimeEdit* dtpDateTimeFrom = nullptr;
    QDateTimeEdit* dtpDateTimeTo = nullptr;
    QCheckBox* cbSelectDateTimeInv = nullptr;
    QLabel* lSelectDateTimeInv = nullptr;
    TToggleSwitch* tsSelectDegSim = nullptr;
    QLabel* lSelectDegSim = nullptr;
    TLabeledEdit* leSelectDegSimFrom = nullptr;
    TLabeledEdit* leSelectDegSimTo = nullptr;
    QLabel* lSelectDegSimFrom100 = nullptr;
    QLabel* lSelectDegSimTo100 = nullptr;
    QCheckBox* cbSelectDegSimInv = nullptr;
    QLabel* lSelectDegSimInv = nullptr;
    QPushButton* bSelect = nullptr;
    QPushButton* bUnselect = nullptr;
    QPushButton* bUnselectAll = nullptr;
    QCheckBox* cbAddToCurrentSelection = nullptr;
    QLabel* lNumSelectedItems = nullptr;
    QGroupBox* gbSearchItem = nullptr;
    QToolButton* sbSearchSelectedGroupPrev = nullptr;
    QToolButton* sbSearchSelectedItemPrev = nullptr;
    QToolButton* sbSearchSelectedItemNext = nullptr;
    QToolButton* sbSearchSelectedGroupNext = nullptr;
    QSlider* tbTransparency = nullptr;
    QLabel* lTransparency = nullptr;
    QPushButton* bClose = nullptr;
};

// The maker the main window installs for every grid.
TSelectItemsForm* MakeSelectItemsForm(const TSelectItemsRequest& request);
