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
struct EnemyAimLine;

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
// from targetSight on is filled only when there is a target. Record names: posture = event class,
// targetBearing = target direction (world minus facing), selfBearing = facing direction, easyCoin = alert flag,
// targetSight = line of sight, targetMotionFlag17 = target guard part, targetHelpless = target down,
// targetMotionClass = target motion tag.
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
    // The same roll with the cooldown reset only when the roll succeeds (a failed roll may try again the
    // next frame).
    bool RollThenCooldown(int32_t which, const EnemySituation& situation);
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

    // ---- The control's own operations under their record names ----
    // The default settings every kind's installer starts from (InstallDefault is the older name).
    static void InstallDefaults(EnemyControl& c);
    // Turns four 0-100 chances of the enemy data into the control's chances (a 0 stays 0).
    void ComputeChances(uint8_t out[4], int32_t level, int32_t nearChance, int32_t farChance, int32_t defense,
                        int32_t sway) const;
    static void BuildSituation(EnemySituation& s, Fighter* self, Fighter* target, const EnemyControl& c);
    // The install value of a chance's cooldown: (100 - chance) x 99 / 100 + 1 frames.
    static int32_t ChanceCooldown(int32_t chance) { return (100 - chance) * 99 / 100 + 1; }
    // Runs the current step of the running sequence (nothing when none is running).
    void StepSequence(FighterInputRecord& input);
    // The next queued id (244 when the queue is empty); the queue read index moves past it.
    uint32_t PopQueuedSequence();
    void ClearSequence() { ClearQueue(); }
    bool IsSequenceQueued(uint32_t id) const { return IsSequencePending(id); }

    // ---- Decision helpers ----
    // Target tests (all false without a target).
    static bool IsTargetActive(const Fighter* target);
    static bool IsTargetFacing(const EnemySituation& s);
    static bool IsThreatened(const EnemySituation& s);
    static bool IsHitImminent(const EnemySituation& s);
    static bool IsWithinReach(const EnemySituation& s) { return s.target != nullptr && s.distanceSq < 6.25f; }
    static bool IsTargetActiveInSituation(const EnemySituation& s) { return IsTargetActive(s.target); }
    static bool IsTargetInClass6WhileMoving(const EnemySituation& s) {
        return s.target != nullptr && s.posture == 1 && s.targetPosture == 6;
    }
    bool IsSelfSubState3() const;
    // Rolls.
    static int32_t Lerp100(int32_t chance, int32_t low, int32_t high) { return PercentLerp(chance, low, high); }
    int32_t PeriodicChance(int32_t delay, int32_t divisor, int32_t slot);
    void ClearChanceSlots() { ClearChanceSlot(0); ClearChanceSlot(1); }
    void ClearChanceSlot(int32_t slot);
    // Pushes a weighted choice of the installed list (or 84 under flag 0x200000 and an odd draw); always 0.
    int32_t PushWeightedChoice(const EnemySituation& s);
    // Wall probes and direction pickers. Direction n is n quarter turns from the facing in the world sense
    // (direction 1 is the stick's 0xC000 side, 3 its 0x4000 side, 2 straight back).
    uint32_t ProbeWalls(uint32_t mask, float distance) const;
    static int32_t PickFreeDirection(uint32_t bits, bool allowBlind);
    uint32_t PickSidestep();
    uint32_t PickGuardWalk();
    uint32_t PickSwayAny();
    uint32_t PickSwayBack(int32_t side);
    uint32_t PickSway(int32_t side);
    uint32_t PickSwayRandom(int32_t force);
    uint32_t PickSwayAway(const EnemySituation& s, int32_t side);
    uint32_t PickSwayAround(const EnemySituation& s, int32_t side);
    static uint32_t SwayToGuardWalk(uint32_t id) { return StepToRun(id); }
    uint32_t SwayMask(int32_t side) const;
    // Anchors.
    void SetAnchorToFighter(Fighter* other);
    int32_t SetAnchorTowards(Fighter* other, int32_t value, int32_t force);
    void SetAnchorPoint(const float point[4]);
    void SetAnchorVia(const float point[4]);
    // Walks or runs towards the anchor; 1 when the input was written for moving, 0 while backing away.
    int32_t Steer(const EnemySituation& s, FighterInputRecord& input, int32_t approach, float keepDistance,
                  int32_t mode, int32_t direct);
    // Heat actions.
    int32_t GetHActArchiveNo() const { return GetPlayingHeatArchive(); }
    bool HasPendingHAct() const;
    bool HasPendingHActNumbered(int32_t archive) const;

    // ---- Default think routine and event handlers ----
    static int32_t HandleClass0(EnemyControl& c, const EnemySituation& s);
    static int32_t HandleClass1(EnemyControl& c, const EnemySituation& s);
    static int32_t HandleClass2(EnemyControl& c, const EnemySituation& s);
    static int32_t HandleClass3(EnemyControl& c, const EnemySituation& s);
    static int32_t HandleClass4(EnemyControl& c, const EnemySituation& s);
    static int32_t HandleClass6(EnemyControl& c, const EnemySituation& s);
    static int32_t HandleClass8(EnemyControl& c, const EnemySituation& s);
    static int32_t HandleClass10(EnemyControl& c, const EnemySituation& s);
    static int32_t HandleClass12(EnemyControl& c, const EnemySituation& s);
    int32_t ReactToNewRoleA();
    int32_t ReactToNewRoleB(const EnemySituation& s);
    int32_t ReactToNewRoleC(const EnemySituation& s);
    int32_t Taunt(const EnemySituation& s, int32_t force);
    void DefendOrSway(const EnemySituation& s);

    // ---- Shared profiles and the weapon think ----
    static void InstallProfile1(EnemyControl& c);
    static void InstallProfile2(EnemyControl& c);
    static void InstallProfile3(EnemyControl& c);
    static void InstallProfile4(EnemyControl& c);
    static void InstallProfile5(EnemyControl& c);
    static void InstallProfile6(EnemyControl& c);
    static void InstallProfile7(EnemyControl& c);
    static int32_t ThinkProfile1(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input);
    static int32_t ThinkProfile2(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input);
    static int32_t ThinkProfile3(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input);
    static int32_t ThinkProfile4(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input);
    static int32_t ThinkProfile5(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input);
    static int32_t ThinkProfile6(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input);
    static int32_t ThinkProfile7(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input);
    static int32_t ThinkWeapon(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input);
    static int32_t ThinkKind4(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input);
    // The choice-list index for a held kind (also sets the tuning distances unless behaviour flag 0x4).
    int32_t SelectWeaponChoices(int32_t heldKind, const EnemySituation& s, int32_t variant);
    static void InstallKind4(EnemyControl& c);
    static void InstallKind5(EnemyControl& c);
    static void InstallKind176(EnemyControl& c);
    // Kind 132 (arena template F, faster, finishing from its hold) and kind 139 (a brawler that speeds up
    // and blocks while it attacks).
    static void InstallKind132(EnemyControl& c);
    static int32_t ThinkKind132(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input);
    static int32_t HoldHookKind132(EnemyControl& c, const EnemySituation& s);
    static void InstallKind139(EnemyControl& c);
    static int32_t AttackHookKind139(EnemyControl& c, const EnemySituation& s);
    // The sweep strike of the hidden boss's special action: Start picks a line beside the one from the
    // player to the enemy and arms the step counter (returns -1); Step moves the strike point 1.5 a frame
    // along that line through the player's position, draws a laser, plays the cues and effect there and
    // throws a weapon at the player when the point is within 1.0 of it; returns the new step counter.
    static int32_t StartSweepStrike(EnemyControl& c, int32_t steps);
    static int32_t StepSweepStrike(EnemyControl& c);
    // Kind 90's phase switch (timer, moveset, posture hooks 2, 3 and 6 and step speed by phase; S0 = phase)
    // and the mirror phase's answer to the target's fighter state (0, 1 or 2 as a think routine).
    static void SetMirrorPhase(EnemyControl& c, int32_t phase);
    static int32_t MirrorAnswer(EnemyControl& c, const EnemySituation& s);
    // The signed 16-bit horizontal angle between an aim line's forward axis and the direction from the point
    // of that axis nearest to the fighter to `point` (both taken at the line's height).
    static int32_t AimAngle(const EnemyAimLine& line, const Fighter& f, const float point[3]);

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
    int32_t thinkCooldown = 0;
    // The two generators: random A for most rolls, random B for the weighted choices. Held by value, so a
    // control always has both (no allocation can fail and leave a null generator).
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

    // Record names of the older fields: event class = posture, think mask = thinkOffMask, reset mask =
    // clearOnEnterMask, previous event class = lastPosture, kind value = kindState, timers = kindTimers, work
    // = kindScratch, home = homePosition, near / mid / far distance = closeRange / engageRange / attackRange,
    // extra flags = aiFlags, alert = easyCoin, easy = easyMode, boss factor = cooldownCap, pause timer =
    // urgeTimer, short timers 1 and 2 = urgeRepeat and waitTimer, the chance cooldowns = attackCooldown,
    // grabCooldown (far), defenseCooldown, swayCooldown, enemy hook = controlHook, choice list = weightedList,
    // event handlers = postureHooks.
    EnemyThinkFn spareRoutine = nullptr;
    int32_t playerMode = 0;
    int32_t groupRole = 1;
    int32_t previousGroupRole = 1;
    uint16_t chanceDelay[2] = {};
    uint16_t chanceDivisor[2] = {};
    uint16_t recoverTimer = 0;
    uint16_t spareTimer = 0;
    float anchor[4] = {};
    float anchor2[4] = {};
    float anchorRadius = 0.0f;
    int32_t generalTimer = -1;
    int32_t steerTimer = -1;
    int32_t steerState = 0;
    int32_t kindWords[2] = {};
    uint8_t modeFlag = 0;
    uint8_t busy = 0;
    uint8_t arenaRules = 0;
    uint16_t class3Timer = 0;
    uint16_t idleTimer = 0;
    // The enemy's control-active word (1 while the AI steers, cleared while it walks or runs on its own).
    // The enemy class describes no such word and nothing reads it, so the control keeps it itself.
    uint8_t controlActive = 0;

private:
    void PlaySequence(FighterInputRecord& input);
    void UpdatePlayerMode(EnemySituation& s);
    bool UpdateArenaRules(EnemySituation& s, FighterInputRecord& input, Fighter* target);
    void OnEventClassChange(int32_t newClass, int32_t oldClass);
    void CountDownTimers(int32_t eventClass);
    uint32_t PickFromBits(uint32_t bits, const uint32_t ids[4]) const;
};

// The kind of object a fighter holds (0 none).
int32_t GetFighterHeldKind(const Fighter& f);

// A scripted answer for the wall probes: whether the side (0 front, 1 the stick's 0x4000 side, 2 its 0xC000
// side, 3 back, at 1.0 around the fighter) is free. Without one the fighter's obstacle probe answers; tests
// script it with SetEnemySideProbe (null restores the obstacle probe).
using EnemySideProbeFn = bool (*)(const Fighter& f, int32_t side);
void SetEnemySideProbe(EnemySideProbeFn probe);
bool ProbeEnemySide(const Fighter& f, int32_t side);
// Whether a scripted side probe is installed (otherwise the fighter's own obstacle probe answers).
bool IsEnemySideProbeScripted();

// A scripted overlay of the heat-action facts the AI reads, for tests: while its fields keep their defaults
// (nothing active, no candidate, candidates not enabled) the heat-action manager and the enemy's own
// heat-action module answer.
struct EnemyHeatView {
    bool activeOrReserved = false;
    int32_t playingArchive = -1;
    bool candidatesEnabled = false;
    int32_t candidateId = -1;  // -1: no playable candidate
    int32_t candidateArchive = -1;  // archive number of the pending heat action's table entry
};
EnemyHeatView& GetEnemyHeatView();

// The fighter and world facts the AI reads, as hooks tests script. Where the owner answers (the sub-byte, the
// turning on the spot, the grab test, the reachable weapon, the segment test, the player's mode) a null hook
// leaves it to the owner; the hold sub-state, the weapon-use query, the motion's wait bit, the pending
// follow-up and the way-point finder are named by their owners without a description, so a null hook gives
// the stand-in answer written with it.
struct EnemyNeighbourView {
    // The fighter's state sub-byte (the fighter's own sub-byte).
    int32_t (*subState)(const Fighter& f) = nullptr;
    // The enemy's hold sub-state (0).
    int32_t (*holdSubState)(const Fighter& f) = nullptr;
    // The idle-turn query: the fighter is turning on the spot (false).
    bool (*idleTurning)(const Fighter& f) = nullptr;
    // The target's grab test against the enemy (the target's CanBeGrabbed).
    bool (*grabTest)(const Fighter& target, const Fighter& by) = nullptr;
    // The enemy's weapon-use query (true).
    bool (*mayUseWeapons)(const Fighter& f) = nullptr;
    // A scripted answer for the reachable-weapon query (else the world-weapons action answers).
    bool (*weaponNearby)(const Fighter& f) = nullptr;
    // A scripted way-point finder: true means "go direct" (no way point written). Without one the enemy's
    // own path query (Human::FindPathPoint) answers.
    bool (*findWayPoint)(const Fighter& f, const float from[4], const float to[4], int32_t value, float radius,
                         float out[4]) = nullptr;
    // A scripted segment test (true and the hit point on a hit). Without one the fighters' line query of
    // collision class 16 answers, and the world's cast gives the hit point.
    bool (*segmentHit)(const float from[4], const float to[4], float hit[4]) = nullptr;
    // Scripted answers for the player's mode query (kinds 162-166) and its busy query; -1: the player fighter
    // answers. The player's target slot (255: its target byte, or its target query while that is empty).
    int32_t playerMode = -1;
    int32_t playerBusy = -1;
    int32_t playerTargetSlot = 255;
    // What the control handed on: look requests, motion speed changes, cleared input buffers.
    int32_t lookRequests = 0;
    int32_t inputBufferClears = 0;
};
EnemyNeighbourView& GetEnemyNeighbourView();
// Whether the world-weapons action offers the fighter a reachable object an enemy may pick up (the
// scripted answer of the neighbour view when one is set).
bool IsEnemyWeaponReachable(const Fighter& f);
// The collision masks of the AI's segment tests (one collision kind each): the walkers and the free look
// test the kinds that block a fighter's sight; the look of a fighter holding a kind-18 object tests kind 0x4.
constexpr uint32_t kEnemySegmentMask = 0x10;
constexpr uint32_t kEnemyHeldLookMask = 0x4;
// The segment test of the AI against the collision world with a mask: true on a hit, with the hit point
// in `hit`.
bool TestEnemySegment(const float from[4], const float to[4], float hit[4], uint32_t mask = kEnemySegmentMask);
// The fighter looks at the other when nothing of the mask stands between their bones 12 (1.5 above their
// feet when a motion cannot tell): the point goes to the look controller of the fighter's motion. True when
// it looked.
bool EnemyLookAtFighter(Fighter& f, const Fighter& other, uint32_t mask = kEnemySegmentMask);
// Whether a heat action is active or reserved (timers stand still then): the heat-action manager's answer, or
// the scripted heat view.
bool IsEnemyHeatActiveOrReserved();

