/*
 * Holds main-window handlers whose settings take effect at once, plus the cache-clearing commands
 * of TMainCacheCommands. ApplyParamsDefaults fills named controls from ParamsDefaults. The bit
 * calculator, cache-days edit, proxy button and auto-hide box each act directly on their service
 * or on a global setting. A user-requested clearing runs confirmation, then the readiness check,
 * then ClearCacheDbLite, and the first false stops the chain. The speed-versus-accuracy boxes run
 * that whole chain after a click and flip the box back when it stops.
 */
#include "ui/main/config/MainImmediateSettings.h"

#include "ui/main/Main.h"

#include "db/DBLiteDesc.h"
#include "engine/Scan.h"
#include "foundation/LibGenFolderTrees.h"
#include "foundation/LibGenFolders.h"
#include "foundation/Logs.h"
#include "foundation/widgets/LabeledEdit.h"
#include "foundation/widgets/LibGenDrawing.h"
#include "foundation/widgets/Shape.h"
#include "model/ScanItemGroupState.h"
#include "platform/Locations.h"
#include "settings/Lang.h"
#include "settings/Settings.h"
#include "ui/look/MsgDlg.h"
#include "ui/look/ThemesApply.h"
#include "ui/main/config/MainParamsRules.h"
#include "ui/main/scans/MainScanStartScans.h"
#include "ui/main/lifecycle/MainWebService.h"
#include "ui/main/scans/MainScanStart.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>

namespace {

void setDefault(QWidget* control, const TControlValue& value)
{
    // The variant must hold int32_t for buttons and combos and QString for edits; std::get throws
    // std::bad_variant_access on a mismatch. Other widget types are skipped.
    if (auto* box = qobject_cast<QAbstractButton*>(control))
        box->setChecked(std::get<int32_t>(value.Value) != 0);
    else if (auto* list = qobject_cast<QComboBox*>(control))
        list->setCurrentIndex(std::get<int32_t>(value.Value));
    else if (auto* labeled = qobject_cast<TLabeledEdit*>(control))
        labeled->setText(std::get<QString>(value.Value));
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(std::get<QString>(value.Value));
}

} // namespace

void TfMain::ApplyParamsDefaults()
{
    for (const TControlValue& value : ParamsDefaults(platform::workingStorageDir()))
        if (auto* control = findChild<QWidget*>(value.Name))
            setDefault(control, value);
}

void TfMain::PaintBusyPanel(QPainter& painter)
{
    // The overlay is refitted to its parent's current size on every paint, so it follows resizes
    // of the left panel.
    if (const QWidget* left = pOverlay->parentWidget())
        pOverlay->setGeometry(BusyPanelRect(left->size()));
    const QRect area = pbOverlay->rect();
    painter.fillRect(area, ToQColor(OverlayColor));
    painter.setPen(ToQColor(OverlayTextColor));
    DrawCenteredLines(painter, OverlayText, area, 0);
}

void TfMain::DebugBitCalculator(int32_t operation)
{
    const auto* a = findChild<TLabeledEdit*>(QStringLiteral("leDebugNumberA"));
    const auto* b = findChild<TLabeledEdit*>(QStringLiteral("leDebugNumberB"));
    auto* memo = findChild<QPlainTextEdit*>(QStringLiteral("mDebugDivers"));
    if (!a || !b || !memo)
        return;
    // A null result means the two texts were rejected, and the memo then shows the usage message
    // in place of result lines.
    const std::optional<QStringList> lines = DebugBitLines(a->text(), b->text(), operation);
    memo->clear();
    memo->appendPlainText(lines ? lines->join(u'\n') : QStringLiteral("A and B must be hexadecimal numbers of "
                                                                      "at most 16 digits."));
}

void TfMain::bDebugXORClick(QObject*)
{
    DebugBitCalculator(0);
}

void TfMain::bDebugANDClick(QObject*)
{
    DebugBitCalculator(1);
}

void TfMain::leDeleteCacheTooOldDaysChange(QObject* sender)
{
    const auto* edit = qobject_cast<TLabeledEdit*>(sender);
    if (!edit)
        return;
    // An emptied edit keeps the days set before.
    if (const std::optional<int32_t> days = CacheDaysFromText(edit->text()))
        Settings.DeleteCacheTooOldDays.store(*days, std::memory_order_relaxed);
}

TMainCacheCommands& TfMain::CacheCommands()
{
    return *m_cacheCommands;
}

bool TMainCacheCommands::ConfirmCacheClearing()
{
    // True only for mrYes; any other answer of the dialog counts as No.
    return ShowMsgDlg(GetMessageText(10144) + QStringLiteral("\r\n\r\n") + GetMessageText(12214), mkConfirmation) ==
           mrYes;
}

bool TMainCacheCommands::ClearCacheDbLite()
{
    DBLiteTableSet* tables = gDBLiteTableSet.load();
    // The set refuses while it is not open or a scan's threads use it.
    if (!tables || !tables->ClearOTHERS()) {
        ShowMsgDlg(GetMessageText(11498) + QStringLiteral("\r\n\r\n") + GetMessageText(11499), mkWarning);
        return false;
    }
    // The folders are emptied only after the tables cleared. The cache folder is rebuilt by the
    // create hook when one is set, and otherwise recreated empty. The temp folder is always
    // deleted and recreated.
    DeleteFolderTree(platform::workingCacheDir(), false);
    if (const auto& remake = MainCreateHooks().CreateAllCacheDirectories)
        remake(m_form);
    else
        ForceFolder(platform::workingCacheDir());
    DeleteFolderTree(platform::workingTempDir(), false);
    ForceFolder(platform::workingTempDir());
    ZT_LOG(QStringLiteral("LiteDB cache erased"), LOG_INFO, QString(), -1);
    return true;
}

bool TMainCacheCommands::ClearCacheDbLiteWhenReady()
{
    // VerifyDbLiteReady runs first, and && skips the clearing when it answers false.
    return m_form.ScanStart().VerifyDbLiteReady(false) && ClearCacheDbLite();
}

bool TMainCacheCommands::ConfirmAndClearCacheDbLite()
{
    // The question comes first, so a No never reaches the readiness check or the database.
    return ConfirmCacheClearing() && ClearCacheDbLiteWhenReady();
}

// The handlers run before the box takes the click or the key: the answer
// comes once it has changed.
void TfMain::cbSpeedVsAccuracyImgAltMouseUp(QObject* sender)
{
    // UniqueConnection keeps repeated mouse-ups and key presses from adding the slot twice, so one
    // click runs one clearing.
    if (auto* box = qobject_cast<QCheckBox*>(sender))
        connect(box, &QCheckBox::clicked, this, &TfMain::speedVsAccuracyClicked, Qt::UniqueConnection);
}

void TfMain::cbSpeedVsAccuracyImgAltKeyPress(QObject* sender)
{
    cbSpeedVsAccuracyImgAltMouseUp(sender);
}

void TfMain::speedVsAccuracyClicked(bool checked)
{
    auto* box = qobject_cast<QCheckBox*>(sender());
    if (!box)
        return;
    if (CacheCommands().ConfirmAndClearCacheDbLite())
        return;
    // When declined or refused, the box returns to its state before the click: a box just checked
    // is unchecked again. setChecked does not emit clicked, so this does not re-enter the slot.
    box->setChecked(!checked);
}

void TfMain::bProxyClick(QObject*)
{
    // The proxy command is an optional hook; without it the button does nothing.
    if (MainWebService().ConfigureProxy)
        MainWebService().ConfigureProxy(this);
}

// The groups' visibility rules read the option from the model, and the open
// grids hide or show again at once what file jobs emptied.
void TfMain::cbAutoHideEmptyGroupsClick(QObject*)
{
    const auto* box = findChild<QAbstractButton*>(QStringLiteral("cbAutoHideEmptyGroups"));
    // A missing box counts as unchecked, so empty groups are then shown.
    const bool hide = box != nullptr && box->isChecked();
    gAutoHideEmptyGroups.store(hide, std::memory_order_relaxed);
    // Without scans, only the flag is stored, and it is read when grids are filtered later.
    if (TMainScans* scans = Scans())
        scans->List().FilterAllGrids(hide);
}
