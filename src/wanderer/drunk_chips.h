// The drunk's chips: AIChip_BoozerAction runs beside a drunk's walk and now and then makes it throw up,
// the passers-by around dodging aside; AIChip_BoozerSupport is the friend who walks at the drunk's side,
// holds it up or walks apart, and stands by while it throws up.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"
#include "src/otl/trackable.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/wanderer.h"

class Human;

constexpr uint16_t kAIChipKindBoozerAction = 149;
// Walker flag: the drunk throws up.
constexpr uint32_t kWalkerThrowingUp = 0x400;
constexpr int32_t kBoozerUrgeLimit = 2001;
constexpr float kBoozerDodgeRadius = 4.0f;
constexpr int32_t kBoozerThrowUpMotion = 4987;
constexpr int32_t kBoozerStandByMotion = 4986;
constexpr int32_t kBoozerHoldWalkMotion = 4984;
constexpr int32_t kBoozerStandEntry = 95;
constexpr int32_t kBoozerWalkEntry = 341;
// The friend holds the drunk when it stands within about 25 degrees of its side axis, walks apart when it
// is more than about 45 degrees off it.
constexpr float kBoozerHoldCos = 0.9f;
constexpr float kBoozerApartCos = 0.7f;

class AIChip_BoozerAction : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindBoozerAction;
    // The partner is not kept.
    void Begin(int32_t passive, Entity* partner);
    int32_t Update() override;
    // Every passer-by within reach of the drunk, except the drunk and fighters, dodges aside.
    void MakeOthersDodge();
    int32_t m_urge = 0;
    int32_t m_passive = 0;
};

class AIChip_BoozerSupport : public AIChip {
public:
    static constexpr uint16_t kKind = 148;
    void Begin(Entity* drunk);
    void Exit() override;
    int32_t Update() override;
    otl::weak_ref<Entity> m_drunk;
    AIChipHandle m_trace;
    int32_t m_drunkActing = 0;
    int32_t m_apart = 0;
    int32_t m_savedWalkMotion = 0;

private:
    void StartTrace();
    bool FriendHeld() const;
};

AIChip* CreateAIChipBoozerAction();
