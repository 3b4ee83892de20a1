#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "src/wanderer/placement_byte_order.h"
#include "src/wanderer/interest_manager.h"
#include "tests/support/interest_placement_writer.h"
#include "tests/support/wanderer_placement_writer.h"

using test_support::PlacementDataWriter;

namespace {

uint32_t Read32(const std::vector<uint8_t>& d, size_t at) {
    uint32_t v;
    std::memcpy(&v, d.data() + at, 4);
    return v;
}
int32_t ReadS32(const std::vector<uint8_t>& d, size_t at) { return int32_t(Read32(d, at)); }
uint16_t Read16(const std::vector<uint8_t>& d, size_t at) {
    uint16_t v;
    std::memcpy(&v, d.data() + at, 2);
    return v;
}

// Finishes the writer's block and runs the fix-up of one payload on it.
struct PathFixRun {
    std::vector<uint8_t> data;
    int32_t result = 0;
    PathFixRun(const PlacementDataWriter& w, uint32_t kind, size_t payload) {
        size_t table = 0;
        uint32_t count = 0;
        data = w.Finish(&table, &count);
        result = FixUpPlacementPayload(kind, PlacementFixupData{data.data(), data.size(), table, count}, payload);
    }
};

// A payload with the common header: position (1, 2, 3) and the 16-bit value 0x1234.
size_t WriteHeader(PlacementDataWriter& w, size_t size) {
    const size_t p = w.Reserve(size);
    w.PutFloat(p, 1.0f);
    w.PutFloat(p + 4, 2.0f);
    w.PutFloat(p + 8, 3.0f);
    w.Put16(p + 0x0C, 0x1234);
    return p;
}

}  // namespace

TEST(PathByteOrder, OptionMaskReversesOneWordPerSetBit) {
    PlacementDataWriter w;
    w.Reserve(4);
    const size_t p = WriteHeader(w, 0x60);
    for (size_t r : {0x10, 0x14, 0x18, 0x1C, 0x3C, 0x40, 0x44, 0x48}) w.Put32(p + r, 0xFFFFFFFFu);
    w.Put8(p + 0x2B, 0x05);
    w.Put32(p + 0x4C, 0x11223344u);
    w.Put32(p + 0x50, 0x55667788u);
    w.Put32(p + 0x54, 0x99AABBCCu);  // a third word the mask does not name
    PathFixRun run(w, 0, p);
    ASSERT_EQ(run.result, kPlacementFixupOk);
    float x;
    std::memcpy(&x, run.data.data() + p, 4);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(Read16(run.data, p + 0x0C), 0x1234);
    EXPECT_EQ(run.data[p + 0x2B], 0x05);
    EXPECT_EQ(Read32(run.data, p + 0x4C), 0x11223344u);
    EXPECT_EQ(Read32(run.data, p + 0x50), 0x55667788u);
    EXPECT_EQ(Read32(run.data, p + 0x54), 0xCCBBAA99u);  // left as stored
}

TEST(PathByteOrder, ReferencesBecomeOffsetsFromTheField) {
    PlacementDataWriter w;
    w.Reserve(4);
    const size_t text = w.AddText("PathModel");
    const uint32_t toText = w.AddReference(text);
    const uint32_t toNothing = w.AddReference(test_support::kNoReferenceTarget);
    const size_t p = WriteHeader(w, 0x34);
    w.Put32(p + 0x10, toText);
    w.Put32(p + 0x14, 0xFFFFFFFFu);
    w.Put32(p + 0x18, toNothing);
    PathFixRun run(w, 7, p);
    ASSERT_EQ(run.result, kPlacementFixupOk);
    EXPECT_EQ(int64_t(p + 0x10) + ReadS32(run.data, p + 0x10), int64_t(text));
    EXPECT_EQ(ReadS32(run.data, p + 0x14), 0);  // stored 0xFFFFFFFF
    EXPECT_EQ(ReadS32(run.data, p + 0x18), 0);  // the entry has no target
}

TEST(PathByteOrder, GenericBlockOffsetsAndParameterWords) {
    PlacementDataWriter w;
    w.Reserve(4);
    test_support::GenericPayloadFields fields;
    fields.value = 0x01020304u;
    fields.words = {25, 2};
    fields.secondBlock = 0x80000000u;  // not above 0: only reversed
    const size_t p = test_support::WriteGenericPayload(w, fields);
    PathFixRun run(w, 29, p);
    ASSERT_EQ(run.result, kPlacementFixupOk);
    EXPECT_EQ(Read32(run.data, p + 0x1C), 0x01020304u);
    EXPECT_EQ(Read16(run.data, p + 0x20), 2);
    const int32_t rel = ReadS32(run.data, p + 0x24);
    EXPECT_EQ(rel, 0x34 - 0x24);
    EXPECT_EQ(ReadS32(run.data, p + 0x24 + rel), 25);
    EXPECT_EQ(ReadS32(run.data, p + 0x24 + rel + 4), 2);
    EXPECT_EQ(Read32(run.data, p + 0x28), 0x80000000u);
    EXPECT_EQ(ReadS32(run.data, p + 0x2C), 0);
}

TEST(PathByteOrder, CountedWordsOfKindTen) {
    struct Case {
        uint16_t count;
        uint32_t want14;
    };
    for (const Case c : {Case{0, 0xAABBCCDDu}, Case{2, 4u}}) {
        PlacementDataWriter w;
        w.Reserve(4);
        const size_t p = WriteHeader(w, 0x20);
        w.Put16(p + 0x12, c.count);
        w.Put32(p + 0x14, 0xDDCCBBAAu);
        w.Put32(p + 0x18, 7);
        w.Put32(p + 0x1C, 8);
        PathFixRun run(w, 10, p);
        ASSERT_EQ(run.result, kPlacementFixupOk) << c.count;
        EXPECT_EQ(Read32(run.data, p + 0x14), c.want14) << c.count;
        EXPECT_EQ(Read32(run.data, p + 0x18), c.count == 0 ? 0x07000000u : 7u) << c.count;
    }
}

TEST(PathByteOrder, EdgeAndNodeFields) {
    PlacementDataWriter w;
    w.Reserve(4);
    const size_t header = test_support::WritePathEdgeRecord(
        w, 0x09000001u, {0x07000001u, 0x20000000u, 4, "", 0x08000001u, 0x08000002u, 150, 50});
    const size_t p = header + test_support::kPlacementRecordHeaderSize;
    PathFixRun run(w, 9, p);
    ASSERT_EQ(run.result, kPlacementFixupOk);
    EXPECT_EQ(Read32(run.data, p + 0x10), 0x07000001u);
    EXPECT_EQ(Read32(run.data, p + 0x14), 0x20000000u);
    EXPECT_EQ(ReadS32(run.data, p + 0x18), 4);
    EXPECT_EQ(ReadS32(run.data, p + 0x1C), 0);
    EXPECT_EQ(Read32(run.data, p + 0x24), 0x08000002u);
    EXPECT_EQ(Read16(run.data, p + 0x28), 150);
    EXPECT_EQ(Read16(run.data, p + 0x2A), 50);
}

// Bad data is refused as a whole: the payload keeps every stored byte.
TEST(PathByteOrder, BadDataChangesNothing) {
    struct Case {
        const char* what;
        uint32_t kind;
        size_t field;
        uint32_t value;
        size_t payloadSize;
    };
    const Case cases[] = {
        {"reference past the table", 8, 0x14, 5, 0x1C},
        {"parameter block outside the data", 7, 0x24, 0x10000, 0x34},
        {"more parameter words than the data holds", 7, 0x20, 0x40000000u, 0x34},  // count 0x4000 as u16
        {"payload shorter than its layout", 9, 0x10, 0, 0x20},
        {"kind-10 words past the end", 10, 0x10, 0x0000FFFFu, 0x1C},
    };
    for (const Case& c : cases) {
        PlacementDataWriter w;
        w.Reserve(4);
        const size_t p = WriteHeader(w, c.payloadSize);
        w.Put32(p + 0x10, 0xFFFFFFFFu);
        if (c.kind == 7) {
            w.Put32(p + 0x24, 0x34 - 8);  // a block that exists unless the case moves it
            w.Put32(p + 0x14, 0xFFFFFFFFu);
            w.Put32(p + 0x18, 0xFFFFFFFFu);
        }
        w.Put32(p + c.field, c.value);
        size_t table = 0;
        uint32_t count = 0;
        std::vector<uint8_t> stored = w.Finish(&table, &count);
        std::vector<uint8_t> data = stored;
        // The payload ends where the data ends, so layouts longer than it run out.
        data.resize(p + c.payloadSize);
        stored.resize(p + c.payloadSize);
        const int32_t r = FixUpPlacementPayload(c.kind, PlacementFixupData{data.data(), data.size(), data.size(), 0}, p);
        EXPECT_EQ(r, kPlacementFixupBadData) << c.what;
        EXPECT_EQ(data, stored) << c.what;
    }
}

TEST(PathByteOrder, NullPayloadAndUnknownKindsAreLeftAlone) {
    std::vector<uint8_t> data(0x40, 0xAB);
    const std::vector<uint8_t> before = data;
    const PlacementFixupData view{data.data(), data.size(), data.size(), 0};
    EXPECT_EQ(FixUpPlacementPayload(9, view, kPlacementNoPayload), kPlacementFixupOk);
    EXPECT_EQ(FixUpPlacementPayload(2, view, 0), kPlacementFixupOk);
    EXPECT_EQ(FixUpPlacementPayload(200, view, 0), kPlacementFixupOk);
    EXPECT_EQ(data, before);
    EXPECT_FALSE(HasPlacementPayloadLayout(2));
    EXPECT_TRUE(HasPlacementPayloadLayout(43));
}

// Hostile data may lay the reference table over the payload itself: the header's conversion then changes the
// entry before the reference is written. The reference still gets the offset the stored table named.
TEST(PathByteOrder, ReferencesComeFromTheTableAsStored) {
    std::vector<uint8_t> data(0x40, 0);
    const size_t p = 0x10;
    data[p] = 0x08;              // x as stored; read in machine order as the table entry 8 (target p + 8)
    data[p + 0x17] = 0;          // reference index 0, big-endian
    const PlacementFixupData view{data.data(), data.size(), p, 1};
    ASSERT_EQ(FixUpPlacementPayload(8, view, p), kPlacementFixupOk);
    EXPECT_EQ(ReadS32(data, p + 0x14), 8 - 0x14);
}

// An interest as a stage file stores it reads, once turned, as the interest manager's payload: the header,
// the six parameter words and the interest block (radius, spot offset, spot heading, scenario flag).
TEST(PathByteOrder, AStoredInterestReadsAsItsPlacementOnceTurned) {
    test_support::InterestPlacementSpec spec;
    spec.position[0] = 4.5f, spec.position[1] = -1.0f, spec.position[2] = 30.25f;
    spec.heading = int16_t(0x4000);
    const int32_t words[6] = {7, 99, 0x00FFFFFF, 2, 0, 1};
    for (int i = 0; i < 6; ++i) spec.words[i] = words[i];
    spec.radius = 6.5f;
    spec.localOffset[0] = 1.0f, spec.localOffset[1] = 0.25f, spec.localOffset[2] = -2.0f;
    spec.blockHeading = int16_t(0x8000);
    spec.scenarioFlag = 0x00050007u;
    std::vector<uint8_t> data = test_support::WriteStoredInterestPayload(spec);
    const size_t payloadSize = data.size();
    ASSERT_EQ(FixUpPlacementPayload(17, PlacementFixupData{data.data(), data.size(), data.size(), 0}, 0), kPlacementFixupOk);
    InterestPlacement out;
    ASSERT_TRUE(ReadInterestPlacement(data.data(), payloadSize, &out));
    EXPECT_EQ(out.position.x, 4.5f);
    EXPECT_EQ(out.position.z, 30.25f);
    EXPECT_EQ(out.heading, int16_t(0x4000));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out.words[i], words[i]) << i;
    EXPECT_EQ(out.radius, 6.5f);
    EXPECT_EQ(out.localOffset.y, 0.25f);
    EXPECT_EQ(out.localOffset.z, -2.0f);
    EXPECT_EQ(out.blockHeading, int16_t(0x8000));
    EXPECT_EQ(out.scenarioFlag, 0x00050007u);
    // A block offset that leaves the data is bad data: nothing is turned.
    std::vector<uint8_t> bad = test_support::WriteStoredInterestPayload(spec);
    const std::vector<uint8_t> stored = bad;
    bad[0x2F] = 0x7F;
    bad[0x2E] = 0x7F;
    EXPECT_EQ(FixUpPlacementPayload(17, PlacementFixupData{bad.data(), bad.size(), bad.size(), 0}, 0), kPlacementFixupBadData);
    EXPECT_TRUE(std::equal(bad.begin() + 0x30, bad.end(), stored.begin() + 0x30));
}

// A sound sphere (kind 26: its radius), a stream range (kind 29) and a safety range (kind 43: six numbers) keep
// numbers in their third block, turned with the payload; the generic kinds leave a third block as stored.
TEST(PathByteOrder, TheNumbersOfARangesThirdBlockAreTurned) {
    struct Case {
        uint32_t kind;
        uint32_t turned;  // words turned
    };
    for (const Case c : {Case{29, 6}, Case{43, 6}, Case{26, 1}, Case{7, 0}, Case{16, 0}}) {
        PlacementDataWriter w;
        w.Reserve(4);
        test_support::GenericPayloadFields fields;
        fields.thirdBlock = 0x34;
        const size_t p = test_support::WriteGenericPayload(w, fields);
        const size_t block = w.Reserve(24);
        ASSERT_EQ(block, p + 0x34);
        for (uint32_t i = 0; i < 6; ++i) w.Put32(block + 4 * i, 0x01020300u + i);
        PathFixRun run(w, c.kind, p);
        ASSERT_EQ(run.result, kPlacementFixupOk) << c.kind;
        EXPECT_EQ(ReadS32(run.data, p + 0x2C), 0x34 - 0x2C) << c.kind;
        for (uint32_t i = 0; i < 6; ++i) {
            const uint32_t stored = 0x01020300u + i;
            const uint32_t reversed = (stored >> 24) | ((stored >> 8) & 0xFF00u) | ((stored << 8) & 0xFF0000u) | (stored << 24);
            EXPECT_EQ(Read32(run.data, block + 4 * i), i < c.turned ? stored : reversed) << c.kind << " word " << i;
        }
    }
}

// Each layout turns exactly the numbers it names: every named word and half-word comes back reversed, a
// reference stored as -1 comes back 0, a block offset of 0 stays 0, and every other byte stays as stored.
TEST(PathByteOrder, EachLayoutTurnsTheNumbersItNamesAndNoOtherByte) {
    struct Case {
        uint32_t kind;
        size_t size;
        std::vector<size_t> words, halves, references, zeros;  // zeros: block offsets stored as 0
    };
    std::vector<size_t> hactWords;
    for (size_t at = 0x10; at < 0x50; at += 4) hactWords.push_back(at);
    hactWords.insert(hactWords.end(), {0x54, 0x58, 0x5C});
    std::vector<Case> cases = {
        {0, 0x4C, {0x20, 0x24, 0x2C, 0x30, 0x34, 0x38}, {}, {0x10, 0x14, 0x18, 0x1C, 0x3C, 0x40, 0x44, 0x48}, {0x28}},
        {1, 0x20, {}, {}, {}, {}},
        {5, 0x20, {0x18, 0x1C}, {0x10, 0x12, 0x14}, {}, {}},
        {8, 0x1C, {0x10}, {0x18}, {0x14}, {}},
        {9, 0x30, {0x10, 0x14, 0x18, 0x20, 0x24, 0x2C}, {0x28, 0x2A}, {0x1C}, {}},
        {11, 0x60, hactWords, {0x50}, {}, {}},
        {13, 0x24, {0x1C}, {0x20, 0x22}, {}, {}},
        {44, 0x14, {0x10}, {}, {}, {}},
        {48, 0x38, {0x10, 0x14, 0x18, 0x1C, 0x20, 0x24, 0x2C, 0x30, 0x34}, {}, {}, {}},
    };
    for (uint32_t kind : {6u, 7u, 12u, 14u, 15u, 16u, 17u, 26u, 29u, 39u, 42u, 43u})
        cases.push_back({kind, 0x34, {0x1C}, {0x20, 0x22, 0x30, 0x32}, {0x10, 0x14, 0x18}, {0x24, 0x28, 0x2C}});
    for (const Case& c : cases) {
        PlacementDataWriter w;
        w.Reserve(4);
        const size_t p = w.Reserve(c.size);
        for (size_t i = 0; i < c.size; ++i) w.Put8(p + i, uint8_t(0x11 + 3 * i));
        for (size_t r : c.references) w.Put32(p + r, 0xFFFFFFFFu);
        for (size_t z : c.zeros) w.Put32(p + z, 0);  // for kind 0 this clears the option mask at 0x2B
        size_t table = 0;
        uint32_t count = 0;
        std::vector<uint8_t> want = w.Finish(&table, &count);
        for (size_t at : {size_t(0), size_t(4), size_t(8)}) std::reverse(want.begin() + p + at, want.begin() + p + at + 4);
        std::reverse(want.begin() + p + 0x0C, want.begin() + p + 0x0E);
        for (size_t at : c.words) std::reverse(want.begin() + p + at, want.begin() + p + at + 4);
        for (size_t at : c.halves) std::reverse(want.begin() + p + at, want.begin() + p + at + 2);
        for (size_t at : c.references) std::fill(want.begin() + p + at, want.begin() + p + at + 4, 0);
        PathFixRun run(w, c.kind, p);
        ASSERT_EQ(run.result, kPlacementFixupOk) << c.kind;
        for (size_t i = 0; i < c.size; ++i)
            EXPECT_EQ(run.data[p + i], want[p + i]) << "kind " << c.kind << " byte 0x" << std::hex << i;
    }
}

// The count at 0x20 says how many parameter words are turned, one word as well as several.
TEST(PathByteOrder, TheCountedParameterWordsAreTurned) {
    for (const std::vector<uint32_t>& words : {std::vector<uint32_t>{0x01020304u}, std::vector<uint32_t>{5, 6, 0x0A0B0C0Du}}) {
        PlacementDataWriter w;
        w.Reserve(4);
        test_support::GenericPayloadFields fields;
        fields.words = words;
        const size_t p = test_support::WriteGenericPayload(w, fields);
        PathFixRun run(w, 7, p);
        ASSERT_EQ(run.result, kPlacementFixupOk) << words.size();
        const size_t block = p + 0x24 + size_t(ReadS32(run.data, p + 0x24));
        ASSERT_EQ(block, p + 0x34);
        for (size_t i = 0; i < words.size(); ++i) EXPECT_EQ(Read32(run.data, block + 4 * i), words[i]) << words.size() << " word " << i;
    }
}

// Data that misses fitting by the smallest step is refused like any other bad data: the fix-up reads and writes
// nothing beyond the block (the bytes after the block's end belong to someone else) and turns nothing.
TEST(PathByteOrder, DataThatMissesFittingByOneStepIsRefused) {
    struct Spoilt {
        std::vector<uint8_t> data;
        size_t size = 0, table = 0, payload = 0;
        uint32_t count = 0, kind = 0;
    };
    auto finish = [](const PlacementDataWriter& w, uint32_t kind, size_t payload) {
        Spoilt s;
        s.data = w.Finish(&s.table, &s.count);
        s.size = s.data.size();
        s.kind = kind;
        s.payload = payload;
        return s;
    };
    auto nodeWithReference = [](PlacementDataWriter& w, uint32_t index) {
        w.Reserve(4);
        const size_t p = WriteHeader(w, 0x1C);
        w.Put32(p + 0x14, index);
        return p;
    };
    auto groupWithWords = [](PlacementDataWriter& w, uint16_t count, uint32_t blockOffset) {
        w.Reserve(8);
        test_support::GenericPayloadFields fields;
        fields.words = {1, 2};
        const size_t p = test_support::WriteGenericPayload(w, fields);
        w.Put16(p + 0x20, count);
        w.Put32(p + 0x24, blockOffset);
        return p;
    };
    struct Case {
        const char* what;
        std::function<Spoilt()> make;
    };
    const Case cases[] = {
        {"a reference index equal to the table's count",
         [&] {
             PlacementDataWriter w;
             w.AddReference(w.AddText("node"));
             const size_t p = nodeWithReference(w, 1);
             return finish(w, 8, p);
         }},
        {"a table entry whose target is the block's end",
         [&] {
             PlacementDataWriter w;
             w.AddReference(w.AddText("node"));
             const size_t p = nodeWithReference(w, 0);
             Spoilt s = finish(w, 8, p);
             const int32_t rel = int32_t(s.size - s.table);
             std::memcpy(s.data.data() + s.table, &rel, 4);
             return s;
         }},
        {"a table said to hold an entry more than the block",
         [&] {
             PlacementDataWriter w;
             const size_t p = nodeWithReference(w, 1);
             Spoilt s = finish(w, 8, p);
             s.table = s.size - 4;
             s.count = 2;
             return s;
         }},
        {"parameter words one more than the block holds",
         [&] {
             PlacementDataWriter w;
             const size_t p = groupWithWords(w, 3, 0x34);
             return finish(w, 7, p);
         }},
        {"parameter words laid over the payload's own fields",
         [&] {
             PlacementDataWriter w;
             const size_t p = groupWithWords(w, 2, 0x20);
             return finish(w, 7, p);
         }},
        {"parameter words whose last one is the payload's first",
         [&] {
             PlacementDataWriter w;
             const size_t p = groupWithWords(w, 2, 0xFFFFFFFCu);
             return finish(w, 7, p);
         }},
        {"a third block at the block's end",
         [&] {
             PlacementDataWriter w;
             const size_t p = groupWithWords(w, 0, 0);
             w.Put32(p + 0x2C, uint32_t(w.Size() - p));
             return finish(w, 7, p);
         }},
        {"a payload one byte shorter than its layout",
         [&] {
             PlacementDataWriter w;
             w.Reserve(4);
             const size_t p = WriteHeader(w, 0x14);
             w.Put32(p + 0x10, 0x01020304u);
             Spoilt s = finish(w, 44, p);
             s.size = s.table = p + 0x13;
             return s;
         }},
    };
    for (const Case& c : cases) {
        Spoilt s = c.make();
        s.data.resize(s.size + 16, 0);  // what lies beyond the block: zeros a stray read would take for no target
        const std::vector<uint8_t> stored = s.data;
        const int32_t r = FixUpPlacementPayload(s.kind, PlacementFixupData{s.data.data(), s.size, s.table, s.count}, s.payload);
        EXPECT_EQ(r, kPlacementFixupBadData) << c.what;
        EXPECT_EQ(s.data, stored) << c.what;
    }
}
