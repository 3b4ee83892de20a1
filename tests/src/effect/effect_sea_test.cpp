/*
 * Checks the sea effect from its parameter block through wave queries, clock, overrides and
 * visibility boxes to the shaders of its recorded draws. BareSea fills the parameter blocks itself
 * and derives the working values from them, so a test can set members by hand and run one step
 * alone. RealSeas takes its seas from EffectSea::GetOrCreate instead, to follow their reference
 * counts and the action that drives them. SeaRender gives the sea's shaders known numbers, so a
 * recorded packet stream reads back as a list of names. The sea reaches its surroundings through
 * globals such as g_pActionManager and g_pCullingFOV, so a test that replaces one keeps the old
 * pointer and puts it back.
 */
#include "src/effect/effect_sea.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include <iterator>
#include <string>

#include "engine/gs/gpu_buffer.h"
#include "engine/model/model_instance.h"
#include "engine/gs/draw_packets.h"
#include "engine/gs/geometry_packets.h"
#include "engine/gs/ib_upload.h"
#include "engine/gs/render_globals.h"
#include "engine/gs/render_release_queue.h"
#include "engine/gs/render_context.h"
#include "engine/gs/transform_state.h"
#include "src/action/action_manager.h"
#include "src/effect/effect_draw_state.h"
#include "src/file/file_stage_area.h"
#include "src/file/file_base.h"
#include "src/light_manager/light_manager.h"
#include "src/scene/culling.h"
#include "src/shader_set/shader_set.h"
#include "src/stage/cloud_sea.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/stage/water_map.h"
#include "src/render_target/render_target.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "tests/support/gmd_writer.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/recording_context.h"
#include "src/effect/effect_event_player.h"
#include "src/effect/effect_play_cmn.h"
#include "tests/support/sea_param_writer.h"
#include "tests/support/stage_area_writer.h"

namespace {
namespace effect_sea_test {

// A sea built without its set-up: the parameters in force are the defaults (or what a test writes), so the
// queries and the clock run without graphics.
class BareSea : public EffectSea {
public:
    // The derived values, m_crest among them, come from DeriveParameters and not from the blocks
    // directly, so it has to run after both blocks are filled.
    BareSea() {
        m_fileBlock = GetDefaultSeaParams();
        m_current = GetDefaultSeaParams();
        DeriveParameters();
    }
    // Both blocks are written because MergeParameters falls back to the file block when no
    // override is in force. With m_current alone set, the next merge would bring the old values
    // back.
    void Use(const SeaParams& p) {
        m_fileBlock = p;
        m_current = p;
        DeriveParameters();
    }
};

// Word 0 of the block is the version, which is carried separately, so the copy starts at word 1
// and ends at word 61. With the version that makes 62 words of 4 bytes, the 248 bytes of a file.
zelk_test::SeaParamSpec SpecOf(const SeaParams& p) {
    zelk_test::SeaParamSpec s;
    s.version = p.version;
    for (int i = 1; i < 62; ++i) s.words[size_t(i)] = p.W(i);
    return s;
}

// Element data kept alive for the players that read it.
struct Element {
    // Owns the memory that data.kind points into. An Element must therefore stay in place and
    // unchanged in size while a player may still read it, and a copy would go on pointing at the
    // first one's bytes.
    std::vector<uint8_t> bytes;
    EffectCmnData data;
    // The element runs from start to 100, and start is the origin from which a frame play counts
    // its time.
    explicit Element(std::vector<uint8_t> b, float start = 0.0f) : bytes(std::move(b)) {
        data.start = start;
        data.end = 100.0f;
        data.kind = bytes.data();
        data.kindSize = uint32_t(bytes.size());
    }
    // The result points at this Element's data, so it is valid only as long as the Element lives.
    EffectEventParams Params(float time = 0.0f) const {
        EffectEventParams p;
        p.time = time;
        p.element = &data;
        return p;
    }
};

// Each word is set to 7.0 before the upgrade, so a word that still reads 7.0 was left alone. The
// lists get longer the older the version is: version 10 lacks only word 49, version 7 also 54 to
// 56 and 61, version 5 also 57 to 60.
TEST(SeaParams, UpgradeFillsOnlyTheWordsAddedAfterTheVersion) {
    const SeaParams& d = GetDefaultSeaParams();
    EXPECT_EQ(d.version, 11);
    EXPECT_EQ(sizeof(SeaParams), 248u);
    struct Case {
        int32_t version;
        std::vector<int32_t> filled;  // words that take their default; every other word keeps 7.0
    };
    // Versions 0, -3 and 12 lie outside the known range: no word is filled for them, yet the
    // version still comes out as 11.
    const Case cases[] = {
        {1, {44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61}},
        {7, {61, 54, 55, 56, 49}},
        {5, {57, 58, 59, 60, 61, 54, 55, 56, 49}},
        {10, {49}},
        {11, {}},
        {0, {}},
        {-3, {}},
        {12, {}},
    };
    for (const Case& c : cases) {
        SeaParams p;
        p.version = c.version;
        for (int i = 1; i < 62; ++i) p.Set(i, 7.0f);
        UpgradeSeaParams(&p);
        EXPECT_EQ(p.version, 11) << c.version;
        for (int i = 1; i < 62; ++i) {
            bool filled = false;
            for (int32_t f : c.filled) filled = filled || f == i;
            EXPECT_EQ(p.W(i), filled ? d.W(i) : 7.0f) << "version " << c.version << " word " << i;
        }
    }
}

TEST(SeaParams, FileIsReadBigEndianAndAShortFileIsRefused) {
    SeaParams want = GetDefaultSeaParams();
    want.version = 7;
    // Words 57 to 60 are filled for version 5 but not for version 7, so this value has to survive
    // the upgrade below.
    want.Set(57, 0.25f);
    want.Set(14, 0.5f);
    const std::vector<uint8_t> file = zelk_test::SeaParamFile(SpecOf(want));
    ASSERT_EQ(file.size(), 248u);
    EXPECT_EQ(file[0], 0u);
    EXPECT_EQ(file[3], 7u) << "version word big-endian";
    SeaParams got;
    ASSERT_TRUE(ReadSeaParams(&got, file.data(), file.size()));
    EXPECT_EQ(got.version, 7);
    EXPECT_EQ(got.W(57), 0.25f);
    EXPECT_EQ(got.W(14), 0.5f);
    UpgradeSeaParams(&got);
    EXPECT_EQ(got.W(57), 0.25f) << "version 7 keeps its tint";

    // One byte less than the 248 of a whole block, the largest size that must be refused.
    const std::vector<uint8_t> shortFile = zelk_test::SeaParamFile(SpecOf(want), 247);
    // A refused read must leave its destination as it was, because the caller goes on with the
    // block it already had. Comparing raw bytes works here since the block is 62 words of 4 bytes
    // with no padding between them.
    SeaParams untouched = GetDefaultSeaParams();
    EXPECT_FALSE(ReadSeaParams(&untouched, shortFile.data(), shortFile.size()));
    EXPECT_EQ(std::memcmp(&untouched, &GetDefaultSeaParams(), sizeof untouched), 0);
    EXPECT_FALSE(ReadSeaParams(&untouched, nullptr, 248));
}

// The time is appended as the last digit, so stage 34 at time 1 ends in fishing1 and stage 5 at
// time 2 in merido2. Stage -1 gets the fixed invalid path, which carries no digit.
TEST(SeaParams, PathsOfTheSeaStages) {
    struct Case {
        int32_t stage, time;
        const char* want;
    };
    const Case cases[] = {
        {34, 1, "data/effect/sea/stid_st_fishing1"},
        {5, 2, "data/effect/sea/stid_st_merido2"},
        {10, 0, "data/effect/sea/stid_st_boat_chase0"},
        {-1, 1, "data/effect/sea/invalid"},
        {0, 1, ""},
        {33, 1, ""},
    };
    for (const Case& c : cases) {
        char path[kSeaPathChars];
        BuildSeaPath(path, c.stage, c.time);
        EXPECT_STREQ(path, c.want) << c.stage;
    }
}

TEST(SeaWaves, RestSurfaceWeightDepthFactorAndLift) {
    BareSea sea;
    const float rest[4] = {3.0f, 0.0f, -2.0f, 1.0f};
    float out[4];
    // Without waves only the lift remains: 0.2 with the defaults.
    SeaParams p = GetDefaultSeaParams();
    // Words 17 and 25 at zero take the heights of both waves away, so the point's own x and w come
    // through and y is the lift alone.
    p.Set(17, 0.0f);
    p.Set(25, 0.0f);
    sea.Use(p);
    sea.GetSurfacePoint(out, rest);
    EXPECT_FLOAT_EQ(out[1], 0.2f);
    EXPECT_FLOAT_EQ(out[0], 3.0f);
    EXPECT_FLOAT_EQ(out[3], 1.0f);
    // The lift blends words 42 and 43 by the weight B = 0.1 of wave 1.
    p.Set(42, 2.0f);
    p.Set(43, 1.0f);
    sea.Use(p);
    sea.GetSurfacePoint(out, rest);
    // Word 42 counts with 1 - B and word 43 with B: 2 x 0.9 + 1 x 0.1 = 1.9, and 1.9 x 0.2 gives a
    // lift of 0.38.
    EXPECT_FLOAT_EQ(out[1], (2.0f - 0.1f) * 0.2f);
    // Wave 1 alone (B = 1): its phase takes the depth factor 0.75 times word 18, so word 18 = 4/3 puts the
    // crest (a whole turn) under the point: the full 0.8 above the lift.
    p = GetDefaultSeaParams();
    p.Set(36, 1.0f);
    p.Set(37, 0.0f);
    p.Set(14, 0.0f);
    p.Set(15, 0.0f);
    p.Set(16, 0.0f);
    p.Set(45, 0.0f);
    p.Set(18, 4.0f / 3.0f);
    sea.Use(p);
    sea.GetSurfacePoint(out, rest);
    EXPECT_NEAR(out[1], 0.2f + 0.8f, 1e-5f);
    // Half a turn: the trough.
    p.Set(18, 2.0f / 3.0f);
    sea.Use(p);
    sea.GetSurfacePoint(out, rest);
    // 0.75 x 2/3 = 0.5 turn. The wave adds nothing here and the lift of 0.2 remains, so a wave
    // reaches from 0 up to its full height above the lift and does not swing below it.
    EXPECT_NEAR(out[1], 0.2f, 1e-5f);
}

TEST(SeaWaves, PlaneQueriesAndTheSeaFace) {
    BareSea sea;
    // Crest: min(1, max(1, 1) x 0.8 + 0.2) = 1.
    EXPECT_FLOAT_EQ(sea.m_crest, 1.0f);
    float plane[4];
    // Exactly at m_crest. A height equal to the crest already counts as out of the water, so the
    // query answers 0 and hands back a level plane through y = 0 without looking at the waves.
    const float high[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    EXPECT_EQ(sea.GetSurfacePlane(high, plane), 0);
    EXPECT_EQ(plane[1], 1.0f);
    EXPECT_EQ(plane[3], 0.0f);
    WaterfaceAnswer answer;
    // A marker value: above the water the face may write the status but must leave the rest of the
    // answer alone, so 5 has to be there afterwards.
    answer.plane[3] = 5.0f;
    sea.m_face.Query(&answer, high);
    EXPECT_EQ(answer.status, kWaterfaceNoWater);
    EXPECT_EQ(answer.plane[3], 5.0f) << "nothing else written";

    const float low[4] = {1.0f, 0.1f, 2.0f, 1.0f};
    ASSERT_EQ(sea.GetSurfacePlane(low, plane), 1);
    float s1[4];
    sea.GetSurfacePoint(s1, low);
    EXPECT_NEAR(std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]), 1.0f, 1e-5f);
    EXPECT_GT(plane[1], 0.0f);
    // The plane touches the sea at the surface point computed for the same place: putting that
    // point into the plane equation gives 0.
    EXPECT_NEAR(plane[0] * s1[0] + plane[1] * s1[1] + plane[2] * s1[2] + plane[3], 0.0f, 1e-5f);
    sea.m_face.Query(&answer, low);
    EXPECT_EQ(answer.status, kWaterfaceOnSea);
    // The normal has length 1, so adding 0.1 to the fourth term puts the face's plane 0.1 below
    // the surface plane, measured along the normal.
    EXPECT_FLOAT_EQ(answer.plane[3], plane[3] + 0.1f);
    EXPECT_FLOAT_EQ(answer.lift[1], answer.plane[1] * 0.1f);

    // Submerged: more than 0.1 below the surface point.
    const float above[4] = {1.0f, 5.0f, 2.0f, 1.0f};
    float under[4] = {1.0f, s1[1] - 0.2f, 2.0f, 1.0f};
    // The first argument is the flag handed back when the point is not submerged. At 0.2 below the
    // surface point the sea's own flag replaces the 3; at 0.05 below, or high above, the 3 comes
    // back unchanged.
    EXPECT_EQ(sea.GetSubmergedFlag(3, low, under), kSeaSubmergedFlag);
    EXPECT_EQ(sea.GetSubmergedFlag(3, low, above), 3);
    under[1] = s1[1] - 0.05f;
    EXPECT_EQ(sea.GetSubmergedFlag(3, low, under), 3);
    float crest[4];
    sea.GetCrestPlane(crest);
    // 0.8 + 0.2 + 0.2 = 1.2, which is 0.2 more than m_crest. ClampToRange uses the same 1.2 as its
    // upper limit, so 5 is cut to 1.2 while 0.5 passes.
    EXPECT_FLOAT_EQ(crest[3], -(0.8f + 0.2f + 0.2f));
    EXPECT_FLOAT_EQ(sea.ClampToRange(5.0f), 1.0f * 0.8f + 0.2f + 0.2f);
    EXPECT_FLOAT_EQ(sea.ClampToRange(0.5f), 0.5f);
}

// Puts an action manager of its own in the global, which the clock needs for its time step and
// AcquireSeaAction for a place to keep the sea action.
class SeaClock : public ::testing::Test {
protected:
    void SetUp() override {
        previous = g_pActionManager;
        g_pActionManager = &actions;
    }
    // The actions are destroyed while the global still points at their own manager. Restored
    // first, the global would lead any lookup made during their teardown to a different manager.
    void TearDown() override {
        actions.DestroyAll();
        g_pActionManager = previous;
    }
    CActionManager actions;
    CActionManager* previous = nullptr;
};

TEST_F(SeaClock, ClockWrapsAfterFourHoursAndFollowsFramePlays) {
    BareSea sea;
    sea.m_state = 4;  // past ready: only the clock runs
    const float step = actions.GetScaledDeltaTime(0);
    ASSERT_GT(step, 0.0f);
    // 864000 is four hours at 60 clock units a second. Half a step before the end, the next update
    // passes it, and the clock must restart at exactly 0 rather than at the half step left over.
    sea.m_clock = 864000.0f - step * 0.5f;
    sea.Update();
    EXPECT_EQ(sea.m_clock, 0.0f);
    sea.Update();
    EXPECT_FLOAT_EQ(sea.m_clock, step);
    // Dividing the clock by 60 turns it into seconds, so word 16 is a speed per second added to
    // the starting phase in word 15.
    EXPECT_FLOAT_EQ(sea.m_phase[0], GetDefaultSeaParams().W(15) + step / 60.0f * GetDefaultSeaParams().W(16));

    // A frame play drives the clock exactly, also backwards; after it the clock runs on from its last frame.
    Element element(zelk_test::SeaFramePlayElement(100.0f, 2.0f), 10.0f);
    EffectSeaFramePlayEventPlayer player;
    player.SetActive(true);
    player.Tick(element.Params(15.0f));
    EXPECT_TRUE(IsSeaFramePlayActive());
    sea.Update();
    // The frame play starts at clock 100 and runs at rate 2 from the element's start of 10: 100 +
    // (15 - 10) x 2 = 110. The update adds no step of its own to this.
    EXPECT_FLOAT_EQ(sea.m_clock, 110.0f);
    player.Tick(element.Params(12.0f));
    sea.Update();
    // 100 + (12 - 10) x 2 = 104: the clock is computed anew from the element's time, so going back
    // in time moves it back as well.
    EXPECT_FLOAT_EQ(sea.m_clock, 104.0f);
    player.SetActive(false);
    EXPECT_FALSE(IsSeaFramePlayActive());
    sea.Update();
    EXPECT_FLOAT_EQ(sea.m_clock, 104.0f + step);
}

TEST_F(SeaClock, TheSeaActionOutlivesTheSeasThatUseIt) {
    // This first use belongs to the test itself and is not given back before the checks end. It is
    // what keeps the action alive once the sea has gone.
    CActEffectSea* action = AcquireSeaAction();
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->UseCount(), 1);
    auto* sea = new BareSea;
    sea->m_action = AcquireSeaAction();
    EXPECT_EQ(sea->m_action, action);
    EXPECT_EQ(action->UseCount(), 2);
    // Gives up the sea's only reference, which ends the sea, so there is no delete and the pointer
    // must not be used after this.
    sea->Release();
    // The sea gives back its own use; the action stays for the use still held.
    EXPECT_EQ(action->UseCount(), 1);
    // The action must not be marked as killed either, or the instance found next would be one that
    // is already on its way out.
    EXPECT_EQ(action->GetFlags() & kActionFlagKilled, 0u);
    EXPECT_EQ(CActEffectSea::Instance(), action);
    EXPECT_EQ(AcquireSeaAction(), action);
}

// Seas made as the stage parts make them, each with its whole set-up.
class RealSeas : public ::testing::Test {
protected:
    // The manager has to be in place before the stage action is created. That stage action becomes
    // the parent of the sea action, so destroying it takes the sea action along.
    void SetUp() override {
        previousManager = g_pActionManager;
        g_pActionManager = &actions;
        previousTargets = g_pRenderTarget;
        g_pRenderTarget = &targets;
        stage = CreateAction(kStageActionId, nullptr);
    }
    // The actions go first, under their own manager. The loop then removes the water maps still
    // listed; it ends because a deleted map no longer comes back from First().
    void TearDown() override {
        actions.DestroyAll();
        g_pActionManager = previousManager;
        g_pRenderTarget = previousTargets;
        while (WaterMapRender* m = WaterMapRender::First()) delete m;
    }
    // The first call makes the sea and later calls return the same one with one more reference, so
    // each call of Make needs its own Release.
    static EffectSea* Make() {
        SeaCreateDesc desc;
        desc.cubeTexture = 1;
        return EffectSea::GetOrCreate(desc);
    }
    // Declared first, so it is built before the action manager and the render targets and is
    // destroyed after them.
    zelk_test::ScopedGraphics graphics;
    CActionManager actions;
    CActionManager* previousManager = nullptr;
    CRenderTarget targets;
    CRenderTarget* previousTargets = nullptr;
    CActionBase* stage = nullptr;
};

TEST_F(RealSeas, EachSeaGivesBackItsUseAndALaterSeaStillStarts) {
    ASSERT_NE(stage, nullptr);
    // The second round shows that the first left nothing behind: a use count that had not gone
    // back to zero would appear as 2 here.
    for (int round = 0; round < 2; ++round) {
        EffectSea* sea = Make();
        ASSERT_NE(sea, nullptr) << round;
        CActEffectSea* action = sea->m_action;
        ASSERT_NE(action, nullptr) << round;
        EXPECT_EQ(action, CActEffectSea::Instance());
        EXPECT_EQ(action->GetParent(), stage);
        EXPECT_EQ(action->UseCount(), 1) << round << ": one use per sea, none left over from the last";
        EXPECT_EQ(Make(), sea) << "a second user shares the sea, not the action";
        EXPECT_EQ(action->UseCount(), 1);
        // Gives back only the reference of the second user. The sea still has its first user, so
        // its action must remain; the next Release ends both.
        sea->Release();
        EXPECT_EQ(CActEffectSea::Instance(), action);
        sea->Release();
        EXPECT_EQ(EffectSea::Instance(), nullptr);
        EXPECT_EQ(CActEffectSea::Instance(), nullptr) << round << ": the last sea took its action down";
        EXPECT_EQ(GetActionById(kSeaActionId), nullptr);
    }
    // A third sea starts at once, driven by an action of its own.
    EffectSea* third = Make();
    ASSERT_NE(third, nullptr);
    ASSERT_NE(third->m_action, nullptr);
    EXPECT_EQ(third->m_action->UseCount(), 1);
    EXPECT_EQ(GetActionById(kSeaActionId), third->m_action);
    // A single update of the action is enough to bring a sea that was only just made to the ready
    // state.
    third->m_action->Update();
    EXPECT_EQ(third->m_state, kSeaStateReady) << "the action drives the new sea";
    third->Release();
}

TEST_F(RealSeas, ASeaWhoseActionWentWithTheStageGivesNothingBack) {
    EffectSea* sea = Make();
    ASSERT_NE(sea, nullptr);
    ASSERT_NE(sea->m_action, nullptr);
    stage->DestroyNow();  // the stage takes the sea action with it while the sea lives on
    EXPECT_EQ(CActEffectSea::Instance(), nullptr);
    // The action's end has to clear the sea's pointer. A pointer left standing would have the sea
    // give a use back to an action that no longer exists.
    EXPECT_EQ(sea->m_action, nullptr);
    // A new action, made by someone else in the meantime, keeps its use when the old sea goes.
    CActEffectSea* other = AcquireSeaAction();
    ASSERT_NE(other, nullptr);
    sea->Release();
    EXPECT_EQ(CActEffectSea::Instance(), other);
    // Had the sea given back a use to whichever action is the current instance, this count would
    // fall from 1 to 0 and the new action would be taken down under its owner.
    EXPECT_EQ(other->UseCount(), 1);
}

TEST_F(SeaClock, TideMovesOnlyThePlaneTerm) {
    BareSea sea;
    sea.m_state = 4;
    SeaParams p = GetDefaultSeaParams();
    p.Set(10, 0.5f);  // amplitude
    p.Set(8, 0.0f);
    p.Set(9, 0.0f);
    p.Set(7, 1.0f);
    sea.Use(p);
    sea.Update();
    // Word 7 is the rest level of 1, and with words 8 and 9 at 0 the tide stands at its full
    // amplitude of 0.5, giving 1.5. The base plane keeps the level without the tide, and the
    // plane's y stays 1, so the tide never tilts it.
    EXPECT_FLOAT_EQ(sea.m_plane[3], 1.0f + 0.5f);
    EXPECT_EQ(sea.m_plane[1], 1.0f);
    EXPECT_FLOAT_EQ(sea.m_basePlane[3], 1.0f);
}

TEST(SeaOverrides, NewestInForceAndVersionZeroRefused) {
    BareSea sea;
    SeaParams a = GetDefaultSeaParams(), b = GetDefaultSeaParams();
    a.Set(1, 0.5f);
    b.Set(1, 0.25f);
    b.version = 1;  // upgraded on begin
    // Version 1 is older than word 44, so the upgrade has to replace this 9 with the default of
    // 0.4.
    b.Set(44, 9.0f);
    // Declared before the players that read them, so the elements are destroyed after those
    // players.
    Element ea(zelk_test::SeaOverrideElement(SpecOf(a))), eb(zelk_test::SeaOverrideElement(SpecOf(b)));
    EffectSeaDataOverriderEventPlayer first, second;
    first.SetActive(true);
    first.Tick(ea.Params(1.0f));
    // The result tells whether the block in force changed, so an unchanged set of overrides
    // answers false the next time.
    EXPECT_TRUE(sea.MergeParameters());
    EXPECT_EQ(sea.m_current.W(1), 0.5f);
    EXPECT_FALSE(sea.MergeParameters()) << "no change the second time";
    second.SetActive(true);
    second.Tick(eb.Params(1.0f));
    EXPECT_TRUE(sea.MergeParameters());
    EXPECT_EQ(sea.m_current.W(1), 0.25f);
    EXPECT_EQ(sea.m_current.W(44), 0.4f) << "the override was upgraded";
    second.SetActive(false);
    sea.MergeParameters();
    EXPECT_EQ(sea.m_current.W(1), 0.5f) << "the earlier override rules again";
    first.SetActive(false);
    sea.MergeParameters();
    EXPECT_EQ(sea.m_current.W(1), 0.8f) << "the file block";

    SeaParams zero = GetDefaultSeaParams();
    zero.version = 0;
    Element ez(zelk_test::SeaOverrideElement(SpecOf(zero)));
    EffectSeaDataOverriderEventPlayer refused;
    EXPECT_FALSE(refused.Begin(ez.Params()));
    // Both earlier overrides have ended, so a null here means that the refused player did not
    // enter itself as the current override.
    EXPECT_EQ(CurrentSeaDataOverride(), nullptr);
    // An element too short for a block cannot override either.
    Element shortElement(std::vector<uint8_t>(100, 1));
    // The element has 100 bytes and a block needs 248, so Begin has to check the size before it
    // reads the version.
    EXPECT_FALSE(refused.Begin(shortElement.Params()));
}

// Keeps the start-up boundary sets the sea's boxes are, and puts them back: resizing writes into them.
class SavedBoundarySets {
public:
    // Has to be made before anything resizes the boxes, as it keeps whatever it finds. The lookup
    // result is used unchecked, so each pair in kSets must name an existing set.
    SavedBoundarySets() {
        for (size_t i = 0; i < kSets.size(); ++i) {
            SeaBoundarySet* set = FindSeaBoundarySet(kSets[i].first, kSets[i].second);
            keys_[i] = set->appliedLevelKey;
            segments_[i].assign(set->segments, set->segments + set->count);
        }
    }
    // Writes the saved segments back into the set's own storage. The set's count is not kept here,
    // so a test that changes it must restore it itself.
    ~SavedBoundarySets() {
        for (size_t i = 0; i < kSets.size(); ++i) {
            SeaBoundarySet* set = FindSeaBoundarySet(kSets[i].first, kSets[i].second);
            set->appliedLevelKey = keys_[i];
            std::copy(segments_[i].begin(), segments_[i].end(), set->segments);
        }
    }

private:
    // Pairs of stage and area as FindSeaBoundarySet takes them. The two arrays below run parallel
    // to this list and must have the same length.
    static constexpr std::array<std::pair<int32_t, int32_t>, 3> kSets = {{{5, -1}, {34, 0}, {34, 1}}};
    std::array<int32_t, 3> keys_{};
    std::array<std::vector<SeaBoundarySegment>, 3> segments_;
};

TEST(SeaBoxes, FishingAreasAndTheFramePlayList) {
    SavedBoundarySets saved;
    const SeaBoxTableEntry* fishing = FindSeaBoxTableEntry(34);
    ASSERT_NE(fishing, nullptr);
    EXPECT_EQ(FindSeaBoxTableEntry(0), nullptr);
    struct Case {
        int32_t area;
        bool framePlay;
        bool visible;
    };
    // Areas 2, 3 and 10 hide the fishing sea and area 7 does not, nor does -1, which is outside
    // the areas. The same area 2 answers differently with a frame play running, so that flag is
    // part of the choice and not only the area.
    const Case cases[] = {{2, false, false}, {3, false, false}, {10, false, false}, {7, false, true},
                          {2, true, true},   {-1, false, true}};
    for (const Case& c : cases)
        EXPECT_EQ(IsSeaVisible(fishing, c.area, c.framePlay, nullptr), c.visible) << c.area << " " << c.framePlay;
    // A stage without a box table has nothing that could hide its sea, so even area 2 gives
    // visible.
    EXPECT_TRUE(IsSeaVisible(nullptr, 2, false, nullptr));

    // The boxes reach from the rest surface (or their own bottom) up to the crest.
    SeaParams p = GetDefaultSeaParams();
    p.Set(7, -0.5f);
    UpdateSeaBoxes(fishing, p, 1.0f);
    // Here start is the box's centre, direction its half extents and start[3] the length of those
    // half extents. Word 7 = -0.5 puts the rest surface at y = 0.5, so the box runs from min(0,
    // 0.5) = 0 to 0.5 + 1 = 1.5: centre 0.75, half extent 0.75.
    const SeaBox& box = fishing->lists[0]->areas[0].set->segments[0];
    EXPECT_FLOAT_EQ(box.start[1] - box.direction[1], 0.0f) << "min(0 - 0, 0.5)";
    EXPECT_FLOAT_EQ(box.start[1] + box.direction[1], 1.5f);
    EXPECT_FLOAT_EQ(box.start[3], std::sqrt(196.3f * 196.3f + 0.75f * 0.75f + 97.0f * 97.0f));
}

// The boxes are the start-up boundary segments: a segment changed there is what the sea resizes and tests.
TEST(SeaBoxes, TheBoxesAreTheStartupBoundarySegments) {
    SavedBoundarySets saved;
    struct Case {
        int32_t stage, area;
        bool framePlay;
    } const cases[] = {{34, 0, false}, {34, 1, false}, {5, -1, false}, {5, -1, true}};
    // The stamp must rise from case to case. The last two cases share one set, so the fourth also
    // shows that a set already resized is resized again by a later call.
    int32_t lastKey = 0;
    for (const Case& c : cases) {
        const SeaBoxTableEntry* entry = FindSeaBoxTableEntry(c.stage);
        ASSERT_NE(entry, nullptr) << c.stage;
        SeaBoundarySet* set = FindSeaBoundarySet(c.stage, c.area);
        set->segments[0].start[1] = 0.0f;
        set->segments[0].direction[0] = 3.0f;
        set->segments[0].direction[1] = 0.0f;
        set->segments[0].direction[2] = 4.0f;
        SeaParams p = GetDefaultSeaParams();
        p.Set(7, 0.0f);
        // The box had no height at y = 0 and the crest is 24, so it becomes 0 to 24 with a half
        // extent of 12. Its radius is the root of 9 + 144 + 16 = 169, which is 13.
        UpdateSeaBoxes(entry, p, 24.0f);
        EXPECT_GT(set->appliedLevelKey, lastKey) << c.stage << "/" << c.area << ": resized with this call's stamp";
        lastKey = set->appliedLevelKey;
        EXPECT_FLOAT_EQ(set->segments[0].direction[1], 12.0f) << c.stage << "/" << c.area;
        EXPECT_FLOAT_EQ(set->segments[0].start[3], 13.0f) << c.stage << "/" << c.area << ": |(3, 12, 4)|";
        // Set far behind a camera at the origin looking along -z, the only box hides the sea of its area.
        const float view[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        CCullingFOV fov;
        fov.SetPerspective(0x4000, 1.0f, 1000.0f, 1.0f);
        CCullingFOV* previous = g_pCullingFOV;
        g_pCullingFOV = &fov;
        // The set is cut down to one box so that this box alone decides. SavedBoundarySets does
        // not cover the count, so it is put back at the end of the case.
        const int32_t count = set->count;
        set->count = 1;
        set->segments[0].start[0] = 0.0f, set->segments[0].start[2] = 2.0f;
        set->segments[0].direction[0] = set->segments[0].direction[2] = 0.5f;
        set->segments[0].start[1] = 0.0f, set->segments[0].direction[1] = 0.5f;
        // The checks from here to the end of the case must stay non-fatal. A fatal one would
        // return before the count and g_pCullingFOV are restored, leaving the global pointing at a
        // local volume that is gone.
        EXPECT_FALSE(IsSeaVisible(entry, c.area, c.framePlay, view)) << c.stage << "/" << c.area;
        set->segments[0].start[2] = -20.0f;
        EXPECT_TRUE(IsSeaVisible(entry, c.area, c.framePlay, view)) << c.stage << "/" << c.area;
        set->count = count;
        g_pCullingFOV = previous;
    }
}

TEST(SeaDraw, ViewDistanceOfALevelCameraAndOfOneLookingDown) {
    BareSea sea;
    // A level camera 2 units above the sea looking along -z: view = translation by the eye's negation.
    const float h = 2.0f;
    const float view[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, -h, 0, 1}};
    const float projection[4][4] = {{1.5f, 0, 0, 0}, {0, 2.0f, 0, 0}, {0, 0, -1, -1}, {0, 0, -0.2f, 0}};
    // The lowest view ray of a level camera falls 1 / projection[1][1] for each unit forward, here
    // 0.5, so from a height of 2 it meets the sea 4 units ahead.
    EXPECT_FLOAT_EQ(sea.GetViewDistance(view, projection), h * projection[1][1]);
    // Looking straight down: every corner direction meets the sea ahead.
    const float down[4][4] = {{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {0, 0, -h, 1}};
    EXPECT_EQ(sea.GetViewDistance(down, projection), FLT_MAX);
}

TEST(SeaDraw, QuarterTurnPatternRotationRegisters) {
    BareSea sea;
    SeaParams p = GetDefaultSeaParams();
    p.Set(52, 0.25f);
    sea.Use(p);
    ASSERT_TRUE(sea.HasPatternRotation());
    float m[4][4];
    sea.GetPatternRotation(m);
    const float rows[3][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(m[i][j], rows[i][j], 1e-6f) << i << j;
    const float view[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, -2, 0, 1}};
    sea.SetShaderConstants(view);
    // Registers 11 to 13 hold the rotation transposed: row 0 of the matrix is (0, 1, 0) but
    // register 11 is (0, -1, 0). A quarter turn shows the difference, which no rotation at all
    // would not.
    const float want[3][4] = {{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(sea.FirstRun()[11 + r][k], want[r][k], 1e-6f) << r << k;
    // A small word below the threshold does not switch the rotation on.
    p.Set(52, 0.01f);
    sea.Use(p);
    EXPECT_FALSE(sea.HasPatternRotation());
}

TEST(SeaDraw, HeightNormalisationWithoutAFloorRangeStaysFinite) {
    BareSea sea;
    // No floor clients: the extent is 0 and 0, and with word 7 = 0 the range would be 0.
    sea.ComputeFloorExtent();
    EXPECT_EQ(sea.m_floorExtent[0], 0.0f);
    EXPECT_EQ(sea.m_floorExtent[1], 0.0f);
    const float view[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, -2, 0, 1}};
    sea.SetShaderConstants(view);
    // The shader gets the reciprocal of the height range, so an empty range has to be held above
    // zero before the division.
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(std::isfinite(sea.FirstRun()[14][k])) << k;
}

// A floor mesh seen only through its box (centre and half extents on y).
class FloorMesh : public IStagePartMesh {
public:
    FloorMesh(float y, float e) : y_(y), e_(e) {}
    uint32_t AttributeWord() const override { return 1; }
    uint32_t PartCount() const override { return 0; }
    uint16_t PartMaterialAttribute(uint32_t) const override { return 0; }
    void DrawPartItems(uint32_t) override {}
    void ApplyPartMaterial(uint32_t) override {}
    void ApplyPartTexture(uint32_t) override {}
    void OnMaterialSet(uint32_t) override {}
    // Writes four floats into each output, the last one 0, so both arrays must have room for four.
    // On y the box reaches from y_ - e_ to y_ + e_.
    void GetBoundingBox(float centre[4], float halfExtents[4]) const override {
        const float c[4] = {0, y_, 0, 0}, e[4] = {5, e_, 5, 0};
        std::memcpy(centre, c, sizeof c);
        std::memcpy(halfExtents, e, sizeof e);
    }
    void DrawOpaqueQueueTranslucent() override {}
    void DrawLuminanceQueueTranslucent() override {}

private:
    float y_, e_;
};

TEST(SeaClients, TheFloorExtentFollowsFloorsJoiningAndLeaving) {
    BareSea sea;  // the sea every join below shares
    FloorMesh deep(-10.0f, 2.0f), shallow(-3.0f, 1.0f);
    SeaClient a, b, top;
    a.mesh = &deep;
    b.mesh = &shallow;
    top.mesh = &deep;
    ASSERT_TRUE(JoinSeaFloor(&a));
    ASSERT_TRUE(JoinSeaFloor(&b));
    ASSERT_TRUE(JoinSeaTop(&top));
    // One reference is the sea's own and three come from the clients, a sea-top client counting
    // like a floor.
    EXPECT_EQ(sea.m_refCount, 4);
    // The floors span -12 to -8 and -4 to -2, and the extent is the lowest bottom and the highest
    // top: -12 and -2.
    EXPECT_FLOAT_EQ(sea.m_floorExtent[0], -12.0f);
    EXPECT_FLOAT_EQ(sea.m_floorExtent[1], -2.0f);
    LeaveSea(&top);  // not a floor: the extent stays
    EXPECT_FLOAT_EQ(sea.m_floorExtent[0], -12.0f);
    // A minimum cannot be taken back from its result, so the extent has to be worked out again
    // from the floors still joined. Only -4 to -2 is left.
    LeaveSea(&a);
    EXPECT_FLOAT_EQ(sea.m_floorExtent[0], -4.0f) << "the deep floor has gone";
    EXPECT_FLOAT_EQ(sea.m_floorExtent[1], -2.0f);
    LeaveSea(&b);
    EXPECT_EQ(sea.m_floorExtent[0], 0.0f);
    EXPECT_EQ(sea.m_floorExtent[1], 0.0f);
    EXPECT_EQ(sea.m_refCount, 1);
    // Leaving clears the client's pointer, so the client no longer refers to a sea it holds no
    // reference to.
    EXPECT_EQ(a.sea, nullptr);
}

TEST(SeaDraw, ProjectorOfACameraLookingAboveTheHorizon) {
    BareSea sea;
    // Eye 5 units up, tilted slightly upwards: only the two lower corner rays reach the sea, and the two
    // horizon points still close the polygon.
    const float c = std::cos(0.3f), s = std::sin(0.3f);
    // Rows: right (1, 0, 0); up (0, c, s) tilted back; view z = -forward with forward (0, s, -c).
    const float right[3] = {1, 0, 0}, up[3] = {0, c, s}, back[3] = {0, -s, c};
    const float eye[3] = {0, 5, 0};
    float view[4][4];
    // The camera's axes go into the columns, because points are row vectors multiplied from the
    // left, with the translation in row 3.
    for (int i = 0; i < 3; ++i) view[i][0] = right[i], view[i][1] = up[i], view[i][2] = back[i], view[i][3] = 0;
    // Row 3 is minus the eye measured along each camera axis. For the eye at (0, 5, 0) this gives
    // y = -5 cos 0.3, about -4.78, and z = 5 sin 0.3, about 1.48.
    for (int j = 0; j < 3; ++j)
        view[3][j] = -(eye[0] * view[0][j] + eye[1] * view[1][j] + eye[2] * view[2][j]);
    view[3][3] = 1;
    const float projection[4][4] = {{1.0f, 0, 0, 0}, {0, 1.0f, 0, 0}, {0, 0, 0, -1}, {0, 0, -0.1f, 0}};
    ASSERT_TRUE(sea.BuildProjector(projection, view));
    EXPECT_GT(sea.m_projProjection[0][0], 0.0f);
    EXPECT_TRUE(std::isfinite(sea.m_projProjection[2][1]));
    // No near distance: no sea.
    const float flat[4][4] = {{1.0f, 0, 0, 0}, {0, 1.0f, 0, 0}, {0, 0, 0, -1}, {0, 0, 0, 0}};
    EXPECT_FALSE(sea.BuildProjector(flat, view));
    // Looking straight up from above the crest: no ray meets the sea.
    const float skyward[4][4] = {{1, 0, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 0}, {0, 0, 5, 1}};
    EXPECT_FALSE(sea.BuildProjector(projection, skyward));
}

}  // namespace effect_sea_test
}  // namespace

namespace {
namespace effect_sea_render_test {

using effect_sea_test::BareSea;

// A water map that has rendered its texture.
class ReadyMap : public WaterMapRender {
public:
    ReadyMap() {
        m_rendered = 1;
        m_mapTexture = 3;
    }
};

constexpr const char* kSeaShaders[] = {
    "fx_sea_rend_hbase",       "fx_sea_rend_hbase_ac",     "fx_sea_rend_vtxh",        "fx_sea_rend_depth",
    "fx_sea_rend_nrm",         "fx_sea_surface",           "fx_sea_surface_ex",       "fx_sea_surface_wr",
    "fx_sea_surface_transoff", "fx_sea_under_surface",     "fx_sea_under_surface_ex", "fx_sea_under_filter",
    "fx_sea_rend_translation", "fx_sea_rend_translation_mesh"};
// Shader i of the list gets number 200 + i, so 205 reads back as fx_sea_surface. The range must
// stay clear of 1, which stands for the copy stage.
constexpr uint16_t kFirstSeaVs = 200;

class SeaRender : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_pShaderSet;
        g_pShaderSet = &shaders;
        for (uint32_t i = 0; i < std::size(kSeaShaders); ++i) {
            const int32_t slot = effect_draw::FindEffectSlot(kSeaShaders[i]);
            ASSERT_GE(slot, 0) << kSeaShaders[i];
            // The same number goes into both of the lowest 16-bit fields, as in 205 | 205 << 16,
            // so a draw can be recognised by its vertex shader number alone.
            shaders.m_effects[slot] = uint64_t(kFirstSeaVs + i) | uint64_t(kFirstSeaVs + i) << 16;
        }
    }
    void TearDown() override { g_pShaderSet = saved; }
    // The shaders of the draws recorded, by name ("2d" for the backend's copy stage).
    std::vector<std::string> DrawnShaders(const zelk_test::recording_context& r) const {
        std::vector<std::string> out;
        // Kept from packet to packet: only a packet with bit 4 in its state mask brings a new
        // vertex shader, and a draw without it goes on with the last one.
        uint16_t vs = 0;
        for (const vqd::cpacket* p : r.packets()) {
            // Packets with an empty state mask, such as uploads, bind nothing and are not counted
            // as draws.
            if (p->state_mask == 0) continue;
            const auto* b = reinterpret_cast<const vqd::cpacket_base*>(p);
            if ((p->state_mask & (1u << 4)) != 0) vs = b->vs_index;
            if (vs >= kFirstSeaVs && vs < kFirstSeaVs + std::size(kSeaShaders))
                out.push_back(kSeaShaders[vs - kFirstSeaVs]);
            else
                out.push_back(vs == 1 ? "2d" : "other");
        }
        return out;
    }
    // The sea ready to draw, camera set on the recording context at height h looking level along -z.
    void Ready(BareSea& sea, float h) {
        // A fatal failure in this helper returns from the helper only, and the calling test still
        // runs on.
        ASSERT_TRUE(sea.CreateGeometry());
        sea.m_waterMap = new ReadyMap;
        sea.m_state = kSeaStateReady;
        const float view[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, -h, 0, 1}};
        // A perspective (P[3][3] = 0) with its near term; the draw flips the depth range.
        const float projection[4][4] = {{1.5f, 0, 0, 0}, {0, 2.0f, 0, 0}, {0, 0, -1.0f, -1}, {0, 0, 0.2f, 0}};
        vqd::gs_set_view_matrix(&view[0][0]);
        vqd::gs_set_projection_matrix(&projection[0][0]);
    }
    zelk_test::ScopedGraphics graphics;
    CShaderSet shaders;
    CShaderSet* saved = nullptr;
};

TEST_F(SeaRender, PassesOfTheStageSeaAndOfTheMinigameSea) {
    struct Case {
        int32_t kind;
        float eye;
        std::vector<std::string> want;
    };
    // The minigame sea, kind 1, makes no copy of the scene and no translation pass, and so ends in
    // the transoff surface. An eye below the water keeps the stage sea's preparing passes but
    // replaces the surface by the filter and the surface seen from below. The comparison includes
    // the order.
    const Case cases[] = {
        {0, 3.0f, {"2d", "fx_sea_rend_hbase", "fx_sea_rend_vtxh", "fx_sea_rend_nrm", "fx_sea_rend_translation",
                   "fx_sea_surface"}},
        {1, 3.0f, {"fx_sea_rend_hbase", "fx_sea_rend_vtxh", "fx_sea_rend_nrm", "fx_sea_surface_transoff"}},
        {0, -2.0f, {"2d", "fx_sea_rend_hbase", "fx_sea_rend_vtxh", "fx_sea_rend_nrm", "fx_sea_rend_translation",
                    "fx_sea_under_filter", "fx_sea_under_surface"}},
    };
    for (const Case& c : cases) {
        zelk_test::recording_context recording;
        BareSea sea;
        sea.m_kind = c.kind;
        Ready(sea, c.eye);
        // Drops what Ready recorded while creating the geometry, so the list holds the passes of
        // RenderScene alone.
        recording.clear();
        sea.RenderScene();
        EXPECT_EQ(DrawnShaders(recording), c.want) << "kind " << c.kind << " eye " << c.eye;
    }
}

TEST_F(SeaRender, TheSeaIsLitByTheStageDirectionalLightAlone) {
    CActionManager* previousManager = g_pActionManager;
    CActLightManager* previousLights = g_pLightManager;
    auto* manager = new CActionManager();
    // Set before the light manager is made, since that is an action too and has to belong to this
    // manager.
    g_pActionManager = manager;
    auto* lights = new CActLightManager(kLightManagerActionId, 27, 2, kActionNoParent);
    g_pLightManager = lights;
    const uint32_t slot = vqd::gs_worker_slot();
    ASSERT_LT(slot, kLightSlots);
    struct Case {
        int32_t lightSet;
        int32_t wantValid;  // 0: the stage point lights were unbound
    } cases[] = {{1, 0}, {2, 0}, {0, 1}};
    for (const Case& c : cases) {
        zelk_test::recording_context recording;
        BareSea sea;
        Ready(sea, 3.0f);
        // Light state is kept per worker slot, so the test has to write to the slot of the thread
        // that draws; any other slot would leave the draw unaffected.
        lights->lightSet[slot] = c.lightSet;
        lights->lastBinding[slot] = {1, 7, -1, 1, 1};  // a stage point light left bound by an earlier draw
        sea.RenderScene();
        // Under light sets 1 and 2 the draw must drop the binding seeded above. Light set 0 leaves
        // it alone, so the seeded 1 is still there.
        EXPECT_EQ(lights->lastBinding[slot].valid, c.wantValid) << "light set " << c.lightSet;
        EXPECT_EQ(lights->lastBinding[slot].kind, 1) << "light set " << c.lightSet;
        EXPECT_FALSE(DrawnShaders(recording).empty()) << "light set " << c.lightSet;
    }
    // The light manager goes down with the other actions here, which is why it has no delete of
    // its own.
    manager->DestroyAll();
    delete manager;
    g_pActionManager = previousManager;
    g_pLightManager = previousLights;
}

// On the fishing stage the area the stage's streaming finds holding the player decides whether the sea is
// drawn: area 2 keeps no boxes (the sea is hidden there), area 7 is not in the stage's list, and outside every
// area the sea is drawn.
TEST_F(SeaRender, TheAreaHoldingThePlayerHidesTheSea) {
    effect_sea_test::SavedBoundarySets saved;  // the seas made here resize the fishing stage's boxes
    CActionManager* previousManager = g_pActionManager;
    auto* manager = new CActionManager();
    g_pActionManager = manager;
    auto* stage = dynamic_cast<CActionStage*>(CreateAction(kStageActionId, nullptr));
    ASSERT_NE(stage, nullptr);
    // The stage number has to be set before the seas below are made, because a new sea already
    // holds the box table of its stage.
    stage->m_stageId = 34;
    const std::string image = zelk_test::StageAreaFile({zelk_test::AreaSetSpec{
        {zelk_test::AreaRecordSpec::Box(2, -10, 10, -10, 10), zelk_test::AreaRecordSpec::Box(7, 20, 30, -10, 10)}}});
    CFileStageArea areas(nullptr, 2, 0, 0);
    ASSERT_TRUE(areas.Parse(reinterpret_cast<const uint8_t*>(image.data()), image.size()));
    stage->streaming.areaFile = &areas;
    struct Case {
        float x;
        int32_t area;
        bool drawn;
    } const cases[] = {{0.0f, 2, false}, {25.0f, 7, true}, {100.0f, -1, true}};
    for (const Case& c : cases) {
        stage::StageStreaming::World world;
        world.player[0] = c.x;
        // The player's x picks the area: 0 lies in -10 to 10 and gives area 2, 25 lies in 20 to 30
        // and gives area 7, and 100 is in neither box and gives -1.
        stage->streaming.UpdateCurrentArea(world);
        ASSERT_EQ(stage->GetCurrentAreaId(), c.area) << c.x;
        zelk_test::recording_context recording;
        BareSea sea;
        ASSERT_NE(sea.m_boxTable, nullptr);
        Ready(sea, 3.0f);
        recording.clear();
        sea.RenderScene();
        EXPECT_EQ(!DrawnShaders(recording).empty(), c.drawn) << "area " << c.area;
    }
    // The stage only borrowed this local object. The pointer is cleared before the actions go
    // down, so the stage's teardown cannot reach it.
    stage->streaming.areaFile = nullptr;
    manager->DestroyAll();
    delete manager;
    g_pActionManager = previousManager;
}

TEST_F(SeaRender, DivisorsOfTheAbsorptionAndTheConstantsStayAboveZero) {
    // Transmittances at or outside the ends of (0, 1) would give ln 0 or the log of a negative number.
    for (float t : {1.0f, 0.0f, -0.5f, 2.0f}) {
        BareSea sea;
        SeaParams p = GetDefaultSeaParams();
        p.Set(38, t), p.Set(39, t), p.Set(40, t);
        sea.Use(p);
        ASSERT_TRUE(sea.CreateAbsorptionTexture()) << t;
        // The depth is ln(1/255) divided by the log of a transmittance. Unlimited, 1 would divide
        // by zero and 2 would give -5.54 / 0.69, about -8, a negative depth.
        EXPECT_TRUE(std::isfinite(sea.m_absorptionDepth) && sea.m_absorptionDepth > 0.0f) << t;
        EXPECT_TRUE(std::isfinite(sea.m_absorptionInverse)) << t;
        // The brightness is the reciprocal of a weighted mean of the transmittances to the power
        // 1.5. A transmittance of 0 would make it infinite and one of 2 would make it 1 / 2.83 =
        // 0.35, so it is held between 1 and 64.
        EXPECT_GE(sea.m_brightness, 1.0f) << t;
        EXPECT_LE(sea.m_brightness, 64.0f) << t;
    }
    // A calm sea without floor clients: no wave 2, no lift, no pulse, and no floor extent.
    BareSea calm;
    SeaParams p = GetDefaultSeaParams();
    p.Set(25, 0.0f), p.Set(2, 0.0f), p.Set(44, 0.0f), p.Set(61, 0.0f), p.Set(3, 0.0f);
    calm.Use(p);
    const float view[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, -2, 0, 1}};
    calm.SetShaderConstants(view);
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(std::isfinite(calm.FirstRun()[10][k])) << "pulse " << k;
    // The height range is kept at 0.001 at least.
    EXPECT_NEAR(calm.FirstRun()[14][0], 1000.0f, 0.5f);
    // This register carries the height range itself, while register 14 of the first run carries
    // its reciprocal: 1 / 0.001 = 1000.
    EXPECT_NEAR(calm.SecondRun()[12][3], 0.001f, 1e-6f);
    // Shading value B reaches the shader as its reciprocal; a file's 0 gives none rather than infinity.
    for (const float b : {0.1f, 0.0f, -0.0f, -0.5f}) {
        BareSea sea;
        SeaParams q = GetDefaultSeaParams();
        q.Set(47, b);
        sea.Use(q);
        sea.SetShaderConstants(view);
        // Minus zero compares equal to zero, so it also expects 0, where a plain division would
        // give minus infinity. Negative values are passed on: -0.5 gives -2.
        EXPECT_EQ(sea.SecondRun()[14][1], b == 0.0f ? 0.0f : 1.0f / b) << b;
    }
}

// A sea-top stage part's mesh: its model, and a count of the plain part draws it was asked for.
class TopMesh : public IStagePartMesh {
public:
    // The model is only borrowed. The test that created it releases it after the last draw.
    explicit TopMesh(vqd::cgs_model* model) : model_(model) {}
    uint32_t AttributeWord() const override { return 1; }
    uint32_t PartCount() const override { return 1; }
    uint16_t PartMaterialAttribute(uint32_t) const override { return 0; }
    // Counts draws requested part by part. The sea draws a sea-top model through Model() instead,
    // so the count is expected to stay 0.
    void DrawPartItems(uint32_t) override { ++partDraws; }
    void ApplyPartMaterial(uint32_t) override {}
    void ApplyPartTexture(uint32_t) override {}
    void OnMaterialSet(uint32_t) override {}
    void GetBoundingBox(float centre[4], float halfExtents[4]) const override {
        std::memset(centre, 0, 16);
        std::memset(halfExtents, 0, 16);
    }
    void DrawOpaqueQueueTranslucent() override {}
    void DrawLuminanceQueueTranslucent() override {}
    vqd::cgs_model* Model() const override { return model_; }
    int32_t partDraws = 0;

private:
    vqd::cgs_model* model_;
};

TEST_F(SeaRender, SeaTopModelsAreDrawnInTheirOwnMaterialsAfterTheSurface) {
    zelk_test::gmd_spec spec;
    spec.vertex_buffers.resize(1);
    spec.vertex_buffers[0].count = 900;
    for (uint32_t i = 0; i < 300; ++i) spec.indices.push_back(uint16_t(i));
    zelk_test::gmd_mesh m;
    m.list_count = 300;
    m.strip_count = 301;
    m.vertex_count = 600;
    spec.mesh_list.push_back(m);
    spec.materials.resize(1);
    spec.materials[0].mesh_count = 1;
    spec.nodes.resize(1);
    spec.colours.push_back({});
    const std::vector<uint8_t> data = zelk_test::gmd_build(spec);
    vqd::cgs_model* model = vqd::cgs_model_create(data.data(), data.size(), "", 0);
    ASSERT_NE(model, nullptr);
    TopMesh mesh(model);
    for (float alpha : {1.0f, 0.0f}) {
        zelk_test::recording_context recording;
        BareSea sea;
        Ready(sea, 3.0f);
        SeaClient top;
        top.mesh = &mesh;
        // Linked by hand instead of through JoinSeaTop, so no reference is taken. The client is
        // declared after the sea and is destroyed first, so it has to be unlinked before the end
        // of the loop body.
        top.link.insert_after(sea.m_topClients);
        float topAlpha = alpha;
        EffectOverrideNode alphaNode;
        // The node points at a local variable and is entered in a list that outlives this round,
        // so it must be unlinked before the round ends.
        alphaNode.payload = &topAlpha;
        LinkSeaTopAlpha(&alphaNode);
        recording.clear();
        sea.RenderScene();
        UnlinkSeaTopAlpha(&alphaNode);
        top.link.unlink();
        const std::vector<std::string> shaders = DrawnShaders(recording);
        ASSERT_FALSE(shaders.empty());
        if (alpha > 0.0f) {
            // The model's shader number lies outside 200 to 213, so the list shows it as other.
            EXPECT_EQ(shaders.back(), "other") << "the model's own material, not the sea's surface shader";
            EXPECT_EQ(shaders[shaders.size() - 2], "fx_sea_surface");
        } else {
            EXPECT_EQ(shaders.back(), "fx_sea_surface") << "a sea-top alpha of 0 draws no model";
        }
        EXPECT_EQ(mesh.partDraws, 0);
    }
    vqd::cgs_model_release(model);
}

TEST_F(SeaRender, NothingIsDrawnBeforeTheSeaIsReadyOrWhileHidden) {
    zelk_test::recording_context recording;
    BareSea sea;
    Ready(sea, 3.0f);
    // Each condition is tried alone: first hidden with the state ready, then shown again with a
    // state before ready.
    sea.m_hidden = 1;
    recording.clear();
    sea.RenderScene();
    EXPECT_TRUE(DrawnShaders(recording).empty());
    sea.m_hidden = 0;
    sea.m_state = kSeaStateTextures;
    sea.RenderScene();
    EXPECT_TRUE(DrawnShaders(recording).empty());
    // The grid: 65 x 65 vertices joined into one strip of 8572 indices.
    ASSERT_NE(sea.m_gridIndices, nullptr);
    // 64 rows of 65 vertex pairs make 8320 indices, and the 63 joins between them add 4 each, 252
    // in all: 8572.
    EXPECT_EQ(sea.m_gridIndices->count, kSeaGridIndices);
    EXPECT_EQ(sea.m_grid->count, kSeaGridVertices);
}

// The grid's strip is an ordinary index buffer whose indices go up with the frame's upload packet, and
// its release waits for the frame that may still draw it.
TEST_F(SeaRender, TheGridStripIsUploadedThroughTheFrameAndReleasedAfterIt) {
    zelk_test::recording_context recording;
    BareSea sea;
    ASSERT_TRUE(sea.CreateGeometry());
    ASSERT_NE(sea.m_gridIndices, nullptr);
    EXPECT_EQ(sea.m_grid->index_buffer, sea.m_gridIndices);
    const vqd::cpacket_cmd_ib_update* upload = nullptr;
    for (const vqd::cpacket* p : recording.packets())
        if ((p->class_word & 0xFFFFFFFFu) == vqd::kPacketIbUpdate)
            upload = reinterpret_cast<const vqd::cpacket_cmd_ib_update*>(p);
    ASSERT_NE(upload, nullptr);
    EXPECT_EQ(upload->index_buffer, sea.m_gridIndices);
    // The packet carries an offset into the frame's memory rather than a pointer, and each index
    // takes 2 bytes.
    const auto* strip =
        reinterpret_cast<const uint16_t*>(vqd::gs_frame_span(upload->data_offset, kSeaGridIndices * 2u));
    ASSERT_NE(strip, nullptr);
    // Row 0's pairs, the four joining indices after it, row 1's first pair and the strip's last index.
    const std::pair<uint32_t, uint16_t> spots[] = {{0, 0},     {1, 65},   {128, 64},  {129, 129}, {130, 64},
                                                   {131, 64},  {132, 65}, {133, 65},  {134, 65},  {135, 130},
                                                   {kSeaGridIndices - 1, 65 * 64 + 64}};
    // In row 0, position 2i holds vertex i and position 2i + 1 vertex 65 + i, so the row ends with
    // 64 and 129. The joining 64, 64, 65, 65 form only triangles without area, and being four they
    // start the next row at an even position, which keeps its winding. The last index, 4224, is
    // the last of the 65 x 65 = 4225 vertices.
    for (const auto& [at, index] : spots) EXPECT_EQ(strip[at], index) << at;
    const uint32_t before = vqd::render_release_queue_count();
    sea.ReleaseResources();
    // Releasing the sea's resources puts just the index buffer in the queue. The entry's top 16
    // bits tell what kind of resource it is.
    ASSERT_EQ(vqd::render_release_queue_count(), before + 1);
    EXPECT_EQ(vqd::render_release_queue_entry(before) >> 48, uint64_t(vqd::kRenderReleaseIndexBuffer));
    // The frame's hand-over and release pass free it.
    vqd::render_release_queue_hand_over();
    vqd::gs_process_deferred_releases();
}

TEST_F(SeaRender, ProfileAndAbsorptionTexturesFromTheBlock) {
    BareSea sea;
    ASSERT_TRUE(sea.CreateProfileTexture());
    ASSERT_TRUE(sea.CreateAbsorptionTexture());
    // D = ln(1/255) / ln(0.6); K = 1 / (0.29891 x 0.4^1.5 + 0.58661 x 0.5^1.5 + 0.11448 x 0.6^1.5).
    EXPECT_NEAR(sea.m_absorptionDepth, std::log(1.0f / 255.0f) / std::log(0.6f), 1e-4f);
    const float k = 1.0f / (0.29891f * std::pow(0.4f, 1.5f) + 0.58661f * std::pow(0.5f, 1.5f) +
                            0.11448f * std::pow(0.6f, 1.5f));
    EXPECT_NEAR(sea.m_brightness, k, 1e-4f);
    // Texel 0: full alpha and full transmittance.
    EXPECT_EQ(zelk_test::ScopedGraphics::TexelByte(sea.m_absorptionTexture, 0, 0, 4), 255u) << "blue";
    // A texel stores the mean of the profile at its two edges, here 0 and 1/64. Half the sum times
    // 255 is the sum times 127.5, and the fraction is cut off, not rounded.
    EXPECT_EQ(zelk_test::ScopedGraphics::TexelByte(sea.m_profileTexture, 0, 0), 
              uint8_t(std::trunc((SeaProfile1(sea.m_current, 0.0f) + SeaProfile1(sea.m_current, 1.0f / 64.0f)) * 127.5f)));
}

}  // namespace effect_sea_render_test
}  // namespace

namespace {
namespace effect_sea_load_test {

using effect_sea_test::BareSea;

// A loader that has delivered the given bytes.
class LoadedFile : public CFileBase {
public:
    // Marks the load as finished without reading a file. The loader points into the caller's
    // vector, which must therefore outlive it and not be resized meanwhile.
    explicit LoadedFile(std::vector<uint8_t>& bytes)
        : CFileBase("sea", 9, kFileLoadCallerBuffer, 0, 0, false, nullptr, 0, true) {
        loaded = true;
        result = 1;
        externalBuffer = true;
        buffer = bytes.data();
        size = uint32_t(bytes.size());
    }
};

TEST(SeaLoad, TheFileBlockIsTakenOnceLoadedAndAShortFileKeepsTheDefaults) {
    CActionManager actions;
    CActionManager* previous = g_pActionManager;
    g_pActionManager = &actions;
    zelk_test::SeaParamSpec spec;
    // Word 56 came in after version 9, so the 7 written to it below must be replaced by the
    // default of 1, while word 1 keeps its 0.5.
    spec.version = 9;  // gets word 56 and 49
    for (int i = 1; i < 62; ++i) spec.words[size_t(i)] = GetDefaultSeaParams().W(i);
    spec.words[1] = 0.5f;
    spec.words[56] = 7.0f;
    struct Case {
        uint32_t size;
        float wantScale, wantSurface;
    };
    // 248 bytes are a whole block, and the extra 52 of the 300 are ignored. 247 and 0 bytes are
    // refused, and word 1 then stays at the default of 0.8.
    const Case cases[] = {{248, 0.5f, 1.0f}, {300, 0.5f, 1.0f}, {247, 0.8f, 1.0f}, {0, 0.8f, 1.0f}};
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = zelk_test::SeaParamFile(spec);
        // Cuts the file short or pads it with 0xEE, so bytes taken from beyond the block would
        // show up as odd values.
        bytes.resize(c.size, 0xEE);
        BareSea sea;
        sea.m_loader = new LoadedFile(bytes);
        // One update has to do it all: take or refuse the block, upgrade it, let go of the loader
        // and move on to the texture state, where it waits.
        sea.Update();
        EXPECT_EQ(sea.m_loader, nullptr) << c.size;
        // Holds for the refused sizes as well, because the default block that stays in force
        // already has version 11.
        EXPECT_EQ(sea.m_current.version, 11) << c.size;
        EXPECT_FLOAT_EQ(sea.m_current.W(1), c.wantScale) << c.size;
        EXPECT_FLOAT_EQ(sea.m_current.W(56), c.wantSurface) << c.size << ": upgraded from version 9";
        EXPECT_EQ(sea.m_state, kSeaStateTextures) << "no graphics: the textures wait";
    }
    g_pActionManager = previous;
}

}  // namespace effect_sea_load_test
}  // namespace
