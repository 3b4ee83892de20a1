/*
 * Keeps up to two stalkers in slots packed from 0, along with the sound sheet and kind that belong
 * to each. Registration fills the slots, and the placing methods then put the stalkers beside the
 * player, move them to a free spot out of the camera's sight, or start their follow chip. For a
 * battle, RecordAudience must run before PlaceAudience, which works from the recorded ids and
 * sends one stalker to watch from a wall. Entities are held by id and looked up again at each use,
 * so a stalker that has gone away is simply passed over.
 */
#include "src/fighter/stalker_manager.h"

#include <cmath>

#include "src/action/action_dispose_manager.h"
#include "src/action/action_manager.h"
#include "src/camera/main_camera_view.h"
#include "src/msg/talk_partner.h"
#include "src/wanderer/interest_manager.h"
#include "src/entity/entity_registry.h"
#include "src/entity/wall.h"
#include "src/fighter/fighter.h"
#include "src/fighter/fighter_math.h"
#include "src/human.h"
#include "src/human_draw.h"
#include "src/human_info.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"
#include "src/motion/human_motion.h"
#include "src/sound/sound_cue.h"
#include "src/util/collision_query.h"
#include "src/wanderer/ai_chip_follow.h"

namespace {
namespace stalker_impl {

constexpr int32_t kBattleWallActionId = 166;
constexpr float kSideOffset = 0.65f;
constexpr float kLift = 0.1f;
constexpr float kNearPlayer = 2.0f;
constexpr float kDropLength = 100.0f;
constexpr float kAudienceClearance = 0.35f;
constexpr float kWallStandOff = 0.5f;
constexpr uint32_t kWallSkipBit = 1u << 30;
constexpr int32_t kAudienceMoveset = 8;
constexpr int32_t kAudienceInfoKind = 139;
constexpr uint16_t kAudienceCollisionGroup = 0x4000;
constexpr uint32_t kAudienceHumanFlag = 1u << 26;  // watching the fight from a wall

struct KindRow {
    int32_t infoKind, sheet, kind;
};
// An info kind picks both the sheet and the stalker kind: 139 gives sheet 1573 and kind 0. Info
// kind 135 gives kind 2, which RecordAudience and PlaceAudience leave out of the audience.
constexpr KindRow kKindRows[] = {{1, 1571, 1}, {139, 1573, 0}, {135, 0, 2}, {153, 1572, 3}};

Entity* FindEntity(int32_t id) {
    return id != -1 && g_pEntityManager != nullptr ? g_pEntityManager->FindById(uint32_t(id)) : nullptr;
}

// Gives -1 for an entity that is null, no human or without draw info; no row of kKindRows has that
// value, so such a stalker gets no sheet from the table.
int32_t InfoKindOf(Entity* e) {
    auto* h = dynamic_cast<Human*>(e);
    if (h == nullptr || h->m_humanDraw == nullptr || h->m_humanDraw->m_info == nullptr) return -1;
    return human_draw::CHumanInfo::GetKindCode(h->m_humanDraw->m_info);
}

// The slot's offset beside the player (x to the side, z forward), turned by a heading.
Vec4f SlotOffset(int32_t slot, int32_t heading) {
    // Slot 0 stands 0.65 to one side and slot 1 as far to the other, both 0.65 behind the player.
    // The lift of 0.1 also makes StartStalking's ground probe begin a little above the player's
    // own height.
    const Vec4f local{slot == 0 ? kSideOffset : -kSideOffset, kLift, -kSideOffset, 0.0f};
    return RotateVectorY16(local, heading);
}

void Place(Entity* e, const float* p, int32_t heading) {
    EntityVec4 v;
    v.x = p[0];
    v.y = p[1];
    v.z = p[2];
    e->SetPosition(v);
    e->SetAngle(heading);
}

// Height is ignored, so a stalker on the floor above or below still counts as near.
float GroundDistance(const EntityVec4& a, const EntityVec4& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Squared closest distance between segments p0-p1 and q0-q1.
float SegmentSegmentDistanceSq(const float* p0, const float* p1, const float* q0, const float* q1) {
    const float d1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const float d2[3] = {q1[0] - q0[0], q1[1] - q0[1], q1[2] - q0[2]};
    const float r[3] = {p0[0] - q0[0], p0[1] - q0[1], p0[2] - q0[2]};
    // s and t are the positions (0 to 1) of the closest points along the two segments. With p from
    // (0,0,0) to (2,0,0) and q from (3,1,0) to (3,3,0), s clamps from 1.5 to 1 and t from -0.5 to
    // 0, giving points (2,0,0) and (3,1,0) and a result of 2.
    const float a = Dot3(d1, d1), e = Dot3(d2, d2), f = Dot3(d2, r);
    constexpr float kEps = 1e-12f;
    float s = 0.0f, t = 0.0f;
    auto clamp01 = [](float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); };
    // Segments of no length are split off first, because the general case divides by both squared
    // lengths a and e.
    if (a <= kEps && e <= kEps) {
        s = t = 0.0f;
    } else if (a <= kEps) {
        t = clamp01(f / e);
    } else {
        const float c = Dot3(d1, r);
        if (e <= kEps) {
            s = clamp01(-c / a);
        } else {
            const float b = Dot3(d1, d2), denom = a * e - b * b;
            // For parallel segments denom is about 0 and many pairs are equally close, so s starts
            // at 0 and t is worked out from it.
            s = denom > kEps ? clamp01((b * f - c * e) / denom) : 0.0f;
            t = (b * s + f) / e;
            // Once t is clamped to an end of q, the earlier s no longer belongs to it and has to
            // be solved again for that end point.
            if (t < 0.0f) {
                t = 0.0f;
                s = clamp01(-c / a);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = clamp01((b - c) / a);
            }
        }
    }
    float d[3];
    for (int i = 0; i < 3; ++i) d[i] = (p0[i] + d1[i] * s) - (q0[i] + d2[i] * t);
    return Dot3(d, d);
}

// A stalker that is no human runs no chip: the chip goes back to the pool.
void StartChip(Entity* owner, AIChip* chip) {
    if (auto* human = dynamic_cast<Human*>(owner)) {
        human->StartAIChip(chip);
    } else {
        delete chip;
        // LastCreated must not go on pointing at the chip just deleted.
        AIChipRunner::LastCreated() = nullptr;
    }
}

}  // namespace stalker_impl
}  // namespace

// Gives nullptr when there is no action manager, or when the action under this id is absent or of
// another type, so callers have to test the result.
CActStalkerManager* GetStalkerManager() {
    return g_pActionManager != nullptr
               ? dynamic_cast<CActStalkerManager*>(g_pActionManager->GetById(kStalkerManagerActionId))
               : nullptr;
}

CActStalkerManager::CActStalkerManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {}

CActStalkerManager::~CActStalkerManager() {
    // Unregister from the top so that nothing shifts under the loop.
    for (int32_t s = int32_t(kMaxStalkers) - 1; s >= 0; --s)
        if (stalkerIds[s] != -1) UnregisterStalker(stalkerIds[s]);
    // UnregisterStalker has already released and unmarked the sheets of the slots it emptied, so
    // this pass touches only a sheet still marked as loaded, and none is released twice.
    for (uint32_t s = 0; s < kMaxStalkers; ++s)
        if (sheetLoaded[s]) {
            snd_cue::ReleaseSheet(uint32_t(sheets[s]), 0, 1);
            sheetLoaded[s] = 0;
        }
}

// The new stalker takes slot number count, which is free only because UnregisterStalker keeps the
// slots packed. Returns the slot, or -1 when both are taken or the id is -1.
int32_t CActStalkerManager::RegisterStalker(int32_t entityId, int32_t value) {
    if (count >= kMaxStalkers || entityId == -1) return -1;
    const uint32_t slot = count;
    stalkerIds[slot] = entityId;
    registeredIds[slot] = entityId;
    values[slot] = value;
    const int32_t infoKind = stalker_impl::InfoKindOf(stalker_impl::FindEntity(entityId));
    for (const auto& row : stalker_impl::kKindRows)
        if (row.infoKind == infoKind) {
            if (sheetLoaded[slot] && sheets[slot] != row.sheet) {
                // The slot held another kind's sheet: let it go before taking the new one.
                snd_cue::ReleaseSheet(uint32_t(sheets[slot]), 0, 1);
                sheetLoaded[slot] = 0;
            }
            sheets[slot] = row.sheet;
            kinds[slot] = row.kind;
        }
    // While mission flag bit 30 is set (a mission battle) the sheet number is noted but not
    // loaded. sheetLoaded then stays 0, which keeps a later unregister from releasing a sheet that
    // was never taken.
    if (sheets[slot] != kStalkerNoSheet && !sheetLoaded[slot] && IsMissionFlagBit30() == 0) {
        snd_cue::LoadSheet(uint32_t(sheets[slot]), nullptr, 1, 0);
        sheetLoaded[slot] = 1;
    }
    count += 1;
    return int32_t(slot);
}

// With ids {7, 9}, removing 7 leaves {9, -1} and a count of 1, so the next registration lands in
// slot 1. A stalker's slot can therefore change; look it up through GetStalkerSlot instead of
// keeping the number.
void CActStalkerManager::UnregisterStalker(int32_t entityId) {
    if (count == 0 || entityId == -1) return;
    const int32_t slot = GetStalkerSlot(entityId);
    if (slot < 0) return;
    stalkerIds[slot] = -1;
    values[slot] = 2;
    holds[slot] = 0;
    // The release reads the sheet number, so it has to come before the slot's sheet is reset.
    if (sheetLoaded[slot]) snd_cue::ReleaseSheet(uint32_t(sheets[slot]), 0, 1);
    sheets[slot] = kStalkerNoSheet;
    sheetLoaded[slot] = 0;
    count -= 1;
    if (slot == 0) {
        // Slot 1 moves down with everything that belongs to its stalker, its sheet included, so that
        // the sheet is released when that stalker leaves.
        stalkerIds[0] = stalkerIds[1];
        kinds[0] = kinds[1];
        values[0] = values[1];
        sheets[0] = sheets[1];
        sheetLoaded[0] = sheetLoaded[1];
        stalkerIds[1] = -1;
        values[1] = 2;
        kinds[1] = kStalkerNoKind;
        sheets[1] = kStalkerNoSheet;
        sheetLoaded[1] = 0;
    }
}

// An id of -1 would match a free slot here, so rule it out before asking, as UnregisterStalker
// does.
int32_t CActStalkerManager::GetStalkerSlot(int32_t entityId) const {
    if (count == 0) return -1;
    for (uint32_t s = 0; s < kMaxStalkers; ++s)
        if (stalkerIds[s] == entityId) return int32_t(s);
    return -1;
}

bool CActStalkerManager::IsStalker(int32_t entityId) const {
    return entityId != -1 && (stalkerIds[0] == entityId || stalkerIds[1] == entityId);
}

// UnregisterStalker leaves registeredIds alone, so this still answers true for a stalker that has
// left, until its slot is registered anew. IsStalker answers for the present ones.
bool CActStalkerManager::IsRegisteredStalker(int32_t entityId) const {
    return entityId != -1 && (registeredIds[0] == entityId || registeredIds[1] == entityId);
}

// Slot -1 gives zeros, while an empty slot, a slot out of range or a vanished entity falls back to
// the player's position. Without a player the zeros written first remain; out must hold four
// floats.
void CActStalkerManager::GetStalkerPosition(int32_t slot, float* out) const {
    for (int i = 0; i < 4; ++i) out[i] = 0.0f;
    if (slot == -1) return;
    Entity* e = slot >= 0 && slot < int32_t(kMaxStalkers) && uint32_t(slot) <= count
                    ? stalker_impl::FindEntity(stalkerIds[slot])
                    : nullptr;
    if (e == nullptr) e = GetPlayerFighter();
    if (e == nullptr) return;
    EntityVec4 p;
    e->GetPosition(&p);
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
    out[3] = p.w;
}

void CActStalkerManager::SetWatchPoint(int32_t slot, const float* position) {
    if (slot < 0 || slot >= int32_t(kMaxStalkers)) return;
    for (int i = 0; i < 4; ++i) watchPoints[slot].position[i] = position[i];
    watchPoints[slot].valid = 1;
}

// On false, out is left untouched, so the caller needs a value of its own for a slot whose point
// was never set.
bool CActStalkerManager::GetWatchPoint(int32_t slot, float* out) const {
    if (slot < 0 || slot >= int32_t(kMaxStalkers) || !watchPoints[slot].valid) return false;
    for (int i = 0; i < 4; ++i) out[i] = watchPoints[slot].position[i];
    return true;
}

// A nonzero flag hides the stalkers and 0 shows them again.
void CActStalkerManager::SetStalkersShown(int32_t flag) {
    for (uint32_t s = 0; s < kMaxStalkers; ++s)
        if (Entity* e = stalker_impl::FindEntity(stalkerIds[s])) e->SetHidden(flag != 0 ? 1 : 0);
}

void CActStalkerManager::StartStalking() {
    Fighter* player = GetPlayerFighter();
    if (player == nullptr) return;
    stalkerFlag = 1;
    for (uint32_t s = 0; s < kMaxStalkers; ++s) {
        // A held slot is neither moved nor given a new chip.
        if (holds[s]) continue;
        Entity* e = stalker_impl::FindEntity(stalkerIds[s]);
        if (e == nullptr) continue;
        const int32_t heading = player->m_angle;
        const Vec4f off = stalker_impl::SlotOffset(int32_t(s), heading);
        Brix::vec4 from{player->m_position.x + off.x, player->m_position.y + off.y, player->m_position.z + off.z,
                        0.0f};
        // The probe drops 100 units from beside the player: with the player at height 2.0 it runs
        // from 2.1 to -97.9. If it meets nothing, the stalker is placed at the start of the probe,
        // lift included.
        Brix::vec4 to{from.x, from.y - stalker_impl::kDropLength, from.z, 0.0f};
        uint8_t hit = 0;
        const Brix::vec4 ground = CheckLineCollision(&hit, from, to, 0xFFFF, nullptr);
        const float p[3] = {hit ? ground.x : from.x, hit ? ground.y : from.y, hit ? ground.z : from.z};
        stalker_impl::Place(e, p, heading);
        // The owner is named before the chip is created, here and in PlaceAudience; keep that
        // order.
        AIChipRunner::SetCurrentOwner(e);
        AIChip_Stalk* chip = AIChip_Stalk::Create();
        AIChip_Stalk::Begin(chip, e);
        stalker_impl::StartChip(e, chip);
    }
}

// Uses the caller's position and heading instead of the player's, and does no ground probe: the
// stalkers are set down 0.1 above the given height, held slots included.
void CActStalkerManager::ReplaceStalkers(const float* position, int32_t heading) {
    if (position == nullptr) return;
    for (uint32_t s = 0; s < kMaxStalkers; ++s) {
        Entity* e = stalker_impl::FindEntity(stalkerIds[s]);
        if (e == nullptr) continue;
        const Vec4f off = stalker_impl::SlotOffset(int32_t(s), heading);
        const float p[3] = {position[0] + off.x, position[1] + off.y, position[2] + off.z};
        stalker_impl::Place(e, p, heading);
    }
}

void CActStalkerManager::PlaceNearPlayer(const float* position, int32_t heading, int32_t slot) {
    // Cleared before the tests below, so the request counts as handled even when the stalker is
    // not moved.
    repositionWord = 0;
    Fighter* player = GetPlayerFighter();
    if (player == nullptr || slot < 0 || slot >= int32_t(kMaxStalkers)) return;
    Entity* e = stalker_impl::FindEntity(stalkerIds[slot]);
    if (e == nullptr) return;
    EntityVec4 at;
    e->GetPosition(&at);
    // A stalker within 2.0 of the player stays put; a farther one goes beside the given position,
    // which need not be the player's.
    if (stalker_impl::GroundDistance(at, player->m_position) <= stalker_impl::kNearPlayer) return;
    const Vec4f off = stalker_impl::SlotOffset(slot, heading);
    const float p[3] = {position[0] + off.x, position[1] + off.y, position[2] + off.z};
    stalker_impl::Place(e, p, heading);
}

// Moves one stalker to the free spot nearest the player that passes the tests, turned towards the
// talk partner if there is one. skipCameraTest covers only the stalker's present place, while
// force drops the camera test on the new spots and the test for standing close already.
void CActStalkerManager::RelocateOutOfSight(int32_t slot, bool skipCameraTest, bool wideSearch, bool force,
                                            bool standInLine) {
    constexpr int32_t kSpotCapacity = 64;
    Fighter* player = GetPlayerFighter();
    if (player == nullptr || slot < 0 || slot >= int32_t(kMaxStalkers)) return;
    if (values[slot] == 1 || holds[slot] || pinned[slot]) return;
    Entity* e = stalker_impl::FindEntity(stalkerIds[slot]);
    if (e == nullptr) return;
    EntityVec4 at;
    e->GetPosition(&at);
    const float here[3] = {at.x, at.y, at.z};
    if (!skipCameraTest && IsSphereSeenByMainCamera(here, 1.0f)) return;
    Entity* partner = FindTalkEntity();
    EntityVec4 partnerAt;
    if (partner != nullptr) partner->GetPosition(&partnerAt);
    const bool partnerFar = partner == nullptr || stalker_impl::GroundDistance(partnerAt, at) > 3.0f;
    // A stalker within 3 of both the talk partner and the player is already well placed and stays
    // unless forced. With no partner, partnerFar is true and the search goes on.
    if (!partnerFar && !force && stalker_impl::GroundDistance(player->m_position, at) <= 3.0f) return;
    // Candidate spots: in line ahead of (or behind) the player, or around the player.
    float centre[3] = {player->m_position.x, player->m_position.y, player->m_position.z};
    float inner = wideSearch ? 5.0f : 3.0f, outer = wideSearch ? 10.0f : 8.0f;
    if (standInLine) {
        // The search centre lies 3 behind the player when there is a talk partner whose interest
        // state is not 3, and 3 ahead otherwise.
        const float ahead = partner != nullptr && GetTalkPartnerInterestState() != 3 ? -3.0f : 3.0f;
        const Vec4f dir = RotateVectorY16(Vec4f{0, 0, 1, 0}, player->m_angle);
        centre[0] += dir.x * ahead;
        centre[2] += dir.z * ahead;
        inner = 1.0f;
        outer = 8.0f;
    }
    FreeWalkerSpot spots[kSpotCapacity];
    const int32_t n = CActInterestManager::QueryFreeSpots(centre, inner, outer, standInLine, spots, kSpotCapacity);
    const FreeWalkerSpot* best = nullptr;
    float bestD = 0.0f;
    for (int32_t i = 0; i < n; ++i) {
        const float* p = spots[i].position;
        if (!force && IsSphereSeenByMainCamera(p, 0.3f)) continue;
        const float dx = p[0] - player->m_position.x, dz = p[2] - player->m_position.z;
        const float d = std::sqrt(dx * dx + dz * dz);
        // The in-line search is centred 3 away from the player and reaches 8, so its area covers
        // the player; spots within 1.5 of him are dropped.
        if (standInLine && d <= 1.5f) continue;
        if (best == nullptr || d < bestD) {
            best = &spots[i];
            bestD = d;
        }
    }
    // With no spot left the stalker stays where it is.
    if (best == nullptr) return;
    int32_t heading = e->GetAngle();
    if (partner != nullptr) {
        const float dx = partnerAt.x - best->position[0], dz = partnerAt.z - best->position[2];
        // A full turn is 65536 units and 0 faces +z: a partner straight along +x gives 16384, and
        // one along -x gives -16384, which the mask wraps to 49152. A spot exactly at the partner
        // has no direction, so the old heading stays.
        if (dx != 0.0f || dz != 0.0f) heading = int32_t(std::lround(std::atan2(dx, dz) * (65536.0f / 6.28318530718f))) & 0xFFFF;
    }
    stalker_impl::Place(e, best->position, heading);
}

void CActStalkerManager::RecordAudience() {
    snapshotCount = 0;
    for (uint32_t s = 0; s < kMaxStalkers; ++s) {
        snapshotIds[s] = -1;
        snapshotKinds[s] = kStalkerNoKind;
        for (float& v : snapshotPositions[s]) v = 0.0f;
        snapshotHeadings[s] = 0;
    }
    for (uint32_t s = 0; s < kMaxStalkers; ++s) {
        if (kinds[s] >= 4 || kinds[s] == 2) continue;
        // Entries are packed, so the snapshot index can differ from the slot: with kinds {2, 0},
        // entry 0 holds the stalker of slot 1. An entity that is not found still takes an entry,
        // with zeros for its position.
        const uint32_t n = snapshotCount++;
        snapshotIds[n] = stalkerIds[s];
        snapshotKinds[n] = kinds[s];
        if (Entity* e = stalker_impl::FindEntity(stalkerIds[s])) {
            EntityVec4 p;
            e->GetPosition(&p);
            snapshotPositions[n][0] = p.x;
            snapshotPositions[n][1] = p.y;
            snapshotPositions[n][2] = p.z;
            snapshotPositions[n][3] = p.w;
            snapshotHeadings[n] = e->GetAngle();
        }
    }
}

// Does nothing outside a mission battle, with an empty snapshot or without the battle wall action.
// Only ids and kinds come from the snapshot; positions are read live.
void CActStalkerManager::PlaceAudience() {
    if (IsMissionFlagBit30() == 0 || snapshotCount == 0 || g_pActionManager == nullptr) return;
    auto* walls = dynamic_cast<CActBattleAreaLimitWall*>(g_pActionManager->GetById(stalker_impl::kBattleWallActionId));
    if (walls == nullptr) return;
    Fighter* player = GetPlayerFighter();
    Wall* chosen = nullptr;
    Wall* lastExamined = nullptr;
    Entity* stalker = nullptr;
    for (uint64_t w = 0; w < walls->WallCount(); ++w) {
        Wall* wall = walls->WallAt(w);
        if (wall == nullptr || (wall->m_wallFlags & stalker_impl::kWallSkipBit)) continue;
        lastExamined = wall;
        EntityVec4 wallPos;
        wall->GetPosition(&wallPos);
        for (uint32_t n = 0; n < snapshotCount && n < kMaxStalkers; ++n) {
            if (snapshotKinds[n] >= 4 || snapshotKinds[n] == 2) continue;
            stalker = stalker_impl::FindEntity(snapshotIds[n]);
            // The hook may be unset. Then no wall can pass the test below, and the last wall
            // examined is used.
            Fighter* participant = FindParticipantFighter != nullptr ? FindParticipantFighter() : nullptr;
            if (stalker == nullptr || participant == nullptr || player == nullptr) continue;
            EntityVec4 sp;
            stalker->GetPosition(&sp);
            const float a0[3] = {sp.x, sp.y, sp.z}, a1[3] = {wallPos.x, wallPos.y, wallPos.z};
            const float b0[3] = {player->m_position.x, player->m_position.y, player->m_position.z};
            const float b1[3] = {participant->m_position.x, participant->m_position.y, participant->m_position.z};
            // The wall suits when the stalker's straight way to it keeps more than 0.35 from the
            // line between the player and the participant, so the walk does not cut through the
            // fight. Both sides are squared, which makes the limit 0.1225.
            if (stalker_impl::SegmentSegmentDistanceSq(a0, a1, b0, b1) >
                stalker_impl::kAudienceClearance * stalker_impl::kAudienceClearance) {
                chosen = wall;
                // This leaves only the stalker loop; the wall loop goes on, so a later wall that
                // passes replaces this one.
                break;
            }
        }
    }
    if (chosen == nullptr) chosen = lastExamined;
    if (chosen != nullptr && stalker != nullptr) {
        EntityVec4 wallPos;
        chosen->GetPosition(&wallPos);
        const EntityVec4 dir = chosen->GetHeadingDir0();
        const float len = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
        float p[4] = {wallPos.x, wallPos.y, wallPos.z, 0.0f};
        // The spot lies 0.5 from the wall, against its heading: a wall at x = 10 with direction
        // (2, 0, 0) gives x = 9.5. A zero direction would divide by 0, so the spot is then the
        // wall's own position.
        if (len > 0.0f) {
            p[0] -= stalker_impl::kWallStandOff * dir.x / len;
            p[1] -= stalker_impl::kWallStandOff * dir.y / len;
            p[2] -= stalker_impl::kWallStandOff * dir.z / len;
        }
        auto* human = dynamic_cast<Human*>(stalker);
        if (human != nullptr && human->m_motion != nullptr) {
            if (stalker_impl::InfoKindOf(stalker) == stalker_impl::kAudienceInfoKind)
                human->m_motion->SetActionSet(stalker_impl::kAudienceMoveset);
        }
        // The wall's onlookers are a team of their own: the audience joins that team (not the wall entity's
        // id, which names no team) and the wall hands the spot to its linked onlookers.
        int32_t wallTeam = -1;
        if (auto* wanderWall = dynamic_cast<CWallWanderer*>(chosen)) {
            wanderWall->PushAt(EntityVec4{p[0], p[1], p[2], p[3]});
            wallTeam = wanderWall->GetTeamId();
        }
        AIChipRunner::SetCurrentOwner(stalker);
        auto* chip = static_cast<AIChip_Audience*>(CreateAIChipAudience());
        if (chip != nullptr) chip->Begin(EntityVec4{p[0], p[1], p[2], p[3]}, wallTeam, 1.0f);
        stalker_impl::StartChip(stalker, chip);
        stalker->SetFlags(stalker->GetFlags() | stalker_impl::kAudienceHumanFlag);
        if (human != nullptr && human->m_motion != nullptr)
            human->m_motion->collision.SetGroup(stalker_impl::kAudienceCollisionGroup);
    }
    // The flag is packed as two 16-bit halves: 0x00030005 calls SetFlag with 3 and 5. This runs
    // even when no wall was found, but not after the early returns above.
    if (battleFlag != 0) CScenarioState::SetFlag(int32_t(battleFlag >> 16), int32_t(battleFlag & 0xFFFF), false);
}

// Gives nullptr when the dispose manager is not running, so the result needs a test before use.
Fighter* CActStalkerManager::FindParticipantOfPlacement() {
    auto* dispose = dynamic_cast<CActionDisposeManager*>(GetActionById(kDisposeManagerActionId));
    return dispose != nullptr ? dispose->FindParticipantFighter() : nullptr;
}
