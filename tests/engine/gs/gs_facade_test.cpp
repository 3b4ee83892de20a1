#include "engine/gs/gs_facade.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/gs/release_queue.h"
#include "engine/gs/render_release_queue.h"

namespace {

TEST(OcclusionQueryValue, KeepsTheLastResultWhileNoneIsAvailable) {
    struct Step {
        int64_t result;  // what the render side holds; negative: not available yet
        uint32_t want;
    };
    constexpr Step kSteps[] = {
        {-1, 0},  // nothing read yet
        {42, 42}, {-1, 42}, {-1, 42}, {0, 0}, {INT64_MIN, 0}, {0xFFFFFFFFll, 0xFFFFFFFFu}, {-2, 0xFFFFFFFFu},
    };
    vqd::occlusion_query query{};
    vqd::occlusion_query_holder holder{&query, 0};
    for (const Step& s : kSteps) {
        query.result = static_cast<uint64_t>(s.result);
        EXPECT_EQ(vqd::occlusion_query_value(&holder), s.want) << s.result;
        EXPECT_EQ(holder.last_value, s.want) << s.result;
    }
    // A holder whose query could not be created answers its last value.
    holder.query = nullptr;
    EXPECT_EQ(vqd::occlusion_query_value(&holder), 0xFFFFFFFFu);
}

TEST(OcclusionQueryRelease, QueuesTheHolderAsAQueryRelease) {
    alignas(32) vqd::occlusion_query_holder holder{nullptr, 0};
    const uint32_t before = vqd::render_release_queue_count();
    vqd::occlusion_query_release(&holder);
    ASSERT_EQ(vqd::render_release_queue_count(), before + 1);
    const uint64_t entry = vqd::render_release_queue_entry(before);
    EXPECT_EQ(entry >> 48, vqd::kGsReleaseQuery);
    EXPECT_EQ(entry & 0xFFFFFFFFFFFFull, reinterpret_cast<uintptr_t>(&holder) & 0xFFFFFFFFFFFFull);
    // The holder lives on this stack: nothing may ever process the entry.
    vqd::render_release_queue_reset();
}

}  // namespace
