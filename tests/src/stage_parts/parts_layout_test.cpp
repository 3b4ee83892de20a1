// Stage-part layouts: the conversion of a loaded image, record access, and the refusal of images whose
// counts or offsets do not fit.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "src/fighter/name_key.h"
#include "src/stage_parts/stage_parts_layout.h"
#include "src/stage_parts/stage_parts_placement.h"
#include "tests/support/prglay_writer.h"

namespace {

using zelk_test::PrglayLayoutSpec;
using zelk_test::PrglayRecordSpec;

// Images are built in memory from a description, converted in place by ConvertStagePartLayout, and
// then read through the record getters, which work only on a converted image. The two records made
// here are the common starting point: one with points, bounds and parameters, one with neither
// points nor parameters. The refusal tests spoil that description or its bytes and check that the
// image is left unchanged. The last test runs the same conversion through CFileStagePgl::OnLoaded.
PrglayLayoutSpec PartsLayoutTwoRecords() {
    PrglayLayoutSpec s;
    PrglayRecordSpec a = PrglayRecordSpec::Of("ElectricFan", 12, 2);
    // The fields set here get values of their own, so that a read from the wrong point, axis or
    // block shows up.
    a.points[1].position[1] = 3.5f;
    a.points[1].rotation[2] = 0.25f;
    a.boundsCentre[0] = 9.0f;
    a.boundsHalf[2] = 4.0f;
    a.boundsHalf[3] = 2.0f;
    // Parameters are plain 32-bit words. The first is read back as an integer, the second as the
    // bits of a float.
    a.params = {7, zelk_test::PrglayFloatParam(1.5f)};
    s.records.push_back(a);
    // The two bytes of 0x1234 differ, so an id left in file order would read back as 0x3412. Zero
    // points give the record no points block.
    s.records.push_back(PrglayRecordSpec::Of("Glass", 0x1234, 0));
    return s;
}

TEST(StagePartLayout, ConvertsNumbersAndOffsetsSoRecordsReadBack) {
    std::vector<uint8_t> image = zelk_test::PrglayFile(PartsLayoutTwoRecords());
    ASSERT_TRUE(ConvertStagePartLayout(image.data(), image.size()));
    ASSERT_EQ(GetPartRecordCount(image.data()), 2u);

    const StagePartRecord* a = GetPartRecord(static_cast<const uint8_t*>(image.data()), 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->id, 12);
    EXPECT_EQ(a->pointCount, 2);
    float v[4];
    GetPartPointPosition(a, v, 1);
    // The 1.0 values here and in the rotation's last component are not set by
    // PartsLayoutTwoRecords; they come from the record description's defaults.
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(v[1], 3.5f);
    GetPartPointRotation(a, v, 1);
    EXPECT_EQ(v[2], 0.25f);
    EXPECT_EQ(v[3], 1.0f);
    EXPECT_EQ(GetPartBounds(a)->centre[0], 9.0f);
    EXPECT_EQ(GetPartBounds(a)->halfExtents[2], 4.0f);
    EXPECT_EQ(GetPartBounds(a)->halfExtents[3], 2.0f);
    EXPECT_EQ(GetPartParamCount(a), 2u);
    EXPECT_EQ(GetPartParamInt(a, 0), 7);
    EXPECT_EQ(GetPartParamFloat(a, 1), 1.5f);
    // The key's byte sum is in machine order now, so it equals the game's own key of the name.
    uint8_t key[32];
    MakeNameKey(key, "ElectricFan");
    EXPECT_EQ(std::memcmp(GetPartTypeBlock(a)->key, key, 32), 0);
    EXPECT_EQ(FindStagePartType(GetPartTypeBlock(a)->key), kStagePartElectricFan);

    const StagePartRecord* b = GetPartRecord(static_cast<const uint8_t*>(image.data()), 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->id, 0x1234);
    // Offset 0 means no block, so the conversion must leave it at 0 and not turn it into a
    // position.
    EXPECT_EQ(b->pointsOffset, 0);
    EXPECT_EQ(GetPartPoints(b), nullptr);
    EXPECT_EQ(FindStagePartType(GetPartTypeBlock(b)->key), kStagePartGlass);
}

TEST(StagePartLayout, IndexesPastTheCountsReadNothing) {
    std::vector<uint8_t> image = zelk_test::PrglayFile(PartsLayoutTwoRecords());
    ASSERT_TRUE(ConvertStagePartLayout(image.data(), image.size()));
    EXPECT_EQ(GetPartRecord(image.data(), 2), nullptr);
    const StagePartRecord* a = GetPartRecord(image.data(), 0);
    // Filled with 5 so that the zeros below prove the call writes the output even when the index
    // is refused.
    float v[4] = {5, 5, 5, 5};
    GetPartPointPosition(a, v, 2);
    EXPECT_EQ(v[0], 0.0f);
    EXPECT_EQ(v[3], 0.0f);
    // The record has two parameters, so index 2 is the first one past the end and yields the
    // caller's fallback. Record 1 has none, so its index 0 does the same.
    EXPECT_EQ(GetPartParamInt(a, 2, -9), -9);
    EXPECT_EQ(GetPartParamFloat(GetPartRecord(image.data(), 1), 0, 2.5f), 2.5f);
    EXPECT_EQ(GetPartRecordCount(nullptr), 0u);
}

TEST(StagePartLayout, EmptyLayoutIsAccepted) {
    std::vector<uint8_t> image = zelk_test::PrglayFile(PrglayLayoutSpec{});
    ASSERT_TRUE(ConvertStagePartLayout(image.data(), image.size()));
    EXPECT_EQ(GetPartRecordCount(image.data()), 0u);
    EXPECT_EQ(GetPartRecord(image.data(), 0), nullptr);
}

TEST(StagePartLayout, RecordsSharingABlockConvertItOnce) {
    // Two records whose bounds and type offsets point at the first record's blocks.
    PrglayLayoutSpec s;
    s.records.push_back(PrglayRecordSpec::Of("Lantern", 1, 1));
    s.records.push_back(PrglayRecordSpec::Of("Lantern", 2, 1));
    // A first image is built only to learn where the writer puts record 0's blocks. The second
    // build then names those offsets in record 1.
    std::vector<uint8_t> plain = zelk_test::PrglayFile(s);
    auto be32 = [&](size_t at) {
        return uint32_t(plain[at]) << 24 | uint32_t(plain[at + 1]) << 16 | uint32_t(plain[at + 2]) << 8 | plain[at + 3];
    };
    // The header takes 8 bytes and record 0 follows it, with its points offset at +4, its bounds
    // offset at +8 and its type offset at +12.
    s.records[1].boundsOffsetOverride = be32(8 + 8);
    s.records[1].typeOffsetOverride = be32(8 + 12);
    s.records[1].pointsOffsetOverride = be32(8 + 4);
    std::vector<uint8_t> image = zelk_test::PrglayFile(s);
    ASSERT_TRUE(ConvertStagePartLayout(image.data(), image.size()));
    const StagePartRecord* b = GetPartRecord(image.data(), 1);
    // Everything is read through the second record. Had the shared blocks been swapped once per
    // record, they would be back in file order, and neither the key nor the 1.0 values would
    // match.
    EXPECT_EQ(FindStagePartType(GetPartTypeBlock(b)->key), kStagePartLantern);
    EXPECT_EQ(GetPartBounds(b)->halfExtents[0], 1.0f);
    float rotation[4];
    GetPartPointRotation(b, rotation, 0);
    EXPECT_EQ(rotation[3], 1.0f);
}

// A row spoils the description before the image is built, and cut then shortens the finished
// bytes. A negative cut keeps just 7 bytes, one less than the header.
struct PartsLayoutBadCase {
    const char* what;
    void (*spoil)(PrglayLayoutSpec& s);
    int cut;  // bytes cut off the end of the image
};

// Some values aim at 32-bit wrap-around: 0x40000000 parameters of 4 bytes come to 0, and
// 0xFFFFFFF0 plus 64 bytes of points comes to 0x30, so a check done in 32 bits would let both
// pass. The overlap rows use aligned offsets inside the file, which leaves the overlap itself as
// the ground for refusal.
const PartsLayoutBadCase kPartsLayoutBadCases[] = {
    {"record count past the file", [](PrglayLayoutSpec& s) { s.recordCountOverride = 3; }, 0},
    {"huge record count", [](PrglayLayoutSpec& s) { s.recordCountOverride = 0xFFFFFFFF; }, 0},
    {"records without a record array", [](PrglayLayoutSpec& s) { s.recordsOffsetOverride = 0; }, 0},
    {"record array past the end", [](PrglayLayoutSpec& s) { s.recordsOffsetOverride = 0x7FFFFFF0; }, 0},
    {"unaligned record array", [](PrglayLayoutSpec& s) { s.recordsOffsetOverride = 10; }, 0},
    {"points without an offset", [](PrglayLayoutSpec& s) { s.records[0].pointsOffsetOverride = 0; }, 0},
    {"point count past the file", [](PrglayLayoutSpec& s) { s.records[0].pointCountOverride = 500; }, 0},
    {"points past the end", [](PrglayLayoutSpec& s) { s.records[0].pointsOffsetOverride = 0xFFFFFFF0; }, 0},
    {"no bounds block", [](PrglayLayoutSpec& s) { s.records[1].boundsOffsetOverride = 0; }, 0},
    {"bounds block past the end", [](PrglayLayoutSpec& s) { s.records[1].boundsOffsetOverride = 0x10000; }, 0},
    {"no type block", [](PrglayLayoutSpec& s) { s.records[0].typeOffsetOverride = 0; }, 0},
    {"unaligned type block", [](PrglayLayoutSpec& s) { s.records[0].typeOffsetOverride = 42; }, 0},
    {"parameter count past the file", [](PrglayLayoutSpec& s) { s.records[1].paramCountOverride = 0x40000000; }, 0},
    {"last parameter cut off", [](PrglayLayoutSpec& s) { s.records[1].params = {1, 2}; }, 2},
    {"header cut", [](PrglayLayoutSpec&) {}, -1},
    {"bounds block over the record array", [](PrglayLayoutSpec& s) { s.records[1].boundsOffsetOverride = 8; }, 0},
    {"type block over the header", [](PrglayLayoutSpec& s) { s.records[0].typeOffsetOverride = 4; }, 0},
    // Record 1's bounds block starts inside record 0's second point.
    {"bounds block inside another's points", [](PrglayLayoutSpec& s) { s.records[1].boundsOffsetOverride = 8 + 32 + 48; }, 0},
    // Record 0's parameters run from 8 + 32 + 64 + 32 + 36 to + 8 more; record 1's bounds block starts on them.
    {"bounds block over another record's parameters",
     [](PrglayLayoutSpec& s) { s.records[1].boundsOffsetOverride = 8 + 32 + 64 + 32 + 36; }, 0},
    {"one points block named with two counts",
     [](PrglayLayoutSpec& s) {
         // Record 1 claims one point of 32 bytes at the offset where record 0 has two, 64 bytes.
         // Sharing a block is accepted only when both records mean the same extent.
         s.records[1].points.resize(1);
         s.records[1].pointsOffsetOverride = 8 + 32;
     },
     0},
};

TEST(StagePartLayout, RefusesImagesThatDoNotFitAndLeavesThemAsTheyWere) {
    for (const PartsLayoutBadCase& c : kPartsLayoutBadCases) {
        PrglayLayoutSpec s = PartsLayoutTwoRecords();
        c.spoil(s);
        std::vector<uint8_t> image = zelk_test::PrglayFile(s);
        if (c.cut > 0) image.resize(image.size() - size_t(c.cut));
        if (c.cut < 0) image.resize(7);
        const std::vector<uint8_t> before = image;
        EXPECT_FALSE(ConvertStagePartLayout(image.data(), image.size())) << c.what;
        // Since the conversion works in place, an unchanged image shows that the checks were
        // finished before the first byte was swapped.
        EXPECT_EQ(image, before) << c.what;
    }
    EXPECT_FALSE(ConvertStagePartLayout(nullptr, 0));
    // An image past 2 GiB could hold offsets that no longer fit a signed field-relative offset: refused before
    // anything is read, whatever its records say.
    std::vector<uint8_t> image = zelk_test::PrglayFile(PartsLayoutTwoRecords());
    const std::vector<uint8_t> before = image;
    EXPECT_FALSE(ConvertStagePartLayout(image.data(), size_t(0x80000000u)));
    EXPECT_EQ(image, before);
}

// Moves the block named by the offset field at `field` to the end of the image, `pad` bytes behind the old end,
// and points the field there.
void PartsLayoutMoveBlockToEnd(std::vector<uint8_t>& image, size_t field, size_t blockBytes, size_t pad) {
    auto be32 = [&](size_t at) {
        return uint32_t(image[at]) << 24 | uint32_t(image[at + 1]) << 16 | uint32_t(image[at + 2]) << 8 | image[at + 3];
    };
    // Offsets in the file count from its start, so a moved block stays valid as it is, even the
    // record array with its own offsets inside. Only the field that names the block needs a new
    // value.
    const uint32_t from = be32(field);
    // Copied out first, because growing the vector may move its storage. The old bytes stay where
    // they were, no longer named by this field.
    const std::vector<uint8_t> block(image.begin() + from, image.begin() + from + blockBytes);
    image.resize(image.size() + pad, 0);
    const uint32_t to = uint32_t(image.size());
    image.insert(image.end(), block.begin(), block.end());
    // Writes the offset highest byte first, as the file stores it: 0xF8 becomes 00 00 00 F8.
    for (int k = 0; k < 4; ++k) image[field + size_t(k)] = uint8_t(to >> (24 - 8 * k));
}

struct PartsLayoutTailCase {
    const char* what;
    size_t field;  // file offset of the offset field that names the block
    size_t blockBytes;
};

// Field offsets are the 8-byte header, plus 16 for each record before, plus the place in the
// record. Parameters follow their 36-byte type block directly, so the two have to move together.
const PartsLayoutTailCase kPartsLayoutTailCases[] = {
    {"record array", 4, 2 * 16},
    {"record 0's points", 8 + 4, 2 * 32},
    {"record 1's bounds block", 8 + 16 + 8, 32},
    {"record 0's type block and its two parameters", 8 + 12, 36 + 2 * 4},
};

// A block that ends the file fits exactly; an image one word shorter (the bytes still in memory behind it) is
// refused rather than read past its size; and a block off its 4-byte alignment is refused wherever it lies.
TEST(StagePartLayout, BlockAtTheEndFitsExactlyAndOneWordShortOrUnalignedIsRefused) {
    for (const PartsLayoutTailCase& c : kPartsLayoutTailCases) {
        std::vector<uint8_t> image = zelk_test::PrglayFile(PartsLayoutTwoRecords());
        std::vector<uint8_t> unaligned = image;
        PartsLayoutMoveBlockToEnd(image, c.field, c.blockBytes, 0);
        // A pad of 2 puts the block off its 4-byte alignment while it still lies wholly inside the
        // image.
        PartsLayoutMoveBlockToEnd(unaligned, c.field, c.blockBytes, 2);

        std::vector<uint8_t> shortImage = image;
        // Only the size passed in is smaller; the vector keeps all its bytes. This runs before the
        // image is converted below, so the comparison with it is still between two untouched
        // images.
        EXPECT_FALSE(ConvertStagePartLayout(shortImage.data(), shortImage.size() - 4)) << c.what;
        EXPECT_EQ(shortImage, image) << c.what;
        const std::vector<uint8_t> before = unaligned;
        EXPECT_FALSE(ConvertStagePartLayout(unaligned.data(), unaligned.size())) << c.what;
        EXPECT_EQ(unaligned, before) << c.what;

        ASSERT_TRUE(ConvertStagePartLayout(image.data(), image.size())) << c.what;
        const StagePartRecord* a = GetPartRecord(image.data(), 0);
        const StagePartRecord* b = GetPartRecord(image.data(), 1);
        EXPECT_EQ(b->id, 0x1234) << c.what;
        float v[4];
        // The getter returns the array it filled, so the component can be read straight from the
        // call.
        EXPECT_EQ(GetPartPointRotation(a, v, 1)[2], 0.25f) << c.what;
        EXPECT_EQ(GetPartBounds(b)->halfExtents[0], 1.0f) << c.what;
        EXPECT_EQ(GetPartParamFloat(a, 1), 1.5f) << c.what;
    }
}

TEST(StagePartLayout, LoaderTakesDataOnlyFromAWholeWellFormedLoad) {
    std::vector<uint8_t> good = zelk_test::PrglayFile(PartsLayoutTwoRecords());
    // Copied before the load below converts good in place; afterwards good would no longer be in
    // file order.
    std::vector<uint8_t> bad = good;
    bad[3] = 9;  // record count 9

    CFileStagePgl loaded(nullptr, 4, 0, 0);
    EXPECT_EQ(loaded.activeWord, 0);
    // The fields a finished load would have set are filled in by hand, and OnLoaded is called
    // directly. The vector owns the bytes, hence the external buffer flag.
    loaded.buffer = good.data();
    loaded.externalBuffer = true;
    loaded.size = uint32_t(good.size());
    loaded.result = 1;
    loaded.OnLoaded(loaded.size, 1, 0);
    // The data pointer is the load buffer itself, so the buffer has to live as long as the layout
    // is used.
    EXPECT_EQ(loaded.data, good.data());
    EXPECT_EQ(GetPartRecordCount(loaded.data), 2u);

    CFileStagePgl failed(nullptr, 4, 0, 0);
    failed.buffer = bad.data();
    failed.externalBuffer = true;
    failed.size = uint32_t(bad.size());
    failed.result = 1;
    failed.OnLoaded(failed.size, 1, 0);
    EXPECT_EQ(failed.data, nullptr);

    // A load that did not end with result 1 gives no data, even with a whole well-formed image in its buffer.
    std::vector<uint8_t> unfinished = zelk_test::PrglayFile(PartsLayoutTwoRecords());
    // All three rounds share one buffer. It stays a well-formed file image because a load with
    // another result is turned away before any conversion.
    for (int32_t result : {0, 2, -1}) {
        CFileStagePgl missing(nullptr, 4, 0, 0);
        missing.buffer = unfinished.data();
        missing.externalBuffer = true;
        missing.size = uint32_t(unfinished.size());
        missing.result = result;
        missing.OnLoaded(missing.size, result, 0);
        EXPECT_EQ(missing.data, nullptr) << result;
    }
}

}  // namespace
