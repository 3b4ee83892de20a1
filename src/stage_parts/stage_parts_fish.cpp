/*
 * Runs one school of fish: a geometry object owns the fish and their kinds, steers and poses them
 * each frame, and draws them with the matrices computed then. The first fish record creates the
 * part and its geometry; later records add a kind to that school and place every fish again. Fish
 * of a kind share the joints of one model, so each fish writes its swing there and bakes it into
 * its own palette before the next one is posed. After the last fish the geometry restores the rest
 * rotations.
 */
#include "src/stage_parts/stage_parts_fish.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/base/angle.h"
#include "engine/base/heap.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/gs_model_draw.h"
#include "engine/gs/model_palette.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/model_instance.h"
#include "src/camera/camera_base.h"
#include "src/entity/entity_registry.h"
#include "src/fighter/fighter.h"
#include "src/fighter/name_key.h"
#include "src/light_manager/light_manager.h"
#include "src/mission/mission_flags.h"
#include "src/motion/pose_slots.h"
#include "src/scene/water.h"
#include "src/stage_parts/stage_parts_car_posed.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_factory.h"
#include "src/stage_parts/stage_parts_layout.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "src/stage_parts/stage_parts_placement.h"
#include "src/wanderer/random15.h"

// Set at the end of LoadFishRecord and cleared by the geometry's destructor, so a record loaded
// after the school is gone starts a new one.
CStagePartsFishGeometry* g_CurrentFishGeometry = nullptr;
float g_StageFishFleePoint[4] = {};

namespace {
namespace stage_parts_fish {

// About 1/32767: scales a draw of 0 to 32767 into 0 to 1.
constexpr float kInvRand = 3.0518509e-5f;
// Thrust gained per angle unit turned: a half turn (0x8000) adds about 0.02.
constexpr float kTurnThrust = 6.1035155e-7f;
constexpr const char* kJointNames[kStageFishJoints] = {"s_som_qyb_fish01_d01", "s_som_qyb_fish01_d02",
                                                        "s_som_qyb_fish01_d03", "s_som_qyb_fish01_d04"};
constexpr uint32_t kPoseStackDepth = 64;

// Into -0x8000..0x8000 by whole turns.
int32_t WrapTurn(int32_t a) {
    // The mask also handles negative input: -0x3000 becomes 0xD000 and then -0x3000 again, while
    // 0xC000 gives -0x4000. Exactly half a turn stays +0x8000.
    a &= 0xFFFF;
    return a > 0x8000 ? a - 0x10000 : a;
}

vqd::cgs_model* ModelOf(IStagePartMesh* mesh) { return mesh != nullptr ? mesh->Model() : nullptr; }

uint32_t NodeCount(IStagePartMesh* mesh) {
    const vqd::cgs_model* m = ModelOf(mesh);
    return m != nullptr && m->nodes != nullptr ? m->node_count : 0;
}

// Where a fish without a skeleton is drawn: at its position, turned to its heading.
void PlaceUnposed(const StageFish& f) {
    // Heading 0 travels along +Z, and the added quarter turn lays the model's X axis on that line.
    // The angle is halved for the quaternion: heading 0 gives 0x4000, then 0x2000. This and the
    // 0.08 shift along the model's X axis match Pose.
    const int32_t half = int32_t(uint32_t(f.heading + 0x4000) & 0xFFFF) / 2;
    const float yaw[4] = {0.0f, vqd::angle16_sin(half), 0.0f, vqd::angle16_cos(half)};
    float m[4][4];
    Motion::QuatToMatrix(&m[0][0], yaw, f.position);
    for (int c = 0; c < 3; ++c) m[3][c] -= 0.08f * m[0][c];
    StagePartsSetWorldMatrix(m);
}

}  // namespace stage_parts_fish
}  // namespace

namespace pop_sfi = stage_parts_fish;

// ---- one fish

void StageFish::Init(const StageFishKind& kind, const float p[4]) {
    mesh = kind.mesh;
    std::memcpy(joints, kind.joints, sizeof joints);
    std::memcpy(position, p, sizeof position);
    heading = Random15();
    // Starts at 10 or more because Update decrements before it tests for zero.
    turnTimer = Random15() % 900 + 10;
    // The palette grows when the fish is placed again with a kind whose model has more nodes.
    const uint32_t nodes = pop_sfi::NodeCount(mesh);
    if (nodes > paletteNodes) {
        Release();
        palette = static_cast<float(*)[16]>(
            vqd::heap_alloc_aligned_tagged(size_t(nodes) * 64, 64, "src/stage_parts_fish", __LINE__));
        // A failed allocation leaves the count at 0 with a null palette; Pose then does nothing
        // and the draws place the fish by PlaceUnposed.
        paletteNodes = palette != nullptr ? nodes : 0;
    }
    lightCount = 0;
    lightIds[0] = lightIds[1] = 0xFFFF;
    if (const CActLightManager* lights = GetLightManager()) {
        const int32_t n = lights->FindNearestLights(position, lightIds);
        // Clamped because lightIds holds two entries. The search is made only here, so a fish
        // keeps the lights nearest to where it was placed.
        lightCount = n < 0 ? 0 : (n > 2 ? 2 : n);
    }
    thrustTimer = 10;
    tailPhase = 0;
    size = kind.recordId == kStageFishSmallKindId ? 1.0f : 1.6f;
    inverseSize = 1.0f / size;
}

void StageFish::Release() {
    if (palette != nullptr) vqd::heap_free(palette);
    palette = nullptr;
    paletteNodes = 0;
}

void StageFish::SetTurnTarget(int32_t target) {
    // Wrapping the difference picks the shorter way round: from heading 0x7000 to target -0x7000
    // the raw -0xE000 becomes a turn of +0x2000. Move then spends the turn over the following
    // frames.
    heading = pop_sfi::WrapTurn(heading);
    turn = pop_sfi::WrapTurn(target - heading);
}

void StageFish::Update(vqd::cmm_matrix_stack* stack) {
    const float dx = position[0] - g_StageFishFleePoint[0];
    const float dz = position[2] - g_StageFishFleePoint[2];
    // The timer must fall below 110 before a fish can be startled again, so one near the point
    // does not draw a new direction every frame. The radius grows with the fish: 2.0 at size 1,
    // 3.2 at size 1.6.
    if (fleeTimer < 110 && std::sqrt(dx * dx + dz * dz) < 2.0f * size) {
        fleeTimer = 120;
        const int32_t away = vqd::math_atan2_angle16(dx, dz);
        const int32_t r = Random15();
        // Up to 0x3000 (67.5 degrees) either side of straight away from the point.
        SetTurnTarget(away + r % 0x6000 - 0x3000);
        thrust = 0.07f;
        // Lets AvoidWalls, called later in this same update, correct an escape that leads out of
        // bounds.
        wallCooldown = 0;
        thrustHold = 100;
    }
    if (fleeTimer == 0) {
        if (--turnTimer == 0) {
            turn = Random15() % 0xF000 - 0x7500;
            turnTimer = Random15() % 840 + 60;
            thrust += float(std::abs(turn)) * pop_sfi::kTurnThrust;
        }
        if (--thrustTimer == 0) {
            // Moves the thrust a random part of the way to 0.04: from 0.01 with a draw of one half
            // it becomes 0.025. A thrust above 0.04 is pulled down.
            thrust += float(Random15()) * pop_sfi::kInvRand * (0.04f - thrust);
            thrustTimer = Random15() % 480 + 60;
            turn = 0x500 - (Random15() & 0xFFF);
            if (Random15() % 3 == 0)
                thrustHold = Random15() % 120 + 60;
            else
                thrustHold = 20;
        }
    }
    if (wallCooldown != 0) --wallCooldown;
    if (fleeTimer != 0) --fleeTimer;
    // The order matters: AvoidWalls sets the turn Move spends, Move sets the speed AdvanceTail
    // reads, and Pose needs the final position, bend and tail.
    AvoidWalls();
    Move();
    AdvanceTail();
    Pose(stack);
}

void StageFish::AvoidWalls() {
    if (wallCooldown != 0) return;
    // Two bounds are slanted lines in the XZ plane, the other two are plain X limits. The X tests
    // come last, so in a corner their target wins.
    const float slant = position[2] + kStageFishSlantFactor * position[0];
    if (slant > kStageFishMaxSlant) {
        // Gives a heading from 0x4000 to 0xBFFF, the half circle facing -Z.
        SetTurnTarget(Random15() + 0x4000);
        wallCooldown = 60;
    } else if (slant < kStageFishMinSlant) {
        if (fleeTimer != 0) {
            // Halves the heading the fish was turning to, which brings it within a quarter turn of
            // +Z: 0x6000 becomes 0x3000. The longer timers keep the escape going after the
            // deflection.
            const int32_t t = pop_sfi::WrapTurn(turn + heading);
            SetTurnTarget(t / 2);
            fleeTimer = 180;
            thrustHold = 160;
            thrust = 0.07f;
        } else {
            SetTurnTarget(Random15() % 0x6000 - 0x3000);
            thrust += float(std::abs(turn)) * pop_sfi::kTurnThrust;
        }
        wallCooldown = 60;
    }
    if (position[0] > kStageFishMaxX) {
        SetTurnTarget((Random15() & 0x3FFF) - 0x6000);
        // Postpones the next timed random turn, which could otherwise send the fish straight back
        // to the wall.
        turnTimer = 1200;
        wallCooldown = 60;
    }
    if (position[0] < kStageFishMinX) {
        SetTurnTarget((Random15() & 0x3FFF) + 0x2000);
        turnTimer = 1200;
        wallCooldown = 60;
    }
}

void StageFish::Move() {
    speed = size * 0.006f + thrust;
    // While the hold runs the thrust stays constant; afterwards it loses 2% a frame, halving in
    // about 34 frames.
    if (thrustHold != 0)
        --thrustHold;
    else
        thrust *= 0.98f;
    // A tenth of the remaining turn goes into the heading each frame, which eases the turn out:
    // 4096 adds 409 and leaves 3686. Integer division drops the last few units, so the heading
    // stops slightly short of the target.
    heading += turn / 10;
    turn = turn * 9 / 10;
    // The body bend follows the turn just reduced and decays by 22% a frame. Fleeing takes a
    // smaller share of the turn.
    bend += fleeTimer != 0 ? turn / 8 : turn / 5;
    bend = bend * 78 / 100;
    if (turn > 0x1500 || turn < -0x1500) CRippleManager::AddRipple(position, 0.1f, 1.0f, 0);
    const float step[4] = {0.0f, 0.0f, size * speed, 0.0f};
    const float up[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    float moved[4] = {};
    RotateAroundAxis(moved, step, up, heading);
    for (int i = 0; i < 3; ++i) position[i] += moved[i];
}

void StageFish::AdvanceTail() {
    // Dividing by size cancels the size factor in the cruising speed, so without thrust both sizes
    // beat alike: (0.006 * 80 + 0.4) * 1792 gives 1576 units, about 42 frames a beat.
    tailPhase += int32_t((inverseSize * speed * 80.0f + 0.4f) * 1792.0f);
    if (tailPhase > 0xFFFF) tailPhase -= 0x10000;
    tail = int32_t(vqd::angle16_sin(tailPhase) * 1024.0f);
}

void StageFish::Pose(vqd::cmm_matrix_stack* stack) {
    vqd::cgs_model* model = pop_sfi::ModelOf(mesh);
    // A palette smaller than the model's node count would be overrun by the walk below.
    if (model == nullptr || palette == nullptr || stack == nullptr || pop_sfi::NodeCount(mesh) > paletteNodes) return;
    stack->load_identity();
    stack->translate(position[0], position[1], position[2]);
    const int32_t half = int32_t(uint32_t(heading + 0x4000) & 0xFFFF) / 2;
    const float yaw[4] = {0.0f, vqd::angle16_sin(half), 0.0f, vqd::angle16_cos(half)};
    stack->rotate_quat(yaw);
    stack->translate(-0.08f, 0.0f, 0.0f);
    // Joints 2-4 swing the tail; joint 1 keeps its rest rotation.
    const int32_t a = tail - bend / 2;
    const float swing[4] = {0.0f, vqd::angle16_sin(a / 2), 0.0f, vqd::angle16_cos(a / 2)};
    for (int32_t j = 1; j < kStageFishJoints; ++j)
        if (joints[j] != nullptr) std::memcpy(joints[j]->vectors[1], swing, sizeof swing);
    vqd::cgs_model_walk_nodes(model, stack, palette);
    vqd::gs_model_calc_node_matrices(model, palette, palette);
}

// ---- the geometry

CStagePartsFishGeometry::CStagePartsFishGeometry(IStagePartMesh* mesh, int32_t recordId) {
    m_poseStack = new vqd::t_matrix_stack<pop_sfi::kPoseStackDepth>();
    // PlaceFish does nothing without a kind, so the first one is added before it runs.
    AddKind(mesh, recordId);
    PlaceFish();
}

CStagePartsFishGeometry::~CStagePartsFishGeometry() {
    for (StageFish& f : fish) f.Release();
    delete m_poseStack;
    if (g_CurrentFishGeometry == this) g_CurrentFishGeometry = nullptr;
}

int32_t CStagePartsFishGeometry::IsVisible(int32_t /*cameraIndex*/) { return active; }

bool CStagePartsFishGeometry::AddKind(IStagePartMesh* mesh, int32_t recordId) {
    // A refused kind leaves the school as it was and is only counted.
    if (kindCount >= kStageFishKindCapacity) {
        ++refusedKinds;
        return false;
    }
    StageFishKind& k = kinds[kindCount];
    k.mesh = mesh;
    k.recordId = recordId;
    vqd::cgs_model* model = pop_sfi::ModelOf(mesh);
    for (int32_t j = 0; j < kStageFishJoints; ++j) {
        k.joints[j] = nullptr;
        std::memset(k.restRotations[j], 0, sizeof k.restRotations[j]);
        if (model == nullptr || model->nodes == nullptr) continue;
        vqd::gs_name_key key;
        MakeNameKey(key.bytes, pop_sfi::kJointNames[j]);
        uint32_t index = 0, subtree = 0;
        // A model without a joint of that name keeps that joint still.
        if (vqd::cgs_model_find_node(model, &index, &subtree, key) < 0 || index >= model->node_count) continue;
        k.joints[j] = &model->nodes[index];
        // Kept so that Update can undo the swing that Pose writes into the shared node.
        std::memcpy(k.restRotations[j], k.joints[j]->vectors[1], sizeof k.restRotations[j]);
    }
    ++kindCount;
    return true;
}

void CStagePartsFishGeometry::PlaceFish() {
    // Runs again for each kind added later, so every fish gets a new position, heading and kind.
    if (kindCount == 0) return;
    const auto place = [](float out[4], float zShift) {
        const int32_t r1 = Random15();
        const int32_t r2 = Random15();
        // X spans -55 to 55 and Z spans 63 to 81; a zShift of 5 makes that 58 to 76.
        out[0] = 110.0f * float(r2) * pop_sfi::kInvRand - 55.0f;
        out[1] = kStageFishHeight;
        out[2] = 81.0f - (18.0f * float(r1) * pop_sfi::kInvRand + zShift);
        out[3] = 0.0f;
    };
    float p[4];
    if (kindCount == 1) {
        for (StageFish& f : fish) {
            place(p, 0.0f);
            const int32_t r3 = Random15();
            f.Init(kinds[r3 % kindCount], p);
        }
        return;
    }
    // With two or more kinds only the first two are used: fish 0 and 1 take the second kind, the
    // rest the main one.
    const int32_t main = kinds[0].recordId == kStageFishSmallKindId ? 0 : 1;
    const int32_t second = 1 - main;
    for (int32_t i = 2; i < kStageFishCount; ++i) {
        place(p, 0.0f);
        fish[i].Init(kinds[main], p);
    }
    for (int32_t i = 0; i < 2; ++i) {
        place(p, 5.0f);
        fish[i].Init(kinds[second], p);
    }
}

void CStagePartsFishGeometry::Update() {
    // Outside this mission state the fish stand still and IsVisible returns 0. Without a player
    // the last flee point stays in use.
    if (GetCurrentMission() != nullptr && IsMissionFlagBit31() != 0) {
        active = 1;
        if (Fighter* player = GetPlayerFighter()) {
            EntityVec4 p;
            player->GetPosition(&p);
            g_StageFishFleePoint[0] = p.x, g_StageFishFleePoint[1] = p.y, g_StageFishFleePoint[2] = p.z;
            g_StageFishFleePoint[3] = p.w;
        }
        for (StageFish& f : fish) f.Update(m_poseStack);
    } else {
        active = 0;
    }
    // Runs on both branches, after the last fish has been posed; the palettes already hold the
    // swings, so the draws are unaffected.
    for (int32_t k = 0; k < kindCount; ++k)
        for (int32_t j = 0; j < kStageFishJoints; ++j)
            if (kinds[k].joints[j] != nullptr)
                std::memcpy(kinds[k].joints[j]->vectors[1], kinds[k].restRotations[j], sizeof kinds[k].restRotations[j]);
}

void CStagePartsFishGeometry::DrawOpaque() {
    for (StageFish& f : fish) {
        if (f.mesh == nullptr) continue;
        StagePartsBindLights(f.position, f.lightIds, f.lightCount);
        // Sets the world matrix the draw falls back on when there is no palette.
        if (f.palette == nullptr) pop_sfi::PlaceUnposed(f);
        PosedMeshDrawOpaque(f.mesh, f.palette, f.paletteNodes);
    }
}

void CStagePartsFishGeometry::DrawLuminance() {
    for (StageFish& f : fish) {
        if (f.mesh == nullptr) continue;
        StagePartsBindLights(f.position, f.lightIds, f.lightCount);
        if (f.palette == nullptr) pop_sfi::PlaceUnposed(f);
        PosedMeshDrawLuminance(f.mesh, 0x01, 0x10, 0, f.palette, f.paletteNodes);
    }
}

// ---- the part and its loader

void CStagePartsFish::SetupFromRecord(uint16_t id, StagePartRecord* /*record*/) {
    IStagePartMesh* mesh = FindStagePartMesh(id);
    if (mesh == nullptr) return;
    fishGeometry = new CStagePartsFishGeometry(mesh, id);
    AttachStagePartGeometry(this, fishGeometry);
    // The render passes are attached only when the mesh has an opaque attribute bit; otherwise the
    // school is updated but not drawn by them.
    if ((mesh->AttributeWord() & kStageAttrOpaque) != 0) {
        AttachStagePartRender<CStagePartsRenderOpaque>(this);
        AttachStagePartRender<CStagePartsRenderLuminance>(this);
    }
}

void LoadFishRecord(StagePartRecord* record, CFileStagePgl* layout) {
    if (record == nullptr) return;
    // A school already exists, so no second part is made and this record's layout is not used: the
    // school stays tied to the layout that created it.
    if (CStagePartsFishGeometry* school = g_CurrentFishGeometry) {
        if (IStagePartMesh* mesh = FindStagePartMesh(record->id)) {
            school->AddKind(mesh, record->id);
            school->PlaceFish();
        }
        return;
    }
    CStageParts* made = CreateStagePart(kStagePartFish);
    if (made == nullptr) return;
    made->SetLayout(layout);  // whatever it is, it goes with its layout
    // The factory can return another class, such as a plain part when the type has no maker. That
    // part stays in the registry and is destroyed with its layout.
    auto* part = dynamic_cast<CStagePartsFish*>(made);
    if (part == nullptr) return;
    part->SetupFromRecord(record->id, record);
    if (g_pEntityManager != nullptr) g_pEntityManager->AddUpdate(part);
    g_CurrentFishGeometry = part->fishGeometry;
}
