// The graphics settings: every display and quality setting of the game in one process-wide object, kept in
// "graphics.ini" key by key, published to the renderer's process-wide values, and edited by the options page
// through a pending copy that is committed or restored from a backup.
#pragma once

#include <cstdint>

#include "engine/gs/display_manager.h"
#include "engine/gs/frame_pacing.h"

#include "engine/base/ini_document.h"

namespace Brix {

constexpr uint32_t kSettingsKeyCount = 32;

enum settings_key : uint32_t {
    kAdapterId = 0, kOutputId, kResolutionX, kResolutionY, kWindowMode, kRefreshRateNum, kRefreshRateDenom,
    kWindowLeft, kWindowTop, kWindowWidth, kWindowHeight, kVSync, kRenderScale, kTextureFiltering,
    kTextureQuality, kGeometryQuality, kShadowQuality, kAntiAliasingType, kFpsMode, kTattoosEnabled,
    kGraphicsQualityLevel, kTargetAspectX, kTargetAspectY, kUiOffsetX, kUiOffsetY, kUiScaleX, kUiScaleY,
    kCasType, kCasSharpeningLevel, kNpcDensity, kSsaoQuality, kFullscreenMode,
};

// The key names in slot order, then "invalid".
inline constexpr const char* const kSettingsKeyNames[kSettingsKeyCount + 1] = {
    "adapter_id", "output_id", "resolution_x", "resolution_y", "window_mode", "refresh_rate_num",
    "refresh_rate_denom", "window_left", "window_top", "window_width", "window_height", "v_sync", "render_scale",
    "texture_filtering", "texture_quality", "geometry_quality", "shadow_quality", "anti_aliasing_type", "fps_mode",
    "tattoos_enabled", "graphics_quality_level", "target_aspect_x", "target_aspect_y", "ui_offset_x",
    "ui_offset_y", "ui_scale_x", "ui_scale_y", "cas_type", "cas_sharpening_level", "npc_density", "ssao_quality",
    "fullscreen_mode", "invalid",
};
constexpr const char* kGraphicSettingsSection = "GraphicSettings";
constexpr const char* kSystemSection = "System";
constexpr const char* kVersionNumberKey = "version_number";
constexpr const char* kGraphicsSettingsFile = "graphics.ini";
constexpr const char* kPresetFiles[4] = {"data/profile_low.cfg", "data/profile_medium.cfg",
                                         "data/profile_high.cfg", "data/profile_ultra.cfg"};

// 32 slots by key index; slots 23 to 26 hold floats.
struct settings_record {
    int32_t slots[kSettingsKeyCount];
    float get_float(uint32_t key) const;
    void set_float(uint32_t key, float value);
    int32_t& operator[](uint32_t key) { return slots[key]; }
    int32_t operator[](uint32_t key) const { return slots[key]; }
};

// The built-in defaults of every key (slots 25 and 26 hold the float 1.0).
inline settings_record default_settings_record() {
    return settings_record{{0, 0, 800, 600, 1, 0, 0, 0, 0, 800, 600, 1, 100, 4, 2, 3, 3, 1, 1, 1, 2, 16, 9, 0, 0,
                            0x3F800000, 0x3F800000, 0, 50, 1, 0, 0}};
}

// A settings record and the facts probed about the machine.
struct system_profile {
    settings_record record = default_settings_record();
    uint32_t processor_count = 1;
    uint8_t is_x86 = 0;
    uint8_t is_x64 = 0;
    uint64_t video_memory_mb = 0;
    uint32_t vendor_id = 0, device_id = 0, subsystem_id = 0, revision = 0;
};

// Values the setters publish for the renderer, the mesh layer and the entity geometry.
extern float texture_lod_bias;
extern int32_t max_anisotropy;
extern float geometry_lod_scale;
extern float entity_geometry_lod_scale;
extern float geometry_detail_scale;
extern float shadow_lod_scale;
extern uint8_t anti_aliasing_off;
// Whether the render backend's sharpening and ambient-occlusion sets exist; the backend's post-processing
// defines and sets them (engine/gs/post_process.h declares them too).
extern uint8_t cas_available;
extern uint8_t AmbientOcclusionAvailable;
// Set by the screen effects: whether the current screen effect wants ambient occlusion.
extern uint8_t SceneAmbientOcclusionSwitch;
// The process-wide default table.
extern settings_record default_table;

// Installed by the shell for the popups: whether the store reports the big-picture mode; null while there is
// no store to ask. The start-up read asks steam_utils_context itself.
extern bool (*steam_big_picture_query)();

// A settings file: its location, its open document and the typed access to it. What the file holds,
// how it is read and how a new one is filled is the derived object's.
class base_settings {
public:
    uint32_t folder_kind = 2;  // the roaming application-data folder
    vqd::ini_document* document = nullptr;
    uint8_t path_built = 0;
    char path[260] = {};

    base_settings() = default;
    virtual ~base_settings() = default;
    base_settings(const base_settings&) = delete;
    base_settings& operator=(const base_settings&) = delete;

    virtual const char* file_name() const = 0;
    // Reads every key from the document.
    virtual void read_all() = 0;
    // Fills and writes the defaults of a new file.
    virtual void create_defaults() = 0;
    // The "version_number" a current file holds.
    virtual int32_t version() const = 0;

    void build_path();
    // Opens the document, or replaces a missing or outdated file by one with the defaults.
    void load();
    // Writes "version_number" and saves the document; nothing without one.
    void save_version();
    // As save_version, then releases the document.
    void close();
    int32_t get_int(const char* section, const char* key, int32_t default_value) const;
    float get_float(const char* section, const char* key, float default_value) const;
    size_t get_string(const char* section, const char* key, char* buffer, size_t size, const char* def) const;
    void set_int(const char* section, const char* key, int32_t value, bool save) {
        if (document != nullptr) vqd::ini_set_int(document, section, key, value, save);
    }
    void set_float(const char* section, const char* key, float value, bool save);
    void set_string(const char* section, const char* key, const char* text, bool save);
};

// What the options menu asks of a settings object, in slot order. Only set_value does anything here; the
// other slots are kept so that the order stays the one the menu was built against.
class i_settings_menu_controller {
public:
    virtual void menu_slot_1() {}
    virtual void menu_slot_2() {}
    // Stores one key with its clamps and writes it.
    virtual void set_value(uint32_t key, int32_t value) = 0;
    virtual void menu_slot_4() {}
    virtual void menu_slot_5() {}
    virtual void menu_slot_6() {}
    virtual void menu_slot_7() {}
    virtual void menu_slot_8() {}
    virtual void menu_slot_9() {}
    virtual int32_t menu_slot_10() { return 0; }
    virtual int32_t menu_slot_11() { return 0; }
    virtual int32_t menu_slot_12() { return 0; }
    virtual int32_t menu_slot_13() { return 0; }

protected:
    ~i_settings_menu_controller() = default;
};

class graphics_settings : public base_settings, public i_settings_menu_controller {
public:
    graphics_settings() : applied(default_settings_record()), pending(applied), backup(applied), spare{} {
        vqd::g_gs_applied_settings = applied.slots;
    }
    ~graphics_settings() override {
        if (vqd::g_gs_applied_settings == applied.slots) vqd::g_gs_applied_settings = nullptr;
    }
    graphics_settings(const graphics_settings&) = delete;
    graphics_settings& operator=(const graphics_settings&) = delete;

    // The object of an existing caller that knows it by this name.
    static graphics_settings& instance();

    const char* file_name() const override { return kGraphicsSettingsFile; }
    void read_all() override;
    void create_defaults() override { detect_default_settings(); }
    int32_t version() const override { return 1; }

    void init();
    int32_t load_startup();
    void read_key(uint32_t key);
    // Stores one key into the applied record with its clamps and writes it.
    void set_value(uint32_t key, int32_t value) override;

    void commit_pending();
    void commit_pending_quality();
    void pending_from_applied() { pending = applied; }
    void pending_from_backup() { pending = backup; }
    void take_backup();
    void restore_key(uint32_t key);
    void restore_all();
    bool changed_since_backup() const;
    bool display_changed_since_backup() const;
    bool resolution_changed_since_backup() const;
    void write_key(uint32_t key, bool save, const settings_record* record);
    void write_keys();
    void write_display_keys();
    int32_t apply(bool defer);
    int32_t apply_display_mode();
    void capture_current_mode();
    void reset_display_defaults();
    void capture_window_rect();
    void reset_display_keys(uint32_t output);
    void apply_quality_preset(int32_t level, bool to_pending);
    void apply_suggested_quality();
    void detect_default_settings();
    void copy_applied(settings_record* out) const { *out = applied; }
    void on_fullscreen_toggle(int32_t) {}

    // Getters: pending false reads the applied record, true the pending one.
    int32_t get_adapter_id(bool) const { return 0; }
    int32_t get_output_id(bool p) const { return rec(p)[kOutputId]; }
    int32_t get_window_mode(bool p) const { return rec(p)[kWindowMode]; }
    int32_t get_window_left(bool p) const { return rec(p)[kWindowLeft]; }
    int32_t get_window_top(bool p) const { return rec(p)[kWindowTop]; }
    int32_t get_window_width(bool p) const { return rec(p)[kWindowWidth]; }
    int32_t get_window_height(bool p) const { return rec(p)[kWindowHeight]; }
    int32_t get_refresh_rate_num(bool p) const { return rec(p)[kRefreshRateNum]; }
    int32_t get_refresh_rate_denom(bool p) const { return rec(p)[kRefreshRateDenom]; }
    int32_t get_render_scale(bool p) const { return rec(p)[kRenderScale]; }
    int32_t get_texture_filtering(bool p) const { return rec(p)[kTextureFiltering]; }
    int32_t get_texture_quality(bool p) const { return rec(p)[kTextureQuality]; }
    int32_t get_geometry_quality(bool p) const { return rec(p)[kGeometryQuality]; }
    int32_t get_shadow_quality(bool p) const { return rec(p)[kShadowQuality]; }
    int32_t get_anti_aliasing_type(bool p) const { return rec(p)[kAntiAliasingType]; }
    int32_t get_fps_mode(bool p) const { return rec(p)[kFpsMode]; }
    int32_t get_graphics_quality_level(bool p) const { return rec(p)[kGraphicsQualityLevel]; }
    int32_t get_cas_type(bool p) const { return rec(p)[kCasType]; }
    int32_t get_cas_sharpening_level(bool p) const { return rec(p)[kCasSharpeningLevel]; }
    int32_t get_ssao_quality(bool p) const { return rec(p)[kSsaoQuality]; }
    int32_t get_npc_density(bool) const { return 0; }
    int32_t get_fullscreen_mode() const { return applied[kFullscreenMode]; }
    bool is_v_sync_on(bool p) const { return rec(p)[kVSync] == 1; }
    bool is_tattoos_enabled(bool p) const { return rec(p)[kTattoosEnabled] == 1; }
    void get_resolution(int32_t* x, int32_t* y, bool p) const;
    void get_ui_offset(float* x, float* y, bool p) const;
    void get_ui_scale(float* x, float* y, bool p) const;
    float get_refresh_rate(bool p) const;
    float get_output_aspect(bool p) const;
    float get_cas_sharpness(bool p) const { return float(rec(p)[kCasSharpeningLevel]) / 100.0f; }
    float get_render_scale_factor(bool temporary) const;
    int32_t get_temp_render_scale() const { return temp_render_scale; }
    // The scene and the post-processing passes both draw at the temporary scale: a change reaches both.
    void set_temp_render_scale(int32_t value);
    float get_temp_render_scale_factor() const { return float(temp_render_scale) / 100.0f; }
    bool is_ssao_active() const;
    int32_t get_spare_value(uint32_t key) const { return key < kSettingsKeyCount ? spare[key] : 0; }
    void set_spare_value(uint32_t key, int32_t value) {
        if (key < kSettingsKeyCount) spare[key] = value;
    }
    void set_spare_byte(uint32_t key, uint8_t value) {
        if (key < kSettingsKeyCount) spare[key] = value;
    }

    // Setters: (value, pending) store into the pending record or, with the side effects, the applied
    // one; every setter writes its key at once.
    void set_output_id(int32_t v, bool p) { store(kOutputId, v, p); }
    void set_refresh_rate_num(int32_t v, bool p) { store(kRefreshRateNum, v, p); }
    void set_refresh_rate_denom(int32_t v, bool p) { store(kRefreshRateDenom, v, p); }
    void set_window_left(int32_t v, bool p) { store(kWindowLeft, v, p); }
    void set_window_top(int32_t v, bool p) { store(kWindowTop, v, p); }
    void set_window_width(int32_t v, bool p) { store(kWindowWidth, v, p); }
    void set_window_height(int32_t v, bool p) { store(kWindowHeight, v, p); }
    void set_fps_mode(int32_t v, bool p) { store(kFpsMode, v, p); }
    void set_graphics_quality_level(int32_t v, bool p) { store(kGraphicsQualityLevel, v, p); }
    void set_npc_density(int32_t v, bool p) { store(kNpcDensity, v, p); }
    void set_ssao_quality(int32_t v, bool p) { store(kSsaoQuality, v, p); }
    void set_window_mode(int32_t v, bool p);
    void set_fullscreen_mode(int32_t v);
    void set_v_sync(int32_t v, bool p) { store(kVSync, (v & 0xFF) != 0, p); }
    // The file gets the stored 0 or 1, not the low byte: start-up reads the key back as on only when it
    // is 1, so a written 2 would come back off.
    void set_tattoos_enabled(int32_t v, bool p) { store(kTattoosEnabled, (v & 0xFF) != 0, p); }
    void set_render_scale(int32_t v, bool p) { store(kRenderScale, clamp_render_scale(v), p); }
    void set_texture_filtering(int32_t v, bool p);
    void set_texture_quality(int32_t v, bool p);
    void set_geometry_quality(int32_t v, bool p);
    void set_shadow_quality(int32_t v, bool p);
    void set_anti_aliasing_type(int32_t v, bool p);
    void set_cas_type(int32_t v, bool p) { store(kCasType, v != 0 && cas_available != 0, p); }
    void set_cas_sharpening_level(int32_t v, bool p) { store(kCasSharpeningLevel, clamp_cas_level(v), p); }
    void set_resolution(int32_t x, int32_t y, bool p);
    void set_target_aspect(int32_t x, int32_t y, bool p);
    void set_ui_offset(float x, float y, bool p);
    void set_ui_scale(float x, float y, bool p);

    // The 2-D layout mapping onto the display's aspect (letterbox.cpp).
    void adjust_point_for_aspect(float* x, float* y) const;
    float scale_ui_width(float width, bool p) const;
    float scale_ui_height(float height, bool p) const;

    // 50..400 and at most 100, compared unsigned so that negative values take the upper bound.
    static int32_t clamp_render_scale(int32_t v);
    static int32_t clamp_cas_level(int32_t v) { return uint32_t(v) > 100 ? 100 : v; }

    settings_record applied;
    settings_record pending;
    settings_record backup;
    int32_t temp_render_scale = 100;
    display_mode backup_display_mode = {};
    int32_t spare[kSettingsKeyCount];

private:
    const settings_record& rec(bool pending_record) const { return pending_record ? pending : applied; }
    void store(uint32_t key, int32_t value, bool pending_record) {
        (pending_record ? pending : applied)[key] = value;
        write(key, value);
    }
    void write(uint32_t key, int32_t value) { set_int(kGraphicSettingsSection, kSettingsKeyNames[key], value, false); }
    void apply_preset_record(const settings_record& preset, int32_t level, bool to_pending);
};

// The single settings object, made on first use.
inline graphics_settings* get_graphics_settings() {
    static graphics_settings settings;
    return &settings;
}
inline graphics_settings& graphics_settings::instance() { return *get_graphics_settings(); }

// The preset of a quality level (0-3 from its file, 4 the applied record) into the profile's record.
void load_preset(system_profile* profile, int32_t level);
// Reads a preset file's keys over the record; false when the file cannot be opened.
bool load_preset_file(const char* path, settings_record* record);
void probe_adapter(system_profile* profile);
void probe_system(system_profile* profile);
// The quality level for the probed machine.
int32_t suggest_quality_level(const system_profile& profile);
int32_t suggest_quality_level();

// Publishes the process-wide values of one quality key.
void publish_texture_filtering(int32_t value);
void publish_texture_quality(int32_t value);
void publish_geometry_quality(int32_t value);
void publish_shadow_quality(int32_t value);

// W / H of the display size, each at least 800 x 600.
float get_render_aspect();

}  // namespace Brix
