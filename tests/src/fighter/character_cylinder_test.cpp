// The fighter-side character cylinder: the body it makes in the physics world, and what it holds once
// that world has shut down.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "src/fighter/character_cylinder.h"
#include "src/vosk_physics/actor_shape.h"
#include "src/vosk_physics/character_cylinder.h"
#include "src/vosk_physics/physics_world.h"

namespace {

bool Listed(const ops::ActorShape* shape) {
    for (const ops::ActorShapeListNode* n = ops::actor_shape_list().first; n != nullptr; n = n->next)
        if (n->shape == shape) return true;
    return false;
}

const float kFeet[4] = {1.0f, 2.0f, 3.0f, 0.0f};

}  // namespace

TEST(CharacterCylinderBody, TakesBothOffsetsAndMovesByItsReferencePoint) {
    CharacterCylinder c;
    c.Create(kFeet, 0.35f, 2.0f, 0.42f, -0.37f);
    ASSERT_NE(c.body, nullptr);
    EXPECT_TRUE(Listed(c.body));
    EXPECT_FLOAT_EQ(c.body->motion.w, 0.42f);
    EXPECT_FLOAT_EQ(c.body->foot_offset, -0.37f);
    EXPECT_NEAR(c.body->axis_bottom.y, 2.0f - 0.02f, 1e-5f);
    // The reference point of feet f is f + ground offset + radius: moving there leaves the body as made.
    const float ref[4] = {1.0f, 2.0f + 0.42f + 0.35f, 3.0f, 0.0f};
    c.MoveTo(ref);
    EXPECT_NEAR(c.body->axis_bottom.y, 2.0f - 0.02f, 1e-5f);
    ops::CharactorShapeCylinder* body = c.body;
    c.Destroy();
    EXPECT_EQ(c.body, nullptr);
    EXPECT_FALSE(Listed(body));
}

// Whatever is called first after the world shut down, the cylinder lets the leftover body go (the address
// sanitizer build sees a double free or a use after free here) and keeps the values it was given.
TEST(CharacterCylinderBody, HoldsNoBodyOnceThePhysicsWorldHasShutDown) {
    const struct {
        const char* name;
        std::function<void(CharacterCylinder&)> call;
    } cases[] = {
        {"MoveTo", [](CharacterCylinder& c) { c.MoveTo(kFeet); }},
        {"SetVelocity", [](CharacterCylinder& c) { c.SetVelocity(1.0f, 0.0f, 0.0f); }},
        {"SetGroup", [](CharacterCylinder& c) { c.SetGroup(4); }},
        {"SetCollisionMask", [](CharacterCylinder& c) { c.SetCollisionMask(0xFFFF); }},
        {"Destroy", [](CharacterCylinder& c) { c.Destroy(); }},
    };
    for (const auto& k : cases) {
        CharacterCylinder c;
        c.Create(kFeet, 0.35f, 2.0f, 0.42f, -0.37f);
        ASSERT_NE(c.body, nullptr) << k.name;
        ops::PhysicsShutdown();
        k.call(c);
        EXPECT_EQ(c.body, nullptr) << k.name;
        EXPECT_FLOAT_EQ(c.radius, 0.35f) << k.name;
        // A new body in a later world is its own again.
        c.Create(kFeet, 0.35f, 2.0f, 0.42f, -0.37f);
        ASSERT_NE(c.body, nullptr) << k.name;
        EXPECT_TRUE(Listed(c.body)) << k.name;
    }
}
