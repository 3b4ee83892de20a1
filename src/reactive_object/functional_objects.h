// The classes of reactive objects with a function of their own, as the factory builds them: sprays and
// their liquid form, bags, auto-pickup items, fire extinguishers, motion objects, bombs, ropes and
// chainsaws. Each keeps its entity name; the construction-time values and the attachment and muzzle
// queries that belong to construction are here. Their behaviour (update, triggers, sprays, fuses, ropes) is
// not built yet: minimal for now (reactive objects' special behaviours).
#pragma once

#include <cstdint>

#include "src/reactive_object/reactive_object.h"

// The constructor arguments every class passes to the reactive_object constructor.
#define ROBJ_CONSTRUCTOR_ARGS                                                                                      \
    const EntityVec4 &position, const float rotation[4], const uint8_t key[16], const ArmsParameter *row,          \
        int32_t kindIndex, int32_t requestMode, int32_t loadUser, int32_t spawnArg
#define ROBJ_FORWARD_ARGS position, rotation, key, row, kindIndex, requestMode, loadUser, spawnArg

class spray_baloon_object : public reactive_object {
public:
    static constexpr const char* kEntityName = "spray_baloon_object";
    explicit spray_baloon_object(ROBJ_CONSTRUCTOR_ARGS) : reactive_object(ROBJ_FORWARD_ARGS) {}
    // One point while the object has its main physics actor: the current and previous position with the
    // bounds radius as w.
    int32_t GetAttachCount() override { return HasMainActor() ? 1 : 0; }
    int32_t GetAttachKind(int32_t) override { return 0; }
    int32_t GetPointCount() override { return GetAttachCount(); }
    EntityVec4 GetPointPosition(int32_t) override;
    EntityVec4 GetPreviousPointPosition(int32_t) override;
    int32_t GetVolumeCount() override { return 0; }
    float* GetVolume(int32_t, float* buffer) override { return buffer; }
    int32_t GetFrameCount() override { return 0; }
    float* GetFrame(int32_t, float* buffer) override { return buffer; }
    int32_t HasCollisionHandle() override { return 0; }
    int32_t GetCollisionHandle() override { return -1; }
};

class spray_liquid_object : public spray_baloon_object {
public:
    static constexpr const char* kEntityName = "spray_liquid_object";
    explicit spray_liquid_object(ROBJ_CONSTRUCTOR_ARGS) : spray_baloon_object(ROBJ_FORWARD_ARGS) {}
    int32_t IsTriggerable() override { return 1; }
};

class bag_object : public reactive_object {
public:
    static constexpr const char* kEntityName = "bag_object";
    explicit bag_object(ROBJ_CONSTRUCTOR_ARGS) : reactive_object(ROBJ_FORWARD_ARGS) {}
    float bag_rotation[4] = {0, 0, 0, 1};
    float bag_vector[4] = {};  // set by the bag's own operations
};

class autopickup_object : public reactive_object {
public:
    static constexpr const char* kEntityName = "autopickup_object";
    explicit autopickup_object(ROBJ_CONSTRUCTOR_ARGS) : reactive_object(ROBJ_FORWARD_ARGS) {}
};

class fire_extinguisher_object : public reactive_object {
public:
    static constexpr const char* kEntityName = "fire_extinguisher_object";
    explicit fire_extinguisher_object(ROBJ_CONSTRUCTOR_ARGS);
    // The translation row of the nozzle matrix, and its rotation as a unit quaternion.
    EntityVec4 GetMuzzlePosition() override;
    EntityVec4 GetMuzzleRotation() override;

    uint32_t spray_state[13] = {};
    float nozzle[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    uint32_t nozzle_state[12] = {};
    int32_t nozzle_bone = -1;
};

class motion_object : public reactive_object {
public:
    static constexpr const char* kEntityName = "motion_object";
    explicit motion_object(ROBJ_CONSTRUCTOR_ARGS) : reactive_object(ROBJ_FORWARD_ARGS) {}
};

class bomb_object : public reactive_object {
public:
    static constexpr const char* kEntityName = "bomb_object";
    explicit bomb_object(ROBJ_CONSTRUCTOR_ARGS) : reactive_object(ROBJ_FORWARD_ARGS) {}
};

class rope_object : public reactive_object {
public:
    static constexpr const char* kEntityName = "rope_object";
    explicit rope_object(ROBJ_CONSTRUCTOR_ARGS) : reactive_object(ROBJ_FORWARD_ARGS) {}
};

class chainsaw_object : public reactive_object {
public:
    static constexpr const char* kEntityName = "chainsaw_object";
    explicit chainsaw_object(ROBJ_CONSTRUCTOR_ARGS) : reactive_object(ROBJ_FORWARD_ARGS) {}
};
