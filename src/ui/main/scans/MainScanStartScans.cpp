#include "ui/main/scans/MainScanStartScans.h"

#include "engine/Scan.h"
#include "engine/ScanEndAutomation.h"
#include "model/ScanGroup.h"
#include "ui/look/Hint.h"
#include "ui/look/MsgDlg.h"
#include "ui/look/ThemeValues.h"
#include "ui/look/ThemesParsers.h"
#include "ui/main/Main.h"
#include "ui/dialogs/CM2SubFolders.h"
#include "ui/dialogs/LocateItem.h"
#include "ui/dialogs/Rename1Item.h"
#include "ui/dialogs/RenameNItems.h"
#include "ui/dialogs/SelectItems.h"
#include "ui/dialogs/Viewer.h"
#include "ui/results/ScanGridDesktop.h"
#include "ui/results/ScanGridLocate.h"
#include "ui/results/ScanGridMaker.h"
#include "ui/scantab/ScanViewCreateTab.h"

#include <QTabWidget>

#include <mutex>

namespace {

QWidget* part(TfMain& form, const char* name)
{
    return form.findChild<QWidget*>(QLatin1String(name));
}

// The pool of a media kind while no similarity search is installed. An
// identical-files scan puts nothing in it; given work anyway, it ends at once
// with no groups rather than leave its scan waiting.
class TEmptyMediaPool : public TGroupPool {
public:
    using TGroupPool::TGroupPool;
    void StartScan() override
    {
        std::lock_guard lock(Scan->Lock());
        Status = ssRun;
        ClearData(true);
        OnGroupPoolTerminated();
    }
    void Stop() override {}
    bool Pause() override { return false; }
    bool Resume() override { return false; }
};

} // namespace

int32_t TMainScanLook::ShowMsgDlg(const QString& text, int32_t kind)
{
    return ::ShowMsgDlg(text, kind);
}

float TMainScanLook::GetDpiScale() const
{
    return ScreenScale();
}

void TMainScanLook::ShowHintWindow(const QString& text, const QRect& area, int32_t offset, int32_t showAfterMs,
                                   int32_t hideAfterMs, bool fade)
{
    if (fHint)
        fHint->ShowHintWindow(text, area.left(), area.top(), area.right(), area.bottom(), offset, showAfterMs,
                              hideAfterMs, fade);
}

void TMainScanLook::CancelHintWindow()
{
    if (fHint)
        fHint->CancelHintWindow();
}

std::unique_ptr<TGroupPool> TMainScanMakers::MakeMediaPool(TScan& scan, int8_t kind)
{
    const TMediaPoolMaker& maker = MediaPools();
    return maker ? maker(scan, kind) : std::make_unique<TEmptyMediaPool>(scan, kind);
}

TMainScanMakers::TMediaPoolMaker& TMainScanMakers::MediaPools()
{
    static TMediaPoolMaker maker;
    return maker;
}

TMainScans::TMainScans(TfMain& form)
    : m_refs(part(form, "pScanResultRef"))
    , m_pageHost(part(form, "pScanResultRight"))
    , m_tabStrip(part(form, "pScanResultTabs"), ThemeTabHeight(ThemeValues().PcMainTabHeight))
    , m_grids(std::make_unique<TScanGridResultsMaker>())
{
    TScanServices services;
    services.MainWindow = &form;
    services.Look = &m_look;
    services.Makers = &m_makers;
    services.RunEndOfScanAutomation = [](TScan& scan) { RunEndOfScanAutomation(scan); };
    m_list = std::make_unique<ScanList>(&m_pageHost, &m_tabStrip, std::move(services));
    // The grids open their selection assistant through this maker.
    SetSelectItemsFormMaker(&MakeSelectItemsForm);
    SetViewerMaker(&OpenViewer);
    SetDistributionMaker(&DistributeWithDialog);
    SetLocateMaker(&AskLocateWithDialog);
    GridDesktopServices().RenameItem = [](TScan&, TScanItem& item) { return ExecuteRename1Item(item); };
    GridDesktopServices().RenameItems = [](TScan& scan, const std::vector<TGroupItems*>& groups,
                                           const std::function<void()>& clearFailedMarks) {
        ExecuteRenameNItems(groups, int32_t(scan.Criteria().Mode), clearFailedMarks);
    };
}

TMainScans::~TMainScans()
{
    // The scans go before the hosts their pages live in.
    m_list.reset();
    GridDesktopServices().RenameItem = nullptr;
    GridDesktopServices().RenameItems = nullptr;
}

void TMainScans::CreateTab(TScan& scan)
{
    TScanTabContext context;
    context.Refs = &m_refs;
    context.GridMaker = m_grids.get();
    context.List = m_list.get();
    context.Scale = m_look.GetDpiScale();
    ::CreateTab(scan, context);
}

// Back on the results page, the active scan's page, tab and grid focus come
// back as that scan left them.
void TfMain::pcMainChange(QObject*)
{
    const auto* pages = findChild<QTabWidget*>(QStringLiteral("pcMain"));
    if (pages == nullptr || pages->currentWidget() == nullptr
        || pages->currentWidget()->objectName() != QLatin1String("tsScanResult"))
        return;
    if (TMainScans* scans = Scans())
        if (TScan* active = scans->List().GetActive())
            active->ShowPage();
}
