#pragma once

// Video items against the real cache and FFmpeg: the libraries loaded and a
// folder of ffmpeg-made clips once per suite, and a worker that decodes.

#include "decode/AVcodec.h"
#include "decode/AVcodecTestSupport.h"
#include "engine/ScanParams.h"
#include "foundation/Crashfiles.h"
#include "model/ScanItemCacheTestSupport.h"
#include "settings/ProgramKey.h"
#include "similarity/ScanFileVideoWork.h"

#include <QTemporaryDir>

#include <atomic>
#include <memory>

class VideoClipFixture : public scanitemtest::CacheItemFixture {
protected:
    static void SetUpTestSuite()
    {
        ffmpeg = new avcodectest::ScopedFfmpeg;
        clips = new QTemporaryDir;
    }
    static void TearDownTestSuite()
    {
        delete clips;
        delete ffmpeg;
        clips = nullptr;
        ffmpeg = nullptr;
    }

    void SetUp() override
    {
        CacheItemFixture::SetUp();
        ASSERT_TRUE(ffmpeg->Loaded());
        device.Kind = skVideo;
        crash = std::make_unique<TCrashFiles>(ProgramRegistryKey());
        work = std::make_unique<TScanFileVideoWork>(params, &stop, crash.get());
        ASSERT_TRUE(work->CreateAVcodec());
    }

    void TearDown() override
    {
        work.reset();
        crash.reset();
        CacheItemFixture::TearDown();
    }

    // A clip made by ffmpeg once per suite.
    static QString Clip(const QString& name, const QStringList& arguments)
    {
        return avcodectest::MakeOnceIn(clips->path(), name, arguments);
    }

    static inline avcodectest::ScopedFfmpeg* ffmpeg = nullptr;
    static inline QTemporaryDir* clips = nullptr;
    ScanParams params;
    std::atomic<bool> stop{false};
    std::unique_ptr<TCrashFiles> crash;
    std::unique_ptr<TScanFileVideoWork> work;
};
