/*
 * Reads and moves the player's fighter for the crane game through one replaceable object. The
 * fighter is looked up again on every call and no pointer is kept, so a missing or dead one yields
 * neutral values and turns the actions into no-ops.
 */
#include "src/minigame/14Klimbo/crane_player.h"

#include "src/entity/entity.h"
#include "src/fighter/fighter.h"

namespace mg_ufo {

namespace {
crane_player g_realPlayer;
crane_player* g_player = &g_realPlayer;

Fighter* CraneLivingPlayer() {
    Fighter* f = GetPlayerFighter();
    return f != nullptr && f->IsDead() == 0 ? f : nullptr;
}
}  // namespace

crane_player& CranePlayer() { return *g_player; }
// The replacement is held by pointer and not owned, so it must outlive its use; null puts the real
// object back.
void SetCranePlayer(crane_player* player) { g_player = player != nullptr ? player : &g_realPlayer; }

bool crane_player::Exists() { return CraneLivingPlayer() != nullptr; }

void crane_player::CapSetting(float limit) {
    if (Fighter* f = CraneLivingPlayer())
        if (f->CappedSetting() > limit) f->CappedSetting() = limit;
}

void crane_player::GetPosition(float* out) {
    out[0] = out[1] = out[2] = out[3] = 0;
    Fighter* f = CraneLivingPlayer();
    if (f == nullptr) return;
    EntityVec4 p{};
    f->GetPosition(&p);
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
    out[3] = p.w;
}

int32_t crane_player::GetHeading() {
    Fighter* f = CraneLivingPlayer();
    return f != nullptr ? f->GetAngle() : 0;
}

float crane_player::GetFade() {
    Fighter* f = CraneLivingPlayer();
    return f != nullptr ? f->m_fade : 1.0f;
}

void crane_player::Place(const float* position, int32_t angle) {
    Fighter* f = CraneLivingPlayer();
    if (f == nullptr) return;
    // The caller's fourth component is ignored and w is set to 1.
    const EntityVec4 p{position[0], position[1], position[2], 1.0f};
    f->SetPositionEx(p, 0, 0);
    f->SetAngle(angle);
}

void crane_player::HideForFrame() {
    if (Fighter* f = CraneLivingPlayer()) f->RequestDrawSkip();
}

}  // namespace mg_ufo
