// A character cylinder of the physics world held by a fighter-side object (the blocking wall an enemy
// carries): an upright body that stops the characters that walk into it. It keeps the values it was given
// (position, size, collision mask, group, velocity, how often it was moved) beside the physics body.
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
    float offsetY = 0.0f;
    uint32_t collisionMask = 0;
    int32_t group = 0;
    float velocity[4] = {};
    uint32_t moves = 0;
    // The body in the physics world; null before Create, after Destroy, or when the world could not make it.
    ops::CharactorShapeCylinder* body = nullptr;

    CharacterCylinder() = default;
    CharacterCylinder(const CharacterCylinder&) = delete;
    CharacterCylinder& operator=(const CharacterCylinder&) = delete;
    ~CharacterCylinder() { Destroy(); }

    // Makes the body at `at` (its feet `offset` below the bottom sphere's lowest point).
    void Create(const float at[4], float r, float h, float offset);
    void SetCollisionMask(uint32_t mask);
    void SetGroup(int32_t g);
    void MoveTo(const float at[4]);
    void SetVelocity(float x, float y, float z);
    void Destroy();
};
