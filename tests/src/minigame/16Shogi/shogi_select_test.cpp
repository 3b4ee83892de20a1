// The parlour's selection screen: the list file, the entries the story flags make available, the lines, the
// choice window, the opponent card's confirmation and the flag the choice sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "src/action/action_message.h"
#include "src/cse/font.h"
#include "src/minigame/16Shogi/action_shogi_enemy_select.h"
#include "src/minigame/16Shogi/shogi_cues.h"
#include "src/minigame/16Shogi/shogi_list_file.h"
#include "src/msg/caption_lookup.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_choice.h"
#include "tests/src/minigame/16Shogi/shogi_bound_texts.h"
#include "tests/src/minigame/16Shogi/shogi_flow_fixture.h"
#include "tests/support/shogi_list_writer.h"

using namespace mng_shogi;
using zelk_test::ShogiListEntry;
using zelk_test::WriteNumberedShogiList;
using zelk_test::WriteShogiList;

namespace {

// "坂田" in Shift-JIS, the key of its caption.
constexpr const char* kSjisName = "\x8d\xe2\x93\x63";
constexpr const char* kUtf8Name = "\xe5\x9d\x82\xe7\x94\xb0";

class ShogiSelect : public shogi_test::ShogiFlow {
protected:
    void SetUp() override {
        shogi_test::ShogiFlow::SetUp();
        texts.reset();
        texts = std::make_unique<zelk_test::ScopedDbTextTables>(
            zelk_test::DbTextCells{}, std::vector<zelk_test::DbCaption>{{23, kSjisName, kUtf8Name}});
        saved = g_pFont;
        g_pFont = &font;
        ccc = dynamic_cast<CCCC*>(CreateAction(kCCCCActionId, nullptr));
        ASSERT_NE(ccc, nullptr);
        ccc->state = kCCCCStateReady;
        ShogiCues().Clear();
    }
    void TearDown() override {
        g_pFont = saved;
        shogi_test::ShogiFlow::TearDown();
    }
    void Mount(const std::vector<uint8_t>& list, const char* name = "taikyoku.bin") { MountFiles({{name, list}}); }
    // Creates the screen and runs it until its list is open (or it has gone).
    CActionShogiEnemySelect* Open() {
        select = dynamic_cast<CActionShogiEnemySelect*>(CreateAction(kShogiEnemySelectActionId, nullptr));
        EXPECT_NE(select, nullptr);
        RunSelect([&] { return Gone() || select->updateStep == nullptr; });
        return select;
    }
    template <class Pred>
    bool RunSelect(Pred done, int limit = 200) {
        for (int i = 0; i < limit && !done(); ++i) Step();
        return done();
    }
    void Step(uint32_t pressed = 0) {
        Frame(pressed);
        // The screen's post-update, as the action manager would run it.
        if (!Gone()) {
            pads[0].held = pads[0].pressed = pressed;
            g_pInputDeviceManager->PreUpdate();
            select->PostUpdate();
            g_pInputDeviceManager->PostUpdate();
            pads[0].held = pads[0].pressed = 0;
            g_pInputDeviceManager->PreUpdate();
        }
    }
    bool Gone() const { return GetActionById(kShogiEnemySelectActionId) == nullptr; }
    bool Flag(int32_t n) const { return CScenarioState::TestNamedFlag(n, 1) != 0; }
    int32_t ChoiceCursor() const { return ccc->m_choice != nullptr ? ccc->m_choice->m_cursor : -2; }
    // Confirms "yes" on the opponent card once its guard has passed, then waits out the blink.
    void ConfirmYes() {
        for (int i = 0; i < 21; ++i) Step();
        Step(1u << ConfirmButtonIndex);
        ASSERT_EQ(select->updateStep, &CActionShogiEnemySelect::StepWaitBlink);
        RunSelect([&] { return Gone(); }, 40);
    }

    CFont font;
    CFont* saved = nullptr;
    CCCC* ccc = nullptr;
    CActionShogiEnemySelect* select = nullptr;
};

}  // namespace

// The tables of available entries: the first set flag decides the count and the first opening's line.
TEST_F(ShogiSelect, TheStoryFlagsDecideHowManyEntriesAreListed) {
    struct Case { std::vector<int32_t> flags; uint32_t count; int32_t line; };
    const Case opponents[] = {{{}, 6, 5},       {{339}, 31, 0},      {{338, 320}, 31, 1}, {{336}, 30, 2},
                              {{328}, 22, 2},   {{325}, 21, 3},      {{322}, 18, 4},      {{309}, 6, 4}};
    for (const Case& c : opponents) {
        for (int32_t n : shogi_test::ShogiFlags()) CScenarioState::SetNamedFlag(n, 0);
        for (int32_t f : c.flags) CScenarioState::SetNamedFlag(f, 1);
        const ShogiAvailable a = AvailableOpponents();
        EXPECT_EQ(a.count, c.count) << c.count;
        EXPECT_EQ(a.initialLine, c.line) << c.count;
        EXPECT_EQ(a.firstFlag, 340);
    }
    const Case puzzles[] = {{{}, 1, 0}, {{380}, 11, 0}, {{375}, 6, 0}, {{371}, 2, 0}};
    for (const Case& c : puzzles) {
        for (int32_t n : shogi_test::ShogiFlags()) CScenarioState::SetNamedFlag(n, 0);
        for (int32_t f : c.flags) CScenarioState::SetNamedFlag(f, 1);
        EXPECT_EQ(AvailablePuzzles().count, c.count);
        EXPECT_EQ(AvailablePuzzles().firstFlag, 382);
    }
}

TEST_F(ShogiSelect, WithNoFlagSixOpponentsAreListedNewestFirstWithTheCursorOnRecordZero) {
    CScenarioState::SetNamedFlag(393, 1);
    Mount(WriteNumberedShogiList(31));
    Open();
    ASSERT_FALSE(Gone());
    EXPECT_EQ(select->count, 6u);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(std::string(select->lines[k]).substr(0, 5), "name" + std::to_string(5 - k)) << k;
    ASSERT_NE(ccc->m_choice, nullptr);
    EXPECT_EQ(ccc->m_choice->m_request.count, 6);
    EXPECT_STREQ(ccc->m_choice->m_request.options[0].description, "\n\xe8\xaa\xb0\xe3\x81\xa8\xe5\xaf\xbe\xe5\xb1\x80\xe3\x81\x97\xe3\x81\xbe\xe3\x81\x99\xe3\x81\x8b\xef\xbc\x9f");
    EXPECT_EQ(ChoiceCursor(), 5);
}

TEST_F(ShogiSelect, Flag339ListsAllThirtyOneWithTheCursorOnTheNewest) {
    CScenarioState::SetNamedFlag(393, 1);
    CScenarioState::SetNamedFlag(339, 1);
    Mount(WriteNumberedShogiList(31));
    Open();
    EXPECT_EQ(select->count, 31u);
    EXPECT_EQ(std::string(select->lines[0]).substr(0, 6), "name30");
    EXPECT_EQ(ChoiceCursor(), 0);
}

// Choosing line 0 of six picks record 5; the card's yes sets flag 345 and ends the screen.
TEST_F(ShogiSelect, ChoosingTheFirstLineAndConfirmingSetsItsFlag) {
    CScenarioState::SetNamedFlag(393, 1);
    Mount(WriteNumberedShogiList(31));
    Open();
    select->OnChoice(0);
    EXPECT_EQ(select->selected, 5u);
    EXPECT_EQ(ccc->m_choice, nullptr) << "the choice window closes";
    EXPECT_EQ(select->updateStep, &CActionShogiEnemySelect::StepConfirm);
    // A yes before 21 frames is ignored.
    for (int i = 0; i < 10; ++i) Step(1u << ConfirmButtonIndex);
    EXPECT_EQ(select->updateStep, &CActionShogiEnemySelect::StepConfirm);
    select->frameCounter = 0;
    ConfirmYes();
    EXPECT_TRUE(Gone());
    EXPECT_TRUE(Flag(345));
    for (int32_t n = 340; n <= 370; ++n)
        if (n != 345) { EXPECT_FALSE(Flag(n)) << n; }
    EXPECT_FALSE(Flag(855));
}

TEST_F(ShogiSelect, NoOnTheCardReopensTheListOnTheOpponentChosenBefore) {
    CScenarioState::SetNamedFlag(393, 1);
    Mount(WriteNumberedShogiList(31));
    Open();
    select->OnChoice(2);  // record 3
    Step(kPadMenuDown);
    EXPECT_EQ(select->yesNoCursor, 1);
    EXPECT_EQ(ShogiCues().Last(), 0x10001u);
    for (int i = 0; i < 21; ++i) Step();
    Step(1u << ConfirmButtonIndex);  // "no" acts as cancel
    EXPECT_EQ(ShogiCues().Last(), 0x10000u);
    RunSelect([&] { return select->updateStep == nullptr; });
    ASSERT_NE(ccc->m_choice, nullptr);
    EXPECT_EQ(ChoiceCursor(), 2) << "the previous opponent";
    EXPECT_EQ(select->yesNoCursor, 1) << "the card's cursor keeps its place";
    EXPECT_FALSE(Flag(343));
}

TEST_F(ShogiSelect, APuzzleChoiceSetsItsFlagsWithoutAConfirmation) {
    CScenarioState::SetNamedFlag(394, 1);
    CScenarioState::SetNamedFlag(375, 1);
    Mount(WriteNumberedShogiList(11), "touha.bin");
    Open();
    EXPECT_EQ(select->count, 6u);
    EXPECT_STREQ(select->lines[0], "name5");
    select->OnChoice(0);  // record 5
    EXPECT_EQ(select->drawStep, nullptr);
    Step();
    EXPECT_TRUE(Gone());
    EXPECT_TRUE(Flag(387));
    EXPECT_TRUE(Flag(855));
}

TEST_F(ShogiSelect, OpponentLinesSpaceTheRankByTheNameLength) {
    struct Case { std::string name, rank, line; };
    const Case cases[] = {
        {"ab", "abcd", "ab        abcd"},     // a 2-byte name and a 4-byte rank: 8 spaces
        {"abc", "abcd", "abc      abcd"},     // 6
        {"abcde", "ab", "abcde    ab"},        // a name over 4 bytes: 4
        {"ab", "abcde", "  ab    abcde"},      // a rank over 4 bytes: the formatted line
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> list = WriteShogiList({{c.name, c.rank}});
        char line[kShogiListLineBytes];
        BuildShogiListLine(line, list.data(), true);
        EXPECT_EQ(std::string(line), c.line);
        BuildShogiListLine(line, list.data(), false);
        EXPECT_EQ(std::string(line), c.name) << "a puzzle line is the first text";
    }
    // A line that does not fit stops inside its 260 bytes.
    std::vector<uint8_t> list = WriteShogiList({{std::string(259, 'n'), std::string(259, 'r')}});
    char line[kShogiListLineBytes];
    BuildShogiListLine(line, list.data(), true);
    EXPECT_EQ(std::strlen(line), kShogiListLineBytes - 1);
}

// Shift-JIS texts are replaced by their captions; UTF-8 and ASCII stay; every field ends inside its bytes.
TEST_F(ShogiSelect, ListTextsAreLocalisedInPlaceAndAlwaysTerminated) {
    struct Case { std::string text; bool sjis; };
    const Case cases[] = {
        {"plain", false}, {kUtf8Name, false}, {kSjisName, true}, {"a\x81\x40", true},
        {"\xc3\xa9t\xc3\xa9", false}, {"\xc3x", true}, {"\xe3\x81", true}, {"\xa5\xa5", false}, {"\xf0\x9f\x98\x80", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShogiTextIsShiftJis(reinterpret_cast<const uint8_t*>(c.text.c_str()), 259), c.sjis) << c.text;
    std::vector<uint8_t> list = WriteShogiList({{kSjisName, "rank"}, {"name", kSjisName}}, 100);
    std::memset(list.data() + 1464 + 520, 'x', 260);  // an unterminated handicap text
    LocaliseShogiList(list.data(), uint32_t(list.size()), [](int32_t group, const char* name) -> const char* {
        return group == 23 ? FindStrTbl4Text(group, name, 0) : "";
    });
    EXPECT_STREQ(RecordText(list.data(), kRecordNameText), kUtf8Name);
    EXPECT_STREQ(RecordText(list.data(), kRecordRankText), "rank");
    EXPECT_STREQ(RecordText(list.data() + 1464, kRecordRankText), kUtf8Name);
    EXPECT_EQ(std::strlen(RecordText(list.data() + 1464, kRecordHandicapText)), 259u);
    EXPECT_EQ(ShogiListRecords(uint32_t(list.size())), 2u) << "the part record is ignored";
}

// The story may list more opponents than the file holds: only its whole records are offered and chosen.
TEST_F(ShogiSelect, AListShorterThanTheFlagsSayOffersItsWholeRecordsOnly) {
    CScenarioState::SetNamedFlag(393, 1);
    CScenarioState::SetNamedFlag(339, 1);
    Mount(WriteNumberedShogiList(3, 700));
    Open();
    ASSERT_FALSE(Gone());
    EXPECT_EQ(select->count, 3u);
    EXPECT_EQ(ChoiceCursor(), 0);
    select->OnChoice(0);
    EXPECT_EQ(select->selected, 2u);
    ConfirmYes();
    EXPECT_TRUE(Flag(342));
    for (int32_t n : {343, 370}) EXPECT_FALSE(Flag(n));
}

// No mode flag, or a file with no whole record: no empty choice window; the talk goes on, nothing is chosen.
TEST_F(ShogiSelect, NothingToListOpensNoWindowAndSetsNoFlag) {
    struct Case { bool matchMode; size_t records; };
    for (const Case c : {Case{false, 6}, Case{true, 0}}) {
        for (int32_t n : shogi_test::ShogiFlags()) CScenarioState::SetNamedFlag(n, 0);
        if (c.matchMode) CScenarioState::SetNamedFlag(393, 1);
        Mount(WriteNumberedShogiList(int(c.records), 100));
        Open();
        EXPECT_TRUE(Gone()) << c.matchMode;
        EXPECT_EQ(ccc->m_choice, nullptr);
        for (int32_t n = 340; n <= 392; ++n) EXPECT_FALSE(Flag(n)) << n;
        vqd::archive_unmount(mount);
        mount = 0;
    }
}

TEST_F(ShogiSelect, TheCardShowsTheChosenOpponentsTexts) {
    CScenarioState::SetNamedFlag(393, 1);
    Mount(WriteShogiList({{"n0", "r0"}, {"n1", "r1"}, {"n2", "r2"}, {"n3", "r3"}, {"n4", "r4"},
                          {"Kimura", "8dan", "soft", "three", "attack"}}));
    Open();
    select->OnChoice(0);
    const int32_t before = font.m_prints;
    select->Draw();
    std::vector<std::string> printed;
    for (int32_t n = before; n < font.m_prints; ++n) printed.emplace_back(font.m_recent[n % 8].text);
    for (const char* t : {"8dan", "attack", "soft", "three"})
        EXPECT_NE(std::find(printed.begin(), printed.end(), t), printed.end()) << t;
}

// The list's prompt, the card's labels and its yes/no pair come from the bound string table: the opponent
// set-up table and the system's yes/no pair.
TEST_F(ShogiSelect, TheListAndTheCardPrintTheBoundStringTablesTexts) {
    const shogi_test::BoundShogiTexts bound({{308, 0, "Style"}, {308, 1, "Handicap"}, {308, 2, "Undo"},
                                             {308, 3, "\nWho will you play?"}, {1, 0, "Yes"}, {1, 1, "No"}});
    ASSERT_TRUE(bound.Bound());
    CScenarioState::SetNamedFlag(393, 1);
    Mount(WriteShogiList({{"n0", "r0"}, {"n1", "r1"}, {"n2", "r2"}, {"n3", "r3"}, {"n4", "r4"},
                          {"Kimura", "8dan", "soft", "three", "attack"}}));
    Open();
    ASSERT_NE(ccc->m_choice, nullptr);
    EXPECT_STREQ(ccc->m_choice->m_request.options[0].description, "\nWho will you play?");
    select->OnChoice(0);
    const int32_t before = font.m_prints;
    select->Draw();
    const std::vector<std::string> printed = shogi_test::PrintedSince(font, before);
    for (const char* t : {"Style", "Handicap", "Undo"}) EXPECT_TRUE(shogi_test::Printed(printed, t)) << t;
    ASSERT_NE(select->window, nullptr);
    EXPECT_STREQ(select->window->m_items[0].text, "Yes");
    EXPECT_STREQ(select->window->m_items[1].text, "No");
}

// The window's own decision reaches the screen through its callback, and the window closes itself after it.
TEST_F(ShogiSelect, TheChoiceWindowsDecisionSelectsThroughItsCallback) {
    CScenarioState::SetNamedFlag(393, 1);
    Mount(WriteNumberedShogiList(31));
    Open();
    CMsgChoice* choice = ccc->m_choice;
    ASSERT_NE(choice, nullptr);
    choice->SetCursor(1, -1);
    choice->m_isShown = 1;
    choice->m_done = 1;
    choice->Update();
    EXPECT_EQ(ccc->m_choice, nullptr);
    EXPECT_EQ(select->selected, 4u) << "line 1 of six is record 4";
    EXPECT_EQ(select->updateStep, &CActionShogiEnemySelect::StepConfirm);
    EXPECT_EQ(select->inChoiceCallback, 0);
}

// A left click anywhere takes the card's "yes" once its guard has passed, as the decide button does.
TEST_F(ShogiSelect, ALeftClickOnTheCardConfirmsTheOpponent) {
    CScenarioState::SetNamedFlag(393, 1);
    Mount(WriteNumberedShogiList(31));
    Open();
    shogi_test::ScopedMouse mouse;
    mouse.mouse.m_cursorX = 40;
    mouse.mouse.m_cursorY = 40;
    select->OnChoice(2);  // record 3
    ASSERT_EQ(select->yesNoCursor, 0);
    for (int i = 0; i < 21; ++i) Step();
    mouse.Click(true);
    Step();
    mouse.Click(false);
    EXPECT_EQ(select->updateStep, &CActionShogiEnemySelect::StepWaitBlink);
    RunSelect([&] { return Gone(); }, 40);
    EXPECT_TRUE(Flag(343));
}
