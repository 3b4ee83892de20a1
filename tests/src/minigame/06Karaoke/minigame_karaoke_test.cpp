// The karaoke action and its game's state table: when the game runs at all, how a state change waits a frame
// for its font mode, the pause hiding of the layouts, and the stop-singing prompt.
#include "src/minigame/06Karaoke/minigame_karaoke.h"

#include <gtest/gtest.h>

#include "engine/base/library_context.h"
#include "engine/input/input_mouse.h"
#include "engine/input/pad_state.h"
#include "port/button_assignment.h"
#include "port/display_info_request.h"
#include "src/action/act_arms_dispose.h"
#include "src/action/action_pause.h"
#include "src/action/action_type_table.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/file/file_texture.h"
#include "src/input_device_manager.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/pause/pause_option.h"
#include "src/minigame/06Karaoke/karaoke_menu_screens.h"
#include "src/minigame/06Karaoke/karaoke_ranking.h"
#include "src/msg/scenario_state.h"
#include "src/ptc/ptc_manager.h"
#include "src/sixaxis_listener.h"
#include "tests/src/minigame/06Karaoke/karaoke_fixture.h"
#include "tests/support/drawn_quads.h"
#include "tests/support/keyed_object_factory.h"
#include "tests/support/layout_tex_writer.h"
#include "tests/support/option_layout_rows.h"
#include "tests/support/par_writer.h"
#include "tests/support/ptc_test_bodies.h"
#include "tests/support/recording_context.h"

namespace {

using namespace mng_karaoke;

// An action standing in for the pause menu: its presence is what pauses the karaoke draw.
class PauseMenuPresence final : public CActionBase {
public:
    PauseMenuPresence() : CActionBase(105, 26, 2, kActionNoParent) {}
};

class KaraokeStates : public zelk_test::KaraokeTest {
protected:
    // Frames until the game has reached the state (or a limit): the number of frames it took.
    int RunUntil(int32_t state, int limit = 50) {
        for (int i = 1; i <= limit; ++i) {
            Frame();
            if (game->current == state) return i;
        }
        return -1;
    }
};

TEST_F(KaraokeStates, AStateWithAnotherFontModeStartsOneFrameLater) {
    MountData();
    MakeGame();
    CScenarioState::SetNamedFlag(602, 1);  // not the first visit: the singers' placing leads to the menu
    ASSERT_GT(RunUntil(eKaraokeSetup), 0);
    // Setup (font mode -1) leads to the main menu (font mode 2) once its layouts are built.
    for (int i = 0; i < 50 && game->requested != eKaraokeMainMenu; ++i) Frame();
    ASSERT_EQ(game->requested, eKaraokeMainMenu);
    const int32_t before = game->current;  // the singers are placed in between
    ASSERT_NE(before, eKaraokeMainMenu);
    Frame();
    EXPECT_EQ(game->fontMode, 2);
    EXPECT_EQ(game->current, before);  // the first frame applies the font mode only
    Frame();
    EXPECT_EQ(game->current, eKaraokeMainMenu);
    // Same font mode: the change takes effect at the next frame's step.
    game->requested = eKaraokeRequestRanking;
    Frame();
    EXPECT_EQ(game->current, eKaraokeRequestRanking);
}

TEST_F(KaraokeStates, SetupLeavesTheFourPropsHiddenInTheRoomAndASingerShowsTheOneHeTakes) {
    g_ReactiveObjectFactory = &zelk_test::MakeKeyedObjectOfKind<1>;
    auto* arms = new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
    MountData();
    MakeGame();
    CScenarioState::SetNamedFlag(602, 1);
    ASSERT_GT(RunUntil(eKaraokePlaceSingers), 0);
    EXPECT_EQ(arms->GetObjectCount(), 4u);
    // The timing bar and its lane backs are made here too, for the whole visit.
    EXPECT_NE(game->timingBar, nullptr);
    for (KaraokeCSETimingBarBack* back : game->timingBacks) EXPECT_NE(back, nullptr);
    for (int32_t k = 0; k < 4; ++k) {
        ASSERT_NE(game->props[k].get(), nullptr) << k;
        EXPECT_FALSE(game->GetProp(k)->IsVisible()) << k;
    }
    // Placed and seated: on a free visit the player looks into the song catalogue (prop 0) in both hands.
    for (int i = 0; i < 50 && game->requested != eKaraokeMainMenu; ++i) Frame();
    ASSERT_EQ(game->requested, eKaraokeMainMenu);
    EXPECT_TRUE(game->GetProp(0)->IsVisible());
    for (int32_t k = 1; k < 4; ++k) EXPECT_FALSE(game->GetProp(k)->IsVisible()) << k;
    // Singing: the catalogue goes back (despawned), the microphone comes out of hiding.
    game->singers[0]->SetReaction(3);
    EXPECT_EQ(game->props[0].get(), nullptr);
    EXPECT_TRUE(game->GetProp(2)->IsVisible());
    EXPECT_FALSE(game->GetProp(1)->IsVisible());
    EXPECT_FALSE(game->GetProp(3)->IsVisible());
    EXPECT_EQ(arms->GetObjectCount(), 3u);
    mng_karaoke::MiniGameKaraoke::DeleteInstance(&game);
    EXPECT_EQ(arms->GetObjectCount(), 0u);
    g_ReactiveObjectFactory = nullptr;
}

TEST_F(KaraokeStates, APackThatCannotBeReadEndsTheVisitAndTheActionIsNotReadyBeforeSetupIsDone) {
    // No pack on the file system: nothing of the room is set up, the failure ends the wait and the visit
    // leaves through Exit, which fades out and then rests in Finished.
    layouts = new zelk_test::CseProjects(zelk_test::KaraokeLayouts());
    auto* action = dynamic_cast<CActionMini06Karaoke*>(CreateAction(kKaraokeActionId, nullptr));
    ASSERT_NE(action, nullptr);
    EXPECT_FALSE(action->IsReady());  // made in Finished, but the room is not there yet
    action->Update();
    EXPECT_EQ(action->game->current, eKaraokeFinished);  // the pack is still on its way: nothing runs
    for (int i = 0; i < 3; ++i) {
        zelk_test::CseProjects::Pump();
        action->Update();
    }
    EXPECT_EQ(action->game->current, eKaraokeExit);
    EXPECT_EQ(action->game->layoutMain, nullptr);  // Setup never ran
    int frames = 0;
    for (; frames < 400 && action->game->current != eKaraokeFinished; ++frames) action->Update();
    EXPECT_EQ(action->game->current, eKaraokeFinished);
    EXPECT_EQ(MiniGameKaraoke::Instance(), action->game);
    action->DestroyNow();
    EXPECT_EQ(MiniGameKaraoke::Instance(), nullptr);
    delete layouts;
    layouts = nullptr;
    ScreenFadeReset();  // the leaving visit's fade out

    MountData();
    action = dynamic_cast<CActionMini06Karaoke*>(CreateAction(kKaraokeActionId, nullptr));
    ASSERT_NE(action, nullptr);
    EXPECT_FALSE(action->IsReady());  // the pack is still loading
    bool readyInSetup = false;
    bool sawSetup = false;
    for (int i = 0; i < 50 && action->game->current != eKaraokeMainMenu; ++i) {
        zelk_test::MakeSingersReady(action->game);
        action->Update();
        zelk_test::CseProjects::Pump();
        if (action->game->current == eKaraokeSetup) {
            sawSetup = true;
            readyInSetup = readyInSetup || action->IsReady();
        }
    }
    EXPECT_TRUE(sawSetup);
    EXPECT_FALSE(readyInSetup);
    EXPECT_EQ(action->game->current, eKaraokeMainMenu);
    EXPECT_TRUE(action->IsReady());
    EXPECT_EQ(action->IsSelectMenuRequested(), 0) << "the main menu asks only on the select button";
    EXPECT_EQ(action->GetKind(), kPauseBlocked);
    action->game->current = eKaraokeSinging;
    EXPECT_EQ(action->GetKind(), kPauseNoOpinion);
    EXPECT_EQ(action->IsSelectMenuRequested(), 0);
    action->DestroyNow();
}

TEST_F(KaraokeStates, AVisitCutShortClearsTheEffectsItLeftAndAFinishedOneLeavesThemAlone) {
    struct Case {
        int32_t state;
        uint32_t liveAfter;
    } cases[] = {{eKaraokeSinging, 0u}, {eKaraokeMainMenu, 0u}, {eKaraokeFinished, 1u}};
    auto* particles = new CActionPtcMan(kActionIdPtcMan, 20, 2, kActionNoParent);
    zelk_test::add_ptc_bodies(*particles, {7});
    for (const Case& c : cases) {
        ASSERT_NE(particles->Play(7), nullptr);
        ASSERT_EQ(particles->LiveCount(), 1u);
        auto* action = dynamic_cast<CActionMini06Karaoke*>(CreateAction(kKaraokeActionId, nullptr));
        ASSERT_NE(action, nullptr);
        action->game->current = c.state;
        action->DestroyNow();
        EXPECT_EQ(particles->LiveCount(), c.liveAfter) << c.state;
        particles->KillAll();
    }
}

TEST_F(KaraokeStates, PauseHidesExactlyTheVisibleObjectsAndRestoresExactlyThose) {
    MountData();
    MakeGame();
    for (int i = 0; i < 50 && game->current != eKaraokeMainMenu; ++i) Frame();
    ASSERT_EQ(game->current, eKaraokeMainMenu);
    CCSEObjAll& main = *game->layoutMain;
    for (int32_t i = 0; i < main.GetObjCount(); ++i) main.GetObj(i)->SetHidden(i == 3 || i == 5 ? 0 : 1);
    game->layoutWindow->GetObj(1)->SetHidden(0);

    auto* pause = new PauseMenuPresence();
    game->Draw2D();
    for (int32_t i = 0; i < main.GetObjCount(); ++i) EXPECT_TRUE(main.GetObj(i)->IsHidden()) << i;
    EXPECT_TRUE(game->layoutWindow->GetObj(1)->IsHidden());
    EXPECT_EQ(game->hiddenMainCount, 2);
    // Later paused frames change nothing, even after a screen has shown one of its own objects.
    main.GetObj(7)->SetHidden(0);
    game->Draw2D();
    EXPECT_EQ(game->hiddenMainCount, 2);
    main.GetObj(7)->SetHidden(1);

    pause->DestroyNow();
    game->Draw2D();
    for (int32_t i = 0; i < main.GetObjCount(); ++i) EXPECT_EQ(main.GetObj(i)->IsHidden(), !(i == 3 || i == 5)) << i;
    EXPECT_FALSE(game->layoutWindow->GetObj(1)->IsHidden());
    EXPECT_EQ(game->hiddenMainCount, 0);
}

TEST_F(KaraokeStates, PauseTakesThePadFromTheOpenRankingAndSongListAndGivesItBack) {
    MountData();
    MakeGame();
    for (int i = 0; i < 50 && game->current != eKaraokeMainMenu; ++i) Frame();
    ASSERT_EQ(game->current, eKaraokeMainMenu);
    const int32_t slot = game->WindowSlot();
    ASSERT_GE(slot, 0);
    game->ranking = new KaraokeCSERanking(slot, 0);
    game->musicSelect = new KaraokeCSEMusicSelect(slot, 15, 0);
    ASSERT_NE(game->ranking->listener, nullptr);
    ASSERT_NE(game->musicSelect->listener, nullptr);

    auto* pause = new PauseMenuPresence();
    for (int frame = 0; frame < 2; ++frame) {
        game->Draw2D();
        EXPECT_EQ(game->ranking->listener, nullptr) << frame;
        EXPECT_EQ(game->musicSelect->listener, nullptr) << frame;
    }
    pause->DestroyNow();
    game->Draw2D();
    EXPECT_NE(game->ranking->listener, nullptr);
    EXPECT_NE(game->musicSelect->listener, nullptr);
    // Not paused: both keep the pad they have.
    CSIXAXISListener* kept = game->ranking->listener;
    game->Draw2D();
    EXPECT_EQ(game->ranking->listener, kept);
}

// Either ranking board, opened from the main menu as the player opens it, gives up the pad while the pause
// menu is up and takes it back once the pause has gone.
TEST_F(KaraokeStates, PauseTakesThePadFromARankingBoardOpenedFromTheMenu) {
    struct Case {
        int32_t choice, state;
    };
    const Case cases[] = {{eKaraokeChooseRanking, eKaraokeRanking}, {eKaraokeChooseRequestRanking, eKaraokeRequestRanking}};
    MountData();
    for (const Case& c : cases) {
        MakeGame();
        for (int i = 0; i < 100 && (game->current != eKaraokeMainMenu || game->window == nullptr); ++i) Frame();
        ASSERT_NE(game->window, nullptr) << c.choice;
        game->window->choice = c.choice;
        game->window->state = 4;  // the menu's choice confirmed
        ASSERT_GT(RunUntil(c.state), 0) << c.choice;
        KaraokeBoardBase* board = c.state == eKaraokeRanking ? static_cast<KaraokeBoardBase*>(game->ranking)
                                                             : static_cast<KaraokeBoardBase*>(game->requestRanking);
        ASSERT_NE(board, nullptr) << c.choice;
        ASSERT_NE(board->listener, nullptr) << c.choice;

        auto* pause = new PauseMenuPresence();
        for (int frame = 0; frame < 2; ++frame) {
            Frame();
            game->Draw2D();
            EXPECT_EQ(board->listener, nullptr) << c.choice << " frame " << frame;
        }
        pause->DestroyNow();
        Frame();
        game->Draw2D();
        EXPECT_EQ(game->current, c.state) << c.choice;
        EXPECT_NE(board->listener, nullptr) << c.choice;
        mng_karaoke::MiniGameKaraoke::DeleteInstance(&game);
    }
}

class KaraokePrompt : public zelk_test::KaraokeTest {
protected:
    void SetUp() override {
        KaraokeTest::SetUp();
        context = vqd::g_library_context;
        context->input_device_table = pads;
        context->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
        if (withOptionPage) {
            // The pause menu's page, its layout and its calibration picture, so that its rows take input.
            MountData({}, {{"pjs_option", zelk_test::OptionLayoutSpec()}});
            picturePack = zelk_test::write_par({{"2d_cf_calibration.dds", zelk_test::small_dds(7)}});
            pictureMount = vqd::archive_mount("data/2d/picture", picturePack.data(), picturePack.size(), 0,
                                              vqd::kArchiveOnMemory);
            ASSERT_NE(pictureMount, 0u);
        } else {
            MountData();
        }
        action = dynamic_cast<CActionMini06Karaoke*>(CreateAction(kKaraokeActionId, nullptr));
        ASSERT_NE(action, nullptr);
        pauseManager = dynamic_cast<CActionPauseMan*>(CreateAction(kPauseManagerId, nullptr));
        ASSERT_NE(pauseManager, nullptr);
        pauseManager->m_layer = 0;
        menu = dynamic_cast<CActionPauseRootMinigame*>(CreateAction(105, nullptr));
        ASSERT_NE(menu, nullptr);
        // The plates as a completed texture load (the file itself is missing here).
        zelk_test::CseProjects::Pump();
        ASSERT_TRUE(action->plates->loaded);
        action->plates->loaded = true;
        action->plates->result = 1;
        action->plates->texture = 1;
        action->game->current = action->game->requested = eKaraokeSinging;
    }
    void TearDown() override {
        if (action != nullptr && action->plates != nullptr) action->plates->texture = -1;  // not a real texture
        manager->DestroyAll();
        delete g_pInputDeviceManager;
        context->input_device_table = nullptr;
        context->input_device_count = 0;
        if (g_pFileManager != nullptr) g_pFileManager->WaitAll();
        if (pictureMount != 0) vqd::archive_unmount(pictureMount);
        KaraokeTest::TearDown();
    }
    // One 2-D pass with these buttons pressed on pad 0: the action's draw (its latch), then the prompt's node.
    void DrawFrame(uint32_t pressed = 0) {
        pads[0].held = pads[0].pressed = pressed;
        g_pInputDeviceManager->PreUpdate();
        action->Draw();
        action->DrawPrompt();
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
    }
    static uint32_t Confirm() { return 1u << ConfirmButtonIndex; }
    static uint32_t Cancel() { return 1u << CancelButtonIndex; }

    vqd::library_context* context = nullptr;
    vqd::PadState pads[vqd::kPadStateCount] = {};
    CActionMini06Karaoke* action = nullptr;
    CActionPauseMan* pauseManager = nullptr;
    CActionPauseRootMinigame* menu = nullptr;
    bool withOptionPage = false;
    std::string picturePack;
    uint32_t pictureMount = 0;
};

TEST_F(KaraokePrompt, ConfirmingTheFirstPlateGoesToScoringAndTheSecondOrCancelOnlyCloses) {
    struct Case {
        const char* what;
        uint32_t move;  // a menu direction pressed first (0: none)
        uint32_t answer;
        int32_t requested;
    };
    const Case cases[] = {
        {"first plate", 0x40000000u, Confirm(), eKaraokeScoring},
        {"second plate (selected at the start)", 0, Confirm(), eKaraokeSinging},
        {"cancel on the first plate", 0x40000000u, Cancel(), eKaraokeSinging},
    };
    for (const Case& c : cases) {
        action->game->requested = eKaraokeSinging;
        DrawFrame();  // a frame with the prompt closed: the latch lets go
        menu->m_karaokePrompt = 1;
        menu->m_closeRequest = 0;
        DrawFrame();
        EXPECT_EQ(action->promptChoice, 0) << c.what;
        if (c.move != 0) DrawFrame(c.move);
        DrawFrame(c.answer);
        EXPECT_EQ(menu->m_karaokePrompt, 0) << c.what;
        EXPECT_EQ(menu->m_closeRequest, 1) << c.what;
        EXPECT_EQ(action->game->requested, c.requested) << c.what;
    }
    // The two plates are drawn before the frame's input is read: the selected one pulses in grey, the other is
    // dimmed; the second plate is selected when the prompt opens.
    DrawFrame();
    menu->m_karaokePrompt = 1;
    const Brix::display_size_values savedDisplay = Brix::display_size;
    const float savedDisplayAspect = Brix::display_aspect;
    Brix::record_display_size(1280, 720);  // the layout page as it is
    for (int selected : {1, 0}) {
        zelk_test::recording_context recorder;
        DrawFrame(0x40000000u);
        const std::vector<zelk_test::DrawnQuad> quads = zelk_test::immediate_quads(recorder);
        ASSERT_EQ(quads.size(), 2u);
        EXPECT_EQ(quads[1 - selected].colour[0], 0xFF606060u) << selected;
        EXPECT_GE(quads[selected].colour[0] & 0xFF, 191u) << selected;
        // Two 256 x 64 plates centred at (490, 550) and (790, 550), whatever the texture's own size.
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_FLOAT_EQ(quads[i].width(), 256.0f) << i;
            EXPECT_FLOAT_EQ(quads[i].bottom() - quads[i].top(), 64.0f) << i;
            EXPECT_FLOAT_EQ(quads[i].centreX(), i == 0 ? 490.0f : 790.0f) << i;
            EXPECT_FLOAT_EQ(quads[i].centreY(), 550.0f) << i;
        }
    }
    Brix::display_size = savedDisplay;
    Brix::display_aspect = savedDisplayAspect;
    // Outside the song the prompt is not there.
    action->game->current = eKaraokeMainMenu;
    action->game->requested = eKaraokeMainMenu;
    menu->m_karaokePrompt = 1;
    DrawFrame(0x40000000u);
    DrawFrame(Confirm());
    EXPECT_EQ(action->game->requested, eKaraokeMainMenu);
    EXPECT_EQ(menu->m_karaokePrompt, 1);
}

// The song step reads the pad through the game's own listener and keeps only the four face buttons: a tap
// pressed together with a shoulder button still hits its note.
TEST_F(KaraokePrompt, ASongReadsItsFaceButtonsFromThePad) {
    MiniGameKaraoke* singing = action->game;
    zelk_test::KaraokeChartSpec spec;
    zelk_test::KaraokeLineSpec line;
    line.notes = {{0, 0.5f, 0.0f, 1}};  // a Circle tap half a second in
    line.timings = {{24, 0, 1000}};
    line.endMs = 1000;
    spec.lines = {line};
    const std::vector<uint8_t> chart = zelk_test::write_karaoke_chart(spec);
    ParseKaraokeChart(chart.data(), chart.size(), *singing);
    singing->PrepareScoring();
    singing->backingStream = sound.PrepareStream("data/sound/stream/karaoke/song.adx");
    singing->SingingEnter();
    ASSERT_NE(singing->listener, nullptr);
    ASSERT_EQ(singing->lineCount, 1u);
    g_pInputDeviceManager->PreUpdate();  // the listener takes its place on the pad
    g_pInputDeviceManager->PostUpdate();
    sound.Find(singing->backingStream)->seconds = 0.5f;
    pads[0].held = pads[0].pressed = 0x2u | 0x100u;
    g_pInputDeviceManager->PreUpdate();
    singing->SingingUpdate();
    g_pInputDeviceManager->PostUpdate();
    pads[0].held = pads[0].pressed = 0;
    EXPECT_EQ(singing->pressedBits, 0x2u);
    EXPECT_EQ(singing->heldBits, 0x2u);
    EXPECT_EQ(singing->lines[0]->notes[0].grade, 4);
    EXPECT_GT(singing->score, 0.0f);
}

// The select pause opens its menu whenever the game asks: the main menu asks on the select button only, so
// its window stays usable, and no other state asks at all.
TEST_F(KaraokePrompt, TheMainMenuAsksForTheSelectMenuOnlyOnTheSelectButton) {
    auto* select = dynamic_cast<CActionSelectPause*>(CreateAction(102, nullptr));
    ASSERT_NE(select, nullptr);
    const auto frame = [&](uint32_t pressed) {
        pads[0].held = pads[0].pressed = pressed;
        g_pInputDeviceManager->PreUpdate();
        select->Update();
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
    };
    struct Case {
        const char* what;
        int32_t state;
        uint32_t pressed;
        bool opens;
    };
    const Case cases[] = {
        {"main menu, nothing pressed", eKaraokeMainMenu, 0, false},
        {"main menu, confirm", eKaraokeMainMenu, 1u << ConfirmButtonIndex, false},
        {"main menu, select", eKaraokeMainMenu, kKaraokeSelectButton, true},
        {"song list, select", eKaraokeSongSelect, kKaraokeSelectButton, false},
    };
    for (const Case& c : cases) {
        select->CloseMenu();
        action->game->current = action->game->requested = c.state;
        for (int i = 0; i < 30; ++i) frame(0);
        EXPECT_NE(select->m_state, CActionSelectPause::kMenuUp) << c.what;
        frame(c.pressed);
        EXPECT_EQ(select->m_state == CActionSelectPause::kMenuUp, c.opens) << c.what;
    }
}

TEST_F(KaraokePrompt, ThePointerHoversClicksAndLeavesThePlates) {
    InputMouse* saved = g_pInputMouse.load();
    InputMouse mouse;
    g_pInputMouse.store(&mouse);
    struct Case {
        const char* what;
        int32_t x, y;
        int32_t click;  // mouse button clicked, -1 none
        int32_t prompt, requested;
    };
    const Case cases[] = {
        {"left click on the first plate", 490, 550, 0, 0, eKaraokeScoring},
        {"left click on the second plate", 790, 550, 0, 0, eKaraokeSinging},
        {"right click", 490, 550, 1, 0, eKaraokeSinging},
        {"hovering only", 490, 550, -1, 1, eKaraokeSinging},
        {"pointer above the band", 490, 300, 0, 0, eKaraokeSinging},
    };
    for (const Case& c : cases) {
        action->game->requested = eKaraokeSinging;
        DrawFrame();
        menu->m_karaokePrompt = 1;
        menu->m_closeRequest = 0;
        mouse.m_cursorX = c.x;
        mouse.m_cursorY = c.y;
        for (int32_t& click : mouse.m_clicks) click = 0;
        if (c.click >= 0) mouse.m_clicks[c.click] = 1;
        sound.cues.clear();
        DrawFrame();
        EXPECT_EQ(menu->m_karaokePrompt, c.prompt) << c.what;
        EXPECT_EQ(action->game->requested, c.requested) << c.what;
        if (c.x == 490 && c.y == 550) {
            EXPECT_EQ(action->promptChoice, 1) << c.what;
            ASSERT_EQ(sound.cues.size(), 1u) << c.what;  // the selection moved to the first plate
            EXPECT_EQ(sound.cues[0], 65537u) << c.what;
        }
    }
    for (int32_t& click : mouse.m_clicks) click = 0;
    g_pInputMouse.store(saved);
}

// The pause button during a song opens the pause menu with the prompt up: stopping there scores the song as
// far as it was sung. Before the song, or with the plates missing, the menu opens on its own page.
TEST_F(KaraokePrompt, PausingASongOffersToStopAndTheFirstPlateScoresWhatWasSung) {
    CMission mission;
    mission.m_desc.type = 206;
    CMission* const savedMission = CurrentMissionStandIn;
    CurrentMissionStandIn = &mission;
    struct Case {
        const char* what;
        int32_t state;
        bool platesLoaded;
        int32_t prompt;
    };
    const Case cases[] = {
        {"singing", eKaraokeSinging, true, 1},
        {"loading the song", eKaraokeSongLoad, true, 0},
        {"singing, plates missing", eKaraokeSinging, false, 0},
    };
    for (const Case& c : cases) {
        manager->GetById(105)->Kill();
        manager->FlushDestroyQueue();
        action->game->current = action->game->requested = c.state;
        action->plates->texture = c.platesLoaded ? 1 : -1;
        pauseManager->m_layer = -1;
        menu = dynamic_cast<CActionPauseRootMinigame*>(pauseManager->OpenPauseMenu());
        ASSERT_NE(menu, nullptr) << c.what;
        EXPECT_EQ(menu->m_karaokePrompt, c.prompt) << c.what;
        pauseManager->Update();
        ASSERT_EQ(PauseManagerLayer(), 0) << c.what;
    }
    action->plates->texture = 1;
    action->game->current = action->game->requested = eKaraokeSinging;
    action->game->score = 612.5f;
    manager->GetById(105)->Kill();
    manager->FlushDestroyQueue();
    menu = dynamic_cast<CActionPauseRootMinigame*>(pauseManager->OpenPauseMenu());
    ASSERT_NE(menu, nullptr);
    pauseManager->Update();
    DrawFrame();
    EXPECT_EQ(action->promptChoice, 0);  // the second plate (go on singing) first
    DrawFrame(0x40000000u);
    DrawFrame(Confirm());
    EXPECT_EQ(menu->m_closeRequest, 1);
    EXPECT_EQ(action->game->requested, eKaraokeScoring);
    EXPECT_FLOAT_EQ(action->game->score, 612.5f);
    menu->Update();  // the menu closes on the request
    manager->FlushDestroyQueue();
    EXPECT_EQ(manager->GetById(105), nullptr);
    CurrentMissionStandIn = savedMission;
}

// Pad up hands the focus from the prompt to the menu's page; the pointer brought back over the plates hands
// it to the prompt again. While the prompt has it, the page takes no input.
TEST_F(KaraokePrompt, ThePointerOverThePlatesGivesThePromptTheFocusAgain) {
    InputMouse* saved = g_pInputMouse.load();
    InputMouse mouse;
    g_pInputMouse.store(&mouse);
    menu->m_karaokePrompt = 1;
    DrawFrame(0x10000000u);
    ASSERT_EQ(menu->m_karaokePrompt, 0);
    struct Case {
        const char* what;
        int32_t pointerMode;
        int32_t x, y;
        int32_t prompt;
    };
    const Case cases[] = {
        {"pointer over the plates", 1, 640, 600, 1},
        {"pointer above the band", 1, 640, 300, 0},
        {"pointer not in use", 0, 640, 600, 0},
    };
    for (const Case& c : cases) {
        menu->m_karaokePrompt = 0;
        mouse.m_pointerMode.store(c.pointerMode);
        mouse.m_cursorX = c.x;
        mouse.m_cursorY = c.y;
        menu->Update();
        EXPECT_EQ(menu->m_karaokePrompt, c.prompt) << c.what;
    }
    // Under the prompt only the page's rows wait: the page itself runs (its input delay runs down) whoever
    // has the focus.
    menu->m_options->m_inputDelay = 5;
    for (int32_t prompt : {1, 0}) {
        menu->m_karaokePrompt = prompt;
        mouse.m_pointerMode.store(prompt);
        mouse.m_cursorX = 640;
        mouse.m_cursorY = 600;
        menu->Update();
        EXPECT_EQ(menu->m_karaokePrompt, prompt);
    }
    EXPECT_EQ(menu->m_options->m_inputDelay, 3);
    g_pInputMouse.store(saved);
}

// A pointer resting on the plates' band does not undo the pad's hand-back: only a pointer moved into the band
// takes the focus to the prompt again.
TEST_F(KaraokePrompt, APointerRestingOnThePlatesLetsPadUpHandTheFocusBack) {
    InputMouse* saved = g_pInputMouse.load();
    InputMouse mouse;
    g_pInputMouse.store(&mouse);
    mouse.m_pointerMode.store(1);
    mouse.m_cursorX = 640;
    mouse.m_cursorY = 300;
    menu->Update();
    ASSERT_EQ(menu->m_karaokePrompt, 0);
    mouse.m_cursorY = 600;  // into the band, off both plates
    menu->Update();
    ASSERT_EQ(menu->m_karaokePrompt, 1);
    DrawFrame(0x10000000u);
    ASSERT_EQ(menu->m_karaokePrompt, 0);
    for (int32_t frame = 0; frame < 3; ++frame) {
        menu->Update();
        EXPECT_EQ(menu->m_karaokePrompt, 0) << frame;
        EXPECT_EQ(menu->m_options->m_guideHold, 0) << frame;
    }
    mouse.m_cursorY = 300;
    menu->Update();
    mouse.m_cursorY = 600;
    menu->Update();
    EXPECT_EQ(menu->m_karaokePrompt, 1);
    EXPECT_EQ(menu->m_options->m_guideHold, 1);
    g_pInputMouse.store(saved);
}

// The focus goes to the prompt only while something draws it and reads its answer: with the pause manager's
// first layer not up, the game's pad gone, or the song over, the menu's page keeps it (and takes it back).
TEST_F(KaraokePrompt, APromptThatCannotDrawOrReadNeverHoldsTheFocus) {
    struct Case {
        const char* what;
        int32_t layer;
        bool listener;
        int32_t state;
    };
    const Case cases[] = {
        {"the manager's first layer not up", -1, true, eKaraokeSinging},
        {"the game without its pad", 0, false, eKaraokeSinging},
        {"the song over", 0, true, eKaraokeScoring},
        {"all there", 0, true, eKaraokeSinging},
    };
    CSIXAXISListener* const listener = action->game->listener;
    for (const Case& c : cases) {
        const bool there = c.layer == 0 && c.listener && c.state == eKaraokeSinging;
        pauseManager->m_layer = c.layer;
        action->game->listener = c.listener ? listener : nullptr;
        action->game->current = action->game->requested = c.state;
        menu->m_karaokePrompt = 1;
        menu->Update();
        EXPECT_EQ(menu->m_karaokePrompt, there ? 1 : 0) << c.what;
        EXPECT_EQ(menu->m_options->m_guideHold, there ? 1 : 0) << c.what;
        EXPECT_EQ(menu->m_options->m_guideFlag, there ? 1 : 0) << c.what;
    }
    // Opened without its pad, the menu does not offer the prompt at all.
    action->game->listener = nullptr;
    manager->GetById(105)->Kill();
    manager->FlushDestroyQueue();
    CMission mission;
    mission.m_desc.type = 206;
    CMission* const savedMission = CurrentMissionStandIn;
    CurrentMissionStandIn = &mission;
    menu = dynamic_cast<CActionPauseRootMinigame*>(pauseManager->OpenPauseMenu());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->m_karaokePrompt, 0);
    action->game->listener = listener;
    CurrentMissionStandIn = savedMission;
}

// The pause menu with its page shown: the page and the prompt share one focus.
class KaraokePromptPage : public KaraokePrompt {
protected:
    KaraokePromptPage() { withOptionPage = true; }
    void SetUp() override {
        KaraokePrompt::SetUp();
        if (HasFatalFailure()) return;
        savedMission = CurrentMissionStandIn;
        mission.m_desc.type = 206;
        CurrentMissionStandIn = &mission;
        mouse.m_pointerMode.store(0);  // the pad's player: the pointer is not in use
        g_pInputMouse.store(&mouse);
    }
    void TearDown() override {
        g_pInputMouse.store(savedMouse);
        CurrentMissionStandIn = savedMission;
        KaraokePrompt::TearDown();
    }
    // The pause button during the song: the menu opens through its manager, then runs until its page shows.
    void OpenDuringTheSong() {
        manager->GetById(105)->Kill();
        manager->FlushDestroyQueue();
        menu = dynamic_cast<CActionPauseRootMinigame*>(pauseManager->OpenPauseMenu());
        ASSERT_NE(menu, nullptr);
        pauseManager->Update();
        for (int32_t n = 0; n < 4 && !PageTakesInput(); ++n) PageFrame(0);
        ASSERT_TRUE(PageTakesInput());
    }
    bool PageTakesInput() const {
        return (menu->m_options->m_flags & pause_option::kFlagShown) != 0 && menu->m_options->IsPictureReady();
    }
    // One update of the menu with these buttons pressed on pad 0.
    void PageFrame(uint32_t pressed) {
        zelk_test::CseProjects::Pump();
        if (g_pFont != nullptr) g_pFont->UpdatePages();
        pads[0].held = pads[0].pressed = pressed;
        g_pInputDeviceManager->PreUpdate();
        menu->Update();
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
    }
    // The pad's down until the page's cursor stands on its last row with nothing left to scroll.
    void DownToTheLastRow() {
        CPauseOption& page = *menu->m_options;
        for (int32_t n = 0; n < 40; ++n) {
            if (int32_t(page.m_cursor) >= page.VisibleRows() - 1 && page.m_scroll + page.VisibleRows() >= page.TotalRows())
                return;
            PageFrame(pause_option::kButtonDown);
            ASSERT_EQ(menu->m_karaokePrompt, 0) << n;
        }
        FAIL() << "the cursor never reached the last row";
    }
    CMission mission;
    CMission* savedMission = nullptr;
    InputMouse mouse;
    InputMouse* savedMouse = g_pInputMouse.load();
};

// The menu opens with the prompt holding the focus while the page loads, shows and counts its input delay down;
// pad up gives the focus to the page, whose rows then move; down past its last row gives it back to the prompt,
// whose answer closes the menu.
TEST_F(KaraokePromptPage, DownPastThePagesLastRowGivesThePromptTheFocusAgain) {
    OpenDuringTheSong();
    CPauseOption& page = *menu->m_options;
    EXPECT_EQ(menu->m_karaokePrompt, 1);
    EXPECT_EQ(page.m_guideHold, 1);
    EXPECT_LT(page.m_inputDelay, pause_option::kMinigameInputDelay);  // the page ran under the prompt
    const uint32_t cursor = page.m_cursor;
    PageFrame(pause_option::kButtonDown);
    EXPECT_EQ(page.m_cursor, cursor);  // its rows wait
    DrawFrame();
    DrawFrame(0x10000000u);  // pad up on the prompt
    ASSERT_EQ(menu->m_karaokePrompt, 0);
    PageFrame(0);
    EXPECT_EQ(page.m_guideHold, 0);
    DownToTheLastRow();
    ASSERT_GT(page.m_cursor, cursor);
    PageFrame(pause_option::kButtonDown);
    EXPECT_EQ(menu->m_karaokePrompt, 1);
    EXPECT_EQ(page.m_guideHold, 1);
    DrawFrame();
    EXPECT_EQ(action->promptChoice, 0);  // the prompt opens on its second plate again
    DrawFrame(0x40000000u);
    DrawFrame(Confirm());
    EXPECT_EQ(menu->m_closeRequest, 1);
    EXPECT_EQ(action->game->requested, eKaraokeScoring);
    PageFrame(0);
    manager->FlushDestroyQueue();
    EXPECT_EQ(manager->GetById(105), nullptr);
}

// With the pointer in use (the keyboard's player) and resting over the page, down past the page's last row
// gives the prompt the focus and it keeps it: only a pointer that leaves the plates' band hands it back.
TEST_F(KaraokePromptPage, APointerRestingOverThePageLetsThePadGiveThePromptTheFocus) {
    OpenDuringTheSong();
    DrawFrame(0x10000000u);  // pad up: the page has the focus
    PageFrame(0);
    ASSERT_EQ(menu->m_karaokePrompt, 0);
    mouse.m_pointerMode.store(1);
    mouse.m_cursorX = 100;
    mouse.m_cursorY = 300;  // over the page, outside the band
    DownToTheLastRow();
    PageFrame(pause_option::kButtonDown);
    ASSERT_EQ(menu->m_karaokePrompt, 1);
    for (int32_t f = 0; f < 5; ++f) {
        DrawFrame();
        PageFrame(0);
        EXPECT_EQ(menu->m_karaokePrompt, 1) << "frame " << f << ": the resting pointer took the focus back";
    }
    // The pointer entering the band and leaving it again hands the focus back.
    mouse.m_cursorY = 600;
    DrawFrame();
    PageFrame(0);
    EXPECT_EQ(menu->m_karaokePrompt, 1);
    mouse.m_cursorY = 300;
    DrawFrame();
    EXPECT_EQ(menu->m_karaokePrompt, 0);
    mouse.m_pointerMode.store(0);
}

// With the pointer not in use a click is still a click: one on the plates' band hands the focus to the prompt,
// one in the page's area leaves it with the page.
TEST_F(KaraokePromptPage, AClickOnThePlatesBandGivesThePromptTheFocus) {
    OpenDuringTheSong();
    struct Case {
        const char* what;
        int32_t x, y;
        int32_t prompt;
    };
    const Case cases[] = {
        {"a click on the plates' band", 100, 600, 1},
        {"a click in the page's area", 100, 300, 0},
    };
    for (const Case& c : cases) {
        DrawFrame(0x10000000u);  // pad up: the page has the focus
        PageFrame(0);
        ASSERT_EQ(menu->m_karaokePrompt, 0) << c.what;
        mouse.m_cursorX = c.x;
        mouse.m_cursorY = c.y;
        mouse.m_clicks[0] = 1;
        mouse.m_changed = 1;
        PageFrame(0);
        mouse.m_clicks[0] = 0;
        mouse.m_changed = 0;
        EXPECT_EQ(menu->m_karaokePrompt, c.prompt) << c.what;
    }
}

}  // namespace

namespace {

TEST_F(KaraokeStates, TheEndOfTheGameLetsTheAlternateFontPagesGo) {
    CFont font;
    g_pFont = &font;
    MakeGame();
    font.LoadAltPages(kFontAltCabaret);
    ASSERT_EQ(font.GetAltKind(), kFontAltCabaret);
    mng_karaoke::MiniGameKaraoke::DeleteInstance(&game);
    EXPECT_EQ(font.GetAltKind(), kFontAltNone);
    g_pFont = nullptr;
}

TEST_F(KaraokeStates, SmallQueriesOfTheGame) {
    MakeGame();
    struct Tier {
        float score;
        int32_t tier;
    };
    for (const Tier& t : {Tier{1000.0f, 0}, Tier{900.0f, 0}, Tier{899.9f, 1}, Tier{750.0f, 2}, Tier{649.0f, 4},
                          Tier{0.0f, 4}}) {
        game->score = t.score;
        EXPECT_EQ(game->ScoreTier(), t.tier) << t.score;
    }
    game->context = 4;
    for (uint32_t song : {1u, 7u}) {
        game->songIndex = song;
        EXPECT_EQ(game->ContextForRecord(0), 15u);
        EXPECT_EQ(game->ContextForRecord(1), 4u);
    }
    game->songIndex = 2;
    EXPECT_EQ(game->ContextForRecord(0), 4u);
    game->SetMenuChoice(1, 5);
    EXPECT_EQ(game->menuChoice, 0);
    game->SetMenuChoice(0, 5);
    EXPECT_EQ(game->menuChoice, 5);
    const std::string longName(100, 'n');
    game->SetDeveloperName(9, longName.c_str());
    EXPECT_EQ(std::string(game->developerNames[9]), std::string(62, 'n'));
    game->SetDeveloperName(10, "x");  // no such slot
    MiniGameKaraoke::SetHide2D(1);
    EXPECT_TRUE(MiniGameKaraoke::IsHide2D());
    MiniGameKaraoke::DeleteInstance(&game);
    MakeGame();
    EXPECT_FALSE(MiniGameKaraoke::IsHide2D());  // a new game clears it
}

}  // namespace
