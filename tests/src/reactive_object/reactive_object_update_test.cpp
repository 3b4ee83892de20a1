/*
 * Checks what a spawned object does as frames pass: settling into rest, fading out and asking for
 * deletion, and the special lifetimes of fragments. A test describes its kinds in a RopSpec, hands
 * it to Start, spawns by kind name, then calls PostUpdate or Update itself, so frame counts are
 * exact. Resting is driven through PostUpdate and lifetime through Update, which lets the two
 * counters be tested apart.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "src/reactive_object/fragment_object.h"
#include "src/vosk_physics/actor_shape.h"
#include "tests/src/reactive_object/robj_layer_fixture.h"

namespace {
namespace robj_update_test {

using zelk_test::rop_row;
using zelk_test::RopSpec;

class ReactiveUpdate : public robj_test::World {
protected:
    reactive_object* Spawn(const char* name, int32_t fragment = 0) {
        const std::vector<uint8_t> key = KindKey(name);
        const float rotation[4] = {0, 0, 0, 1};
        uint32_t id = arms->DrawFreshId();
        return arms->SpawnObject(key.data(), &id, EntityVec4{}, rotation, 1, 0, 0, fragment);
    }
    // Gives an object a render record and a still body, as a lying object has; returns the body.
    ops::ActorShape* Lie(reactive_object* o) {
        o->CreateRenderFromModel(nullptr);
        // The object keeps a pointer to this slot, so the slot lives in the fixture and not on the
        // stack. There are eight; a ninth call in one test would reuse the first object's slot.
        ops::ActorShape*& slot = bodyTable[bodiesGiven++ % 8][0];
        slot = ops::CreateActorShapeSphere(0, ct::sphere{ct::vec4{0, 0, 0, 0.2f}}, ct::vec4{0.15f, 0.8f, 0.33f, 0});
        o->body_block.bodies = &slot;
        o->body_block.count = 1;
        return slot;
    }
    ops::ActorShape* bodyTable[8][1] = {};
    uint32_t bodiesGiven = 0;
};

TEST_F(ReactiveUpdate, RestComesOnTheSixtiethCalmPostUpdate) {
    RopSpec spec;
    spec.rows = {rop_row("CHAIR")};
    Start(spec);
    struct Case {
        float speed;
        float turnDegrees;
        bool rests;
    };
    // Speed and turn are tested apart: 0.005 with half a degree a frame still counts as calm,
    // while 0.0051 without turning, or 1.5 degrees a frame without speed, does not.
    const Case cases[] = {{0.005f, 0.5f, true}, {0.0051f, 0.0f, false}, {0.0f, 1.5f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        reactive_object* o = Spawn("chair");
        ASSERT_NE(o, nullptr);
        ops::ActorShape* body = Lie(o);
        o->velocity[1] = -c.speed;
        // The body turns by the case's angle every frame.
        auto turn = [&](int frame) {
            // A quaternion holds half the angle, hence 360 and not 180. The angle is absolute, so
            // at 0.5 degrees frame 60 stands at 30 degrees and successive frames differ by the
            // same step.
            const float half = float(frame) * c.turnDegrees * 3.14159265f / 360.0f;
            body->SetOrientation(ct::vec4{0, std::sin(half), 0, std::cos(half)});
        };
        for (int frame = 1; frame <= 59; ++frame) {
            turn(frame);
            o->PostUpdate();
        }
        EXPECT_EQ(o->state & kObjAtRest, 0u);
        turn(60);
        o->PostUpdate();
        EXPECT_EQ((o->state & kObjAtRest) != 0, c.rests);
        EXPECT_EQ(o->calm_frames, c.rests ? 60 : 0);
    }
    reactive_object* o = Spawn("chair");
    Lie(o);
    for (int frame = 0; frame < 60; ++frame) o->PostUpdate();
    ASSERT_NE(o->state & kObjAtRest, 0u);
    o->velocity[0] = 0.0051f;
    o->PostUpdate();
    EXPECT_EQ(o->state & kObjAtRest, 0u) << "a push ends the rest";
    EXPECT_EQ(o->calm_frames, 0);
}

TEST_F(ReactiveUpdate, LifetimeFadesOverItsLastThirtyFramesAndEndsInDeletion) {
    RopSpec spec;
    ArmsParameter row = rop_row("CAN");
    row.life_frames = 40;
    spec.rows = {row};
    Start(spec);
    reactive_object* o = Spawn("can");
    ASSERT_NE(o, nullptr);
    EXPECT_FLOAT_EQ(o->lifetime, 40.0f);
    o->CreateRenderFromModel(nullptr);
    // Ten updates leave 30 of the 40 frames, still fully opaque; the eleventh leaves 29, so alpha
    // is 29/30. After 28 more one frame is left, and the next update reaches zero.
    for (int frame = 0; frame < 10; ++frame) o->Update();
    EXPECT_FLOAT_EQ(o->Alpha(), 1.0f);
    o->Update();
    EXPECT_NEAR(o->Alpha(), 29.0f / 30.0f, 1e-5f);
    for (int frame = 0; frame < 28; ++frame) o->Update();
    EXPECT_EQ(o->state & kObjDisposeRequested, 0u);
    o->Update();
    EXPECT_NE(o->state & kObjDisposeRequested, 0u);
    EXPECT_FLOAT_EQ(o->Alpha(), 0.0f);
}

TEST_F(ReactiveUpdate, FragmentLifetimesAreBoundedAndFragmentsAreNeverTaken) {
    RopSpec spec;
    ArmsParameter none = rop_row("WESHARD0");
    ArmsParameter long_ = rop_row("WESHARD300");
    long_.life_frames = 300;
    ArmsParameter shortLong = rop_row("WEGLASS");
    shortLong.life_frames = 300;
    ArmsParameter shortNone = rop_row("WEGLASS0");
    for (ArmsParameter* r : {&none, &long_, &shortLong, &shortNone}) r->weapon_class = 1;
    spec.rows = {none, long_, shortLong, shortNone};
    Start(spec);
    MakeUpperNameKey16("weglass", g_ShortFragmentKindKey);
    struct Case {
        const char* kind;
        float lifetime;
    };
    // A row without a lifetime gives a fragment 120 frames and a row value of 300 is kept, but the
    // kind named by the short key gets 45 in spite of its 300.
    const Case cases[] = {{"weshard0", 120}, {"weshard300", 300}, {"weglass", 45}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        reactive_object* f = Spawn(c.kind, 1);
        ASSERT_NE(dynamic_cast<fragment_object*>(f), nullptr);
        EXPECT_FLOAT_EQ(f->lifetime, c.lifetime);
        EXPECT_EQ(f->state & (kObjFragment | kObjDormant), kObjFragment);
        // Half a unit is close enough to take an ordinary weapon, so the refusal comes from the
        // object being a fragment.
        const float near[4] = {0.5f, 0, 0, 1};
        EXPECT_EQ(f->GetPickupReach(nullptr, near, 1, 1), 0);
        EXPECT_EQ(f->IsFreeToTake(), 0);
        EXPECT_EQ(f->CanBePickedUp(), 0);
    }
    MakeUpperNameKey16("weglass0", g_ShortFragmentKindKey);
    reactive_object* still = Spawn("weglass0", 1);
    ASSERT_NE(still, nullptr);
    EXPECT_FLOAT_EQ(still->lifetime, 0.0f);
    still->Update();
    EXPECT_EQ(still->state & kObjDisposeRequested, 0u) << "a lifetime of 0 never counts down";
    std::memset(g_ShortFragmentKindKey, 0, 16);
}

}  // namespace robj_update_test
}  // namespace
