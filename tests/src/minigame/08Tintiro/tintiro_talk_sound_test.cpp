// The tintiro table's voice: its cue sheets as the sound core loads them, the calls of each character kind, and
// the go-on-or-leave choice as the pad drives it.
#include <gtest/gtest.h>

#include <vector>

#include "engine/base/library_context.h"
#include "engine/input/pad_state.h"
#include "port/button_assignment.h"
#include "src/msg/msg_shop.h"
#include "src/action/action_manager.h"
#include "src/input_device_manager.h"
#include "src/minigame/08Tintiro/tintiro_manager.h"
#include "src/minigame/08Tintiro/tintiro_message.h"
#include "src/minigame/08Tintiro/tintiro_sound.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/voice.h"
#include "src/snd_sys_port/cuesheet_port.h"
#include "src/wanderer/random15.h"
#include "tests/support/sound_core_fixture.h"
#include "src/msg/ccc.h"
#include "tests/support/bare_conversation.h"

namespace {

// In id order, as the sheet table is searched.
constexpr uint32_t kSheets[] = {149, 151, 331, 335, 339, 1246, 1347, 1348, 1367, 1368, 1369, 1370};

class TintiroSound : public zelk_test::SoundCoreTest {
protected:
    void SetUp() override {
        SoundCoreTest::SetUp();
        std::vector<zelk_test::SoundDefSheet> table;
        for (uint32_t id : kSheets) {
            const std::string name = "tintiro_" + std::to_string(id);
            WriteSheet(name, zelk_test::numbered_cues(24, 0, 0));
            table.push_back({id, name});
        }
        InstallTable(table);
    }
    // Frames until the set is ready; false after about ten seconds.
    bool UntilReady(const CTintiroSoundSet& set) {
        return zelk_test::eventually([&] {
            Step();
            return set.IsReady();
        });
    }
    static int32_t RefCount(uint32_t sheet) {
        const snd_sys_port::cuesheet_port* slot = snd_cue::FindValidSlot(sheet);
        return slot != nullptr ? slot->m_refCount : 0;
    }
    static int32_t Voices() { return snd_sys_cue::ActiveVoices().count; }
};

// A call whose sheet has not arrived plays nothing; once the sheets are in, the same call is heard.
TEST_F(TintiroSound, ACallWhoseSheetIsStillLoadingIsSilent) {
    access_->hold_next();
    CTintiroSoundSet set;
    Step();
    ASSERT_TRUE(access_->wait_held());
    const int32_t kinds[3] = {4, 8, 12};
    set.Fill(kinds);
    Frames(3);
    EXPECT_FALSE(set.IsReady());
    set.PlaySeatCall(4, kCallWin);
    set.Play(0x950013);
    EXPECT_EQ(Voices(), 0);
    EXPECT_EQ(set.plays, 0);
    access_->release();
    ASSERT_TRUE(UntilReady(set));
    set.PlaySeatCall(4, kCallWin);
    EXPECT_EQ(Voices(), 1);
    EXPECT_EQ(set.lastCue, 331u << 16 | 0u);
    EXPECT_TRUE(set.IsPlaying());
}

// Sheet 151 stands in the three unfilled opponent slots but is acquired once: leaving before the opponents are
// drawn releases it once, and another holder of the sheet keeps it.
TEST_F(TintiroSound, EverySheetIsReleasedAsOftenAsItWasAcquired) {
    ASSERT_EQ(snd_cue::LoadSheet(151, nullptr, 0, 0), 1);  // the protagonist's own voice holds it too
    ASSERT_TRUE(StepUntilReady(151));
    for (bool filled : {false, true}) {
        {
            CTintiroSoundSet set;
            if (filled) {
                const int32_t kinds[3] = {4, 4, 8};
                set.Fill(kinds);
            }
            ASSERT_TRUE(UntilReady(set));
            EXPECT_EQ(RefCount(151), 2) << filled;
            if (filled) {
                EXPECT_EQ(RefCount(331), 2) << "one acquisition for each opponent of the kind";
            }
        }
        Frames(2);
        EXPECT_EQ(RefCount(151), 1) << filled;
        EXPECT_EQ(RefCount(331), 0) << filled;
        EXPECT_EQ(RefCount(149), 0) << filled;
    }
}

// The call table: the opponents' cues by entry, the protagonists' two sheets, and no call where a kind has none.
// While the player is asked to throw, the dice shaken in his hand are heard, and heard again each time the
// cue has played out; a cue still playing is not started over.
TEST_F(TintiroSound, TheThrowPromptShakesTheDiceAgainOnceTheShakeHasPlayedOut) {
    WriteSheet("tintiro_149", zelk_test::numbered_cues(24, 0, 250));  // the table's effects, a quarter second each
    CTintiroManager table;
    ASSERT_TRUE(UntilReady(table.sound));
    table.state = CTintiroManager::kStatePlayerThrow;
    table.timer = 0.0f;
    table.message.talkRunning = true;  // the throw waits for the player
    std::vector<int32_t> startedAt;
    for (int32_t f = 0; f < 40; ++f) {
        const int32_t before = table.sound.plays;
        table.UpdatePlayerThrow();
        if (table.sound.plays != before) {
            EXPECT_EQ(table.sound.lastCue, 0x950013u);
            startedAt.push_back(f);
        }
        Frames(1);
    }
    ASSERT_GE(startedAt.size(), 2u) << "the shake is started again once it has ended";
    EXPECT_EQ(startedAt[0], 0);
    // Never while it still plays: a quarter second is fifteen frames at the least.
    for (size_t i = 1; i < startedAt.size(); ++i) EXPECT_GE(startedAt[i] - startedAt[i - 1], 15) << i;
    EXPECT_EQ(table.state, CTintiroManager::kStatePlayerThrow);
}

TEST(TintiroCalls, EachKindCallsFromItsSheets) {
    struct Case { int32_t kind, entry; uint32_t want; };
    constexpr Case kCases[] = {
        {4, 0, 331u << 16 | 0}, {4, 2, 331u << 16 | 4}, {12, 15, 339u << 16 | 18}, {12, 16, 339u << 16 | 17},
        {6, 22, 333u << 16 | 2}, {6, 23, 333u << 16 | 3}, {4, 8, 0},
        {0, 0, 151u << 16 | 2}, {0, 1, 151u << 16 | 4}, {0, 2, 1246u << 16 | 0}, {1, 17, 1367u << 16 | 15},
        {2, 18, 1347u << 16 | 5}, {3, 19, 1369u << 16 | 16}, {3, 22, 1348u << 16 | 6}, {1, 23, 1370u << 16 | 7},
        {0, kCallBankPasses, 0}, {2, kCallGoOn, 0},
    };
    for (const Case& c : kCases) EXPECT_EQ(CTintiroSoundSet::CallCue(c.kind, c.entry), c.want) << c.kind << "/" << c.entry;
}

// A result's own call by code, and the reactions: silent for points 2-5, else by the parity of the next draw.
TEST(TintiroCalls, ReactionsFollowTheSharedGenerator) {
    struct Own { int32_t code, entry; };
    for (const Own o : {Own{0, 18}, Own{1, 17}, Own{11, 2}, Own{16, 7}, Own{21, 9}, Own{26, 14}, Own{27, 15},
                        Own{28, 16}, Own{9, 17}})
        EXPECT_EQ(CTintiroSoundSet::ResultEntry(o.code), o.entry) << o.code;
    for (int32_t code : {12, 13, 14, 15}) {
        g_Random15State = 1;
        EXPECT_EQ(CTintiroSoundSet::ReactionEntry(code), -1) << code;
        EXPECT_EQ(g_Random15State, 1u) << "no draw for a middling point";
    }
    struct Reaction { int32_t code, ifEven, ifOdd; };
    for (const Reaction r : {Reaction{0, 23, kCallWin}, Reaction{27, 23, kCallWin}, Reaction{16, 22, kCallLose},
                             Reaction{24, 22, kCallLose}}) {
        for (uint32_t seed = 1; seed < 6; ++seed) {
            g_Random15State = seed;
            const int32_t v = Random15();
            g_Random15State = seed;
            EXPECT_EQ(CTintiroSoundSet::ReactionEntry(r.code), (v & 1) == 0 ? r.ifEven : r.ifOdd) << r.code;
        }
    }
}

class TintiroChoice : public ::testing::Test {
protected:
    void SetUp() override {
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = pads;
        c->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
        g_pActionManager = &manager;
        savedInverse = g_FrameRateRatioInverse;
    }
    void TearDown() override {
        g_FrameRateRatioInverse = savedInverse;
        message.reset();
        manager.DestroyAll();
        g_pActionManager = nullptr;
        delete g_pInputDeviceManager;
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = nullptr;
        c->input_device_count = 0;
    }
    void Frame(uint32_t pressed = 0) {
        pads[0].pressed = pads[0].held = pressed;
        pads[0].device_index = -1;
        g_pInputDeviceManager->PreUpdate();
        message->Update();
        g_pInputDeviceManager->PostUpdate();
        pads[0].pressed = pads[0].held = 0;
    }
    CActionManager manager;
    vqd::PadState pads[vqd::kPadStateCount] = {};
    std::unique_ptr<CTintiroMessage> message;
    float savedInverse = 1.0f;
};

// Without input the cursor goes to "go on" after one second, but nothing is chosen until it is confirmed; the
// answer comes once the blink has run: 30 updates at one frame each, 15 at two.
TEST_F(TintiroChoice, TheCursorWaitsASecondAndTheAnswerWaitsForTheBlink) {
    struct Case { float framesPerUpdate; int32_t cursorAfter, blink; };
    for (const Case c : {Case{1.0f, 60, 30}, Case{2.0f, 30, 15}}) {
        g_FrameRateRatioInverse = c.framesPerUpdate;
        message = std::make_unique<CTintiroMessage>();
        ASSERT_EQ(message->Say(nullptr, 13), 1);
        EXPECT_EQ(message->mode, CTintiroMessage::kModeChoice);
        for (int32_t f = 1; f < c.cursorAfter; ++f) Frame();
        EXPECT_EQ(message->cursor, 0) << c.framesPerUpdate;
        Frame();
        EXPECT_EQ(message->cursor, CTintiroMessage::kLineGoOn) << c.framesPerUpdate;
        for (int32_t f = 0; f < 300; ++f) Frame();
        EXPECT_EQ(message->choice, 0) << "not chosen until confirmed";
        Frame(kPadMenuDown);
        EXPECT_EQ(message->cursor, CTintiroMessage::kLineLeave);
        Frame(1u << ConfirmButtonIndex);
        EXPECT_TRUE(message->confirmed);
        int32_t updates = 0;
        while (message->choice == 0 && updates < 100) {
            Frame();
            ++updates;
        }
        EXPECT_EQ(updates, c.blink) << c.framesPerUpdate;
        EXPECT_EQ(message->choice, CTintiroMessage::kLineLeave);
        EXPECT_TRUE(message->done);
    }
}

// The talk variants of the table's situations.
TEST(TintiroTalk, EachSituationHasItsVariant) {
    const int32_t want[19] = {0, 0, 1, 2, 3, 4, 5, 4, 5, 0, 6, 7, 8, 9, 10, 11, 0, 9, 12};
    for (int32_t kind = 0; kind < 19; ++kind) EXPECT_EQ(CTintiroMessage::TalkVariant(kind), want[kind]) << kind;
}

}  // namespace

#include "engine/input/input_mouse.h"

namespace {

// The pointer over a line of the choice moves the cursor there at once.
TEST_F(TintiroChoice, ThePointerPicksALine) {
    message = std::make_unique<CTintiroMessage>();
    ASSERT_EQ(message->Say(nullptr, 13), 1);
    InputMouse mouse;
    InputMouse* saved = g_pInputMouse.load();
    g_pInputMouse.store(&mouse);
    mouse.m_pointerMode.store(1);
    mouse.m_cursorX = 400;
    mouse.m_cursorY = 483 + 10;
    Frame();
    EXPECT_EQ(message->cursor, CTintiroMessage::kLineLeave);
    mouse.m_cursorY = 483 + 43 + 10;
    Frame();
    EXPECT_EQ(message->cursor, CTintiroMessage::kLineGoOn);
    g_pInputMouse.store(saved);
}

}  // namespace

#include "src/action/action_message.h"

namespace {

// Closing the table's talk closes the talk window and its name plate, and the talk goes back to plain lines.
TEST_F(TintiroChoice, ClosingTheTalkClosesTheTalkWindow) {
    auto* window = dynamic_cast<CActionMessage*>(CreateAction(kMessageActionId, nullptr));
    ASSERT_NE(window, nullptr);
    window->Control(eMessageOpen);
    window->Control(eMessageNamePlateOn);
    const int32_t open = window->openCount, names = window->nameCount;
    message = std::make_unique<CTintiroMessage>();
    message->Say(nullptr, 13);
    message->done = true;
    message->Close();
    EXPECT_EQ(window->openCount, open - 1);
    EXPECT_EQ(window->nameCount, names - 1);
    EXPECT_FALSE(message->done);
    EXPECT_EQ(message->mode, CTintiroMessage::kModeTalk);
}

}  // namespace

namespace {

// The item window answers through the talk service's shop result: its item id becomes the table's item.
TEST_F(TintiroChoice, TheItemWindowHandsTheChosenItemToTheTable) {
    CCCC* talk = zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
    ASSERT_NE(talk, nullptr);
    message = std::make_unique<CTintiroMessage>();
    talk->m_shopItemCount = 1;
    talk->m_shopItems[0] = 23;  // left by an earlier window
    message->OpenItemWindow();
    EXPECT_EQ(message->mode, CTintiroMessage::kModeItems);
    EXPECT_TRUE(message->HasItemChoice());
    ASSERT_NE(talk->shopWindow, nullptr);
    EXPECT_EQ(talk->shopWindow->drawOrder, 0x3000) << "the window draws at the table's item-window order";
    for (int32_t n = 0; n < 10; ++n) Frame();
    EXPECT_EQ(message->chosenItem, 0) << "an earlier window's result is not this one's choice";
    EXPECT_EQ(message->mode, CTintiroMessage::kModeItems);
    talk->m_shopItemCount = 1;
    talk->m_shopItems[0] = 466;
    Frame();
    EXPECT_EQ(message->chosenItem, 466);
    EXPECT_EQ(message->mode, CTintiroMessage::kModeTalk);
    EXPECT_FALSE(message->HasItemChoice());
}

}  // namespace
