// Scatter chips: a knot of passers-by breaks up in a scene. The leader plays a short sequence and walks
// away; each member waits for the leader's last motion, turns to the leader, reacts and walks away too.
// A passer-by the camera sees when its chip starts does not scatter: it is hidden and its chip ends as soon
// as the camera no longer sees it.
#pragma once

#include <cstdint>

#include "src/otl/trackable.h"
#include "src/wanderer/ai_chip.h"

class Entity;

constexpr uint32_t kWalkerHiddenByScatter = 0x4000000u;
constexpr int32_t kScatterLeaderFirstMotion = 1347;
constexpr int32_t kScatterLeaderCueMotion = 5118;
constexpr int32_t kScatterSearchLimit = 300;

class AIChip_ScatterLeader : public AIChip {
public:
    static constexpr uint16_t kKind = 51;
    void Begin();
    int32_t Update() override;
    int32_t m_conversation = 0;
};

class AIChip_ScatterMember : public AIChip {
public:
    static constexpr uint16_t kKind = 52;
    void Begin(int32_t leaderId);
    int32_t Update() override;

    int32_t m_leaderId = 0;
    otl::weak_ref<Entity> m_leader;
    int32_t m_wait = 0;
    int32_t m_waitLength = 0;
    int32_t m_stop = 0;
    int32_t m_search = 0;
};

// Both chips end the same way: the passer-by walks on as an ordinary walker behind the chip.
int32_t ScatterWalkAway(AIChip* chip);

struct WandererCommandBlock;
// The translator's set-up of the street scene chips (barker, brokers, tout, scatter) from a command's words;
// other chips are left as they are. (Defined with the street chips' services.)
void BeginStreetChipFromCommand(AIChip* chip, int32_t command, const WandererCommandBlock* block);
