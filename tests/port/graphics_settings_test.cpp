#include "port/graphics_settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/base/ini_document.h"
#include "platform/gpu/control.h"
#include "platform/os/known_folder.h"
#include "port/display_info_request.h"
#include "port/utf8_file.h"
#include "src/scene/scene_frame.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace Brix;
namespace gpu = plat::gpu;

gpu::output_profile output(int32_t left, int32_t width, int32_t height, const char16_t* name) {
    gpu::output_profile o;
    o.device_name = name;
    o.desktop = {left, 0, left + width, height};
    o.modes = gpu::usual_modes(1920, 1080);
    return o;
}

// Settings on a display profile, with the roaming folder and the working folder in a temporary folder.
class GraphicsSettings : public ::testing::Test {
protected:
    void SetUp() override {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        old_cwd_ = cwd;
        ASSERT_EQ(chdir(dir_.path().c_str()), 0);
        plat::os::set_known_folder_root(dir_.path());
        use_outputs({output(0, 1920, 1080, u"\\\\.\\DISPLAY1")});
        fresh();
    }
    void TearDown() override {
        settings().close();
        fresh();
        steam_big_picture_query = nullptr;
        cas_available = 0;
        get_display_info().clear();
        gpu::control().reset();
        plat::os::set_known_folder_root("");
        ASSERT_EQ(chdir(old_cwd_.c_str()), 0);
    }
    static graphics_settings& settings() { return *get_graphics_settings(); }
    static void fresh() {
        graphics_settings& s = settings();
        s.close();
        s.applied = s.pending = s.backup = default_settings_record();
        s.path_built = 0;
        s.folder_kind = 2;
        s.temp_render_scale = 100;
        default_table = default_settings_record();
    }
    void use_outputs(std::vector<gpu::output_profile> outputs, uint64_t video_mb = 4096) {
        gpu::display_profile p;
        p.adapters.resize(1);
        p.adapters[0].video_memory = video_mb << 20;
        p.adapters[0].outputs = std::move(outputs);
        gpu::control().set_profile(p);
        get_display_info().clear();
        ASSERT_EQ(get_display_info().enumerate(nullptr), 0u);
    }
    std::string settings_file() const { return dir_.path() + "/config/Orvo/Varnel4/graphics.ini"; }
    void write_settings(const std::string& body) { dir_.write("config/Orvo/Varnel4/graphics.ini", body); }
    // The value of a key in the file as saved, or the default.
    int32_t file_value(const char* section, const char* key, int32_t def = -999) {
        vqd::ini_document* doc = vqd::ini_document_create(settings_file().c_str(), 0, nullptr);
        if (doc == nullptr) return def;
        const int32_t v = vqd::ini_get_int(doc, section, key, def);
        vqd::ini_document_release(doc);
        return v;
    }
    int32_t document_value(const char* key) {
        return vqd::ini_get_int(settings().document, kGraphicSettingsSection, key, -999);
    }

    zelk_test::TempDir dir_;
    std::string old_cwd_;
};

TEST_F(GraphicsSettings, AnOutdatedFileIsRecreatedWithDetectedDefaults) {
    write_settings("[System]\nversion_number=2\n[GraphicSettings]\nrender_scale=77\nfps_mode=0\n");
    settings().init();
    EXPECT_EQ(file_value("System", "version_number"), 1);
    EXPECT_EQ(file_value("GraphicSettings", "fps_mode"), 1);
    EXPECT_EQ(file_value("GraphicSettings", "render_scale"), 100);
    // The probed display: the largest mode of output 0, exclusive full screen.
    EXPECT_EQ(file_value("GraphicSettings", "resolution_x"), 1920);
    EXPECT_EQ(file_value("GraphicSettings", "resolution_y"), 1080);
    EXPECT_EQ(file_value("GraphicSettings", "window_mode"), 0);
    for (uint32_t k = 1; k < kSettingsKeyCount; ++k) {
        const bool written = (k >= 1 && k <= 20) || (k >= 27 && k <= 30);
        EXPECT_EQ(file_value("GraphicSettings", kSettingsKeyNames[k]) != -999, written) << kSettingsKeyNames[k];
    }
    EXPECT_FALSE(file_exists_utf8((settings_file() + ".bak").c_str()));
    EXPECT_EQ(default_table[kResolutionX], 1920);
}

TEST_F(GraphicsSettings, AnUnreadableFileIsKeptBesideTheNewOne) {
    const std::string junk = "\x01\x02 not settings at all \xFF\n";
    write_settings(junk);
    settings().init();
    EXPECT_EQ(file_value("System", "version_number"), 1);
    EXPECT_EQ(dir_.read("config/Orvo/Varnel4/graphics.ini.bak"), junk);
}

TEST_F(GraphicsSettings, AMissingFileIsCreatedAndACurrentOneIsRead) {
    settings().init();
    EXPECT_EQ(file_value("System", "version_number"), 1);
    fresh();
    write_settings("[System]\nversion_number=1\n[GraphicSettings]\nfps_mode=2\nrender_scale=-5\n"
                   "cas_type=9\ncas_sharpening_level=-1\nui_scale_x=3\n"
                   "graphics_quality_level=4\nwindow_mode=1\n");
    settings().init();
    EXPECT_EQ(settings().get_fps_mode(false), 2);
    EXPECT_EQ(settings().get_render_scale(false), 50);  // init clamps by value
    EXPECT_EQ(settings().get_cas_type(false), 2);
    EXPECT_EQ(settings().get_cas_sharpening_level(false), 100);
    float sx = 0, sy = 0;
    settings().get_ui_scale(&sx, &sy, false);
    EXPECT_EQ(sx, 1.0f);  // never read from the file
    // Start-up reads the file's -5 again and sets it as an unsigned value.
    EXPECT_EQ(settings().load_startup(), 0);
    EXPECT_EQ(settings().get_render_scale(false), 400);
    EXPECT_EQ(settings().get_temp_render_scale(), 400);
}

// The settings object's folder kind picks the known folder the file lives below; a kind the table does not
// hold gives no file at all.
TEST_F(GraphicsSettings, TheFolderKindChoosesTheKnownFolder) {
    const struct {
        uint32_t kind;
        const char* root;
    } cases[] = {{2, "config"}, {1, "config"}, {4, "config"}, {0, "data"}, {5, "data"}};
    for (const auto& c : cases) {
        fresh();
        settings().folder_kind = c.kind;
        settings().init();
        const std::string expected = dir_.path() + "/" + c.root + "/Orvo/Varnel4/graphics.ini";
        EXPECT_EQ(std::string(settings().path), expected) << c.kind;
        EXPECT_TRUE(file_exists_utf8(expected.c_str())) << c.kind;
    }
    fresh();
    settings().folder_kind = 6;
    settings().init();
    EXPECT_EQ(settings().path[0], '\0');
}

TEST_F(GraphicsSettings, SetValueClampsAndWritesAtOnce) {
    settings().init();
    struct Case {
        uint32_t key;
        int32_t value;
        int32_t stored;
    };
    const Case cases[] = {
        {kRenderScale, -5, 400}, {kRenderScale, 0, 50},   {kRenderScale, 50, 50},  {kRenderScale, 401, 400},
        {kRenderScale, 120, 120}, {kCasSharpeningLevel, -1, 100}, {kCasSharpeningLevel, 60, 60},
        {kTextureFiltering, 9, 4}, {kTextureQuality, -3, 0},   {kFpsMode, 5, 2},        {kSsaoQuality, 3, 1},
        {kVSync, 2, 0},          {kVSync, 1, 1},          {kCasType, 1, 0},        {kWindowWidth, 640, 640},
    };
    for (const Case& c : cases) {
        settings().set_value(c.key, c.value);
        EXPECT_EQ(settings().applied[c.key], c.stored) << kSettingsKeyNames[c.key] << " " << c.value;
        EXPECT_EQ(document_value(kSettingsKeyNames[c.key]), c.stored) << kSettingsKeyNames[c.key];
    }
    settings().set_value(kTargetAspectX, 4);
    EXPECT_EQ(settings().applied[kTargetAspectX], 16);
}

TEST_F(GraphicsSettings, EachSetterWritesItsKeyAndTheSaveReachesTheDisk) {
    settings().init();
    settings().set_fps_mode(0, false);
    EXPECT_EQ(document_value("fps_mode"), 0);
    EXPECT_NE(file_value("GraphicSettings", "fps_mode"), 0);  // not saved yet
    settings().save_version();
    EXPECT_EQ(file_value("GraphicSettings", "fps_mode"), 0);

    settings().set_texture_quality(1, true);
    EXPECT_EQ(settings().pending[kTextureQuality], 1);
    EXPECT_EQ(document_value("texture_quality"), 1);
    settings().set_texture_quality(0, false);
    EXPECT_EQ(texture_lod_bias, 2.0f);
    settings().set_texture_filtering(3, false);
    EXPECT_EQ(max_anisotropy, 8);
    settings().set_shadow_quality(0, false);
    EXPECT_EQ(ShadowMapWidth, 1024);
    EXPECT_EQ(ShadowMapHeight, 1024);
    EXPECT_EQ(shadow_lod_scale, 0.5f);
}

TEST_F(GraphicsSettings, WindowModeTwoChoosesBorderlessFullScreen) {
    settings().init();
    settings().set_window_mode(2, false);
    EXPECT_EQ(settings().get_fullscreen_mode(), 1);
    EXPECT_EQ(document_value("fullscreen_mode"), 1);
    settings().set_window_mode(1, false);
    EXPECT_EQ(settings().get_fullscreen_mode(), 1);
    settings().set_window_mode(0, false);
    EXPECT_EQ(settings().get_fullscreen_mode(), 0);
}

TEST_F(GraphicsSettings, UiOffsetIsStoredAsFloatsButWrittenWhole) {
    settings().init();
    settings().set_ui_offset(12.7f, 3.2f, false);
    float x = 0, y = 0;
    settings().get_ui_offset(&x, &y, false);
    EXPECT_FLOAT_EQ(x, 12.7f);
    EXPECT_FLOAT_EQ(y, 3.2f);
    EXPECT_EQ(document_value("ui_offset_x"), 12);
    EXPECT_EQ(document_value("ui_offset_y"), 3);
    settings().close();
    fresh();
    settings().init();
    settings().get_ui_offset(&x, &y, false);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
}

TEST_F(GraphicsSettings, StartUpFitsTheWindowToTheDesktop) {
    struct Case {
        int32_t desktop_width;
        int32_t window_width;
        int32_t want;
    };
    for (const Case c : {Case{1920, 640, 800}, Case{700, 640, 700}, Case{1920, 5000, 1920}}) {
        use_outputs({output(0, c.desktop_width, 1080, u"\\\\.\\DISPLAY1")});
        fresh();
        write_settings("[System]\nversion_number=1\n[GraphicSettings]\nwindow_mode=1\nwindow_width=" +
                       std::to_string(c.window_width) + "\nwindow_height=500\nwindow_left=-4\n");
        settings().init();
        EXPECT_EQ(settings().load_startup(), 0);
        EXPECT_EQ(settings().get_window_width(false), c.want) << c.desktop_width;
        EXPECT_EQ(settings().get_window_height(false), 600);
        EXPECT_EQ(settings().get_window_left(false), 0);
        EXPECT_EQ(file_value("GraphicSettings", "window_width"), c.want);
        settings().close();
    }
}

TEST_F(GraphicsSettings, StartUpLimitsWindowModeAndOutput) {
    use_outputs({output(0, 1920, 1080, u"\\\\.\\DISPLAY1"), output(1920, 1920, 1080, u"\\\\.\\DISPLAY2")});
    write_settings("[System]\nversion_number=1\n[GraphicSettings]\nwindow_mode=7\noutput_id=5\n");
    settings().init();
    EXPECT_EQ(settings().load_startup(), 0);
    EXPECT_EQ(settings().get_window_mode(false), 2);
    EXPECT_EQ(settings().get_output_id(false), 1);
    EXPECT_EQ(settings().get_fullscreen_mode(), 1);
    EXPECT_EQ(get_display_info().selected_output, 1u);
}

TEST_F(GraphicsSettings, BigPictureStartsInExclusiveFullScreen) {
    steam_big_picture_query = [] { return true; };
    write_settings("[System]\nversion_number=1\n[GraphicSettings]\nwindow_mode=1\nfullscreen_mode=1\n"
                   "resolution_x=1280\nresolution_y=720\nrefresh_rate_num=60\nrefresh_rate_denom=1\n");
    settings().init();
    EXPECT_EQ(settings().load_startup(), 0);
    EXPECT_EQ(settings().get_window_mode(false), 0);
    EXPECT_EQ(file_value("GraphicSettings", "window_mode"), 0);
    EXPECT_EQ(file_value("GraphicSettings", "fullscreen_mode"), 0);
    int32_t x = 0, y = 0;
    settings().get_resolution(&x, &y, false);
    EXPECT_EQ(x, 1280);
    EXPECT_EQ(y, 720);
}

TEST_F(GraphicsSettings, WithoutAFileStartUpChangesNothing) {
    EXPECT_EQ(settings().load_startup(), 1);
    EXPECT_EQ(get_display_info().mode_update_flag, 0u);
}

TEST_F(GraphicsSettings, TheStoredQualityLevelAppliesItsPreset) {
    dir_.write("data/profile_high.cfg", "[GraphicSettings]\ntexture_quality=2\nrender_scale=87.9\nshadow_quality=1\n");
    for (int32_t level : {2, 4}) {
        fresh();
        write_settings("[System]\nversion_number=1\n[GraphicSettings]\ngraphics_quality_level=" +
                       std::to_string(level) + "\ntexture_quality=0\nwindow_mode=1\n");
        settings().init();
        ASSERT_EQ(settings().load_startup(), 0);
        EXPECT_EQ(settings().get_texture_quality(false), level == 2 ? 2 : 0) << level;
        EXPECT_EQ(settings().get_graphics_quality_level(false), level);
        if (level == 2) {
            EXPECT_EQ(settings().get_render_scale(false), 87);
            EXPECT_EQ(settings().get_shadow_quality(false), 1);
        }
        settings().close();
    }
}

TEST_F(GraphicsSettings, PresetToPendingLeavesTheAppliedRecord) {
    dir_.write("data/profile_low.cfg", "[GraphicSettings]\ntexture_quality=0\ngeometry_quality=0\n");
    settings().init();
    const settings_record before = settings().applied;
    settings().apply_quality_preset(0, true);
    EXPECT_EQ(settings().pending[kTextureQuality], 0);
    EXPECT_EQ(settings().pending[kGeometryQuality], 0);
    for (uint32_t k = 0; k < kSettingsKeyCount; ++k) EXPECT_EQ(settings().applied[k], before[k]) << k;
}

TEST(SuggestQualityLevel, FollowsVideoMemoryAndProcessors) {
    struct Case {
        uint64_t memory_mb;
        uint32_t processors;
        int32_t level;
    };
    constexpr Case kCases[] = {
        {1024, 16, 0}, {4096, 2, 0}, {2048, 4, 1}, {8192, 4, 3}, {4096, 8, 3}, {4096, 4, 2}, {6144, 7, 2},
    };
    for (const Case& c : kCases) {
        system_profile p;
        p.video_memory_mb = c.memory_mb;
        p.processor_count = c.processors;
        EXPECT_EQ(suggest_quality_level(p), c.level) << c.memory_mb << " MB, " << c.processors;
    }
}

TEST_F(GraphicsSettings, OptionsPageCommitsAndRestores) {
    settings().init();
    settings().pending_from_applied();
    settings().take_backup();
    settings().set_geometry_quality(0, true);
    settings().set_window_mode(2, true);
    EXPECT_FALSE(settings().changed_since_backup());
    settings().commit_pending();
    EXPECT_TRUE(settings().changed_since_backup());
    EXPECT_TRUE(settings().display_changed_since_backup());
    EXPECT_EQ(geometry_lod_scale, 0.5f);
    EXPECT_EQ(settings().get_fullscreen_mode(), 1);
    EXPECT_EQ(display_mode_requests().count, 1u);
    clear_display_mode_requests();
    settings().restore_all();
    EXPECT_FALSE(settings().changed_since_backup());
    const float scales[4] = {0.5f, 1.0f, 4.0f, 8.0f};
    EXPECT_EQ(settings().applied[kGeometryQuality], settings().backup[kGeometryQuality]);
    EXPECT_EQ(geometry_lod_scale, scales[settings().backup[kGeometryQuality]]);
}

}  // namespace
