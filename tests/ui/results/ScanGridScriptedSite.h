#pragma once

// The windows around the grid as the file commands see them, scripted by
// the tests.

#include "ui/results/ScanGridFileCommands.h"

#include <map>
#include <string>

namespace scangridtest {

// The windows around the grid, scripted: answers by text number, remembered
// answers by list name, and a record of what was shown.
class ScriptedSite : public TGridCommandSite {
public:
    bool CmdLine = false;
    std::map<int32_t, int32_t> Answers;
    std::map<std::string, int32_t> Remembered;
    std::vector<int32_t> Shown;
    bool Identical = true;
    uint32_t SymbolicLinkCode = 0;
    QString Storage;
    int32_t Panels = 0;
    int32_t Relayouts = 0;
    uint64_t Volume = 0;
    // A job's thread held until the test lets it end.
    bool Hold = false;
    std::function<void()> Work;
    std::function<void()> Done;

    bool IsCmdLineScan() const override { return CmdLine; }
    int32_t Message(int32_t textId, const QString&, int32_t kind, const char* remembered) override
    {
        if (remembered != nullptr && Remembered.count(remembered) != 0 && Remembered[remembered] == 1)
            return 6; // answered at once by the remembered answer
        Shown.push_back(textId);
        if (kind != kMsgDlgConfirmation)
            return 1;
        const auto it = Answers.find(textId);
        return it == Answers.end() ? 6 : it->second;
    }
    int32_t RememberedIndex(const char* remembered) const override
    {
        const auto it = Remembered.find(remembered);
        return it == Remembered.end() ? 0 : it->second;
    }
    QString StorageFolder() const override { return Storage; }
    bool AlsoDeleteEmptySystemDirs() const override { return false; }
    bool AutoHideEmptyGroups() const override { return false; }
    QStringList FoldersToScan() const override { return {}; }
    bool IdenticalContent() const override { return Identical; }
    uint32_t TestSymbolicLinks(const QString&) override { return SymbolicLinkCode; }
    void ShowWaitPanel(const QString&) override { ++Panels; }
    void HideWaitPanel() override {}
    void SetWaitProgress(int32_t, int32_t) override {}
    const std::atomic<bool>* CancelFlag() const override { return nullptr; }
    void AddVolume(uint64_t bytes) override { Volume += bytes; }
    void Relayout() override { ++Relayouts; }
    void Repaint() override {}
    void ReplaceDeletedMasters() override {}
    void StartThread(std::function<void()> work, std::function<void()> done) override
    {
        Work = std::move(work);
        Done = std::move(done);
        if (!Hold)
            Finish();
    }
    void Finish()
    {
        if (Work)
            Work();
        if (Done)
            Done();
        Work = nullptr;
        Done = nullptr;
    }
    bool SameBytes(const TJobEntry&) override { return true; }
};

} // namespace scangridtest
