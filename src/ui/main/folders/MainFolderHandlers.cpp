#include "foundation/widgets/Shape.h"
#include "ui/look/TreeEx.h"
#include "ui/look/TreeExView.h"
#include "ui/main/Main.h"
#include "ui/main/folders/MainFilesGrid.h"
#include "ui/main/folders/MainFolderPanel.h"
#include "ui/main/config/MainSensibilitySlider.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QScrollArea>
#include <QSplitter>
#include <QTableWidget>

// The folder panel's handlers and the sensibility slider's mouse.

namespace {

QTableWidget* filesGrid(const TfMain& form)
{
    return form.findChild<QTableWidget*>(QStringLiteral("sgFiles"));
}

// The vertical position of the mouse in the coordinates of the slider's
// panel, where the track's levels are placed.
int32_t sliderMouseY(const TSensibilitySlider& slider)
{
    const QWidget* track = slider.Track();
    const QWidget* panel = track ? track->parentWidget() : nullptr;
    return panel ? panel->mapFromGlobal(QCursor::pos()).y() : 0;
}

} // namespace

void TfMain::AttachFolderPanel(TFolderPanel* panel, TTreeExView* view)
{
    FolderPanel = panel;
    // The grid shows what the panel's tree selects, in the tree's colours.
    if (QTableWidget* files = filesGrid(*this); files && !qobject_cast<TFilesGridDelegate*>(files->itemDelegate()))
        files->setItemDelegate(new TFilesGridDelegate(files));
    if (!view)
        return;
    // The view scrolls and paints the tree itself: it takes the place of the
    // scroll box and its paint box.
    auto* box = findChild<QScrollArea*>(QStringLiteral("sbDirs"));
    auto* splitter = box ? qobject_cast<QSplitter*>(box->parentWidget()) : nullptr;
    if (splitter) {
        const int index = splitter->indexOf(box);
        splitter->insertWidget(index, view);
        splitter->setStretchFactor(index, 3);
        box->hide();
    }
    QMenu* menu = findChild<QMenu*>(QStringLiteral("pmDirs"));
    connect(view, &TTreeExView::contextMenuRequested, this, [menu](const QPoint& at) {
        if (menu)
            menu->popup(at);
    });
}

void TfMain::FixFilesGridHeader()
{
    if (QTableWidget* files = filesGrid(*this))
        ::FixFilesGridHeader(*files);
}

void TfMain::pbDirsPaint(QObject*)
{
    if (FolderPanel)
        FolderPanel->Tree().Refresh(true);
}

void TfMain::sbDirsClick(QObject*)
{
    if (FolderPanel)
        FolderPanel->Tree().ClearSelection();
}

void TfMain::pmDirsPopup(QObject* sender)
{
    auto* menu = qobject_cast<QMenu*>(sender);
    if (FolderPanel && menu)
        FolderPanel->PreparePopup(*menu);
}

void TfMain::miDirsReLoadTreeExClick(QObject*)
{
    QTableWidget* files = filesGrid(*this);
    if (FolderPanel) {
        const auto* dateFormat = findChild<QComboBox*>(QStringLiteral("cbDateFormat"));
        FolderPanel->Reload(dateFormat ? dateFormat->currentIndex() : 0, files);
    } else if (files) {
        files->setRowCount(1);
    }
}

void TfMain::sgFilesDblClick(QObject*)
{
    const QTableWidget* files = filesGrid(*this);
    if (!FolderPanel || !files || files->currentRow() < 1)
        return;
    const QTableWidgetItem* cell = files->item(files->currentRow(), 0);
    FolderPanel->OpenFileOfRow(cell ? cell->text() : QString());
}

void TfMain::pmFilesPopup(QObject*)
{
    const QTableWidget* files = filesGrid(*this);
    const bool onFile = files && files->currentRow() > 0;
    for (const char* name : {"miFilesOpen", "miFilesExplorer", "miFilesProperties"})
        if (auto* item = findChild<QAction*>(QLatin1String(name)))
            item->setVisible(onFile);
}

void TfMain::sSensibilityCursorMouseMove(QObject*)
{
    if (SensibilitySlider && (QGuiApplication::mouseButtons() & Qt::LeftButton))
        SensibilitySlider->DragCursorTo(sliderMouseY(*SensibilitySlider));
}

void TfMain::sSensibilityVertMouseDown(QObject*)
{
    if (SensibilitySlider)
        SensibilitySlider->ClickTrackAt(sliderMouseY(*SensibilitySlider));
}
