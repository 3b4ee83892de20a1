/*
 * Poses, bends and draws a fishing rod held as a chain of nodes, with the reel's nodes stored
 * after it. The constructor reads the chain and its bind pose from the mesh; UpdateMatrices must
 * follow before any bending, because it sets the base point, spring targets and link ends. The
 * cast methods and UpdateInput choose a pose, and PoseChain applies it by carrying nodes and rest
 * points rigidly. Integrate and Bend flex the nodes around those rest points. UpdateFrames turns
 * the result into bone matrices, line guides and the tip, which Draw then uses.
 */
#include "src/minigame/27Fishing/fishing_rod.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/matrix_affine.h"
#include "engine/gs/draw_packets.h"
#include "engine/gs/gs_model_draw.h"
#include "engine/gs/model_palette.h"
#include "engine/gs/render_context.h"
#include "engine/gs/transform_state.h"
#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "engine/model/model_instance.h"
#include "src/action/action_manager.h"
#include "src/minigame/27Fishing/fishing_camera.h"
#include "src/minigame/27Fishing/fishing_fish_ctrl.h"
#include "src/minigame/27Fishing/fishing_line.h"
#include "src/minigame/27Fishing/fishing_manager.h"
#include "src/mission/mt_random.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/light_manager/light_manager.h"
#include "src/stage_parts/stage_parts_car_posed.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "src/util/pad_vibration.h"

namespace {

constexpr float kRodDeg = 0.017453292f;
// Largest distance from the target, per component, at which a spring counts as arrived and is put
// exactly on its target.
constexpr float kRodSnap = 1.0f / 65536.0f;
constexpr float kRodSmallestNormal = 1.17549435e-38f;
// Indexed by fishClass in Bend. Class 0 gets neither the line-angle bend nor the pulse, since both
// are multiplied by 0.
constexpr float kRodBendScale[4] = {0.0f, -2.0f, -4.0f, -6.0f};
// Distance of each guide from its chain node, counted from the reel end. UpdateFrames reuses the
// last entry for guides beyond the seventh.
constexpr float kRodGuideOffsets[7] = {0.06f, 0.05f, 0.035f, 0.03f, 0.025f, 0.015f, 0.01f};
// UpdateInput repeats the x and z of both base points as literals when it works out the yaw
// towards the fish, so a change here must be made there too.
constexpr float kRodBasePier[4] = {-17.239f, 0.355f, 50.487f, 0.0f};
constexpr float kRodBaseFishingStage[4] = {-4.415f, 1.116f, -11.0f, 0.0f};

const FishingRodPresets kRodPresetsPier = {
    {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {70, -20, 0, 0}, {0, 0, 0.6f, 0},
    {30, 0, 10, 0}, {0, 0, 0.6f, 0}, {50, 0, 10, 0}, {0, 0, 0, 0}, {-10, 0, 20, 0},
};
// Differs from the pier table just in the 0.6 shifts. The fishing stage has a heading of -90
// degrees, which turns +z into -x, and offsets are added without being turned, so they must be
// written in that direction here.
const FishingRodPresets kRodPresetsFishingStage = {
    {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {70, -20, 0, 0}, {-0.6f, 0, 0, 0},
    {30, 0, 10, 0}, {-0.6f, 0, 0, 0}, {50, 0, 10, 0}, {0, 0, 0, 0}, {-10, 0, 20, 0},
};
constexpr float kRodZero[4] = {};

// Draws from the shared generator, so each call advances its sequence. Without a generator the
// result is 0, which makes pulse delays 0.
uint32_t RodMt() { return g_pMtRandom != nullptr ? g_pMtRandom->Next() : 0u; }

void RodSub(float o[4], const float a[4], const float b[4]) {
    for (int i = 0; i < 4; ++i) o[i] = a[i] - b[i];
}

// A 3 × 3 rotation, rows are the frame's axes.
struct RodFrame {
    float m[3][3];
    static RodFrame Identity() { return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; }
    // Treats the vector as a row multiplied by the matrix. The sum goes through r, so in and out
    // may be the same array, as PoseChain passes them; out[3] is left untouched.
    void Apply(float out[4], const float in[4]) const {
        float r[3];
        for (int i = 0; i < 3; ++i) r[i] = in[0] * m[0][i] + in[1] * m[1][i] + in[2] * m[2][i];
        out[0] = r[0], out[1] = r[1], out[2] = r[2];
    }
    // Multiplies by the transpose, which is the inverse only while the rows stay unit length and
    // square to one another.
    void ApplyInverse(float out[4], const float in[4]) const {
        float r[3];
        for (int i = 0; i < 3; ++i) r[i] = in[0] * m[i][0] + in[1] * m[i][1] + in[2] * m[i][2];
        out[0] = r[0], out[1] = r[1], out[2] = r[2];
    }
    // Turns the frame about one of its own axes (or a given unit axis) by degrees.
    void TurnAbout(const float axis[4], float deg) {
        // The rows are overwritten one by one, so an axis taken from this frame must be passed as
        // a copy, or it would change halfway through the loop.
        for (auto& row : m) {
            float in[4] = {row[0], row[1], row[2], 0.0f}, out[4];
            RotateRodVector(out, in, axis, deg);
            row[0] = out[0], row[1] = out[1], row[2] = out[2];
        }
    }
    // Rodrigues' rotation formula; k must have unit length or the result is also scaled. Turning
    // {0, 0, 1} about {0, 1, 0} by 90 degrees gives {1, 0, 0}.
    static void RotateRodVector(float out[4], const float v[4], const float k[4], float deg) {
        const float s = std::sin(deg * kRodDeg), c = std::cos(deg * kRodDeg);
        const float kv = k[0] * v[0] + k[1] * v[1] + k[2] * v[2];
        const float cx = k[1] * v[2] - k[2] * v[1], cy = k[2] * v[0] - k[0] * v[2], cz = k[0] * v[1] - k[1] * v[0];
        out[0] = v[0] * c + cx * s + k[0] * kv * (1 - c);
        out[1] = v[1] * c + cy * s + k[1] * kv * (1 - c);
        out[2] = v[2] * c + cz * s + k[2] * kv * (1 - c);
        out[3] = v[3];
    }
};

// Turns about up first, then about the frame's own third axis, then about its own first axis as
// left by the earlier turns. The order matters, since each axis is read after the previous turn.
// The twist comes last, about twistAxis as given, which does not turn with the pose.
RodFrame RodPoseFrame(const float pose[4], float headingDeg, float twistDeg, const float twistAxis[4]) {
    RodFrame f = RodFrame::Identity();
    const float up[4] = {0, 1, 0, 0};
    f.TurnAbout(up, headingDeg + pose[1]);
    const float z[4] = {f.m[2][0], f.m[2][1], f.m[2][2], 0};
    f.TurnAbout(z, pose[2]);
    const float x[4] = {f.m[0][0], f.m[0][1], f.m[0][2], 0};
    f.TurnAbout(x, pose[0]);
    if (twistDeg != 0.0f) f.TurnAbout(twistAxis, twistDeg);
    return f;
}

void RodVibrate(int32_t pattern, int32_t precedence) { RequestPadVibration(pattern, precedence, 1, 0, 0); }

}  // namespace

// True when the keyboard-mouse mode is active or the mouse has a non-zero pointer mode. A missing
// mouse counts as not in use.
bool FishingMouseInUse() {
    if (IsKeyboardMouseActive()) return true;
    const InputMouse* mouse = g_pInputMouse.load();
    return mouse != nullptr && mouse->m_pointerMode.load() != 0;
}

// Both tables are file constants, so the rod can keep a pointer to the result.
const FishingRodPresets& FishingRodPresetsOf(bool fishingStage) {
    return fishingStage ? kRodPresetsFishingStage : kRodPresetsPier;
}

void FishingRodSpring::Set(const float from[4], const float to[4], float stiffness, float damping) {
    std::memcpy(value, from, sizeof value);
    Retarget(to, stiffness, damping);
}

// Keeps the current value but drops the velocity, so the motion towards the new target starts from
// rest.
void FishingRodSpring::Retarget(const float to[4], float stiffness, float damping) {
    std::memcpy(target, to, sizeof target);
    std::memset(velocity, 0, sizeof velocity);
    k = stiffness;
    d = damping;
}

// One step of a damped spring: the pull towards the target is added to the velocity, and the share
// d of the sum is lost. From 0 to 70 with k 0.075 and d 0.3, the first step moves 5.25 * 0.7 =
// 3.675 and the second about 6.05.
void FishingRodSpring::Step() {
    float v[4];
    bool arrived = true;
    for (int i = 0; i < 4; ++i) {
        v[i] = (target[i] - value[i]) * k + velocity[i];
        v[i] -= d * v[i];
        // Velocities too small for a normal float become exactly 0, so a fading motion does not
        // linger in subnormal numbers.
        if (std::fabs(v[i]) <= kRodSmallestNormal) v[i] = 0.0f;
        velocity[i] = v[i];
        // One component outside the tolerance keeps all four moving; the value is snapped only
        // when the whole vector has arrived.
        if (std::fabs(value[i] + v[i] - target[i]) > kRodSnap) arrived = false;
    }
    for (int i = 0; i < 4; ++i) value[i] = arrived ? target[i] : value[i] + v[i];
}

// Sizes and fills everything that depends on the model alone; the stage, base point and links wait
// for UpdateMatrices. The mesh is borrowed: the destructor does not delete it.
CFishingRod::CFishingRod(IStagePartMesh* rodMesh) : mesh(rodMesh) {
    preset = &kRodPresetsPier;
    pulseDelay = RodMt() % 60;
    const vqd::cgs_model* model = mesh != nullptr ? mesh->Model() : nullptr;
    int32_t chain = 0;
    int32_t total = 0;
    if (model != nullptr && model->nodes != nullptr && model->node_count > 0) {
        // A model without a bone count uses all its nodes, and the total is capped at node_count
        // so that it can index model->nodes.
        total = int32_t(model->bone_count != 0 ? model->bone_count : model->node_count);
        if (total > int32_t(model->node_count)) total = int32_t(model->node_count);
        // The first-child chain from the root; a child index outside the bones ends it.
        for (int32_t n = 0; n >= 0 && n < total && chain < total; ++chain) {
            // A node naming itself as its child also ends the chain, and the chain < total test
            // stops longer loops. Such a loop uses up the total, leaves no reel bone and is
            // refused below.
            const uint16_t child = model->nodes[n].first_child;
            n = child < total && child != n ? int32_t(child) : -1;
        }
    }
    // Bones outside the chain belong to the reel. With 12 bones and a chain of 10 there are 2 reel
    // bones, 9 joints and 6 guides.
    const int32_t reel = total - chain > 0 ? total - chain : 0;
    // A rod without a bendable chain or without the reel bone that anchors the first guide is refused: it
    // keeps its pose logic and gives the line its base point as the tip.
    if (chain < 3 || reel < 1) {
        std::memcpy(tipPoint, basePoint, sizeof tipPoint);
        std::memcpy(setupTip, basePoint, sizeof setupTip);
        return;
    }
    chainCount = chain;
    jointCount = chain - 1;
    reelBones = reel;
    const int32_t nodeTotal = chainCount + reelBones;
    // All arrays are allocated without exceptions and tested together below, so a failure at any
    // point leads to the same fallback.
    restLengths = new (std::nothrow) float[size_t(jointCount)]();
    restAngles = new (std::nothrow) float[size_t(jointCount)]();
    restAngles2 = new (std::nothrow) float[size_t(jointCount)]();
    restPoints = new (std::nothrow) float[size_t(nodeTotal)][4]();
    bindPoints = new (std::nothrow) float[size_t(nodeTotal)][4]();
    boneMatrices = new (std::nothrow) float[size_t(total)][16]();
    bindFrames = new (std::nothrow) float[size_t(total)][16]();
    palette = new (std::nothrow) float[size_t(total)][16]();
    boneNodes = new (std::nothrow) int32_t[size_t(total)]();
    nodes = new (std::nothrow) CFishingRopeNode[size_t(nodeTotal)];
    distanceLinks = new (std::nothrow) CFishingRopeLink[size_t(jointCount)];
    angleLinks = new (std::nothrow) CFishingRopeLink[size_t(jointCount)];
    guideCount = chainCount / 2 + 1;
    guides = new (std::nothrow) float[size_t(guideCount)][4]();
    if (restLengths == nullptr || restAngles == nullptr || restAngles2 == nullptr || restPoints == nullptr ||
        bindPoints == nullptr || boneMatrices == nullptr || nodes == nullptr || distanceLinks == nullptr ||
        angleLinks == nullptr || guides == nullptr || bindFrames == nullptr || palette == nullptr ||
        boneNodes == nullptr) {
        // Zero counts turn a failed allocation into a rod without a chain, the state the other
        // methods test for. Arrays that were obtained stay with the object until the destructor.
        chainCount = jointCount = reelBones = 0;
        return;
    }
    for (int32_t i = 0; i < nodeTotal; ++i) nodes[i].floorY = kFishingWaterY;
    boneTotal = total;
    // The rod's bones: the chain along the first-child chain, then the mesh's other bones in order.
    int32_t n = 0;
    for (int32_t i = 0; i < chainCount; ++i) {
        // boneNodes maps the rod's own order, chain first and reel after, to model bone indices.
        // Nodes, bind frames and bone matrices use the rod's order; the skinning palette uses the
        // model's.
        boneNodes[i] = n;
        n = model->nodes[n].first_child;
    }
    int32_t extra = chainCount;
    for (int32_t b = 0; b < total && extra < nodeTotal; ++b) {
        bool inChain = false;
        for (int32_t i = 0; i < chainCount; ++i) inChain = inChain || boneNodes[i] == b;
        if (!inChain) boneNodes[extra++] = b;
    }
    // Each bone's bind frame: its own turn and offset on its parent's, from the root down (R x T x parent,
    // as the model's node walk builds them).
    for (int32_t k = 0; k < nodeTotal; ++k) {
        int32_t path[64];
        int32_t depth = 0;
        // Collects the bones from this one up to the root, at most 64, so that the loop below can
        // walk them backwards from the root down.
        for (int32_t b = boneNodes[k]; b >= 0 && b < total && depth < 64;) {
            path[depth++] = b;
            const uint16_t parent = model->nodes[b].parent;
            b = parent < total && parent != b ? int32_t(parent) : -1;
        }
        float* m = bindFrames[k];
        std::memset(m, 0, sizeof bindFrames[0]);
        m[0] = m[5] = m[10] = m[15] = 1.0f;
        // The offset is added while m still holds the parent's axes, because it is given in them.
        // The bone's own turn then replaces the axes, working from a copy since every new row
        // needs all three old ones.
        for (int32_t d = depth - 1; d >= 0; --d) {
            const vqd::cgs_model_node& node = model->nodes[path[d]];
            for (int c = 0; c < 4; ++c)
                m[12 + c] += node.vectors[0][0] * m[c] + node.vectors[0][1] * m[4 + c] + node.vectors[0][2] * m[8 + c];
            float r[4][4], rows[12];
            vqd::MatrixFromQuat(r, node.vectors[1]);
            std::memcpy(rows, m, sizeof rows);
            for (int i = 0; i < 3; ++i)
                for (int c = 0; c < 4; ++c)
                    m[4 * i + c] = r[i][0] * rows[c] + r[i][1] * rows[4 + c] + r[i][2] * rows[8 + c];
        }
        for (int c = 0; c < 3; ++c) bindPoints[k][c] = m[12 + c];
        bindPoints[k][3] = 0.0f;
    }
    // Lengths come from the bind pose. Placing and posing the rod are rigid moves, so these
    // lengths hold for every pose.
    for (int32_t j = 0; j < jointCount; ++j) {
        float d[4];
        RodSub(d, bindPoints[j + 1], bindPoints[j]);
        restLengths[j] = FishingLength3(d);
        restTotal += restLengths[j];
    }
}

CFishingRod::~CFishingRod() {
    // 0xFFFFFFFF marks that no cue is held. A held one is stopped here, so it does not outlive the
    // rod.
    if (reelCue != 0xFFFFFFFFu) snd_cue::Stop(reelCue, 1);
    delete[] restLengths;
    delete[] restAngles;
    delete[] restAngles2;
    delete[] restPoints;
    delete[] bindPoints;
    delete[] boneMatrices;
    delete[] bindFrames;
    delete[] palette;
    delete[] boneNodes;
    delete[] nodes;
    delete[] distanceLinks;
    delete[] angleLinks;
    delete[] guides;
}

// Puts the nodes and rest points on the bind pose at basePoint and stops all motion. The prev
// values must be set to that same pose, because PoseChain undoes them before it applies the next
// one; stale values would misplace the whole rod.
void CFishingRod::PlaceOnBindPose() {
    const RodFrame base = RodPoseFrame(baseAngles, 0.0f, 0.0f, twistAxis);
    std::memcpy(prevAngles, baseAngles, sizeof prevAngles);
    std::memset(prevOffset, 0, sizeof prevOffset);
    prevHeading = 0.0f;
    prevTwist = 0.0f;
    for (int32_t i = 0; i < chainCount + reelBones; ++i) {
        float p[4];
        base.Apply(p, bindPoints[i]);
        for (int c = 0; c < 3; ++c) p[c] += basePoint[c];
        p[3] = 0.0f;
        CFishingRopeNode& node = nodes[i];
        std::memcpy(node.position, p, sizeof p);
        std::memcpy(restPoints[i], p, sizeof p);
        std::memset(node.velocity, 0, sizeof node.velocity);
        std::memset(node.force, 0, sizeof node.force);
        std::memset(node.acceleration, 0, sizeof node.acceleration);
    }
}

void CFishingRod::BuildBindMatrices() {
    // The bind pose placed at basePoint and turned by baseAngles: bind frame x base turn, then moved.
    const RodFrame base = RodPoseFrame(baseAngles, 0.0f, 0.0f, twistAxis);
    for (int32_t k = 0; k < chainCount + reelBones; ++k) {
        const float* b = bindFrames[k];
        float* m = boneMatrices[k];
        // Rows 0 to 2 are directions and are just turned; row 3 is the position, so it is also
        // moved by basePoint and gets 1 in its last column.
        for (int r = 0; r < 4; ++r) {
            float row[4] = {b[4 * r], b[4 * r + 1], b[4 * r + 2], 0.0f}, out[4];
            base.Apply(out, row);
            for (int c = 0; c < 3; ++c) m[4 * r + c] = out[c] + (r == 3 ? basePoint[c] : 0.0f);
            m[4 * r + 3] = r == 3 ? 1.0f : 0.0f;
        }
    }
}

// Gives the last chain node, or the base point for a rod without a chain. UpdateFrames later
// replaces this with the last guide, which sits slightly off the chain.
void CFishingRod::StoreTip() {
    if (chainCount == 0) {
        std::memcpy(tipPoint, basePoint, sizeof tipPoint);
        return;
    }
    std::memcpy(tipPoint, nodes[chainCount - 1].position, sizeof tipPoint);
}

// Sets the rod up for the current stage. The base point and preset are chosen first, since the
// bind matrices, the nodes and the springs are all built from them.
void CFishingRod::UpdateMatrices() {
    const CFishingManager* m = GetFishingManager();
    const bool fishingStage = m != nullptr && m->stageKind == kFishingStageKind;
    heading = fishingStage ? -90.0f : 0.0f;
    std::memcpy(basePoint, fishingStage ? kRodBaseFishingStage : kRodBasePier, sizeof basePoint);
    preset = &FishingRodPresetsOf(fishingStage);
    // Without a running game the rod keeps the line and fish it was given.
    if (m != nullptr) {
        if (m->tackle != nullptr) line = m->tackle->line;
        fish = m->fishCtrl;
    }
    if (chainCount > 0) {
        BuildBindMatrices();
        PlaceOnBindPose();
        for (int32_t i = 0; i < chainCount + reelBones; ++i) {
            nodes[i].mass = 1.0f;
            // The target points into restPoints instead of copying it, so when PoseChain moves the
            // rest points the springs follow without further work.
            nodes[i].target = restPoints[i];
        }
        for (int32_t j = 0; j < jointCount; ++j) {
            distanceLinks[j].nodeA = &nodes[j];
            distanceLinks[j].nodeB = &nodes[j + 1];
            // An angle link spans the two neighbours of node j, so joint 0 has none.
            if (j >= 1) {
                angleLinks[j].nodeA = &nodes[j - 1];
                angleLinks[j].nodeB = &nodes[j + 1];
                // Measured on the unposed rod, so this is the unbent angle to which Bend adds its
                // extra bend.
                restAngles[j] = restAngles2[j] = angleLinks[j].AngleAt(nodes[j]);
            }
        }
        float axis[4];
        // The twist axis is the first chain segment in the bind pose. It has to be set before a
        // non-zero twist is posed.
        RodSub(axis, nodes[1].position, nodes[0].position);
        FishingNormalize(twistAxis, axis);
    }
    poseSpring.Set(preset->poseReset, preset->poseEnd, 0.075f, 0.3f);
    PoseChain(preset->poseReset, heading, kRodZero, 0.0f);
    StoreTip();
    std::memcpy(setupTip, tipPoint, sizeof setupTip);
}

// Returns the rod to its starting pose on the stage already chosen; heading, base point, rest
// angles and links are kept from UpdateMatrices.
void CFishingRod::Reset() {
    std::memset(followRates, 0, sizeof followRates);
    std::memset(angles, 0, sizeof angles);
    std::memset(lineBend, 0, sizeof lineBend);
    twist = tensionDelta = crankAngle = pulseAngle = relPos = fishPull = prevStickY = 0.0f;
    handleAngle = spoolAngle = heavyReel = 0.0f;
    steer = 0;
    stepCounter = pulseWait = 0;
    swingLate = halfPulse = pulling = idle = fullyBent = 0;
    if (chainCount > 0) PlaceOnBindPose();
    else {
        // Without nodes to place, the pose history is still cleared so that it matches the zeroed
        // state.
        std::memset(prevAngles, 0, sizeof prevAngles);
        std::memset(prevOffset, 0, sizeof prevOffset);
        prevHeading = prevTwist = 0.0f;
    }
    if (preset == nullptr) preset = &kRodPresetsPier;
    poseSpring.Set(preset->poseReset, preset->poseEnd, 0.075f, 0.3f);
    PoseChain(preset->poseReset, heading, kRodZero, 0.0f);
    StoreTip();
    pulseDelay = RodMt() % 60;
}

// Moves the rod from the previous pose to a new one. Each point is taken into the old pose's local
// space and brought out through the new pose, so any bend the nodes have against their rest points
// is kept and turns with the rod. Velocities are not turned.
void CFishingRod::PoseChain(const float pose[4], float headingDeg, const float offsetBy[4], float twistDeg) {
    if (chainCount > 0) {
        const RodFrame from = RodPoseFrame(prevAngles, prevHeading, prevTwist, twistAxis);
        const RodFrame to = RodPoseFrame(pose, headingDeg, twistDeg, twistAxis);
        float fromOrigin[4], toOrigin[4];
        for (int c = 0; c < 4; ++c) {
            fromOrigin[c] = basePoint[c] + prevOffset[c];
            toOrigin[c] = basePoint[c] + offsetBy[c];
        }
        auto carry = [&](float p[4]) {
            float local[4];
            RodSub(local, p, fromOrigin);
            from.ApplyInverse(local, local);
            to.Apply(local, local);
            for (int c = 0; c < 3; ++c) p[c] = local[c] + toOrigin[c];
        };
        for (int32_t i = 0; i < chainCount + reelBones; ++i) {
            carry(nodes[i].position);
            carry(restPoints[i]);
        }
    }
    // Stored even without a chain. The next call starts from exactly these values, so nodes must
    // not be posed by another route without updating them.
    std::memcpy(prevAngles, pose, sizeof prevAngles);
    std::memcpy(prevOffset, offsetBy, sizeof prevOffset);
    prevHeading = headingDeg;
    prevTwist = twistDeg;
}

// Meant to be called once per step. With stepCounter at 0, 91 calls move the rod along its spring
// and return false; the next one loads the springs for the throw, clears the counter for
// IsCastDone and returns true.
bool CFishingRod::IsCastReady() {
    if (stepCounter <= 90) {
        PoseChain(poseSpring.value, heading, kRodZero, 0.0f);
        poseSpring.Step();
        ++stepCounter;
        return false;
    }
    poseSpring.Set(preset->poseHold, preset->poseThrow, 0.1f, 0.1f);
    offsetSpring.Set(preset->offsetHold, preset->offsetThrow, 0.1f, 0.1f);
    stepCounter = 0;
    return true;
}

// Follows the line's state: 0 holds the rod back, 1 swings it forward, and any other value, or no
// line, runs the timed landing below. It returns true once the landing is over.
bool CFishingRod::IsCastDone() {
    const int32_t state = line != nullptr ? line->lineState : 2;
    if (state == 0) {
        PoseChain(preset->poseHold, heading, preset->offsetHold, 0.0f);
        return false;
    }
    if (state == 1) {
        PoseChain(poseSpring.value, heading, offsetSpring.value, 0.0f);
        poseSpring.Step();
        offsetSpring.Step();
        return false;
    }
    const uint32_t c = ++stepCounter;
    if (c < 110) {
        PoseChain(poseSpring.value, heading, offsetSpring.value, 0.0f);
        if (c <= 60) {
            // Retargeting on each of the first 60 counts, without stepping, holds the pose still
            // and keeps the velocity at zero. The springs start moving at count 61.
            poseSpring.Retarget(preset->poseLand, 0.2f, 0.5f);
            offsetSpring.Retarget(preset->offsetLand, 0.2f, 0.5f);
        } else {
            poseSpring.Step();
            offsetSpring.Step();
            swingLate = 1;
        }
        return false;
    }
    // Happens once, at count 110, so the final approach keeps its velocity from then on; the call
    // also takes the first step.
    if (c == 110) {
        poseSpring.Retarget(preset->poseEnd, 0.05f, 0.3f);
        offsetSpring.Retarget(preset->offsetEnd, 0.05f, 0.3f);
    }
    PoseChain(poseSpring.value, heading, offsetSpring.value, 0.0f);
    poseSpring.Step();
    offsetSpring.Step();
    // First true at count 181. The angles and follow rates are cleared so that UpdateInput takes
    // over from a neutral state.
    if (c > 180) {
        std::memset(angles, 0, sizeof angles);
        std::memset(followRates, 0, sizeof followRates);
        tensionDelta = 0.0f;
        return true;
    }
    return false;
}

// Turns one step of input into pitch, yaw, twist, tension change and reel motion, then poses the
// chain. The numbered parts depend on their order: pitch sets the base tension that reeling and
// steering replace or add to, and reeling decides which steering case applies.
void CFishingRod::UpdateInput(CSIXAXISListener* listener, int32_t tackleState) {
    const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr;
    float s = 0.0f, f = 0.0f;
    uint32_t held = 0;
    if (pad != nullptr) {
        // A pad without a reader has all its axes and buttons enabled.
        const uint32_t axes = pad->reader != nullptr ? pad->reader->axes : 0xFFu;
        if ((axes & 1u) != 0) s = pad->left_x;
        if ((axes & 2u) != 0) f = pad->left_y;
        const uint32_t enabled = pad->reader != nullptr ? uint32_t(pad->reader->buttons) : 0xFFFFFFFFu;
        held = pad->held & enabled;
    }
    if (FishingMouseInUse()) {
        if (const InputMouse* mouse = g_pInputMouse.load()) {
            // The cursor replaces the stick, while buttons still come from the pad. The centre
            // (640, 360) gives 0 and x = 960 gives s = 0.5; values are not clamped here.
            const MousePoint c = mouse->Cursor();
            s = (float(c.x) - 640.0f) / 640.0f;
            f = (float(c.y) - 360.0f) / 360.0f;
        }
    }
    static const float kNoRow[8] = {0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.5f, 0.08f, 0.08f};
    static const float kZeroRow[8] = {};
    static const float kHeavyDefault[5] = {0.08f, 0, 0, 0, 0};
    // R points into the fish itself, so what the heavy-fish code writes to reelRow[6] is already
    // seen as R[6] by the reel part of this same call.
    const float* R = fish != nullptr ? fish->reelRow : kNoRow;
    const float* T = fish != nullptr ? fish->tensionRow : kZeroRow;
    const float* H = fish != nullptr ? fish->heavyRow : kHeavyDefault;
    const bool heavy = fish != nullptr && fish->fishClass == 3;
    const bool hooked = fish != nullptr && fish->hooked != 0;
    const float h = FishingHalfStep();

    // 1. pitch and the tension base
    enum { kReleasing, kPulling, kLowering } state = kLowering;
    int32_t rodRest = 0;
    const float p = angles[0];
    // The pitch this step would reach at the last step's rate, heading for -40 * f. From 0 with f
    // = 1 and a rate of 0.3 it is -12.
    const float t = p - (40.0f * f + p) * followRates[0];
    if (p >= t) {
        // A stick that is not held back, or that is easing off since the last step, counts as
        // releasing even though the pitch is still falling.
        if (f <= 0.0f || f < prevStickY) {
            state = kReleasing;
        } else {
            state = kPulling;
            followRates[0] = R[0];
            tensionDelta = T[0];
            pulling = 1;
            if (heavy) {
                // Pulling charges heavyReel towards a goal that grows as the rod comes up: H[0] +
                // H[1] at t = -40, H[0] + 0.5 * H[1] at 0. The reel row stays at H[0] meanwhile;
                // the charge reaches it on release and fades back to H[0].
                heavyReel += followRates[0] * h * (((1.0f - t / 40.0f) * 0.5f * H[1] + H[0]) - heavyReel);
                fish->reelRow[6] = H[0];
            }
        }
    }
    if (t > p || state == kReleasing) {
        followRates[0] = R[1];
        tensionDelta = T[1];
        // The cast drops the fraction, so any predicted pitch strictly between -1 and 1 counts as
        // rest.
        if (int32_t(t) == 0) rodRest = 1;
        else state = kReleasing;
        if (heavy) {
            heavyReel += h * H[4] * (H[0] - heavyReel);
            fish->reelRow[6] = heavyReel;
        }
    }

    // 2. the reel
    const bool letOut = (held & kFishingLetOutButton) != 0, reel = (held & kFishingReelButton) != 0;
    const float lureDistance = line != nullptr ? line->LureDistance() : 0.0f;
    int32_t notReeling = 0;
    bool lettingOut = false, reelingIn = false;
    if (letOut && !reel && tackleState == 7) {
        tensionDelta = T[7];
        lettingOut = true;
    } else if (reel && !letOut && lureDistance >= 0.0f && (tackleState == 4 || tackleState == 7)) {
        // Steps through quarter turns, so the sine used for the pose shakes the pitch by 1, 0, -1
        // and 0 degrees in turn.
        crankAngle += 90.0f;
        if (crankAngle >= 360.0f) crankAngle = 0.0f;
        float e;
        uint32_t every;
        if (state != kPulling) {
            // Reel speed relative to 0.08 sets both the turning and the clicks. At 0.08, w is 1:
            // the handle turns 90 degrees and the spool 30 per step, with a click on every step.
            // At 0.04, w is 0.5: half the turning and a click every third step.
            const float w = R[6] / 0.08f;
            e = 60.0f * w;
            every = w >= 0.8f ? 1 : w >= 0.6f ? 2 : w >= 0.4f ? 3 : w >= 0.2f ? 4 : 5;
        } else {
            e = 30.0f;
            every = 3;
        }
        if (++stepCounter >= every) {
            snd_cue::Play(kFishingReelClickCue, nullptr, 0, 18);
            stepCounter = 0;
        }
        handleAngle -= 1.5f * e;
        spoolAngle += 0.5f * e;
        if (spoolAngle >= 360.0f) spoolAngle = 0.0f;
        // Reeling replaces the base tension unless the rod is being pulled, when it is added on
        // top.
        if (state != kPulling) tensionDelta = h * T[6];
        else tensionDelta += h * T[6];
        reelingIn = true;
    } else {
        // Halving fades the shake out over several steps instead of stopping it abruptly.
        crankAngle *= 0.5f;
        notReeling = 1;
    }

    // 3. a heavy fish pulls the rod down
    if (heavy && hooked && !lettingOut) {
        // The pull grows by H[2] per step and stays within 0 to 40. It shifts the pitch target
        // without widening its range: with a pull of 10, f = 0 aims at 10, f = 0.5 at 10 - 0.5 *
        // 50 = -15, and f = 1 still at -40.
        fishPull += H[2];
        fishPull = fishPull < 0.0f ? 0.0f : (fishPull > 40.0f ? 40.0f : fishPull);
        // Lowering the rod further than the fish has pulled it raises the pull to match: f = -0.5
        // lifts it to 20.
        if (fishPull <= -40.0f * f) {
            fishPull = -40.0f * f;
        } else if (f > 0.0f) {
            fishPull -= H[3];
            fishPull = fishPull < 0.0f ? 0.0f : (fishPull > 40.0f ? 40.0f : fishPull);
        }
    } else {
        fishPull = 0.0f;
    }

    // 4. pitch
    angles[0] += (fishPull - f * (f < 0.0f ? 40.0f - fishPull : 40.0f + fishPull) - angles[0]) * followRates[0];

    // 5. yaw input and the line's angle against the rod
    const float U = angles[2] + (70.0f * s - angles[2]) * followRates[2];
    float lambda = 0.0f;
    if (chainCount >= 2 && line != nullptr && line->nodes != nullptr && line->endNode != nullptr) {
        float rodDir[4], lineDir[4];
        RodSub(rodDir, nodes[1].position, nodes[0].position);
        RodSub(lineDir, line->nodes[line->tipIndex].position, line->endNode->position);
        const float cross = rodDir[2] * lineDir[0] - rodDir[0] * lineDir[2];
        const float dot = rodDir[0] * lineDir[0] + rodDir[2] * lineDir[2];
        // Signed angle in the horizontal plane from the rod's first segment to the line, in
        // degrees; it stays 0 without a usable line or chain.
        lambda = -std::atan2(cross, dot) * 57.295776f;
    }
    const float previousRel = relPos;
    if (hooked) relPos = fish->relPos < -1.0f ? -1.0f : (fish->relPos > 1.0f ? 1.0f : fish->relPos);

    // 6. steering against or with the fish
    int32_t notSteering = 0;
    const int32_t swim = fish != nullptr ? fish->swimState : 0;
    if (swim == 4 || (swim == 5 && lettingOut)) {
        followRates[2] = R[2];
        steer = 0;
    } else if (swim == 5) {
        // Swinging out from the centre uses the pull rate, coming back uses the release rate.
        followRates[2] = std::fabs(U) >= std::fabs(angles[2]) ? R[0] : R[1];
        tensionDelta = T[5];
        steer = 0;
    } else if (s != 0.0f && state != kPulling) {
        const bool falling = relPos < previousRel;
        bool with;
        // While relPos falls, lowering the yaw counts as going with the fish, and raising it does
        // so only if lambda is negative. The other branch mirrors this for a steady or rising
        // relPos.
        if (falling) with = U >= angles[2] ? lambda < 0.0f : true;
        else with = U <= angles[2] ? lambda >= 0.0f : true;
        if (with) {
            followRates[2] = R[2];
            steer = 1;
            // Reeling has already set this step's tension, so steering with the fish adds nothing
            // then.
            if (!reelingIn) tensionDelta += T[2];
        } else if (lettingOut) {
            followRates[2] = R[2];
            steer = 0;
        } else {
            followRates[2] = R[3];
            tensionDelta += T[3];
            steer = 2;
        }
    } else {
        followRates[2] = R[2];
        notSteering = 1;
    }

    // 7. yaw
    const FishingStageAxes axes = FishingCurrentAxes();
    float g[4] = {};
    {
        const float angler[4] = {axes.fishingStage ? -4.415f : -17.239f, 0.0f, axes.fishingStage ? -11.0f : 50.487f, 0.0f};
        float point[4] = {};
        const float dCoord = line != nullptr && line->endNode != nullptr ? line->endNode->position[axes.distanceAxis] : 0.0f;
        point[axes.distanceAxis] = dCoord;
        point[axes.lateralAxis] = fish != nullptr ? fish->turnLow : 0.0f;
        RodSub(g, point, angler);
        g[1] = 0.0f;
    }
    float normal[4] = {};
    normal[axes.distanceAxis] = axes.outward;
    // Angle between the outward direction and the way from the rod's base to the point at the line
    // end's distance and the fish's turnLow. A zero vector has no angle, so it gives 0.
    const float alpha = FishingLength3(g) > 0.0f ? AngleBetweenDeg(g, normal) : 0.0f;
    const float fishRel = fish != nullptr ? (fish->relPos < -1.0f ? -1.0f : (fish->relPos > 1.0f ? 1.0f : fish->relPos)) : 0.0f;
    const float beta = fishRel * alpha;
    if (hooked) twist = -30.0f * relPos;
    // The stick's range is stretched around beta so that full deflection still reaches 70 degrees
    // either way. With beta 20, s = 0 aims at 20, s = 0.5 at 45, s = -0.5 at -25 and s = -1 at
    // -70.
    angles[2] += ((s < 0.0f ? beta + 70.0f : 70.0f - beta) * s + beta - angles[2]) * followRates[2];

    // 8. roll, shaken by the crank
    const float P = angles[0] + std::sin(crankAngle * kRodDeg);
    // Sideways stick tilts the rod more the further it is lowered: at s = 1 the goal is -45 for P
    // = 40, -22.5 for P = 0 and 0 for P = -40. It follows at the yaw's rate.
    angles[1] -= ((P + 40.0f) / 80.0f * s * 45.0f + angles[1]) * followRates[2];

    // 9. the pose
    if (axes.fishingStage) {
        lineBend[0] = -0.3f * angles[0] / 40.0f;
        lineBend[1] = 0.0f;
        lineBend[2] = -0.3f * angles[2] / 70.0f;
    } else {
        lineBend[0] = -0.3f * angles[2] / 70.0f;
        lineBend[1] = 0.0f;
        lineBend[2] = 0.3f * angles[0] / 40.0f;
    }
    lineBend[3] = 0.0f;
    const float pose[4] = {P, angles[1], angles[2], 0.0f};
    PoseChain(pose, heading, lineBend, h * twist);

    // 10.
    prevStickY = f;
    // Idle needs all three at once: pitch at rest, no reeling and no steering.
    idle = rodRest != 0 && notReeling != 0 && notSteering != 0 ? 1 : 0;
}

// Starts at node 2, so nodes 0 and 1 and the reel's nodes get no spring motion and follow the
// pose. Forces are cleared after the step so that they do not add up into the next one.
void CFishingRod::Integrate() {
    const float dt = FishingHalfStep() * 0.01f;
    for (int32_t i = 2; i < chainCount; ++i) {
        CFishingRopeNode& n = nodes[i];
        n.ApplyDrag(drag);
        n.SpringTo(springStiffness, springDamping, dt);
        n.Step(dt);
        std::memset(n.force, 0, sizeof n.force);
    }
}

// Adds the fish's bend and then enforces segment lengths and joint angles. The tension affects
// only which vibration pattern is requested; the bend comes from the fish's class, the line's
// angle and the pulse.
void CFishingRod::Bend(float tension) {
    if (chainCount < 3) return;
    // A straight line drags the tip node directly; the passes below spread that move along the
    // rod.
    if (line != nullptr && line->straight != 0) {
        for (int c = 0; c < 3; ++c) nodes[chainCount - 1].position[c] += line->pull[c];
    }
    float a = 0.0f;
    const bool hooked = fish != nullptr && fish->hooked != 0;
    if (hooked && line != nullptr && line->nodes != nullptr) {
        const int32_t cls = fish->fishClass >= 0 && fish->fishClass <= 3 ? fish->fishClass : 0;
        float lineDir[4], rodDir[4];
        RodSub(lineDir, line->nodes[line->tipIndex].position, line->endNode->position);
        RodSub(rodDir, nodes[chainCount - 2].position, nodes[1].position);
        // Rounds the angle down to 1/65536 of a turn and converts it back to degrees.
        float angle = float(int32_t(AngleBetweenDeg(lineDir, rodDir) * 182.04445f) & 0xFFFF) * 0.005493164f;
        angle = angle < 90.0f ? 90.0f : (angle > 180.0f ? 180.0f : angle);
        // 180 degrees means the line runs straight on from the rod and adds no bend; 90 or less
        // means it pulls square to it and gives the full scale. At 135 degrees class 2 gets 0.5 *
        // -4 = -2.
        const float o = std::fabs((angle - 90.0f) / 90.0f - 1.0f) * kRodBendScale[cls];
        // Waits a random 0 to 59 steps between pulses. A pulse then runs through 70, 140, 210, 280
        // and 350 degrees, and the sixth step passes 360, ends it and draws the next delay.
        if (pulseWait < pulseDelay) {
            ++pulseWait;
        } else {
            if (pulseAngle == 0.0f) snd_cue::Play(kFishingRodCreakCue, nullptr, 0, 18);
            pulseAngle += 70.0f;
            if (pulseAngle >= 360.0f) {
                pulseWait = 0;
                pulseDelay = RodMt() % 60;
            }
        }
        const bool first = fish->chosen == 0;
        if (pulseAngle >= 360.0f) {
            pulseAngle = 0.0f;
            halfPulse = 0;
            // Vibration needs a pull noted by UpdateInput or steering against the fish. Clearing
            // pulling uses that pull up, so it must be noted again for another request. halfPulse
            // keeps the mid-pulse request to one per pulse.
            if (pulling != 0 || steer == 2) {
                RodVibrate(tension >= 70.0f ? (first ? 3 : 6) : (first ? 0 : 3), 0);
                pulling = 0;
            }
        } else if (halfPulse == 0 && pulseAngle >= 180.0f) {
            halfPulse = 1;
            if (pulling != 0 || steer == 2) {
                RodVibrate(tension >= 70.0f ? (first ? 3 : 6) : (first ? 1 : 3), 0);
                pulling = 0;
            }
        }
        const float sp = std::sin(pulseAngle * kRodDeg);
        const uint32_t frame = g_pActionManager != nullptr ? g_pActionManager->m_frameCounter : 0;
        // The second half of the pulse is three times as strong as the first and opposite in sign.
        // The last term flips with the frame counter, a small tremble that even class 0 gets.
        a = (sp >= 0.0f ? 0.1f : 0.3f) * sp * kRodBendScale[cls] + o + ((frame & 1) != 0 ? 0.03f : -0.03f);
    }
    uint32_t acted = 0;
    // One bit per bending joint, joint j using bit j - 1; 9 joints give 0xFF. Shifting a 32-bit
    // value by 32 is undefined, hence the separate case for long rods.
    const uint32_t all = jointCount > 1 ? (jointCount - 1 >= 32 ? 0xFFFFFFFFu : ((1u << (jointCount - 1)) - 1)) : 0;
    // Correcting one joint disturbs its neighbours, so the whole chain is solved several times,
    // from the base outwards. No length link is solved for joint 0.
    for (int32_t pass = 0; pass < passes; ++pass) {
        distanceLinks[1].SolveFromA(restLengths[1]);
        if (angleLinks[1].LimitAngle(a + restAngles[1], nodes[1]) != 0) acted |= 1u;
        for (int32_t j = 2; j < jointCount; ++j) {
            distanceLinks[j].SolveBoth(0.995f * restLengths[j]);
            if (angleLinks[j].LimitAngle(a + restAngles[j], nodes[j]) != 0 && j - 1 < 32) acted |= 1u << (j - 1);
        }
    }
    // Set when every bending joint has hit its angle limit in at least one pass, up to the 32
    // joints the mask can hold.
    fullyBent = all != 0 && (acted & all) == all ? 1 : 0;
}

void CFishingRod::UpdateFrames() {
    if (chainCount < 3) {
        StoreTip();
        return;
    }
    const bool fishingStage = FishingCurrentAxes().fishingStage;
    // Each chain bone's frame: its second axis along the chain at the bone, its third axis the previous
    // bone's third axis made square to it, so the frame turns with the rod and never flips. The first
    // bone starts from the direction from node 0 to the reel node, which lies off the rod's axis.
    float carried[4];
    RodSub(carried, nodes[chainCount].position, nodes[0].position);
    for (int32_t i = 1; i < chainCount; ++i) {
        // The bone before the tip turns towards the tip node: the node after it is the reel's.
        const int32_t next = i + 1 < chainCount ? i + 1 : chainCount - 1;
        float d[4], y[4], z[4], x[4];
        // The direction spans both neighbouring segments where there are two, which smooths the
        // bend from bone to bone.
        RodSub(d, nodes[next].position, nodes[i - 1].position);
        FishingNormalize(y, d);
        const float along = carried[0] * y[0] + carried[1] * y[1] + carried[2] * y[2];
        float side[4] = {carried[0] - along * y[0], carried[1] - along * y[1], carried[2] - along * y[2], 0.0f};
        if (FishingLength3(side) <= 1e-6f) {
            // A reference along the chain gives no side: any axis square to the chain serves.
            const bool useX = std::fabs(y[0]) < 0.9f;
            const float alt[4] = {useX ? 1.0f : 0.0f, useX ? 0.0f : 1.0f, 0.0f, 0.0f};
            const float a2 = alt[0] * y[0] + alt[1] * y[1];
            for (int c = 0; c < 3; ++c) side[c] = alt[c] - a2 * y[c];
        }
        FishingNormalize(z, side);
        const float cx[4] = {y[1] * z[2] - y[2] * z[1], y[2] * z[0] - y[0] * z[2], y[0] * z[1] - y[1] * z[0], 0.0f};
        FishingNormalize(x, cx);
        float* m = boneMatrices[i - 1];
        const float* rows[3] = {x, y, z};
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) m[r * 4 + c] = rows[r][c];
            m[r * 4 + 3] = 0.0f;
        }
        for (int c = 0; c < 3; ++c) m[12 + c] = nodes[i - 1].position[c];
        m[15] = 1.0f;
        std::memcpy(carried, z, sizeof carried);
    }
    // The tip bone has no segment after it, so it takes the frame of the bone before and its own
    // position.
    std::memcpy(boneMatrices[chainCount - 1], boneMatrices[chainCount - 2], sizeof boneMatrices[0]);
    for (int c = 0; c < 3; ++c) boneMatrices[chainCount - 1][12 + c] = nodes[chainCount - 1].position[c];
    // The reel: its first bone turns the handle about bone 0's second axis.
    const float* m0 = boneMatrices[0];
    const float axisY[4] = {m0[4], m0[5], m0[6], 0.0f};
    float shifted[4] = {axisY[0], axisY[1], axisY[2], 0.0f};
    // The offset is along a world axis, so it changes with the stage to stay on the same side of
    // the rod despite the -90 degree heading.
    shifted[fishingStage ? 2 : 0] -= 0.55f;
    float turned[4], unit[4];
    RodFrame::RotateRodVector(turned, shifted, axisY, handleAngle);
    FishingNormalize(unit, turned);
    // A point 0.09 from the reel's first node that circles with the handle; Draw starts the line
    // there.
    for (int c = 0; c < 3; ++c) reelPoint[c] = 0.09f * unit[c];
    const float axisX[4] = {m0[0], m0[1], m0[2], 0.0f};
    for (int32_t r = 0; r < reelBones; ++r) {
        // The handle turns about the rod's own axis, the spool about the frame's first axis.
        RodFrame turnedFrame;
        for (int row = 0; row < 3; ++row)
            for (int c = 0; c < 3; ++c) turnedFrame.m[row][c] = m0[row * 4 + c];
        // Reel bone 0 takes the handle's turn and any others the spool's, both starting from the
        // frame of chain bone 0.
        if (r == 0)
            turnedFrame.TurnAbout(axisY, handleAngle);
        else
            turnedFrame.TurnAbout(axisX, spoolAngle);
        float* m = boneMatrices[chainCount + r];
        std::memcpy(m, m0, sizeof boneMatrices[0]);
        for (int row = 0; row < 3; ++row)
            for (int c = 0; c < 3; ++c) m[row * 4 + c] = turnedFrame.m[row][c];
        for (int c = 0; c < 3; ++c) m[12 + c] = nodes[chainCount + r].position[c];
    }
    // Guides along the rod, each a little off the chain along its bone's third axis.
    std::memcpy(guides[0], nodes[chainCount].position, sizeof guides[0]);
    // Guides sit on the odd chain nodes. A chain of 10 puts guides 1 to 5 on nodes 1, 3, 5, 7 and
    // 9, and guide 5 becomes the tip.
    for (int32_t b = 0; 2 * b + 1 < chainCount && b + 1 < guideCount; ++b) {
        const float* m = boneMatrices[2 * b + 1];
        const float third[4] = {m[8], m[9], m[10], 0.0f};
        float u[4];
        FishingNormalize(u, third);
        const float g = kRodGuideOffsets[b < 6 ? b : 6];
        for (int c = 0; c < 3; ++c) guides[b + 1][c] = nodes[2 * b + 1].position[c] + g * u[c];
        guides[b + 1][3] = 0.0f;
    }
    std::memcpy(tipPoint, guides[chainCount / 2], sizeof tipPoint);
}

void CFishingRod::DrawMesh() {
    if (chainCount < 3 || mesh == nullptr) return;
    // The stage lights: the directional light made current once per thread, the point lights nearest the
    // origin, where the fishing spot's lights are gathered.
    if (CActLightManager* lights = GetLightManager(); lights != nullptr && StagePartsSelectedLightSet() != 0) {
        const uint32_t slot = vqd::gs_worker_slot();
        // The flag is kept per worker slot, so a thread that finds it set skips the binding.
        if (slot < kLightSlots && lights->boundDirSet[slot] != 1) {
            lights->boundDirSet[slot] = 1;
            lights->BindStageDirLight();
        }
        const float origin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        lights->BindStageLightsAt(origin);
    }
    static constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The bone matrices already hold world positions, so the world matrix must be the identity or
    // the rod would be moved twice.
    vqd::gs_set_world_matrix(kIdentity);
    // The mesh is skinned on the bones this frame placed: every mesh node starts from the identity and
    // the rod's bones take their frames, then the model's bind inverses turn them into the palette.
    const vqd::cgs_model* model = mesh->Model();
    if (model == nullptr) {
        PosedMeshDrawParts(mesh, kStageAttrOpaque, true, false, nullptr, 0);
        return;
    }
    const uint32_t count = uint32_t(boneTotal);
    // The palette is in the model's bone order, so the matrices are placed through boneNodes.
    for (uint32_t i = 0; i < count; ++i) std::memcpy(palette[i], kIdentity, sizeof kIdentity);
    for (int32_t k = 0; k < chainCount + reelBones; ++k)
        if (boneNodes[k] >= 0 && boneNodes[k] < boneTotal)
            std::memcpy(palette[boneNodes[k]], boneMatrices[k], sizeof palette[0]);
    // In place: each node's matrix is read before its palette entry is written.
    vqd::gs_model_calc_node_range(model, 0, count, palette, palette);
    PosedMeshDrawParts(mesh, kStageAttrOpaque, true, false, palette, count);
}

// Pass 10 draws the mesh; passes 13 and 18 draw the line along the guides, white in 13 and in the
// line's light colour in 18. It reads what UpdateFrames last left.
void CFishingRod::Draw(int32_t pass) {
    if (pass == 10) {
        DrawMesh();
        return;
    }
    if (pass != 13 && pass != 18) return;
    if (chainCount < 3 || guideCount < 2) return;
    FishingLineVertex strip[64];
    const int32_t count = guideCount < 64 ? guideCount : 64;
    // The stretch along the rod is drawn with the line's shader and constants, which the line has just set.
    const uint32_t colour = pass == 13 ? 0xFFFFFFFFu : FishingLineLightColour();
    for (int32_t i = 0; i < count; ++i) {
        float p[4];
        if (i == 0) {
            // The first point follows the handle, so the line visibly winds at the reel instead of
            // starting at the reel node.
            for (int c = 0; c < 4; ++c) p[c] = nodes[chainCount].position[c] + reelPoint[c];
        } else {
            std::memcpy(p, guides[i], sizeof p);
        }
        float d[4], u[4];
        // Each point faces the next; the last has none and takes the direction from the one
        // before, which exists because at least two guides are required above.
        if (i + 1 < count) RodSub(d, guides[i + 1], p);
        else RodSub(d, p, guides[i - 1]);
        FishingNormalize(u, d);
        std::memcpy(strip[i].position, p, sizeof strip[i].position);
        std::memcpy(strip[i].direction, u, sizeof strip[i].direction);
        strip[i].colour = colour;
    }
    vqd::gs_draw_line_strip_up(strip, uint32_t(count), sizeof(FishingLineVertex));
}
