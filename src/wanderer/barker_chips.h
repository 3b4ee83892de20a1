// Street business. A barker stands at its post playing a touting motion, picks out a passer-by walking into
// the area in front of it (or the player), follows that person touting with a hand gesture, gives up when
// the person moves away or after a time, and returns to its post. A broker pair stages a deal: the waiting
// broker stands and waits; the walking broker joins it, walks up, faces it, both play the deal motion and
// the walker returns home.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"
#include "src/otl/trackable.h"
#include "src/wanderer/ai_chip.h"

class CommuBarking;
class CommuBroker;
class TeamBarking;
class TeamBroker;
class TeamSubjectBase;

constexpr int32_t kBarkerToutMotion = 1323;
constexpr int32_t kBarkerGestureMotion = 5781;
constexpr int32_t kBarkerFollowLimit = 900;
constexpr float kBarkerRunningSpeed = 1.3f;
constexpr int32_t kBarkerSideAngle = 9102;  // 50 degrees
constexpr float kBarkerYawLimit = 0.5235988f;
constexpr uint32_t kBarkerCustomerMaskOffset = 52;
constexpr int32_t kBrokerWaitDealMotion = 1667;
constexpr int32_t kBrokerWalkDealMotion = 4270;
// Broker team events.
constexpr int32_t kBrokerEventGo = 0;
constexpr int32_t kBrokerEventArrived = 1;
constexpr int32_t kBrokerEventDeal = 2;
constexpr int32_t kBrokerEventDone = 3;
constexpr int32_t kBrokerEventWaiterLeft = 4;

class AIChip_Barker : public AIChip {
public:
    static constexpr uint16_t kKind = 15;
    ~AIChip_Barker() override;
    void Begin(float radius, uint8_t ownMotion);
    static void OnTeamEvent(void* self, TeamSubjectBase* team);
    void Exit() override;
    int32_t Update() override;
    // Picks the player or the nearest counted passer-by ahead (null when none).
    Human* FindTarget();

    TeamBarking* m_team = nullptr;
    CommuBarking* m_observer = nullptr;
    uint32_t m_teamId = 0xFFFFFFFFu;
    float m_radius = 0;
    int32_t m_count = 0;
    float m_lastDistance = 0;
    uint8_t m_closing = 0;
    uint8_t m_awayFromHome = 0;
    uint8_t m_ownMotion = 0;
    otl::weak_ref<Entity> m_target;
    int32_t m_homeHeading = 0;
    EntityVec4 m_home;
    int32_t m_ownIdleMotion = 0;
    uint8_t m_gestureStarted = 0;
    AIChipHandle m_lookHandle;
    AIChipHandle m_traceHandle;
    AIChipHandle m_gestureHandle;

private:
    void PlayToutMotion();
    void TurnHome();
    float TargetDistance(Entity* target) const;
    void StartFollowing();
    void Stop();
};

class AIChip_BrokerWait : public AIChip {
public:
    static constexpr uint16_t kKind = 25;
    ~AIChip_BrokerWait() override;
    void Begin(float value);
    static void OnTeamEvent(void* self, TeamSubjectBase* team);
    void Exit() override;
    int32_t Update() override;
    // The step counter all waiting brokers of a program run share (tests reset it).
    static int32_t& SharedCounter();

    TeamBroker* m_team = nullptr;
    CommuBroker* m_observer = nullptr;
    uint32_t m_teamId = 0xFFFFFFFFu;
    int32_t m_partnerArrived = 0;
    int32_t m_dealGo = 0;
    int32_t m_dealDone = 0;
    otl::weak_ref<Entity> m_partner;
};

class AIChip_BrokerWalk : public AIChip {
public:
    static constexpr uint16_t kKind = 26;
    ~AIChip_BrokerWalk() override;
    void Begin(int32_t partnerId);
    static void OnTeamEvent(void* self, TeamSubjectBase* team);
    void Exit() override;
    int32_t Update() override;

    CommuBroker* m_observer = nullptr;
    int32_t m_partnerId = 0;
    int32_t m_mayWalk = 0;
    int32_t m_dealGo = 0;
    int32_t m_dealDone = 0;
    otl::weak_ref<Entity> m_partner;
};
