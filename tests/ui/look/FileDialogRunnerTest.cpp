/*
 * Checks that a name from the file picker is kept only when it matches what is on disk byte for
 * byte. A decoded lookalike, a missing parent folder, a relative name and an empty name are
 * refused. The fixture builds a temporary tree holding a folder whose name contains a non-UTF-8
 * byte, plus a real folder named as Qt decodes that name. PickedNameKept is checked case by case.
 * ChooseKeptNames is driven by ScriptedPicker answers, while the message dialog hook records each
 * refusal without showing it.
 */
#include "ui/look/FileDialogRunner.h"

#include "platform/FileNames.h"
#include "settings/Lang.h"
#include "support/ByteNamedTempDir.h"
#include "support/ScriptedPicker.h"
#include "support/TempHome.h"
#include "ui/look/MsgDlg.h"
#include "ui/look/ThemeValues.h"

#include <QFileDialog>
#include <QLabel>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include <sys/stat.h>

namespace {

using namespace zt::test;

// The exact text each refused choice is expected to show.
const QString kRefusal = QStringLiteral("Incorrect path. Please enter a valid path.");

// Joins a folder and a raw byte name at the byte level, so a byte that is not valid UTF-8 survives
// into the returned QString.
QString ByteName(const QString& folder, const QByteArray& name)
{
    return platform::nameFromBytes(platform::nameToBytes(folder) + '/' + name);
}

class FileDialogRunnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitThemeValues();
        // A language object is installed so that message texts resolve. TearDown removes it again.
        auto lang = std::make_shared<TLang>(home.path(), QStringLiteral("<Zentrovo>"));
        lang->SetSource(3);
        SetLang(std::move(lang));
        root = dir.path();
        // The folder "café" with its é as the one byte 0xE9, as an older
        // system or an archive names it, and beside it the name Qt decodes
        // that one to: a folder a job must never write into instead.
        mkdir(ByteName(root, "caf\xE9"));
        // A real folder also carries the decoded name, so that "exists on disk" alone cannot be
        // what makes a name acceptable.
        mkdir(decoded);
        mkdir(root + QStringLiteral("/plain"));
        ASSERT_TRUE(QFile(root + QStringLiteral("/plain/a.txt")).open(QIODevice::WriteOnly));
    }
    void TearDown() override
    {
        // The hook is cleared because its lambda captures locals of a test that has already
        // finished.
        SetMsgDlgExecHook({});
        SetLang(nullptr);
    }
    // The folder is made through the raw system call on the name's bytes. A failed ASSERT returns
    // only from this helper, not from SetUp.
    static void mkdir(const QString& path) { ASSERT_EQ(::mkdir(platform::nameToBytes(path).constData(), 0755), 0); }

    TempHome home;
    ByteNamedTempDir dir;
    QString root;
    // This initialiser depends on dir already existing. That holds only because dir is declared
    // before this member.
    QString decoded = dir.path() + QStringLiteral("/caf") + QChar(QChar::ReplacementCharacter);
};

TEST_F(FileDialogRunnerTest, OnlyTheNameTheUserChoseIsKept)
{
    const QString bytes = ByteName(root, "caf\xE9");
    const QString plain = root + QStringLiteral("/plain");
    const struct {
        const char* what;
        QString path;
        bool mustExist;
        // With mustExist false, a new name is kept when its parent folder exists under its disk
        // bytes.
        bool kept;
    } cases[] = {
        {"a UTF-8 folder", plain, true, true},
        {"an existing file", plain + QStringLiteral("/a.txt"), true, true},
        {"the byte-named folder as the disk names it", bytes, true, true},
        {"the same folder as Qt decodes it, though a folder of that name exists", decoded, true, false},
        {"a decoded name nothing has", root + QStringLiteral("/na") + QChar(QChar::ReplacementCharacter) + QStringLiteral("ve"),
         true, false},
        {"a folder that is not there", root + QStringLiteral("/missing"), true, false},
        {"a new name in a UTF-8 folder", plain + QStringLiteral("/new.csv"), false, true},
        {"a new name in the byte-named folder", bytes + QStringLiteral("/new.csv"), false, true},
        {"a new name in the decoded folder", decoded + QStringLiteral("/new.csv"), false, false},
        {"a new name in a missing folder", root + QStringLiteral("/missing/new.csv"), false, false},
        {"a relative name", QStringLiteral("plain"), true, false},
        {"no name", QString(), false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PickedNameKept(c.path, c.mustExist), c.kept) << c.what;
}

// The picker is shown again after each refused choice, with the refusal in
// words, until the user chooses a name that is kept or cancels; nothing is
// made on the disk meanwhile.
TEST_F(FileDialogRunnerTest, ARefusedChoiceIsSaidAndThePickerShownAgain)
{
    enum Mode { Folder, Files, SaveAs };
    const QString plain = root + QStringLiteral("/plain");
    struct Case {
        const char* what;
        Mode mode;
        // Each showing's answer; none: cancelled.
        std::vector<std::optional<QString>> answers;
        QStringList chosen;
        int refusals;
    };
    const std::vector<Case> cases = {
        {"a folder kept at once", Folder, {plain}, {plain}, 0},
        {"a decoded folder, then a kept one", Folder, {decoded, plain}, {plain}, 1},
        {"a decoded folder, then cancel", Folder, {decoded, std::nullopt}, {}, 1},
        {"a file in a decoded folder, then a kept file", Files,
         {decoded + QStringLiteral("/a.txt"), plain + QStringLiteral("/a.txt")}, {plain + QStringLiteral("/a.txt")}, 1},
        {"save into a decoded folder, then cancel", SaveAs, {decoded + QStringLiteral("/list.csv"), std::nullopt}, {},
         1},
        {"save into a missing folder, then a kept one", SaveAs,
         {root + QStringLiteral("/missing/list.csv"), plain + QStringLiteral("/list.csv")},
         {plain + QStringLiteral("/list.csv")}, 1},
        {"cancel at once", Folder, {std::nullopt}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A snapshot of every name under the root, compared afterwards to show that refusals
        // created nothing.
        const auto before = NamesBelow(platform::nameToBytes(root));
        ScriptedPicker script(c.answers);
        QStringList refused;
        // The hook records the message text and returns mrOk, so each refusal closes as if
        // confirmed and the picker can be shown again.
        SetMsgDlgExecHook([&](TfMsgDlg& message) {
            refused << message.Message()->text();
            return int32_t(mrOk);
        });
        QFileDialog picker;
        if (c.mode == Folder)
            picker.setFileMode(QFileDialog::Directory);
        else if (c.mode == Files)
            picker.setFileMode(QFileDialog::ExistingFiles);
        else
            picker.setAcceptMode(QFileDialog::AcceptSave);
        picker.setDirectory(root);

        // Each case's answers are consumed in order until a name is kept or the user cancels. A
        // cancel gives an empty list.
        EXPECT_EQ(ChooseKeptNames(picker), c.chosen);
        // Every scripted answer was used, so the picker was shown exactly as many times as the
        // case expects.
        EXPECT_TRUE(script.AllTaken());
        EXPECT_EQ(refused, QStringList(c.refusals, kRefusal));
        EXPECT_EQ(NamesBelow(platform::nameToBytes(root)), before);
    }
}

} // namespace
