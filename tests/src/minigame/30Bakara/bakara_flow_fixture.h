// The baccarat visit played through the real action, its real stake window and scripted pads, heard by a
// started sound core and stream system.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "engine/input/pad_state.h"
#include "engine/base/library_context.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/input_device_manager.h"
#include "src/human_draw.h"
#include "src/minigame/30Bakara/bakara_human.h"
#include "src/minigame/30Bakara/bakara_manager.h"
#include "src/minigame/30Bakara/bakara_resource_mng.h"
#include "src/minigame/30Bakara/bakara_seq.h"
#include "src/minigame/30Bakara/bakara_sound_manager.h"
#include "src/minigame/30Bakara/mini30_bakara.h"
#include "src/minigame/30Bakara/squeeze.h"
#include "src/minigame/minigame_bet.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mt_random.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/voice.h"
#include "src/stage/stage_action.h"
#include "tests/support/cse_projects.h"
#include "tests/support/stream_fixture.h"

namespace bakara_test {

using namespace mng_bakara;

class FinishRecorder final : public CMission {
public:
    void Finish(bool success) override {
        ++finishes;
        lastSuccess = success;
    }
    int finishes = 0;
    bool lastSuccess = false;
};

constexpr int32_t kFlagsUsed[] = {kGoalFlagA, kGoalFlagB, kGoalMetFlag, kGoalMissedFlag, kFirstVisitFlag, kContinueMenuFlag};

// The casino ambience as the stream port reads it from disc.
constexpr const char* kAmbienceFile = "data/snda2/stream/amb_casino.adx";
// The table's effects last six frames here, so that most of them are heard one by one.
constexpr uint32_t kEffectMs = 100;
constexpr int32_t kEffectFrames = 6;

// An effect heard, and the sound frame it started in.
struct HeardEffect {
    int32_t effect, frame;
};

class BakaraFlow : public zelk_test::StreamTest {
protected:
    void SetUp() override {
        StreamTest::SetUp();
        WriteSheet("bakara_se", zelk_test::numbered_cues(kBakaraEffects, 0, kEffectMs));
        WriteSheet("casino_se", zelk_test::numbered_cues(4));
        WriteSheet("common_se", zelk_test::numbered_cues(4));
        InstallTable({{1, "common_se"}, {325, "casino_se"}, {kBakaraEffectSheet, "bakara_se"}});
        AddStream(kAmbienceFile, 0);
        ASSERT_EQ(snd_stream::Start(snd_stream::kConfigNormal), 1);
        projects.emplace(std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>>{
            {kMinigameBetLayoutName, zelk_test::simple_csb(1)}});
        savedFade = g_ScreenFade;
        // Each test starts from a clear screen, whatever fade an earlier test left.
        ScreenFadeReset();
        savedRandom = g_pMtRandom;
        savedMission = CurrentMissionStandIn;
        g_pActionManager = &manager;
        // The stage the table's objects find their meshes in.
        new CActionStage(7, 12, 4, kActionNoParent);
        g_pSaveData = &save;
        g_pMtRandom = &random;
        CurrentMissionStandIn = &mission;
        for (int32_t n : kFlagsUsed) CScenarioState::SetNamedFlag(n, 0);
        context = vqd::g_library_context;
        ASSERT_NE(context, nullptr);
        context->input_device_table = pads;
        context->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
        save.SetCounterFor(kChipsCounter, 5000, 4);
    }
    void TearDown() override {
        manager.DestroyAll();
        delete g_pInputDeviceManager;
        context->input_device_table = nullptr;
        context->input_device_count = 0;
        for (int32_t n : kFlagsUsed) CScenarioState::SetNamedFlag(n, 0);
        CScenarioState::DiscardQueuedFlags();
        CurrentMissionStandIn = savedMission;
        g_pMtRandom = savedRandom;
        g_pSaveData = nullptr;
        g_pActionManager = nullptr;
        g_ScreenFade = savedFade;
        projects.reset();
        StreamTest::TearDown();
    }
    void Start() {
        action = dynamic_cast<CActionMini30Bakara*>(CreateAction(kBakaraActionId, nullptr));
        ASSERT_NE(action, nullptr);
        ASSERT_NE(action->Manager(), nullptr);
        // The figure's model has no files here: its draw counts as built.
        if (CBakaraHuman* figure = R().human; figure != nullptr && figure->m_humanDraw != nullptr)
            figure->m_humanDraw->m_state = CHumanDraw::kReady;
    }
    CBakaraManager& M() { return *action->Manager(); }
    CBakaraSeqMng& Seq() { return *M().sequence; }
    CBakaraResourceMng& R() { return *M().resources; }
    int32_t State() { return Seq().State(); }
    static CActionMinigameBet* StakeWindow() {
        return dynamic_cast<CActionMinigameBet*>(GetActionById(kMinigameBetActionId));
    }
    // One frame with these buttons down on pad 0 (and those of released let go in it): the table's
    // post-update, then the stake window.
    void Frame(uint32_t pressed = 0, uint32_t held = 0, uint32_t released = 0) {
        pads[0].held = held | pressed;
        pads[0].pressed = pressed;
        pads[0].released = released;
        g_pInputDeviceManager->PreUpdate();
        zelk_test::CseProjects::Pump();
        zelk_test::CseProjects::Frames(1);
        action->PostUpdate();
        if (CActionMinigameBet* bet = StakeWindow()) bet->Update();
        g_pInputDeviceManager->PostUpdate();
        Hear();
        // A held button stays down into the next frame, so that its frame counter keeps growing.
        pads[0].released = 0;
        if (held != 0) return;
        pads[0].held = pads[0].pressed = 0;
        g_pInputDeviceManager->PreUpdate();
    }
    // The sound side's frame: the kit's clock moves 1/60 s, the streams and the cue voices run, and every
    // table effect that started sounding is noted once, in the order heard.
    void Hear() {
        plat::sound::control().advance_frames(1);
        snd_stream::Update();
        snd_cue::Update();
        std::vector<std::pair<uint32_t, int32_t>> started;
        for (snd_sys_cue::voice* v = snd_sys_cue::ActiveVoices().head; v != nullptr; v = v->m_next) {
            if ((v->m_cueId >> 16) != kBakaraEffectSheet) continue;
            if (std::find(heardVoices.begin(), heardVoices.end(), v->m_playbackId) != heardVoices.end()) continue;
            heardVoices.push_back(v->m_playbackId);
            started.emplace_back(v->m_playbackId, int32_t(v->m_cueId & 0xFFFF));
        }
        // Effects started in one frame, in the order they were played.
        std::sort(started.begin(), started.end());
        for (const auto& s : started) heard.push_back({s.second, soundFrames});
        ++soundFrames;
    }
    // The effects heard since the last call, those the card manager plays for each card dealt left out.
    std::vector<HeardEffect> TakeHeard() {
        std::vector<HeardEffect> out;
        for (const HeardEffect& h : heard)
            if (h.effect != kSeCardDealt) out.push_back(h);
        heard.clear();
        return out;
    }
    // Pressed in one frame, let go in the next.
    void Tap(uint32_t buttons) {
        Frame(buttons);
        Frame(0, 0, buttons);
    }
    static uint32_t Confirm() { return 1u << ConfirmButtonIndex; }
    static uint32_t Cancel() { return 1u << CancelButtonIndex; }
    bool RunTo(int32_t state, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            if (State() == state && Seq().Next() == 0) return true;
            Frame();
        }
        return false;
    }
    // In state 4: moves the side menu's cursor onto the side and confirms it.
    void BackSide(int32_t side) {
        CBakaraChoiceMenu& menu = *R().menu;
        for (int i = 0; i < 3 && menu.cursor > side; ++i) Tap(kPadMenuUp);
        for (int i = 0; i < 3 && menu.cursor < side; ++i) Tap(kPadMenuDown);
        ASSERT_EQ(menu.cursor, side);
        Tap(Confirm());
    }
    void ConfirmStake(int32_t amount) {
        CActionMinigameBet* w = StakeWindow();
        ASSERT_NE(w, nullptr);
        ASSERT_NE(w->m_betFlags & kMinigameBetOpen, 0u);
        for (int i = 0; i < 10 && !w->IsLayoutReady(); ++i) Frame();
        ASSERT_TRUE(w->IsLayoutReady());
        // The window opens on the table's minimum; the thousands place is raised from there.
        ASSERT_EQ(w->m_value, kMinimumStake);
        for (int i = 0; i < 8 && w->m_cursor < 1000; ++i) Tap(kPadMenuLeft);
        ASSERT_EQ(w->m_cursor, 1000);
        for (int i = 0; i < 9 && w->m_value < amount; ++i) Tap(kPadMenuUp);
        ASSERT_EQ(w->m_value, amount);
        Frame(Confirm());
        for (int i = 0; i < 120 && State() == kSeqPlaceBet; ++i) Frame();
    }
    // Plays one coup from state 4: the shoe is stacked with the ranks in deal order (Player, Banker, Player,
    // Banker, then the third cards), the side is backed and the stake confirmed; returns at the
    // settlement's end, in state 13 or 14.
    void PlayCoup(const std::vector<int32_t>& ranks, int32_t side, int32_t stake) {
        ASSERT_TRUE(RunTo(kSeqChooseSide));
        R().cards->StackNext(ranks.data(), int32_t(ranks.size()));
        BackSide(side);
        ASSERT_TRUE(RunTo(kSeqPlaceBet));
        ConfirmStake(stake);
        if (::testing::Test::HasFailure()) return;
        // A squeeze is left to run by itself once the card is in the hands (confirm).
        for (int i = 0; i < 1500 && State() != kSeqContinueMenu && State() != kSeqLeave; ++i) {
            if (State() == kSeqSettle && Seq().Current().finished == 0 && Seq().Current().firstPass == 0) Tap(Confirm());
            else if (State() == kSeqSqueeze) Tap(Confirm());
            else Frame();
        }
        ASSERT_TRUE(State() == kSeqContinueMenu || State() == kSeqLeave) << State();
    }

    CActionManager manager;
    CSaveData save;
    CMtRandom random;
    FinishRecorder mission;
    ScreenFadeState savedFade{};
    CMtRandom* savedRandom = nullptr;
    CMission* savedMission = nullptr;
    std::optional<zelk_test::CseProjects> projects;
    std::vector<uint32_t> heardVoices;  // the kit's playback ids, one per play
    std::vector<HeardEffect> heard;
    int32_t soundFrames = 0;
    vqd::library_context* context = nullptr;
    vqd::PadState pads[vqd::kPadStateCount] = {};
    CActionMini30Bakara* action = nullptr;
};

}  // namespace bakara_test
