#include "platform/FfmpegLibraries.h"

#include "platform/FileNames.h"

#include <dlfcn.h>
#include <link.h>

namespace platform {

FfmpegApi gFfmpeg;

namespace {

struct LibraryFacts {
    const char* soname;
    const char* shortName;
    unsigned headerMajor;
};

constexpr LibraryFacts kLibraries[ffLibraryCount] = {
    {"libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR), "avutil", LIBAVUTIL_VERSION_MAJOR},
    {"libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR), "swresample", LIBSWRESAMPLE_VERSION_MAJOR},
    {"libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR), "swscale", LIBSWSCALE_VERSION_MAJOR},
    {"libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR), "avcodec", LIBAVCODEC_VERSION_MAJOR},
    {"libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR), "avformat", LIBAVFORMAT_VERSION_MAJOR},
};

// The handles and the loader that opened each; written on the main thread
// during start-up and shutdown only.
struct Handles {
    std::array<void*, ffLibraryCount> handle{};
    std::array<FfmpegLoader*, ffLibraryCount> loader{};
};

Handles& handles()
{
    static Handles state;
    return state;
}

class SystemLoader : public FfmpegLoader {
public:
    void* open(const char* soname, QString& error) override
    {
        // The codec libraries that avcodec pulls in set up process-wide
        // state in their constructors; unmapping them would leave it
        // dangling, so closing drops the handle and keeps the code mapped.
        void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (handle == nullptr)
            error = lastError();
        return handle;
    }

    void* symbol(void* handle, const char* name, QString& error) override
    {
        dlerror();
        void* address = dlsym(handle, name);
        if (address == nullptr)
            error = lastError();
        return address;
    }

    void close(void* handle) override { dlclose(handle); }

    QString path(void* handle) override
    {
        link_map* map = nullptr;
        if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr)
            return {};
        return nameFromBytes(QByteArrayView(map->l_name));
    }

private:
    static QString lastError()
    {
        const char* text = dlerror();
        return text != nullptr ? nameFromBytes(QByteArrayView(text)) : QStringLiteral("unknown error");
    }
};

// Looks `name` up in the library's own handle; a library that did not load
// leaves the pointer null without a word, its load error says enough.
template <typename Pointer>
void bind(FfmpegLoader& loader, FfmpegLoadReport& report, FfmpegLibrary library, const char* name, bool required,
          Pointer& pointer)
{
    pointer = nullptr;
    void* handle = handles().handle[library];
    if (handle == nullptr)
        return;
    QString error;
    pointer = reinterpret_cast<Pointer>(loader.symbol(handle, name, error));
    if (pointer == nullptr && required)
        report.libraries[library].missing.append(error.isEmpty() ? QString::fromLatin1(name) : error);
}

unsigned boundVersion(FfmpegLibrary library)
{
    unsigned (*version)() = nullptr;
    switch (library) {
    case ffAvutil: version = gFfmpeg.avutil_version; break;
    case ffSwresample: version = gFfmpeg.swresample_version; break;
    case ffSwscale: version = gFfmpeg.swscale_version; break;
    case ffAvcodec: version = gFfmpeg.avcodec_version; break;
    case ffAvformat: version = gFfmpeg.avformat_version; break;
    case ffLibraryCount: break;
    }
    return version != nullptr ? version() : 0;
}

} // namespace

const char* ffmpegSoname(FfmpegLibrary library)
{
    return kLibraries[library].soname;
}

const char* ffmpegShortName(FfmpegLibrary library)
{
    return kLibraries[library].shortName;
}

QString ffmpegDebianPackage(FfmpegLibrary library)
{
    return QStringLiteral("lib%1%2").arg(QLatin1String(kLibraries[library].shortName)).arg(kLibraries[library].headerMajor);
}

unsigned ffmpegHeaderMajor(FfmpegLibrary library)
{
    return kLibraries[library].headerMajor;
}

bool FfmpegLoadReport::succeeded() const
{
    for (const FfmpegLibraryReport& library : libraries)
        if (library.failed())
            return false;
    return true;
}

FfmpegLoadReport loadFfmpegLibraries(FfmpegLoader& loader)
{
    Handles& state = handles();
    FfmpegLoadReport report;
    for (int i = 0; i < ffLibraryCount; ++i) {
        FfmpegLibraryReport& library = report.libraries[i];
        library.library = FfmpegLibrary(i);
        if (state.handle[i] == nullptr) {
            state.handle[i] = loader.open(kLibraries[i].soname, library.loadError);
            state.loader[i] = &loader;
        }
        library.loaded = state.handle[i] != nullptr;
        if (library.loaded)
            library.path = state.loader[i]->path(state.handle[i]);
    }

#define ZT_FFMPEG_BIND(library, name, required) bind(loader, report, library, #name, required, gFfmpeg.name);
    ZT_FFMPEG_ENTRY_POINTS(ZT_FFMPEG_BIND)
#undef ZT_FFMPEG_BIND

    // A library of another major version may export every name and still
    // lay its structures out differently.
    for (FfmpegLibraryReport& library : report.libraries) {
        if (!library.loaded)
            continue;
        library.version = boundVersion(library.library);
        library.versionMismatch =
            library.version != 0 && AV_VERSION_MAJOR(library.version) != kLibraries[library.library].headerMajor;
    }
    return report;
}

void freeFfmpegLibraries()
{
    Handles& state = handles();
    for (FfmpegLibrary library : {ffAvutil, ffSwresample, ffAvcodec, ffAvformat, ffSwscale}) {
        if (state.handle[library] != nullptr)
            state.loader[library]->close(state.handle[library]);
        state.handle[library] = nullptr;
        state.loader[library] = nullptr;
    }
}

bool ffmpegLibrariesLoaded()
{
    for (void* handle : handles().handle)
        if (handle == nullptr)
            return false;
    return true;
}

QString ffmpegVersionText(unsigned version)
{
    return QStringLiteral("%1.%2.%3")
        .arg(AV_VERSION_MAJOR(version))
        .arg(AV_VERSION_MINOR(version))
        .arg(AV_VERSION_MICRO(version));
}

FfmpegLoader& systemFfmpegLoader()
{
    static SystemLoader loader;
    return loader;
}

QByteArray ffmpegInputName(const QString& path)
{
    QByteArray name = nameToBytes(path);
    if (!name.startsWith('/'))
        name.prepend("file:");
    return name;
}

} // namespace platform
