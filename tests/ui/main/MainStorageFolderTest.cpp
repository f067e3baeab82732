/*
 * Tests the storage folder's rules and actions. StorageFolderRefusal classifies a path that must
 * not be emptied: empty, relative, root, the home folder or anything holding it, the working
 * folder or anything holding it. EmptyStorageFolder removes the entries inside a folder and
 * reports whether it could list it and how many entries were left. The window's storage group
 * asks, empties, chooses and shows the folder. Real trees are built in temporary folders with the
 * FileTree helpers and compared through treeOf. The fixture's answers, shown and desktop script
 * the dialogs and record the messages and file manager calls.
 */
#include "platform/Locations.h"
#include "settings/Lang.h"
#include "support/FileTree.h"
#include "ui/main/MainAnsweredWindowFixture.h"
#include "ui/main/config/MainStorageFolder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

namespace {

using zt::test::entryExists;
using zt::test::makeFile;
using zt::test::makeFolder;
using zt::test::makeLink;
using zt::test::treeOf;

// A file whose name is not UTF-8 ("bad\xff.txt"), made by its bytes.
QString makeNonUtf8File(const QString& folder)
{
    // The 0xff byte is appended to the UTF-8 path bytes, so the name is not valid UTF-8. That is
    // why the file is made with ::open rather than through a QString.
    const QByteArray path = folder.toUtf8() + "/bad\xff.txt";
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY, 0644);
    EXPECT_GE(fd, 0);
    ::close(fd);
    // fromUtf8 replaces the bad byte, so the file's presence is checked by bytes through
    // nonUtf8FileExists.
    return QString::fromUtf8(path);
}

bool nonUtf8FileExists(const QString& folder)
{
    const QByteArray path = folder.toUtf8() + "/bad\xff.txt";
    struct stat facts {};
    // lstat looks at the entry itself and does not follow it.
    return ::lstat(path.constData(), &facts) == 0;
}

TEST(StorageFolder, RefusesPathsWhoseEmptyingWouldCostTheUsersOwnFiles)
{
    // Every path is built below a temporary folder, and home and working are passed in explicitly.
    // The verdicts therefore never depend on the real user's folders.
    QTemporaryDir top;
    const QString home = top.path() + QStringLiteral("/home");
    const QString working = home + QStringLiteral("/.local/share/Zentrovo");
    makeFolder(working + QStringLiteral("/Storage"));
    makeFolder(home + QStringLiteral("/Pictures"));
    makeLink(home, top.path() + QStringLiteral("/toHome"));
    makeLink(home + QStringLiteral("/Pictures"), top.path() + QStringLiteral("/toPictures"));
    using R = TStorageRefusal;
    // "/tmp/.." resolves to the root. A link to home is judged by where it leads, and the
    // temporary top holds home, so it counts as Home. ".local" holds the working folder. A folder
    // that does not exist is not refused.
    const struct {
        QString folder;
        TStorageRefusal expected;
    } cases[] = {
        {QString(), R::Empty},
        {QStringLiteral("   "), R::Empty},
        {QStringLiteral("rel/x"), R::Relative},
        {QStringLiteral("/"), R::Root},
        {QStringLiteral("/tmp/.."), R::Root},
        {home, R::Home},
        {home + QStringLiteral("/"), R::Home},
        {top.path() + QStringLiteral("/toHome"), R::Home},
        // A folder that holds the home folder holds the user's files too.
        {top.path(), R::Home},
        {working, R::WorkingFolder},
        {home + QStringLiteral("/.local"), R::WorkingFolder},
        {working + QStringLiteral("/Storage"), R::None},
        {home + QStringLiteral("/Pictures"), R::None},
        {top.path() + QStringLiteral("/toPictures"), R::None},
        {home + QStringLiteral("/gone"), R::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StorageFolderRefusal(c.folder, home, working), c.expected) << c.folder.toStdString();
}

TEST(StorageFolder, EmptyingRemovesEveryEntryAndKeepsTheFolderAndWhatLinksPointTo)
{
    QTemporaryDir top;
    const QString storage = top.path() + QStringLiteral("/Storage");
    const QString outside = top.path() + QStringLiteral("/outside");
    makeFile(outside + QStringLiteral("/kept.txt"), "kept");
    makeFile(storage + QStringLiteral("/a.txt"));
    makeFile(storage + QStringLiteral("/.hidden"));
    makeFile(storage + QStringLiteral("/sub/deeper/b.txt"));
    makeLink(outside, storage + QStringLiteral("/toFolder"));
    makeLink(outside + QStringLiteral("/kept.txt"), storage + QStringLiteral("/toFile"));
    makeLink(storage + QStringLiteral("/nowhere"), storage + QStringLiteral("/dangling"));
    // The tree covers a hidden file, nested folders, links to a folder and to a file, a dangling
    // link and a non-UTF-8 name.
    makeNonUtf8File(storage);

    // Listed true with Left 0 means everything was removed while the storage folder itself stays.
    // kept.txt keeping its contents shows the links were removed without being followed.
    const TStorageEmptying emptied = EmptyStorageFolder(storage);
    EXPECT_TRUE(emptied.Listed);
    EXPECT_EQ(emptied.Left, 0);
    EXPECT_EQ(treeOf(storage), QStringList());
    EXPECT_FALSE(nonUtf8FileExists(storage));
    EXPECT_TRUE(entryExists(storage));
    EXPECT_EQ(zt::test::readFile(outside + QStringLiteral("/kept.txt")), QByteArray("kept"));

    // Through a link to the storage folder, the folder it leads to is emptied.
    makeFile(storage + QStringLiteral("/c.txt"));
    makeLink(storage, top.path() + QStringLiteral("/toStorage"));
    // Emptying through a link empties the folder it leads to and leaves the link.
    EXPECT_EQ(EmptyStorageFolder(top.path() + QStringLiteral("/toStorage")).Left, 0);
    EXPECT_EQ(treeOf(storage), QStringList());
    EXPECT_TRUE(entryExists(top.path() + QStringLiteral("/toStorage")));

    // A folder that does not exist cannot be listed.
    EXPECT_FALSE(EmptyStorageFolder(top.path() + QStringLiteral("/gone")).Listed);
}

TEST(StorageFolder, EntriesThatCannotBeRemovedAreLeftAndCounted)
{
    QTemporaryDir top;
    const QString storage = top.path() + QStringLiteral("/Storage");
    for (const char* name : {"keep1.txt", "keep2/x.txt", "go.txt", "go/y.txt"})
        makeFile(storage + u'/' + QLatin1String(name));
    // What the file operations refuse stays, whatever the user's rights.
    const auto refusing = [](const QString& path, bool folder) -> uint32_t {
        // The hook gets each path and whether it is a folder, and returns an error code. Any
        // nonzero code, here 5, counts as a refusal for names starting with "keep". go/y.txt and
        // go are removed. By the expected tree, the refused keep2 keeps x.txt and counts as one
        // entry, so Left is 2.
        return path.section(u'/', -1).startsWith(QStringLiteral("keep")) ? 5 : RemoveStorageEntry(path, folder);
    };
    const TStorageEmptying emptied = EmptyStorageFolder(storage, refusing);
    EXPECT_EQ(emptied.Left, 2);
    EXPECT_EQ(treeOf(storage), (QStringList{"keep1.txt", "keep2", "keep2/x.txt"}));

    // A read-only sub-folder keeps its files, and counts as one entry left.
    makeFile(storage + QStringLiteral("/locked/z.txt"));
    // Mode 0555 lets z.txt stay undeletable. The body runs through withoutPrivileges and restores
    // write access before checking that z.txt survived.
    ASSERT_EQ(::chmod(QFile::encodeName(storage + QStringLiteral("/locked")).constData(), 0555), 0);
    const int left = zt::test::withoutPrivileges(top.path(), [&storage] {
        const int answer = EmptyStorageFolder(storage).Left;
        ::chmod(QFile::encodeName(storage + QStringLiteral("/locked")).constData(), 0755);
        EXPECT_TRUE(entryExists(storage + QStringLiteral("/locked/z.txt")));
        return zt::test::answerUnlessFailed(answer);
    });
    ::chmod(QFile::encodeName(storage + QStringLiteral("/locked")).constData(), 0755);
    // The locked folder is counted once, not once per file inside it.
    EXPECT_EQ(left, 1);
}

// The storage group's buttons in the window.
class StorageFolderPage : public AnsweredWindowTest {
protected:
    void SetUp() override
    {
        AnsweredWindowTest::SetUp();
        makeForm();
    }
    void click(const char* button) { QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton); }
    // "eTrash" is the storage folder's edit field.
    QLineEdit* storageEdit() { return find<QLineEdit>("eTrash"); }
};

TEST_F(StorageFolderPage, EmptyingAsksTellsWhatWasLeftAndRefusesTheUsersOwnFolders)
{
    const QString storage = home.path() + QStringLiteral("/Storage");
    makeFile(storage + QStringLiteral("/a.txt"));
    storageEdit()->setText(storage);

    // Answering No to the confirmation shows only that question and removes nothing.
    answers = {mrNo};
    click("bTrashEmpty");
    EXPECT_EQ(shown, QStringList{GetMessageText(10898)});
    EXPECT_TRUE(entryExists(storage + QStringLiteral("/a.txt")));

    shown.clear();
    answers = {mrYes};
    click("bTrashEmpty");
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[1].startsWith(GetMessageText(11494)));
    // After Yes, the second message begins with one text and ends with the count text carrying
    // "0", the number of entries left.
    EXPECT_TRUE(shown[1].endsWith(GetMessageText(61902, {QStringLiteral("0")}))) << shown[1].toStdString();
    EXPECT_EQ(treeOf(storage), QStringList());

    // A storage folder deleted meanwhile.
    ASSERT_TRUE(QDir(storage).removeRecursively());
    shown.clear();
    answers = {mrYes};
    click("bTrashEmpty");
    // With the folder gone, the confirmation, the not-found message naming the path and the
    // closing text are still shown in that order.
    EXPECT_EQ(shown, (QStringList{GetMessageText(10898), GetMessageText(10900, {storage}), GetMessageText(11494)}));

    // Refused before anything is asked; nothing below the home folder goes.
    makeFile(storage + QStringLiteral("/b.txt"));
    const QString linkToHome = home.path() + QStringLiteral("-link");
    makeLink(home.path(), linkToHome);
    const QStringList census = treeOf(home.path());
    // Each of these paths is refused before any question. The census of the home tree, taken
    // before the loop, shows nothing below home was removed, not even through the link.
    for (const QString& folder : {QString(), QStringLiteral("rel/x"), home.path(), platform::workingDir(), linkToHome}) {
        shown.clear();
        answers = {mrYes};
        storageEdit()->setText(folder);
        click("bTrashEmpty");
        EXPECT_EQ(shown, QStringList{GetMessageText(61901, {folder})}) << folder.toStdString();
    }
    EXPECT_EQ(treeOf(home.path()), census);
    ::unlink(QFile::encodeName(linkToHome).constData());
}

// A folder typed into the field is judged as a chosen one, with the same
// words; a refused one gives the field its former text back.
TEST_F(StorageFolderPage, ATypedFolderIsRefusedAsAChosenOneAndTheFormerStays)
{
    const QString full = home.path() + QStringLiteral("/full");
    const QString empty = home.path() + QStringLiteral("/empty");
    makeFile(full + QStringLiteral("/x"));
    makeFolder(empty);
    const QString linkToHome = home.path() + QStringLiteral("-link");
    makeLink(home.path(), linkToHome);
    const QString storage = home.path() + QStringLiteral("/Storage");
    makeFolder(storage);
    storageEdit()->setText(storage);

    const QString mustBeEmpty = GetMessageText(10980);
    const QString noPath = GetMessageText(10870);
    const struct {
        QString typed;
        QString refusal; // empty: taken
    } cases[] = {
        {home.path(), mustBeEmpty},
        {linkToHome, mustBeEmpty},
        {QStringLiteral("/"), mustBeEmpty},
        {platform::workingDir(), mustBeEmpty},
        {full, mustBeEmpty},
        {QStringLiteral("rel/x"), noPath},
        {QString(), noPath},
        {empty, QString()},
        {home.path() + QStringLiteral("/new"), QString()},
    };
    for (const auto& c : cases) {
        shown.clear();
        // The user comes to the field, types over it and presses Enter.
        QLineEdit* edit = storageEdit();
        // The former text is whatever the field held before this case. After an accepted case,
        // that is the last accepted folder.
        const QString former = edit->text();
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(edit, &in);
        edit->selectAll();
        edit->del();
        QTest::keyClicks(edit, c.typed);
        // Focus, select all, delete, type and Enter imitate a user replacing the text.
        QTest::keyClick(edit, Qt::Key_Return);
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(shown.isEmpty()) << c.typed.toStdString();
            EXPECT_EQ(edit->text(), c.typed);
        } else {
            EXPECT_EQ(shown, QStringList{c.refusal}) << c.typed.toStdString();
            // A refused folder shows exactly one message and restores the former text.
            EXPECT_EQ(edit->text(), former) << c.typed.toStdString();
        }
    }
    // Enter again on a text already taken asks nothing.
    shown.clear();
    // Enter on unchanged text asks nothing.
    QTest::keyClick(storageEdit(), Qt::Key_Return);
    EXPECT_TRUE(shown.isEmpty());
    ::unlink(QFile::encodeName(linkToHome).constData());
}

// The storage folder shown in the file manager, or why it is not.
TEST_F(StorageFolderPage, OpeningTheStorageFolderSaysWhenItCannot)
{
    const QString folder = home.path() + QStringLiteral("/Storage2");
    makeFolder(folder);
    storageEdit()->setText(folder);
    const struct {
        bool exists;
        bool opens;
        QStringList calls;
        QStringList said;
    } cases[] = {
        {true, true, {"Show " + folder}, {}},
        {true, false, {"Show " + folder}, {GetMessageText(61903, {folder})}},
        {false, true, {}, {GetMessageText(10900, {folder})}},
    };
    // The cases run in order on one folder. Only the last removes it, so the earlier ones see it
    // exist.
    for (const auto& c : cases) {
        if (!c.exists)
            QDir(folder).removeRecursively();
        // Succeeds decides whether the fake file manager reports that the folder opened. A missing
        // folder makes no Show call at all.
        desktop->Succeeds = c.opens;
        desktop->Calls.clear();
        shown.clear();
        click("bTrashOpenExplorer");
        EXPECT_EQ(desktop->Calls, c.calls);
        EXPECT_EQ(shown, c.said);
    }
}

TEST_F(StorageFolderPage, AChosenFolderMustBeEmptyAndTheFolderShowsInTheFileManager)
{
    const QString before = storageEdit()->text();
    const QString full = home.path() + QStringLiteral("/full");
    const QString empty = home.path() + QStringLiteral("/empty");
    makeFile(full + QStringLiteral("/x"));
    makeFolder(empty);

    // An empty choice stands for a cancelled dialog and leaves the field as it was.
    desktop->ChosenFolders = {};
    click("btTrash");
    EXPECT_EQ(storageEdit()->text(), before);
    desktop->ChosenFolders = {full};
    click("btTrash");
    EXPECT_EQ(shown, QStringList{GetMessageText(10980)});
    EXPECT_EQ(storageEdit()->text(), before);
    desktop->ChosenFolders = {empty};
    click("btTrash");
    EXPECT_EQ(storageEdit()->text(), empty);
    // The field only changed on the third choice, so every dialog opened at the original folder.
    EXPECT_EQ(desktop->Calls, (QStringList{"ChooseFolder " + before, "ChooseFolder " + before, "ChooseFolder " + before}));

    desktop->Calls.clear();
    click("bTrashOpenExplorer");
    storageEdit()->clear();
    // With the field emptied, showing makes no call, so only the first Show is recorded.
    click("bTrashOpenExplorer");
    EXPECT_EQ(desktop->Calls, QStringList{"Show " + empty});
}

} // namespace
