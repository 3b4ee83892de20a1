// The stage rain lines' values in force (stage default, built-in defaults, the timeline overrides newest
// first), the drop buffer's slots, motion and live range, and the streaks it draws as one line batch.
#include "src/effect/rain_line.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/collision/collision_world.h"
#include "engine/gs/gs_texture_2d.h"
#include "engine/gs/render_context.h"
#include "engine/gs/texture_handle.h"
#include "engine/gs/transform_state.h"
#include "engine/model/material_state.h"
#include "src/action/action_manager.h"
#include "src/effect/effect_play_cmn.h"
#include "src/effect/weather_stage.h"
#include "src/light_manager/light_manager.h"
#include "src/wanderer/random15.h"
#include "tests/support/kctd_writer.h"
#include "tests/support/rain_writer.h"
#include "tests/support/recording_context.h"

namespace {
namespace rain_line_test {

using Values = std::array<float, 6>;

// Lists the fields in the order the record stores them, so a whole set can be compared with the
// array a record was written from. The comparison is exact, without a tolerance.
Values Of(const StageRainLineParams& p) {
    return {p.reserved, p.dropRate, p.dropSizeMin, p.dropSizeMax, p.streakScale, p.brightness};
}

// The overrides and the stage default are globals, so both are undone after a test. Players are
// locals of the test bodies and are gone by then. The unlink loop catches nodes that a failed test
// may have left.
class RainLineParams : public ::testing::Test {
protected:
    void TearDown() override {
        while (g_StageRainLineOverrides.next != nullptr) g_StageRainLineOverrides.next->Unlink();
        SetStageRainLineDefaults(nullptr);
    }
    // A player begun on an element of these values (or of a block cut to `bytes`).
    std::unique_ptr<EffectStageRainLineEventPlayer> Begun(const Values& v, int64_t bytes = -1) {
        auto player = std::make_unique<EffectStageRainLineEventPlayer>();
        // The element bytes and the data block are kept in the fixture because the data holds a
        // raw pointer to the bytes. Growing the outer vector moves the inner ones without moving
        // their buffers, so earlier pointers stay good.
        elements.push_back(zelk_test::RainLineElement(v, bytes));
        auto data = std::make_unique<EffectCmnData>();
        data->kind = elements.back().data();
        data->kindSize = uint32_t(elements.back().size());
        EffectEventParams p;
        p.element = data.get();
        player->SetActive(true);
        // Activating alone does not begin the player. The first tick does, and that is when its
        // override goes on the stack.
        player->Tick(p);
        datas.push_back(std::move(data));
        return player;
    }
    std::vector<std::vector<uint8_t>> elements;
    std::vector<std::unique_ptr<EffectCmnData>> datas;
};

TEST_F(RainLineParams, TheStageRecordIsReadBigEndianAndAMissingOneGivesTheBuiltInDefaults) {
    const Values builtIn{0.0f, 1.0f, 0.01f, 0.03f, 0.8f, 1.0f};
    EXPECT_EQ(Of(GetStageRainLineParams()), builtIn);
    const Values stored{7.0f, 2.5f, 0.02f, 0.05f, 0.5f, 3.0f};
    const std::string record = zelk_test::RainLineRecord(stored);
    SetStageRainLineDefaults(record.data(), uint32_t(record.size()));
    EXPECT_EQ(Of(GetStageRainLineParams()), stored);
    // The second word 3F 80 00 00 is a drop rate of 1.0.
    const uint8_t raw[24] = {0, 0, 0, 0, 0x3F, 0x80, 0, 0};
    // A full-size record is taken as it stands. Its zeros are values too, so the streak scale
    // becomes 0 and not the built-in 0.8.
    SetStageRainLineDefaults(raw, sizeof raw);
    EXPECT_EQ(GetStageRainLineParams().dropRate, 1.0f);
    EXPECT_EQ(GetStageRainLineParams().streakScale, 0.0f);
    SetStageRainLineDefaults(record.data(), uint32_t(record.size()));
    // Teardown keeps the last default in force; a stage without the record, or a short one, gets the built-ins.
    ClearStageRainLineDefaults();
    EXPECT_EQ(Of(GetStageRainLineParams()), stored);
    // One byte short of the 24 that six floats need. A short record is dropped whole, not read as
    // far as it goes.
    SetStageRainLineDefaults(record.data(), 23);
    EXPECT_EQ(Of(GetStageRainLineParams()), builtIn);
    // The stored values are put back first, so that the null case has something to replace. After
    // the short record the built-ins were in force already.
    SetStageRainLineDefaults(record.data(), uint32_t(record.size()));
    SetStageRainLineDefaults(nullptr);
    EXPECT_EQ(Of(GetStageRainLineParams()), builtIn);
}

TEST_F(RainLineParams, TheStageConfigurationSlotOneIsTheRainLineRecord) {
    const stage::StageConfigTakers takers = WeatherStageConfigTakers();
    ASSERT_NE(takers.rainLines, nullptr);
    const Values stored{0, 3, 0.02f, 0.04f, 0.7f, 2};
    const std::string bytes = zelk_test::RainLineRecord(stored);
    stage::StageConfigRecord record;
    record.slot = 1;
    record.size = uint32_t(bytes.size());
    record.data = reinterpret_cast<const uint8_t*>(bytes.data());
    // The record reaches the parameters through the taker, the same way a stage set-up would hand
    // it over.
    takers.rainLines(&record);
    EXPECT_EQ(Of(GetStageRainLineParams()), stored);
    ASSERT_NE(takers.releaseRainLines, nullptr);
    takers.releaseRainLines();
    EXPECT_EQ(Of(GetStageRainLineParams()), stored) << "kept until the next stage set-up";
    takers.rainLines(nullptr);
    EXPECT_EQ(Of(GetStageRainLineParams()), (Values{0, 1, 0.01f, 0.03f, 0.8f, 1}));
}

TEST_F(RainLineParams, OverlappingPlayersPutTheNewestBeganInForce) {
    const Values a{0, 2, 0.1f, 0.2f, 0.3f, 4}, b{0, 5, 0.4f, 0.5f, 0.6f, 7};
    const Values stageDefault = Of(GetStageRainLineParams());
    struct Case {
        bool laterEndsFirst;
        Values afterFirstEnd;
    };
    // In the first case b ends on top of the stack and a comes back into force. In the second a
    // ends from underneath, and b must stay in force, so a node has to unlink from the middle as
    // well as from the head.
    for (const Case c : {Case{true, a}, Case{false, b}}) {
        auto first = Begun(a);
        EXPECT_EQ(Of(GetStageRainLineParams()), a);
        auto later = Begun(b);
        EXPECT_EQ(Of(GetStageRainLineParams()), b);
        if (c.laterEndsFirst) later->SetActive(false);
        else first->SetActive(false);
        EXPECT_EQ(Of(GetStageRainLineParams()), c.afterFirstEnd) << c.laterEndsFirst;
        // The stack keeps only the one still running.
        ASSERT_NE(g_StageRainLineOverrides.next, nullptr);
        EXPECT_EQ(g_StageRainLineOverrides.next->next, nullptr);
        // Destroying the running one takes its override with it.
        (c.laterEndsFirst ? first : later).reset();
        // With the last override gone, the values fall through to the stage default.
        EXPECT_EQ(Of(GetStageRainLineParams()), stageDefault);
    }
}

TEST_F(RainLineParams, PlayersThatNeverBeganOrGotAShortElementChangeNothing) {
    const Values a{0, 2, 0.1f, 0.2f, 0.3f, 4};
    auto running = Begun(a);
    {
        // This node was never linked. Both End and the destructor must leave the running player's
        // override alone.
        EffectStageRainLineEventPlayer idle;
        idle.End();
    }
    EXPECT_EQ(Of(GetStageRainLineParams()), a);
    // An element one byte short of the six floats stacks nothing (and reads nothing past its end).
    auto shortOne = Begun({0, 9, 9, 9, 9, 9}, 27);
    // The whole element is 28 bytes, of which the six floats take 24. With 27 the player still
    // counts as running, so the timeline goes on as usual, but its node stays off the stack and a
    // remains in force.
    EXPECT_EQ(shortOne->state, kEffectEventRunning);
    EXPECT_EQ(Of(GetStageRainLineParams()), a);
    EXPECT_FALSE(shortOne->node.IsLinked());
}

TEST_F(RainLineParams, BeginningAgainDoesNotLinkTheNodeTwice) {
    const Values a{0, 2, 0.1f, 0.2f, 0.3f, 4}, b{0, 5, 0.4f, 0.5f, 0.6f, 7};
    auto under = Begun(a);
    auto twice = Begun(b);
    std::vector<uint8_t> element = zelk_test::RainLineElement(b);
    EffectCmnData data;
    data.kind = element.data();
    data.kindSize = uint32_t(element.size());
    EffectEventParams p;
    p.element = &data;
    // Begin straight again (as a timeline that re-enters without leaving would): still one node each.
    EXPECT_TRUE(twice->Begin(p));
    int count = 0;
    // The limit of 10 ends the walk if a second link had tied the list into a loop, so the test
    // would fail instead of hanging.
    for (EffectOverrideNode* n = g_StageRainLineOverrides.next; n != nullptr && count < 10; n = n->next) ++count;
    EXPECT_EQ(count, 2);
    // One End must undo both begins, leaving the node of a at the head.
    twice->End();
    EXPECT_EQ(Of(GetStageRainLineParams()), a);
}

// ---- drops

class RainDrops : public ::testing::Test {
protected:
    // Spawning advances the shared generator, so its state is saved here and put back for the
    // tests that follow.
    void SetUp() override { saved = g_Random15State; }
    void TearDown() override { g_Random15State = saved; }
    static StageRainDrop* SpawnAt(EffectStageRainLinePtclMngr& b, float y = 10.0f) {
        // At rest and with the built-in values, so tests that care about slots or motion start
        // from a known drop.
        const float p[4] = {0, y, 0, 1}, v[4] = {0, 0, 0, 0};
        return b.Spawn(p, v, StageRainLineParams());
    }
    static uint32_t Index(const EffectStageRainLinePtclMngr& b, const StageRainDrop* d) {
        return uint32_t(d - b.drops);
    }
    uint32_t saved = 0;
};

TEST_F(RainDrops, SlotsAreTakenHighestFreeBelowEndFirst) {
    EffectStageRainLinePtclMngrBuff<32> b;
    StageRainDrop* d = SpawnAt(b);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Index(b, d), 0u);
    EXPECT_EQ(b.first, 0u);
    EXPECT_EQ(b.end, 1u);
    for (int i = 1; i < 10; ++i) SpawnAt(b);
    ASSERT_EQ(b.end, 10u);
    // Killing a drop by hand leaves first and end as they were, which makes a hole inside the live
    // range.
    b.drops[7].life = 0.0f;
    EXPECT_EQ(Index(b, SpawnAt(b)), 7u) << "the highest dead slot below end, not slot 10";
    // A drop spawned below first lowers first to its slot.
    b.drops[0].life = b.drops[1].life = 0.0f;
    // Matches the range that would be left once drops 0 and 1 are dead. Of these two free slots
    // the higher one is taken, so first goes from 2 to 1 and not to 0.
    b.first = 2;
    EXPECT_EQ(Index(b, SpawnAt(b)), 1u);
    EXPECT_EQ(b.first, 1u);
}

TEST_F(RainDrops, AFullBufferRefusesAndChangesNothing) {
    EffectStageRainLinePtclMngrBuff<32> b;
    for (int i = 0; i < 32; ++i) ASSERT_NE(SpawnAt(b), nullptr);
    // The generator is shared, so a refused spawn that still drew a number would shift the later
    // sizes.
    const uint32_t state = g_Random15State;
    EXPECT_EQ(SpawnAt(b), nullptr);
    EXPECT_EQ(b.end, 32u);
    EXPECT_EQ(g_Random15State, state) << "no size was drawn";
    // With every slot below end live and room above, the slot above end is taken.
    EffectStageRainLinePtclMngrBuff<32> c;
    for (int i = 0; i < 3; ++i) SpawnAt(c);
    EXPECT_EQ(Index(c, SpawnAt(c)), 3u);
}

TEST_F(RainDrops, TheSizeComesFromTheSharedGeneratorBetweenTheLimits) {
    EffectStageRainLinePtclMngrBuff<32> b;
    g_Random15State = 100;
    StageRainLineParams p;
    p.dropSizeMin = 0.02f;
    p.dropSizeMax = 0.06f;
    // The position comes in with w 0 on purpose: the drop must store w 1 whatever it was given.
    const float pos[4] = {1, 2, 3, 0}, vel[4] = {0, -0.001f, 0, 0};
    const StageRainDrop* d = b.Spawn(pos, vel, p);
    // One generator step: 100 × 85 + 127 = 8627, which fits in 15 bits. Scaled to the range 0 to 1
    // that is about 0.263, and 0.02 + 0.263 × 0.04 gives a size of about 0.0305.
    const uint32_t r = (100u * 85u + 127u) & 0x7FFFu;
    EXPECT_FLOAT_EQ(d->size, 0.02f + float(r) * 3.0518509e-05f * 0.04f);
    EXPECT_EQ(d->life, 60.0f);
    EXPECT_EQ(d->position[3], 1.0f);
    EXPECT_EQ(d->velocity[1], -0.001f);
}

TEST_F(RainDrops, WithoutGroundADropFallsTo128MetresBelowItsBirthAndTheRangeEmpties) {
    EffectStageRainLinePtclMngrBuff<32> b;
    StageRainDrop* d = SpawnAt(b, 10.0f);
    ASSERT_NE(d, nullptr);
    // The ground is kept as a plane, with the normal in the first three values and the offset in
    // the fourth. Normal (0, 1, 0) and offset 118 put it at y -118, which is 128 below the birth
    // height of 10.
    EXPECT_EQ(d->ground[1], 1.0f);
    EXPECT_FLOAT_EQ(d->ground[3], 118.0f);
    int updates = 0;
    float lastY = d->position[1];
    while (d->life > 0.0f && updates < 5000) {
        // Taken before the update, so that after the loop lastY is the height one step before the
        // end. The two checks then show that the drop died in the very step that crossed the
        // plane. The limit of 5000 leaves room, as 128 m at the terminal speed takes roughly 1000
        // updates.
        lastY = d->position[1];
        b.Update(1.0f);
        ++updates;
    }
    EXPECT_LT(updates, 5000);
    EXPECT_GT(lastY, -118.0f);
    EXPECT_LE(d->position[1], -118.0f);
    // When the last drop ends, the range goes back to 0 and 0, so the next spawn starts at slot 0
    // again.
    EXPECT_EQ(b.first, 0u);
    EXPECT_EQ(b.end, 0u);
}

TEST_F(RainDrops, ADropOverCollisionEndsOnTheSurfaceItsProbeHit) {
    // A slope y = 3 + x / 2 under the drop: the plane is the hit's normal through the hit point.
    std::vector<uint8_t> slope = zelk_test::write_kctd(zelk_test::kctd_single_leaf(
        {{-50, -22, -50}, {-50, -22, 50}, {50, 28, -50}, {50, 28, 50}}, {{0, 1, 2}, {2, 1, 3}}, {}));
    const uint32_t set = ct::register_set(slope.data(), uint32_t(slope.size()));
    ASSERT_NE(set, ct::kInvalidHandle);
    EffectStageRainLinePtclMngrBuff<32> b;
    StageRainDrop* d = SpawnAt(b, 10.0f);
    // The collision set is removed right after the spawn. The drop still stops at the slope,
    // because the ground is probed once at birth and the later updates use the stored plane.
    ct::remove(set);
    ASSERT_NE(d, nullptr);
    const float nx = -0.5f / std::sqrt(1.25f), ny = 1.0f / std::sqrt(1.25f);
    EXPECT_NEAR(d->ground[0], nx, 1e-4f);
    EXPECT_NEAR(d->ground[1], ny, 1e-4f);
    EXPECT_NEAR(d->ground[2], 0.0f, 1e-4f);
    // The slope passes through (0, 3, 0) under the drop, so the offset is -3 × 0.894, about -2.68.
    EXPECT_NEAR(d->ground[3], -3.0f * ny, 1e-3f);
    float lastY = d->position[1];
    int updates = 0;
    while (d->life > 0.0f && updates < 1000) {
        lastY = d->position[1];
        b.Update(1.0f);
        ++updates;
    }
    // It ends in the update that takes it through the slope, far above the 128-metre fallback.
    EXPECT_GT(lastY, 3.0f);
    EXPECT_LE(d->position[1], 3.0f);
    EXPECT_EQ(b.end, 0u);
}

TEST_F(RainDrops, ADropAtRestReachesTheTerminalSpeedOfTheVelocityStep) {
    EffectStageRainLinePtclMngrBuff<32> b;
    StageRainDrop* d = SpawnAt(b, 1000.0f);
    d->ground[3] = 1e9f;  // far away
    // The gap to the terminal speed shrinks by the factor 0.98 per update. After 600 updates about
    // five millionths of it are left, well inside the tolerance.
    for (int i = 0; i < 600; ++i) b.Update(1.0f);
    // v = (v + g) × 0.98 settles at g × 0.98 / 0.02.
    EXPECT_NEAR(d->velocity[1], -0.1334f, 0.0001f);
    // Life starts at 60 and is no countdown: one that lost 1 per update would have run out long
    // before. Drops end at their plane.
    EXPECT_GT(d->life, 60.0f) << "life only grows with dt";
}

TEST_F(RainDrops, ADropEndingExactlyOnItsPlaneEndsAndDeadSlotsStayDead) {
    EffectStageRainLinePtclMngrBuff<32> b;
    for (int i = 0; i < 3; ++i) SpawnAt(b);
    // Drop 1's plane lies where it will be after one update: y' = (0 + g) × 0.98.
    const float y1 = kStageRainGravityStep * kStageRainDrag;
    b.drops[1].position[1] = 0.0f;
    b.drops[1].ground[0] = 0.0f;
    b.drops[1].ground[1] = 1.0f;
    b.drops[1].ground[2] = 0.0f;
    b.drops[1].ground[3] = -y1;
    // Drop 0 is dead inside the range: it is neither moved nor brought back by the update.
    b.drops[0].life = 0.0f;
    const float deadY = b.drops[0].position[1];
    b.Update(1.0f);
    EXPECT_EQ(b.drops[1].life, 0.0f);
    EXPECT_EQ(b.drops[0].life, 0.0f);
    EXPECT_EQ(b.drops[0].position[1], deadY);
    // Slots 0 and 1 are both dead now, so first skips over them to 2. The live drop in slot 2
    // keeps end at 3.
    EXPECT_EQ(b.first, 2u);
    EXPECT_EQ(b.end, 3u);
}

// ---- drawing

struct Vertex {
    float p[3];
    uint8_t colour[4];
};

class RainDraw : public RainDrops {
protected:
    void SetUp() override {
        RainDrops::SetUp();
        // The light manager makes its light-animation action through the action manager, which owns it.
        savedActions = g_pActionManager;
        // Must be set before the light manager is constructed, because its constructor makes an
        // action through this global.
        g_pActionManager = &actions;
        savedLights = g_pLightManager;
        lights = std::make_unique<CActLightManager>(kLightManagerActionId, 27, 2, kActionNoParent);
        g_pLightManager = lights.get();
        SetLight({200, 100, 40, 7}, 1.0f, {0, 0, 1});
    }
    // The identity view and projection on the calling thread's (recording) context.
    static void IdentityCamera() {
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        vqd::gs_set_view_matrix(identity);
        vqd::gs_set_projection_matrix(identity);
    }
    void TearDown() override {
        g_pLightManager = savedLights;
        // Gives up ownership without deleting. If the pointer were kept, the light manager would
        // be deleted twice, by DestroyAll and by the unique_ptr.
        lights.release();  // the action manager deletes it with its animation action
        actions.DestroyAll();
        g_pActionManager = savedActions;
        RainDrops::TearDown();
    }
    void SetLight(std::array<uint8_t, 4> bytes, float intensity, std::array<float, 3> dir) {
        uint32_t packed;
        // Copied byte for byte, so the colour lies in memory in the order given here, whatever the
        // byte order of the machine.
        std::memcpy(&packed, bytes.data(), 4);
        lights->SetDirLightColor(1, 0, packed);
        lights->SetDirLightIntensity(1, 0, intensity);
        const float d[4] = {dir[0], dir[1], dir[2], 0};
        lights->SetDirLightDir(1, 0, d);
    }
    // One live drop at (x, y, z) that moved by v in its last update.
    static void Place(EffectStageRainLinePtclMngr& b, std::array<float, 3> p, std::array<float, 3> v, float size) {
        const float pos[4] = {p[0], p[1], p[2], 1}, vel[4] = {v[0], v[1], v[2], 0};
        StageRainDrop* d = b.Spawn(pos, vel, StageRainLineParams());
        ASSERT_NE(d, nullptr);
        // Replaces the size drawn at random, since the expected colours are worked out from an
        // exact one.
        d->size = size;
    }
    static std::vector<Vertex> Vertices(const zelk_test::recorded_draw& d) {
        std::vector<Vertex> out(d.count);
        // A recorded vertex is 24 bytes and this struct takes the first 16, the position and
        // colour. The remaining 8 are skipped, so the step must stay 24 and not the size of the
        // struct.
        for (uint32_t i = 0; i < d.count; ++i) std::memcpy(&out[i], d.vertices.data() + 24 * i, sizeof(Vertex));
        return out;
    }
    std::unique_ptr<CActLightManager> lights;
    CActionManager actions;
    CActionManager* savedActions = nullptr;
    CActLightManager* savedLights = nullptr;
};

TEST_F(RainDraw, TheColourFollowsCoverageLengthAndScattering) {
    StageRainLineParams params;
    // Keeps the streak at its full length, so the length in the colour is the drop's movement
    // itself.
    params.streakScale = 1.0f;
    // Under the identity projection a = 2 × size / |z|, s = size × 1920 / |z|, and the ends keep w = 1.
    struct Case {
        const char* what;
        std::array<float, 3> lightDir;
        float size;
        float moveX;
        float brightness;
        std::array<uint8_t, 3> expected;
    };
    const float big = 0.01f;                   // s = 1.92, clamped to 1
    const float half = 0.5f * 10.0f / 1920.0f;  // s = 0.5
    // Coverage acts squared: 0.5 leaves a quarter of 200, which is 50. For the length case, a is 2
    // × 0.01 / 10 = 0.002 and the drop moves by just that, which halves the colour. At brightness
    // 4 the channels would be 800, 400 and 160, and the first two stop at 255.
    const Case cases[] = {
        {"full", {0, 0, 1}, big, 0.0f, 1.0f, {200, 100, 40}},
        {"coverage 0.5 gives a quarter", {0, 0, 1}, half, 0.0f, 1.0f, {50, 25, 10}},
        {"len = a gives half", {0, 0, 1}, big, 2.0f * big / 10.0f, 1.0f, {100, 50, 20}},
        {"light at right angles gives half", {1, 0, 0}, big, 0.0f, 1.0f, {100, 50, 20}},
        {"saturates", {0, 0, 1}, big, 0.0f, 4.0f, {255, 255, 160}},
    };
    for (const Case& c : cases) {
        SetLight({200, 100, 40, 7}, 1.0f, c.lightDir);
        EffectStageRainLinePtclMngrBuff<32> b;
        Place(b, {0, 0, -10}, {c.moveX, 0, 0}, c.size);
        params.brightness = c.brightness;
        zelk_test::recording_context rec;
        // Comes after the recording context is made, because the matrices are set on whichever
        // context is current on this thread.
        IdentityCamera();
        b.Draw(params);
        const auto draws = rec.draws();
        ASSERT_EQ(draws.size(), 1u) << c.what;
        EXPECT_EQ(draws[0].kind, 2u) << "a line list";
        ASSERT_EQ(draws[0].count, 4u);
        const auto v = Vertices(draws[0]);
        for (int i = 0; i < 4; ++i) {
            for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(v[i].colour[ch], c.expected[ch]) << c.what << " vertex " << i;
            // The four vertices are two lines, 0 to 1 and 2 to 3, which meet in the middle of the
            // streak. Alpha is 255 at the meeting point and 0 at the outer ends, so the streak
            // fades out both ways.
            EXPECT_EQ(v[i].colour[3], (i == 1 || i == 2) ? 255 : 0) << "the alpha never follows the light's";
        }
    }
}

TEST_F(RainDraw, DropsNotInFrontOfTheEyeAreWrittenBlack) {
    EffectStageRainLinePtclMngrBuff<32> b;
    Place(b, {0, 0, 5}, {0, 0, 0}, 0.01f);  // behind the eye
    Place(b, {0, 0, 0}, {0, 0, 0}, 0.01f);  // at the eye: |mid| = 0
    zelk_test::recording_context rec;
    IdentityCamera();
    b.Draw(StageRainLineParams());
    const auto draws = rec.draws();
    ASSERT_EQ(draws.size(), 1u);
    // Both drops still write their 4 vertices. They are blacked out and not left out, so the
    // vertex count stays at 4 per live drop.
    ASSERT_EQ(draws[0].count, 8u);
    for (const Vertex& v : Vertices(draws[0])) {
        for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(v.colour[ch], 0);
        // The sizes are divided by the distance to the eye, which is 0 for the second drop. No
        // infinity or NaN from that may reach the vertices.
        for (float x : v.p) EXPECT_TRUE(std::isfinite(x));
    }
}

TEST_F(RainDraw, TailsUseThePreviousDrawsViewAndTheStreakScaleShortensAboutTheMiddle) {
    EffectStageRainLinePtclMngrBuff<32> b;
    Place(b, {0, 0, -10}, {0, -1, 0}, 0.01f);
    // Shifts x by 4, so a vertex shows by its x which view it was taken through.
    const float moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 0, 0, 1};
    // First draw: the tail with the identity (the buffer's start), the head with the moved view; second draw:
    // both with the moved view, the streak collapsed.
    {
        zelk_test::recording_context rec;
        IdentityCamera();
        vqd::gs_set_view_matrix(moved);
        StageRainLineParams p;
        p.streakScale = 1.0f;
        b.Draw(p);
        const auto v = Vertices(rec.draws().at(0));
        // The tail is the position less the velocity, (0, 1, -10), seen through the identity. The
        // head (0, 0, -10) goes through the moved view to x 4. Vertex 1 lies halfway between them,
        // at (2, 0.5).
        EXPECT_FLOAT_EQ(v[0].p[0], 0.0f);
        EXPECT_FLOAT_EQ(v[0].p[1], 1.0f);
        EXPECT_FLOAT_EQ(v[3].p[0], 4.0f);
        EXPECT_FLOAT_EQ(v[3].p[1], 0.0f);
        EXPECT_FLOAT_EQ(v[1].p[0], 2.0f);
        EXPECT_FLOAT_EQ(v[1].p[1], 0.5f);
        // The draw stores the view it used, and the next draw takes its tails with it. The second
        // block below depends on this one having run on the same buffer.
        EXPECT_EQ(std::memcmp(b.lastView, moved, sizeof moved), 0);
        const vqd::render_context* ctx = vqd::gs_current_render_context();
        EXPECT_EQ(ctx->transform.view.m[3][0], 4.0f) << "the view is put back after the batch";
        EXPECT_EQ(ctx->depth_mode, 2u);
    }
    {
        zelk_test::recording_context rec;
        IdentityCamera();
        vqd::gs_set_view_matrix(moved);
        StageRainLineParams p;
        p.streakScale = 0.0f;
        b.Draw(p);
        const auto v = Vertices(rec.draws().at(0));
        for (const Vertex& x : v) {
            // Now both ends use the moved view, at (4, 1) and (4, 0). A streak scale of 0 pulls
            // them to their middle, (4, 0.5).
            EXPECT_FLOAT_EQ(x.p[0], 4.0f);
            EXPECT_FLOAT_EQ(x.p[1], 0.5f) << "both lines collapse to the midpoint";
        }
    }
}

TEST_F(RainDraw, TheLinesDrawUntexturedWithTheDefaultSamplerAndNoMaterialAndCountTheirDrops) {
    EffectStageRainLinePtclMngrBuff<32> b;
    Place(b, {0, 0, -10}, {0, -1, 0}, 0.01f);
    Place(b, {1, 0, -10}, {0, -1, 0}, 0.01f);
    zelk_test::recording_context rec;
    IdentityCamera();
    // What an earlier draw left: no texture on stage 0 but its own sampler word, and a model's material.
    vqd::gs_set_texture_unit(0, -1);
    vqd::gs_context_set_sampler_word(0x0001);
    static const vqd::cgs_model_part earlier{};
    vqd::gs_render_state().material = &earlier;
    b.Draw(StageRainLineParams());
    const vqd::render_context* c = vqd::gs_current_render_context();
    EXPECT_EQ(c->ps_sampler_words[0], vqd::kTextureSamplerWordDefault);
    EXPECT_EQ(vqd::gs_render_state().material, nullptr);
    EXPECT_EQ(b.drawn, 2u);
    b.drops[0].life = b.drops[1].life = 0.0f;
    // The lives were cleared by hand, so the range has to be trimmed by hand as well. Without it
    // the range would still span two dead slots.
    b.TrimLiveRange();
    b.Draw(StageRainLineParams());
    EXPECT_EQ(b.drawn, 0u) << "an empty buffer draws none";
}

TEST_F(RainDraw, AnEmptyBufferDrawsNothingAndKeepsItsLastView) {
    EffectStageRainLinePtclMngrBuff<32> b;
    const float older[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 3, 0, 1};
    std::memcpy(b.lastView, older, sizeof older);
    zelk_test::recording_context rec;
    IdentityCamera();
    const float now[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 9, 0, 0, 1};
    vqd::gs_set_view_matrix(now);
    // With no drops the draw returns before it stores the view, so the older view must still be in
    // place afterwards.
    b.Draw(StageRainLineParams());
    EXPECT_TRUE(rec.draws().empty());
    EXPECT_EQ(std::memcmp(b.lastView, older, sizeof older), 0);
    // The next draw takes its tails with that older view.
    Place(b, {0, 0, -10}, {0, 0, 0}, 0.01f);
    StageRainLineParams p;
    p.streakScale = 1.0f;
    b.Draw(p);
    const auto v = Vertices(rec.draws().at(0));
    // The drop does not move, so the two ends differ by their views alone: y 3 comes from the
    // older view at the tail, x 9 from the current one at the head.
    EXPECT_FLOAT_EQ(v[0].p[1], 3.0f);
    EXPECT_FLOAT_EQ(v[3].p[0], 9.0f);
}

}  // namespace rain_line_test
}  // namespace
