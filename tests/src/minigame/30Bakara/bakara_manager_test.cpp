// The baccarat manager around the coup: the item window's rig, the score-sheet scroll, the chip goals, the
// record counters, the draw passes and the action's teardown.
#include "tests/src/minigame/30Bakara/bakara_flow_fixture.h"

#include "src/cse/sprite.h"
#include "src/hud/press_notice.h"
#include "src/render_target/render_target.h"
#include "src/scene/draw_node.h"
#include "src/scene/scene_pass.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_shop.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "tests/support/bare_conversation.h"

using namespace bakara_test;

namespace {

// Until the stake is decided the table sits in state 5 with the score list shown.
class BakaraAtStake : public BakaraFlow {
protected:
    // Walks a new table to the stake: side choice, Player backed, then the bet. The last frame
    // runs with the table already waiting for the stake, so tests begin from a settled state.
    void SetUp() override {
        BakaraFlow::SetUp();
        Start();
        ASSERT_TRUE(RunTo(kSeqChooseSide));
        BackSide(kSidePlayer);
        ASSERT_TRUE(RunTo(kSeqPlaceBet));
        Frame();
    }
    // The item prompts submitted to the action-button prompt in one more frame.
    int32_t ItemPromptsInAFrame() {
        ClearSubmittedSpriteCommands();
        Frame();
        int32_t n = 0;
        for (const SpriteCommandRecord& c : GetSubmittedSpriteCommands()) n += c.words[3] == 18 ? 1 : 0;
        ClearSubmittedSpriteCommands();
        return n;
    }
    // Each call to Record adds one coup; the result is a tie every time because the scroll tests
    // depend only on how many rows there are.
    void FillSheet(int32_t n) {
        for (int32_t i = 0; i < n; ++i) M().playerCustomer->sheet.Record(kSideTie, 0);
    }
};

}  // namespace

// A rigging item chosen in the window: which hand's second card the rig brings to nine.
struct RigRow {
    const char* what;
    // The item is what the window hands back, rigMode what the manager must then hold, and the
    // totals are those of the first two cards of each hand.
    int32_t item, rigMode, playerTotal, bankerTotal;
};

class BakaraRigItem : public BakaraAtStake, public ::testing::WithParamInterface<RigRow> {};

// Both hands' cards would make 2; the rig brings an eight forward for the rigged hand's second card.
INSTANTIATE_TEST_SUITE_P(Items, BakaraRigItem,
                         ::testing::Values(RigRow{"Item539PlayerNine", kItemPlayerNine, kRigPlayerNine, 9, 2},
                                           RigRow{"Item538BankerNine", kItemBankerNine, kRigBankerNine, 2, 9}),
                         [](const ::testing::TestParamInfo<RigRow>& info) { return std::string(info.param.what); });

TEST_P(BakaraRigItem, ItemWindowIsReadOnlyOnceItClosesAndTheItemRigsTheDeal) {
    const RigRow& row = GetParam();
    // The conversation has to exist before the item button is pressed, because the shop window is
    // opened on it.
    CCCC* talk = zelk_test::BareConversation([] { return new CCCC(kCCCCActionId, 10, 11, kActionNoParent); });
    ASSERT_NE(talk, nullptr);
    // Four cards of rank 0 are stacked, each worth 1, so an unrigged hand makes 1 + 1 = 2. With
    // the eight as second card the rigged hand makes 1 + 8 = 9 and the other stays at 2.
    const int32_t ranks[] = {0, 0, 0, 0};
    R().cards->StackNext(ranks, 4);
    EXPECT_EQ(ItemPromptsInAFrame(), 1) << "the item button's prompt, once a frame at the stake";
    Frame(kItemButton);
    ASSERT_EQ(State(), kSeqUseItem);
    ASSERT_NE(talk->shopWindow, nullptr);
    EXPECT_EQ(talk->shopKind, 4);
    EXPECT_EQ(talk->shopNumber, 0x4B0001);
    EXPECT_EQ(talk->shopWindow->drawOrder, 0x3000) << "over the table's screens";
    EXPECT_EQ(talk->shopWindow->onLoaded, &CBakaraManager::SetItemWindowTexts) << "with the item-use prompts";
    EXPECT_EQ(R().hud->allHidden, 1);
    EXPECT_EQ(StakeWindow()->m_betFlags & kMinigameBetOpen, 0u);
    // With the window open and no result yet, several frames must pass without the table leaving
    // this state.
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(State(), kSeqUseItem) << "the item is read while the window is still open";
    // The result is added before the window closes, since the table looks for it on the frame that
    // finds the window closed.
    talk->AddShopResult(uint16_t(row.item));
    talk->CloseShop();
    Frame();
    EXPECT_EQ(State(), kSeqPlaceBet);
    EXPECT_EQ(M().rigMode, row.rigMode);
    EXPECT_EQ(R().hud->allHidden, 0);
    EXPECT_EQ(R().talk->continueFlag, 1);
    // The bet window was closed to input while the item window was up; it has to be open again
    // before a stake can be confirmed.
    ASSERT_NE(StakeWindow()->m_betFlags & kMinigameBetOpen, 0u);
    EXPECT_EQ(ItemPromptsInAFrame(), 0) << "no prompt once a rig is chosen";
    ConfirmStake(1000);
    // The limit of 900 frames turns a stuck deal into a failed check instead of an endless loop.
    // The comparison relies on the states being numbered in the order the coup passes through
    // them.
    for (int i = 0; i < 900 && State() < kSeqCheckNaturals; ++i) Frame();
    ASSERT_GE(State(), kSeqCheckNaturals);
    // The totals below hold for two cards only, so the counts are checked first; a third card
    // would change them.
    ASSERT_EQ(M().playerSide->CardCount(), 2);
    ASSERT_EQ(M().bankerSide->CardCount(), 2);
    EXPECT_EQ(M().playerSide->Total(), row.playerTotal);
    EXPECT_EQ(M().bankerSide->Total(), row.bankerTotal);
}

// Takes the same path as the rigged case but closes the window with no result added. The table
// must return to the stake with no rig set, rather than wait for an item.
TEST_F(BakaraAtStake, ItemWindowWithoutAnItemLeavesTheDealAlone) {
    CCCC* talk = zelk_test::BareConversation([] { return new CCCC(kCCCCActionId, 10, 11, kActionNoParent); });
    ASSERT_NE(talk, nullptr);
    Frame(kItemButton);
    ASSERT_EQ(State(), kSeqUseItem);
    talk->CloseShop();
    Frame();
    EXPECT_EQ(State(), kSeqPlaceBet);
    EXPECT_EQ(M().rigMode, kRigNone);
}

TEST_F(BakaraAtStake, FewCoupsDoNotScroll) {
    FillSheet(10);
    ASSERT_EQ(R().hud->IsObjectAnim(kHudScoreList, 1), true);
    // Frame takes the buttons newly pressed and then the buttons held. Here the press comes on the
    // first frame only and the hold lasts through all 60, so both ways of scrolling are tried on a
    // list too short to move.
    for (int i = 0; i < 60; ++i) Frame(i == 0 ? kScrollDownButton : 0, kScrollDownButton);
    EXPECT_EQ(M().sheetScroll, 0);
}

TEST_F(BakaraAtStake, ScrollStepsOnPressesAndAcceleratesWhileHeld) {
    FillSheet(25);
    Frame(kScrollDownButton);
    EXPECT_EQ(M().sheetScroll, 1);
    EXPECT_FLOAT_EQ(M().sheetScrollSpeed, 0.0f);
    // Held: nothing for the repeat delay, then the accumulator grows 0.2 a repeat.
    std::vector<int32_t> seen;
    for (int i = 0; i < 120; ++i) {
        Frame(i == 0 ? kScrollDownButton : 0, kScrollDownButton);
        seen.push_back(M().sheetScroll);
    }
    // The single press before the loop gave 1 and the press on the loop's first frame gave 2.
    // Twenty frames later the hold has still added nothing.
    EXPECT_EQ(seen[20], 2);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // With 25 coups the scroll ends at 15, which leaves ten rows from the top one down. That is
    // also why ten coups can't scroll at all. The accumulator returns to zero at the end of the
    // list.
    EXPECT_EQ(seen.back(), 15);
    EXPECT_FLOAT_EQ(M().sheetScrollSpeed, 0.0f);
    // Steps grow: some later frame moved more than one row at once.
    bool bigStep = false;
    for (size_t i = 1; i < seen.size(); ++i) bigStep = bigStep || seen[i] - seen[i - 1] > 1;
    EXPECT_TRUE(bigStep);
    Frame(kScrollUpButton);
    EXPECT_EQ(M().sheetScroll, 14);
    // No fresh press is given here: holding alone carries the list from 14 back to the top, where
    // it stops at 0 instead of going negative.
    for (int i = 0; i < 200; ++i) Frame(0, kScrollUpButton);
    EXPECT_EQ(M().sheetScroll, 0);
    EXPECT_FLOAT_EQ(M().sheetScrollSpeed, 0.0f);
}

TEST_F(BakaraAtStake, FullSheetScrollsTo989) {
    // More coups are recorded than the sheet can hold, so its count stops at kSheetCapacity and
    // the scroll range follows that count, not the 1200.
    FillSheet(1200);
    ASSERT_EQ(M().playerCustomer->sheet.Count(), kSheetCapacity);
    for (int i = 0; i < 2000 && M().sheetScroll < 989; ++i) Frame(i == 0 ? kScrollDownButton : 0, kScrollDownButton);
    // The loop above leaves as soon as 989 is reached, so these extra held frames show that the
    // scroll does not run past it.
    for (int i = 0; i < 10; ++i) Frame(0, kScrollDownButton);
    EXPECT_EQ(M().sheetScroll, 989);
}

// The counters are running totals, so an unchanged panelDraws means that the latest pass drew no
// panel. Of the four passes drawn, only the first pass 22 raises it, while the squeeze card is
// drawn in all four.
TEST_F(BakaraAtStake, ScreensDrawInPass22UnlessGameMode12OrAWindowIsUp) {
    CBakaraHud& hud = *R().hud;
    M().Draw(10);
    EXPECT_EQ(R().chips->draws, 1);
    EXPECT_EQ(hud.panelDraws, 0);
    M().Draw(22);
    EXPECT_EQ(hud.panelDraws, 1);
    EXPECT_EQ(hud.limits[0], kMinimumStake);
    EXPECT_EQ(hud.limits[1], kMaximumStake);
    EXPECT_EQ(hud.seatPanelDraws, M().cpuCount);
    manager.m_gameMode = 12;
    M().Draw(22);
    EXPECT_EQ(hud.panelDraws, 1);
    manager.m_gameMode = 0;
    // The stake window is an action that is already alive, so it can be set as the overlay without
    // making another. The pointer is cleared again once the pass is drawn.
    CActionBase* window = StakeWindow();
    manager.m_overlayWindow = window;
    M().Draw(22);
    EXPECT_EQ(hud.panelDraws, 1);
    manager.m_overlayWindow = nullptr;
    // The squeeze card draws in every pass.
    EXPECT_EQ(R().human->squeezeDraws, 4);
}

// The action's draw node takes passes 3, 4, 10, 12 and 22, and draws the table in the pass being drawn.
TEST_F(BakaraAtStake, TheDrawNodeDrawsTheTableInEachOfItsPasses) {
    manager.RunPendingFirstFrames();
    CVisibleBase* visible = action->VisibleList().next_owner();
    ASSERT_NE(visible, nullptr);
    CDrawBase* node = visible->DrawNodes().next_owner();
    ASSERT_NE(node, nullptr);
    // As a number the mask is 8 + 16 + 1024 + 4096 + 4194304, or 0x401418.
    EXPECT_EQ(node->GetPassMask(), (1u << 3) | (1u << 4) | (1u << 10) | (1u << 12) | (1u << 22));
    CBakaraHud& hud = *R().hud;
    const int32_t saved = SceneCameras.currentPass;
    struct Row {
        int32_t pass;
        int32_t chips, panels;  // the chips' and the HUD panel's draws after it
    };
    // Each row holds totals so far, so the order matters: chips rise only at pass 10 and the panel
    // only at pass 22. Pass 12 comes last to show that it adds to neither.
    const Row rows[] = {{3, 0, 0}, {10, 1, 0}, {22, 1, 1}, {12, 1, 1}};
    const int32_t squeezeBefore = R().human->squeezeDraws;
    for (const Row& row : rows) {
        // Draw takes no argument; the node learns the pass from this global, which is why it is
        // saved before the loop and put back after it.
        SceneCameras.currentPass = row.pass;
        node->Draw();
        EXPECT_EQ(R().chips->draws, row.chips) << row.pass;
        EXPECT_EQ(hud.panelDraws, row.panels) << row.pass;
    }
    SceneCameras.currentPass = saved;
    EXPECT_EQ(R().human->squeezeDraws - squeezeBefore, 4) << "the held card in every pass";
}

// The chips won over the visit against the goals of flags A and B.
TEST_F(BakaraFlow, ChipGoalsSetTheMetFlag) {
    struct Row {
        int32_t a, b, gain, met;
    };
    // Flag A asks for a gain of 1000 and flag B for 1500. With both set, 1200 is enough because
    // A's goal is met; with neither, even 5000 sets nothing.
    const Row rows[] = {{1, 0, 1000, 1}, {1, 0, 999, 0}, {0, 1, 1499, 0}, {0, 1, 1500, 1},
                        {0, 0, 5000, 0}, {1, 1, 1200, 1}, {1, 0, -500, 0}};
    for (const Row& row : rows) {
        for (int32_t n : kFlagsUsed) CScenarioState::SetNamedFlag(n, 0);
        CScenarioState::SetNamedFlag(kGoalFlagA, row.a);
        CScenarioState::SetNamedFlag(kGoalFlagB, row.b);
        // The chips are set before Initialize, so the table opens on 5000 and the later counter
        // differs from that by exactly the row's gain.
        save.SetCounterFor(kChipsCounter, 5000, 4);
        CBakaraManager m;
        ASSERT_EQ(m.Initialize(), 1);
        if (row.a != 0 || row.b != 0) {
            EXPECT_EQ(CScenarioState::TestNamedFlag(kGoalMetFlag, 1), 0);
            // A table opened with a goal starts out as missed, and CheckStoryWinnings turns that
            // into met when the gain suffices. Leaving early therefore counts as a miss.
            EXPECT_EQ(CScenarioState::TestNamedFlag(kGoalMissedFlag, 1), 1);
        }
        save.SetCounterFor(kChipsCounter, 5000 + row.gain, 4);
        m.CheckStoryWinnings();
        EXPECT_EQ(CScenarioState::TestNamedFlag(kGoalMetFlag, 1), row.met) << row.a << row.b << " " << row.gain;
        // With a goal set, the missed flag is the opposite of the met flag; without one, both stay
        // at 0.
        EXPECT_EQ(CScenarioState::TestNamedFlag(kGoalMissedFlag, 1), row.met != 0 || (row.a == 0 && row.b == 0) ? 0 : 1);
        m.Release();
    }
}

namespace {

class RecordingSqueeze final : public CSqueeze {
public:
    // Takes the address of the fixture's pointer, so Release can look at the action as it stands
    // while it is being destroyed.
    explicit RecordingSqueeze(CActionMini30Bakara** action) : action(action) {}
    void Release() override {
        ++releases;
        // The fixture's pointer is still set at this moment, because the test clears it only after
        // delete returns. A null manager therefore means that the manager went first.
        managerGoneFirst = *action != nullptr && (*action)->Manager() == nullptr;
    }
    CActionMini30Bakara** action;
    // Static, so the results can still be read after the slot has been emptied.
    static inline int releases = 0;
    static inline bool managerGoneFirst = false;
};

}  // namespace

TEST_F(BakaraFlow, DestroyedBeforeAnyFrameReleasesTheManagerThenTheSqueezeSlot) {
    Start();
    RecordingSqueeze::releases = 0;
    // The slot is filled after Start and no frame is run, so the destructor alone has to empty it.
    g_pBakaraSqueeze = new RecordingSqueeze(&action);
    EXPECT_NE(GetActionById(kMinigameBetActionId), nullptr);
    delete action;
    action = nullptr;
    EXPECT_EQ(RecordingSqueeze::releases, 1);
    EXPECT_TRUE(RecordingSqueeze::managerGoneFirst);
    EXPECT_EQ(g_pBakaraSqueeze, nullptr);
}

// Opening the table asks the game for its speed request 1, turns ping-pong rendering on and shows the
// table's action-button prompt; closing it pops the speed request, gives back the ping-pong request it found
// and hides the prompt.
TEST_F(BakaraFlow, OpeningAndClosingTheTableSetAndRestoreTheScreenAndSpeedRequests) {
    CRenderTarget targets;
    CRenderTarget* savedTargets = g_pRenderTarget;
    g_pRenderTarget = &targets;
    auto* button = dynamic_cast<CActionButton*>(CreateAction(kButtonActionId, nullptr));
    ASSERT_NE(button, nullptr);
    // Any value other than the table's own 1 would do: finding 7 again at the end proves that the
    // earlier request was restored, not merely reset.
    CRenderTarget::SetPingPong(7);
    const int32_t requestsBefore = manager.m_speedRequestCount;
    Start();
    // The count must have grown before the entry at the old count is read, since that is where the
    // table's request lands.
    ASSERT_GT(manager.m_speedRequestCount, requestsBefore);
    EXPECT_EQ(manager.m_speedRequests[requestsBefore], 1);
    EXPECT_EQ(targets.m_pingPongRequest, 1u);
    EXPECT_EQ(button->GetKind(), 4);
    EXPECT_EQ(button->GetParameter(), 30);
    Frame();
    // The count is taken again after the frame, so the pop is looked for in the entry right behind
    // the requests present at closing.
    const int32_t requestsOpen = manager.m_speedRequestCount;
    delete action;
    action = nullptr;
    ASSERT_EQ(manager.m_speedRequestCount, requestsOpen + 1);
    EXPECT_EQ(manager.m_speedRequests[requestsOpen], kSpeedPop);
    EXPECT_EQ(targets.m_pingPongRequest, 7u) << "the request found at the opening";
    EXPECT_EQ(button->GetKind(), 0);
    g_pRenderTarget = savedTargets;
}

TEST_F(BakaraFlow, PauseIsAllowedWhileTheTableRuns) {
    Start();
    EXPECT_EQ(action->GetKind(), 30);
    EXPECT_TRUE(action->CanPause());
    // A recognizable value is put in first; finding it unchanged shows that Query answers 1
    // without writing to its argument.
    uint32_t out = 77;
    EXPECT_EQ(action->Query(&out), 1u);
    EXPECT_EQ(out, 77u);
}

// An ambience that cannot play never holds the table in its loading state.
TEST_F(BakaraFlow, AmbienceThatCannotStartCountsAsLoaded) {
    CBakaraSoundManager sound;
    for (int32_t handle : {-1, 0x7654321, 0}) {
        sound.ambience = handle;
        EXPECT_TRUE(sound.IsLoaded()) << handle;
    }
    Start();
    EXPECT_TRUE(RunTo(kSeqChooseSide, 30));
}

// The CPU customers get distinct profile rows in shuffled order; those beyond the file's rows get none, and
// a file of one row or none is handed out without shuffling.
TEST_F(BakaraFlow, CpuCustomersGetDistinctProfileRows) {
    for (int32_t rows : {30, 2, 1, 0}) {
        SCOPED_TRACE(rows);
        Start();
        // The rows are replaced between Start and the side choice, so the customers are given
        // these and not the ones loaded before. With 2 rows, customers 0 and 1 get rows 0 and 1 in
        // some order and later ones get -1.
        R().cpuRows->Release();
        const char* const labels[kCpuColumns] = {"n", "a", "b", "c", "d", "e", "f", "g", "h"};
        for (int32_t k = 0; k < rows; ++k) ASSERT_TRUE(R().cpuRows->Append(labels));
        ASSERT_TRUE(RunTo(kSeqChooseSide, 30));
        std::vector<int32_t> seen;
        for (int32_t i = 0; i < M().cpuCount; ++i) {
            const int32_t row = M().Cpu(i)->rowIndex;
            if (i >= rows) {
                EXPECT_EQ(row, -1) << i;
                continue;
            }
            EXPECT_GE(row, 0);
            EXPECT_LT(row, rows);
            EXPECT_EQ(std::count(seen.begin(), seen.end(), row), 0) << row;
            seen.push_back(row);
        }
        // The table is destroyed before the next row count opens a new one, and the pointer is
        // cleared because it would otherwise refer to a deleted action.
        manager.DestroyAll();
        action = nullptr;
    }
}

TEST_F(BakaraAtStake, StakeWindowTakesHundredsBetweenTheTableLimits) {
    CActionMinigameBet* w = StakeWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->m_counterKind, kChipsCounter);
    EXPECT_EQ(w->m_unit, 100);
    EXPECT_EQ(w->m_minimum, kMinimumStake);
    EXPECT_EQ(w->m_limit, kMaximumStake);
    EXPECT_STREQ(w->m_labels[0], "所持チップ");
    EXPECT_STREQ(w->m_labels[1], "賭けチップ");
    EXPECT_FALSE(R().hud->IsObjectOut(9));
    EXPECT_EQ(R().talk->lines.back(), 4);
    ConfirmStake(3000);
    // The confirmed stake is picked up by the table on the next frame. The 3000 leaves the chip
    // counter there: 5000 - 3000 = 2000.
    Frame();
    EXPECT_EQ(State(), kSeqDealFirstCards);
    EXPECT_EQ(M().playerCustomer->stake, 3000);
    EXPECT_EQ(save.GetCounter(kChipsCounter), 2000);
    EXPECT_TRUE(R().hud->IsObjectOut(9));
}
