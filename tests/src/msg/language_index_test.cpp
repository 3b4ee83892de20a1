#include "src/msg/language_index.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override { saved = GetLanguageIndex(); }
    void TearDown() override { g_LanguageIndex = saved; }
    int saved = 3;
};

TEST_F(LanguageTest, PausePathsMoveIntoTheLanguageFolder) {
    struct Case {
        int language;
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {0, "data/pause/a.bin", "data/pause/a.bin"},
        {3, "data/pause/a.bin", "data/pause_en/a.bin"},
        {2, "data/pause/x/y.dds", "data/pause_ko/x/y.dds"},
        {3, "data/pausex/a.bin", "data/pausex/a.bin"},
        {3, "data/pause", "data/pause"},
    };
    for (const Case& c : cases) {
        SetLanguageIndex(c.language);
        char out[kLocalizedPathBytes];
        EXPECT_STREQ(LocalizePausePath(out, c.path), c.expected) << c.path;
        char inPlace[kLocalizedPathBytes];
        std::strcpy(inPlace, c.path);
        EXPECT_STREQ(LocalizePausePath(inPlace, inPlace), c.expected) << c.path;
    }
    SetLanguageIndex(3);
    char small[12];
    EXPECT_STREQ(LocalizePausePath(small, "data/pause/abc.bin", sizeof(small)), "data/pause_");
}

TEST_F(LanguageTest, OnlyTheFourLanguagesAreAccepted) {
    SetLanguageIndex(1);
    EXPECT_STREQ(GetLanguageSuffix(), "_zh");
    SetLanguageIndex(4);
    SetLanguageIndex(-1);
    EXPECT_EQ(GetLanguageIndex(), 1);
}

TEST_F(LanguageTest, VariantNamesGetTheirSuffixOutsideJapanese) {
    char name[kReplacedNameBytes];
    SetLanguageIndex(3);
    MakeDbTable4LookupName(name, "abc", 2);
    EXPECT_STREQ(name, "abc|2");
    MakeDbTable4LookupName(name, "abc", 0);
    EXPECT_STREQ(name, "abc");
    SetLanguageIndex(0);
    MakeDbTable4LookupName(name, "abc", 2);
    EXPECT_STREQ(name, "abc");
}

TEST_F(LanguageTest, ReplaceAllReplacesEveryOccurrenceWithinTheBuffer) {
    char out[kReplacedNameBytes];
    ReplaceAll("a_X_b_X", out, "X", "long");
    EXPECT_STREQ(out, "a_long_b_long");
    ReplaceAll("", out, "X", "Y");
    EXPECT_STREQ(out, "");
    ReplaceAll("XXX", out, "XX", "-");
    EXPECT_STREQ(out, "-X");
    const std::string big(300, 'X');
    ReplaceAll(big.c_str(), out, "X", "YY");
    EXPECT_EQ(std::strlen(out), kReplacedNameBytes - 1);
}

TEST_F(LanguageTest, LookupsWithoutTheirTablesAnswerEmptyOrTheDefault) {
    EXPECT_STREQ(GetDbTable14Text(100000, 0), "");
    EXPECT_STREQ(FindDbTable4Message(0, "abc", "dflt"), "dflt");
    EXPECT_STREQ(FindDbTable4MessageOrEmpty(0, "abc"), "");
    EXPECT_STREQ(FindDbTable4Text(0, "abc", 1), "");
    EXPECT_STREQ(FindDbTable4MessageReplaced(0, "a%s", "%s", "b", "dflt"), "dflt");
    char out[16];
    EXPECT_EQ(FormatShort(out, "%s", "0123456789abcdefghij"), 20);
    EXPECT_EQ(std::strlen(out), 15u);
}

}  // namespace
