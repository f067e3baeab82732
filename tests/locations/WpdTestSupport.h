#pragma once

// Portable devices for the tests: folders declared as devices in the
// temporary home's configuration folder, a clock that moves only when the
// code sleeps, and a client of the declared devices on that clock.

#include "engine/PrepareGroupPoolTestSupport.h"
#include "locations/Wpd.h"
#include "platform/DeclaredDevices.h"
#include "platform/Locations.h"
#include "support/FileTree.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace wpdtest {

// Each sleep moves the time on by its length, and may act for the test.
class StepClock : public TWpdClock {
public:
    int64_t NowMs() override { return Now; }
    void SleepMs(int32_t ms) override
    {
        Now += ms;
        ++Sleeps;
        if (OnSleep)
            OnSleep();
    }

    int64_t Now = 1000;
    int Sleeps = 0;
    std::function<void()> OnSleep;
};

// One declared device over `folder`; `extra` adds or overrides keys.
inline QJsonObject Device(const QString& id, const QString& name, const QString& folder,
                          const QJsonObject& extra = {})
{
    QJsonObject device{{QStringLiteral("id"), id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("description"), name + QStringLiteral(" description")},
                       {QStringLiteral("folder"), folder}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        device.insert(it.key(), it.value());
    return device;
}

inline void Declare(const QJsonArray& devices)
{
    QDir().mkpath(platform::configDir());
    QFile file(platform::declaredDevicesFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(QJsonObject{{QStringLiteral("devices"), devices}}).toJson());
}

// The platform's devices (gvfs of the temporary home, then the declared
// ones) on the test's clock.
inline std::unique_ptr<TWpd> Client(TWpdClock& clock)
{
    QString problem;
    return std::make_unique<TWpd>(platform::portableDeviceBackends(problem), clock);
}

// The tests' common ground: settings, cards and a log in a temporary home,
// the recording pools of the identification, and a "Phone" folder.
class WpdFixture : public scangrouptest::PoolFixture {
protected:
    void SetUp() override
    {
        PoolFixture::SetUp();
        phone = home.path() + QStringLiteral("/phone");
        zt::test::makeFolder(phone);
    }

    // Declares "Phone" over the phone folder with these objects.
    void DeclarePhone(const QJsonObject& objects = {}, const QJsonObject& extra = {})
    {
        QJsonObject more = extra;
        more.insert(QStringLiteral("objects"), objects);
        Declare({Device(QStringLiteral("phone-1"), QStringLiteral("Phone"), phone, more)});
    }

    TWpdDevice& PhoneOf(TWpd& wpd)
    {
        TWpdDevice* device = wpd.FindDevice(QStringLiteral("Phone"));
        EXPECT_NE(device, nullptr);
        return *device;
    }

    qsizetype Logged(const QString& message) const { return logText().count(QStringLiteral("Desc: ") + message + u'\r'); }

    StepClock clock;
    QString phone;
};

} // namespace wpdtest
