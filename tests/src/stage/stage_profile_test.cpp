/*
 * Runs small profile texts through CFileStageProfile and checks the entries, kinds and counters
 * that come out. A tag line sets the kind for the entries after it, while prefixes on an entry
 * line set that entry's own masks and scene tag. ParseText gives each text a fresh profile, and
 * one test parses twice into the same object. The later tests cover the limits: entry count, line
 * endings, line length and malformed prefixes.
 */
#include "src/stage/stage_profile.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/stage_profile_writer.h"

namespace {

using stage::CFileStageProfile;
using zelk_test::StageProfileWriter;

// Callers pass temporaries that are gone before the names are compared, so the names may not point
// into the text and must survive the return by value.
CFileStageProfile ParseText(const std::string& text) {
    CFileStageProfile p;
    p.Parse(text.data(), text.size());
    return p;
}

TEST(StageProfile, PrefixesGiveMasksTagsAndName) {
    struct Case {
        const char* line;
        const char* name;
        uint8_t time, variant, tag;
        uint32_t mode;
    };
    // Without prefixes both masks are 15 and the tag is 255, meaning none. Prefixes are stripped
    // even when their letter is unknown. The last row takes variant 2 from (B), tag 1 with mode 1
    // from SO001 and time 2 from [D], which leaves dir/x.bin as the name.
    const Case cases[] = {
        {"plain.gsg", "plain.gsg", 15, 15, 255, 0},
        {"[D]a.gsg", "a.gsg", 2, 15, 255, 0},
        {"[N]a", "a", 1, 15, 255, 0},
        {"[E]a", "a", 4, 15, 255, 0},
        {"[S]a", "a", 8, 15, 255, 0},
        {"[D][A]a", "a", 15, 15, 255, 0},
        {"[Q]a", "a", 15, 15, 255, 0},
        {"(A)a", "a", 15, 1, 255, 0},
        {"(B)[E]a", "a", 4, 2, 255, 0},
        {"[N](U)a", "a", 1, 4, 255, 0},
        {"(Z)a", "a", 15, 15, 255, 0},
        {"<SO012>a", "a", 15, 15, 12, 1},
        {"<SX300>a", "a", 15, 15, 255, 0},  // above 254: no scene
        {"<SX012>a", "a", 15, 15, 12, 0},
        {"<S045>b", "b", 15, 15, 45, 1},
        {"<QQQQ>c", "c", 15, 15, 255, 0},
        {"(B)<SO001>[D]dir/x.bin", "dir/x.bin", 2, 2, 1, 1},
    };
    for (const Case& c : cases) {
        const CFileStageProfile p = ParseText(StageProfileWriter().Tag("MDLNRM").Entry(c.line).Text());
        ASSERT_EQ(p.EntryCount(), 1u) << c.line;
        const auto& e = p.Entry(0);
        EXPECT_STREQ(e.name, c.name) << c.line;
        EXPECT_EQ(e.timeMask, c.time) << c.line;
        EXPECT_EQ(e.variantMask, c.variant) << c.line;
        EXPECT_EQ(e.tagNumber, c.tag) << c.line;
        // Rows with tag 255 carry no scene tag, so their mode column is just filler here.
        if (c.tag != 255) {
            EXPECT_EQ(e.tagMode, c.mode) << c.line;
        }
        EXPECT_EQ(e.kind, 2u) << c.line;
        EXPECT_EQ(p.LooseFiles(), 0u) << c.line;
    }
}

TEST(StageProfile, KindsFollowTagsCommentsSkippedUnknownIs42) {
    const CFileStageProfile p = ParseText(StageProfileWriter()
                                              .Entry("before.txt")
                                              .Comment(" a note")
                                              .Tag("MEMARC")
                                              .Entry("m.par")
                                              .Tag("mdlnrm")  // tags compare case-sensitively
                                              .Entry("u.bin")
                                              .Tag("LGTSHL")
                                              .Entry("l.bin")
                                              .Text());
    // The comment and the three tag lines make no entries. The first entry precedes any tag and
    // has kind 0, and the lower-case tag switches to the unknown kind instead of leaving 41 in
    // force.
    ASSERT_EQ(p.EntryCount(), 4u);
    EXPECT_EQ(p.Entry(0).kind, 0u);
    EXPECT_EQ(p.Entry(1).kind, 41u);
    EXPECT_EQ(p.Entry(2).kind, stage::kProfileUnknownKind);
    EXPECT_EQ(p.Entry(3).kind, 23u);
    EXPECT_STREQ(stage::ProfileKindName(23), "LGTSHL");
    EXPECT_EQ(stage::ProfileKindName(42), nullptr);
}

TEST(StageProfile, LooseFilesFromDashFormOrEmptyText) {
    // The dash marks a loose file, yet the letter before it still counts and gives time mask 1.
    // Text without entries reports one loose file too.
    EXPECT_EQ(ParseText(StageProfileWriter().Entry("a", "[N-]").Text()).LooseFiles(), 1u);
    EXPECT_EQ(ParseText(StageProfileWriter().Entry("a", "[N-]").Text()).Entry(0).timeMask, 1u);
    EXPECT_EQ(ParseText("").LooseFiles(), 1u);
    EXPECT_EQ(ParseText("").EntryCount(), 0u);
    EXPECT_EQ(ParseText(StageProfileWriter().Entry("a", "[N]").Text()).LooseFiles(), 0u);
}

TEST(StageProfile, EntriesPastTheSixteenBitCountAreRefused) {
    std::string text;
    // One line more than 16 bits can count; accepting the last would wrap the count to 0.
    for (int i = 0; i < 65536; ++i) text += "e\r\n";
    const CFileStageProfile p = ParseText(text);
    EXPECT_EQ(p.EntryCount(), 65535u);
}

TEST(StageProfile, LastLineWithoutCrLfIsNotReadAndBareLfJoinsLines) {
    const CFileStageProfile p = ParseText(StageProfileWriter().Entry("one").Raw("two").Text());
    ASSERT_EQ(p.EntryCount(), 1u);
    EXPECT_STREQ(p.Entry(0).name, "one");
    const CFileStageProfile q = ParseText("a\nb\r\n");
    ASSERT_EQ(q.EntryCount(), 1u);
    EXPECT_STREQ(q.Entry(0).name, "a\nb");
}

// The bad-data cases: none may read outside the text, and each gives a defined result.
TEST(StageProfile, EmptyLinesShortTagsAndLongLinesStayInBounds) {
    const std::string longName(300, 'x');
    const CFileStageProfile p = ParseText(StageProfileWriter()
                                              .Line("")
                                              .Entry("<S")    // short S-tag: empty name, no overrun
                                              .Entry("<SO1")  // shorter than its 7 characters
                                              .Line("")
                                              .Entry("[D")    // not a time prefix
                                              .Entry(longName)
                                              .Entry(std::string(259, 'y'))
                                              .Line(std::string("ab\0cd", 5))  // NUL inside a line ends it
                                              .Text());
    // Of the eight lines, the two empty ones vanish uncounted, the one of 300 characters is
    // refused and five become entries; 259 characters still fit.
    EXPECT_EQ(p.RefusedLines(), 1u);
    ASSERT_EQ(p.EntryCount(), 5u);
    EXPECT_STREQ(p.Entry(0).name, "");
    // With no digits the tag reads as number 0, not as the 255 of an untagged entry.
    EXPECT_EQ(p.Entry(0).tagNumber, 0u);
    EXPECT_STREQ(p.Entry(1).name, "");
    EXPECT_EQ(p.Entry(1).tagNumber, 1u);
    EXPECT_STREQ(p.Entry(2).name, "[D");
    EXPECT_EQ(std::string(p.Entry(3).name).size(), 259u);
    EXPECT_STREQ(p.Entry(4).name, "ab");
}

TEST(StageProfile, TagModeIsZeroWithoutTagAndReparseStartsClean) {
    CFileStageProfile p;
    const std::string a = StageProfileWriter().Entry("x", "[N-]<SO5>").Text();
    p.Parse(a.data(), a.size());
    const std::string b = StageProfileWriter().Entry("y").Text();
    p.Parse(b.data(), b.size());
    ASSERT_EQ(p.EntryCount(), 1u);
    // The first parse left a loose file and a tag mode of 1; neither may show through after the
    // second.
    EXPECT_EQ(p.Entry(0).tagMode, 0u);
    EXPECT_EQ(p.LooseFiles(), 0u);
}

}  // namespace
