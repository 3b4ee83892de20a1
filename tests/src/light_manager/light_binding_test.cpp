/*
 * Checks how the light manager picks up to two lights for a position, sends them to slots 2 and 3,
 * and keeps directional, fog and scattering state for each thread slot. A typical test registers
 * lights, lets PostUpdate build the lists that the position searches read, binds, and then reads
 * lastBinding, the send counters in Log() and the render context. The calling thread's
 * worker_number selects the row of the per-slot arrays, with 0 as the main slot, so some tests
 * change it to act as a worker. The last test does the same from six real threads at once.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/gs/gs_model_draw.h"
#include "src/camera/camera_free.h"
#include "src/camera/camera_manager.h"
#include "tests/src/light_manager/light_manager_fixture.h"

namespace {
namespace light_binding_cases {

using light_manager_test::LightManagerTest;
using light_manager_test::PointLight;

// Bank lights in front of an identity view, made visible by this frame's lists.
class LightBindingTest : public LightManagerTest {
protected:
    // A failed ASSERT_EQ leaves only this helper, so the calling test runs on with the light
    // missing.
    void Add(const SLightPointDesc& d) { ASSERT_EQ(lights->AddBankLight(d), int32_t(d.id)); }
    // Has to run after the last Add and before a search by position, because those searches read
    // the built lists and not the bank itself.
    void BuildLists() { lights->PostUpdate(); }
    // Copying the bytes into an SLightParam reads the float fields without casting the cell to
    // another type.
    float CellIntensity(uint32_t slot) const {
        SLightParam p;
        std::memcpy(&p, &Cell(slot), sizeof p);
        return p.intensity;
    }
    float CellX(uint32_t slot) const {
        SLightParam p;
        std::memcpy(&p, &Cell(slot), sizeof p);
        return p.position[0];
    }
};

// The second call has the same position and so picks the same pair. The send counters staying at 1
// show that an unchanged pair is compared and skipped.
TEST_F(LightBindingTest, TheSameLightsAreNotSentTwice) {
    Add(PointLight(1, 0, 0, -5, 10));
    Add(PointLight(2, 1, 0, -5, 10));
    BuildLists();
    const float p[4] = {0, 0, -5, 0};
    lights->BindCharaLightsAt(p);
    EXPECT_EQ(Log().point_sets[2], 1u);
    EXPECT_EQ(Log().point_sets[3], 1u);
    lights->BindCharaLightsAt(p);
    EXPECT_EQ(Log().point_sets[2], 1u);
    EXPECT_EQ(Log().point_sets[3], 1u);
    // The binding is recorded whether or not anything was sent.
    EXPECT_EQ(lights->lastBinding[0].count, 2);
    EXPECT_EQ(lights->lastBinding[0].idA, 1);
    EXPECT_EQ(lights->lastBinding[0].idB, 2);
    EXPECT_EQ(lights->lastBinding[0].valid, 1);
    EXPECT_NE(context->draw_params[0] & (1u << 13), 0u);
}

TEST_F(LightBindingTest, ThePointIntensityScaleIsWhatTheCellHolds) {
    Add(PointLight(1, 0, 0, -5, 10));
    BuildLists();
    // Set after the lists are built, so the scale must be applied while binding. A scale stored
    // into the lists earlier would not show up in the cell.
    lights->pointIntensityScale = 2.0f;
    const float p[4] = {0, 0, -5, 0};
    lights->BindStageLightsAt(p);
    EXPECT_EQ(CellIntensity(2), 2.0f);
    EXPECT_EQ(Log().last[2].intensity, 2.0f);
    EXPECT_TRUE(SlotOff(3));  // one light: B switched off
    EXPECT_EQ(lights->lastBinding[0].kind, 1);
    EXPECT_EQ(lights->lastBinding[0].count, 1);
    // Unbinding has to undo every trace of the binding: the slot, the valid mark, and the bits in
    // both draw_params words that tell drawing code lights are bound.
    lights->UnbindStageLights();
    EXPECT_TRUE(SlotOff(2));
    EXPECT_EQ(lights->lastBinding[0].valid, 0);
    EXPECT_EQ(context->draw_params[0] & (3u << 13), 0u);
    EXPECT_EQ(context->draw_params[1] & 1u, 0u);
}

// Seen from x 0, light 1 is 1.0 away and light 2 is 0.5 or 3.0 away. A smaller priority value wins
// before distance is looked at, and the light pushed out of place 0 moves to place 1 instead of
// being dropped.
TEST_F(LightBindingTest, ALaterLightTakesPlaceZeroWhenNearerOrMoreImportant) {
    struct Case {
        float secondX;
        int32_t firstPriority, secondPriority;
        int32_t wantA, wantB;
    };
    const Case cases[] = {
        {0.5f, 0, 0, 2, 1},  // nearer
        {3.0f, 5, 1, 2, 1},  // farther but place 0 holds a larger priority value
        {3.0f, 1, 1, 1, 2},  // farther, same priority: place 1
    };
    for (const Case& c : cases) {
        // Each case reuses ids 1 and 2, so the bank is emptied first.
        lights->ClearPointLights();
        Add(PointLight(1, 1.0f, 0, -5, 10, 3, c.firstPriority));
        Add(PointLight(2, c.secondX, 0, -5, 10, 3, c.secondPriority));
        BuildLists();
        const float p[4] = {0, 0, -5, 0};
        lights->BindCharaLightsAt(p);
        EXPECT_EQ(lights->lastBinding[0].idA, c.wantA) << c.secondX << " " << c.secondPriority;
        EXPECT_EQ(lights->lastBinding[0].idB, c.wantB) << c.secondX << " " << c.secondPriority;
    }
}

// Light 2 wins on priority 1 although it is 4.0 away. Lights 1 and 3 tie on priority 3, so
// distance decides place 1: 0.5 beats 6.0, and light 3 is left out although it also reaches the
// point.
TEST_F(LightBindingTest, FindLightsAtPrefersPriorityThenDistance) {
    Add(PointLight(1, 0.5f, 0, -5, 10, 3, 3));
    Add(PointLight(2, 4.0f, 0, -5, 10, 3, 1));
    Add(PointLight(3, 6.0f, 0, -5, 10, 3, 3));
    BuildLists();
    const float p[4] = {0, 0, -5, 0};
    // The search fills both places: a place without a light gets 0xFFFF, so the caller need not
    // clear the array.
    uint16_t ids[2];
    EXPECT_EQ(lights->FindLightsAt(0, p, ids), 2);
    EXPECT_EQ(ids[0], 2);  // priority 1 beats a nearer light of priority 3
    EXPECT_EQ(ids[1], 1);
    // A position behind every light's back key finds nothing.
    const float behind[4] = {0, 0, -100, 0};
    EXPECT_EQ(lights->FindLightsAt(1, behind, ids), 0);
    EXPECT_EQ(ids[0], 0xFFFF);
    EXPECT_EQ(ids[1], 0xFFFF);
    // An empty list finds nothing either.
    lights->ClearPointLights();
    // No BuildLists comes between the clear and this search, so ClearPointLights itself must empty
    // the built lists. Otherwise the search would still find lights that are gone.
    EXPECT_EQ(lights->FindLightsAt(0, p, ids), 0);
}

// Both lights sit at z -5, and the spot's priority 0 beats the point light's 5, so the spot is the
// first choice for place 0. At z -8 it is 3 units in front of the spot and passes. At z -3 it is 2
// units behind, so the spot drops out altogether and the point light moves up to place 0.
TEST_F(LightBindingTest, ASpotLightFailingItsConeForPlaceZeroIsNotOfferedPlaceOne) {
    SLightPointDesc spot = PointLight(1, 0, 0, -5, 10, 3, 0);
    spot.flags = kPointLightSpot;
    spot.spotYaw = 0x8000;   // pointing along -z
    spot.spotAngle = 0x1000;
    Add(spot);
    Add(PointLight(2, 0, 0, -5, 10, 3, 5));
    BuildLists();
    uint16_t ids[2];
    const float inCone[4] = {0, 0, -8, 0};
    EXPECT_EQ(lights->FindLightsAt(0, inCone, ids), 2);
    EXPECT_EQ(ids[0], 1);
    const float outside[4] = {0, 0, -3, 0};  // behind the spot
    EXPECT_EQ(lights->FindLightsAt(0, outside, ids), 1);
    EXPECT_EQ(ids[0], 2);
    EXPECT_EQ(ids[1], 0xFFFF);
}

// Light 7 is at the position itself and light 8 is 2 units away, yet 8 stays in place 0: these
// binders keep the caller's order and do not rank by distance.
TEST_F(LightBindingTest, ModelBindersTakeTheGivenIdsAndSkipUnknownOnes) {
    Add(PointLight(7, 0, 0, -5, 10));
    Add(PointLight(8, 2, 0, -5, 10));
    BuildLists();
    const float p[4] = {0, 0, -5, 0};
    const uint16_t ids[2] = {8, 7};
    lights->BindStageLightsForModel(p, ids, 2);
    EXPECT_EQ(lights->lastBinding[0].idA, 8);
    EXPECT_EQ(lights->lastBinding[0].idB, 7);
    // 0xFFFF is the empty-place value that the searches write, and 2239 is the last index of the
    // table, which holds no light here. Neither counts, and with nothing left to bind both slots
    // are switched off.
    const uint16_t bad[2] = {0xFFFF, 2239};
    lights->BindCharaLightsForModel(p, bad, 2);
    EXPECT_EQ(lights->lastBinding[0].count, 0);
    EXPECT_TRUE(SlotOff(2));
    EXPECT_TRUE(SlotOff(3));
    const uint16_t pastTable[2] = {2240, 2241};  // the first ids past the bank table
    lights->BindStageLightsForModel(p, pastTable, 2);
    EXPECT_EQ(lights->lastBinding[0].count, 0);
    // The array has two elements, so the count must be cut to 2 before the ids are read. Trusting
    // the 9 would read past its end.
    lights->BindCharaLightsForModel(p, ids, 9);  // more than two ids: the first two
    EXPECT_EQ(lights->lastBinding[0].count, 2);
}

// The axis runs from x -10 to 10 at z -5. For the point (2.5, 1, -5) the nearest axis point is
// (2.5, 0, -5), 1 unit away and inside the radius of 4, so an ordinary point light is sent from
// there.
TEST_F(LightBindingTest, ACapsuleWithoutConesLightsAtTheNearestPointOfItsAxis) {
    // Zero filling leaves both cone angles at 0, which is what makes this a capsule without cones.
    SLightCapsuleDesc capsule = {};
    const float a[4] = {-10, 0, -5, 0}, b[4] = {10, 0, -5, 0};
    std::memcpy(capsule.endA, a, sizeof a);
    std::memcpy(capsule.endB, b, sizeof b);
    capsule.intensity = 3.0f;
    capsule.radius = 4.0f;
    capsule.colour[0] = 9;
    capsule.enabled = 1;
    ASSERT_EQ(lights->AddCapsuleLight(capsule), 0);
    BuildLists();
    const float p[4] = {2.5f, 1.0f, -5, 0};
    lights->BindCharaLightsAt(p);
    EXPECT_EQ(lights->lastBinding[0].count, 1);
    EXPECT_EQ(CellX(2), 2.5f);
    EXPECT_EQ(CellIntensity(2), 3.0f);
    EXPECT_EQ(Log().last[2].kind, kLightKindPoint);
    // Past an end the end itself lights; event lighting switches capsules off.
    const float past[4] = {12.0f, 0, -5, 0};
    // x 12 lies 2 units past the end at x 10, still inside the radius, so the nearest point is
    // held at the end and not carried on along the line.
    lights->BindCharaLightsAt(past);
    EXPECT_EQ(CellX(2), 10.0f);
    // Takes effect at the next bind without rebuilding the lists.
    lights->eventLighting = 1;
    lights->BindCharaLightsAt(p);
    EXPECT_EQ(lights->lastBinding[0].count, 0);
    // Stage binding never takes capsules.
    lights->eventLighting = 0;
    lights->BindStageLightsAt(p);
    EXPECT_EQ(lights->lastBinding[0].count, 0);
}

// An entry ties a light id to a 16-byte key, and the light joins in only while that same key is
// set on the manager. The light has radius 1 and is 50 units away, so distance alone can never
// select it.
TEST_F(LightBindingTest, KeyedLightsAndTheOverrideLightTakePartOnlyWhenSwitchedOn) {
    Add(PointLight(5, 50, 0, -5, 1));  // far away: reached only through its key
    BuildLists();
    const uint8_t key[16] = {1, 2, 3};
    lights->AddLightKeyEntry(5, key);
    const float p[4] = {0, 0, -5, 0};
    lights->BindCharaLightsAt(p);
    EXPECT_EQ(lights->lastBinding[0].count, 0);
    lights->SetLightKey(key);
    lights->BindCharaLightsAt(p);
    EXPECT_EQ(lights->lastBinding[0].idA, 5);
    // The key itself is still set here; only the entry tying light 5 to it is gone.
    lights->RemoveLightKeyEntry(5);
    lights->BindStageLightsAt(p);
    EXPECT_EQ(lights->lastBinding[0].count, 0);
    lights->ClearLightKey();
    const float from[4] = {0, 0, 0, 0}, to[4] = {0, 0, -2, 0};
    // The two points give a direction: (0, 0, -2) minus the origin has length 2 and normalises to
    // (0, 0, -1). For a directional light, the position field of what is sent carries that
    // direction.
    lights->SetCharaOverrideLight(from, to, 0.9f);
    lights->BindCharaLightsAt(p);
    EXPECT_EQ(lights->lastBinding[0].count, 1);
    EXPECT_EQ(Log().last[2].kind, kLightKindDirectional);
    // The light's direction is normalised by the processor's reciprocal square root and one refinement step,
    // whose last bit differs between processor makers.
    EXPECT_NEAR(Log().last[2].position[2], -1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(Log().last[2].intensity, 0.9f);
    lights->DisableCharaOverrideLight();
    lights->BindCharaLightsAt(p);
    EXPECT_EQ(lights->lastBinding[0].count, 0);
}

// Binding sends slots 0, 1 and 4 once, and a second bind of the same set sends nothing. Switching
// the light set to 0 must also spoil the record of what is bound, or the next bind would take the
// dark slots for up to date.
TEST_F(LightBindingTest, SetLightSetZeroMakesTheDirectionalLightsGoOutAgain) {
    lights->BindCharaDirLight();
    EXPECT_EQ(Log().dir_sets[0], 1u);
    EXPECT_EQ(Log().dir_sets[1], 1u);
    EXPECT_EQ(Log().hemisphere_sets[4], 1u);
    lights->BindCharaDirLight();
    EXPECT_EQ(Log().dir_sets[0], 1u);
    lights->SetLightSet(0);
    EXPECT_TRUE(SlotOff(0));
    EXPECT_EQ(lights->lightSet[0], 0);
    // With 3 recorded here, the next bind finds its set different from the bound one and sends
    // both lights again.
    EXPECT_EQ(lights->boundDirSet[0], 3);
    lights->BindCharaDirLight();
    EXPECT_EQ(Log().dir_sets[0], 2u);
    EXPECT_EQ(Log().dir_sets[1], 2u);
    EXPECT_EQ(Log().hemisphere_sets[4], 1u);  // slot 4 is never switched off
    // A disabled light switches its slot off.
    lights->SetDirLightEnabled(1, 1, 0);
    lights->BindStageDirLight();
    EXPECT_TRUE(SlotOff(1));
    EXPECT_EQ(Log().clears[1], 2u);
}

// Lighting counts as enabled when the calling slot's light set is not zero. The test runs on one
// thread and changes worker_number to see the answer for other slots.
TEST_F(LightBindingTest, DrawingCodeSeesLightingFollowTheCallingSlotsLightSet) {
    // The main slot starts lit (light set 1); a worker slot starts unlit until its light set is given.
    EXPECT_TRUE(vqd::gs_lighting_enabled());
    lights->SetLightSet(0);
    EXPECT_FALSE(vqd::gs_lighting_enabled());
    lights->SetLightSet(2);
    EXPECT_TRUE(vqd::gs_lighting_enabled());
    vqd::current_thread_block().worker_number = 5;
    EXPECT_FALSE(vqd::gs_lighting_enabled());
    // The record is all zeros, yet slot 5 becomes lit: restoring sets the slot's light set to -1,
    // which is not zero.
    CActLightManager::SavedLightState record{};
    lights->RestoreLightState(&record);  // a worker taking over the main slot's lights is lit
    EXPECT_TRUE(vqd::gs_lighting_enabled());
    vqd::current_thread_block().worker_number = 12;  // no slot of its own: never lit
    EXPECT_FALSE(vqd::gs_lighting_enabled());
    vqd::current_thread_block().worker_number = 0;
}

// The camera looks from (1, 5, 0) to (1, 5, -3), a direction of (0, 0, -3) that normalises to (0,
// 0, -1). The call writes it into light 0 of set 2, binds that set, and hands the set's ambient
// colour to the render context.
TEST_F(LightBindingTest, AlignLightToCameraTurnsSetTwosKeyLight) {
    lights->AlignLightToCamera();  // no camera: the direction stays, the set is bound
    EXPECT_EQ(Log().dir_sets[0], 1u);
    auto* cameras = new CActionCameraManager(kCameraManagerActionId, 10, 2, kActionNoParent);
    auto* camera = new CCameraFree();
    camera->m_eye[0] = 1;
    camera->m_eye[1] = 5;
    camera->m_eye[2] = 0;
    camera->m_target[0] = 1;
    camera->m_target[1] = 5;
    camera->m_target[2] = -3;
    cameras->SetCurrentCamera(int32_t(cameras->AddCamera(camera)));
    lights->SetAmbientColor(2, 0x00030201u);
    lights->AlignLightToCamera();
    float d[4];
    lights->GetDirLightDir(2, 0, d, nullptr);
    EXPECT_NEAR(d[2], -1.0f, 1e-5f);
    EXPECT_EQ(Log().dir_sets[0], 2u);
    // Compared exactly, because the value sent must be the stored direction itself and not a
    // second calculation of it.
    EXPECT_EQ(Log().last[0].position[2], d[2]);
    EXPECT_EQ(vqd::gs_current_render_context()->colour.color_rgb_key, 0x00030201u);
    lights->SetLightSet(0);
    lights->AlignLightToCamera();  // light set 0: nothing
    EXPECT_EQ(Log().dir_sets[0], 2u);
}

TEST_F(LightBindingTest, PopAtTheBottomDoesNothingAndPushPopRestoresTheScatterFlag) {
    // At depth 0 there is no entry to go back to, so the pop must neither lower the depth below 0
    // nor send a fog mode.
    lights->PopLightState();
    EXPECT_EQ(lights->lightStateDepth[0], 0);
    EXPECT_EQ(Log().fog_mode_sets, 0u);
    lights->scatterAnimEnabled = 1;
    // Pushing copies the top entry and remembers the scatter animation flag, so changes made from
    // here to the pop are temporary.
    lights->PushLightState();
    EXPECT_EQ(lights->lightStateDepth[0], 1);
    lights->SetScatterAnimEnabled(0);
    // Returns the mode it replaces, here the 0 copied by the push, so a caller can put it back
    // later.
    EXPECT_EQ(lights->SetLightStateMode(2), 0);
    lights->SetFogStart(10.0f);
    EXPECT_EQ(Log().last_fog.near_distance, 10.0f);
    EXPECT_EQ(lights->lightStates[0][0].intensity, 25.0f);  // the entry below is untouched
    lights->PopLightState();
    EXPECT_EQ(lights->scatterAnimEnabled, 1);
    EXPECT_EQ(context->light.fog_mode, 0);  // the restored entry's mode
    // Fog setters act only in mode 2.
    const uint32_t fogSets = Log().fog_sets;
    lights->SetFogEnd(5.0f);
    EXPECT_EQ(Log().fog_sets, fogSets);
}

// The depth is the index of the top entry, so eight entries end at depth 7. Of twelve pushes the
// last five change nothing, and twelve pops stop at 0 with the base entry unharmed.
TEST_F(LightBindingTest, TheStackNeverGrowsPastEightEntries) {
    for (int i = 0; i < 12; ++i) lights->PushLightState();
    EXPECT_EQ(lights->lightStateDepth[0], 7);
    lights->SetScatterIntensity(3.0f);
    EXPECT_EQ(lights->lightStates[0][7].intensity, 3.0f);
    for (int i = 0; i < 12; ++i) lights->PopLightState();
    EXPECT_EQ(lights->lightStateDepth[0], 0);
    EXPECT_EQ(lights->lightStates[0][0].intensity, 25.0f);
    // A restored record with a depth past the stack is held at its top.
    CActLightManager::SavedLightState record = {};
    // A depth of 40 used directly as an index would reach far outside the eight entries, so it
    // must be cut to 7 on restoring.
    record.depth = 40;
    record.entries[7].mode = 2;
    lights->RestoreLightState(&record);
    EXPECT_EQ(lights->lightStateDepth[0], 7);
    // This also sets the slot's own top entry to mode 0. The 2 seen in the context afterwards
    // therefore comes from the record and not from the slot.
    EXPECT_EQ(lights->SetLightStateMode(0), 2);  // the top is the record's eighth entry
    lights->ApplySavedLightStateMode(&record);
    EXPECT_EQ(context->light.fog_mode, 2);
}

// The intensity moves 300 in 300 frames, 1 per frame: 25 + 150 = 175 at frame 150, and 325 - 150 =
// 175 on the way back at frame 450.
TEST_F(LightBindingTest, TheScatterAnimationSwingsToItsTargetAndBack) {
    lights->scatterTarget.intensity = 325.0f;  // 300 above the base 25
    lights->scatterAnim = {0, 1, 300, 300, 300};
    std::vector<float> sent;
    // The first step sends the base value before moving, so 601 steps are needed to see frame 600.
    for (int frame = 0; frame < 601; ++frame) {
        lights->StepScatterAnimation();
        sent.push_back(Log().last_scattering.intensity);
    }
    EXPECT_FLOAT_EQ(sent[0], 25.0f);
    EXPECT_FLOAT_EQ(sent[150], 175.0f);
    EXPECT_FLOAT_EQ(sent[300], 325.0f);  // the full swing
    EXPECT_FLOAT_EQ(sent[450], 175.0f);
    EXPECT_FLOAT_EQ(sent[600], 25.0f);   // back after 600 frames
    // The animated value is only sent and never written into the stack entry. If it were, each
    // step would start from an already shifted base.
    EXPECT_EQ(lights->lightStates[0][0].intensity, 25.0f);
    // With a second limit the swing turns at a random point between the two limits.
    lights->scatterAnim = {0, 1, 300, 100, 300};
    for (int frame = 0; frame < 600; ++frame) lights->StepScatterAnimation();
    EXPECT_GE(lights->scatterAnim.limit, 100u);
    EXPECT_LT(lights->scatterAnim.limit, 300u);
}

// Work handed to a worker must draw with the main slot's state: saving fills a record from the
// calling slot, and restoring writes it into the slot of whichever thread calls it.
TEST_F(LightBindingTest, WorkerBracketsCopyTheMainSlotsStack) {
    lights->PushLightState();
    lights->SetLightStateMode(1);
    // Left uninitialised on purpose of the call below, which has to fill it.
    CActLightManager::SavedLightState record;
    lights->SaveLightState(&record);
    EXPECT_EQ(record.depth, 1u);
    EXPECT_EQ(lights->lightSet[0], -1);
    vqd::current_thread_block().worker_number = 3;
    lights->RestoreLightState(&record);
    EXPECT_EQ(lights->lightStateDepth[3], 1);
    EXPECT_EQ(lights->lightStates[3][1].mode, 1);
    EXPECT_EQ(lights->lightSet[3], -1);
    // A thread outside the twelve slots is refused, not written past the tables.
    vqd::current_thread_block().worker_number = 12;
    lights->PushLightState();
    lights->SetLightSet(1);
    lights->BindCharaLightsAt(std::array<float, 4>{}.data());
    EXPECT_EQ(lights->SetLightStateMode(2), 0);
}

// There is no BuildLists here, because these queries read the bank directly. Light 4 is the
// nearest at 0.5 but is an event light and is passed over, and light 3 carries only the chara
// mask, so the plain query returns 2 and then 1.
TEST_F(LightBindingTest, NearestLightQueriesWalkEveryBankLight) {
    Add(PointLight(1, 3, 0, 0, 5, kPointLightStage));
    Add(PointLight(2, 1, 0, 0, 5, kPointLightStage));
    Add(PointLight(3, 2, 0, 0, 5, kPointLightChara));
    SLightPointDesc event = PointLight(4, 0.5f, 0, 0, 5, kPointLightStage);
    event.eventLight = 1;
    Add(event);
    uint16_t ids[2];
    const float p[4] = {0, 0, 0, 0};
    EXPECT_EQ(lights->FindNearestLights(p, ids), 2);
    EXPECT_EQ(ids[0], 2);
    EXPECT_EQ(ids[1], 1);
    const float box[8] = {0, 0, 0, 0, 0.5f, 0.5f, 0.5f, 0};
    EXPECT_EQ(lights->FindNearestLightsMasked(box, ids, kPointLightChara), 1);
    EXPECT_EQ(ids[0], 3);
    EXPECT_EQ(ids[1], 0xFFFF);
    const float oriented[12] = {0, 0, 0, 0, 0.5f, 0.5f, 0.5f, 0, 0, 0, 0, 1};
    // With both masks allowed, light 2 at distance 1 and light 3 at distance 2 fill the places,
    // and light 1 at distance 3 is crowded out.
    EXPECT_EQ(lights->FindNearestLightsInBox(oriented, ids, kPointLightChara | kPointLightStage), 2);
    EXPECT_EQ(ids[0], 2);
    EXPECT_EQ(ids[1], 3);
}

// Drawing threads bind at once, each in its own slot and render context, from the lists the main thread
// built; each must see its own lights and never another slot's.
TEST_F(LightBindingTest, DrawingThreadsBindTheirOwnSlotsAtOnce) {
    // Lights stand 10 apart with a radius of 3, so each position reaches exactly one. Slot 4 looks
    // at x 30, where light 3 stands, with its neighbours 10 away at x 20 and 40.
    for (uint32_t i = 0; i < 6; ++i) Add(PointLight(i, float(i) * 10.0f, 0, -5, 3));
    BuildLists();
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (uint32_t slot = 1; slot <= 6; ++slot) {
        // slot is captured by value because the loop changes it while the threads run; wrong is
        // shared by reference and therefore atomic.
        threads.emplace_back([this, slot, &wrong] {
            vqd::current_thread_block().worker_number = slot;
            auto own = std::make_unique<vqd::render_context>();
            light_manager_test::SetIdentityView(own.get());
            vqd::gs_set_current_render_context(own.get());
            const uint32_t light = slot - 1;
            const float p[4] = {float(light) * 10.0f, 0, -5, 0};
            for (int round = 0; round < 2000; ++round) {
                uint16_t ids[2];
                const int32_t n = lights->FindLightsAt(round & 1, p, ids);
                // Push, change and pop run in every round, so a stack shared between slots would
                // be disturbed by the other threads.
                lights->PushLightState();
                lights->SetScatterG(float(slot));
                if (n == 1) lights->BindStageLightsForModel(p, ids, n);
                else lights->BindCharaLightsAt(p);
                lights->BindCharaDirLight();
                lights->PopLightState();
                if (n != 1 || ids[0] != light || lights->lastBinding[slot].idA != int32_t(light) ||
                    lights->lastBinding[slot].count != 1)
                    ++wrong;
            }
            // Takes the context away from the thread before own is destroyed at the end of the
            // lambda, so no pointer to freed memory stays behind.
            vqd::gs_set_current_render_context(nullptr);
        });
    }
    // The threads use this test's lights and counter, so all must have ended before the result is
    // read.
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace light_binding_cases
}  // namespace
