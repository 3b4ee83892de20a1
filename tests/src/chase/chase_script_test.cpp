/*
 * Builds small chase scripts token by token, loads them as script sections, and checks both the
 * postfix order they compile to and the answer they evaluate to. Compiling happens when a section
 * is placed; evaluating runs the compiled tokens over a stack of values whose bottom entry gives
 * the answer, 0 or 1. Scripts read the game difficulty and the scenario flags, which are global,
 * so the fixture clears or restores them around each test. Several cases pin down unusual results,
 * such as operators that drop out and comparisons that are false both ways.
 */
#include "src/chase/chase_script.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "src/enemy/enemy_difficulty.h"
#include "src/mission/scenario_state.h"
#include "tests/support/chase_section_writer.h"

namespace {

using zelk_test::ChaseSectionWriter;

// A script section over an image the test holds, prepared and placed as the loader and the project do.
class ScriptSection {
public:
    // The section works directly on the bytes of image, so those are prepared first, then
    // attached, then placed. The check is an EXPECT because a fatal gtest assertion returns from
    // its function and cannot be used in a constructor.
    explicit ScriptSection(const ChaseSectionWriter& w, bool big = true) : image(w.Build(big)), section("s_script.bin") {
        EXPECT_TRUE(PrepareChaseSectionImage(image.data(), image.size()));
        section.header = image.data();
        section.Place(nullptr);
    }
    // The vector owns the bytes, so the section lets go of them before either member is destroyed.
    ~ScriptSection() { section.header = nullptr; }
    std::vector<uint32_t> CompiledIds() const {
        std::vector<uint32_t> ids;
        for (uint32_t i = 0; i < section.GetCompiledCount(); ++i) ids.push_back(section.GetCompiled(i)->id);
        return ids;
    }
    std::vector<uint8_t> image;
    CFileChaseProjectScript section;
};

class ChaseScript : public ::testing::Test {
protected:
    // Flags and group names are static and outlive a test, so they are cleared on both sides of
    // it.
    void SetUp() override {
        savedDifficulty = g_gameDifficultyStandIn;
        std::memset(CScenarioState::s_flags, 0, sizeof CScenarioState::s_flags);
        std::memset(CScenarioState::s_groupNames, 0, sizeof CScenarioState::s_groupNames);
    }
    void TearDown() override {
        g_gameDifficultyStandIn = savedDifficulty;
        std::memset(CScenarioState::s_flags, 0, sizeof CScenarioState::s_flags);
        std::memset(CScenarioState::s_groupNames, 0, sizeof CScenarioState::s_groupNames);
    }
    // The name is copied without a length check and has to fit the entry, terminator included.
    static void NameGroup(int i, const char* name, int32_t group, int32_t bit) {
        std::strcpy(CScenarioState::s_groupNames[i].name, name);
        CScenarioState::s_groupNames[i].group = group;
        CScenarioState::s_groupNames[i].bit = bit;
    }
    uint8_t savedDifficulty = 1;
};

TEST_F(ChaseScript, ComparesTheDifficultyName) {
    for (uint32_t op : {kChaseOpEqual, kChaseOpNotEqual}) {
        ChaseSectionWriter w;
        w.Name("difficulty").Operator(op).String("hard");
        ScriptSection s(w);
        for (uint8_t d = 0; d < 4; ++d) {
            g_gameDifficultyStandIn = d;
            // "hard" is difficulty 2. Equal wants 1 only at 2, and not-equal wants 1 at 0, 1 and
            // 3: for difficulty 0 and not-equal, false == false gives 1.
            const int32_t want = (d == 2) == (op == kChaseOpEqual) ? 1 : 0;
            EXPECT_EQ(s.section.Evaluate(), want) << "op " << op << " difficulty " << int(d);
        }
    }
}

// Not-equal is not the negation of equal here: operands of different types answer 0 to both.
TEST_F(ChaseScript, ANumberAgainstAStringIsNeitherEqualNorUnequal) {
    for (uint32_t op : {kChaseOpEqual, kChaseOpNotEqual}) {
        ChaseSectionWriter w;
        w.Number(1).Operator(op).String("1");
        // The temporary section lives until the end of the full expression, so its image is still
        // there while Evaluate runs.
        EXPECT_EQ(ScriptSection(w).section.Evaluate(), 0) << op;
    }
}

TEST_F(ChaseScript, OrdersTokensIntoPostfix) {
    struct Case {
        const char* what;
        void (*write)(ChaseSectionWriter&);
        std::vector<uint32_t> want;  // token ids, numbered from 1000 in write order
    };
    // Parentheses and operators use up ids as well. In the first case the tokens are 1000 to 1004,
    // and the output is the two numbers, 1001 and 1003, then the operator 1002; the parentheses
    // give no output. Operator 21 opens, 22 closes and 18 is right-associative.
    const Case cases[] = {
        {"parentheses", [](ChaseSectionWriter& w) { w.Operator(21).Number(1).Operator(0).Number(2).Operator(22); },
         {1001, 1003, 1002}},
        // The second left-associative operator of one level drops out.
        {"same level", [](ChaseSectionWriter& w) { w.Number(1).Operator(0).Number(2).Operator(1).Number(3); },
         {1000, 1002, 1004, 1001}},
        {"higher precedence stacks", [](ChaseSectionWriter& w) { w.Number(1).Operator(0).Number(2).Operator(8).Number(3); },
         {1000, 1002, 1004, 1003, 1001}},
        // A right-associative operator of the level it meets is stacked, not dropped.
        {"right-associative same level", [](ChaseSectionWriter& w) { w.Number(1).Operator(18).Number(2).Operator(18).Number(3); },
         {1000, 1002, 1004, 1003, 1001}},
        // The closing parenthesis brings back the level met before the opening one.
        {"level after parentheses",
         [](ChaseSectionWriter& w) { w.Number(1).Operator(0).Operator(21).Number(2).Operator(22).Operator(1).Number(3); },
         {1000, 1003, 1006, 1001}},
        {"closing without opening", [](ChaseSectionWriter& w) { w.Number(1).Operator(22).Number(2); }, {1000, 1002}},
    };
    for (const Case& c : cases) {
        ChaseSectionWriter w;
        c.write(w);
        EXPECT_EQ(ScriptSection(w).CompiledIds(), c.want) << c.what;
    }
}

TEST_F(ChaseScript, TheBottomValueDecides) {
    ChaseSectionWriter w;  // a, b, c, op0: b is compared with c, a alone decides
    w.Number(0).Operator(0).Number(5).Operator(1).Number(5);
    EXPECT_EQ(ScriptSection(w).section.Evaluate(), 0);
    // The bottom value 7 answers 1, not 7, so the result is reduced to 0 or 1. The pair above it,
    // 5 and 6, does not change that.
    ChaseSectionWriter one;
    one.Number(7).Operator(0).Number(5).Operator(1).Number(6);
    EXPECT_EQ(ScriptSection(one).section.Evaluate(), 1);
}

TEST_F(ChaseScript, AnEmptyScriptAnswersZeroAndBlocksTheSectionLinkedToIt) {
    // The braces matter: with empty round brackets this line would declare a function instead of
    // an object.
    ScriptSection empty(ChaseSectionWriter{});
    EXPECT_EQ(empty.section.Evaluate(), 0);
    ChaseSectionWriter w;
    w.Number(1);
    ScriptSection gated(w);
    EXPECT_EQ(gated.section.EvaluateLinked(), 1);
    // Without a link the section answers for itself. The linked section has to outlive this one,
    // which holds because empty is declared first.
    gated.section.linked = &empty.section;
    EXPECT_EQ(gated.section.EvaluateLinked(), 0);
}

TEST_F(ChaseScript, FlagTokensAndFlagNamesTestAndSetOnlyKnownGroups) {
    NameGroup(0, "known", 3, 4);
    ChaseSectionWriter w;
    w.FlagToken("known", 1);
    // One section is evaluated before and after the flag changes, which shows that the flag is
    // read at evaluation and not fixed when the script is compiled.
    ScriptSection s(w);
    EXPECT_EQ(s.section.Evaluate(), 0);
    CScenarioState::SetFlag(3, 4, 1);
    EXPECT_EQ(s.section.Evaluate(), 1);

    // An unknown group neither tests nor sets group 0 bit 0.
    CScenarioState::SetFlag(0, 0, 0);
    ChaseSectionWriter unknown;
    // The wanted value is 0 and flag 0 of group 0 is also 0, so a name wrongly resolved to that
    // flag would answer 1.
    unknown.FlagToken("nobody", 0);
    EXPECT_EQ(ScriptSection(unknown).section.Evaluate(), 0);
    ChaseSectionWriter set;
    set.Name("set_sflag").String("nobody");
    EXPECT_EQ(ScriptSection(set).section.Evaluate(), 0);
    EXPECT_EQ(CScenarioState::TestFlag(0, 0, 1), 0);

    ChaseSectionWriter setKnown;
    setKnown.Name("set_sflag").String("known");
    // Cleared first, so that the 1 found afterwards can only come from the script.
    CScenarioState::SetFlag(3, 4, 0);
    EXPECT_EQ(ScriptSection(setKnown).section.Evaluate(), 1);
    EXPECT_EQ(CScenarioState::TestFlag(3, 4, 1), 1);
    // A known flag of group 0 is set, though the value pushed is 0.
    NameGroup(1, "first_group", 0, 5);
    ChaseSectionWriter setGroupZero;
    setGroupZero.Name("set_sflag").String("first_group");
    EXPECT_EQ(ScriptSection(setGroupZero).section.Evaluate(), 0);
    EXPECT_EQ(CScenarioState::TestFlag(0, 5, 1), 1);
    ChaseSectionWriter wrongArgument;  // the argument is consumed and nothing is pushed
    wrongArgument.Name("get_sflag").Number(1);
    EXPECT_EQ(ScriptSection(wrongArgument).section.Evaluate(), 0);
}

TEST_F(ChaseScript, IntersectTestsTheUnrotatedBox) {
    // The zero point counts as inside a box of zero size, so the bounds are inclusive.
    ChaseSectionWriter zero;  // no entity, no area: the zero position in the zero box
    zero.Name("intersect").String("nobody").Number(3);
    EXPECT_EQ(ScriptSection(zero).section.Evaluate(), 1);
    ChaseSectionWriter away;
    // A box of size 1 around x = 10 does not reach the origin, turned or not.
    away.Name("intersect").String("nobody").Area(5, {10, 0, 0, 0}, {1, 1, 1, 0}, 45);
    EXPECT_EQ(ScriptSection(away).section.Evaluate(), 0);
    ChaseSectionWriter past;  // an argument past the end is not read
    past.Name("intersect");
    EXPECT_EQ(ScriptSection(past).section.Evaluate(), 1);
}

TEST_F(ChaseScript, StaysWithinItsSixteenEntries) {
    ChaseSectionWriter w;
    // Eighty tokens are written. Compiling stops at its limit, and the first number, 1, stays at
    // the bottom and decides the answer.
    for (int i = 0; i < 40; ++i) w.Number(i + 1).Operator(18);  // right-associative: every operator stacks
    ScriptSection s(w);
    EXPECT_EQ(s.section.GetCompiledCount(), kChaseScriptRoom);
    EXPECT_EQ(s.section.Evaluate(), 1);
    ChaseSectionWriter operators;  // operators with too few values are refused
    operators.Operator(0).Operator(1).Number(0);
    EXPECT_EQ(ScriptSection(operators).section.Evaluate(), 0);
}

}  // namespace
