// Walls: box-shaped barriers with a collision quadrangle. CActWallManager (action 32, kind 5) owns the
// placed walls and keeps every wall in one of three lists; CActBattleAreaLimitWall (action 166) puts
// a wall across every pedestrian path that leaves a street battle's circle and removes them after.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/collision/collision_world.h"
#include "engine/collision/primitive_pool.h"
#include "src/entity/entity.h"
#include "src/entity/entity_management_method.h"
#include "src/otl/ilist.h"

class TeamWall;
namespace otl {
class delegate;
}

constexpr uint32_t kWallKind = 5;
constexpr int32_t kWallManagerActionId = 32;
constexpr uint32_t kWallCollisionKind = 0x4002;
constexpr uint32_t kWallListCount = 3;
constexpr uint32_t kWallSelectorList1 = 0x80000000u;
constexpr uint64_t kBattleWallCapacity = 33;
constexpr uint32_t kBattleWallCollisionFlags = 0xFFFFFA53u;  // -1453
constexpr float kBattleWallHeight = 5.0f;

class Wall : public Entity {
public:
    // size = (half width, height, depth); the quadrangle stands on the position across the heading.
    Wall(const EntityVec4& position, int32_t heading, const EntityVec4& size, uint32_t collisionFlags,
         uint32_t collisionKind);
    // A wall standing on the line from a to b, h high, facing across that line; the tags as above.
    Wall(const EntityVec4& a, const EntityVec4& b, float height, uint32_t collisionKind, uint32_t collisionFlags);
    ~Wall() override;
    virtual void OnWallSetup() {}

    // The wall's collision quadrangle primitive, or null when the primitive pool had no room for it.
    const ct::quadrangle* Quad() const { return ct::get_quadrangle(m_collisionHandle); }
    const EntityVec4& Size() const { return m_size; }
    uint32_t CollisionFlags() const { return m_collisionFlags; }

    otl::ilist_node<Wall> m_listLink;
    int32_t m_listIndex = -1;
    uint32_t m_wallFlags = 0;
    uint32_t m_collisionHandle = ct::kInvalidHandle;  // created with the wall, freed when it is deleted
    bool m_battleAreaWall = false;   // owned by the battle-area manager, which deletes it

protected:
    EntityVec4 m_size;
    uint32_t m_collisionFlags;
    uint32_t m_collisionKind;

private:
    void BuildBox(const EntityVec4& position, const EntityVec4& size);
};

class CWallWanderer : public Wall {
public:
    using Wall::Wall;
    ~CWallWanderer() override;
    // Gives the onlookers a point to go to (event 2).
    void PushAt(const EntityVec4& point);
    // Tells the onlookers whether the box (three vectors) overlaps the wall (1) or not (3, box kept).
    void TestBox(const ct::orbox& box);
    // Tells the onlookers to start over (event 0).
    void Reset();
    // The id of the wall's team of onlookers (-1 without one).
    int32_t GetTeamId() const;
    // Gives the wall its team of onlookers (the team action owns it).
    void SetTeam(TeamWall* team);
    // The team while the team action still holds it, else null.
    TeamWall* LiveTeam() const;
    TeamWall* m_teamWall = nullptr;
    uint32_t m_teamWallId = 0xFFFFFFFFu;  // checked before the team is touched: the team action may be gone
};

class CActWallManager final : public EntityManagementMethod {
public:
    using EntityManagementMethod::EntityManagementMethod;
    ~CActWallManager() override;

    void Update() override;
    uint32_t GetEntityKind() override { return kWallKind; }
    Entity* CreateEntity(PlacementRecord* record) override;
    int32_t DeleteEntity(Entity* entity) override;
    int32_t DeleteAllEntities() override;

    void AddWall(Wall* wall, uint32_t index);
    void RemoveWall(Wall* wall);
    bool HasWallWithHandle(uint32_t handle);
    // Widens box (min corner, max corner) by the corners of every wall of list 1; whether list 1 has walls.
    bool BoundsOfList1(EntityVec4 box[2]);
    otl::ilist<Wall>& List(uint32_t index) { return m_lists[index]; }

    otl::delegate* m_callback = nullptr;

    // Called (oldest first) when the manager clears its walls, before any wall is deleted: owners of walls
    // in the lists forget them there.
    void AddClearedHook(void (*function)(void*), void* context);
    void RemoveClearedHook(void (*function)(void*), void* context);

private:
    otl::ilist<Wall> m_lists[kWallListCount];
    std::vector<std::pair<void (*)(void*), void*>> m_clearedHooks;
};

constexpr int32_t kBattleAreaWallActionId = 166;

class CActBattleAreaLimitWall final : public EntityManagementMethod {
public:
    CActBattleAreaLimitWall(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActBattleAreaLimitWall() override;

    void Update() override {}
    void Draw() override {}
    int32_t DeleteAllEntities() override;

    void BuildWalls(const EntityVec4& centre, float radius);
    void ClearWalls();
    void UpdateAreaBox();
    bool SetAreaFromFixedWalls();
    void TestShapeAgainstWalls(const ct::orbox& shape);
    void ResetWallTeamStates();

    uint64_t WallCount() const { return m_wallCount; }
    Wall* WallAt(uint64_t i) const { return i < m_wallCount ? m_walls[i] : nullptr; }
    const EntityVec4& AreaCentre() const { return m_areaCentre; }
    const EntityVec4& AreaHalfExtents() const { return m_areaHalfExtents; }

private:
    void ResetAreaBox();
    void SetAreaBox(const EntityVec4& lo, const EntityVec4& hi);

    Wall** m_wallsFirst;
    uint64_t m_wallCount = 0;
    Wall* m_walls[kBattleWallCapacity] = {};
    EntityVec4 m_areaCentre;
    EntityVec4 m_areaHalfExtents;
};

CActWallManager* GetWallManager();
