#include "src/string_tbl/file_string_tbl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "src/string_tbl/string_tbl_binding.h"
#include "src/string_tbl/text_catalogue.h"
#include "src/string_tbl/text_tables.h"
#include "src/util/number_text.h"
#include "tests/src/file/table_fixture.h"
#include "tests/support/string_tbl_writer.h"

namespace {

using zelk_test::StringTableDamage;
using zelk_test::StringTableTexts;
using zelk_test::write_string_table;

std::string TextOf(uint32_t t, uint32_t s) { return "t" + std::to_string(t) + "s" + std::to_string(s); }

// A file of `count` tables that holds every string the binding reads: "t<table>s<string>", followed by the
// conversions its readers pass arguments for.
StringTableTexts FullTexts(uint32_t count = kStringTableCount) {
    StringTableTexts tables(count);
    for (const TextDirectBinding& b : TextDirectBindings()) {
        if (b.fileTable >= count) continue;
        auto& table = tables[b.fileTable];
        if (table.size() <= b.string) table.resize(b.string + 1u);
        table[b.string] = TextOf(b.fileTable, b.string) + (b.conversions ? std::string(" ") + b.conversions : "");
    }
    return tables;
}

uint32_t Word(const CFileBase& f, size_t at) {
    uint32_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(f.buffer) + at, 4);
    return v;
}

// Every element of every text table, as it stood before the test (the binding writes program-wide tables).
class StringTable : public table_test::Tables {
protected:
    void SetUp() override {
        Tables::SetUp();
        for (const TextTableInfo& t : TextTableCatalogue()) saved_.emplace_back(t.elements, t.elements + t.count);
        savedEmpty_ = EmptyText;
    }
    void TearDown() override {
        loader_.reset();
        size_t i = 0;
        for (const TextTableInfo& t : TextTableCatalogue()) std::copy(saved_[i].begin(), saved_[i].end(), t.elements), ++i;
        EmptyText = savedEmpty_;
        Tables::TearDown();
    }
    CFileStringTbl& LoadTexts(const std::string& bytes) {
        loader_ = Load<CFileStringTbl>(bytes, 2u, 1u);
        return *loader_;
    }
    // Whether every element of the binding list still holds what it held before the test.
    bool AllBuiltIn() const {
        size_t i = 0;
        for (const TextTableInfo& t : TextTableCatalogue()) {
            if (!std::equal(saved_[i].begin(), saved_[i].end(), t.elements)) return false;
            ++i;
        }
        return true;
    }
    std::unique_ptr<CFileStringTbl> loader_;
    std::vector<std::vector<const char*>> saved_;
    const char* savedEmpty_ = nullptr;
};

TEST_F(StringTable, CatalogueHoldsEveryTableAndBindingOnce) {
    EXPECT_EQ(TextTableCatalogue().size(), 851u);
    std::set<int32_t> fileTables;
    for (const TextTableInfo& t : TextTableCatalogue())
        if (t.fileTable >= 0) fileTables.insert(t.fileTable);
    EXPECT_EQ(fileTables.size(), 837u);
    EXPECT_EQ(fileTables.count(0), 0u);
    EXPECT_EQ(fileTables.count(202), 0u);
    EXPECT_EQ(*fileTables.rbegin(), 855);
    size_t fromEmpty = 0;
    for (const TextCopyBinding& c : TextCopyBindings()) fromEmpty += c.source == &EmptyText;
    EXPECT_EQ(TextDirectBindings().size(), 3210u);
    EXPECT_EQ(TextCopyBindings().size() - fromEmpty, 96u);
    EXPECT_EQ(fromEmpty, 25u);
    std::set<const char**> elements;
    for (const TextDirectBinding& b : TextDirectBindings()) elements.insert(b.element);
    for (const TextCopyBinding& c : TextCopyBindings()) elements.insert(c.element);
    EXPECT_EQ(elements.size(), 3331u);
    // Copies start out showing their source's built-in text.
    EXPECT_EQ(TitleMenuTexts[3], PremiumAdventureTitleText);
    EXPECT_EQ(ProtagonistNameTexts[2], TorigaiNameText);
    EXPECT_EQ(MahjongCallTexts[0], EmptyText);
    EXPECT_EQ(PokerActionHelpTexts[0], nullptr);
}

TEST_F(StringTable, FullFileIsConvertedBoundAndReleased) {
    CFileStringTbl& f = LoadTexts(write_string_table(FullTexts()));
    ASSERT_EQ(f.result, 1);
    EXPECT_EQ(Word(f, 0), 856u);
    EXPECT_EQ(Word(f, 4), 8u - 4u);  // the directory follows the header
    EXPECT_STREQ(YesNoTexts[0], "t1s0");
    EXPECT_STREQ(PremiumAdventureTitleText, "t206s0");
    EXPECT_EQ(TitleMenuTexts[3], PremiumAdventureTitleText);
    EXPECT_STREQ(ProtagonistNameTexts[2], "t501s0");
    EXPECT_STREQ(ItemNameTexts[0], "");
    EXPECT_STREQ(ItemNameTexts[1177], "t252s1177");
    EXPECT_STREQ(BattleResultValueFormatTexts[1], "t95s1 %1.1f");
    EXPECT_EQ(MahjongCallTexts[0], EmptyText);
    EXPECT_EQ(PokerActionHelpTexts[0], nullptr);
    // The unit words of the amount texts follow the tables.
    EXPECT_STREQ(YenUnitText, "t11s0");

    loader_.reset();
    for (const TextDirectBinding& b : TextDirectBindings()) ASSERT_EQ(*b.element, StringTableReleasedText);
    for (const TextCopyBinding& c : TextCopyBindings()) ASSERT_EQ(*c.element, StringTableReleasedText);
    EXPECT_STREQ(MahjongCallTexts[0], "string_tbl released!");
    EXPECT_STREQ(EmptyText, "");
    EXPECT_EQ(PokerActionHelpTexts[0], nullptr);
    EXPECT_EQ(BoundStringTableImage(), nullptr);
}

// The file the generated data tree carries: every element the binding feeds takes its text from it, so a
// run on that tree shows no built-in text where the file has one.
TEST_F(StringTable, TheDataTreesFullTableFeedsEveryElement) {
    const StringTableTexts tables = zelk_test::full_string_table_texts();
    ASSERT_EQ(tables.size(), size_t(kStringTableCount));
    EXPECT_TRUE(tables[0].empty());
    EXPECT_TRUE(tables[202].empty());
    EXPECT_EQ(tables[252].size(), 1178u) << "as long as ItemNameTexts";
    CFileStringTbl& f = LoadTexts(write_string_table(tables));
    ASSERT_EQ(f.result, 1);
    for (const TextDirectBinding& b : TextDirectBindings()) {
        ASSERT_NE(*b.element, nullptr);
        ASSERT_EQ(*b.element, FindStringTableImageText(f.buffer, b.fileTable, b.string)) << b.fileTable << "/" << b.string;
        ASSERT_EQ(*b.element, zelk_test::full_string_table_text(b.fileTable, b.string));
    }
    EXPECT_STREQ(TitleMenuTexts[0], "t208_0");
    EXPECT_STREQ(TimesCountFormatText, "t9_0 %d");
    EXPECT_STREQ(BattleResultValueFormatTexts[1], "t95_1 %1.1f");
    EXPECT_STREQ(ItemNameTexts[0], "") << "the element the binding leaves alone";
}

TEST_F(StringTable, OtherTableCountsAreConvertedButNotBound) {
    for (const uint32_t count : {0u, 855u, 857u}) {
        SCOPED_TRACE(count);
        CFileStringTbl& f = LoadTexts(write_string_table(FullTexts(count)));
        ASSERT_EQ(f.result, 1);
        EXPECT_EQ(Word(f, 0), count);
        EXPECT_EQ(Word(f, 4), count > 0 ? 4u : 0u);
        EXPECT_TRUE(AllBuiltIn());
        loader_.reset();
        EXPECT_TRUE(AllBuiltIn());
    }
}

TEST_F(StringTable, TheLoadedFileAnswersItsStringsWhetherOrNotItIsBound) {
    EXPECT_STREQ(GetStringTableFileText(127, 54), "") << "no string table loaded";
    StringTableTexts tables(128);
    tables[127].resize(56);
    tables[127][54] = "the title";
    tables[127][55] = "the text";
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged);
        CFileStringTbl& f = LoadTexts(write_string_table(tables, damaged ? StringTableDamage{.cutBytes = 3} : StringTableDamage{}));
        g_pFileStringTbl = &f;
        EXPECT_STREQ(GetStringTableFileText(127, 54), damaged ? "" : "the title");
        EXPECT_STREQ(GetStringTableFileText(127, 55), damaged ? "" : "the text");
        EXPECT_STREQ(GetStringTableFileText(127, 53), "") << "an absent string";
        EXPECT_STREQ(GetStringTableFileText(127, 56), "") << "past the table's strings";
        EXPECT_STREQ(GetStringTableFileText(128, 0), "") << "past the tables";
        EXPECT_TRUE(AllBuiltIn()) << "128 tables are not bound";
        g_pFileStringTbl = nullptr;
        loader_.reset();
    }
}

TEST_F(StringTable, MalformedFilesAreTreatedAsFailedReads) {
    const struct Case {
        const char* what;
        StringTableDamage damage;
    } cases[] = {
        {"string offset past the end", {.badStringOffsetTable = 1}},
        {"array offset past the end", {.badArrayOffsetTable = 252}},
        {"directory offset past the end", {.badDirectoryOffset = true}},
        {"last string unterminated", {.unterminatedLastString = true}},
        {"file cut short", {.cutBytes = 3}},
        {"more tables than the directory holds", {.tableCountOverride = 0x10000000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFileStringTbl& f = LoadTexts(write_string_table(FullTexts(), c.damage));
        EXPECT_EQ(f.result, 0);
        EXPECT_TRUE(f.loaded);
        EXPECT_TRUE(AllBuiltIn());
        loader_.reset();
        EXPECT_TRUE(AllBuiltIn());
    }
    for (const size_t length : {0u, 3u, 7u}) {
        SCOPED_TRACE(length);
        EXPECT_EQ(LoadTexts(std::string(length, '\0')).result, 0);
        EXPECT_TRUE(AllBuiltIn());
    }
}

TEST_F(StringTable, OverlappingFieldsAreRefused) {
    // Table 0's string-offset array is the header itself.
    std::string bytes = write_string_table({{std::string("a")}});
    bytes[8 + 4 + 3] = 0;  // array offset 0 ...
    bytes[8 + 7] = 1;      // ... but one string claimed
    std::vector<uint8_t> image(bytes.begin(), bytes.end());
    EXPECT_FALSE(FixUpStringTableImage(image.data(), uint32_t(image.size())));
    std::string overlap = write_string_table({{std::string("a")}, {std::string("b")}});
    // Table 1's array is table 0's.
    std::memcpy(overlap.data() + 8 + 12, overlap.data() + 8 + 4, 4);
    std::vector<uint8_t> image2(overlap.begin(), overlap.end());
    EXPECT_FALSE(FixUpStringTableImage(image2.data(), uint32_t(image2.size())));
}

// Writes a big-endian word into a file's bytes.
void PutWord(std::string& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char(v >> (24 - 8 * i));
}

TEST_F(StringTable, ADirectoryOrArrayMustEndInsideTheImage) {
    // One table of one string: the directory at 8, the array at 16, "ab" at 20; 23 bytes. Each case moves
    // the directory or the array to the end and appends what it holds, so the image reads well when the
    // appended bytes count and is refused when the stated size ends before them.
    const std::string plain = write_string_table({{std::string("ab")}});
    ASSERT_EQ(plain.size(), 23u);
    struct Case {
        const char* what;
        size_t field;      // the offset field moved to the old end
        std::string tail;  // the bytes appended there (big-endian)
    };
    std::string emptyTable(8, '\0');  // a directory entry of no strings
    std::string array(4, '\0');
    PutWord(array, 0, 20);  // the array's one element still names "ab"
    const Case cases[] = {
        {"directory", 4, emptyTable},
        {"array", 12, array},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = plain + c.tail;
        PutWord(bytes, c.field, 23);
        for (const uint32_t cut : {1u, 4u, uint32_t(c.tail.size())}) {
            std::vector<uint8_t> image(bytes.begin(), bytes.end());
            EXPECT_FALSE(FixUpStringTableImage(image.data(), uint32_t(image.size()) - cut)) << cut;
        }
        std::vector<uint8_t> image(bytes.begin(), bytes.end());
        ASSERT_TRUE(FixUpStringTableImage(image.data(), uint32_t(image.size())));
        EXPECT_STREQ(FindStringTableImageText(image.data(), 0, 0), c.field == 12 ? "ab" : nullptr);
    }
}

TEST_F(StringTable, FieldsThatShareBytesOrStringsThatRunPastTheEndAreFailedReads) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The directory starts at 4, inside the header: its one entry reads the directory offset (4) as the
    // string count and table 0's count, set to 16, as the array offset, which names a whole array of four.
    std::string directoryOnHeader =
        write_string_table({{std::string("a"), std::string("b"), std::string("c"), std::string("d")}});
    PutWord(directoryOnHeader, 4, 4);
    PutWord(directoryOnHeader, 8, 16);
    // Table 0's array is the directory.
    std::string arrayOnDirectory = write_string_table({{std::string("ab")}});
    PutWord(arrayOnDirectory, 12, 8);
    // Table 0's array begins in the directory's last byte (table 1's zero array offset), so its one element
    // reads as an absent string.
    std::string lastByteShared = write_string_table({{std::string("ab")}, {}});
    ASSERT_EQ(lastByteShared.size(), 31u);
    PutWord(lastByteShared, 12, 23);
    // Table 0's array moved to the end, its second element naming the array itself: once converted, the
    // two elements hold offsets back to the strings, with no zero byte before the end.
    std::string stringOnItsArray = write_string_table({{std::string("ab"), std::string("cd")}});
    ASSERT_EQ(stringOnItsArray.size(), 30u);
    stringOnItsArray += std::string(8, '\0');
    PutWord(stringOnItsArray, 30, 24);
    PutWord(stringOnItsArray, 34, 30);
    PutWord(stringOnItsArray, 12, 30);
    const Case cases[] = {
        {"directory over the header", directoryOnHeader},
        {"array over the directory", arrayOnDirectory},
        {"array over the directory's last byte", lastByteShared},
        {"string over its own array", stringOnItsArray},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFileStringTbl& f = LoadTexts(c.bytes);
        EXPECT_EQ(f.result, 0);
        g_pFileStringTbl = &f;
        EXPECT_STREQ(GetStringTableFileText(0, 0), "");
        EXPECT_STREQ(GetStringTableFileText(0, 1), "");
        g_pFileStringTbl = nullptr;
        loader_.reset();
    }
}

TEST_F(StringTable, ATableNumberAtTheCountNamesNoTable) {
    // The words after the directory would read as a table whose first string is "zz": table 0's first two
    // converted elements (20 and 18) and the bytes of "\x04" and the two empty strings (04 00 00 00).
    CFileStringTbl& f = LoadTexts(
        write_string_table({{std::string("a"), std::string("\x04"), std::string(), std::string(), std::string("zz")}}));
    ASSERT_EQ(f.result, 1);
    g_pFileStringTbl = &f;
    EXPECT_STREQ(GetStringTableFileText(0, 4), "zz");
    EXPECT_STREQ(GetStringTableFileText(1, 0), "");
    EXPECT_EQ(FindStringTableImageText(f.buffer, 1, 0), nullptr);
    g_pFileStringTbl = nullptr;
}

TEST_F(StringTable, MissingOrMismatchedTextsKeepTheirBuiltInText) {
    StringTableTexts tables = FullTexts();
    tables[9][0] = "%s times";             // TimesCountFormatText is printed with an int
    tables[10][0] = "%2d%% times";          // the same conversions, and a literal percent sign
    tables[1][1].reset();                   // YesNoTexts[1]: absent string
    tables[58].clear();                     // ArenaWeaponNameTexts: empty table
    tables[223][0] = "100%";                // a lone percent sign at the end is no conversion
    tables[419][0] = "%d chips, %2$s";      // a numbered argument its reader never passes
    const char* prompt = RouletteBetPromptFormatText;
    const char* times = TimesCountFormatText;
    const char* no = YesNoTexts[1];
    const char* weapon = ArenaWeaponNameTexts[4];
    CFileStringTbl& f = LoadTexts(write_string_table(tables));
    ASSERT_EQ(f.result, 1);
    EXPECT_EQ(TimesCountFormatText, times);
    EXPECT_STREQ(TimesCountPaddedFormatText, "%2d%% times");
    EXPECT_EQ(YesNoTexts[1], no);
    EXPECT_STREQ(YesNoTexts[0], "t1s0");
    EXPECT_EQ(ArenaWeaponNameTexts[4], weapon);
    EXPECT_STREQ(OkText, "100%");
    EXPECT_EQ(RouletteBetPromptFormatText, prompt);
    // A zero string offset stays zero through the conversion.
    const uint8_t* entry = static_cast<const uint8_t*>(f.buffer) + 8 + 8;
    int32_t arrayRel;
    std::memcpy(&arrayRel, entry + 4, 4);
    int32_t second;
    std::memcpy(&second, entry + 4 + arrayRel + 4, 4);
    EXPECT_EQ(second, 0);
    // Releasing turns what the binding wrote into the notice; the texts it left alone keep their built-in text.
    loader_.reset();
    EXPECT_EQ(YesNoTexts[0], StringTableReleasedText);
    EXPECT_EQ(TimesCountPaddedFormatText, StringTableReleasedText);
    EXPECT_EQ(TimesCountFormatText, times);
    EXPECT_EQ(YesNoTexts[1], no);
    EXPECT_EQ(ArenaWeaponNameTexts[4], weapon);
}

TEST_F(StringTable, LoaderGoneBeforeItsReadBindsNothing) {
    const std::string path = dir.write("pending.bin", write_string_table(FullTexts()));
    {
        CFileStringTbl pending(path.c_str(), 2u, 1u);
    }
    Pump();
    EXPECT_TRUE(AllBuiltIn());
    auto missing = LoadMissing<CFileStringTbl>(2u, 1u);
    EXPECT_EQ(missing->result, 0);
    EXPECT_TRUE(AllBuiltIn());
}

// Where an element of the binding list lives: its table's name and its element number.
struct ElementName {
    const char* table;
    uint32_t index;
};
ElementName NameOf(const char** element) {
    for (const TextTableInfo& t : TextTableCatalogue())
        if (element >= t.elements && element < t.elements + t.count) return {t.name, uint32_t(element - t.elements)};
    return {"?", 0};
}

// Whether every element the file feeds holds a readable text: not null, not empty, not the release notice.
void ExpectEveryFedElementReadable(const char* when) {
    for (const TextDirectBinding& b : TextDirectBindings()) {
        const ElementName n = NameOf(b.element);
        ASSERT_NE(*b.element, nullptr) << when << ": " << n.table << "[" << n.index << "]";
        EXPECT_STRNE(*b.element, "") << when << ": " << n.table << "[" << n.index << "]";
        EXPECT_NE(*b.element, StringTableReleasedText) << when << ": " << n.table << "[" << n.index << "]";
    }
}

TEST_F(StringTable, EveryFedElementHoldsAReadableTextBeforeBinding) {
    ASSERT_EQ(BoundStringTableImage(), nullptr);
    ExpectEveryFedElementReadable("before binding");
    // A copy starts out with its source's text, so it reads the same before binding too.
    for (const TextCopyBinding& c : TextCopyBindings()) {
        const ElementName n = NameOf(c.element);
        EXPECT_EQ(*c.element, *c.source) << n.table << "[" << n.index << "]";
    }
    // The elements the binding leaves alone keep the empty text (or none).
    EXPECT_EQ(ItemNameTexts[0], EmptyText);
    EXPECT_EQ(BattleRatingDetailTexts[0], EmptyText);
    EXPECT_EQ(PokerActionHelpTexts[0], nullptr);
    EXPECT_STREQ(EmptyText, "");
}

// The conversions readers pass arguments for, element by element (elements `first` to `last` of the table);
// every other fed element is printed as it stands and holds none.
TEST_F(StringTable, BuiltInFormatTextsCarryTheConversionsTheirReadersPass) {
    const struct Row {
        const char* table;
        uint32_t first;
        uint32_t last;
        const char* conversions;
    } rows[] = {
        {"TimesCountFormatText", 0, 0, "%d"},
        {"TimesCountPaddedFormatText", 0, 0, "%2d"},
        {"ItemGainedFormatText", 0, 0, "%s"},
        {"ItemLostFormatText", 0, 0, "%s"},
        {"ItemRepairedFormatText", 0, 0, "%s"},
        {"AmmoRefilledFormatText", 0, 0, "%s"},
        {"PlainFormatText", 0, 0, "%s"},
        {"ExperiencePointsFormatText", 0, 0, "%d"},
        {"ArenaPointsFormatText", 0, 0, "%d"},
        {"ArenaRestrictedFormatText", 0, 0, "%s"},
        {"TagPartnerConfirmFormatText", 0, 0, "%s"},
        {"SaveDataNumberFormatText", 0, 0, "%02d"},
        {"HitRequestLabelTexts", 1, 1, "%s"},
        {"BattleResultValueFormatTexts", 0, 0, "%9d"},
        {"BattleResultValueFormatTexts", 1, 1, "%1.1f"},
        {"BattleResultValueFormatTexts", 2, 2, "%9d"},
        {"BattleResultValueFormatTexts", 3, 3, "%2d"},
        {"BattleResultValueFormatTexts", 4, 4, "%1.1f"},
        {"TournamentRoundFormatTexts", 0, 2, "%s"},
        {"TournamentPrizeFormatTexts", 0, 2, "%d"},
        {"TournamentFeeFormatText", 0, 0, "%d"},
        {"OrderRewardLabelTexts", 3, 3, "%d"},
        {"OrderTimeBonusTexts", 2, 2, "%d"},
        {"CompleteBonusTexts", 1, 1, "%d"},
        {"TotalPrizeMoneyTexts", 1, 1, "%d"},
        {"TrainingPeriodTexts", 1, 1, "%d"},
        {"EquipSlotsLeftFormatText", 0, 0, "%d"},
        {"WinLossFormatText", 0, 0, "%d %d"},
        {"TurnCountFormatText", 0, 0, "%d"},
        {"LevelFormatText", 0, 0, "%d"},
        {"ItemCountFormatText", 0, 0, "%d"},
        {"BattleRatingDetailTexts", 1, 3, "%d"},
        {"NetRankingBusyFormatText", 0, 0, "%c %c %c"},
        {"RewardMessageTexts", 0, 0, "%d"},
        {"RewardMessageTexts", 1, 3, "%s"},
        {"KeepDisplaySettingCountdownText", 0, 0, "%i"},
        {"ItemNameTexts", 1035, 1040, "%s"},
        {"KaraokeSongRecordFormatTexts", 0, 0, "%d %d %d"},
        {"RoundsOfFormatText", 0, 0, "%d"},
        {"BettorsFormatText", 0, 0, "%d %5d"},
        {"PointsFormatText1", 0, 0, "%d"},
        {"ShogiOpeningTexts", 6, 6, "%d"},
        {"ShogiMoveFormatTexts", 0, 0, "%s"},
        {"ShogiMoveFormatTexts", 1, 1, "%s %s"},
        {"ShogiMoveFormatTexts", 2, 2, "%3d"},
        {"ShogiMoveFormatTexts", 4, 4, "%d"},
        {"MonthFormatText1", 0, 0, "%d"},
        {"MonthFormatText2", 0, 0, "%d"},
        {"MonthFormatText3", 0, 0, "%s"},
        {"PointsFormatText2", 0, 0, "%2d"},
        {"PointsFormatText3", 0, 0, "%d"},
        {"PointsFormatText4", 0, 0, "%d"},
        {"TotalPointsFormatText", 0, 0, "%d"},
        {"KoiKoiRoundsFormatText", 0, 0, "%d"},
        {"TotalStakeFormatText", 0, 0, "%d %d %d"},
        {"CatchReportFormatText1", 0, 0, "%s %d"},
        {"CatchReportFormatText2", 0, 0, "%s %d"},
        {"CaseContentFormatText", 0, 0, "%s"},
        {"FishRecordFormatText", 0, 0, "%s %d %s"},
        {"RegularCustomersFormatText", 0, 0, "%d"},
        {"GolfPracticeMenuTexts", 6, 6, "%s"},
        {"GolfSlopeFormatTexts", 0, 5, "%d"},
        {"GolfSlopeFormatTexts", 8, 8, "%.1f"},
        {"OichokabuStakeFormatText", 0, 0, "%d"},
        {"OichokabuResultFormatText", 0, 0, "%d"},
        {"RouletteBetPromptFormatText", 0, 0, "%d"},
        {"RouletteOddsRemainFormatText", 0, 0, "%d %s"},
        {"RouletteOddsBetFormatText", 0, 0, "%d %s"},
        {"RouletteOddsMaxFormatText", 0, 0, "%d"},
        {"RouletteTotalsFormatText", 0, 0, "%s %s"},
        {"OrdinalSuffixFormatTexts", 0, 3, "%d"},
        {"MahjongScoreUnitTexts", 9, 11, "%2d"},
        {"BilliardsFirstPlayerFormatText", 0, 0, "%s"},
        {"BilliardsTurnFormatText", 0, 0, "%s"},
        {"BilliardsGroupDecidedFormatText", 0, 0, "%s %s %s %s"},
        {"BilliardsResultFormatText1", 0, 0, "%5s %5s %5s %5s %5s"},
        {"BilliardsResultFormatText2", 0, 0,
         "%s %-10s %s %s %10s %s %-5s %s %s %5s %s %-5s %s %s %5s %s %-5s %s %s %5s %s %-5s %s %s %5s %s %-5s %s %s "
         "%5s"},
        {"BilliardsResultFormatText3", 0, 0, "%s %-10s %s %s %10s %s %-5s %s %s %5s"},
        {"BallsLeftFormatText", 0, 0, "%s"},
        {"MailCountFormatText", 0, 0, "%03d %03d"},
        {"MailSenderFormatText", 0, 0, "%s %s"},
        {"CompletionCountFormatText", 0, 0, "%03d %03d"},
        {"CompletionCountColorFormatText", 0, 0, "%03d %03d"},
        {"ProfileFieldTexts", 7, 7, "%d"},
        {"ProfileFieldTexts", 9, 9, "%d"},
        {"CompletionRowTexts", 7, 7, "%d"},
        {"ResolutionFormatText", 0, 0, "%d %d"},
        {"RefreshRateFormatText", 0, 0, "%.2f"},
        {"DiscardResultFormatTexts", 0, 1, "%s"},
        {"WeaponServiceTexts", 4, 4, "%s"},
        {"StockFormatText1", 0, 0, "%2d %2d %s"},
        {"StockFormatText2", 0, 0, "%2d %2d"},
        {"StockFormatText3", 0, 0, "%2d %s"},
        {"StockFormatText4", 0, 0, "%2d"},
        {"PointsFormatText5", 0, 0, "%2d"},
    };
    std::set<std::pair<std::string, uint32_t>> listed;
    for (const Row& r : rows)
        for (uint32_t i = r.first; i <= r.last; ++i) listed.insert({r.table, i});
    for (const TextDirectBinding& b : TextDirectBindings()) {
        const ElementName n = NameOf(b.element);
        const char* expected = "";
        for (const Row& r : rows)
            if (std::strcmp(r.table, n.table) == 0 && n.index >= r.first && n.index <= r.last) expected = r.conversions;
        char found[512];
        ListTextConversions(*b.element, found, sizeof found);
        EXPECT_STREQ(found, expected) << n.table << "[" << n.index << "] \"" << *b.element << "\"";
        // The binding list asks the file for the same conversions.
        EXPECT_STREQ(b.conversions != nullptr ? b.conversions : "", expected) << n.table << "[" << n.index << "]";
        listed.erase({n.table, n.index});
    }
    EXPECT_TRUE(listed.empty()) << "a listed format element the file does not feed: "
                                << (listed.empty() ? "" : listed.begin()->first);
}

// A file that cannot be used binds nothing: the built-in texts stay in force, readable, through the loader's
// life and after it is gone.
TEST_F(StringTable, AFileThatCannotBeUsedLeavesTheBuiltInTextsInForce) {
    const struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"string offset past the end", write_string_table(FullTexts(), {.badStringOffsetTable = 208})},
        {"file cut short", write_string_table(FullTexts(), {.cutBytes = 5})},
        {"855 tables", write_string_table(FullTexts(855))},
        {"shorter than its header", std::string(6, '\0')},
    };
    const std::vector<const char*> before = [] {
        std::vector<const char*> v;
        for (const TextDirectBinding& b : TextDirectBindings()) v.push_back(*b.element);
        return v;
    }();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadTexts(c.bytes);
        EXPECT_EQ(BoundStringTableImage(), nullptr);
        ExpectEveryFedElementReadable(c.what);
        for (size_t i = 0; i < before.size(); ++i) ASSERT_EQ(*TextDirectBindings()[i].element, before[i]) << i;
        loader_.reset();
        ExpectEveryFedElementReadable(c.what);
    }
    auto missing = LoadMissing<CFileStringTbl>(2u, 1u);
    EXPECT_EQ(missing->result, 0);
    ExpectEveryFedElementReadable("no file");
    EXPECT_STRNE(TitleMenuTexts[0], "");
    EXPECT_STRNE(TitleMenuHelpTexts[0], "");
    EXPECT_EQ(TitleMenuTexts[3], PremiumAdventureTitleText);
}

// Texts the screens show as they stand until a string table is bound, and keep when the file cannot be used.
TEST_F(StringTable, QuotedScreenTextsAreTheBuiltInTexts) {
    const struct Case {
        const char* const* element;
        const char* text;
    } cases[] = {
        {&ClubBillTexts[0], "領収書"},
        {&ClubBillTexts[1], "セット料金"},
        {&ClubBillTexts[2], "指名料金"},
        {&ClubBillTexts[3], "飲食料金"},
        {&ClubBillTexts[4], "サービス料金"},
        {&ClubBillTexts[5], "合計"},
        {&BilliardsBonusPoseText, "雌豹のポーズ"},
        {&PlayerOneLabelKeyText, "１Ｐ"},
        {&PlayerTwoLabelKeyText, "２Ｐ"},
        {&BilliardsCameraHintText, "<Action:Button_Triangle@Billard>…カメラ切り替え"},
        {&BilliardsResultFormatText3,
         "結果\n\n%s%-10s%s      %s%10s\n\n\n\n\n\n%s%-5s%s      ショット成功率      %s%5s\n"},
        {&ScoreUnitTexts[1], "枚"},
        {&WonStateText, "勝利済"},
        {&NotWonStateText, "未勝利"},
        {&LevelCaptionText, "LEVEL"},
        {&PointsAbbrevText, "pts"},
        {&CompletionRowTexts[5], "未取得"},
        {&FishNameTexts[16], "リュウグウノツカイ"},
        {&UnknownChickText, "？？？？？"},
        {&FishRecordFormatText, "%s　%dcm\n釣人　%s"},
        {&CardNamePromptText, "カードに記録する名前を入力してください"},
        {&MassageCourseLabelText, "コース"},
        {&MassageCourseTexts[3], "超VIP限定・世界最高峰"},
        {&MassageSatisfactionLabelText, "満足度"},
        {&MassageFinishBonusLabelText, "フィニッシュボーナス"},
        {&MassageTotalSatisfactionLabelText, "総満足度"},
        {&MassageBestSatisfactionLabelText, "最高満足度"},
        {&MassageRatingLabelText, "評価"},
        {&ClubSalesLabelTexts[6], "資金残高"},
        {&RouletteEndBetConfirmText, "ベットを終了してもよろしいですか？"},
        {&RouletteBetSpotLimitText, "チップを賭けられる場所は5箇所までです。"},
        {&RouletteOddsRemainFormatText, "このオッズは%d倍です。\n残り%s枚ベットできます。"},
        {&RouletteOddsMaxFormatText, "このオッズは%d倍です。\nこれ以上ベットできません。"},
        {&RouletteTotalsFormatText, "総ベット数： %s枚\n配当チップ： %s枚"},
        {&CurrentWinPointsLabelText, "現在の勝ち点"},
        {&BetStatusLabelText, "賭け状況"},
        {&OichokabuDrawChoiceTexts[1], "もう一枚"},
        {&EverydayClothesText, "普段着"},
        {&InitialHairstyleText, "開始髪型"},
        {&UnknownFishText, "？？？？？"},
        {&KaraokeSongRecordFormatTexts[0], "歌唱回数:%d回 前回得点:%d 最高得点:%d"},
        {&KaraokeScoreLabelTexts[1], "GREAT!"},
        {&LetterboxArtworkText, "レターボックスアートワーク"},
        {&LetterboxArtworkHelpText, "16:9以外のアスペクト比を使用した\n画面のレターボックスアートワークを有効または無効にします。"},
        {&LodDistanceText, "ＬＯＤの距離"},
        {&LodDistanceHelpText, "ＬＯＤの描画距離を設定します。"},
        {&FxaaText, "ＦＸＡＡ"},
        {&CmaaText, "ＣＭＡＡ"},
        {&SsaoText, "ＳＳＡＯ"},
        {&SsaoHelpText, "スクリーン・スペース・アンビエント・オクルージョン\n（ＳＳＡＯ）を有効または無効に設定します。"},
        {&BilliardsResultFormatText1,
         "結果\n\n     ショット成功率      %5s\n        ファール         %5s\nコンビネーションショット %5s\n"
         "      キスショット       %5s\n    キャノンショット     %5s\n"},
    };
    ASSERT_EQ(BoundStringTableImage(), nullptr);
    for (const Case& c : cases) EXPECT_STREQ(*c.element, c.text) << "before binding: " << c.text;
    LoadTexts(write_string_table(FullTexts(), {.cutBytes = 5}));
    ASSERT_EQ(BoundStringTableImage(), nullptr);
    for (const Case& c : cases) EXPECT_STREQ(*c.element, c.text) << "after a failed bind: " << c.text;
}

TEST(TextConversions, ListsEachConversionAsWritten) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"%d %5d", "%d %5d"},
        {"<Color:10>%-10s and %1.1f%%", "%-10s %1.1f"},
        {"%03d/%03d", "%03d %03d"},
        {"100%", ""},
        {"%%d", ""},
        {"%c%c%c", "%c %c %c"},
        {"%zu %lld %hhx %jd %td %qd", "%zu %lld %hhx %jd %td %qd"},  // length modifiers belong to their conversion
        // What printf could still read an argument for, unrecognised here, never matches what a reader passes.
        {"%d and %2$s", "%d %?"},
        {"%1$d", "%?"},
        {"%*1$d", "%?"},
        {"%'d", "%?"},
        {"%d%S", "%d %?"},
        {"%I64d", "%?"},
        {"%*オ%d", "%? %d"},  // the "*" takes an argument even before a letter of another script
        {"%*", "%?"},
        {"50%オフ", ""},  // a percent sign before another script's letter is a literal one
        {nullptr, ""},
    };
    for (const auto& c : cases) {
        char out[64];
        ListTextConversions(c.text, out, sizeof out);
        EXPECT_STREQ(out, c.expected) << (c.text ? c.text : "null");
    }
}

TEST(TextConversions, TheListIsCutToItsBuffer) {
    // A file text may hold any number of conversions: the list stops at the buffer, terminated inside it.
    for (const uint32_t size : {1u, 4u, 6u}) {
        char out[8];
        std::memset(out, 'X', sizeof out);
        ListTextConversions("%d %d %d", out, size);
        EXPECT_EQ(std::strlen(out), size - 1u) << size;
        EXPECT_EQ(std::string(out), std::string("%d %d %d").substr(0, size - 1u)) << size;
        EXPECT_EQ(out[size], 'X') << size;
    }
}

}  // namespace
