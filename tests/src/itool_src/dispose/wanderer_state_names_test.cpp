/*
 * Tests the list of state names, which reads the same file as the declarations but with simpler
 * rules: ReadLine cuts the text into lines, Tokenize splits a line into words, and one word
 * becomes the entry's name, with a kind taken from its prefix. Entries are appended by Load,
 * looked up by index with At or by name with Find, and a failed lookup is shown in a message box.
 * The file comes from a temporary folder that is the current one during a test.
 */
#include "src/itool_src/dispose/wanderer_state_names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/allocator.h"
#include "platform/os/message_box.h"
#include "src/itool_src/dispose/wanderer_state_decl.h"
#include "tests/support/file_system_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wanderer_state_writer.h"

namespace {

class WandererNamesTest : public zelk_test::FileSystemTest {
protected:
    void SetUp() override {
        // The base comes up first and goes down last, so the file system it provides is there for
        // as long as a test uses the list.
        FileSystemTest::SetUp();
        plat::os::message_box_control().clear();
        saved = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
    }
    void TearDown() override {
        std::filesystem::current_path(saved);
        plat::os::message_box_control().clear();
        FileSystemTest::TearDown();
    }
    void WriteFile(const std::string& text) { dir.write(kWandererStatePath, text); }
    static std::vector<std::string> Entries(const WandererStateNameList& list) {
        std::vector<std::string> out;
        for (uint32_t i = 0; i < list.Count(); ++i)
            out.push_back(std::string(list.At(i)->name) + "/" + std::to_string(list.At(i)->kind));
        return out;
    }
    zelk_test::TempDir dir;
    std::filesystem::path saved;
    std::unique_ptr<WandererStateNameList> list = std::make_unique<WandererStateNameList>();
};

TEST_F(WandererNamesTest, EachLineGivesANameAndItsKind) {
    struct Case {
        std::string line;
        std::string entry;
    };
    // The kind is 1 for a name that starts with WDR_, 2 for NPC_ and 0 for anything else, and case
    // matters. It is judged on the word that was picked, so "NPC_TALK(u32 a = 1)" gives u32 with
    // kind 0 and not 2.
    const Case cases[] = {
        {"WDR_WALK", "WDR_WALK/1"},
        {"NPC_TALK //x", "NPC_TALK/2"},
        {"NPC_TALK(u32 a = 1)", "u32/0"},  // a declaration's name is the word behind its "("
        {"wdr_walk", "wdr_walk/0"},
        {"STATE( WDR_WALK, 3)", "WDR_WALK/1"},  // the name comes from behind the first "("
        {"X( )", "/0"},
        {"\"WDR_A\",2", "WDR_A/1"},  // quotes and commas separate words
        {"", "/0"},                  // an empty line is read like any other
        {"  ,\t", "/0"},             // separators only
    };
    std::vector<std::string> lines, want;
    for (const Case& c : cases) {
        lines.push_back(c.line);
        want.push_back(c.entry);
    }
    lines.push_back("NO_LINE_END");  // a last line without LF is not read
    // The last argument leaves the final line without its line end.
    WriteFile(zelk_test::wanderer_state_text(lines, "\r\n", false));
    list->Load();
    EXPECT_EQ(Entries(*list), want);
    EXPECT_EQ(list->AddedCount(), int32_t(want.size()));
}

TEST_F(WandererNamesTest, LoadingAppendsClearKeepsCountingAndAMissingFileChangesNothing) {
    list->Load();
    EXPECT_EQ(list->Count(), 0u);
    WriteFile(zelk_test::wanderer_state_text({"WDR_A", "NPC_B"}, "\n"));
    list->Load();
    list->Load();
    EXPECT_EQ(Entries(*list), (std::vector<std::string>{"WDR_A/1", "NPC_B/2", "WDR_A/1", "NPC_B/2"}));
    list->Clear();
    EXPECT_EQ(list->Count(), 0u);
    EXPECT_EQ(list->At(0), nullptr);
    list->Load();
    EXPECT_EQ(list->Count(), 2u);
    // Clear empties the list but not this total: three loads of two lines make 6 while only 2
    // entries are present.
    EXPECT_EQ(list->AddedCount(), 6);
}

TEST_F(WandererNamesTest, LinesPastTheCapacityAreDroppedAndLongNamesCut) {
    std::vector<std::string> lines(WandererStateNameList::kCapacity + 3, "WDR_X");
    // The rest of an overlong line has to be skipped up to its LF; otherwise it would become entry
    // 1 and push the others back. The prefix survives the cut, so the kind is still 1.
    lines[0] = "WDR_" + std::string(2500, 'L');  // longer than a line holds
    WriteFile(zelk_test::wanderer_state_text(lines, "\n"));
    list->Load();
    ASSERT_EQ(list->Count(), uint64_t(WandererStateNameList::kCapacity));
    EXPECT_EQ(std::strlen(list->At(0)->name), 259u);
    EXPECT_EQ(list->At(0)->kind, 1);
    EXPECT_STREQ(list->At(1)->name, "WDR_X") << "the long line's rest is not a line of its own";
}

TEST_F(WandererNamesTest, FindAnswersTheFirstMatchOrShowsWhatIsMissing) {
    WriteFile(zelk_test::wanderer_state_text({"WDR_A", "NPC_B", "WDR_A"}, "\n"));
    list->Load();
    EXPECT_EQ(list->Find("NPC_B"), list->At(1));
    // The name occurs at 0 and at 2, and the search runs from the front.
    EXPECT_EQ(list->Find("WDR_A"), list->At(0));
    EXPECT_EQ(list->Find(""), nullptr);
    EXPECT_TRUE(plat::os::message_box_control().calls().empty()) << "an empty name shows nothing";
    // Names are compared whole, so a mere beginning of WDR_A does not match.
    EXPECT_EQ(list->Find("WDR"), nullptr);
    const auto calls = plat::os::message_box_control().calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "WDRはありません");
    EXPECT_EQ(calls[0].type, plat::os::kMbOk);
}

TEST(WandererNameReader, ReadLineAndTokenizeSplitAsTheListDoes) {
    const char text[] = "a\r\nb";
    const char* cursor = text;
    char line[WandererStateNameList::kLineBytes];
    EXPECT_EQ(WandererStateNameList::ReadLine(line, &cursor), 0);
    EXPECT_STREQ(line, "a");
    // A result of 1 means that the text ended instead of a line. The piece before the end is still
    // copied, which lets a caller decide whether to use it. The cursor then stands behind the
    // terminating zero, 5 bytes from the start here, and must not be read from again.
    EXPECT_EQ(WandererStateNameList::ReadLine(line, &cursor), 1);
    EXPECT_STREQ(line, "b");
    EXPECT_EQ(cursor, text + sizeof text);

    char small[4];
    const char* c2 = "abcdef\nx";
    // Four bytes hold three characters and the zero. The rest, "def", is skipped together with the
    // LF, so the next read starts at x.
    EXPECT_EQ(WandererStateNameList::ReadLine(small, &c2, sizeof small), 0);
    EXPECT_STREQ(small, "abc") << "cut to the destination";
    EXPECT_STREQ(c2, "x");

    char words[WandererStateNameList::kWords][WandererStateNameList::kWordBytes];
    // Old text in every buffer makes visible which ones Tokenize writes. A caller that reuses the
    // buffers has to clear them between lines, or an empty line would repeat the words of the line
    // before.
    for (auto& w : words) std::strcpy(w, "old");
    WandererStateNameList::Tokenize(words, ",, x");
    // Separators in a row make no empty words, so x is the first word.
    EXPECT_STREQ(words[0], "x");
    EXPECT_STREQ(words[1], "old") << "buffers without a word keep their text";
    WandererStateNameList::Tokenize(words, "1 2 3 4 5 6 7 8 9");
    EXPECT_STREQ(words[7], "8");
}

TEST_F(WandererNamesTest, TheWholeFileReaderEndsTheTextAndFailsForAMissingFile) {
    WriteFile("ab");
    char* text = WandererStateNameList::LoadText(kWandererStatePath);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "ab");
    // The text is the caller's to free, and with mem_free, unlike the buffer that File::Load
    // returns.
    vqd::mem_free(text);
    EXPECT_EQ(WandererStateNameList::LoadText("middle_file/none.txt"), nullptr);
}

}  // namespace
