/*
 * Checks the application information object and the edition table behind it. The fixture publishes
 * one global object before each of its tests, and the free functions are then compared with what
 * that object answers for the current language. The object outlives the tests, so language changes
 * made in a body have to be undone afterwards. The last test reads the constant table alone and
 * needs no fixture.
 */
#include "src/app/app_information.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class AppInformationTest : public ::testing::Test {
protected:
    void SetUp() override { SetAppInfo(&g_AppInfoImpl); }
    void TearDown() override {
        ReleaseAppInfo();
        // Goes to the object directly, because the release above has already unpublished it.
        g_AppInfoImpl.SetLanguageType(0);
    }
};

}  // namespace

TEST_F(AppInformationTest, InitializeTakesTheEditionOneJapaneseRowAndSwapsTheButtons) {
    EXPECT_STREQ(GetTitleIdentifier(), "ZLKE00110");
    EXPECT_STREQ(g_AppInfoImpl.GetTitleCodeWithSuffix(), "ZLKE00110_00");
    EXPECT_EQ(GetLanguageCode(), 0);
    EXPECT_STREQ(g_AppInfoImpl.GetLanguageCodeText(), "ja");
    EXPECT_EQ(ConfirmButtonIndex, 0);
    EXPECT_EQ(CancelButtonIndex, 1);
    EXPECT_TRUE(IsConfirmButtonSwapped());
    EXPECT_TRUE(IsEditionKind1());
    EXPECT_FALSE(IsEditionKind2());
    EXPECT_FALSE(IsEditionKind3());
    EXPECT_FALSE(IsAppInfoFlagSet());
    EXPECT_EQ(GetAppInfoZero(), 0);
    EXPECT_EQ(GetAppInfoValue(), 0u);
    EXPECT_STREQ(GetServiceIdentifier(), "SVZLK0110");
}

TEST_F(AppInformationTest, LanguageTypesGiveTheirCodeBitAndGroup) {
    struct Case {
        int32_t type;
        const char* iso;
        uint32_t bit;
        int32_t group;
    };
    // Types 10 and 11 share a text and group but not a bit, as do 1 and 18. Types 7 and -1 fall
    // back to the bit and group of type 0.
    const Case cases[] = {
        {0, "ja", 0x2000, 0}, {1, "en", 0x4, 1},       {2, "fr", 0x10, 2},     {3, "es", 0x8, 3},
        {4, "de", 0x2, 4},    {5, "it", 0x20, 5},      {9, "ko", 0x4000, 9},   {10, "zh", 0x10000, 10},
        {11, "zh", 0x8000, 10}, {18, "en", 0x40000, 1}, {7, "", 0x2000, 0},    {-1, "", 0x2000, 0},
    };
    for (const Case& c : cases) {
        g_AppInfoImpl.SetLanguageType(c.type);
        EXPECT_STREQ(g_AppInfoImpl.GetLanguageCodeText(), c.iso) << c.type;
        EXPECT_EQ(g_AppInfoImpl.GetLanguageBit(), c.bit) << c.type;
        EXPECT_EQ(GetLanguageIdOf(c.type), c.group) << c.type;
        EXPECT_EQ(GetLanguageId(), c.group) << c.type;
    }
}

TEST_F(AppInformationTest, CurrentRowFollowsTheLanguageAndFallsBackToJapanese) {
    SelectLanguage(2);  // code 9
    EXPECT_EQ(GetLanguageCode(), 9);
    EXPECT_STREQ(GetServiceIdentifier(), "SVZLK0112");
    g_AppInfoImpl.SetLanguageType(7);  // no row of its own
    EXPECT_STREQ(GetServiceIdentifier(), "SVZLK0110");
    // Row 1 is edition 1 with language 0, the row used when the current type has none.
    EXPECT_EQ(g_AppInfoImpl.GetSignature(), kAppEditionTable[1].signature);
    // UpdateLanguageCode writes the code only; the type stays.
    g_AppInfoImpl.UpdateLanguageCode(11);
    EXPECT_STREQ(g_AppInfoImpl.GetLanguageCodeText(), "zh");
    // Still the 7 set earlier, although the text above already follows code 11.
    EXPECT_EQ(GetLanguageCode(), 7);
}

TEST_F(AppInformationTest, ReleaseClearsTheTitleCodeAndUnpublishes) {
    // TearDown releases again after this, so a second release must be harmless.
    ReleaseAppInfo();
    EXPECT_TRUE(IsAppInfoMissing());
    EXPECT_STREQ(g_AppInfoImpl.GetTitleCode(), "");
}

TEST(AppEditionTable, HasTheTwelveEditionLanguageRows) {
    // Each pair is edition kind, then language type. Order matters, since a test above indexes row
    // 1.
    const int32_t want[kEditionRowCount][2] = {{0, 0}, {1, 0}, {1, 10}, {1, 9}, {1, 1}, {1, 18},
                                               {2, 0}, {2, 10}, {2, 9}, {3, 0}, {3, 10}, {3, 9}};
    for (int i = 0; i < kEditionRowCount; ++i) {
        EXPECT_EQ(kAppEditionTable[i].editionKind, want[i][0]) << i;
        EXPECT_EQ(kAppEditionTable[i].languageType, want[i][1]) << i;
        EXPECT_EQ(std::strlen(kAppEditionTable[i].titleCode), 9u) << i;
        EXPECT_EQ(std::strlen(kAppEditionTable[i].service.serviceId), 9u) << i;
        EXPECT_STREQ(kAppEditionTable[i].titleSuffix, "00") << i;
    }
}
