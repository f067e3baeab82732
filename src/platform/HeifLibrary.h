#pragma once

// libheif, opened at run time by soname and bound by name. The program never
// links it: without it HEIF pictures are simply not decoded. The types are
// declared here as libheif's C interface defines them, so no development
// headers are needed. Nothing here logs.

#include <QString>

#include <cstdint>

extern "C" {
struct heif_context;
struct heif_image_handle;
struct heif_image;
struct heif_decoding_options;
struct heif_reading_options;
struct heif_error {
    int code; // 0 success
    int subcode;
    const char* message;
};
}

namespace platform {

// The soname of the libheif the program is built for.
extern const char* const kHeifSoname;

struct HeifEntryPoints {
    heif_context* (*heif_context_alloc)() = nullptr;
    void (*heif_context_free)(heif_context*) = nullptr;
    heif_error (*heif_context_read_from_file)(heif_context*, const char*, const heif_reading_options*) = nullptr;
    heif_error (*heif_context_get_primary_image_handle)(heif_context*, heif_image_handle**) = nullptr;
    void (*heif_image_handle_release)(const heif_image_handle*) = nullptr;
    heif_decoding_options* (*heif_decoding_options_alloc)() = nullptr;
    void (*heif_decoding_options_free)(heif_decoding_options*) = nullptr;
    heif_error (*heif_decode_image)(const heif_image_handle*, heif_image**, int colorspace, int chroma,
                                    const heif_decoding_options*) = nullptr;
    void (*heif_image_release)(const heif_image*) = nullptr;
    int (*heif_image_get_width)(const heif_image*, int channel) = nullptr;
    int (*heif_image_get_height)(const heif_image*, int channel) = nullptr;
    int (*heif_image_handle_get_width)(const heif_image_handle*) = nullptr;
    int (*heif_image_handle_get_height)(const heif_image_handle*) = nullptr;
    const uint8_t* (*heif_image_get_plane_readonly)(const heif_image*, int channel, int* stride) = nullptr;
    const char* (*heif_get_version)() = nullptr;
    // Optional: libheif 1.15 has none of these four.
    int (*heif_item_get_transformation_properties)(const heif_context*, uint32_t item, uint32_t* ids,
                                                   int count) = nullptr;
    uint32_t (*heif_image_handle_get_item_id)(const heif_image_handle*) = nullptr;
    int (*heif_item_get_property_type)(const heif_context*, uint32_t item, uint32_t property) = nullptr;
    int (*heif_item_get_property_transform_rotation_ccw)(const heif_context*, uint32_t item,
                                                         uint32_t property) = nullptr;

    bool HasItemProperties() const;
};

// 0 loaded with every required function bound into `out`; 1 the library
// did not load (`error` says why); 2 a required function is missing, the
// library closed again and `out` cleared. The library stays loaded for the
// rest of the run once bound.
int loadHeifLibrary(const char* soname, HeifEntryPoints& out, QString& error);

} // namespace platform
