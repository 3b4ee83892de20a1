// The chips of the characters that follow the player: the stalker's voice (AIChip_StalkAimVoice), which
// calls out from afar and once more when it comes near, and the smoker of a wanderer conversation
// (AIChip_TalkSmoking), which plays its smoking gestures while it talks.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"
#include "src/otl/trackable.h"
#include "src/wanderer/ai_chip_kinds.h"

class Human;

constexpr uint16_t kAIChipKindStalkAimVoice = 73;
// Cue bases of the voice types (sheet in the high 16 bits); the other types have no voice.
constexpr uint32_t kStalkVoiceCueBases[4] = {0x6250000u, 0x6230000u, 0u, 0x6240000u};
constexpr int32_t kStalkVoiceInterval = 1200;
constexpr float kStalkVoiceNear = 3.0f;
constexpr float kStalkVoiceCallNear = 6.0f;
constexpr float kStalkVoiceCallMid = 8.0f;
constexpr float kStalkVoiceCallFar = 10.0f;
constexpr uint32_t kStalkVoiceFlags = 2048;
constexpr int32_t kStalkVoiceCategory = 18;

// The smoking gestures by type: start key, end key, the start key used when the action set lacks the first.
constexpr int32_t kTalkSmokingNoKey = 377;
struct TalkSmokingGesture {
    int32_t start, end, fallbackStart;
};
constexpr TalkSmokingGesture kTalkSmokingGestures[7] = {
    {kTalkSmokingNoKey, kTalkSmokingNoKey, kTalkSmokingNoKey},
    {282, 279, kTalkSmokingNoKey},
    {319, 316, kTalkSmokingNoKey},
    {255, 253, kTalkSmokingNoKey},
    {286, 284, kTalkSmokingNoKey},
    {314, 311, kTalkSmokingNoKey},
    {266, 264, 263},
};
constexpr int32_t kTalkSmokingFinishSteps = 10;

// A follower set down near the player goes on, when the stalker manager asks for it, to the first point
// reachable 20 along the paths from `from` (the first after thinning); the request is used up. False when
// nothing was asked.
bool RepositionFollowerAlongPaths(Human* follower, const EntityVec4& from);

class AIChip_StalkAimVoice : public AIChip {
public:
    static constexpr uint16_t kKind = kAIChipKindStalkAimVoice;
    void Begin(int32_t voiceType);
    int32_t Update() override;
    otl::weak_ref<Entity> m_player;
    int32_t m_timer = 0;
    uint32_t m_cueBase = 0;
    uint8_t m_nearPending = 0;
    int32_t m_voiceType = 0;

private:
    void Call(uint32_t cue);
};

class AIChip_TalkSmoking : public AIChipMinimalBase {
public:
    static constexpr uint16_t kKind = 12;
    void Begin(int32_t variants);
    int32_t Update() override;
    void Exit() override;
    // Plays the start (0) or end (1) gesture of the current type; false when the type has none.
    bool PlayGesture(int32_t index);
    int32_t m_variants = 0;
    int32_t m_current = 0;
    int32_t m_next = 0;
    float m_timer = 0.0f;
    uint8_t m_firstPass = 1;
    int32_t m_set = 0;
};

// The gesture key of a smoking type (0 start, 1 end); kTalkSmokingNoKey for a type outside the table.
int32_t TalkSmokingGestureKey(int32_t type, int32_t index, bool (*hasKey)(int32_t key));

// Follows the player: traces him while he is in sight, calls and runs after him when he gets away, turns
// to him when it caught up, and at times takes him by the hand.
class AIChip_Stalk : public AIChip {
public:
    static constexpr uint16_t kKind = 6;
    enum Handle { eOutOfSight, eWalkOrDash, eVoice, eUnused, eTiedHands, eStepControl, eTrace, eLook, eHandles };
    static AIChip_Stalk* Create();
    // The stalker manager's and the translator's form: sets up a chip made for that stalker.
    static void Begin(AIChip_Stalk* chip, Entity* stalker);
    void Begin();
    int32_t Update() override;
    void Exit() override;
    // A chip pushed over this one: an interest chip (kind 77) takes the place of a running walk or dash.
    static void OnSuspend(void* self, AIChip* by);

    otl::weak_ref<Entity> m_player;
    uint8_t m_active = 0;
    uint8_t m_atSpawnPoint = 0;
    Entity* m_spawnPoint = nullptr;
    AIChipHandle m_handles[eHandles];
    int32_t m_slot = -1;
    uint8_t m_walkMode = 0;
    uint16_t m_lookTimer = 0;
    int32_t m_spawnPointId = -1;
    int32_t m_tracing = 0;
    int32_t m_set = 0;

private:
    void StartLook(Entity* player);
    void StartUnderRoot(AIChip* chip);
    // Stands the walker at the scene's first spawn point (by id), which it marks as taken; none: nothing.
    void TakeSpawnPoint();
    // Marks the spawn point free again.
    void FreeSpawnPoint();
};

// A stalker carrying a bag: the bag's action set and a stalker chip beside it.
class AIChip_StalkHaveBag : public AIChip {
public:
    static constexpr uint16_t kKind = 31;
    void Begin();
    int32_t Update() override;
    otl::weak_ref<Entity> m_link;
};

// Keeps beside an entity it follows by id: traces it while it moves, stands while it stands, and waits
// for it to come back when it is gone.
class AIChip_MinegawaTrace : public AIChipMinimalBase {
public:
    static constexpr uint16_t kKind = 58;
    static constexpr int32_t kStandEntry = 95;
    static constexpr int32_t kLostDelay = 30;
    void Begin(int32_t targetId);
    int32_t Update() override;
    int32_t m_targetId = -1;
    EntityVec4 m_offset;
    otl::weak_ref<Entity> m_target;
    AIChipHandle m_trace;
    int32_t m_set = 0;
};

// The walker takes the player by the hand (pair_chips.cpp).
AIChip* CreateTiedHandsWithWalker(Entity* player, Human* walker);

// What the voice and the smoker need of sound, conversations and the talk module.
AIChip* CreateOutOfSightChild(Entity* target);
AIChip* CreateLookAtChild(Entity* target);
AIChip* CreateTurnToPointChild(const EntityVec4& point);
// The trace close behind the player, the hand-holding walk's step control, the trace beside a followed entity
// at an offset, the screen fade running, and whether an entity stands (plays its action set's stand motion).
AIChip* CreateStalkerTraceChild(Entity* player);
AIChip* CreateStalkerStepControlChild();
AIChip* CreateTraceBesideChild(Entity* target, const EntityVec4& offset);
int32_t StalkerScreenFading();
int32_t StalkerStanding(Entity* entity);
// The smoker's action set holds a key; the smoker's talk module plays a gesture key; the protagonist played.
int32_t StalkerHasKey(Human* human, int32_t key);
// The human's talk module is talking (not idle); a human without one is not.
int32_t StalkerTalking(Human* human);
void StalkerPlayGesture(Human* human, int32_t key);
int32_t StalkerProtagonist();
// The player may be taken by the hand: he has more than 19 percent of his health, is in his free state and
// faces no wall.
int32_t StalkerPlayerMayHoldHands();
// The smoker's talk emotion takes back the prop of a kind (1 the phone, 2 and 3 the lighter and cigarette).
void StalkerPlayEmotion(Human* human, int32_t kind);
void StalkerCountSmoke();
// The running conversation is finishing: its message player has finished (the conversation action still
// holds it, handing the scene back), or, in a smoking break, its text has closed and the break waits only for
// the smoker.
int32_t StalkerTalkFinishing();
// The smoking player of the running conversation closes its text, or finishes; nothing without one.
void StalkerSmokingGestureDone();
void StalkerSmokerDone();
struct StalkerChipHooks {
    // Plays a cue at a position; null uses the sound system.
    void (*playCueAt)(uint32_t cue, const float* position) = nullptr;
    int32_t (*hactActive)() = nullptr;
    // The conversation is finishing (its own state says so) while the talk module of the human still talks;
    // null counts only a conversation that is over.
    int32_t (*talkFinishing)() = StalkerTalkFinishing;
    int32_t (*talking)(Human* human) = StalkerTalking;
    // The action set of the human holds a key; the talk module plays a gesture key.
    int32_t (*hasKey)(Human* human, int32_t key) = StalkerHasKey;
    void (*playGesture)(Human* human, int32_t key) = StalkerPlayGesture;
    // The running smoking conversation: a gesture is done (its text closes), the smoker is done (the talk
    // finishes).
    void (*gestureDone)() = StalkerSmokingGestureDone;
    void (*smokerDone)() = StalkerSmokerDone;
    void (*playEmotion)(Human* human, int32_t emotion) = StalkerPlayEmotion;
    // The game-data counter of type-5 smokes (the fighter-event tally, stops at 100), and the protagonist
    // being played.
    void (*countSmoke)() = StalkerCountSmoke;
    int32_t (*protagonist)() = StalkerProtagonist;
    // The stalker's children that belong to other chips: the out-of-sight watch (ends when the player is
    // out of sight), the trace behind the player, the look at him, the hand holding with its step control,
    // the turn toward a point. Each null makes no child.
    AIChip* (*createOutOfSight)(Entity* player) = CreateOutOfSightChild;
    AIChip* (*createTrace)(Entity* player) = CreateStalkerTraceChild;
    AIChip* (*createLook)(Entity* player) = CreateLookAtChild;
    AIChip* (*createTiedHands)(Entity* player, Human* walker) = CreateTiedHandsWithWalker;
    AIChip* (*createStepControl)() = CreateStalkerStepControlChild;
    AIChip* (*createTurn)(const EntityVec4& point) = CreateTurnToPointChild;
    // The player may be taken by the hand (health above 19 percent, free, nothing in his way).
    int32_t (*playerMayHoldHands)() = StalkerPlayerMayHoldHands;
    int32_t (*screenFading)() = StalkerScreenFading;
    // The trace beside a followed entity at an offset; whether a human stands (plays its stand motion).
    AIChip* (*createTraceAt)(Entity* target, const EntityVec4& offset) = CreateTraceBesideChild;
    int32_t (*standing)(Entity* entity) = StalkerStanding;
};
StalkerChipHooks& GetStalkerChipHooks();

AIChip* CreateAIChipStalkAimVoice();
AIChip* CreateAIChipStalkHaveBag();
