#include "AppTestHome.h"

#include "app/LibSpec.h"
#include "platform/Registry.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace apptest {
namespace {

class HomeEnvironment : public ::testing::Environment {
public:
    void SetUp() override { home = std::make_unique<zt::test::TempHome>(); }
    void TearDown() override { home.reset(); }
    std::unique_ptr<zt::test::TempHome> home;
};

HomeEnvironment* const environment =
    static_cast<HomeEnvironment*>(::testing::AddGlobalTestEnvironment(new HomeEnvironment));

} // namespace

QString homePath()
{
    return environment->home->path();
}

void resetWorkingState()
{
    QDir(GetWorkingDir()).removeRecursively();
    Registry registry(Registry::Access::All);
    registry.deleteKey(GetRegistryKey());
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace apptest
