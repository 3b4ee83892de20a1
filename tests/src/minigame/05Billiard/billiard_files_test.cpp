#include "src/minigame/05Billiard/billiard_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/button_assignment.h"
#include "tests/support/billiard_input_writer.h"
#include "tests/support/billiard_se_table_writer.h"

namespace {

using namespace mng_billiard;

struct LoadedBilliardInput {
    explicit LoadedBilliardInput(std::string image) : bytes(std::move(image)) {
        file.externalBuffer = true;
        file.buffer = bytes.empty() ? nullptr : bytes.data();
        CFileBase::OnLoadComplete(&file, static_cast<uint32_t>(bytes.size()), 1, 0);
    }
    std::string bytes;
    CFileBilliardInput file{"tutorial00.inp", 1, 0};
};

TEST(BilliardInputFile, TheRecordsArriveWithTheirHoldCountsSticksAndRemappedButtons) {
    std::vector<zelk_test::BilliardInputFrame> frames(3);
    frames[0] = {0, 0x8, 0.25f, -0.5f, 0.75f, -1.0f};
    frames[1] = {12, 0x0, 0, 0, 0, 0.8f};
    frames[2] = {6000, 0x1000, 1.0f, 0, 0, 0};
    LoadedBilliardInput in(zelk_test::write_billiard_input(frames));
    ASSERT_TRUE(in.file.IsValid());
    ASSERT_EQ(in.file.RecordCount(), 3u);
    const BilliardInputRecord* r = in.file.GetRecord(0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->holdFrames, 0u);
    EXPECT_EQ(r->buttons, RemapBilliardInputButtons(0x8, ConfirmButtonIndex));
    EXPECT_EQ(r->buttons & 0xC, 0x4u) << "bit 3 as stored is bit 2 as played";
    EXPECT_FLOAT_EQ(r->leftX, 0.25f);
    EXPECT_FLOAT_EQ(r->leftY, -0.5f);
    EXPECT_FLOAT_EQ(r->rightX, 0.75f);
    EXPECT_FLOAT_EQ(r->rightY, -1.0f);
    EXPECT_EQ(in.file.GetRecord(2)->holdFrames, 6000u);
    EXPECT_EQ(in.file.GetRecord(2)->buttons, 0x1000u);
    EXPECT_EQ(in.file.GetRecord(3), nullptr) << "no record past the count";
    EXPECT_EQ(in.file.GetRecord(-1), nullptr);
}

TEST(BilliardInputFile, ButtonsSwapTheShoulderBitsAndTheConfirmBitsUnlessConfirmIsBitOne) {
    struct Case {
        uint32_t stored;
        int32_t confirmBit;
        uint32_t played;
    };
    for (const Case c : {Case{0xC, 0, 0xC}, Case{0x8, 1, 0x4}, Case{0x4, 1, 0x8}, Case{0x1, 0, 0x2},
                         Case{0x2, 5, 0x1}, Case{0x1, 1, 0x1}, Case{0x3, 0, 0x3}, Case{0x10005, 1, 0x10009}}) {
        EXPECT_EQ(RemapBilliardInputButtons(c.stored, c.confirmBit), c.played) << c.stored << " " << c.confirmBit;
    }
}

TEST(BilliardInputFile, ShortUnsignedAndOverrunningFilesAreRefusedWithNoRecords) {
    const std::vector<zelk_test::BilliardInputFrame> two(2);
    const std::string good = zelk_test::write_billiard_input(two);
    const std::string cases[] = {
        std::string(),
        good.substr(0, 15),
        zelk_test::write_billiard_input(two, -1, false),
        zelk_test::write_billiard_input(two, 3),
        zelk_test::write_billiard_input(two, 0xFFFFFFFFll),
        good.substr(0, good.size() - 1),
    };
    for (const std::string& image : cases) {
        LoadedBilliardInput in(image);
        EXPECT_FALSE(in.file.IsValid()) << image.size();
        EXPECT_EQ(in.file.RecordCount(), 0u);
        EXPECT_EQ(in.file.GetRecord(0), nullptr);
    }
    LoadedBilliardInput fewer(zelk_test::write_billiard_input(two, 1));
    EXPECT_TRUE(fewer.file.IsValid());
    EXPECT_EQ(fewer.file.RecordCount(), 1u) << "bytes after the counted records are not records";
    LoadedBilliardInput none(zelk_test::write_billiard_input({}));
    EXPECT_TRUE(none.file.IsValid());
    EXPECT_EQ(none.file.GetRecord(0), nullptr);
}

TEST(BilliardSETableFile, TheHeaderCountSaysHowManyTablesThereAreAndMayNotOverrun) {
    std::vector<zelk_test::BilliardVoiceTable> sets(3);
    for (uint32_t v = 0; v < 3; ++v)
        for (uint32_t i = 0; i < 31; ++i) sets[v][i] = v * 100 + i;
    struct Case {
        int64_t count;
        bool loads;
        uint32_t sets;
    };
    for (const Case c : {Case{-1, true, 3}, Case{2, true, 2}, Case{4, false, 0}, Case{0x7FFFFFFF, false, 0}}) {
        const std::string image = zelk_test::write_billiard_se_table(sets, 0, c.count);
        std::vector<uint32_t> cues;
        uint32_t count = 77;
        EXPECT_EQ(ParseBilliardSETable(reinterpret_cast<const uint8_t*>(image.data()), image.size(), &cues, &count),
                  c.loads)
            << c.count;
        if (!c.loads) continue;
        EXPECT_EQ(count, c.sets);
        ASSERT_EQ(cues.size(), size_t(c.sets) * 31);
        EXPECT_EQ(cues[31 * (c.sets - 1) + 30], (c.sets - 1) * 100 + 30);
    }
}

}  // namespace
