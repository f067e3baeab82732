#pragma once

// Shared by the tests of the FFmpeg libraries and the wrapper: the media
// fixtures, ffprobe's view of them, a loader that can be told to fail, and
// swapping single entry points for doubles.

#include "decode/AVcodecLibraries.h"
#include "platform/FfmpegLibraries.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace avcodectest {

// A committed fixture (tests/data/media, made by make-fixtures.sh).
inline QString MediaFixture(const QString& name)
{
    return qEnvironmentVariable("ZENTROVO_TEST_DATA") + QStringLiteral("/media/") + name;
}

struct ToolRun {
    int exitCode = -1;
    QByteArray out;
};

// Runs a tool that the setup script installs (ffmpeg, ffprobe).
inline ToolRun RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    ToolRun run;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    return run;
}

// ffprobe's "key=value" lines of one stream and the format, as a lookup.
inline QString ProbeValue(const QByteArray& out, const QString& key)
{
    for (const QByteArray& line : out.split('\n'))
        if (line.startsWith(key.toLatin1() + '='))
            return QString::fromUtf8(line.mid(key.size() + 1)).trimmed();
    return {};
}

// The file `name` of `folder`, made by ffmpeg with `arguments` unless it is
// there already.
inline QString MakeOnceIn(const QString& folder, const QString& name, const QStringList& arguments)
{
    const QString path = folder + QLatin1Char('/') + name;
    if (!QFile::exists(path)) {
        QStringList all{QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")};
        EXPECT_EQ(RunTool(QStringLiteral("ffmpeg"), all + arguments + QStringList{path}).exitCode, 0)
            << name.toStdString();
    }
    return path;
}

// The system's loader, told to refuse one soname, to lack one name, or to
// report another version for avcodec; it counts what it is asked.
class ScriptedLoader : public platform::FfmpegLoader {
public:
    QByteArray Refuse;
    QByteArray Lack;
    bool OtherAvcodecMajor = false;
    int Opens = 0;
    int Lookups = 0;

    void* open(const char* soname, QString& error) override
    {
        if (Refuse == soname) {
            error = QString::fromLatin1(soname) + QStringLiteral(": cannot open shared object file: refused");
            return nullptr;
        }
        ++Opens;
        return system().open(soname, error);
    }
    void* symbol(void* handle, const char* name, QString& error) override
    {
        ++Lookups;
        if (Lack == name) {
            error = QStringLiteral("undefined symbol: ") + QString::fromLatin1(name);
            return nullptr;
        }
        if (OtherAvcodecMajor && qstrcmp(name, "avcodec_version") == 0)
            return reinterpret_cast<void*>(&NextMajor);
        return system().symbol(handle, name, error);
    }
    void close(void* handle) override { system().close(handle); }
    QString path(void* handle) override { return system().path(handle); }

private:
    static unsigned NextMajor() { return AV_VERSION_INT(LIBAVCODEC_VERSION_MAJOR + 1, 3, 100); }
    static platform::FfmpegLoader& system() { return platform::systemFfmpegLoader(); }
};

// The libraries loaded for the life of the object.
class ScopedFfmpeg {
public:
    ScopedFfmpeg() { loaded_ = InstallAndLoadLib() == 0; }
    ~ScopedFfmpeg() { FreeRessources(); }
    ScopedFfmpeg(const ScopedFfmpeg&) = delete;
    ScopedFfmpeg& operator=(const ScopedFfmpeg&) = delete;
    bool Loaded() const { return loaded_; }

private:
    bool loaded_ = false;
};

// A suite with the libraries loaded once and a temporary folder for the
// files its tests make.
class FfmpegSuite : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ffmpeg = new ScopedFfmpeg;
        folder = new QTemporaryDir;
    }
    static void TearDownTestSuite()
    {
        delete folder;
        delete ffmpeg;
        folder = nullptr;
        ffmpeg = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(ffmpeg->Loaded()); }

    static QString FilePath(const QString& name) { return folder->path() + QLatin1Char('/') + name; }

    // The file `name` of the folder made by ffmpeg with `arguments`, once
    // per suite.
    static QString MakeOnce(const QString& name, const QStringList& arguments)
    {
        return MakeOnceIn(folder->path(), name, arguments);
    }

    // ffprobe's container and stream lines of the file.
    static QByteArray Probe(const QString& path)
    {
        return RunTool(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"),
                                                   QStringLiteral("-show_format"), QStringLiteral("-show_streams"),
                                                   path})
            .out;
    }

    static inline ScopedFfmpeg* ffmpeg = nullptr;
    static inline QTemporaryDir* folder = nullptr;
};

// One entry point of the process-wide table replaced while the object lives.
template <typename Pointer>
class ScopedEntry {
public:
    ScopedEntry(Pointer& entry, Pointer replacement)
        : entry_(entry)
        , saved_(entry)
    {
        entry_ = replacement;
    }
    ~ScopedEntry() { entry_ = saved_; }
    ScopedEntry(const ScopedEntry&) = delete;
    ScopedEntry& operator=(const ScopedEntry&) = delete;

private:
    Pointer& entry_;
    Pointer saved_;
};

template <typename Pointer>
ScopedEntry(Pointer&, Pointer) -> ScopedEntry<Pointer>;

} // namespace avcodectest
