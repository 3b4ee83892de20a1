// A saved game, an action manager, a mission that records its end and the story flags of the roulette
// table, for the roulette tests; the flags a test sets are cleared again afterwards. Loads are completed by
// hand: the pack as the file manager reports it, the ball path from a buffer (a recorded flight round the
// bowl for a whole table, written by the support writer).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/file/file_archive.h"
#include "src/minigame/05Billiard/billiard_window.h"
#include "src/minigame/11Roulette/mini11_roulette.h"
#include "src/minigame/11Roulette/roulette_board.h"
#include "src/minigame/11Roulette/roulette_file_locus.h"
#include "src/minigame/11Roulette/roulette_scene.h"
#include "src/minigame/11Roulette/roulette_task_game.h"
#include "src/minigame/11Roulette/roulette_task_main.h"
#include "src/minigame/minigame_bet.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "tests/support/recording_mission.h"
#include "tests/support/roulette_locus_writer.h"

namespace roulette_test {

// The player stakes an amount on the cursor's spot as the game takes it: the confirm button opens the stake
// window, the player leaves it with the amount and confirms, and the board takes the window's decision.
// frame(buttons) runs one frame with those buttons on the board's pad. False when the window did not open.
template <class Frame>
bool StakeThroughWindow(mng_roulette::CRouletteTaskLayout& board, int32_t amount, Frame frame) {
    for (int f = 0; f < 30 && !board.IsInState(&mng_roulette::CRouletteTaskLayout::BettingInput); ++f) frame(0u);
    if (!board.IsInState(&mng_roulette::CRouletteTaskLayout::BettingInput)) return false;
    frame(mng_billiard::BilliardDecideMask());
    for (int f = 0; f < 5 && !board.IsInState(&mng_roulette::CRouletteTaskLayout::StakeWait); ++f) frame(0u);
    auto* window = dynamic_cast<CActionMinigameBet*>(GetActionById(kMinigameBetActionId));
    if (window == nullptr || !board.IsInState(&mng_roulette::CRouletteTaskLayout::StakeWait) ||
        (window->m_betFlags & kMinigameBetOpen) == 0)
        return false;
    window->m_value = amount;
    window->m_betFlags |= kMinigameBetDecided;
    for (int f = 0; f < 5 && !board.IsInState(&mng_roulette::CRouletteTaskLayout::BettingInput); ++f) frame(0u);
    return board.IsInState(&mng_roulette::CRouletteTaskLayout::BettingInput);
}

using zelk_test::RecordingMission;

// A ball-path file of `records` records (big-endian count at byte 8); `held` records really follow the
// header (all of them unless given).
inline std::vector<uint8_t> LocusImage(uint32_t records, int64_t held = -1) {
    const uint64_t n = held < 0 ? records : uint64_t(held);
    std::vector<uint8_t> image(16 + 32 * n, 0);
    image[8] = uint8_t(records >> 24), image[9] = uint8_t(records >> 16), image[10] = uint8_t(records >> 8),
    image[11] = uint8_t(records);
    return image;
}

// On any test base (a plain test, or one that also runs the sound kit and the stream system).
template <class Base = ::testing::Test>
class RouletteTestOn : public Base {
public:
    static constexpr int32_t kTableFlags[] = {575, 596, 607, 1371, 1372, 1393, 1394};

protected:
    void SetUp() override {
        Base::SetUp();
        savedFade = g_ScreenFade;
        ScreenFadeReset();
        savedData = g_pSaveData;
        data = std::make_unique<CSaveData>();
        data->ResetGameData();
        g_pSaveData = data.get();
        savedManager = g_pActionManager;
        g_pActionManager = &manager;
        savedMission = CurrentMissionStandIn;
        CurrentMissionStandIn = &mission;
        for (int32_t n : kTableFlags) CScenarioState::SetNamedFlag(n, 0);
    }
    void TearDown() override {
        if (action != nullptr) action->DestroyNow();
        action = nullptr;
        for (int32_t n : kTableFlags) CScenarioState::SetNamedFlag(n, 0);
        manager.DestroyAll();
        CScenarioState::DiscardQueuedFlags();  // what the test's mission queued when it was built
        CurrentMissionStandIn = savedMission;
        g_pActionManager = savedManager;
        g_pSaveData = savedData;
        g_ScreenFade = savedFade;
        Base::TearDown();
    }
    static void Flag(int32_t n, int32_t v = 1) { CScenarioState::SetNamedFlag(n, v); }
    static bool IsSet(int32_t n) { return CScenarioState::TestNamedFlag(n, 1) != 0; }

    CActionMini11Roulette* Create() {
        action = dynamic_cast<CActionMini11Roulette*>(CreateAction(kRouletteActionId, nullptr));
        if (action != nullptr) {
            scene = action->GetScene();
            main = action->GetMainTask();
        }
        return action;
    }
    void Destroy() {
        if (action != nullptr) action->DestroyNow();
        action = nullptr;
        scene = nullptr;
        main = nullptr;
    }
    // The pack arrives (1) or fails (0), and then the ball path with the given bytes (none: a missing file).
    void ArriveFiles(int32_t packResult, std::vector<uint8_t>* locusImage) {
        scene->archive->result = packResult;
        mng_roulette::CRouletteFileLocus* locus = scene->locus;
        if (locusImage == nullptr) {
            CFileBase::OnLoadComplete(locus, 0, 0, 0);
            return;
        }
        locus->buffer = locusImage->data();
        locus->externalBuffer = true;
        CFileBase::OnLoadComplete(locus, uint32_t(locusImage->size()), 1, 0);
    }
    // The table's files arrive whole: the ball path is a flight round the bowl that the wheel can play and
    // let fall into a pocket.
    void ArriveGoodFiles() {
        const std::string image =
            zelk_test::write_roulette_locus(zelk_test::roulette_track_flight(mng_roulette::kRouletteLocusRecordsNeeded));
        goodLocus.assign(image.begin(), image.end());
        ArriveFiles(1, &goodLocus);
    }
    void Frame() {
        action->Update();
        action->PostUpdate();
    }
    // Frames until the main task is in the state (at most n); -1 when it never gets there.
    int RunUntil(mng_roulette::CRouletteTaskMain::Handler state, int n = 300) {
        for (int f = 1; f <= n; ++f) {
            Frame();
            if (main->IsInState(state)) return f;
        }
        return -1;
    }
    // Frames until the mission has ended (at most n); -1 when it never does.
    int RunToFinish(int n = 300) {
        for (int f = 1; f <= n; ++f) {
            Frame();
            if (mission.finishes != 0) return f;
        }
        return -1;
    }

    CActionManager manager;
    RecordingMission mission;
    CActionMini11Roulette* action = nullptr;
    mng_roulette::CRouletteScene* scene = nullptr;
    mng_roulette::CRouletteTaskMain* main = nullptr;
    std::vector<uint8_t> goodLocus;
    std::unique_ptr<CSaveData> data;
    CSaveData* savedData = nullptr;
    CActionManager* savedManager = nullptr;
    CMission* savedMission = nullptr;
    ScreenFadeState savedFade{};
};

using RouletteTest = RouletteTestOn<>;

}  // namespace roulette_test
