// Crossing the street: when a wandering walker's navigator enters a crosswalk edge, AIChip_Crosswalk picks
// a way of crossing (plainly, phoning or mailing) and runs it as a child. Each waits at the kerb while the
// pedestrian light says stop, faces along the crosswalk, sets off at walk and hurries while it blinks.
#pragma once

#include <cstdint>

#include "src/wanderer/ai_chip.h"
#include "src/wanderer/navigator.h"

constexpr uint16_t kAIChipKindCrosswalk = 93;
constexpr uint16_t kAIChipKindWalkPhone = 105;
constexpr uint16_t kAIChipKindWalkMail = 106;
constexpr uint16_t kAIChipKindWalkNormal = 107;

// Pedestrian light states.
constexpr int32_t kSignalWalk = 0;
constexpr int32_t kSignalBlinking = 1;

// Action-set entries of the crossing.
constexpr int32_t kCrossStand = 95;
constexpr int32_t kCrossWalk = 341;
constexpr int32_t kCrossHurry = 184;
constexpr int32_t kCrossWalkPhoning = 345;
constexpr int32_t kCrossWalkMailing = 344;
constexpr int32_t kCrossPhoneOutCall = 143;
constexpr int32_t kCrossPhoning = 142;
constexpr int32_t kCrossPhoneOutMail = 132;
constexpr int32_t kCrossMailing = 131;
constexpr int32_t kCrossPhoneAway = 130;
constexpr int32_t kCrossKerbLine = 17;
constexpr int32_t kCrossHand = 3;

// Walker flags: holds a prop; the styles that take no phone out.
constexpr uint32_t kWalkerHoldsProp = 0x1000000;
constexpr uint32_t kWalkerPhoning = 0x8000;
constexpr uint32_t kWalkerMailing = 0x4000;
constexpr uint32_t kWalkerNoPhoneA = 0x800000;
constexpr uint32_t kWalkerNoPhoneB = 0x400000;
constexpr uint32_t kHumanRecordNoPhone = 0x20000;

// Player collision is switched on within 2.0 and off beyond sqrt(12).
constexpr float kCrossCollisionOnSq = 4.0f;
constexpr float kCrossCollisionOffSq = 12.0f;

// The held phone model by carry category.
const char* CrosswalkPhoneModel(int32_t carryCategory);

class AIChip_Crosswalk : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindCrosswalk;
    void Begin(WanderingNavigator* navigator);
    void Exit() override;
    int32_t Update() override;

    WanderingNavigator* m_navigator = nullptr;
    AIChipHandle m_walk;
    int32_t m_crossStyle = 0;
};

class AIChipCrossWalker;

// A crossing walker's entry in its navigator's edge-entered callbacks.
struct CrosswalkEdgeBody final : NavigatorEdgeCallback {
    explicit CrosswalkEdgeBody(AIChipCrossWalker* chip) : m_chip(chip) {}
    void Invoke(PathEdge* edge) override;
    AIChipCrossWalker* m_chip;
};

// What the three ways of crossing share: the navigator, the go flag its edge callback sets, and the
// kerb's common steps.
class AIChipCrossWalker : public AIChip {
public:
    void Begin(WanderingNavigator* navigator);
    // A walker dropped before its exit ran still leaves the navigator's list.
    ~AIChipCrossWalker() override;
    void Exit() override;
    void OnEdge(PathEdge* edge);

    WanderingNavigator* m_navigator = nullptr;
    int32_t m_mayGo = 0;
    CrosswalkEdgeBody* m_edgeBody = nullptr;

protected:
    // Pushes a turn along the current edge; false (and the stand queued) without an edge.
    bool FaceCrossing();
    void SayKerbLine();
    // Delays the chip 5 to 14 steps.
    void PauseRandomly();
    void Queue(int32_t entry);
    bool MotionMayBeLeft();
    bool HoldsProp() const;
    int32_t Signal() const;
    void TakePhone(uint32_t styleFlag);
    void PutPhoneAway(uint32_t styleFlag);
    int32_t m_standQueued = 0;
};

class AIChip_WalkNormal : public AIChipCrossWalker {
public:
    static constexpr uint16_t kKind = kAIChipKindWalkNormal;
    int32_t Update() override;
};

class AIChip_WalkPhone : public AIChipCrossWalker {
public:
    static constexpr uint16_t kKind = kAIChipKindWalkPhone;
    void Begin(WanderingNavigator* navigator) {
        AIChipCrossWalker::Begin(navigator);
        m_waited = 0;
    }
    int32_t Update() override;
    int32_t m_waited = 0;
};

class AIChip_WalkMail : public AIChipCrossWalker {
public:
    static constexpr uint16_t kKind = kAIChipKindWalkMail;
    void Begin(WanderingNavigator* navigator) {
        AIChipCrossWalker::Begin(navigator);
        m_waitFrames = 0;
        m_waited = 0;
    }
    int32_t Update() override;
    int32_t m_waitFrames = 0;
    int32_t m_walkKey = 0;
    int32_t m_waited = 0;
};

AIChip* CreateAIChipCrosswalk();
AIChip* CreateAIChipWalkNormal();
AIChip* CreateAIChipWalkPhone();
AIChip* CreateAIChipWalkMail();
