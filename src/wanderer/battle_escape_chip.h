// AIChip_EscapeBTL takes a passer-by caught near a starting street fight out of the way: it dashes to an
// escape point while looking at the player, fades out and, when the fight's wall wants it, comes back as a
// generic onlooker standing in that wall (an AIChip_Audience or a battle-wall loop); otherwise it stays
// hidden.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"
#include "src/otl/trackable.h"
#include "src/wanderer/ai_chip.h"

constexpr uint16_t kAIChipKindEscapeBTL = 101;
// What the passer-by becomes after its escape.
constexpr int32_t kEscapeAfterNothing = 0;
constexpr int32_t kEscapeAfterAudience = 1;
constexpr int32_t kEscapeAfterWaller = 2;

class AIChip_EscapeBTL : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindEscapeBTL;
    // Escapes, then stands at wallPoint of the wall team as an onlooker placed at arrivePoint (kind 1: as a
    // battle-wall loop, otherwise as an audience onlooker).
    void BeginToWall(const EntityVec4& escape, const EntityVec4& wallPoint, const EntityVec4& arrivePoint,
                     int32_t wallId, int32_t kind);
    // Escapes and stays hidden.
    void Begin(const EntityVec4& escape);
    ~AIChip_EscapeBTL() override { Exit(); }
    void Exit() override;
    int32_t Update() override;

    EntityVec4 m_escapePoint;
    AIChipHandle m_lookHandle;
    EntityVec4 m_wallPoint;
    EntityVec4 m_arrivePoint;
    int32_t m_wallId = 0;
    int32_t m_afterMode = kEscapeAfterNothing;
    otl::weak_ref<Entity> m_escapeNode;

private:
    void PrepareOwner();
};

// The escape chip's creator and its two set-ups, in the form the battle-bystander set-up takes them through
// its escape hooks (a chip of another kind is left alone).
AIChip* MakeEscapeBTLChip();
void BeginEscapeBTLToWall(AIChip* chip, const EntityVec4& escape, const EntityVec4& wallPoint,
                          const EntityVec4& arrivePoint, int32_t wallId, int32_t kind);
void BeginEscapeBTL(AIChip* chip, const EntityVec4& escape);
