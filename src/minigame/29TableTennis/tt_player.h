// The players of the match. MGTTennisHuman is one participant's body as the game drives it: a queue of
// motions played one after another, the playback-speed curve of the current motion, a frame timer, the
// lean of the body, its voice, and where it stands and faces. MGTTennisHumanPlayer serves, runs to the ball,
// swings and returns it under the pad; the two computer classes replace the inputs with planned moments.
// MGTTennisHumanSet holds the players and their queue of voice lines.
#pragma once

#include <cstdint>
#include <list>
#include <memory>

#include "src/cloth_bone.h"
#include "src/minigame/29TableTennis/tt_court.h"
#include "src/minigame/29TableTennis/tt_motion_speed.h"
#include "src/minigame/29TableTennis/tt_rules.h"

class Human;
class reactive_object;
class MGTTennisBallFix;
class MGTTennisInfoServePower;

// What the pad (or the mouse) says this frame; the game fills it from the pad listener.
struct TTennisInput {
    bool swingHeld = false;
    bool heatHeld = false;
    bool viewHeld = false;       // button 4
    bool confirmPressed = false;
    float h = 0.0f, v = 0.0f;    // the analogue pair, -1..1
};
inline TTennisInput g_TTennisInput;
// Whether the mouse counts as an input this frame: the keyboard and mouse are the active device, or the
// mouse reports itself in use.
bool TTennisMouseCounts();

struct TTennisQueuedMotion {
    int32_t motionRow = 0;
    float startFrame = 0.0f;
    MGTTennisMotSpd* curve = nullptr;
};

// Motion ids of the rows of the motion table, and the frames a motion of a row lasts (the motion data's
// own lengths; 30 frames until the motion sets give theirs).
int32_t GetTTennisMotionId(int32_t row);
float GetTTennisMotionLength(int32_t row);

class MGTTennisHuman {
public:
    MGTTennisHuman();
    virtual ~MGTTennisHuman();
    MGTTennisHuman(const MGTTennisHuman&) = delete;
    MGTTennisHuman& operator=(const MGTTennisHuman&) = delete;

    virtual void Update(float step);
    virtual void UpdateHeldObject();
    // Bone 12's world position (1.5 m over the root while the human has no posed skeleton).
    virtual MGBattingVec GetFocusPosition() const;
    virtual const char* GetModelName() const { return modelName; }

    bool Init(const TTennisPlayerParam& param);
    void SetNextMotion(int32_t row, float startFrame, MGTTennisMotSpd* curve);
    // The row's motion, its ground collision and position mode on the human's motion.
    void StartRowOnMotion(int32_t row, float startFrame);
    void PlayMotionNow(int32_t row, float startFrame, MGTTennisMotSpd* curve);
    void QueueMotion(int32_t row);
    void ClearMotionQueue();
    bool PlayVoice(int32_t situation);
    // The human's talk-emotion module moves the mouth with the voice and shows an emotion.
    void StartLipSync();
    void StartTalkEmotion(int32_t n);
    bool IsVoicePlaying() const;
    bool MotionEnded() const;
    MGBattingVec GetPosition() const { return position; }
    // Identity turned by the heading, the root position in the last row.
    void GetRootMatrix(float out[4][4]) const;
    // A bone's world matrix (row-major, translation in the last row); false while the human has no posed
    // skeleton or no such bone.
    bool GetBoneMatrix(int32_t bone, float out[4][4]) const;
    // Whether the draw's skeleton is of body class 28 or more (the protagonists' skeletons are below): the
    // hand, racket and framing bones are numbered differently on the two.
    bool HasWideSkeleton() const;
    // The hand bone (102, or 68 on skeletons of body class 28 and up), moved 0.02 back along its y axis.
    bool GetHandMatrix(float out[4][4]) const;
    // The racket face: bone 78 (45 from body class 28) origin + 0.03 x + 0.15 y + 0.03 z of its axes.
    bool GetRacketPoint(MGBattingVec* out) const;
    // The chest: bone 11 origin + 0.1 y + 0.15 z of its axes (1.25 m over the root without a skeleton).
    // The cameras' variants: with a breast cloth (kind 11) on the draw, the midpoint of that point and the
    // mean of the cloth's bones 106 and 108 (and 107 and 109 for the four-bone one).
    MGBattingVec GetChestPoint() const;
    MGBattingVec GetChestPoint2() const;
    MGBattingVec GetChestPoint4() const;
    void SetPlacement(MGBattingVec at, MGBattingVec facingDir);
    // The ground-dust and water-splash generators start afresh from where the body now is, so a body moved
    // or cut into a new motion leaves no trail along the jump.
    void StopGroundEffects();

    int32_t voiceCharacter = 16;
    int32_t soundKind = 0;
    int32_t characterNumber = 20;
    MGTTennisMotSpd1 defaultCurve;
    MGTTennisMotSpd* speedCurve = &defaultCurve;
    float timer = 0.0f;
    int32_t queueStarted = 0;
    float lean = 0.0f;
    float leanTarget = 0.0f;
    std::list<TTennisQueuedMotion> motionQueue;
    uint32_t talkFlags = 0;
    uint32_t voiceHandle = 0xFFFFFFFFu;
    int32_t emotion = -1;
    int32_t lastSituation = 15;  // the situation of the last line asked for

    // The humanoid entity ("MGHuman"), made by Init.
    Human* human = nullptr;
    // Skips the human's draw for this frame.
    void HideForFrame();

    // The body as the game sees it.
    int32_t motionRow = 0;
    float motionFrame = 0.0f;
    MGBattingVec position{0.0f, 0.0f, 0.0f, 1.0f};
    MGBattingVec facing{1.0f, 0.0f, 0.0f, 0.0f};
    float scale = 1.0f;
    const char* modelName = nullptr;

private:
    void ReleaseCurve();
};

// Results of a player's part of a rally.
enum : int32_t {
    kTTennisResultNone = 0,
    kTTennisResultReturned = 1,
    kTTennisResultMissedOnTable = 2,
    kTTennisResultIncomingOut = 3,
    kTTennisResultHeat = 4,
};
enum : uint32_t {
    kTTennisMayUseHeat = 0x1,
    kTTennisShout1 = 0x2,
    kTTennisShout2 = 0x4,
    kTTennisStrokeStarted = 0x8,
    kTTennisAura = 0x10,
    kTTennisReturnStruck = 0x20,
    kTTennisInPlay = 0x40,
    kTTennisOpeningServe = 0x80,
    kTTennisClothAttached = 0x100,
    kTTennisArrived = 0x200,
};
constexpr int32_t kTTennisNoPendingState = 16;
class MGTTennisHumanPlayer;
// A hit shakes the player's breast cloths: three draws of the shared generator per callback.
void ShakeCloth(MGTTennisHumanPlayer* player);

struct TTennisStrokeRow {
    int32_t plainMotion;
    float strikeLead;
    MGBattingVec plainOffset;
    int32_t backswingMotion;
    int32_t releaseMotion;
    float impactLead;
    MGBattingVec chargedOffset;
};
struct TTennisMotionSet {
    int32_t runRow[2];
    int32_t winMotion, loseMotion;
    int32_t readyCount;
    const int32_t* readyMotions;
    int32_t waitCount;
    const int32_t* waitMotions;
    int32_t wait2Count;
    const int32_t* wait2Motions;
    int32_t serveMotion[2];
    int32_t swingMotion;
    float tossTime, hitTime;
    MGBattingVec tossOffset;
    const TTennisStrokeRow* strokes[2];
};
const TTennisMotionSet& GetTTennisMotionSet(int32_t variant);

class MGTTennisHumanPlayer : public MGTTennisHuman {
public:
    MGTTennisHumanPlayer();
    ~MGTTennisHumanPlayer() override;

    // A damped spring on a breast cloth: after each of the cloth's steps it carries the cloth's computed
    // point by an offset that swings back towards zero.
    class LocalClothBreastAfterCalcCB final : public CClothBreastAfterCalcCB {
    public:
        void Invoke() override;
        int32_t element = 0;
        CClothObjBoneBreastBase* cloth = nullptr;
        float velocity[4] = {};
        float offset[4] = {};
    };
    LocalClothBreastAfterCalcCB clothCallbacks[2];
    // Once the draw has its cloth set: the callbacks go on its first two breast cloths (kind 11).
    void AttachClothCallbacks();

    void Update(float step) override;
    const char* GetModelName() const override;
    virtual MGBattingVec GetServeTarget();
    virtual void StartServeGauge(float frames);
    virtual float GetServePower();
    virtual void PlanReturn();
    virtual MGBattingVec GetReturnTarget();
    virtual bool IsSwingHeld();
    virtual bool IsSwingReleased() { return !IsSwingHeld(); }
    virtual bool IsHeatActionPressed();
    virtual void OnHeatShotTaken() { stamina = std::max(0.0f, stamina - 2.0f); }

    bool Init(const TTennisPlayerParam& param);
    void BeginServe(bool openingServe);
    void PlaceAtReadyPosition();
    void PlaceAtServePosition();
    void FaceTable();
    void SetTransform(const TTennisFrame& frame);
    float PlayWaitMotion();
    float PlayWait2Motion();
    void PlayWarmUp();
    void PlayScoreReadyMotion(float x);
    void PlayStrokeFollowThrough(float t, int32_t strokeRow);
    float PlayWinMotion();
    float PlayLoseMotion();
    bool StrikeFromRacket(float t);
    void AddHeat(float x);
    void SetHeat(float x);
    float GetHeat() const { return heat; }
    void SetUndressStage(int32_t n);
    int32_t GetTTennisReadyMotion(float x) const;
    float StaminaFraction() const { return staminaRecord.maxStamina > 0.0f ? stamina / staminaRecord.maxStamina : 0.0f; }
    int32_t ReadyMotionByStamina() const { return GetTTennisReadyMotion(StaminaFraction()); }
    const TTennisStrokeRow& Stroke() const { return *motionSet->strokes[row != 0 ? 1 : 0]; }
    MGBattingVec RacketPoint() const;
    MGBattingVec HandPoint() const;
    TTennisFrame SideFrame() const { return GetTTennisSideTransform(side); }
    // Without the held-item service no racket can ever come, and the player plays without one.
    bool HoldsRacket() const;

    int32_t state = 0;
    int32_t pendingState = kTTennisNoPendingState;
    int32_t side = -1;
    float stamina = 0.0f;
    float heat = 0.0f;
    uint32_t flags = 0;
    float frameStep = 1.0f;
    int32_t swingPhase = 0;
    float holdTime = 0.0f;
    int32_t result = 0;
    float impactTime = kTTennisLowest;
    float pathEndTime = kTTennisLowest;
    MGBattingVec impactPoint{};
    int32_t grade = 0;
    int32_t charged = 0;
    int32_t row = 0;
    float heatWindow = kTTennisLowest;
    int32_t served = 0;
    int32_t lookMode = 0;
    int32_t undressStage = 0;
    float runFrames = 0.0f;
    float arriveRadiusSq = kTTennisLargest;
    int32_t kind = 2;
    const TTennisMotionSet* motionSet = nullptr;
    bool racketHeld = false;
    reactive_object* racket = nullptr;
    // The racket's entity id: it is looked up again at the end, since the held-item service may have
    // destroyed its objects first.
    uint32_t racketId = 0;
    MGBattingVec aimPoint{};
    const char* modelNames[3] = {nullptr, nullptr, nullptr};
    MGTTennisBallFix* heldBall = nullptr;
    MGTTennisInfoServePower* serveGauge = nullptr;
    int32_t swingCount = 0;
    TTennisStamina staminaRecord;
    // Swing moments planned for a computer (ball clock); the largest float: never.
    float pressTime = kTTennisLowest;
    float releaseTime = kTTennisLowest;
    int32_t rallySwings = 0;

protected:
    bool RunState(int32_t s);
    bool ServeToss();
    bool ServeStroke();
    void PlanRun();
    bool Run();
    bool Swing();
    bool ReturnStroke();
    void StartStroke(float a);
    MGBattingVec StrikingPosition(MGBattingVec* facingOut) const;
    void LookAround();
    float BallClock() const;
    bool HeatActionWanted() const;
};

class MGTTennisHumanPlayerAI : public MGTTennisHumanPlayer {
public:
    MGBattingVec GetServeTarget() override;
    void StartServeGauge(float) override {}
    float GetServePower() override;
    void PlanReturn() override;
    MGBattingVec GetReturnTarget() override;
    bool IsSwingHeld() override;
    bool IsSwingReleased() override;
    bool IsHeatActionPressed() override { return false; }
};

class MGTTennisHumanPlayerRankingGameAI final : public MGTTennisHumanPlayerAI {
public:
    void PlanReturn() override;
    void OnHeatShotTaken() override {
        MGTTennisHumanPlayer::OnHeatShotTaken();
        rallySwings = 0;
    }
};

struct TTennisVoiceLine {
    MGTTennisHuman* player;
    int32_t situation;
};

class MGTTennisHumanSet {
public:
    MGTTennisHumanSet();
    ~MGTTennisHumanSet();
    MGTTennisHumanSet(const MGTTennisHumanSet&) = delete;
    MGTTennisHumanSet& operator=(const MGTTennisHumanSet&) = delete;

    void Update(float step);
    void HideAllForFrame();
    void UpdateHeldObjects();
    void ClearVoices() { voices.clear(); }
    bool PushVoice(MGTTennisHuman* player, int32_t situation);
    void PushVoicePair(MGTTennisHuman* a, int32_t situationA, MGTTennisHuman* b, int32_t situationB);
    void Add(std::unique_ptr<MGTTennisHuman> human) { members.push_back(std::move(human)); }

    std::list<std::unique_ptr<MGTTennisHuman>> members;
    std::list<TTennisVoiceLine> voices;
    uint32_t hiddenFrames = 0;
};

// A player of the record's kind linked into the set; null when it cannot be made.
MGTTennisHumanPlayer* CreateTTennisPlayer(MGTTennisHumanSet* set, const TTennisPlayerParam& param);
bool IsTTennisOpponentExhausted(const MGTTennisHumanPlayer* striker, const MGTTennisHumanPlayer* other);
