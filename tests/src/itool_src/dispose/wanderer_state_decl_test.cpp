/*
 * Tests the parser that turns one line, such as "NAME(u32 a = 1) //text", into a declaration, and
 * the loader that appends a whole file of such lines to the global WandererStateTable. The path of
 * the file is relative, so each test works in a temporary folder made the current one. Faults in a
 * line come out as message boxes, which the headless platform records and the tests read back. The
 * whole-file loader File::Load is tested directly as well.
 */
#include "src/itool_src/dispose/wanderer_state_decl.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/heap.h"
#include "platform/os/message_box.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wanderer_state_writer.h"

namespace {

using zelk_test::WandererDeclSpec;

// A parameter as "type:name=value" (the value read by its type).
std::string Param(const WandererStateParam& p) {
    std::string value;
    // The value shares its storage between types, so the type decides which member may be read.
    // The %g format drops trailing zeros, which is why 1.5f is expected as "1.5".
    if (p.type == kWandererParamF32) {
        char b[32];
        std::snprintf(b, sizeof b, "%g", double(p.value.f));
        value = b;
    } else if (p.type == kWandererParamUid) {
        value = std::to_string(p.value.u);
    } else {
        value = std::to_string(p.value.i);
    }
    // The leading digit in the expected strings is the type's code: 0 for u32, 1 for f32, 2 for
    // s32, 3 for UID and 4 for string.
    return std::to_string(p.type) + ":" + p.name + "=" + value;
}

std::vector<std::string> Params(const WandererStateDecl& d) {
    std::vector<std::string> out;
    // A record keeps four parameters at most, so the loop stops there even if the count were
    // wrong.
    for (int32_t i = 0; i < d.paramCount && i < 4; ++i) out.push_back(Param(d.params[i]));
    return out;
}

std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (const plat::os::MessageBoxCall& c : plat::os::message_box_control().calls()) out.push_back(c.text);
    return out;
}

class WandererDeclTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::os::message_box_control().clear();
        saved = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
        // Loading appends, so without this a test would start behind the records of the one
        // before. A count of zero is all it takes to empty the table.
        WandererStateTable.count = 0;
    }
    void TearDown() override {
        // Leave the temporary folder before the dir member removes it; some systems refuse to
        // delete the current folder.
        std::filesystem::current_path(saved);
        WandererStateTable.count = 0;
        plat::os::message_box_control().clear();
    }
    void WriteFile(const std::string& text) { dir.write(kWandererStatePath, text); }
    zelk_test::TempDir dir;
    std::filesystem::path saved;
};

TEST_F(WandererDeclTest, LinesGiveNameParametersAndComment) {
    struct Case {
        std::string line;
        std::string name;
        std::vector<std::string> params;
        std::string comment;
    };
    // A UID is read as hexadecimal, so "1f" is 1 * 16 + 15 = 31, and a string parameter keeps no
    // number and reads as 0. An f32 always loses its last character, meant to be the suffix, so
    // "2.5" becomes "2." and reads as 2. A backslash followed by n in a comment turns into a CR LF
    // pair.
    const Case cases[] = {
        {zelk_test::wanderer_decl_line({"NAME", true,
                                        {{"u32", "a", "10"}, {"f32", "b", "1.5f"}, {"UID", "c", "1f"}, {"string", "d", "x"}},
                                        "walks"}),
         "NAME", {"0:a=10", "1:b=1.5", "3:c=31", "4:d=0"}, "walks"},
        {"NAME(f32 b = 2.5)", "NAME", {"1:b=2"}, ""},  // no suffix: the last digit goes
        {"NAME(s32 n = -7)x", "NAME", {"2:n=-7"}, "x"},  // a character behind ")" starts the comment
        {"NAME()", "NAME", {}, ""},
        {"NAME( )", "NAME", {}, ""},
        {"NAME(u32 a = 1, )", "NAME", {"0:a=1"}, ""},
        {"NAME(u32 a = 1, u32)", "NAME", {"0:a=1"}, ""},  // a type alone before ")" ends the list
        {"NAME //text", "NAME", {}, "text"},
        {"NAME", "NAME", {}, ""},
        {"//note", "", {}, "note"},
        {"  NAME(u32 a = 1)", "", {"0:a=1"}, ""},  // leading blanks lose the name
        {"NAME(u32 a = 1) // text", "NAME", {"0:a=1"}, ""},
        {"NAME(u32 a = 1) // a/b", "NAME", {"0:a=1"}, "b"},
        {"NAME //one\\ntwo", "NAME", {}, "one\r\ntwo"},
        {"NAME(u32 a = 1)(s32 b = 2)", "NAME", {"2:b=2"}, ""},  // a second list fills from the first
    };
    for (const Case& c : cases) {
        WandererStateDecl d;
        ParseWandererStateDecl(c.line.c_str(), &d);
        EXPECT_STREQ(d.name, c.name.c_str()) << c.line;
        // Compared on its own because Params stops at four and would hide a count that is too
        // high.
        EXPECT_EQ(d.paramCount, int32_t(c.params.size())) << c.line;
        EXPECT_EQ(Params(d), c.params) << c.line;
        EXPECT_STREQ(d.comment, c.comment.c_str()) << c.line;
    }
    // None of these lines counts as faulty, not even a trailing comma or a type without a name
    // before the closing bracket.
    EXPECT_TRUE(Messages().empty());
}

TEST_F(WandererDeclTest, FaultyListsShowTheirMessagesAndNeverReadPastTheLine) {
    struct Case {
        const char* line;
        std::vector<std::string> messages;
        int32_t count;
    };
    // An unknown type is reported but its parameter still counts. A line that ends inside the list
    // reports and drops the parameter it was reading, and a type followed directly by a comma is
    // dropped while the one behind it is kept.
    const Case cases[] = {
        {"NAME(int a = 1)", {kWandererBadTypeMessage}, 1},
        {"NAME(u32 a", {kWandererNoDefaultMessage}, 0},
        {"NAME(u32 a = 1", {kWandererNoCommaMessage}, 0},
        {"NAME(u32, u32 b = 1)", {kWandererStrayCommaMessage}, 1},
        {"NAME(", {kWandererBadTypeMessage}, 0},  // the empty word is no type
    };
    for (const Case& c : cases) {
        // The recorded boxes pile up, so each case starts from none.
        plat::os::message_box_control().clear();
        WandererStateDecl d;
        ParseWandererStateDecl(c.line, &d);
        EXPECT_EQ(Messages(), c.messages) << c.line;
        EXPECT_EQ(d.paramCount, c.count) << c.line;
        EXPECT_STREQ(d.name, "NAME") << c.line;
    }
}

TEST_F(WandererDeclTest, FieldsAndParametersBeyondTheirRoomAreCutNotOverrun) {
    const std::string longName(100, 'N'), longParam(200, 'p'), longComment(400, 'c');
    const std::string line = longName + "(u32 a = 1, u32 b = 2, u32 c = 3, u32 d = 4, u32 e = 5, u32 " + longParam +
                             " = 6) //" + longComment;
    WandererStateDecl d;
    ParseWandererStateDecl(line.c_str(), &d);
    // 63 characters and a terminating zero fill the name; the comment below keeps 259 in the same
    // way.
    EXPECT_EQ(std::string(d.name), longName.substr(0, 63));
    // The surplus parameters still have to be read through, since the comment begins only behind
    // the closing bracket.
    EXPECT_EQ(d.paramCount, 4) << "a fifth and sixth parameter are read over";
    EXPECT_EQ(Params(d), (std::vector<std::string>{"0:a=1", "0:b=2", "0:c=3", "0:d=4"}));
    EXPECT_EQ(std::string(d.comment), longComment.substr(0, 259));
}

TEST_F(WandererDeclTest, TheFileIsReadUpToItsFirstEmptyLineAndAppendedOnEveryLoad) {
    std::vector<std::string> lines = {zelk_test::wanderer_decl_line({"WDR_WALK", true, {{"u32", "speed", "3"}}, "walk"}),
                                      "NPC_TALK(f32 t = 0.5f)", "", "AFTER_EMPTY"};
    WriteFile(zelk_test::wanderer_state_text(lines, "\r\n", true, true));  // behind FF FE
    LoadWandererStateDecls();
    // The empty third line ends the reading, so AFTER_EMPTY never reaches the table. The exact
    // match on the first name also shows that the two leading bytes did not get into it.
    ASSERT_EQ(WandererStateTable.count, 2u);
    EXPECT_STREQ(WandererStateTable.records[0].name, "WDR_WALK");
    EXPECT_STREQ(WandererStateTable.records[0].comment, "walk") << "no CR left from the line end";
    EXPECT_EQ(Params(WandererStateTable.records[1]), (std::vector<std::string>{"1:t=0.5"}));
    LoadWandererStateDecls();
    // The second load adds the same two declarations again without looking for duplicates, so
    // record 2 repeats record 0.
    EXPECT_EQ(WandererStateTable.count, 4u);
    EXPECT_STREQ(WandererStateTable.records[2].name, "WDR_WALK");
}

TEST_F(WandererDeclTest, LfOnlyLinesAndAFullTableStopAtOneHundredAndTwentyEight) {
    std::vector<WandererDeclSpec> decls;
    for (int i = 0; i < 130; ++i) decls.push_back({"S" + std::to_string(i), i % 2 == 0, {{"s32", "n", "1"}}, ""});
    WriteFile(zelk_test::wanderer_decls_text(decls, "\n"));
    LoadWandererStateDecls();
    ASSERT_EQ(WandererStateTable.count, 128u);
    // Of S0 to S129 the last two find no room. Loading again with a full table must change
    // nothing.
    EXPECT_STREQ(WandererStateTable.records[127].name, "S127");
    EXPECT_EQ(WandererStateTable.records[126].paramCount, 1);
    LoadWandererStateDecls();
    EXPECT_EQ(WandererStateTable.count, 128u);
}

TEST_F(WandererDeclTest, AMissingOrEmptyFileLeavesTheTableAsItWas) {
    LoadWandererStateDecls();
    EXPECT_EQ(WandererStateTable.count, 0u);
    WriteFile("");
    // Starts at a nonzero value to show that a failed load sets the size to 0 and does not leave
    // it alone.
    uint32_t size = 7;
    EXPECT_EQ(File::Load(kWandererStatePath, &size), nullptr);
    EXPECT_EQ(size, 0u);
    LoadWandererStateDecls();
    EXPECT_EQ(WandererStateTable.count, 0u);
    EXPECT_TRUE(Messages().empty());
    // A path that opens but cannot be read as a file (a folder) gives no buffer either.
    std::filesystem::create_directories("middle_file/folder.txt");
    EXPECT_EQ(File::Load("middle_file/folder.txt", &size), nullptr);
    EXPECT_EQ(size, 0u);
}

TEST_F(WandererDeclTest, TheWholeFileLoaderFollowsTheDataWithAtLeastSixteenZeros) {
    for (size_t n : {size_t(1), size_t(16), size_t(31)}) {
        WriteFile(std::string(n, 'x'));
        uint32_t size = 0;
        uint8_t* data = File::Load(kWandererStatePath, &size);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(size, n);
        // The length rounded up to 16, plus 16 more. One byte gives a block of 32, 16 bytes also
        // give 32, and 31 give 48, so the fewest zeros, 16, follow a length that is itself a
        // multiple of 16.
        const size_t block = (n + 15) / 16 * 16 + 16;
        for (size_t i = n; i < block; ++i) EXPECT_EQ(data[i], 0) << n << " at " << i;
        // The buffer belongs to the caller and goes back through the engine heap's own release
        // function.
        vqd::heap_free_any_thread(data);
    }
}

}  // namespace
