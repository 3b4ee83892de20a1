/*
 * Checks the text helpers and schedule lookups mostly at the values where their results change.
 * Message texts go through a parameter list whose entries are matched by name, while the timer,
 * grade and schedule functions are compared with tables of expected results. Formatted strings
 * come back in a packed string that the caller releases.
 */
#include "src/cse/msg_params.h"

#include <gtest/gtest.h>

#include <string>

#include "src/cse/cse_services.h"

namespace {

// Copies the text out before releasing the packed string. A null text becomes "(null)", so it
// cannot pass for an empty result.
std::string Format(const char* text, const MsgParamList& list) {
    vqd::packed_string out = FormatMsgParams(text, list);
    std::string s = out.text() != nullptr ? out.text() : "(null)";
    out.release_b();
    return s;
}

TEST(MsgParams, PlaceholdersTakeTheValueOfTheirOwnName) {
    MsgParamList list;
    list.Reserve(3);
    list.Set(0, "value", "12");
    list.Set(1, "value1", "a much longer value than its placeholder");
    list.Set("name", "Kaz");  // the next index
    ASSERT_EQ(list.Count(), 3);
    struct Case {
        const char* text;
        const char* want;
    };
    // A name has to match up to the closing brace, so "value" does not take over "${value1}".
    // Unknown names and unclosed placeholders stay in the text as written.
    const Case cases[] = {
        {"${value}", "12"},
        {"${value1}", "a much longer value than its placeholder"},
        {"${value}${value1}", "12a much longer value than its placeholder"},
        {"to ${name}", "to Kaz"},
        {"${value} of ${value}", "12 of 12"},
        {"${unknown} ${value", "${unknown} ${value"},
        {"$value {value} $", "$value {value} $"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Format(c.text, list), c.want) << c.text;
    // Storing at an index replaces the entry; the later of two equal names counts.
    list.Set(0, "value", "3");
    list.Set(3, "name", "Yuu");
    EXPECT_EQ(Format("${value}/${name}", list), "3/Yuu");
    // The out-parameter form gives the same text.
    vqd::packed_string out;
    FormatMsgParams(&out, "[${value}]", list);
    EXPECT_STREQ(out.text(), "[3]");
    out.release_b();
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(Format("${value}", list), "${value}");
}

TEST(MsgParams, EntriesLeftEmptyByALaterIndexNameNothing) {
    MsgParamList list;
    list.Set(2, "who", "Kei");  // entries 0 and 1 stay without name or value
    ASSERT_EQ(list.Count(), 3);
    // The two empty entries must not match the empty name in "${}", which therefore stays as it
    // is.
    EXPECT_EQ(Format("${} ${who}", list), "${} Kei");
}

TEST(TimerTexts, ClockPartsAndGradesAtTheirEdges) {
    EXPECT_STREQ(FormatFrameTime(0), " 00:00:00 ");
    // At 60 frames a second, 3599 frames are 59 seconds and 59 frames, and 59 * 100 / 60 cuts down
    // to 98. Hundredths of 99 thus appear only when the clock is full, from 360000 frames on.
    EXPECT_STREQ(FormatFrameTime(3599), " 00:59:98 ");
    EXPECT_STREQ(FormatFrameTime(359999), " 99:59:98 ");
    EXPECT_STREQ(FormatFrameTime(360000), " 99:59:99 ");  // longer times show the full clock, not wrapped
    EXPECT_STREQ(FormatFrameTime(0xFFFFFFFFu), " 99:59:99 ");
    EXPECT_EQ(TimerHundredths(59, 0xFFFFFFFFu), 98u);
    // The second argument is the limit: 30 frames below a limit of 31 give 30 * 100 / 60 = 50,
    // while a count equal to the limit gives 99.
    EXPECT_EQ(TimerHundredths(30, 31), 50u);
    EXPECT_EQ(TimerHundredths(31, 31), 99u);
    EXPECT_EQ(TimerHundredths(0xFFFFFFFFu, 0xFFFFFFFFu), 99u);
    EXPECT_EQ(TimerMinutes(7199), 1u);
    EXPECT_EQ(TimerSeconds(7199), 59u);
    EXPECT_EQ(HoursMinutesToSeconds(1, 0), 3600);
    EXPECT_EQ(HoursMinutesToSeconds(0, 30), 1800);
    int32_t counter = 3;
    // The step of 2 takes 3 to 1, then stops at 0 instead of going negative. Reaching zero still
    // returns 0; the return is 1 only when the counter was already at zero on entry.
    EXPECT_EQ(CountDownStep(&counter, 2), 0);
    EXPECT_EQ(counter, 1);
    EXPECT_EQ(CountDownStep(&counter, 2), 0);
    EXPECT_EQ(counter, 0);
    EXPECT_EQ(CountDownStep(&counter, 2), 1);

    struct Grade {
        int32_t value, grade;
    };
    // The last two rows show that the value is read as a signed 16-bit number: 0x8000 is negative
    // and gets grade 0, and 0x10000 + 500 counts as 500, grade 1.
    const Grade grades[] = {{-1, 0},    {0, 0},     {399, 0},   {400, 1},    {999, 1},   {1000, 2}, {1800, 3},
                            {3000, 4},  {4400, 5},  {6000, 6},  {7800, 7},   {9999, 7},  {10000, 8}, {10999, 8},
                            {11000, 9}, {32767, 9}, {0x8000, 0}, {0x10000 + 500, 1}};
    for (const Grade& g : grades) EXPECT_EQ(GetMoodGrade(g.value), g.grade) << g.value;
}

TEST(TrainingSchedule, WeekStagesAndMatchKindsAtTheirRangeEdges) {
    struct Stage {
        int32_t turns, stage;
    };
    // From turn 50 on, the stages repeat 30 to 49 every 20 turns: 69 gives 30 + 19 = 49 and 70
    // starts again at 30.
    const Stage stages[] = {{0, 0}, {49, 49}, {50, 30}, {69, 49}, {70, 30}, {89, 49}, {90, 30}};
    for (const Stage& s : stages) EXPECT_EQ(GetWeekStage(s.turns), s.stage) << s.turns;

    EXPECT_EQ(GetMatchKindA(0), 13);
    EXPECT_EQ(GetMatchKindA(11), 17);
    EXPECT_EQ(GetMatchKindA(31), 17);
    EXPECT_EQ(GetMatchKindA(49), 17);
    EXPECT_EQ(GetMatchKindA(50), GetMatchKindA(30));

    struct B {
        int32_t turn, losses, kind;
    };
    // Losses can change the kind within one turn: turn 9 gives 20 without a loss and 18 with one.
    const B bs[] = {{0, 3, 19},  {5, 0, 19},  {6, 0, 18},  {9, 0, 20},  {9, 1, 18},  {11, 0, 20}, {12, 2, 22},
                    {13, 0, 22}, {16, 0, 18}, {21, 0, 20}, {22, 1, 21}, {23, 0, 21}, {45, 1, 22}, {46, 0, 20},
                    {47, 0, 21}, {65, 0, 20}};  // 65 folds to 45
    for (const B& b : bs) EXPECT_EQ(GetMatchKindB(b.turn, b.losses), b.kind) << b.turn << " " << b.losses;

    struct C {
        int32_t turn, a, b, c, kind;
    };
    // Rows sharing a turn show the effect of the three values: turn 10 gives 24 with a at 50, but
    // 27 with all three at zero.
    const C cs[] = {
        {0, 90, 90, 90, 23}, {2, 50, 50, 50, 24}, {2, 0, 50, 50, 25}, {4, 0, 0, 49, 23}, {5, 50, 50, 50, 26},
        {8, 50, 50, 0, 24},  {8, 0, 0, 0, 22},    {9, 50, 50, 0, 25}, {10, 50, 0, 0, 24}, {10, 0, 0, 0, 27},
        {19, 0, 0, 0, 22},   {23, 0, 0, 0, 22},   {24, 0, 0, 0, 27},  {36, 0, 0, 0, 27}, {37, 0, 0, 50, 26},
        {45, 0, 0, 0, 22},   {46, 50, 0, 0, 24},  {48, 50, 50, 50, 27}, {49, 0, 0, 0, 27},
    };
    for (const C& c : cs) EXPECT_EQ(GetMatchKindC(c.turn, c.a, c.b, c.c), c.kind) << c.turn;
}

}  // namespace
