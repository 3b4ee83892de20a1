/*
 * Plays the fishing minigame through its visits, from loading the tables to giving the mission
 * back, and checks the phase, step, flags and records after single frames. Many tests jump into a
 * phase with SetPhase, set the fields that phase reads, then call Update and look at where the
 * game went. The fixtures swap the save data and the mission for their own and put the old ones
 * back afterwards, so an ended game shows up only as an entry in the recorder's list. The last
 * fixture adds a running stream system, so that fades can be measured in frames.
 */
#include "src/minigame/27Fishing/mini27_fishing.h"

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/base/heap.h"
#include "engine/base/library_context.h"
#include "src/action/action_manager.h"
#include "port/button_assignment.h"
#include "src/action/action_shop.h"
#include "src/camera/camera_manager.h"
#include "src/input_device_manager.h"
#include "src/item_inventory.h"
#include "src/menu/item_get_window.h"
#include "src/sixaxis_slot.h"
#include "src/minigame/27Fishing/fishing_camera.h"
#include "src/minigame/27Fishing/fishing_fish_ctrl.h"
#include "src/minigame/27Fishing/bc_sea_trail.h"
#include "src/minigame/27Fishing/fishing_layout.h"
#include "src/minigame/27Fishing/fishing_line.h"
#include "src/minigame/27Fishing/fishing_manager.h"
#include "src/minigame/27Fishing/fishing_rod.h"
#include "src/minigame/27Fishing/fishing_tables.h"
#include "src/mission/mission.h"
#include "src/action/screen_fade.h"
#include "src/mission/mission_command.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mt_random.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_shop.h"
#include "src/msg/msg_shop_windows.h"
#include "src/ptc/ptc_manager.h"
#include "src/msg/scenario_state.h"
#include "src/msg/talk_state.h"
#include "src/save_data/achievements.h"
#include "src/save_data/save_data.h"
#include "src/scene/draw_node.h"
#include "src/sixaxis_listener.h"
#include "src/stage/stage_action.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "tests/src/action/action_fixture.h"
#include "tests/support/bare_conversation.h"
#include "tests/support/fishing_tables.h"
#include "tests/support/item_table_texts.h"
#include "engine/system/par_archive.h"
#include "src/msg/msg_shop_file.h"
#include "src/file/file_manager.h"
#include "tests/support/par_writer.h"
#include "tests/support/file_system_fixture.h"
#include "tests/support/msg_shop_file_writer.h"
#include "tests/support/ptc_test_bodies.h"
#include "tests/support/recording_context.h"
#include "tests/support/scenario_state_writer.h"
#include "tests/support/stream_fixture.h"

namespace {

// Takes the game's request to end the mission and only notes its success value, in order of
// arrival. The list's size therefore tells a mission ended once from one ended twice, which
// several tests check by running more frames after the end.
class FinishRecorder : public CMission {
public:
    void Finish(bool success) override { finishes.push_back(success); }
    std::vector<bool> finishes;
};

// The talk's present window (the item-choice window of the bait talk).
constexpr int32_t kPresentWindowKind = 4;

// Runs both before and after each test, because the named flags are reached through static
// functions and would carry over. Flag 968 is not in the list, so the trophy test that raises it
// sets it back to 0 itself.
void ClearFishingFlags() {
    for (int32_t n : {586, 618, 967, 1099, 1100, 1369, 1370, 1393, 1394, 1575, 700}) CScenarioState::SetNamedFlag(n, 0);
}

// Gives each test a fresh save, a recording mission, its own random generator and a bare
// conversation that counts as ready. The talk's answers are then set by writing choiceResult, with
// no talk text needed.
class FishingVisit : public ActionManagerTest {
protected:
    // The base set-up comes first because the conversation is created through CreateAction. The
    // old globals are saved before they are replaced, and the flags are cleared before any game is
    // made, since the game's path depends on them.
    void SetUp() override {
        ActionManagerTest::SetUp();
        savedData = g_pSaveData;
        savedMission = CurrentMissionStandIn;
        savedRandom = g_pMtRandom;
        data = std::make_unique<CSaveData>();
        data->ResetGameData();
        g_pSaveData = data.get();
        CurrentMissionStandIn = &mission;
        g_pMtRandom = &random;
        ClearFishingFlags();
        talk = zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
        ASSERT_NE(talk, nullptr);
        talk->state = kCCCCStateReady;
    }
    // The base tear-down runs while this test's save, mission and generator are still in place, so
    // an action that goes down there still finds them. The old pointers come back last, before the
    // fixture's own members are destroyed.
    void TearDown() override {
        ActionManagerTest::TearDown();
        // Only a test that called UseLiveScenario has a scenario state of its own to destroy.
        if (liveScenario) CScenarioState::Destroy();
        ClearFishingFlags();
        g_pSaveData = savedData;
        CurrentMissionStandIn = savedMission;
        g_pMtRandom = savedRandom;
    }

    // Uses EXPECT and not ASSERT, because gtest's ASSERT macros leave with a plain return and this
    // function has to return a pointer.
    CActionMini27Fishing* Start() {
        auto* game = dynamic_cast<CActionMini27Fishing*>(CreateAction(kFishingActionId, nullptr));
        EXPECT_NE(game, nullptr);
        return game;
    }
    // Tables delivered as the file manager delivers them; the game then waits for nothing else.
    void GiveTables(CFishingManager& m, const std::vector<zelk_test::FishingTreasureRowSpec>& treasure = {}) {
        // The encoded tables are kept in fixture members, since the loaders point straight into
        // these bytes. A second call overwrites them, so a test that gives tables in a loop
        // destroys the earlier game first.
        fishBytes = Bytes(zelk_test::WriteFishingFishTable({zelk_test::FishingFishRowSpec{}}));
        treasureBytes = Bytes(zelk_test::WriteFishingTreasureTable(treasure));
        m.fishTable = new CFishingFishFile("fish.bin", 2, kFileLoadAlloc);
        m.treasureTable = new CFishingTreasureFile("treasure.bin", 2, kFileLoadAlloc);
        Deliver(*m.fishTable, fishBytes);
        Deliver(*m.treasureTable, treasureBytes);
    }
    static std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }
    template <typename Loader>
    static void Deliver(Loader& loader, std::vector<uint8_t>& bytes) {
        // The buffer is marked as external because its memory belongs to the caller's vector.
        // Calling the completion callback by hand then has the same effect as a finished read of
        // that many bytes, with no file manager running.
        loader.externalBuffer = true;
        loader.buffer = bytes.data();
        CFileBase::OnLoadComplete(&loader, uint32_t(bytes.size()), 1, 0);
    }
    // A scenario state holding the named flags the game uses and its named counter 43.
    void UseLiveScenario() {
        // Named flag n is mapped to flag n of group 0 and named counter n to counter n, so the
        // numbers used in the tests can be read off directly. 1600 flags cover the highest one
        // used here, 1575, and 50 counters cover number 43.
        zelk_test::ScenarioStateDesc d;
        zelk_test::ScenarioStateDesc::Group g;
        g.name = "FISH";
        for (int i = 0; i < 1600; ++i) g.flags.push_back("F" + std::to_string(i));
        d.groups.push_back(g);
        for (uint16_t i = 0; i < 1600; ++i) d.namedFlags.push_back({0, i});
        for (uint16_t i = 0; i < 50; ++i) {
            d.counters.push_back({"C" + std::to_string(i), -30000, 30000});
            d.namedCounters.push_back({i, i});
        }
        scenarioImage = zelk_test::write_scenario_state(d);
        ASSERT_NE(CScenarioState::CreateFromImage(scenarioImage.data(), uint32_t(scenarioImage.size())), nullptr);
        // Set only after the creation succeeded, as the assertion above leaves the function
        // otherwise; TearDown relies on it.
        liveScenario = true;
    }
    // The chosen fish's entry takes the size the catch is told with.
    static void SetCatchSize(CFishingManager& m, int32_t size) {
        // Needs a fish already chosen. The entry count is raised just far enough to include that
        // entry: with kind 4 chosen and a count of 2 it becomes 5, while a count of 8 stays as it
        // is.
        CFishingFishCtrl& fish = *m.fishCtrl;
        ASSERT_GE(fish.chosen, 0);
        fish.entries[fish.chosen].size = size;
        if (fish.entryCount <= uint32_t(fish.chosen)) fish.entryCount = uint32_t(fish.chosen) + 1;
    }
    // A pause request on the conversation is what makes the game take the talk as still running,
    // so the phases that wait for its end hold until this is cleared.
    void SetTalkBusy(bool busy) { talk->pauseRequestA = busy ? 1 : 0; }
    // Runs frames until the phase is reached; false after the limit.
    bool RunTo(CActionMini27Fishing* game, int32_t phase, int32_t limit = 100) {
        // The phase is looked at before each update, so a phase already reached costs no frame. A
        // phase entered and left within one update is not seen; phase 15 is such a one, and tests
        // that pass it look at previousPhase.
        for (int32_t i = 0; i < limit; ++i) {
            if (game->GetManager()->phase == phase) return true;
            game->Update();
        }
        // Counts a phase reached by the very last allowed update.
        return game->GetManager()->phase == phase;
    }

    std::unique_ptr<CSaveData> data;
    CSaveData* savedData = nullptr;
    CMission* savedMission = nullptr;
    CMtRandom* savedRandom = nullptr;
    // The mission and the generator are members, so they outlive TearDown, which puts the old
    // global pointers back.
    FinishRecorder mission;
    CMtRandom random;
    CCCC* talk = nullptr;
    // Memory the table loaders read from; it has to stay unchanged for as long as a game uses its
    // tables.
    std::vector<uint8_t> fishBytes, treasureBytes;
    std::vector<uint8_t> scenarioImage;
    bool liveScenario = false;
};

TEST_F(FishingVisit, ActionIsModalReadyAndDrawsInItsFourPasses) {
    CActionMini27Fishing* game = Start();
    EXPECT_NE(game->GetModeMask() & kFishingActionFlagModal, 0u);
    EXPECT_TRUE(game->IsReady());
    EXPECT_EQ(game->GetPriority(), 9);
    game->CreateDrawNode();
    CDrawBase* node = game->DrawList().next_owner();
    ASSERT_NE(node, nullptr);
    // One bit per pass number: 10, 13, 18 and 22. The tackle is drawn in pass 13 and the overlay
    // in pass 22, so a missing bit would make that part vanish although its drawing code still
    // works.
    EXPECT_EQ(node->GetPassMask(), (1u << 10) | (1u << 13) | (1u << 18) | (1u << 22));
}

// Flag 618 is clear here, so the way from loading leads through the rules in phases 5 and 6 before
// the greeting in 7 and 8. Once they have been explained the flag is up.
TEST_F(FishingVisit, FirstVisitExplainsTheRulesThenGreetsAndRulesReturnToTheMenu) {
    CActionMini27Fishing* game = Start();
    CFishingManager& m = *game->GetManager();
    game->Update();  // phase 0
    ASSERT_EQ(m.phase, 1);
    GiveTables(m);
    // The tables were delivered by hand, so the game is moved past phase 1 to the phase that takes
    // them over.
    m.SetPhase(2);
    std::vector<int32_t> seen;
    for (int32_t i = 0; i < 80 && m.phase != 11; ++i) {
        // A phase is noted once however many frames it lasts, so the list shows the order and not
        // the timing. Phase 8 alone holds for 31 frames, which is why the loop allows 80.
        if (seen.empty() || seen.back() != m.phase) seen.push_back(m.phase);
        game->Update();
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{2, 3, 4, 5, 6, 7, 8, 9, 10}));
    ASSERT_EQ(m.phase, 11);
    EXPECT_NE(CScenarioState::TestNamedFlag(618, 1), 0);

    // The menu waits while the talk runs, then "rules" replays entry 1 and comes straight back to the menu.
    SetTalkBusy(true);
    // Choice 1 is the rules. It is already set while the talk is busy, so the unchanged phase
    // proves that the answer is read only after the talk has ended.
    talk->choiceResult = 1;
    game->Update();
    EXPECT_EQ(m.phase, 11);
    SetTalkBusy(false);
    game->Update();
    EXPECT_EQ(m.phase, 5);
    ASSERT_TRUE(RunTo(game, 10, 5));
    // Coming from 6 shows that the replayed rules led straight back to the menu, without the
    // greeting of phases 7 and 8.
    EXPECT_EQ(m.previousPhase, 6);
}

// The menu waits for the player's choice while someone at the spot can ask it; with nobody there the talk
// never opens, and the game shows the player out instead of waiting for ever.
TEST_F(FishingVisit, MenuWithNobodyToAskItShowsThePlayerOut) {
    // The lookup is a plain function pointer, which a capturing lambda cannot become, so the
    // entity is static and can be named without a capture. The unary plus turns each lambda into a
    // pointer, giving both arms of the conditional the same type.
    static Entity s_angler;
    for (const bool talkerThere : {true, false}) {
        SCOPED_TRACE(talkerThere ? "someone at the spot" : "nobody at the spot");
        TalkEntityLookupStandIn = talkerThere ? +[](int32_t) { return &s_angler; } : +[](int32_t) -> Entity* { return nullptr; };
        mission.finishes.clear();
        CActionMini27Fishing* game = Start();
        CFishingManager& m = *game->GetManager();
        m.SetPhase(11);
        // A choice of -1 means that none was made. With the talk idle as well, only the presence
        // of a speaker decides between waiting and leaving.
        talk->choiceResult = -1;
        SetTalkBusy(false);
        // 200 frames outlast the quit's fade and its countdown of 181 frames, so a game that shows
        // the player out has ended its mission within this loop.
        for (int32_t i = 0; i < 200; ++i) game->Update();
        // Put back before the checks, so that a failing assertion cannot leave the changed lookup
        // to later tests.
        TalkEntityLookupStandIn = nullptr;
        if (talkerThere) {
            EXPECT_EQ(m.phase, 11) << "the menu waits for the choice";
            EXPECT_TRUE(mission.finishes.empty());
        } else {
            EXPECT_EQ(m.phase, 28);
            ASSERT_EQ(mission.finishes.size(), 1u) << "the game ended and gave its mission back";
            EXPECT_TRUE(mission.finishes[0]);
        }
        g_pActionManager->DestroyAction(game);
    }
}

// With flag 618 already up, phase 4 goes directly to the greeting. The previous phase of 4 proves
// that the rules of phases 5 and 6 were left out and not merely passed quickly.
TEST_F(FishingVisit, LaterVisitGreetsAtOnce) {
    CScenarioState::SetNamedFlag(618, 1);
    CActionMini27Fishing* game = Start();
    CFishingManager& m = *game->GetManager();
    game->Update();
    GiveTables(m);
    m.SetPhase(2);
    ASSERT_TRUE(RunTo(game, 7, 10));
    EXPECT_EQ(m.previousPhase, 4);
    EXPECT_EQ(m.greeted, 1);
}

TEST_F(FishingVisit, QuitFinishesTheMission181FramesAfterTheFadeBegan) {
    CActionMini27Fishing* game = Start();
    CFishingManager& m = *game->GetManager();
    m.SetPhase(11);
    // Choice 2 quits. One update turns it into phase 28 with the quit step, and the next one runs
    // that step and hides the first layout part.
    talk->choiceResult = 2;
    game->Update();  // the choice: phase 28 with the quit step
    ASSERT_EQ(m.phase, 28);
    game->Update();  // the fade begins
    EXPECT_EQ(m.layout->partShown[0], 0);
    // Frame count from the start of the fade: 180 updates pass without an end, and the 181st
    // brings it.
    for (int32_t i = 0; i < 180; ++i) game->Update();
    EXPECT_TRUE(mission.finishes.empty());
    game->Update();
    ASSERT_EQ(mission.finishes.size(), 1u);
    EXPECT_TRUE(mission.finishes[0]);
    // The phase stays at the quit step after the end, so these frames check that the mission is
    // not ended again.
    for (int32_t i = 0; i < 10; ++i) game->Update();
    EXPECT_EQ(mission.finishes.size(), 1u);
}

// No tables are delivered here. The game has to notice that they will not come, mark itself as
// failed and give the mission back instead of staying in its loading phases.
TEST_F(FishingVisit, MissingTableEndsTheGameInsteadOfWaiting) {
    CActionMini27Fishing* game = Start();
    for (int32_t i = 0; i < 5; ++i) game->Update();
    EXPECT_EQ(game->GetManager()->failed, 1);
    EXPECT_EQ(mission.finishes.size(), 1u);
}

// The tables can be missing while the game's mission still starts: the game ends the mission only once a
// mission switch can be asked for (asked during the switch, the field's request is dropped).
TEST_F(FishingVisit, AGameFailingWhileItsMissionStillStartsEndsTheMissionOnlyOnceTheSwitchIsOver) {
    CActionMini27Fishing* game = Start();
    CMissionManager starting;
    starting.m_switchState = 3;
    g_pMissionManager = &starting;
    for (int32_t i = 0; i < 5; ++i) game->Update();
    // With no mission manager set the end can be taken at once, so clearing the pointer acts as
    // the end of the switch. It also has to be cleared before the local manager goes out of scope.
    g_pMissionManager = nullptr;
    EXPECT_EQ(game->GetManager()->failed, 1);
    EXPECT_TRUE(mission.finishes.empty()) << "not while the switch is under way";
    for (int32_t i = 0; i < 3; ++i) game->Update();
    ASSERT_EQ(mission.finishes.size(), 1u);
    EXPECT_TRUE(mission.finishes[0]);
}

TEST_F(FishingVisit, AQuitWhileTheMissionCannotTakeItsEndEndsTheMissionOnceItCan) {
    CActionMini27Fishing* game = Start();
    CFishingManager& m = *game->GetManager();
    m.SetPhase(11);
    talk->choiceResult = 2;
    CMissionManager switching;
    switching.m_switchState = 3;
    g_pMissionManager = &switching;
    // These frames use up the whole 181-frame countdown, so at their end only the mission switch
    // holds the finish back. The first update after the pointer is cleared then delivers it,
    // without counting down anew.
    for (int32_t i = 0; i < 200; ++i) game->Update();
    g_pMissionManager = nullptr;
    EXPECT_TRUE(mission.finishes.empty()) << "not while the mission cannot take the end";
    game->Update();
    ASSERT_EQ(mission.finishes.size(), 1u);
    EXPECT_TRUE(mission.finishes[0]);
    for (int32_t i = 0; i < 5; ++i) game->Update();
    EXPECT_EQ(mission.finishes.size(), 1u);
}

// With no room for its manager the game cannot run; it is made on the first frame of its mission, while
// the mission still switches in, and ends the mission only once the mission can take the end.
TEST_F(FishingVisit, AGameWithoutRoomForItsManagerEndsTheMissionOnceTheSwitchIsOver) {
    // The game heap is filled but for one hole the size of the action: the action takes it and nothing is
    // left for its manager.
    CMissionManager switching;  // made outside the game heap: it outlives it
    switching.m_switchState = 3;
    std::vector<void*> filler;
    // Room for the list is reserved before the small heap exists. Its storage therefore lies
    // outside that heap and does not have to grow once the heap is full.
    filler.reserve(8192);
    const uint32_t savedTop = vqd::g_heap_category_stack.top;
    vqd::g_heap_category_stack.top = 1;
    // The game heap is made small for this test, as each byte of it has to be filled by the blocks
    // below.
    ASSERT_EQ(vqd::heap_init(nullptr, vqd::heap_reserve_size() + vqd::heap_debug_size() + 0x2800), 0u);
    vqd::g_library_context->main_thread_id = uint64_t(syscall(SYS_gettid));
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    // Takes blocks of one size until the heap refuses or the list is full. The nothrow form of new
    // reports the refusal as null, so running out is the normal end of the loop.
    auto fill = [&](size_t size) {
        while (filler.size() < filler.capacity())
            if (void* p = ::operator new(size, std::nothrow)) filler.push_back(p);
            else break;
    };
    // Large blocks first, of 1 MiB, 64 KiB and 4 KiB, so that the heap fills up with few entries
    // in the list.
    for (size_t size : {size_t(1) << 20, size_t(1) << 16, size_t(1) << 12}) fill(size);
    // Reserves a gap of exactly the action's size while there is still room for it.
    void* hole = ::operator new(sizeof(CActionMini27Fishing), std::nothrow);
    // The small blocks use up the remainders around the reserved gap. Freeing the gap afterwards
    // leaves it as the one place where the action fits, and nothing for the manager it allocates
    // next.
    for (size_t size : {size_t(256), size_t(16)}) fill(size);
    ::operator delete(hole);
    vqd::heap_pop_category();
    g_pMissionManager = &switching;
    auto* game = dynamic_cast<CActionMini27Fishing*>(CreateAction(kFishingActionId, nullptr));
    vqd::g_library_context->main_thread_id = 0;
    EXPECT_NE(hole, nullptr);
    // The results are only stored here and asserted after the heap has been taken down. A failing
    // ASSERT returns at once and would leave the filled heap in place for the tests that follow.
    const bool made = game != nullptr, noManager = made && game->GetManager() == nullptr;
    size_t finishesWhileSwitching = 0;
    if (made) {
        for (int32_t i = 0; i < 5; ++i) game->Update();
        // Read while the switch still runs; the check below expects 0 here and exactly one finish
        // after the pointer is cleared.
        finishesWhileSwitching = mission.finishes.size();
        g_pMissionManager = nullptr;
        for (int32_t i = 0; i < 5; ++i) game->Update();
        game->DestroyNow();  // the action lives in the game heap: it goes before the heap does
    }
    g_pMissionManager = nullptr;
    // The filler blocks belong to the heap and are given back before it shuts down. Only then does
    // the saved category depth return.
    for (void* p : filler) ::operator delete(p);
    vqd::heap_shutdown();
    vqd::heap_release_tracking_table();
    vqd::g_heap_category_stack.top = savedTop;
    ASSERT_TRUE(made);
    ASSERT_TRUE(noManager);
    EXPECT_EQ(finishesWhileSwitching, 0u) << "not while the switch is under way";
    ASSERT_EQ(mission.finishes.size(), 1u) << "once, as soon as the mission can take it";
    EXPECT_TRUE(mission.finishes[0]);
}

TEST_F(FishingVisit, RefusedTableEndsTheGame) {
    CActionMini27Fishing* game = Start();
    CFishingManager& m = *game->GetManager();
    // The second argument makes this a fish table the game refuses, while the treasure table
    // beside it is well formed. One refused table is enough to end the visit.
    fishBytes = Bytes(zelk_test::WriteFishingFishTable({zelk_test::FishingFishRowSpec{}}, 3));
    treasureBytes = Bytes(zelk_test::WriteFishingTreasureTable({}));
    m.fishTable = new CFishingFishFile("fish.bin", 2, kFileLoadAlloc);
    m.treasureTable = new CFishingTreasureFile("treasure.bin", 2, kFileLoadAlloc);
    Deliver(*m.fishTable, fishBytes);
    Deliver(*m.treasureTable, treasureBytes);
    m.SetPhase(2);
    for (int32_t i = 0; i < 3; ++i) game->Update();
    EXPECT_EQ(mission.finishes.size(), 1u);
}

// Once the bait talk ends, the outcome depends on three things. Without a chosen bait the game
// quits. A chosen but unconfirmed bait leads back to the menu in phase 10, or to the question
// whether to go on if this visit has already cast. A confirmed bait goes on to phase 14.
TEST_F(FishingVisit, BaitChoiceEndsByWhatWasChosenAndWhetherTheVisitHasFished) {
    const struct {
        const char* what;
        bool chosen;
        int32_t confirmed;
        int32_t hasFished;
        int32_t phase;
        CFishingManager::Step step;
    } cases[] = {
        {"no bait", false, 0, 0, 28, &CFishingManager::StepQuit},
        {"cancelled before a cast", true, 0, 0, 10, nullptr},
        {"cancelled after a cast", true, 0, 1, 28, &CFishingManager::StepAskContinue},
        {"confirmed", true, 1, 0, 14, nullptr},
    };
    for (const auto& c : cases) {
        CActionMini27Fishing* game = Start();
        CFishingManager& m = *game->GetManager();
        m.hasFished = c.hasFished;
        m.SetPhase(13);
        // The talk has to count as running while the window is filled, since phase 13 judges the
        // choice as soon as the talk is over.
        SetTalkBusy(true);
        // The bait talk's item-choice window: the talk's present window listing two held items.
        talk->ResetShopResult();
        CMsgShopBase* window = talk->OpenShop(kPresentWindowKind, 0);
        ASSERT_NE(window, nullptr);
        ShopRow* rows = window->AllocateRows(2);
        ASSERT_NE(rows, nullptr);
        rows[0].itemId = 40;
        rows[1].itemId = 41;
        window->rowCount = 2;
        // A cursor of -1 is on no row, so the first update hooks the window's texts but must not
        // take a bait.
        window->cursor = -1;
        game->Update();
        EXPECT_EQ(m.layout->partShown[1], 1) << c.what;
        EXPECT_EQ(m.baitChosen, 0) << c.what;
        EXPECT_EQ(window->onLoaded, &CFishingManager::GetBaitWindowText) << c.what;
        if (c.chosen) {
            // Row 1 exists, as two rows were set up, so the next update reads its item as the
            // bait. Moving the cursor alone does not confirm it.
            window->cursor = 1;
            game->Update();
            EXPECT_EQ(m.baitChosen, 1) << c.what;
        }
        if (c.confirmed != 0) {
            // The yes of the window's question.
            rows[1].count = 1;
            rows[1].order = 1;
            window->ExecuteTransaction();
        }
        // The window is closed before the talk is released, as at the end of a real bait talk; the
        // next update then reads the remembered choice and leaves phase 13.
        talk->CloseShop();
        SetTalkBusy(false);
        game->Update();
        EXPECT_EQ(m.phase, c.phase) << c.what;
        EXPECT_EQ(m.step, c.step) << c.what;
        game->DestroyNow();
    }
}

// The bait talk's item list holds the game in menu mode while it is up. The world holds then, but the game
// goes on reading the row under the list's cursor, and the conversation goes on driving the list: with
// either held the list would never end, or end with no bait seen.
TEST_F(FishingVisit, WhileTheBaitListHoldsTheGameInMenuModeTheGameAndTheTalkDrivingTheListRunOn) {
    // A probe action takes the part of the world. It logs its updates under its id, so the absence
    // of \"U3\" shows that it was held.
    constexpr int32_t kWorldActionId = 3;
    CActionMini27Fishing* game = Start();
    CFishingManager& m = *game->GetManager();
    auto* world = new ProbeAction(kWorldActionId, 5);
    ASSERT_NE(world, nullptr);
    m.SetPhase(13);
    SetTalkBusy(true);
    CMsgShopBase* window = talk->OpenShop(kPresentWindowKind, 0);  // it asks for menu mode as it opens
    ASSERT_NE(window, nullptr);
    ShopRow* rows = window->AllocateRows(2);
    ASSERT_NE(rows, nullptr);
    rows[0].itemId = 40;
    rows[1].itemId = 41;
    window->rowCount = 2;
    window->cursor = 1;
    ASSERT_EQ(window->state, 0);
    // The request for menu mode is taken during this frame, so the world may still have run in it.
    // The log is cleared afterwards and the following frame is the first one judged.
    manager->RunFrame();  // the mode request is taken
    ASSERT_EQ(manager->m_gameMode, kActionMenuGameMode);
    ActionLog().clear();
    manager->RunFrame();
    EXPECT_EQ(m.baitChosen, 1) << "the game read the bait under the list's cursor";
    ASSERT_EQ(talk->shopWindow, window);
    // Leaving state 0 shows that the conversation was updated in menu mode; had it been held, the
    // window would still be in the state it was opened with.
    EXPECT_NE(window->state, 0) << "the conversation drove its list (on to its file, missing here)";
    EXPECT_EQ(std::count(ActionLog().begin(), ActionLog().end(), "U" + std::to_string(kWorldActionId)), 0) << "the world holds";
    talk->CloseShop();
    SetTalkBusy(false);
    // A list's layout opens in menu mode too.
    manager->PushModeRequest(kActionMenuGameMode);
    ASSERT_NE(CreateAction(kShopLayoutActionId, nullptr), nullptr);
    // Runs one frame more than the opening takes, because the loop includes kOpenFrames itself.
    // The layout has to be ready by then although the game mode is still the menu's.
    for (int32_t i = 0; i <= CActionShop::kOpenFrames; ++i) manager->RunFrame();
    ASSERT_EQ(manager->m_gameMode, kActionMenuGameMode);
    const auto* layout = dynamic_cast<const CActionShop*>(GetActionById(kShopLayoutActionId));
    ASSERT_NE(layout, nullptr);
    EXPECT_TRUE(layout->IsReady());
}

// The row under the bait list's cursor gives the bait's best range on the meter and the kinds it draws from
// its texts in the item table (columns 51, 52 and 57).
TEST_F(FishingVisit, TheBaitUnderTheListsCursorGivesItsRangeAndKindsFromTheItemTable) {
    constexpr uint16_t kBait = 41;
    zelk_test::ItemTableTexts items;
    items.Set(kBait, 51, "20");
    items.Set(kBait, 52, "90");
    // The list is read item by item: 3 counts, the letters before 5 are skipped, 17 is the last
    // kind there is, and 18 is dropped because the flags run from 0 to 17.
    items.Set(kBait, 57, "3,Ab5,17,18");
    CActionMini27Fishing* game = Start();
    CFishingManager& m = *game->GetManager();
    m.SetPhase(13);
    SetTalkBusy(true);
    CMsgShopBase* window = talk->OpenShop(kPresentWindowKind, 0);
    ASSERT_NE(window, nullptr);
    ShopRow* rows = window->AllocateRows(1);
    ASSERT_NE(rows, nullptr);
    rows[0].itemId = kBait;
    window->rowCount = 1;
    // The single row is already under the cursor, so one update both chooses the bait and fills in
    // its range and kinds.
    window->cursor = 0;
    game->Update();
    EXPECT_EQ(m.baitChosen, 1);
    EXPECT_EQ(m.baitRangeLow, 20);
    EXPECT_EQ(m.baitRangeHigh, 90);
    for (int32_t kind = 0; kind < 18; ++kind)
        EXPECT_EQ(m.baitKindFlags[kind], kind == 3 || kind == 5 || kind == 17 ? 1 : 0) << kind;
    talk->CloseShop();
    SetTalkBusy(false);
}

// The engine's file system with a file manager stepped by the test, and the shop windows' present file in a
// pack mounted where the window looks for it.
class PresentFileOnDisk {
public:
    explicit PresentFileOnDisk(const std::vector<uint8_t>& present) {
        // The three services start in this order, and the chain stops at the first that fails. The
        // test asserts on the result before it uses the disc.
        started = vqd::handle_table_init(4096) == 0 && vqd::time_init() == 0 && vqd::file_system_start(128, 0) == 0;
        files = new CFileManager(64);
        files->m_loadingMode = 1;
        files->m_stepsPerFrame = kFileManagerNoStepLimit;
        g_pFileManager = files;
        char folder[shop_file::kPathBytes];
        // The folder name comes from the shop windows' own formatter, so the pack is mounted where
        // the present window will look.
        FormatShopFilePath(folder, sizeof folder, "data/wdr%s/common/shop", 0);
        // The archive is mounted on memory and reads from this string, which is why the pack is a
        // member and lives until after the unmount.
        pack = zelk_test::write_par({{"present.bin", std::string(present.begin(), present.end())}});
        mount = vqd::archive_mount(folder, pack.data(), pack.size(), 0, vqd::kArchiveOnMemory);
    }
    // Open requests are cancelled and waited for first, so none still reads the pack when it is
    // unmounted. The manager goes before the file system it uses, and the handle table goes last.
    ~PresentFileOnDisk() {
        files->CancelAll();
        files->WaitAll();
        if (mount != 0) vqd::archive_unmount(mount);
        g_pFileManager = nullptr;
        delete files;
        vqd::file_system_stop();
        vqd::handle_table_release();
    }
    // Frames of the file manager until its ring is empty.
    bool Pump() {
        // Repeats single frames of the file manager until no request is pending, and gives false
        // if that does not happen in the time the helper allows.
        return zelk_test::eventually([this] {
            files->Update();
            return !files->HasPendingRequests();
        });
    }
    bool started = false;
    uint32_t mount = 0;
    std::string pack;
    CFileManager* files = nullptr;
};

TEST_F(FishingVisit, BaitWindowSpeaksOfBaitOnceItsFileHasArrived) {
    zelk_test::ItemListFileSpec spec;
    spec.present = true;
    // The file's own texts differ from the game's, so each check below tells which of the two
    // supplied a line.
    spec.texts = {"a", "b", "c", "d", "the file's nothing to give", "the file's intro", "the file's question"};
    PresentFileOnDisk disk(zelk_test::write_item_list_file(spec));
    ASSERT_TRUE(disk.started);
    ASSERT_NE(disk.mount, 0u);
    CActionMini27Fishing* game = Start();
    CFishingManager& m = *game->GetManager();
    m.SetPhase(13);
    SetTalkBusy(true);
    auto* window = dynamic_cast<CMsgPresent*>(talk->OpenShop(kPresentWindowKind, 0));
    ASSERT_NE(window, nullptr);
    game->Update();            // the game hooks the window before its file arrives
    talk->UpdateShopWindow();  // the window asks for its file
    ASSERT_EQ(window->state, 1);
    // A second update without running the file manager has to leave the window waiting in state 1,
    // as its file has not been delivered.
    talk->UpdateShopWindow();
    EXPECT_EQ(window->state, 1) << "waiting for the file";
    ASSERT_TRUE(disk.Pump());
    // The game is updated between the file's arrival and the window's next step, in the order of a
    // running visit. The window then picks up the replaced texts when it moves on.
    game->Update();
    talk->UpdateShopWindow();
    // The bag holds no bait: the window goes straight to its closing line, the game's words over the file's.
    EXPECT_EQ(window->state, 12);
    EXPECT_STREQ(window->message, "（使えそうなエサを持っていないな……。\n　どこかで調達してから出直そう。）");
    EXPECT_STREQ(window->PresentText(CMsgPresent::kQuestion), "このアイテムをエサとして使用しますか？");
    EXPECT_STREQ(window->PresentText(CMsgPresent::kIntro), "the file's intro") << "the other texts stay the file's";
    talk->CloseShop();
    SetTalkBusy(false);
    manager->DestroyAll();  // the talk lets go of the window's file while the file system still runs
}

// Numbers are found inside the comma-separated items: \"a5\" gives 5, \"2x9\" gives 2 because
// reading ends at the x, and a bare letter gives nothing. A number too large for a kind is dropped
// without spoiling the next, so \"99999999999,1\" still gives 1.
TEST(FishingBait, KindListMarksTheNumbersBelowEighteen) {
    const struct {
        const char* text;
        std::set<int32_t> kinds;
    } cases[] = {
        {"3,A,17,18", {3, 17}}, {"", {}}, {nullptr, {}}, {"a5,b,12", {5, 12}}, {"2x9,4", {2, 4}}, {"0", {0}}, {"99999999999,1", {1}},
    };
    for (const auto& c : cases) {
        int32_t flags[18];
        // Filled with 7 so that an entry the parser fails to write is caught: each flag has to
        // come back as 0 or 1, also for null or empty text.
        for (int32_t& f : flags) f = 7;
        ParseFishingBaitKinds(c.text, flags);
        std::set<int32_t> got;
        for (int32_t k = 0; k < 18; ++k) {
            if (flags[k] == 1) got.insert(k);
            else EXPECT_EQ(flags[k], 0);
        }
        EXPECT_EQ(got, c.kinds) << (c.text != nullptr ? c.text : "null");
    }
}

// A row gives its item, the flag that opens it (0xFFFF for none) and its weight. A weight of 100
// keeps a row out, as does a flag that is down. If no row is left, or the drawn item is 1179, the
// result is item 2.
TEST_F(FishingVisit, TreasureSkipsWeightHundredAndClosedGates) {
    const struct {
        const char* what;
        std::vector<zelk_test::FishingTreasureRowSpec> rows;
        int32_t item;
    } cases[] = {
        {"only the open row can be drawn", {{50, 0xFFFF, 100, 0}, {60, 700, 40, 0}, {70, 0xFFFF, 10, 0}}, 70},
        {"every row excluded gives item 2", {{50, 0xFFFF, 100, 0}, {60, 700, 40, 0}}, 2},
        {"no rows gives item 2", {}, 2},
        {"an item of 1179 gives item 2", {{1179, 0xFFFF, 10, 0}}, 2},
    };
    for (const auto& c : cases) {
        CActionMini27Fishing* game = Start();
        CFishingManager& m = *game->GetManager();
        GiveTables(m, c.rows);
        // The choice is random, so it is repeated; a row that should be excluded would probably
        // turn up within twenty draws.
        for (int32_t draw = 0; draw < 20; ++draw) EXPECT_EQ(m.ChooseTreasureItem(), c.item) << c.what;
        game->DestroyNow();
    }
    // An open gate lets its row in.
    CScenarioState::SetNamedFlag(700, 1);
    CActionMini27Fishing* game = Start();
    // The same row as in the closed-gate cases, alone in the table, so an open gate makes 60 the
    // only possible result.
    GiveTables(*game->GetManager(), {{60, 700, 40, 0}});
    EXPECT_EQ(game->GetManager()->ChooseTreasureItem(), 60);
}

// The first 30 is stored but not announced as a record, since there was nothing to beat. Another
// 30 and a 29 change nothing, and 31 replaces the best size and is announced.
TEST_F(FishingVisit, RecordKeepsOnlyStrictlyLargerCatches) {
    CActionMini27Fishing* game = Start();
    CFishingManager& m = *game->GetManager();
    m.character = 2;
    const struct {
        int32_t size;
        int32_t newRecord;
        uint16_t best;
    } catches[] = {{30, 0, 30}, {30, 0, 30}, {29, 0, 30}, {31, 1, 31}};
    for (const auto& c : catches) {
        // Kind 4 is kept at bit 31 - 4 = 27 of the caught masks, as kinds count down from the top
        // bit.
        m.fishCtrl->chosen = 4;
        SetCatchSize(m, c.size);
        m.SetPhase(24);
        game->Update();
        EXPECT_EQ(m.newRecord, c.newRecord) << c.size;
        // The game waits until the model window, action 214, is gone. Destroying it does what the
        // player's closing of it would do.
        if (CActionBase* window = GetActionById(214)) window->DestroyNow();
        game->Update();
        EXPECT_EQ(m.phase, 28);
        EXPECT_EQ(fishing_record::BestSize(4), c.best);
        EXPECT_EQ(fishing_record::Catcher(4), 2);
        EXPECT_NE(fishing_record::CaughtMask() & (1u << (31 - 4)), 0u);
        // The record mark belongs to one catch and is cleared on the way out, otherwise the next
        // catch would be announced as a record too.
        EXPECT_EQ(m.newRecord, 0);
    }
    EXPECT_NE(m.kindsCaught & (1u << (31 - 4)), 0u);
}

// The flag rises only on the step from 4 to 5: going from 9 to 10 leaves it down, although 10 is
// more than five. At 10 the counter stays, so one more cast does not move it.
TEST_F(FishingVisit, CastCounterStopsAtTenAndRaisesFlag967AtFive) {
    const struct {
        uint8_t before;
        uint8_t after;
        int32_t flag;
    } cases[] = {{3, 4, 0}, {4, 5, 1}, {9, 10, 0}, {10, 10, 0}};
    for (const auto& c : cases) {
        CScenarioState::SetNamedFlag(967, 0);
        fishing_record::SetCastCounter(c.before);
        CActionMini27Fishing* game = Start();
        CFishingManager& m = *game->GetManager();
        // The question's step counts a cast only if one was finished, so the mark is set before
        // the step is run directly.
        m.castFinished = 1;
        m.SetPhase(28);
        m.step = &CFishingManager::StepAskContinue;
        game->Update();
        EXPECT_EQ(fishing_record::CastCounter(), c.after) << int(c.before);
        EXPECT_EQ(CScenarioState::TestNamedFlag(967, 1), c.flag) << int(c.before);
        EXPECT_EQ(m.hasFished, 1);
        // "continue" sets the tackle up for the next bait.
        talk->choiceResult = 0;
        m.baitChosen = 1;
        // Any value but 0 would do; it shows that going on sets the rod back, while the chosen
        // bait is dropped and phase 12 asks for a new one.
        m.tackle->rod->stepCounter = 50;
        game->Update();
        EXPECT_EQ(m.phase, 12);
        EXPECT_EQ(m.baitChosen, 0);
        EXPECT_EQ(m.tackle->rod->stepCounter, 0u);  // the rod was set back for the next raise
        game->DestroyNow();
    }
}

// The fifth cast is fishing's half of the outdoor trophy: after golf's half it unlocks the trophy, before it
// only the flag is set.
TEST_F(FishingVisit, TheFifthCastCompletesTheOutdoorTrophyOnceGolfHasItsHalf) {
    // The unlocked trophies are one global bit mask, saved here and cleared for each case so that
    // a bit from an earlier case cannot pass the check.
    const uint64_t savedTrophies = g_UnlockedTrophies;
    const uint64_t outdoor = uint64_t(1) << Trophy::MR_OUT_DOOR;
    for (const int32_t golfDone : {0, 1}) {
        g_UnlockedTrophies = 0;
        CScenarioState::SetNamedFlag(967, 0);
        CScenarioState::SetNamedFlag(968, golfDone);
        // One below the fifth cast, so that the single update below raises flag 967 in both cases.
        // Only the trophy depends on flag 968, golf's half.
        fishing_record::SetCastCounter(4);
        CActionMini27Fishing* game = Start();
        CFishingManager& m = *game->GetManager();
        m.castFinished = 1;
        m.SetPhase(28);
        m.step = &CFishingManager::StepAskContinue;
        game->Update();
        EXPECT_EQ(CScenarioState::TestNamedFlag(967, 1), 1) << golfDone;
        EXPECT_EQ((g_UnlockedTrophies & outdoor) != 0, golfDone == 1) << golfDone;
        game->DestroyNow();
    }
    CScenarioState::SetNamedFlag(968, 0);
    g_UnlockedTrophies = savedTrophies;
}

TEST_F(FishingVisit, TackleRunsOnlyInTheWaterPhasesAndNeverDrawsInThe2DPass) {
    CActionMini27Fishing* game = Start();
    CFishingManager& m = *game->GetManager();
    // A tackle at rest raises its rod one frame further on every update it gets.
    // Phase 15 hands over to 16 within its own frame, so only the draw, which keeps the phase, tells it.
    const std::set<int32_t> water = {15, 16, 17, 20, 22, 27};
    // Phases 18, 19 and 21 lie between phases that run the tackle but must hold it still. Phases
    // 29 and -1 have no work of their own and must not move it either.
    for (int32_t phase : {16, 17, 18, 19, 20, 21, 22, 27, 29, -1}) {
        const uint32_t before = m.tackle->rod->stepCounter;
        m.SetPhase(phase);
        game->Update();
        EXPECT_EQ(m.tackle->rod->stepCounter - before, water.count(phase) != 0 ? 1u : 0u) << phase;
    }
    for (int32_t phase : {14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 27, 28, 29, -1}) {
        // A new recorder for each phase, so that its list holds the draws of this one call only.
        zelk_test::recording_context lines;
        m.SetPhase(phase);
        game->DrawPass(13);
        EXPECT_EQ(lines.draws().size(), water.count(phase) != 0 ? 1u : 0u) << "drawn in phase " << phase;
    }
    m.SetPhase(18);
    // Phase 18 normally holds the tackle, so a step of 1 here can only come from the override.
    m.tackleOverride = 1;
    const uint32_t before = m.tackle->rod->stepCounter;
    game->Update();
    EXPECT_EQ(m.tackle->rod->stepCounter - before, 1u);

    zelk_test::recording_context recorder;
    m.SetPhase(16);
    // Compared as a difference because the phase loop above has already drawn prompts. The three
    // DrawPass calls that follow, in passes 22, 13 and 13, each add one.
    const int32_t prompts = m.layout->promptDraws;
    game->DrawPass(22);
    EXPECT_TRUE(recorder.draws().empty());
    game->DrawPass(13);
    const std::vector<zelk_test::recorded_draw> strips = recorder.draws();
    ASSERT_EQ(strips.size(), 1u);  // the line; a rod without a chain draws nothing
    EXPECT_EQ(strips[0].stride, 28u);
    // A line of n links has n + 1 nodes, and the strip has one vertex for each of them.
    EXPECT_EQ(strips[0].count, uint32_t(m.tackle->line->linkCount + 1));
    m.SetPhase(40);  // no phase runs, the prompt still draws
    game->DrawPass(13);
    EXPECT_EQ(m.layout->promptDraws - prompts, 3);
}

// Flag 1369, raised before the game is made, puts a request for kind 17 on this visit. Teardown
// answers it by the kinds caught: with bit 31 - 17 = 14 set it raises flag 1393, otherwise 1394.
// Flag 1575 is raised either way.
TEST_F(FishingVisit, TeardownSettlesPendingRequests) {
    const struct {
        uint32_t caught;
        int32_t flag1393;
        int32_t flag1394;
    } cases[] = {{0, 0, 1}, {1u << (31 - 17), 1, 0}};
    for (const auto& c : cases) {
        CScenarioState::SetNamedFlag(1393, 0);
        CScenarioState::SetNamedFlag(1394, 0);
        // Has to be up before Start, as the manager already shows the request as pending right
        // after its creation.
        CScenarioState::SetNamedFlag(1369, 1);
        CActionMini27Fishing* game = Start();
        EXPECT_EQ(game->GetManager()->request1Pending, 1);
        game->GetManager()->kindsCaught = c.caught;
        game->DestroyNow();
        EXPECT_EQ(CScenarioState::TestNamedFlag(1393, 1), c.flag1393);
        EXPECT_EQ(CScenarioState::TestNamedFlag(1394, 1), c.flag1394);
        EXPECT_EQ(CScenarioState::TestNamedFlag(1575, 1), 1);
    }
}

// The story takes the case only if flag 1099 is up, counter 43 stands at 2 and the character is 1.
// Then flag 1100 rises, the counter goes to 3 and the game quits. With another character the same
// case opens the item window as usual.
TEST_F(FishingVisit, CaseWithAnItemOpensTheItemWindowUnlessTheStoryTakesIt) {
    const struct {
        const char* what;
        int32_t storyFlag;
        int32_t counter;
        int32_t character;
        int32_t phase;
        int32_t flag1100;
    } cases[] = {
        {"plain case", 0, 0, 1, 26, 0},
        {"story case with another character", 1, 2, 0, 26, 0},
        {"story case", 1, 2, 1, 28, 1},
    };
    UseLiveScenario();
    for (const auto& c : cases) {
        CScenarioState::SetNamedFlag(1099, c.storyFlag);
        CScenarioState::SetNamedFlag(1100, 0);
        // Counters are changed by adding, so the difference to the wanted value is added. After an
        // earlier case left 3, a wanted 2 adds -1.
        CScenarioState::AddNamedCounter(43, c.counter - CScenarioState::GetNamedCounter(43));
        CActionMini27Fishing* game = Start();
        CFishingManager& m = *game->GetManager();
        m.character = c.character;
        m.fishCtrl->chosen = kFishingCaseKind;
        // A single open row makes the drawn item certain, so no random seed is needed.
        GiveTables(m, {{321, 0xFFFF, 10, 0}});
        m.SetPhase(24);
        game->Update();  // the case is shown and its item drawn
        ASSERT_EQ(m.phase, 25) << c.what;
        EXPECT_EQ(m.treasureItem, 321) << c.what;
        game->Update();  // waits for the model window
        EXPECT_EQ(m.phase, 25) << c.what;
        ASSERT_NE(GetActionById(214), nullptr);
        GetActionById(214)->DestroyNow();
        game->Update();
        EXPECT_EQ(m.phase, c.phase) << c.what;
        EXPECT_EQ(CScenarioState::TestNamedFlag(1100, 1), c.flag1100) << c.what;
        if (c.phase == 28) {
            EXPECT_EQ(m.step, &CFishingManager::StepQuit);
            EXPECT_EQ(CScenarioState::GetNamedCounter(43), 3);
        } else {
            // In the cases where the player keeps the item, the overlay now draws the message
            // about it.
            EXPECT_EQ(m.overlay, &CFishingManager::DrawTreasureMessage) << c.what;
        }
        game->DestroyNow();
    }
}

// The text names the chosen fish's kind and its entry's size between colour tags. A new record
// only appends a second line, so the first line is the same in both checks.
TEST_F(FishingVisit, CatchTextNamesTheKindAndSizeAndMarksANewRecord) {
    CActionMini27Fishing* game = Start();
    CFishingManager& m = *game->GetManager();
    m.fishCtrl->chosen = 5;
    SetCatchSize(m, 42);
    char text[256];
    m.FormatCatchText(text, sizeof text);
    EXPECT_STREQ(text, "「<Color:8>真鯛 <Color:Default>42cm」を釣り上げた！");
    m.newRecord = 1;
    m.FormatCatchText(text, sizeof text);
    EXPECT_STREQ(text, "「<Color:8>真鯛 <Color:Default>42cm」を釣り上げた！\n<Color:5>自己新記録更新！");
}

// The tutorial page is shown once. The first update opens it, clears the pending mark and raises
// flag 618, and the phase stays at 14 until the page is gone.
TEST_F(FishingVisit, TutorialPausesOnceThenCasts) {
    CActionMini27Fishing* game = Start();
    CFishingManager& m = *game->GetManager();
    ASSERT_EQ(m.tutorialPending, 1);
    m.SetPhase(14);
    game->Update();
    EXPECT_EQ(m.phase, 14);
    EXPECT_EQ(m.tutorialPending, 0);
    EXPECT_NE(CScenarioState::TestNamedFlag(618, 1), 0);
    // While the page holds the game paused the cast waits.
    g_pActionManager->SetGameMode(3);
    for (int32_t i = 0; i < 5; ++i) game->Update();
    EXPECT_EQ(m.phase, 14);
    // The step flag remembers that the page was opened and is being waited for; it goes back to 0
    // when the phase is left.
    EXPECT_EQ(m.stepFlag, 1);
    g_pActionManager->SetGameMode(0);
    game->Update();
    // The previous phase is checked because phase 15 hands over to 16 within its own frame, so the
    // current phase is not a fixed number to compare with.
    EXPECT_EQ(m.previousPhase, 14);
    EXPECT_EQ(m.stepFlag, 0);
    // Later the tutorial is skipped at once.
    m.SetPhase(14);
    game->Update();
    EXPECT_EQ(m.previousPhase, 14);
    EXPECT_NE(m.phase, 14);
}

// The overlay is a plain function pointer and cannot carry a counter of its own, so the calls are
// counted in a global that the test sets to 0 first.
int32_t g_fishingOverlayCalls = 0;
void CountFishingOverlay(CFishingManager&) { ++g_fishingOverlayCalls; }

TEST_F(FishingVisit, OverlayDrawsOnlyInThe2DPass) {
    CActionMini27Fishing* game = Start();
    CFishingManager& m = *game->GetManager();
    g_fishingOverlayCalls = 0;
    m.overlay = &CountFishingOverlay;
    for (int32_t pass : {10, 13, 18}) game->DrawPass(pass);
    EXPECT_EQ(g_fishingOverlayCalls, 0);
    game->DrawPass(22);
    EXPECT_EQ(g_fishingOverlayCalls, 1);
}

// The update that opens the greeting enters phase 8. The next 31 leave it there with no animation
// played, shown by -1, and the 32nd starts animation 3 and moves on to phase 9.
TEST_F(FishingVisit, GreetingFlourishComesAfter31Frames) {
    CScenarioState::SetNamedFlag(618, 1);
    CActionMini27Fishing* game = Start();
    CFishingManager& m = *game->GetManager();
    m.SetPhase(7);
    game->Update();
    ASSERT_EQ(m.phase, 8);
    for (int32_t i = 0; i < 31; ++i) game->Update();
    EXPECT_EQ(m.phase, 8);
    EXPECT_EQ(m.layout->lastIndicatorAnimation, -1);
    game->Update();
    EXPECT_EQ(m.phase, 9);
    EXPECT_EQ(m.layout->lastIndicatorAnimation, 3);
}

// The camera manager is created before the game, so that the game finds it and can register its
// camera while it is being made.
TEST_F(FishingVisit, CameraIsMadeCurrentAtOnceAndRemovedAtTeardown) {
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    ASSERT_EQ(g_pActionCameraManager, cameras);
    CActionMini27Fishing* game = Start();
    CFishingManager& m = *game->GetManager();
    ASSERT_GE(m.cameraId, 0);
    EXPECT_EQ(cameras->GetCurrentCameraId(), m.cameraId);
    EXPECT_EQ(cameras->FindCamera(m.cameraId), m.camera);
    // Copied because the fishing manager is destroyed together with the game.
    const int32_t id = m.cameraId;
    game->DestroyNow();
    // The camera is looked for only after the camera manager has run a frame following the
    // teardown.
    cameras->Update();
    EXPECT_EQ(cameras->FindCamera(id), nullptr);
}

TEST_F(FishingVisit, GameMissingAPartEndsAtItsFirstFrame) {
    CActionMini27Fishing* game = Start();
    CFishingManager& m = *game->GetManager();
    delete m.layout;
    // The field is cleared after the delete because the manager owns the layout and would
    // otherwise free it again at its teardown.
    m.layout = nullptr;
    game->Update();
    game->Update();
    EXPECT_EQ(m.failed, 1);
    EXPECT_EQ(mission.finishes.size(), 1u);
    EXPECT_EQ(m.treasureTable, nullptr);  // nothing is loaded for a game that cannot run
    for (int32_t i = 0; i < 5; ++i) game->Update();
    EXPECT_EQ(mission.finishes.size(), 1u);
}

TEST_F(FishingVisit, ListenerIsNamedAfterTheManagerAndReadsEveryButtonAndAxis) {
    CActionMini27Fishing* game = Start();
    const CSIXAXISListener* listener = game->GetManager()->listener;
    ASSERT_NE(listener, nullptr);
    ASSERT_NE(listener->m_name, nullptr);
    EXPECT_STREQ(listener->m_name, "CFishingManager::CFishingManager");
    EXPECT_EQ(listener->m_claim.buttons, -1);
    // Only the low byte of the axis claim is compared; the bits above it are left open. The button
    // claim of -1 has all its bits set.
    EXPECT_EQ(listener->m_claim.axes & 0xFFu, 0xFFu);
}

// A mesh without parts that draws nothing. The tests only compare its address, to see which of the
// spot's meshes reached the rod and the line.
class FishingMeshStandIn final : public IStagePartMesh {
public:
    uint32_t AttributeWord() const override { return 0; }
    uint32_t PartCount() const override { return 0; }
    uint16_t PartMaterialAttribute(uint32_t) const override { return 0; }
    void DrawPartItems(uint32_t) override {}
    void ApplyPartMaterial(uint32_t) override {}
    void ApplyPartTexture(uint32_t) override {}
    void OnMaterialSet(uint32_t) override {}
    void GetBoundingBox(float centre[4], float halfExtents[4]) const override {
        // Both arrays are filled, so that a caller measuring the mesh gets an empty box at the
        // origin and not uninitialised values.
        for (int32_t i = 0; i < 4; ++i) centre[i] = halfExtents[i] = 0.0f;
    }
    void DrawOpaqueQueueTranslucent() override {}
    void DrawLuminanceQueueTranslucent() override {}
};

FishingMeshStandIn g_fishingMeshes[3];
// Answers by id alone and ignores the stage and the area. Ids outside 500 to 502 give null, which
// the lookup's caller has to expect.
IStagePartMesh* FishingSpotMeshes(CActionStage*, uint16_t id, stage::CStageArea*) {
    return id == 500 ? &g_fishingMeshes[0] : id == 501 ? &g_fishingMeshes[1] : id == 502 ? &g_fishingMeshes[2] : nullptr;
}

TEST_F(FishingVisit, RodAndLineAreBuiltOnTheSpotsMeshes500And501) {
    const StageMeshLookup previous = SetStageMeshLookup(&FishingSpotMeshes);
    CActionMini27Fishing* game = Start();
    // The meshes are looked up while the game is created, so the old lookup can return right after
    // Start and before any check can fail.
    SetStageMeshLookup(previous);
    const CFishingTackle* tackle = game->GetManager()->tackle;
    ASSERT_NE(tackle, nullptr);
    EXPECT_EQ(tackle->rodMesh, &g_fishingMeshes[0]);
    EXPECT_EQ(tackle->lineMesh, &g_fishingMeshes[1]);
    EXPECT_EQ(tackle->rod->mesh, &g_fishingMeshes[0]);
    EXPECT_EQ(tackle->line->mesh, &g_fishingMeshes[1]);
}

// The manager holds the splash through an owning handle. In one case teardown has to kill a splash
// that still plays, in the other the particle manager took it back earlier; the live count must
// return to its starting value in both.
TEST_F(FishingVisit, TeardownKillsTheBiteSplashThroughTheParticleManager) {
    auto* particles = dynamic_cast<CActionPtcMan*>(CreateAction(kActionIdPtcMan, nullptr));
    ASSERT_NE(particles, nullptr);
    zelk_test::add_ptc_bodies(*particles, {3});
    const struct {
        const char* what;
        bool goneBefore;
    } cases[] = {{"splash still playing", false}, {"splash already taken back", true}};
    for (const auto& c : cases) {
        // Counted before the game starts, so that anything the game itself played and left behind
        // would show up as well.
        const size_t before = particles->LiveCount();
        CActionMini27Fishing* game = Start();
        CPtcInstance* splash = particles->Play(3);
        ASSERT_NE(splash, nullptr) << c.what;
        // Handing the splash over makes the game responsible for ending it.
        game->GetManager()->biteEffect.reset(splash);
        if (c.goneBefore) particles->Kill(splash);
        game->DestroyNow();
        EXPECT_EQ(particles->LiveCount(), before) << c.what;
    }
}

TEST_F(FishingVisit, WakeTrailIsDeletedAtTeardownAndByTheContinueQuestion) {
    const struct {
        const char* what;
        bool viaContinue;
    } cases[] = {{"teardown", false}, {"continue question", true}};
    for (const auto& c : cases) {
        const int32_t live = BcSeaTrail::Live();
        CActionMini27Fishing* game = Start();
        CFishingManager& m = *game->GetManager();
        // The manager takes ownership of the trail through this pointer; the count of live trails
        // tells when it is really deleted.
        m.wakeTrail = new BcSeaTrail;
        EXPECT_EQ(BcSeaTrail::Live(), live + 1) << c.what;
        if (c.viaContinue) {
            m.castFinished = 1;
            m.SetPhase(28);
            m.step = &CFishingManager::StepAskContinue;
            game->Update();
            // The question deletes the trail and clears the pointer. The teardown below then finds
            // null, and the live count must not fall a second time.
            EXPECT_EQ(m.wakeTrail, nullptr) << c.what;
            EXPECT_EQ(BcSeaTrail::Live(), live) << c.what;
        }
        game->DestroyNow();
        EXPECT_EQ(BcSeaTrail::Live(), live) << c.what;
    }
}

// Ids come from a counter shared by all trails, and other tests may have used some already, so
// only the step of one between neighbours is checked, not a fixed value.
TEST(FishingWakeTrail, EveryTrailTakesTheNextId) {
    BcSeaTrail a;
    BcSeaTrail b;
    EXPECT_NE(a.id, 0u);
    EXPECT_EQ(b.id, a.id + 1);
    EXPECT_EQ(b.accumulator, 0.0f);
}

// A manager whose phase draws are counted, as a game built on the interface would fill them in.
class PhaseDrawRecorder final : public CFishingManager {
public:
    void DrawPhaseInit() override { draws.push_back(0); }
    void DrawPhaseChooseBait() override { draws.push_back(13); }
    void DrawPhaseFight() override { draws.push_back(22); }
    void DrawPhaseEndTalk() override { draws.push_back(28); }
    // Phase numbers in the order they were drawn, with -1 for the overlay, so a single list shows
    // both what was drawn and what came first.
    std::vector<int32_t> draws;
};

// In pass 22 the phase draws before the overlay, so phase 13 gives 13 and then -1. Phase 5 has no
// recorded draw and phase 29 none at all, so only the overlay remains there. In the other passes
// the overlay is absent.
TEST_F(FishingVisit, EachPassFirstDrawsTheCurrentPhase) {
    PhaseDrawRecorder m;
    const struct {
        int32_t phase;
        int32_t pass;
        std::vector<int32_t> draws;
    } cases[] = {
        {0, 10, {0}}, {13, 22, {13, -1}}, {22, 18, {22}}, {28, 13, {28}}, {5, 22, {-1}}, {29, 22, {-1}}, {-1, 10, {}},
    };
    // The overlay of the 2-D pass marks itself -1.
    m.overlay = [](CFishingManager& self) { static_cast<PhaseDrawRecorder&>(self).draws.push_back(-1); };
    for (const auto& c : cases) {
        m.draws.clear();
        m.SetPhase(c.phase);
        m.Draw(c.pass);
        EXPECT_EQ(m.draws, c.draws) << c.phase << " pass " << c.pass;
    }
}

// Rows are read in place. They follow a header of 16 bytes and are 140 bytes long, so row 1 begins
// at byte 16 + 140 = 156 of the delivered file.
TEST_F(FishingVisit, FishControlReadsTheRowsOfTheTableOnceItHasArrived) {
    CActionMini27Fishing* game = Start();
    CFishingManager& m = *game->GetManager();
    EXPECT_EQ(m.fishCtrl->GetFishRow(0), nullptr);
    zelk_test::FishingFishRowSpec first, second;
    first.id = 7;
    second.id = 9;
    second.sizeMax = 55;
    fishBytes = Bytes(zelk_test::WriteFishingFishTable({first, second}));
    treasureBytes = Bytes(zelk_test::WriteFishingTreasureTable({}));
    m.fishTable = new CFishingFishFile("fish.bin", 2, kFileLoadAlloc);
    m.treasureTable = new CFishingTreasureFile("treasure.bin", 2, kFileLoadAlloc);
    Deliver(*m.treasureTable, treasureBytes);
    Deliver(*m.fishTable, fishBytes);
    EXPECT_EQ(m.fishCtrl->GetFishRow(0), nullptr);  // not yet handed to the fish control
    m.SetPhase(2);
    // Phase 2 hands the arrived table to the fish control and moves on to 3. Until then a row is
    // asked for in vain and comes back as null, even though the bytes are there.
    game->Update();
    ASSERT_EQ(m.phase, 3);
    const FishingFishRow* row0 = m.fishCtrl->GetFishRow(0);
    const FishingFishRow* row1 = m.fishCtrl->GetFishRow(1);
    ASSERT_NE(row0, nullptr);
    ASSERT_NE(row1, nullptr);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(row0), fishBytes.data() + 16);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(row1), fishBytes.data() + 16 + 140);
    EXPECT_EQ(row0->id, 7u);
    EXPECT_EQ(row1->id, 9u);
    EXPECT_EQ(row1->sizeMax, 55u);
}

TEST_F(FishingVisit, CaseDrawsItsItemByWeightAmongTheEligibleRows) {
    // Eligible: 101, 103 and 105 with shares 0.1, 0.3 and 0.6 of their total 200 (102 weighs 100, 104's gate
    // is closed).
    const std::vector<zelk_test::FishingTreasureRowSpec> rows = {
        {101, 0xFFFF, 20, 0}, {102, 0xFFFF, 100, 0}, {103, 0xFFFF, 60, 0}, {104, 700, 50, 0}, {105, 0xFFFF, 120, 0},
    };
    CActionMini27Fishing* game = Start();
    CFishingManager& m = *game->GetManager();
    GiveTables(m, rows);
    random.Seed(20270101u);  // after the set-up's own draws
    // A second generator with the same seed runs alongside the game's. It predicts each draw as
    // long as the game takes exactly one number per case, so an extra draw anywhere in the phase
    // would break the match.
    CMtRandom oracle;
    oracle.Seed(20270101u);
    m.fishCtrl->chosen = kFishingCaseKind;
    std::map<int32_t, int32_t> drawn;
    constexpr int32_t kVisits = 2000;
    for (int32_t i = 0; i < kVisits; ++i) {
        m.treasureItem = kFishingNoTreasure;  // a case not yet opened
        m.SetPhase(24);
        game->Update();
        ASSERT_EQ(m.phase, 25);
        // Scales the 32-bit number to the range from 0 to 1. The shares add up to limits of 0.1
        // and 0.4: a value of 0.25 is past 101's share and gives 103, and 0.7 gives 105.
        const float r = float(oracle.Next()) * 2.3283064e-10f;
        const int32_t expected = r < 0.1f ? 101 : r < 0.4f ? 103 : 105;
        ASSERT_EQ(m.treasureItem, expected) << "draw " << i << " r " << r;
        ++drawn[m.treasureItem];
        // Removes this visit's model window, so the next one opens its own.
        if (CActionBase* window = GetActionById(214)) window->DestroyNow();
    }
    EXPECT_EQ(drawn.size(), 3u);
    // Out of 2000 visits about 200, 600 and 1200 are expected, with a margin of 50 for the first
    // and 80 for the other two.
    EXPECT_NEAR(drawn[101], kVisits / 10, kVisits / 40);
    EXPECT_NEAR(drawn[103], kVisits * 3 / 10, kVisits / 25);
    EXPECT_NEAR(drawn[105], kVisits * 6 / 10, kVisits / 25);
}

// The case's item is taken from the item-get window with decide; the window plays out its close and the
// game goes on to the question. A window that is not there holds nothing back, and gives nothing.
TEST_F(FishingVisit, TheCasesItemWindowGivesTheItemOnDecideAndAMissingWindowDoesNotHoldTheGame) {
    const struct {
        const char* what;
        bool windowStays;
        int32_t given;
    } cases[] = {
        {"decide on the window", true, 1},
        {"no window", false, 0},
    };
    // The new device manager is reached through its global pointer from here on and is deleted
    // through it at the end of the test.
    new CActInputDeviceManager();
    PadButtonState& pad = g_pInputDeviceManager->GetSlot(0)->m_state;
    for (const auto& c : cases) {
        CActionMini27Fishing* game = Start();
        CFishingManager& m = *game->GetManager();
        m.fishCtrl->chosen = kFishingCaseKind;
        SetCatchSize(m, 40);
        GiveTables(m, {{321, 0xFFFF, 10, 0}});
        // Taken before the case is opened, so that the check below counts only what the window
        // gave.
        const int32_t held = CountItemHeld(321);
        m.SetPhase(24);
        game->Update();  // the case is shown
        ASSERT_NE(GetActionById(214), nullptr);
        GetActionById(214)->DestroyNow();
        game->Update();  // the item-get window opens
        ASSERT_EQ(m.phase, 26) << c.what;
        auto* window = dynamic_cast<CActionItemGetWindow*>(GetActionById(kItemGetWindowActionId));
        ASSERT_NE(window, nullptr) << c.what;
        if (c.windowStays) {
            // Marks the layout as loaded by hand, which lets the window take the player's input
            // without its layout file.
            window->m_layoutReady = true;
            for (int32_t i = 0; i < 3; ++i) game->Update();
            EXPECT_EQ(m.phase, 26) << c.what << ": the window waits for the player";
            // The button's number is reduced to a bit of the 32-bit state word. The bit is set for
            // one update only, so decide counts as a single press.
            pad.pressed = 1u << (ConfirmButtonIndex & 31);
            game->Update();
            pad.pressed = 0;
            EXPECT_TRUE(window->m_closing) << c.what;
            EXPECT_EQ(m.overlay, &CFishingManager::DrawNothing) << c.what;
            game->Update();
            EXPECT_EQ(m.phase, 26) << c.what << ": the window is still closing";
            // The whole action manager runs here, because the window plays its close in its own
            // updates. The limit of 60 frames keeps a window that never closes from hanging the
            // test.
            for (int32_t i = 0; i < 60 && GetActionById(kItemGetWindowActionId) != nullptr; ++i) g_pActionManager->RunFrame();
            ASSERT_EQ(GetActionById(kItemGetWindowActionId), nullptr) << c.what;
        } else {
            window->DestroyNow();
        }
        // Leaving phase 26 may take a second update, so up to two are allowed.
        for (int32_t i = 0; i < 2 && m.phase == 26; ++i) game->Update();
        EXPECT_EQ(m.phase, 28) << c.what;
        EXPECT_EQ(m.step, &CFishingManager::StepAskContinue) << c.what;
        EXPECT_EQ(CountItemHeld(321) - held, c.given) << c.what;
        EXPECT_EQ(fishing_record::BestSize(kFishingCaseKind), 40) << c.what;
        EXPECT_EQ(m.treasureItem, kFishingNoTreasure) << c.what;
        game->DestroyNow();
        // Clears the item and the record size of this case, so the next one is checked against an
        // empty save.
        data->ResetGameData();
    }
    delete g_pInputDeviceManager;
}

TEST_F(FishingVisit, TreasureTakenWaitsForTheTalksItemWindowToClose) {
    CActionMini27Fishing* game = Start();
    CFishingManager& m = *game->GetManager();
    m.fishCtrl->chosen = kFishingCaseKind;
    SetCatchSize(m, 50);
    // With the step flag up, phase 26 is past the giving of the item and only waits for the talk's
    // window. The catch is recorded when that window is gone, not before.
    m.stepFlag = 1;  // the item-get window was closed and the item given
    m.SetPhase(26);
    ASSERT_NE(talk->OpenShop(kPresentWindowKind, 0), nullptr);
    game->Update();
    EXPECT_EQ(m.phase, 26);
    talk->CloseShop();
    game->Update();
    EXPECT_EQ(m.phase, 28);
    EXPECT_EQ(m.step, &CFishingManager::StepAskContinue);
    EXPECT_EQ(fishing_record::BestSize(kFishingCaseKind), 50);
}


// A started stream system holding the day's ambience and the sea on disc, with a game to hear them.
class FishingSound : public zelk_test::StreamTest {
protected:
    // The time of day and the streams on disc are set before the stream system starts, and the
    // game comes later still, as it asks for its two streams while it is being created.
    void SetUp() override {
        StreamTest::SetUp();
        StartActions();
        savedData = g_pSaveData;
        savedMission = CurrentMissionStandIn;
        savedTime = g_GameTimeOfDay;
        data = std::make_unique<CSaveData>();
        data->ResetGameData();
        g_pSaveData = data.get();
        CurrentMissionStandIn = &mission;
        g_GameTimeOfDay = 1;
        ClearFishingFlags();
        AddStream("data/snda2/stream/amb_futou_hiru.adx", 0);
        AddStream("data/snda2/stream/amb_sea.adx", 0);
        ASSERT_EQ(snd_stream::Start(snd_stream::kConfigNormal), 1);
        StreamFrames(2);
        talk = zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
        ASSERT_NE(talk, nullptr);
        talk->state = kCCCCStateReady;
    }
    // The stream fixture goes down before the save and the mission are put back, so a game it
    // still holds does not meet the old ones.
    void TearDown() override {
        ClearFishingFlags();
        g_GameTimeOfDay = savedTime;
        StreamTest::TearDown();
        g_pSaveData = savedData;
        CurrentMissionStandIn = savedMission;
    }
    CActionMini27Fishing* Start() {
        auto* game = dynamic_cast<CActionMini27Fishing*>(CreateAction(kFishingActionId, nullptr));
        EXPECT_NE(game, nullptr);
        // Checked at once, because a missing handle would make the volume checks below fail for a
        // reason that has nothing to do with fading.
        EXPECT_NE(game->GetManager()->ambienceStream, snd_stream::kNoHandle);
        EXPECT_NE(game->GetManager()->seaStream, snd_stream::kNoHandle);
        return game;
    }
    // Delivers the tables and runs the loading phases frame by frame (at most 600), calling `eachFrame`
    // with the frame's number before it.
    void LoadWhile(CActionMini27Fishing* game, const std::function<void(int32_t)>& eachFrame) {
        CFishingManager& m = *game->GetManager();
        game->Update();  // phase 0
        const std::string fishText = zelk_test::WriteFishingFishTable({zelk_test::FishingFishRowSpec{}});
        const std::string treasureText = zelk_test::WriteFishingTreasureTable({});
        fishBytes.assign(fishText.begin(), fishText.end());
        treasureBytes.assign(treasureText.begin(), treasureText.end());
        m.fishTable = new CFishingFishFile("fish.bin", 2, kFileLoadAlloc);
        m.treasureTable = new CFishingTreasureFile("treasure.bin", 2, kFileLoadAlloc);
        // Both loaders are handled through their common base, with the same steps as the other
        // fixture's delivery: external buffer, pointer, then the completion call.
        for (auto [loader, bytes] : {std::pair<CFileBase*, std::vector<uint8_t>*>{m.fishTable, &fishBytes},
                                     std::pair<CFileBase*, std::vector<uint8_t>*>{m.treasureTable, &treasureBytes}}) {
            loader->externalBuffer = true;
            loader->buffer = bytes->data();
            CFileBase::OnLoadComplete(loader, uint32_t(bytes->size()), 1, 0);
        }
        m.SetPhase(2);
        // Phases up to 4 are loading. The limit of 600 frames ends the loop if loading gets stuck,
        // and the callers then check that the phase went past 4.
        for (int32_t i = 0; i < 600 && m.phase <= 4; ++i) {
            eachFrame(i);
            StreamFrames(1);
            Step();  // the files the game asked for (the HUD's project is not on disc)
            game->Update();
        }
    }
    // The volume a stream is heard at this frame (0-100, before the user's settings).
    static float Heard(uint32_t handle) {
        // A handle holds the port's index in its low 16 bits and the stream's kind in the next 8.
        // Handle 0x00010002, for example, is index 2 of kind 1. There are 3 ports of one kind and
        // 8 of the other; an index beyond them, or an empty port, gives -1, which no volume
        // equals.
        const snd_stream::SystemState& s = snd_stream::State();
        const uint32_t index = handle & 0xFFFFu;
        const uint32_t kind = (handle >> 16) & 0xFFu;
        snd_stream::Port* port = kind == snd_stream::kKindAix ? (index < 3 ? s.aix[index] : nullptr)
                                                              : (index < 8 ? s.adx[index] : nullptr);
        return port != nullptr ? port->GetCurrentVolume() : -1.0f;
    }

    std::unique_ptr<CSaveData> data;
    CSaveData* savedData = nullptr;
    CMission* savedMission = nullptr;
    int32_t savedTime = 1;
    FinishRecorder mission;
    CCCC* talk = nullptr;
    std::vector<uint8_t> fishBytes, treasureBytes;
};

TEST_F(FishingSound, TheAmbienceAndTheSeaAreSilentWhileLoadingAndFadeInToTheirLevelsOnceReady) {
    CActionMini27Fishing* game = Start();
    CFishingManager& m = *game->GetManager();
    // Loading: the streams play, unheard.
    LoadWhile(game, [&](int32_t frame) {
        EXPECT_EQ(Heard(m.ambienceStream), 0.0f) << "frame " << frame;
        EXPECT_EQ(Heard(m.seaStream), 0.0f) << "frame " << frame;
    });
    ASSERT_GT(m.phase, 4);
    // The streams were already running while silent, so the fade only raises their volume and does
    // not have to start them.
    EXPECT_TRUE(snd_stream::IsPlaying(m.ambienceStream));
    EXPECT_TRUE(snd_stream::IsPlaying(m.seaStream));
    // Ready: both rise from silence over 180 frames to 80 and 25.
    StreamFrames(90);
    // Half of the 180 frames gives half of each level: 80 x 90 / 180 = 40 for the ambience and
    // 12.5 for the sea. The game is not updated here, so the stream system carries out the fade by
    // itself.
    EXPECT_NEAR(Heard(m.ambienceStream), 40.0f, 1.0f);
    EXPECT_NEAR(Heard(m.seaStream), 12.5f, 0.5f);
    // This makes 190 frames in all, past the end of the fade, so the levels can be compared
    // exactly and must not rise further.
    StreamFrames(100);
    EXPECT_EQ(Heard(m.ambienceStream), 80.0f);
    EXPECT_EQ(Heard(m.seaStream), 25.0f);
    game->DestroyNow();
}

// Quitting from the menu fades the picture to black and the ambience and the sea to silence over 180
// frames; the mission ends on the frame after.
TEST_F(FishingSound, QuitFadesThePictureAndTheStreamsOutOver180Frames) {
    // The mission needs a command for the picture's fade to be asked for. It is a local object, so
    // the pointer to it is cleared before the test ends.
    CMissionCommand command(&mission);
    mission.m_command = &command;
    ScreenFadeReset();
    CActionMini27Fishing* game = Start();
    CFishingManager& m = *game->GetManager();
    LoadWhile(game, [](int32_t) {});
    ASSERT_GT(m.phase, 4);
    // Lets the fade-in finish, so that the fade-out starts from the full 80 and its halfway value
    // is known.
    StreamFrames(190);
    ASSERT_EQ(Heard(m.ambienceStream), 80.0f);
    m.SetPhase(11);
    talk->choiceResult = 2;
    game->Update();  // the choice: the closing phase with the quit step
    ASSERT_EQ(m.phase, 28);
    game->Update();  // the quit
    EXPECT_EQ(g_ScreenFade.mode, 2) << "towards black";
    EXPECT_EQ(g_ScreenFade.target, 1.0f);
    // The fade counts in ticks and not in frames, so 180 frames are multiplied by the ticks each
    // frame takes.
    EXPECT_EQ(g_ScreenFade.remaining, 180 * g_ScreenFade.ticksPerFrame);
    EXPECT_EQ(g_ScreenFade.c1 | g_ScreenFade.c2 | g_ScreenFade.c3, 0);
    // Copied so that the checks keep asking about these two streams, whatever the game does with
    // its own fields as it ends.
    const uint32_t ambience = m.ambienceStream, sea = m.seaStream;
    // Frame 90 is the middle of the fade, at 40 and 12.5. At frame 180 the mission must still be
    // running, and frame 181 ends it, with both streams stopped by then.
    for (int32_t frame = 1; frame <= 181; ++frame) {
        StreamFrames(1);
        game->Update();
        if (frame == 90) {
            EXPECT_NEAR(Heard(ambience), 40.0f, 1.0f);
            EXPECT_NEAR(Heard(sea), 12.5f, 0.5f);
        }
        if (frame == 180) {
            EXPECT_TRUE(mission.finishes.empty());
        }
    }
    EXPECT_FALSE(snd_stream::IsPlaying(ambience));
    EXPECT_FALSE(snd_stream::IsPlaying(sea));
    EXPECT_EQ(mission.finishes, std::vector<bool>{true});
    game->DestroyNow();
    mission.m_command = nullptr;
    ScreenFadeReset();
}

}  // namespace
