/*
 * Keeps a table of hunters and stops those in pursuit from bunching up around the player. Other
 * code reports into the slots, and Update reads them to find pairs standing too close, then sends
 * one of each pair a drop-back order through the hunter team. CreateTeam must have succeeded for
 * such orders to go anywhere; without a team they are silently dropped.
 */
#include "src/minigame/survival_tag/tag_hunters.h"

#include "src/action/action_manager.h"
#include "src/fighter/fighter.h"
#include "src/human.h"
#include "src/wanderer/chip_geometry.h"
#include "src/wanderer/team_action.h"

namespace survival_tag {

namespace {
namespace tag_hunters {

constexpr float kHunterRadius = 0.5f;

bool InTable(int32_t i) { return i >= 0 && i < kHunterSlots; }

// Where an entity stands for the separation: its reference point (a human's root bone), which leads the
// entity position while a motion carries the body.
EntityVec4 ReferencePoint(Entity* e) {
    EntityVec4 p{};
    if (e != nullptr) e->GetRootPoint(&p);
    return p;
}

}  // namespace tag_hunters
}  // namespace

int32_t CHunterManager::SetHunter(int32_t i, Human* hunter) {
    if (tag_hunters::InTable(i)) slots[i].hunter = hunter;
    return 1;
}

void CHunterManager::SetChasing(int32_t i, int32_t value) {
    if (tag_hunters::InTable(i)) slots[i].chasing = value;
}

void CHunterManager::SetExcluded(int32_t i, int32_t value) {
    if (tag_hunters::InTable(i)) slots[i].excluded = value;
}

// A slot without a hunter is left untouched, so its chasing value is cleared only together with a
// hunter.
void CHunterManager::ClearSlot(int32_t i) {
    if (!tag_hunters::InTable(i) || slots[i].hunter == nullptr) return;
    slots[i].chasing = 0;
    slots[i].hunter = nullptr;
}

int32_t CHunterManager::CreateTeam() {
    // Without the team action no team is made.
    auto* teams = dynamic_cast<CActionTeam*>(GetActionById(kTeamActionId));
    if (teams == nullptr) return 0;
    team = teams->CreateTeam<TeamHunter>(2, false);
    return team != nullptr ? 1 : 0;
}

int32_t CHunterManager::IsAnyChasing() const { return CountChasing() != 0 ? 1 : 0; }

int32_t CHunterManager::CountChasing() const {
    int32_t n = 0;
    for (const Slot& s : slots) n += s.chasing != 0 ? 1 : 0;
    return n;
}

void CHunterManager::Update() {
    if ((flags & kHunterFlagFrozen) == 0) Separate();
}

void CHunterManager::Command(int32_t command, int32_t target) {
    if (team == nullptr) return;
    // The command and target must be in place before NotifyAll, since the observers are told at
    // once.
    team->m_event = command;
    team->m_catcherIndex = target;
    team->NotifyAll(nullptr);
}

// Compares squared distances, so no root is needed. The reach is 0.5 + 0.5 = 1: two chasing
// hunters 0.8 apart (0.64 <= 1) are too close, while 1.2 apart (1.44) is fine. Without a player
// there is nothing to measure against and no order is given.
void CHunterManager::Separate() {
    Fighter* player = GetPlayerFighter();
    if (player == nullptr) return;
    const EntityVec4 p = tag_hunters::ReferencePoint(player);
    const float reach = tag_hunters::kHunterRadius + tag_hunters::kHunterRadius;
    for (int32_t i = 0; i < kHunterSlots; ++i) {
        for (int32_t j = 0; j < kHunterSlots; ++j) {
            if (j == i) continue;
            const Slot& a = slots[i];
            const Slot& b = slots[j];
            // Checked again for every pair: a command executed at once may have excluded a hunter.
            if (a.hunter == nullptr || b.hunter == nullptr || a.chasing == 0 || b.chasing == 0 || a.excluded != 0 ||
                b.excluded != 0)
                continue;
            const EntityVec4 pa = tag_hunters::ReferencePoint(a.hunter);
            const EntityVec4 pb = tag_hunters::ReferencePoint(b.hunter);
            if (StreetDistance2(pa, pb) > reach * reach) continue;
            const float di = StreetDistance2(pa, p);
            const float dj = StreetDistance2(pb, p);
            // The hunter farther from the player falls back, so the nearer one keeps up the chase;
            // at equal distance it is i. Every pair comes up in both orders.
            Command(kTeamCommandDropBack, dj > di ? j : i);
        }
    }
}

// The leave command goes out while the team still exists, repeating the last target. The pointer
// is then cleared even if the team action is gone, so a second call does nothing.
void CHunterManager::ReleaseTeam() {
    if (team == nullptr) return;
    Command(kTeamCommandLeave, team->m_catcherIndex);
    if (auto* teams = dynamic_cast<CActionTeam*>(GetActionById(kTeamActionId))) teams->Remove(team);
    team = nullptr;
}

}  // namespace survival_tag
