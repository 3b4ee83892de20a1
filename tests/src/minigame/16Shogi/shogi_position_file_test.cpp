/*
 * Feeds ParsePositionRecord files built in memory from a ShogiPositionSpec and checks what it
 * accepts, changes or refuses. Parsing works in place: RecordText and RecordInt read the results
 * back from the same buffer that held the file. Localise plays the text lookup and leaves the
 * group it was asked for in g_lastGroup; a null lookup is passed where texts do not matter. A
 * refused file has to keep its bytes exactly as they were.
 */
#include "src/minigame/16Shogi/shogi_position_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/shogi_position_writer.h"

using namespace mng_shogi;
using zelk_test::ShogiPositionSpec;
using zelk_test::WriteShogiPosition;

namespace {

std::string g_lastGroup;
// The name selects the behaviour under test: the take-back text itself, a text too long for its
// field, an empty one, or the name behind "L:", so enemy_name gives "L:enemy_name". That last
// answer lives in one static string which the next such call overwrites, so its pointer must not
// be kept across calls.
const char* Localise(int32_t group, const char* name) {
    g_lastGroup = std::to_string(group);
    if (std::strcmp(name, "takeback") == 0) return kNoTakeBackText;
    if (std::strcmp(name, "long") == 0) {
        static const std::string longText(400, 'x');
        return longText.c_str();
    }
    if (std::strcmp(name, "missing") == 0) return "";
    static std::string out;
    out = std::string("L:") + name;
    return out.c_str();
}

}  // namespace

TEST(ShogiPositionFile, ParsesTextsAndSwapsIntegers) {
    ShogiPositionSpec spec;
    // Slot 2 feeds the handicap field and slot 4 the style field, as the expectations below show.
    spec.texts[2] = "long";
    spec.texts[4] = "missing";
    spec.time = 301;
    spec.firstMover = 2;
    spec.strategy = 9;
    std::vector<uint8_t> file = WriteShogiPosition(spec);
    ASSERT_TRUE(ParsePositionRecord(file.data(), uint32_t(file.size()), Localise));
    EXPECT_EQ(g_lastGroup, "23");
    EXPECT_STREQ(RecordText(file.data(), kRecordNameText), "L:enemy_name");
    EXPECT_STREQ(RecordText(file.data(), kRecordRankText), "L:enemy_rank");
    EXPECT_STREQ(RecordText(file.data(), kRecordTakeBackText), kNoTakeBackText);
    EXPECT_STREQ(RecordText(file.data(), kRecordStyleText), "");
    // A text longer than its field is cut at 259 bytes and stays terminated; the next field is untouched.
    EXPECT_EQ(std::strlen(RecordText(file.data(), kRecordHandicapText)), 259u);
    EXPECT_STREQ(RecordText(file.data(), kRecordTakeBackText), kNoTakeBackText);
    EXPECT_EQ(RecordInt(file.data(), kRecordTime), 301);
    EXPECT_EQ(RecordInt(file.data(), kRecordFirstMover), 2);
    EXPECT_EQ(RecordInt(file.data(), kRecordStrategy), 9);
    EXPECT_EQ(file[kRecordDiagram + 4], 40);  // the gote king in the middle of rank 1
}

TEST(ShogiPositionFile, ClampsCpuValuesToTheirRanges) {
    struct Case { int32_t strategy, depth, resign, style, threshold; int32_t want[5]; };
    // A strategy outside 1..11 falls back to 1 and not to the nearest bound, so 12 gives 1. The
    // other values are clamped: depth 99 to 15, resign 3 and style 7 to 2, threshold 17 to 16. The
    // third row sits on the upper bounds and passes unchanged.
    constexpr Case kCases[] = {
        {0, 0, -1, -5, -1, {1, 1, 0, 0, 0}},
        {12, 99, 3, 7, 17, {1, 15, 2, 2, 16}},
        {11, 15, 2, 2, 16, {11, 15, 2, 2, 16}},
        {-3, -3, 1, 1, 8, {1, 1, 1, 1, 8}},
    };
    for (const Case& c : kCases) {
        ShogiPositionSpec spec;
        spec.strategy = c.strategy, spec.depth = c.depth, spec.resign = c.resign, spec.style = c.style;
        spec.randomThreshold = c.threshold;
        std::vector<uint8_t> file = WriteShogiPosition(spec);
        ASSERT_TRUE(ParsePositionRecord(file.data(), uint32_t(file.size()), nullptr));
        // Same order as Case::want, since both are read with one index.
        const uint32_t offsets[5] = {kRecordStrategy, kRecordDepth, kRecordResign, kRecordStyle, kRecordRandomThreshold};
        for (int i = 0; i < 5; ++i) EXPECT_EQ(RecordInt(file.data(), offsets[i]), c.want[i]) << c.strategy << " field " << i;
    }
}

TEST(ShogiPositionFile, RefusesShortFilesAndUnsoundPositions) {
    struct Case { const char* what; ShogiPositionSpec spec; };
    std::vector<Case> cases;
    { ShogiPositionSpec s; s.size = 1463; cases.push_back({"one byte short", s}); }
    { ShogiPositionSpec s; s.size = 0; cases.push_back({"empty", s}); }
    { ShogiPositionSpec s; s.Put(5, 5, 16); cases.push_back({"bare side code", s}); }
    { ShogiPositionSpec s; s.Put(5, 5, 48); cases.push_back({"wall on the board", s}); }
    { ShogiPositionSpec s; s.Put(5, 5, 200); cases.push_back({"no piece code", s}); }
    { ShogiPositionSpec s; s.Put(5, 5, 24); cases.push_back({"two sente kings", s}); }
    { ShogiPositionSpec s; s.hands[17] = 1; cases.push_back({"a nineteenth pawn", s}); }
    { ShogiPositionSpec s; s.Clear(); s.hands[33] = 19; cases.push_back({"19 pawns in hand", s}); }
    { ShogiPositionSpec s; s.Clear(); s.hands[24] = 1; cases.push_back({"a king in hand", s}); }
    { ShogiPositionSpec s; s.Clear(); s.hands[25] = 1; cases.push_back({"a promoted piece in hand", s}); }
    { ShogiPositionSpec s; s.Put(5, 5, 22); cases.push_back({"a third bishop", s}); }
    for (Case& c : cases) {
        std::vector<uint8_t> file = WriteShogiPosition(c.spec);
        // Parsing writes into the buffer, so a copy is needed to show that a refusal came before
        // the first write.
        const std::vector<uint8_t> before = file;
        EXPECT_FALSE(ParsePositionRecord(file.data(), uint32_t(file.size()), Localise)) << c.what;
        EXPECT_EQ(file, before) << c.what;
    }
    // A bare puzzle board with a full hand of pawns is sound.
    ShogiPositionSpec ok;
    ok.Clear().Put(1, 1, 40);
    // Eighteen pawns is the most a position may hold; 19 in one hand is refused above.
    ok.hands[17] = 18;
    std::vector<uint8_t> file = WriteShogiPosition(ok);
    EXPECT_TRUE(ParsePositionRecord(file.data(), uint32_t(file.size()), nullptr));
}
