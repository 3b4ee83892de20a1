/*
 * Checks the snitch table from raw file bytes to the line a player tells. The tests build a
 * big-endian table, convert it in place and read it back through its row, entry and script
 * accessors, or damage it first and expect a refusal. Others bind a converted table to a player
 * and run the gossip instruction, which either puts a drawn line into parameter text 0 or takes
 * the fail branch. The last one loads the table from a file over several frames.
 */
#include "src/msg/msg_snitch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/src/msg/msg_fixture.h"
#include "tests/support/random15_pin.h"

namespace {

using msg_test::MsgWorld;
using zelk_test::SnitchEntrySpec;

// The script holds a single step "t". An entry is passed over while its flag (group, bit) is set,
// so tests that want a line told leave that flag clear.
SnitchEntrySpec Line(const char* text, uint16_t group = 1, uint16_t bit = 0) {
    SnitchEntrySpec e;
    e.text = text;
    e.group = group;
    e.bit = bit;
    e.image = zelk_test::one_talk_image({{"t", -1, {}}});
    return e;
}

// The two step numbers show which branch ran: `a` is taken when a line was drawn, `t` when none
// was.
SMsgInstr Gossip(uint8_t pass, uint8_t fail) {
    SMsgInstr in{};
    in.kind = 1;
    in.code = 43;
    in.a = pass;
    in.t = fail;
    return in;
}

class MsgSnitch : public MsgWorld {
protected:
    // Converts the table into `bytes` and binds it to the player, drawing from `row`.
    void Bind(const std::vector<std::vector<SnitchEntrySpec>>& rows, int32_t row) {
        // The player keeps a pointer into `bytes`, so the string must not be changed or
        // reallocated while the table is bound.
        bytes = zelk_test::write_snitch_table(rows);
        ASSERT_TRUE(ConvertSnitchTable(bytes.data(), bytes.size()));
        player.snitchTable = bytes.data();
        player.snitchRow = row;
    }
    uint8_t Run() {
        SMsgInstr in = Gossip(20, 21);
        // Cleared before each run, so that a step left by an earlier run cannot pass for this
        // one's result.
        player.nextStep = kMsgNoStep;
        RunMsgInstruction(&player, &in);
        return player.nextStep;
    }
    CMsgPlay player;
    std::string bytes;
};

TEST_F(MsgSnitch, ConvertsRowsEntriesTextsAndEmbeddedScripts) {
    SnitchEntrySpec noImage = Line("none");
    noImage.hasImage = false;
    Bind({{Line("first", 3, 7), noImage}, {Line("second")}}, 0);
    const auto* table = reinterpret_cast<const SSnitchTable*>(bytes.data());
    ASSERT_EQ(table->rowCount, 2u);
    const SSnitchRow* row = table->Row(0);
    ASSERT_EQ(row->entryCount, 2u);
    EXPECT_STREQ(row->Entries()[0].Text(), "first");
    EXPECT_EQ(row->Entries()[0].group, 3);
    EXPECT_EQ(row->Entries()[0].bit, 7);
    ASSERT_NE(row->Entries()[0].Image(), nullptr);
    EXPECT_TRUE(row->Entries()[0].Image()->Converted());
    EXPECT_STREQ(row->Entries()[0].Image()->Message(0)->Talk(0)->Step(0)->Text(), "t");
    EXPECT_EQ(row->Entries()[1].Image(), nullptr);
    EXPECT_EQ(table->Row(2), nullptr);
}

TEST_F(MsgSnitch, RefusesTablesWithOffsetsPastTheEndUntouched) {
    const std::string good = zelk_test::write_snitch_table({{Line("a")}});
    // Writes the value with its high byte first, the order the file has before conversion.
    auto put32 = [](std::string& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (24 - 8 * i));
    };
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    };
    // With one row, the row count is at 0, the row offset at 4, the row's entry count at 8 and
    // entry offset at 12. The only entry starts at 16, with its text offset 8 bytes in and its
    // image offset 12 bytes in.
    const Case cases[] = {
        {"row offset", 4, 0x7FFFFFF0u},
        {"row count", 0, 1000},
        {"entry count", 8, 0x10000000u},
        {"entry offset", 12, uint32_t(good.size())},
        {"text offset", 16 + 8, uint32_t(good.size() + 4)},
        {"image offset", 16 + 12, uint32_t(good.size() - 4)},
        {"image over the entries", 16 + 12, 16},
    };
    for (const Case& c : cases) {
        std::string b = good;
        put32(b, c.at, c.value);
        const std::string before = b;
        EXPECT_FALSE(ConvertSnitchTable(b.data(), b.size())) << c.what;
        EXPECT_EQ(b, before) << c.what;
    }
    // Six bytes end in the middle of the row offset, which takes bytes 4 to 7.
    std::string shortFile = good.substr(0, 6);
    EXPECT_FALSE(ConvertSnitchTable(shortFile.data(), shortFile.size()));
}

// Each char goes through uint8_t first, since a negative char would otherwise spread its sign over
// the higher bytes.
uint32_t SnitchWord(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
           uint8_t(b[at + 3]);
}

// The entry table and every text must end inside the file. The file is handed over shorter than its buffer,
// so a check that let a cut table through would still read nothing outside the test's memory.
TEST_F(MsgSnitch, RefusesAnEntryTableOrATextCutByTheEndOfTheFile) {
    SnitchEntrySpec first = Line("a"), second = Line("b");
    first.hasImage = second.hasImage = false;
    // The row's two entries copied behind their texts, so that the entry table ends the file.
    std::string table = zelk_test::write_snitch_table({{first, second}});
    // Rounds up to a multiple of four, for example 51 to 52, so that the copied entries start
    // aligned.
    table.resize((table.size() + 3) / 4 * 4, '\0');
    const size_t copyAt = table.size();
    // Text offsets count from the start of the file, so the two 16-byte entries stay valid when
    // copied unchanged.
    table += table.substr(SnitchWord(table, 12), 2 * 16);
    table[12] = char(copyAt >> 24);
    table[13] = char(copyAt >> 16);
    table[14] = char(copyAt >> 8);
    table[15] = char(copyAt);
    std::string cut = table;
    // Four bytes less cut the second entry's last word. The same bytes at full length are accepted
    // below, so only the cut can cause the refusal.
    EXPECT_FALSE(ConvertSnitchTable(cut.data(), cut.size() - 4));
    EXPECT_EQ(cut, table);
    EXPECT_TRUE(ConvertSnitchTable(table.data(), table.size()));
    // The one text ends the file without its terminator.
    std::string text = zelk_test::write_snitch_table({{first}});
    // Keeps the text's one character and drops the zero after it.
    text.resize(SnitchWord(text, 16 + 8) + 1);
    const std::string before = text;
    EXPECT_FALSE(ConvertSnitchTable(text.data(), text.size()));
    EXPECT_EQ(text, before);
}

// Two entries may tell the same script: it is converted once and both find it.
TEST_F(MsgSnitch, EntriesMayShareOneScript) {
    std::string table = zelk_test::write_snitch_table({{Line("a"), Line("b")}});
    const size_t entries = SnitchWord(table, 12);
    // Gives the second entry the first one's image offset, while both are still in file order.
    for (int i = 0; i < 4; ++i) table[entries + 16 + 12 + i] = table[entries + 12 + i];
    ASSERT_TRUE(ConvertSnitchTable(table.data(), table.size()));
    const SSnitchEntry* e = reinterpret_cast<const SSnitchTable*>(table.data())->Row(0)->Entries();
    ASSERT_NE(e[0].Image(), nullptr);
    EXPECT_EQ(e[1].Image(), e[0].Image());
    EXPECT_STREQ(e[1].Image()->Message(0)->Talk(0)->Step(0)->Text(), "t");
}

TEST_F(MsgSnitch, DrawsALineThatPassesEveryTestIntoParameterTextZero) {
    SnitchEntrySpec noImage = Line("never: no script");
    noImage.hasImage = false;
    SnitchEntrySpec flagged = Line("never: flag set", 2, 5);
    CScenarioState::SetFlag(2, 5, true);
    SnitchEntrySpec night = Line("never: night only");
    // The masks 1 and 2 share no bit, so this line fails on the time alone; the rain line does the
    // same with the weather.
    night.image.messages[0].timeMask = 1;
    conversation->timeMask = 2;  // day
    SnitchEntrySpec rain = Line("never: rain only");
    rain.image.messages[0].weatherMask = 2;
    conversation->weatherMask = 1;  // clear
    Bind({{noImage, flagged, night, rain, Line("told")}}, 0);
    std::strcpy(conversation->paramTexts[0], "old");
    // Repeated because a single draw could land on "told" by chance even if a barred line had been
    // let in.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(Run(), 20);
        EXPECT_STREQ(conversation->paramTexts[0], "told");
    }
}

// The line is candidate (x >> 3) mod (the candidates' count) of at most the first 512 that pass.
TEST_F(MsgSnitch, TheDrawTakesOneOfTheFirst512PassingLines) {
    std::vector<SnitchEntrySpec> row;
    // One line more than the limit, so the draw can tell 512 candidates from 513.
    for (int i = 0; i < 513; ++i) row.push_back(Line(("e" + std::to_string(i)).c_str()));
    Bind({row}, 0);
    zelk_test::Random15Pin pin(47);  // x = 4122: 515 mod 512 = 3 (mod 513 it would be 2; (x >> 2) mod 512, 6)
    EXPECT_STREQ(DrawSnitchLine(&player), "e3");
}

TEST_F(MsgSnitch, NoLineTakesTheFailBranchAndKeepsTheParameterText) {
    // Bars both lines although the table and row are valid. It is cleared again below, so that the
    // next run fails for its row number alone.
    conversation->m_noTalkApplies = 1;
    Bind({{Line("a"), Line("b")}}, 0);
    std::strcpy(conversation->paramTexts[0], "old");
    EXPECT_EQ(Run(), 21);
    EXPECT_STREQ(conversation->paramTexts[0], "old");
    conversation->m_noTalkApplies = 0;
    player.snitchRow = 1;  // past the one row
    EXPECT_EQ(Run(), 21);
    player.snitchTable = nullptr;
    // Back to a valid row, which leaves the missing table as the only reason to fail.
    player.snitchRow = 0;
    EXPECT_EQ(Run(), 21);
}

TEST_F(MsgSnitch, TheLoadedTableGoesToThePlayerThatAskedForIt) {
    dir.write("data/wdr_en/snitch.bin", zelk_test::write_snitch_table({{Line("x")}}));
    CMsgPlay other;
    // Another player is the one talking while the load runs, so a loader that looked up the
    // current talk player would fill the wrong one.
    conversation->talkPlayer = &other;
    LoadSnitchTable(&player, 0);
    ASSERT_NE(player.snitchLoader, nullptr);
    // The table arrives only after some file frames. The limit of 20 makes a load that never
    // finishes fail the test instead of hanging it.
    for (int i = 0; i < 20 && player.snitchTable == nullptr; ++i) FileFrame();
    EXPECT_NE(player.snitchTable, nullptr);
    EXPECT_EQ(other.snitchTable, nullptr);
    // `other` ends with this test body, before the fixture is torn down, so the conversation must
    // not keep its address.
    conversation->talkPlayer = nullptr;
}

}  // namespace
