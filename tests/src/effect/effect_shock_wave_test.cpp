/*
 * Fires shock waves through the effect manager and checks how they are grouped, aged, drawn and
 * read from data blocks. A request creates a wave, which joins the draw path matching its draw
 * kind and vector; the manager keeps the paths in drawing order and the live waves in a second
 * list. IsActive both ages the waves and tells whether any is left, so the tests call it as their
 * time step. RunPass then draws path by path, seen here either as recorded draws or as command
 * packets. The global action manager supplies the step length, so the fixture has to install one
 * before anything is fired.
 */
#include "src/effect/effect_shock_wave.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <string>

#include "engine/gs/draw_packets.h"
#include "engine/gs/packet.h"
#include "engine/gs/render_context.h"
#include "engine/gs/render_thread.h"
#include "engine/gs/target_packets.h"
#include "port/display_info_request.h"
#include "src/action/action_manager.h"
#include "src/render_target/render_target.h"
#include "tests/engine/gs/render_fixture.h"
#include "tests/src/effect/render_target_pass_fixture.h"
#include "src/effect/effect_play_cmn.h"
#include "src/wanderer/random15.h"
#include "tests/support/body_effect_writer.h"
#include "tests/support/recording_context.h"

namespace {
namespace effect_shock_wave_test {

using zelk_test::ShockWaveParamSpec;
using zelk_test::ShockWavePlacementSpec;

// Gives each test an action manager of its own. The static helpers are public because the pass
// test, which derives from another fixture, borrows Param and Fire.
class ShockWaveTest : public ::testing::Test {
public:
    void SetUp() override {
        previous = g_pActionManager;
        manager = new CActionManager();
        g_pActionManager = manager;
    }
    void TearDown() override {
        // Everything is destroyed while the global pointer still names this manager; only then is
        // it deleted and the previous one restored.
        manager->DestroyAll();
        delete manager;
        g_pActionManager = previous;
    }
    // Baseline parameters with a nonzero size and a life of ten steps. Since vectorFlag is 1 the
    // vector is used as given, so a different x is enough to send a wave to another draw path.
    static EffectShockWaveParam Param(int32_t shape, int32_t kind, float x = 1.0f) {
        EffectShockWaveParam p;
        p.shape = shape;
        p.drawKind = kind;
        p.life = 10.0f;
        p.radius = 1.0f;
        p.growth = 0.5f;
        p.width = 0.25f;
        p.valueA = 1.0f;
        p.valueB = 0.5f;
        p.vectorFlag = 1;
        p.vector[0] = x, p.vector[1] = 1.0f, p.vector[2] = 1.0f;
        return p;
    }
    // The wave starts on the z axis and moves along x by 1 per frame. The request holds only a
    // pointer to p, so p has to live at least until Create returns.
    static EffectShockWave* Fire(const EffectShockWaveParam& p, float z = -5.0f) {
        EffectShockWaveRequest r;
        r.position[2] = z;
        r.direction[0] = 1.0f;
        r.param = &p;
        return EffectShockWave::Create(r);
    }
    // Lists the draw kinds in the order the paths will be drawn; without a manager the list is
    // empty.
    static std::vector<int32_t> PathKinds() {
        std::vector<int32_t> kinds;
        if (EffectShockWaveMngr* m = EffectShockWaveMngr::GetInstance())
            for (EffectShockWaveDrawPath* p = m->paths.next_owner(); p != nullptr; p = p->managerLink.next_owner())
                kinds.push_back(p->kind);
        return kinds;
    }
    static std::vector<uint32_t> Strides(const zelk_test::recording_context& rec) {
        std::vector<uint32_t> out;
        for (const zelk_test::recorded_draw& d : rec.draws()) out.push_back(d.stride);
        return out;
    }
    static void Identity(vqd::matrix4& m) {
        std::memset(&m, 0, sizeof m);
        m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1.0f;
    }

    CActionManager* manager = nullptr;
    CActionManager* previous = nullptr;
};

TEST_F(ShockWaveTest, WavesOfOneKindAndVectorShareAPathAndOffsetPathsComeBeforeBlurPaths) {
    // Firing blur, a, a, b grows the path list as {1}, {0, 1}, {0, 1}, {0, 0, 1}. The second a
    // adds no path because its kind and vector already have one, even though b later shows that a
    // new offset path goes to the very front.
    const EffectShockWaveParam blur = Param(kShockWaveShapeRing, kShockWaveDrawBlur);
    const EffectShockWaveParam a = Param(kShockWaveShapeRing, kShockWaveDrawOffset);
    const EffectShockWaveParam b = Param(kShockWaveShapeSphere, kShockWaveDrawOffset, 2.0f);
    ASSERT_NE(Fire(blur), nullptr);
    ASSERT_NE(Fire(a), nullptr);
    ASSERT_NE(Fire(a), nullptr);
    EXPECT_EQ(PathKinds(), (std::vector<int32_t>{0, 1})) << "the offset path goes before the older blur path";
    ASSERT_NE(Fire(b), nullptr);
    EXPECT_EQ(PathKinds(), (std::vector<int32_t>{0, 0, 1})) << "another vector, another path; newest first";
    EffectShockWaveMngr* m = EffectShockWaveMngr::GetInstance();
    const float aVector[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    const EffectShockWaveDrawPath* shared = m->FindDrawPath(0, aVector);
    ASSERT_NE(shared, nullptr);
    int n = 0;
    // Waves sit in two lists at once: pathLink chains those of one draw path, liveLink those of
    // the whole manager. Walking the wrong link here would count b and the blur wave too.
    for (EffectShockWave* w = shared->waves.next_owner(); w != nullptr; w = w->pathLink.next_owner()) ++n;
    EXPECT_EQ(n, 2);

    // Drawn path by path: the wave quads into the offset map, two blur passes, then the path's final pass.
    zelk_test::recording_context rec;
    Identity(rec.context()->transform.view);
    Identity(rec.context()->transform.projection);
    m->RunPass(10);
    // Strides tell the steps apart: 16 for a wave quad, 24 for a blur pass, 20 for a final pass.
    // The shared path shows 16 twice but 24, 24, 20 once, so blurring costs the same however many
    // waves share a path. The three-vertex scene copies that the pass test sees are not among
    // these draws.
    EXPECT_EQ(Strides(rec), (std::vector<uint32_t>{16, 24, 24, 20,          // the sphere's offset path
                                                   16, 16, 24, 24, 20,      // the shared path, two rings
                                                   16, 24, 24, 20, 20}))    // the blur path, two composites
        << "blur path last";
}

TEST_F(ShockWaveTest, ThePathGoesWithItsLastWaveAndTheManagerWithTheLastOfAll) {
    EffectShockWaveParam shortLived = Param(kShockWaveShapeRing, kShockWaveDrawOffset);
    shortLived.life = 2.0f;
    EffectShockWaveParam longLived = Param(kShockWaveShapePlane, kShockWaveDrawBlur);
    longLived.life = 3.0f;
    ASSERT_NE(Fire(shortLived), nullptr);
    ASSERT_NE(Fire(longLived), nullptr);
    EffectShockWaveMngr* m = EffectShockWaveMngr::GetInstance();
    // Each call is one step of length 1. The ring's life goes 2, 1, 0 and the plane's 3, 2, 1, 0,
    // so the ring dies in the second call and the plane in the third.
    EXPECT_EQ(m->IsActive(), 1);
    EXPECT_EQ(PathKinds(), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(m->IsActive(), 1) << "the ring's life reaches 0";
    EXPECT_EQ(PathKinds(), (std::vector<int32_t>{1})) << "its path went in the same update";
    EXPECT_EQ(m->IsActive(), 0) << "the last wave died: the manager may be released";
}

TEST_F(ShockWaveTest, ShapesAgeByTheirOwnRules) {
    EffectShockWaveParam p = Param(kShockWaveShapeRing, kShockWaveDrawOffset);
    p.life = 4.0f;
    // The downcasts here hold only because p.shape, set just before each Fire, decides which class
    // Create builds.
    auto* ring = static_cast<EffectShockWaveRing*>(Fire(p));
    p.shape = kShockWaveShapeSphere;
    auto* sphere = static_cast<EffectShockWaveSphere*>(Fire(p));
    p.shape = kShockWaveShapePlane;
    auto* plane = static_cast<EffectShockWavePlane*>(Fire(p));
    ASSERT_TRUE(ring != nullptr && sphere != nullptr && plane != nullptr);
    // The step length comes from the action manager's group 0. Setting it on the fixture's own
    // manager keeps it from leaking into other tests.
    manager->m_groupScale[0] = 2.0f;  // two frames a step
    EffectShockWaveMngr::GetInstance()->IsActive();
    EXPECT_FLOAT_EQ(ring->radius, 1.0f + 2.0f * 0.5f) << "ring growth scales with the step";
    EXPECT_FLOAT_EQ(sphere->radius, 1.0f + 0.5f) << "sphere growth is once per update";
    EXPECT_FLOAT_EQ(ring->centre[0], 2.0f);
    // The fade uses the life from before the step: 1 - 2 / 4 = 0.5, so the width goes from 0.25 to
    // 0.125. Using the remaining life of 2 would give 0 instead.
    EXPECT_FLOAT_EQ(ring->width, 0.25f * 0.5f) << "faded by 1 - dt / life";
    EXPECT_FLOAT_EQ(sphere->strength, 0.5f);
    EXPECT_FLOAT_EQ(plane->strength, 0.5f);
    // The second step of 2 uses up the remaining life of 2 in all three shapes.
    EXPECT_EQ(EffectShockWaveMngr::GetInstance()->IsActive(), 0) << "all three reach 0 together";
}

TEST_F(ShockWaveTest, APlaneAtOrBehindTheNearCutOffDrawsNothingButKeepsAgeing) {
    const EffectShockWaveParam p = Param(kShockWaveShapePlane, kShockWaveDrawOffset);
    // With an identity view the camera looks down -z, so a plane has to lie beyond -0.1 to be
    // drawn. Exactly -0.1 counts as too near, and z = 3 is behind the camera.
    const struct {
        float z;
        size_t planeDraws;
    } rows[] = {{-0.05f, 0}, {-0.1f, 0}, {3.0f, 0}, {-2.0f, 1}};
    for (const auto& row : rows) {
        auto* plane = static_cast<EffectShockWavePlane*>(Fire(p, row.z));
        ASSERT_NE(plane, nullptr);
        zelk_test::recording_context rec;
        Identity(rec.context()->transform.view);
        Identity(rec.context()->transform.projection);
        plane->Draw();
        EXPECT_EQ(rec.draws().size(), row.planeDraws) << row.z;
        if (row.planeDraws == 1) {
            EXPECT_EQ(rec.draws()[0].stride, 36u);
            // Corner 0 at depth t: (-t, -t, t) with an identity projection; scale 1 and offset 0 leave it.
            float corner[6];
            std::memcpy(corner, rec.draws()[0].vertices.data(), sizeof corner);
            EXPECT_FLOAT_EQ(corner[0], 2.0f);
            EXPECT_FLOAT_EQ(corner[2], -2.0f);
            EXPECT_FLOAT_EQ(corner[3], 2.0f);
            EXPECT_FLOAT_EQ(corner[5], -2.0f);
        }
        // Ageing must not depend on drawing, otherwise a wave behind the camera would never end.
        // One default step takes the life from 10 to 9 in every row, drawn or not.
        const float life = plane->life;
        EffectShockWaveMngr::GetInstance()->IsActive();
        EXPECT_FLOAT_EQ(plane->life, life - 1.0f);
        // Deleting the plane by hand keeps it from being aged along with the next row's plane.
        delete plane;
    }
}

TEST_F(ShockWaveTest, RingsAndSpheresOfZeroWidthOrRadiusAreNotDrawn) {
    EffectShockWaveParam p = Param(kShockWaveShapeRing, kShockWaveDrawOffset);
    p.width = 0.0f;
    EffectShockWave* ring = Fire(p);
    p.shape = kShockWaveShapeSphere;
    p.radius = 0.0f;
    EffectShockWave* sphere = Fire(p);
    ASSERT_TRUE(ring != nullptr && sphere != nullptr);
    zelk_test::recording_context rec;
    ring->Draw();
    sphere->Draw();
    EXPECT_TRUE(rec.draws().empty());
    const float* r = rec.context()->ps_registers[209].v;
    // Only a NaN differs from itself, so this comparison fails for exactly that value. It guards
    // against a division by the zero width or radius reaching the shader registers, even though no
    // draw follows.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(r[i] == r[i]) << "no NaN reached the constants";
}

TEST_F(ShockWaveTest, NormalizeAndRandomizeFollowTheirRules) {
    EffectShockWaveParam p = Param(kShockWaveShapeRing, kShockWaveDrawOffset);
    p.vectorFlag = 0;
    p.vector[0] = p.vector[1] = p.vector[2] = 0.0f;
    // Flag 0 means no vector was given: Normalize fills in ones and sets the flag to 1. The zeros
    // put in above would otherwise remain as the vector.
    p.Normalize();
    EXPECT_EQ(p.vectorFlag, 1);
    EXPECT_EQ(p.vector[2], 1.0f);
    EffectShockWaveParam other = p;
    other.vectorFlag = 5;
    other.vector[0] = 3.0f;
    other.Normalize();
    EXPECT_EQ(other.vectorFlag, 5) << "only flag 0 is fixed up";
    EXPECT_EQ(other.vector[0], 3.0f);

    // Nine draws, in order: the six floats, the plane scale, the plane offset (eight values).
    p.planeScale = 2.0f;
    p.planeOffset = 1.0f;
    // Both Randomize and the loop below start from state 100, so the loop can predict each factor.
    // The final comparison of the states proves that exactly eight draws were made, in this order.
    g_Random15State = 100;
    EffectShockWaveParam varied = p;
    varied.Randomize(-0.5f);
    uint32_t x = 100;
    float k[8];
    for (float& f : k) {
        x = (x * 85 + 127) & 0x7FFF;
        // The constant is about 1 / 32767 and maps the 15-bit state to 0..1, so a range of -0.5
        // gives factors from 0.75 down to 0.25. The first state is (100 * 85 + 127) & 0x7FFF =
        // 8627, the factor about 0.618, and the life of 10 becomes about 6.18.
        f = 1.0f - 0.25f - 0.5f * float(x) * 3.0518509e-5f;
    }
    EXPECT_FLOAT_EQ(varied.life, p.life * k[0]);
    EXPECT_FLOAT_EQ(varied.valueB, p.valueB * k[5]);
    // The plane scale varies about 1, not about 0: only the part above 1 is multiplied. A scale of
    // 2 therefore lands between 1.25 and 1.75, and a scale of 1 would stay 1.
    EXPECT_FLOAT_EQ(varied.planeScale, k[6] * (2.0f - 1.0f) + 1.0f);
    EXPECT_FLOAT_EQ(varied.planeOffset, 1.0f * k[7]);
    EXPECT_LT(k[0], 1.0f) << "a negative range shrinks";
    EXPECT_EQ(g_Random15State, x);
}

TEST(ShockWaveRecords, EveryWordComesFromItsPlaceInItsRecord) {
    ShockWaveParamSpec param;
    param.shape = 2;
    param.drawKind = 1;
    // Consecutive values give each float its own number, so a field read from a neighbour's place
    // fails the comparison below.
    param.life = 11.0f, param.radius = 12.0f, param.growth = 13.0f, param.width = 14.0f;
    param.valueA = 15.0f, param.valueB = 16.0f, param.planeScale = 17.0f, param.planeOffset = 18.0f;
    param.vectorFlag = 1;
    param.vector = {0.0f, 2.0f, 3.0f};  // kept as given: the flag says it is set
    ShockWavePlacementSpec placement;
    placement.position = {1.0f, 2.0f, 3.0f};
    placement.direction = {4.0f, 5.0f, 6.0f};
    placement.direction2 = {7.0f, 8.0f, 9.0f};
    placement.range = 10.0f;
    const zelk_test::Bytes block = zelk_test::ShockWaveBlock(param, placement);
    EffectShockWaveParam p;
    EffectShockWavePlacement q;
    ASSERT_TRUE(ReadShockWaveRecords(block.data(), block.size(), &p, &q));
    EXPECT_EQ(p.shape, 2);
    EXPECT_EQ(p.drawKind, 1);
    const float floats[8] = {p.life, p.radius, p.growth, p.width, p.valueA, p.valueB, p.planeScale, p.planeOffset};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(floats[i], 11.0f + float(i)) << i;
    EXPECT_EQ(p.vectorFlag, 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p.vector[i], param.vector[size_t(i)]) << i;
        EXPECT_EQ(q.position[i], 1.0f + float(i)) << i;
        EXPECT_EQ(q.direction[i], 4.0f + float(i)) << i;
        EXPECT_EQ(q.direction2[i], 7.0f + float(i)) << i;
    }
    EXPECT_EQ(q.range, 10.0f);
}

TEST_F(ShockWaveTest, TheEventPlayerReadsItsBlockAndRefusesShortOrLyingOnes) {
    ShockWaveParamSpec param;
    param.vectorFlag = 0;
    param.vector = {0.0f, 0.0f, 0.0f};
    ShockWavePlacementSpec placement;
    placement.position = {1.0f, 2.0f, 3.0f};
    placement.direction = {0.0f, 0.0f, 2.0f};
    placement.direction2 = {1.0f, 0.0f, 0.0f};
    zelk_test::Bytes block = zelk_test::ShockWaveBlock(param, placement);
    EffectCmnData element;
    element.extra = block.data();
    element.extraSize = uint32_t(block.size());
    // Three rows of four that swap x and y: the second direction (1, 0, 0) becomes (0, 1, 0).
    // Added to the first direction (0, 0, 2), it gives the velocity (0, 1, 2) checked below.
    const float second[12] = {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
    EffectEventParams params;
    params.element = &element;
    params.secondTransform = second;
    EffectShockWaveEventPlayer player;
    ASSERT_TRUE(player.Begin(params));
    EffectShockWaveMngr* m = EffectShockWaveMngr::GetInstance();
    ASSERT_NE(m, nullptr);
    auto* ring = static_cast<EffectShockWaveRing*>(m->waves.next_owner());
    EXPECT_FLOAT_EQ(ring->centre[2], 3.0f);
    EXPECT_FLOAT_EQ(ring->velocity[1], 1.0f) << "the second direction through the second transform";
    EXPECT_FLOAT_EQ(ring->velocity[2], 2.0f);
    const float ones[4] = {1, 1, 1, 0};
    EXPECT_NE(m->FindDrawPath(0, ones), nullptr) << "flag 0 draws with (1, 1, 1)";

    // Malformed blocks: each is refused without a read outside it.
    zelk_test::EffectDataBlockSpec oneRecord;
    // The parameters are there but the placement record is missing.
    oneRecord.records = {zelk_test::ShockWaveParamRecord(param)};
    zelk_test::EffectDataBlockSpec lyingCount;
    lyingCount.records = {zelk_test::ShockWaveParamRecord(param)};
    // The count promises two records while the block carries one, so the count alone cannot be
    // believed.
    lyingCount.countOverride = 2;
    zelk_test::EffectDataBlockSpec farOffset;
    farOffset.records = {zelk_test::ShockWaveParamRecord(param), zelk_test::ShockWavePlacementRecord(placement)};
    // The second offset points far past the end of the block, and a bounds check that adds a size
    // to it in 32-bit signed arithmetic would overflow.
    farOffset.offsetOverrides = {-1, 0x7FFFFFF0};
    // One record only, whose header word (where a second table entry would stand) reads as an offset.
    zelk_test::Bytes forgedHeader = zelk_test::EffectDataBlock(oneRecord);
    const uint32_t pastTable = 12;
    std::memcpy(&forgedHeader[12], &pastTable, 4);
    zelk_test::Bytes shortPlacement = zelk_test::ShockWaveBlock(param, placement);
    // A single byte short is enough to refuse: the whole placement record has to fit, not just its
    // start.
    shortPlacement.resize(shortPlacement.size() - 1);
    ShockWaveParamSpec badShape;
    // The accepted shapes are the ring, the sphere and the plane, and the accepted kinds offset
    // and blur; 3 and 2 are the first values beyond them.
    badShape.shape = 3;
    ShockWaveParamSpec badKind;
    badKind.drawKind = 2;
    const std::vector<zelk_test::Bytes> bad = {zelk_test::EffectDataBlock(oneRecord), zelk_test::EffectDataBlock(lyingCount),
                                               zelk_test::EffectDataBlock(farOffset), shortPlacement,
                                               zelk_test::ShockWaveBlock(badShape, placement),
                                               zelk_test::ShockWaveBlock(badKind, placement), zelk_test::Bytes{1, 0},
                                               forgedHeader};
    for (size_t i = 0; i < bad.size(); ++i) {
        // Each block gets an allocation of its own size, so that a memory checker can notice a
        // read past its end. The params still point at element, so changing element.extra is
        // enough to feed the next block.
        std::vector<uint8_t> exact(bad[i]);
        element.extra = exact.data();
        element.extraSize = uint32_t(exact.size());
        EffectShockWaveEventPlayer p;
        EXPECT_FALSE(p.Begin(params)) << i;
    }
    int n = 0;
    for (EffectShockWave* w = m->waves.next_owner(); w != nullptr; w = w->liveLink.next_owner()) ++n;
    // The one wave left is from the valid block at the start. Blocks with a bad shape or kind pass
    // the size checks, so they have to be refused before a wave is linked into any list.
    EXPECT_EQ(n, 1) << "a refused kind leaves no half-built wave";
    EXPECT_EQ(PathKinds(), (std::vector<int32_t>{0}));
}

// The pass on the headless backend with the real render-target table, read back as the targets bound in
// order, each with what was drawn into it ("clear", or vertex count x stride).
class ShockWavePassTest : public RenderTargetPassTest {
protected:
    // Turns a bound texture id back into the number of the render target that owns it, or "?" if
    // it is none of the six the pass is expected to use.
    static std::string TargetName(uint32_t texture) {
        for (int32_t id : {kShockWaveSceneCopyTarget, kShockWaveOffsetTarget, kShockWaveBlurTempTarget,
                           kShockWaveBlurredOffsetTarget, kShockWaveBlurredSceneTarget, kRenderTargetMain})
            if (CRenderTarget::GetTextureId(id) == int32_t(texture)) return std::to_string(id);
        return "?";
    }
    // Binds followed by no drawing are left out, and a target bound again right after it was drawn into
    // carries on where it was: only where something was drawn counts.
    template <typename F>
    std::vector<std::string> Record(F f) {
        const uint8_t* start = c_->cursor;
        f();
        // Draws may still be batched at this point; flushing turns them into packets before the
        // buffer is walked. Without it the last draws would be missing from the list.
        vqd::gs_flush_immediate(0);
        std::vector<std::string> out;
        std::string drawnInto;
        for (const uint8_t* at = start; at < c_->cursor;) {
            const auto* p = reinterpret_cast<const vqd::cpacket*>(at);
            const uint32_t kind = vqd::gs_packet_kind_of(p);
            if (kind == vqd::kPacketRtBindTex) {
                // Two binds in a row mean that nothing was drawn into the first, so it is dropped.
                // Binding 13, drawing, binding 40, then 13 again and drawing once more is listed
                // as "rt 13" with two draws.
                if (!out.empty() && out.back().rfind("rt ", 0) == 0) out.pop_back();
                const std::string bind = "rt " + TargetName(reinterpret_cast<const vqd::cpacket_cmd_rt_bind_tex*>(p)->target);
                if (bind != drawnInto) out.push_back(bind);
            }
            if (kind == vqd::kPacketClear || kind == vqd::kPacketDrawUp) {
                // The last bind still in the list is the target being drawn into. It is remembered
                // because a later bind of the same target is then left out.
                for (auto it = out.rbegin(); it != out.rend(); ++it)
                    if (it->rfind("rt ", 0) == 0) {
                        drawnInto = *it;
                        break;
                    }
            }
            if (kind == vqd::kPacketClear) out.push_back("clear");
            if (kind == vqd::kPacketDrawUp) {
                const auto* d = reinterpret_cast<const vqd::cpacket_draw_up*>(p);
                out.push_back(std::to_string(d->vertex_count) + "x" + std::to_string(d->base.vertex_stride));
            }
            // Packets are chained by byte offsets and an offset of 0 ends the chain; stepping by
            // it would loop forever.
            if (p->next_offset == 0) break;
            at += p->next_offset;
        }
        if (!out.empty() && out.back().rfind("rt ", 0) == 0) out.pop_back();
        return out;
    }
};

// Each path paints and blurs its offset map, then distorts the scene copy in target 11 into the target that
// was current; after every path the result is copied into target 11 again, so that the next path bends the
// image that already carries the previous one. The blur path first copies the scene into target 19 and
// blurs it there, then composites target 19 over the current target.
TEST_F(ShockWavePassTest, EachPathDistortsTheSceneCopyAndTheSceneIsCopiedAgainAfterIt) {
    const EffectShockWaveParam offset = ShockWaveTest::Param(kShockWaveShapeRing, kShockWaveDrawOffset);
    const EffectShockWaveParam blur = ShockWaveTest::Param(kShockWaveShapeRing, kShockWaveDrawBlur);
    // The blur wave is fired first on purpose: its path must still come second in the expected
    // list.
    ASSERT_NE(ShockWaveTest::Fire(blur), nullptr);
    ASSERT_NE(ShockWaveTest::Fire(offset), nullptr);
    // The pass composites into whichever target is current, so the main one is selected first. The
    // last check makes sure it is current again afterwards.
    CRenderTarget::Select(kRenderTargetMain);
    // Target 13 is cleared and takes the wave quad, then 15 and 20 take one blur pass each.
    // Nothing is copied before this, so the first path bends whatever target 11 already holds.
    const std::vector<std::string> offsetMap = {"rt 13", "clear", "4x16", "rt 15", "4x24", "rt 20", "4x24"};
    std::vector<std::string> want = offsetMap;
    for (const char* s : {"rt 40", "4x20", "rt 11", "3x20"}) want.push_back(s);  // distort, copy again
    want.insert(want.end(), offsetMap.begin(), offsetMap.end());
    // Within target 19 the three-vertex draw is the scene copy and the four-vertex draw its blur.
    // The composite into 40 and the fresh copy into 11 follow, even though no further path needs
    // that copy.
    for (const char* s : {"rt 19", "3x20", "4x20", "rt 40", "4x20", "rt 11", "3x20"}) want.push_back(s);
    EXPECT_EQ(Record([] { EffectShockWaveMngr::GetInstance()->RunPass(10); }), want);
    EXPECT_EQ(CRenderTarget::GetCurrent(), kRenderTargetMain);
}

}  // namespace effect_shock_wave_test
}  // namespace
