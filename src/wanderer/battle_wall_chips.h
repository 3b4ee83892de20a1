// The ring of onlookers a scenario places around a scripted street fight. AIChip_ScenarioBTLWaller walks in
// to its spot from behind while fading in, turns to the player and runs the onlooker loop;
// AIChip_ScenarioBTLWallerMain is that loop: it keeps to its spot, watches the player, cowers when he comes
// close on guard and looks at any downed fighter nearby; AIChip_ScenarioBTLWallerNoBibiri never cowers, it
// loops its own motion and faces the player.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"
#include "src/wanderer/ai_chip.h"

class CommuWall;
class Human;
class TeamSubjectBase;

constexpr uint16_t kAIChipKindScenarioBTLWaller = 23;
constexpr uint16_t kAIChipKindScenarioBTLWallerMain = 34;
constexpr uint16_t kAIChipKindScenarioBTLWallerNoBibiri = 37;

// The onlookers' distances.
constexpr float kBattleWallSpotSlack = 0.5f;
constexpr float kBattleWallAlarmRange = 10.0f;
constexpr float kBattleWallCowerRange = 5.0f;
constexpr float kBattleWallFighterRange = 10.0f;
constexpr int32_t kBattleWallDownedState = 4;
constexpr int32_t kBattleWallAlarmDelays = 15;

// Where a walking-in onlooker starts: a point of the path graph behind its spot, farther from the player
// than from the search point; the spot itself when none qualifies.
EntityVec4 BattleWallStartPoint(Human* human, const EntityVec4& spot);
// Plays the onlooker's own idle motion, or the action set's idle (entry 60) when it has none.
void BattleWallPlayOwnIdle(Human* human, int32_t ownMotion);

class AIChip_ScenarioBTLWaller : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindScenarioBTLWaller;
    void Begin();
    int32_t Update() override;

    EntityVec4 m_spot;
    int32_t m_ownMotion = 0;
    AIChipHandle m_walkHandle;
    AIChipHandle m_turnHandle;
    float m_opacity = 0;
};

class AIChip_ScenarioBTLWallerMain : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindScenarioBTLWallerMain;
    // A new chip of this kind for the current owner, from the AI-chip pool; null when the pool is empty.
    static AIChip* Create();
    // The current position is the spot, the placement record's motion its own.
    void BeginFromScenario();
    void BeginAt(int32_t motion, const EntityVec4& spot);
    // A bare spot: no own motion, no wall.
    void BeginAtSpot(const EntityVec4& spot);
    // A spot at a battle-area wall: the onlooker joins the wall's team.
    void BeginInWall(const EntityVec4& spot, int32_t wallId);
    ~AIChip_ScenarioBTLWallerMain() override;
    void Exit() override;
    int32_t Update() override;
    void OnTeamEvent(TeamSubjectBase* team);

    EntityVec4 m_spot;
    int32_t m_ownMotion = 0;
    AIChipHandle m_walkHandle;
    AIChipHandle m_lookHandle;
    int32_t m_wallId = 0;
    CommuWall* m_observer = nullptr;

private:
    void CommonSetUp();
    // The walk to the spot pushed in front of this chip, or tracked in the walk handle.
    void PushWalkToSpot(float radius);
    // Looks for a downed fighter near the owner; true when a look at one was started.
    bool StartLookAtDownedFighter();
    bool DownedFighterNear(Entity** found);
};

// The creator by the name table's pattern (the main loop's own Create).
AIChip* CreateAIChipScenarioBTLWallerMain();

class AIChip_ScenarioBTLWallerNoBibiri : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindScenarioBTLWallerNoBibiri;
    void Begin();
    int32_t Update() override;

    int32_t m_ownMotion = 0;
    AIChipHandle m_handle;
};
