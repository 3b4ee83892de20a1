// A character cylinder of the physics world held by a fighter-side object (the blocking wall an enemy
// carries): an upright body that stops the characters that walk into it. It keeps the values it was given
// (position, size, offsets, collision mask, group, velocity, how often it was moved) beside the physics body.
// The body belongs to the physics world: once the world has shut down the cylinder lets it go and holds none.
#pragma once

#include <cstdint>

namespace ops {
class CharactorShapeCylinder;
}

struct CharacterCylinder {
    bool created = false;
    float position[4] = {};
    float radius = 0.0f;
    float height = 0.0f;
    float groundOffset = 0.0f;  // height of the character's reference point above its feet
    float footOffset = 0.0f;    // the bottom sphere's lowest point lies this far above the feet
    uint32_t collisionMask = 0;
    int32_t group = 0;
    float velocity[4] = {};
    uint32_t moves = 0;
    // The body in the physics world; null before Create, after Destroy, when the world could not make it, or
    // (from the next call on) once the world has shut down.
    ops::CharactorShapeCylinder* body = nullptr;

    CharacterCylinder() = default;
    CharacterCylinder(const CharacterCylinder&) = delete;
    CharacterCylinder& operator=(const CharacterCylinder&) = delete;
    ~CharacterCylinder() { Destroy(); }

    // Makes the body with its feet at `at`. MoveTo then takes the reference point, `ground` + r above the feet.
    void Create(const float at[4], float r, float h, float ground, float foot);
    void SetCollisionMask(uint32_t mask);
    void SetGroup(int32_t g);
    void MoveTo(const float at[4]);
    void SetVelocity(float x, float y, float z);
    void Destroy();

private:
    // The body while the world that made it still runs; a body the world has dropped is freed here.
    ops::CharactorShapeCylinder* LiveBody();
};
