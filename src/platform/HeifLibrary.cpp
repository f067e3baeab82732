/*
 * Opens libheif with dlopen and fills HeifEntryPoints through dlsym. The required functions must
 * all bind, or the library is closed again. The four optional ones may stay null, and
 * `HasItemProperties` tells whether all four are present. On success the handle is never closed,
 * so the bound pointers stay valid.
 */
#include "platform/HeifLibrary.h"

#include <dlfcn.h>

namespace platform {

const char* const kHeifSoname = "libheif.so.1";

bool HeifEntryPoints::HasItemProperties() const
{
    // The four are used together, so one missing counts as none.
    return heif_item_get_transformation_properties != nullptr && heif_image_handle_get_item_id != nullptr &&
           heif_item_get_property_type != nullptr && heif_item_get_property_transform_rotation_ccw != nullptr;
}

namespace {

template <typename F>
bool bind(void* handle, const char* name, F& slot)
{
    slot = reinterpret_cast<F>(dlsym(handle, name));
    return slot != nullptr;
}

} // namespace

int loadHeifLibrary(const char* soname, HeifEntryPoints& out, QString& error)
{
    // Cleared first, so every failure leaves `out` empty.
    out = HeifEntryPoints{};
    // RTLD_NOW resolves every symbol at load time; RTLD_LOCAL keeps them out of the global
    // namespace.
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* text = dlerror();
        error = QString::fromLocal8Bit(text != nullptr ? text : "");
        return 1;
    }
    HeifEntryPoints e;
    bool all = true;
// `bind` runs before `&& all`, so every name is still tried after one fails.
#define ZT_HEIF_BIND(name) all = bind(handle, #name, e.name) && all
    ZT_HEIF_BIND(heif_context_alloc);
    ZT_HEIF_BIND(heif_context_free);
    ZT_HEIF_BIND(heif_context_read_from_file);
    ZT_HEIF_BIND(heif_context_get_primary_image_handle);
    ZT_HEIF_BIND(heif_image_handle_release);
    ZT_HEIF_BIND(heif_decoding_options_alloc);
    ZT_HEIF_BIND(heif_decoding_options_free);
    ZT_HEIF_BIND(heif_decode_image);
    ZT_HEIF_BIND(heif_image_release);
    ZT_HEIF_BIND(heif_image_get_width);
    ZT_HEIF_BIND(heif_image_get_height);
    ZT_HEIF_BIND(heif_image_handle_get_width);
    ZT_HEIF_BIND(heif_image_handle_get_height);
    ZT_HEIF_BIND(heif_image_get_plane_readonly);
    ZT_HEIF_BIND(heif_get_version);
#undef ZT_HEIF_BIND
    if (!all) {
        dlclose(handle);
        return 2;
    }
    // Results are ignored: a missing optional function stays null.
    bind(handle, "heif_item_get_transformation_properties", e.heif_item_get_transformation_properties);
    bind(handle, "heif_image_handle_get_item_id", e.heif_image_handle_get_item_id);
    bind(handle, "heif_item_get_property_type", e.heif_item_get_property_type);
    bind(handle, "heif_item_get_property_transform_rotation_ccw", e.heif_item_get_property_transform_rotation_ccw);
    // `out` is written only once every required function is bound.
    out = e;
    return 0;
}

} // namespace platform
