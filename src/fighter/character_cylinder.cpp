#include "src/fighter/character_cylinder.h"

#include "src/vosk_physics/actor_shape.h"
#include "src/vosk_physics/character_cylinder.h"

void CharacterCylinder::Create(const float at[4], float r, float h, float offset) {
    Destroy();
    for (int i = 0; i < 4; ++i) position[i] = at[i];
    radius = r;
    height = h;
    offsetY = offset;
    created = true;
    body = ops::CreateCharactorShapeCylinder(ct::vec4{at[0], at[1], at[2], 0.0f}, h, r, 0.0f, offset, 1);
}

void CharacterCylinder::SetCollisionMask(uint32_t mask) {
    collisionMask = mask;
    if (body != nullptr) body->SetMask(mask);
}

void CharacterCylinder::SetGroup(int32_t g) {
    group = g;
    if (body != nullptr) body->SetGroup(uint32_t(g));
}

void CharacterCylinder::MoveTo(const float at[4]) {
    for (int i = 0; i < 4; ++i) position[i] = at[i];
    ++moves;
    if (body != nullptr) body->SetCharacterPosition(ct::vec4{at[0], at[1], at[2], 0.0f});
}

void CharacterCylinder::SetVelocity(float x, float y, float z) {
    velocity[0] = x;
    velocity[1] = y;
    velocity[2] = z;
    if (body != nullptr) body->SetCharacterMotion(ct::vec4{x, y, z, 0.0f});
}

void CharacterCylinder::Destroy() {
    created = false;
    if (body == nullptr) return;
    ops::CharactorShapeCylinder* b = body;
    body = nullptr;
    ops::DestroyActorShape(b);
}
