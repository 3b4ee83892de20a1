// Small chips of the scenario and crowd code: AIChip_PairWalkRandomMot (one of two passers-by walking side
// by side now and then plays a paired gesture), AIChip_ReturnHomeLater (waits until the player has moved
// away, then walks home), AIChip_NPCAudience (joins the wall of onlookers around a fight) and
// AIChip_ShowPub (a dancer of the show pub moving to the show's music).
#pragma once

#include <cstdint>

#include "src/entity/entity.h"
#include "src/otl/trackable.h"
#include "src/wanderer/ai_chip.h"

class Human;

class AIChip_PairWalkRandomMot : public AIChip {
public:
    static constexpr uint16_t kKind = 161;
    void Begin(Human* partner, int32_t mode, int32_t secondWord);
    // Resume points 62 (idling for ever) and 92 (walking).
    int32_t Update() override;
    // The action-set entry of the next gesture (draws the shared generator once, or not at all for a
    // unique human with a non-zero mode).
    static int32_t ChooseGesture(Human* human, int32_t mode);

    otl::weak_ref<Entity> m_partner;
    int32_t m_mode = 0;
    AIChipHandle m_gesture;
    int32_t m_secondWord = 0;
    int32_t m_countdown = 0;

private:
    void StartGesture(Human* partner);
};

class AIChip_ReturnHomeLater : public AIChip {
public:
    static constexpr uint16_t kKind = 36;
    int32_t Update() override;
};

constexpr uint32_t kNPCAudienceEntityFlag = 0x4000000;
constexpr uint16_t kNPCAudienceCollisionGroup = 0x4000;
constexpr uint32_t kNPCAudienceWallSkipped = 0x40000000;
constexpr float kNPCAudienceCapsuleRadius = 0.35f;

class AIChip_NPCAudience : public AIChip {
public:
    static constexpr uint16_t kKind = 50;
    void Begin() { m_ready = 0; }
    // Resume points 35 (looking for a wall) and 40 (watching).
    int32_t Update() override;
    // Takes a wall of the fight: the first whose line of sight from the player to the flagged fighter stays
    // clear of the line from the wall to this member, else the last usable one.
    void FindWall();

    EntityVec4 m_wallPoint;
    EntityVec4 m_offset;
    int32_t m_wallTeamId = -1;
    int32_t m_ready = 0;
};

constexpr int32_t kShowPubModeFirstMotion = 4112;
constexpr int32_t kShowPubModeSecondMotion = 3905;
constexpr int32_t kShowPubFallbackEntry = 95;

class AIChip_ShowPub : public AIChip {
public:
    static constexpr uint16_t kKind = 27;
    // Resume point 68: every step.
    int32_t Update() override;
};

AIChip* CreateAIChipPairWalkRandomMot();
