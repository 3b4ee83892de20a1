// The referee of the boat chase: owns the two boats, the course route and the gauges; each race frame it
// reads the player's input, sets the CPU boat's speed, advances both boats, resolves their contacts with
// each other and with the obstacles, exchanges their attacks, refreshes the gauges and raises the escape flag
// once the CPU boat is 100 units away.
#pragma once

#include <cstdint>

#include "src/minigame/32BoatChase/mgbc_types.h"

class CChaseGauge;
class CMgBcBlockMan;
class CMgBcBoatEnemy;
class CMgBcBoatPlayer;
class CMgBcGaugeDistance;
class CSIXAXISListener;

constexpr uint32_t kBcBoatManEscaped = 0x1;
constexpr float kBcEscapeDistance = 100.0f;
constexpr float kBcRamDistance = 4.0f;
constexpr int32_t kBcHudItem = 8;
constexpr uint16_t kBcPlayerBoatMesh = 3;
constexpr uint16_t kBcEnemyBoatMesh = 4;
constexpr uint16_t kBcWakeMesh = 5;

class CMgBcBoatMan {
public:
    CMgBcBoatMan();
    virtual ~CMgBcBoatMan();
    CMgBcBoatMan(const CMgBcBoatMan&) = delete;
    CMgBcBoatMan& operator=(const CMgBcBoatMan&) = delete;

    void CreateGauges();
    void CreatePlayerBoat();
    void CreateEnemyBoat();
    // Takes `count` big-endian 48-byte route points, swapping them in place; null changes nothing. A count
    // outside 0-256 is refused (the route table holds 256 points), leaving the route as it was.
    bool LoadRoute(void* records, int32_t count);
    void BindModels();
    bool IsReady();
    void PlaceAtStart(float seaLevel);
    void StartRace();
    void Update(CSIXAXISListener* listener, CMgBcBlockMan* blocks);
    void UpdateLost();
    void UpdateWon();
    void EndRace(bool won);
    void StopEngineSounds();
    void StartEngineSounds();
    void PauseSounds(bool paused);
    void UpdateRiders();
    void UpdatePlayerRider();
    void UpdateVisibility(bool playerOn, bool enemyOn);
    void DrawShadowLayer0();
    void DrawShadowLayer1();
    void DrawShadowBrightness();
    void DrawOpaque();
    void DrawSorted();
    void Draw2D();
    int32_t HandlePlayerInput(CSIXAXISListener* listener);
    void Clear();
    void DeleteBoat(int32_t index);
    void DeleteBoats();

    int32_t GetPlayerHp() const;
    int32_t GetEnemyHp() const;
    void GetPlayerPosition(float* out) const;
    void GetEnemyPosition(float* out) const;
    int32_t GetPlayerHeading() const;
    int32_t GetEnemyHeading() const;
    bool IsPlayerBoosting() const;
    bool HasEscaped() const { return (m_flags & kBcBoatManEscaped) != 0; }

    CMgBcBoatPlayer* GetPlayer() const { return m_player; }
    CMgBcBoatEnemy* GetEnemy() const { return m_enemy; }
    const BcRoute& GetRoute() const { return m_route; }
    CChaseGauge* GetHpGauge(int32_t i) const { return m_hpGauges[i]; }
    CMgBcGaugeDistance* GetDistanceGauge() const { return m_distance; }

private:
    void ResolveContacts(CMgBcBlockMan* blocks);
    void PlayerAttack(int32_t request);
    void EnemyAttack(int32_t request);
    void GaugeStep();

    uint32_t m_flags = 0;
    CMgBcBoatPlayer* m_player = nullptr;
    CMgBcBoatEnemy* m_enemy = nullptr;
    BcBoatModelBinding m_models[2];
    BcRoute m_route;
    CChaseGauge* m_hpGauges[2] = {};
    CMgBcGaugeDistance* m_distance = nullptr;
};
