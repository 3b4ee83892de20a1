/*
 * Drives a thief who decides again on each update whether to close in on the player or back off.
 * The first update starts a collision child; later ones go through the step state, where the
 * facing test comes before the reach test, so the theft flag is not set while the player faces
 * him. The chase is a child chip held in m_run, abandoned when he is seen.
 */
#include "src/wanderer/pickpocket_chip.h"

#include <cmath>

#include "src/mission/scenario_state.h"
#include "src/wanderer/animal_chip_common.h"
#include "src/wanderer/chip_sight.h"
#include "src/wanderer/react_chips.h"
#include "src/wanderer/story_chip_start.h"
#include "src/wanderer/walk_entity.h"

namespace {

constexpr uint32_t kPickpocketStep = 127;
constexpr uint32_t kPickpocketStartled = 70;

}  // namespace

// Splits the packed flag: 0x00030005 gives bit 5 in group 3. Setting m_set keeps Update from
// reading the setup word again.
void AIChip_Pickpocket::Begin(uint32_t flag) {
    m_set = 1;
    m_flagBit = uint16_t(flag & 0xFFFF);
    m_flagGroup = uint16_t(flag >> 16);
}

// Takes the sign of the dot product of the player's heading and the direction to the pickpocket.
// With the player at the origin heading (0, 0, 1), a thief at (0, 0, -2) gives -1 and is unseen;
// one at (3, 0, 0) gives 0 and is seen. Standing on the same spot also gives 0.
bool AIChip_Pickpocket::PlayerFacesMe() const {
    Entity* player = GetReactBody().Player();
    if (player == nullptr) return false;
    const EntityVec4 p = StreetPositionOf(player), me = StreetPositionOf(m_owner);
    EntityVec4 d{me.x - p.x, me.y - p.y, me.z - p.z, 0};
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (len > 0.0f) d = EntityVec4{d.x / len, d.y / len, d.z / len, 0};
    const EntityVec4 f = player->GetHeadingDir0();
    return f.x * d.x + f.y * d.y + f.z * d.z >= 0.0f;
}

// Within 5 of the player he walks away with his back to him; farther off he idles.
void AIChip_Pickpocket::BackOff() {
    ReactBody& body = GetReactBody();
    Human* me = m_owner;
    const EntityVec4 p = StreetPlayerPosition(), here = StreetPositionOf(me);
    const int32_t current = body.CurrentMotion(me);
    if (StreetGround2(p, here) < kPickpocketNear2) {
        // Started only when not already playing, or the walk would restart on every update.
        if (current != body.ActionSetMotion(me, kPickpocketWalkEntry)) StreetPlayEntry(this, kPickpocketWalkEntry);
        body.AddHeading(me, AngleTowardClamped(p, here, me->GetAngle() + 0x8000, kPickpocketBackTurn));
        return;
    }
    for (int32_t entry : kPickpocketIdleEntries)
        if (current == body.ActionSetMotion(me, entry)) return;
    StreetPlayEntry(this, kPickpocketIdleEntries[0]);
}

int32_t AIChip_Pickpocket::Update() {
    if (m_set == 0 && m_begun) Begin(m_setup.w[0]);
    ReactBody& body = GetReactBody();
    Human* me = m_owner;
    if (me == nullptr) return kAIChipRunning;
    if (State() == kAIChipStateBegin) {
        if (auto* collide = static_cast<AIChip_Collide*>(CreateAIChipCollide())) {
            collide->Begin(nullptr, 0.7f, 0, 0);
            StoryStartChild(collide);
        }
        SetState(kPickpocketStep);
        return kAIChipRunning;
    }
    body.SetCollisionOn(me, true);
    if (State() == kPickpocketStartled) {
        body.SetMoveSpeedFactor(me, kPickpocketStartleSpeed);
        if (!body.MotionEnded(me)) return kAIChipRunning;
        SetState(kPickpocketStep);
        BackOff();
        return kAIChipRunning;
    }
    Entity* player = body.Player();
    if (player == nullptr) return kAIChipRunning;
    if (PlayerFacesMe()) {
        // The chase has to end first, or it would go on steering him toward the player.
        AIChip::Abandon(&m_run);
        const int32_t running = body.ActionSetMotion(me, kPickpocketRunEntry);
        if (running > 0 && body.CurrentMotion(me) == running) {
            const int32_t startle = body.ActionSetMotion(me, kPickpocketStartleEntry);
            if (startle > 0) body.RequestMotionNow(me, startle);
            body.SetMoveSpeedFactor(me, kPickpocketStartleSpeed);
            SetState(kPickpocketStartled);
            return kAIChipRunning;
        }
        BackOff();
        return kAIChipRunning;
    }
    // The limit 0.49 is 0.7 squared, so no root is needed.
    if (StreetGround2(StreetPositionOf(player), StreetPositionOf(me)) < kPickpocketReach2) {
        CScenarioState::SetFlag(m_flagGroup, m_flagBit, true);
        return kAIChipDone;
    }
    body.SetMoveSpeedFactor(me, kPickpocketSneakSpeed);
    // A new run starts only once the last one has its final result.
    if (m_run.result >= kAIChipDone) {
        if (auto* run = static_cast<AIChip_RunToEntity*>(CreateAIChipRunToEntity())) {
            run->Begin(player, kDefaultPathGroupId, 1.0f, 10000.0f, 0);
            StoryStartChild(run, &m_run);
        }
    }
    return kAIChipRunning;
}
