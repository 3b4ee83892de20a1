// The riders standing in the boats of the chase: humans that carry their own class and registration names
// and differ from any human in two points: their motion keeps ground collision on once the render passes
// exist, and the common effect elements of their motion lists are bound to the rider before they play.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"
#include "src/human.h"

constexpr uint32_t kBcMotionEndFlags = 0xC000;

class CMgBcHuman : public Human {
public:
    // The arguments pass on unchanged to the human's constructor (start point, heading, ground flag: 1 keeps
    // the start point, 0 puts the rider on the ground below it; model name, variation, value).
    CMgBcHuman(const EntityVec4& start, int32_t heading, int32_t groundFlag, const char* modelName, uint16_t variation,
               int32_t value)
        : Human(start, heading, groundFlag, modelName, variation, value) {}
    ~CMgBcHuman() override = default;
    // The human's render passes, then ground collision on for its motion; the set-up after construction
    // runs it.
    void CreateRenderPasses() override;
    int32_t BindToSkeleton(HumanEffectList* list, float frame) override { return BindEffectEvents(list, frame); }

    // What the boats drive of the rider's motion (nothing without a motion): the current motion id (the one
    // asked for first; -1 without a motion), whether it has ended (either end flag), a motion to play, a
    // restart on a motion, its frame and its world matrix.
    int32_t CurrentMotionId() const;
    bool MotionEnded() const;
    void SetMotionId(int32_t id);
    void ResetPose(int32_t id);
    void SetMotionFrame(float frame);
    void SetMotionMatrix(const float matrix[16]);
    // The rider's draw has its part list.
    bool HasPartList() const;
    // Both blend values of every part of the draw.
    void SetPartBlends(float value);
};

class CMgBcHumanPlayer final : public CMgBcHuman {
public:
    using CMgBcHuman::CMgBcHuman;
    ~CMgBcHumanPlayer() override = default;
};

class CMgBcHumanEnemy final : public CMgBcHuman {
public:
    using CMgBcHuman::CMgBcHuman;
    ~CMgBcHumanEnemy() override = default;
};

// Makes a rider of class T at the origin and registers it by name (the caller brackets the heap category).
template <class T>
T* CreateBcRider(const char* modelName, int32_t groundFlag, const char* registerName) {
    T* rider = new T(EntityVec4{0.0f, 0.0f, 0.0f, 1.0f}, 0, groundFlag, modelName, 0, -1);
    rider->SetNameAndRegister(registerName);
    return rider;
}
