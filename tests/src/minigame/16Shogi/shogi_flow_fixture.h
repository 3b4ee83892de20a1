// The shogi visit fixture: the real action manager, layouts, input slots and message database, the shogi
// pack and position files mounted in memory, and frames that step the game's manager.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "engine/input/pad_state.h"
#include "engine/system/par_archive.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/input_device_manager.h"
#include "src/minigame/16Shogi/action_shogi_furigoma.h"
#include "src/minigame/16Shogi/action_shogi_manager.h"
#include "src/minigame/16Shogi/action_shogi_set_cpu_data.h"
#include "src/minigame/16Shogi/action_shogi_taikyoku.h"
#include "src/minigame/16Shogi/mini16_shogi.h"
#include "src/msg/scenario_state.h"
#include "src/scene/scene_pass.h"
#include "src/sixaxis_slot.h"
#include "src/wanderer/random15.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "tests/src/file/db_text_fixture.h"
#include "tests/support/bin_table_writer.h"
#include "tests/support/cse_projects.h"
#include "tests/support/par_writer.h"
#include "tests/support/shogi_position_writer.h"

namespace shogi_test {

// The flags the shogi visit reads: mode, opponents, puzzles, ranks and the visit's own.
inline std::vector<int32_t> ShogiFlags() {
    std::vector<int32_t> flags;
    for (int32_t n = 305; n <= 394; ++n) flags.push_back(n);
    for (int32_t n : {580, 612, 855}) flags.push_back(n);
    return flags;
}

inline const char* kNameKey = "enemy_name";

// The fixture is laid over a base test, so that a test that needs the stream system can start it first.
template <class Base>
class ShogiFlowOn : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        // After the base: the layouts load on the file system and file manager the base may have started.
        projects = std::make_unique<zelk_test::CseProjects>(
            std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>>{
                {mng_shogi::kShogiLayout1, Layout1Spec()},
                {mng_shogi::kShogiLayout2, zelk_test::simple_csb(12)}});
        g_pActionManager = &actions;
        // The message names of the position files, in group 23 of the caption table.
        texts = std::make_unique<zelk_test::ScopedDbTextTables>(
            zelk_test::DbTextCells{},
            std::vector<zelk_test::DbCaption>{{23, "enemy_name", "\xe5\x9d\x82\xe7\x94\xb0"},  // 坂田
                                              {23, "enemy_rank", "\xe5\x85\xab\xe6\xae\xb5"},  // 八段
                                              {23, "no_takeback", "\xe3\x81\xaa\xe3\x81\x97"},  // なし
                                              {23, "no_takeback_sjis", zelk_test::bin_sjis("なし")},
                                              {23, "takeback", "\xe3\x81\x82\xe3\x82\x8a"}});  // あり
        for (int32_t n : ShogiFlags()) CScenarioState::SetNamedFlag(n, 0);
        context = vqd::g_library_context;
        context->input_device_table = pads;
        context->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
    }
    void TearDown() override {
        delete shogi;
        shogi = nullptr;
        texts.reset();
        actions.DestroyAll();
        if (mount != 0) vqd::archive_unmount(mount);
        delete g_pInputDeviceManager;
        context->input_device_table = nullptr;
        context->input_device_count = 0;
        for (int32_t n : ShogiFlags()) CScenarioState::SetNamedFlag(n, 0);
        CScenarioState::DiscardQueuedFlags();
        g_pActionManager = nullptr;
        projects.reset();
        Base::TearDown();
    }
    // The match screen's layout; a test that reads a particular node gives its own.
    virtual zelk_test::CsbProjectSpec Layout1Spec() const { return zelk_test::simple_csb(12); }
    // The shogi folder: the pack and the position files, each a member of its own name.
    void MountFiles(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files) {
        std::vector<zelk_test::ParMember> members{{"shogi.par", zelk_test::write_par({}), 0, -1}};
        for (const auto& [name, bytes] : files) members.push_back({name, std::string(bytes.begin(), bytes.end()), 0, -1});
        packBytes = zelk_test::write_par(members);
        mount = vqd::archive_mount("data/minigame/shogi", packBytes.data(), packBytes.size(), 0, vqd::kArchiveOnMemory);
        ASSERT_NE(mount, 0u);
    }
    void Frame(uint32_t pressed = 0) {
        pads[0].held = pads[0].pressed = pressed;
        g_pInputDeviceManager->PreUpdate();
        zelk_test::CseProjects::Pump();
        zelk_test::CseProjects::Frames(1);
        if (game != nullptr) {
            game->PostUpdate();
            for (int32_t pass : {mng_shogi::kShogiPass3D, mng_shogi::kShogiPass2D}) {
                SceneCameras.currentPass = pass;
                game->Draw();
            }
            SceneCameras.currentPass = 0;
        }
        if (shogi != nullptr) {
            shogi->Update();
            // The game's draw node takes part in the 3-D and the 2-D pass.
            for (int32_t pass : {mng_shogi::kShogiPass3D, mng_shogi::kShogiPass2D}) {
                SceneCameras.currentPass = pass;
                shogi->Draw();
            }
            SceneCameras.currentPass = 0;
        }
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
        g_pInputDeviceManager->PreUpdate();
    }
    template <class Pred>
    bool RunUntil(Pred done, int limit = 400) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    // Plays the toss or its announcement through: the intro wait, then decide until the match is current.
    bool PlayToss(int limit = 400) {
        for (int i = 0; i < limit && shogi->current == shogi->toss; ++i) {
            const bool waiting = shogi->toss->updateStep == &mng_shogi::CActionShogiFurigoma::StepIntro;
            Frame(waiting ? 0u : 1u << ConfirmButtonIndex);
        }
        return shogi->current != shogi->toss;
    }
    bool InPhase(mng_shogi::CActionShogiSetCpuData::Phase p) const { return shogi->cpuSetup->phase == p; }

    CActionManager actions;
    std::unique_ptr<zelk_test::CseProjects> projects;
    std::unique_ptr<zelk_test::ScopedDbTextTables> texts;
    std::string packBytes;
    uint32_t mount = 0;
    vqd::library_context* context = nullptr;
    vqd::PadState pads[vqd::kPadStateCount] = {};
    mng_shogi::CActionShogiManager* shogi = nullptr;  // a manager the test drives itself
    CActionMini16Shogi* game = nullptr;               // or the action, which drives its own
};

using ShogiFlow = ShogiFlowOn<::testing::Test>;

// The keyboard and mouse as the active device, with a mouse of the test's own installed for its lifetime.
struct ScopedMouse {
    ScopedMouse() {
        g_pInputKeyboard.store(&keyboard);
        keyboard.SetActiveDevice(kInputDeviceKeyboardMouse);
        g_pInputMouse.store(&mouse);
    }
    ~ScopedMouse() {
        g_pInputMouse.store(savedMouse);
        g_pInputKeyboard.store(savedKeyboard);
    }
    ScopedMouse(const ScopedMouse&) = delete;
    ScopedMouse& operator=(const ScopedMouse&) = delete;
    // A left click released this frame where the cursor is, as the mouse's update reports it.
    void Click(bool on) { mouse.m_clicks[0] = on ? 1 : 0; }

    InputKeyboard* savedKeyboard = g_pInputKeyboard.load();
    InputMouse* savedMouse = g_pInputMouse.load();
    InputKeyboard keyboard{0};
    InputMouse mouse;
};

}  // namespace shogi_test
