#pragma once

// The main window of the headless whole-scan drivers: it starts the scan
// once identification is over and writes its pool's groups when it ends;
// the event loop quits then. Also the drivers' shared entry point.

#include "engine/PrepareGroupPool.h"
#include "engine/Scan.h"
#include "engine/ScanEngineDoubles.h"
#include "engine/ScanList.h"
#include "foundation/ExceptionEx.h"
#include "model/ScanGroup.h"
#include "model/ScanGroupItems.h"
#include "model/ScanGroupItemsList.h"
#include "model/ScanItemPaths.h"
#include "platform/FileNames.h"
#include "platform/Messages.h"
#include "platform/OpenFileLimit.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>
#include <memory>

namespace benchscan {

// The groups of the pool, counted as they are written out. They are written
// while every item is still alive, straight to standard output: a copy of
// every path kept until the scan is gone would stand in the peak memory that
// the comparison measures.
struct Groups {
    size_t Count = 0;
    size_t Duplicates = 0;
};

class DriverWindow : public enginedoubles::QuietMainWindow {
public:
    // `kind`: the pool whose items are counted and whose groups are written.
    explicit DriverWindow(int8_t kind) : kind_(kind) {}

    platform::WindowHandle Handle() const override { return target_.handle(); }
    void SendThreadCrashEventToServer(const QString& text) override
    {
        std::fprintf(stderr, "worker crash: %s\n", qUtf8Printable(text));
    }

    ScanList* List = nullptr;
    TScan* Scan = nullptr;
    int32_t Files = 0;
    bool Failed = false;
    Groups Found;

protected:
    // Just before the scan starts.
    virtual void BeforeStart(TScan&) {}
    // When the scan has ended, after its groups were written.
    virtual void AfterEnd(TScan&) {}

private:
    void Receive(uint32_t message, uintptr_t wParam, intptr_t lParam)
    {
        if (message == WM_PrepareResult)
            OnPrepareResult(reinterpret_cast<TIdentificationWindow*>(wParam), int32_t(lParam));
        else if (message == WM_ScanChangeStatus)
            OnChangeStatus(reinterpret_cast<TScan*>(wParam), int32_t(lParam));
    }

    void OnPrepareResult(TIdentificationWindow* window, int32_t outcome)
    {
        for (const ScanList::FormEntry& form : List->Forms)
            if (form.Window == window)
                Scan = form.Scan;
        List->RemoveForm(window);
        if (outcome == kPrepareNothingToSearch || outcome == kPrepareCancelled || Scan == nullptr) {
            // The identification window takes the scan away with it.
            Failed = outcome == kPrepareCancelled;
            Scan = nullptr;
            QCoreApplication::quit();
            return;
        }
        Files = Scan->Pools[kind_]->GetItemCount();
        BeforeStart(*Scan);
        Scan->OnPageBuilding();
        Scan->OnPageBuilt();
        Scan->Start(outcome == kPrepareStartedEarly);
    }

    void OnChangeStatus(TScan* scan, int32_t status)
    {
        if (status == ssPausing) {
            scan->SetScanStatus(ssPause);
        } else if (status == ssAborting) {
            scan->SetScanStatus(ssAboarted);
            Failed = true;
            QCoreApplication::quit();
        } else if (status == ssEnding) {
            scan->SetScanStatus(ssEnded);
            Collect(*scan->Pools[kind_]);
            AfterEnd(*scan);
            QCoreApplication::quit();
        }
    }

    void Collect(const TGroupPool& pool)
    {
        if (pool.Groups == nullptr)
            return;
        for (int32_t i = 0; i < pool.Groups->Count(); ++i) {
            const TGroupItems& group = *pool.Groups->At(i);
            if (group.Count() < 2)
                continue;
            for (const TScanItem* item : group.Items()) {
                const QByteArray path = platform::nameToBytes(GetItemPathFileName(*item));
                std::fwrite(path.constData(), 1, size_t(path.size()), stdout);
                std::fputc('\n', stdout);
            }
            std::fputc('\n', stdout);
            ++Found.Count;
            Found.Duplicates += size_t(group.Count() - 1);
        }
    }

    int8_t kind_;
    platform::MessageTarget target_{[this](uint32_t message, uintptr_t wParam, intptr_t lParam,
                                           std::unique_ptr<platform::MessagePayload>) {
        Receive(message, wParam, lParam);
    }};
};

// The driver's whole run inside the application, as the program starts:
// its error, if any, on standard error and exit code 1.
template <typename Run>
int RunDriver(int argc, char** argv, Run run)
{
    platform::raiseOpenFileLimit();
    QCoreApplication app(argc, argv);
    try {
        return run(argc, argv);
    } catch (const ExceptionEx& e) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(e.Message));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    return 1;
}

} // namespace benchscan
