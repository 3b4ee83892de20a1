// The onlooker who stands beside the booth and watches the player: hidden until a play starts, then it
// turns towards the claw, gestures, and stands watching, following the claw with its head now and then.
// Its character is a human of its own that the onlooker creates, drives and destroys; its behaviour is a
// three-state machine stepped once a frame by the task tree, its chances drawn from the shared generator.
#pragma once

#include <cstdint>

#include "src/human.h"
#include "src/minigame/14Klimbo/loading_queue.h"
#include "src/minigame/14Klimbo/ufo_task.h"

namespace Motion {
class ILookSolver;
}

namespace mg_ufo {

// The onlooker's character.
class human_core : public Human {
public:
    human_core(const EntityVec4& p, int32_t heading, const char* model, int32_t param)
        : Human(p, heading, 1, model, 1, param) {}
    ~human_core() override = default;

    // Whoever asks the character's first module gets the onlooker's own answer: it is driven from here.
    int32_t ForwardToModule() override { return controlled; }
    // The held expression and the laugh drive their face channels while their timers run; otherwise the
    // motion's facial track does.
    void UpdateFace();

    int32_t controlled = 0;
    int32_t expression = 0;
    float expressionTimer = 0;
    float laughTimer = 0;
};

// The behaviour of an onlooker kind (1 to 3).
struct audience_kind {
    const char* model;
    int32_t idleMotion;
    const int32_t* gestures;  // 17 motion ids
    float home[2][3];         // [0] with param >= 140 (kind 1 only), [1] otherwise
    int32_t againChance;      // another gesture after a gesture
    int32_t lookBase, lookSpread;
    int32_t pauseEndChance;
    int32_t watchGestureChance;
};
const audience_kind& AudienceKind(int32_t kind);

// Names the entity, enters it into the active list and runs its setup (a human makes its render passes).
void ActivateEntity(Entity* entity, const char* name);

class human : public loading_queue_element, public task {
public:
    human(const float* p, float x, int32_t kind, int32_t param);
    ~human() override;

    void Step() override;
    bool IsDone() override { return ready != 0; }
    void OnStart() override;
    void OnPostUpdate() override { UpdateCore(); }

    void SetLookTarget(const float* p) { Copy(lookTarget, p); }
    void SetLookPoint(const float* p) { Copy(lookPoint, p); }
    void SetAlpha(float a) { alpha = a; }
    float GetAlpha() const { return alpha; }
    human_core* GetCore() const { return core; }
    // The standing point of machine 0 or 1.
    void SetHome(int32_t machine);
    bool IsOwnCharacter(const void* character) const { return character != nullptr && character == core; }
    void PlayMotion(int32_t id, float blend, float speed);
    void UpdateCore();
    // One frame of the character's motion, at the playback speed set for it.
    void StepMotion();
    // The motion playing, or the one asked for when one waits to start.
    int32_t CurrentMotionId() const;
    // The second look solver of the character's motion (the head's), null without one.
    Motion::ILookSolver* HeadLook() const;

    float position[4] = {};
    float home[4] = {};
    float lookTarget[4] = {};
    float lookPoint[4] = {};
    float heading = 0;
    float headingTarget = 0;
    human_core* core = nullptr;
    int32_t ready = 0;
    int32_t kind = 1;
    int32_t speedOverride = 0;
    float motionSpeed = 1.0f;
    float alpha = 1.0f;
    int32_t param = 0;
    int32_t lookTimer = 0;
    int32_t laughCountdown = -1;

protected:
    static void Copy(float* to, const float* from) {
        for (int i = 0; i < 4; ++i) to[i] = from[i];
    }
    // headingTarget towards lookTarget; with turn, heading and the character follow at once.
    void HeadingStep(bool turn);
    void MoveCoreTo(const float* p);
    void TurnCore();
    // The motion's frames are over (its end flag, or its frame past its length).
    bool MotionOver(bool withEndFlag) const;
};

class human_audience : public human {
public:
    human_audience(const float* p, float x, int32_t kind, int32_t param);

    // Never done: the entry stays in the queue, which steps it every frame.
    bool IsDone() override { return ready != 0 && neverDone != 0; }
    void OnPostUpdate() override;
    void OnMessage(const task_event& message) override;
    int32_t GetState() const { return state; }
    void EnterState(int32_t s);

    int32_t state = 0;
    int32_t previousState = 0;
    int32_t stateFrames = 0;
    int32_t neverDone = 0;

private:
    void EnterHidden();
    void EnterWatching();
    void EnterGesture();
    void GestureStep();
    void WatchingStep();
    void BeginEntry();
    // Face channel 5 eases in slowly.
    void CalmChannel();
};

}  // namespace mg_ufo
