/*
 * Builds caption record files in memory with write_caption_records, parses them with
 * CaptionRecordFile and checks the results. The first test reads a well-formed file back through
 * both lookups. The second damages a good file in one way at a time and expects Parse to fail,
 * give a message and leave no records behind.
 */
#include "src/hud/caption_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/caption_record_writer.h"

namespace {

using zelk_test::write_caption_records;

// Overwrites four bytes with v, lowest byte first; the string must already reach at + 4, since
// nothing here grows it. 0x12345678 at 0 leaves the bytes 78 56 34 12.
void PutU32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
}

TEST(CaptionRecords, RecordsAreFoundByIdAndByName) {
    const std::string file = write_caption_records(
        {{1, 0, "battle", "A fight", "cap_battle"}, {7, 5, "", "Chase", ""}, {9, 1, "chapter", "", "cap_ch"}});
    CaptionRecordFile records;
    char error[128] = {};
    ASSERT_TRUE(records.Parse(file.data(), file.size(), error, sizeof error)) << error;
    struct Case {
        uint32_t id;
        int32_t mode;
        const char* name;
        const char* text;
        const char* texture;
    };
    // These rows repeat what the writer was given above, so the two lists must change together.
    // Name, text and texture are each empty in at least one row.
    const Case cases[] = {{1, 0, "battle", "A fight", "cap_battle"}, {7, 5, "", "Chase", ""}, {9, 1, "chapter", "", "cap_ch"}};
    for (const Case& c : cases) {
        const BattleCaptionRecord* r = records.FindById(c.id);
        ASSERT_NE(r, nullptr) << c.id;
        EXPECT_EQ(r->mode, c.mode) << c.id;
        EXPECT_EQ(r->name, c.name) << c.id;
        EXPECT_EQ(r->text, c.text) << c.id;
        EXPECT_EQ(r->texture, c.texture) << c.id;
        if (c.name[0] != '\0') {
            // Comparing pointers shows that both lookups lead to one stored record, not to two
            // equal copies.
            EXPECT_EQ(records.FindByName(c.name), r) << c.id;
        }
    }
    EXPECT_EQ(records.FindById(2), nullptr);
    EXPECT_EQ(records.FindByName("nothing"), nullptr);
    EXPECT_EQ(records.FindByName(""), nullptr);  // a caption without a name is found by id only
}

TEST(CaptionRecords, ADamagedFileIsRefusedWholeWithAReason) {
    const std::string good = write_caption_records({{1, 0, "battle", "A fight", "cap"}, {2, 0, "b", "B", ""}});
    const size_t records = kCaptionRecordHeaderSize;  // the writer puts the records right after the header
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Patches a fresh copy of good, so damage does not add up from case to case and the length
    // stays right.
    auto with = [&](size_t at, uint32_t v) {
        std::string s = good;
        PutU32(s, at, v);
        return s;
    };
    std::string unterminated = good;
    unterminated.back() = 'x';  // the last string runs off the end of the block
    // 0xFFFFFFF0 is so near the top of 32 bits that a sum with 16 or more wraps: adding 0x20 gives
    // 0x10, which looks like a valid position.
    const Case cases[] = {
        {"empty", ""},
        {"short header", good.substr(0, 20)},
        {"magic", with(0, 0x12345678)},
        {"version", with(4, 2 | 24u << 16)},
        {"file size", with(zelk_test::kCaptionFileSizeOffset, static_cast<uint32_t>(good.size() + 1))},
        {"truncated", good.substr(0, good.size() - 3)},
        {"count past the end", with(zelk_test::kCaptionCountOffset, 0x10000000)},
        {"records outside", with(zelk_test::kCaptionRecordsOffset, static_cast<uint32_t>(good.size()))},
        {"records misaligned", with(zelk_test::kCaptionRecordsOffset, static_cast<uint32_t>(records + 2))},
        {"strings over the records", with(zelk_test::kCaptionStringsOffset, static_cast<uint32_t>(records))},
        {"strings past the end", with(zelk_test::kCaptionStringsOffset, 0xFFFFFFF0u)},
        {"text offset outside", with(records + 12, 0x7FFFFFFF)},
        {"unterminated string", unterminated},
    };
    for (const Case& c : cases) {
        CaptionRecordFile file;
        // A file read earlier is dropped by a failed read.
        ASSERT_TRUE(file.Parse(good.data(), good.size(), nullptr, 0));
        // The buffer starts as zeros, so a nonzero length afterwards can only come from Parse.
        char error[128] = {};
        EXPECT_FALSE(file.Parse(c.bytes.empty() ? nullptr : c.bytes.data(), c.bytes.size(), error, sizeof error)) << c.what;
        EXPECT_NE(std::strlen(error), 0u) << c.what;
        EXPECT_TRUE(file.Records().empty()) << c.what;
    }
}

}  // namespace
