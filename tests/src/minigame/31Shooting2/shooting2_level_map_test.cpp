// The second gallery's level map: the cells' labels and reveal times for the level reached, the clamp of
// the level index, the camera's flight from the first shown cell to the level reached, and its draw.
#include "src/minigame/31Shooting2/shooting2_level_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/gs/render_context.h"
#include "tests/support/recording_context.h"

using namespace MGShooting;

namespace {

TEST(Shooting2LevelMap, LabelsAndRevealTimesForTheLevelReached) {
    const struct {
        int32_t level;
        int32_t reached;  // the cell labelled "LEVEL n" from the start
        int32_t first;    // the cell the camera starts over
    } cases[] = {{10, 10, 0}, {70, 70, 38}, {99, 99, 67}, {150, 99, 67}, {-4, 0, 0}, {0, 0, 0}};
    for (const auto& c : cases) {
        MGShooting2ObjList list;
        MGShooting2LevelMap* map = MGShooting2LevelMap::Create(c.level, nullptr);
        ASSERT_NE(map, nullptr) << c.level;
        EXPECT_EQ(map->m_passMask, 1u << 3);
        const std::string reached = "LEVEL " + std::to_string(c.reached + 1);
        EXPECT_EQ(std::string(map->m_cells[c.reached].label), reached) << c.level;
        EXPECT_EQ(map->m_cells[c.reached].textLength, reached.size());
        EXPECT_EQ(map->m_cells[c.reached].revealTimer, 0);
        for (int32_t j = 0; j < c.reached; ++j) {
            EXPECT_EQ(map->m_cells[j].textLength, 0u);
            const int32_t want = j < c.first ? 1 : std::max(1, (j - c.first) * 120 / (c.reached - c.first));
            ASSERT_EQ(map->m_cells[j].revealTimer, want) << c.level << " cell " << j;
        }
        for (int32_t j = c.reached + 1; j < MGShooting2LevelMap::kCells; ++j) {
            ASSERT_EQ(map->m_cells[j].textLength, 0u);
            ASSERT_EQ(map->m_cells[j].revealTimer, 0);
        }
        // The camera looks at the first shown cell and flies to the cell reached.
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(map->m_camera.lookAt[i], map->m_cells[c.first].frame[3][i]);
            EXPECT_FLOAT_EQ(map->m_camera.endLookAt[i], map->m_cells[c.reached].frame[3][i]);
        }
        EXPECT_EQ(map->m_camera.eyeFrames, 180);
        EXPECT_EQ(map->m_camera.lookFrames, 120);
    }
}

TEST(Shooting2LevelMap, PassedCellsAreLabelledInTurnAndTheCameraLands) {
    MGShooting2ObjList list;
    MGShooting2LevelMap* map = MGShooting2LevelMap::Create(10, nullptr);
    ASSERT_NE(map, nullptr);
    // Cells from a zig-zag column receding along -z, straight when there is no drift.
    EXPECT_FLOAT_EQ(map->m_cells[1].frame[3][0], 0.4330127f);
    EXPECT_FLOAT_EQ(map->m_cells[2].frame[3][0], 0.0f);
    EXPECT_FLOAT_EQ(map->m_cells[4].frame[3][2], -3.0f);
    MGShooting2UpdateContext ctx;
    int32_t frame = 0;
    auto step = [&] {
        ++frame;
        EXPECT_EQ(map->Update(ctx), 1);
    };
    step();
    EXPECT_STREQ(map->m_cells[0].label, "LEVEL 1:CLEAR");
    EXPECT_EQ(map->m_cells[1].textLength, 0u);
    EXPECT_FLOAT_EQ(map->m_cells[0].shown, 0.8f);
    EXPECT_FLOAT_EQ(map->m_cells[10].shown, 0.8f);
    while (frame < 107) step();
    EXPECT_EQ(map->m_cells[9].textLength, 0u);
    step();
    EXPECT_STREQ(map->m_cells[9].label, "LEVEL 10:CLEAR");
    while (frame < 400) step();
    EXPECT_EQ(map->m_cells[9].shown, float(map->m_cells[9].textLength));
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(map->m_camera.eye[i], map->m_camera.endEye[i], 1e-4f);
        EXPECT_NEAR(map->m_camera.lookAt[i], map->m_camera.endLookAt[i], 1e-4f);
    }
    EXPECT_NEAR(map->m_camera.eye[1] - map->m_camera.lookAt[1], 8.0f, 1e-4f) << "eight above the cell reached";
}

TEST(Shooting2LevelMap, DrawsEveryCellThenTheLabelsInViewAndRestoresTheCamera) {
    zelk_test::recording_context rec;
    vqd::render_context* ctx = rec.context();
    ctx->transform.screen_size_2d.v[0] = 1280.0f;
    ctx->transform.screen_size_2d.v[1] = 720.0f;
    ctx->transform.view.m[3][0] = 42.0f;
    MGShooting2ObjList list;
    MGShooting2LevelMap* map = MGShooting2LevelMap::Create(10, nullptr);
    ASSERT_NE(map, nullptr);
    MGShooting2UpdateContext uc;
    for (int32_t i = 0; i < 300; ++i) map->Update(uc);
    rec.clear();
    map->Draw(3);
    const auto draws = rec.draws();
    int32_t fans = 0, strips = 0, labels = 0;
    for (const auto& d : draws) {
        if (d.count == 8) ++fans;
        if (d.count == 7) ++strips;
        if (d.stride == 24 && d.count >= 4 * 13) ++labels;  // "LEVEL n:CLEAR" or longer
    }
    EXPECT_EQ(fans, MGShooting2LevelMap::kCells);
    EXPECT_EQ(strips, MGShooting2LevelMap::kCells);
    EXPECT_GT(labels, 0);
    EXPECT_EQ(ctx->transform.view.m[3][0], 42.0f);
}

}  // namespace
