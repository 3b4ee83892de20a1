// The seamless cell patterns: which sites each kind makes, that the cells repeat across the tile border,
// that the hexagonal tile gives regular hexagons, and what the two pattern draws record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "engine/gs/draw_packets.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/packet.h"
#include "engine/gs/render_context.h"
#include "src/effect/effect_draw_state.h"

#include "src/minigame/31Shooting2/shooting2_ground.h"
#include "src/minigame/31Shooting2/shooting2_pattern.h"
#include "src/minigame/31Shooting2/shooting2_resource.h"
#include "src/minigame/31Shooting2/shooting2_save_record.h"
#include "src/mission/mt_random.h"
#include "src/save_data/save_data.h"
#include "src/wanderer/random15.h"
#include "tests/support/recording_context.h"
#include "tests/support/shooting2_record_writer.h"

using namespace MGShooting;
using Tri = MGShooting2DelaunayTriangulation;

namespace {

class Shooting2PatternTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_pSaveData;
        data = std::make_unique<CSaveData>();
        g_pSaveData = data.get();
        savedCounter = MGShooting2PatternSetUpArg::s_counter;
        savedRandom = g_Random15State;
        // The sites come from the shared generator and the alternation count, which earlier tests advance:
        // every test starts from the same draws and from the mirrored pattern.
        savedMt = g_pMtRandom;
        g_pMtRandom = &mt;
        MGShooting2PatternSetUpArg::s_counter = 0;
    }
    void TearDown() override {
        g_pSaveData = saved;
        MGShooting2PatternSetUpArg::s_counter = savedCounter;
        g_Random15State = savedRandom;
        g_pMtRandom = savedMt;
    }
    void SetPlayCount(uint32_t plays) {
        shooting2_record_writer::Write(MGShooting2SaveRecord::Get(), nullptr, 0, 32, plays);
    }
    CSaveData* saved = nullptr;
    std::unique_ptr<CSaveData> data;
    uint32_t savedCounter = 0;
    uint32_t savedRandom = 0;
    CMtRandom mt;
    CMtRandom* savedMt = nullptr;
};

// The 15-bit state whose next draw leaves `want` extra hexagon sites.
uint32_t StateForExtras(uint32_t want) {
    for (uint32_t s = 0; s < 32768; ++s)
        if (((s * 85u + 127u) & 0x7FFFu) % 17u == want) return s;
    return 0;
}

TEST_F(Shooting2PatternTest, PlayCountPicksTheGroundKind) {
    struct Case { uint32_t plays; const char* kind; };
    constexpr Case kCases[] = {{3, "spiral"}, {11, "spiral"}, {19, "spiral"}, {7, "hex"}, {15, "hex"},
                               {0, "square"}, {1, "square"}, {2, "square"}, {4, "square"}, {5, "square"},
                               {6, "square"}, {8, "square"}};
    for (const Case& c : kCases) {
        SetPlayCount(c.plays);
        g_Random15State = StateForExtras(5);
        MGShooting2GroundSetUpPatternArg arg;
        const std::string kind = c.kind;
        if (kind == "hex") {
            EXPECT_EQ(arg.m_count, 21u) << c.plays;
            EXPECT_FLOAT_EQ(arg.m_width, 6.928203f);
            EXPECT_FLOAT_EQ(arg.m_height, 6.0f);
        } else if (kind == "square") {
            EXPECT_EQ(arg.m_count, 32u) << c.plays;
            EXPECT_FLOAT_EQ(arg.m_width, 1.0f);
            for (uint32_t i = 0; i < arg.m_count; ++i) {
                EXPECT_LT(arg.m_sites[i].bevelScale, 0.2500001f);
                EXPECT_GE(arg.m_sites[i].borderScale, 0.8f);
            }
        } else {
            EXPECT_EQ(arg.m_count, 32u) << c.plays;
            // The bounds are the sites' own extremes, not the unit square.
            EXPECT_NE(arg.m_width, 1.0f);
            float lo = 1e30f;
            for (uint32_t i = 0; i < arg.m_count; ++i) lo = std::fmin(lo, arg.m_sites[i].x);
            EXPECT_FLOAT_EQ(lo, arg.m_minX);
        }
        EXPECT_EQ(arg.GetPointCount(), 9 * arg.m_count);
    }
}

TEST_F(Shooting2PatternTest, HexagonalGroundWithoutExtrasHasRegularHexagonCells) {
    SetPlayCount(7);
    g_Random15State = StateForExtras(0);
    MGShooting2GroundSetUpPatternArg arg;
    ASSERT_EQ(arg.m_count, 16u);
    Tri tri;
    ASSERT_TRUE(tri.SetUp(arg));
    ASSERT_TRUE(tri.SortVertexEdges());
    float cell[32][4];
    for (uint32_t i = 8 * arg.m_count; i < 9 * arg.m_count; ++i) {
        const Tri::Vertex& v = tri.m_vertices[i];
        ASSERT_EQ(v.GetCellPolygon(cell), 6u) << i;
        for (uint32_t k = 0; k < 6; ++k) {
            const float* n = cell[(k + 1) % 6];
            EXPECT_NEAR(std::hypot(cell[k][0] - v.position[0], cell[k][1] - v.position[1]), 1.0f, 1e-3f) << i;
            EXPECT_NEAR(std::hypot(n[0] - cell[k][0], n[1] - cell[k][1]), 1.0f, 1e-3f) << i;
        }
    }
}

TEST_F(Shooting2PatternTest, CellsContinueAcrossTheTileBorder) {
    // A site's cell in the tile and the same site's cell one tile to the right are the same polygon.
    SetPlayCount(0);
    CMtRandom seeded;
    seeded.Seed(61);
    CMtRandom* savedMt = g_pMtRandom;
    g_pMtRandom = &seeded;
    MGShooting2GroundSetUpPatternArg arg;
    g_pMtRandom = savedMt;
    Tri tri;
    ASSERT_TRUE(tri.SetUp(arg));
    ASSERT_TRUE(tri.SortVertexEdges());
    const uint32_t n = arg.m_count;
    float own[32][4], copy[32][4];
    int32_t compared = 0;
    for (uint32_t s = 0; s < n; ++s) {
        const Tri::Vertex& a = tri.m_vertices[8 * n + s];
        const Tri::Vertex& b = tri.m_vertices[7 * n + s];  // copy 7: one tile to the right
        ASSERT_FLOAT_EQ(b.position[0], a.position[0] + arg.m_width);
        const uint32_t k = a.GetCellPolygon(own);
        // Only a copy whose empty circles (centred on its cell corners, through the site) stay inside the
        // 3 x 3 block of tiles has every neighbour it would have in an endless tiling.
        float reach = 0.0f;
        for (uint32_t j = 0; j < k; ++j)
            reach = std::fmax(reach, std::hypot(own[j][0] - a.position[0], own[j][1] - a.position[1]));
        if (arg.m_sites[s].x + 2.0f * reach >= 1.0f) continue;
        ASSERT_EQ(b.GetCellPolygon(copy), k) << s;
        // The rings may start at different edges: match the first corner, then walk both.
        uint32_t shift = k;
        for (uint32_t j = 0; j < k; ++j)
            if (std::fabs(copy[j][0] - arg.m_width - own[0][0]) < 1e-4f && std::fabs(copy[j][1] - own[0][1]) < 1e-4f)
                shift = j;
        ASSERT_LT(shift, k) << s;
        for (uint32_t j = 0; j < k; ++j) {
            EXPECT_NEAR(copy[(j + shift) % k][0] - arg.m_width, own[j][0], 1e-4f) << s;
            EXPECT_NEAR(copy[(j + shift) % k][1], own[j][1], 1e-4f) << s;
        }
        ++compared;
    }
    EXPECT_GT(compared, 5);
}

TEST_F(Shooting2PatternTest, SecondPatternAlternatesMirroredThenHexagonal) {
    MGShooting2PatternSetUpArg::s_counter = 0;
    MGShooting2PatternSetUpArg first;
    EXPECT_EQ(first.m_count, 64u);
    EXPECT_FLOAT_EQ(first.m_width, 1.0f);
    EXPECT_FLOAT_EQ(first.m_refX, 0.5f);
    for (uint32_t i = 0; i < 60; i += 2) {
        EXPECT_FLOAT_EQ(first.m_sites[i][0] + first.m_sites[i + 1][0], 1.0f);
        EXPECT_EQ(first.m_sites[i][1], first.m_sites[i + 1][1]);
    }
    MGShooting2PatternSetUpArg second;
    EXPECT_EQ(second.m_count, 56u);
    EXPECT_FLOAT_EQ(second.m_width, 12.124355f);
    EXPECT_FLOAT_EQ(second.m_height, 12.0f);
    EXPECT_EQ(MGShooting2PatternSetUpArg::s_counter, 2u);
    float p[4];
    second.GetPoint(p, 0);  // copy 0 sits one tile left and one tile down
    EXPECT_FLOAT_EQ(p[0], second.m_sites[0][0] - 12.124355f);
    EXPECT_FLOAT_EQ(p[1], second.m_sites[0][1] - 12.0f);
    second.GetPoint(p, 8 * 56 + 3);
    EXPECT_FLOAT_EQ(p[0], second.m_sites[3][0]);
}

TEST_F(Shooting2PatternTest, BuildingThePatternTextureDrawsOneTriangleListPerCellOnce) {
    MGShooting2Resource res;
    res.BuildPatternTexture();  // no texture yet: nothing happens
    EXPECT_EQ(res.m_patternBuilt, 0);
    const uint32_t before = MGShooting2PatternSetUpArg::s_counter;
    res.BuildPatternTexture();
    EXPECT_EQ(MGShooting2PatternSetUpArg::s_counter, before);

    MGShooting2PatternSetUpArg::s_counter = 1;  // the hexagonal pattern
    res.m_patternTexture = 5;
    zelk_test::recording_context rec;
    res.BuildPatternTexture();
    EXPECT_EQ(res.m_patternBuilt, 1);
    EXPECT_FLOAT_EQ(res.m_patternRef[0], 0.0f);
    EXPECT_FLOAT_EQ(res.m_patternRef[1], 1.0f / 12.0f);
    const auto draws = rec.draws();
    ASSERT_FALSE(draws.empty());
    // Every closed cell of the 504 points is drawn as a fan of triangles, centre white, rim grey.
    uint32_t hexagons = 0;
    for (const auto& d : draws) {
        EXPECT_EQ(d.count % 3, 0u);
        if (d.count == 18) ++hexagons;
        uint32_t centre, rim;
        std::memcpy(&centre, d.vertices.data() + 12, 4);
        std::memcpy(&rim, d.vertices.data() + d.stride + 12, 4);
        EXPECT_EQ(centre, 0xFFFFFFFFu);
        EXPECT_EQ(rim, 0xFF404040u);
    }
    EXPECT_GE(hexagons, 56u);
    res.m_patternTexture = -1;
}

TEST_F(Shooting2PatternTest, GroundPatternDrawsCellsThenTheFilterQuad) {
    SetPlayCount(7);
    g_Random15State = StateForExtras(0);
    MGShooting2Ground ground;
    zelk_test::recording_context rec;
    ASSERT_TRUE(ground.DrawCellPattern());
    EXPECT_EQ(ground.m_patternDrawn, 1);
    const auto draws = rec.draws();
    ASSERT_GE(draws.size(), 17u);
    // Each hexagon with a bevel: a ring of 12 triangles and a fan of 6.
    uint32_t rings = 0;
    for (size_t i = 0; i + 1 < draws.size(); ++i) rings += draws[i].count == 54;
    EXPECT_GE(rings, 16u);
    const auto& filter = draws.back();
    EXPECT_EQ(filter.count, 4u);
    float extra;
    std::memcpy(&extra, filter.vertices.data() + 24, 4);
    EXPECT_FLOAT_EQ(extra, 8.0f);
}

}  // namespace

namespace {

// The frame-memory draws of a recording with the shader pair each went out with, in order. A draw packet
// carries a shader only when it changed, so the pair in force is followed through the packets.
struct ShadedDraw {
    zelk_test::recorded_draw draw;
    uint16_t vs, ps;
};
std::vector<ShadedDraw> ShadedDraws(const zelk_test::recording_context& rec) {
    std::vector<ShadedDraw> out;
    const auto draws = rec.draws();
    size_t k = 0;
    uint16_t vs = 0xFFFF, ps = 0xFFFF;
    for (const vqd::cpacket* p : rec.packets()) {
        if (vqd::gs_packet_kind_of(p) != vqd::kPacketDrawUp) continue;
        const auto* d = reinterpret_cast<const vqd::cpacket_draw_up*>(p);
        if (p->state_mask & 0x10) vs = d->base.vs_index;
        if (p->state_mask & 0x20) ps = d->base.ps_index;
        out.push_back({draws.at(k++), vs, ps});
    }
    return out;
}

uint32_t VertexColour(const zelk_test::recorded_draw& d, uint32_t i) {
    uint32_t c;
    std::memcpy(&c, d.vertices.data() + i * d.stride + 12, 4);
    return c;
}

TEST_F(Shooting2PatternTest, CellTrianglesDrawWithTheFlatColourShadersWhateverWasBoundBefore) {
    SetPlayCount(7);
    struct Case {
        const char* pattern;
        void (*build)();
    };
    const Case cases[] = {
        {"ground",
         [] {
             g_Random15State = StateForExtras(0);
             MGShooting2Ground ground;
             ASSERT_TRUE(ground.DrawCellPattern());
         }},
        {"second",
         [] {
             MGShooting2Resource res;
             res.m_patternTexture = 5;
             res.BuildPatternTexture();
             EXPECT_EQ(res.m_patternBuilt, 1);
             res.m_patternTexture = -1;
         }},
    };
    for (const Case& c : cases) {
        zelk_test::recording_context rec;
        // A textured pair left bound by an earlier draw.
        vqd::render_context* ctx = rec.context();
        ctx->vs_index = 9;
        ctx->ps_index = 5;
        ctx->dirty |= (1u << vqd::kDirtyVertexShader) | (1u << vqd::kDirtyPixelShader);
        c.build();
        uint32_t lists = 0;
        for (const ShadedDraw& d : ShadedDraws(rec)) {
            if (d.draw.kind != 4) continue;  // the ground's filter quad has its own effect
            ++lists;
            EXPECT_EQ(d.vs, vqd::kSys2dVertexShader) << c.pattern;
            EXPECT_EQ(d.ps, effect_draw::kScreenColourPixelStage) << c.pattern;
        }
        EXPECT_GE(lists, 16u) << c.pattern;
    }
}

TEST_F(Shooting2PatternTest, GroundCellsAreBorderedRingsAroundAFillOfTheirSiteShade) {
    SetPlayCount(7);
    CMtRandom mt;
    CMtRandom* savedMt = g_pMtRandom;
    g_pMtRandom = &mt;
    mt.Seed(9);
    g_Random15State = StateForExtras(0);
    std::set<uint32_t> want;
    {
        const MGShooting2GroundSetUpPatternArg sites;
        ASSERT_EQ(sites.m_count, 16u);
        for (uint32_t s = 0; s < sites.m_count; ++s) {
            const float shade = sites.m_sites[s].shade;
            ASSERT_GE(shade, 0.0f);
            ASSERT_LT(shade, 1.0f);
            want.insert(0xFF808000u | uint32_t(shade * 255.0f));
        }
    }
    mt.Seed(9);  // the same sites again for the draw
    g_Random15State = StateForExtras(0);
    MGShooting2Ground ground;
    zelk_test::recording_context rec;
    ASSERT_TRUE(ground.DrawCellPattern());
    std::set<uint32_t> seen;
    for (const ShadedDraw& d : ShadedDraws(rec)) {
        if (d.draw.kind != 4) continue;
        // Every hexagon site has a bevel: a ring of 2n triangles (outer border, inner fill) then a fan of n.
        ASSERT_EQ(d.draw.count % 9, 0u);
        const uint32_t n = d.draw.count / 9;
        const uint32_t inner = VertexColour(d.draw, 2);
        EXPECT_EQ(inner & 0xFFFFFF00u, 0xFF808000u);
        seen.insert(inner);
        const bool ring[6] = {false, false, true, false, true, true};
        for (uint32_t k = 0; k < 6 * n; ++k)
            EXPECT_EQ(VertexColour(d.draw, k), ring[k % 6] ? inner : 0xFF202020u) << k;
        for (uint32_t k = 6 * n; k < 9 * n; ++k) EXPECT_EQ(VertexColour(d.draw, k), inner) << k;
    }
    EXPECT_EQ(seen, want) << "each site's cells carry its own shade in blue";
    g_pMtRandom = savedMt;
}

}  // namespace
