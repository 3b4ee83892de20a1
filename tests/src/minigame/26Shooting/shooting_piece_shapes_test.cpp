// The piece-mesh shapes: the vertex count of every builder, kind 0 choosing by the play count, the random
// draws each kind takes, and the second gallery's disc variant counter.
#include <gtest/gtest.h>

#include <memory>

#include "engine/gs/gpu_buffer.h"
#include "src/minigame/26Shooting/shooting_piece_shapes.h"
#include "src/minigame/26Shooting/shooting_save_record.h"
#include "src/save_data/save_data.h"
#include "src/wanderer/random15.h"
#include "tests/support/graphics_fixture.h"

using namespace MGShooting;

namespace {

uint32_t BuiltCount(ShootingPieceSetUp setUp, const MGShootingPieceKindRecord& record) {
    MGShootingPieceMesh holder;
    if (setUp(&holder, record) == 0 || holder.buffer == nullptr) return 0;
    const uint32_t n = holder.buffer->count;
    MGShootingPieceMesh* slot = new MGShootingPieceMesh(holder);
    ReleasePieceMesh(&slot);
    return n;
}

TEST(ShootingPieceShapes, EveryBuilderWritesItsVertexCount) {
    zelk_test::ScopedGraphics graphics;
    EXPECT_EQ(BuiltCount(kShootingPieceKindTable[11], {11}), 336u);
    EXPECT_EQ(BuiltCount(kShootingPieceKindTable[12], {12}), 408u);
    EXPECT_EQ(BuiltCount(kShootingPieceKindTable[1], {1}), 216u);
    EXPECT_EQ(BuiltCount(kShootingPieceKindTable[8], {8}), 360u);
    EXPECT_EQ(BuiltCount(kShooting2PieceKindTable[0], {0, 0}), 360u);
    EXPECT_EQ(BuiltCount(kShooting2PieceKindTable[1], {1, 0}), 336u);
}

TEST(ShootingPieceShapes, KindZeroAlternatesWithThePlayCount) {
    zelk_test::ScopedGraphics graphics;
    CSaveData* saved = g_pSaveData;
    auto save = std::make_unique<CSaveData>();
    g_pSaveData = save.get();
    MGShootingSaveRecord::Initialise();
    const uint32_t want[4] = {336, 408, 336, 408};
    for (uint32_t played = 0; played < 4; ++played) {
        EXPECT_EQ(MGShootingSaveRecord::GetPlayCount(), int32_t(played));
        EXPECT_EQ(BuiltCount(kShootingPieceKindTable[0], {0}), want[played]) << played;
        MGShootingSaveRecord::CountPlay();
    }
    g_pSaveData = saved;
}

TEST(ShootingPieceShapes, KindsTakeTheirDrawsFromTheSharedGenerator) {
    zelk_test::ScopedGraphics graphics;
    const struct {
        int32_t kind;
        uint32_t draws;
    } cases[] = {{1, 1}, {2, 2}, {3, 2}, {5, 2}, {6, 2}, {7, 3}, {10, 3}, {11, 0}, {12, 1}};
    for (const auto& c : cases) {
        g_Random15State = 5;
        ASSERT_NE(BuiltCount(kShootingPieceKindTable[c.kind], {c.kind}), 0u) << c.kind;
        const uint32_t after = g_Random15State;
        g_Random15State = 5;
        for (uint32_t i = 0; i < c.draws; ++i) Random15();
        EXPECT_EQ(after, g_Random15State) << c.kind;
    }
}

TEST(ShootingPieceShapes, DiscVariantCounterRunsOnlyForNonZeroFlags) {
    zelk_test::ScopedGraphics graphics;
    const int32_t before = g_Shooting2DiscVariant;
    EXPECT_EQ(BuiltCount(kShooting2PieceKindTable[0], {0, 0}), 360u);
    EXPECT_EQ(g_Shooting2DiscVariant, before);
    for (int32_t flag = 1; flag < 10; ++flag) EXPECT_EQ(BuiltCount(kShooting2PieceKindTable[0], {0, flag}), 360u);
    EXPECT_EQ(g_Shooting2DiscVariant, before + 9);
}

}  // namespace
