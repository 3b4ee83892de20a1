/*
 * Runs the batting game, mostly through whole games, and checks its cameras, resource loading, pad
 * input, and the prizes and story flags it leaves behind. The flow tests put their tables in
 * place, call Begin, and step frames until a numbered state or the finish of the mission is
 * reached; decideSource stands in for the decide button, and setting it to null hands that choice
 * back to the pad. Managers, tables and story flags are shared through globals or the fixture, so
 * tests that play several games clear them between rounds, after the game itself is gone.
 */
#include "tests/src/minigame/18BattingCenter/batting_game_fixture.h"

TEST(BattingSwingJudgement, AContactSendsTheBallOffWithTheContactSpark) {
    MGBattingGlobals saved = g_Batting;
    g_Batting = MGBattingGlobals{};
    CActionManager manager;
    g_pActionManager = &manager;
    auto* ptc = new CActionPtcMan(kActionIdPtcMan, 20, 2, kActionNoParent);
    zelk_test::add_ptc_bodies(*ptc, {112410002});
    {
        auto game = std::make_unique<MGBattingGame>();
        MGBattingHumanDesc desc;
        FillBatterDesc(desc);
        game->batter = game->humans.AddBatter(desc);
        ASSERT_NE(game->batter, nullptr);
        struct Case {
            float t;
            int32_t contact;
            size_t sparks;
        };
        const Case cases[] = {{0.4f, 1, 1}, {0.3f, 0, 0}};  // in the window; judged early without contact or targets
        for (const Case& c : cases) {
            game->balls.Clear();
            MGBattingBallParams p;
            BallFlightPath::Aim(p.path, {0, 1, 18}, {0, 1, 0}, 0.6f, {0, 0, 0}, 0.74f);
            // Setting t places the ball at a chosen moment of its 0.6 s flight without stepping
            // any frames.
            game->balls.Create(p)->t = c.t;
            ASSERT_EQ(game->JudgeSwing(), 16);
            ASSERT_EQ(game->contact, c.contact);
            // Sparks of an earlier case may still be alive, so only the growth of the live count
            // is compared.
            const size_t before = ptc->LiveCount();
            game->SendJudgedBall();
            EXPECT_EQ(ptc->LiveCount() - before, c.sparks) << c.t;
            EXPECT_EQ(game->judged->kind, kBallStruck);
        }
    }
    manager.DestroyAll();
    g_pActionManager = nullptr;
    g_Batting = saved;
}

TEST_F(BattingGameFlow, TheGameShowsItsPromptAndRaisesTheTalkSystemsMinigameFlagWhileItLives) {
    Tables({{"COUR"}, {}});
    auto* button = new CActionButton(kButtonActionId, 0, 0, kActionNoParent);
    CCCC* talk = zelk_test::BareConversation([] { return new CCCC(kCCCCActionId, 10, 11, kActionNoParent); });
    ASSERT_NE(talk, nullptr);
    talk->state = kCCCCStateReady;
    Begin();
    EXPECT_EQ(button->GetKind(), 4);
    EXPECT_EQ(button->GetParameter(), 30);
    // Begin alone must leave the flag down; the first frame takes the game to state 7 or beyond
    // and raises it.
    EXPECT_EQ(talk->minigameFlag, 0u);
    Frame();
    ASSERT_GE(Game().state, 7);
    EXPECT_EQ(talk->minigameFlag, 1u) << "raised once the cage is set up";
    // The button and the talk action outlive the game here, so the values they show next were put
    // back by the game's own destruction.
    action.reset();
    EXPECT_EQ(button->GetKind(), 0) << "the prompt goes with the game";
    EXPECT_EQ(talk->minigameFlag, 0u);
    manager.DestroyAll();
}

TEST(BattingResources, TheLoadWaitsForItsLayoutsAndAnUnreadableOneDoesNotHoldIt) {
    MGBattingGlobals saved = g_Batting;
    g_Batting = MGBattingGlobals{};
    {
        std::vector<std::unique_ptr<SharedTec>> held;
        for (const char* name : {"pitch", "type", "batting_item", "billboard_item", "pinup"})
            held.push_back(std::make_unique<SharedTec>(("data/minigame/batting/" + std::string(name) + ".tec").c_str(), TecTable{{"ITEM"}, {}}));
        // The main layout can be read; the ranking layout's project is missing.
        zelk_test::CseProjects projects({{"pjs_mg_batting", zelk_test::simple_csb(2)}});
        const int32_t slotsBefore = CseLayoutSlotsInUse();
        MGBattingResource r;
        ASSERT_TRUE(r.Load(16u | 512u));
        ASSERT_NE(r.Layout(34), nullptr);
        ASSERT_NE(r.Layout(35), nullptr);
        EXPECT_EQ(r.Layout(17), nullptr) << "no stage: no target layouts";
        // 0x1FFFF has its low 17 bits set: with no target layout to load, all of them count as
        // ready at once and do not hold up Poll.
        EXPECT_EQ(r.targetReady, 0x1FFFFu);
        int polls = 0;
        // Pump runs between the polls to let the loading advance, and the limit of 50 turns a load
        // that never ends into a failed check instead of a hang.
        while (!r.Poll() && polls < 50) {
            zelk_test::CseProjects::Pump();
            ++polls;
        }
        EXPECT_TRUE(r.Poll());
        EXPECT_GT(polls, 0) << "the main layout was still loading at the first poll";
        EXPECT_TRUE(r.Layout(34)->IsBuilt());
        EXPECT_FALSE(r.Layout(35)->IsBuilt());
        // Both low bits are set although layout 35 was never built: a load that failed counts as
        // finished, otherwise Poll would never answer true.
        EXPECT_EQ(r.mainReady, 3u);
        r.Release();
        EXPECT_EQ(r.Layout(34), nullptr);
        EXPECT_EQ(CseLayoutSlotsInUse(), slotsBefore);
    }
    g_Batting = saved;
}

TEST(BattingResources, TheBattersModelIsLoadedAheadAndTheLoadWaitsUntilItIsReady) {
    MGBattingGlobals saved = g_Batting;
    g_Batting = MGBattingGlobals{};
    {
        std::vector<std::unique_ptr<SharedTec>> held;
        for (const char* name : {"pitch", "type", "batting_item", "billboard_item", "pinup"})
            held.push_back(std::make_unique<SharedTec>(("data/minigame/batting/" + std::string(name) + ".tec").c_str(), TecTable{{"ITEM"}, {}}));
        MGBattingResource r;
        ASSERT_TRUE(r.Load(16u));
        ASSERT_NE(r.batterDraw, nullptr) << "the protagonist's model is asked for with the rest";
        // The model is still loading: its part list not yet read.
        r.batterDraw->m_hasPartList = false;
        r.batterDraw->m_state = CHumanDraw::kReady - 1;
        // Repeated polls must not let the load through while the model is one step short of ready;
        // raising m_state below is the only change made before the poll that succeeds.
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(r.Poll()) << i;
        r.batterDraw->m_state = CHumanDraw::kReady;
        EXPECT_TRUE(r.Poll());
        r.Release();
        EXPECT_EQ(r.batterDraw, nullptr);
    }
    g_Batting = saved;
}

TEST_F(BattingGameFlow, TheAimCameraStandsThroughTheGameWhileTheEventCamerasCutInAndEnd) {
    cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    Tables({{"COUR", "ITEM", "ITE2", "POI0", "POI1", "RANK"}, {{"EASY", "BAT", "", "0", "0", "2"}}});
    Begin();
    SwingInTime(true);
    // These four flags are raised by a frame in which the wanted camera was the current one.
    // aimedWithTheCamera works the other way round: it starts true, and a single frame in state 15
    // or 16 without an aim camera lowers it.
    bool batterShotAtStart = false, aimBeforeFirstPitch = false, ballShotAfterContact = false, outcomeShot = false;
    bool aimedWithTheCamera = true;
    int frames = 0;
    // The frame limit only keeps a stuck game from looping for ever; the finish count checked
    // afterwards tells whether the mission really ended.
    while (mission.finishes == 0 && frames++ < 40000) {
        Frame();
        const MGBattingGame& g = Game();
        CCameraBase* current = cameras->GetCurrentCamera();
        if (g.state == 8 && dynamic_cast<MGBattingCamHuman*>(current) != nullptr) batterShotAtStart = true;
        // The null test matters: while no aim camera exists, targeting is null too, and two nulls
        // would compare equal.
        if (g.state == 13 && g.thrown == 0 && current != nullptr && current == g.targeting) aimBeforeFirstPitch = true;
        if (g.state >= 17 && g.state <= 31 && dynamic_cast<MGBattingCamBallTrace*>(current) != nullptr) ballShotAfterContact = true;
        if (g.state >= 15 && g.state <= 16 && g.targeting == nullptr) aimedWithTheCamera = false;
        if (g.state >= 39 && g.state <= 48) {
            EXPECT_EQ(g.targeting, nullptr) << "the aim camera goes at the outcome";
            if (dynamic_cast<MGBattingCamHuman*>(current) != nullptr) outcomeShot = true;
        }
        if (g.state == 11) { EXPECT_EQ(g.eventCamera, nullptr) << "every pitch starts on the aim camera"; }
    }
    EXPECT_EQ(mission.finishes, 1);
    EXPECT_EQ(Game().swings, 20);
    EXPECT_TRUE(batterShotAtStart) << "the batter's shot opens the game";
    EXPECT_TRUE(aimBeforeFirstPitch) << "the shot ends and the aim camera is shown again";
    EXPECT_TRUE(ballShotAfterContact) << "the struck ball is followed";
    EXPECT_TRUE(aimedWithTheCamera);
    EXPECT_TRUE(outcomeShot);
    action.reset();
    // The manager gets one update after the game is gone before its table is read. An empty entry
    // would pass too, as dynamic_cast of a null pointer is null.
    cameras->Update();
    for (uint32_t i = 0; i < cameras->GetCameraCount(); ++i)
        EXPECT_EQ(dynamic_cast<MGBattingCamBase*>(cameras->CameraAt(i)), nullptr) << "every camera of the game is removed with it";
}

TEST_F(BattingGameFlow, AGameThatOutlivesTheCameraManagerLeavesItsCamerasToTheManagersTeardown) {
    cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    Tables({{"COUR", "ITEM", "ITE2", "POI0", "POI1", "RANK"}, {{"EASY", "BAT", "", "0", "0", "2"}}});
    Begin();
    SwingInTime(true);
    // Run until the aim camera and an event camera (the struck ball's) are both held.
    int frames = 0;
    // The finish test and the limit end the loop if the two cameras are never held together, and
    // the asserts after it then fail.
    while ((Game().targeting == nullptr || Game().eventCamera == nullptr) && mission.finishes == 0 && frames++ < 40000)
        Frame();
    ASSERT_NE(Game().targeting, nullptr);
    ASSERT_NE(Game().eventCamera, nullptr);
    ASSERT_GE(Game().targeting->camId, 0);
    ASSERT_GE(Game().eventCamera->camId, 0);
    // The manager's teardown destroys every camera in its table; the game, destroyed after it, must not
    // free them again.
    cameras->DestroyNow();
    manager.FlushDestroyQueue();
    cameras = nullptr;
    ASSERT_EQ(g_pActionCameraManager, nullptr);
    action.reset();
    SUCCEED();
}

namespace {
// A pitcher that winds up for ever: the pause before the release lasts as long as a test wants.
class HoldingPitcher final : public MGBattingPitcher {
public:
    bool StartPitch() override { return true; }
    // Never answering true keeps the game in state 13, so only the shot's count or the stick can
    // end the shot.
    bool IsReleased() override { return false; }
    MGBattingVec GetReleasePoint() override { return {0.0f, 1.0f, 18.44f, 1.0f}; }
};
}  // namespace

TEST_F(BattingGameFlow, ThePitchersWindUpShotRunsItsCountAndEndsOnAStickPushOnlyAfterItsFirstMoments) {
    cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    Tables({{"COUR"}, {}});
    Begin(1342);
    Game().decideSource = [] { return false; };
    int frames = 0;
    while (Game().state != 13 && frames++ < 2000) Frame();
    ASSERT_EQ(Game().state, 13);
    ASSERT_TRUE(Game().pitcher != nullptr && Game().pitcher->IsCharacter());
    auto* shot = dynamic_cast<MGBattingCamHuman*>(Game().eventCamera);
    ASSERT_NE(shot, nullptr) << "the wind-up is shown on the pitcher";
    // The shot keeps a pointer to the pitcher's character, so it has to be ended before that
    // pitcher is deleted further down.
    EXPECT_EQ(shot->human, static_cast<MGBattingPitcherHuman*>(Game().pitcher)->character);
    EXPECT_EQ(shot->focusSet, 2);
    EXPECT_GE(shot->followRate, 0.1f);
    EXPECT_LE(shot->followRate, 0.5f);

    // From here the pitcher holds the ball; each case starts a fresh shot of 130 frames.
    Game().SwitchEventCamera(nullptr);
    delete Game().pitcher;
    Game().pitcher = new HoldingPitcher();
    // The slot lives on the test's stack, and the pad's pointer to it is cleared at the end
    // because the pad outlives it.
    CSIXAXISSlot slot;
    ASSERT_NE(Game().pad, nullptr);
    Game().pad->m_slot = &slot;
    struct Case {
        float stick;
        int pushFrom;   // frames after the shot shows
        int endsAfter;  // frames until the shot has ended
    } cases[] = {{0.0f, 0, 129}, {0.9f, 0, 15}, {0.9f, 40, 41}, {0.4f, 0, 129}};
    // Without a push, or with one of only 0.4, a count of 130 ends the shot after 129 steps. A
    // push of 0.9 held from step 0 ends it only after 15, so the earliest steps ignore the stick;
    // the same push from n = 40 acts at once, and n is 41 when the loop stops.
    for (const Case& c : cases) {
        ASSERT_TRUE(Game().ShowHumanCamera(Game().batter, 0, 1, 1, 0.3f, 0.2f));
        Game().counter = 130;
        cameras->Update();  // the shot shows
        slot.m_state.left_x = 0.0f;
        int n = 0;
        while (Game().eventCamera != nullptr && n < 400) {
            if (n == c.pushFrom) slot.m_state.left_x = c.stick;
            action->PostUpdate();
            cameras->Update();
            ++n;
        }
        EXPECT_EQ(n, c.endsAfter) << c.stick << " from " << c.pushFrom;
        EXPECT_EQ(Game().counter, 0);
        EXPECT_EQ(Game().state, 13) << "the skip does not end the wait for the release";
    }
    Game().pad->m_slot = nullptr;
}

namespace {
// A listener above the game's that takes the buttons it is given from the ones left to lower listeners.
class ButtonTaker final : public CSIXAXISListener {
public:
    // Clearing bits in the shared claim hides them from the listeners below; with take at 0 the
    // mask is all ones and nothing is taken.
    void SetupMasks() override {
        if (PadButtonState* state = GetInputState(); state != nullptr && state->claim != nullptr)
            state->claim->buttons &= ~static_cast<int32_t>(take);
    }
    uint32_t take = 0;
};
}  // namespace

// The result list waits for the configured decide button of the real pad: pressed in this frame and left
// to the game's listener by the listeners above it.
TEST_F(BattingGameFlow, TheResultListTurnsOnTheDecideButtonThePadLeavesToTheGame) {
    // The pads of the input layer, gone again after the game (whose listener they would delete).
    struct Pads {
        std::unique_ptr<CActionMini18BattingCenter>& game;
        vqd::PadState states[vqd::kPadStateCount] = {};
        explicit Pads(std::unique_ptr<CActionMini18BattingCenter>& g) : game(g) {
            vqd::g_library_context->input_device_table = states;
            vqd::g_library_context->input_device_count = vqd::kPadStateCount;
            new CActInputDeviceManager();
        }
        ~Pads() {
            // The order matters: the game goes first, then the manager, and the context lets go of
            // the table last, before states disappears with this object.
            game.reset();
            delete g_pInputDeviceManager;
            vqd::g_library_context->input_device_table = nullptr;
            vqd::g_library_context->input_device_count = 0;
        }
    };
    auto pads = std::make_unique<Pads>(action);
    vqd::PadState* states = pads->states;
    auto* taker = new ButtonTaker();
    CActInputDeviceManager::AttachListener(0, taker, 6);
    Tables({{"COUR"}, {}});
    Begin();
    Game().decideSource = [] { return false; };
    // Values written to states reach the game in the same pass, because PreUpdate runs ahead of
    // the game's frame.
    auto padFrame = [&] {
        g_pInputDeviceManager->PreUpdate();
        Frame();
        g_pInputDeviceManager->PostUpdate();
    };
    // Through the balls to the result list; the game sees only the pad from here on.
    for (int i = 0; i < 20000 && Game().state != 40; ++i) {
        if (Game().state == 31) Game().timer = 0.0f;
        padFrame();
    }
    ASSERT_EQ(Game().state, 40);
    ASSERT_NE(Game().pad, nullptr);
    ASSERT_EQ(Game().pad->m_slot, g_pInputDeviceManager->GetSlot(0)) << "the game's listener reads pad slot 0";
    Game().decideSource = nullptr;
    // The index is cut to 0..31 to keep the shift in range; an index of 3, for example, gives 1 <<
    // 3 = 8.
    const uint32_t decide = 1u << (static_cast<uint32_t>(ConfirmButtonIndex) & 31u);
    // Has to differ from decide: it is bit 0, or bit 1 when decide is bit 0 itself.
    const uint32_t other = decide == 1u ? 2u : 1u;
    struct Case {
        const char* what;
        uint32_t held, pressed, taken;
        bool decides;
    };
    // The deciding case has to be last, as it takes the game out of state 40, where the others
    // must leave it. held has the buttons that are down, pressed those that went down in this
    // frame.
    const Case cases[] = {
        {"nothing pressed", 0, 0, 0, false},
        {"another button pressed", other, other, 0, false},
        {"decide held from an earlier frame", decide, 0, 0, false},
        {"decide pressed but taken by a listener above", decide, decide, decide, false},
        {"decide pressed and left to the game", decide, decide, other, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        taker->take = c.taken;
        states[0].held = c.held;
        states[0].pressed = c.pressed;
        padFrame();
        EXPECT_EQ(Game().state != 40, c.decides);
    }
    pads.reset();
}

// A swing that hit targets: the board replays its hit movie whenever its movies are on, and the batter
// speaks of the hit only when main or bonus targets were among the hits (a billboard alone says nothing).
TEST_F(BattingGameFlow, AHitReplaysTheBoardsMovieAndTheBatterSpeaksOnlyOfMainOrBonusTargets) {
    Tables({{"COUR"}, {}});
    Begin();
    Game().decideSource = [] { return false; };
    for (int i = 0; i < 2000 && Game().state != 15; ++i) Frame();
    ASSERT_EQ(Game().state, 15) << "a ball is on its way";
    struct Case {
        const char* what;
        int32_t number;  // the target's number: -2 bonus, -3 billboard, else a main target
        int32_t fieldFlags;
        bool movieStarts;
        bool speaks;
    };
    const Case cases[] = {
        {"main target, movies on", 3, kBattingFieldMoviesOn, true, true},
        {"bonus target, movies on", -2, kBattingFieldMoviesOn, true, true},
        {"billboard alone, movies on", -3, kBattingFieldMoviesOn, true, false},
        {"main target, movies off", 3, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The hit list is handed the address of this local, so the list is emptied at the end of
        // each pass, before the target goes out of scope.
        MGBattingTarget target(c.number);
        target.standing = 1;
        Game().hitList = {};
        ASSERT_TRUE(Game().hitList.Append(&target, {}));
        Game().targetsHit = 1;
        Game().field.flags = c.fieldFlags;
        const int32_t voices = Game().sound.voices;
        // Together with the saved voice count, the -1 shows that voice 4 was spoken in this pass
        // and is not left over from an earlier one.
        Game().sound.lastVoice = -1;
        ASSERT_NE(g_Batting.filmPlayer, nullptr);
        g_Batting.filmPlayer->currentFilm = kBattingNoFilm;  // the next start plays its film afresh
        // State 24 is requested directly, without a swing, and a single frame then has to carry
        // the game to state 30 or beyond.
        Game().RequestState(24);
        Frame();
        EXPECT_GE(Game().state, 30) << "the hit is resolved";
        const MGBattingFilmPlayer& films = *g_Batting.filmPlayer;
        // A running film is not enough: its first clip must be the field's hit movie, and that
        // movie must exist, or two nulls would count as a match.
        const bool started = films.currentFilm != kBattingNoFilm && !films.clips.empty() &&
                             films.clips.front() == Game().field.hitMovie && Game().field.hitMovie != nullptr;
        EXPECT_EQ(started, c.movieStarts) << "the hit movie starts in the frame of the hit";
        EXPECT_EQ(Game().field.flags & kBattingFieldMoviePending, 0);
        EXPECT_EQ(Game().sound.voices != voices && Game().sound.lastVoice == 4, c.speaks);
        Game().hitList = {};
    }
}

// At the end of a story challenge the challenge is won by the rule of its slot: more than nine hitting
// swings, 2600 points or 4000 points; then the won flag is raised and the open flag lowered.
TEST_F(BattingGameFlow, AStoryChallengeIsWonByTheRuleOfItsSlot) {
    struct Case {
        int32_t slot;
        int32_t hits;
        int32_t points;
        bool won;
    };
    // Each rule is tried at its limit, and the losing cases are rich in what the rule ignores: 9
    // hits lose slot 1365 despite 5000 points, and 2599 points lose slot 1366 despite 20 hits.
    const Case cases[] = {{1365, 10, 0, true},   {1365, 9, 5000, false},  {1366, 0, 2600, true},
                          {1366, 20, 2599, false}, {1392, 0, 4000, true}, {1392, 20, 3999, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot << " hits " << c.hits << " points " << c.points);
        Tables({{"COUR"}, {}});
        Begin(c.slot);
        // 1393 is the won flag and 1394 the open flag, so a challenge starts with them at 0 and 1;
        // a win swaps them and a loss leaves both as they are.
        EXPECT_EQ(CScenarioState::TestNamedFlag(1393, 1), 0) << "the challenge opens";
        EXPECT_EQ(CScenarioState::TestNamedFlag(1394, 1), 1);
        bool given = false;
        Game().decideSource = [&] {
            // The result is planted once, after the twentieth ball. The source may be asked again
            // while state 31 lasts, and without given the points would be added a second time;
            // hitCount, by contrast, is simply overwritten.
            if (Game().state == 31 && Game().thrown == 20 && !given) {
                Game().AddPoints(c.points, 1);
                Game().hitCount = c.hits;
                given = true;
            }
            return EndScreens();
        };
        RunToEnd();
        EXPECT_EQ(mission.finishes, 1);
        // Without this check, a game in which nothing was ever planted would pass the losing
        // cases.
        EXPECT_TRUE(given);
        EXPECT_EQ(CScenarioState::TestNamedFlag(1393, 1), c.won ? 1 : 0);
        EXPECT_EQ(CScenarioState::TestNamedFlag(1394, 1), c.won ? 0 : 1);
        // The game goes before the tables it was started with, and the course flags are cleared so
        // that the next round begins with its own slot alone.
        action.reset();
        tables.clear();
        mission.finishes = 0;
        for (int32_t n : kCourseFlags) CScenarioState::SetNamedFlag(n, 0);
    }
}

// With the bag full the prize window waits for decide, closes, and the prize is handed over by its count
// (which, finding no room, offers to make room for it); the game goes on once no popup is open.
TEST_F(BattingGameFlow, WithTheBagFullThePrizeIsHandedOverByItsCountAfterDecide) {
    Tables({{"COUR", "ITEM", "ITE2", "POI0", "POI1", "RANK"}, {{"EASY", "BAT", "", "0", "0", "2"}}});
    items->Item(21, "STONE");
    ASSERT_NE(items->Save(), nullptr);
    // Fills list 0 with item 21, slot by slot, until no empty one is found, so the prize, item 20,
    // has nowhere to go.
    for (int32_t slot = FindEmptyInventorySlot(0); slot >= 0; slot = FindEmptyInventorySlot(0))
        ASSERT_NE(AddInventoryItem(0, slot, 21, 0, 0, 1, 4), nullptr);
    CCCC* talk = zelk_test::BareConversation([] { return new CCCC(kCCCCActionId, 10, 11, kActionNoParent); });
    ASSERT_NE(talk, nullptr);
    talk->state = kCCCCStateReady;
    Begin();
    bool sawFullWait = false, windowOpenInWait = false;
    int32_t offeredBeforeDecide = -1;
    // The snapshot is taken before EndScreens gives its answer, so shopNumber still has the value
    // from before that press. Further calls in state 44 overwrite it, which leaves the last one
    // before the window is decided.
    Game().decideSource = [&] {
        if (Game().state == 44) {
            sawFullWait = true;
            auto* w = dynamic_cast<CActionItemGetWindow*>(GetActionById(kItemGetWindowActionId));
            windowOpenInWait = w != nullptr && w->m_open && w->m_item == 20;
            offeredBeforeDecide = talk->shopNumber;
        }
        return EndScreens();
    };
    RunToEnd();
    EXPECT_EQ(mission.finishes, 1);
    EXPECT_TRUE(sawFullWait) << "the prize found no slot";
    EXPECT_TRUE(windowOpenInWait);
    EXPECT_NE(offeredBeforeDecide, 20) << "nothing is handed over before decide";
    EXPECT_EQ(talk->shopNumber, 20) << "the count change offered room for the prize";
    auto* w = dynamic_cast<CActionItemGetWindow*>(GetActionById(kItemGetWindowActionId));
    EXPECT_TRUE(w == nullptr || !w->m_open || w->m_closing) << "the window closed";
    // The prize was offered but not stored, since the bag is still full of item 21.
    EXPECT_EQ(HasInventoryItem(0, 20), 0);
    action.reset();
    manager.DestroyAll();
}

// The prize list: a course prize on the hard course marks slot 554 (no prize or another course does not).
TEST_F(BattingGameFlow, APrizeOnTheHardCourseMarksItsStorySlot) {
    struct Case {
        int32_t courseFlag;
        const char* course;
        bool prize;
        bool marked;
    };
    const Case cases[] = {{552, "HARD", true, true}, {552, "HARD", false, false}, {551, "NORMAL", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.course << (c.prize ? " with a prize" : " without a prize"));
        // The prize comes from the row for the course being played; a table with only the COUR
        // column and no rows yields none.
        if (c.prize) Tables({{"COUR", "ITEM", "ITE2", "POI0", "POI1", "RANK"}, {{c.course, "BAT", "", "0", "0", "2"}}});
        else Tables({{"COUR"}, {}});
        Begin(c.courseFlag);
        Game().decideSource = [&] { return EndScreens(); };
        RunToEnd();
        EXPECT_EQ(mission.finishes, 1);
        // Shows that the round had the prize it was meant to have, so an unmarked slot 554 is not
        // due to a missing one.
        EXPECT_EQ(Game().prizes.count != 0, c.prize);
        EXPECT_EQ(CScenarioState::TestNamedFlag(554, 1), c.marked ? 1 : 0);
        action.reset();
        manager.DestroyAll();
        tables.clear();
        mission.finishes = 0;
        for (int32_t n : kCourseFlags) CScenarioState::SetNamedFlag(n, 0);
    }
}

// A pin-up whose sequence ran adds its item as a prize, unless the player holds it already in the bag,
// the storage or the valuables.
TEST_F(BattingGameFlow, ADonePinupAddsItsItemUnlessThePlayerHoldsItAlready) {
    items->Item(22, "PHOTO");
    // -1 stands for held nowhere, the only round in which the pin-up may bring a prize.
    for (int32_t held : {-1, 0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "held in list " << held);
        Tables({{"COUR"}, {}});
        // The pin-up table is the last one that Tables adds, so dropping the last entry makes room
        // for another under the same path.
        tables.pop_back();
        tables.push_back(std::make_unique<SharedTec>(
            "data/minigame/batting/pinup.tec",
            TecTable{{"IMAG", "ITEM", "AT0X", "AT0Y", "AT0R"}, {{"p0", "PHOTO", "0.5", "0.5", "0.1"}, {"p1", "PHOTO", "0.4", "0.4", "0.2"}}}));
        ASSERT_NE(items->Save(), nullptr);
        // Every round starts with item 22 in none of the three lists, since one placed or won
        // earlier would spoil the result. An equipment entry is blanked by setting its item to 0,
        // others are removed; either way the search no longer finds it and the loop comes to an
        // end.
        for (int32_t list = 0; list < 3; ++list)
            while (InventoryEntry* e = FindInventoryItem(list, 22, 4)) {
                if (list == kInventoryEquip) e->item = 0;
                else RemoveInventoryItem(e, 1, 0);
            }
        if (held >= 0) {
            // The equipment list takes no new item: the item is worn in its first place.
            if (held == kInventoryEquip) {
                InventoryEntry* worn = GetInventorySlot(kInventoryEquip, 0, 4);
                ASSERT_NE(worn, nullptr);
                worn->item = 22;
            } else {
                ASSERT_NE(AddInventoryItem(held, FindEmptyInventorySlot(held), 22, 0, 0, 1, 4), nullptr);
            }
            ASSERT_NE(HasInventoryItem(held, 22), 0);
        }
        Begin(553);
        Game().decideSource = [&] { return EndScreens(); };
        RunToEnd();
        EXPECT_EQ(mission.finishes, 1);
        ASSERT_GT(Game().ring.count, 0);
        // Without this, a pin-up whose sequence never ran would pass for one withheld because the
        // player holds the item.
        ASSERT_NE(Game().ring.done[0], 0) << "the pin-up sequence ran";
        // Both table rows name item 22, so the number of prizes is left open; the round only tells
        // none from some.
        int32_t pinupPrizes = 0;
        for (uint32_t i = 0; i < Game().prizes.count; ++i)
            if (Game().prizes.entries[i].kind == 2) {
                ++pinupPrizes;
                EXPECT_EQ(Game().prizes.entries[i].item, 22);
            }
        EXPECT_EQ(pinupPrizes != 0, held < 0);
        action.reset();
        manager.DestroyAll();
        tables.clear();
        mission.finishes = 0;
        for (int32_t n : kCourseFlags) CScenarioState::SetNamedFlag(n, 0);
    }
}
