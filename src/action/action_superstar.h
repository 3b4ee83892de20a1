// The arena audience rating (CActionSuperstar): an excitement value in [-1, 1] that fight events push and
// that drifts back to 0, a score the events add to, the crowd ambience whose volume follows the excitement,
// booing after bad moves and, by scenario flags, objects thrown into the ring or fighters pushed off it.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/fighter/spring_float.h"

class Fighter;

constexpr int32_t kSuperstarActionId = 197;
constexpr uint32_t kSuperstarEvents = 17;
constexpr int32_t kSuperstarScoreLimit = 32000;
constexpr uint32_t kCrowdCueSheet = 587;

class CActionSuperstar final : public CActionBase {
public:
    CActionSuperstar(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionSuperstar() override;

    void Start();
    void End(int32_t won);
    void AddEvent(int32_t event);
    // Turns a hit of the damage code into the event it is worth (hit kind 0-5, the attack's id).
    void ReportHit(Fighter* attacker, Fighter* target, int32_t hitKind, int32_t attackId);
    int16_t GetFinalScore(bool limitByProgress) const;
    void AddScore(int32_t n);
    void Update() override;
    void Draw() override {}

    struct EventState {
        uint8_t count = 0;
        uint8_t cooldown = 0;
    };
    // A timed slot: a countdown (-1 idle), a value and the slot's own step.
    struct TimedSlot {
        int32_t timer = -1;
        float value = 0.0f;
        int32_t repeats = 0;   // booing: plays still to come; thrown objects: objects left in the volley
        bool active = false;
    };

    EventState events[kSuperstarEvents];
    int32_t started = 0;
    int32_t ended = 0;
    int32_t timeLeft = 0;
    int32_t startHp = 0;
    int32_t won = 0;
    uint32_t ambienceCue = 0xFFFFFFFFu;
    int32_t lastAttackerSlot = -1;
    float excitement = 0.0f;
    SpringFloat smoothed{0.0f, 0.0f, 0.0f, 0.03125f, 0.5f};
    int32_t decayDelay = 0;
    int32_t ambienceStarted = 0;
    int16_t score = 0;
    int32_t introCountdown = 0;
    TimedSlot booing, thrownObjects, ringPush;
    uint32_t frames = 0;
    // The named scenario flags that start the thrown objects and the ring push (-1: none); the arena mission
    // names them.
    int32_t thrownObjectsFlag = -1;
    int32_t ringPushFlag = -1;
    // What the slots did, for the arena and for tests: boo cues played and their last volume, objects thrown
    // (model and spawn point of the last one).
    int32_t booPlays = 0;
    float lastBooVolume = 0.0f;
    int32_t objectsThrown = 0;
    const char* lastObjectModel = nullptr;
    float lastObjectPoint[4] = {};

private:
    bool IsSpecialArenaMode() const;
    void StepBooing();
    void StepThrownObjects();
    void StepRingPush();
    void PlayCrowdCue(uint32_t cue, float volume);
    // The bookkeeping of an event without its score: count, delay, cooldown and notice.
    void NoteEvent(int32_t event);
};

CActionSuperstar* GetSuperstar();
