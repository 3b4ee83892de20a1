// A collision world emptied before and after each test: every set removed, every instance and primitive
// freed. Set blocks registered by a test are kept alive by the fixture until it has removed them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/collision/collision_world.h"
#include "engine/collision/primitive_pool.h"
#include "engine/collision/primitive_tree.h"
#include "tests/support/kctd_writer.h"

namespace ctt {

inline void empty_collision_world() {
    for (int i = 0; i < ct::kSetSlots; ++i) {
        uint32_t word = 0;
        if (ct::set_slot_data(i, &word) != nullptr) ct::remove(word & ~ct::kHandleOff);
    }
    ct::reset_world(0);
}

class CollisionWorldTest : public ::testing::Test {
public:
    // A set holding a floor of two triangles over [x0, x0 + 4] × [z0, z0 + 4] at height y.
    static std::vector<uint8_t> floor_block(float x0, float z0, float y = 0.0f, uint32_t version = 0x50000) {
        const std::vector<std::array<float, 3>> v = {
            {x0, y, z0}, {x0, y, z0 + 4}, {x0 + 4, y, z0}, {x0 + 4, y, z0 + 4}};
        return zelk_test::write_kctd(zelk_test::kctd_single_leaf(v, {{0, 1, 2}, {2, 1, 3}}, {}, version));
    }

protected:
    void SetUp() override { empty_collision_world(); }
    void TearDown() override { empty_collision_world(); }

    // Registers a copy of the block; the copy lives as long as the test.
    uint32_t add_set(const std::vector<uint8_t>& bytes) {
        blocks_.push_back(bytes);
        return ct::register_set(blocks_.back().data(), uint32_t(blocks_.back().size()));
    }

    std::vector<std::vector<uint8_t>> blocks_;
};

}  // namespace ctt
