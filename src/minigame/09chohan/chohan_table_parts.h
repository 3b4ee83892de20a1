// The people and records around the chohan mat that the table's game object drives: the humans at the mat, the
// cup shaker and the dice. The camera and the windows have headers of their own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "src/minigame/09chohan/chohan_camera.h"
#include "src/minigame/09chohan/chohan_windows.h"
#include "src/entity/entity.h"
#include "src/stage_parts/stage_parts_dice.h"

namespace NameChohan {

class CChohanGame;

// One person at the mat: a world entity, so that the table can put it on the entity manager's active list,
// which runs its set-up slot. Motions are started directly or queued behind the one playing; the queue moves
// on when the playing motion reports its end.
constexpr int32_t kMotionQueueSize = 10;
constexpr int32_t kExpressionRest = 5;
// The draw's effect channels: one per expression, and the talking mouth.
constexpr int32_t kEffectChannels = 16;
constexpr int32_t kTalkChannel = 11;
constexpr float kChannelStep = 0.0625f;

class ChohanHuman : public Entity {
public:
    ChohanHuman(const char* model, int32_t heading, int32_t placementEntry);
    ~ChohanHuman() override = default;
    ChohanHuman(const ChohanHuman&) = delete;
    ChohanHuman& operator=(const ChohanHuman&) = delete;

    void OnSetup() override { Setup(); }
    virtual void Setup() {}
    // The per-frame operation: the queue, the pending frame and the talk and look countdowns.
    virtual void Step();
    virtual void Release() {}
    bool IsDrawReady() const { return drawReady; }
    void SetDetailFlag(int32_t value) { detailFlag = value; }
    // With reset every effect channel is faded out at once before the expression is taken.
    void SetExpression(int32_t e, bool reset = false) {
        if (reset) channelsReset = true;
        expression = e;
    }
    // Starts a motion at once: the queue is dropped and held off for this frame.
    void ChangeMotion(int32_t m) {
        holdQueue = true;
        queueCount = queueRead = 0;
        motion = m;
        motionEnded = false;
        ++motionStarts;
    }
    // Appends to the queue; a full queue drops the motion.
    void QueueMotion(int32_t m) {
        if (queueCount < kMotionQueueSize) queue[queueCount++] = m;
    }
    // One motion, then another once it has played.
    void ChangeMotions(int32_t first, int32_t then) {
        ChangeMotion(first);
        QueueMotion(then);
    }
    // The motion queued to follow the one playing, 0 when none.
    int32_t NextQueuedMotion() const { return queueRead < queueCount ? queue[queueRead] : 0; }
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
    void SetLookSolver(bool on) { lookSolver = on; }
    // Looks at a placement entry of the mat, raised or moved by an offset.
    void LookAt(int32_t entry, float x, float y, float z) {
        lookEntry = entry;
        lookOffset[0] = x;
        lookOffset[1] = y;
        lookOffset[2] = z;
    }
    // The same after a number of frames: the look solvers come on when the countdown runs out.
    void LookLater(int32_t entry, float x, float y, float z, int32_t frames) {
        pendingLookEntry = entry;
        pendingLookOffset[0] = x;
        pendingLookOffset[1] = y;
        pendingLookOffset[2] = z;
        lookCountdown = frames;
    }
    void ReleaseLook() { lookEntry = -1; }
    // The human's held-object marking, run every frame the lookout or companion keeps a look (minimal for
    // now: the people here are no full humans yet, so it only counts its runs).
    void MarkHeldObjects() { ++heldObjectMarks; }
    int32_t heldObjectMarks = 0;

    std::string model;
    int32_t heading = 0;
    int32_t placementEntry = 0;
    // How far above its placement entry the person stands.
    float lift = 0.0f;
    float speed = 1.0f;
    bool drawReady = true;
    int32_t detailFlag = 0;
    int32_t expression = kExpressionRest;
    bool channelsReset = false;
    float channels[kEffectChannels] = {};
    // Every channel fades, the expression's and (while talking) the mouth's come up, a step a frame.
    void UpdateEffectChannels();
    int32_t motion = 0;
    // Set by the motion when it has played to its end.
    bool motionEnded = false;
    int32_t motionStarts = 0;
    bool holdQueue = false;
    int32_t queue[kMotionQueueSize] = {};
    int32_t queueCount = 0;
    int32_t queueRead = 0;
    float pendingFrame = -1.0f;
    float motionFrame = 0.0f;
    bool talking = false;
    int32_t talkingFrames = 0;
    bool lookSolver = false;
    int32_t lookEntry = -1;
    float lookOffset[3] = {0.0f, 0.0f, 0.0f};
    int32_t lookCountdown = 0;
    int32_t pendingLookEntry = -1;
    float pendingLookOffset[3] = {0.0f, 0.0f, 0.0f};
};

class ChohanHodan final : public ChohanHuman {
public:
    using ChohanHuman::ChohanHuman;
    // The look weight his look controller reports is kept at set-up, so that a reaction that changed it
    // can give it back.
    void Setup() override { savedLookWeight = lookWeight; }
    void RestoreLookWeight() { lookWeight = savedLookWeight; }
    // The intro pose: both weights of the first attachment of his draw at full.
    void SetIntroPose() {
        attachmentWeights[0] = 1.0f;
        attachmentWeights[1] = 1.0f;
    }
    float lookWeight = 1.0f;
    float savedLookWeight = 1.0f;
    float attachmentWeights[2] = {0.0f, 0.0f};
};

// One die or the cup: where it lies, how it is turned about the vertical axis (16-bit angle units) and the
// face its turn shows.
struct ChohanDiePart {
    bool shown = false;
    float position[3] = {0.0f, 0.0f, 0.0f};
    uint16_t heading = 0;
    int32_t face = 1;
};

// The cup shaker: holds the cup and the two dice, shakes, throws and lays the dice on the mat.
class CTuboFuriHuman final : public ChohanHuman {
public:
    // Makes the cup and the two dice as stage-part entities over the stage's meshes (the cup over mesh 1,
    // each die over mesh 0); a stage without those meshes leaves them with nothing to draw.
    CTuboFuriHuman(const char* model, int32_t heading, int32_t placementEntry);
    // Takes the cup and the dice out of the world and deletes them.
    ~CTuboFuriHuman() override;
    // The throw's start: the cup shown, motion 3061 at once, the dice in his hand and shown, the count at 0.
    void StartThrow();
    // One frame of the throw; step is the frames the table's timer moved (2 at the doubled step). Each event
    // fires once when the count meets it.
    void UpdateThrow(int32_t step);
    // Lays the dice on the mat around its centre, each with a random turn of its own.
    void ScatterDice();
    void SetDiceFaces(int32_t a, int32_t b);
    void ShowFaces(int32_t a, int32_t b) { SetDiceFaces(a, b); }
    void Step() override;
    bool throwing = false;
    bool cupShown = false;
    bool diceShown = false;
    bool diceInHand = true;
    bool cupFollowsHand = true;
    int32_t throwFrame = 0;
    int32_t faces[2] = {1, 1};
    ChohanDiePart dice[2];
    uint32_t lastCue = 0;
    CStagePartsChohan* cupPart = nullptr;
    CStagePartsChohan* dieParts[2] = {nullptr, nullptr};
};

class ChohanMihariHuman final : public ChohanHuman {
public:
    ChohanMihariHuman(const char* model, int32_t heading, int32_t placementEntry, int32_t voiceKind,
                      int32_t motionSet, int32_t height)
        : ChohanHuman(model, heading, placementEntry), voiceKind(voiceKind), motionSet(motionSet), height(height) {}
    void Step() override;
    int32_t voiceKind;
    int32_t motionSet;
    int32_t height;
    bool lookFlag = false;
    bool appliedLookFlag = false;
};

constexpr int32_t kGamblerCount = 7;

}  // namespace NameChohan

#include "src/minigame/09chohan/chohan_gambler.h"
#include "src/minigame/09chohan/chohan_suspicion.h"
