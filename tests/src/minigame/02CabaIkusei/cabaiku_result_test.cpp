/*
 * Plays the result board of a night frame by frame with a made-up pad, and checks when a confirm
 * counts, on which frame a line appears and what text it carries. The fixture points the global
 * managers and the library context at its own objects, and Frame feeds a pad state through the
 * input device manager around one Update. The text tests skip the frames and call the formatting
 * functions of CCabaikuResultCse directly, after writing the hostess and the funds they read.
 */
#include "src/minigame/02CabaIkusei/cabaiku_result.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/base/library_context.h"
#include "engine/input/pad_state.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/input_device_manager.h"
#include "src/minigame/02CabaIkusei/cabaiku_game_data.h"
#include "src/minigame/02CabaIkusei/cabaiku_names.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_slot.h"
#include "src/util/number_text.h"

namespace {

class CabaikuResultBoard : public ::testing::Test {
protected:
    void SetUp() override {
        g_pActionManager = &actions;
        g_pSaveData = &save;
        context = vqd::g_library_context;
        context->input_device_table = pads;
        context->input_device_count = vqd::kPadStateCount;
        // The pointer is not kept: the manager registers itself as g_pInputDeviceManager, through
        // which Frame uses it and TearDown deletes it.
        new CActInputDeviceManager();
    }
    void TearDown() override {
        delete g_pInputDeviceManager;
        // The context is global and outlives the fixture, so it must let go of the pads before
        // they are destroyed.
        context->input_device_table = nullptr;
        context->input_device_count = 0;
        g_pSaveData = nullptr;
        g_pActionManager = nullptr;
    }
    bool Frame(CCabaikuResult& result, bool confirm) {
        // `pressed` is set on each confirming frame, so a run of such frames is a series of new
        // presses and not one long hold.
        pads[0].held = pads[0].pressed = confirm ? 1u << ConfirmButtonIndex : 0u;
        g_pInputDeviceManager->PreUpdate();
        const bool answer = result.Update();
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
        return answer;
    }
    // Uses the number formatter itself for the expected text, so the cases check the amounts and
    // not how digits are grouped.
    static std::string Amount(int32_t v) {
        char text[256];
        FormatLargeNumber(text, sizeof text, v, 0, false);
        return text;
    }
    CActionManager actions;
    CSaveData save;
    vqd::library_context* context = nullptr;
    vqd::PadState pads[vqd::kPadStateCount] = {};
};

TEST_F(CabaikuResultBoard, ConfirmIsIgnoredUntilInputOpensAndThenShowsEveryLineWithOneCue) {
    const CabaikuNightResult night{500, 3, 20};
    CCabaikuResult result(nullptr, nullptr, &night);
    int32_t frame = 0;
    bool skipped = false;
    while (frame < 400 && !skipped) {
        ++frame;
        const uint32_t before = result.m_board->m_shownLines;
        // True only on a frame that found lines missing and left with all shown. Left to itself
        // the board shows its last line on frame 420, so within 400 frames only a confirm can
        // bring this about.
        skipped = Frame(result, true) && (result.m_flags & kCabResultAllShown) != 0 && before != 0x7Fu;
    }
    EXPECT_EQ(frame, 240) << "60 + 60 + 120 frames";
    // Seven lines, one bit each: bits 0 to 6 make 0x7F.
    EXPECT_EQ(result.m_board->m_shownLines, 0x7Fu);
    // Lines 0 and 1 came with the reveal, the other five at once with a single cue.
    EXPECT_EQ(result.m_board->m_lineCues, 3);
    EXPECT_EQ(result.m_flags & kCabResultInputOpen, 0u);
    // The next confirm after input reopens closes the board.
    for (int32_t f = 0; f < 60 && (result.m_flags & kCabResultClosing) == 0; ++f) Frame(result, true);
    EXPECT_NE(result.m_flags & kCabResultClosing, 0u);
    // No more presses from here: once closing has begun the board has to reach its end by itself.
    for (int32_t f = 0; f < 120 && (result.m_flags & kCabResultClosed) == 0; ++f) Frame(result, false);
    EXPECT_NE(result.m_flags & kCabResultClosed, 0u);
}

TEST_F(CabaikuResultBoard, LinesAreRevealedOnTheirFrames) {
    const CabaikuNightResult night{};
    CCabaikuResult result(nullptr, nullptr, &night);
    std::vector<int32_t> at;
    uint32_t shown = 0;
    for (int32_t frame = 1; frame <= 500; ++frame) {
        Frame(result, false);
        const uint32_t now = result.m_board->m_shownLines;
        // Notes the frame on which a line's bit first appears. Counted from frame 120, when the
        // board shows, the expected frames are 30, 120, 135, 150, 180, 240 and 300 frames into the
        // reveal.
        for (int32_t line = 0; line < kCabaikuResultLines; ++line)
            if ((now & ~shown & (1u << line)) != 0) at.push_back(frame);
        shown = now;
    }
    // The board shows on frame 120 with reveal 0.
    EXPECT_EQ(at, (std::vector<int32_t>{150, 240, 255, 270, 300, 360, 420}));
}

TEST_F(CabaikuResultBoard, TheValuesFollowTheNightAndTheFundsStopAtTheirCap) {
    uint8_t* hostess = cabaiku_data::Hostess();
    ASSERT_NE(hostess, nullptr);
    const CabaikuNightResult night{1234, 7, 3};
    CCabaikuResultCse board(nullptr, &night);
    struct Case {
        int16_t sales;
        int32_t funds;
        int32_t line;
        std::string text;
    };
    const Case cases[] = {
        {10, 0, 0, Amount(1234000)},  {10, 0, 1, Amount(7000)},     {10, 0, 2, "7回"},
        {10, 0, 3, Amount(3000)},     {10, 0, 4, Amount(10000)},    {1, 0, 5, Amount(0)},
        {9, 0, 5, Amount(4000)},      {20, 99995000, 6, Amount(kCabaikuFundsMax)},
        {20, 1000, 6, Amount(11000)},
    };
    for (const Case& c : cases) {
        cabaiku_data::Put16(hostess, cabaiku_data::kSalesAt, c.sales);
        // The counter can only be added to here, so the difference brings it to c.funds whatever
        // the case before left in it.
        save.AddCounter(0, 5, c.funds - save.GetCounter(0, 5));
        char text[256];
        board.FormatValue(c.line, text, sizeof text);
        EXPECT_EQ(std::string(text), c.text) << c.line << " " << c.sales;
    }
}

TEST_F(CabaikuResultBoard, ALongNameIsCutToTheLabelBuffer) {
    const std::string name(700, 'n');
    char label[512];
    // The fill holds no zero byte, so the terminator found at 511 must have been written by the
    // function: 511 characters of the 700 and the zero fill the 512 bytes.
    std::memset(label, 'x', sizeof label);
    CCabaikuResultCse::FormatSalesLabel(name.c_str(), label, sizeof label);
    EXPECT_EQ(std::strlen(label), 511u);
    CCabaikuResultCse::FormatSalesLabel("Aiko", label, sizeof label);
    EXPECT_EQ(std::string(label), "Aiko嬢売り上げ");
}

// The sales line names the hostess as the game knows her: her own name, or her built-in one while she has none.
TEST_F(CabaikuResultBoard, TheSalesLineNamesTheHostessEvenWithoutAName) {
    const std::string suffix = "嬢売り上げ";
    struct Case {
        int32_t hostess;
        const char* typed;
        std::string label;
    };
    const Case cases[] = {
        {0, "", std::string(CabaikuGirlDefaultName(0)) + suffix},
        {2, "", std::string(CabaikuGirlDefaultName(2)) + suffix},
        {1, "Tester", "Tester" + suffix},
    };
    for (const Case& c : cases) {
        uint8_t* state = cabaiku_data::State();
        ASSERT_NE(state, nullptr);
        // The index goes in before Hostess() is asked for again, so that the name lands with the
        // hostess this case is about.
        cabaiku_data::Put32(state, cabaiku_data::kHostessIndexAt, uint32_t(c.hostess));
        uint8_t* hostess = cabaiku_data::Hostess();
        // Clears the old name first, because the copy below brings no terminator and relies on the
        // zeros behind it. For an empty name nothing is copied and the zeros are the whole test.
        std::memset(hostess + cabaiku_data::kNameAt, 0, 32);
        std::memcpy(hostess + cabaiku_data::kNameAt, c.typed, std::strlen(c.typed));
        char label[512];
        CCabaikuResultCse::FormatCurrentSalesLabel(label, sizeof label);
        EXPECT_EQ(std::string(label), c.label) << c.hostess;
    }
}

}  // namespace
