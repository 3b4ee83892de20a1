// The piece-mesh shapes: the vertex count of every builder, kind 0 choosing by the play count, the random
// draws each kind takes, and the second gallery's disc variant counter.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/gs/gpu_buffer.h"
#include "engine/gs/geometry_packets.h"
#include "engine/gs/packet.h"
#include "engine/gs/render_context.h"
#include "engine/gs/vb_draw.h"
#include "tests/support/recording_context.h"
#include "src/minigame/26Shooting/shooting_cube_mesh_maker.h"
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

// Where a kind's random draws land: the hex piece's centre (apex) and outer corners, the bracket's middle
// line (ridge) and outer edge, each at the piece's top or bottom moved by its offset.
TEST(ShootingPieceShapes, EachKindMovesTheVerticesItsOffsetsName) {
    zelk_test::ScopedGraphics graphics;
    const auto r = [](int32_t n) {
        uint32_t x = 5;
        for (int32_t i = 0; i < n; ++i) x = (x * 85u + 127u) & 0x7FFFu;
        return float(x) / 32767.0f;
    };
    const float sunk2 = -0.2f - 0.1f * r(2), sunk3 = -0.2f - 0.1f * r(3);
    const struct {
        int32_t kind;
        float centre;  // apex (hex) or ridge (bracket) offset y
        float edge;    // corner (hex) or outer (bracket) offset y
    } cases[] = {
        {2, sunk2, 0.0f},
        {3, 0.6f * r(1), 0.6f * r(1) - 0.6f},
        {4, 0.0f, sunk2},
        {5, 0.6f * r(1) - 0.6f, 0.6f * r(1)},
        {7, 0.0f, sunk3},
        {8, 0.6f * r(1), 0.6f * r(1) - 0.6f},
        {9, sunk3, 0.0f},
        {10, 0.6f * r(1) - 0.6f, 0.6f * r(1)},
    };
    for (const auto& c : cases) {
        g_Random15State = 5;
        MGShootingPieceMesh holder;
        zelk_test::recording_context rec;  // keeps the uploaded vertices readable
        ASSERT_EQ(kShootingPieceKindTable[c.kind](&holder, {c.kind}), 1) << c.kind;
        ASSERT_NE(holder.buffer, nullptr);
        const uint32_t n = holder.buffer->count;
        const PieceVertex* v = nullptr;
        for (const vqd::cpacket* p : rec.packets()) {
            if (uint32_t(p->class_word) != vqd::kPacketVbUpdate) continue;
            const auto* u = reinterpret_cast<const vqd::cpacket_cmd_vb_update*>(p);
            if (u->vertex_buffer == holder.buffer)
                v = reinterpret_cast<const PieceVertex*>(rec.context()->data_buffer + u->data_offset);
        }
        ASSERT_NE(v, nullptr) << c.kind;
        const bool hex = c.kind <= 5;
        int32_t centres = 0, edges = 0;
        for (uint32_t i = 0; i < n; ++i) {
            const float x = v[i].position[0], y = v[i].position[1], z = v[i].position[2];
            const bool centre = std::fabs(x) < 1e-5f && (!hex || std::fabs(z) < 1e-5f);
            const bool edge = std::fabs(std::fabs(x) - 0.5f) < 1e-5f && (!hex || std::fabs(std::fabs(z) - 0.5f) < 1e-5f);
            if (!centre && !edge) continue;
            const float rest = y - (centre ? c.centre : c.edge);
            EXPECT_NEAR(std::fabs(rest), 0.45f, 1e-5f) << c.kind << (centre ? " centre " : " edge ") << x << " " << z;
            ++(centre ? centres : edges);
        }
        EXPECT_GT(centres, 0) << c.kind;
        EXPECT_GT(edges, 0) << c.kind;
        MGShootingPieceMesh* slot = new MGShootingPieceMesh(holder);
        ReleasePieceMesh(&slot);
    }
}

// The second gallery's first disc (flag 0) is variant 0 whatever the counter says: the default heights,
// the larger hexagon and pads, turned a quarter turn about y. Variant 1 is the same disc unturned.
TEST(ShootingPieceShapes, FirstDiscIsTheDefaultProfileTurnedAQuarterTurn) {
    zelk_test::ScopedGraphics graphics;
    // Put back even when an assertion leaves the test early.
    struct Restore {
        int32_t value;
        ~Restore() { g_Shooting2DiscVariant = value; }
    } restore{g_Shooting2DiscVariant};
    const struct {
        int32_t counter, flag;
        bool turned;
    } cases[] = {{5, 0, true}, {0, 1, false}};
    for (const auto& c : cases) {
        g_Shooting2DiscVariant = c.counter;
        MGShootingPieceMesh holder;
        zelk_test::recording_context rec;  // keeps the uploaded vertices readable
        ASSERT_EQ(kShooting2PieceKindTable[0](&holder, {0, c.flag}), 1) << c.flag;
        EXPECT_EQ(g_Shooting2DiscVariant, c.counter + (c.flag != 0 ? 1 : 0)) << c.flag;
        ASSERT_NE(holder.buffer, nullptr);
        const uint32_t n = holder.buffer->count;
        EXPECT_EQ(n, 360u);
        const PieceVertex* v = nullptr;
        for (const vqd::cpacket* p : rec.packets()) {
            if (uint32_t(p->class_word) != vqd::kPacketVbUpdate) continue;
            const auto* u = reinterpret_cast<const vqd::cpacket_cmd_vb_update*>(p);
            if (u->vertex_buffer == holder.buffer)
                v = reinterpret_cast<const PieceVertex*>(rec.context()->data_buffer + u->data_offset);
        }
        ASSERT_NE(v, nullptr) << c.flag;
        float low = 1.0f, high = -1.0f;
        // The hexagon's points on its own axis: (0, +-2S/6) unturned, on the x axis once turned (S = 0.8).
        int32_t onX = 0, onZ = 0, corners = 0;
        const float tip = 2.0f * 0.8f / 6.0f;
        for (uint32_t i = 0; i < n; ++i) {
            const float x = v[i].position[0], y = v[i].position[1], z = v[i].position[2];
            low = std::fmin(low, y), high = std::fmax(high, y);
            if (std::fabs(std::fabs(y) - 0.2f) > 1e-5f) continue;
            onX += std::fabs(std::fabs(x) - tip) < 1e-5f && std::fabs(z) < 1e-5f;
            onZ += std::fabs(std::fabs(z) - tip) < 1e-5f && std::fabs(x) < 1e-5f;
            corners += std::fabs(std::fabs(x) - 0.5f) < 1e-5f && std::fabs(std::fabs(z) - 0.5f) < 1e-5f;
        }
        // Every height of the default profile lies within +-0.2; the pads' corners stand at both.
        EXPECT_FLOAT_EQ(low, -0.2f) << c.flag;
        EXPECT_FLOAT_EQ(high, 0.2f) << c.flag;
        EXPECT_GT(corners, 0) << c.flag;
        EXPECT_EQ(onX > 0, c.turned) << c.flag;
        EXPECT_EQ(onZ > 0, !c.turned) << c.flag;
        MGShootingPieceMesh* slot = new MGShootingPieceMesh(holder);
        ReleasePieceMesh(&slot);
    }
}

// After an odd number of plays kind 0 is the four blocks: two long bars at the ends in x, two short blocks
// between them, split by gaps of 0.025 + 0.05 r, all from one draw r.
TEST(ShootingPieceShapes, KindZeroOnAnOddPlayCountIsFourBlocksAroundTheirGaps) {
    zelk_test::ScopedGraphics graphics;
    struct Restore {
        CSaveData* value;
        ~Restore() { g_pSaveData = value; }
    } restore{g_pSaveData};
    auto save = std::make_unique<CSaveData>();
    g_pSaveData = save.get();
    MGShootingSaveRecord::Initialise();
    MGShootingSaveRecord::CountPlay();
    ASSERT_EQ(MGShootingSaveRecord::GetPlayCount(), 1);
    g_Random15State = 5;
    const float r = float((5u * 85u + 127u) & 0x7FFFu) / 32767.0f;
    const float g = 0.025f + 0.05f * r, e = 0.05f + 0.1f * (1.0f - r), c = (1.0f - 2.0f * g) / 2.0f;
    MGShootingPieceMesh holder;
    zelk_test::recording_context rec;  // keeps the uploaded vertices readable
    ASSERT_EQ(kShootingPieceKindTable[0](&holder, {0}), 1);
    ASSERT_NE(holder.buffer, nullptr);
    const uint32_t n = holder.buffer->count;
    EXPECT_EQ(n, 408u);
    const PieceVertex* v = nullptr;
    for (const vqd::cpacket* p : rec.packets()) {
        if (uint32_t(p->class_word) != vqd::kPacketVbUpdate) continue;
        const auto* u = reinterpret_cast<const vqd::cpacket_cmd_vb_update*>(p);
        if (u->vertex_buffer == holder.buffer) v = reinterpret_cast<const PieceVertex*>(rec.context()->data_buffer + u->data_offset);
    }
    ASSERT_NE(v, nullptr);
    const float x0 = c / 2.0f - 0.5f, x1 = x0 + g, x2 = x1 + c, x3 = x2 + g;
    const float edges[] = {-0.5f, x0, x1, x2, x3, 0.5f};
    int32_t seen[6] = {};
    for (uint32_t i = 0; i < n; ++i) {
        const float x = v[i].position[0], y = v[i].position[1], z = v[i].position[2];
        EXPECT_LE(std::fabs(y), 0.45f + 1e-5f) << i;
        // Nothing in the gaps; the bars stop e / 2 short of the ends in z, the middle blocks split at z = 0.
        EXPECT_FALSE(x > x0 + 1e-5f && x < x1 - 1e-5f) << x;
        EXPECT_FALSE(x > x2 + 1e-5f && x < x3 - 1e-5f) << x;
        const bool bar = x < x0 + 1e-5f || x > x3 - 1e-5f;
        if (bar) {
            EXPECT_LE(std::fabs(z), 0.5f - e / 2.0f + 1e-5f) << x << " " << z;
        }
        else EXPECT_GE(std::fabs(z), e / 2.0f - 1e-5f) << x << " " << z;
        for (int32_t k = 0; k < 6; ++k) seen[k] += std::fabs(x - edges[k]) < 1e-5f;
    }
    for (int32_t k = 0; k < 6; ++k) EXPECT_GT(seen[k], 0) << k;
    EXPECT_EQ(g_Random15State, (5u * 85u + 127u) & 0x7FFFu);  // one draw
    MGShootingPieceMesh* slot = new MGShootingPieceMesh(holder);
    ReleasePieceMesh(&slot);
}

}  // namespace
