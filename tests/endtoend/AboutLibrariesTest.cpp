/*
 * Checks that every shared library the built program lists as NEEDED has a row on the about page.
 * The list comes from "readelf -d" on the program. Libraries matching a runtime or OpenGL prefix
 * are skipped, and each other library is matched by soname prefix to the name of its row in
 * MainDependencies. Rows for parts loaded at run time are checked separately.
 */
#include "ui/main/look/MainDependencyInfo.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace {

// The libraries the built program names as NEEDED: each has its row on the
// about page, but for the C and C++ runtimes (the sanitizers' included) and
// the OpenGL libraries Qt's GUI brings.
QStringList neededLibraries()
{
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), QStringLiteral(ZENTROVO_PROGRAM)});
    // A readelf that is missing, fails or runs past 30 seconds gives an empty list, which the
    // test's first assertion reports.
    if (!readelf.waitForFinished(30000) || readelf.exitCode() != 0)
        return {};
    QStringList needed;
    // Captures the text between the brackets of each "(NEEDED) Shared library: [...]" line.
    static const QRegularExpression entry(QStringLiteral(R"(\(NEEDED\)\s+Shared library: \[([^\]]+)\])"));
    auto matches = entry.globalMatch(QString::fromUtf8(readelf.readAllStandardOutput()));
    while (matches.hasNext())
        needed << matches.next().captured(1);
    return needed;
}

TEST(AboutLibraries, EachLibraryTheProgramLinksHasItsRow)
{
    const QStringList needed = neededLibraries();
    ASSERT_FALSE(needed.isEmpty()) << "readelf -d " ZENTROVO_PROGRAM;
    const std::pair<const char*, const char*> rowBySoname[] = {
        {"libQt6", "Qt"},          {"libavformat", "FFmpeg"}, {"libavcodec", "FFmpeg"},
        {"libavutil", "FFmpeg"},   {"libswscale", "FFmpeg"},  {"libswresample", "FFmpeg"},
        {"libheif", "libheif"},    {"libjpeg", "libjpeg-turbo"}, {"libturbojpeg", "libjpeg-turbo"},
        {"libpng", "libpng"},      {"libz.", "zlib"},         {"libpcre2", "PCRE2"},
        {"libxxhash", "xxHash"},   {"libsmbclient", "libsmbclient"},
    };
    // Prefixes end in a dot where a shorter name would match too much: "libc." skips libc.so but
    // not libcrypto.
    const char* const runtimes[] = {"libc.",   "libm.",      "libstdc++.", "libgcc_s.", "ld-linux", "libpthread.",
                                    "libdl.",  "librt.",     "libasan.",   "libubsan.", "liblsan.", "libtsan.",
                                    "libGL.",  "libOpenGL.", "libGLX.",    "libEGL."};
    QStringList rows;
    for (const TDependencyInfo& row : MainDependencies())
        rows << row.Name;
    for (const QString& library : needed) {
        if (std::any_of(std::begin(runtimes), std::end(runtimes),
                        [&](const char* runtime) { return library.startsWith(QLatin1String(runtime)); }))
            continue;
        // The first prefix that matches wins, so "libz." matches zlib but not libzstd.
        const auto* found = std::find_if(std::begin(rowBySoname), std::end(rowBySoname), [&](const auto& pair) {
            return library.startsWith(QLatin1String(pair.first));
        });
        // The loop stops at the first library with no known row.
        ASSERT_NE(found, std::end(rowBySoname)) << "a library without a row on the about page: "
                                                << library.toStdString();
        EXPECT_TRUE(rows.contains(QLatin1String(found->second))) << library.toStdString();
    }
    // Loaded at run time or run as a tool, so absent from the list above.
    for (const char* library : {"FFmpeg", "libheif", "7-Zip"})
        EXPECT_TRUE(rows.contains(QLatin1String(library))) << library;
}

} // namespace
