/*
 * Runs the lesson screen CCabaikuTraining from opening to closing and checks the menu, the lesson
 * table, the change to the hostess and the talks that follow a choice. The fixture packs a
 * one-lesson table into an archive in memory, mounts it at the data folder, and supplies pads that
 * the input device manager reads. Open runs frames until the menu takes input; after that a test
 * presses buttons through Frame and looks at the screen's fields and the hostess's data. A test
 * that needs another table has to mount it before it makes the screen.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/input/input_device.h"
#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "engine/input/pad_state.h"
#include "engine/system/par_archive.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/entity/entity_registry.h"
#include "src/file/file_manager.h"
#include "src/human.h"
#include "src/human_draw.h"
#include "src/human_draw_object.h"
#include "src/input_device_manager.h"
#include "src/minigame/02CabaIkusei/cabaiku_game.h"
#include "src/minigame/02CabaIkusei/cabaiku_game_data.h"
#include "src/minigame/02CabaIkusei/cabaiku_camera.h"
#include "src/minigame/02CabaIkusei/cabaiku_game_menu.h"
#include "src/action/screen_fade.h"
#include "src/msg/ccc.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_slot.h"
#include "src/wanderer/random15.h"
#include "tests/support/bare_conversation.h"
#include "tests/support/bin_table_writer.h"
#include "tests/support/cse_projects.h"
#include "tests/support/par_writer.h"

namespace {

class CabaikuLessonScreen : public ::testing::Test {
protected:
    void SetUp() override {
        g_pActionManager = &actions;
        g_pSaveData = &save;
        g_Random15State = 0;
        // With 954 clear the menu has four lessons, on which the cursor limits in the tests below
        // rest.
        CScenarioState::SetNamedFlag(954, 0);
        // The sheet's lesson name is Shift-JIS, as the game's sheets keep it; the screen asks in UTF-8.
        std::vector<std::string> row = {"0", "-", zelk_test::bin_sjis("雑学"), "100", "200", "300", "400", "500"};
        // The 13 cells are three keys, five values for the set a and five for the set b. The -7s
        // differ from 100 to 500, so the changed hostess shows which set was used.
        for (int k = 0; k < 5; ++k) row.push_back("-7");
        const std::string table = zelk_test::write_bin_table(zelk_test::bin_text_grid({row}, 13), 1);
        folder = zelk_test::write_par({{"cabaiku_training_param.bin", table}});
        // The archive is mounted from the bytes of `folder`. That is why it is a member: it has to
        // last until TearDown has unmounted the archive.
        mount = vqd::archive_mount("data/minigame/cabaiku", folder.data(), folder.size(), 0, vqd::kArchiveOnMemory);
        context = vqd::g_library_context;
        context->input_device_table = pads;
        context->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
    }
    void TearDown() override {
        delete g_pInputDeviceManager;
        context->input_device_table = nullptr;
        context->input_device_count = 0;
        if (mount != 0) vqd::archive_unmount(mount);
        g_pSaveData = nullptr;
        g_pActionManager = nullptr;
    }
    void Frame(CCabaikuTraining& screen, uint32_t buttons = 0) {
        pads[0].held = buttons;
        // `buttons` is what is held down; only a button that was up on the frame before counts as
        // pressed. Passing the same button twice is therefore one press and a hold, and a frame
        // without it is needed before it can be pressed again.
        pads[0].pressed = buttons & ~previous;
        previous = buttons;
        g_pInputDeviceManager->PreUpdate();
        screen.Update();
        g_pInputDeviceManager->PostUpdate();
    }
    // Runs the screen until its menu takes input.
    void Open(CCabaikuTraining& screen) {
        zelk_test::CseProjects::Pump();
        // The screen is ready when its fade has started and the input pause is over. The limit of
        // 80 frames turns a screen that never gets there into a failed assertion instead of an
        // endless loop.
        for (int32_t f = 0; f < 80 && !(screen.m_inputWait == 0 && (screen.m_flags & kCabTrainFadeStarted) != 0); ++f)
            Frame(screen);
        ASSERT_NE(screen.m_flags & kCabTrainTableRead, 0u);
        ASSERT_EQ(screen.m_inputWait, 0);
    }

    CActionManager actions;
    CSaveData save;
    zelk_test::CseProjects projects{{}};
    std::string folder;
    uint32_t mount = 0;
    vqd::library_context* context = nullptr;
    vqd::PadState pads[vqd::kPadStateCount] = {};
    uint32_t previous = 0;
};

// The screen shows every club hostess that is in the world at full opacity once its table is read; other
// people keep their fade.
TEST_F(CabaikuLessonScreen, TheHostessesInTheWorldAreShownAtFullOpacity) {
    // The pointer is not kept: the registry is reached through g_pEntityManager and goes with the
    // other actions in DestroyAll. It is made before the people, who are entered in it when they
    // get their ids.
    new IActEntityManager(kEntityRegistryActionId, 11, 2, kActionNoParent);
    ASSERT_NE(g_pEntityManager, nullptr);
    {
        Human hostess, other;
        hostess.SetIdFromValue(kCabaikuHostessEntities[1]);
        other.SetIdFromValue(0xEE0001);
        // Both start from the same values, so any difference afterwards is the screen's doing.
        for (Human* h : {&hostess, &other}) {
            h->m_fade = 0.25f;
            h->m_alpha = 0.5f;
        }
        {
            // The inner block ends the screen before the checks, which shows that the hostess
            // keeps the full opacity after it has closed.
            CCabaikuTraining screen(nullptr, nullptr, nullptr);
            Open(screen);
        }
        EXPECT_FLOAT_EQ(hostess.m_fade, 1.0f);
        EXPECT_FLOAT_EQ(hostess.m_alpha, 1.0f);
        EXPECT_FLOAT_EQ(other.m_fade, 0.25f);
        EXPECT_FLOAT_EQ(other.m_alpha, 0.5f);
    }
    actions.DestroyAll();  // the registry goes after the people it lists
}

// Every part of a hostess's draw takes both its fade values at 1.0 with her; the parts of other people keep theirs.
TEST_F(CabaikuLessonScreen, EveryPartOfTheHostessesIsShownAtFullOpacity) {
    new IActEntityManager(kEntityRegistryActionId, 11, 2, kActionNoParent);
    ASSERT_NE(g_pEntityManager, nullptr);
    {
        Human hostess, other;
        hostess.SetIdFromValue(kCabaikuHostessEntities[3]);
        other.SetIdFromValue(0xEE0001);
        for (Human* h : {&hostess, &other}) {
            CHumanDraw* draw = h->GetDraw();
            for (int32_t k = 0; k < 3; ++k) {  // body, head and a cloth part
                auto* part = new human_draw::CDrawObject();
                // Two different values, neither of them 1.0, so that setting one of the pair and
                // forgetting the other would show.
                part->blend[0] = 0.25f;
                part->blend[1] = 0.5f;
                // Appends the part to the draw's list by hand: it points back to the old last
                // part, is linked from that part or, in an empty list, becomes the first, and then
                // becomes the last itself. The back link has to be taken before m_last moves on.
                part->prev = draw->m_last;
                (draw->m_last != nullptr ? draw->m_last->next : draw->m_first) = part;
                draw->m_last = part;
                ++draw->m_objectCount;
            }
        }
        {
            CCabaikuTraining screen(nullptr, nullptr, nullptr);
            Open(screen);
        }
        int32_t parts = 0;
        for (human_draw::CDrawObject* p = hostess.GetDraw()->m_first; p != nullptr; p = p->next, ++parts) {
            EXPECT_FLOAT_EQ(p->blend[0], 1.0f) << parts;
            EXPECT_FLOAT_EQ(p->blend[1], 1.0f) << parts;
        }
        // Without this count the loop above would also pass on an empty list.
        EXPECT_EQ(parts, 3);
        for (human_draw::CDrawObject* p = other.GetDraw()->m_first; p != nullptr; p = p->next) {
            EXPECT_FLOAT_EQ(p->blend[0], 0.25f);
            EXPECT_FLOAT_EQ(p->blend[1], 0.5f);
        }
    }
    actions.DestroyAll();  // the registry goes after the people it lists
}

TEST_F(CabaikuLessonScreen, AChosenLessonChangesTheHostessThroughItsTableEntry) {
    CCameraCabaiku camera;
    // Starts the camera somewhere else, so that its place at preset 24 must come from the
    // constructor of the screen. No frame has run when it is checked.
    camera.SnapToPreset(5);
    CCabaikuTraining screen(&camera, nullptr, nullptr);
    for (int32_t k = 0; k < 3; ++k) EXPECT_NEAR(camera.GetEye()[k], CabaikuCameraPreset[24].eye[k], 1e-4f) << "preset 24";
    EXPECT_EQ(screen.m_menu->m_items, 4) << "four lessons until flag 954";
    Open(screen);
    // Level 0, lesson 1, third value of the set a: cell 5 of the row, which is 300.
    EXPECT_EQ(screen.m_effects[0][1].a[2], 300);
    Frame(screen, 1u << 29);  // to lesson 1
    EXPECT_EQ(screen.m_cursor, 1);
    // A move starts a short input pause; a confirm that came within it would be lost.
    for (int32_t f = 0; f < 5; ++f) Frame(screen);
    uint8_t* hostess = cabaiku_data::Hostess();
    // Motivation and luck at the top push the threshold below 0, so outcome A comes whatever the
    // generator draws. 255 as the last lesson belongs to no lesson, so this one is not a repeat.
    cabaiku_data::Put16(hostess, cabaiku_data::kMotivationAt, 10000);
    cabaiku_data::Put16(hostess, cabaiku_data::kLuckAt, 10000);
    cabaiku_data::State()[cabaiku_data::kLastLessonAt] = 255;
    Frame(screen, 1u << ConfirmButtonIndex);
    EXPECT_NE(screen.m_flags & kCabTrainChosen, 0u);
    EXPECT_EQ(screen.m_talkDelay, 19);
    EXPECT_TRUE(screen.m_menu->m_confirmed);
    EXPECT_EQ(cabaiku_data::State()[cabaiku_data::kLastLessonAt], 1);
    EXPECT_EQ(cabaiku_data::Get16(hostess, cabaiku_data::kLooksAt), 300) << "outcome A: threshold below 0";
    EXPECT_NE(screen.m_flags & kCabTrainThroughEntry, 0u);
    // Without the conversation action no talk starts and the screen stays open.
    for (int32_t f = 0; f < 200; ++f) Frame(screen);
    EXPECT_EQ(screen.m_flags & kCabTrainFinished, 0u);
}

// With the conversation action a choice plays three talks, each after the last has ended, and then closes.
TEST_F(CabaikuLessonScreen, AChoicePlaysThreeTalksAndThenCloses) {
    struct Case {
        const char* what;
        int32_t lesson;
        uint8_t last;  // the lesson taken last time
        int32_t talks[3];
    };
    // The first talk belongs to the lesson and the third to its outcome, 7 for A and 8 for B. The
    // second case takes the lesson that was also taken last time, which gives outcome B in spite
    // of full motivation and luck.
    const Case cases[] = {
        {"trivia, outcome A", 1, 255, {6, 25, 7}},
        {"trivia again, outcome B", 1, 1, {6, 25, 8}},
        {"free time", 3, 255, {12, 24, 13}},  // never through its entry
    };
    CCCC* talk = zelk_test::BareConversation([] { return new CCCC(kCCCCActionId, 10, 11, kActionNoParent); });
    ASSERT_NE(talk, nullptr);
    alignas(16) static unsigned char running[64];  // stands for the running talk; never read
    for (const Case& c : cases) {
        // A fade as it began: how many talks had been asked for by then, the talk timer, its
        // length in frames and the alpha it goes to.
        struct Fade {
            int32_t talk, timer, frames;
            float target;
        };
        std::vector<int32_t> numbers;
        std::vector<Fade> fades;
        // The screen fade is global, so what the case before left of it has to be cleared.
        ScreenFadeSetAlpha(0.0f);
        CCabaikuTraining screen(nullptr, nullptr, nullptr);
        Open(screen);
        for (int32_t k = 0; k < c.lesson; ++k) {
            Frame(screen, 1u << 29);
            for (int32_t f = 0; f < 5; ++f) Frame(screen);
        }
        ASSERT_EQ(screen.m_cursor, c.lesson) << c.what;
        uint8_t* hostess = cabaiku_data::Hostess();
        cabaiku_data::Put16(hostess, cabaiku_data::kMotivationAt, 10000);
        cabaiku_data::Put16(hostess, cabaiku_data::kLuckAt, 10000);
        cabaiku_data::State()[cabaiku_data::kLastLessonAt] = c.last;
        Frame(screen, 1u << ConfirmButtonIndex);
        ASSERT_NE(screen.m_flags & kCabTrainChosen, 0u) << c.what;
        // The conversation serves all three cases and its counter runs on, so requests are counted
        // from here.
        const int32_t requests = talk->m_talkRequests;
        int32_t runFor = 0, endedAt = -1, finishedAt = -1;
        for (int32_t f = 0; f < 1500 && finishedAt < 0; ++f) {
            // A request the conversation can take starts its talk at once: it runs from the request's frame.
            if (screen.m_talkDelay == 1) {
                talk->talkRecord = reinterpret_cast<SMsgTalk*>(running);
                runFor = 200;
            }
            const int32_t fadeBefore = g_ScreenFade.remaining;
            Frame(screen);
            // Compared before the fade is stepped below, since that step changes `remaining` too
            // and would look like a new fade on each frame.
            const bool faded = g_ScreenFade.remaining != fadeBefore;
            const Fade started = {0, screen.m_talkTimer, g_ScreenFade.remaining, g_ScreenFade.target};
            ScreenFadeUpdate();  // the frame loop steps the fade
            // One number is stored for each request, so the two sides differ just on the frame of
            // a new one.
            if (talk->m_talkRequests != requests + int32_t(numbers.size())) {
                numbers.push_back(talk->m_lastTalk.variant);
                EXPECT_EQ(uint32_t(talk->m_lastTalk.speaker), kCabaikuHostessEntities[0]) << c.what;
                EXPECT_EQ(uint32_t(talk->m_lastTalk.partner), kCabaikuTalkPartner) << c.what;
                EXPECT_EQ(talk->m_lastTalk.number, 16) << c.what;
                EXPECT_EQ(screen.m_talkTimer, 149) << c.what << ": 150, counted down on the request's frame";
            }
            // Done after the request check, so a fade on the very frame of a request is counted
            // with the new talk.
            if (faded) fades.push_back({int32_t(numbers.size()), started.timer, started.frames, started.target});
            if (runFor > 0 && --runFor == 0) {
                talk->talkRecord = nullptr;
                // Remembers the frame on which the third talk ended, from which the close delay is
                // measured.
                if (numbers.size() == 3) endedAt = f;
            }
            if ((screen.m_flags & kCabTrainFinished) != 0) finishedAt = f;
        }
        talk->talkRecord = nullptr;
        ASSERT_EQ(numbers.size(), 3u) << c.what;
        for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(numbers[k], c.talks[k]) << c.what << " talk " << k;
        EXPECT_EQ(finishedAt - endedAt, 31) << c.what << ": the close delay of 30 starts on the frame after the talk";
        // Between the second and the third talk the screen fades in at 120 and out at 30 of the talk timer.
        std::vector<std::tuple<int32_t, int32_t, float>> during;
        for (const Fade& fd : fades)
            if (fd.talk == 2) during.push_back({fd.timer, fd.frames, fd.target});
        // The fade to 1.0 takes 30 frames and begins with 30 left on the timer, so the screen is
        // dark when the time is up.
        const std::vector<std::tuple<int32_t, int32_t, float>> want = {{120, 30, 0.0f}, {30, 30, 1.0f}};
        EXPECT_EQ(during, want) << c.what;
    }
    actions.DestroyAll();
}

// The screen reads every lesson of the table, wherever it lies: a row that holds neither a level nor a lesson
// (a separator line of the sheet) ends nothing.
TEST_F(CabaikuLessonScreen, LessonsAfterARowWithoutKeysAreRead) {
    // The old archive has to go first: it uses the bytes of `folder`, which is about to be
    // overwritten, and the same path. The new handle goes into `mount`, so TearDown unmounts the
    // new archive.
    vqd::archive_unmount(mount);
    std::vector<std::string> talk = {"2", "-", "会話", "11", "12", "13", "14", "15", "-1", "-2", "-3", "-4", "-5"};
    // The lesson stands behind a blank row and before a row that has a level but no lesson name.
    // Level 2 and the third lesson make it entry [2][2].
    const std::string table =
        zelk_test::write_bin_table(zelk_test::bin_text_grid({{"", "", ""}, talk, {"0", "", ""}}, 13), 3);
    folder = zelk_test::write_par({{"cabaiku_training_param.bin", table}});
    mount = vqd::archive_mount("data/minigame/cabaiku", folder.data(), folder.size(), 0, vqd::kArchiveOnMemory);
    CCabaikuTraining screen(nullptr, nullptr, nullptr);
    Open(screen);
    const CabaikuLessonEffect& e = screen.m_effects[2][2];
    const int16_t expected[10] = {11, 12, 13, 14, 15, -1, -2, -3, -4, -5};
    for (int32_t k = 0; k < 5; ++k) {
        EXPECT_EQ(e.a[k], expected[k]) << "column " << 3 + k;
        EXPECT_EQ(e.b[k], expected[5 + k]) << "column " << 8 + k;
    }
    EXPECT_EQ(screen.m_effects[0][2].a[0], 0) << "a row without a lesson name matches no lesson";
}

TEST_F(CabaikuLessonScreen, HoldingForwardStopsAtTheLastLessonAndANewPressWraps) {
    CCabaikuTraining screen(nullptr, nullptr, nullptr);
    Open(screen);
    // The press and its repeats lead from 0 to 3, and then the hold must stop there for the rest
    // of the 200 frames.
    for (int32_t f = 0; f < 200; ++f) Frame(screen, 1u << 29);
    EXPECT_EQ(screen.m_cursor, 3);
    // A frame without the button ends the hold. Only then does the next one count as a new press,
    // which may wrap from 3 to 0.
    Frame(screen);
    for (int32_t f = 0; f < 5; ++f) Frame(screen);
    Frame(screen, 1u << 29);
    EXPECT_EQ(screen.m_cursor, 0);
}

TEST_F(CabaikuLessonScreen, CancelClosesWithoutALesson) {
    CCabaikuTraining screen(nullptr, nullptr, nullptr);
    Open(screen);
    Frame(screen, 1u << CancelButtonIndex);
    EXPECT_NE(screen.m_flags & kCabTrainCancelled, 0u);
    // A cancel marks the screen at once but closes it some frames later; 20 are enough.
    for (int32_t f = 0; f < 20 && (screen.m_flags & kCabTrainFinished) == 0; ++f) Frame(screen);
    EXPECT_NE(screen.m_flags & kCabTrainFinished, 0u);
}

TEST_F(CabaikuLessonScreen, ThePointerOverALessonRowTakesTheCursorOnce) {
    InputKeyboard keyboard{0};
    InputMouse mouse;
    InputDeviceStatus status;
    // The three globals are pointed at local devices below and must be put back before the test
    // returns, as these go out of scope with it.
    InputKeyboard* savedKeyboard = g_pInputKeyboard.load();
    InputMouse* savedMouse = g_pInputMouse.load();
    InputDeviceStatus* savedStatus = g_pInputDeviceStatus;
    g_pInputKeyboard.store(&keyboard);
    g_pInputMouse.store(&mouse);
    g_pInputDeviceStatus = &status;
    keyboard.SetActiveDevice(1);
    CCabaikuTraining screen(nullptr, nullptr, nullptr);
    // Keeps the pointer off the list while the screen opens, so the cursor is still at 0 when the
    // cases begin.
    mouse.m_cursorX = 10;  // left of the rows
    mouse.m_cursorY = 10;
    Open(screen);
    // A row is 35 high and the first starts at 86: row 2 begins at 156, so 172 and 176 both lie in
    // it, and the four rows end at 226, above the 277 of the last case. The cases build on each
    // other, as the cursor stays where the one before put it. A wait of 4 is the input pause of a
    // move, 0 means nothing moved.
    struct Case {
        int32_t x, y, cursor, wait;
    } const cases[] = {
        {150, 86 + 35 * 2 + 16, 2, 4},  // row 2 taken
        {150, 86 + 35 * 2 + 20, 2, 0},  // still row 2: nothing moves
        {150, 86 + 35 * 3 + 1, 3, 4},   // the last of four rows
        {40, 86 + 35 * 1 + 16, 3, 0},   // left of the column
        {150, 86 + 35 * 5 + 16, 3, 0},  // below the four rows
    };
    for (const Case& c : cases) {
        for (int32_t f = 0; f < 5; ++f) Frame(screen);  // the input pause of the last move ends
        mouse.m_cursorX = c.x;
        mouse.m_cursorY = c.y;
        status.m_injectedButtons = -1;
        Frame(screen);
        EXPECT_EQ(screen.m_cursor, c.cursor) << c.x << "," << c.y;
        EXPECT_EQ(screen.m_inputWait, c.wait) << c.x << "," << c.y;
    }
    g_pInputKeyboard.store(savedKeyboard);
    g_pInputMouse.store(savedMouse);
    g_pInputDeviceStatus = savedStatus;
}

}  // namespace
