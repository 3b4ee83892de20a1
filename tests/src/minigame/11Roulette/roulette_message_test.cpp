/*
 * Drives the roulette's system message task frame by frame and checks its typing, its drawing and
 * the commands it sends to the talk window. The fixture puts the task in a task list of its own,
 * beside a real talk window action and a font that remembers its last print. Show hands over a
 * text, each Frame feeds the pad and runs PostUpdate, and Draw is called separately where the
 * output matters. The last test does without the fixture, because it needs to destroy the task
 * while the window still lives.
 */
#include "src/minigame/11Roulette/roulette_message.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "src/action/action_manager.h"
#include "src/action/action_message.h"
#include "src/cse/font.h"
#include "src/minigame/05Billiard/billiard_input.h"
#include "src/minigame/05Billiard/billiard_task.h"
#include "src/minigame/05Billiard/billiard_window.h"
#include "tests/support/cse_projects.h"
#include "tests/support/talk_window_layout.h"

using namespace mng_roulette;

namespace {

std::string Repeat(const std::string& piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
}

const std::string kA = "\xE3\x81\x82";  // one 3-byte character

// The system message task alone in a task list, with the HUD talk window and the game font.
class RouletteMessage : public ::testing::Test {
protected:
    // The manager and font globals are set before the action is created, and the layout is pumped
    // in before the message task exists, so that the task meets a window that is ready.
    void SetUp() override {
        g_pActionManager = &manager;
        g_pFont = &font;
        talk = dynamic_cast<CActionMessage*>(CreateAction(kMessageActionId, nullptr));
        ASSERT_NE(talk, nullptr);
        zelk_test::CseProjects::Pump();
        talk->PostUpdate();
        message = new CRouletteTaskSystemMessage;
        ASSERT_TRUE(tasks.Add(message));
        message->input = &pad;
    }
    // The tasks go first: the destructor of a message task closes an open window, and for that the
    // talk action must still exist. The globals are cleared last.
    void TearDown() override {
        tasks.DeleteAll();
        manager.DestroyAll();
        g_pFont = nullptr;
        g_pActionManager = nullptr;
    }
    // One frame, with the confirm button pressed in it or not.
    void Frame(bool confirm = false) {
        // Two records are made per frame, so that an empty one stands between this confirm and a
        // confirm of the frame before.
        pad.Record(0, 0, 0, 0, 0);
        pad.Record(confirm ? mng_billiard::BilliardDecideMask() : 0u, 0, 0, 0, 0);
        tasks.PostUpdate();
    }
    int32_t Commands(int32_t command) const { return talk->m_commandCounts[command]; }

    CActionManager manager;
    CFont font;
    zelk_test::CseProjects projects{{{"pjs_window_talk", zelk_test::TalkWindowLayout()}}};
    CActionMessage* talk = nullptr;
    CBilliardTaskList tasks;
    CRouletteTaskSystemMessage* message = nullptr;
    // Declared after tasks and therefore destroyed before it; the message task that points here is
    // already gone by then, as TearDown empties the list.
    mng_billiard::CBilliardInput pad;
};

TEST_F(RouletteMessage, ThreeByteCharactersAreTypedWholeOneEverySecondFrameFromTheThirdFrame) {
    const std::string text = Repeat(kA, 10);
    message->Show({text.c_str(), 0});
    std::vector<int32_t> lengths;
    for (int f = 1; f <= 25; ++f) {
        Frame();
        lengths.push_back(message->TypedLength());
        // Never part of a character.
        EXPECT_EQ(message->TypedLength() % 3, 0) << "frame " << f;
        EXPECT_EQ(std::strlen(message->Shown()), size_t(message->TypedLength())) << "frame " << f;
    }
    // Frame 1 starts the typing; characters come on frames 4, 6, ... 22.
    for (int f = 1; f <= 25; ++f) {
        // Frame 4 gives 0 / 2 + 1 = 1 character and frame 5 still 1; frame 22 gives 18 / 2 + 1 =
        // 10. From frame 24 on the formula passes 10, so min holds it at the length of the text.
        const int typedChars = f < 4 ? 0 : std::min(10, (f - 4) / 2 + 1);
        EXPECT_EQ(lengths[f - 1], 3 * typedChars) << "frame " << f;
    }
    EXPECT_EQ(std::string(message->Shown()), text);
    // The step after the last character finds the end; the task is idle on the next.
    EXPECT_TRUE(message->IsIdle());
}

TEST_F(RouletteMessage, OnlyASkippableTextEndsAtOnceOnTheConfirmButtonWithItsCue) {
    struct Case { int32_t skippable; bool completeAtOnce; uint32_t cue; };
    for (const Case& c : {Case{1, true, kRouletteMessageCue}, Case{0, false, 0u}}) {
        const std::string text = Repeat(kA, 10);
        // Both rounds use the same task, so the cue of the first would otherwise still be there in
        // the second.
        message->lastCue = 0;
        message->Show({text.c_str(), c.skippable});
        for (int f = 0; f < 3; ++f) Frame();   // started, then the wait of 2
        Frame(true);                            // the first step, with the button
        // Complete means all 10 characters, 30 bytes; otherwise this step has typed just its one
        // character of 3 bytes.
        EXPECT_EQ(message->TypedLength(), c.completeAtOnce ? 30 : 3) << c.skippable;
        EXPECT_EQ(message->lastCue, c.cue) << c.skippable;
        Frame();
        Frame(true);
        // This is frame 6. The text that cannot be skipped has only its second character by now,
        // and the second confirm does not end it either.
        EXPECT_EQ(message->IsIdle(), c.completeAtOnce) << c.skippable;
    }
}

TEST_F(RouletteMessage, TextsAreCutAt511BytesOnACharacterBoundary) {
    struct Case { const char* what; std::string text; size_t kept; };
    // 511 / 3 leaves room for 170 whole characters, which is 510 bytes; the 171st would need 513.
    // The 511-byte case sits exactly on the limit and loses nothing.
    const Case cases[] = {
        {"600 plain bytes", std::string(600, 'x'), 511},
        {"200 three-byte characters", Repeat(kA, 200), 510},
        {"511 bytes fit", std::string(511, 'y'), 511},
        {"a short text", "abc", 3},
    };
    for (const Case& c : cases) {
        message->Show({c.text.c_str(), 0});
        EXPECT_EQ(std::strlen(message->Source()), c.kept) << c.what;
        EXPECT_EQ(std::string(message->Source()), c.text.substr(0, c.kept)) << c.what;
        message->Complete();
        EXPECT_EQ(message->TypedLength(), int32_t(c.kept)) << c.what;
        EXPECT_STREQ(message->Shown(), message->Source()) << c.what;
    }
    char small[4];
    // Four bytes hold three of text and the terminator. After the a only two are left for a
    // character of three, so the copy ends at length 1.
    EXPECT_EQ(CopyTextBounded(small, sizeof small, (std::string("a") + kA).c_str()), 1u) << "the character that does not fit is left out";
    EXPECT_STREQ(small, "a");
}

TEST_F(RouletteMessage, TheTextIsDrawnAsItStandsAndNotUnderAnOverlayWindow) {
    const char* text = "100%d %s %n%%";
    message->Open();
    message->Show({text, 0});
    // One frame starts the typing before Complete fills in the rest, so the draw below has the
    // whole text.
    Frame();
    message->Complete();
    const int32_t before = font.m_prints;
    tasks.Draw(22);
    ASSERT_EQ(font.m_prints, before + 1);
    EXPECT_STREQ(font.m_lastText, text) << "the text is data, not a format";
    EXPECT_EQ(font.m_size, 40);
    EXPECT_EQ(font.m_align, 9);

    int overlay = 0;
    manager.m_overlayWindow = reinterpret_cast<CActionBase*>(&overlay);  // only its presence is read
    tasks.Draw(22);
    EXPECT_EQ(font.m_prints, before + 1);
    // Cleared before the local int goes out of scope and before TearDown uses the manager again.
    manager.m_overlayWindow = nullptr;
    message->Close();
    tasks.Draw(22);
    EXPECT_EQ(font.m_prints, before + 1) << "a closed window draws no text";
}

// The text stands 12 pixels under the talk window's text origin, white, faded with the window's reveal, at
// priority 20480: hidden while the frame is still opening, whole once it stands.
TEST_F(RouletteMessage, TheTextStandsUnderTheTalkWindowsTextOriginWithItsRevealAndPriority) {
    message->Open();
    message->Show({"abc", 0});
    Frame();
    message->Complete();
    zelk_test::CseProjects::Pump();
    talk->Update();
    talk->PostUpdate();
    struct Case {
        const char* what;
        bool steady;
        int32_t alpha;
    } cases[] = {{"opening", false, 0}, {"standing", true, 255}};
    // Both rounds draw the same open window and text; only the layout's animation changes between
    // them, so a difference in alpha comes from the window.
    for (const Case& c : cases) {
        // The layout's steady animation follows the opening one.
        if (c.steady) talk->layout->GetObj(0)->SetAnim(1, 0);
        float x = 0.0f, y = 0.0f, width = 0.0f, ratio = -1.0f;
        talk->GetTextArea(&x, &y, &width, &ratio);
        // With an origin of 0 the check of the 12 pixels below could not tell a placed text from a
        // default position.
        ASSERT_NE(y, 0.0f) << c.what << ": the layout places the text";
        // Values that the draw is not expected to produce, so that a field it fails to set cannot
        // pass with what the round before left in it.
        font.m_x = font.m_y = -1;
        font.m_alpha = -7;
        font.m_colour = 0;
        font.m_z = 0.0f;
        const int32_t before = font.m_prints;
        tasks.Draw(22);
        ASSERT_EQ(font.m_prints, before + 1) << c.what;
        EXPECT_EQ(font.m_x, int32_t(x)) << c.what;
        EXPECT_EQ(font.m_y, int32_t(y) + 12) << c.what;
        EXPECT_EQ(font.m_alpha, c.alpha) << c.what;
        EXPECT_EQ(font.m_colour, 0xFFFFFFFFu) << c.what;
        EXPECT_FLOAT_EQ(font.m_z, 20480.0f) << c.what;
    }
}

TEST_F(RouletteMessage, OpeningAnOpenWindowOrClosingAClosedOneSendsNothing) {
    message->Close();
    EXPECT_EQ(Commands(eMessageClose), 0);
    message->Open();
    message->Open();
    EXPECT_EQ(Commands(eMessageOpen), 1);
    EXPECT_EQ(talk->IsOpen(), 1);
    message->Close();
    message->Close();
    EXPECT_EQ(Commands(eMessageClose), 1);
    // The first Close, on a window that was not open, did not send the arrow's command either; the
    // single count comes from the Close that took effect.
    EXPECT_EQ(Commands(eMessagePageEndOff), 1);
    EXPECT_EQ(talk->IsOpen(), 0);
}

TEST_F(RouletteMessage, AWaitingTextShowsTheArrowUntilThePlayerConfirms) {
    message->Open();
    message->WaitClose();
    for (int f = 0; f < 5; ++f) Frame();
    EXPECT_FALSE(message->IsIdle());
    // The command goes out again on each waiting frame, hence 5 for 5 frames, while the confirm
    // below sends the one that takes the arrow away.
    EXPECT_EQ(Commands(eMessagePageEndOn), 5);
    Frame(true);
    EXPECT_TRUE(message->IsIdle());
    EXPECT_EQ(message->lastCue, kRouletteMessageCue);
    EXPECT_EQ(Commands(eMessagePageEndOff), 1);
    EXPECT_EQ(talk->IsOpen(), 1) << "the board closes the window itself";
}

TEST(RouletteMessageDestruction, TheDestructorClosesAnOpenWindow) {
    CActionManager manager;
    g_pActionManager = &manager;
    {
        zelk_test::CseProjects projects{{{"pjs_window_talk", zelk_test::TalkWindowLayout()}}};
        auto* talk = dynamic_cast<CActionMessage*>(CreateAction(kMessageActionId, nullptr));
        ASSERT_NE(talk, nullptr);
        {
            // The inner scope ends the task while the talk action and its layout are still there,
            // so the effect of the destructor can be read from the window afterwards.
            CRouletteTaskSystemMessage message;
            message.Open();
        }
        EXPECT_EQ(talk->IsOpen(), 0);
        EXPECT_EQ(talk->m_commandCounts[eMessageClose], 1);
        manager.DestroyAll();
    }
    g_pActionManager = nullptr;
}

}  // namespace
