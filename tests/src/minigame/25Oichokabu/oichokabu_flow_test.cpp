/*
 * Plays visits to an oicho-kabu card table one frame at a time and checks the state that each
 * frame leaves behind. A test typically mounts the data, creates the visit's action, and feeds
 * buttons through a frame helper until a numbered step is reached. It then reads the table, the
 * seats, the save counters, the story flags and the recorded mission result. The dealer is drawn
 * in the visit's first frame, so tests that need a known dealer overwrite it once step 1 is
 * reached, before any seat has bet. The save, the random generator, the story flags and several
 * global pointers are shared, so tests that run several visits destroy one before starting the
 * next and put back the globals they replaced.
 */
#include "tests/src/minigame/25Oichokabu/oichokabu_flow_fixture.h"

namespace {

TEST_F(OichokabuFlow, TheVisitLoadsShowsTheMenuAndDealsOneCardToEveryBoxAndTheDealer) {
    MountPack();
    Start();
    std::vector<int32_t> entered;
    // Stops once step 4 has asked for its successor, so step 4 has been entered and has done its
    // work. The limit of 2000 frames turns a visit that hangs into a failed comparison below
    // instead of an endless loop.
    for (int i = 0; i < 2000 && !(action->currentStep == 4 && action->nextStep != kOichokabuNoStep); ++i) {
        // A step is noted only when no change is pending, and repeats of the last entry are
        // dropped. A run of 0, 0, 2, 2, 2, 1 over six frames is therefore recorded as 0, 2, 1.
        if (action->nextStep == kOichokabuNoStep && (entered.empty() || entered.back() != action->currentStep))
            entered.push_back(action->currentStep);
        Frame(HumanDecides());  // the player starts the game from the title menu
    }
    // The step numbers are identifiers and do not follow time: the title menu is step 2 and comes
    // before step 1, and the cards are dealt in step 3.
    EXPECT_EQ(entered, (std::vector<int32_t>{0, 2, 1, 3, 4}));
    EXPECT_EQ(action->mainLayoutReady, 1);
    EXPECT_EQ(action->resultLayoutReady, 1);
    EXPECT_EQ(action->failed, 0);
    EXPECT_EQ(CScenarioState::TestNamedFlag(616, 1), 1) << "the first visit is remembered";
    EXPECT_EQ(CScenarioState::TestNamedFlag(584, 1), 1);
    for (int32_t box = 0; box < kOichokabuBoxes; ++box) {
        // This has to be an ASSERT because the next line dereferences the card. Slot 0 is the
        // box's first card and slot 1 its second, which must still be empty at this point of the
        // round.
        ASSERT_NE(action->table.BoxCard(box, 0), nullptr) << box;
        EXPECT_EQ(action->table.BoxCard(box, 0)->faceDown, 0) << box;
        EXPECT_EQ(action->table.BoxCard(box, 1), nullptr) << box;
    }
    ASSERT_NE(action->table.DealerCard(0), nullptr);
    EXPECT_NE(action->table.DealerCard(0), action->table.BoxCard(0, 0));
    EXPECT_EQ(action->Dealer()->dealer, 1);
    EXPECT_EQ(mission.finishes, 0);
}

// Whether a block lies in the memory of a heap category.
bool InCategory(const void* block, int32_t category) {
    const vqd::heap_region* r = vqd::g_game_heap.category_region[category];
    const char* p = static_cast<const char*>(block);
    // The end is exclusive: with a base of 0x1000 and a size of 0x100, 0x10ff is inside and 0x1100
    // is not. A category without a region holds no block, so the answer is then false.
    return r != nullptr && p >= r->base && p < r->base + r->size;
}

// The table's camera lives as long as the visit: whatever memory the visit's set-up runs in, the camera is
// made in the instance memory, and the set-up gives the caller's category back.
TEST_F(OichokabuFlow, TheSetUpMakesTheTablesCameraInTheInstanceMemory) {
    MountPack();
    // The camera manager has to exist before the visit does, because the table's camera is later
    // looked up through it by the action's camera id.
    ASSERT_NE(CreateAction(kCameraManagerActionId, nullptr), nullptr);
    ASSERT_NE(g_pActionCameraManager, nullptr);
    // One visit on the ordinary memory first, so that the tables the set-up fills for good have their room.
    Start();
    Frame();
    action->DestroyNow();
    action = nullptr;
    // The first visit's camera leaves with this update, so its removal is finished on the ordinary
    // memory before the game heap is brought up.
    g_pActionCameraManager->Update();

    // The depth of the category stack is remembered so that the clean-up can pop back to exactly
    // this level, whatever the visit has left on top of it.
    const uint32_t stackTop = vqd::g_heap_category_stack.top;
    // The heap is given 0x400000 bytes (4 MiB) beyond its reserve and debug sizes. Both this call
    // and the push below return 0 on success.
    ASSERT_EQ(vqd::heap_init(nullptr, vqd::heap_reserve_size() + vqd::heap_debug_size() + 0x400000), 0u);
    // The caller's category is deliberately not the instance one. A camera made without switching
    // category would land in the mission memory, and a category that was not given back would show
    // up as a different current one.
    ASSERT_EQ(vqd::heap_push_category(vqd::eHEAP_CATEGORY_MISSION, 0), 0u);
    // Only inside this block does this thread count as the game's main thread, whose `new` takes the game
    // heap; what is found is checked after it, so that no failure report is made on the game heap.
    bool made = false, cameraInInstance = false, cameraInMission = true;
    // This value and the three flags above start at what the final checks reject. If the action
    // cannot be created, the block below is skipped and all four expectations fail instead of
    // passing on leftovers.
    int32_t categoryAfter = -1;
    // The main thread is identified by its kernel thread id, so the id of the thread that runs
    // this test is stored.
    vqd::g_library_context->main_thread_id = uint64_t(syscall(SYS_gettid));
    {
        action = dynamic_cast<CActionMini25Oichokabu*>(CreateAction(kOichokabuActionId, nullptr));
        if (action != nullptr) {
            Frame();
            // A negative camera id means that the visit holds no camera. The pointer then stays
            // null and the lookup is skipped, which leaves `made` false.
            const CCameraBase* camera =
                action->cameraId >= 0 ? g_pActionCameraManager->FindCamera(action->cameraId) : nullptr;
            made = camera != nullptr;
            cameraInInstance = InCategory(camera, vqd::eHEAP_CATEGORY_INSTANCE);
            cameraInMission = InCategory(camera, vqd::eHEAP_CATEGORY_MISSION);
            // Read after the set-up frame and before the action is destroyed, so the value shows
            // what the set-up itself left behind and not what the destruction did.
            categoryAfter = vqd::heap_current_category();
            action->DestroyNow();
            action = nullptr;
        }
        // The camera goes with the manager's next update, while its memory is still there.
        g_pActionCameraManager->Update();
        // Whatever the manager still holds may lie on the game heap, so it has to go before the
        // heap is shut down.
        manager.DestroyAll();
    }
    // With the id back at 0 this thread no longer counts as the main thread, so the allocations
    // made by the checks further down do not reach for a heap that is gone.
    vqd::g_library_context->main_thread_id = 0;
    while (vqd::g_heap_category_stack.top > stackTop) vqd::heap_pop_category();
    vqd::heap_shutdown();
    EXPECT_TRUE(made);
    EXPECT_TRUE(cameraInInstance);
    EXPECT_FALSE(cameraInMission);
    EXPECT_EQ(categoryAfter, vqd::eHEAP_CATEGORY_MISSION) << "the caller's category is given back";
}

// Steps 4, 5 and 6 are the three betting turns, step 7 is the dealer's own turn, and steps 8
// onwards are the draws, one step for each box. The test walks through all of them for two rounds
// with each of the four seats as first dealer.
TEST_F(OichokabuFlow, BettingRunsAfterTheDealerInSeatOrderAndTheDealerMovesOnEachRound) {
    MountPack();
    struct Case {
        int32_t dealer;
        int32_t bettors[3];
    };
    // The bettors are the three seats after the dealer, wrapping from 3 to 0. Dealer 2 gives (2 +
    // 1) & 3 = 3, (2 + 2) & 3 = 0 and (2 + 3) & 3 = 1.
    constexpr Case kCases[] = {{0, {1, 2, 3}}, {1, {2, 3, 0}}, {2, {3, 0, 1}}, {3, {0, 1, 2}}};
    for (const Case& c : kCases) {
        Start();
        ASSERT_TRUE(RunToStep(1));
        action->dealerSeat = c.dealer;
        for (int32_t round = 0; round < 2; ++round) {
            // The mask wraps the seat within 0 to 3: when seat 3 deals the first round, (3 + 1) &
            // 3 = 0 deals the second.
            const int32_t dealer = (c.dealer + round) & 3;
            if (round == 1) {
                ASSERT_TRUE(ReachRoundEndWindow()) << c.dealer;
                // Entry 0 of the round-end window plays another round. The dealer is not written
                // again for it, so the seat checked below is the one the table moved on to by
                // itself.
                ChooseRoundEnd(0);
                ASSERT_TRUE(RunToStep(3)) << c.dealer;
                EXPECT_EQ(action->dealerSeat, dealer) << "the next round's dealer is the next seat";
            }
            for (int32_t turn = 0; turn < 3; ++turn) {
                ASSERT_TRUE(RunToStep(4 + turn)) << c.dealer;
                ASSERT_NE(action->currentPlayer, nullptr);
                // The listed order belongs to the first round, and adding the round number shifts
                // it by one seat. For first dealer 3, turn 0 is seat 0 in round 0 and (0 + 1) & 3
                // = seat 1 in round 1, when seat 0 deals.
                EXPECT_EQ(action->currentPlayer->seat, (c.bettors[turn] + round) & 3) << c.dealer << " turn " << turn;
                // The human's stake window: a stake of 50.
                if (action->currentPlayer->IsHuman()) {
                    // The decide button takes a box and opens the stake window in the same frame.
                    // The stake can be confirmed only after that, so the two calls must stay in
                    // this order.
                    Frame(Decide());
                    ConfirmStake(50);
                }
            }
            ASSERT_TRUE(RunToStep(7));
            EXPECT_EQ(action->currentPlayer, action->Dealer()) << "the dealer's own turn comes last";
            // The draws follow box order whoever owns the boxes: the owner, or the dealer for the free box.
            for (int32_t box = 0; box < kOichokabuBoxes; ++box) {
                ASSERT_TRUE(RunToStep(8 + box));
                COichokabuPlayerBase* owner = action->table.Owner(box);
                // Three seats bet on four boxes, so one box has no owner, and the dealer is the
                // current player for it.
                EXPECT_EQ(action->currentPlayer, owner != nullptr ? owner : action->Dealer()) << "box " << box;
            }
        }
        // Destroys the visit before the next case starts one. The pointer is cleared as well,
        // because the object it named is gone.
        manager.DestroyAll();
        action = nullptr;
    }
}

// This pins the order in which the shared generator is used: first the shuffle, then the dealer's
// seat. A draw added before or between the two would change which hands and dealers a given seed
// produces.
TEST_F(OichokabuFlow, TheFirstDealerIsTheNextDrawOfTheGameplayGeneratorAfterTheDeckIsShuffled) {
    MountPack();
    std::set<int32_t> dealers;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        // The seed has to be set before the frame below runs, since that frame shuffles the deck
        // and draws the dealer.
        random.Seed(seed);
        Start();
        Frame();
        // The same seed replayed: the visit's shuffle, then one draw whose two low bits name the seat.
        CMtRandom replay;
        replay.Seed(seed);
        // The shuffle takes its numbers from the global generator, so the replay is put in its
        // place. Otherwise the deck below would be shuffled with numbers the visit's generator
        // yields after its own draws.
        g_pMtRandom = &replay;
        COichokabuCardManager deck;
        deck.Shuffle(action->table.deckPosition);
        // The two low bits give a seat from 0 to 3: a draw ending in binary 110 names seat 2. The
        // replay has already been moved on by the shuffle, so this is the first draw after it.
        const int32_t expected = int32_t(replay.Next() & 3u);
        // The global must point back at the long-lived generator before `replay` goes out of scope
        // at the end of this pass, or it would dangle.
        g_pMtRandom = &random;
        for (int32_t i = 0; i < mngHanafuda::kCardCount; ++i)
            ASSERT_EQ(action->cards.deckOrder[i], deck.deckOrder[i]) << "seed " << seed << ": the shuffle draws first";
        EXPECT_EQ(action->dealerSeat, expected) << "seed " << seed;
        dealers.insert(action->dealerSeat);
        manager.DestroyAll();
    }
    // Guards against a dealer that is the same for each seed, which could otherwise satisfy the
    // comparisons if the replay were constant too. At least three of the four seats must turn up
    // within the twelve seeds.
    EXPECT_GT(dealers.size(), 2u) << "the seeds reach several seats";
}

TEST_F(OichokabuFlow, TheStoryChoosesTheOpponentsTheirLevelAndTheStakeLimit) {
    MountPack();
    struct Case {
        const char* name;
        bool flag591, flag592;
        int32_t level;
        // Holding addresses is enough here because type_info objects live until the program ends.
        // Entry 0 belongs to seat 1, since seat 0 is the human.
        const std::type_info* opponents[3];
        int32_t stakeLimit;
    };
    const Case kCases[] = {
        {"neither flag", false, false, 0,
         {&typeid(COichokabuPlayerEnemyBessik), &typeid(COichokabuPlayerEnemyIspen), &typeid(COichokabuPlayerEnemyElvast)},
         200},
        {"flag 591", true, false, 1,
         {&typeid(COichokabuPlayerEnemyJuvrel), &typeid(COichokabuPlayerEnemyKestrum), &typeid(COichokabuPlayerEnemyDorvan)},
         500},
        {"flag 592", false, true, 2,
         {&typeid(COichokabuPlayerEnemyFanric), &typeid(COichokabuPlayerEnemyGilmet), &typeid(COichokabuPlayerEnemyHurdal)},
         1000},
        {"both: 591 comes first", true, true, 1,
         {&typeid(COichokabuPlayerEnemyJuvrel), &typeid(COichokabuPlayerEnemyKestrum), &typeid(COichokabuPlayerEnemyDorvan)},
         500},
    };
    for (const Case& c : kCases) {
        // Both flags are written in each case, including the zeros, because story flags outlive
        // the visit and would otherwise leak from one case into the next.
        CScenarioState::SetNamedFlag(591, c.flag591 ? 1 : 0);
        CScenarioState::SetNamedFlag(592, c.flag592 ? 1 : 0);
        Start();
        ASSERT_TRUE(RunToStep(1)) << c.name;
        EXPECT_EQ(action->opponentsLevel, c.level) << c.name;
        ASSERT_NE(action->Seat(0), nullptr);
        EXPECT_TRUE(action->Seat(0)->IsHuman()) << c.name;
        for (int32_t seat = 1; seat < 4; ++seat) {
            ASSERT_NE(action->Seat(seat), nullptr) << c.name;
            // The seats are held as base pointers, and typeid on the dereferenced pointer gives
            // the class of the object itself. The seat number 1 to 3 is turned into an index 0 to
            // 2.
            EXPECT_EQ(typeid(*action->Seat(seat)), *c.opponents[seat - 1]) << c.name << " seat " << seat;
            EXPECT_EQ(action->Seat(seat)->seat, seat) << c.name;
        }
        // The human's stake window is opened with the level's limit.
        action->dealerSeat = 3;
        // With seat 3 dealing, (3 + 1) & 3 = 0, so the human takes the first betting turn and step
        // 4 is where its stake window can be opened.
        ASSERT_TRUE(RunToStep(4)) << c.name;
        Frame(Decide());
        auto* bet = dynamic_cast<CActionMinigameBet*>(GetActionById(kMinigameBetActionId));
        ASSERT_NE(bet, nullptr) << c.name;
        EXPECT_EQ(bet->m_limit, c.stakeLimit) << c.name;
        manager.DestroyAll();
        action = nullptr;
    }
}

// Two delays are pinned here. A work item pushed during a frame does not run in that frame, and a
// step entered in the frame that empties the chain does its entry work one frame later.
TEST_F(OichokabuFlow, AnItemPushedWhileTheChainRunsWaitsForTheNextFrameAndTheNextStepForTheFrameAfterTheChainEmpties) {
    MountPack();
    Start();
    ASSERT_TRUE(RunToStep(1));
    action->dealerSeat = 3;  // the human bets first
    ASSERT_TRUE(RunToStep(4));
    ASSERT_TRUE(action->currentPlayer->IsHuman());
    // The box choice (decide) opens the stake window and pushes its item in this frame; the cancel pressed in the
    // same frame is not seen by an item that has not run yet.
    Frame(Decide() | Cancel());
    EXPECT_EQ(action->betWindowOpen, 1);
    EXPECT_TRUE(action->transition.Contains(&CActionMini25Oichokabu::UpdateBetWindow));
    // The box is claimed when it is chosen, before any stake has been confirmed. That is why
    // cancelling the stake has to release it again.
    EXPECT_NE(action->table.Owner(0), nullptr);
    auto* bet = dynamic_cast<CActionMinigameBet*>(GetActionById(kMinigameBetActionId));
    ASSERT_NE(bet, nullptr);
    ConfirmStake(80);
    // In this one frame the confirmed 80 becomes the seat's stake, the window's item leaves the
    // chain, and the step number moves from 4 to 5.
    Frame();
    EXPECT_EQ(action->currentPlayer->stake, 80);
    EXPECT_TRUE(action->transition.IsEmpty());
    EXPECT_EQ(action->currentStep, 5) << "the step changes in the frame the chain empties";
    EXPECT_EQ(action->currentPlayer->seat, 0) << "but its entry waits for the next frame";
    // Now the entry of step 5 runs: it makes seat 1 the current player and pushes that seat's box
    // choice. Code that reads the current player right after a step change still sees the previous
    // seat.
    Frame();
    EXPECT_EQ(action->currentPlayer->seat, 1);
    EXPECT_TRUE(action->transition.Contains(&CActionMini25Oichokabu::BoxChoice));
}

// Cancelling has to undo everything the box choice did while staying in the same step. The owner,
// the seat's first value and its done mark are reset, and the chain holds the choice again in
// place of the window.
TEST_F(OichokabuFlow, CancellingTheStakeFreesTheBoxAndTheChoiceRunsAgain) {
    MountPack();
    Start();
    ASSERT_TRUE(RunToStep(1));
    action->dealerSeat = 2;  // seats 3, then the human
    // With dealer 2 the first turn is seat 3 in step 4 and the second is (2 + 2) & 3 = 0, the
    // human, in step 5. The cancelled turn is thus one that follows another seat's bet.
    ASSERT_TRUE(RunToStep(5));
    COichokabuPlayerBase* human = action->currentPlayer;
    ASSERT_TRUE(human->IsHuman());
    Frame(Decide());
    ASSERT_EQ(action->betWindowOpen, 1);
    // The number is copied now because it is needed after the cancel, when the test asks whether
    // this same box has lost its owner.
    const int32_t box = human->box;
    ASSERT_GE(box, 0);
    EXPECT_EQ(action->table.Owner(box), human);
    EXPECT_FALSE(action->CanPause()) << "no pause while the stake window is open";
    auto* bet = dynamic_cast<CActionMinigameBet*>(GetActionById(kMinigameBetActionId));
    ASSERT_NE(bet, nullptr);
    EXPECT_NE(bet->m_betFlags & kMinigameBetOpen, 0u);

    Frame(Cancel());
    EXPECT_EQ(action->betWindowOpen, 0);
    EXPECT_EQ(action->table.Owner(box), nullptr) << "the box is free again";
    EXPECT_EQ(human->done, 0);
    EXPECT_EQ(human->firstValue, 0);
    EXPECT_EQ(bet->m_betFlags & kMinigameBetOpen, 0u);
    EXPECT_FALSE(action->transition.Contains(&CActionMini25Oichokabu::UpdateBetWindow));
    EXPECT_TRUE(action->transition.Contains(&CActionMini25Oichokabu::BoxChoice));
    EXPECT_EQ(action->currentStep, 5);

    Frame(Decide());
    EXPECT_EQ(action->betWindowOpen, 1) << "the choice runs again and reopens the window";
    // The seat's box is read again and not taken from the saved number, so the check holds
    // whichever box the second choice lands on.
    EXPECT_EQ(action->table.Owner(human->box), human);
}

// Three situations are compared: the title menu, a CPU seat's betting turn and the human's own
// turn. Seat 0 is made the dealer so that both kinds of turn occur in one round: seat 1 bets in
// step 4 and the human acts in step 7.
TEST_F(OichokabuFlow, ThePauseQuestionsFollowTheMenuTheStakeWindowAndWhoseTurnItIs) {
    MountPack();
    Start();
    ASSERT_TRUE(RunToStep(2));
    Frame();
    EXPECT_EQ(action->IsSelectMenuRequested(), 1) << "the title menu is showing";
    EXPECT_FALSE(action->CanPause());
    ASSERT_TRUE(RunToStep(1));
    action->dealerSeat = 0;
    ASSERT_TRUE(RunToStep(3));
    EXPECT_EQ(action->IsSelectMenuRequested(), 0) << "the game has started";
    ASSERT_TRUE(RunToStep(4));
    Frame();
    EXPECT_FALSE(action->currentPlayer->IsHuman());
    EXPECT_TRUE(action->CanPause()) << "a CPU seat's turn may be paused";
    ASSERT_TRUE(RunToStep(7));
    Frame();
    EXPECT_TRUE(action->currentPlayer->IsHuman()) << "the human deals";
    EXPECT_FALSE(action->CanPause()) << "the human's own turn may not";
}

// While the rules viewer is open, neither the step machine nor a card's motion may advance. The
// viewer is therefore opened during the deal, when a card is under way and movement would be
// visible.
TEST_F(OichokabuFlow, WithTheRulePicturesOpenTheStepsAndTheCardsStandStill) {
    MountPack();
    MountRulePictures();
    Start();
    ASSERT_TRUE(RunToStep(3));
    Frame();  // the deal's cards start moving
    const int32_t step = action->currentStep;
    // The position is later compared exactly, without a tolerance. A card that stands still keeps
    // the very same value, and even one small motion step would differ.
    const float x = action->table.BoxCard(3, 0)->position[0];
    // Bit 3 of the button mask (value 8) is the rules button. It is pressed for this one frame
    // only, and the frames after it run without input.
    Frame(1u << 3);
    auto* viewer = dynamic_cast<CActionTurnPage*>(GetActionById(kTurnPageActionId));
    ASSERT_NE(viewer, nullptr) << "the rules button opens the viewer";
    for (int i = 0; i < 200; ++i) Frame();
    ASSERT_TRUE(viewer->IsLoaded());
    EXPECT_EQ(action->currentStep, step);
    EXPECT_EQ(action->table.BoxCard(3, 0)->position[0], x);
    Frame(Cancel());
    EXPECT_EQ(GetActionById(kTurnPageActionId), nullptr) << "cancel closes the loaded viewer";
    // Waits for the step to change and gives up after 400 frames, so a table that stays frozen
    // after the viewer has closed fails the next check instead of looping on.
    for (int i = 0; i < 400 && action->currentStep == step; ++i) Frame();
    EXPECT_NE(action->currentStep, step) << "the table goes on once the viewer has gone";
}

// Being loaded means that the files have arrived, not that they could be read. If closing depended
// on readable pictures, a missing file would leave the table waiting behind the viewer with no way
// back.
TEST_F(OichokabuFlow, CancelClosesTheRulePicturesOnceTheirFilesHaveArrivedEvenWhenTheyCouldNotBeRead) {
    MountPack();
    struct Case {
        const char* name;
        bool picturesOnDisc;
    };
    // The pictures stay mounted once mounted: the case without them comes first.
    constexpr Case kCases[] = {{"no picture can be read", false}, {"the pictures are read", true}};
    for (const Case& c : kCases) {
        if (c.picturesOnDisc) MountRulePictures();
        Start();
        ASSERT_TRUE(RunToStep(3)) << c.name;
        const int32_t step = action->currentStep;
        Frame(1u << 3);
        auto* viewer = dynamic_cast<CActionTurnPage*>(GetActionById(kTurnPageActionId));
        ASSERT_NE(viewer, nullptr) << c.name;
        // Twenty frames are allowed for the files to arrive in both cases. The table's step has to
        // be the same afterwards, even when there is nothing to show.
        for (int i = 0; i < 20; ++i) Frame();
        EXPECT_TRUE(viewer->IsLoaded()) << c.name << ": a picture that could not be read has arrived all the same";
        EXPECT_EQ(action->currentStep, step) << c.name << ": the table waits behind the viewer";
        Frame(Cancel());
        EXPECT_EQ(GetActionById(kTurnPageActionId), nullptr) << c.name << ": the table is never shut behind it";
        for (int i = 0; i < 400 && action->currentStep == step; ++i) Frame();
        EXPECT_NE(action->currentStep, step) << c.name;
        manager.DestroyAll();
        action = nullptr;
    }
}

// The viewer hides two things it does not own, the help line and the stake window, and closing it
// must restore just what was showing. The first case has only the help line up, the second has
// both.
TEST_F(OichokabuFlow, ClosingTheRulePicturesBringsBackTheHelpLineAndTheStakeWindowTheyHid) {
    MountPack();
    MountRulePictures();
    struct Case {
        const char* name;
        int32_t dealer;
        int32_t step;
        bool helpLine;     // the help line is up when the viewer opens
        bool stakeWindow;  // the stake window is up when the viewer opens
    };
    constexpr Case kCases[] = {
        {"the human deals: the help line is up while the cards go out", 0, 3, true, false},
        {"the human stakes first: the help line and the stake window are up", 3, 4, true, true},
    };
    for (const Case& c : kCases) {
        Start();
        ASSERT_TRUE(RunToStep(1)) << c.name;
        action->dealerSeat = c.dealer;
        ASSERT_TRUE(RunToStep(c.step)) << c.name;
        // In the stake case the decide button takes a box and opens the window. In the other case
        // the frame runs without input, so only the help line is up when the viewer is opened.
        Frame(c.stakeWindow ? Decide() : 0);
        ASSERT_EQ(action->helpShown, c.helpLine ? 1 : 0) << c.name;
        ASSERT_EQ(action->betWindowOpen, c.stakeWindow ? 1 : 0) << c.name;
        auto* bet = dynamic_cast<CActionMinigameBet*>(GetActionById(kMinigameBetActionId));
        // The stake window's action exists exactly in the case that opened it. The checks on it
        // below are therefore guarded by this pointer, which is null in the first case.
        ASSERT_EQ(bet != nullptr, c.stakeWindow) << c.name;

        Frame(1u << 3);
        auto* viewer = dynamic_cast<CActionTurnPage*>(GetActionById(kTurnPageActionId));
        ASSERT_NE(viewer, nullptr) << c.name;
        EXPECT_EQ(action->helpShown, 0) << c.name << ": the viewer covers the help line";
        if (bet != nullptr) { EXPECT_EQ(bet->m_betFlags & kMinigameBetOpen, 0u) << c.name << ": the stake window waits"; }
        for (int i = 0; i < 20 && !viewer->IsLoaded(); ++i) Frame();
        ASSERT_TRUE(viewer->IsLoaded()) << c.name;

        Frame(Cancel());
        EXPECT_EQ(GetActionById(kTurnPageActionId), nullptr) << c.name;
        EXPECT_EQ(action->helpShown, c.helpLine ? 1 : 0) << c.name << ": the help line comes back only if it was up";
        // The mark that the viewer hid the help line has to be cleared once the line has been
        // dealt with, otherwise it would still stand after this viewer is gone.
        EXPECT_EQ(action->helpHiddenByViewer, 0) << c.name;
        if (bet != nullptr) {
            EXPECT_NE(bet->m_betFlags & kMinigameBetOpen, 0u) << c.name << ": the stake window takes input again";
            EXPECT_EQ(action->betWindowOpen, 1) << c.name;
            EXPECT_TRUE(action->transition.Contains(&CActionMini25Oichokabu::UpdateBetWindow)) << c.name;
            // The cancel that closed the viewer did not also take the stake back; a stake still goes through.
            EXPECT_EQ(action->table.Owner(action->currentPlayer->box), action->currentPlayer) << c.name;
            // Finishing the bet proves that the restored window still works: the stake of 50
            // reaches the seat and the step moves from 4 to 5, as it does without a viewer in
            // between.
            ConfirmStake(50);
            Frame();
            EXPECT_EQ(action->currentPlayer->stake, 50) << c.name;
            EXPECT_EQ(action->currentStep, c.step + 1) << c.name;
        }
        manager.DestroyAll();
        action = nullptr;
    }
}

// Seat 0 deals with seed 5 and its result is -326. The 300 points cannot cover that, so the
// counter stops at 0 instead of going to -26, and even the entry for another round then ends the
// visit.
TEST_F(OichokabuFlow, ARoundThatLeavesNoPointsEndsTheVisitThroughTheMissionAndParks) {
    MountPack();
    // The setter takes the value as its middle argument, while the getter takes only the other
    // two: this call writes 300 to what GetCounterFor(2, 4) reads.
    save.SetCounterFor(2, 300, 4);
    Start();
    // The human deals a 3 and loses more to the three boxes than its 300 points.
    ASSERT_TRUE(PlayDealtRound(5, 0));
    ASSERT_EQ(DealerValue(), 3);
    ASSERT_TRUE(ReachRoundEndWindow());
    ASSERT_EQ(save.GetCounterFor(2, 4), 0);
    // This is the entry that normally starts another round. The visit leaves all the same, and
    // outOfPoints records that the points and not the player's choice ended it.
    ChooseRoundEnd(0);
    int frames = 0;
    while (mission.finishes == 0 && frames < 2000) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(mission.finishes, 1);
    EXPECT_EQ(action->leaving, 1);
    EXPECT_EQ(action->outOfPoints, 1);
    EXPECT_EQ(CScenarioState::TestNamedFlag(966, 1), 1) << "the game counts as played";
    EXPECT_NE(g_ScreenFade.mode, 0);
    // A few more frames show that the end is reported to the mission once and is not repeated
    // while the action sits in step 17.
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(action->currentStep, 17);
    EXPECT_EQ(mission.finishes, 1);
}

TEST_F(OichokabuFlow, ARoundPaysTheHumansResultCountsItDownAndQuittingEndsTheVisitAfter181Frames) {
    UseLiveScenario();
    MountPack();
    save.SetCounterFor(2, 1000, 4);
    // Starting 20 below the cap makes the win of 120 overshoot it by 100. The counter has to stop
    // at the cap, while the points still receive the full 120.
    save.WriteS32(kOichokabuWinningsAt, int32_t(kOichokabuWinningsCap - 20));
    Start();
    // A CPU deals itself a 3; the human stakes 120 on a 6 and its hand wins it.
    ASSERT_TRUE(PlayDealtRound(5, 1, 120));
    ASSERT_EQ(DealerValue(), 3);
    ASSERT_EQ(BoxValue(0), 6);
    COichokabuPlayerBase* human = action->Seat(0);
    // The counter of won rounds is compared as a difference, so the test does not depend on the
    // value it holds beforehand.
    const int32_t wonBefore = CScenarioState::GetNamedCounter(17);
    // The payment happens in this single frame. The points, the winnings, the win mark and the
    // stored results are all set together, before the displayed result starts to count down.
    Frame();
    EXPECT_EQ(save.GetCounterFor(2, 4), 1120) << "the round's result is paid into the points";
    EXPECT_EQ(uint32_t(save.ReadS32(kOichokabuWinningsAt)), kOichokabuWinningsCap) << "the winnings stop at the cap";
    EXPECT_EQ(action->humanWon, 1);
    EXPECT_EQ(action->storedResults[0], 120);
    for (int i = 0; i < 30; ++i) Frame();
    // The displayed result runs down to zero over 60 frames, here by 120 / 60 = 2 a frame. After
    // 30 frames 60 has gone and 60 is left. The points were already paid in full, so this is
    // display only.
    EXPECT_EQ(human->roundResult, 120 - int32_t(120.0f / 60.0f * 30.0f)) << "half way through the count-down";
    ASSERT_TRUE(ReachRoundEndWindow(100));
    EXPECT_EQ(human->roundResult, 0);
    EXPECT_EQ(action->storedResults[0], 0);
    EXPECT_EQ(action->roundOver, 1);

    ChooseRoundEnd(1);
    int blink = 0;
    // Entry 1 quits. The cursor holds 0 or 1 while an entry is picked, and the value 2 marks that
    // the decision has finished blinking, so it serves as the end of this wait.
    while (action->roundEndCursor != 2 && blink < 200) {
        Frame();
        ++blink;
    }
    EXPECT_GE(blink, 55) << "the decision blinks first";
    EXPECT_EQ(action->leaving, 1);
    EXPECT_EQ(action->outOfPoints, 0);
    EXPECT_EQ(CScenarioState::TestNamedFlag(966, 1), 1);
    // The win of the round just played is added to the counter when the visit leaves, not when the
    // round is paid.
    EXPECT_EQ(CScenarioState::GetNamedCounter(17), wonBefore + 1) << "the last round counts as won";
    Frame();
    ASSERT_NE(g_ScreenFade.mode, 0) << "the screen fades out";
    EXPECT_TRUE(action->transition.Contains(&CActionMini25Oichokabu::UpdateLeaveCountdown));
    int frames = 0;
    // Counts the frames from the moment the leave countdown is known to be in the chain, which is
    // one frame after the blink ended. The exact 181 below depends on that starting point.
    while (mission.finishes == 0 && frames < 400) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 181);
    EXPECT_EQ(mission.lastSuccess, true);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(action->currentStep, 17);
    EXPECT_EQ(mission.finishes, 1);
}

TEST_F(OichokabuFlow, ALosingRoundTakesThePointsAndPlayingAgainPassesTheDealerOn) {
    UseLiveScenario();
    MountPack();
    save.SetCounterFor(2, 1000, 4);
    save.WriteS32(kOichokabuWinningsAt, 7);
    Start();
    // The human deals a 3 against the boxes' 6, 8 and 7 and pays each of them its stake (106 + 92 + 128).
    ASSERT_TRUE(PlayDealtRound(5, 0));
    ASSERT_EQ(DealerValue(), 3);
    ASSERT_EQ(action->Seat(0)->roundResult, -326);
    // Each result voice comes 60 frames after its settlement: the last one after the showdown has ended.
    for (int i = 0; i < 120 && action->resultVoicesPlayed < 3; ++i) {
        // The payment is what first puts an item into the chain here, so an empty chain shows that
        // the table is still waiting for the voices.
        ASSERT_TRUE(action->transition.IsEmpty()) << "no payment before the last result voice";
        Frame();
    }
    EXPECT_EQ(action->resultVoicesPlayed, 3) << "a dealing human hears one result per box";
    const int32_t wonBefore = CScenarioState::GetNamedCounter(17);
    int waited = 0;
    // The counter goes up only after a frame has run and the chain is tested before each one, so
    // it ends as the number of frames needed until the payment filled the chain.
    for (; waited < 20 && action->transition.IsEmpty(); ++waited) Frame();
    EXPECT_EQ(waited, 10) << "ten frames' settle delay from the third result voice's frame on, then the payment";
    // 1000 - 326 leaves 674 points, and the starting sum was chosen large enough that the loss is
    // not cut off at zero.
    EXPECT_EQ(save.GetCounterFor(2, 4), 1000 - 326);
    EXPECT_EQ(save.ReadS32(kOichokabuWinningsAt), 7) << "a loss is no winnings";
    auto* select = dynamic_cast<CActionSelectPause*>(CreateAction(kSelectPauseActionId, nullptr));
    ASSERT_NE(select, nullptr);
    // Both fields are zeroed first, so the ones checked further down can only have been written
    // while the results counted down.
    select->m_menuKind = select->m_menuFlag = 0;
    ASSERT_TRUE(ReachRoundEndWindow(100));
    EXPECT_EQ(select->m_menuKind, 1) << "the pause menu opens again once the results have counted down";
    EXPECT_EQ(select->m_menuFlag, 1);
    ChooseRoundEnd(0);
    ASSERT_TRUE(RunToStep(3));
    // The dealer was seat 0, so the next round belongs to seat 1. The played flag and the counter
    // of won rounds stay as they were, because the visit goes on.
    EXPECT_EQ(action->dealerSeat, 1);
    EXPECT_EQ(action->leaving, 0);
    EXPECT_EQ(CScenarioState::GetNamedCounter(17), wonBefore);
    EXPECT_EQ(CScenarioState::TestNamedFlag(966, 1), 0);
}

// The showdown settles the dealt hands itself and the payment takes the human's part of it: a box that
// beats the dealer's total wins its stake, every other one (ties and totals of 10 included) pays it, and the
// dealer's result is what all the boxes lost less what they won.
TEST_F(OichokabuFlow, TheDealtHandsSettlementReachesTheSeatsResultsAndTheHumansPoints) {
    MountPack();
    struct Case {
        const char* name;
        // With a given seed and dealer the hands come out the same each time, which is what lets
        // the card values and results be written down as fixed numbers.
        uint32_t seed;  // the generator from the first deal on
        int32_t dealer;
        int32_t dealerValue;
        int32_t boxValues[4];  // the first card of each seat's box; 0 for the dealer
        // The four results add up to zero. In the first case the boxes win 120 + 106 + 92 = 318
        // and the dealer, seat 1, stands at -318.
        int32_t results[4];    // each seat's round result
    };
    // In the third case the human's stake of 120 costs it 240, since the dealer's one-nine doubles
    // the loss. The boxes lose 240 + 218 + 252 = 710, which the dealer gains. In the last case one
    // box wins 116 and two lose 82 and 93, so the dealing human keeps 59.
    constexpr Case kCases[] = {
        {"the human's hand beats the dealer's: its stake", 5, 1, 3, {6, 0, 6, 8}, {120, -318, 106, 92}},
        {"the human's hand loses: its stake", 3, 1, 4, {6, 0, 2, 8}, {-120, 86, 116, -82}},
        {"a dealer's one-nine takes double from every box", 1, 1, 1, {5, 0, 8, 5}, {-240, 710, -218, -252}},
        {"the human deals and wins every box", 6, 0, 6, {0, 9, 1, 1}, {328, -93, -123, -112}},
        {"the human deals and loses every box", 5, 0, 3, {0, 6, 8, 7}, {-326, 106, 92, 128}},
        {"the human deals and the boxes split", 3, 0, 4, {0, 2, 8, 7}, {59, 116, -82, -93}},
    };
    for (const Case& c : kCases) {
        // Both counters are reset for each case. The human's largest loss in the table is 326, so
        // 5000 points keep the floor at zero out of play, and the winnings start at a known 1000.
        save.SetCounterFor(2, 5000, 4);
        save.WriteS32(kOichokabuWinningsAt, 1000);
        Start();
        ASSERT_TRUE(PlayDealtRound(c.seed, c.dealer, 120)) << c.name;
        // Checks the dealt cards before the money. If the shuffle or the use of the generator
        // changes, the test stops here with that message instead of reporting wrong results.
        ASSERT_EQ(DealerValue(), c.dealerValue) << c.name << ": the scripted deal";
        for (int32_t n = 0; n < 4; ++n) ASSERT_EQ(BoxValue(n), c.boxValues[n]) << c.name << ": seat " << n;
        // The dealer places no stake of its own, so the human's is 0 in the cases where it deals,
        // although 120 is passed for each of them.
        EXPECT_EQ(action->Seat(0)->stake, c.dealer == 0 ? 0 : 120) << c.name;
        int32_t boxesTotal = 0;
        for (int32_t n = 0; n < 4; ++n)
            if (n != c.dealer) boxesTotal += c.results[n];
        // This compares the expected numbers with each other and not with the game: it catches a
        // mistyped row in the case table.
        EXPECT_EQ(c.results[c.dealer], -boxesTotal) << c.name << ": the dealer's result is the boxes' results turned round";
        PayRound(200);
        for (int32_t n = 0; n < 4; ++n) EXPECT_EQ(action->storedResults[n], c.results[n]) << c.name << ": seat " << n;
        EXPECT_EQ(save.GetCounterFor(2, 4), 5000 + c.results[0]) << c.name << ": the points";
        // Only a positive result is added to the winnings. The first case gives 1000 + 120 = 1120,
        // while the second, a loss of 120, leaves 1000.
        EXPECT_EQ(save.ReadS32(kOichokabuWinningsAt), 1000 + (c.results[0] > 0 ? c.results[0] : 0))
            << c.name << ": the winnings";
        EXPECT_EQ(action->humanWon, c.results[0] > 0 ? 1 : 0) << c.name;
        manager.DestroyAll();
        action = nullptr;
    }
}

// How many nodes of this work item a chain holds.
int32_t Items(const OichokabuChain& chain, OichokabuWorkFn fn) {
    int32_t count = 0;
    // The chain links plain delegates, and the cast below relies on each node in an OichokabuChain
    // being an OichokabuWork. The walk ends at the null link, so an empty chain gives 0.
    for (const otl::delegate* n = chain.head; n != nullptr; n = n->m_next)
        if (static_cast<const OichokabuWork*>(n)->fn == fn) ++count;
    return count;
}

TEST_F(OichokabuFlow, PlayingAgainClearsTheRoundsLabelsFramesAndSeatsBeforeTheNextDeal) {
    MountPack();
    Start();
    ASSERT_TRUE(RunToStep(1));
    action->dealerSeat = 0;
    ASSERT_TRUE(ReachRoundEndWindow());
    using A = CActionMini25Oichokabu;
    ASSERT_EQ(Items(action->pass22, &A::DrawTotals), 1);
    ASSERT_EQ(Items(action->pass22, &A::DrawStakeLabels), 1);
    ASSERT_FALSE(action->mainLayout->GetObj(0)->IsHidden()) << "the dealer's seat frame is up at the round's end";
    int32_t settledOwners = 0;
    // Adds 1 for each seat that owns a box and has been settled. Seat 0 is left out because it
    // deals, which leaves three seats to count.
    for (int32_t n = 1; n < 4; ++n) settledOwners += action->Seat(n)->box >= 0 && action->Seat(n)->settled != 0;
    ASSERT_EQ(settledOwners, 3);

    ChooseRoundEnd(0);
    // The frame the round clear has run and the deal has not yet.
    for (int i = 0; i < 400 && !(action->currentStep == 3 && action->nextStep == kOichokabuNoStep); ++i) Frame();
    // The loop above can also end by running out of frames, so the step and the absence of a
    // pending change are asserted again before the cleared state is judged.
    ASSERT_EQ(action->currentStep, 3);
    ASSERT_EQ(action->nextStep, kOichokabuNoStep);
    for (OichokabuWorkFn fn : {&A::DrawTotals, &A::DrawStakeLabels, &A::DrawCurrentDrawWindow, &A::DrawRoundEndWindow})
        EXPECT_EQ(Items(action->pass22, fn), 0);
    // The four seat frames are the layout's even-numbered objects 0, 2, 4 and 6. The dealer's,
    // object 0 in this round, was up before and must be hidden along with the rest.
    for (int32_t n : {0, 2, 4, 6}) EXPECT_TRUE(action->mainLayout->GetObj(n)->IsHidden()) << "seat frame " << n;
    for (int32_t n = 0; n < 4; ++n) {
        const COichokabuPlayerBase* seat = action->Seat(n);
        // A seat without a box holds -1, because 0 is a valid box number.
        EXPECT_EQ(seat->box, -1) << n;
        EXPECT_EQ(seat->stake, 0) << n;
        EXPECT_EQ(seat->settled, 0) << n;
        EXPECT_EQ(seat->done, 0) << n;
    }
    Frame();
    // A count of exactly 1 shows that the labels were added again and that no old item stayed
    // behind, which would have drawn them twice.
    EXPECT_EQ(Items(action->pass22, &A::DrawTotals), 1) << "the new deal's labels replace the old ones";
    EXPECT_EQ(Items(action->pass22, &A::DrawStakeLabels), 1);
}

TEST_F(OichokabuFlow, TheMousePicksTheRoundEndEntryUnderItAndAClickDecides) {
    MountPack();
    Start();
    ASSERT_TRUE(RunToStep(1));
    action->dealerSeat = 0;
    ASSERT_TRUE(ReachRoundEndWindow());
    InputKeyboard keyboard(0);
    // The current devices are remembered and put back at the end of the test. The replacements are
    // local objects, so the global pointers may not outlive them.
    InputKeyboard* savedKeyboard = g_pInputKeyboard.load();
    g_pInputKeyboard.store(&keyboard);
    // The mouse is only one of several input devices, so keyboard and mouse are made the active
    // ones before the cursor positions are tried.
    keyboard.SetActiveDevice(kInputDeviceKeyboardMouse);
    InputMouse mouse;
    InputMouse* savedMouse = g_pInputMouse.load();
    g_pInputMouse.store(&mouse);
    struct Case {
        int32_t x, y;
        int32_t cursor;
    };
    // The entries: 356 x 42 from (462, 317), one under the other.
    for (const Case& c : {Case{470, 370, 1}, Case{800, 320, 0}, Case{470, 410, 0}, Case{817, 380, 1}}) {
        // Entry 0 covers y from 317 to 358 and entry 1 from 359 to 400, both with x from 462 to
        // 817. So y = 370 picks entry 1, and x = 817 is the last column that still counts. At y =
        // 410 the cursor is below both, and the entry picked before, 0, stays.
        mouse.m_cursorX = c.x;
        mouse.m_cursorY = c.y;
        Frame();
        EXPECT_EQ(action->roundEndCursor, c.cursor) << c.x << "," << c.y;
    }
    mouse.m_cursorX = 200;  // off the entries a click decides nothing
    // The click stays set over two frames. Off the entries it does nothing, and in the next frame,
    // with the cursor moved onto entry 1, the same click decides.
    mouse.m_clicks[0] = 1;
    Frame();
    EXPECT_EQ(action->roundEndDeciding, 0);
    mouse.m_cursorX = 470;
    mouse.m_cursorY = 370;
    Frame();
    EXPECT_EQ(action->roundEndDeciding, 1);
    // The click is taken back before the blinking frames run, so the rest of the wait sees no
    // further press.
    mouse.m_clicks[0] = 0;
    for (int i = 0; i < 80 && action->roundEndCursor != 2; ++i) Frame();
    EXPECT_EQ(action->leaving, 1) << "the quit entry was clicked";
    g_pInputMouse.store(savedMouse);
    g_pInputKeyboard.store(savedKeyboard);
}

// The gain is the points at the end less those at the start of the visit, and it is judged when
// the action is destroyed. Flags 1383 and 1384 select the goals of 300 and 600, and flag 1393
// reports a goal met, 1394 a goal missed.
TEST_F(OichokabuFlow, TheVisitsGainDecidesTheActiveStoryGoal) {
    MountPack();
    struct Case {
        const char* name;
        int32_t goalFlag;  // 0 none
        int32_t gain;
        int32_t met, missed;
        // Zero frames means that the set-up never ran. No starting points were taken then, so
        // neither outcome flag may be set, even when the counter was changed by 600.
        int32_t frames = 1;  // frames the visit ran before it was destroyed
    };
    constexpr Case kCases[] = {
        {"300 with goal 300", 1383, 300, 1, 0},  {"299 with goal 300", 1383, 299, 0, 1},
        {"no gain with goal 300", 1383, 0, 0, 1}, {"a loss with goal 300", 1383, -200, 0, 1},
        {"600 with goal 600", 1384, 600, 1, 0},  {"599 with goal 600", 1384, 599, 0, 1},
        {"no goal", 0, 5000, 0, 0},
        // Destroyed before its set-up ran: the 1000 points held are no gain of a visit never played.
        {"never played with goal 300", 1383, 0, 0, 0, 0}, {"never played with goal 600", 1384, 600, 0, 0, 0},
    };
    for (const Case& c : kCases) {
        // Story flags outlast a visit, so the listed ones are cleared before each case sets its
        // own goal.
        for (int32_t n : kFlagsUsed) CScenarioState::SetNamedFlag(n, 0);
        if (c.goalFlag != 0) CScenarioState::SetNamedFlag(c.goalFlag, 1);
        // The order matters: 1000 is in place before the first frame, which takes it as the
        // starting sum, and the counter is changed only after the frames have run. With a gain of
        // 299 the end sum is 1299, one short of the goal.
        save.SetCounterFor(2, 1000, 4);
        Start();
        for (int32_t i = 0; i < c.frames; ++i) Frame();
        save.SetCounterFor(2, 1000 + c.gain, 4);
        manager.DestroyAll();
        EXPECT_EQ(CScenarioState::TestNamedFlag(1393, 1), c.met) << c.name;
        EXPECT_EQ(CScenarioState::TestNamedFlag(1394, 1), c.missed) << c.name;
    }
}

TEST_F(OichokabuFlow, TheTableLabelsShowTheTotalsThatShowAndEachOwnersStakeOrResult) {
    MountPack();
    Start();
    ASSERT_TRUE(RunToStep(1));
    action->dealerSeat = 3;
    ASSERT_TRUE(RunToStep(4));
    OichokabuTable& table = action->table;
    COichokabuPlayerBase* human = action->Seat(0);
    COichokabuPlayerBase* cpu = action->Seat(2);
    // The owners left by the real deal are replaced with a known pair: the human on box 0 and the
    // CPU of seat 2 on box 1. Boxes 2 and 3 stay free, so no total is expected for them.
    table.ClearOwners();
    table.SetOwner(0, human);
    table.SetOwner(1, cpu);
    mngHanafuda::CCard* hidden[2] = {action->cards.DrawNext(), action->cards.DrawNext()};
    ASSERT_NE(hidden[1], nullptr);
    for (int32_t box = 0; box < 2; ++box) {
        // Each owned box gets a face-down second card. The same arrangement on both boxes lets the
        // test show that only the human's hidden card is counted.
        hidden[box]->faceDown = 1;
        ASSERT_TRUE(table.PutBoxCard(box, 1, hidden[box]));
    }
    // The two seats are put into opposite states: the human is unfinished and unsettled with a
    // stake, the CPU is finished and settled with a result. One drawing then covers both colours
    // and both kinds of label.
    human->handFinished = 0;
    cpu->handFinished = 1;
    human->stake = 1500;
    cpu->settled = 1;
    cpu->roundResult = -70;
    const int32_t dealerValue = OichokabuCardValue(table.DealerCard(0));
    // The human's sum includes the hidden card, while the CPU's below leaves it out. Only the last
    // digit is shown, so cards of 7 and 8 give 15 and print as 5.
    const int32_t humanTotal = OichokabuCardValue(table.BoxCard(0, 0)) + OichokabuCardValue(hidden[0]);
    const int32_t cpuTotal = OichokabuCardValue(table.BoxCard(1, 0));

    CFont font;
    g_pFont = &font;
    zelk_test::ScopedBatchList batch;
    font.m_colour = 0x12345678u;  // whatever the text before left
    // Collects the texts printed since the given count. The font keeps its recent prints in a ring
    // of 8, so print number 10 is found in slot 2, and a span of more than eight prints would read
    // overwritten entries.
    auto texts = [&](int32_t from) {
        std::vector<std::pair<std::string, uint32_t>> out;
        for (int32_t n = from; n < font.m_prints; ++n) out.push_back({font.m_recent[n % 8].text, font.m_recent[n % 8].colour});
        return out;
    };
    int32_t before = font.m_prints;
    table.DrawTotals();
    auto totals = texts(before);
    ASSERT_EQ(totals.size(), 3u) << "the dealer's and the two owned boxes' totals";
    EXPECT_EQ(totals[0].first, std::to_string(dealerValue % 10));
    EXPECT_EQ(totals[1].first, std::to_string(humanTotal % 10)) << "the human counts its face-down card";
    EXPECT_EQ(totals[1].second, GetUiColor(2)) << "grey until the hand is finished";
    EXPECT_EQ(totals[2].first, std::to_string(cpuTotal % 10)) << "a CPU box shows its face-up cards only";
    EXPECT_EQ(totals[2].second, kBoxTotalStyle[1].Colour()) << "a finished hand's total takes its node's colour";

    struct Case {
        int32_t language;
        const char* stake;
    };
    const int32_t savedLanguage = g_LanguageIndex;
    // Language 3 groups the thousands with a comma and language 0 does not, which is why the stake
    // was set to 1500: a sum below 1000 would look the same in both.
    for (const Case& c : {Case{3, "賭け点 1,500点"}, Case{0, "賭け点 1500点"}}) {
        g_LanguageIndex = c.language;
        before = font.m_prints;
        table.DrawStakeLabels();
        auto labels = texts(before);
        ASSERT_EQ(labels.size(), 2u);
        EXPECT_EQ(labels[0].first, c.stake);
        EXPECT_EQ(labels[1].first, "結果 -70点") << "a settled owner shows its result";
    }
    // The language index is global and would affect later tests. The font pointer is cleared too,
    // since the font is a local object.
    g_LanguageIndex = savedLanguage;
    g_pFont = nullptr;
}

TEST_F(OichokabuFlow, EveryCardAtRestThatShowsGetsItsNumeralAndTheHumanSeesItsOwnFaceDownCards) {
    MountPack();
    Start();
    ASSERT_TRUE(RunToStep(1));
    action->dealerSeat = 3;
    ASSERT_TRUE(RunToStep(4));
    InitSceneCameras();  // the identity: table x and y are the reference screen's -1..1
    OichokabuTable& table = action->table;
    table.ClearOwners();
    table.SetOwner(0, action->Seat(0));
    table.SetOwner(1, action->Seat(2));
    mngHanafuda::CCard* hidden[2] = {action->cards.DrawNext(), action->cards.DrawNext()};
    ASSERT_NE(hidden[1], nullptr);
    for (int32_t box = 0; box < 2; ++box) {
        // Besides being face down, the added cards are brought to rest, because a card that is
        // still moving gets no numeral.
        hidden[box]->SetOwner(0);
        hidden[box]->faceDown = 1;
        hidden[box]->FinishMotion();
        ASSERT_TRUE(table.PutBoxCard(box, 1, hidden[box]));
    }
    CFont font;
    g_pFont = &font;
    zelk_test::ScopedBatchList batch;
    Brix::graphics_settings& settings = Brix::graphics_settings::instance();
    // This is a copy of the whole record, so writing it back later undoes the changed width and
    // height.
    const Brix::settings_record savedWindow = settings.applied;
    struct Window {
        int32_t width, height;
        // The expected factors are relative to 1280 x 720: 1024 / 1280 = 0.8 and 600 / 720 for the
        // second window. At 640 x 480 both factors are 1, so the positions are those of the full
        // reference size.
        float sx, sy;
    };
    // A smaller window shrinks the positions with it, but never below 800 x 600.
    constexpr Window kWindows[] = {{1280, 720, 1.0f, 1.0f}, {1024, 600, 0.8f, 600.0f / 720.0f}, {640, 480, 1.0f, 1.0f}};
    std::vector<std::string> expected;
    std::vector<std::pair<int32_t, int32_t>> where;
    for (const Window& w : kWindows) {
        settings.applied[Brix::kWindowWidth] = w.width;
        settings.applied[Brix::kWindowHeight] = w.height;
        // These offsets lead from the card's centre to the printed text, and the pair below to the
        // frame picture, which starts a further 5 reference pixels to the left and above.
        const float ox = settings.scale_ui_width(50.0f, false), oy = settings.scale_ui_height(85.0f, false);
        const float fx = settings.scale_ui_width(55.0f, false), fy = settings.scale_ui_height(90.0f, false);
        expected.clear();
        where.clear();
        std::vector<std::pair<float, float>> frameAt;
        // Notes the numeral, the text position and the frame position expected for one card. The
        // calls must come in the order in which the table draws, because the prints are compared
        // index by index.
        auto expect = [&](const mngHanafuda::CCard* c) {
            expected.push_back(OichokabuCardNumeral(OichokabuCardValue(c)));
            // The table's -1 to 1 becomes 0 to 1280 from left to right. The next line turns y
            // over, since it grows upwards on the table and downwards on the screen. A card at (0,
            // 0) lies at (640, 360) before scaling and offsets.
            const float px = (c->position[0] + 1.0f) * 0.5f * 1280.0f * w.sx;
            const float py = (1.0f - c->position[1]) * 0.5f * 720.0f * w.sy;
            where.push_back({int32_t(px - ox), int32_t(py - oy)});
            frameAt.push_back({px - fx, py - fy});
        };
        // Box 0 gives its open card and then the human's hidden one, followed by the open cards of
        // boxes 1 to 3 and the dealer's. That makes six numerals, and the hidden card in box 1 is
        // left out on purpose.
        expect(table.BoxCard(0, 0));
        expect(hidden[0]);
        for (int32_t box = 1; box < 4; ++box) expect(table.BoxCard(box, 0));
        expect(table.DealerCard(0));
        batch.clear();
        // Resetting the count makes print i land in slot i of the font's ring. Six prints fit into
        // its eight slots, so none of them is overwritten.
        font.m_prints = 0;
        action->DrawCardNumerals();
        ASSERT_EQ(font.m_prints, int32_t(expected.size())) << "the CPU's face-down card shows no numeral";
        for (size_t i = 0; i < expected.size() && i < 8; ++i) {
            EXPECT_EQ(std::string(font.m_recent[i].text), expected[i]) << w.width << " " << i;
            EXPECT_EQ(font.m_recent[i].x, where[i].first) << w.width << " " << i;
            EXPECT_EQ(font.m_recent[i].y, where[i].second) << w.width << " " << i;
            EXPECT_EQ(font.m_recent[i].colour, GetUiColor(3)) << i;
            EXPECT_EQ(font.m_recent[i].mode, 1) << "a numeral prints in draw mode 1, " << i;
        }
        // Each numeral sits on a 32 x 32 frame picture.
        int32_t frames = 0;
        for (const zelk_test::DrawnQuad& q : zelk_test::batched_quads()) {
            // Other pictures may be in the same batch, so only quads of 32 x 32 are considered.
            // Each is counted at most once, by leaving the inner loop at the first position it
            // matches to within a pixel.
            if (std::abs(q.width() - 32.0f) > 0.01f || std::abs(q.height() - 32.0f) > 0.01f) continue;
            for (const auto& f : frameAt)
                if (std::abs(q.left() - f.first) <= 1.0f && std::abs(q.top() - f.second) <= 1.0f) {
                    ++frames;
                    break;
                }
        }
        EXPECT_EQ(frames, int32_t(expected.size())) << w.width;
    }
    settings.applied = savedWindow;
    hidden[0]->moveState = 2;
    const int32_t before = font.m_prints;
    action->DrawCardNumerals();
    // The human's hidden card is set moving, so five of the six numerals remain. The difference is
    // used because the count still contains the prints of the last window.
    EXPECT_EQ(font.m_prints - before, int32_t(expected.size()) - 1) << "a moving card shows none";
    g_pFont = nullptr;
}

TEST_F(OichokabuFlow, ASeatRefusesABoxWhenAllFourAreTaken) {
    MountPack();
    Start();
    ASSERT_TRUE(RunToStep(3));
    COichokabuPlayerBase* human = action->Seat(0);
    // All four boxes are given to another seat, so there is nothing left to choose. The refusal
    // must leave the owners as they are.
    for (int32_t box = 0; box < kOichokabuBoxes; ++box) action->table.SetOwner(box, action->Seat(1));
    EXPECT_FALSE(human->ChooseBox(2));
    EXPECT_EQ(action->table.Owner(2), action->Seat(1));
    action->table.ClearOwner(1);
    // The asked-for box is only a wish: box 2 is still taken, and the seat gets box 1, the only
    // one free. The result has to be read from the seat and not assumed from the argument.
    EXPECT_TRUE(human->ChooseBox(2)) << "a taken box is replaced by the free one";
    EXPECT_EQ(human->box, 1);
    EXPECT_EQ(action->table.Owner(1), human);
}

TEST_F(OichokabuFlow, AnAmbienceThatNeverStartsHoldsTheTableBackOnlyForItsWait) {
    MountPack();
    // A stream port exists but nothing plays on it.
    const int32_t savedPorts = snd_stream::State().aixCount;
    // With one port reported the visit has an ambience to wait for, yet nothing will start to
    // play. The table is then held in step 0 until the wait runs out.
    snd_stream::State().aixCount = 1;
    Start();
    int frames = 0;
    while (action->currentStep == 0 && frames < 2000) {
        Frame();
        ++frames;
    }
    // The port count is put back before the checks, so it is restored whatever they find.
    snd_stream::State().aixCount = savedPorts;
    EXPECT_EQ(action->currentStep, 2);
    // The table may not go on before the full wait has passed, and has to do so within ten frames
    // after it. A missing ambience is not counted as a failure, so the visit continues to the
    // title menu.
    EXPECT_GE(frames, kOichokabuAmbienceWaitFrames);
    EXPECT_LT(frames, kOichokabuAmbienceWaitFrames + 10);
    EXPECT_EQ(action->failed, 0);
}

TEST_F(OichokabuFlow, APackThatCannotLoadEndsTheVisitThroughTheMissionInsteadOfWaiting) {
    Start();  // no pack mounted
    for (int i = 0; i < 20 && action->failed == 0; ++i) Frame();
    ASSERT_EQ(action->failed, 1);
    // The visit goes straight to the parking step without showing the menu or dealing. The fade
    // and the leave countdown still run, so the mission is told of the end in the usual way.
    EXPECT_EQ(action->nextStep, 17);
    EXPECT_NE(g_ScreenFade.mode, 0) << "the screen fades out";
    int frames = 0;
    while (mission.finishes == 0 && frames < 400) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(mission.finishes, 1);
    // The mission is told of success although the data could not be loaded. What the visit reports
    // here is that it is over.
    EXPECT_TRUE(mission.lastSuccess);
    // The countdown may already have started in the frame that set the failure, so up to two
    // frames of it can lie before the first one counted here.
    EXPECT_GE(frames, kOichokabuLeaveFrames - 2);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(action->currentStep, 17) << "the machine parks until the action goes";
    EXPECT_EQ(mission.finishes, 1);
}

TEST_F(OichokabuFlow, ALayoutThatCannotBeReadEndsTheVisitToo) {
    MountPack();
    zelk_test::CseProjects::Pump();
    Start();
    Frame();
    // A layout of a name the projects do not hold.
    delete action->mainLayout;
    // The replacement is put in after the first frame has made the real layouts and before later
    // frames ask whether they are ready. The old object is deleted first, because this pointer is
    // about to stop naming it.
    action->mainLayout = new CCSEObjAll("pjs_mg_kabu99", 0);
    for (int i = 0; i < 20 && action->failed == 0; ++i) Frame();
    EXPECT_EQ(action->failed, 1);
    EXPECT_EQ(action->nextStep, 17);
}

// Adds a small set of models to the visit and counts how many of them each drawing pass sends out.
// The counter is fed by a trace hook that is handed this object as its user pointer.
class OichokabuFlowDraw : public OichokabuFlow {
protected:
    void SetUp() override {
        ASSERT_EQ(vqd::gs_create_matrix_stacks(vqd::kMatrixStackDefaultCapacity), 0);
        world = std::make_unique<parts_test::PartsWorld>();
        world->AddMesh(mngHanafuda::kShadowMeshId, parts_test::PartsTestMesh::WithMaterials({0x1}));
        world->AddMesh(mngHanafuda::kFirstFaceMeshId, parts_test::PartsTestMesh::WithMaterials({0x1}));  // card 0 only
        // The models are in place before the base set-up runs, and the trace is switched on last,
        // when there is something for it to watch.
        OichokabuFlow::SetUp();
        SetStagePartsDrawTrace(&OichokabuFlowDraw::Record, this);
    }
    void TearDown() override {
        // The order is the reverse of the set-up. The trace is cut first so that it cannot reach
        // this object any more, and the models go only after the base has taken down the visit
        // that draws them.
        SetStagePartsDrawTrace(nullptr, nullptr);
        OichokabuFlow::TearDown();
        world.reset();
        SceneCameras.currentPass = 0;
        vqd::gs_destroy_matrix_stacks();
    }
    static void Record(void* user, const char* event, int32_t) {
        // Other events are ignored, so one drawn model counts once. The text is compared as a
        // string because comparing two char pointers would compare addresses.
        if (std::string(event) == "world") ++static_cast<OichokabuFlowDraw*>(user)->draws;
    }
    int DrawPass(int32_t pass) {
        // The count starts at zero for each pass, so the result belongs to this one call and not
        // to the drawing done before it.
        draws = 0;
        SceneCameras.currentPass = pass;
        action->Draw();
        return draws;
    }
    std::unique_ptr<parts_test::PartsWorld> world;
    int draws = 0;
};

TEST_F(OichokabuFlowDraw, TheCardsAreDrawnOnceTheSceneHasLoadedTheirShadowsUnderTheTableAndTheirFacesOnIt) {
    MountPack();
    Start();
    for (int32_t pass : {0, 10, 22}) EXPECT_EQ(DrawPass(pass), 0) << pass;
    ASSERT_TRUE(RunToStep(4));
    // Pass 0 draws one shadow for each card lying on the table: four boxes and the dealer make 5.
    // Before the scene had loaded, the same pass gave 0.
    EXPECT_EQ(DrawPass(0), 5) << "the shadows of the four boxes' cards and the dealer's";
    EXPECT_EQ(DrawPass(10), 1) << "only card 0 has a face model";
    EXPECT_EQ(DrawPass(22), 0);
}

// The visit against a started sound core and stream system: the table's cue sheets are listed in the sheet
// table and their loads queued, so every hold and every release can be counted; the den's ambience is a
// stream file on disc; a camera manager takes the table's camera.
class OichokabuVisitSound : public zelk_test::StreamTest {
protected:
    static constexpr uint32_t kGameSheet = 651;
    static constexpr uint32_t kProtagonistSheets[4] = {1243, 1364, 1365, 1366};
    void SetUp() override {
        StreamTest::SetUp();
        // The stream's file has to exist before the stream system is started and before the visit
        // asks for its ambience.
        AddStream("data/snda2/stream/amb_toba.adx", 0);
        ASSERT_EQ(snd_stream::Start(snd_stream::kConfigNormal), 1);
        InstallTable({{kGameSheet, "kabu_table"},
                      {kProtagonistSheets[0], "kabu_voice0"},
                      {kProtagonistSheets[1], "kabu_voice1"},
                      {kProtagonistSheets[2], "kabu_voice2"},
                      {kProtagonistSheets[3], "kabu_voice3"}});
        // With deferred loading each sheet load becomes a counted entry in a queue, and that count
        // is what Holds reads.
        snd_cue::SetDeferredLoading(1);
        StartActions();
        savedRandom = g_pMtRandom;
        g_pSaveData = &save;
        g_pMtRandom = &random;
        CurrentMissionStandIn = &mission;
        for (int32_t n : kFlagsUsed) CScenarioState::SetNamedFlag(n, 0);
        context = vqd::g_library_context;
        context->input_device_table = pads;
        context->input_device_count = vqd::kPadStateCount;
        // The result is not kept here: the object is reached through its global pointer, which is
        // also what TearDown deletes.
        new CActInputDeviceManager();
        save.SetCounterFor(2, 5000, 4);
        dir_.write("data/minigame/oichokabu/oichokabu.par", zelk_test::write_par({}));
        projects = std::make_unique<zelk_test::CseProjects>(std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>>{
            {kOichokabuMainLayout, zelk_test::simple_csb(16)}, {kOichokabuResultLayout, zelk_test::simple_csb(14)}});
        ASSERT_NE(CreateAction(kCameraManagerActionId, nullptr), nullptr);
        ASSERT_NE(g_pActionCameraManager, nullptr);
    }
    void TearDown() override {
        // The actions go first, while the save, the layouts, the input devices and the sound they
        // may use on the way out are still there.
        manager_->DestroyAll();
        projects.reset();
        delete g_pInputDeviceManager;
        context->input_device_table = nullptr;
        context->input_device_count = 0;
        for (int32_t n : kFlagsUsed) CScenarioState::SetNamedFlag(n, 0);
        // Flags can also wait in a queue, so clearing the stored ones is not enough: queued
        // changes are dropped before the next test.
        CScenarioState::DiscardQueuedFlags();
        ProtagonistStandIn = 0;
        snd_cue::ResetDeferredQueue();
        g_pMtRandom = savedRandom;
        g_pSaveData = nullptr;
        StreamTest::TearDown();
    }
    void Start() {
        action = dynamic_cast<CActionMini25Oichokabu*>(CreateAction(kOichokabuActionId, nullptr));
        ASSERT_NE(action, nullptr);
    }
    void Frame(uint32_t buttons = 0) {
        // The buttons are presented, the action runs, and then they are released and read once
        // more, so a press lasts one frame and the next one can count as new. Only the visit's own
        // action is updated here, and the streams advance by one frame at the end.
        pads[0].held = pads[0].pressed = buttons;
        g_pInputDeviceManager->PreUpdate();
        zelk_test::CseProjects::Pump();
        action->Update();
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
        g_pInputDeviceManager->PreUpdate();
        StreamFrames(1);
    }
    // The loads of a sheet still held (every load counts, every release gives one back).
    static uint32_t Holds(uint32_t sheet) {
        // A sheet that was never loaded has no entry and one that was fully released has a count
        // of 0, so both read as not held.
        for (int32_t i = 0; i < snd_cue::GetDeferredCount(); ++i)
            if (snd_cue::GetDeferredEntries()[i].sheetId == sheet) return snd_cue::GetDeferredEntries()[i].count;
        return 0;
    }
    // The visit ends the way the mission ends it: its action is destroyed.
    void EndVisit() {
        action->DestroyNow();
        action = nullptr;
    }

    CSaveData save;
    CMtRandom random;
    CMtRandom* savedRandom = nullptr;
    FinishRecorder mission;
    std::unique_ptr<zelk_test::CseProjects> projects;
    vqd::library_context* context = nullptr;
    vqd::PadState pads[vqd::kPadStateCount] = {};
    CActionMini25Oichokabu* action = nullptr;
};

// Each hold has to be balanced. The table's sheet goes from 1 to 2 during the visit and back to 1,
// because the test's own hold must survive, while the protagonist's sheet goes from 0 to 1 and
// back to 0.
TEST_F(OichokabuVisitSound, TheVisitHoldsTheTableSheetAndTheProtagonistsOwnAndGivesBackExactlyThose) {
    for (int32_t protagonist = 0; protagonist < 4; ++protagonist) {
        ProtagonistStandIn = protagonist;
        // Someone else holds the table's sheet too: the visit gives back only its own hold.
        ASSERT_EQ(snd_cue::LoadSheet(kGameSheet, nullptr, 1, 0), 1);
        Start();
        Frame();
        EXPECT_EQ(Holds(kGameSheet), 2u) << protagonist;
        // Checks the other three sheets too, so loading all four, or the one at a wrong index,
        // would be noticed.
        for (int32_t other = 0; other < 4; ++other)
            EXPECT_EQ(Holds(kProtagonistSheets[other]), other == protagonist ? 1u : 0u)
                << "protagonist " << protagonist << ", sheet of " << other;
        EndVisit();
        EXPECT_EQ(Holds(kGameSheet), 1u) << protagonist;
        for (uint32_t sheet : kProtagonistSheets) EXPECT_EQ(Holds(sheet), 0u) << protagonist << " " << sheet;
        // Gives back the test's own hold, so the next protagonist starts from zero again.
        snd_cue::ReleaseSheet(kGameSheet, 0, 1);
        ASSERT_EQ(Holds(kGameSheet), 0u);
    }
}

TEST_F(OichokabuVisitSound, EverySeatHoldsItsVoiceSheetForTheVisitAndTwoOpponentsShareOne) {
    struct Case {
        int32_t flag;  // 0, 591 or 592: the opponents' level
        // Sheet 151 is held in each case, while the other three change with the opponents. Sheet
        // 652 appears both without a flag and with 592, so opponents of different levels use the
        // same one.
        std::vector<std::pair<uint32_t, uint32_t>> holds;  // sheet, holds while the visit runs
    };
    const Case kCases[] = {
        {0, {{151, 1}, {658, 1}, {657, 1}, {652, 1}}},
        {591, {{151, 1}, {654, 1}, {653, 1}, {660, 1}}},
        {592, {{151, 1}, {655, 1}, {652, 1}, {656, 1}}},
    };
    ProtagonistStandIn = 0;
    // The seats' sheets can be loaded too.
    InstallTable({{151, "hero"}, {kGameSheet, "kabu_table"}, {652, "s652"}, {653, "s653"}, {654, "s654"},
                  {655, "s655"}, {656, "s656"}, {657, "s657"}, {658, "s658"}, {660, "s660"},
                  {kProtagonistSheets[0], "kabu_voice0"}});
    for (const Case& c : kCases) {
        CScenarioState::SetNamedFlag(591, c.flag == 591 ? 1 : 0);
        CScenarioState::SetNamedFlag(592, c.flag == 592 ? 1 : 0);
        Start();
        Frame();
        for (const auto& [sheet, holds] : c.holds) EXPECT_EQ(Holds(sheet), holds) << c.flag << " sheet " << sheet;
        EndVisit();
        // After the visit each of these sheets has to be back at 0. A hold left over would also
        // make the next case count 2 where it expects 1.
        for (const auto& [sheet, holds] : c.holds) EXPECT_EQ(Holds(sheet), 0u) << c.flag << " sheet " << sheet;
    }
    CScenarioState::SetNamedFlag(591, 0);
    CScenarioState::SetNamedFlag(592, 0);
}

TEST_F(OichokabuVisitSound, TheEndOfTheVisitFadesOutTheAmbienceClosesTheRulePicturesAndGivesUpTheCamera) {
    Start();
    Frame();
    // The ambience and camera numbers are copied out of the action, because they are still needed
    // after it has been destroyed.
    const uint32_t ambience = uint32_t(action->ambience);
    for (int i = 0; i < 30 && !snd_stream::IsPlaying(ambience); ++i) Frame();
    ASSERT_TRUE(snd_stream::IsPlaying(ambience)) << "the den's ambience plays";
    ASSERT_GE(action->cameraId, 0);
    const int32_t camera = action->cameraId;
    ASSERT_NE(g_pActionCameraManager->FindCamera(camera), nullptr);
    Frame(1u << 3);
    ASSERT_NE(GetActionById(kTurnPageActionId), nullptr) << "the rule pictures are open";
    ASSERT_EQ(action->failed, 0);
    // Destroying the visit only queues the camera's removal. The number of waiting removals before
    // it is also the index at which the new one will appear.
    const uint32_t removalsBefore = g_pActionCameraManager->GetPendingRemovals();

    EndVisit();
    EXPECT_EQ(GetActionById(kTurnPageActionId), nullptr) << "the open viewer goes with the visit";
    EXPECT_EQ(g_pActionCameraManager->GetPendingRemovals(), removalsBefore + 1);
    EXPECT_EQ(g_pActionCameraManager->GetPendingRemoval(removalsBefore).id, camera) << "the table's camera is removed";
    EXPECT_TRUE(snd_stream::IsStopping(ambience)) << "the ambience fades out";
    // The stream is looked at 30 frames before the fade should end and again 30 frames after it.
    // The first look shows that the ambience is not cut off, the second that it does not stay on.
    StreamFrames(kOichokabuFadeFrames - 30);
    EXPECT_TRUE(snd_stream::IsActive(ambience)) << "still fading";
    StreamFrames(60);
    EXPECT_FALSE(snd_stream::IsActive(ambience)) << "gone once the fade is over";
}

TEST_F(OichokabuRoundEndCues, ThePaymentPlaysTheHumansVoiceByResultAndDrawThenTheResultCueAndTheWindowItsOwn) {
    struct Case {
        const char* name;
        uint32_t seed;  // the generator from the first deal on: the hands the dealing human plays
        int32_t result;
        // The listed starting values 0, 2 and 4 lead to an odd draw, and 1, 3 and 7 to an even
        // one. A win takes voice 2 for an odd draw and 3 for an even one, and a loss takes 6 or 5.
        uint32_t stateBefore;  // the shared generator before the payment draws: even gives an odd draw
        uint32_t voice;
    };
    constexpr Case kCases[] = {
        {"won, odd draw", 6, 328, 0, 2},   {"won, even draw", 6, 328, 1, 3},
        {"lost, odd draw", 5, -326, 2, 6},  {"lost, even draw", 5, -326, 7, 5},
        {"won on balance, even draw", 3, 59, 3, 3}, {"lost on balance, odd draw", 11, -145, 4, 6},
    };
    for (const Case& c : kCases) {
        action = dynamic_cast<CActionMini25Oichokabu*>(CreateAction(kOichokabuActionId, nullptr));
        ASSERT_NE(action, nullptr);
        // Waits until step 1 has finished and its successor is pending. Seeding at this point
        // leaves the set-up's draws out, so the seed alone decides the hands dealt afterwards.
        for (int i = 0; i < 2000 && !(action->currentStep == 1 && action->nextStep != kOichokabuNoStep); ++i) Frame();
        ASSERT_EQ(action->currentStep, 1) << c.name;
        random.Seed(c.seed);
        action->dealerSeat = 0;
        for (int i = 0; i < 3000 && !(action->currentStep == 16 && action->nextStep == kOichokabuNoStep); ++i) Frame();
        ASSERT_EQ(action->currentStep, 16) << c.name;
        // Waits until the settle delay has started or all result voices have been played,
        // whichever comes first. The loop after it then uses the delay up, so that the next frame
        // is the payment.
        for (int i = 0; i < 200 && action->settleDelay == 0 && action->resultVoicesPlayed < kOichokabuResultVoices; ++i)
            Frame();
        // The frames of the settle delay, up to the frame before the payment.
        while (action->settleDelay > 0) Frame();
        ASSERT_TRUE(action->transition.IsEmpty()) << c.name;
        ASSERT_EQ(action->Seat(0)->roundResult, c.result) << c.name << ": the dealt hands' settlement";
        // Set as late as possible, directly before the payment frame, so that no earlier draw from
        // this generator can use the value up or change its parity.
        g_Random15State = c.stateBefore;
        const size_t before = started.size();
        Frame();
        ASSERT_FALSE(action->transition.IsEmpty()) << c.name << ": the payment ran";
        // A cue number carries its sheet in the upper 16 bits: 0x10027 is cue 0x27 of sheet 1.
        // Comparing the whole list also checks that the voice comes first and that nothing else is
        // started in this frame.
        EXPECT_EQ(StartedSince(before), (std::vector<uint32_t>{(kVoiceSheet << 16) | c.voice, 0x10027u})) << c.name;
        // A new mark is taken after the payment, so that the cue of the opening window is judged
        // apart from the two that were just checked.
        const size_t paid = started.size();
        for (int i = 0; i < 100 && !action->transition.Contains(&CActionMini25Oichokabu::UpdateRoundEndWindow); ++i)
            Frame();
        EXPECT_EQ(StartedSince(paid), (std::vector<uint32_t>{0x10028u})) << c.name << ": the window opens with its cue";
        EXPECT_EQ(action->resultSound, -1) << c.name << ": the result cue is stopped";
        action->DestroyNow();
        action = nullptr;
        // The stand-in voices never run out: the next case starts with the whole pool.
        snd_cue::StopAll(1, 1);
    }
}

}  // namespace
