// A crane booth run through its action frame by frame: a scripted pad, a stand-in player who can be placed
// anywhere in the booth, and a sound layer that records what the game plays. The claws move as the game moves
// them (a test may finish a motion at once); prizes are bodies held still in the machine, and a test drops
// one into the chute by moving it below the chute line.
#pragma once

#include <chrono>
#include <thread>

#include "src/minigame/14Klimbo/mini14_klimbo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/input/pad_state.h"
#include "port/button_assignment.h"
#include "port/graphics_settings.h"
#include "engine/system/par_archive.h"
#include "src/action/action_manager.h"
#include "src/file/file_manager.h"
#include "src/file/file_stage_area.h"
#include "tests/support/file_system_fixture.h"
#include "tests/support/par_writer.h"
#include "src/action/action_pause.h"
#include "src/input_device_manager.h"
#include "src/sixaxis_slot.h"
#include "src/minigame/14Klimbo/bux/bux_node.h"
#include "src/minigame/14Klimbo/bux/bux_organizer.h"
#include "src/minigame/14Klimbo/crane_player.h"
#include "src/minigame/14Klimbo/crane_sound.h"
#include "src/minigame/14Klimbo/organizer.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mt_random.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "tests/support/bux_file_writer.h"
#include "tests/support/cse_projects.h"
#include "tests/support/csb_writer.h"
#include "tests/support/stage_area_writer.h"
#include "tests/support/frame_rate_ratio_scope.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"

#include <memory>

namespace crane_test {

class FakePlayer final : public mg_ufo::crane_player {
public:
    bool Exists() override { return alive; }
    void GetPosition(float* out) override {
        for (int i = 0; i < 4; ++i) out[i] = position[i];
    }
    int32_t GetHeading() override { return heading; }
    float GetFade() override { return fade; }
    void Place(const float* p, int32_t angle) override {
        for (int i = 0; i < 3; ++i) position[i] = p[i];
        placedAngle = angle;
        ++placed;
    }
    void HideForFrame() override { ++hiddenFrames; }
    void CapSetting(float limit) override {
        capLimit = limit;
        ++caps;
    }

    bool alive = true;
    float position[4] = {0, 0, 5, 1};
    int32_t heading = 0;
    float fade = 1.0f;
    int32_t placed = 0;
    int32_t placedAngle = 0;
    int32_t hiddenFrames = 0;
    float capLimit = -1.0f;
    int32_t caps = 0;
};

class SoundRecorder final : public mg_ufo::crane_sound {
public:
    uint32_t PlayCue(uint32_t cueId, const float* at) override {
        cues.push_back(cueId);
        if (at != nullptr) lastAt[cueId] = {at[0], at[1], at[2]};
        live[++serial] = cueId;
        return serial;
    }
    void StopCue(uint32_t handle) override { live.erase(handle); }
    int32_t CueStatus(uint32_t handle) override { return live.count(handle) != 0 ? 2 : 0; }
    void SetCueVolume(uint32_t, float) override {}
    uint32_t PlayAmbience(const char*, int32_t, int32_t, int32_t) override { return ambience = ++serial; }
    uint32_t PlayMusic(const char*, int32_t) override {
        ++musicStarts;
        return ++serial;
    }
    void StopStream(uint32_t handle, int32_t frames) override { streamStops.push_back({handle, frames}); }
    void StopAllStreams(int32_t) override {}
    void SetStreamVolume(uint32_t handle, int32_t volume, int32_t frames) override {
        streamVolumes.push_back({handle, volume, frames});
    }
    bool IsStreamStarted(uint32_t) override { return false; }
    bool IsStreamPlaying(uint32_t) override { return false; }
    bool IsStreamActive(uint32_t) override { return false; }
    void SetMusicManagerLevel(float level, int32_t frames) override { managerLevels.push_back({level, frames}); }

    int32_t Count(uint32_t cue) const { return int32_t(std::count(cues.begin(), cues.end(), cue)); }

    struct StreamVolume {
        uint32_t handle;
        int32_t volume, frames;
    };
    struct ManagerLevel {
        float level;
        int32_t frames;
    };
    std::vector<uint32_t> cues;
    std::vector<StreamVolume> streamVolumes;
    std::vector<std::pair<uint32_t, int32_t>> streamStops;  // handle, fade frames
    std::vector<ManagerLevel> managerLevels;
    uint32_t ambience = 0;
    std::map<uint32_t, uint32_t> live;
    // Where each cue played at a place was last played.
    std::map<uint32_t, std::array<float, 3>> lastAt;
    uint32_t serial = 100;
    int32_t musicStarts = 0;
};

// A screen above the booth on pad 0 that takes some buttons and stick axes for itself each poll; the slot
// deletes it with itself.
class ScreenAbove final : public CSIXAXISListener {
public:
    void SetupMasks() override {
        if (m_slot == nullptr || m_slot->GetKind() != 1) return;
        if (InputClaimPair* shared = static_cast<CSIXAXISSlot*>(m_slot)->m_state.claim) {
            shared->buttons &= ~int32_t(takesButtons);
            shared->axes &= ~takesAxes;
        }
    }
    // Attached above the game's row; it polls from the next frame on.
    static ScreenAbove* Attach() {
        auto* s = new ScreenAbove;
        CActInputDeviceManager::AttachListener(0, s, 0);
        return s;
    }
    uint32_t takesButtons = 0;
    uint32_t takesAxes = 0;
};

constexpr int32_t kFlagsUsed[] = {538,  578,  610,  847,  955,  957,  958,  1063, 1064,
                                  1065, 1066, 1385, 1386, 1393, 1394, 1422, 1423, 1424, 1425};

class CraneVisit : public ::testing::TestWithParam<int32_t> {
protected:
    void SetUp() override {
        player = FakePlayer{};
        sound = SoundRecorder{};
        clawArrives = false;
        manager = new CActionManager();
        g_pActionManager = manager;
        g_pSaveData = &save;
        savedRandom = g_pMtRandom;
        g_pMtRandom = &random;
        savedAttributes = MissionAttributeStandIn;
        MissionAttributeStandIn = 0xFFFFFFFFu;  // the booth stands alone
        ASSERT_EQ(vqd::handle_table_init(4096), 0u);
        ASSERT_EQ(vqd::time_init(), 0u);
        ASSERT_EQ(vqd::file_system_start(128, 0), 0u);
        files = new CFileManager(256);
        files->m_loadingMode = 1;
        files->m_stepsPerFrame = kFileManagerNoStepLimit;
        g_pFileManager = files;
        MountPack({});
        hudLayout = std::make_unique<zelk_test::CseProjects>(
            std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>>{{"pjs_mg_ufo", HudSpec()}});
        savedFps = Brix::graphics_settings::instance().get_fps_mode(false);
        Brix::graphics_settings::instance().set_fps_mode(Fps() == 30 ? 0 : 1, false);
        for (int32_t n : kFlagsUsed) CScenarioState::SetNamedFlag(n, 0);
        context = vqd::g_library_context;
        ASSERT_NE(context, nullptr);
        context->input_device_table = pads;
        context->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
        mg_ufo::SetCranePlayer(&player);
        mg_ufo::SetCraneSound(&sound);
        pause = dynamic_cast<CActionSelectPause*>(CreateAction(kSelectPauseActionId, nullptr));
        ASSERT_NE(pause, nullptr);
        game = dynamic_cast<CActionMini14Klimbo*>(CreateAction(kCraneGameActionId, nullptr));
        ASSERT_NE(game, nullptr);
        org = game->organizer;
        ASSERT_NE(org, nullptr);
    }
    void TearDown() override {
        manager->DestroyAll();
        delete manager;
        g_pActionManager = nullptr;
        stageAreas.reset();
        mg_ufo::SetCranePlayer(nullptr);
        mg_ufo::SetCraneSound(nullptr);
        delete g_pInputDeviceManager;
        context->input_device_table = nullptr;
        context->input_device_count = 0;
        for (int32_t n : kFlagsUsed) CScenarioState::SetNamedFlag(n, 0);
        CScenarioState::DiscardQueuedFlags();
        Brix::graphics_settings::instance().set_fps_mode(savedFps, false);
        MissionAttributeStandIn = savedAttributes;
        g_pMtRandom = savedRandom;
        g_pSaveData = nullptr;
        RemovePack();
        hudLayout.reset();
        delete files;
        g_pFileManager = nullptr;
        vqd::file_system_stop();
        vqd::handle_table_release();
    }

    // The HUD's eight objects, each with the nodes the game addresses (the digit 2, the prompt texts 4 and 6).
    static zelk_test::CsbProjectSpec HudSpec() {
        zelk_test::CsbProjectSpec spec;
        for (int i = 0; i < 8; ++i) spec.objects.push_back(zelk_test::csb_tree({2, 4, 6}, kCsbNodeText, 10));
        return spec;
    }

    // The booth's pack as the game finds it: "ufo.par" with these members, served from a pack mounted
    // above its folder (replacing the one there before the first frame).
    void MountPack(const std::vector<zelk_test::ParMember>& members) { MountPackFile(zelk_test::write_par(members)); }
    // "ufo.par" holding these bytes.
    void MountPackFile(const std::string& bytes) {
        RemovePack();
        outer = zelk_test::write_par({{"ufo/ufo.par", bytes}});
        mounted = vqd::archive_mount("data/minigame", outer.data(), outer.size(), 0, vqd::kArchiveOnMemory);
        ASSERT_NE(mounted, 0u);
    }
    void RemovePack() {
        if (mounted != 0) vqd::archive_unmount(mounted);
        mounted = 0;
    }
    // The stage action, whose streaming has found the player standing in the stage area numbered `area` (a
    // box around the booth) the way its own update does.
    CActionStage* StageWithPlayerInArea(int32_t area) {
        auto* stage = dynamic_cast<CActionStage*>(CreateAction(kStageActionId, nullptr));
        if (stage == nullptr) return nullptr;
        const std::string image = zelk_test::StageAreaFile(
            {zelk_test::AreaSetSpec{{zelk_test::AreaRecordSpec::Box(area, -10, 10, -10, 10)}}});
        stageAreas = std::make_unique<CFileStageArea>(nullptr, 2, 0, 0);
        if (!stageAreas->Parse(reinterpret_cast<const uint8_t*>(image.data()), image.size())) return nullptr;
        stage->streaming.areaFile = stageAreas.get();
        stage::StageStreaming::World world;
        for (int i = 0; i < 3; ++i) world.player[i] = player.position[i];
        stage->streaming.UpdateCurrentArea(world);
        return stage->streaming.currentAreaRecord != nullptr ? stage : nullptr;
    }

    // Frames until the booth has loaded (false after the limit). Each frame first waits for the reads
    // already issued, and on a loaded machine the frames go on a while past the limit: the reader and build
    // threads' pace must not decide whether the booth counts as loaded.
    bool LoadBooth(int32_t limit = 10) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (int32_t i = 0; (org->flags & mg_ufo::kUfoLoaded) == 0 && (i < limit || std::chrono::steady_clock::now() < end); ++i) {
            files->WaitAll();
            Frame();
            if (i >= limit) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return (org->flags & mg_ufo::kUfoLoaded) != 0;
    }

    int32_t Fps() const { return GetParam(); }
    float Dt() const { return 1.0f / float(Fps()); }
    // Frames that make up s seconds at the running rate.
    int32_t FramesFor(float s) const { return int32_t(std::lround(s * float(Fps()))); }

    static uint32_t Confirm() { return 1u << (ConfirmButtonIndex & 31); }
    static uint32_t Cancel() { return 1u << (CancelButtonIndex & 31); }
    static constexpr uint32_t kPay = vqd::ePadSquare;

    // One frame: `held` down on pad 0, of which `pressed` went down this frame; the claw's motion finishes
    // at once when `clawArrives` is set.
    void Frame(uint32_t held = 0, uint32_t pressed = 0) {
        if (clawArrives) org->claws[org->machine].SetArrived();
        pads[0].held = held | pressed;
        pads[0].pressed = pressed;
        g_pInputDeviceManager->PreUpdate();
        files->Update();  // the main loop's file step
        if (throughManager) {
            // The frame as the main loop runs it: every live action's passes through the action manager.
            manager->RunFrame();
        } else {
            game->Update();
            game->PostUpdate();
        }
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
        g_pInputDeviceManager->PreUpdate();
    }
    void Press(uint32_t buttons) { Frame(buttons, buttons); }
    void Run(int32_t frames) {
        for (int32_t i = 0; i < frames; ++i) Frame();
    }
    // Frames until the phase is p (false after the limit).
    bool RunToPhase(uint32_t p, int32_t limit = 2000) {
        for (int32_t i = 0; i < limit && org->phase != p; ++i) Frame();
        return org->phase == p;
    }
    // The player steps into machine m's entry volume facing the machine and presses confirm; the game seats
    // him once the view has turned. Returns at the seated phase.
    void EnterMachine(int32_t m) {
        ASSERT_TRUE(LoadBooth());
        player.position[0] = -0.34f;
        player.position[1] = 1.0f;
        player.position[2] = m == 0 ? -1.5f : -3.0f;  // behind the machine's entry point, facing it
        player.heading = 0;
        Press(Confirm());
        ASSERT_EQ(org->phase, mg_ufo::kPhaseEntering);
        ASSERT_TRUE(RunToPhase(mg_ufo::kPhaseAtMachine, FramesFor(3.0f)));
    }
    // Pays at a seated machine (the play then starts).
    void Pay() { Press(kPay); }
    // From the first move: a press held for `seconds`, then the claw stops; then the second move pressed
    // and held for `seconds2`, and the grab and drop run with the claw's motion finishing at once.
    void PlayMoves(float seconds, float seconds2) {
        clawArrives = true;
        Frame();  // the claw is home
        clawArrives = false;
        Press(Confirm());
        for (int32_t i = 0; i < FramesFor(seconds); ++i) Frame(Confirm());
        ASSERT_TRUE(RunToPhase(mg_ufo::kPhaseSecondMove, FramesFor(3.0f)));
        Press(Confirm());
        for (int32_t i = 0; i < FramesFor(seconds2); ++i) Frame(Confirm());
        ASSERT_TRUE(RunToPhase(mg_ufo::kPhaseGrab, FramesFor(3.0f)));
        clawArrives = true;
    }
    // Machine m holds just n live prizes resting high in it, held still by the frozen flag, of no known
    // kind; the machine's count is taken again.
    void Stock(int32_t m, int32_t n) {
        // Loading fills both machines with their drawn layouts: the stock replaces what loading placed.
        LoadBooth();
        if (m == 0) org->RemovePrizes0();
        else org->RemovePrizes1();
        AddPrizes(m, n);
    }
    // n more such prizes, of prize kind `kind` (a blueprint read into that slot) or of no known kind (-1).
    std::vector<bux::node*> AddPrizes(int32_t m, int32_t n, int32_t kind = -1) {
        LoadBooth();
        if (kind >= 0 && org->blueprints.slot_blueprint(uint32_t(kind)) == nullptr) {
            zelk_test::BuxBlueprintSpec spec;
            spec.name = "prize_" + std::to_string(kind);
            const zelk_test::Bytes file = zelk_test::WriteBuxFile({spec});
            EXPECT_EQ(org->blueprints.read_blueprints(uint32_t(kind), file.data(), uint32_t(file.size())), 1u);
        }
        std::vector<bux::node*> out;
        for (int32_t i = 0; i < n; ++i) {
            auto* b = static_cast<bux::node*>(org->blueprints.instantiate(2));
            if (kind >= 0) org->blueprints.bind_blueprint(b, uint32_t(kind));
            b->flags |= bux::kActive | bux::kFrozen | 0x200000u | (m == 0 ? 0x400000u : 0x800000u);
            b->position = bux::vec4{m == 0 ? -0.4f : 0.4f, 1.0f, 0.1f * float(i), 0.0f};
            org->scene.add_node(b);
            out.push_back(b);
        }
        org->RecountPrizesLeft();
        return out;
    }
    // One of machine m's standing prizes of no known kind lands in the chute (one of `kind` is added and
    // dropped when a kind is asked for or none stands).
    bux::node* DropPrize(int32_t m, int32_t kind = -1) {
        bux::node* b = nullptr;
        for (uint32_t i = 0; kind < 0 && b == nullptr && i < org->scene.node_count(); ++i) {
            bux::node* n = org->scene.node_at(i);
            if (n != nullptr && n->blueprint == nullptr && n->position.y >= 0.5f && (n->flags & 0x400u) == 0 &&
                (n->flags & (m == 0 ? 0x400000u : 0x800000u)) != 0)
                b = n;
        }
        if (b == nullptr) {
            b = AddPrizes(m, 1, kind).front();
            if (kind >= 0) {
                // Dropping it does not change how many the machine held before.
                for (uint32_t i = 0; i < org->scene.node_count(); ++i) {
                    bux::node* n = org->scene.node_at(i);
                    if (n != nullptr && n != b && n->blueprint == nullptr && n->position.y >= 0.5f &&
                        (n->flags & 0x400u) == 0 && (n->flags & (m == 0 ? 0x400000u : 0x800000u)) != 0) {
                        org->RemoveBody(n);
                        break;
                    }
                }
            }
        }
        b->position.y = 0.3f;
        return b;
    }
    int32_t Money() const { return save.GetCounter(0); }
    void SetMoney(int32_t n) { save.SetCounterFor(0, n, 4); }

    CActionManager* manager = nullptr;
    CSaveData save;
    CMtRandom random;
    std::unique_ptr<CFileStageArea> stageAreas;
    CMtRandom* savedRandom = nullptr;
    uint32_t savedAttributes = 0;
    int32_t savedFps = 1;
    // The booth's manager publishes the timing of the rate it runs at.
    zelk_test::FrameRateRatioScope savedRate;
    vqd::library_context* context = nullptr;
    vqd::PadState pads[vqd::kPadStateCount] = {};
    std::unique_ptr<zelk_test::CseProjects> hudLayout;
    FakePlayer player;
    SoundRecorder sound;
    CActionSelectPause* pause = nullptr;
    CActionMini14Klimbo* game = nullptr;
    mg_ufo::organizer* org = nullptr;
    bool clawArrives = false;
    // Frames run every live action's passes through the action manager instead of the game's own.
    bool throughManager = false;
    CFileManager* files = nullptr;
    std::string outer;
    uint32_t mounted = 0;
};

}  // namespace crane_test
