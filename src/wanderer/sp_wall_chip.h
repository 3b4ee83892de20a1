// AIChip_SPWaller makes a passer-by one member of the special wall of a staged battle: a ring of people, some
// with shields, that its TeamSPWall arranges around the player and moves as a block. The member walks to its
// slot, plays a walking motion for the direction it moves in, holds while a heat action runs (playing an
// alarm motion when the heat action hit), and pushes the player back when he runs into it.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"
#include "src/wanderer/ai_chip.h"

class CommuSPWall;
class Human;
class TeamSPWall;
class TeamSubjectBase;

constexpr uint16_t kAIChipKindSPWallMember = 128;

// Flag word bits.
constexpr uint32_t kSPWallerSlotAssigned = 1u << 31;
constexpr uint32_t kSPWallerMoving = 1u << 30;
constexpr uint32_t kSPWallerFirstMove = 1u << 29;
constexpr uint32_t kSPWallerPendingMotion = 1u << 28;
constexpr uint32_t kSPWallerAlarm = 1u << 27;
constexpr uint32_t kSPWallerHold = 1u << 26;

// Looks: 0 and 1 carry shields, 2 is plain.
constexpr uint16_t kSPWallerPlainLook = 2;
constexpr int32_t kSPWallerLooks = 3;
// Motions per look: idle, bump, then the walks of quadrants 0 (ahead) to 3.
struct SPWallerMotions {
    int32_t idle;
    int32_t bump;
    int32_t walk[4];
};
extern const SPWallerMotions kSPWallerMotionTable[kSPWallerLooks];
constexpr int32_t kSPWallerAlarmMotions[] = {230, 2865, 2866, 229};

constexpr int32_t kSPWallerMaxMembers = 54;
constexpr int32_t kSPWallerEquipCount = 27;
constexpr int32_t kSPWallerRows = 2;
constexpr float kSPWallerSpacing = 1.2f;
constexpr int32_t kSPWallerBumpCooldown = 60;
constexpr float kSPWallerBumpReachSq = 0.35f;
constexpr int32_t kSPWallerPlayerBusyMode = 8;
constexpr float kSPWallerArriveDistance = 0.3f;
constexpr float kSPWallerCentreSlack = 0.1f;
constexpr const char* kSPWallerShieldModel = "c_em_S9_b001_shield_%02d";
constexpr const char* kSPWallerShieldObject = "ACYAM5001";

// A point raised by 2.0 and dropped onto the ground below (100 units down, collision mask 1); the raised
// point when nothing is below.
EntityVec4 SPWallerDropToGround(const EntityVec4& point);
// The quadrant (0 ahead, 2 behind, 1 and 3 the sides) of a signed 16-bit angle.
inline int32_t SPWallerQuadrant(int32_t angle) { return ((angle + 0x2000) >> 14) & 3; }

class AIChip_SPWaller : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindSPWallMember;
    // Joins (and when needed creates) the special wall and picks the member's look.
    void Begin();
    ~AIChip_SPWaller() override { Exit(); }
    void Exit() override;
    int32_t Update() override;
    void OnTeamEvent(TeamSubjectBase* team);
    // The player runs into the member: true when a bump is due (the cool-down starts).
    bool CheckBump();

    EntityVec4 m_savedPosition;
    EntityVec4 m_baseOffset;
    EntityVec4 m_offset;
    EntityVec4 m_targetCentre;
    CommuSPWall* m_observer = nullptr;
    uint32_t m_flagWord = 0;
    int32_t m_savedMotion = 0;
    uint16_t m_row = 0;
    uint16_t m_startDelay = 0;
    float m_speed = 1.0f;
    uint16_t m_look = kSPWallerPlainLook;
    uint16_t m_bumpCooldown = 0;
    uint64_t m_value = 0;

private:
    TeamSPWall* Wall() const;
    void PlayIdle(bool forced);
    int32_t StartBump(uint32_t waitState);
};
