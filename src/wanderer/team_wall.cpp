/*
 * Keeps a ring of onlookers around the player and closes its inner row with Wall objects. State
 * reaches the members through the team's own fields: m_event and the values that go with it are
 * written first, then the members are notified, so that order must hold. SetUpRing gives the ring
 * its radius and bounds, and Update then moves the centre after the player and replaces the walls.
 * The team destroys its walls itself, also when the wall manager reports a clear.
 */
#include "src/wanderer/team_wall.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "engine/base/angle.h"
#include "src/entity/entity_registry.h"
#include "src/enemy/enemy_difficulty.h"
#include "src/entity/wall.h"
#include "src/fighter/fighter.h"
#include "src/hact/hact_manager.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/kind_resource.h"
#include "src/wanderer/random15.h"
#include "src/action/listed_entity_managers.h"

int32_t g_SPWallHeatFlag = 0;
int32_t g_SPWallEquipCountdown = -1;

int32_t& SPWallDifficultyLevel() {
    static int32_t level = 0;
    return level;
}
int32_t SPWallDifficulty() { return g_pSaveData != nullptr ? GetGameDifficulty() : SPWallDifficultyLevel(); }

// A positive countdown grants that many calls and stops at 0; from then on each call draws, and
// one remainder in three succeeds. Set to 2 it gives yes, yes, then draws; at -1 it refuses
// without drawing.
int32_t SPWallEquipGate() {
    if (g_SPWallEquipCountdown > 0) {
        --g_SPWallEquipCountdown;
        return 1;
    }
    if (g_SPWallEquipCountdown == 0) return Random15() % 3 == 0 ? 1 : 0;
    return 0;
}

namespace {

void TeamWallObjectKey(uint8_t key[16]) { MakeUpperNameKey16(kSPWallObjectKind, key); }

float TeamWallHorizontalDistance(const EntityVec4& a, const EntityVec4& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

TeamSPWall::TeamSPWall() {
    if (CActWallManager* walls = GetWallManager()) walls->AddClearedHook(&TeamSPWall::OnWallsCleared, this);
    g_SPWallHeatFlag = 0;
    uint8_t key[16];
    TeamWallObjectKey(key);
    RequestReactiveObjectResource(key, 0);
}

// The hook is removed with the same function and pointer that registered it, so the manager keeps
// no callback into a destroyed team. The countdown returns to -1, which makes SPWallEquipGate
// refuse until it is set again.
TeamSPWall::~TeamSPWall() {
    if (CActWallManager* walls = GetWallManager()) walls->RemoveClearedHook(&TeamSPWall::OnWallsCleared, this);
    DeleteWalls();
    g_SPWallEquipCountdown = -1;
    uint8_t key[16];
    TeamWallObjectKey(key);
    ReleaseReactiveObjectResource(key, 0, 0);
    g_SPWallHeatFlag = 0;
}

void TeamSPWall::OnWallsCleared(void* self) { static_cast<TeamSPWall*>(self)->DeleteWalls(); }

EntityVec4 TeamSPWall::Clamp(const EntityVec4& p) const {
    EntityVec4 out = p;
    // std::clamp needs its low bound not above its high one, and a wide ring can cross them. With
    // a margin of 14 the x bounds are 1 and -1; the upper one is raised to 1, so x becomes 1.
    out.x = std::clamp(p.x, m_boundsMin.x, std::max(m_boundsMin.x, m_boundsMax.x));
    out.y = std::clamp(p.y, m_boundsMin.y, std::max(m_boundsMin.y, m_boundsMax.y));
    out.z = std::clamp(p.z, m_boundsMin.z, std::max(m_boundsMin.z, m_boundsMax.z));
    return out;
}

void TeamSPWall::ResetBounds() {
    // The margin keeps the whole inner row inside the arena, not just the centre. A radius of 3.3
    // gives 4, which leaves the centre x from -9 to 9 and z from -168 to -154.
    const float m = 0.7f + m_ringRadius;
    m_boundsMin = EntityVec4{-13.0f + m, -100.0f + m, -172.0f + m, m};
    m_boundsMax = EntityVec4{13.0f - m, 100.0f - m, -150.0f - m, -m};
}

void TeamSPWall::SetUpRing(int32_t rows, float spacing, int32_t n) {
    Fighter* player = GetPlayerFighter();
    if (player == nullptr) return;
    m_lastSender = nullptr;
    m_event = kSPWallEventSetUp;
    const int64_t members = n == -1 ? m_observerCount : n;
    // Fewer members than rows would leave no column to divide the circle by.
    if (rows <= 0 || members / rows <= 0) return;
    // The radius makes the circumference equal members times spacing: 20 members in 2 rows at
    // spacing 1 give 10 per row and a radius of about 1.59. The bounds depend on this radius and
    // the clamped centre on the bounds, so the three steps keep this order.
    m_membersPerRow = int32_t(members / rows);
    m_ringRadius = float(m_membersPerRow) * spacing / (2.0f * 3.1415927f);
    ResetBounds();
    m_centre = Clamp(player->m_position);

    m_memberIndex = 0;
    const int32_t step = 65536 / m_membersPerRow;
    int32_t row = 0, column = 0;
    // A member's callback may make another member leave: place the members of a snapshot, skipping any that
    // left before their turn.
    std::vector<TeamObserverBase*> snapshot;
    for (TeamObserverBase* o = m_first; o != nullptr; o = o->m_next) snapshot.push_back(o);
    for (TeamObserverBase* o : snapshot) {
        // A skipped member uses up no place, because column advances only after a member was told.
        if (!IsMember(o)) continue;
        // Odd rows are shifted by half a step so they stand in the gaps of the row before. With 10
        // per row, column 3 is at 19660 in row 0 and at 22936 in row 1. The random part below
        // moves x and z by at most 5% of the spacing.
        const int32_t angle = column * 65536 / m_membersPerRow + ((row & 1) != 0 ? step / 2 : 0);
        const float distance = m_ringRadius + float(row);
        const int32_t r1 = Random15();
        const int32_t r2 = Random15();
        m_memberOffset = EntityVec4{
            vqd::angle16_sin(angle & 0xFFFF) * distance + float(r1) / 32767.0f * spacing * 0.1f - spacing * 0.05f, 0,
            vqd::angle16_cos(angle & 0xFFFF) * distance + float(r2) / 32767.0f * spacing * 0.1f - spacing * 0.05f,
            0};
        // Raised before the callback, so the first member reads index 1.
        ++m_memberIndex;
        o->Notify(this);
        if (++column >= m_membersPerRow) {
            column = 0;
            ++row;
        }
    }
    m_event = kSPWallEventFollow;
    m_centre = Clamp(player->m_position);
    NotifyOthers(nullptr);
}

void TeamSPWall::SetTarget(const float* matrix16) {
    m_warpPosition = Clamp(EntityVec4{matrix16[12], matrix16[13], matrix16[14], matrix16[15]});
    m_event = kSPWallEventWarp;
    NotifyOthers(nullptr);
    // Stays set while a heat action runs, since Update returns before the line that clears it.
    m_keepPosition = 1;
}

void TeamSPWall::Update() {
    if (IsHActActive()) {
        m_event = kSPWallEventHeatAction;
        NotifyOthers(nullptr);
        g_SPWallHeatFlag = 0;
        return;
    }
    m_keepPosition = 0;
    if (Fighter* player = GetPlayerFighter()) {
        const EntityVec4 p = player->m_position;
        if (TeamWallHorizontalDistance(m_centre, p) > m_ringRadius * 0.5f) {
            m_event = kSPWallEventFollow;
            const EntityVec4 l = Clamp(p);
            const bool moved = std::fabs(l.x - m_centre.x) > 0.1f || std::fabs(l.y - m_centre.y) > 0.1f ||
                               std::fabs(l.z - m_centre.z) > 0.1f;
            if ((m_playerInside == 0 && m_outsideXZ == 0) || moved) {
                // The flags still describe the previous step here; they are refreshed below, after
                // the members were told.
                m_event = m_outsideBounds != 0 ? kSPWallEventLeftBounds
                                               : (m_playerInside != 0 ? kSPWallEventFollow : kSPWallEventMovedAway);
                m_centre = l;
                NotifyOthers(nullptr);
            }
            const float dx = std::fabs(p.x - m_centre.x), dy = std::fabs(p.y - m_centre.y),
                        dz = std::fabs(p.z - m_centre.z);
            m_playerInside = 0;
            // The centre is now the clamped player position or within 0.1 of it per axis, so a
            // larger offset means the clamp held the ring back. Past one side only, m_outsideXZ
            // stays 0 and members are told every step; past a corner it is 1 and they are told
            // only when the clamped point moves.
            if (dx >= 0.01f || dy >= 10.0f || dz >= 0.01f) {
                m_outsideBounds = 1;
                m_outsideXZ = dx >= 0.01f && dz >= 0.01f ? 1 : 0;
            } else {
                m_outsideBounds = 0;
            }
        } else {
            m_playerInside = 1;
        }
    }
    if (m_observerCount > 0) {
        DeleteWalls();
        BuildWalls();
    }
    m_someoneMoves = 0;
}

void TeamSPWall::DeleteWalls() {
    CActWallManager* manager = GetWallManager();
    for (int32_t i = 0; i < m_wallCount; ++i) {
        Wall* wall = m_walls[i];
        if (wall == nullptr) continue;
        // Taken out of the manager before it is destroyed, so the manager does not keep a pointer
        // to a dead wall.
        if (manager != nullptr) manager->RemoveWall(wall);
        DestroyWorldEntity(wall);
        m_walls[i] = nullptr;
    }
    m_wallCount = 0;
}

void TeamSPWall::BuildWalls() {
    const float pull = SPWallDifficulty() == 0 ? kSPWallPull : 0.0f;
    CActWallManager* manager = GetWallManager();
    auto pulled = [&](const TeamObserverBase* o) {
        const EntityVec4 s = static_cast<const CommuSPWall*>(o)->m_standingPoint;
        EntityVec4 d{m_centre.x - s.x, m_centre.y - s.y, m_centre.z - s.z, 0};
        const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // A member exactly on the centre has no direction; skipping the division leaves its point
        // unchanged. Otherwise, at difficulty 0, a member 4 away yields a wall end 3.35 away.
        if (len > 0) {
            d.x /= len;
            d.y /= len;
            d.z /= len;
        }
        return EntityVec4{s.x + d.x * pull, s.y + d.y * pull, s.z + d.z * pull, 0};
    };
    auto add = [&](const EntityVec4& a, const EntityVec4& b, uint32_t list) {
        if (m_wallCount >= kSPWallCapacity) return;
        auto* wall = new (std::nothrow) Wall(a, b, kSPWallHeight, kSPWallTagA, kSPWallTagB);
        if (wall == nullptr) return;
        wall->SetNameAndRegister("Wall");
        wall->OnWallSetup();
        if (manager != nullptr) manager->AddWall(wall, list);
        m_walls[m_wallCount++] = wall;
    };
    // The inner row's members, joined one to the next, then the last back to the first.
    const TeamObserverBase* first = m_first;
    const TeamObserverBase* last = first;
    int32_t pairs = 0;
    // Relies on the list order in which SetUpRing filled the inner row first. Ten per row give 9
    // joins and the closing wall; stopping at 60 walls keeps the last slot for that one.
    for (const TeamObserverBase* o = first; o != nullptr && o->m_next != nullptr && pairs < m_membersPerRow - 1 &&
                                            m_wallCount < kSPWallCapacity - 1;
         o = o->m_next, ++pairs) {
        add(pulled(o), pulled(o->m_next), 0);
        last = o->m_next;
    }
    if (pairs > 0 && first != nullptr && last != first) add(pulled(last), pulled(first), 2);
}
