/*
 * Drives the action manager step by step and checks what each step leaves behind. Speed changes,
 * mode changes and time scales are first stored as requests and take effect only in the matching
 * step, so a test queues something, runs UpdateGameSpeed, UpdateGameModes or a whole RunFrame, and
 * then reads the state. Probe actions write a letter and their id into a shared log, which shows
 * the order of updates and deletions. The pause query tests give probes chosen ids and answers,
 * then check how GetPauseMode weighs them against the requested type.
 */
#include "src/action/action_manager.h"

#include <gtest/gtest.h>

#include "engine/input/input_keyboard.h"
#include "src/input_device_manager.h"
#include "src/action/action_type_table.h"
#include "src/menu/home_window.h"
#include "src/menu/pause_root.h"
#include "src/scene/draw_node.h"
#include "src/stage/post_effect.h"
#include "tests/src/action/action_fixture.h"

namespace {

using Manager = ActionManagerTest;

// Builds its own managers instead of using the fixture. The device manager is created first and
// deleted last, because the final check still reads its slot after the action manager has gone.
TEST(ManagerInput, ReadsInputSlotZeroThroughItsOwnParkedListener) {
    auto* devices = new CActInputDeviceManager();
    auto* actions = new CActionManager();
    auto* listener = static_cast<CSIXAXISListener*>(actions->GetInputListener());
    ASSERT_NE(listener, nullptr);
    CSIXAXISSlot* slot = devices->GetSlot(0);
    EXPECT_EQ(listener->m_slot, slot);
    EXPECT_EQ(listener->m_row, 8);
    // The slot points at a claim stored inside the listener itself, so the listener has to leave
    // the slot when it is deleted or the slot would keep a dangling pointer.
    EXPECT_EQ(slot->m_state.reader, &listener->m_claim);
    EXPECT_EQ(listener->m_claim.axes & 0xFFu, 0xFFu);
    delete actions;  // its listener leaves the slot
    EXPECT_EQ(slot->RowCount(8), 0);
    delete devices;
}

// The first argument is the id, the second the priority. Priority 1 gives action 3, the three
// actions at priority 5 follow in creation order as 1, 2, 5, and priority 9 puts action 4 last.
TEST_F(Manager, UpdateListIsSortedByPriorityWithCreationOrderForTies) {
    new ProbeAction(1, 5);
    new ProbeAction(2, 5);
    new ProbeAction(3, 1);  // lower value, created later: updates first
    new ProbeAction(4, 9);
    new ProbeAction(5, 5);
    // Bit n of the mask stands for mode n, so 1 selects mode 0.
    manager->m_modeMask = 1;
    manager->RunFrame();
    std::vector<std::string> updates;
    for (const std::string& e : ActionLog())
        if (e[0] == 'U') updates.push_back(e);
    EXPECT_EQ(updates, (std::vector<std::string>{"U3", "U1", "U2", "U5", "U4"}));
}

// The depth is the index of the top entry and stands at 1 before the push. The push of 0 takes it
// to 2 and the pop brings it back to 1. Of the three further pops, the first reaches 0 and the
// other two find nothing below it.
TEST_F(Manager, SpeedPushAndPopThroughTheStack) {
    auto* postEffect = new CActionPostEffect(43, 25, 10, kActionNoParent);
    EXPECT_EQ(manager->PushRequest(0), 0);
    EXPECT_EQ(postEffect->m_captureRequested, 1);  // raised at once
    EXPECT_EQ(manager->m_gameSpeed, 1u);          // applied only at the frame's speed step
    manager->UpdateGameSpeed();
    EXPECT_EQ(manager->m_gameSpeed, 0u);
    EXPECT_EQ(manager->m_speedDepth, 2);
    manager->PushClearRequest();
    manager->UpdateGameSpeed();
    EXPECT_EQ(manager->m_gameSpeed, 1u);
    EXPECT_EQ(manager->m_speedDepth, 1);
    // Popping past the bottom stays at depth 0 and takes entry 0.
    manager->PushClearRequest();
    manager->PushClearRequest();
    manager->PushClearRequest();
    manager->UpdateGameSpeed();
    EXPECT_EQ(manager->m_speedDepth, 0);
    EXPECT_EQ(manager->m_gameSpeed, 1u);
}

// From depth 1, 31 pushes would reach 32, but the last index is 31, so the depth stops there. A
// further push replaces entry 31 instead of being dropped, and its value still becomes the game
// speed. The 31 requests fit in one frame's limit of 32.
TEST_F(Manager, DeepSpeedPushesOverwriteTheTopEntry) {
    for (uint32_t i = 0; i < 31; ++i) manager->PushRequest(2 + (i % 2));
    manager->UpdateGameSpeed();
    EXPECT_EQ(manager->m_speedDepth, 31);
    manager->PushRequest(7);
    manager->UpdateGameSpeed();
    EXPECT_EQ(manager->m_speedDepth, 31);
    EXPECT_EQ(manager->m_gameSpeed, 7u);
    EXPECT_EQ(manager->m_speedStack[31], 7u);
}

// The pushed 3 is processed first and the override then replaces it with 2. An override of 0 means
// there is none, which is why the step resets it after use.
TEST_F(Manager, OverrideIsAppliedOnceAfterTheRequests) {
    manager->PushRequest(3);
    manager->m_speedOverride = 2;
    manager->UpdateGameSpeed();
    EXPECT_EQ(manager->m_gameSpeed, 2u);
    EXPECT_EQ(manager->m_speedOverride, 0u);
}

// One game speed with the timing values expected from it.
struct TimingCase {
    uint32_t speed;
    int32_t fps;
    float frameLength;
    float gravity;
};

// A speed of n means one frame spans n ticks of a sixtieth of a second, so speed 3 gives 60 / 3 =
// 20 frames per second. The gravity step grows with the square of the frame length: doubling the
// frame from speed 1 to 2 multiplies 0.0027222 by 4, giving 0.0108889.
TEST_F(Manager, TimingFollowsTheGameSpeed) {
    const TimingCase cases[] = {
        {1, 60, 1.0f / 60.0f, 0.0027222224f},
        {0, 60, 1.0f / 60.0f, 0.0027222224f},  // paused frames keep the one-tick timing
        {2, 30, 1.0f / 30.0f, 0.010888889f},
        {3, 20, 0.05f, 0.0245000016f},
    };
    for (const TimingCase& c : cases) {
        // Written directly, without the request queue, so that only UpdateTiming is under test.
        manager->m_gameSpeed = c.speed;
        manager->UpdateTiming();
        EXPECT_EQ(manager->m_framesPerSecond, c.fps) << c.speed;
        EXPECT_EQ(manager->m_framesPerSecondF, static_cast<float>(c.fps)) << c.speed;
        EXPECT_FLOAT_EQ(manager->m_frameLength, c.frameLength) << c.speed;
        EXPECT_FLOAT_EQ(manager->m_gravityStep, c.gravity) << c.speed;
        // The two ratios are reciprocals: at speed 2 they are 30 / 60 = 0.5 and 60 / 30 = 2.
        EXPECT_FLOAT_EQ(g_FrameRateRatio, c.fps / 60.0f) << c.speed;
        EXPECT_FLOAT_EQ(g_FrameRateRatioInverse, 60.0f / c.fps) << c.speed;
    }
}

// Kept at namespace scope because the callbacks capture nothing and can reach only globals. Each
// test that uses it clears it first, as it outlives the fixture.
std::vector<std::pair<uint32_t, uint32_t>> g_modeChanges;

TEST_F(Manager, ModeRequestsPushAndPopThroughCallbacks) {
    g_modeChanges.clear();
    CActManCallback* node =
        manager->AddModeCallback([](uint32_t from, uint32_t to) { g_modeChanges.emplace_back(from, to); });
    // Queues the request by hand: the mode goes into the next free entry and the count moves past
    // it. Nothing changes until UpdateGameModes runs.
    manager->m_modeRequests[manager->m_modeRequestCount++] = 18;
    manager->UpdateGameModes();
    EXPECT_EQ(manager->m_gameMode, 18u);
    EXPECT_EQ(manager->m_modeMask, 1u << 18);
    EXPECT_EQ(manager->m_pauseLike, 1);
    // kModePop is a request value, not a mode. It uncovers the entry below, here mode 0.
    manager->m_modeRequests[manager->m_modeRequestCount++] = kModePop;
    manager->UpdateGameModes();
    EXPECT_EQ(manager->m_gameMode, 0u);
    EXPECT_EQ(manager->m_pauseLike, 0);
    EXPECT_EQ(g_modeChanges, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 18}, {18, 0}}));
    manager->RemoveModeCallback(node);
    // The list must still hold two changes after this one, which shows that the removed callback
    // no longer hears anything.
    manager->SetGameMode(3);
    EXPECT_EQ(g_modeChanges.size(), 2u);
}

// Mode 20 on top of the stack is set afresh every frame: the callbacks hear (20, 20) each time, and a pop
// leaves it as any other mode.
TEST_F(Manager, ModeTwentyIsSetAgainEveryFrameWhileItIsOnTop) {
    g_modeChanges.clear();
    CActManCallback* node =
        manager->AddModeCallback([](uint32_t from, uint32_t to) { g_modeChanges.emplace_back(from, to); });
    manager->m_modeRequests[manager->m_modeRequestCount++] = 20;
    manager->UpdateGameModes();
    manager->UpdateGameModes();
    manager->UpdateGameModes();
    manager->m_modeRequests[manager->m_modeRequestCount++] = kModePop;
    manager->UpdateGameModes();
    manager->UpdateGameModes();
    using Change = std::pair<uint32_t, uint32_t>;
    // The second and third updates account for two of the (20, 20) entries, so the update that
    // pushes or the one that pops reports one as well. After the pop, mode 0 is on top and is not
    // set again, so the last update adds nothing.
    EXPECT_EQ(g_modeChanges, (std::vector<Change>{{0, 20}, {20, 20}, {20, 20}, {20, 20}, {20, 0}}));
    manager->RemoveModeCallback(node);
}

// A callback may remove another one (its owner is destroyed by the mode change): the removed one is not
// called, and the callbacks after it still are.
CActManCallback* g_removedByFirst = nullptr;
// Holds the number of each callback in the order they were called.
std::vector<int> g_calledCallbacks;

TEST_F(Manager, ACallbackRemovedByAnEarlierOneIsNotCalled) {
    g_calledCallbacks.clear();
    // Added first and therefore called last, after the callback that gets removed. It shows that
    // the walk through the list carries on past the removed node.
    CActManCallback* last = manager->AddModeCallback([](uint32_t, uint32_t) { g_calledCallbacks.push_back(3); });
    g_removedByFirst = manager->AddModeCallback([](uint32_t, uint32_t) { g_calledCallbacks.push_back(2); });
    // The newest callback is called first.
    CActManCallback* first = manager->AddModeCallback([](uint32_t, uint32_t) {
        g_calledCallbacks.push_back(1);
        if (g_removedByFirst != nullptr) g_pActionManager->RemoveModeCallback(g_removedByFirst);
        // Cleared so that the second mode change does not remove the same node again.
        g_removedByFirst = nullptr;
    });
    manager->SetGameMode(1);
    EXPECT_EQ(g_calledCallbacks, (std::vector<int>{1, 3}));
    manager->SetGameMode(0);
    EXPECT_EQ(g_calledCallbacks, (std::vector<int>{1, 3, 1, 3}));
    // Callbacks belong to their owners, who remove them.
    manager->RemoveModeCallback(first);
    manager->RemoveModeCallback(last);
}

// A mode change with the pause-like flag and the capture request expected after it.
struct ModeCase {
    uint32_t from, to;
    uint8_t pauseLikeAfter;
    uint8_t capture;
};

// Modes 17 and 18 belong to the pause-like set, while 11 does not. A capture is raised on entering
// the set or on going to 11 from outside, but not when the mode being left is already in the set
// or is 11 itself.
TEST_F(Manager, PauseLikeTransitions) {
    const ModeCase cases[] = {
        {0, 18, 1, 1},   // entering the pause-like set
        {18, 17, 1, 0},  // staying inside it raises nothing
        {0, 11, 0, 1},   // system pause from outside
        {18, 11, 0, 0},  // leaving the set for 11 only clears the flag
        {11, 11, 0, 0},
    };
    auto* postEffect = new CActionPostEffect(43, 25, 10, kActionNoParent);
    for (const ModeCase& c : cases) {
        manager->SetGameMode(c.from);
        // Reaching the starting mode can raise a capture of its own, as 0 to 18 does, so the flag
        // is cleared before the change being checked.
        postEffect->m_captureRequested = 0;
        manager->SetGameMode(c.to);
        EXPECT_EQ(manager->m_pauseLike, c.pauseLikeAfter) << c.from << "->" << c.to;
        EXPECT_EQ(postEffect->m_captureRequested, c.capture) << c.from << "->" << c.to;
    }
}

// The depth is an index, so its highest valid value is one less than the stack size. Pushes beyond
// that must not move it further.
TEST_F(Manager, DeepModePushesStayWithinTheStack) {
    for (int i = 0; i < 16; ++i) manager->m_modeRequests[manager->m_modeRequestCount++] = 1 + (i % 2);
    manager->UpdateGameModes();
    EXPECT_EQ(manager->m_modeDepth, kModeStackSize - 1);
}

// The new scale is only stored at first: index 2 still reads 1.0 until RunFrame takes it over.
TEST_F(Manager, TimeScalesTakeEffectAtTheFrameStart) {
    EXPECT_EQ(manager->SetTimeScale(2, 0.5f), 2);
    EXPECT_EQ(manager->GetScaledDeltaTime(2), 1.0f);
    manager->RunFrame();
    EXPECT_EQ(manager->GetScaledDeltaTime(2), 0.5f);
    EXPECT_EQ(manager->GetScaledDeltaTime(7), 0.25f);
}

// The bit number in the mask is the list index, so node a joins pass list 4 and frame pass list
// 20. Deleting it moves b down to position 0, which leaves no gap in the list.
TEST_F(Manager, PassNodesAreAddedAndRemovedFromBothLists) {
    auto* owner = new ProbeAction(1, 0);
    auto* a = new CDrawBase(owner, nullptr, (1u << 4) | (1u << 20), 1);
    auto* b = new CDrawBase(owner, nullptr, 1u << 4, 1);
    EXPECT_EQ(manager->m_passLists[4].count, 2u);
    EXPECT_EQ(manager->m_framePassLists[20].count, 1u);
    delete a;
    EXPECT_EQ(manager->m_passLists[4].count, 1u);
    EXPECT_EQ(manager->m_passLists[4].nodes[0], b);
    EXPECT_EQ(manager->m_framePassLists[20].count, 0u);
}

// Action 1 names action 0 as its parent and goes before it, hence D1 and then D0. Kill alone logs
// no deletion: action 3 is still there for DestroyAll and is deleted once.
TEST_F(Manager, DestroyAllDeletesTheRootFirstThenTheRest) {
    new ProbeAction(0, 0);
    new ProbeAction(1, 0, 0);
    new ProbeAction(2, 5);
    auto* killed = new ProbeAction(3, 5);
    killed->Kill();
    manager->DestroyAll();
    EXPECT_EQ(ActionLog(), (std::vector<std::string>{"D1", "D0", "D2", "D3"}));
    EXPECT_EQ(manager->FirstInUpdateList(), nullptr);
}

// ---- pause query

class PauseQuery : public ActionManagerTest {
protected:
    // The kind is the answer the probe gives to the pause query. In these tests 37 stands for no
    // opinion and 2 for blocked.
    ProbeAction* Make(int32_t id, int32_t kind) {
        auto* a = new ProbeAction(id, 0);
        a->kind = kind;
        return a;
    }
};

TEST_F(PauseQuery, PassesTheTypeOnWithoutOpinions) {
    EXPECT_EQ(manager->GetPauseMode(7), 7);
    Make(63, 37);
    EXPECT_EQ(manager->GetPauseMode(7), 7);
}

// The 0 from action 63 neither ends the query nor outweighs the 2 from action 75.
TEST_F(PauseQuery, AnyBlockedAnswerWins) {
    Make(63, 0);
    Make(75, 2);
    EXPECT_EQ(manager->GetPauseMode(1), 2);
}

// The mere presence of action 77 decides here, since its own answer is 37. A home window turns the
// result into 2, but once it carries this attribute bit it counts as absent and the result is 35
// again.
TEST_F(PauseQuery, ShopWithoutHomeWindowAnswers35) {
    Make(77, 37);
    EXPECT_EQ(manager->GetPauseMode(1), 35);
    auto* home = new CActionHomeWindow(78, 18, 10, kActionNoParent);
    EXPECT_EQ(manager->GetPauseMode(1), 2);  // the home menu's own answer: no pause menu over it
    home->m_attributes = 0x20000000;
    EXPECT_EQ(manager->GetPauseMode(1), 35);
}

// Only the state matters: 5 gives 35, while 1 lets the requested type through.
TEST_F(PauseQuery, PauseRootStatesAnswer35) {
    auto* root = new CActionPauseRoot(104, 26, 2, kActionNoParent);
    root->m_state = 5;
    EXPECT_EQ(manager->GetPauseMode(1), 35);
    root->m_state = 1;
    EXPECT_EQ(manager->GetPauseMode(1), 1);
}

// Type 2 lies outside the range and does get the 9, so the action is really there and is merely
// skipped for type 6.
TEST_F(PauseQuery, TypesFiveToThirtyAskOnlyTheFirstSeven) {
    Make(61, 9);  // eighth and later are not asked for these types
    EXPECT_EQ(manager->GetPauseMode(6), 6);
    EXPECT_EQ(manager->GetPauseMode(2), 9);
}

TEST_F(PauseQuery, MessageWindowSkippedForTalkFreeTypes) {
    Make(75, 4);
    EXPECT_EQ(manager->GetPauseMode(10), 10);
    EXPECT_EQ(manager->GetPauseMode(1), 4);
    // This action has no opinion of its own. Its presence is enough to make type 5 pass over the 4
    // from action 75.
    Make(145, 37);  // cabaret effect: type 5 skips the talk actions too
    EXPECT_EQ(manager->GetPauseMode(5), 5);
}

// No action exists here, so the 2 comes from the mode alone, and type 11 still gets through.
TEST_F(PauseQuery, PauseLikeModeBlocksMostTypes) {
    manager->SetGameMode(3);
    EXPECT_EQ(manager->GetPauseMode(1), 2);
    EXPECT_EQ(manager->GetPauseMode(11), 11);
}

// Both minigames answer and the later one, 260, wins with 28. Action 62 then turns that 28 into a
// block even though its own answer is 37.
TEST_F(PauseQuery, MinigamesOverrideLaterOnesWinAndContinueBlocks28) {
    Make(251, 30);
    Make(260, 28);
    EXPECT_EQ(manager->GetPauseMode(1), 28);
    Make(62, 37);
    EXPECT_EQ(manager->GetPauseMode(1), 2);
}

// The minigame range reaches 277 only while the confirm and cancel buttons are swapped; the talk-free
// type 24 never asks id 97, even when it would block.
TEST_F(PauseQuery, MinigameRangeFollowsTheSwappedLayoutAndType24SkipsId97) {
    struct Case {
        int32_t id;
        int32_t kind;
        bool swapped;
        int32_t type;
        int32_t want;
    };
    // Types 23 and 25 do receive the 9 from id 97, which shows that the exception covers type 24
    // and not its neighbours.
    constexpr Case kCases[] = {
        {274, 30, false, 1, 30},
        {275, 30, false, 1, 1},
        {277, 30, false, 1, 1},
        {275, 30, true, 1, 30},
        {277, 30, true, 1, 30},
        {278, 30, true, 1, 1},
        {97, 9, false, 24, 24},
        {97, 2, false, 24, 24},
        {97, 9, false, 23, 9},
        {97, 9, false, 25, 9},
    };
    // The keyboard lives on the stack while the global points at it, so the saved pointer must be
    // put back before the test returns. The loop uses EXPECT, which does not leave early on a
    // failure and so cannot skip that step.
    InputKeyboard keyboard(0);
    InputKeyboard* saved = g_pInputKeyboard.load();
    g_pInputKeyboard.store(&keyboard);
    for (const Case& c : kCases) {
        keyboard.SetSwappedDefaults(c.swapped ? 1 : 0);
        ProbeAction* a = Make(c.id, c.kind);
        EXPECT_EQ(manager->GetPauseMode(c.type), c.want) << "id " << c.id << " type " << c.type << " swapped " << c.swapped;
        // Removed at once so that its answer does not carry over into the next case.
        a->DestroyNow();
    }
    g_pInputKeyboard.store(saved);
}

// The training action blocks by being present, although it answers 37.
TEST_F(PauseQuery, TrainingScreensBlock) {
    Make(236, 37);
    EXPECT_EQ(manager->GetPauseMode(1), 2);
}

// A frame takes 32 speed requests; the next ones, pushes or pops, are refused and change nothing.
TEST_F(Manager, AFramesSpeedRequestsPastThirtyTwoAreRefused) {
    // An accepted request returns its index in the frame's queue, 0 to 31, and a refused one
    // returns -1. The count returns to 0 once the requests are processed, which frees the queue
    // for the next frame.
    for (int32_t i = 0; i < 32; ++i) EXPECT_EQ(manager->PushRequest(3), i);
    EXPECT_EQ(manager->PushRequest(5), -1);
    EXPECT_EQ(manager->PushClearRequest(), -1);
    EXPECT_EQ(manager->m_speedRequestCount, 32);
    manager->UpdateGameSpeed();
    EXPECT_EQ(manager->m_gameSpeed, 3u);
    EXPECT_EQ(manager->m_speedRequestCount, 0);
}

}  // namespace
