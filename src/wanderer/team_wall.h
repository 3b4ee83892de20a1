// The teams of onlookers that stand at walls: TeamWall, the onlookers of one battle-area wall, told what
// was tested against the wall; TeamSPWall, the ring of onlookers around the player in a staged battle,
// whose inner row closes the arena with walls rebuilt every frame.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"
#include "src/wanderer/team_action.h"

class CWallWanderer;
class Wall;

// Events of a battle-area wall's team.
constexpr int32_t kTeamWallEventReset = 0;
constexpr int32_t kTeamWallEventOverlap = 1;
constexpr int32_t kTeamWallEventPush = 2;
constexpr int32_t kTeamWallEventClear = 3;

class TeamWall;
class CommuWall : public TeamObserver<TeamWall> {};
class TeamWall : public TeamSubject<TeamWall, 8> {
public:
    using ObserverType = CommuWall;
    TeamObserverBase* MakeObserver() override { return new CommuWall; }

    CWallWanderer* m_wall = nullptr;
    EntityVec4 m_pushPoint;
    EntityVec4 m_box[3];  // the box last tested without overlap
    int32_t m_event = 0;
};

// Events of the special wall, in the order of a battle.
constexpr int32_t kSPWallEventSetUp = 9;
constexpr int32_t kSPWallEventFollow = 10;
constexpr int32_t kSPWallEventMovedAway = 11;
constexpr int32_t kSPWallEventLeftBounds = 12;
constexpr int32_t kSPWallEventHeatAction = 13;
constexpr int32_t kSPWallEventWarp = 14;

constexpr int32_t kSPWallCapacity = 61;  // 60 ring walls and the closing wall
constexpr float kSPWallHeight = 1.0f;
constexpr float kSPWallPull = 0.65f;
constexpr uint32_t kSPWallTagA = 0;
constexpr uint32_t kSPWallTagB = 0xFFFFFF53u;  // -173
constexpr const char* kSPWallObjectKind = "ACYAM5001";

class TeamSPWall;
class CommuSPWall : public TeamObserver<TeamSPWall> {
public:
    uint64_t m_value = 0;
    EntityVec4 m_standingPoint;  // the member's position, copied in by its chip while it walks
};

class TeamSPWall : public TeamSubject<TeamSPWall, 9> {
public:
    using ObserverType = CommuSPWall;
    TeamSPWall();
    ~TeamSPWall() override;
    TeamObserverBase* MakeObserver() override { return new CommuSPWall; }

    // Places the observers in rows around the player (n members per row, -1: all observers / rows) and
    // tells each its offset and index.
    void SetUpRing(int32_t rows, float spacing, int32_t n);
    // A heat action moves the fight: the ring's warp point is the matrix translation, clamped.
    void SetTarget(const float* matrix16);
    void ResetBounds();
    // Follows the player and rebuilds the walls between the inner row's members.
    void Update() override;
    void DeleteWalls();
    void BuildWalls();
    int32_t WallCount() const { return m_wallCount; }
    Wall* WallAt(int32_t i) const { return i >= 0 && i < m_wallCount ? m_walls[i] : nullptr; }

    EntityVec4 m_centre;
    EntityVec4 m_memberOffset;
    EntityVec4 m_boundsMin{-1000, -1000, -1000, -1000};
    EntityVec4 m_boundsMax{1000, 1000, 1000, 1000};
    EntityVec4 m_warpPosition;
    int32_t m_event = 0;
    float m_ringRadius = 0;
    int32_t m_membersPerRow = 0;
    int32_t m_memberIndex = 0;
    uint8_t m_someoneMoves = 0;
    uint8_t m_playerInside = 1;
    uint8_t m_outsideXZ = 0;
    uint8_t m_outsideBounds = 0;
    int32_t m_keepPosition = 0;
    Wall* m_walls[kSPWallCapacity] = {};
    int32_t m_wallCount = 0;

private:
    EntityVec4 Clamp(const EntityVec4& p) const;
    static void OnWallsCleared(void* self);
};

// Set by the heat-action effect code, read by the ring members' chips, cleared by the special wall.
extern int32_t g_SPWallHeatFlag;
// Counts the ring members that are certainly equipped; below 0 nobody is.
extern int32_t g_SPWallEquipCountdown;
// Whether the next ring member is equipped.
int32_t SPWallEquipGate();
// The difficulty level the ring's wall pull depends on (0 = easiest pulls the walls in): the game data's
// difficulty byte while the save data exists, else the settable level below (tools and tests).
int32_t SPWallDifficulty();
int32_t& SPWallDifficultyLevel();
