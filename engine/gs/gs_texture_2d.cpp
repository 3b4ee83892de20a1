#include "engine/gs/gs_texture_2d.h"

#include <cstring>
#include <mutex>
#include <vector>

namespace vqd {

namespace {
namespace gs_texture_2d_table {

struct entry {
    bool used = false;
    bool render_target = false;
    uint32_t width = 0, height = 0, format = 0, pitch = 0, uploads = 0;
    int32_t address[3] = {-1, -1, -1};
    int32_t filter = -1;
    std::vector<uint8_t> pixels;
};

struct table {
    std::mutex mutex;
    entry entries[kGsTexture2dCapacity];
};

table& the_table() {
    static table t;
    return t;
}

thread_local int32_t g_units[8] = {-1, -1, -1, -1, -1, -1, -1, -1};

uint32_t bytes_per_pixel(uint32_t format) { return format == kGsFormatR8Unorm ? 1 : 4; }

entry* find(table& t, int32_t texture) {
    const int64_t i = int64_t(texture) - kGsTexture2dFirstHandle;
    if (i < 0 || i >= kGsTexture2dCapacity || !t.entries[i].used) return nullptr;
    return &t.entries[i];
}

int32_t create(uint32_t width, uint32_t height, uint32_t format, bool target, const void* data) {
    if (width == 0 || height == 0 || width > 16384 || height > 16384) return -1;
    table& t = the_table();
    std::lock_guard<std::mutex> lock(t.mutex);
    for (int32_t i = 0; i < kGsTexture2dCapacity; ++i) {
        entry& e = t.entries[i];
        if (e.used) continue;
        e = entry{};
        e.used = true;
        e.render_target = target;
        e.width = width;
        e.height = height;
        e.format = format;
        // Rows start on 16-byte boundaries, as a mapped texture's rows do.
        e.pitch = (width * bytes_per_pixel(format) + 15u) & ~15u;
        e.pixels.assign(size_t(e.pitch) * height, 0);
        if (data != nullptr) {
            const uint32_t row = width * bytes_per_pixel(format);
            for (uint32_t r = 0; r < height; ++r)
                std::memcpy(e.pixels.data() + size_t(r) * e.pitch, static_cast<const uint8_t*>(data) + size_t(r) * row, row);
        }
        return kGsTexture2dFirstHandle + i;
    }
    return -1;
}

}  // namespace gs_texture_2d_table
}  // namespace

int32_t gs_texture_2d_create(uint32_t width, uint32_t height, uint32_t format, uint32_t, const void* data, int32_t,
                             uint32_t, const char*) {
    return gs_texture_2d_table::create(width, height, format, false, data);
}

int32_t gs_texture_2d_create_target(uint32_t width, uint32_t height, uint32_t format, const char*) {
    return gs_texture_2d_table::create(width, height, format, true, nullptr);
}

void* gs_texture_2d_lock(int32_t texture, uint32_t level, uint32_t* pitch) {
    auto& t = gs_texture_2d_table::the_table();
    std::lock_guard<std::mutex> lock(t.mutex);
    gs_texture_2d_table::entry* e = gs_texture_2d_table::find(t, texture);
    if (e == nullptr || level != 0) {
        if (pitch != nullptr) *pitch = 0;
        return nullptr;
    }
    if (pitch != nullptr) *pitch = e->pitch;
    return e->pixels.data();
}

void gs_texture_2d_unlock(int32_t texture, uint32_t level) {
    auto& t = gs_texture_2d_table::the_table();
    std::lock_guard<std::mutex> lock(t.mutex);
    gs_texture_2d_table::entry* e = gs_texture_2d_table::find(t, texture);
    if (e != nullptr && level == 0) ++e->uploads;
}

void gs_texture_2d_set_filter(int32_t texture, int32_t filter) {
    auto& t = gs_texture_2d_table::the_table();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (gs_texture_2d_table::entry* e = gs_texture_2d_table::find(t, texture)) e->filter = filter;
}

void gs_texture_2d_set_address(int32_t texture, int32_t u, int32_t v, int32_t w) {
    auto& t = gs_texture_2d_table::the_table();
    std::lock_guard<std::mutex> lock(t.mutex);
    gs_texture_2d_table::entry* e = gs_texture_2d_table::find(t, texture);
    if (e == nullptr) return;
    e->address[0] = u;
    e->address[1] = v < 0 ? u : v;
    e->address[2] = w < 0 ? u : w;
}

void gs_texture_2d_release(int32_t texture) {
    auto& t = gs_texture_2d_table::the_table();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (gs_texture_2d_table::entry* e = gs_texture_2d_table::find(t, texture)) *e = gs_texture_2d_table::entry{};
}

void gs_set_texture_unit(uint32_t unit, int32_t texture) {
    if (unit < 8) gs_texture_2d_table::g_units[unit] = texture;
}

int32_t gs_texture_unit(uint32_t unit) { return unit < 8 ? gs_texture_2d_table::g_units[unit] : -1; }

bool gs_is_texture_2d(int32_t texture) {
    return texture >= kGsTexture2dFirstHandle && texture < kGsTexture2dFirstHandle + kGsTexture2dCapacity;
}

gs_texture_2d_info gs_texture_2d_describe(int32_t texture) {
    auto& t = gs_texture_2d_table::the_table();
    std::lock_guard<std::mutex> lock(t.mutex);
    gs_texture_2d_info info;
    const gs_texture_2d_table::entry* e = gs_texture_2d_table::find(t, texture);
    if (e == nullptr) return info;
    info.exists = true;
    info.render_target = e->render_target;
    info.width = e->width;
    info.height = e->height;
    info.format = e->format;
    info.pitch = e->pitch;
    info.uploads = e->uploads;
    for (int i = 0; i < 3; ++i) info.address[i] = e->address[i];
    info.filter = e->filter;
    info.pixels = e->pixels.data();
    return info;
}

uint32_t gs_texture_2d_live_count() {
    auto& t = gs_texture_2d_table::the_table();
    std::lock_guard<std::mutex> lock(t.mutex);
    uint32_t n = 0;
    for (const auto& e : t.entries) n += e.used ? 1u : 0u;
    return n;
}

}  // namespace vqd
