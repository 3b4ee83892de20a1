/*
 * Drives the one graphics settings object through its file, its in-memory records and the globals
 * its setters change, against a simulated display. A test writes a settings file or leaves it out;
 * init() opens or creates the document and fills the applied record, and load_startup() then fits
 * those values to the desktop, the output and the store. Setters change the open document at once,
 * while the disk follows at a save. The object, the default table and the display information
 * outlive a test, so the fixture resets them, and a second start-up is simulated by closing,
 * fresh() and another init().
 */
#include "port/graphics_settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/base/ini_document.h"
#include "platform/gpu/control.h"
#include "platform/os/known_folder.h"
#include "platform/store/store.h"
#include "port/display_info_request.h"
#include "port/utf8_file.h"
#include "src/mesh_human.h"
#include "src/scene/scene_frame.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace Brix;
namespace gpu = plat::gpu;

// The desktop rectangle is given by its edges, so an output at left 1920 that is 1920 wide ends at
// 3840. The mode list does not follow the width: a desktop 700 wide still gets the list made for
// 1920 by 1080.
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
    // The working folder and the known folder root belong to the whole process, so the old working
    // folder is remembered before the change and TearDown() puts both back. The display profile
    // and the records come last, which leaves each test to call init() itself, after it has
    // written its file.
    void SetUp() override {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        old_cwd_ = cwd;
        ASSERT_EQ(chdir(dir_.path().c_str()), 0);
        plat::os::set_known_folder_root(dir_.path());
        use_outputs({output(0, 1920, 1080, u"\\\\.\\DISPLAY1")});
        fresh();
    }
    // The settings are closed first, while the folder of their file is still the current one. The
    // working folder is restored before dir_ is destroyed, which happens only after this method
    // has returned.
    void TearDown() override {
        settings().close();
        fresh();
        plat::store::control().reset();
        cas_available = 0;
        get_display_info().reset();
        gpu::control().reset();
        plat::os::set_known_folder_root("");
        ASSERT_EQ(chdir(old_cwd_.c_str()), 0);
    }
    static graphics_settings& settings() { return *get_graphics_settings(); }
    // Returns the shared object to its state before init(). Clearing path_built makes the next
    // init() build the path again, without which a changed folder_kind would have no effect. As
    // folder_kind goes back to 2 here, a test that wants another kind must set it after this call.
    // The default table is included because init() writes the probed display into it.
    static void fresh() {
        graphics_settings& s = settings();
        s.close();
        s.applied = s.pending = s.backup = default_settings_record();
        s.path_built = 0;
        s.folder_kind = 2;
        s.temp_render_scale = 100;
        default_table = default_settings_record();
    }
    // Replaces the whole profile by a single adapter. The shift by 20 turns megabytes into bytes:
    // 4096 becomes 4294967296, one more than 32 bits can hold, hence the 64-bit parameter.
    void use_outputs(std::vector<gpu::output_profile> outputs, uint64_t video_mb = 4096) {
        gpu::display_profile p;
        p.adapters.resize(1);
        p.adapters[0].video_memory = video_mb << 20;
        p.adapters[0].outputs = std::move(outputs);
        gpu::control().set_profile(p);
        // The display information holds what it enumerated earlier, so it has to be reset and
        // filled again before the new outputs count. An answer of 0 is success.
        get_display_info().reset();
        ASSERT_EQ(get_display_info().enumerate(nullptr), 0u);
    }
    std::string settings_file() const { return dir_.path() + "/config/Orvo/Varnel4/graphics.ini"; }
    void write_settings(const std::string& body) { dir_.write("config/Orvo/Varnel4/graphics.ini", body); }
    // The value of a key in the file as saved, or the default.
    int32_t file_value(const char* section, const char* key, int32_t def = -999) {
        // Opens a second document from the disk, separate from the one the settings hold, so
        // unsaved changes do not show. The default comes back both when no document can be opened
        // and when the key is absent; a result of -999 therefore does not tell the two apart.
        vqd::ini_document* doc = vqd::ini_document_create(settings_file().c_str(), 0, nullptr);
        if (doc == nullptr) return def;
        const int32_t v = vqd::ini_get_int(doc, section, key, def);
        vqd::ini_document_release(doc);
        return v;
    }
    // Looks at the document the settings have open, where a setter's value appears before it is
    // saved. It has a meaning only between init() and close().
    int32_t document_value(const char* key) {
        return vqd::ini_get_int(settings().document, kGraphicSettingsSection, key, -999);
    }

    zelk_test::TempDir dir_;
    std::string old_cwd_;
};

TEST_F(GraphicsSettings, AnOutdatedFileIsRecreatedWithDetectedDefaults) {
    // The version number 2 differs from the current 1, so no value of this file is carried over:
    // render_scale 77 gives way to 100 and fps_mode 0 to 1.
    write_settings("[System]\nversion_number=2\n[GraphicSettings]\nrender_scale=77\nfps_mode=0\n");
    settings().init();
    EXPECT_EQ(file_value("System", "version_number"), 1);
    EXPECT_EQ(file_value("GraphicSettings", "fps_mode"), 1);
    EXPECT_EQ(file_value("GraphicSettings", "render_scale"), 100);
    // The probed display: the largest mode of output 0, exclusive full screen.
    EXPECT_EQ(file_value("GraphicSettings", "resolution_x"), 1920);
    EXPECT_EQ(file_value("GraphicSettings", "resolution_y"), 1080);
    EXPECT_EQ(file_value("GraphicSettings", "window_mode"), 0);
    // A result of -999 means that the key is absent, so the loop checks both directions: keys 1 to
    // 20 and 27 to 30 must be in a new file, and 21 to 26 and those from 31 on must not. A new key
    // needs its place in this condition.
    for (uint32_t k = 1; k < kSettingsKeyCount; ++k) {
        const bool written = (k >= 1 && k <= 20) || (k >= 27 && k <= 30);
        EXPECT_EQ(file_value("GraphicSettings", kSettingsKeyNames[k]) != -999, written) << kSettingsKeyNames[k];
    }
    // A file that could be read but has the wrong version is replaced without a copy; the .bak
    // file is for content that cannot be read as settings.
    EXPECT_FALSE(file_exists_utf8((settings_file() + ".bak").c_str()));
    // The probed resolution goes into the shared default table as well as into the file.
    EXPECT_EQ(default_table[kResolutionX], 1920);
}

TEST_F(GraphicsSettings, AnUnreadableFileIsKeptBesideTheNewOne) {
    const std::string junk = "\x01\x02 not settings at all \xFF\n";
    write_settings(junk);
    settings().init();
    EXPECT_EQ(file_value("System", "version_number"), 1);
    // The copy must match byte for byte. The junk contains 0xFF, which never occurs in valid
    // UTF-8, so a copy that passed through a text conversion would be caught here.
    EXPECT_EQ(dir_.read("config/Orvo/Varnel4/graphics.ini.bak"), junk);
}

TEST_F(GraphicsSettings, AMissingFileIsCreatedAndACurrentOneIsRead) {
    settings().init();
    EXPECT_EQ(file_value("System", "version_number"), 1);
    // Closes the document of the first run before its file is replaced, so the next init() has to
    // read the new text.
    fresh();
    // The values lie outside their limits on purpose. In init(), render_scale -5 goes to the lower
    // limit 50 and cas_type 9 to the upper limit 2, but cas_sharpening_level -1 goes to the upper
    // limit 100, so negative values do not all end on the same side.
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
    // As an unsigned 32-bit value -5 is 4294967291, far above 400. The same line of the file that
    // gave 50 in init() therefore gives 400 here, and the temporary scale follows it.
    EXPECT_EQ(settings().get_render_scale(false), 400);
    EXPECT_EQ(settings().get_temp_render_scale(), 400);
}

// The settings file lives in the game's folder under the known folder that the object's folder kind names:
// kind 2 (the constructor's) the roaming folder, kind 0 the local one.
TEST_F(GraphicsSettings, TheFileLivesUnderTheKnownFolderOfItsKind) {
    EXPECT_EQ(settings().folder_kind, 2u);
    settings().init();
    EXPECT_STREQ(settings().path, settings_file().c_str());
    EXPECT_TRUE(file_exists_utf8(settings_file().c_str()));
    settings().close();
    fresh();
    // Set after fresh(), which would put the kind back to 2, and before init(), which builds the
    // path from it.
    settings().folder_kind = 0;
    settings().init();
    const std::string local = dir_.path() + "/data/Orvo/Varnel4/graphics.ini";
    EXPECT_STREQ(settings().path, local.c_str());
    EXPECT_TRUE(file_exists_utf8(local.c_str()));
    // Without a known folder of that kind there is no file, and the settings keep their defaults.
    settings().close();
    fresh();
    // No known folder belongs to 9, so init() opens no document. load_startup() then answers 1,
    // its result when there is no file to take values from; 0 means that it ran.
    settings().folder_kind = 9;
    settings().init();
    EXPECT_EQ(settings().document, nullptr);
    EXPECT_EQ(settings().load_startup(), 1);
}

TEST_F(GraphicsSettings, SetValueClampsAndWritesAtOnce) {
    settings().init();
    struct Case {
        uint32_t key;
        int32_t value;
        int32_t stored;
    };
    // Render scale and sharpening level are limited as unsigned values, so -5 and -1 reach the
    // upper limits 400 and 100, while a render scale of 0 is raised to 50. Texture quality is
    // limited as a signed value: -3 gives 0. VSync accepts only 1 as on, so 2 is stored as 0.
    // Sharpening type 1 falls to 0 because cas_available is 0 here. The window width passes
    // unchanged, since fitting it to the desktop is the work of load_startup().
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
    // The target aspect does not take the value given: after a request for 4 the applied record
    // holds 16.
    settings().set_value(kTargetAspectX, 4);
    EXPECT_EQ(settings().applied[kTargetAspectX], 16);
}

// The bars' texture switch writes what it stores, so the next start-up reads back the same answer.
TEST_F(GraphicsSettings, TattoosSwitchWritesWhatTheNextStartUpReadsBack) {
    struct Case {
        int32_t value;
        int32_t stored;
    };
    // Only the low byte decides, and a non-zero one is stored as 1. 0x100 has the low byte 0 and
    // gives 0, 0x102 has 2 and gives 1, and -1 has 0xFF and gives 1.
    const Case cases[] = {{0, 0}, {1, 1}, {2, 1}, {0xFF, 1}, {0x100, 0}, {0x102, 1}, {-1, 1}};
    for (const Case& c : cases) {
        for (bool pending : {false, true}) {
            fresh();
            settings().init();
            // The flag chooses the record that changes, but the document is written in both cases.
            // A switch that is only pending therefore also survives the save and the restart
            // below.
            settings().set_tattoos_enabled(c.value, pending);
            EXPECT_EQ((pending ? settings().pending : settings().applied)[kTattoosEnabled], c.stored) << c.value;
            EXPECT_EQ(document_value("tattoos_enabled"), c.stored) << c.value << " pending " << pending;
            // Has to come before fresh(), which closes the document; the next init() then reads
            // the switch from the disk.
            settings().save_version();
            fresh();
            settings().init();
            EXPECT_EQ(settings().is_tattoos_enabled(false), c.stored == 1) << c.value << " pending " << pending;
        }
    }
}

TEST_F(GraphicsSettings, EachSetterWritesItsKeyAndTheSaveReachesTheDisk) {
    settings().init();
    settings().set_fps_mode(0, false);
    EXPECT_EQ(document_value("fps_mode"), 0);
    EXPECT_NE(file_value("GraphicSettings", "fps_mode"), 0);  // not saved yet
    // Saves the whole document and not just the version: the changed fps_mode reaches the disk
    // with it.
    settings().save_version();
    EXPECT_EQ(file_value("GraphicSettings", "fps_mode"), 0);

    settings().set_texture_quality(1, true);
    EXPECT_EQ(settings().pending[kTextureQuality], 1);
    EXPECT_EQ(document_value("texture_quality"), 1);
    // With false as the last argument a setter also moves the renderer's globals at once. Texture
    // quality 0 gives a bias of 2, filtering 3 an anisotropy of 8, and shadow quality 0 a map of
    // 1024 by 1024 with a scale of 0.5.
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
    // Mode 1 leaves the full-screen flag as it was, so the 1 expected here is left over from mode
    // 2. Mode 0 is the one that clears it, which makes the order of these three calls part of the
    // test.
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
    // The document takes the whole part only, so 12.7 is written as 12 and 3.2 as 3, while the
    // record above keeps the fractions.
    EXPECT_EQ(document_value("ui_offset_x"), 12);
    EXPECT_EQ(document_value("ui_offset_y"), 3);
    settings().close();
    fresh();
    settings().init();
    // The offsets do not come back in the next run: after the restart both are 0, neither the
    // written 12 and 3 nor the exact values.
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
    // The width is raised to at least 800 and then cut to the desktop, and the desktop wins. On a
    // desktop of 1920, 640 becomes 800 and 5000 becomes 1920; on one of 700, 640 ends at 700,
    // below the usual minimum. In each case the height 500 is raised to 600 and the left edge -4
    // moves to 0.
    for (const Case c : {Case{1920, 640, 800}, Case{700, 640, 700}, Case{1920, 5000, 1920}}) {
        // The outputs have to be in place before init() and load_startup(), which take the
        // desktop's size from them.
        use_outputs({output(0, c.desktop_width, 1080, u"\\\\.\\DISPLAY1")});
        fresh();
        write_settings("[System]\nversion_number=1\n[GraphicSettings]\nwindow_mode=1\nwindow_width=" +
                       std::to_string(c.window_width) + "\nwindow_height=500\nwindow_left=-4\n");
        settings().init();
        EXPECT_EQ(settings().load_startup(), 0);
        EXPECT_EQ(settings().get_window_width(false), c.want) << c.desktop_width;
        EXPECT_EQ(settings().get_window_height(false), 600);
        EXPECT_EQ(settings().get_window_left(false), 0);
        // Read from the disk while the settings are still open and without a save by the test, so
        // start-up itself writes the fitted width back.
        EXPECT_EQ(file_value("GraphicSettings", "window_width"), c.want);
        settings().close();
    }
}

TEST_F(GraphicsSettings, StartUpLimitsWindowModeAndOutput) {
    use_outputs({output(0, 1920, 1080, u"\\\\.\\DISPLAY1"), output(1920, 1920, 1080, u"\\\\.\\DISPLAY2")});
    // The limit for the output follows the number enumerated: with two outputs, 5 becomes index 1.
    // Window mode 7 becomes 2, which also sets the full-screen flag although the file has no key
    // for it.
    write_settings("[System]\nversion_number=1\n[GraphicSettings]\nwindow_mode=7\noutput_id=5\n");
    settings().init();
    EXPECT_EQ(settings().load_startup(), 0);
    EXPECT_EQ(settings().get_window_mode(false), 2);
    EXPECT_EQ(settings().get_output_id(false), 1);
    EXPECT_EQ(settings().get_fullscreen_mode(), 1);
    EXPECT_EQ(get_display_info().selected_output, 1u);
}

// The store's utilities report the big-picture mode; without a running store nothing changes.
TEST_F(GraphicsSettings, BigPictureStartsInExclusiveFullScreen) {
    // Set before the store runs and left on for both halves, so the first half shows that the flag
    // alone does not change the window mode.
    plat::store::control().set_big_picture_mode(true);
    write_settings("[System]\nversion_number=1\n[GraphicSettings]\nwindow_mode=1\n");
    settings().init();
    EXPECT_EQ(settings().load_startup(), 0);
    EXPECT_EQ(settings().get_window_mode(false), 1);  // the store is not running
    settings().close();
    fresh();
    ASSERT_TRUE(plat::store::init());
    // Both the mode and the full-screen flag start at 1 and must be 0 afterwards, in memory and on
    // the disk. The resolution is in the file to show that the forced mode still starts with the
    // player's own size.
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
    // There is no init() before this call, so no document is open. The answer is 1, and no change
    // of the display mode is asked for.
    EXPECT_EQ(settings().load_startup(), 1);
    EXPECT_EQ(get_display_info().mode_update_flag, 0u);
}

TEST_F(GraphicsSettings, TheStoredQualityLevelAppliesItsPreset) {
    dir_.write("data/profile_high.cfg", "[GraphicSettings]\ntexture_quality=2\nrender_scale=87.9\nshadow_quality=1\n");
    // Level 2 reads profile_high.cfg, whose values replace those of the settings file, so
    // texture_quality goes from 0 to 2. Level 4 applies no preset, and the file's own 0 stays.
    for (int32_t level : {2, 4}) {
        fresh();
        write_settings("[System]\nversion_number=1\n[GraphicSettings]\ngraphics_quality_level=" +
                       std::to_string(level) + "\ntexture_quality=0\nwindow_mode=1\n");
        settings().init();
        ASSERT_EQ(settings().load_startup(), 0);
        EXPECT_EQ(settings().get_texture_quality(false), level == 2 ? 2 : 0) << level;
        EXPECT_EQ(settings().get_graphics_quality_level(false), level);
        if (level == 2) {
            // 87.9 is cut to 87 and not rounded to 88.
            EXPECT_EQ(settings().get_render_scale(false), 87);
            EXPECT_EQ(settings().get_shadow_quality(false), 1);
        }
        settings().close();
    }
}

TEST_F(GraphicsSettings, PresetToPendingLeavesTheAppliedRecord) {
    dir_.write("data/profile_low.cfg", "[GraphicSettings]\ntexture_quality=0\ngeometry_quality=0\n");
    settings().init();
    // A full copy taken after init(), so the loop notices a write to any applied key and not just
    // to the two named in the preset.
    const settings_record before = settings().applied;
    settings().apply_quality_preset(0, true);
    EXPECT_EQ(settings().pending[kTextureQuality], 0);
    EXPECT_EQ(settings().pending[kGeometryQuality], 0);
    for (uint32_t k = 0; k < kSettingsKeyCount; ++k) EXPECT_EQ(settings().applied[k], before[k]) << k;
}

// A preset chosen on the options page fills the pending record with what the applied path would store:
// a render scale within 50..400, sharpening only where the pass exists, a sharpening level of at most 100.
TEST_F(GraphicsSettings, PresetToPendingKeepsTheLimitsOfTheAppliedPath) {
    dir_.write("data/profile_low.cfg",
               "[GraphicSettings]\nrender_scale=1000\ncas_type=1\ncas_sharpening_level=250\nssao_quality=1\n");
    struct Case {
        uint8_t sharpening;
        int32_t cas_type;
    };
    // The scale 1000 and the level 250 are cut to 400 and 100 in both cases. Only the sharpening
    // type depends on the renderer: the preset's 1 stays where cas_available is 1 and becomes 0
    // where it is 0.
    for (const Case c : {Case{0, 0}, Case{1, 1}}) {
        fresh();
        // Has to be set before the preset is applied, which is when the type is checked against
        // it.
        cas_available = c.sharpening;
        settings().init();
        settings().apply_quality_preset(0, true);
        EXPECT_EQ(settings().pending[kRenderScale], 400) << int(c.sharpening);
        EXPECT_EQ(settings().pending[kCasType], c.cas_type) << int(c.sharpening);
        EXPECT_EQ(settings().pending[kCasSharpeningLevel], 100) << int(c.sharpening);
        EXPECT_EQ(settings().pending[kSsaoQuality], 1);
        EXPECT_EQ(document_value("cas_type"), c.cas_type);
        EXPECT_EQ(document_value("cas_sharpening_level"), 100);
        // Committed as the options page commits, the applied record holds the same.
        settings().commit_pending();
        EXPECT_LE(settings().get_cas_sharpness(false), 1.0f);
        EXPECT_EQ(settings().get_cas_type(false), c.cas_type);
        // A commit can queue a display mode request, and fresh() does not empty that queue, so it
        // is cleared by hand before the next round.
        clear_display_mode_requests();
        settings().close();
    }
}

// The start-up read goes through the options menu's interface and the file's life through the settings
// file's own operations, as the menu and the start-up reach them.
TEST_F(GraphicsSettings, StartUpAndTheFileWorkThroughTheirInterfaces) {
    write_settings("[System]\nversion_number=1\n[GraphicSettings]\nfps_mode=2\nwindow_mode=1\n");
    // Both references point to the same object. A value loaded or set through one base must be
    // visible through the other and through the object's own getters.
    base_settings& file = settings();
    EXPECT_STREQ(file.file_name(), "graphics.ini");
    EXPECT_EQ(file.version(), 1);
    file.load();
    EXPECT_EQ(settings().get_fps_mode(false), 2);
    i_settings_menu_controller& menu = settings();
    menu.set_value(kRenderScale, -5);
    EXPECT_EQ(settings().get_render_scale(false), 400);
    EXPECT_EQ(document_value("render_scale"), 400);
    // The file had no render_scale key at first, so finding 400 on the disk below proves that the
    // menu's value was saved without an explicit save_version().
    file.close();
    EXPECT_EQ(settings().document, nullptr);
    EXPECT_EQ(file_value("GraphicSettings", "render_scale"), 400);
    EXPECT_EQ(file_value("System", "version_number"), 1);
}

// Exclusive full screen starts in the output's mode of the file's size and rate, or the closest one, and
// keeps the mode it took.
TEST_F(GraphicsSettings, ExclusiveFullScreenStartsInTheExactOrClosestMode) {
    struct Case {
        int32_t width, height, num, den;
    };
    for (const Case c : {Case{1280, 720, 60, 1}, Case{1366, 770, 59, 1}}) {
        fresh();
        write_settings("[System]\nversion_number=1\n[GraphicSettings]\nwindow_mode=0\nresolution_x=" +
                       std::to_string(c.width) + "\nresolution_y=" + std::to_string(c.height) +
                       "\nrefresh_rate_num=" + std::to_string(c.num) + "\nrefresh_rate_denom=" +
                       std::to_string(c.den) + "\n");
        settings().init();
        // The refresh rate is a fraction, here 60 over 1 or 59 over 1. The expected mode is not
        // spelled out: the test puts the same question to the display information, exact match
        // first and closest second, so it stays right if the list of modes changes.
        const display_mode want{uint32_t(c.width), uint32_t(c.height), uint32_t(c.num), uint32_t(c.den), 0, 0, 0};
        display_mode found{};
        // A result other than 0 means that no mode matches exactly; only then is the closest one
        // looked up.
        if (get_display_info().find_exact_mode(0, 0, want, &found) != 0) {
            ASSERT_EQ(get_display_info().find_closest_mode(0, 0, want, &found), 0u);
        }
        EXPECT_EQ(settings().load_startup(), 0);
        int32_t x = 0, y = 0;
        settings().get_resolution(&x, &y, false);
        EXPECT_EQ(x, int32_t(found.width)) << c.width;
        EXPECT_EQ(y, int32_t(found.height)) << c.width;
        EXPECT_EQ(settings().get_refresh_rate_num(false), int32_t(found.refresh_numerator)) << c.width;
        EXPECT_EQ(settings().get_refresh_rate_denom(false), int32_t(found.refresh_denominator)) << c.width;
        // Written into the document, so the next save keeps the mode taken.
        EXPECT_EQ(document_value("resolution_y"), int32_t(found.height)) << c.width;
        EXPECT_EQ(document_value("refresh_rate_num"), int32_t(found.refresh_numerator)) << c.width;
        EXPECT_EQ(settings().get_window_mode(false), 0);
        settings().close();
    }
    // Start-up stores the mode it found without raising the update flag, even where that mode
    // differs from the one in the file.
    EXPECT_EQ(get_display_info().mode_update_flag, 0u);
}

// Sharpening stays on from one run to the next only where the renderer has the pass.
TEST_F(GraphicsSettings, StartUpKeepsSharpeningOnlyWhereThePassExists) {
    for (const uint8_t sharpening : {uint8_t(0), uint8_t(1)}) {
        fresh();
        cas_available = sharpening;
        // Quality level 4 keeps presets out, so the file's cas_type of 1 is what start-up judges:
        // it stays 1 with the pass and becomes 0 without. The level -1 becomes 100 in both cases.
        write_settings("[System]\nversion_number=1\n[GraphicSettings]\ncas_type=1\ncas_sharpening_level=-1\n"
                       "window_mode=1\ngraphics_quality_level=4\n");
        settings().init();
        EXPECT_EQ(settings().load_startup(), 0);
        EXPECT_EQ(settings().get_cas_type(false), sharpening);
        EXPECT_EQ(file_value("GraphicSettings", "cas_type"), sharpening);
        EXPECT_EQ(file_value("GraphicSettings", "cas_sharpening_level"), 100);
        settings().close();
    }
}

// Keys read as floats and truncated take the upper limit for a value beyond the 32-bit range, like the
// negative ones, instead of an undefined conversion.
TEST_F(GraphicsSettings, FloatKeysBeyondTheIntegerRangeTakeTheirUpperLimit) {
    struct Case {
        const char* text;
        int32_t level;
    };
    // The first two texts lie outside the 32-bit range on either side and both give the upper
    // limit 100, as the plain -1 does. Within the range the fraction is dropped, so 99.9 gives 99.
    for (const Case c : {Case{"99999999999999999999", 100}, Case{"-3000000000", 100}, Case{"99.9", 99},
                         Case{"-1", 100}}) {
        fresh();
        write_settings(std::string("[System]\nversion_number=1\n[GraphicSettings]\ncas_sharpening_level=") +
                       c.text + "\n");
        settings().init();
        EXPECT_EQ(settings().get_cas_sharpening_level(false), c.level) << c.text;
        settings().close();
    }
    dir_.write("data/profile_ultra.cfg", "[GraphicSettings]\nrender_scale=5000000000.5\n");
    fresh();
    settings().init();
    // Presets follow the same rule: 5000000000.5 is above 2147483647, so the scale takes its upper
    // limit 400.
    settings().apply_quality_preset(3, false);
    EXPECT_EQ(settings().get_render_scale(false), 400);
}

TEST(SuggestQualityLevel, FollowsVideoMemoryAndProcessors) {
    struct Case {
        uint64_t memory_mb;
        uint32_t processors;
        int32_t level;
    };
    // One strong figure does not make up for a very weak one: 1024 MB with 16 processors gives 0,
    // and so does 4096 MB with 2. Above that, either figure can reach the top, 8192 MB with 4
    // processors or 4096 MB with 8. 6144 MB with 7 is below both of those and stays at 2.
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

TEST_F(GraphicsSettings, GeometryQualityMovesTheHumansLevelOfDetail) {
    // A human ten units away, last drawn at level 3: the projected size 0.05 is scaled by the quality's factor.
    const float P[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, -1}, {0, 0, 0, 0}};
    struct Case {
        int32_t quality;
        int32_t level;
    };
    // A higher quality makes the human count as larger on the screen, which lowers the level
    // number: 4 at quality 0, 3 at quality 1. At this distance qualities 2 and 3 both end at level
    // 1.
    constexpr Case kCases[] = {{0, 4}, {1, 3}, {2, 1}, {3, 1}};
    for (const Case& c : kCases) {
        settings().set_geometry_quality(c.quality, false);
        EXPECT_EQ(HumanMeshLodLevel(3, -10.0f, P, false), c.level) << c.quality;
    }
    // The loop ended with quality 3. Had the pending 0 taken effect, the next line would see level
    // 4 instead of 1.
    settings().set_geometry_quality(0, true);  // only pending: the scale of quality 3 stays
    EXPECT_EQ(HumanMeshLodLevel(3, -10.0f, P, false), 1);
    // Neither fresh() nor TearDown() resets this global, so it is put back here for the tests that
    // follow.
    g_HumanLodSizeScale = 1.0f;
}

TEST_F(GraphicsSettings, OptionsPageCommitsAndRestores) {
    settings().init();
    // The pending record starts as a copy of the applied one, so the commit changes just what is
    // set below. The backup has to be taken before the commit, since restore_all() returns to it.
    settings().pending_from_applied();
    settings().take_backup();
    settings().set_geometry_quality(0, true);
    settings().set_window_mode(2, true);
    // The comparison is between the applied record and the backup, so pending changes do not count
    // until they are committed.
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
    // The scale that belongs to each geometry quality, by index. Restoring has to bring back this
    // global as well as the record, because the commit of quality 0 had set it to 0.5.
    const float scales[4] = {0.5f, 1.0f, 4.0f, 8.0f};
    EXPECT_EQ(settings().applied[kGeometryQuality], settings().backup[kGeometryQuality]);
    EXPECT_EQ(geometry_lod_scale, scales[settings().backup[kGeometryQuality]]);
}

}  // namespace
