// The fixed-layout story tables: coin lockers, enemy names and captions.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "src/file/file_caption.h"
#include "src/file/file_coin_locker.h"
#include "src/file/file_enemy_name_tbl.h"
#include "tests/src/file/table_fixture.h"
#include "tests/support/story_table_writer.h"

namespace {

using table_test::Str;

class StoryTables : public table_test::Tables {};

// A locker record is four words: item, flag group, flag bit, and 1 to set or 0 to clear. A locker
// with a bad or absent flag reference still gives its item; only the flag change is dropped.
TEST_F(StoryTables, CoinLockersGiveTheirItemAndSetOrClearTheirFlag) {
    // Lockers not overwritten below keep item 1179 with no flag, so GetItem(50) reads back the
    // fill.
    std::vector<std::array<int32_t, 4>> records(kCoinLockerCount, {1179, -1, -1, 0});
    records[0] = {12, 3, 4, 1};   // sets flag (3, 4)
    records[1] = {13, 3, 5, 0};   // clears flag (3, 5)
    records[2] = {14, -1, 6, 1};  // no flag: no group
    records[3] = {15, 3, -1, 1};  // no flag: no bit
    records[99] = {99, 0, 0, 0};
    records[4] = {16, 9999, 2, 1};    // a group past the flag table: refused
    records[5] = {17, 3, 200, 1};     // a bit past the group: refused
    records[6] = {18, -7, -9, 1};     // negative, but not the "none" value: refused
    auto t = Load<CFileCoinLocker>(zelk_test::write_coin_lockers(records), 2u, 0u, 0);
    ASSERT_NE(t->table, nullptr);
    EXPECT_EQ(t->GetItem(0), 12);
    EXPECT_EQ(t->GetItem(99), 99);
    EXPECT_EQ(t->GetItem(50), 1179);
    EXPECT_EQ(t->GetItem(100), int32_t(kCoinLockerNoItem));  // past the last locker

    // Set beforehand so that locker 1 has something to clear; on a flag that is already clear, the
    // check after ApplyFlag(1) would pass without any work done.
    Flag(3, 5, true);
    t->ApplyFlag(0);
    t->ApplyFlag(1);
    EXPECT_EQ(CScenarioState::TestFlag(3, 4, 1), 1);
    EXPECT_EQ(CScenarioState::TestFlag(3, 5, 0), 1);
    // The whole word of group 3 is kept, so a change to any of its bits shows, not just bits 4 and
    // 5.
    const uint32_t before = CScenarioState::s_flags[3];
    t->ApplyFlag(2);
    t->ApplyFlag(3);
    t->ApplyFlag(100);
    EXPECT_EQ(CScenarioState::s_flags[3], before);
    for (uint32_t n : {4u, 5u, 6u}) {
        EXPECT_EQ(t->GetItem(n), int32_t(12 + n)) << n;
        t->ApplyFlag(n);
    }
    EXPECT_EQ(CScenarioState::s_flags[3], before);
}

TEST_F(StoryTables, CoinLockersRefuseAShortFileAndAnswerEmpty) {
    std::vector<std::array<int32_t, 4>> records(kCoinLockerCount - 1, {12, 3, 4, 1});
    auto shortFile = Load<CFileCoinLocker>(zelk_test::write_coin_lockers(records), 2u, 0u, 0);
    // The last record's last word cut by one byte: the swap in place would run past the buffer.
    records.push_back({12, 3, 4, 1});
    auto oneByteShort = Load<CFileCoinLocker>(zelk_test::write_coin_lockers(records).substr(0, kCoinLockerFileBytes - 1), 2u, 0u, 0);
    auto missing = LoadMissing<CFileCoinLocker>(2u, 0u, 0);
    // Refused and missing files still end up loaded, with a null table. Code waiting on IsLoaded
    // therefore finishes, and the accessors must cope with the null table themselves.
    for (CFileCoinLocker* t : {shortFile.get(), oneByteShort.get(), missing.get()}) {
        EXPECT_TRUE(t->IsLoaded());
        EXPECT_EQ(t->table, nullptr);
        EXPECT_EQ(t->GetItem(0), int32_t(kCoinLockerNoItem));
        t->ApplyFlag(0);
        // Record 0 of both cut files asks for flag (3, 4) to be set, so a clear flag here shows
        // that ApplyFlag took nothing from a refused file.
        EXPECT_EQ(CScenarioState::TestFlag(3, 4, 0), 1);
    }
}

// The second argument of GetName picks the list: 1 for list 1, 0 for list 2. List 2 starts where
// list 1 ends and gets the rest of the total, here 5 - 2 = 3 names, so index 0 of list 2 is the
// third name written.
TEST_F(StoryTables, EnemyNamesComeFromTwoLists) {
    auto t = Load<CFileEnemyNameTbl>(zelk_test::write_enemy_names(5, 2, {"Ao", "Kuro", "Aka", "Shiro", "Ki"}), 2u, 0u, 0);
    EXPECT_EQ(t->total, 5u);
    EXPECT_EQ(t->list1Count, 2u);
    EXPECT_EQ(t->list2Count, 3u);
    EXPECT_EQ(Str(t->GetName(1, 1)), "Kuro");
    EXPECT_EQ(Str(t->GetName(0, 0)), "Aka");
    EXPECT_EQ(Str(t->GetName(2, 0)), "Ki");
    EXPECT_EQ(t->GetName(2, 1), nullptr);  // equal to the count
    EXPECT_EQ(t->GetName(3, 0), nullptr);

    auto onlyList1 = Load<CFileEnemyNameTbl>(zelk_test::write_enemy_names(2, 2, {"A", "B"}), 2u, 0u, 0);
    EXPECT_EQ(onlyList1->list2Count, 0u);
    // An empty list 2 still has its pointer, just behind the two entries of list 1. Its count of 0
    // is what keeps GetName from reading there.
    EXPECT_EQ(onlyList1->list2, onlyList1->list1 + 2 * kEnemyNameEntryBytes);
    EXPECT_EQ(onlyList1->GetName(0, 0), nullptr);

    // Total 1 minus 3 would wrap to 4294967294 in unsigned arithmetic, so the count of list 2 has
    // to be held at 0. Bounds for list 1 follow its own count, not the total, which is why index 2
    // still answers.
    auto overclaimed = Load<CFileEnemyNameTbl>(zelk_test::write_enemy_names(1, 3, {"A", "B", "C"}), 2u, 0u, 0);
    EXPECT_EQ(overclaimed->list1Count, 3u);
    EXPECT_EQ(overclaimed->list2Count, 0u);  // list 1 claims more than the total: list 2 is empty
    EXPECT_EQ(Str(overclaimed->GetName(2, 1)), "C");
}

TEST_F(StoryTables, EnemyNamesRefuseFilesThatDoNotHoldTheirNames) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // A file is an 8-byte header with the two counts, then 7-byte entries, so "Seven77" fills its
    // entry and leaves no room for a terminator. With the huge total, 8 + 7 * 0xFFFFFFFF comes to
    // 1 in 32 bits, so a size check done in that width would accept the file.
    const Case cases[] = {
        {"counts past the end", zelk_test::write_enemy_names(4, 2, {"A", "B", "C"})},
        {"an entry without its end", zelk_test::write_enemy_names(2, 1, {"A", "Seven77"})},
        // The last entry's terminator is in the file, its padding byte is not.
        {"the last entry cut by a byte", zelk_test::write_enemy_names(2, 1, {"A", "B"}).substr(0, 8 + 2 * 7 - 1)},
        {"no counts", std::string("\0\0\0", 3)},
        {"huge counts", zelk_test::write_enemy_names(0xFFFFFFFFu, 0x7FFFFFFFu, {"A"})},
    };
    for (const Case& c : cases) {
        auto t = Load<CFileEnemyNameTbl>(c.bytes, 2u, 0u, 0);
        // A refusal leaves all three counts at 0, so even index 0 is out of range in both lists.
        EXPECT_EQ(t->total, 0u) << c.what;
        EXPECT_EQ(t->list1Count, 0u) << c.what;
        EXPECT_EQ(t->list2Count, 0u) << c.what;
        EXPECT_EQ(t->GetName(0, 1), nullptr) << c.what;
        EXPECT_EQ(t->GetName(0, 0), nullptr) << c.what;
    }
    auto missing = LoadMissing<CFileEnemyNameTbl>(2u, 0u, 0);
    EXPECT_EQ(missing->GetName(0, 1), nullptr);
}

// Caption a fills every optional part, while b leaves out condition, second picture and label. The
// refusal test patches these two records by byte position, so adding, removing or reordering
// captions here moves its targets.
std::vector<zelk_test::CaptionRecordSpec> TwoCaptions() {
    zelk_test::CaptionRecordSpec a;
    a.condition = {0x80000003u, 7, 8};
    a.action = {0x80000010u};
    a.picture = "pic_a";
    a.sub_picture = "pic_a2";
    a.kind = 4;
    a.label = "label a";
    zelk_test::CaptionRecordSpec b;
    b.action = {0x80000011u, 1};
    b.picture = "pic_b";
    b.kind = 9;
    return {a, b};
}

// The file stores big-endian words and offsets from its start. After loading, words are in host
// order and each offset counts from its own field, which lets the record accessors work without
// the file's base address.
TEST_F(StoryTables, CaptionsParseToHostOrderAndSelfRelativeOffsets) {
    auto t = Load<CFileCaption>(zelk_test::write_captions(TwoCaptions()), 3u, 0u, 0);
    ASSERT_NE(t->table, nullptr);
    ASSERT_EQ(t->GetCount(), 2u);
    const CaptionRecord* a = t->GetRecord(0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->condition_count, 3u);
    ASSERT_NE(a->Condition(), nullptr);
    EXPECT_EQ(a->Condition()[0], 0x80000003u);
    EXPECT_EQ(a->Condition()[2], 8u);
    EXPECT_EQ(a->Action()[0], 0x80000010u);
    EXPECT_EQ(Str(a->Picture()), "pic_a");
    EXPECT_EQ(Str(a->SubPicture()), "pic_a2");
    EXPECT_EQ(Str(a->Label()), "label a");
    EXPECT_EQ(a->caption_kind, 4u);

    const CaptionRecord* b = t->GetRecord(1);
    ASSERT_NE(b, nullptr);
    // 0 means absent and must be left out of the conversion to self-relative offsets; otherwise
    // the accessor would return a pointer instead of null.
    EXPECT_EQ(b->condition_offset, 0);  // no condition: 0 stays 0
    EXPECT_EQ(b->Condition(), nullptr);
    EXPECT_EQ(b->sub_picture_offset, 0);
    EXPECT_EQ(b->SubPicture(), nullptr);
    EXPECT_EQ(b->Label(), nullptr);
    EXPECT_EQ(b->Action()[1], 1u);
    EXPECT_EQ(b->caption_kind, 9u);
    EXPECT_EQ(t->GetRecord(2), nullptr);  // equal to the count
}

// Whether a code carries a string depends on the code and its argument count together: code 1
// names one with one argument but not with two, code 15 with four but not with three. Where there
// is one, it is the last argument.
TEST_F(StoryTables, CaptionCodesThatCarryAStringPointAtItAfterLoading) {
    struct Case {
        uint32_t code;
        uint32_t args;
        int32_t stringArg;  // -1: the code carries no string with this many arguments
    };
    const Case cases[] = {
        {1, 1, 0},   {37, 1, 0},  {0, 2, 1},   {43, 2, 1},  {15, 4, 3},  {57, 4, 3},
        {1, 2, -1},  {15, 3, -1}, {5, 1, -1},  {16, 1, -1}, {61, 1, -1},
    };
    for (const Case& c : cases) {
        zelk_test::CaptionRecordSpec r;
        r.label = "stage_name";
        // Arguments start as 7, so one converted by mistake no longer reads 7 after loading.
        r.action.assign(1 + c.args, 7u);
        r.action[0] = 0x80000000u | c.code;
        r.condition = {0x80000001u, 0};  // code 1 with one argument names a string too
        std::string bytes = zelk_test::write_captions({r});
        const uint32_t at = uint32_t(bytes.find("stage_name"));
        ASSERT_NE(at, uint32_t(std::string::npos));
        // The writer lays out the codes before the strings, so the file offsets can be patched in now.
        const auto patch = [&](const std::vector<uint32_t>& code, uint32_t index, uint32_t value) {
            // The needle is the code's words as big-endian bytes, built from the unpatched spec.
            // Each code can thus be found only before its own words are patched. For code 1,
            // action and condition share the first word and are told apart by the second, 7
            // against 0.
            std::string needle;
            for (uint32_t w : code)
                for (int k = 3; k >= 0; --k) needle += char((w >> (8 * k)) & 0xFF);
            const size_t start = bytes.find(needle);
            ASSERT_NE(start, std::string::npos);
            // Index 0 is the code word itself, so argument k is word 1 + k.
            zelk_test::put_be32(bytes, start + 4 * index, value);
        };
        if (c.stringArg >= 0) patch(r.action, 1 + uint32_t(c.stringArg), at);
        // The condition is patched in every case, so its string is checked even when the action
        // carries none.
        patch(r.condition, 1, at);
        auto t = Load<CFileCaption>(bytes, 3u, 0u, 0);
        ASSERT_NE(t->GetRecord(0), nullptr) << c.code;
        const CaptionRecord* rec = t->GetRecord(0);
        const uint32_t* cond = rec->Condition();
        // The loaded argument is a distance from its own address: an argument at byte 100 naming a
        // string at byte 180 holds 80.
        EXPECT_EQ(reinterpret_cast<const char*>(&cond[1]) + cond[1], rec->Label()) << c.code;
        const uint32_t* act = rec->Action();
        for (uint32_t k = 0; k < c.args; ++k) {
            if (int32_t(k) == c.stringArg)
                EXPECT_EQ(reinterpret_cast<const char*>(&act[1 + k]) + act[1 + k], rec->Label()) << c.code;
            else
                EXPECT_EQ(act[1 + k], 7u) << c.code << " argument " << k;
        }
    }
}

// An empty table is valid: the table pointer is set and only the count is 0, unlike a refused
// file, whose table is null.
TEST_F(StoryTables, AnEmptyCaptionTableHasNoRecords) {
    auto t = Load<CFileCaption>(zelk_test::write_captions({}), 3u, 0u, 0);
    ASSERT_NE(t->table, nullptr);
    EXPECT_EQ(t->GetCount(), 0u);
    EXPECT_EQ(t->GetRecord(0), nullptr);
}

TEST_F(StoryTables, CaptionFilesThatPointOutsideThemselvesAreRefused) {
    const std::string good = zelk_test::write_captions(TwoCaptions());
    const uint32_t size = static_cast<uint32_t>(good.size());
    struct Case {
        const char* what;
        size_t offset;
        uint32_t value;
    };
    // The header is four words: record offset, record count, code pool offset, and pool size in
    // words. Records are 32 bytes from byte 16 on, so 16 + 32 + 8 is the action offset of the
    // second record. That record's action has two words, and a count of 3 takes it one word past
    // the pool.
    const Case cases[] = {
        {"records past the end", 4, 1000},
        {"records at 0", 0, 0},
        {"unaligned records", 0, 18},
        {"code pool past the end", 12, 1000},  // its word count
        {"code pool over the records", 8, 16},
        {"picture past the end", 16 + 16, size},
        {"second picture past the end", 16 + 20, size + 5},
        {"condition outside the pool", 16 + 4, 50},
        {"action at 0 with words", 16 + 32 + 8, 0},
        {"action running past the pool", 16 + 32 + 12, 3},  // into the strings behind the pool
    };
    for (const Case& c : cases) {
        std::string bytes = good;
        zelk_test::put_be32(bytes, c.offset, c.value);
        auto t = Load<CFileCaption>(bytes, 3u, 0u, 0);
        EXPECT_EQ(t->table, nullptr) << c.what;
        EXPECT_EQ(t->GetCount(), 0u) << c.what;
        EXPECT_EQ(t->GetRecord(0), nullptr) << c.what;
        // The header must still be in file order, so checking has to come before the swap in
        // place; only these 16 bytes are compared.
        EXPECT_EQ(bytes.compare(0, 16, std::string(static_cast<const char*>(t->buffer), 16)), 0) << c.what;  // untouched
    }
    // A code pool that takes in the record array too: the records would be swapped twice.
    const auto be32 = [&good](size_t at) {
        uint32_t v = 0;
        // Without the cast, a byte of 0x80 or more would be sign-extended where char is signed and
        // would overwrite the higher bytes in v.
        for (size_t i = 0; i < 4; ++i) v = v << 8 | uint8_t(good[at + i]);
        return v;
    };
    std::string overlapping = good;
    zelk_test::put_be32(overlapping, 8, 16);
    // The pool's end stays where it was, so the range still lies inside the file and only an
    // overlap check can refuse it. With the pool at byte 80, behind two records, (80 - 16) / 4
    // adds 16 words.
    zelk_test::put_be32(overlapping, 12, (be32(8) - 16) / 4 + be32(12));  // the record words, then the code
    auto twice = Load<CFileCaption>(overlapping, 3u, 0u, 0);
    EXPECT_EQ(twice->table, nullptr);
    EXPECT_EQ(twice->GetRecord(0), nullptr);
    // Twelve bytes end before the fourth header word, the pool's size.
    auto shortFile = Load<CFileCaption>(good.substr(0, 12), 3u, 0u, 0);
    EXPECT_EQ(shortFile->table, nullptr);
    auto missing = LoadMissing<CFileCaption>(3u, 0u, 0);
    EXPECT_EQ(missing->GetCount(), 0u);
    EXPECT_EQ(missing->GetRecord(0), nullptr);
}

}  // namespace
