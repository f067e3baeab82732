#include "ui/dialogs/Rename1Item.h"

#include "foundation/Logs.h"
#include "model/ScanItem.h"
#include "model/ScanItemFaultText.h"
#include "platform/FileNames.h"
#include "settings/Lang.h"
#include "ui/dialogs/RenameLook.h"
#include "ui/look/MsgDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kClientWidth = 579;
constexpr int kClientHeight = 125;
constexpr int kModalOk = 1;
constexpr int kModalCancel = 2;
constexpr int32_t kMsgDlgError = 1;

TRename1ItemExecHook gExecHook;

QPushButton* makeButton(QWidget* parent, const char* name, int x)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(x, 80, 121, 33);
    return button;
}

} // namespace

int32_t BaseNameSelectionLength(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return int32_t(dot < 0 ? name.size() : dot);
}

TfRename1Item::TfRename1Item(QWidget* owner, TScanItem& item)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
    , TargetItem(item)
{
    setObjectName(QStringLiteral("fRename1Item"));
    setModal(true);
    setFixedSize(kClientWidth, kClientHeight);
    pTop = new QWidget(this);
    pTop->setObjectName(QStringLiteral("pTop"));
    pTop->setGeometry(0, 0, kClientWidth, 65);
    lFilename = new QLabel(pTop);
    lFilename->setObjectName(QStringLiteral("lFilename"));
    eFilename = new QLineEdit(pTop);
    eFilename->setObjectName(QStringLiteral("eFilename"));
    eFilename->setGeometry(127, 20, 426, 21);
    bRename = makeButton(this, "bRename", 120);
    bRename->setDefault(true);
    bRename->setProperty("ModalResult", kModalOk);
    bCancel = makeButton(this, "bCancel", 336);
    bCancel->setAutoDefault(false);
    bCancel->setProperty("ModalResult", kModalCancel);
    connect(bRename, &QPushButton::clicked, this, &TfRename1Item::bRenameClick);
    connect(bCancel, &QPushButton::clicked, this, [this] { done(kModalCancel); });

    setWindowTitle(GetLangText(13550));
    lFilename->setText(GetLangText(13552));
    bRename->setText(GetLangText(13554));
    bCancel->setText(GetLangText(124));
    ApplyRenameDialogLook(this, pTop);
    // Right-aligned against the edit, whatever the text's width.
    lFilename->adjustSize();
    lFilename->move(121 - lFilename->width(), 24);

    // The exact name, so that bytes that are not UTF-8 survive an edit
    // elsewhere in the name; they show as U+FFFD only where the name is shown.
    const QString name = TargetItem.Name != nullptr ? *TargetItem.Name : QString();
    eFilename->setText(name);
    eFilename->setSelection(0, BaseNameSelectionLength(name));
    eFilename->setFocus();
}

void TfRename1Item::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfRename1Item::reject()
{
    // Escape does nothing; Cancel answers 2.
}

void TfRename1Item::closeEvent(QCloseEvent* event)
{
    done(kModalCancel);
    event->ignore();
}

void TfRename1Item::bRenameClick()
{
    const QString newName = eFilename->text();
    const uint32_t error = TargetItem.RenameFile(newName);
    if (error == 0) {
        done(kModalOk);
        return;
    }
    ZT_LOG_AT(QStringLiteral("Rename1Item"), QStringLiteral("bRenameClick"), QStringLiteral("Rename failed!!!"),
              LOG_WARNING, TargetItem.GetLogText(2) + QStringLiteral(" To ") + newName);
    // The dialog stays with what was typed, so that the user mends the name
    // rather than types it again.
    ShowMsgDlg(GetLangText(13560) + QStringLiteral("\r\n\r\n") + GetLangText(15000) + GetLangText(213) + u' '
                   + FaultText(uint16_t(error)),
               kMsgDlgError);
    eFilename->setFocus();
}

int32_t ExecuteRename1Item(TScanItem& item)
{
    TfRename1Item dialog(QApplication::activeWindow(), item);
    if (gExecHook)
        if (const int32_t result = gExecHook(dialog))
            return result;
    return dialog.exec();
}

void SetRename1ItemExecHook(TRename1ItemExecHook hook)
{
    gExecHook = std::move(hook);
}
