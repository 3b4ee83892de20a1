/*
 * Serialises story tables into byte strings, high byte first. The locker and name tables are
 * written straight through, while the caption table stores absolute file offsets and so needs its
 * layout worked out before the first byte goes out. Single fields of a finished table can then be
 * overwritten in place.
 */
#include "tests/support/story_table_writer.h"

namespace zelk_test {

namespace {
namespace story_out {

void PutBe32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (24 - 8 * i)));
}

}  // namespace story_out
}  // namespace

// Overwrites four bytes without growing the string, so offset + 3 must lie inside it.
void put_be32(std::string& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>(value >> (24 - 8 * i));
}

// There is no header or count; the file is 16 bytes per record, and an empty list gives an empty
// string.
std::string write_coin_lockers(const std::vector<std::array<int32_t, 4>>& records) {
    std::string out;
    for (const auto& r : records)
        for (int32_t w : r) story_out::PutBe32(out, static_cast<uint32_t>(w));
    return out;
}

// Both counts are written as given and not compared with the names, so a test can make them
// disagree. Name i starts at byte 8 + 7 * i.
std::string write_enemy_names(uint32_t total, uint32_t list1_count, const std::vector<std::string>& names) {
    std::string out;
    story_out::PutBe32(out, total);
    story_out::PutBe32(out, list1_count);
    for (const std::string& n : names) {
        std::string entry = n.substr(0, 7);
        entry.resize(7, '\0');
        out += entry;
    }
    return out;
}

std::string write_captions(const std::vector<CaptionRecordSpec>& records) {
    constexpr uint32_t kHeader = 16;
    constexpr uint32_t kRecord = 32;
    const uint32_t recordsAt = kHeader;
    // One record with two condition words and one action word puts the code at 16 + 32 = 48, the
    // action at 48 + 8 = 56 and the strings at 48 + 12 = 60.
    const uint32_t codeAt = recordsAt + kRecord * static_cast<uint32_t>(records.size());
    std::vector<uint32_t> code;
    std::vector<std::array<uint32_t, 2>> codeRanges;  // per record: condition start, action start (words)
    for (const auto& r : records) {
        codeRanges.push_back({static_cast<uint32_t>(code.size()), static_cast<uint32_t>(code.size() + r.condition.size())});
        code.insert(code.end(), r.condition.begin(), r.condition.end());
        code.insert(code.end(), r.action.begin(), r.action.end());
    }
    std::string strings;
    // Fixed only once the code pool is complete, because every string offset is counted from here.
    const uint32_t stringsAt = codeAt + 4 * static_cast<uint32_t>(code.size());
    // Appends the string and returns its file offset. A present but empty string still gets an
    // offset, to its lone NUL, while an absent one gives 0. Equal strings are stored twice.
    auto place = [&](const std::optional<std::string>& s) -> uint32_t {
        if (!s) return 0;
        const uint32_t at = stringsAt + static_cast<uint32_t>(strings.size());
        strings += *s;
        strings.push_back('\0');
        return at;
    };

    std::string out;
    story_out::PutBe32(out, records.empty() ? 0 : recordsAt);
    story_out::PutBe32(out, static_cast<uint32_t>(records.size()));
    story_out::PutBe32(out, code.empty() ? 0 : codeAt);
    story_out::PutBe32(out, static_cast<uint32_t>(code.size()));
    for (size_t i = 0; i < records.size(); ++i) {
        const auto& r = records[i];
        // Ranges are kept in words, so they are scaled by 4 to bytes. Empty code is written as
        // offset 0 with count 0.
        story_out::PutBe32(out, r.condition.empty() ? 0 : codeAt + 4 * codeRanges[i][0]);
        story_out::PutBe32(out, static_cast<uint32_t>(r.condition.size()));
        story_out::PutBe32(out, r.action.empty() ? 0 : codeAt + 4 * codeRanges[i][1]);
        story_out::PutBe32(out, static_cast<uint32_t>(r.action.size()));
        story_out::PutBe32(out, place(r.picture));
        story_out::PutBe32(out, place(r.sub_picture));
        story_out::PutBe32(out, r.kind);
        story_out::PutBe32(out, place(r.label));
    }
    for (uint32_t w : code) story_out::PutBe32(out, w);
    // The string pool is filled by the record loop above, so it can only be appended after it.
    out += strings;
    return out;
}

}  // namespace zelk_test
