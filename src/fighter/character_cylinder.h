// A character cylinder shape of the physics world: an upright cylinder that blocks other bodies. Minimal for
// now: the physics engine has no character shapes yet, so this keeps the shape's values (position, size,
// collision mask, group, velocity) and counts its moves for whoever inspects it.
#pragma once

#include <cstdint>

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

    void Create(const float at[4], float r, float h, float offset) {
        for (int i = 0; i < 4; ++i) position[i] = at[i];
        radius = r;
        height = h;
        offsetY = offset;
        created = true;
    }
    void MoveTo(const float at[4]) {
        for (int i = 0; i < 4; ++i) position[i] = at[i];
        ++moves;
    }
    void SetVelocity(float x, float y, float z) {
        velocity[0] = x;
        velocity[1] = y;
        velocity[2] = z;
    }
    void Destroy() { created = false; }
};
