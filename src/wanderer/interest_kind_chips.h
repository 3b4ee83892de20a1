// The chips of what a passer-by does once it stands at an interest: looks at it (observe), stops for a
// gesture (stop), sits on a seat (sit), smokes at a corner (smoking), looks into a shop (in store) or begs
// the player (onedari). The interest's base chip starts them after the walk to the spot.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"
#include "src/otl/trackable.h"
#include "src/wanderer/ai_chip.h"

class Human;
class Interest;
class TeamObserverBase;

constexpr uint16_t kAIChipKindInterestSmoking = 78;
constexpr uint16_t kAIChipKindInterestSit = 80;
constexpr uint16_t kAIChipKindInterestInStore = 83;
constexpr uint16_t kAIChipKindInterestStop = 84;
constexpr uint16_t kAIChipKindInterestOnedari = 97;
constexpr uint16_t kAIChipKindInterestObserve = 145;

// Walker flags the interest chips use.
constexpr uint32_t kInterestWalkerBusy = 0x40000u;       // standing at an interest
constexpr uint32_t kInterestWalkerCrossing = 0x4000000u; // may cross (saved and restored)
constexpr uint32_t kInterestWalkerHeld = 0x20000000u;    // another chip holds the walker
constexpr uint32_t kInterestSecondWordBit = 0x4000u;     // of the walker's placement flag word
// The motion module's flag bits the smoking and queue chips set.
constexpr uint32_t kInterestModuleBitA = 0x40000000u;
constexpr uint32_t kInterestModuleBitB = 0x80000000u;
// The heading tolerance of the kind chips' turns.
constexpr int32_t kInterestHeadingTolerance = 512;
// The sitter stands up after more than this many passes without a conversation.
constexpr int32_t kInterestSitPasses = 30;

// The walker stands inside the path-group manager's area walls (false without a manager or walls).
bool InterestInsideAreaWalls(Human* human);
// The frame the owner's motion plays (0 without a motion).
int32_t InterestMotionFrame(Human* human);
// Whether the story flag is set.
int32_t InterestStoryFlag(int32_t group, int32_t bit);

// What the interest chips need of neighbours, replaceable by tests: ambient voices, the walker's
// look-around chance, the talk emotion and its held prop, the motion frame and height solvers, the
// motion module's flag word, the stalker manager's begging table and scenario flag, story flags and the area walls. Each unset entry answers as the quiet default.
// The walker's look-around chance is its interest level (0-99, 100 for anything else; -1 draws one).
int32_t InterestLookAroundChance(Human* human);
void InterestSetLookAroundChance(Human* human, int32_t chance);
// The walker says an ambient line of the category through the message layer.
void InterestPlayAmbientVoice(Human* human, int32_t category);
// Sets or clears the hold bit 0x20000000 of the walker's motion collision.
void InterestSetCollisionHoldBit(Human* human, bool on);
// The walker's talk emotion hands it its kind-1 prop (the phone it looks at while seated) or takes it back.
void InterestPlayTalkEmotion(Human* human, bool on);
// The walker's talk emotion spawns its talk prop into hand 1 (the smoker's) or removes it.
void InterestSetHeldProp(Human* human, int32_t on);
// Holds both feet of the walker's motion at the height (a seat), or gives them back to the ground.
void InterestPinHeight(Human* human, float height, bool pin);
void InterestSetTurnRate(Human* human, float rate);
float InterestMotionFall(Human* human);
void InterestSetBegging(Human* human, bool on);
void InterestClearBeggingScenarioFlag();

struct InterestChipHooks {
    void (*playAmbientVoice)(Human* human, int32_t voice) = InterestPlayAmbientVoice;
    int32_t (*lookAroundChance)(Human* human) = InterestLookAroundChance;
    void (*setLookAroundChance)(Human* human, int32_t chance) = InterestSetLookAroundChance;
    void (*playTalkEmotion)(Human* human, bool on) = InterestPlayTalkEmotion;
    void (*setHeldProp)(Human* human, int32_t on) = InterestSetHeldProp;
    int32_t (*motionFrame)(Human* human) = InterestMotionFrame;
    // Pins both height solvers of the motion to the height (pin false releases them).
    void (*pinHeight)(Human* human, float height, bool pin) = InterestPinHeight;
    void (*setCollisionHoldBit)(Human* human, bool on) = InterestSetCollisionHoldBit;
    // The motion module's turn rate is the parameter the idle chip writes (0.15 its plain value); the fall
    // value is the vertical part of the motion's move vector (negative while the walker drops).
    void (*setTurnRate)(Human* human, float rate) = InterestSetTurnRate;
    float (*motionFall)(Human* human) = InterestMotionFall;
    // Marks or unmarks the walker in the stalker manager's begging table (nothing without the manager).
    void (*setBegging)(Human* human, bool on) = InterestSetBegging;
    // Clears the scenario flag the stalker manager holds (group in the high 16 bits, bit in the low), then
    // zeroes it.
    void (*clearBeggingScenarioFlag)() = InterestClearBeggingScenarioFlag;
    int32_t (*storyFlag)(int32_t group, int32_t bit) = InterestStoryFlag;
    // (default: the path-group manager's area walls)
    bool (*insideAreaWalls)(Human* human) = InterestInsideAreaWalls;
};
InterestChipHooks& GetInterestChipHooks();
// Sets or clears bits of the motion module's flag word.
void InterestSetModuleFlags(Human* human, uint32_t bits, bool on);

// What every kind chip keeps: the interest, a child handle, the last motion command and a step counter.
class AIChip_InterestKind : public AIChip {
public:
    ~AIChip_InterestKind() override;
    void TrackInterest(Interest* interest);
    void ForgetInterest();
    Interest* m_interest = nullptr;
    AIChipHandle m_child;
    int32_t m_wait = 0;
    uint32_t m_savedFlags = 0;  // the walker's crossing flag and second-word bit, as they were

private:
    static void OnInterestGone(void* self);
};

// Looks at the interest while walking slowly past it.
class AIChip_InterestObserve : public AIChip_InterestKind {
public:
    static constexpr uint16_t kKind = kAIChipKindInterestObserve;
    void Begin(Interest* interest);
    int32_t Update() override;
    void Exit() override;
    int32_t m_duration = 0;
    float m_speed = 0;
};

// Turns to the interest, says a line and plays one gesture.
class AIChip_InterestStop : public AIChip_InterestKind {
public:
    static constexpr uint16_t kKind = kAIChipKindInterestStop;
    static constexpr int32_t kMotions[3] = {322, 315, 301};
    void Begin(Interest* interest, int32_t voiceMode, int32_t keepGround);
    int32_t Update() override;
    void Exit() override;
    int32_t m_voiceMode = 0;
    int32_t m_keepGround = 0;
    int32_t m_motion = 0;
};

// Sits down on the seat, stays a while with small gestures and stands up again.
class AIChip_InterestSit : public AIChip_InterestKind {
public:
    static constexpr uint16_t kKind = kAIChipKindInterestSit;
    static constexpr int32_t kGesturesA[5] = {2588, 5249, 5250, 5251, 5252};  // human kinds 41 and 13
    static constexpr int32_t kGesturesB[5] = {792, 5234, 5235, 5236, 5237};
    void Begin(Interest* interest, int32_t stay);
    int32_t Update() override;
    void Exit() override;
    // One step of the glide onto the seat; keepHeight holds the remembered height.
    void Glide(bool keepHeight);
    int32_t m_stay = 0;
    int32_t m_passes = 0;
    float m_height = 0;
    EntityVec4 m_velocity{};
    bool m_pinned = false;
    bool m_emotion = false;
    bool m_holdBit = false;
};

// Smokes one cigarette at the corner, in the corner's team.
class AIChip_InterestSmoking : public AIChip_InterestKind {
public:
    static constexpr uint16_t kKind = kAIChipKindInterestSmoking;
    void Begin(Interest* interest, int32_t teamId, int32_t variant);
    int32_t Update() override;
    void Exit() override;
    TeamObserverBase* m_observer = nullptr;
    int32_t m_variant = 0;
    int32_t m_puffs = 0;
    bool m_propHeld = false;
};

// Looks into the shop window while a conversation goes on, at least once.
class AIChip_InterestInStore : public AIChip_InterestKind {
public:
    static constexpr uint16_t kKind = kAIChipKindInterestInStore;
    void Begin(Interest* interest);
    int32_t Update() override;
};

// Begs the player while the player stays within 6.0.
class AIChip_InterestOnedari : public AIChip_InterestKind {
public:
    static constexpr uint16_t kKind = kAIChipKindInterestOnedari;
    static constexpr float kRange = 6.0f;
    void Begin();
    int32_t Update() override;
    void Exit() override;
    otl::weak_ref<Entity> m_player;
    bool m_done = false;
};

AIChip* CreateAIChipInterestObserve();
AIChip* CreateAIChipInterestStop();
AIChip* CreateAIChipInterestSit();
AIChip* CreateAIChipInterestSmoking();
AIChip* CreateAIChipInterestInStore();
AIChip* CreateAIChipInterestOnedari();

// The heading that still has to be turned from the walker's heading to the target heading (signed 16-bit).
int32_t InterestHeadingOff(Human* human, int32_t target);
