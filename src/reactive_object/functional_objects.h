// The classes of reactive objects with a function of their own, as the factory builds them: sprays and
// their liquid form, bags, auto-pickup items, fire extinguishers, motion objects, bombs, ropes and
// chainsaws. Each keeps its entity name; what each adds to the object (fuses, engine sound, authored
// motion, spray clouds, swinging, falling and collection, hoses and ropes) is in functional_objects.cpp.
#pragma once

#include <cstdint>

#include "engine/physics/particle_rope.h"
#include "src/fighter/spring_float.h"
#include "src/reactive_object/reactive_object.h"

namespace vqd {
struct cgs_motion;
}  // namespace vqd

// The constructor arguments every class passes to the reactive_object constructor.
#define ROBJ_CONSTRUCTOR_ARGS                                                                                      \
    const EntityVec4 &position, const float rotation[4], const uint8_t key[16], const ArmsParameter *row,          \
        int32_t kindIndex, int32_t requestMode, int32_t loadUser, int32_t spawnArg
#define ROBJ_FORWARD_ARGS position, rotation, key, row, kindIndex, requestMode, loadUser, spawnArg

// The frame step of time group 0 (1 a frame at normal speed; 1 without an action manager).
float SpecialFrameStep();
// The fall of auto-pickup objects, metres per frame squared (9.8 / 3600).
constexpr float kSpecialGravityStep = 0.0027222224f;
// Whether a screen that silences special objects exists (the continue or the game-over screen).
bool SpecialSoundsSilenced();
// The ground below a point (collision class 64): its point and normal, false when nothing is there.
bool SpecialGroundProbe(const float point[4], float hit[4], float normal[4]);
// The ground probe the special objects use; tests install their own (null: the collision world).
using SpecialGroundQuery = bool (*)(const float point[4], float hit[4], float normal[4]);
SpecialGroundQuery SetSpecialGroundQuery(SpecialGroundQuery query);
// The kind names of the bombs that never trigger on touching a fighter, and of the bomb whose actor
// ignores groups 0x240; data of the game, empty until configured.
inline const char* g_NonTriggeringBombKinds[2] = {"", ""};
inline const char* g_ReducedMaskBombKind = "";
// The quaternion turning one unit direction onto another by the shortest arc (the identity for opposite
// directions).
void ShortestArcQuat(const float from[4], const float to[4], float out[4]);
// The node index of a bone name in a model's node-name table, or -1.
int32_t FindModelNode(const vqd::cgs_model* model, const char* name);
// The resting coil of the extinguisher's hose: offset in the body's frame and turn about X per nozzle bone.
struct HoseRestPose {
    float offset[3];
    int32_t turn;
};
extern const HoseRestPose kHoseRestPose[7];
// The rolling sound of motion objects.
constexpr uint32_t kMotionObjectRollingCue = 0x06290001u;

class spray_baloon_object : public reactive_object {
public:
    static constexpr const char* kEntityName = "spray_baloon_object";
    explicit spray_baloon_object(ROBJ_CONSTRUCTOR_ARGS) : reactive_object(ROBJ_FORWARD_ARGS) {}
    ~spray_baloon_object() override;
    // One point while the object has its sphere actor: the current and previous position with the
    // bounds radius as w.
    int32_t GetAttachCount() override { return sphere_actor != nullptr ? 1 : 0; }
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
    void OnSetup() override;
    void ReleaseAttachments() override;
    // Drifts with damped velocity inside its growing radius.
    void Update() override;
    void PostUpdate() override;
    // Grows `bounds` along the row's curve by the frame step.
    void StepRadius();

    float start_radius = 0.0f;
    float end_radius = 0.0f;
    float inverse_duration = 1.0f;
    float elapsed = 0.0f;
    // The spray's one physics actor is its sphere, kept apart from the body slots: the base code that
    // sleeps, wakes, breaks and releases bodies never touches it, and no rigid body is made for the kind.
    void CreateBodyFromModel(vqd::cgs_model*) override {}
    void MakeActor(uint32_t kindArg, float radius, uint32_t mask, const float motion[4]);
    void DestroyActor();
    ops::ActorShape* sphere_actor = nullptr;
};

class spray_liquid_object : public spray_baloon_object {
public:
    static constexpr const char* kEntityName = "spray_liquid_object";
    explicit spray_liquid_object(ROBJ_CONSTRUCTOR_ARGS) : spray_baloon_object(ROBJ_FORWARD_ARGS) {}
    int32_t IsTriggerable() override { return 1; }
    // Flies until contact, then bursts into the companion kind.
    void Update() override;
    void Trigger(int32_t fighterSlot) override;
    int32_t burst = 0;          // 1 once it burst
    float burst_point[4] = {};  // where it burst
};

class bag_object : public reactive_object {
public:
    static constexpr const char* kEntityName = "bag_object";
    explicit bag_object(ROBJ_CONSTRUCTOR_ARGS) : reactive_object(ROBJ_FORWARD_ARGS) {}
    void SetPosition(const EntityVec4& position, int64_t arg1 = 0, int64_t arg2 = 0) override;
    // Swings the drawn bag by the last move.
    void SetRotation(const float q[4]) override;
    float bag_rotation[4] = {0, 0, 0, 1};
    float bag_vector[4] = {};  // the displacement of the last move
    float smoothed_speed = 0.0f;
    float accumulated_speed = 0.0f;
    int32_t swing_phase = 0;
};

class autopickup_object : public reactive_object {
public:
    static constexpr const char* kEntityName = "autopickup_object";
    explicit autopickup_object(ROBJ_CONSTRUCTOR_ARGS) : reactive_object(ROBJ_FORWARD_ARGS) {}
    // Deletes the strategies it attached.
    ~autopickup_object() override;
    // Falls to the ground once, then waits to be collected by touch.
    void Update() override;
    bool IsFallingKind() const;
    float ground_point[4] = {};
    int32_t phase = 0;
};

class fire_extinguisher_object : public reactive_object {
public:
    static constexpr const char* kEntityName = "fire_extinguisher_object";
    explicit fire_extinguisher_object(ROBJ_CONSTRUCTOR_ARGS);
    ~fire_extinguisher_object() override;
    // The translation row of the nozzle matrix, and its rotation as a unit quaternion.
    EntityVec4 GetMuzzlePosition() override;
    EntityVec4 GetMuzzleRotation() override;

    // Finds the hose bones with the palettes.
    void CreatePalettesFromModel(vqd::cgs_model* model) override;
    int32_t IsSpraying() override { return (spray_flags & 1u) != 0 ? 1 : 0; }
    int32_t StartSpray() override;
    void StopSpray() override { spray_flags &= ~3u; }
    // Poses the hose along a rope from the body to the free hand (the hand's world matrix).
    void UpdateNozzle(const float hand[4][4]) override;
    // Puts the hose bones at their resting coil, unless spraying.
    void SyncPose(int32_t flag) override;
    using reactive_object::Release;
    using reactive_object::Throw;
    void Release(int32_t drop) override;
    void Throw(const float velocity[4], const float spin[4], int32_t throwArg, int32_t aimAlongVelocity,
               int32_t throwFlag, int32_t poseFlag) override;
    void ReleaseAttachments() override;
    void FreeHose();

    vqd::cphys_rope hose;
    float nozzle[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    void* hose_nodes = nullptr;
    const void* model_resource = nullptr;
    uint32_t spray_flags = 0;  // bit 0 spraying, bit 1 hose set up
    int32_t nozzle_bones[7] = {-1, -1, -1, -1, -1, -1, -1};
    int32_t body_root_bone = -1;
};

class motion_object : public reactive_object {
public:
    static constexpr const char* kEntityName = "motion_object";
    explicit motion_object(ROBJ_CONSTRUCTOR_ARGS) : reactive_object(ROBJ_FORWARD_ARGS) {}
    ~motion_object() override;
    void OnSetup() override;
    void ReleaseAttachments() override;
    // Plays the kind's authored motion from its start pose, then breaks.
    void Update() override;
    void StartMotion(float yaw, int32_t motionIndex) override;
    void StopMotion() override;
    void SetMotionRate(float value) override { break_countdown = value; }
    // The one-time start the fighters' scattering gives (yaw in radians, motion index) starts the motion.
    void StartMotionObject(float angle, int32_t category) override {
        reactive_object::StartMotionObject(angle, category);
        StartMotion(angle, category);
    }
    // The motion the object plays (tests may set one); null until the kind's motion data is found.
    const vqd::cgs_motion* motion_data = nullptr;
    EntityVec4 start_position;
    float start_rotation[4] = {0, 0, 0, 1};
    float motion_time = 0.0f;
    int32_t motion_index = 0;
    float yaw = 0.0f;
    int32_t playing = 0;
    int32_t frame_count = 0;
    uint32_t sound_handle = 0xFFFFFFFFu;
    float break_countdown = 0.0f;
};

class bomb_object : public reactive_object {
public:
    static constexpr const char* kEntityName = "bomb_object";
    explicit bomb_object(ROBJ_CONSTRUCTOR_ARGS);
    void Update() override;
    using reactive_object::Release;
    using reactive_object::Throw;
    void Release(int32_t drop) override;
    void Throw(const float velocity[4], const float spin[4], int32_t throwArg, int32_t aimAlongVelocity,
               int32_t throwFlag, int32_t poseFlag) override;
    uint8_t SetHolderSlot(uint32_t n) override;
    int32_t GetAttachCount() override { return triggerable != 0 ? reactive_object::GetAttachCount() : 0; }
    // Explodes: dropped by its holder, credited to its last holder, at the given fighter or its centre.
    void Trigger(int32_t fighterSlot) override;
    int32_t IsTriggerable() override { return triggerable; }
    // The body in the normal group (the one reduced kind without groups 0x240).
    void CreateBodyFromModel(vqd::cgs_model* model) override;
    // Arms the fuse with the row's time when it is not burning.
    void Arm();

    float fuse = 0.0f;
    uint8_t armed = 0;
    uint8_t triggerable = 1;
    uint8_t spare[2] = {};
    int32_t last_holder = 255;
    int32_t burst = 0;               // 1 once it went off
    float burst_point[4] = {};       // where it went off
};

class rope_object : public reactive_object {
public:
    static constexpr const char* kEntityName = "rope_object";
    explicit rope_object(ROBJ_CONSTRUCTOR_ARGS);
    ~rope_object() override;
    int32_t GetAttachCount() override { return 0; }
    // Finds the rope bones and hangs the rope from the root bone; a model without all of them stays rigid.
    void CreatePalettesFromModel(vqd::cgs_model* model) override;
    // Steps the rope (unless resting) and poses the rope bones along it.
    void SyncPose(int32_t flag) override;
    void ReleaseAttachments() override;
    void FreeRope();

    vqd::cphys_rope rope;
    void* rope_nodes = nullptr;
    int32_t root_bone = -1;
    int32_t rope_bones[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int32_t rope_ready = 0;
    const void* model_resource = nullptr;
};

class chainsaw_object : public reactive_object {
public:
    static constexpr const char* kEntityName = "chainsaw_object";
    explicit chainsaw_object(ROBJ_CONSTRUCTOR_ARGS);
    ~chainsaw_object() override;
    void ReleaseAttachments() override;
    // Runs the engine sound and its revving (the object's own update does not run).
    void Update() override;
    void StopEngine();
    // Steps the revving spring toward the holder's target: full while a boost lasts (a part-state-5 swing
    // starts 20 frames), 0.5 in action state 3, 0.275 otherwise, 0 without a holder other than slot 0.
    void StepRevving();
    int32_t running = 1;
    uint32_t engine_sound = 0xFFFFFFFFu;
    SpringFloat revving;
    int32_t boost_frames = 0;
};
