// The battle framing camera between walls: a wall in the way lifts the eye over it, and a framing that looks
// down on the fight that steeply is not taken unless it is required; the free camera's picture comes back.
// Also the yaw offset turning back to zero after the player turns round.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "src/camera/camera_collision.h"
#include "src/camera/camera_free.h"
#include "src/camera/camera_if7.h"
#include "tests/engine/collision/collision_world_fixture.h"
#include "tests/src/camera/camera_fixture.h"

namespace {
namespace camera_if7_steep_test {

// A wall in the plane z = z0 over x in [-6, 10] and y from -4 to top, seen by the eye queries from both sides.
std::vector<uint8_t> Wall(float z0, float top) {
    const std::vector<std::array<float, 3>> v = {{-6, -4, z0}, {10, -4, z0}, {-6, top, z0}, {10, top, z0}};
    zelk_test::KctdSet set = zelk_test::kctd_single_leaf(v, {{0, 1, 2}, {1, 3, 2}, {0, 2, 1}, {1, 2, 3}}, {});
    for (auto& t : set.triangles) t.mask = kCameraMaskEye;
    return zelk_test::write_kctd(set);
}

class SteepFraming : public camtest::CameraTest {
protected:
    void SetUp() override {
        camtest::CameraTest::SetUp();
        ctt::empty_collision_world();
        // The player on one side, two enemies on the other, along x.
        fighterSlots.SetPlayer(&fighters[0]);
        fighterSlots.Place(1, &fighters[1], kRoleEnemy);
        fighterSlots.Place(2, &fighters[2], kRoleEnemy);
        fighters[0].SetInputMode(2);
        fighters[0].SetPosition(EntityVec4{0, 0, 0, 0});
        fighters[1].SetPosition(EntityVec4{4, 0, 0, 0});
        fighters[2].SetPosition(EntityVec4{4, 0, 1, 0});
        free = new CCameraFree();
        cameras->SwitchNow(Add(free), 0);
        framing = new CCameraIF7();
        Add(framing);
    }
    void TearDown() override {
        ctt::empty_collision_world();
        camtest::CameraTest::TearDown();
    }
    void AddSet(const std::vector<uint8_t>& bytes) {
        blocks.push_back(bytes);
        ASSERT_NE(ct::register_set(blocks.back().data(), uint32_t(blocks.back().size())), 0u);
    }

    std::vector<std::vector<uint8_t>> blocks;
    Fighter fighters[3];
    CCameraFree* free = nullptr;
    CCameraIF7* framing = nullptr;
};

// Walls on both sides of the fight, 2.5 from it: low ones leave the side view clear; high ones make the eye
// rise over them, and the free-running framing (mode 0) gives the picture back to the free camera.
TEST_F(SteepFraming, AnEyeLiftedOverAWallIsTooSteepForTheFreeRunningFraming) {
    struct Case {
        const char* name;
        float top;  // the walls' top; 0: no walls
        bool lifted;
        CCameraIF7::State after;
    } cases[] = {
        {"no walls", 0.0f, false, CCameraIF7::State::Tracking},
        {"walls below the line of sight", 1.0f, false, CCameraIF7::State::Tracking},
        {"walls across the line of sight", 4.0f, true, CCameraIF7::State::ReturnBlend},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ctt::empty_collision_world();
        blocks.clear();
        if (c.top != 0.0f) {
            AddSet(Wall(2.75f, c.top));
            AddSet(Wall(-2.25f, c.top));
        }
        // The required framing is found either way; over the walls its eye looks down from high up.
        IF7Framing f;
        ASSERT_TRUE(framing->FrameGroups(false, &f));
        const float rise = f.eye[1] - f.target[1];
        if (c.lifted) {
            EXPECT_GT(rise, 3.0f) << "the eye goes over the wall";
        } else {
            EXPECT_LT(rise, 1.0f);
        }
        framing->m_mode = 0;
        framing->m_if7Flags = 0;
        framing->m_state = CCameraIF7::State::Idle;
        framing->EnterBlended();  // the goals the next framing is measured against
        framing->Update();        // idle: on to tracking
        framing->Update();
        EXPECT_EQ(framing->m_state, c.after);
    }
}

// Turning round sends the yaw offset back to zero by 3072 a frame; the step that lands within 3071 of zero
// snaps it there in the same frame.
TEST_F(SteepFraming, TheYawOffsetStepsBackThenSnapsInTheSameFrame) {
    framing->m_mode = 2;
    fighters[1].spawnRecord.group = 1;  // two groups among the opponents
    struct Case {
        int32_t offset;
        std::vector<int32_t> frames;  // the offset after each frame
    } cases[] = {
        {7000, {3928, 0}},
        {5000, {0}},
        {3072, {0}},
        {-9300, {-6228, -3156, 0}},
        {1000, {0}},
    };
    for (const Case& c : cases) {
        framing->m_yawOffset = static_cast<int16_t>(c.offset);
        framing->m_returning = 1;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            framing->m_state = CCameraIF7::State::Tracking;
            framing->Update();
            EXPECT_EQ(framing->m_yawOffset, c.frames[i]) << c.offset << " frame " << i;
            EXPECT_EQ(framing->m_returning, i + 1 == c.frames.size() ? 0u : 1u) << c.offset << " frame " << i;
        }
    }
}

}  // namespace camera_if7_steep_test
}  // namespace
