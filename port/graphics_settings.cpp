/*
 * Keeps the graphics options in the records applied, pending and backup, and mirrors the applied
 * one in an ini document and in published globals such as texture_lod_bias. load reads or
 * recreates the file, and load_startup checks its values against the display and sets the first
 * mode. The options page collects choices in pending until a commit copies them to applied, while
 * backup allows a return. Most setters take a flag p: with true the value waits in pending, with
 * false it goes to applied and is published. save_version stamps and saves the document after a
 * series of writes.
 */
#include "port/graphics_settings.h"

#include <algorithm>
#include <climits>
#include <atomic>
#include <cstring>
#include <thread>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/base/ini_document.h"
#include "engine/base/library_context.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/gs_window.h"
#include "engine/gs/post_process.h"
#include "port/input_guide/app_data_folder.h"
#include "platform/store/store.h"
#include "port/display_info_request.h"
#include "port/utf8_file.h"
#include "src/mesh_human.h"
#include "src/scene/scene_frame.h"
#include "src/util/math_helper.h"

namespace Brix {

float texture_lod_bias = 0.0f;
int32_t max_anisotropy = 16;
float geometry_lod_scale = 8.0f;
float entity_geometry_lod_scale = 8.0f;
float geometry_detail_scale = 16.0f;
float shadow_lod_scale = 8.0f;
uint8_t anti_aliasing_off = 0;
uint8_t SceneAmbientOcclusionSwitch = 0;
// Fallback for every key that a settings or preset file lacks. It is not constant:
// detect_default_settings replaces it with values probed from the machine.
settings_record default_table = default_settings_record();
bool (*steam_big_picture_query)() = nullptr;

namespace {

vqd::isl_allocator* settings_allocator() {
    // Null while no library context exists; the document calls then receive that null.
    return vqd::g_library_context != nullptr ? vqd::g_library_context->current_allocator : nullptr;
}

// Appends text to a 260-byte path, never past its end.
void append(char* path, const char* text) {
    const size_t used = std::strlen(path);
    // At 259 characters only the terminator still fits, so nothing is added. With 250 used, at
    // most 9 more characters go in and the terminator lands on the last byte.
    if (used + 1 >= 260) return;
    std::strncat(path, text, 259 - used);
}


// Raises the display information's mode-change flag for the life of the guard.
struct mode_change_guard {
    // The flag is a plain integer in the display information, so atomic_ref supplies the atomic
    // access that other threads need to see the change.
    mode_change_guard() { std::atomic_ref<uint32_t>(get_display_info().mode_update_flag).exchange(1); }
    ~mode_change_guard() { std::atomic_ref<uint32_t>(get_display_info().mode_update_flag).exchange(0); }
};

int32_t clamp_to(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// A float from a file truncated toward zero. NaN and values outside the 32-bit range give INT32_MIN, what the
// processor's truncating conversion gives them, so the unsigned limits that follow take them to the top.
int32_t truncate_to_int(float f) {
    // The test is written as a negation because every comparison with NaN is false, which sends
    // NaN into this branch too. The upper bound is exclusive: 2147483648 is the first float above
    // the 32-bit range.
    if (!(f >= -2147483648.0f && f < 2147483648.0f)) return INT32_MIN;
    return int32_t(f);
}

// Indexed by quality level 0 to 3 and shared by geometry and shadows; callers check the range
// before indexing.
constexpr float kLodScales[4] = {0.5f, 1.0f, 4.0f, 8.0f};
constexpr float kDetailScales[4] = {1.0f, 4.0f, 8.0f, 16.0f};

// Keys the quality presets carry besides graphics_quality_level, in the order they are applied.
constexpr uint32_t kPresetKeys[10] = {kRenderScale,     kTextureFiltering, kTextureQuality, kGeometryQuality,
                                      kShadowQuality,   kAntiAliasingType, kNpcDensity,     kCasType,
                                      kCasSharpeningLevel, kSsaoQuality};

}  // namespace

// ---- records and published values

float settings_record::get_float(uint32_t key) const {
    // Float keys share the integer slots bit for bit: 1.0f sits there as 1065353216. Reading such
    // a key with the index operator gives that integer, so offsets and scales must go through
    // get_float and set_float.
    float f;
    std::memcpy(&f, &slots[key], 4);
    return f;
}

void settings_record::set_float(uint32_t key, float value) { std::memcpy(&slots[key], &value, 4); }

void publish_texture_filtering(int32_t v) {
    static constexpr int32_t kAniso[4] = {1, 2, 4, 8};
    // Levels 0 to 3 give 1, 2, 4 and 8; level 4 and anything out of range give 16.
    max_anisotropy = v >= 0 && v < 4 ? kAniso[v] : 16;
}

void publish_texture_quality(int32_t v) {
    // The bias runs against the quality: level 0 gives 2.0, level 2 gives 0.0. An unknown level
    // leaves the last published bias in force.
    if (v >= 0 && v <= 2) texture_lod_bias = float(2 - v);
}

void publish_geometry_quality(int32_t v) {
    // An unknown level changes nothing, which also keeps the table lookups below in range.
    if (v < 0 || v > 3) return;
    geometry_lod_scale = entity_geometry_lod_scale = kLodScales[v];
    // The human meshes choose their level of detail by projected size times the same scale.
    g_HumanLodSizeScale = kLodScales[v];
    geometry_detail_scale = kDetailScales[v];
}

void publish_shadow_quality(int32_t v) {
    if (v < 0 || v > 3) return;
    shadow_lod_scale = kLodScales[v];
    // Levels 1 and 2 share the 2048 map and differ only in the level-of-detail scale, 1.0 against
    // 4.0.
    ShadowMapSetSize(v == 0 ? 1024 : (v == 3 ? 4096 : 2048));
}

float get_render_aspect() {
    // The floors keep the division finite before a mode has been recorded: a size of 0 by 0 gives
    // 800 / 600, about 1.33.
    const float w = float(std::max(int32_t(display_size.width), 800));
    const float h = float(std::max(int32_t(display_size.height), 600));
    return w / h;
}

// ---- the file

void base_settings::build_path() {
    if (path_built != 0) return;
    // Set before the folder is looked up, so a failed lookup is not repeated and the path stays
    // empty for the life of the object.
    path_built = 1;
    path[0] = 0;
    // Without the game's folder the path stays empty, so no document opens and every key keeps its default.
    if (!GetAppDataFolder(int32_t(folder_kind), path, sizeof path)) {
        path[0] = 0;
        return;
    }
    append(path, "/");
    append(path, file_name());
    // Leaves one kind of separator, whatever the folder or the file name brought along.
    for (char* p = path; *p != 0; ++p)
        if (*p == '\\') *p = '/';
}

int32_t base_settings::get_int(const char* section, const char* key, int32_t def) const {
    // Without a document each getter answers with the caller's default, so callers need not check
    // whether the file could be opened.
    return document != nullptr ? vqd::ini_get_int(document, section, key, def) : def;
}

float base_settings::get_float(const char* section, const char* key, float def) const {
    return document != nullptr ? vqd::ini_get_float(document, section, key, def) : def;
}

size_t base_settings::get_string(const char* section, const char* key, char* buffer, size_t size,
                                 const char* def) const {
    if (document != nullptr) return vqd::ini_get_string(document, section, key, def, buffer, size);
    // Must come before size - 1, which would wrap around for an unsigned 0. A longer default is
    // cut: "hello" into 4 bytes gives "hel" and the result 3.
    if (size == 0) return 0;
    const size_t n = std::min(std::strlen(def), size - 1);
    std::memcpy(buffer, def, n);
    buffer[n] = 0;
    return n;
}

void base_settings::set_float(const char* section, const char* key, float value, bool save) {
    // Without a document the value is dropped silently.
    if (document != nullptr) vqd::ini_set_float(document, section, key, value, save);
}

void base_settings::set_string(const char* section, const char* key, const char* text, bool save) {
    if (document != nullptr) vqd::ini_set_string(document, section, key, text, save);
}

void base_settings::save_version() {
    if (document == nullptr) return;
    // The version goes in without a save of its own; the call below then writes the whole document
    // once, together with the keys changed before.
    vqd::ini_set_int(document, kSystemSection, kVersionNumberKey, version(), false);
    vqd::ini_document_save(document);
}

void base_settings::close() {
    if (document == nullptr) return;
    // Saving has to come before the release. The pointer is cleared afterwards, so a second close
    // does nothing.
    save_version();
    vqd::ini_document_release(document);
    document = nullptr;
}

void base_settings::load() {
    build_path();
    // Checked before the document is created, because kIniCreateIfMissing would hide whether the
    // player already had a file.
    const bool existed = file_exists_utf8(path);
    // A repeated load first saves and releases the open document, so its changes are in the file
    // that is read again.
    if (document != nullptr) close();
    document = vqd::ini_document_create(path, vqd::kIniCreateIfMissing, settings_allocator());
    // -1 stands for a file without a readable version number and leads to the backup below; any
    // other mismatch leads to deletion.
    const int32_t number = get_int(kSystemSection, kVersionNumberKey, -1);
    if (existed && number == version()) {
        read_all();
        return;
    }
    if (document != nullptr) {
        document->flags &= ~vqd::kIniChanged;  // nothing of the old file is to be written back
        vqd::ini_document_release(document);
        document = nullptr;
    }
    if (existed) {
        // A file that names another version is replaced; one that cannot be read at all is kept beside
        // the new one, so that what the player had is not lost.
        if (number == -1) {
            // A path of at most 259 characters, the four of ".bak" and the terminator need 264
            // bytes, so the name is never cut.
            char backup_path[270];
            std::snprintf(backup_path, sizeof backup_path, "%s.bak", path);
            // An older backup is removed first, since on some platforms a rename fails when the
            // target exists. If the rename fails all the same, the unreadable file is deleted so
            // that the new one starts empty.
            remove_file_utf8(backup_path);
            if (std::rename(path, backup_path) != 0) delete_file_utf8(path);
        } else {
            delete_file_utf8(path);
        }
    }
    // Starts again on an empty file: the defaults go in first, then save_version stamps and saves
    // them, so the next load finds a matching version.
    document = vqd::ini_document_create(path, vqd::kIniCreateIfMissing, settings_allocator());
    create_defaults();
    save_version();
}

void graphics_settings::init() {
    load();
    // Signed clamp: a file value of -5 becomes 50 here, whereas clamp_render_scale turns it into
    // 400.
    applied[kRenderScale] = clamp_to(applied[kRenderScale], 50, 400);
    write(kRenderScale, applied[kRenderScale]);
    std::memset(spare, 0, sizeof spare);
}

void graphics_settings::read_all() {
    // Fills applied only. The published globals keep their values until a setter or a publish
    // function runs.
    for (uint32_t k = 0; k < kSettingsKeyCount; ++k) read_key(k);
}

void graphics_settings::read_key(uint32_t k) {
    // A key that matches none of the branches keeps what applied already holds. Apart from the two
    // sharpening keys, values are taken from the file without a range check; load_startup and the
    // setters do the clamping.
    if (k == kAdapterId) {
        applied[k] = 0;
    } else if ((k >= kOutputId && k <= kGraphicsQualityLevel) || k == kNpcDensity || k == kSsaoQuality) {
        applied[k] = get_int(kGraphicSettingsSection, kSettingsKeyNames[k], default_table[k]);
    } else if (k == kCasType) {
        const int32_t v = get_int(kGraphicSettingsSection, kSettingsKeyNames[k], default_table[k]);
        // The unsigned comparison catches negative values as well: both 3 and -1 become 2.
        applied[k] = uint32_t(v) > 2 ? 2 : v;
    } else if (k == kCasSharpeningLevel) {
        // Read as a float so that a fractional entry is accepted: 2.7 is truncated to 2 before the
        // clamp.
        const float f = get_float(kGraphicSettingsSection, kSettingsKeyNames[k], float(default_table[k]));
        applied[k] = clamp_cas_level(truncate_to_int(f));
    }
}

// ---- start-up

int32_t graphics_settings::load_startup() {
    // Works in the TEMP heap category to the end, whichever way it leaves.
    MemoryCategoryScopeExit heap(vqd::heap_push_category(vqd::eHEAP_CATEGORY_TEMP, 0));
    // The start-up values go in as the options menu puts them, with the clamps and writes of set_value.
    i_settings_menu_controller& menu = *this;
    mode_change_guard guard;
    build_path();
    // Opened without kIniCreateIfMissing, as a document separate from the member. If there is
    // none, the method leaves with 1 before any key or the display mode has been touched.
    vqd::ini_document* doc = vqd::ini_document_create(path, 0, settings_allocator());
    if (doc == nullptr) return 1;
    auto read = [&](uint32_t k) {
        return vqd::ini_get_int(doc, kGraphicSettingsSection, kSettingsKeyNames[k], default_table[k]);
    };
    // Everything is read before the first set_value, so no value written below can influence a
    // later read.
    int32_t output = read(kOutputId);
    int32_t left = read(kWindowLeft), top = read(kWindowTop);
    int32_t width = read(kWindowWidth), height = read(kWindowHeight);
    int32_t res_x = read(kResolutionX), res_y = read(kResolutionY);
    int32_t mode;
    // Big-picture mode overrides the file: mode 0 is forced and recorded, whatever window mode was
    // saved.
    if (const plat::store::Utils* utils = steam_utils_context(); utils != nullptr && utils->big_picture_mode()) {
        applied[kWindowMode] = applied[kFullscreenMode] = 0;
        write(kWindowMode, 0);
        write(kFullscreenMode, 0);
        mode = 0;
    } else {
        mode = read(kWindowMode);
    }
    int32_t v[kSettingsKeyCount];
    for (uint32_t k : {kRefreshRateNum, kRefreshRateDenom, kVSync, kRenderScale, kTextureFiltering, kTextureQuality,
                       kGeometryQuality, kShadowQuality, kAntiAliasingType, kFpsMode, kTattoosEnabled, kNpcDensity,
                       kGraphicsQualityLevel, kCasType, kCasSharpeningLevel, kSsaoQuality, kFullscreenMode})
        v[k] = read(k);

    display_info& info = get_display_info();
    const uint32_t adapter = 0;
    // Without a known adapter one output is assumed, and the inner max covers an adapter with
    // none, so the index ends at 0 in both cases. With two outputs, a saved index of 3 becomes 1.
    const int32_t outputs = info.adapters.count != 0 ? int32_t(info.adapters[0].outputs.count) : 1;
    output = clamp_to(output, 0, std::max(outputs - 1, 0));
    mode = clamp_to(mode, 0, 2);
    if (info.adapters.count != 0 && info.adapters[0].outputs.count != 0) {
        const display_output& o = info.adapters[0].outputs[uint32_t(output)];
        const int32_t W = o.right - o.left, H = o.bottom - o.top;
        // Positions are relative to the output. For sizes the upper limit is applied last and
        // wins: on a 1920 wide output 300 becomes 800 and 3000 becomes 1920, but on a 640 wide one
        // the result is 640.
        left = std::min(std::max(left, 0), W);
        top = std::min(std::max(top, 0), H);
        width = std::min(std::max(width, 800), W);
        height = std::min(std::max(height, 600), H);
        // The resolution of mode 0 is not limited here, because the search in the mode list
        // further down settles it.
        if (mode != 0) {
            res_x = std::min(std::max(res_x, 800), W);
            res_y = std::min(std::max(res_y, 600), H);
        }
    }
    // The file's value survives only for mode 1: for modes 0 and 2, set_value(kWindowMode) below
    // sets the key again from the mode.
    applied[kFullscreenMode] = v[kFullscreenMode] != 0;
    write(kFullscreenMode, applied[kFullscreenMode]);

    menu.set_value(kAdapterId, 0);
    menu.set_value(kOutputId, output);
    menu.set_value(kWindowLeft, left);
    menu.set_value(kWindowTop, top);
    menu.set_value(kResolutionX, res_x);
    menu.set_value(kResolutionY, res_y);
    menu.set_value(kWindowMode, mode);
    menu.set_value(kRefreshRateNum, v[kRefreshRateNum]);
    menu.set_value(kRefreshRateDenom, v[kRefreshRateDenom]);
    menu.set_value(kWindowWidth, width);
    menu.set_value(kWindowHeight, height);
    for (uint32_t k : {kVSync, kTextureFiltering, kTextureQuality, kGeometryQuality, kShadowQuality, kAntiAliasingType,
                       kFpsMode, kTattoosEnabled, kGraphicsQualityLevel, kNpcDensity, kSsaoQuality})
        menu.set_value(k, v[k]);
    // Reduced to 0 or 1, and to 0 when cas_available is 0: a file value of 2, which read_key would
    // keep, becomes 1.
    applied[kCasType] = v[kCasType] != 0 && cas_available != 0;
    applied[kCasSharpeningLevel] = clamp_cas_level(v[kCasSharpeningLevel]);
    write(kCasType, applied[kCasType]);
    write(kCasSharpeningLevel, applied[kCasSharpeningLevel]);
    menu.set_value(kRenderScale, v[kRenderScale]);
    // Assigned directly, so the backend is not told as it would be through set_temp_render_scale.
    temp_render_scale = clamp_render_scale(v[kRenderScale]);
    // Must follow the single values above: levels 0 to 3 replace them with those of the preset,
    // level 4 keeps them. In the other order the file's single values would undo the preset.
    apply_quality_preset(v[kGraphicsQualityLevel], false);
    save_version();

    int32_t result;
    const uint32_t num = uint32_t(applied[kRefreshRateNum]), den = uint32_t(applied[kRefreshRateDenom]);
    if (mode != 0) {
        // Every mode other than 0 starts with the window size and needs no search in the mode
        // list.
        const display_mode m{uint32_t(width), uint32_t(height), num, den, uint32_t(mode), adapter, uint32_t(output)};
        result = change_display_mode(m, true, false);
    } else {
        const display_mode want{uint32_t(res_x), uint32_t(res_y), num, den, 0, adapter, uint32_t(output)};
        display_mode found{};
        // 0 means found. The closest mode is only looked for when no exact one exists; if that
        // fails too, the display mode stays unchanged and the search's code is returned.
        result = int32_t(info.find_exact_mode(adapter, uint32_t(output), want, &found));
        if (result != 0) result = int32_t(info.find_closest_mode(adapter, uint32_t(output), want, &found));
        if (result == 0) {
            // The mode found may differ from the one asked for, so its values replace the
            // requested ones and the settings agree with the display.
            menu.set_value(kRefreshRateNum, int32_t(found.refresh_numerator));
            menu.set_value(kRefreshRateDenom, int32_t(found.refresh_denominator));
            menu.set_value(kResolutionX, int32_t(found.width));
            menu.set_value(kResolutionY, int32_t(found.height));
            found.kind = 0;
            result = change_display_mode(found, false, false);
        }
    }
    info.select_output(adapter, uint32_t(output));
    vqd::ini_document_release(doc);
    return result;
}

// ---- setting one key

int32_t graphics_settings::clamp_render_scale(int32_t v) {
    // The unsigned comparison sends negative values to the top: -5 and 900 both become 400, while
    // 30 becomes 50.
    if (uint32_t(v) > 400) return 400;
    return v < 50 ? 50 : v;
}

void graphics_settings::set_value(uint32_t k, int32_t v) {
    // Acts on applied, never on pending. Values are clamped here, because the setters called below
    // store what they are given.
    switch (k) {
        case kAdapterId: applied[k] = 0; return;
        case kResolutionX:
        case kResolutionY:
            applied[k] = v;
            // Either key writes the whole pair. Between a call for X and the following one for Y,
            // the written pair holds the new X with the old Y; the second call completes it.
            write(kResolutionX, applied[kResolutionX]);
            write(kResolutionY, applied[kResolutionY]);
            return;
        case kWindowMode: set_window_mode(v, false); return;
        case kVSync:
        // Only exactly 1 counts as on, so 2 is stored as 0.
        case kTattoosEnabled: store(k, v == 1, false); return;
        case kRenderScale: store(k, clamp_render_scale(v), false); return;
        case kTextureFiltering: set_texture_filtering(clamp_to(v, 0, 4), false); return;
        case kTextureQuality: set_texture_quality(clamp_to(v, 0, 2), false); return;
        case kGeometryQuality: set_geometry_quality(clamp_to(v, 0, 3), false); return;
        case kShadowQuality: set_shadow_quality(clamp_to(v, 0, 3), false); return;
        case kAntiAliasingType:
            store(k, clamp_to(v, 0, 2), false);
            // Tests the value as passed in, so -3, which is stored as 0, switches anti-aliasing
            // off as well.
            anti_aliasing_off = v <= 0;
            return;
        case kFpsMode: store(k, clamp_to(v, 0, 2), false); return;
        case kGraphicsQualityLevel: store(k, clamp_to(v, 0, 4), false); return;
        case kCasType: store(k, v != 0 && cas_available != 0, false); return;
        case kCasSharpeningLevel: store(k, clamp_cas_level(v), false); return;
        case kNpcDensity:
        case kSsaoQuality: store(k, clamp_to(v, 0, 1), false); return;
        case kOutputId:
        case kRefreshRateNum:
        case kRefreshRateDenom:
        case kWindowLeft:
        case kWindowTop:
        case kWindowWidth:
        case kWindowHeight: store(k, v, false); return;
        default: return;  // the aspect, offset and scale keys, fullscreen_mode and unknown keys
    }
}

void graphics_settings::set_window_mode(int32_t v, bool p) {
    store(kWindowMode, v, p);
    // A pending mode leaves the fullscreen key alone; commit_pending derives it later by the same
    // rule.
    if (p) return;
    // Mode 0 clears the fullscreen key and mode 2 sets it. Mode 1 leaves it, so the last choice
    // between the two is remembered while mode 1 is in use.
    if (v == 0 || v == 2) {
        applied[kFullscreenMode] = v == 2;
        write(kFullscreenMode, applied[kFullscreenMode]);
    }
}

void graphics_settings::set_fullscreen_mode(int32_t v) { store(kFullscreenMode, v != 0, false); }

void graphics_settings::set_texture_filtering(int32_t v, bool p) {
    store(kTextureFiltering, v, p);
    // Pending values are not published, so the running picture is unaffected until they are
    // committed. The texture, geometry and shadow quality setters follow the same pattern.
    if (!p) publish_texture_filtering(v);
}

void graphics_settings::set_texture_quality(int32_t v, bool p) {
    store(kTextureQuality, v, p);
    if (!p) publish_texture_quality(v);
}

void graphics_settings::set_geometry_quality(int32_t v, bool p) {
    store(kGeometryQuality, v, p);
    if (!p) publish_geometry_quality(v);
}

void graphics_settings::set_shadow_quality(int32_t v, bool p) {
    store(kShadowQuality, v, p);
    if (!p) publish_shadow_quality(v);
}

void graphics_settings::set_anti_aliasing_type(int32_t v, bool p) {
    store(kAntiAliasingType, v, p);
    if (!p) anti_aliasing_off = v == 0;
}

void graphics_settings::set_resolution(int32_t x, int32_t y, bool p) {
    store(kResolutionX, x, p);
    store(kResolutionY, y, p);
}

void graphics_settings::set_target_aspect(int32_t x, int32_t y, bool p) {
    store(kTargetAspectX, x, p);
    store(kTargetAspectY, y, p);
}

void graphics_settings::set_ui_offset(float x, float y, bool p) {
    settings_record& r = p ? pending : applied;
    // The record keeps the exact float, while write receives a whole number: an offset of 12.75
    // stays 12.75 in the record and goes out as 12.
    r.set_float(kUiOffsetX, x);
    r.set_float(kUiOffsetY, y);
    write(kUiOffsetX, truncate_to_int(x));
    write(kUiOffsetY, truncate_to_int(y));
}

void graphics_settings::set_ui_scale(float x, float y, bool p) {
    settings_record& r = p ? pending : applied;
    r.set_float(kUiScaleX, x);
    r.set_float(kUiScaleY, y);
    write(kUiScaleX, truncate_to_int(x));
    write(kUiScaleY, truncate_to_int(y));
}

// ---- getters

void graphics_settings::get_resolution(int32_t* x, int32_t* y, bool p) const {
    *x = rec(p)[kResolutionX];
    *y = rec(p)[kResolutionY];
}

void graphics_settings::get_ui_offset(float* x, float* y, bool p) const {
    *x = rec(p).get_float(kUiOffsetX);
    *y = rec(p).get_float(kUiOffsetY);
}

void graphics_settings::get_ui_scale(float* x, float* y, bool p) const {
    *x = rec(p).get_float(kUiScaleX);
    *y = rec(p).get_float(kUiScaleY);
}

float graphics_settings::get_refresh_rate(bool p) const {
    // The rate is kept as a fraction: 60000 over 1001 gives about 59.94. The denominator must not
    // be 0, or the result is infinite or NaN.
    return float(rec(p)[kRefreshRateNum]) / float(rec(p)[kRefreshRateDenom]);
}

float graphics_settings::get_output_aspect(bool p) const {
    // Both parts are converted first, so 16 and 9 give 1.78 rather than the integer quotient 1. A
    // target height of 0 gives no finite ratio.
    return float(rec(p)[kTargetAspectX]) / float(rec(p)[kTargetAspectY]);
}

void graphics_settings::set_temp_render_scale(int32_t value) {
    temp_render_scale = value;
    // Only the shared instance drives the backend; any other object just remembers the number. The
    // value is not clamped here, so callers pass one already in range.
    if (this == &instance()) vqd::gs_postfx_set_temp_render_scale(value);
}

float graphics_settings::get_render_scale_factor(bool temporary) const {
    // Scales are kept in percent: 150 gives 1.5.
    return float(temporary ? temp_render_scale : applied[kRenderScale]) / 100.0f;
}

bool graphics_settings::is_ssao_active() const {
    // The scene's switch starts at 0, so the answer is false until the scene turns it on, whatever
    // quality is chosen. IsAoComposite builds on this test.
    return AmbientOcclusionAvailable != 0 && applied[kSsaoQuality] > 0 && SceneAmbientOcclusionSwitch != 0;
}

// ---- the options page

void graphics_settings::commit_pending() {
    // The whole record is taken over first, display keys included, because the steps below clamp,
    // publish and write from applied.
    applied = pending;
    applied[kRenderScale] = clamp_render_scale(applied[kRenderScale]);
    write(kRenderScale, applied[kRenderScale]);
    publish_texture_quality(applied[kTextureQuality]);
    write(kTextureQuality, applied[kTextureQuality]);
    set_shadow_quality(applied[kShadowQuality], false);
    anti_aliasing_off = applied[kAntiAliasingType] == 0;
    write(kAntiAliasingType, applied[kAntiAliasingType]);
    publish_geometry_quality(applied[kGeometryQuality]);
    write(kGeometryQuality, applied[kGeometryQuality]);
    write(kSsaoQuality, applied[kSsaoQuality]);
    // Same rule as in set_window_mode, needed here because the pending mode was stored without
    // touching the fullscreen key.
    if (applied[kWindowMode] == 0 || applied[kWindowMode] == 2) {
        applied[kFullscreenMode] = applied[kWindowMode] == 2;
        write(kFullscreenMode, applied[kFullscreenMode]);
    }
    write(kWindowMode, applied[kWindowMode]);
    // Code 1 is kRequestApplySettings: the render targets and the shadow map are rebuilt by a
    // later game-loop pass, not inside this call.
    queue_display_mode_request(1);
}

void graphics_settings::commit_pending_quality() {
    // Only the quality keys and the tattoo switch are copied, so display choices still waiting in
    // pending are not committed along with them.
    for (uint32_t k : {kTextureQuality, kTextureFiltering, kShadowQuality, kGeometryQuality, kNpcDensity,
                       kAntiAliasingType, kRenderScale, kCasType, kCasSharpeningLevel, kSsaoQuality})
        applied[k] = pending[k];
    applied[kTattoosEnabled] = pending[kTattoosEnabled] == 1;
    write(kTattoosEnabled, applied[kTattoosEnabled]);
    // The values are already in applied; they go through the setters again so that the globals are
    // published too.
    set_texture_quality(applied[kTextureQuality], false);
    set_texture_filtering(applied[kTextureFiltering], false);
    set_shadow_quality(applied[kShadowQuality], false);
    set_geometry_quality(applied[kGeometryQuality], false);
    write(kNpcDensity, applied[kNpcDensity]);
    set_anti_aliasing_type(applied[kAntiAliasingType], false);
    set_render_scale(applied[kRenderScale], false);
    set_cas_type(applied[kCasType], false);
    set_cas_sharpening_level(applied[kCasSharpeningLevel], false);
    write(kSsaoQuality, applied[kSsaoQuality]);
}

void graphics_settings::take_backup() {
    // Keeps the display mode in force beside the settings, since the two can differ.
    backup = applied;
    backup_display_mode = get_display_info().current_mode();
}

void graphics_settings::restore_key(uint32_t k) {
    if (k >= kSettingsKeyCount) return;
    const int32_t b = backup[k];
    // Goes through the setters so that the published globals return to their old values with the
    // record.
    switch (k) {
        case kAdapterId: applied[k] = 0; return;
        case kResolutionX:
        // Either key restores both halves, so X and Y never come from different states.
        // restore_all does this twice, with the same result.
        case kResolutionY: set_resolution(backup[kResolutionX], backup[kResolutionY], false); return;
        case kWindowMode: set_window_mode(b, false); return;
        case kVSync: store(k, b != 0, false); return;
        case kRenderScale: set_render_scale(b, false); return;
        case kTextureFiltering: set_texture_filtering(b, false); return;
        case kTextureQuality: set_texture_quality(b, false); return;
        case kGeometryQuality: set_geometry_quality(b, false); return;
        case kShadowQuality: set_shadow_quality(b, false); return;
        case kAntiAliasingType: set_anti_aliasing_type(b, false); return;
        case kTattoosEnabled: store(k, b == 1, false); return;
        case kCasType: set_cas_type(b, false); return;
        case kCasSharpeningLevel: set_cas_sharpening_level(b, false); return;
        // These keys are not restored from the backup. The fullscreen key follows the window mode
        // when that is 0 or 2.
        case kTargetAspectX: case kTargetAspectY: case kUiOffsetX: case kUiOffsetY: case kUiScaleX:
        case kUiScaleY: case kFullscreenMode: return;
        default: store(k, b, false); return;
    }
}

void graphics_settings::restore_all() {
    for (uint32_t k = 0; k < kSettingsKeyCount; ++k) restore_key(k);
}

bool graphics_settings::changed_since_backup() const {
    for (uint32_t k = 0; k < kSettingsKeyCount; ++k) {
        // Keys outside these ranges may differ from the backup without counting as a change.
        const bool watched = k <= kRefreshRateDenom || (k >= kVSync && k <= kGraphicsQualityLevel) ||
                             (k >= kCasType && k <= kNpcDensity);
        if (watched && applied[k] != backup[k]) return true;
    }
    return false;
}

bool graphics_settings::display_changed_since_backup() const {
    // The window's left and top are not compared, so merely moving the window does not count as a
    // display change.
    for (uint32_t k : {kOutputId, kRefreshRateNum, kRefreshRateDenom, kWindowMode, kResolutionX, kResolutionY,
                       kWindowWidth, kWindowHeight})
        if (applied[k] != backup[k]) return true;
    return false;
}

bool graphics_settings::resolution_changed_since_backup() const {
    return applied[kResolutionX] != backup[kResolutionX] || applied[kResolutionY] != backup[kResolutionY];
}

void graphics_settings::write_key(uint32_t k, bool save, const settings_record* record) {
    // Without a record the default value is written, which resets the entry in the document but
    // leaves applied as it is.
    const settings_record& r = record != nullptr ? *record : default_table;
    // The last condition also covers key numbers past the end of the table, so the record is never
    // indexed out of range. With save set, the document is saved even if the key itself was
    // skipped.
    const bool unwritten = k == kAdapterId || (k >= kTargetAspectX && k <= kUiScaleY) || k >= kFullscreenMode;
    if (!unwritten) write(k, r[k]);
    if (save) save_version();
}

void graphics_settings::write_keys() {
    // Writes without saving; the caller or a later save_version has to bring the document to disk.
    for (uint32_t k = kOutputId; k <= kGraphicsQualityLevel; ++k) write_key(k, false, &applied);
    for (uint32_t k = kCasType; k <= kSsaoQuality; ++k) write_key(k, false, &applied);
}

void graphics_settings::write_display_keys() {
    for (uint32_t k = kOutputId; k <= kWindowHeight; ++k) write_key(k, false, &applied);
    // One save after the loop instead of one for each key.
    save_version();
}

int32_t graphics_settings::apply(bool defer) {
    if (defer) {
        // Deferred, the result is 0 at once and says nothing about the outcome; the work happens
        // when the game loop reaches the request.
        queue_display_mode_request(1);
        return 0;
    }
    return carry_out_apply_request();
}

int32_t graphics_settings::apply_display_mode() {
    mode_change_guard guard;
    const int32_t mode = applied[kWindowMode];
    uint32_t w = 0, h = 0;
    // Mode 1 takes the window size, modes 0 and 2 the resolution: with a window of 1280 by 720 and
    // a resolution of 1920 by 1080, mode 2 asks for 1920 by 1080.
    if (mode == 1) {
        w = uint32_t(applied[kWindowWidth]);
        h = uint32_t(applied[kWindowHeight]);
    } else if (mode == 0 || mode == 2) {
        w = uint32_t(applied[kResolutionX]);
        h = uint32_t(applied[kResolutionY]);
    }
    const display_mode m{w, h, uint32_t(applied[kRefreshRateNum]), uint32_t(applied[kRefreshRateDenom]),
                         uint32_t(mode), uint32_t(applied[kAdapterId]), uint32_t(applied[kOutputId])};
    // The settings are queued rather than applied in this call, so the render targets are rebuilt
    // on a later game-loop pass.
    const int32_t result = change_display_mode(m, true, true);
    write_display_keys();
    return result;
}

void graphics_settings::capture_current_mode() {
    const display_mode& m = get_display_info().current_mode();
    applied[kAdapterId] = int32_t(m.adapter);
    applied[kOutputId] = int32_t(m.output);
    applied[kRefreshRateNum] = int32_t(m.refresh_numerator);
    applied[kRefreshRateDenom] = int32_t(m.refresh_denominator);
    applied[kWindowMode] = int32_t(m.kind);
    // The reverse of the choice in apply_display_mode: the size goes to the pair of keys that
    // belongs to the mode, and the other pair keeps its values.
    if (m.kind == 0 || m.kind == 2) {
        applied[kResolutionX] = int32_t(m.width);
        applied[kResolutionY] = int32_t(m.height);
    } else if (m.kind == 1) {
        applied[kWindowWidth] = int32_t(m.width);
        applied[kWindowHeight] = int32_t(m.height);
    }
    // Pending starts again from the mode in force, which discards choices that were not committed.
    pending = applied;
    write_display_keys();
}

void graphics_settings::reset_display_defaults() {
    display_info& info = get_display_info();
    uint32_t output = 0;
    if (info.get_current_output(&output) == 0) {
        display_array<display_mode> list;
        const bool remote = info.remote_desktop != 0;
        // Both queries return 0 on success. A remote session uses the fallback list and its first
        // entry; otherwise the last entry of the normal list is taken.
        const uint32_t r = remote ? info.get_fallback_mode_list(0, output, &list) : info.get_mode_list(0, output, &list);
        if (r == 0 && list.count != 0) {
            const display_mode& m = remote ? list[0] : list[list.count - 1];
            default_table[kAdapterId] = int32_t(m.adapter);
            default_table[kOutputId] = int32_t(m.output);
            default_table[kResolutionX] = int32_t(m.width);
            default_table[kResolutionY] = int32_t(m.height);
            default_table[kRefreshRateNum] = int32_t(m.refresh_numerator);
            default_table[kRefreshRateDenom] = int32_t(m.refresh_denominator);
            default_table[kWindowMode] = int32_t(m.kind);
        }
    }
    detect_default_settings();
    // The detection ends by reading applied back from the document; this assignment makes it match
    // the default table in every key.
    applied = default_table;
}

void graphics_settings::capture_window_rect() {
    const vqd::gs_window_record* w =
        vqd::g_gs_context != nullptr ? vqd::gs_window_get(vqd::g_gs_context->swap_chain.window) : nullptr;
    display_info& info = get_display_info();
    int32_t ox = 0, oy = 0;
    // Window positions are stored relative to the selected output: a window at 2020 on an output
    // that starts at 1920 is saved as 100. Without a valid output the origin stays 0 and the
    // screen position is kept.
    if (info.has_output(info.selected_adapter, info.selected_output) != 0) {
        const display_output& o = info.get_output(info.selected_adapter, info.selected_output);
        ox = o.left;
        oy = o.top;
    }
    // Without a window the four keys keep their earlier values, and the remaining keys are still
    // written.
    if (w != nullptr) {
        set_value(kWindowLeft, w->left - ox);
        set_value(kWindowTop, w->top - oy);
        set_value(kWindowWidth, w->client_width);
        set_value(kWindowHeight, w->client_height);
    }
    write_keys();
}

void graphics_settings::reset_display_keys(uint32_t output) {
    display_array<display_mode> list;
    // Without a windowed mode for this output nothing is changed, neither the document nor
    // applied.
    if (get_display_info().get_windowed_modes(0, output, &list) != 0 || list.count == 0) return;
    const display_mode& m = list[list.count - 1];
    // Starts from fresh built-in defaults, not from default_table, so detected values do not
    // enter; keys not set below, such as the window position, return to the built-in ones.
    settings_record r = default_settings_record();
    r[kAdapterId] = int32_t(m.adapter);
    r[kOutputId] = int32_t(m.output);
    r[kResolutionX] = r[kWindowWidth] = int32_t(m.width);
    r[kResolutionY] = r[kWindowHeight] = int32_t(m.height);
    r[kRefreshRateNum] = int32_t(m.refresh_numerator);
    r[kRefreshRateDenom] = int32_t(m.refresh_denominator);
    r[kWindowMode] = int32_t(m.kind);
    for (uint32_t k = kOutputId; k <= kWindowHeight; ++k) write_key(k, false, &r);
    save_version();
    // Reads the written keys back, which brings applied in line with the document.
    for (uint32_t k = 0; k <= kWindowHeight; ++k) read_key(k);
}

// ---- quality presets and detection

bool load_preset_file(const char* file, settings_record* r) {
    // A missing preset file is not created: the function returns false and the record stays
    // untouched.
    vqd::ini_document* doc = vqd::ini_document_create(file, 0, settings_allocator());
    if (doc == nullptr) return false;
    // Only the preset keys and the level are replaced, so display keys already in the record
    // survive. A render scale written as 66.7 is read as 66.
    for (uint32_t k : kPresetKeys) {
        const char* name = kSettingsKeyNames[k];
        (*r)[k] = k == kRenderScale
                      ? truncate_to_int(vqd::ini_get_float(doc, kGraphicSettingsSection, name, float(default_table[k])))
                      : vqd::ini_get_int(doc, kGraphicSettingsSection, name, default_table[k]);
    }
    (*r)[kGraphicsQualityLevel] = vqd::ini_get_int(doc, kGraphicSettingsSection, "graphics_quality_level",
                                                   default_table[kGraphicsQualityLevel]);
    // Clearing the change mark keeps the release from writing the preset file back.
    doc->flags &= ~vqd::kIniChanged;
    vqd::ini_document_release(doc);
    return true;
}

void load_preset(system_profile* profile, int32_t level) {
    // Levels 0 to 3 come from a file and level 4 copies the applied settings; any other level
    // leaves the record as it was. A file that cannot be opened also leaves it unchanged, without
    // a report.
    if (level >= 0 && level <= 3)
        load_preset_file(kPresetFiles[level], &profile->record);
    else if (level == 4)
        get_graphics_settings()->copy_applied(&profile->record);
}

void graphics_settings::apply_preset_record(const settings_record& r, int32_t level, bool to_pending) {
    if (to_pending) {
        // The pending record takes the values the applied path would store, without publishing any.
        for (uint32_t k : kPresetKeys) {
            int32_t v = r[k];
            if (k == kRenderScale) v = clamp_render_scale(v);
            if (k == kCasType) v = v != 0 && cas_available != 0;
            if (k == kCasSharpeningLevel) v = clamp_cas_level(v);
            store(k, v, true);
        }
        return;
    }
    // The setters store and publish in one step. The level recorded at the end is the argument,
    // not the one named inside the preset file.
    set_render_scale(r[kRenderScale], false);
    set_texture_filtering(r[kTextureFiltering], false);
    set_texture_quality(r[kTextureQuality], false);
    set_geometry_quality(r[kGeometryQuality], false);
    set_shadow_quality(r[kShadowQuality], false);
    set_anti_aliasing_type(r[kAntiAliasingType], false);
    set_npc_density(r[kNpcDensity], false);
    set_cas_type(r[kCasType], false);
    set_cas_sharpening_level(r[kCasSharpeningLevel], false);
    set_ssao_quality(r[kSsaoQuality], false);
    set_graphics_quality_level(level, false);
}

void graphics_settings::apply_quality_preset(int32_t level, bool to_pending) {
    // Level 4 has no preset to apply: only the level is recorded, and with to_pending nothing
    // changes at all.
    level = clamp_to(level, 0, 4);
    system_profile profile;
    load_preset(&profile, level);
    if (level < 4)
        apply_preset_record(profile.record, level, to_pending);
    else if (!to_pending)
        set_graphics_quality_level(4, false);
}

void graphics_settings::apply_suggested_quality() {
    const int32_t level = suggest_quality_level();
    // The preset's values wait in pending for a commit, whereas the level itself goes straight
    // into applied.
    apply_quality_preset(level, true);
    set_graphics_quality_level(level, false);
}

void probe_adapter(system_profile* p) {
    plat::gpu::adapter_desc d;
    if (get_display_info().get_adapter_description(0, &d) == 0) {
        // Bytes to megabytes: 8589934592 becomes 8192. If the description cannot be read, the
        // profile's fields stay as they were.
        p->video_memory_mb = d.dedicated_video_memory >> 20;
        p->vendor_id = d.vendor_id;
        p->device_id = d.device_id;
        p->subsystem_id = d.sub_sys_id;
        p->revision = d.revision;
    }
}

void probe_system(system_profile* p) {
    probe_adapter(p);
    // The standard library may report 0 when the count is unknown, hence the minimum of 1.
    p->processor_count = std::max(1u, std::thread::hardware_concurrency());
#if defined(__x86_64__)
    p->is_x64 = 1;
#elif defined(__i386__)
    p->is_x86 = 1;
#endif
    display_info& info = get_display_info();
    // Only the first output of the first adapter is considered; without one the record keeps its
    // display values.
    if (info.adapters.count == 0 || info.adapters[0].outputs.count == 0) return;
    const display_output& o = info.adapters[0].outputs[0];
    settings_record& r = p->record;
    if (info.remote_desktop != 0) {
        // A remote session takes the size of the desktop and mode 2 instead of a mode from the
        // fullscreen list.
        r[kResolutionX] = o.right - o.left;
        r[kResolutionY] = o.bottom - o.top;
        if (o.borderless.count != 0) {
            r[kRefreshRateNum] = int32_t(o.borderless[0].refresh_numerator);
            r[kRefreshRateDenom] = int32_t(o.borderless[0].refresh_denominator);
        }
        r[kWindowMode] = 2;
    } else if (o.fullscreen.count != 0) {
        // The last entry of the fullscreen list becomes the default, with mode 0.
        const display_mode& m = o.fullscreen[o.fullscreen.count - 1];
        r[kResolutionX] = int32_t(m.width);
        r[kResolutionY] = int32_t(m.height);
        r[kRefreshRateNum] = int32_t(m.refresh_numerator);
        r[kRefreshRateDenom] = int32_t(m.refresh_denominator);
        r[kWindowMode] = 0;
    }
}

int32_t suggest_quality_level(const system_profile& p) {
    const uint64_t m = p.video_memory_mb;
    // The order of the tests matters. Up to 1024 MB or fewer than 3 processors give 0, even with
    // 8192 MB; up to 2048 MB gives 1, however many processors there are. Above that, 4096 MB gives
    // 3 with 8 processors and 2 with 4.
    if (m <= 1024) return 0;
    if (p.processor_count < 3) return 0;
    if (m <= 2048) return 1;
    if (m > 6144 || p.processor_count > 7) return 3;
    return 2;
}

int32_t suggest_quality_level() {
    system_profile p;
    // The machine is probed afresh on each call; no result is kept.
    probe_system(&p);
    return suggest_quality_level(p);
}

void graphics_settings::detect_default_settings() {
    system_profile p;
    probe_system(&p);
    // Runs after the probe, which filled the display keys, and before default_table is replaced,
    // because keys missing from the preset file fall back on that table.
    load_preset(&p, suggest_quality_level(p));
    applied = p.record;
    default_table = p.record;
    for (uint32_t k = kOutputId; k <= kGraphicsQualityLevel; ++k) write(k, applied[k]);
    for (uint32_t k = kCasType; k <= kSsaoQuality; ++k) write(k, applied[k]);
    save_version();
    // Reads back what was just written, so applied passes through the same limits as on a normal
    // load. Nothing is published here.
    read_all();
}

}  // namespace Brix
