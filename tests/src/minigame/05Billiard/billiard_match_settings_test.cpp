/*
 * Checks the match settings block and the CPU parameter file that its character numbers point
 * into. The settings tests look at the block as raw bytes, since its defaults and its numbered
 * members go by byte position. The file tests build an image in memory, hand it to the load
 * callback and read the records back. The two halves meet in GetCpuParameters, which takes a
 * player's character number from the settings and looks it up in the loaded table.
 */
#include "src/minigame/05Billiard/billiard_match_settings.h"

#include <gtest/gtest.h>

#include <cstring>

#include "src/minigame/05Billiard/billiard_files.h"
#include "tests/support/billiard_cpu_writer.h"

namespace {

TEST(BilliardMatchSettings, InitSetsTheDefaults) {
    BilliardMatchSettings s;
    // Filling the block with 0xAB first exposes a byte that the initialiser skips: it would read
    // 0xAB instead of passing as a lucky 0.
    std::memset(&s, 0xAB, sizeof s);
    InitMatchSettings(&s);
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&s);
    for (int i = 0; i < 35; ++i) {
        const uint8_t want = (i == 1 || i == 5 || i == 6 || i == 7 || i == 8 || i == 20 || i == 28) ? 1 : (i == 9 ? 2 : 0);
        EXPECT_EQ(b[i], want) << "byte " << i;
    }
    EXPECT_FALSE(IsSolo(&s));
    EXPECT_FALSE(HasCpuCharacter(&s, 0));
    EXPECT_TRUE(HasCpuCharacter(&s, 1));
    EXPECT_EQ(CpuCharacterIndex(&s, 1), 0);
    EXPECT_EQ(CpuCharacterIndex(&s, 0), 10);
}

// A character number runs from 1 to 10 and its index is the number minus one, so 10 gives 9.
// Numbers outside that range, such as 0, 11 and 16, give the index 10, and so does an isCpu other
// than 1. Generic means isCpu is 1 while the number names no character.
TEST(BilliardMatchSettings, CharacterQueriesByNumber) {
    struct Case {
        uint8_t isCpu, character;
        bool hasCharacter, generic;
        int32_t index;
    };
    constexpr Case kCases[] = {
        {1, 0, false, true, 10},  {1, 1, true, false, 0},   {1, 10, true, false, 9},
        {1, 11, false, true, 10}, {1, 16, false, true, 10}, {2, 11, false, false, 10},  // isCpu must be exactly 1
        {0, 5, false, false, 10},
    };
    for (const Case& c : kCases) {
        BilliardMatchSettings s;
        InitMatchSettings(&s);
        s.isCpu[1] = c.isCpu;
        s.character[1] = c.character;
        EXPECT_EQ(HasCpuCharacter(&s, 1), c.hasCharacter) << int(c.character);
        EXPECT_EQ(SecondHasCpuCharacter(&s), c.hasCharacter) << int(c.character);
        EXPECT_EQ(IsGenericCpu(&s, 1), c.generic) << int(c.character);
        EXPECT_EQ(CpuCharacterIndex(&s, 1), c.index) << int(c.character);
        EXPECT_EQ(SecondCpuCharacterIndex(&s), c.index) << int(c.character);
        EXPECT_EQ(SecondCpuNumber(&s), c.character);
    }
}

TEST(BilliardMatchSettings, NumberedMembersStopAtTwentyEight) {
    BilliardMatchSettings s;
    InitMatchSettings(&s);
    uint8_t* base = reinterpret_cast<uint8_t*>(&s);
    EXPECT_EQ(MatchSettingsMemberAddress(&s, 0), base);
    EXPECT_EQ(MatchSettingsMemberAddress(&s, 27), base + 27);
    EXPECT_EQ(MatchSettingsMemberAddress(&s, 28), nullptr);
    EXPECT_EQ(MatchSettingsMemberAddress(&s, -1), nullptr);
    EXPECT_EQ(MatchSettingsMember(&s, 9), 2);
    EXPECT_EQ(MatchSettingsMember(&s, 28), 0) << "byte 28 holds 1 but is not a numbered member";
    // An address past the numbered members gives 0, which is also the answer for member 0, so a
    // result of 0 alone does not tell the two apart.
    EXPECT_EQ(MatchSettingsMemberIndex(&s, base + 24), 24);
    EXPECT_EQ(MatchSettingsMemberIndex(&s, base + 28), 0);
    EXPECT_EQ(MatchSettingsMemberIndex(&s, base + 34), 0);
    EXPECT_EQ(MatchSettingsMemberIndex(&s, base), 0);
}

// A CPU table handed to its loader as the file manager would.
struct LoadedCpu {
    // The file reads straight from bytes, so the string must stay unchanged while file is in use.
    // Members are destroyed in reverse order: declaring bytes before file keeps the image alive
    // until the file object is gone.
    explicit LoadedCpu(std::string image) : bytes(std::move(image)) {
        file.externalBuffer = true;
        file.buffer = bytes.data();
        CFileBase::OnLoadComplete(&file, static_cast<uint32_t>(bytes.size()), 1, 0);
    }
    std::string bytes;
    CFileBilliardCpu file{"cpu.bin", 1, 0};
};

TEST(BilliardCpuFile, RecordsAreReadBigEndianAndNameKeysKeepAllSixteenBytes) {
    std::vector<zelk_test::BilliardCpuRecordDesc> records(3);
    records[1].nameKey = "BILLIARD_CPU_01";
    records[1].bytes[0] = 3;     // lagSkill
    records[1].bytes[0xF] = 2;   // missAfter
    records[1].floats[0] = 0.8f;  // successRate
    records[1].floats[9] = 1.25f; // longShotFactor
    records[1].cushionFactors[3] = 0.5f;
    // Twenty characters are cut to the 16-byte field, which leaves no room for a terminator. The
    // check below therefore builds a string from exactly 16 bytes instead of comparing C strings.
    records[2].nameKey = std::string(20, 'X');
    // With -1 the header's count follows the records passed in, three here; the refusal test
    // passes a count of its own instead.
    LoadedCpu cpu(zelk_test::write_billiard_cpu(records, -1, 77));
    ASSERT_TRUE(cpu.file.IsValid());
    EXPECT_EQ(cpu.file.RecordCount(), 3u);
    EXPECT_EQ(cpu.file.m_headerWord3, 77u);
    const mng_billiard::CBilliardCpuParameters* r = cpu.file.GetRecord(1);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->nameKey, "BILLIARD_CPU_01");
    EXPECT_EQ(r->lagSkill, 3);
    EXPECT_EQ(r->missAfter, 2);
    EXPECT_FLOAT_EQ(r->successRate, 0.8f);
    EXPECT_FLOAT_EQ(r->longShotFactor, 1.25f);
    EXPECT_FLOAT_EQ(r->cushionFactors[3], 0.5f);
    EXPECT_EQ(std::string(cpu.file.GetRecord(2)->nameKey, 16), std::string(16, 'X')) << "all 16 bytes kept";
    EXPECT_EQ(cpu.file.GetRecord(3), nullptr);
    EXPECT_EQ(cpu.file.GetRecord(-1), nullptr);
}

TEST(BilliardCpuFile, ACountPastTheBytesIsRefused) {
    struct Case {
        std::string image;
        const char* what;
    };
    // The header takes 16 bytes and a record 96, so the last image ends one byte before its single
    // record does.
    const Case kCases[] = {
        {zelk_test::write_billiard_cpu({{}, {}}, 3), "three records counted, two present"},
        {zelk_test::write_billiard_cpu({}, 0xFFFFFFFFu), "a count that overflows 32 bits when multiplied"},
        {std::string(15, '\0'), "a short header"},
        {zelk_test::write_billiard_cpu({{}}).substr(0, 16 + 95), "a record cut short"},
    };
    for (const Case& c : kCases) {
        LoadedCpu cpu(c.image);
        EXPECT_TRUE(cpu.file.IsLoaded()) << c.what;
        EXPECT_FALSE(cpu.file.IsValid()) << c.what;
        EXPECT_EQ(cpu.file.RecordCount(), 0u) << c.what;
    }
}

// The lookup has three results: the record whose number equals the character number, the fixed
// defaults when that number lies past the table, and null while the file is absent or still
// loading. Character 1 reads record 1 here, not record 0.
TEST(BilliardCpuFile, ParametersOutsideTheRecordsAreTheFixedDefaults) {
    std::vector<zelk_test::BilliardCpuRecordDesc> records(2);
    records[1].floats[0] = 0.6f;
    LoadedCpu cpu(zelk_test::write_billiard_cpu(records));
    BilliardMatchSettings s;
    InitMatchSettings(&s);
    const mng_billiard::CBilliardCpuParameters* one = GetCpuParameters(&s, 1, &cpu.file);
    ASSERT_NE(one, nullptr);
    EXPECT_FLOAT_EQ(one->successRate, 0.6f);
    s.character[1] = 15;  // beyond the two records: not read past the table
    const mng_billiard::CBilliardCpuParameters* fallback = GetCpuParameters(&s, 1, &cpu.file);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->successRate, 1.0f) << "plays true";
    EXPECT_EQ(fallback->powerScale, 1.0f);
    EXPECT_EQ(fallback->nameKey[0], '\0');
    CFileBilliardCpu pending("cpu.bin", 1, 0);
    pending.loaded = false;  // still loading: no answer yet
    EXPECT_EQ(GetCpuParameters(&s, 1, &pending), nullptr);
    EXPECT_EQ(GetCpuParameters(&s, 1, nullptr), nullptr);
}

// Loaded means that the request has finished, not that it worked, so code that waits for a file
// must ask IsValid as well before it uses the records.
TEST(BilliardCpuFile, AFailedReadStillReportsLoaded) {
    CFileBilliardCpu file("cpu.bin", 1, 0);  // no file manager: the request cannot be made
    EXPECT_TRUE(file.IsLoaded());
    EXPECT_EQ(file.result, 0);
    EXPECT_FALSE(file.IsValid());
}

}  // namespace
