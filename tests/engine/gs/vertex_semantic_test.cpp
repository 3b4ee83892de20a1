// Semantic codes and names, and the bytecode packing.
#include "engine/gs/vertex_semantic.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

std::vector<uint8_t> pack(const std::vector<uint32_t>& words) {
    std::vector<uint8_t> out(vqd::gs_pack_bytecode(nullptr, words.data(), words.size() * 4));
    EXPECT_EQ(vqd::gs_pack_bytecode(out.data(), words.data(), words.size() * 4), out.size());
    return out;
}

std::vector<uint32_t> unpack(const std::vector<uint8_t>& packed) {
    std::vector<uint32_t> words(vqd::gs_unpack_bytecode(nullptr, packed.data(), packed.size()) / 4);
    EXPECT_EQ(vqd::gs_unpack_bytecode(words.data(), packed.data(), packed.size()), words.size() * 4);
    return words;
}

TEST(BytecodePacking, RecordsForEachWordSize) {
    struct row {
        std::vector<uint32_t> words;
        std::vector<uint8_t> packed;
    };
    const row kRows[] = {
        {{0x200000, 0x1234}, {0xE0, 0x20, 0x00, 0x00, 0x72, 0x34}},
        {{0x1FFFFF}, {0x5F, 0xFF, 0xFF}},
        {{63, 64, 8191, 8192}, {0xBF, 0x60, 0x40, 0x7F, 0xFF, 0x40, 0x20, 0x00}},
        {{0x44584243, 0x20000000}, {0xC2, 0x44, 0x58, 0x42, 0x43, 0x20, 0x00, 0x00, 0x00}},
        {{0x12345678, 0x10000}, {0xF2, 0x34, 0x56, 0x78, 0xE0, 0x01, 0x00, 0x00}},
    };
    for (const row& r : kRows) {
        EXPECT_EQ(pack(r.words), r.packed);
        EXPECT_EQ(unpack(r.packed), r.words);
    }
    EXPECT_EQ(pack(std::vector<uint32_t>(64, 0)), (std::vector<uint8_t>{63, 1}));
    // A long run of large words is cut at 31.
    const std::vector<uint8_t> run = pack(std::vector<uint32_t>(40, 0xF0000000));
    EXPECT_EQ(run[0], 0xC0 | 31);
    EXPECT_EQ(run[1 + 31 * 4], 0xC0 | 9);
}

TEST(BytecodePacking, RoundTripsAndDropsATrailingPartialWord) {
    std::mt19937 rng(7);
    for (int trial = 0; trial < 50; ++trial) {
        std::vector<uint8_t> bytes(4 * (rng() % 300) + trial % 4);
        for (uint8_t& b : bytes) {
            const uint32_t pick = rng() % 4;
            b = pick == 0 ? 0 : pick == 1 ? uint8_t(rng() % 4) : uint8_t(rng());
        }
        std::vector<uint8_t> packed(vqd::gs_pack_bytecode(nullptr, bytes.data(), bytes.size()));
        vqd::gs_pack_bytecode(packed.data(), bytes.data(), bytes.size());
        std::vector<uint8_t> back(vqd::gs_unpack_bytecode(nullptr, packed.data(), packed.size()));
        vqd::gs_unpack_bytecode(back.data(), packed.data(), packed.size());
        ASSERT_EQ(back.size(), bytes.size() / 4 * 4) << trial;
        EXPECT_EQ(std::memcmp(back.data(), bytes.data(), back.size()), 0) << trial;
    }
}

TEST(BytecodePacking, ACutRecordEndsTheUnpacking) {
    const uint8_t cut[] = {0x81, 0xC2, 0x01, 0x02};  // one word, then a run of two that is not there
    EXPECT_EQ(vqd::gs_unpack_bytecode(nullptr, cut, sizeof cut), 4u);
}

TEST(BytecodePacking, EveryRecordKindCutByTheEndEndsTheUnpacking) {
    struct row {
        const char* what;
        std::vector<uint8_t> packed;  // one word 1, then the record
        size_t words;
    };
    const row kRows[] = {
        {"three-byte record", {0x81, 0x41, 0x02, 0x03}, 2},
        {"three-byte record cut", {0x81, 0x41, 0x02}, 1},
        {"two-byte record", {0x81, 0x61, 0x02}, 2},
        {"two-byte record cut", {0x81, 0x61}, 1},
        {"block of one word", {0x81, 0xC1, 1, 2, 3, 4}, 2},
        {"block of one word cut", {0x81, 0xC1, 1, 2, 3}, 1},
        {"four-byte record", {0x81, 0xE1, 2, 3, 4}, 2},
        {"four-byte record cut", {0x81, 0xE1, 2, 3}, 1},
    };
    for (const row& r : kRows) {
        std::vector<uint8_t> out(8, 0xEE);
        EXPECT_EQ(vqd::gs_unpack_bytecode(out.data(), r.packed.data(), r.packed.size()), 4 * r.words) << r.what;
        EXPECT_EQ(out[0], 1) << r.what;
        if (r.words == 1) {
            EXPECT_EQ(out[4], 0xEE) << r.what;
        }
    }
}

TEST(SemanticCodes, NamesAndLookups) {
    struct row {
        const char* name;
        uint32_t index, code;
    };
    const row kRows[] = {
        {"POSITION", 0, 1},  {"position", 3, 4},      {"SV_POSITION", 0, 1}, {"SV_Position", 1, 0},
        {"COLOR", 1, 26},    {"COLOR", 7, 32},        {"TEXCOORD", 0, 33},   {"texcoord", 31, 64},
        {"BINORMAL", 2, 23}, {"SV_InstanceID", 0, 0}, {"FOG", 0, 0},         {"TEXCOORD", 32, 0},
    };
    for (const row& r : kRows) EXPECT_EQ(vqd::gs_semantic_code(r.name, r.index), r.code) << r.name << r.index;
    EXPECT_STREQ(vqd::gs_semantic_code_name(0), "-UNUSED-");
    EXPECT_STREQ(vqd::gs_semantic_code_name(1), "POSITION");
    EXPECT_STREQ(vqd::gs_semantic_code_name(2), "POSITION1");
    EXPECT_STREQ(vqd::gs_semantic_code_name(25), "COLOR0");
    EXPECT_STREQ(vqd::gs_semantic_code_name(64), "TEXCOORD31");
    EXPECT_STREQ(vqd::gs_semantic_code_name(65), "-UNUSED-");
}

TEST(SemanticCodes, SplitAndFindBaseNames) {
    char base[64];
    EXPECT_EQ(vqd::gs_split_semantic(base, "TexCoord12"), 12u);
    EXPECT_STREQ(base, "TEXCOORD");
    EXPECT_EQ(vqd::gs_split_semantic(base, "normal"), 0u);
    EXPECT_STREQ(base, "NORMAL");
    const std::string long_name(100, 'a');
    vqd::gs_split_semantic(base, long_name.c_str());
    EXPECT_EQ(std::strlen(base), 63u);

    EXPECT_EQ(vqd::gs_find_semantic("POSITION"), 1u);
    EXPECT_EQ(vqd::gs_find_semantic("POSITIONT"), 10u);
    EXPECT_EQ(vqd::gs_find_semantic("BLENDWEIGHT"), 8u);
    EXPECT_EQ(vqd::gs_find_semantic("position"), 0u);
    uint32_t index = 99;
    EXPECT_EQ(vqd::gs_find_semantic_split("color3", &index), 3u);
    EXPECT_EQ(index, 3u);
    EXPECT_STREQ(vqd::gs_semantic_name(4), "TEXCOORD");
    EXPECT_EQ(vqd::gs_semantic_name(11), nullptr);
}

}  // namespace
