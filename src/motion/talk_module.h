// Talk modules: the entity module ("TalkModule") that plays a human's gestures while it takes part in a
// conversation: nods, pointing, phone and mail gestures, and the start, loop and end parts of longer actions.
// Gestures are queued and played one after another through the human's motion module. TalkModule is the base
// whose operations do nothing; AdvTalkModule is the adventure behaviour.
#pragma once

#include <cstdint>

#include "src/effect/entity_module.h"
#include "src/motion/motion_collision.h"

class AIChip;
class CMsgPlay;
class Human;
class HumanTalkEmotion;
class MotionModule;
namespace Motion {
class HumanMotion;
}

constexpr const char* kTalkModuleName = "TalkModule";

class TalkModule : public EntityModule {
public:
    ~TalkModule() override = default;
    virtual void ResetGestures() {}
    // What a human about to walk off asks of its talk: its gestures stop (ResetGestures).
    void StopGestures() { ResetGestures(); }
    virtual void Start() {}
    virtual void End() {}
    virtual void Update() {}
    virtual void PlayGesture(int32_t key, int32_t endValue) {
        (void)key;
        (void)endValue;
    }
    virtual void PlayBankMotion(int32_t motion, uint8_t ground, uint8_t applyNow) {
        (void)motion;
        (void)ground;
        (void)applyNow;
    }
    virtual void PlayKey(int32_t key, int32_t endValue) {
        (void)key;
        (void)endValue;
    }
    virtual void PlayPlacedMotion() {}
    virtual void SetEndMotion(int32_t motion) { (void)motion; }
    virtual void SetActionSet(int32_t set) { (void)set; }
    virtual void Flush() {}
    virtual void KeepPose() {}
    virtual int32_t IsIdle() { return 1; }
    virtual void SetResumeFlag() {}
    virtual void Stop() {}
    // The talk is reset to no talk (Stop).
    void Reset() { Stop(); }

    Human* human = nullptr;
    uint8_t enabled = 1;
};

class AdvTalkModule : public TalkModule {
public:
    enum GestureKind : int32_t {
        kById = 0,
        kByKey = 1,
        kStartOrEnd = 2,
        kLoop = 3,
        kReturnToIdle = 4,
        kParts = 5,
        kEndMotion = 7,
        kActionSet = 8,
    };
    struct Gesture {
        int32_t kind = kLoop;
        int32_t motion = 0;
        int32_t key = 377;
        int32_t endValue = 0;
        uint32_t queued = 0;
        uint8_t ground = 0;
        uint8_t applyNow = 0;
    };
    static constexpr uint32_t kRingSlots = 33;
    static constexpr uint32_t kMaxGestures = 32;
    static constexpr uint32_t kStaleFrames = 60;

    AdvTalkModule();
    ~AdvTalkModule() override;

    // Binds the module to its human, the human's motion and its motion module (all outlive the module).
    void Attach(Human* h, Motion::HumanMotion* m, MotionModule* module);

    void ResetGestures() override;
    void Start() override;
    void End() override;
    void Update() override;
    void PlayGesture(int32_t key, int32_t endValue) override;
    void PlayBankMotion(int32_t motion, uint8_t ground, uint8_t applyNow) override;
    void PlayKey(int32_t key, int32_t endValue) override;
    void PlayPlacedMotion() override;
    void SetEndMotion(int32_t motion) override;
    void SetActionSet(int32_t set) override;
    void Flush() override;
    void KeepPose() override { keepPose = 1; }
    int32_t IsIdle() override;
    void SetResumeFlag() override { resume = 1; }
    void Stop() override;

    bool IsPlayingPlacedMotion() const;
    // The human's chip is the talk chip (kind 9) or kind 12.
    bool IsInTalkChip() const;

    // ---- the human's AI chips during the talk: the chip it ran is set aside at the start (suspended, the
    // talk chip flagged) and handed back, or let go, at the stop.
    static constexpr uint16_t kTalkChipKind = 9;
    static constexpr uint32_t kChipTalkFlag = 0x40000;
    static constexpr uint32_t kChipSuspendedFlag = 0x80000;
    static constexpr uint32_t kHumanTalkClearedFlags = 0x80000 | 0x20000000;
    // The chip the human's runner runs now (null without one).
    AIChip* CurrentChip() const;
    int32_t CurrentChipKind() const;
    // Puts the human into a new talk chip.
    void SwitchToTalkChip();
    AIChip* savedChip = nullptr;
    int32_t savedChipKind = -1;

    // ---- player sync: a gesture whose key pairs with a partner key makes the player's talk join in
    static constexpr int32_t kSyncSendKey = 256;
    static constexpr int32_t kSyncEffectMotion = 7271;
    // The partner key of a gesture key (the pairing table ends with (377, 377)); 377 when it has none.
    static int32_t SyncPartnerKey(int32_t key);
    // The effect-blend ratio for a body scale: clamp(1 - (scale - 0.89) / (1 - 0.89), 0, 1).
    static float SyncEffectRatio(float bodyScale);
    void SyncPlayer();

    // ---- phone events: values of event part 2 passed to the running message player
    static void PassPhoneEvent(CMsgPlay* player, uint32_t value);
    // The end value a gesture gets when the caller gives none.
    static int32_t DeriveEndValue(int32_t kind, int32_t motion);
    static bool IsGroundKey(int32_t key);

    uint32_t QueueCount() const { return count_; }
    const Gesture& Queued(uint32_t i) const { return ring_[(read_ + i) % kRingSlots]; }
    // Queues a gesture (dropped when 32 are queued); false when dropped.
    bool Queue(Gesture g);
    void StepQueue();

    Gesture current;
    int32_t returnMotion = 0;
    int32_t startMotion = 0;
    int32_t endMotion = 0;
    int32_t actionSet = 61;
    // The motion named by the entity record the human was created from (0 without one), taken when the
    // module is attached.
    int32_t placedMotion = 0;
    uint8_t firstGesture = 0, ending = 0, noChipSwitch = 0, keepPose = 0, resume = 0;
    Motion::CollisionParam savedCollision;

    Motion::HumanMotion* motion = nullptr;
    MotionModule* motionModule = nullptr;

    // The emotion a gesture gives while parts 6 or 15 of the motion's event windows are active (0: none).
    static int32_t EmotionArgument(const Gesture& g);

private:
    HumanTalkEmotion* Emotion() const;
    void PlayEmotionFromWindows();
    int32_t SetMotion(int32_t key) const;
    int32_t IdleMotion() const;
    bool PlaysCurrent() const;
    void PlayCurrent();
    void UnpairIfAttached();

    Gesture ring_[kRingSlots];
    uint32_t read_ = 0, write_ = 0, count_ = 0;
    bool flushing_ = false;
    bool started_ = false;
    bool stopping_ = false;
    void PassPhoneEventsFromWindows();
};
