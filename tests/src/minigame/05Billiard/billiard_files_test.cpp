/*
 * Feeds the table parser images whose header count agrees with, falls short of or exceeds the
 * three tables written, and checks what loads.
 */
#include "src/minigame/05Billiard/billiard_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/billiard_se_table_writer.h"

namespace {

using namespace mng_billiard;

TEST(BilliardSETableFile, TheHeaderCountSaysHowManyTablesThereAreAndMayNotOverrun) {
    std::vector<zelk_test::BilliardVoiceTable> sets(3);
    // Each value names its place: table 1, entry 30 holds 130, which the last check expects at
    // index 61 when two tables load.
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
        // A start value no case expects, so a match shows that the parser wrote the count.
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
