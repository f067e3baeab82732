/*
 * Checks where the platform folder functions point: first under the home that a TempHome provides,
 * then with XDG variables set to absolute or relative paths or left unset, and last with HOME at
 * the root.
 */
#include "platform/Locations.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(Locations, DefaultsUnderHome)
{
    zt::test::TempHome home;
    EXPECT_EQ(platform::homeDir(), home.path());
    EXPECT_EQ(platform::workingDir(), home.path() + "/.local/share/Zentrovo");
    EXPECT_EQ(platform::configDir(), home.path() + "/.config/Zentrovo");
    EXPECT_EQ(platform::cacheDir(), home.path() + "/.cache/Zentrovo");
    EXPECT_EQ(platform::systemTempDir(), home.path() + "/tmp");
    EXPECT_EQ(platform::runtimeDir(), home.path() + "/run");
}

TEST(Locations, XdgVariablesAndFallbacks)
{
    zt::test::TempHome home;
    ::setenv("XDG_DATA_HOME", "/data/", 1);
    ::setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    ::unsetenv("TMPDIR");
    ::unsetenv("XDG_RUNTIME_DIR");
    // An absolute XDG_DATA_HOME is used with its trailing slash dropped. The relative
    // XDG_CONFIG_HOME is ignored, so the home fallback is used instead.
    EXPECT_EQ(platform::workingDir(), QStringLiteral("/data/Zentrovo"));
    EXPECT_EQ(platform::configDir(), home.path() + "/.config/Zentrovo");
    EXPECT_EQ(platform::systemTempDir(), QStringLiteral("/tmp"));
    // With XDG_RUNTIME_DIR unset, the runtime folder falls back to the working folder, not to the
    // temp folder.
    EXPECT_EQ(platform::runtimeDir(), platform::workingDir());

    ::setenv("HOME", "/", 1);
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(platform::workingDir(), QStringLiteral("/.local/share/Zentrovo")) << "never a doubled separator";
    EXPECT_FALSE(platform::installDir().isEmpty());
}

} // namespace
