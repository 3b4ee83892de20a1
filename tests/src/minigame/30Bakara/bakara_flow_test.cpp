// The baccarat visit through the real action: seating, coups, payouts, the continue menu and leaving.
#include "tests/src/minigame/30Bakara/bakara_flow_fixture.h"

#include "src/camera/camera_manager.h"
#include "src/entity/entity_registry.h"
#include "src/motion/motion_manager.h"
#include "src/motion/motion_tables.h"
#include "src/cloth_human.h"
#include "src/minigame/30Bakara/dealer_talk.h"
#include "src/motion/human_motion.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_play.h"
#include "tests/support/bare_conversation.h"

using namespace bakara_test;

// The counter of chips won at the tables.
constexpr int32_t kChipsWonCounter = 9;

TEST_F(BakaraFlow, SeatsEveryoneAndGreetsBeforeTheFirstCoup) {
    Start();
    ASSERT_TRUE(RunTo(kSeqChooseSide));
    EXPECT_GE(M().cpuCount, 4);
    EXPECT_LE(M().cpuCount, 9);
    EXPECT_EQ(M().playerCustomer->seat, kProtagonistSeat);
    int32_t left = 0, right = 0;
    for (int32_t i = 0; i < M().cpuCount; ++i) {
        const int32_t seat = M().Cpu(i)->seat;
        ASSERT_NE(seat, kNotSeated);
        ASSERT_NE(seat, kProtagonistSeat);
        (seat < kProtagonistSeat ? left : right) += 1;
        EXPECT_NE(M().Cpu(i)->chips, nullptr);
        // A CPU customer backs a side with 100 to 10,000 in steps of 100.
        EXPECT_LE(M().Cpu(i)->side, kSidePlayer);
        EXPECT_EQ(M().Cpu(i)->stake % 100, 0);
        EXPECT_GE(M().Cpu(i)->stake, 100);
        EXPECT_LE(M().Cpu(i)->stake, 10000);
    }
    EXPECT_EQ(left, (M().cpuCount + 1) / 2);
    EXPECT_EQ(right, M().cpuCount / 2);
    const std::vector<int32_t>& lines = R().talk->lines;
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], 0);
    EXPECT_EQ(lines[1], 3);
    EXPECT_EQ(CScenarioState::TestNamedFlag(kFirstVisitFlag, 1), 1);
    // The casino ambience plays at full volume on a stream port.
    const uint32_t ambience = uint32_t(R().sound->ambience);
    ASSERT_EQ(snd_stream::FindByName(kBakaraAmbience), ambience);
    EXPECT_TRUE(snd_stream::IsPlaying(ambience));
    EXPECT_EQ(snd_stream::GetVolume(ambience), 100);
}

// In an expected effect list: the win reaction (4 or 5) and the loss reaction (2 or 3), picked at random.
constexpr int32_t kCheer = -1;
constexpr int32_t kGroan = -2;

// The effects heard match the list, and the win or loss waits until the result jingle has ended.
::testing::AssertionResult HeardAsExpected(const std::vector<HeardEffect>& heard,
                                           const std::vector<int32_t>& expected) {
    bool same = heard.size() == expected.size();
    int32_t jingleAt = -1;
    for (size_t i = 0; same && i < heard.size(); ++i) {
        const int32_t e = expected[i], n = heard[i].effect;
        same = e == kCheer ? (n == 4 || n == 5) : e == kGroan ? (n == 2 || n == 3) : n == e;
        if (n >= 7 && n <= 9) jingleAt = heard[i].frame;
        if ((n == 10 || n == 11) && heard[i].frame - jingleAt < kEffectFrames) same = false;
    }
    if (same) return ::testing::AssertionSuccess();
    ::testing::AssertionResult out = ::testing::AssertionFailure() << "heard (effect@frame)";
    for (const HeardEffect& h : heard) out << " " << h.effect << "@" << h.frame;
    return out;
}

// Without the game's generator the seats and CPU rows keep their listed order instead of being shuffled.
TEST_F(BakaraFlow, WithoutAGeneratorTheTableSeatsEveryoneInOrder) {
    g_pMtRandom = nullptr;
    Start();
    ASSERT_TRUE(RunTo(kSeqChooseSide));
    const int32_t left = (M().cpuCount + 1) / 2;
    for (int32_t i = 0; i < M().cpuCount; ++i)
        EXPECT_EQ(M().Cpu(i)->seat, i < left ? i : kProtagonistSeat + 1 + (i - left)) << i;
}

// One coup per row, the shoe stacked in deal order: what the coup's result is, how many cards each hand
// took, what the chips counter holds afterwards (5,000 before, the stake taken by the window) and the
// table's effects the sound core played, in order: the deal (13), a card turned by the dealer or in the
// squeeze (1; the two first cards turn together and sound once), the result jingle (7 Player, 8 Banker,
// 9 tie), the win (10) or loss (11) with its reaction, and the continue menu (12).
TEST_F(BakaraFlow, CoupsSettleByTheTableRules) {
    struct Row {
        const char* what;
        std::vector<int32_t> ranks;
        int32_t side, stake, result, playerCards, bankerCards, chips;
        std::vector<int32_t> effects;
    };
    const std::vector<Row> rows = {
        {"nine against nine ties; the Banker stake loses", {4, 4, 3, 3}, kSideBanker, 1000, kSideTie, 2, 2, 4000,
         {13, 1, 1, 1, 9, 11, kGroan, 12}},
        {"a tie pays eight to one", {4, 4, 3, 3}, kSideTie, 1000, kSideTie, 2, 2, 13000,
         {13, 1, 1, 1, 9, 10, kCheer, 12}},
        {"Player stands on 6, Banker on 5 draws and wins", {1, 2, 3, 1, 2}, kSideBanker, 1000, kSideBanker, 2, 3, 5950,
         {13, 1, 1, 1, 1, 8, 10, kCheer, 12}},
        {"Banker 3 stands on the Player's eight", {0, 0, 0, 1, 7}, kSidePlayer, 1000, kSideBanker, 3, 2, 4000,
         {13, 1, 1, 1, 1, 8, 11, kGroan, 12}},
        {"Banker 6 draws on the Player's six", {0, 2, 0, 2, 5, 0}, kSidePlayer, 1000, kSidePlayer, 3, 3, 6000,
         {13, 1, 1, 1, 1, 1, 7, 10, kCheer, 12}},
        {"Banker 6 stands on the Player's five and loses to 7", {0, 2, 0, 2, 4}, kSideBanker, 2000, kSidePlayer, 3, 2, 3000,
         {13, 1, 1, 1, 1, 7, 11, kGroan, 12}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        save.SetCounterFor(kChipsCounter, 5000, 4);
        save.SetCounterFor(kChipsWonCounter, 0, 4);
        Start();
        PlayCoup(row.ranks, row.side, row.stake);
        if (HasFailure()) return;
        EXPECT_EQ(save.GetCounter(kChipsWonCounter), std::max(0, row.chips - (5000 - row.stake))) << "counted as won";
        EXPECT_EQ(M().result, row.result);
        EXPECT_EQ(M().playerSide->CardCount(), row.playerCards);
        EXPECT_EQ(M().bankerSide->CardCount(), row.bankerCards);
        EXPECT_EQ(save.GetCounter(kChipsCounter), row.chips);
        EXPECT_EQ(State(), kSeqContinueMenu);
        EXPECT_EQ(M().playerCustomer->sheet.Count(), 1);
        EXPECT_TRUE(HeardAsExpected(TakeHeard(), row.effects)) << "effects heard";
        manager.DestroyAll();
        action = nullptr;
    }
}

// The stake window is shared with the other tables, and one of them leaves it without its notice.
TEST_F(BakaraFlow, TheStakeWindowShowsItsNoticeWhateverTheLastTableLeft) {
    Start();
    ASSERT_TRUE(RunTo(kSeqChooseSide));
    CActionMinigameBet* w = StakeWindow();
    ASSERT_NE(w, nullptr);
    w->m_betFlags &= ~kMinigameBetNotify;
    BackSide(kSidePlayer);
    ASSERT_TRUE(RunTo(kSeqPlaceBet));
    EXPECT_NE(w->m_betFlags & kMinigameBetNotify, 0u);
}

TEST_F(BakaraFlow, ProtagonistsSideIsSqueezedAndOthersTurnedByTheDealer) {
    Start();
    PlayCoup({1, 2, 3, 1, 2}, kSideBanker, 1000);
    if (HasFailure()) return;
    // The Banker's second and third cards went through the squeeze; the Player's were turned.
    EXPECT_EQ(M().squeeze->squeezes, 2);
    const std::vector<int32_t>& lines = R().talk->lines;
    EXPECT_NE(std::find(lines.begin(), lines.end(), 7), lines.end());
    EXPECT_EQ(std::find(lines.begin(), lines.end(), 14), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), kSqueezeLine), lines.end());
    // Banker 8 against Player 6.
    EXPECT_NE(std::find(lines.begin(), lines.end(), 28), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), 30), lines.end());
}

TEST_F(BakaraFlow, PayoutsAreAddedToTheRecordTotal) {
    save.WriteS32(kBaccaratPayoutTotalAt, kPayoutCap - 100);
    Start();
    PlayCoup({4, 4, 3, 3}, kSideTie, 1000);
    if (HasFailure()) return;
    Frame();
    EXPECT_EQ(BaccaratPayoutTotal(), kPayoutCap);
    EXPECT_EQ(M().playerCustomer->paidTotal, 0);
}

TEST_F(BakaraFlow, QuittingSaysLineOneAndFinishesAfterTheFade) {
    Start();
    PlayCoup({4, 4, 3, 3}, kSideTie, 1000);
    if (HasFailure()) return;
    ASSERT_EQ(State(), kSeqContinueMenu);
    EXPECT_EQ(CScenarioState::TestNamedFlag(kContinueMenuFlag, 1), 1);
    const uint32_t ambience = uint32_t(R().sound->ambience);
    EXPECT_TRUE(snd_stream::IsPlaying(ambience)) << "the ambience plays until the table is left";
    EXPECT_FALSE(snd_stream::IsStopping(ambience));
    Tap(kPadMenuDown);
    Tap(Confirm());
    ASSERT_TRUE(RunTo(kSeqLeave, 120));
    EXPECT_EQ(R().talk->lines.back(), 1);
    // With the dealer's line closed the screen fades to black over 120 frames and the ambience fades out
    // over the same time.
    EXPECT_EQ(g_ScreenFade.mode, 2);
    EXPECT_FLOAT_EQ(g_ScreenFade.target, 1.0f);
    EXPECT_EQ(g_ScreenFade.remaining, 120);
    EXPECT_EQ(g_ScreenFade.c1 | g_ScreenFade.c2 | g_ScreenFade.c3, 0);
    EXPECT_TRUE(snd_stream::IsStopping(ambience));
    int frames = 0, fadedAt = -1;
    while (mission.finishes == 0 && frames < 400) {
        Frame();
        ++frames;
        if (fadedAt < 0 && !snd_stream::IsActive(ambience)) fadedAt = frames;
    }
    EXPECT_GE(fadedAt, 110) << "the ambience fades over 120 frames, not at once";
    EXPECT_LE(fadedAt, 125) << "the ambience has faded out when the table finishes";
    EXPECT_EQ(mission.finishes, 1);
    EXPECT_TRUE(mission.lastSuccess);
    EXPECT_GE(frames, 120);
    EXPECT_LE(frames, 125);
    EXPECT_EQ(State(), kSeqIdle);
}

TEST_F(BakaraFlow, TooFewChipsSaysLineTwoAndSkipsTheMenu) {
    save.SetCounterFor(kChipsCounter, 1000, 4);
    Start();
    PlayCoup({4, 4, 3, 3}, kSideBanker, 1000);
    if (HasFailure()) return;
    EXPECT_EQ(State(), kSeqLeave);
    EXPECT_EQ(R().talk->lines.back(), 2);
    EXPECT_EQ(std::find(R().talk->lines.begin(), R().talk->lines.end(), 32), R().talk->lines.end());
}

TEST_F(BakaraFlow, ContinuingStartsTheNextCoup) {
    Start();
    PlayCoup({4, 4, 3, 3}, kSideTie, 1000);
    if (HasFailure()) return;
    Tap(Confirm());
    ASSERT_TRUE(RunTo(kSeqChooseSide, 120));
    EXPECT_EQ(M().playerSide->CardCount(), 0);
    EXPECT_EQ(M().playerCustomer->side, kSideNone);
    EXPECT_EQ(M().result, kSideNone);
}

// The shoe is gathered and shuffled at the start of a coup with 174 cards left, not with 175.
TEST_F(BakaraFlow, ReshufflesAtOneHundredSeventyFourCardsLeft) {
    for (int32_t left : {175, 174}) {
        SCOPED_TRACE(left);
        Start();
        for (int i = 0; i < 60 && Seq().Next() != kSeqChooseSide; ++i) Frame();
        ASSERT_EQ(Seq().Next(), kSeqChooseSide);
        CBKCardManager& cards = *R().cards;
        while (cards.GetRemaining() > left) cards.Next();
        ASSERT_TRUE(RunTo(kSeqChooseSide));
        EXPECT_EQ(cards.collects, left == 174 ? 1 : 0);
        EXPECT_EQ(cards.GetRemaining(), left == 174 ? kShoeCards : 175);
        manager.DestroyAll();
        action = nullptr;
    }
}

TEST_F(BakaraFlow, RulesDuringTheSecondCardResumeWithoutDealingAgain) {
    Start();
    ASSERT_TRUE(RunTo(kSeqChooseSide));
    BackSide(kSideTie);
    ASSERT_TRUE(RunTo(kSeqPlaceBet));
    ConfirmStake(1000);
    ASSERT_TRUE(RunTo(kSeqPlayerSecondCard, 400));
    // The second cards are still on their way from the shoe: the rules wait until they rest.
    for (int i = 0; i < 400 && !R().cards->IsIdle(); ++i) Frame();
    ASSERT_TRUE(R().cards->IsIdle());
    Tap(kRulesButton);
    ASSERT_EQ(State(), kSeqRules);
    EXPECT_EQ(R().rulesOpen, 1);
    EXPECT_EQ(Seq().Saved().state, kSeqPlayerSecondCard);
    Tap(kPadMenuRight);
    EXPECT_EQ(R().rulesPage, 1);
    Frame(Cancel());
    EXPECT_EQ(State(), kSeqPlayerSecondCard);
    EXPECT_EQ(R().rulesOpen, 0);
    for (int i = 0; i < 10 && State() == kSeqPlayerSecondCard; ++i) Frame();
    EXPECT_EQ(M().playerSide->CardCount(), 2);
    EXPECT_EQ(M().bankerSide->CardCount(), 2);
}

TEST_F(BakaraFlow, InterruptsOnlyInTheCoupsCardStates) {
    Start();
    CBakaraSeqMng& seq = Seq();
    for (int32_t state = 0; state < kSeqStates; ++state) {
        const bool expected = state >= 4 && state <= 11 && state != 6;
        seq.Current().state = state;
        seq.Current().next = 0;
        EXPECT_EQ(seq.CanInterrupt(), expected) << state;
        seq.Current().next = 4;
        EXPECT_FALSE(seq.CanInterrupt()) << state;
    }
}

// The play count is a byte of the saved game data that the completion rows read too.
TEST_F(BakaraFlow, TheVisitCounterSitsAtItsPlaceInTheGameData) {
    save.WriteS32(79532, 7);
    save.WriteS32(79528, 500);
    Start();
    EXPECT_EQ(save.ReadS32(79532), 8) << "the play count";
    EXPECT_EQ(save.ReadS32(79528), 500) << "the chips won stay";
    manager.DestroyAll();
}

TEST_F(BakaraFlow, VisitCounterStopsAt999) {
    for (int32_t before : {0, 998, 999}) {
        save.WriteS32(kBaccaratVisitsAt, before);
        Start();
        EXPECT_EQ(BaccaratVisits(), std::min(before + 1, kVisitsCap)) << before;
        manager.DestroyAll();
    }
}

// At 30 frames a second each update stands for two frames: the fade-out's 120 frames take 60 updates.
TEST_F(BakaraFlow, LeavingCountsTwoFramesAnUpdateAtThirtyFrames) {
    const float saved = g_FrameRateRatioInverse;
    Start();
    PlayCoup({4, 4, 3, 3}, kSideTie, 1000);
    if (HasFailure()) return;
    g_FrameRateRatioInverse = 2.0f;
    Tap(kPadMenuDown);
    Tap(Confirm());
    for (int i = 0; i < 60 && State() != kSeqLeave; ++i) Frame();
    int frames = 0;
    while (mission.finishes == 0 && frames < 400) {
        Frame();
        ++frames;
    }
    g_FrameRateRatioInverse = saved;
    EXPECT_EQ(mission.finishes, 1);
    EXPECT_GE(frames, 60);
    EXPECT_LE(frames, 63);
}

// The dealer's announcements after the second cards, for a protagonist who backs the Tie (the dealer turns
// both hands): the Player's total after line 7, the Banker's with what follows after line 14.
TEST_F(BakaraFlow, DealerAnnouncesTheSecondCardTotals) {
    struct Row {
        std::vector<int32_t> ranks;
        int32_t playerLine, bankerLine;
    };
    const std::vector<Row> rows = {
        {{4, 2, 3, 1}, 11, 24},  // Player natural 9, Banker 5
        {{1, 2, 3, 2}, 8, 15},   // Player 6, Banker 6
        {{0, 2, 0, 2, 0, 0}, 12, 16},  // Player 2, Banker 6
        {{1, 3, 3, 2}, 8, 17},   // Player 6, Banker 7
        {{0, 3, 0, 2, 0}, 12, 18},  // Player 2, Banker 7
        {{0, 3, 0, 3}, 12, 19},  // Player 2, Banker 8
        {{0, 4, 0, 3}, 12, 20},  // Player 2, Banker 9
        {{0, 0, 0, 0, 0, 0}, 12, 21},  // Player 2, Banker 2
        {{2, 0, 4, 0}, 10, 24},     // Player natural 8, Banker 2
        {{2, 0, 3, 0, 0}, 9, 22},   // Player 7, Banker 2
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.playerLine << "/" << row.bankerLine);
        Start();
        PlayCoup(row.ranks, kSideTie, 1000);
        if (HasFailure()) return;
        const std::vector<int32_t>& lines = R().talk->lines;
        auto after = [&](int32_t line) {
            auto it = std::find(lines.begin(), lines.end(), line);
            return it != lines.end() && it + 1 != lines.end() ? *(it + 1) : -1;
        };
        EXPECT_EQ(after(7), row.playerLine);
        EXPECT_EQ(after(14), row.bankerLine);
        manager.DestroyAll();
        action = nullptr;
    }
}

// While the side is chosen the camera may turn: the CPU panels of the side looked at show, looking between
// hides the protagonist's panels; at the centre they show once the opening wait of 120 frames has run.
TEST_F(BakaraFlow, ChoosingTheSideFollowsWhereTheCameraLooks) {
    Start();
    ASSERT_TRUE(RunTo(kSeqChooseSide));
    CBakaraHud& hud = *R().hud;
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_TRUE(hud.IsObjectOut(8));
    for (int i = 0; i < 62; ++i) Frame();
    EXPECT_FALSE(hud.IsObjectOut(8));
    EXPECT_FALSE(hud.IsObjectOut(7));
    EXPECT_EQ(R().talk->mode, 0) << "the dealer talks while the view is at the centre";
    // Only the seats that hold a customer have a panel.
    int32_t seated = 0;
    for (int32_t s = 0; s < kSeatCount; ++s)
        if (s != kProtagonistSeat && M().playTable->GetOccupant(s) != nullptr) seated |= 1 << s;
    CBakaraCamera& camera = *R().camera;
    struct Row {
        float stick;
        int32_t side, panels;
    };
    // The stick turns the view; on its way it passes between, where the protagonist's panels hide and the talk
    // steps aside; let go, the view comes back to the centre, where they show again.
    const Row rows[] = {{-1.0f, 0, 0x1F & seated}, {1.0f, 1, 0x7C0 & seated}};
    for (const Row& row : rows) {
        M().HideCpuPanels();
        pads[0].left_x = row.stick;
        bool between = false;
        for (int i = 0; i < 240 && !camera.IsLookingAtSide(row.side, 0.1f); ++i) {
            const bool wasBetween = !camera.IsLookingAtCentre(0.1f) && !camera.IsLookingAtSide(row.side, 0.1f);
            Frame();
            if (wasBetween) {
                between = true;
                EXPECT_TRUE(hud.IsObjectOut(8)) << row.side;
                EXPECT_EQ(R().talk->mode, 1) << row.side;
            }
        }
        ASSERT_TRUE(camera.IsLookingAtSide(row.side, 0.1f)) << row.side;
        EXPECT_TRUE(between) << row.side;
        Frame();
        EXPECT_EQ(M().CpuPanelsShown(), row.panels) << row.side;
        EXPECT_EQ(R().talk->mode, 1) << row.side;
        pads[0].left_x = 0.0f;
        for (int i = 0; i < 240 && !camera.IsLookingAtCentre(0.1f); ++i) Frame();
        ASSERT_TRUE(camera.IsLookingAtCentre(0.1f)) << row.side;
        Frame();
        EXPECT_FALSE(hud.IsObjectOut(8)) << row.side;
        EXPECT_EQ(R().talk->mode, 0) << row.side;
    }
    EXPECT_EQ(State(), kSeqChooseSide);
}

// The rules button opens the pictures as it is let go, and only while no card moves; closing them gives the
// side choice back.
TEST_F(BakaraFlow, RulesWaitForTheCardsToRest) {
    Start();
    ASSERT_TRUE(RunTo(kSeqChooseSide));
    // A card drawn but not dealt yet keeps the shoe busy until it has been dealt and come to rest.
    CBKCard* card = R().cards->Draw();
    ASSERT_NE(card, nullptr);
    Frame(0, 0, kRulesButton);
    EXPECT_EQ(State(), kSeqChooseSide);
    for (int i = 0; i < 4 && !R().cards->IsIdle(); ++i) Frame();
    ASSERT_TRUE(R().cards->IsIdle());
    Frame(kRulesButton);
    EXPECT_EQ(State(), kSeqChooseSide) << "the rules button pressed, not yet let go";
    Frame(0, 0, kRulesButton);
    EXPECT_EQ(State(), kSeqRules);
    EXPECT_EQ(R().talk->continueFlag, 0);
    Frame(Cancel());
    EXPECT_EQ(State(), kSeqChooseSide);
    EXPECT_EQ(R().talk->continueFlag, 1);
    EXPECT_EQ(R().rulesOpened, 1);
}

// The settlement's result panel is drawn with the protagonist's own won or lost, whichever side the coup went to.
TEST_F(BakaraFlow, TheResultPanelTellsTheProtagonistsBetWonOrLost) {
    struct Row {
        const char* what;
        std::vector<int32_t> ranks;
        int32_t side, shown;
    };
    const std::vector<Row> rows = {
        {"a Banker bet wins on the Banker", {1, 2, 3, 1, 2}, kSideBanker, kResultWon},
        {"a Player bet wins on the Player", {0, 2, 0, 2, 5, 0}, kSidePlayer, kResultWon},
        {"a tie bet wins on a tie", {4, 4, 3, 3}, kSideTie, kResultWon},
        {"a Banker bet loses on a tie", {4, 4, 3, 3}, kSideBanker, kResultLost},
        {"a Player bet loses on the Banker", {0, 0, 0, 1, 7}, kSidePlayer, kResultLost},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        save.SetCounterFor(kChipsCounter, 5000, 4);
        Start();
        ASSERT_TRUE(RunTo(kSeqChooseSide));
        R().cards->StackNext(row.ranks.data(), int32_t(row.ranks.size()));
        BackSide(row.side);
        ASSERT_TRUE(RunTo(kSeqPlaceBet));
        ConfirmStake(1000);
        if (HasFailure()) return;
        for (int i = 0; i < 1500 && State() != kSeqSettle; ++i) Tap(State() == kSeqSqueeze ? Confirm() : 0u);
        ASSERT_EQ(State(), kSeqSettle);
        CBakaraHud& hud = *R().hud;
        hud.resultDrawn = -1;
        M().Draw(22);
        EXPECT_EQ(hud.resultDrawn, row.shown);
        manager.DestroyAll();
        action = nullptr;
    }
}

// The table is seen through its camera: named, made current by the camera manager at set-up and stepped only by
// it, and handed back to the manager's remove request when the visit ends.
TEST_F(BakaraFlow, TheTableCameraIsCurrentWhileVisitedAndRemovedByRequest) {
    CActEntityManager registry;
    CActEntityManager* savedRegistry = g_pEntityManager;
    g_pEntityManager = &registry;
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    Start();
    CBakaraCamera* camera = R().camera;
    ASSERT_NE(camera, nullptr);
    const int32_t id = R().cameraId;
    ASSERT_GE(id, 0);
    EXPECT_EQ(cameras->GetCurrentCameraId(), id);
    EXPECT_EQ(cameras->GetCurrentCamera(), camera);
    EXPECT_STREQ(camera->GetName(), "mng_bakara::CBakaraCamera");
    // Stepped once a frame by the manager alone: a glide keeps its pace when the table's frame runs too.
    ASSERT_TRUE(RunTo(kSeqChooseSide));
    const float far[4] = {camera->GetEye()[0] + 1.0f, camera->GetEye()[1], camera->GetEye()[2], 0.0f};
    const float start = camera->GetEye()[0];
    camera->SetEyeAt(far, 1, 1, 1);
    Frame();
    const float byTable = camera->GetEye()[0] - start;
    EXPECT_EQ(byTable, 0.0f) << "the table does not step a camera the manager holds";
    cameras->Update();
    EXPECT_GT(camera->GetEye()[0] - start, 0.0f) << "the camera manager steps it";
    manager.QueueDestroy(action, 1);
    manager.FlushDestroyQueue();
    action = nullptr;
    EXPECT_EQ(cameras->GetPendingRemovals(), 1u);
    EXPECT_EQ(cameras->FindCamera(id), camera) << "still registered for the rest of the frame";
    cameras->Update();
    EXPECT_EQ(cameras->FindCamera(id), nullptr) << "gone once the camera manager has run";
    manager.DestroyAll();
    g_pEntityManager = savedRegistry;
}

// While the side is chosen a stack worth 100 lies on the area pointed at; deciding the stake takes it away.
TEST_F(BakaraFlow, TheSideChoiceLaysAPreviewStackOnTheAreaPointedAt) {
    Start();
    ASSERT_TRUE(RunTo(kSeqChooseSide));
    for (int i = 0; i < 130; ++i) Frame();
    const ChipStackRecord* preview = R().cursor->chips;
    ASSERT_NE(preview, nullptr);
    CBakaraChoiceMenu& menu = *R().menu;
    const float z[3] = {0.119f, 0.263f, 0.3931f};
    for (int32_t side : {kSidePlayer, kSideTie, kSideBanker}) {
        for (int i = 0; i < 3 && menu.cursor > side; ++i) Tap(kPadMenuUp);
        for (int i = 0; i < 3 && menu.cursor < side; ++i) Tap(kPadMenuDown);
        ASSERT_EQ(menu.cursor, side);
        EXPECT_EQ(preview->Amount(), 100) << side;
        EXPECT_FLOAT_EQ(preview->base[0], -0.099f) << side;
        EXPECT_FLOAT_EQ(preview->base[2], z[side]) << side;
    }
    Tap(Confirm());
    ASSERT_TRUE(RunTo(kSeqPlaceBet));
    ConfirmStake(1000);
    EXPECT_EQ(preview->Amount(), 0) << "cleared once the stake is decided";
}

// A seat that is already taken does not leave a customer standing: he takes the next seat of the shuffled
// order, and the customers after him go on from there.
TEST_F(BakaraFlow, ACustomerWhoseSeatIsTakenSitsAtTheNextSeatOfTheOrder) {
    struct Row {
        std::vector<int32_t> taken;  // left-hand seats held before the customers sit
    };
    const Row rows[] = {{{2}}, {{0, 1, 3}}, {{0, 1, 2, 3}}};
    static CCustomer holders[4];
    for (const Row& row : rows) {
        Start();
        if (HasFailure()) return;
        ASSERT_EQ(M().Cpu(0)->seat, kNotSeated) << "not seated before the first frame";
        for (size_t k = 0; k < row.taken.size(); ++k) ASSERT_TRUE(M().playTable->Sit(&holders[k], row.taken[k]));
        ASSERT_TRUE(RunTo(kSeqChooseSide));
        const int32_t first = (M().cpuCount + 1) / 2;
        const int32_t free = 5 - int32_t(row.taken.size());
        const int32_t expected = first < free ? first : free;
        for (size_t k = 0; k < row.taken.size(); ++k)
            EXPECT_EQ(M().playTable->GetOccupant(row.taken[k]), &holders[k]) << row.taken[k];
        // The first customers in their order find the free seats; only those left when the order runs out stand.
        for (int32_t i = 0; i < first; ++i) {
            const int32_t seat = M().Cpu(i)->seat;
            if (i < expected) {
                ASSERT_NE(seat, kNotSeated) << "customer " << i << " of " << row.taken.size() << " taken";
                EXPECT_LT(seat, kProtagonistSeat);
                EXPECT_EQ(M().playTable->GetOccupant(seat), M().Cpu(i));
            } else {
                EXPECT_EQ(seat, kNotSeated) << i;
            }
        }
        for (int32_t i = first; i < M().cpuCount; ++i) EXPECT_GT(M().Cpu(i)->seat, kProtagonistSeat) << i;
        manager.DestroyAll();
        action = nullptr;
    }
}

// Closing the table takes the shoe, the three side markers and the figure off the entity manager's active list
// and detaches the table's input listener, while the entities it did not make stay. The table's objects carry
// no active flag of their own, so the list takes them only once they are given it here.
TEST_F(BakaraFlow, ClosingTheTableTakesItsEntitiesOffTheActiveListAndDetachesItsListener) {
    CActEntityManager registry;
    CActEntityManager* savedRegistry = g_pEntityManager;
    g_pEntityManager = &registry;
    Entity bystander;
    bystander.SetFlags(bystander.GetFlags() | kEntityFlagActive);
    registry.PushActive(&bystander);
    Start();
    if (HasFailure()) {
        g_pEntityManager = savedRegistry;
        return;
    }
    ASSERT_TRUE(RunTo(kSeqChooseSide));
    CBakaraResourceMng& r = R();
    ASSERT_NE(r.shoe, nullptr);
    ASSERT_NE(r.cursor, nullptr);
    ASSERT_NE(r.human, nullptr);
    std::vector<Entity*> objects = {&r.shoe->entity};
    for (int32_t side : {kSidePlayer, kSideTie, kSideBanker}) {
        ASSERT_NE(r.cursor->Marker(side), nullptr) << side;
        objects.push_back(&r.cursor->Marker(side)->entity);
    }
    for (Entity* e : objects) {
        e->SetFlags(e->GetFlags() | kEntityFlagActive);
        registry.PushActive(e);
    }
    std::vector<const Entity*> table(objects.begin(), objects.end());
    table.push_back(r.human);
    const auto active = [&registry](const Entity* e) {
        for (uint64_t i = 0; i < registry.ActiveCount(); ++i)
            if (registry.ActiveAt(i) == e) return true;
        return false;
    };
    for (size_t k = 0; k < table.size(); ++k) EXPECT_TRUE(active(table[k])) << "entity " << k << " while open";
    CSIXAXISSlot* slot = g_pInputDeviceManager->GetSlot(0);
    ASSERT_NE(slot, nullptr);
    const CInputDeviceListener* listener = r.listener;
    ASSERT_NE(listener, nullptr);
    const auto attached = [slot, listener] {
        for (int32_t i = 0; i < slot->RowCount(int32_t(kBakaraListenerRow)); ++i)
            if (slot->RowAt(int32_t(kBakaraListenerRow), i) == listener) return true;
        return false;
    };
    EXPECT_TRUE(attached());
    manager.QueueDestroy(action, 1);
    manager.FlushDestroyQueue();
    action = nullptr;
    for (size_t k = 0; k < table.size(); ++k) EXPECT_FALSE(active(table[k])) << "entity " << k << " once closed";
    EXPECT_TRUE(active(&bystander));
    EXPECT_FALSE(attached()) << "the listener is detached";
    registry.RemoveActive(&bystander);
    manager.DestroyAll();
    g_pEntityManager = savedRegistry;
}

namespace {

// A motion manager that notes each archive it is asked to give up.
class ReleaseRecordingMotions final : public MotionManager {
public:
    ReleaseRecordingMotions() : MotionManager(4, 15, 5, kActionNoParent) {}
    void ReleaseArchive(int32_t number) override {
        released.push_back(number);
        MotionManager::ReleaseArchive(number);
    }
    std::vector<int32_t> released;
};

}  // namespace

// The figure's squeeze motion is held in the all-motions archive; closing the table gives that archive up once.
TEST_F(BakaraFlow, ClosingTheTableGivesUpTheFiguresMotionArchive) {
    auto* motions = new ReleaseRecordingMotions();
    ASSERT_EQ(MotionManager::Get(), motions);
    Start();
    if (HasFailure()) return;
    ASSERT_TRUE(RunTo(kSeqChooseSide));
    EXPECT_TRUE(motions->released.empty());
    manager.QueueDestroy(action, 1);
    manager.FlushDestroyQueue();
    action = nullptr;
    EXPECT_EQ(motions->released, std::vector<int32_t>{Motion::kArchiveAll});
    manager.DestroyAll();
}

// With a talk host the coup waits on the dealer: the greeting holds state 3 while a line plays, and the
// second card's squeeze line 33 is closed by the sequence itself while the coup holds state 7.
TEST_F(BakaraFlow, TheCoupWaitsForTheDealersLines) {
    Start();
    CCCC* host = zelk_test::BareConversation([] { return new CCCC(kCCCCActionId, 10, 11, kActionNoParent); });
    ASSERT_NE(host, nullptr);
    CMsgPlay line(uint32_t(kDealerSpeaker), 3);
    line.state = 1;
    // The line is the test's: the host lets go of it before it goes, whatever stops the test.
    struct LetGoOfLine {
        CCCC* host;
        ~LetGoOfLine() { host->talkPlayer = nullptr; }
    } letGo{host};
    host->talkPlayer = &line;
    for (int i = 0; i < 60 && State() != kSeqGreeting; ++i) Frame();
    ASSERT_EQ(State(), kSeqGreeting);
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(State(), kSeqGreeting) << "the greeting is still being spoken";
    EXPECT_EQ(host->m_lastTalk.variant, 0);
    host->talkPlayer = nullptr;
    ASSERT_TRUE(RunTo(kSeqChooseSide, 10));

    const int32_t ranks[] = {1, 2, 3, 4};
    R().cards->StackNext(ranks, 4);
    BackSide(kSidePlayer);
    ASSERT_TRUE(RunTo(kSeqPlaceBet));
    ConfirmStake(1000);
    ASSERT_TRUE(RunTo(kSeqPlayerSecondCard, 400));
    // Another line playing holds the second card without being closed.
    line.releaseFlag = 0;
    host->talkPlayer = &line;
    const int32_t before = R().talk->CurrentLine();
    ASSERT_NE(before, kSqueezeLine);
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(State(), kSeqPlayerSecondCard);
    EXPECT_EQ(R().talk->CurrentLine(), before);
    EXPECT_EQ(line.releaseFlag, 0);
    host->talkPlayer = nullptr;
    for (int i = 0; i < 400 && R().talk->CurrentLine() != kSqueezeLine; ++i) Frame();
    ASSERT_EQ(R().talk->CurrentLine(), kSqueezeLine);
    host->talkPlayer = &line;
    // Closed once the card has been brought to the squeeze and the table rests.
    for (int i = 0; i < 300 && line.releaseFlag == 0; ++i) Frame();
    EXPECT_EQ(State(), kSeqPlayerSecondCard) << "held while line 33 plays";
    EXPECT_EQ(line.releaseFlag, 1) << "line 33 closed by the sequence";
    host->talkPlayer = nullptr;
    for (int i = 0; i < 400 && State() != kSeqSqueeze; ++i) Frame();
    ASSERT_EQ(State(), kSeqSqueeze);

    // The settlement tells the winning side, then waits for that line before it pays and tells the
    // protagonist's win or loss.
    for (int i = 0; i < 1500 && State() != kSeqSettle; ++i) {
        if (State() == kSeqSqueeze) Tap(Confirm());
        else Frame();
    }
    ASSERT_EQ(State(), kSeqSettle);
    const int32_t told = R().talk->CurrentLine();
    EXPECT_TRUE(told >= 27 && told <= 29) << told;
    host->talkPlayer = &line;
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_EQ(State(), kSeqSettle);
    EXPECT_EQ(R().talk->CurrentLine(), told) << "no win or loss told while the side's line plays";
    EXPECT_EQ(M().playerCustomer->payout, 0);
    host->talkPlayer = nullptr;
    for (int i = 0; i < 300 && R().talk->CurrentLine() == told; ++i) Frame();
    const int32_t outcome = R().talk->CurrentLine();
    EXPECT_TRUE(outcome == 30 || outcome == 31) << outcome;
}

// The table's figure sits down at its seat facing the table as the table registers it.
TEST_F(BakaraFlow, TheFigureSitsAtItsSeatFacingTheTable) {
    Start();
    CBakaraHuman* figure = R().human;
    ASSERT_NE(figure, nullptr);
    EntityVec4 p;
    figure->GetPosition(&p);
    EXPECT_FLOAT_EQ(p.x, -0.031f);
    EXPECT_FLOAT_EQ(p.y, 0.005f);
    EXPECT_FLOAT_EQ(p.z, 0.53f);
    EXPECT_EQ(figure->GetAngle() & 0xFFFF, 0x8000);
}

// The squeeze motion starts on the figure's own motion: as a change of motion that also settles his
// clothes, or, kept, on the motion's id alone with the clothes left as they hang.
TEST_F(BakaraFlow, TheSqueezeMotionStartsWithOrWithoutSettlingTheClothes) {
    Start();
    CBakaraHuman* figure = R().human;
    ASSERT_NE(figure, nullptr);
    ASSERT_NE(figure->m_humanDraw, nullptr);
    Motion::HumanMotion* motion = Motion::CreateMotion<Motion::HumanMotion>(nullptr, 10);
    ASSERT_NE(motion, nullptr);
    CClothHuman cloth;
    CClothHuman* ownCloth = figure->m_humanDraw->m_cloth;
    Motion::HumanMotion* ownMotion = figure->m_motion;
    figure->m_humanDraw->m_cloth = &cloth;
    figure->m_motion = motion;
    struct Row {
        bool keepCloth;
        uint32_t reset;
    };
    for (const Row& row : {Row{false, 1u}, Row{true, 0u}}) {
        cloth.m_reset = 0;
        motion->pendingId = 0;
        figure->PlayMotion(0, row.keepCloth);
        EXPECT_EQ(motion->pendingId, kFigureSqueezeMotion) << row.keepCloth;
        EXPECT_EQ(cloth.m_reset, row.reset) << row.keepCloth;
    }
    figure->m_motion = ownMotion;
    figure->m_humanDraw->m_cloth = ownCloth;
    delete motion;
}

// With a talk host in the game, every line the dealer speaks over the visit reaches it as a talk request of
// the dealer's list, and the talk steps aside on the running player while the view turns away.
TEST_F(BakaraFlow, TheDealersLinesAndModeReachTheRunningTalk) {
    CCCC* host = zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
    ASSERT_NE(host, nullptr);
    const int32_t before = host->m_talkRequests;
    Start();
    const std::vector<int32_t>& lines = R().talk->lines;
    // After every frame the host has heard as many lines as were spoken, the last one last.
    auto heardEverything = [&] {
        if (host->m_talkRequests - before != int32_t(lines.size())) return false;
        if (lines.empty()) return true;
        return host->m_lastTalk.speaker == kDealerSpeaker && host->m_lastTalk.variant == lines.back() &&
               host->m_lastTalk.partner == kDealerSpeaker;
    };
    std::vector<int32_t> heard;
    for (int i = 0; i < 600 && !(State() == kSeqChooseSide && Seq().Next() == 0); ++i) {
        const int32_t n = host->m_talkRequests;
        Frame();
        ASSERT_TRUE(heardEverything()) << "frame " << i;
        if (host->m_talkRequests != n) heard.push_back(host->m_lastTalk.variant);
    }
    ASSERT_EQ(State(), kSeqChooseSide);
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(heard[0], 0) << "the greeting";
    EXPECT_EQ(heard[1], 3);
    // The running line steps aside while the view looks away and comes back at the centre.
    for (int i = 0; i < 122; ++i) Frame();
    CMsgPlay running(uint32_t(kDealerSpeaker), 3);
    running.active = 1;
    running.visible = 1;
    host->talkPlayer = &running;
    CBakaraCamera& camera = *R().camera;
    pads[0].left_x = -1.0f;
    for (int i = 0; i < 240 && !camera.IsLookingAtSide(0, 0.1f); ++i) Frame();
    EXPECT_TRUE(camera.IsLookingAtSide(0, 0.1f));
    EXPECT_EQ(running.active, 0);
    EXPECT_EQ(running.visible, 0);
    pads[0].left_x = 0.0f;
    for (int i = 0; i < 240 && !camera.IsLookingAtCentre(0.1f); ++i) Frame();
    Frame();
    EXPECT_EQ(running.active, 1);
    EXPECT_EQ(running.visible, 1);
    host->talkPlayer = nullptr;
    // A whole coup: the side's, the squeeze's and the result's lines all reach the host.
    PlayCoup({1, 2, 3, 1, 2}, kSideBanker, 1000);
    if (HasFailure()) return;
    EXPECT_TRUE(heardEverything());
    EXPECT_NE(std::find(lines.begin(), lines.end(), 30), lines.end());
}

// The CPU customers remark only while the view looks at the centre of the table during the side choice:
// turned to a side, or on the way, they keep their remarks; back at the centre they make them.
TEST_F(BakaraFlow, CpuCustomersRemarkOnlyWhileTheViewIsAtTheCentre) {
    Start();
    R().cpuRows->Release();
    const char* const labels[kCpuColumns] = {"n", "a", "b", "c", "d", "e", "f", "g", "h"};
    for (int32_t k = 0; k < 9; ++k) ASSERT_TRUE(R().cpuRows->Append(labels));
    ASSERT_TRUE(RunTo(kSeqChooseSide));
    Frame();
    auto pending = [&] {
        int32_t n = 0;
        for (int32_t i = 0; i < M().cpuCount; ++i) n += M().Cpu(i)->talkPending != 0 ? 1 : 0;
        return n;
    };
    EXPECT_EQ(pending(), 0) << "at the centre every customer has had its say";
    CBakaraCamera& camera = *R().camera;
    pads[0].left_x = 1.0f;
    // The first customer has won its last four coups: it remarks on its run when it speaks.
    CCustomerCPU& first = *M().Cpu(0);
    for (int i = 0; i < 4; ++i) first.sheet.Push(1, 0);
    for (int i = 0; i < 240 && camera.IsLookingAtCentre(0.1f); ++i) Frame();
    ASSERT_FALSE(camera.IsLookingAtCentre(0.1f));
    for (int32_t i = 0; i < M().cpuCount; ++i) {
        M().Cpu(i)->talkPending = 1;
        M().Cpu(i)->remark = -1;
    }
    for (int i = 0; i < 240 && !camera.IsLookingAtSide(1, 0.1f); ++i) {
        Frame();
        ASSERT_EQ(pending(), M().cpuCount) << "no remark on the way, frame " << i;
    }
    ASSERT_TRUE(camera.IsLookingAtSide(1, 0.1f));
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(pending(), M().cpuCount) << "no remark while looking at a side";
    EXPECT_EQ(first.remark, -1);
    pads[0].left_x = 0.0f;
    for (int i = 0; i < 240 && !camera.IsLookingAtCentre(0.1f); ++i) Frame();
    ASSERT_TRUE(camera.IsLookingAtCentre(0.1f));
    Frame();
    EXPECT_EQ(pending(), 0);
    EXPECT_EQ(first.remark, kRemarkOwnWins);
    EXPECT_NE(first.remarkText, nullptr);
}
