// The declared-devices file is read at every start: one that is no file, a
// transfer size no device has, or thousands of devices must neither hang the
// start nor swallow memory. Each row runs in a child under a time limit and a
// memory bound.

#include "locations/WpdObject.h"

#include "locations/WpdTestSupport.h"
#include "support/BoundedRun.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using wpdtest::Device;

// Fixture whose only addition is the ten-file copy check; the phone folder, home and clock come
// from WpdFixture.
class WpdDeclarationLimitsTest : public wpdtest::WpdFixture {
protected:
    // Copies each of the phone's ten files and compares them with their
    // source; 0 when every copy holds its source's bytes.
    int copyTenFiles()
    {
        const auto wpd = wpdtest::Client(clock);
        TWpdDevice* device = wpd->FindDevice(QStringLiteral("Phone"));
        // Distinct codes tell the parent which step failed: 10 for no device, 11 for an open or
        // copy error, 12 for bytes that differ from the source.
        if (device == nullptr)
            return 10;
        // Copies go to a folder of the temporary home outside the phone folder, so every
        // comparison is against an untouched source.
        const QString target = home.path() + QStringLiteral("/copies");
        zt::test::makeFolder(target);
        for (int i = 0; i < 10; ++i) {
            const QString name = QStringLiteral("%1.jpg").arg(i);
            TWpdObject object(*device, name, QStringLiteral("#Phone"));
            if (object.Open(nullptr) != 0 || object.Copy(target + u'/' + name, nullptr) != 0)
                return 11;
            if (zt::test::readFile(target + u'/' + name) != zt::test::readFile(phone + u'/' + name))
                return 12;
        }
        return 0;
    }
};

TEST_F(WpdDeclarationLimitsTest, HostileDeclarationsAreBounded)
{
    for (int i = 0; i < 10; ++i)
        zt::test::makeFile(phone + QStringLiteral("/%1.jpg").arg(i), QByteArray(1000 + i, char('a' + i)));
    struct Case {
        const char* what;
        std::function<void()> declare;
        std::function<int()> check;
    };
    const QString file = platform::declaredDevicesFile();
    QDir().mkpath(platform::configDir());
    const auto declareDevices = [&](int count) {
        QJsonArray devices;
        for (int i = 0; i < count; ++i)
            devices.append(Device(QStringLiteral("d%1").arg(i), QStringLiteral("Device %1").arg(i), phone));
        wpdtest::Declare(devices);
    };
    const auto devicesListed = [&](size_t count) {
        return [count] {
            QString problem;
            const auto backends = platform::portableDeviceBackends(problem);
            size_t declared = 0;
            // Starts at 1, past the first backend, so only the declared devices are counted.
            for (size_t i = 1; i < backends.size(); ++i)
                declared += backends[i]->Devices().size();
            // Passes only when exactly count declared devices are listed and the backends also
            // reported a problem; for the FIFO and /dev/zero rows that means no device and a
            // non-empty problem.
            return declared == count && !problem.isEmpty() ? 0 : 1;
        };
    };
    const Case cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(qPrintable(file), 0600), 0); }, devicesListed(0)},
        {"a link to /dev/zero", [&] { ASSERT_EQ(::symlink("/dev/zero", qPrintable(file)), 0); }, devicesListed(0)},
        {"a transfer size of 2^31-1",
         [&] { DeclarePhone({}, {{QStringLiteral("transferSize"), 2147483647}}); },
         [&] { return copyTenFiles(); }},
        {"20,000 devices", [&] { declareDevices(20000); },
         [&] { return wpdtest::Client(clock)->DeviceCount() <= 64 ? 0 : 1; }},
        {"200 devices in a small file", [&] { declareDevices(200); },
         [&] {
             const auto wpd = wpdtest::Client(clock);
             // Passes when the list stops at 64 devices and still holds the first one declared.
             return wpd->DeviceCount() == 64 && wpd->FindDevice(QStringLiteral("Device 0")) != nullptr ? 0 : 1;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts with no file; mkfifo and symlink would fail if the previous row's file
        // were still there.
        QFile::remove(file);
        c.declare();
        // The declaration was written in this process; only the check runs under the limits, so a
        // hang or a runaway read of the file fails the row instead of the whole run.
        const zt::test::BoundedOutcome outcome =
            zt::test::runBounded(c.check, zt::test::kHostileTimeLimit, zt::test::kHostileMemoryBoundKiB);
        EXPECT_TRUE(outcome.Passed()) << outcome.Describe();
    }
}

} // namespace
