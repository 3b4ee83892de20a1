#include "src/file/file_stage_flag.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/stage_flag_writer.h"

namespace {
namespace stage_flag_test {

// Each record is read whole, so a stride shorter than a record would read the next one's bytes, and the
// last record's past the table.
TEST(StageFlagStride, AStrideShorterThanARecordIsRefused) {
    struct Case {
        uint32_t stride;
        bool ok;
    };
    for (const Case& c : {Case{kStageFlagMinStride - 4, false}, Case{kStageFlagMinStride - 1, false},
                          Case{kStageFlagMinStride, true}, Case{kStageFlagMinStride + 4, true}}) {
        const std::string image = zelk_test::StageFlagFile({{}, {}}, c.stride);
        CFileStageFlag f(nullptr, 2, 0, 0);
        EXPECT_EQ(f.Parse(reinterpret_cast<const uint8_t*>(image.data()), image.size()), c.ok) << c.stride;
        EXPECT_EQ(f.RecordCount(), c.ok ? 2u : 0u) << c.stride;
    }
}

}  // namespace stage_flag_test
}  // namespace
