// Police officers: the check-up (AIChip_PoliceCheckup) picks a passer-by walking past in front of the
// officer, calls him over (AIChip_PoliceCheckup_Questioned), questions him and lets him go; the idle officer
// (AIChip_PoliceIdle) stands with his map icon and head sign; the prowl (AIChip_Prowl) walks him along the
// path graph and makes him stop and look around at the nodes he passes (AIChip_OneAction).
#pragma once

#include <cstdint>

#include "src/entity/entity.h"
#include "src/otl/trackable.h"
#include "src/wanderer/ai_chip_kinds.h"

class CommuPoliceCheckup;
class PathEdge;
class PathNode;
class TeamSubjectBase;
class WanderingNavigator;

constexpr uint16_t kAIChipKindPoliceCheckupQuestioned = 158;
constexpr uint16_t kAIChipKindOneAction = 159;

// Check-up events written into the team.
constexpr int32_t kPoliceEventCome = 0;
constexpr int32_t kPoliceEventArrived = 1;
constexpr int32_t kPoliceEventAnswer = 2;
constexpr int32_t kPoliceEventGo = 3;
constexpr int32_t kPoliceEventOfficerGone = 4;

constexpr int32_t kPoliceChosenAngle = 5461;  // 30 degrees
constexpr int32_t kPoliceCallMotion = 5119;
constexpr int32_t kPoliceAfterCallMotion = 1356;
constexpr int32_t kPoliceQuestionEntry = 298;
constexpr int32_t kPoliceAnswerEntry = 287;
constexpr int32_t kPoliceComeMotion = 5120;
constexpr int32_t kPoliceLookAroundMotion = 3772;
constexpr int32_t kPoliceQuestionSteps = 120;
constexpr int32_t kPolicePauseSteps = 120;
constexpr int32_t kPolicePauseSpread = 200;
constexpr uint32_t kPoliceWalkerFlag = 0x4000000u;
constexpr uint32_t kPoliceMapIcon = 15;
constexpr int32_t kPoliceOwnHeading = 72;
constexpr int32_t kProwlKeepWalking = 3;
// The node name at which a prowling officer walks on ("立ち止まる" in Shift-JIS bytes).
inline constexpr char kProwlWalkOnName[] = "\x97\xa7\x82\xbf\x8e\x7e\x82\xdc\x82\xe9";

class AIChip_PoliceCheckup : public AIChipMinimalBase {
public:
    static constexpr uint16_t kKind = 56;
    ~AIChip_PoliceCheckup() override;
    void Begin(float radius);
    void Exit() override;
    int32_t Update() override;
    static void OnTeamEvent(void* self, TeamSubjectBase* team);
    // The first wandering walker within the radius, in front of the officer (under 30 degrees off his
    // heading), who was not questioned last; null when none qualifies.
    Human* ChoosePasserBy();
    float m_radius = 0.0f;
    int32_t m_waiting = 0;
    otl::weak_ref<Entity> m_questioned;
    otl::weak_ref<Entity> m_lastQuestioned;
    uint32_t m_teamId = 0xFFFFFFFFu;
    CommuPoliceCheckup* m_observer = nullptr;
    int32_t m_set = 0;

private:
    void Notify(int32_t event);
    void StartPause();
};

class AIChip_PoliceCheckup_Questioned : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindPoliceCheckupQuestioned;
    ~AIChip_PoliceCheckup_Questioned() override;
    void Begin(uint32_t teamId);
    void Exit() override;
    int32_t Update() override;
    static void OnTeamEvent(void* self, TeamSubjectBase* team);
    int32_t m_mode = 4;
    CommuPoliceCheckup* m_observer = nullptr;
    EntityVec4 m_meetingPoint;

private:
    // The officer of the team while the team and the membership last; null otherwise.
    Human* Officer() const;
};

class AIChip_PoliceIdle : public AIChip {
public:
    static constexpr uint16_t kKind = 61;
    void Begin();
    void Exit() override;
    int32_t Update() override;
    int32_t m_set = 0;
};

class AIChip_Prowl : public AIChipMinimalBase {
public:
    static constexpr uint16_t kKind = 57;
    ~AIChip_Prowl() override;
    void Begin(int32_t pathGroupId);
    void Exit() override;
    int32_t Update() override;
    // The navigator moved onto an edge: the officer stops at the nearer end node unless it is named for
    // walking on.
    void OnPathEdge(PathEdge* edge);
    WanderingNavigator* m_navigator = nullptr;
    int32_t m_pathGroupId = 0;
    int32_t m_stopCountdown = kProwlKeepWalking;
    int32_t m_set = 0;
};

class AIChip_OneAction : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindOneAction;
    // 0 plays the motion once, 2 is done; any other mode waits for ever.
    void Begin(int32_t mode) { m_mode = mode; }
    int32_t Update() override;
    int32_t m_mode = 0;
};

// The name text of a path node's placement record; null without a record or a name, or when the text
// does not end inside the record.
const char* PoliceNodeName(const PathNode* node);

// What the officers need that has no creator yet: the head-sign child (sign); null leaves him without one.
// The display chips' head sign set up with the sign.
AIChip* MakePoliceHeadSign(int32_t sign);
struct PoliceChipHooks {
    AIChip* (*createHeadSign)(int32_t sign) = MakePoliceHeadSign;
};
PoliceChipHooks& GetPoliceChipHooks();

AIChip* CreateAIChipPoliceCheckupQuestioned();
AIChip* CreateAIChipOneAction();
