// Motion controllers: the layers that play the slots of one motion binding on one skeleton (each at its
// own time, speed and blend weight, looping or stopping at the end and reporting end and wrap events as
// bits), and the pose evaluation that turns them into per-node local poses and, on a matrix stack, into
// one matrix per node. The skeleton is a model's bone nodes: rest translation and rotation, and per node
// a push bit (before it) and a pop bit (after it) that give the hierarchy.
#pragma once

#include <cstddef>
#include <cstdint>

class cgs_motion_ctrl;

namespace vqd {

struct cgs_motion_bind;
struct cgs_model;
struct cgs_channel_record;
class cmm_matrix_stack;

constexpr uint32_t kMotionModeLoop = 0x1;     // set_layer: loop
constexpr uint32_t kMotionModeNoLoop = 0x2;   // set_layer: play once (mode 0: the motion's default)

struct cgs_motion_ctrl_layer {
    int16_t slot;    // binding slot played, -1 for none
    uint16_t flags;  // bit 0 loop; bits 12-15 the events of the last advance
    float time;      // frames
    float weight;    // blend weight
    float speed;     // time-step multiplier
};
static_assert(sizeof(cgs_motion_ctrl_layer) == 16);

// One node's local pose: translation (x, y, z, fourth lane) and rotation quaternion (x, y, z, w).
struct cgs_local_pose {
    float translation[4];
    float rotation[4];
};
static_assert(sizeof(cgs_local_pose) == 32);

// The engine controller: a binding (one reference for the controller's life) and its layers. Layer and
// slot numbers outside the controller or binding are refused: such a layer plays nothing.
class cgs_motion_ctrl {
public:
    // Controllers live in the engine's object allocator.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);

    cgs_motion_ctrl() = default;
    virtual ~cgs_motion_ctrl();
    cgs_motion_ctrl(const cgs_motion_ctrl&) = delete;
    cgs_motion_ctrl& operator=(const cgs_motion_ctrl&) = delete;

    // Takes a reference to the binding and makes the layers: layer 0 plays slot 0 with weight 1, every other
    // layer no slot with weight 0; all at time 0, speed 1, flags 0. 0, or E_FAIL without a binding or memory.
    int32_t init(cgs_motion_bind* binding, uint32_t layer_count);
    // Starts the slot on the layer at time 0 with the loop bit of the mode (bit 0 or 1 set: bit 0; else the
    // motion's default) and no events.
    void set_layer(int32_t slot, uint32_t mode, uint32_t layer);
    // Advances the layer by step frames (times the motion's rate and the layer's speed) with its loop or
    // clamp rule; returns the new flags (0 for a layer that plays nothing).
    uint32_t advance_layer(float step, uint32_t layer);

    // Pose evaluation. A null model means the binding's model. Matrices are 16 floats per node.
    // Blends every layer and writes one matrix per node from the stack's top on; returns out (untouched
    // when the stack has no room for the skeleton's nesting).
    float* evaluate_to_stack(cmm_matrix_stack* stack, float* out, const cgs_model* model);
    // One local pose per node from the layer alone: 0, or E_FAIL (nothing written) when it plays no slot.
    int32_t sample_layer(cgs_local_pose* poses, uint32_t layer, const cgs_model* model);
    // The same for nodes first .. first + count - 1 (count clipped to the skeleton), into poses[node - first].
    int32_t sample_layer_range(cgs_local_pose* poses, uint32_t first, uint32_t count, uint32_t layer,
                               const cgs_model* model);
    // The same for the nodes of that range whose bit (n mod 32 of word n / 32) is set; others untouched.
    int32_t sample_layer_selected(cgs_local_pose* poses, const uint32_t* nodes, uint32_t first, uint32_t count,
                                  uint32_t layer, const cgs_model* model);
    // Blends every layer with a positive weight into one pose per node, rotations made unit length.
    int32_t blend_poses(cgs_local_pose* poses, const cgs_model* model);
    // Walks the binding's model with the given poses (rotations used as they are) into one matrix per node;
    // the scaled node's matrix has its axis rows multiplied by scale.
    void poses_to_matrices(cmm_matrix_stack* stack, float* out, const cgs_local_pose* poses, int32_t scaled_node = -1,
                           float scale = 1.0f);
    // Samples one node of the binding's model for the layer into a channel record: E_FAIL (no channel bits)
    // when the layer plays nothing or the node has no motion node. channel6_room as for sampling.
    int32_t sample_node_channels(cgs_channel_record* record, uint32_t node, uint32_t layer, uint32_t mask,
                                 uint32_t channel6_room = 0);

    cgs_motion_bind* binding = nullptr;
    uint32_t layer_count = 0;
    cgs_motion_ctrl_layer* layers = nullptr;
};

// One matrix per bone of the model from local poses (rotations used as they are), walked from the stack's
// top with the model's push and pop bits. The scaled node's stored matrix has its three axis rows
// multiplied by scale; the stack keeps it unscaled, so its children are not. False (nothing written)
// without poses, model or node bits, or when the model's nesting does not fit the stack.
bool cgs_model_pose_matrices(cmm_matrix_stack* stack, float* out, const cgs_local_pose* poses, const cgs_model* model,
                             int32_t scaled_node = -1, float scale = 1.0f);

// A controller with no model of its own, initialised; null on failure.
::cgs_motion_ctrl* cgs_motion_ctrl_create(cgs_motion_bind* binding, uint32_t layer_count);
// Deletes through the virtual destructor; nothing for null.
void cgs_motion_ctrl_delete(cgs_motion_ctrl* controller);

}  // namespace vqd

// The controller the game's motion system derives from: it may carry a model of its own whose skeleton it
// evaluates (null: the binding's model). Output buffers and stacks left null are the calling thread's.
class cgs_motion_ctrl : public vqd::cgs_motion_ctrl {
public:
    ~cgs_motion_ctrl() override;

    // Queues the current model's release on the render release queue (the render thread may still draw with
    // it) and keeps a reference to the new one. 1 when the new model is null, else 0.
    int32_t set_model(vqd::cgs_model* model);

    float* evaluate(float* out);
    float* evaluate_on(vqd::cmm_matrix_stack* stack, float* out);
    int32_t sample_layer(vqd::cgs_local_pose* poses, uint32_t layer);
    int32_t sample_layer_with(const vqd::cgs_model* model, vqd::cgs_local_pose* poses, uint32_t layer);
    int32_t sample_layer_range(uint32_t first, uint32_t count, vqd::cgs_local_pose* poses, uint32_t layer);
    int32_t sample_layer_selected(const uint32_t* nodes, uint32_t first, uint32_t count, vqd::cgs_local_pose* poses,
                                  uint32_t layer);
    int32_t blend_poses(vqd::cgs_local_pose* poses);
    int32_t sample_node_channels(vqd::cgs_channel_record* record, uint32_t node, uint32_t layer,
                                 uint32_t channel6_room = 0);
    float* poses_to_matrices_on(float* out, const vqd::cgs_local_pose* poses, vqd::cmm_matrix_stack* stack,
                                int32_t scaled_node = -1, float scale = 1.0f);

    vqd::cgs_model* model = nullptr;
};
