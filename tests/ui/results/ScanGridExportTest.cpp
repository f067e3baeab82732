/*
 * Checks the results grid's export writer byte for byte. CSV comes out as UTF-16LE with a
 * byte-order mark for each separator spelling, and HTML, XML and JSON come out as UTF-8. Other
 * tests cover date orders, real file times, failures that must leave an earlier export as it was,
 * and hostile names read back by an outside Python script. The fixture builds scan items and
 * groups through GridFixture helpers, marks chosen items selected and stubs file times so the
 * goldens hold on any machine. Each export is written into a temporary folder and read back. Tests
 * that need real times or a failure clear or replace options.ReadTimes.
 */
#include "ScanGridTestSupport.h"

#include "db/DBLiteDescTables.h"
#include "platform/FileNames.h"
#include "support/ChildProcess.h"
#include "ui/results/ScanGridExport.h"
#include "ui/results/ScanGridExportRun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <csignal>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using scangridtest::GridFixture;

// The texts that StubTimes' seconds give in the day-first order. T is used for creation and last
// write, A for last access, as ExportDateTimeText(time, 0) confirms below.
const QString T = QStringLiteral("25/12/2023 08:05:09");
const QString A = QStringLiteral("02/01/2024 10:00:00");
// The system's interpreter, where the Debian packages put html5lib.
const QString kPython = QStringLiteral("/usr/bin/python3");

// Ignores its item and reports known, fixed times so the output never depends on the disk.
// Creation and last write share one second, which is why each golden row reads T, A, T.
TExportTimes StubTimes(const TScanItem&)
{
    TExportTimes times;
    times.Known = true;
    times.Creation = times.LastWrite = platform::fileTimeFromUnix(1703491509, 0);
    times.LastAccess = platform::fileTimeFromUnix(1704189600, 0);
    return times;
}

// Returns "<missing>" when the file cannot be opened, so a missing export fails against any golden
// instead of comparing as empty.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Builds the expected CSV bytes: the FF FE mark, then each QChar low byte first. For example 'A'
// (0x0041) gives 41 00. A character outside the BMP arrives as two surrogate QChars, and each is
// written the same way.
QByteArray Utf16(const QString& text)
{
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar c : text) {
        bytes += char(c.unicode() & 0xFF);
        bytes += char(c.unicode() >> 8);
    }
    return bytes;
}

class ScanGridExportTest : public GridFixture {
protected:
    // Every test starts with the stub times installed. Tests that want real reads or an injected
    // failure overwrite ReadTimes afterwards.
    void SetUp() override
    {
        GridFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        options.ReadTimes = StubTimes;
    }

    // The item is owned by the fixture's items vector, so the returned pointer stays valid for the
    // whole test.
    TScanItem* Named(const QString& folder, const QString& name, uint64_t size)
    {
        items.push_back(Make(folder, name, size));
        return items.back().get();
    }
    // The group is built in the given pool with its members added in list order, and it is owned
    // by the fixture's groups vector.
    TGroupItems* GroupOf(scangridtest::FakePool& pool, std::initializer_list<TScanItem*> members)
    {
        auto group = std::make_unique<TGroupItems>(&pool, nullptr, nullptr, kGroupFound);
        for (TScanItem* item : members)
            group->AddItem(item);
        groups.push_back(std::move(group));
        return groups.back().get();
    }
    // A zero width and height, or a zero duration, is how an item says it has no such value. The
    // goldens then leave that cell or element empty.
    static void Media(TScanItem* item, uint32_t width, uint32_t height, uint32_t duration)
    {
        item->RowImage.Set(kTfWidth, width);
        item->RowImage.Set(kTfHeight, height);
        item->RowImage.Set(kTfDurationMs, duration);
    }

    // Group 1 an image, group 2 nothing selected, group 3 a video (and a
    // hidden selected file), group 4 an audio file, group 5 an identical
    // file whose folder holds a comma and whose name holds quotes.
    std::vector<TGroupItems*> Five()
    {
        TScanItem* a = Named("/p", "a.jpg", 100);
        Media(a, 4032, 3024, 0);
        TScanItem* e = Named("/v", "trip.mp4", 104857600);
        Media(e, 1920, 1080, 90500);
        TScanItem* f = Named("/v", "gone.mp4", 5);
        TScanItem* g = Named("/m", "s.mp3", 7);
        Media(g, 0, 0, 5000);
        TScanItem* h = Named("/x,y", "Smith, John \"J\".jpg", 3);
        std::vector<TGroupItems*> list = {GroupOf(images, {a, Item(200)}), GroupOf(exact, {Item(1), Item(2)}),
                                          GroupOf(videos, {f, e}), GroupOf(audio, {g}), GroupOf(exact, {h})};
        // Item(1) and Item(2) of group 2 stay unselected, so that group writes no row in CSV, HTML
        // or XML and shows up in JSON with Num 0.
        for (TScanItem* item : {a, e, f, g, h})
            item->GroupState->bSelected = true;
        // gone.mp4 stays selected but is hidden, and no golden lists it: hidden files are not
        // exported even when selected.
        f->GroupState->bHidden = true;
        return list;
    }

    // Each call overwrites the same "out" file. A return of 0 means the export succeeded.
    QByteArray Export(TExportFormat format, const std::vector<TGroupItems*>& list)
    {
        const QString path = dir.filePath(QStringLiteral("out"));
        EXPECT_EQ(WriteExport(format, list, path, options), 0u);
        return ReadAll(path);
    }

    QTemporaryDir dir;
    TExportOptions options;
};

// The nine column titles joined by the separator under test, ending with CRLF like every CSV line.
QString CsvHeader(const QString& d)
{
    return QStringList{"GroupId", "Path", "Filename", "Creation Time", "Last Access Time", "Last Write Time",
                       "File size (bytes)", "Dimension (pixels)", "Duration (ms)"}
               .join(d)
        + "\r\n";
}

TEST_F(ScanGridExportTest, CsvGoldenBytesForEverySeparator)
{
    const std::vector<TGroupItems*> list = Five();
    // Field is the separator as typed, D is what CsvSeparatorOf must make of it, and QuotedFolder
    // is how "/x,y" must appear. For example, the typed backslash-t becomes a real tab, "\T" stays
    // literal, and only a comma separator forces the folder into quotes.
    struct Case {
        QString Field;
        QString D;
        QString QuotedFolder;
    };
    const std::vector<Case> cases = {
        {",", ",", "\"/x,y\""},       {";", ";", "/x,y"},          {"\\t", "\t", "/x,y"},
        {"\\t\\t", "\t\t", "/x,y"},   {" | ", " | ", "/x,y"},      {"", "", "/x,y"},
        {"\\T", "\\T", "/x,y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Field.toStdString());
        options.Separator = CsvSeparatorOf(c.Field);
        ASSERT_EQ(options.Separator, c.D);
        const auto line = [&c](QStringList fields) { return fields.join(c.D) + "\r\n"; };
        // Group 2 and gone.mp4 are absent. The last filename is always quoted because it holds
        // quotes, which are doubled inside. A zero duration or zero dimension leaves its cell
        // empty.
        const QString expected = CsvHeader(c.D) + line({"1", "/p", "a.jpg", T, A, T, "100", "4032 x 3024", ""})
            + line({"3", "/v", "trip.mp4", T, A, T, "104857600", "1920 x 1080", "90500"})
            + line({"4", "/m", "s.mp3", T, A, T, "7", "", "5000"})
            + line({"5", c.QuotedFolder, "\"Smith, John \"\"J\"\".jpg\"", T, A, T, "3", "", ""});
        EXPECT_EQ(Export(TExportFormat::Csv, list), Utf16(expected));
    }
}

TEST_F(ScanGridExportTest, HtmlXmlJsonGoldenBytes)
{
    options.Title = QStringLiteral("Results <3> & co");
    const std::vector<TGroupItems*> list = Five();
    // The text between two cells of a row.
    const QString cell = "</td>\r\n\t<td>";
    const QString times = T + cell + A + cell + T + cell;
    // Row classes follow the group id's parity, not the row count: groups 1, 3 and 5 are "odd" and
    // group 4 is "even". Each row's tail differs with which of dimension and duration it has, and
    // the golden pins each shape exactly.
    const QString html =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" \"http://www.w3.org/TR/html4/loose.dtd\">"
        "\r\n<html>\r\n<head>\r\n<title>Results &lt;3&gt; &amp; co</title>\r\n"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\r\n"
        "<style type=\"text/css\"><!--\r\n"
        "table { border: 1px solid #669bdc; background:#48688e; margin-top: 50px;border-spacing: 1px;}"
        "tr.odd {background:#dbeafb;}tr.even {background:#dbfbf0;}tr.header {background:#285080; color:#FFFFFF;}"
        "th,td {padding:4px 6px;}--></style>\r\n</head>\r\n<body>\r\n<center>\r\n<table>\r\n"
        "<tr class=\"header\">\r\n\t<th>GroupId</th><th>Path</th><th>Filename</th><th>Creation Time</th>"
        "<th>Last Access Time</th><th>Last Write Time</th><th>File size (bytes)</th><th>Dimension (pixels)</th>"
        "<th>Duration (ms)</th>\r\n</tr>\r\n"
        "<tr class=\"odd\">\r\n\t<td>1" + cell + "/p" + cell + "a.jpg" + cell + times + "100"
        + cell + "4032 x 3024</td><td>\r\n</tr>\r\n"
        "<tr class=\"odd\">\r\n\t<td>3" + cell + "/v" + cell + "trip.mp4" + cell + times + "104857600"
        + cell + "1920 x 1080</td>\r\n<td>90500</td>\r\n</tr>\r\n"
        "<tr class=\"even\">\r\n\t<td>4" + cell + "/m" + cell + "s.mp3" + cell + times + "7"
        + "</td>\r\n\t<td></td>\r\n\t<td>5000</td>\r\n</tr>\r\n"
        "<tr class=\"odd\">\r\n\t<td>5" + cell + "/x,y" + cell + "Smith, John &quot;J&quot;.jpg" + cell + times + "3"
        + "</td>\r\n<td></td>\r\n<td>\r\n</tr>\r\n"
        "\r\n</table>\r\n</center>\r\n</body>\r\n</html>";
    // HTML is compared as UTF-8 with no byte-order mark.
    EXPECT_EQ(Export(TExportFormat::Html, list), html.toUtf8());

    // `extra` carries the optional Dimension and Duration elements, which are written only for
    // nonzero values.
    const auto duplicate = [&](const QString& folder, const QString& name, const QString& size, const QString& extra) {
        return "\t\t<Duplicate>\r\n\t\t\t<Path>" + folder + "</Path>\r\n\t\t\t<Filename>" + name
            + "</Filename>\r\n\t\t\t<CreationTime>" + T + "</CreationTime>\r\n\t\t\t<LastAccessTime>" + A
            + "</LastAccessTime>\r\n\t\t\t<LastWriteTime>" + T + "</LastWriteTime>\r\n\t\t\t<FileSize>" + size
            + "</FileSize>\r\n" + extra + "\t\t</Duplicate>\r\n";
    };
    // The title is escaped as in HTML, group 2 writes nothing, and each Num is 1 because hidden
    // gone.mp4 is not counted.
    const QString xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Export>\r\n"
                        "\t<title>Results &lt;3&gt; &amp; co</title>\r\n"
                        "\t<Group Id=\"1\" Num=\"1\">\r\n"
        + duplicate("/p", "a.jpg", "100", "\t\t\t<Dimension>4032 x 3024</Dimension>\r\n")
        + "\t</Group>\r\n\t<Group Id=\"3\" Num=\"1\">\r\n"
        + duplicate("/v", "trip.mp4", "104857600",
                    "\t\t\t<Dimension>1920 x 1080</Dimension>\r\n\t\t\t<Duration>90500</Duration>\r\n")
        + "\t</Group>\r\n\t<Group Id=\"4\" Num=\"1\">\r\n"
        + duplicate("/m", "s.mp3", "7", "\t\t\t<Duration>5000</Duration>\r\n")
        + "\t</Group>\r\n\t<Group Id=\"5\" Num=\"1\">\r\n"
        + duplicate("/x,y", "Smith, John &quot;J&quot;.jpg", "3", "") + "\t</Group>\r\n</Export>";
    EXPECT_EQ(Export(TExportFormat::Xml, list), xml.toUtf8());

    const auto object = [&](const QString& folder, const QString& name, const QString& size, const QString& extra) {
        return "\r\n\t\t\t\t{\"Path\":\"" + folder + "\", \"Filename\":\"" + name + "\", \"CreationTime\":\"" + T
            + "\", \"LastAccessTime\":\"" + A + "\", \"LastWriteTime\":\"" + T + "\", \"FileSize\":\"" + size + "\""
            + extra + "}";
    };
    // Builds one JSON group, where GroupId and Num are written as strings like every other value.
    const auto group = [](int id, int num, const QString& objects) {
        return QStringLiteral("\r\n\t\t{\t\"GroupId\":\"%1\",\r\n\t\t\t\"Num\":\"%2\",\r\n\t\t\t\"Duplicates\":[")
                   .arg(id)
                   .arg(num)
            + objects + "\r\n\t\t\t]\r\n\t\t}";
    };
    // Num counts the files written, as XML's does: the selected ones.
    const QString json = "{\t\"Export\":[" + group(1, 1, object("/p", "a.jpg", "100", ", \"Dimension\":\"4032 x 3024\""))
        + "," + group(2, 0, "") + ","
        + group(3, 1,
                object("/v", "trip.mp4", "104857600", ", \"Dimension\":\"1920 x 1080\", \"Duration\":\"90500\""))
        + "," + group(4, 1, object("/m", "s.mp3", "7", ", \"Duration\":\"5000\"")) + ","
        + group(5, 1, object("/x,y", "Smith, John \\\"J\\\".jpg", "3", "")) + "\r\n\t]\r\n}";
    EXPECT_EQ(Export(TExportFormat::Json, list), json.toUtf8());
}

TEST_F(ScanGridExportTest, NothingSelectedGivesHeadAndTailOnly)
{
    const std::vector<TGroupItems*> list = {Group(images, {1, 2})};
    options.Title = QStringLiteral("Results 3");
    EXPECT_EQ(Export(TExportFormat::Csv, list), Utf16(CsvHeader(",")));
    const QByteArray html = Export(TExportFormat::Html, list);
    // Only the end of the HTML is checked; its start is the fixed head shown in the golden above.
    EXPECT_TRUE(html.endsWith("<th>Duration (ms)</th>\r\n</tr>\r\n\r\n</table>\r\n</center>\r\n</body>\r\n</html>"));
    EXPECT_EQ(Export(TExportFormat::Xml, list),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Export>\r\n\t<title>Results 3</title>\r\n</Export>");
    // JSON is given no groups at all, so an empty list yields an empty Export array.
    EXPECT_EQ(Export(TExportFormat::Json, {}), "{\t\"Export\":[\r\n\t]\r\n}");
}

TEST_F(ScanGridExportTest, DateOrdersAndUnreadableFiles)
{
    const platform::FileTime time = platform::fileTimeFromUnix(1703491509, 0);
    // Order 0 is day-first, 1 is year-first and 2 is month-first. Any other order gives an empty
    // text rather than a guess.
    EXPECT_EQ(ExportDateTimeText(time, 0), "25/12/2023 08:05:09");
    EXPECT_EQ(ExportDateTimeText(time, 1), "2023/12/25 08:05:09");
    EXPECT_EQ(ExportDateTimeText(time, 2), "12/25/2023 08:05:09");
    EXPECT_EQ(ExportDateTimeText(time, -1), "");
    EXPECT_EQ(ExportDateTimeText(time, 3), "");

    // Real times from the file system, in UTC whatever the zone; a file
    // gone since the scan gets three empty times.
    const QString folder = dir.filePath(QStringLiteral("real"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Creates an empty file, then touch sets its modification and access times separately in UTC.
    QFile(folder + "/here.bin").open(QIODevice::WriteOnly);
    ASSERT_EQ(QProcess::execute("touch", {"-m", "-d", "2023-12-25 08:05:09 UTC", folder + "/here.bin"}), 0);
    ASSERT_EQ(QProcess::execute("touch", {"-a", "-d", "2024-01-02 10:00:00 UTC", folder + "/here.bin"}), 0);
    TScanItem* here = Named(folder, "here.bin", 0);
    TScanItem* gone = Named(folder, "gone.bin", 0);
    TGroupItems* group = GroupOf(exact, {here, gone});
    here->GroupState->bSelected = gone->GroupState->bSelected = true;
    // With no ReadTimes hook, the writer reads each file's times from the disk.
    options.ReadTimes = nullptr;
    options.Separator = ";";
    const QByteArray bytes = Export(TExportFormat::Csv, {group});
    // Skips the 2-byte mark and reads the remaining bytes as UTF-16 units, half as many as bytes.
    const QString csv =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    const QStringList lines = csv.split("\r\n");
    ASSERT_GE(lines.size(), 3);
    const QStringList fields = lines[1].split(u';');
    ASSERT_EQ(fields.size(), 9);
    // Fields 4 and 5 are last access and last write as touch set them. Creation in field 3 is only
    // required to be non-empty, since touch cannot set it.
    EXPECT_EQ(fields[4], A);
    EXPECT_EQ(fields[5], T);
    EXPECT_FALSE(fields[3].isEmpty());
    // The missing file still writes its row, with three empty times and the size of 0 from the
    // scan.
    EXPECT_EQ(lines[2], "1;" + folder + ";gone.bin;;;;0;;");
}

// A write that fails, a file that cannot be made and an exception all leave
// an earlier export as it was and no temporary file behind.
TEST_F(ScanGridExportTest, FailuresLeaveTheEarlierExport)
{
    const std::vector<TGroupItems*> list = Five();
    const QString path = dir.filePath(QStringLiteral("earlier.csv"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("earlier");
    }
    const auto untouched = [&] {
        EXPECT_EQ(ReadAll(path), "earlier");
        // Hidden files are listed too, so a leftover temporary file of any name makes this fail.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"earlier.csv"});
    };

    // The folder does not exist, so the file cannot be made and a nonzero code comes back.
    EXPECT_NE(WriteExport(TExportFormat::Csv, list, dir.filePath("no/such/folder.csv"), options), 0u);
    untouched();

    // A file-size limit makes the writes fail for real, in a child so that
    // the limit stays there; the export it leaves is the child's to check.
    EXPECT_EQ(zt::test::runInChild([&] {
                  // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of
                  // killing the child.
                  std::signal(SIGXFSZ, SIG_IGN);
                  // 64 bytes is far smaller than the JSON export of Five(), so the export fails
                  // partway through writing.
                  const rlimit limit{64, 64};
                  ::setrlimit(RLIMIT_FSIZE, &limit);
                  // Exit code 1 means the export wrongly reported success.
                  if (WriteExport(TExportFormat::Json, list, path, options) == 0)
                      return 1;
                  untouched();
                  // Failed expectations inside the child surface to the parent as exit code 2.
                  return ::testing::Test::HasFailure() ? 2 : 0;
              }),
              0);
    untouched();

    // The hook throws while the rows are being written, and the exception must pass out of
    // WriteExport.
    options.ReadTimes = [](const TScanItem&) -> TExportTimes { throw std::runtime_error("injected"); };
    EXPECT_THROW(WriteExport(TExportFormat::Xml, list, path, options), std::runtime_error);
    untouched();

    // The grid's run reports it and lets the grid redraw again.
    QWidget grid;
    // The same throwing options run through RunExport, which returns an error code instead of
    // throwing, as EXPECT_NE shows.
    TExportRun run;
    run.Format = TExportFormat::Html;
    run.Groups = list;
    run.Options = options;
    run.CmdLineScan = true;
    run.Grid = &grid;
    EXPECT_NE(RunExport(run, path), 0u);
    EXPECT_TRUE(grid.updatesEnabled());
    untouched();

    // With the stub back, the same run succeeds and replaces earlier.csv with an HTML export.
    run.Options.ReadTimes = StubTimes;
    EXPECT_EQ(RunExport(run, path), 0u);
    EXPECT_TRUE(grid.updatesEnabled());
    EXPECT_TRUE(ReadAll(path).endsWith("</html>"));
}

// Real files whose names hold every character that troubles a format, read
// back by readers nobody here wrote: each name comes back exactly, bytes
// that are no UTF-8 and characters a format cannot hold as U+FFFD.
TEST_F(ScanGridExportTest, HostileNamesRoundTripThroughOtherReaders)
{
    // The script's "make" step creates the hostile files under root and writes a manifest in which
    // each line holds the folder and the name as hex of their raw bytes.
    const QString script = qEnvironmentVariable("ZENTROVO_TEST_DATA") + "/results/read_exports.py";
    const QString root = dir.filePath("hostile");
    const QString manifest = dir.filePath("manifest");
    ASSERT_TRUE(QDir().mkpath(root));
    ASSERT_EQ(QProcess::execute(kPython, {script, "make", root, manifest}), 0);
    QFile list(manifest);
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    std::vector<TScanItem*> made;
    for (const QByteArray& line : list.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        // Skips lines without exactly two fields, such as the empty one after the last newline.
        if (parts.size() != 2)
            continue;
        made.push_back(Named(platform::nameFromBytes(QByteArray::fromHex(parts[0])),
                             platform::nameFromBytes(QByteArray::fromHex(parts[1])), 1));
    }
    ASSERT_GE(made.size(), 14u);
    // Two groups, so that the readers see group boundaries too.
    auto group = [this](std::vector<TScanItem*> members) {
        auto g = std::make_unique<TGroupItems>(&images, nullptr, nullptr, kGroupFound);
        for (TScanItem* item : members) {
            g->AddItem(item);
            item->GroupState->bSelected = true;
        }
        groups.push_back(std::move(g));
        return groups.back().get();
    };
    // The names are split into two groups; for example, 15 names give groups of 7 and 8.
    const size_t half = made.size() / 2;
    const std::vector<TGroupItems*> shown = {group({made.begin(), made.begin() + long(half)}),
                                             group({made.begin() + long(half), made.end()})};
    QStringList outputs;
    const std::pair<TExportFormat, const char*> formats[] = {{TExportFormat::Csv, "out.csv"},
                                                             {TExportFormat::Html, "out.html"},
                                                             {TExportFormat::Xml, "out.xml"},
                                                             {TExportFormat::Json, "out.json"}};
    for (const auto& [format, name] : formats) {
        outputs << dir.filePath(name);
        ASSERT_EQ(WriteExport(format, shown, outputs.back(), options), 0u) << name;
    }
    QProcess check;
    // "check" receives the manifest and all four outputs. The test waits without a timeout, and
    // the script's output is printed if it fails.
    check.start(kPython, QStringList{script, "check", manifest} + outputs);
    ASSERT_TRUE(check.waitForFinished(-1));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString()
                                   << check.readAllStandardError().toStdString();
}

} // namespace
