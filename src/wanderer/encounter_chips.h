// The encounter chips of a street gang: loitering between a few points near its post (EncountAround) or
// idling on the spot (EncountIdle), both with a watcher child (EncountModeChange) that keeps the member's
// encounter mode in step with what the player does; and EncountStart, which runs an enemy fighter to the
// player, turns it to him and puts it into its stance when the encounter battle begins.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/entity/entity.h"
#include "src/otl/trackable.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/encounter_records.h"

class Fighter;
struct PlacementRecord;

constexpr uint16_t kAIChipKindEncountStart = 69;
constexpr uint16_t kAIChipKindEncountModeChange = 141;

// Walker flags the loitering sets while it runs, and the second flag word's bit of a starting fighter.
constexpr uint32_t kEncountWalkerFlags = 0x800u | 0x4000000u;
constexpr uint32_t kEncountStartPlacementFlag = 0x4000u;
constexpr uint16_t kEncountCollisionGroup = 0xE000;
constexpr uint16_t kEncountCollisionGroupAfter = 0x8000;

// The encounter modes: 0-4 set up by the encounter, 5 the player is strong, 6 the player stares.
constexpr int32_t kEncountModeStrong = 5;
constexpr int32_t kEncountModeStared = 6;
constexpr int32_t kEncountCameraModeClose = 5;
constexpr float kEncountWatchDistance = 144.0f;
constexpr float kEncountStrongMeter = 0.3f;
constexpr float kEncountStareFrames = 30.0f;
constexpr float kEncountCameraFrames = 600.0f;
constexpr float kEncountStareRadiusSquared = 4096.0f;
constexpr float kEncountScreenScale = 2.0f / 3.0f;

// The motion keys of the look-around and the fighter's stance.
constexpr int32_t kEncountLookFirst = 211;
constexpr int32_t kEncountLookSecond = 210;
constexpr int32_t kEncountLookThird = 209;
constexpr int32_t kEncountStanceEntry = 220;
constexpr int32_t kEncountIdleDefaultLength = 180;

class AIChip_EncountModeChange : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindEncountModeChange;
    void Begin();
    int32_t Update() override;

    int32_t m_mode = -1;
    float m_centredFrames = 0;
    float m_cameraFrames = 0;
};

class AIChip_EncountAround : public AIChip {
public:
    static constexpr uint16_t kKind = 14;
    static constexpr int32_t kMaxPoints = 5;
    AIChip_EncountAround() = default;
    // The translator's set-up: the loitering points at walking distance `radius` from the post.
    void Begin(float radius, const void* ignored);
    void Exit() override;
    int32_t Update() override;
    // A talk starts: a talk without the owner ends the loitering.
    void OnTalkStart();

    EntityVec4 m_points[kMaxPoints];
    int32_t m_pointCount = 0;
    int32_t m_pointIndex = 0;
    int32_t m_quit = 0;
    AIChipHandle m_walk;
    int32_t m_registered = 0;

private:
    void WalkToNextPoint();
};

class AIChip_EncountIdle : public AIChip {
public:
    static constexpr uint16_t kKind = 17;
    // The translator's set-up: the idle motion by name (180 frames when the set lacks it).
    void BeginByName(const char* motionName);
    int32_t Update() override;

    int32_t m_idleMotion = 0;
    int32_t m_idleLength = 0;
    AIChipHandle m_idle;
    int32_t m_idleTimer = 0;

private:
    void StartIdle();
};

class AIChip_EncountStart : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindEncountStart;
    void Begin();
    void Exit() override;
    int32_t Update() override;

    otl::weak_ref<Entity> m_target;
    float m_stopDistance = 0;
};

AIChip* CreateAIChipEncountModeChange();
AIChip* CreateAIChipEncountStart();

// The loitering points of a post: the start first, then each candidate whose nearest path edge within
// 30.0 is not an action edge, at most five in all. Answers the count.
int32_t EncountCollectPoints(const EntityVec4& start, const EntityVec4* candidates, uint64_t count, EntityVec4* out);
// The battle set-up of one encounter member (the battle's members from the third on): it holds its motion
// and an EncountStart replaces its whole chip tree. False when it could not be given one.
bool EncountGiveStartChip(Fighter* fighter);
