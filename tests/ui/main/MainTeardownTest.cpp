#include "filekinds/IdCardsMap.h"
#include "ui/main/MainWindowFixture.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// An object of the window that notes its end, and whether the file-kind
// cards were still published then.
class TEndProbe : public TMainOwned {
public:
    TEndProbe(QString name, QStringList& ends)
        : m_name(std::move(name))
        , m_ends(ends)
    {
    }
    ~TEndProbe() override
    {
        m_ends << m_name + (gExtIdCards.load() != nullptr ? QStringLiteral("+cards") : QString());
    }

private:
    QString m_name;
    QStringList& m_ends;
};

using MainTeardownTest = MainWindowTest;

TEST_F(MainTeardownTest, TheWindowFreesItsObjectsInItsOrderOfEnding)
{
    QStringList ends;
    auto probe = [&ends](const char* name) {
        return [&ends, name](TfMain&) -> std::unique_ptr<TMainOwned> {
            return std::make_unique<TEndProbe>(QLatin1String(name), ends);
        };
    };
    TMainCreateHooks& hooks = MainCreateHooks();
    // Made in the creation's order, which differs from the order of ending.
    hooks.Clouds = probe("Clouds");
    hooks.LocationView = probe("LocationView");
    hooks.ThemeFonts = probe("ThemeFonts");
    hooks.MediaPlayer = probe("MediaPlayer");
    hooks.ScanList = probe("ScanList");
    form = std::make_unique<TfMain>(TMainStartOptions());
    ASSERT_NE(gExtIdCards.load(), nullptr);
    form.reset();
    EXPECT_EQ(ends.join(u' '), QStringLiteral("ScanList+cards ThemeFonts+cards MediaPlayer+cards Clouds+cards "
                                              "LocationView"));
    EXPECT_EQ(gExtIdCards.load(), nullptr);
}

} // namespace
