/*
 * Tests TZip against archives made by the external 7zz tool from a small tree: listing in both
 * capture modes, finding items by path, extracting single entries, and refusing entries that lead
 * outside the destination or are links. The fixture writes four files with one fixed local write
 * time, so each listed time can be compared with listedTime(). archive() runs the tool inside src_
 * with the given switches and names. Further tests cover names that look like switches, empty,
 * corrupt and encrypted archives, and names whose bytes are not UTF-8, both in members and in the
 * folder holding the archive.
 */
#include "RecordingZipObserver.h"
#include "ZipTestSupport.h"
#include "foundation/SystemTime.h"
#include "locations/Zip.h"
#include "locations/ZipArchiveKind.h"
#include "locations/ZipEntryPath.h"
#include "platform/FileNames.h"
#include "platform/ZipFile.h"
#include "support/LogCapture.h"

#include <QDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace {

using zt::test::LogCapture;
using zt::test::entryExists;
using zt::test::makeFile;
using zt::test::makeFolder;
using zt::test::makeLink;
using zt::test::treeOf;

// Expected size and content of one file in the tree, keyed by its relative path in entries_.
struct Entry {
    int64_t size;
    QByteArray content;
};

// Archives that the real tool makes from one small tree: nested folders,
// Unicode names, an empty folder, and files dated 2019-05-06 07:08:10 local
// time (an even second: zip keeps two-second steps).
class ZipArchives : public ::testing::Test {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_7ZZ();
        src_ = home_.path() + "/src";
        out_ = home_.path() + "/out";
        // A file of 100 000 bytes, much larger than the others.
        const QByteArray big(100000, 'b');
        entries_ = {{"root.txt", {4, "root"}},
                    {"photos/2019/a.jpg", {5, "hello"}},
                    {"photos/Été ü/ñandú.txt", {7, "unicode"}},
                    {"big.bin", {100000, big}}};
        for (const auto& [path, entry] : entries_) {
            makeFile(src_ + '/' + path, entry.content);
            ziptest::setLocalWriteTime(src_ + '/' + path, 2019, 5, 6, 7, 8, 10);
        }
        makeFolder(src_ + "/empty");
    }

    // Makes the archive from the tree with the given switches; its path.
    QString archive(const QString& name, const QStringList& switches = {},
                    const QStringList& what = {"root.txt", "photos", "big.bin", "empty"})
    {
        // The tool runs in src_, so stored names are relative. "--" ends the switches, so archive
        // names starting with '-' or '@' are taken as names.
        const QString path = home_.path() + '/' + name;
        EXPECT_TRUE(ziptest::run7zz(src_, QStringList{"a"} + switches + QStringList{"--", path} + what))
            << name.toStdString();
        return path;
    }

    static FILETIME listedTime()
    {
        // The same local fields as the files' write time, converted to the FILETIME that listings
        // report.
        SYSTEMTIME st;
        st.wYear = 2019;
        st.wMonth = 5;
        st.wDay = 6;
        st.wHour = 7;
        st.wMinute = 8;
        st.wSecond = 10;
        FILETIME time = 0;
        SystemTimeToFileTime(st, time);
        return time;
    }

    zt::test::TempHome home_;
    LogCapture log_;
    QString src_;
    QString out_;
    std::map<QString, Entry> entries_;
};

TEST_F(ZipArchives, ListsEntriesWithTheirFieldsFromRealOutput)
{
    // Two archive types times two capture modes make four listings, hence four enter and four exit
    // log lines at the end.
    for (const QString& name : {QStringLiteral("t.7z"), QStringLiteral("t.zip")}) {
        for (const int32_t mode : {kZipCapturePipe, kZipCaptureFile}) {
            SCOPED_TRACE(name.toStdString() + " mode " + std::to_string(mode));
            TZip zip(archive(name));
            ASSERT_EQ(zip.List(mode), kZipOk);
            // The empty folder is in the archive but is not counted, so the count equals the four
            // files.
            ASSERT_EQ(zip.GetItemCount(), int32_t(entries_.size())) << "files only, folders dropped";
            for (int32_t i = 0; i < zip.GetItemCount(); ++i) {
                const TZipItem* item = zip.GetItem(i);
                const QString path = item->Folder.isEmpty() ? item->FileName : item->Folder + '/' + item->FileName;
                ASSERT_TRUE(entries_.count(path)) << path.toStdString();
                EXPECT_EQ(item->Size, entries_[path].size) << path.toStdString();
                EXPECT_EQ(item->LastWriteTime, listedTime()) << path.toStdString();
                EXPECT_EQ(zip.FindItem(path), item);
            }
            // An index one past the end gives null rather than an item.
            EXPECT_EQ(zip.GetItem(zip.GetItemCount()), nullptr);
            // Removed so the next mode builds a new archive instead of adding to this one.
            QFile::remove(home_.path() + '/' + name);
        }
    }
    EXPECT_EQ(log_.count("TZip::List enter"), 4);
    EXPECT_EQ(log_.count("TZip::List exit"), 4);
}

TEST_F(ZipArchives, TarGzListsItsOneStream)
{
    const QString tar = archive("t.tar", {"-ttar"});
    // A gzip holds a single stream, so the archive lists one item: the tar, with the tar's size.
    ASSERT_TRUE(ziptest::run7zz(home_.path(), {"a", "-tgzip", "--", "t.tar.gz", "t.tar"}));
    TZip zip(home_.path() + "/t.tar.gz");
    EXPECT_EQ(GetArchiveKind(zip.ArchivePath()), kUnalterableArchive);
    ASSERT_EQ(zip.List(kZipCaptureFile), kZipOk);
    ASSERT_EQ(zip.GetItemCount(), 1);
    EXPECT_EQ(zip.GetItem(0)->FileName, "t.tar");
    EXPECT_EQ(zip.GetItem(0)->Size, QFileInfo(tar).size());
}

TEST_F(ZipArchives, NamesThatLookLikeSwitchesAreListedNormally)
{
    for (const QString& name : {QStringLiteral("-x.zip"), QStringLiteral("--help.7z"), QStringLiteral("@list.zip")}) {
        TZip zip(archive(name, {}, {"root.txt"}));
        ASSERT_EQ(zip.List(kZipCaptureFile), kZipOk) << name.toStdString();
        ASSERT_EQ(zip.GetItemCount(), 1);
        EXPECT_EQ(zip.GetItem(0)->FileName, "root.txt");
    }
}

TEST_F(ZipArchives, EmptyArchivesListNothing)
{
    // An archive made from an empty folder and one holding only a folder both list successfully
    // with no items.
    makeFolder(home_.path() + "/void");
    ASSERT_TRUE(ziptest::run7zz(home_.path() + "/void", {"a", "--", home_.path() + "/e.7z", "."}));
    TZip empty(home_.path() + "/e.7z");
    EXPECT_EQ(empty.List(kZipCaptureFile), kZipOk);
    EXPECT_EQ(empty.GetItemCount(), 0);

    TZip foldersOnly(archive("f.zip", {}, {"empty"}));
    EXPECT_EQ(foldersOnly.List(kZipCaptureFile), kZipOk);
    EXPECT_EQ(foldersOnly.GetItemCount(), 0);
}

TEST_F(ZipArchives, CorruptAndEncryptedArchivesFail)
{
    const QByteArray whole = ziptest::readAll(archive("t.7z"));
    // Only the first 300 bytes: the listing must fail and leave no items.
    makeFile(home_.path() + "/corrupt.7z", whole.left(300));
    TZip corrupt(home_.path() + "/corrupt.7z");
    EXPECT_NE(corrupt.List(kZipCaptureFile), kZipOk);
    EXPECT_EQ(corrupt.GetItemCount(), 0);

    // Encrypted names cannot be listed without the password; the empty one
    // given keeps the tool from waiting for it.
    TZip hidden(archive("hidden.7z", {"-psecret", "-mhe=on"}));
    EXPECT_NE(hidden.List(kZipCaptureFile), kZipOk);
    // At least one exit-code error each for the corrupt and the name-encrypted archive.
    EXPECT_GE(log_.count("Zip.exe Exit code error!"), 2);

    // Encrypted contents under plain names: listed, but never extracted.
    TZip locked(archive("locked.zip", {"-psecret"}));
    ASSERT_EQ(locked.List(kZipCaptureFile), kZipOk);
    EXPECT_EQ(locked.GetItemCount(), int32_t(entries_.size()));
    EXPECT_NE(locked.ExtractTo("photos/2019/a.jpg", out_), kZipOk);
    EXPECT_FALSE(entryExists(out_ + "/a.jpg")) << "a failed extraction leaves no file behind";
}

TEST_F(ZipArchives, FindItemPrefersTheExactName)
{
    // a.jpg and A.jpg differ only in case, so an exact match must win over a case-folded one.
    makeFile(src_ + "/pics/a.jpg", "lower");
    makeFile(src_ + "/pics/A.jpg", "upper");
    TZip zip(archive("case.zip", {}, {"pics", "photos"}));
    ASSERT_EQ(zip.List(kZipCaptureFile), kZipOk);
    ASSERT_NE(zip.FindItem("pics/A.jpg"), nullptr);
    EXPECT_EQ(zip.FindItem("pics/A.jpg")->FileName, "A.jpg");
    EXPECT_EQ(zip.FindItem("pics/a.jpg")->FileName, "a.jpg");

    // Without an exact match, ASCII letters fold: "Photos/2019/A.JPG" finds photos/2019/a.jpg.
    const TZipItem* folded = zip.FindItem("Photos/2019/A.JPG");
    ASSERT_NE(folded, nullptr);
    EXPECT_EQ(folded->FileName, "a.jpg");
    // Letters outside A to Z must match exactly.
    EXPECT_EQ(zip.FindItem("photos/ÉTÉ ü/ñandú.txt"), nullptr);
    EXPECT_NE(zip.FindItem("PHOTOS/Été ü/ñandú.txt"), nullptr);
    EXPECT_EQ(zip.FindItem("photos"), nullptr) << "folders are not items";
}

TEST_F(ZipArchives, ExtractsSingleEntries)
{
    for (const QString& name : {QStringLiteral("t.7z"), QStringLiteral("t.zip")}) {
        SCOPED_TRACE(name.toStdString());
        TZip zip(archive(name));
        const QString dest = out_ + '/' + name;
        // ExtractTo writes only the file into dest, without its folders, so both entries end up
        // side by side.
        ASSERT_EQ(zip.ExtractTo("photos/2019/a.jpg", dest), kZipOk);
        ASSERT_EQ(zip.ExtractTo("photos/Été ü/ñandú.txt", dest), kZipOk);
        EXPECT_EQ(ziptest::readAll(dest + "/a.jpg"), "hello");
        EXPECT_EQ(ziptest::readAll(dest + "/ñandú.txt"), "unicode");
        EXPECT_EQ(treeOf(dest), QStringList({"a.jpg", "ñandú.txt"})) << "the entry alone, without its folders";

        // With the output captured, the tool must say it extracted something.
        EXPECT_EQ(zip.Extract("big.bin", dest, kZipCaptureFile), kZipOk);
        EXPECT_TRUE(zip.CapturedOutput().contains("Everything is Ok"));
        EXPECT_EQ(zip.Extract("photos/missing.jpg", dest, kZipCaptureFile), kZipFailed);
    }
}

TEST_F(ZipArchives, AnEntryThatNeverAppearsIsAFailure)
{
    RecordingZipObserver observer;
    // The observer records each failure the archive reports.
    TZip zip(archive("t.zip"), &observer);
    EXPECT_EQ(zip.ExtractTo("photos/missing.jpg", out_), kZipFailed);
    // The tool says it found no such entry: no second pass waits for it.
    EXPECT_EQ(log_.count("TZip::Extract enter"), 1);
    EXPECT_EQ(log_.count("Zip file extract failed!"), 1);
    ASSERT_EQ(observer.failures.size(), 1);
    EXPECT_EQ(observer.failures[0].result, kZipFailed);
}

TEST_F(ZipArchives, EntriesLeadingOutsideAreRefused)
{
    // The tool keeps "../" and absolute paths with -spf.
    makeFile(home_.path() + "/e/evil.txt", "evil");
    makeFolder(home_.path() + "/e/d/f");
    const QString absolute = home_.path() + "/e/evil.txt";
    // Run from e/d/f, so "../../evil.txt" points at e/evil.txt, the same file as the absolute
    // entry.
    ASSERT_TRUE(ziptest::run7zz(home_.path() + "/e/d/f", {"a", "-spf", "--", home_.path() + "/dots.zip",
                                                         "../../evil.txt", absolute}));
    TZip zip(home_.path() + "/dots.zip");
    ASSERT_EQ(zip.List(kZipCaptureFile), kZipOk);
    ASSERT_EQ(zip.GetItemCount(), 2);
    const QString dest = out_ + "/x/y";
    for (int32_t i = 0; i < zip.GetItemCount(); ++i) {
        const QString inner = zip.GetItem(i)->Folder + '/' + zip.GetItem(i)->FileName;
        SCOPED_TRACE(inner.toStdString());
        EXPECT_TRUE(inner.startsWith("../") || inner.startsWith('/'));
        EXPECT_EQ(zip.ExtractTo(inner, dest), kZipFailed);
        // Both extraction calls refuse both entries: four failure lines in all.
        EXPECT_EQ(zip.Extract(inner, dest, kZipCaptureNone), kZipFailed);
    }
    EXPECT_EQ(log_.count("Zip file extract failed!"), 4);
    EXPECT_FALSE(entryExists(out_)) << "the tool never ran";
    // e holds only what the test made, and evil.txt was not overwritten.
    EXPECT_EQ(treeOf(home_.path() + "/e"), QStringList({"d", "d/f", "evil.txt"}));
}

TEST_F(ZipArchives, LinksInsideArchivesAreNeverExtracted)
{
    makeFile(home_.path() + "/outside.txt", "outside");
    // An absolute link, one that climbs out of the tree, and one that stays inside it; -snl stores
    // them as links rather than following them.
    makeLink(home_.path() + "/outside.txt", src_ + "/abs");
    makeLink("../../outside.txt", src_ + "/photos/up");
    makeLink("../root.txt", src_ + "/photos/in");
    TZip zip(archive("links.tar", {"-snl"}, {"abs", "photos/up", "photos/in", "root.txt"}));
    ASSERT_EQ(zip.List(kZipCaptureFile), kZipOk);
    ASSERT_EQ(zip.GetItemCount(), 4);
    for (const char* inner : {"abs", "photos/up", "photos/in"}) {
        // Even the link that stays inside is refused; no file of its name appears in out_.
        EXPECT_NE(zip.ExtractTo(inner, out_), kZipOk) << inner;
        EXPECT_FALSE(entryExists(out_ + '/' + QString(inner).section('/', -1))) << inner;
    }
    EXPECT_EQ(ziptest::readAll(home_.path() + "/outside.txt"), "outside");
    EXPECT_GE(log_.count("Zip file extract failed!"), 1);
    // A plain file from the same archive still extracts, and it is the only thing in out_.
    ASSERT_EQ(zip.ExtractTo("root.txt", out_), kZipOk);
    EXPECT_EQ(treeOf(out_), QStringList{"root.txt"});
}

// Whatever bytes a member's name holds, the name the listing gives is the
// one the extraction finds the member by, in a .zip (names stored without
// the UTF-8 flag) and a .7z alike; a line feed, which the listing shows as
// "_", is found too, and a member that has "_" there is still found as itself.
// An archive, and the place its entries go, in a folder whose name is no
// UTF-8 (a home such as Latin-1 "hé me"): the tool is handed both names as
// their bytes.
TEST_F(ZipArchives, ArchivesInAFolderWhoseNameIsNoUtf8)
{
    // 0xE9 alone is not valid UTF-8, so the folder name can only be passed on as bytes.
    const QByteArray folder = platform::nameToBytes(home_.path()) + "/h\xE9 me";
    std::filesystem::create_directories(folder.toStdString());
    for (const QString& name : {QStringLiteral("t.7z"), QStringLiteral("t.zip")}) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray moved = folder + '/' + name.toUtf8();
        // Renamed by bytes into the non-UTF-8 folder.
        std::filesystem::rename(platform::nameToBytes(archive(name)).toStdString(), moved.toStdString());
        TZip zip(platform::nameFromBytes(moved));
        ASSERT_EQ(zip.List(kZipCaptureFile), kZipOk);
        EXPECT_EQ(zip.GetItemCount(), int32_t(entries_.size()));
        // The destination name holds 0xFF, which is not valid UTF-8 either.
        const QByteArray dest = folder + "/out \xFF";
        ASSERT_EQ(zip.ExtractTo("photos/2019/a.jpg", platform::nameFromBytes(dest)), kZipOk);
        ASSERT_EQ(zip.ExtractTo("photos/Été ü/ñandú.txt", platform::nameFromBytes(dest)), kZipOk);
        for (const auto& [file, content] : {std::pair{"a.jpg", "hello"}, std::pair{"ñandú.txt", "unicode"}}) {
            // Read back by byte path, since the destination's name cannot be handled as text.
            std::ifstream copy((dest + '/' + file).toStdString(), std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), content) << file;
        }
        std::filesystem::remove_all(dest.toStdString());
    }
}

TEST_F(ZipArchives, MembersOfAnyNameAreExtractedByTheirListedName)
{
    // Member names with Latin-1 bytes, a folder that is no UTF-8, a line feed, a real underscore
    // and other control characters.
    const struct {
        QByteArray name; // the member's path, bytes
        QByteArray content;
    } members[] = {
        {"caf\xe9.dat", "latin-1"},
        {"d\xe9r/in\xff.dat", "in a folder that is no UTF-8"},
        {"new\nline.dat", "line feed"},
        {"new_line2.dat", "underscore"},
        {"c\rr\t.dat", "control characters"},
    };
    // The files under their names, written by bytes.
    const QString files = home_.path() + "/named";
    QList<platform::ZipSource> sources;
    for (const auto& member : members) {
        const std::filesystem::path path = (platform::nameToBytes(files) + '/' + member.name).toStdString();
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << member.content.toStdString();
        // Each source pairs the file on disk with the member name stored in the archive, both
        // turned from bytes into names.
        sources.append({platform::nameFromBytes(path.c_str()), platform::nameFromBytes(member.name)});
    }
    const QString zip = home_.path() + "/names.zip";
    // 0 means the .zip was written.
    ASSERT_EQ(platform::writeZipFile(zip, sources), 0u);
    const QString sevenZip = home_.path() + "/names.7z";
    // The .7z gets the same members, added by the tool from the same folder.
    ASSERT_TRUE(ziptest::run7zz(files, {"a", "--", sevenZip, "*"}));

    for (const QString& archive : {zip, sevenZip}) {
        TZip tool(archive);
        ASSERT_EQ(tool.List(kZipCaptureFile), kZipOk);
        ASSERT_EQ(tool.GetItemCount(), int32_t(std::size(members)));
        for (const auto& member : members) {
            // The listing shows a line feed as '_', so "new\nline.dat" is looked up as
            // "new_line.dat". That name still differs from the real underscore member
            // "new_line2.dat".
            const QString listed = platform::nameFromBytes(QByteArray(member.name).replace('\n', '_'));
            SCOPED_TRACE(archive.toStdString() + " " + listed.toStdString());
            QString folder, fileName;
            SplitInnerPath(listed, folder, fileName);
            const TZipItem* item = tool.FindItem(listed);
            ASSERT_NE(item, nullptr) << "listed as it is stored";
            EXPECT_EQ(item->Size, member.content.size());
            // Each archive type extracts into its own folder, named by its suffix, and keeps the
            // member's folder so the written file can be read back by path.
            const QString dest = out_ + "/" + QFileInfo(archive).suffix() + "/" + folder;
            ASSERT_EQ(tool.ExtractTo(listed, dest), kZipOk);
            std::ifstream copy(platform::nameToBytes(dest + "/" + fileName).toStdString(), std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), member.content.toStdString());
        }
    }
}

} // namespace
