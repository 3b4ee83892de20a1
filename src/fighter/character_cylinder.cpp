#include "src/fighter/character_cylinder.h"

#include "src/vosk_physics/actor_shape.h"
#include "src/vosk_physics/character_cylinder.h"

namespace character_cylinder_impl {

// The physics world lists every shape it steps; its shutdown drops them all from the list (the shapes
// themselves stay), so a body missing from it belongs to no world any more.
bool InWorld(const ops::ActorShape* shape) {
    for (const ops::ActorShapeListNode* n = ops::actor_shape_list().first; n != nullptr; n = n->next)
        if (n->shape == shape) return true;
    return false;
}

}  // namespace character_cylinder_impl

ops::CharactorShapeCylinder* CharacterCylinder::LiveBody() {
    if (body != nullptr && !character_cylinder_impl::InWorld(body)) {
        // Left over from a world that has shut down: nobody else frees it and no world steps it.
        ops::CharactorShapeCylinder* b = body;
        body = nullptr;
        ops::DestroyActorShape(b);
    }
    return body;
}

void CharacterCylinder::Create(const float at[4], float r, float h, float ground, float foot) {
    Destroy();
    for (int i = 0; i < 4; ++i) position[i] = at[i];
    radius = r;
    height = h;
    groundOffset = ground;
    footOffset = foot;
    created = true;
    body = ops::CreateCharactorShapeCylinder(ct::vec4{at[0], at[1], at[2], 0.0f}, h, r, ground, foot, 1);
}

void CharacterCylinder::SetCollisionMask(uint32_t mask) {
    collisionMask = mask;
    if (LiveBody() != nullptr) body->SetMask(mask);
}

void CharacterCylinder::SetGroup(int32_t g) {
    group = g;
    if (LiveBody() != nullptr) body->SetGroup(uint32_t(g));
}

void CharacterCylinder::MoveTo(const float at[4]) {
    for (int i = 0; i < 4; ++i) position[i] = at[i];
    ++moves;
    if (LiveBody() != nullptr) body->SetCharacterPosition(ct::vec4{at[0], at[1], at[2], 0.0f});
}

void CharacterCylinder::SetVelocity(float x, float y, float z) {
    velocity[0] = x;
    velocity[1] = y;
    velocity[2] = z;
    if (LiveBody() != nullptr) body->SetCharacterMotion(ct::vec4{x, y, z, 0.0f});
}

void CharacterCylinder::Destroy() {
    created = false;
    if (LiveBody() == nullptr) return;
    ops::CharactorShapeCylinder* b = body;
    body = nullptr;
    ops::DestroyActorShape(b);
}
