// The people and records around the chohan mat that the table's game object drives: the humans at the mat, the
// cup shaker and the dice. The camera and the windows have headers of their own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "src/minigame/09chohan/chohan_camera.h"
#include "src/minigame/09chohan/chohan_windows.h"
#include "src/human.h"
#include "src/stage_parts/stage_parts_dice.h"

namespace NameChohan {

class CChohanGame;

// One person at the mat: a human of its model, put on the entity manager's active list by the table, which
// runs its set-up slot. Motions are started directly or queued behind the one playing; the queue moves on
// when the playing motion reports its end.
constexpr int32_t kMotionQueueSize = 10;
constexpr int32_t kExpressionRest = 5;
constexpr int32_t kTalkChannel = 11;
constexpr float kChannelStep = 0.0625f;
// The end bits of the motion's state word: the motion has played to its end (or wrapped).
constexpr uint32_t kMotionEndBits = 0xC000;

class ChohanBaseHuman : public Human {
public:
    // Stands at the placement entry (moved by dz along z), facing heading; the height picks the draw's
    // height class.
    ChohanBaseHuman(const char* model, int32_t heading, int32_t placementEntry, int32_t voiceKind, int32_t height,
                    float dz = 0.0f);
    ~ChohanBaseHuman() override = default;
    ChohanBaseHuman(const ChohanBaseHuman&) = delete;
    ChohanBaseHuman& operator=(const ChohanBaseHuman&) = delete;

    void OnSetup() override { Setup(); }
    virtual void Setup() { Human::CreateRenderPasses(); }
    // The per-frame operation: the queue, the motion's evaluation with any pending frame, and the talk and
    // look countdowns.
    virtual void Step();
    virtual void Release() {}
    void SetDetailFlag(int32_t value) { detailFlag = value; }
    // With reset every effect channel is faded out at once before the expression is taken.
    void SetExpression(int32_t e, bool reset = false);
    // The draw's channels: all fade, the expression's and (while talking) the mouth's come up.
    void UpdateEffectChannels() override;
    // Starts a motion (blended as the motion's properties ask); the queue is dropped and held off this frame.
    void StartMotion(int32_t m);
    // The same, cut to the motion at once.
    void ChangeMotionNow(int32_t m);
    // Appends to the queue; a full queue drops the motion.
    void QueueMotion(int32_t m) {
        if (queueCount < kMotionQueueSize) queue[queueCount++] = m;
    }
    // One motion, then another once it has played.
    void StartMotions(int32_t first, int32_t then) {
        StartMotion(first);
        QueueMotion(then);
    }
    // The motion queued to follow the one playing, 0 when none.
    int32_t NextQueuedMotion() const { return queueRead < queueCount ? queue[queueRead] : 0; }
    // Whether the playing motion has reported its end (never without a motion).
    bool MotionEnded() const;
    void Talk(int32_t frames) {
        talkingFrames = frames;
        talking = frames > 0;
    }
    // Talking until told to stop.
    void SetTalking() {
        talkingFrames = 0;
        talking = true;
    }
    void StopTalking() {
        talkingFrames = 0;
        talking = false;
    }
    // Switches the motion's look solvers on or off: while off a look target holds for one frame only.
    void SetLookSolver(bool on);
    // Looks at a placement entry of the mat, raised or moved by an offset: the look solvers take it as
    // their target.
    void LookAt(int32_t entry, float x, float y, float z);
    // Looks at a fixed point of the stage, apart from the mat's placement.
    void LookAtPoint(float x, float y, float z);
    // The same after a number of frames: the look solvers come on when the countdown runs out.
    void LookLater(int32_t entry, float x, float y, float z, int32_t frames) {
        pendingLookEntry = entry;
        pendingLookOffset[0] = x;
        pendingLookOffset[1] = y;
        pendingLookOffset[2] = z;
        lookCountdown = frames;
    }
    // Lets the look solvers go.
    void ReleaseLook();
    // The human's held-object marking, run every frame the lookout or companion keeps a look.
    void MarkHeldObjects() {
        UpdateHeldObject();
        ++heldObjectMarks;
    }
    int32_t heldObjectMarks = 0;

    int32_t placementEntry = 0;
    int32_t voiceKind = 0;
    int32_t height = 0;
    // How far above its placement entry the person stands (applied at set-up).
    float lift = 0.0f;
    // The speed the motion plays at: the motion puts its play speed back to 1.0 after every frame, so the
    // step gives it this one again each frame.
    float speed = 1.0f;
    int32_t detailFlag = 0;
    int32_t expression = kExpressionRest;
    // The motion last started on this person.
    int32_t motion = 0;
    bool holdQueue = false;
    int32_t queue[kMotionQueueSize] = {};
    int32_t queueCount = 0;
    int32_t queueRead = 0;
    float pendingFrame = -1.0f;
    bool talking = false;
    int32_t talkingFrames = 0;
    bool lookSolver = false;
    int32_t lookEntry = -1;
    float lookOffset[3] = {0.0f, 0.0f, 0.0f};
    int32_t lookCountdown = 0;
    int32_t pendingLookEntry = -1;
    float pendingLookOffset[3] = {0.0f, 0.0f, 0.0f};
    // Where the look solvers were last aimed.
    float lookTarget[4] = {0.0f, 0.0f, 0.0f, 1.0f};

protected:
    // The human's own set-up, then the rest motion as its pose: placed by the table, not pushed by its
    // collision nor moved by its motions' root, and kept on the ground.
    void SetUpBody(int32_t restMotion);
    // The motion evaluated at once, so that what is drawn and what follows the bones is this frame's pose.
    void RenderDrawableNow();
    // Gives the look solvers a target.
    void AimLook(float x, float y, float z);
};

// The gamblers' body and the lookout's and companion's: a person with a motion set, whose seat motion is its
// rest pose.
class CBakutoHuman : public ChohanBaseHuman {
public:
    CBakutoHuman(const char* model, int32_t heading, int32_t placementEntry, int32_t voiceKind, int32_t motionSet,
                 int32_t height, float dz = 0.0f)
        : ChohanBaseHuman(model, heading, placementEntry, voiceKind, height, dz), motionSet(motionSet) {}
    void Setup() override { SetUpBody(motionSet); }
    void Release() override {}
    int32_t motionSet = 0;
};

class ChohanHodan final : public ChohanBaseHuman {
public:
    ChohanHodan(const char* model, int32_t heading, int32_t placementEntry)
        : ChohanBaseHuman(model, heading, placementEntry, 0, 185) {}
    // The look weight his look controller reports is kept at set-up, so that a reaction that changed it
    // can give it back.
    void Setup() override;
    void RestoreLookWeight() { SetLookWeight(savedLookWeight); }
    // The most his head look may weigh, as the look controller takes it.
    void SetLookWeight(float w);
    // The intro pose: both weights of the first attachment of his draw at full.
    void SetIntroPose();
    float lookWeight = 1.0f;
    float savedLookWeight = 1.0f;
    float attachmentWeights[2] = {0.0f, 0.0f};
};

// One die: where it lies, how it is turned about the vertical axis (16-bit angle units) and the face its
// turn shows.
struct ChohanDiePart {
    bool shown = false;
    float position[3] = {0.0f, 0.0f, 0.0f};
    uint16_t heading = 0;
    int32_t face = 1;
};

// The dice's offsets from the dice hand's bone while he holds them.
constexpr float kDiceInHand[2][3] = {{0.028f, -0.093f, 0.023f}, {0.025f, -0.093f, -0.007f}};

// The cup shaker: holds the cup and the two dice, shakes, throws and lays the dice on the mat.
class CTuboFuriHuman final : public ChohanBaseHuman {
public:
    // Makes the cup and the two dice as stage-part entities over the stage's meshes (the cup over mesh 1,
    // each die over mesh 0); a stage without those meshes leaves them with nothing to draw.
    CTuboFuriHuman(const char* model, int32_t heading, int32_t placementEntry);
    // Takes the cup and the dice out of the world and deletes them.
    ~CTuboFuriHuman() override;
    // His rest pose; the cup and the dice are hidden until a throw shows them.
    void Setup() override;
    void Release() override {}
    // The throw's start: the cup shown, motion 3061 at once, the dice in his hand and shown, the count at 0.
    void StartThrow();
    // One frame of the throw; step is the frames the table's timer moved (2 at the doubled step). Each event
    // fires once when the count meets it.
    void UpdateThrow(int32_t step);
    // Lays the dice on the mat around its centre, each with a random turn of its own.
    void ScatterDice();
    void SetDiceFaces(int32_t a, int32_t b);
    void ShowFaces(int32_t a, int32_t b) { SetDiceFaces(a, b); }
    // What the cup's and the dice's geometry draws.
    void ShowCup(bool shown);
    void ShowDice(bool shown);
    // The base step, then the cup and (while he holds them) the dice follow his hands.
    void Step() override;
    // The bones of his hands, the dice hand's and the cup hand's, as his skeleton names them at set-up.
    int32_t handBones[2] = {-1, -1};
    bool throwing = false;
    bool cupShown = false;
    bool diceShown = false;
    bool diceInHand = true;
    bool cupFollowsHand = true;
    bool thirdFlag = true;
    int32_t throwFrame = 0;
    int32_t faces[2] = {1, 1};
    ChohanDiePart dice[2];
    uint32_t lastCue = 0;
    CStagePartsChohan* cupPart = nullptr;
    CStagePartsChohan* dieParts[2] = {nullptr, nullptr};

private:
    // Puts a part's geometry where the bone's world matrix, moved by an offset, says.
    void FollowBone(CStagePartsChohan* part, int32_t bone, const float offset[3]);
    // Lays a die's placement: its turn about the vertical axis, then its position.
    void PlaceDie(int32_t i);
};

class ChohanMihariHuman final : public CBakutoHuman {
public:
    ChohanMihariHuman(const char* model, int32_t heading, int32_t placementEntry, int32_t voiceKind,
                      int32_t motionSet, int32_t height)
        : CBakutoHuman(model, heading, placementEntry, voiceKind, motionSet, height) {}
    void Step() override;
    bool lookFlag = false;
    bool appliedLookFlag = false;
};

constexpr int32_t kGamblerCount = 7;

}  // namespace NameChohan

#include "src/minigame/09chohan/chohan_gambler.h"
#include "src/minigame/09chohan/chohan_suspicion.h"
