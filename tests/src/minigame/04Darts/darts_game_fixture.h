// The darts tests' common ground: the darts layouts, a refused heat-action scene, a pad the test presses,
// a stage mesh that notes its draws, and the fixture with the file manager and the LED pack the scoreboard
// loads.
#pragma once

#include "src/minigame/04Darts/darts_game.h"

#include <gtest/gtest.h>

#include "src/action/action_turn_page.h"

#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/mission/mission_flags.h"
#include "src/action/screen_fade.h"
#include "src/minigame/04Darts/darts_award.h"
#include "src/minigame/04Darts/darts_camera.h"
#include "src/minigame/04Darts/darts_child_sequences.h"
#include "src/minigame/04Darts/darts_figure.h"
#include "src/minigame/04Darts/darts_hact.h"
#include "src/minigame/04Darts/darts_movie.h"
#include "src/minigame/04Darts/darts_sound.h"
#include "src/action/action_movie.h"
#include <string>
#include "src/minigame/04Darts/darts_cse_common.h"
#include "src/minigame/04Darts/darts_dev_tests.h"
#include "src/minigame/04Darts/darts_led.h"
#include "src/minigame/04Darts/darts_manager.h"
#include "src/minigame/04Darts/darts_menu.h"
#include "src/minigame/04Darts/mini04_darts.h"
#include "port/button_assignment.h"
#include "src/hact/hact_manager.h"
#include "engine/input/input_device.h"
#include "src/msg/msg_play.h"
#include "src/save_data/save_data.h"
#include "tests/support/scenario_state_writer.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/ptc/ptc_manager.h"
#include "tests/support/ptc_test_bodies.h"
#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "src/msg/scenario_state.h"
#include "src/sixaxis_slot.h"
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>
#include "src/cse/font.h"
#include "src/wanderer/random15.h"
#include "tests/support/bare_conversation.h"
#include "tests/support/cse_projects.h"
#include "tests/support/recording_context.h"
#include "engine/gs/debug_font.h"
#include "engine/gs/debug_printf_at.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/matrix_stack_heap.h"
#include "engine/model/matrix_stack.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "engine/system/par_archive.h"
#include "src/file/file_manager.h"
#include "tests/src/minigame/04Darts/darts_led_names.h"
#include "tests/support/darts_led_writer.h"
#include "tests/support/par_writer.h"


namespace darts_test {

using namespace MGDarts;

// The "01" layout: its finishing suggestion (object 20) carries the segment nodes of its three darts, so a
// test can read which darts it suggests.
inline zelk_test::CsbProjectSpec DartsZeroOneLayout() {
    zelk_test::CsbProjectSpec spec = zelk_test::simple_csb(27);
    std::vector<int> numbers;
    for (int n = 1; n <= 30; ++n) numbers.push_back(n);
    spec.objects[20] = zelk_test::csb_tree(numbers);
    return spec;
}

inline std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>> DartsProjects() {
    return {{"pjs_mg_darts_01", DartsZeroOneLayout()},     {"pjs_mg_darts_cricket", zelk_test::simple_csb(36)},
            {"pjs_mg_darts_countup", zelk_test::simple_csb(24)}, {"pjs_mg_net_ranking", zelk_test::simple_csb(3)},
            {"pjs_mg_darts_anm", zelk_test::simple_csb(29)},     {"pjs_mg_darts_gohoubi", zelk_test::simple_csb(4)}};
}

// A heat-action scene the heat-action manager refuses: it never starts.
class RefusedScene final : public HactSequence {
public:
    RefusedScene() : HactSequence(0, 0) {}
    void Update() override {}
};

// A pad the test presses, read through a listener that stands in for the darts manager's own while it lives.
struct DartsTestPad {
    explicit DartsTestPad(DartsManager* darts = nullptr) : darts(darts) {
        listener.m_slot = &slot;
        if (darts != nullptr) {
            own = darts->m_listener;
            darts->m_listener = &listener;
        }
    }
    ~DartsTestPad() {
        listener.m_slot = nullptr;
        if (darts != nullptr) darts->m_listener = own;
    }
    DartsTestPad(const DartsTestPad&) = delete;
    DartsTestPad& operator=(const DartsTestPad&) = delete;
    // The buttons of the mask are pressed this frame (and only they).
    void Press(uint32_t bits) {
        slot.m_state.pressed = bits;
        for (int32_t b = 0; b < 32; ++b) slot.m_state.frames[b] = (bits >> b) & 1u;
    }
    DartsManager* darts;
    CSIXAXISListener* own = nullptr;
    CSIXAXISSlot slot;
    CSIXAXISListener listener;
};

class DartsGame : public ::testing::Test {
protected:
    void SetUp() override {
        // The prize roulette fades the screen: each test starts from the fade it found and puts it back.
        savedFade = g_ScreenFade;
        g_pActionManager = &manager;
        for (int32_t n = 0; n < 1600; ++n) CScenarioState::SetNamedFlag(n, 0);
        g_Random15State = 0;
        // The scoreboard asks for all its pages at once: a file manager with the game's request ring.
        smallFiles = g_pFileManager;
        files = new CFileManager(kFileManagerRequestCount);
        files->m_loadingMode = 1;
        files->m_stepsPerFrame = kFileManagerNoStepLimit;
        g_pFileManager = files;
        // The darts machine's LED pack, where the scoreboard loads it from.
        ledFolder = zelk_test::write_par({{"darts_led.par", zelk_test::write_darts_led_par(DartsLedPageNames())}});
        ledMount = vqd::archive_mount("data/minigame/darts", ledFolder.data(), ledFolder.size(), 0,
                                      vqd::kArchiveOnMemory);
    }
    void TearDown() override {
        if (ledMount != 0) vqd::archive_unmount(ledMount);
        manager.DestroyAll();
        delete files;
        g_pFileManager = smallFiles;
        for (int32_t n = 0; n < 1600; ++n) CScenarioState::SetNamedFlag(n, 0);
        g_pActionManager = nullptr;
        g_ScreenFade = savedFade;
    }
    // Manager frames until its game reaches a state (or the frame budget runs out).
    static bool RunUntil(DartsManager& darts, GameSequence& game, int32_t state, int32_t frames = 2000) {
        for (int32_t i = 0; i < frames; ++i) {
            if (game.GetState() == state) return true;
            zelk_test::CseProjects::Pump();
            darts.Update();
            zelk_test::CseProjects::Frames(1);
        }
        return game.GetState() == state;
    }
    CActionManager manager;
    zelk_test::CseProjects projects{DartsProjects()};
    std::string ledFolder;
    uint32_t ledMount = 0;
    CFileManager* smallFiles = nullptr;
    CFileManager* files = nullptr;
    ScreenFadeState savedFade{};
};


// A stage mesh that notes each part it is asked to draw and the world matrix on the stack at that moment.
class NotingMesh final : public IStagePartMesh {
public:
    uint32_t AttributeWord() const override { return 0; }
    uint32_t PartCount() const override { return 2; }
    uint16_t PartMaterialAttribute(uint32_t) const override { return 0; }
    void DrawPartItems(uint32_t part) override {
        parts.push_back(part);
        const vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack();
        worlds.emplace_back(stack->top, stack->top + 16);
    }
    void ApplyPartMaterial(uint32_t) override {}
    void ApplyPartTexture(uint32_t) override {}
    void OnMaterialSet(uint32_t) override {}
    void GetBoundingBox(float centre[4], float half[4]) const override {
        for (int i = 0; i < 4; ++i) centre[i] = half[i] = 0.0f;
    }
    void DrawOpaqueQueueTranslucent() override {}
    void DrawLuminanceQueueTranslucent() override {}
    std::vector<uint32_t> parts;
    std::vector<std::vector<float>> worlds;
};

// A live story state with the named flags the darts games read and the talk-answer counter.
struct DartsStoryState {
    DartsStoryState() {
        save = std::make_unique<CSaveData>();
        save->ResetGameData();
        savedSave = g_pSaveData;
        g_pSaveData = save.get();
        zelk_test::ScenarioStateDesc d;
        zelk_test::ScenarioStateDesc::Group g;
        g.name = "DARTS";
        for (int i = 0; i < 1601; ++i) g.flags.push_back("F" + std::to_string(i));
        d.groups.push_back(g);
        for (uint16_t i = 0; i < 1601; ++i) d.namedFlags.push_back({0, i});
        d.counters = {{"ANSWER", 0, 100}};
        d.namedCounters = {{0, 0}};
        image = zelk_test::write_scenario_state(d);
        live = CScenarioState::CreateFromImage(image.data(), uint32_t(image.size())) != nullptr;
    }
    ~DartsStoryState() {
        CScenarioState::Destroy();
        g_pSaveData = savedSave;
    }
    void Answer(int32_t answer) {
        CScenarioState::AddNamedCounter(0, answer - CScenarioState::GetNamedCounter(0));
    }
    std::unique_ptr<CSaveData> save;
    CSaveData* savedSave = nullptr;
    std::vector<uint8_t> image;
    bool live = false;
};

}  // namespace darts_test
