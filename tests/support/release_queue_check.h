// A test listener that fails the test which leaves entries in the render release queue. The queue is the
// process's: an entry left behind names an object that is gone by the time a later test's release pass
// reaches it, so a leak shows up as a crash or a wrong count far from the test that caused it. The check
// names the test at once and empties the queue, so the blame does not spread to the tests after it.
// Header-only; a test program registers it with RegisterReleaseQueueCheck from a static initialiser.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/gs/render_release_queue.h"

namespace zelk_test {

class ReleaseQueueCheck final : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo& info) override {
        const uint32_t left = vqd::render_release_queue_count();
        if (left == 0) return;
        ADD_FAILURE() << info.test_suite_name() << "." << info.name() << " leaves " << left
                      << " entries in the render release queue (first: 0x" << std::hex
                      << vqd::render_release_queue_entry(0) << ")";
        vqd::render_release_queue_reset();
    }
};

inline bool RegisterReleaseQueueCheck() {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ReleaseQueueCheck);
    return true;
}

}  // namespace zelk_test
