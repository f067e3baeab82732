#pragma once

// The five FFmpeg libraries, opened at run time by soname and bound by name
// into one process-wide table of entry points. The program never links
// them: without them it still runs, with the media features off. Nothing
// here logs; the caller turns the load report into log records.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/display.h>
#include <libavutil/eval.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

// avcodec 60 has it, 5.1 has not; declared here only to name its type (it
// is never linked), and the binding leaves it null on 5.1.
extern "C" const AVPacketSideData* av_packet_side_data_get(const AVPacketSideData* sd, int nb_sd,
                                                           enum AVPacketSideDataType type);

namespace platform {

// In their loading order.
enum FfmpegLibrary : int {
    ffAvutil,
    ffSwresample,
    ffSwscale,
    ffAvcodec,
    ffAvformat,
    ffLibraryCount,
};

// "libavcodec.so.59": the major version of the headers the program was
// built against.
const char* ffmpegSoname(FfmpegLibrary library);
// "avcodec", the library's short name.
const char* ffmpegShortName(FfmpegLibrary library);
// The Debian package that provides the library ("libavcodec59").
QString ffmpegDebianPackage(FfmpegLibrary library);
// The major version of the headers.
unsigned ffmpegHeaderMajor(FfmpegLibrary library);

// Every entry point the program calls, by library: X(library, name,
// required). Later users add theirs here.
#define ZT_FFMPEG_ENTRY_POINTS(X)                                     \
    X(ffAvutil, av_dict_get, true)                                    \
    X(ffAvutil, av_dict_set, true)                                    \
    X(ffAvutil, av_dict_free, true)                                   \
    X(ffAvutil, av_display_rotation_get, true)                        \
    X(ffAvutil, av_strtod, true)                                      \
    X(ffAvutil, av_d2q, true)                                         \
    X(ffAvutil, avutil_version, true)                                 \
    X(ffAvutil, av_free, true)                                        \
    X(ffAvutil, av_frame_alloc, true)                                 \
    X(ffAvutil, av_frame_get_buffer, true)                            \
    X(ffAvutil, av_frame_unref, true)                                 \
    X(ffAvutil, av_frame_free, true)                                  \
    X(ffAvutil, av_image_alloc, true)                                 \
    X(ffAvutil, av_freep, true)                                       \
    X(ffAvutil, av_samples_get_buffer_size, true)                     \
    X(ffAvutil, av_image_fill_arrays, true)                           \
    X(ffAvutil, av_image_get_buffer_size, true)                       \
    X(ffAvutil, av_get_pix_fmt_name, true)                            \
    X(ffAvutil, av_image_copy, true)                                  \
    X(ffAvutil, av_get_media_type_string, true)                       \
    X(ffAvutil, av_strerror, true)                                    \
    X(ffAvutil, av_get_sample_fmt_name, true)                         \
    X(ffAvutil, av_get_bytes_per_sample, true)                        \
    X(ffAvutil, av_sample_fmt_is_planar, true)                        \
    X(ffAvutil, av_get_packed_sample_fmt, true)                       \
    X(ffAvutil, av_frame_make_writable, true)                         \
    X(ffAvutil, av_log_set_callback, true)                            \
    X(ffAvutil, av_log_format_line2, true)                            \
    X(ffAvcodec, av_packet_get_side_data, true)                       \
    X(ffAvcodec, av_packet_side_data_get, false)                      \
    X(ffAvcodec, avcodec_version, true)                               \
    X(ffAvcodec, avcodec_find_decoder, true)                          \
    X(ffAvcodec, avcodec_open2, true)                                 \
    X(ffAvcodec, av_packet_unref, true)                               \
    X(ffAvcodec, avcodec_alloc_context3, true)                        \
    X(ffAvcodec, avcodec_free_context, true)                          \
    X(ffAvcodec, avcodec_find_encoder, true)                          \
    X(ffAvcodec, av_init_packet, true)                                \
    X(ffAvcodec, avcodec_flush_buffers, true)                         \
    X(ffAvcodec, avcodec_send_packet, true)                           \
    X(ffAvcodec, avcodec_receive_frame, true)                         \
    X(ffAvcodec, avcodec_receive_packet, true)                        \
    X(ffAvcodec, avcodec_send_frame, true)                            \
    X(ffAvcodec, avcodec_parameters_alloc, true)                      \
    X(ffAvcodec, avcodec_parameters_free, true)                       \
    X(ffAvcodec, avcodec_parameters_copy, true)                       \
    X(ffAvcodec, avcodec_parameters_from_context, true)               \
    X(ffAvcodec, avcodec_parameters_to_context, true)                 \
    X(ffAvcodec, av_packet_alloc, true)                               \
    X(ffAvcodec, av_packet_free, true)                                \
    X(ffAvcodec, av_parser_init, true)                                \
    X(ffAvcodec, av_parser_parse2, true)                              \
    X(ffAvcodec, av_parser_close, true)                               \
    X(ffAvformat, av_stream_get_side_data, true)                      \
    X(ffAvformat, avformat_version, true)                             \
    X(ffAvformat, av_find_input_format, true)                         \
    X(ffAvformat, avformat_alloc_context, true)                       \
    X(ffAvformat, avformat_open_input, true)                          \
    X(ffAvformat, avformat_find_stream_info, true)                    \
    X(ffAvformat, avformat_close_input, true)                         \
    X(ffAvformat, av_read_frame, true)                                \
    X(ffAvformat, av_seek_frame, true)                                \
    X(ffAvformat, avformat_seek_file, true)                           \
    X(ffAvformat, avformat_free_context, true)                        \
    X(ffAvformat, av_dump_format, true)                               \
    X(ffAvformat, av_find_best_stream, true)                          \
    X(ffSwscale, swscale_version, true)                               \
    X(ffSwscale, sws_scale, true)                                     \
    X(ffSwscale, sws_getContext, true)                                \
    X(ffSwscale, sws_freeContext, true)                               \
    X(ffSwscale, sws_getCachedContext, true)                          \
    X(ffSwresample, swresample_version, true)                         \
    X(ffSwresample, swr_alloc_set_opts2, true)                        \
    X(ffSwresample, swr_init, true)                                   \
    X(ffSwresample, swr_convert, true)                                \
    X(ffSwresample, swr_free, true)                                   \
    X(ffAvutil, av_channel_layout_default, true)

// The bound entry points, null until bound. Read by any thread once the
// start-up has bound them; tests may swap single pointers for doubles.
struct FfmpegApi {
    // av_init_packet and av_stream_get_side_data are deprecated in 5.1.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#define ZT_FFMPEG_MEMBER(library, name, required) decltype(&::name) name = nullptr;
    ZT_FFMPEG_ENTRY_POINTS(ZT_FFMPEG_MEMBER)
#undef ZT_FFMPEG_MEMBER
#pragma GCC diagnostic pop
};

// The process-wide table.
extern FfmpegApi gFfmpeg;

// How the libraries are opened and their names looked up; the system's
// dynamic loader unless a test puts another in its place.
class FfmpegLoader {
public:
    virtual ~FfmpegLoader() = default;
    // The library's handle, or null with the loader's error text.
    virtual void* open(const char* soname, QString& error) = 0;
    // The entry point, or null with the loader's error text.
    virtual void* symbol(void* handle, const char* name, QString& error) = 0;
    virtual void close(void* handle) = 0;
    // The file the handle was loaded from; "" when unknown.
    virtual QString path(void* handle) = 0;
};

// The system's dynamic loader (dlopen, dlsym, dlclose).
FfmpegLoader& systemFfmpegLoader();

// What happened to one library.
struct FfmpegLibraryReport {
    FfmpegLibrary library = ffAvutil;
    // Null when it did not load; the loader's text says why.
    bool loaded = false;
    QString loadError;
    QString path;
    // Required names it lacks, each with the loader's text.
    QStringList missing;
    // LIBxxx_VERSION_INT of the loaded library; 0 when its version
    // function is not bound.
    unsigned version = 0;
    bool versionMismatch = false;

    bool failed() const { return !loaded || !missing.isEmpty() || versionMismatch; }
};

struct FfmpegLoadReport {
    std::array<FfmpegLibraryReport, ffLibraryCount> libraries;

    // All five loaded, every required name bound, every major version the
    // headers'.
    bool succeeded() const;
};

// Opens the libraries that are not open yet (those that are stay), binds
// every entry point, a missing one included (its pointer then null), and
// checks each library's major version. Main thread, before any decoding.
// The loader closes what it opened, so it must outlive those libraries.
FfmpegLoadReport loadFfmpegLibraries(FfmpegLoader& loader = systemFfmpegLoader());

// Closes the open libraries with the loader that opened them. The pointers
// keep their values: nothing may call FFmpeg afterwards.
void freeFfmpegLibraries();

// All five handles are set (the pointers are not looked at).
bool ffmpegLibrariesLoaded();

// "59.37.100".
QString ffmpegVersionText(unsigned version);

// What avformat_open_input is given for a file: the name's own bytes, so
// that names that are not UTF-8 open too, with "file:" before a relative
// name, which could otherwise read as a protocol ("http:...").
QByteArray ffmpegInputName(const QString& path);

} // namespace platform
