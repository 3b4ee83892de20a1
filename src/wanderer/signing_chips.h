// Signing chips: a street tout waits on his spot, stops a passer-by who walks toward him, calls out and,
// by his persistence level, works on him in front of him until he gives up. The tout runs AIChip_Sign; the
// stopped passer-by loses his chips and runs AIChip_SignMember; both belong to one two-member TeamSigning.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"
#include "src/otl/trackable.h"
#include "src/wanderer/ai_chip.h"

class CommuSigning;
class TeamSigning;
class TeamSubjectBase;

// Event words of the signing team.
constexpr int32_t kSignEventArrived = 7;
constexpr int32_t kSignEventMemberDone = 8;
constexpr int32_t kSignEventGiveUp = 9;
constexpr uint32_t kSignKindsMaskOffset = 52;
constexpr uint32_t kSignCharacterNoSign = 0x20000;
constexpr uint32_t kWalkerSignedHold = 0x40000;
constexpr uint32_t kWalkerSignedStop = 0x800;
constexpr int32_t kSignMotionEntries[8] = {290, 322, 278, 291, 298, 299, 305, 306};

class AIChip_Sign : public AIChip {
public:
    static constexpr uint16_t kKind = 18;
    ~AIChip_Sign() override;
    void Begin(float radius, int32_t level, float distance);
    static void OnTeamEvent(void* self, TeamSubjectBase* team);
    void Exit() override;
    int32_t Update() override;
    // The nearest qualifying wandering walker ahead of the tout (null when none).
    Human* FindTarget();

    TeamSigning* m_team = nullptr;
    CommuSigning* m_observer = nullptr;
    uint32_t m_teamId = 0xFFFFFFFFu;
    float m_radius = 0;
    int32_t m_level = 0;
    float m_distance = 0;
    int32_t m_signIndex = 0;
    int32_t m_stepCounter = 0;
    int32_t m_workCounter = 0;
    float m_startDistance = 0;
    int32_t m_closingIn = 0;
    int32_t m_giveUp = 0;
    int32_t m_memberDone = 0;
    otl::weak_ref<Entity> m_target;
    otl::weak_ref<Entity> m_lastTarget;
    int32_t m_homeHeading = 0;
    AIChipHandle m_lookHandle;
    int32_t m_waitSteps = 0;  // the leave state's wait while a conversation runs

private:
    int32_t Engage();
    void PlaySignMotion();
    void Release();
    int32_t Reset();
};

class AIChip_SignMember : public AIChip {
public:
    static constexpr uint16_t kKind = 95;
    ~AIChip_SignMember() override;
    void Begin(Human* tout, int32_t level, uint32_t teamId, const EntityVec4& point);
    static void OnTeamEvent(void* self, TeamSubjectBase* team);
    // The member's part is over: the tout may go on.
    void Finish();
    void Exit() override;
    int32_t Update() override;

    CommuSigning* m_observer = nullptr;
    int32_t m_level = 0;
    EntityVec4 m_point;
    int32_t m_signIndex = 0;
    int32_t m_stepCounter = 0;
    int32_t m_done = 0;
    otl::weak_ref<Entity> m_tout;
    AIChipHandle m_lookHandle;
    int32_t m_waitSteps = 0;

private:
    // A conversation (other than kind 3) while the member stands in the cut area fades him out.
    bool FadeRule();
    void PlaySignMotion();
};

AIChip* CreateAIChipSignMember();
