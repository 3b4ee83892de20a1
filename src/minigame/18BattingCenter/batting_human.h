// The people of the batting cage: the batter, the pitcher character of the story challenge and the cheering
// girl. Each wraps an engine human, plays a queue of motions one after another at a speed given by a curve,
// speaks with lip-sync and gives the game and the cameras points of its body.
#pragma once

#include <cstdint>
#include <list>

#include "src/minigame/18BattingCenter/batting_tables.h"
#include "src/minigame/18BattingCenter/batting_vec.h"

class Human;
class reactive_object;
class MGBattingHumanSet;
struct MGBattingBall;

constexpr int32_t kBattingNoSituation = 12;
constexpr int32_t kBattingNoSpeaker = 6;
constexpr const char* kBattingBatModel = "ZADOD8000";
constexpr const char* kBattingCheerModel = "c_ck_tamsel13";
constexpr const char* kBattingBatterFallbackModel = "c_cm_hodan";
constexpr const char* kBattingPitcherModel = "c_em_SD08_001";

// What a human is made from.
struct MGBattingHumanDesc {
    const char* modelName = nullptr;
    int32_t groundCollision = 0;
    int32_t extra = 0;  // kept by the batter only
    int32_t kind = 0;   // 0 batter and pitcher, 1 cheering girl
    int32_t flag = 1;
    int32_t speaker = kBattingNoSpeaker;
    float transform[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};  // x, y, z axes, position
};

class MGBattingHuman {
public:
    // The playback speed of the current motion over its steps.
    class MotSpd {
    public:
        virtual ~MotSpd() = default;
        virtual void Release() { delete this; }
        virtual float GetSpeed() const = 0;
        virtual void Advance(float) {}
    };
    class MotSpdConstant : public MotSpd {
    public:
        explicit MotSpdConstant(float s) : speed(s) {}
        float GetSpeed() const override { return speed; }
        float speed;
    };
    // The embedded speed 1.0 of every human: never freed.
    class MotSpd1 final : public MotSpdConstant {
    public:
        MotSpd1() : MotSpdConstant(1.0f) {}
        void Release() override {}
    };
    // A speed that changes by a fixed amount a step and stays within 0..1.
    class MotSpdAcc final : public MotSpd {
    public:
        MotSpdAcc(float s, float a) : speed(s), acceleration(a) {}
        float GetSpeed() const override { return speed; }
        void Advance(float step) override;
        float speed;
        float acceleration;
    };

    struct QueuedMotion {
        int32_t motionId;
        int32_t situation;
        MotSpd* curve;
    };

    MGBattingHuman() = default;
    virtual ~MGBattingHuman();
    MGBattingHuman(const MGBattingHuman&) = delete;
    MGBattingHuman& operator=(const MGBattingHuman&) = delete;

    virtual void Update(float step);
    virtual void UpdateHeldObject();
    // Bone 12 in the world.
    virtual MGBattingVec GetFocusPosition() const;

    bool Init(const MGBattingHumanDesc& desc);

    // Cuts to the motion at once (the queue is dropped).
    void PlayMotionNow(int32_t id, int32_t situation = kBattingNoSituation, MotSpd* curve = nullptr);
    // The motion starts with the human motion's next update.
    void SetNextMotion(int32_t id, int32_t situation = kBattingNoSituation, MotSpd* curve = nullptr);
    // Plays after the motions before it; false when no node could be had.
    bool QueueMotion(int32_t id, int32_t situation = kBattingNoSituation, MotSpd* curve = nullptr);
    void ClearMotionQueue();
    bool IsMotionDone() const;
    void PlayVoiceCue(int32_t situation);
    void StartLipSync();
    void ShowTalkEmotion(int32_t n);
    MGBattingVec GetPosition() const;
    void SetPosition(const MGBattingVec& p);
    // -1 while a change of motion waits for the human motion's update.
    float GetMotionFrame() const;
    int32_t GetMotionId() const;
    void ShowHeldObjects();
    // The playback speed the curve gives now.
    float Speed() const { return speedCurve != nullptr ? speedCurve->GetSpeed() : 1.0f; }

    Human* human = nullptr;
    int32_t kind = 0;
    int32_t speaker = kBattingNoSpeaker;
    int32_t flag = 0;
    MotSpd1 defaultCurve;
    MotSpd* speedCurve = &defaultCurve;
    float timer = 0.0f;
    int32_t queueStarted = 0;
    std::list<QueuedMotion> motionQueue;
    uint32_t talkFlags = 0;
    int32_t voiceHandle = -1;
    MGBattingHumanSet* set = nullptr;
    // The motion last asked for: what a human without a motion of its own reports as playing.
    int32_t requestedMotion = 0;

protected:
    void TakeCurve(MotSpd* curve);
    // The human motion has ended its motion (by the state bits asked for); a human without one has.
    bool MotionEnded(uint32_t bits) const;
    void StopGroundEffects();
};

class MGBattingHumanBatter final : public MGBattingHuman {
public:
    ~MGBattingHumanBatter() override;
    void Update(float step) override;

    int32_t extra = 0;
    uint32_t bat = 0;              // the spawned bat's id; 0 none
    reactive_object* batObject = nullptr;
    float timeToContact = 0.0f;    // steps until the swing meets the ball
};

class MGBattingHumanPitcher final : public MGBattingHuman {
public:
    ~MGBattingHumanPitcher() override;
    void UpdateHeldObject() override;
    void TakeBall();
    void DropBall();
    MGBattingVec GetHandPoint() const { return handPoint; }

    MGBattingBall* ball = nullptr;
    MGBattingVec handPoint{0.0f, 0.0f, 0.0f, 1.0f};
};

class MGBattingHumanCheer : public MGBattingHuman {
public:
    void Update(float step) override;
    virtual void Cheer(int32_t level) = 0;
    virtual void React(int32_t level) = 0;
    void SetLookTarget(const MGBattingVec& p) {
        lookActive = 1;
        lookTarget = p;
    }

    int32_t lookActive = 0;
    MGBattingVec lookTarget{0.0f, 0.0f, 0.0f, 1.0f};
};

class MGBattingHumanCheerTamsel final : public MGBattingHumanCheer {
public:
    MGBattingHumanCheerTamsel();
    void Update(float step) override;
    void Cheer(int32_t level) override;
    void React(int32_t level) override;
    int32_t PickCheer();
    int32_t PickReact();

    MGBattingChoice cheerChoices[4];
    MGBattingChoice reactChoices[4];
    MGBattingChoiceTable cheerPicker{4, cheerChoices};
    MGBattingChoiceTable reactPicker{4, reactChoices};
};

// The cheer and reaction motions and the motions during which a cheering human looks at its target.
constexpr int32_t kBattingCheerMotions[4] = {1518, 1523, 1513, 1512};
constexpr int32_t kBattingReactMotions[4] = {1536, 1537, 1535, 1524};
constexpr int32_t kBattingLookMotions[8] = {1127, 1136, 1146, 1512, 1513, 1518, 1523, 2016};

void FillBatterDesc(MGBattingHumanDesc& desc);
void FillCheerTamselDesc(MGBattingHumanDesc& desc);
const char* GetProtagonistModelName();
const char* GetBatModelName();
// The pitcher character after the batter's contact, and after the batter lost.
void PlayPitcherContactReaction(MGBattingHuman& pitcher);
void PlayPitcherWinSequence(MGBattingHuman& pitcher);
