// MotionModule: the entity module ("MotionModule") that turns simple requests into motion on a human:
// stand idle, walk or run to a point, an entity or a heading, play a motion. Callers queue commands and poll
// their state by id; Update (once a frame, by whoever drives the human) starts queued commands when the
// running one allows it and runs the current one. It also owns the upper-body overlay chosen from the talk
// emotion, a parts motion, the pairing with a leader it follows and a saved copy of the collision settings.
#pragma once

#include <cstdint>

#include "src/effect/entity_module.h"
#include "src/entity/entity.h"
#include "src/motion/motion_collision.h"
#include "src/otl/trackable.h"

class Human;

namespace Motion {
class HumanMotion;
}

constexpr const char* kMotionModuleName = "MotionModule";

class MotionModule : public EntityModule {
public:
    enum Kind : int32_t { kIdle = 0, kMove = 1, kMotion = 2, kParts = 3 };
    enum State : int32_t { kQueued = 0, kRunning = 1, kExpired = 2, kUnknown = 3, kCutOff = 4, kDone = 5 };
    static constexpr uint32_t kQueueCapacity = 16;
    static constexpr int32_t kDefaultTimeout = 240;
    static constexpr uint32_t kKeepFinished = 60;
    static constexpr int32_t kNoKey = 377;

    class CommandStatus {
    public:
        explicit CommandStatus(int32_t k) : kind(k) {}
        virtual ~CommandStatus() = default;
        int32_t kind;
        int32_t id = -1;
        int32_t state = kQueued;
        int32_t endMode = 2;  // 1: cuts in at once
        uint32_t created = 0;
        uint32_t finished = 0;
        int32_t timeout = kDefaultTimeout;
    };
    class CommandMotion : public CommandStatus {
    public:
        CommandMotion() : CommandStatus(kMotion) {}
        int32_t key = kNoKey;
        int32_t motion = 0;
        uint8_t flag = 0;
        uint32_t value = 0;  // the bone mask of a parts command
    };
    class CommandParts : public CommandMotion {
    public:
        uint8_t repeatCount = 1;
        uint8_t repeatCounter = 0;
        uint8_t sync = 0;
    };
    class CommandIdle : public CommandStatus {
    public:
        CommandIdle() : CommandStatus(kIdle) {}
        int32_t target = 0, standing = 0, transition = 0;
        int32_t phase = 0;  // 0 start, 1 in transition, 2 settled
        uint8_t applyNow = 0;
        uint8_t fixedAtStart = 0;
    };
    // The move parameters (one instance inside the module).
    class CommandMove : public CommandStatus {
    public:
        CommandMove() : CommandStatus(kMove) {}
        float targetPosition[4] = {};
        int32_t targetHeading = 0;
        // Read as no target once the entity is gone.
        otl::weak_ref<Entity> targetEntity;
        float speed = 1.0f;
        float rate = 0.1f;
        int32_t targetMode = 0;  // 0 none, 1 position, 2 entity, 3 heading at a position
        int32_t turnMode = 0;
        int32_t runStyle = 0;
        int32_t speedLatch = 0;
        int32_t turnAvailability = 3;
        int32_t turnColumn = 4;
        int32_t turnRow = 0;
        int32_t moveState = 0;  // 0 standing, 1 moving, 2 turning
        int32_t turnDirection = 2;
        int32_t turnMotion = 0;
        int32_t turnAmount = 0;
        int32_t turnThreshold = 512;
        uint8_t forcedSpeed = 0;
    };
    class CommandTurn : public CommandStatus {
    public:
        CommandTurn() : CommandStatus(kMove) {}
        otl::weak_ref<Entity> entity;
        int32_t modeValue = 3;
    };

    MotionModule();
    ~MotionModule() override;

    // Binds the module to its human and the human's motion (both outlive the module).
    void Attach(Human* human, Motion::HumanMotion* motion);

    // ---- pushing: the new command's id, or -1 when 16 are queued (the command is destroyed)
    int32_t PushIdle(int32_t motion, uint8_t applyNow);
    int32_t PushIdleNow(int32_t motion, uint8_t applyNow);
    int32_t PushMotion(int32_t motion, uint8_t flag);
    int32_t PushMotionIfAvailable(int32_t key, uint8_t flag);
    int32_t PushStatus(int32_t always);
    int32_t PushStatusFacing(int32_t heading, int32_t always);

    // ---- the move parameters
    void SetTargetPosition(const float* p);
    void SetTargetEntity(Entity* entity);
    void SetTargetHeading(int32_t heading);
    void SetTargetHeadingWithHeight(int32_t heading, float height);
    void SetMoveSpeed(float speed);
    void SetMoveSpeedForced(float speed);
    void SetTurnThreshold(int32_t angle) { move_.turnThreshold = angle / 2; }
    void SetMoveRate(float rate) { move_.rate = rate; }  // how fast the speed blend follows the move speed
    // The walk values the walking chips give with every step: value A is the turn mode, value B the run
    // style, and their keep-full-speed flag the speed latch (full speed up to the target).
    void SetWalkValues(int32_t valueA, int32_t valueB, int32_t keepFullSpeed) {
        move_.turnMode = valueA;
        move_.runStyle = valueB;
        move_.speedLatch = keepFullSpeed;
    }

    // ---- queries
    int32_t GetCommandState(int32_t id) const;
    CommandStatus* FindCommand(int32_t id) const;
    CommandStatus* GetCurrentCommand() const { return current_; }
    CommandStatus* GetPreviousCommand() const { return previous_; }
    int32_t GetCurrentCommandId() const { return current_ != nullptr ? current_->id : -1; }
    void SetCommandEndMode(int32_t id, int32_t mode);
    float GetTargetDistance() const;
    int32_t GetTargetHeading() const;
    int32_t GetTurnAngleTo(int32_t heading) const;
    void GetTargetVector(float* out) const;
    bool HasPartsOrMove() const;
    bool IsPaired() const { return leader_ != nullptr || follower_ != nullptr; }
    // True while a command is queued or running.
    bool IsBusy() const { return queueCount_ != 0 || current_ != nullptr; }
    uint32_t QueueCount() const { return queueCount_; }
    const CommandMove& Move() const { return move_; }
    const CommandParts& Parts() const { return parts_; }

    // ---- other operations
    void ClearCommands();
    void SetMoveDirection(const float* direction, float speed);
    void TurnClamped(int32_t angle, int32_t limit);
    void Rotate(int32_t angle);
    void PlayPartsMotion(int32_t motion, uint32_t boneMask, uint8_t sync);
    void ResetPartsMotion();
    void PairWith(MotionModule* leader, const float* offset);
    void AttachTo(MotionModule* leader);
    void Unpair();
    void SaveCollisionState();
    void RestoreCollisionState();
    // The action set of the human's stance: staggering, its character's stance, or a phone or mail in hand.
    void ApplyStanceActionSet(bool staggering);
    MotionModule* Leader() const { return leader_; }
    MotionModule* Follower() const { return follower_; }
    uint8_t FollowMode() const { return followMode_; }

    // The once-a-frame step.
    void Update();

    // The last move vector given to the human (direction times speed).
    float moveVector[4] = {};
    // Where the upper-body overlay comes from: the prop mask of the human's talk emotion.
    uint32_t emotionFlags = 0;
    // The human's flags (its second state word: 0x400000 an umbrella or another large prop in hand, 0x1000000
    // a phone or mail in hand, 0x8000 the phone of the two, 0x800000 something carried); 0 without a human.
    uint32_t HumanFlags() const;
    // The flags of the human's character record, its draw (0x20000: the info record's flag bit 1, a heavy
    // build); 0 without a human or a draw.
    uint32_t CharacterFlags() const;
    // The idle command's parameter and the module's flag word (bits 30 and 31 come from the idle chip).
    // What the module does with either is not given, so they are only kept.
    float idleParameter = 0.0f;
    uint32_t moduleFlags = 0;

    Human* human = nullptr;
    Motion::HumanMotion* motion = nullptr;

private:
    int32_t Push(CommandStatus* c);
    int32_t StartDecision(const CommandStatus* n);
    void Start(CommandStatus* c);
    void Complete(int32_t answer);
    void RunIdle(CommandIdle* c);
    void RunMotion(CommandMotion* c);
    void RunMove();
    void StartTurn(int32_t row, int32_t angle);
    void EndTurn();
    void UpdateOverlay();
    void UpdateParts();
    // A parts motion played with the sync flag keeps its place in the locomotion cycle: its frame follows the
    // speed blend's phase, spread over as many cycles as it is long.
    void SyncPartsWithSpeedBlend(int32_t id);
    void FollowLeader();
    void ResetMove();
    bool Plays(int32_t id) const;
    bool HasEnded() const;
    float SpeedParameter() const;
    int32_t Heading() const;
    static uint32_t Now();
    static bool IsResident(int32_t id);
    static bool IsEndless(int32_t id);

    CommandStatus* queue_[kQueueCapacity] = {};
    uint32_t queueCount_ = 0;
    int32_t lastId_ = 0;  // each push takes the next id, so the first command is 1
    CommandStatus* current_ = nullptr;
    CommandStatus* previous_ = nullptr;
    CommandMove move_;
    CommandTurn turn_;
    CommandParts parts_;
    Motion::CollisionParam savedCollision_;
    MotionModule* leader_ = nullptr;
    MotionModule* follower_ = nullptr;
    uint8_t followMode_ = 0;
    float offset_[4] = {};
};
