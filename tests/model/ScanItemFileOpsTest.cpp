/*
 * Exercises a scan item's own file operations against real files in a temporary folder: renaming,
 * checking that a file or device object still exists and is unchanged since its row was written,
 * links, system places and marking an item deleted. Device objects are answered by FolderDevices,
 * which maps each device name to a local folder and probes the file found at the object's path
 * there. DeviceWithClient hands that client to items built on it. FileOpsTest::SetUp links the
 * client to the device and creates the files folder before any test writes into it.
 */
#include "ScanItemTestSupport.h"

#include "foundation/ExceptionEx.h"
#include "model/ScanGroupItems.h"
#include "model/ScanItemCopySources.h"
#include "model/ScanItemFileOps.h"
#include "platform/FileFacts.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <set>

namespace {

using scanitemtest::FakeDevice;
using scanitemtest::ScanItemFixture;

// The code the probe reports for an object whose file is absent; the existence test expects this
// same code in the exception FileExists raises.
constexpr int32_t kNotFound = int32_t(0x80070002);

// The portable-device stand-in: each listed device is a folder, each object
// the file at its path there; a busy device does not open.
class FolderDevices : public TWpdCopier {
public:
    // Device name to local folder. A device not listed here probes as a default-constructed state,
    // which the tests read as not existing and which raises nothing.
    std::map<QString, QString> Folders;
    // Names of devices that fail to open. The check runs only after the folder lookup, so a busy
    // device must also be listed in Folders.
    std::set<QString> Busy;

    // No test here copies objects, so every copy reports failure.
    Result CopyObject(const TWpdItemRef&, const QString&, const std::atomic<bool>*) override { return Result::Failed; }
    TWpdObjectState ProbeObject(const TWpdItemRef& ref) override
    {
        TWpdObjectState state;
        const auto it = Folders.find(ref.DeviceName);
        if (it == Folders.end())
            return state;
        // The device's own error code is set here, but the existence test expects -1 in the
        // exception for this case, so this code is not what reaches the caller.
        if (Busy.count(ref.DeviceName)) {
            state.Result = TWpdObjectState::Outcome::DeviceOpenFailed;
            state.Code = int32_t(0x800700AA);
            return state;
        }
        // The object's date is the local file's last write time, so a test can compare it with the
        // time it wrote into the item's row.
        platform::FileFacts facts;
        if (platform::readFileFacts(it->second + u'/' + ref.ObjectPath, facts) != 0) {
            state.Result = TWpdObjectState::Outcome::ObjectOpenFailed;
            state.Code = kNotFound;
            return state;
        }
        state.Result = TWpdObjectState::Outcome::Opened;
        state.ContentType = 0;
        state.Date = facts.lastWriteTime;
        return state;
    }
};

class DeviceWithClient : public FakeDevice {
public:
    // Null until SetUp points it at the fixture's FolderDevices; items built on this device reach
    // the device client only through WpdCopier().
    TWpdCopier* Client = nullptr;
    TWpdCopier* WpdCopier() const override { return Client; }
};

class FileOpsTest : public ScanItemFixture {
protected:
    void SetUp() override
    {
        ScanItemFixture::SetUp();
        // Files live in their own subfolder of the fixture's home folder; mkpath creates it before
        // Write opens anything there.
        root = home.path() + QStringLiteral("/files");
        QDir().mkpath(root);
        withClient.Client = &devices;
        // Items on this device are built with comparison of texts on; the rename test reads the
        // item's compare texts after each attempt.
        scan.Crit.bCompareTexts = true;
    }

    // Creates or truncates the file and returns its full path; the data reaches disk when the
    // QFile closes at the end of the scope.
    QString Write(const QString& name, const QByteArray& data)
    {
        QFile file(root + u'/' + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        return file.fileName();
    }

    // Hashes of the contents show that a refused rename left both files as they were.
    static QByteArray Sha256(const QString& path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }

    static platform::FileTime MTime(const QString& path)
    {
        platform::FileFacts facts;
        EXPECT_EQ(platform::readFileFacts(path, facts), 0u);
        return facts.lastWriteTime;
    }

    // An item of a file below the root, its row written under the file's time.
    std::unique_ptr<TScanItem> FileItem(const QString& name, TScanItemDevice& on)
    {
        TFoundFile found = Found(root, name, 3);
        auto item = std::make_unique<TScanItem>(on, found, false);
        // The row's write time is taken from disk only when the file exists, so IsUnchanged
        // compares against the time the file had when the item was built.
        if (QFile::exists(root + u'/' + name))
            item->RowImage.Set(kTfLastWriteTime, MTime(root + u'/' + name));
        return item;
    }

    QString root;
    FolderDevices devices;
    DeviceWithClient withClient;
    FakeDevice scan;
};

TEST_F(FileOpsTest, RenameNeverReplacesAndRefusesNamesThatAreNoEntry)
{
    const QString a = Write(QStringLiteral("a.jpg"), "first");
    const QString b = Write(QStringLiteral("b.jpg"), "second");
    const QByteArray hashA = Sha256(a), hashB = Sha256(b);
    auto item = FileItem(QStringLiteral("a.jpg"), scan);

    // Each refused name must leave the item's name, its lower-cased compare name and both files
    // untouched. The last two rows show that the length limit is counted in bytes on disk, not
    // characters: 128 copies of é are 256 bytes in UTF-8 and are refused like 256 plain letters,
    // while 127 copies (254 bytes) are accepted further down.
    const struct {
        QString Name;
        uint32_t Code;
    } refused[] = {
        {QStringLiteral("b.jpg"), 183},
        {QStringLiteral("x/y.jpg"), 123},
        {QString(), 123},
        {QStringLiteral(".."), 123},
        {QString(256, u'n'), 206},
        {QString(128, QChar(0x00e9)), 206}, // 256 bytes on disk
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.Name.toStdString());
        EXPECT_EQ(item->RenameFile(c.Name), c.Code);
        EXPECT_EQ(*item->Name, QStringLiteral("a.jpg"));
        EXPECT_EQ((*item->CompareTexts())[kCompareNameLower], QStringLiteral("a.jpg"));
        EXPECT_EQ(Sha256(a), hashA);
        EXPECT_EQ(Sha256(b), hashB);
    }

    // Renaming to the name the file already has returns 0, not the code given for a name that
    // exists.
    EXPECT_EQ(item->RenameFile(QStringLiteral("a.jpg")), 0u);
    EXPECT_EQ(item->RenameFile(QStringLiteral("Renamed.JPG")), 0u);
    EXPECT_EQ(*item->Name, QStringLiteral("Renamed.JPG"));
    // The base name drops the extension and keeps its case.
    EXPECT_EQ((*item->CompareTexts())[kCompareBaseName], QStringLiteral("Renamed"));
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_EQ(Sha256(root + QStringLiteral("/Renamed.JPG")), hashA);
    EXPECT_EQ(item->RenameFile(QString(127, QChar(0x00e9))), 0u) << "254 bytes: still one entry";

    // A path inside an archive is not renamed on disk.
    auto entry = FileItem(QStringLiteral("b.jpg"), scan);
    // Giving the item an archive reference makes its path one inside an archive; the rename
    // returns 87 and b.jpg keeps its contents.
    entry->Extras().ArchiveRef = std::make_unique<TArchiveItemRef>();
    EXPECT_EQ(entry->RenameFile(QStringLiteral("c.jpg")), 87u);
    EXPECT_EQ(Sha256(b), hashB);
}

TEST_F(FileOpsTest, ExistenceAndChangeOfPlainFilesAndDeviceObjects)
{
    Write(QStringLiteral("kept.bin"), "abc");
    Write(QStringLiteral("touched.bin"), "abc");
    Write(QStringLiteral("gone.bin"), "abc");
    auto kept = FileItem(QStringLiteral("kept.bin"), scan);
    auto touched = FileItem(QStringLiteral("touched.bin"), scan);
    auto gone = FileItem(QStringLiteral("gone.bin"), scan);
    const QString touchedPath = root + QStringLiteral("/touched.bin");
    QFile touchedFile(touchedPath);
    ASSERT_TRUE(touchedFile.open(QIODevice::ReadWrite));
    // Moves the file's write time far from the one stored in its row, so the item counts as
    // changed while the file still exists.
    ASSERT_TRUE(touchedFile.setFileTime(QDateTime::fromSecsSinceEpoch(1000000000), QFileDevice::FileModificationTime));
    touchedFile.close();
    // Removed after its item was built, so the row holds a time but no file stands there: both
    // checks below are false.
    ASSERT_TRUE(QFile::remove(root + QStringLiteral("/gone.bin")));

    EXPECT_TRUE(FileExists(*kept));
    EXPECT_TRUE(kept->IsUnchanged());
    EXPECT_TRUE(FileExists(*touched));
    EXPECT_FALSE(touched->IsUnchanged());
    EXPECT_FALSE(FileExists(*gone));
    EXPECT_FALSE(gone->IsUnchanged());

    // Objects of the device stand-in.
    const QString phone = home.path() + QStringLiteral("/phone");
    QDir().mkpath(phone + QStringLiteral("/DCIM"));
    QFile photo(phone + QStringLiteral("/DCIM/p.jpg"));
    ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
    photo.close();
    // Both names lead to the same folder; Busy differs only by being in the Busy set.
    devices.Folders = {{QStringLiteral("Phone"), phone}, {QStringLiteral("Busy"), phone}};
    devices.Busy = {QStringLiteral("Busy")};
    // Builds a device item whose folder starts with "#" and the device name, with a device
    // reference to the object path and the given time written into its row.
    const auto object = [&](const QString& deviceName, const QString& path, platform::FileTime written) {
        TFoundFile found = Found(QStringLiteral("#") + deviceName + QStringLiteral("/DCIM"), QStringLiteral("p.jpg"), 0);
        auto item = std::make_unique<TScanItem>(withClient, found, false);
        item->Extras().WpdRef = std::make_unique<TWpdItemRef>(TWpdItemRef{deviceName, QStringLiteral("o1"), path});
        item->RowImage.Set(kTfLastWriteTime, written);
        return item;
    };
    const platform::FileTime date = MTime(phone + QStringLiteral("/DCIM/p.jpg"));
    auto onPhone = object(QStringLiteral("Phone"), QStringLiteral("DCIM/p.jpg"), date);
    // One unit older than the file, so the object exists but counts as changed.
    auto older = object(QStringLiteral("Phone"), QStringLiteral("DCIM/p.jpg"), date - 1);
    auto missing = object(QStringLiteral("Phone"), QStringLiteral("DCIM/q.jpg"), date);
    // Tablet is not listed, so its probe returns a default state: FileExists is false without
    // raising.
    auto unlisted = object(QStringLiteral("Tablet"), QStringLiteral("DCIM/p.jpg"), date);
    auto busy = object(QStringLiteral("Busy"), QStringLiteral("DCIM/p.jpg"), date);

    EXPECT_TRUE(FileExists(*onPhone));
    EXPECT_TRUE(onPhone->IsUnchanged());
    EXPECT_FALSE(older->IsUnchanged());
    EXPECT_FALSE(FileExists(*unlisted));
    EXPECT_FALSE(unlisted->IsUnchanged());
    EXPECT_FALSE(busy->IsUnchanged());
    EXPECT_FALSE(missing->IsUnchanged());
    // An object whose file is missing raises instead of returning false, carrying the probe's code
    // kNotFound.
    try {
        FileExists(*missing);
        ADD_FAILURE() << "an object that does not open raises";
    } catch (const ExceptionEx& e) {
        EXPECT_EQ(e.Message, QStringLiteral("WPD open error"));
        EXPECT_EQ(e.ErrorCode, kNotFound);
    }
    // A device that fails to open raises with -1 rather than the device's own code.
    try {
        FileExists(*busy);
        ADD_FAILURE() << "a device that does not open raises";
    } catch (const ExceptionEx& e) {
        EXPECT_EQ(e.Message, QStringLiteral("WPD open error"));
        EXPECT_EQ(e.ErrorCode, -1);
    }
}

TEST_F(FileOpsTest, LinksSystemPlacesAndDeletion)
{
    const QString master = Write(QStringLiteral("master.bin"), QByteArray(1234, 'm'));
    auto item = FileItem(QStringLiteral("copy.bin"), scan);
    EXPECT_FALSE(item->IsLink());
    // A target that does not exist still makes the item a link, with its target size set to all
    // ones.
    item->SetLink(root + QStringLiteral("/none.bin"));
    ASSERT_TRUE(item->IsLink());
    EXPECT_EQ(item->Link()->TargetSize, uint64_t(-1));
    // With a real target the link records its path and its 1234 bytes, while the item's own size
    // stays 0 and its reparse attribute is set.
    item->SetLink(master);
    EXPECT_EQ(item->Link()->TargetPath, master);
    EXPECT_EQ(item->Link()->TargetSize, 1234u);
    EXPECT_EQ(item->Size, 0u);
    EXPECT_NE(item->Attributes & kAttributeReparsePoint, 0u);

    // A file under /usr/share/doc counts as a system file by its place alone; one in /tmp does not
    // until attribute bit 0x4 is set.
    TFoundFile inUsr = Found(QStringLiteral("/usr/share/doc"), QStringLiteral("a.txt"), 1);
    TFoundFile inTmp = Found(QStringLiteral("/tmp"), QStringLiteral("a.txt"), 1);
    EXPECT_TRUE(TScanItem(scan, inUsr, false).IsSystemFile());
    TScanItem temporary(scan, inTmp, false);
    EXPECT_FALSE(temporary.IsSystemFile());
    temporary.Attributes |= 0x4;
    EXPECT_TRUE(temporary.IsSystemFile());

    // Without a group SetDeleted returns null and creates no group state; once a TGroupItems holds
    // the item it returns the item's own state, marked deleted.
    EXPECT_EQ(item->SetDeleted(), nullptr);
    EXPECT_FALSE(item->GroupState);
    TGroupItems group(nullptr, item.get(), nullptr, kGroupFound);
    TGroupItemState* state = item->SetDeleted();
    ASSERT_EQ(state, item->GroupState.get());
    EXPECT_EQ(state->State, kItemDeleted);
}

} // namespace
