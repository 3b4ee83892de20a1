// The enemy AI's per-enemy record and the contract every think routine is written against.
//
// Each enemy owns one EnemyControl. Once a frame EnemyControl::Update builds an EnemySituation, runs the
// installed think routine and turns its decision into the fighter's input record: either directly for one
// frame, or through numbered action sequences (enemy_sequences.h) that it plays out over the next frames.
// A kind's behaviour is installed by the installer that the 178-entry installer table holds for its fighter
// kind (enemy_installers.h): think routine, posture hooks, weighted list, ranges, flags and movesets.
#pragma once

#include <cstdint>

#include "src/fighter/fighter.h"
#include "src/mission/mt_random.h"

class EnemyControl;
class Enemy;

// The sequence id that means "none": empty queue slot, no current sequence, end of a weighted list.
constexpr uint32_t kEnemySequenceNone = 244;
constexpr uint32_t kEnemySequenceCount = 244;
constexpr int32_t kEnemyPostureCount = 17;
constexpr int32_t kEnemyQueueSlots = 16;
constexpr int32_t kEnemyKindTimers = 16;
constexpr int32_t kEnemyKindScratch = 20;
constexpr int32_t kEnemyInstallerKinds = 178;

// Command bits of the input record's held and pressed words.
constexpr uint16_t kEnemyButtonAttack = 0x01;
constexpr uint16_t kEnemyButtonHeavy = 0x02;
constexpr uint16_t kEnemyButtonGrab = 0x04;
constexpr uint16_t kEnemyButtonQuickstep = 0x08;
constexpr uint16_t kEnemyButtonStance = 0x10;
constexpr uint16_t kEnemyButtonRun = 0x20;
constexpr uint16_t kEnemyButtonGuard = 0x40;

// Distance bits of EnemySituation::rangeFlags (set when the horizontal distance is below the bound).
constexpr uint32_t kRange1_8 = 0x1;
constexpr uint32_t kRange2_8 = 0x2;
constexpr uint32_t kRange2_2 = 0x4;
constexpr uint32_t kRange3_2 = 0x8;
constexpr uint32_t kRange2_6 = 0x10;
constexpr uint32_t kRange3_6 = 0x20;
constexpr uint32_t kRange5_0 = 0x40;
constexpr uint32_t kRange6_0 = 0x80;
constexpr uint32_t kRange7_0 = 0x100;
constexpr uint32_t kRange8_0 = 0x200;
constexpr uint32_t kRange1_4 = 0x400;
constexpr uint32_t kRange2_0 = 0x800;
constexpr uint32_t kRangeClose = 0x10000;
constexpr uint32_t kRangeEngage = 0x20000;
constexpr uint32_t kRangeAttack = 0x40000;
constexpr uint32_t kRangeAttackMinus1 = 0x80000;
constexpr uint32_t kRangeAttackPlus1 = 0x100000;

// What a think routine sees of this frame; built by EnemyControl::Update before the routine runs. Everything
// from targetSight on is filled only when there is a target.
struct EnemySituation {
    int32_t kind = 0;
    int32_t posture = 0;
    int32_t motion = 0;
    int32_t targetBearing = 0;  // 16-bit angle: direction to the target minus own facing
    int32_t selfBearing = 0;    // 16-bit angle: direction from the target to us minus the target's facing
    float distanceSq = 0.0f;
    float heightDiff = 0.0f;
    uint8_t chanceNear = 0;
    uint8_t chanceFar = 0;
    uint8_t chanceDefense = 0;
    uint8_t chanceSway = 0;
    uint8_t difficulty = 0;
    uint8_t easyCoin = 0;
    int32_t targetSight = 0;
    uint32_t rangeFlags = 0;
    int32_t targetPosture = 0;
    int32_t targetMotion = 0;
    uint8_t targetMotionFlag17 = 0;
    uint8_t targetHelpless = 0;
    uint8_t targetState20 = 0;
    uint8_t targetOpen = 0;
    uint8_t targetMotionClass = 0;
    Fighter* target = nullptr;
};

// A think routine: decides the frame. 1 = decided (the input record as written is used); 2 = go straight to
// the sequence player; 0 = call the posture hook (when installed, the near chance is not 0 and no release or
// keep frames are left), then the sequence player when the hook answers 0.
using EnemyThinkFn = int32_t (*)(EnemyControl& control, const EnemySituation& situation, FighterInputRecord& input);
// A posture hook: non-zero when it has handled the frame.
using EnemyPostureHook = int32_t (*)(EnemyControl& control, const EnemySituation& situation);
// An installer: gives a freshly built control its kind's behaviour.
using EnemyInstallFn = void (*)(EnemyControl& control);
// The control hook that Enemy::CallControlHook forwards to (no installer sets one).
using EnemyControlHookFn = int32_t (*)(EnemyControl& control, int32_t a, int32_t b);

// One pair of a weighted sequence list; a list ends with a pair whose sequence is kEnemySequenceNone. Only the
// low byte of a weight counts.
struct EnemyWeightedEntry {
    uint32_t weight;
    uint32_t sequence;
};

// The motion facts the AI reads of a fighter (see Fighter::AiMotionView).
using EnemyMotionView = Fighter::AiMotionView;

class EnemyControl {
public:
    explicit EnemyControl(Fighter* owner);
    virtual ~EnemyControl();
    EnemyControl(const EnemyControl&) = delete;
    EnemyControl& operator=(const EnemyControl&) = delete;

    // Installs the kind's AI: chances from the battle settings and the level, random seeds, cooldown cap, then
    // the installer of the fighter kind.
    void InstallByKind();

    // The per-frame step (target may be null).
    void Update(FighterInputRecord& input, Fighter* target);

    // Sequence queue.
    void ClearHeldInputs();
    void ClearQueue();
    uint32_t PushSequence(uint32_t id);
    uint32_t PushSequenceUnique(uint32_t id);
    bool IsQueueNonEmpty() const { return queueRead != queueWrite; }
    bool IsIdle() const { return currentSequence == kEnemySequenceNone && releaseFrames == 0 && keepFrames == 0; }
    bool IsSequencePending(uint32_t id) const;
    bool IsStanceReady() const;

    // Choices and rolls.
    uint32_t PickWeighted(const EnemyWeightedEntry* list);
    int32_t RollEvery(int32_t a, int32_t b, int32_t counter);
    void ResetRoll(int32_t counter);
    static int32_t PercentLerp(int32_t p, int32_t lo, int32_t hi);
    // One test of randomA mod 100 against a chance.
    bool RollChance(int32_t chance);
    // The cooldown-gated roll of kind 0 near, 1 far, 2 defense, 3 sway: false while the cooldown runs; else
    // resets the cooldown from the installed chance and rolls the situation's chance.
    bool CooldownGatedRoll(int32_t which, const EnemySituation& situation);
    uint8_t& CooldownOf(int32_t which);

    // Situation questions.
    static bool IsTargetClose(const EnemySituation& s) { return s.distanceSq < 6.25f; }
    bool IsInFrontOfTarget(const EnemySituation& s) const;
    bool IsTargetStrikeable(const EnemySituation& s) const;
    bool IsTargetOpenAhead(const EnemySituation& s) const;
    bool IsTargetOpenAheadLate(const EnemySituation& s) const;

    // Step pickers: a quickstep (154-162) or run (129-138) sequence toward a free side, or 244.
    uint32_t PickStepByBearing(const EnemySituation& s, int32_t flag);
    uint32_t PickStepTriple(const EnemySituation& s);
    uint32_t PickStepSequence(int32_t flag);
    uint32_t PickRandomStep(int32_t flag);
    uint32_t PickSideRun();
    uint32_t PickStepDirection();
    static uint32_t StepToRun(uint32_t id);

    // Goals.
    void SetGoal(const float point[4]);
    void MoveTo(const float point[4]);
    int32_t MoveTowardFighter(Fighter* other, int32_t pathValue, int32_t force);
    int32_t MoveToGoal(const EnemySituation& s, FighterInputRecord& input, int32_t mode, float stopDistance,
                       int32_t flag, int32_t extra);

    // Heat actions.
    int32_t GetPlayingHeatArchive() const;
    bool HasHeatCandidate() const;
    bool IsHeatCandidate(int32_t id) const;

    // The shared routines and hooks.
    static void InstallDefault(EnemyControl& c);
    static int32_t ThinkDefault(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input);
    static int32_t ThinkByHeldWeapon(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input);
    static int32_t HookHoldDefault(EnemyControl& c, const EnemySituation& s);
    static int32_t HookDownDefault(EnemyControl& c, const EnemySituation& s);
    static int32_t HookHeldDefault(EnemyControl& c, const EnemySituation& s);
    // The seven shared arena installers and think routines (they read arenaStyle, arenaFlag and arenaStance).
    static void InstallArenaA(EnemyControl& c);
    static void InstallArenaB(EnemyControl& c);
    static void InstallArenaC(EnemyControl& c);
    static void InstallArenaD(EnemyControl& c);
    static void InstallArenaE(EnemyControl& c);
    static void InstallArenaF(EnemyControl& c);
    static void InstallArenaG(EnemyControl& c);
    static int32_t ThinkArenaA(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input);
    static int32_t ThinkArenaB(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input);
    static int32_t ThinkArenaC(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input);
    static int32_t ThinkArenaD(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input);
    static int32_t ThinkArenaE(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input);
    static int32_t ThinkArenaF(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input);
    static int32_t ThinkArenaG(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input);

    // The enemy this control drives (null when the fighter is not an Enemy).
    Enemy* GetEnemy() const;
    // The kind of object the fighter holds (0 none).
    int32_t GetHeldKind() const;

    // Builds the situation of this frame (public so that routines and tests can build one).
    void BuildSituation(EnemySituation& s, Fighter* target) const;

    // Fields, in the record's order.
    Fighter* fighter = nullptr;
    const EnemyWeightedEntry* weightedList = nullptr;
    EnemyThinkFn think = nullptr;
    EnemyPostureHook postureHooks[kEnemyPostureCount] = {};
    uint32_t behaviourFlags = 0;
    uint32_t thinkOffMask = 0;       // bit (31 - posture): the think routine is skipped in that posture
    uint32_t clearOnEnterMask = 0;   // bit (31 - posture): entering that posture clears the queue
    int32_t groupMode = 0;
    int32_t kindState = 0;
    uint32_t sequenceQueue[kEnemyQueueSlots] = {};
    uint8_t queueRead = 0;
    uint8_t queueWrite = 0;
    // Frames of a release or keep step still to give. Wider than a byte: the table holds keeps of 360 and 480.
    uint16_t releaseFrames = 0;
    uint16_t keepFrames = 0;
    uint32_t currentSequence = kEnemySequenceNone;
    int32_t rollCounters[2] = {};
    int32_t thinkCooldown = 0;
    CMtRandom randomA;
    CMtRandom randomB;
    int32_t kindTimers[kEnemyKindTimers] = {};
    int32_t kindScratch[kEnemyKindScratch] = {};
    float homePosition[4] = {};
    float closeRange = 1.8f;
    float engageRange = 3.2f;
    float attackRange = 1.8f;
    uint32_t aiFlags = 0;
    uint8_t chances[4] = {};  // near, far, defense, sway
    uint8_t urgeRepeat = 0;
    uint8_t waitTimer = 0;
    uint8_t storyFlag = 0;
    uint8_t arenaSpecial = 0;
    uint8_t easyMode = 0;
    uint8_t easyCoin = 0;
    uint8_t difficulty = 1;
    uint8_t targetSlot = kNoSlot;
    uint8_t cooldownCap = 100;
    uint8_t attackCooldown = 0;
    uint8_t grabCooldown = 0;
    uint8_t defenseCooldown = 0;
    uint8_t swayCooldown = 0;
    uint16_t urgeTimer = 0;
    int32_t groupOrder = 0;
    int32_t groupPhase = 0;
    int32_t groupAction = 0;
    float goalDistance = 0.0f;
    int32_t orderTimer = 0;
    int8_t groupTarget = -1;
    uint32_t reactionMasks[3] = {};
    uint16_t heldInputs[4] = {};
    EnemyControlHookFn controlHook = nullptr;
    // The goal the group step and the goal operations set.
    float goalPoint[4] = {};
    float finalGoal[4] = {};
    // The shared arena installers' words (style, flag, stance).
    int32_t arenaStyle = 0;
    int32_t arenaFlag = 0;
    int32_t arenaStance = 0;
    // The sequence player: the step of the current sequence, the remembered input and posture.
    uint32_t sequenceStep = 0;
    FighterInputRecord lastInput;
    int32_t lastPosture = -1;

private:
    enum class StepResult { Frame, Ended };
    void PlaySequence(FighterInputRecord& input);
    StepResult StepSequence(const struct EnemySequenceStep* steps, FighterInputRecord& input);
};

// The kind of object a fighter holds (0 none).
int32_t GetFighterHeldKind(const Fighter& f);

// The probe the step pickers use: whether the side (0 front, 1 left, 2 right, 3 back, at 1.0 around the
// fighter) is free. Minimal for now: the world collision query is not wired; a scripted answer (all free by
// default) stands in. Tests script it with SetEnemySideProbe.
using EnemySideProbeFn = bool (*)(const Fighter& f, int32_t side);
void SetEnemySideProbe(EnemySideProbeFn probe);
bool ProbeEnemySide(const Fighter& f, int32_t side);

// The heat-action facts the AI reads. Minimal for now: the heat-action manager has no code; a scripted state
// stands in (nothing active, no candidate).
struct EnemyHeatView {
    bool activeOrReserved = false;
    int32_t playingArchive = -1;
    bool candidatesEnabled = false;
    int32_t candidateId = -1;  // -1: no playable candidate
};
EnemyHeatView& GetEnemyHeatView();
