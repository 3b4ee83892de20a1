/*
 * Exercises the text path of CMsgPlay: parameter texts go into a step's text, tags are dropped or
 * counted, long lines are wrapped, and the result is cut to what has been revealed. Most tests
 * call these functions on a player with no talk bound; the last one sets up a real step from a
 * message image. Events appear as text positions that shift with inserted text, and as settings or
 * queued actions that change the player or the conversation. Language, record values and device
 * prompts outlive a test, so they are put back after a change.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "src/cse/sprite.h"
#include "src/msg/game_language.h"
#include "src/msg/language_index.h"
#include "src/string_tbl/text_tables.h"
#include "tests/src/msg/msg_fixture.h"

namespace {

using msg_test::MsgWorld;

class MsgText : public MsgWorld {
protected:
    // The language index and the game language are two separate settings, and tests here change
    // one or the other. Both return to 3 before the base fixture is torn down.
    void TearDown() override {
        LanguageIndexStandIn = 3;
        SetGameLanguage(3);
        MsgWorld::TearDown();
    }
    CMsgPlay player;
};

TEST_F(MsgText, APlaceholderTakesItsParameterTextAndMovesTheEventsBehindIt) {
    std::strcpy(conversation->paramTexts[0], "1200");
    SMsgInstr events[2] = {};
    // "%d" takes two characters and "1200" four, so what follows moves by 2: position 5 becomes 7.
    // Position 1 lies inside the placeholder and stays.
    events[0].at = 5;
    events[1].at = 1;  // before the placeholder's end
    char out[256];
    EXPECT_EQ(FormatParamText(&player, out, sizeof out, "%d word", 2, events), 2);
    EXPECT_STREQ(out, "1200 word");
    EXPECT_EQ(events[0].at, 7);
    EXPECT_EQ(events[1].at, 1);
    EXPECT_EQ(FormatParamText(&player, out, sizeof out, "", 0, nullptr), 0);
    EXPECT_STREQ(out, "");
}

TEST_F(MsgText, MorePlaceholdersThanParameterTextsGiveAnEmptyTextAndFormatsAreNotInterpreted) {
    char out[256];
    FormatParamText(&player, out, sizeof out, "%s%s%s%s%s%s%s%s%s", 0, nullptr);
    EXPECT_STREQ(out, "");
    // The inserted text itself looks like placeholders; it must come out verbatim, neither scanned
    // again nor handed to a printf-style call.
    std::strcpy(conversation->paramTexts[0], "%n%x");
    FormatParamText(&player, out, sizeof out, "a %s %x %n b", 0, nullptr);
    EXPECT_STREQ(out, "a %n%x %x %n b") << "only %d and %s are placeholders; nothing else is formatted";
}

TEST_F(MsgText, TheRevealedCountCutsVisibleCharactersAndASignTagCountsOne) {
    player.windowStyle = 1;
    std::strcpy(player.text, "a<Sign:26>b<col>cdef");
    // Only the whole part counts, so 3.7 shows three units: "a", the Sign tag and "b". The cut
    // applies to window style 1; style 2 below shows the full text at the same count.
    player.revealed = 3.7f;
    char out[64];
    CopyVisibleText(&player, out, sizeof out);
    EXPECT_STREQ(out, "a<Sign:26>b");
    EXPECT_STREQ(player.lastChar, "b");
    player.windowStyle = 2;
    CopyVisibleText(&player, out, sizeof out);
    EXPECT_STREQ(out, player.text);
    // a, the Sign tag, b, c, d, e and f make 7; the col tag adds nothing.
    EXPECT_EQ(CountChars("a<Sign:26>b<col>cdef"), 7);
}

TEST_F(MsgText, CharactersFollowTheirEncoding) {
    struct Case {
        const char* text;
        int32_t language;
        int32_t want;
    };
    const Case cases[] = {
        {"\xE3\x81\x82\xE3\x81\x84", 3, 2},        // two UTF-8 characters
        {"\x82\xA0\x82\xA2", 0, 2},                // two Shift-JIS characters (Japanese, not UTF-8)
        {"\xB1\xB2", 0, 2},                        // half-width kana: one byte each
        {"a\r\nb", 3, 3},                          // CR LF is one unit
        {"\xE3\x81", 3, 1},                        // cut short by the end: no read past it
    };
    for (const Case& c : cases) {
        SetGameLanguage(c.language);
        EXPECT_EQ(CountChars(c.text), c.want) << c.text;
    }
    char out[16];
    // The last case left the language at 3. A Sign tag becomes one ideographic space (three bytes
    // in UTF-8), while other tags vanish without a trace.
    StripTags(out, sizeof out, "x<Sign:1>y<b>z");
    EXPECT_STREQ(out, "x\xE3\x80\x80yz");
    RemoveAngleTags(out, sizeof out, "<a>q<b>r");
    EXPECT_STREQ(out, "qr");
    // Capacity includes the terminator, so 4 bytes hold three characters.
    StripTags(out, 4, "abcdefgh");
    EXPECT_STREQ(out, "abc") << "bounded by the capacity";
}

TEST_F(MsgText, OtherLanguagesWrapToTheWindowWidth) {
    LanguageIndexStandIn = 3;
    player.windowStyle = 1;
    std::string longText;
    // 200 characters without a line break of their own, so a CR LF in the result can only come
    // from wrapping.
    for (int i = 0; i < 40; ++i) longText += "word ";
    char out[kMsgTextBytes];
    PrepareStepText(&player, out, sizeof out, longText.c_str(), 0, nullptr);
    EXPECT_NE(std::strstr(out, "\r\n"), nullptr);
    char probe[kMsgTextBytes];
    // Measures each line on its own. A break is skipped as two bytes; the last line has none, so
    // the step lands on the terminator and ends the loop.
    for (const char* line = out; *line != '\0';) {
        const char* end = std::strstr(line, "\r\n");
        const size_t n = end != nullptr ? size_t(end - line) : std::strlen(line);
        std::memcpy(probe, line, n);
        probe[n] = '\0';
        // The width of 1040 is given for a 1920-wide layout and scaled to 1280, about 693.3, with
        // one unit of tolerance.
        EXPECT_LE(font.GetTextWidth(probe), 1040.0f * 1280.0f / 1920.0f + 1.0f) << probe;
        line = end != nullptr ? end + 2 : line + n;
    }
    LanguageIndexStandIn = 0;
    PrepareStepText(&player, out, sizeof out, longText.c_str(), 0, nullptr);
    EXPECT_EQ(std::strstr(out, "\r\n"), nullptr) << "Japanese texts are not wrapped";
}

}  // namespace

namespace {

class MsgSettings : public msg_test::MsgWorld {
protected:
    // Builds a zeroed kind 2 event and runs it at once. The code picks the setting; operands left
    // out stay 0.
    void Apply(uint8_t code, uint8_t a = 0, uint8_t t = 0, uint16_t x = 0, uint32_t z = 0) {
        SMsgInstr e{};
        e.kind = 2;
        e.code = code;
        e.a = a;
        e.t = t;
        e.x = x;
        e.z = z;
        player.RunPresentation(&e);
    }
    CMsgPlay player;
};

TEST_F(MsgSettings, PresentationSettingsChangeTheStepsLook) {
    Apply(0, 9);
    EXPECT_EQ(player.revealPause, 9.0f);
    float half = 0.5f;
    uint32_t bits;
    // The event carries a float as its raw bits in z, so it is copied bytewise rather than
    // converted to an integer.
    std::memcpy(&bits, &half, 4);
    Apply(1, 0, 0, 0, bits);
    EXPECT_EQ(player.speed, 0.5f);
    Apply(3, 255, 0, 0, 0xFF112233u);
    EXPECT_EQ(player.textColour, 0xFF332211u) << "first and third bytes exchanged";
    // Code 4 saves the current colour before taking UI colour 1, and code 5 brings the saved one
    // back.
    Apply(4, 1);
    EXPECT_EQ(player.savedColour, 0xFF332211u);
    EXPECT_EQ(player.textColour, GetUiColor(1));
    Apply(5);
    EXPECT_EQ(player.textColour, 0xFF332211u);
    Apply(12, 2);
    EXPECT_EQ(player.textLayout, 2);
    CScenarioState::SetCounter(7, -3);
    // x names the counter and t the parameter text that receives its value as decimal text.
    Apply(19, 0, 0, 7);
    EXPECT_STREQ(conversation->paramTexts[0], "-3");
    SetRecordValue(2, 1234567);
    Apply(14, 2, 5);
    EXPECT_NE(conversation->paramTexts[5][0], '\0');
    Apply(14, 50, 5);  // record 50 does not exist: the text stays
    Apply(14, 2, 9);   // parameter text 9 does not exist
    SetRecordValue(2, 0);
}

TEST_F(MsgSettings, HeldBackEventsGoToTheConversationActionOnce) {
    SMsgInstr events[2] = {};
    events[0].kind = 3;
    events[0].code = 34;
    events[1].kind = 3;
    events[1].code = 1;
    events[1].z = 90;  // deferred: waits for the reader
    SMsgStep step{};
    step.textLength = 4;  // a step with text for the reader to finish
    player.currentStep = &step;
    player.eventQueue[0] = &events[0];
    // Slot 3 is filled without touching slots 1 and 2, so the run has to go on past the first
    // entry.
    player.eventQueue[3] = &events[1];
    const int32_t before = conversation->m_talkEventCount;
    EXPECT_EQ(player.RunQueuedEvents(), 1);
    EXPECT_EQ(conversation->m_talkEventCount, before + 1);
    EXPECT_EQ(player.pendingEvent, &events[1]);
    // A second run returns 0: the first event is not sent again, and the deferred one is held in
    // pendingEvent instead of being counted.
    EXPECT_EQ(player.RunQueuedEvents(), 0);
    // The step is a local of this test, while the player lives on until the fixture is destroyed.
    player.currentStep = nullptr;
}

}  // namespace

TEST_F(MsgText, ATwoPlayerMinigameShowsItsDevicePromptInPlaceOfTheStepsText) {
    std::string image = zelk_test::write_msg_image(zelk_test::one_talk_image({{"the line", -1, {}}}));
    // The image is converted in place, and this must succeed before the header is read through the
    // cast below.
    ASSERT_TRUE(ConvertMsgImage(image.data(), image.size(), true));
    const char* const savedOne = PlayerOneDeviceSelectText;
    const char* const savedTwo = PlayerTwoDeviceSelectText;
    PlayerOneDeviceSelectText = "player one: press";
    PlayerTwoDeviceSelectText = "player two: press";
    struct Case {
        int32_t a, b;
        const char* shown;
    } cases[] = {{0, 0, "the line"}, {1, 0, "player one: press"}, {0, 1, "player two: press"}};
    for (const Case& c : cases) {
        SetTalkParamA(c.a);
        SetTalkParamB(c.b);
        player.talk = reinterpret_cast<SMsgHeader*>(image.data())->Message(0)->Talk(0);
        player.stepIndex = 0;
        player.windowStyle = 2;
        ASSERT_EQ(player.SetUpStep(), 1);
        EXPECT_STREQ(player.text, c.shown) << c.a << c.b;
    }
    SetTalkParamA(0);
    SetTalkParamB(0);
    // The talk points into the local image, so the player lets go of it before the buffer is
    // freed.
    player.talk = nullptr;
    PlayerOneDeviceSelectText = savedOne;
    PlayerTwoDeviceSelectText = savedTwo;
}
