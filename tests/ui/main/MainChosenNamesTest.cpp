#include "MainEnglishTexts.h"
#include "platform/FileNames.h"
#include "support/ByteNamedTempDir.h"
#include "support/ScriptedPicker.h"
#include "support/TempHome.h"
#include "ui/look/MsgDlg.h"
#include "ui/look/ThemeValues.h"
#include "ui/main/config/MainDesktop.h"
#include "ui/main/folders/MainFolderShell.h"
#include "ui/main/scans/MainMessages.h"

#include <QLabel>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <sys/stat.h>

namespace {

using namespace zt::test;

// A file manager drops what it shows as a text/uri-list of file:// URLs,
// each byte of a name outside the unreserved set percent-encoded: the name
// the program takes is the one on the disk, byte for byte.
TEST(MainDroppedNames, ADroppedNameIsTheNameOnTheDiskByteForByte)
{
    ByteNamedTempDir dir;
    const QByteArray root = platform::nameToBytes(dir.path());
    const struct {
        const char* encoded;
        QByteArray bytes;
    } names[] = {
        {"caf%E9", "caf\xE9"},
        {"caf%C3%A9", "caf\xC3\xA9"},
        {"%FF%FE%80", "\xFF\xFE\x80"},
        {"a%20b%20c", "a b c"},
        {"100%25", "100%"},
        {"line%0Abreak", "line\nbreak"},
        {"what%3F%23", "what?#"},
        {"plain.txt", "plain.txt"},
    };
    QByteArray list;
    for (const auto& n : names) {
        ASSERT_EQ(::mkdir((root + '/' + n.bytes).constData(), 0755), 0) << n.encoded;
        list += "file://" + root + '/' + n.encoded + "\r\n";
    }
    QMimeData dropped;
    dropped.setData(QStringLiteral("text/uri-list"), list);

    const QStringList got = DroppedNames(dropped.urls());
    ASSERT_EQ(got.size(), qsizetype(std::size(names)));
    for (size_t i = 0; i < std::size(names); ++i) {
        SCOPED_TRACE(names[i].encoded);
        const QByteArray bytes = platform::nameToBytes(got[qsizetype(i)]);
        EXPECT_EQ(bytes, root + '/' + names[i].bytes);
        struct stat st {};
        EXPECT_EQ(::lstat(bytes.constData(), &st), 0);
    }
}

class MainChosenNames : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitThemeValues();
        SetMainDesktop(nullptr);
        root = dir.path();
        const QByteArray bytes = platform::nameToBytes(root);
        ASSERT_EQ(::mkdir((bytes + "/caf\xE9").constData(), 0755), 0);
        ASSERT_EQ(::mkdir((bytes + "/plain").constData(), 0755), 0);
        ASSERT_TRUE(QFile(root + QStringLiteral("/plain/a.txt")).open(QIODevice::WriteOnly));
        SetMsgDlgExecHook([this](TfMsgDlg& message) {
            said << message.Message()->text();
            return int32_t(mrOk);
        });
    }
    void TearDown() override
    {
        SetMsgDlgExecHook({});
    }

    TempHome home;
    EnglishTexts english;
    ByteNamedTempDir dir;
    QString root;
    QStringList said;
};

// The main window's pickers of folders (the folder selection, the storage
// folder) and of files: the name Qt decodes for the folder "caf\xE9" is
// refused in words and the picker shown again; a name that is kept is taken.
TEST_F(MainChosenNames, EveryPickerRefusesANameItCouldNotDecode)
{
    const QString decoded = root + QStringLiteral("/caf") + QChar(QChar::ReplacementCharacter);
    const QString plain = root + QStringLiteral("/plain");
    TDesktopFolderShell shell(nullptr);
    const struct {
        const char* what;
        std::function<QStringList()> choose;
        QString refused;
        QString kept;
    } pickers[] = {
        {"one folder", [&] { return MainDesktop().ChooseFolders(nullptr, root, false); }, decoded, plain},
        {"several folders", [&] { return MainDesktop().ChooseFolders(nullptr, root, true); }, decoded, plain},
        {"files of the desktop", [&] { return MainDesktop().ChooseFiles(nullptr); },
         decoded + QStringLiteral("/a.txt"), plain + QStringLiteral("/a.txt")},
        {"files of the folder panel",
         [&] {
             QStringList files;
             shell.ChooseFiles(files);
             return files;
         },
         decoded + QStringLiteral("/a.txt"), plain + QStringLiteral("/a.txt")},
    };
    const auto before = NamesBelow(platform::nameToBytes(root));
    for (const auto& picker : pickers) {
        for (const bool cancelSecond : {true, false}) {
            SCOPED_TRACE(std::string(picker.what) + (cancelSecond ? ", then cancelled" : ", then kept"));
            said.clear();
            ScriptedPicker script({picker.refused, cancelSecond ? std::nullopt : std::optional(picker.kept)});
            EXPECT_EQ(picker.choose(), cancelSecond ? QStringList() : QStringList{picker.kept});
            EXPECT_TRUE(script.AllTaken());
            EXPECT_EQ(said, QStringList{QStringLiteral("Incorrect path. Please enter a valid path.")});
            EXPECT_EQ(NamesBelow(platform::nameToBytes(root)), before);
        }
    }
}

} // namespace
