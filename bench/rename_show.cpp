// Both renaming dialogs on screen, for a look at them: the batch dialog
// over four files of a temporary folder after a run that gives
// each of the four outcomes (renamed, renamed with a number, a system file
// passed over, a name holding "/" refused), then the single-file dialog.
// Each stays SECONDS on screen; the confirmations answer themselves.
//
// Usage: rename_show SECONDS

#include "BenchProgramHome.h"
#include "BenchScanItems.h"
#include "foundation/Stringsbank.h"
#include "foundation/widgets/LabeledEdit.h"
#include "model/ScanGroupItems.h"
#include "model/ScanItem.h"
#include "platform/FileNames.h"
#include "settings/Lang.h"
#include "ui/dialogs/Rename1Item.h"
#include "ui/dialogs/RenameNItems.h"
#include "ui/look/MsgDlg.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

class ShowPool : public TGroupItemsPool {
public:
    int8_t PoolKind() const override { return 1; }
    bool IsGroupHidden(const TGroupItems&) const override { return false; }
};

void showFor(QWidget& window, int seconds)
{
    window.show();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    BenchProgramHome home;
    TStringsBank bank(true);
    gStringsBank = &bank;
    QTemporaryDir langDir;
    auto lang = std::make_shared<TLang>(langDir.path(), QStringLiteral("<Zentrovo>"));
    lang->SetSource(3);
    SetLang(std::move(lang));
    QTemporaryDir folder(QStringLiteral("/tmp/zentrovo-rename-show-XXXXXX"));

    BenchDevice device(1);
    ShowPool pool;
    TGroupItems group(&pool, nullptr, nullptr, kGroupFound);
    std::vector<std::unique_ptr<TScanItem>> items;
    const struct {
        const char* Name;
        const char* Title;
        bool System;
    } files[] = {{"IMG_0001.jpg", "Holiday", false}, {"IMG_0002.jpg", "Holiday", false},
                 {"IMG_0003.jpg", "Beach", true}, {"IMG_0004.jpg", "2026/01/31", false}};
    for (const auto& file : files) {
        const QString name = QString::fromLatin1(file.Name);
        ::close(::open(platform::nameToBytes(folder.path() + u'/' + name).constData(), O_WRONLY | O_CREAT, 0644));
        WIN32_FIND_DATAW data;
        data.cFileName = name;
        TFoundFile found;
        found.Folder = folder.path();
        found.FindData = &data;
        items.push_back(std::make_unique<TScanItem>(device, found, false));
        items.back()->Extras().Metadata = std::make_unique<TItemMetadata>();
        items.back()->Metadata()->Title = QString::fromLatin1(file.Title);
        if (file.System)
            items.back()->Attributes |= 0x4;
        group.AddItem(items.back().get());
        items.back()->GroupState->bSelected = true;
    }

    SetMsgDlgExecHook([](TfMsgDlg&) { return 6; });
    TfRenameNItems batch(nullptr, 1, {&group});
    batch.leReplacementPatterns->setText(QStringLiteral("<mTI><e>"));
    batch.show();
    batch.bRename->click();
    while (batch.IsRunning())
        QCoreApplication::processEvents();
    showFor(batch, seconds);
    batch.hide();

    TfRename1Item single(nullptr, *items[2]);
    showFor(single, seconds);
    SetMsgDlgExecHook({});
    SetLang(nullptr);
    gStringsBank = nullptr;
    return 0;
}
