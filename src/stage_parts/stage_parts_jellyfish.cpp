/*
 * Moves a swarm of drifting jellyfish and draws each one as a posed mesh. SetupFromRecord makes
 * the sort geometries first, then the mesh geometry, whose constructor builds the jellyfish and
 * links each to its sort geometry in both directions. Update moves them, ClipSetup settles which
 * are visible and passes their depths on, and the draws rely on that visible flag. Their drawing
 * goes through DrawPosed, which places the mesh on the thread's matrix stack. One freeze test
 * gates movement, culling, and opaque and sorted drawing.
 */
#include "src/stage_parts/stage_parts_jellyfish.h"

#include <cmath>
#include <cstring>

#include "engine/base/angle.h"
#include "engine/gs/model_palette.h"
#include "engine/gs/gs_model_draw.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/model_instance.h"
#include "engine/model/motion_thread.h"
#include "src/entity/geom_rigid_mesh.h"
#include "src/light_manager/light_manager.h"
#include "src/minigame/02CabaIkusei/cabaiku_editor_mode.h"
#include "src/mission/mission_flags.h"
#include "src/motion/pose_slots.h"
#include "src/scene/draw_node.h"
#include "src/stage_parts/stage_parts_car_posed.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "src/wanderer/random15.h"

namespace {
namespace stage_parts_jellyfish {

constexpr float kInvRand = 1.0f / 32767.0f;
// The tilt: -45 degrees about x (x = -sin 22.5, w = cos 22.5).
constexpr float kTilt[4] = {-0.38268343f, 0.0f, 0.0f, 0.92387953f};

float Unit() { return float(Random15()) * kInvRand; }
// Turn per frame in 16-bit angle units, -128 to 127, so at most about 0.7 degrees either way.
int32_t NewSpin() { return (Random15() & 0xFF) - 128; }

}  // namespace stage_parts_jellyfish
}  // namespace

namespace pop_sjf = stage_parts_jellyfish;

// Either condition alone is enough. Steps are skipped, not reset, so the swarm later goes on from
// the same positions.
bool JellyFishFrozen() { return IsMissionFlagBit29() != 0 || IsClubTrainingEditorInMode0() != 0; }

// ---- one jellyfish

void JellyFishInstance::Init(IStagePartMesh* m, CStagePartsJellyFishSortGeometry* sort, const float p[4]) {
    mesh = m;
    std::memcpy(position, p, sizeof position);
    scale[0] = scale[1] = scale[2] = 1.0f;
    scale[3] = 0.0f;
    // Must be set before RandomizeVelocity, which reads it. A 15-bit value covers half of the
    // 65536-unit circle, so headings start below 180 degrees and the first x velocity is never
    // positive; spin brings in the other directions.
    heading = Random15();
    RandomizeVelocity();
    spin = pop_sjf::NewSpin();
    std::memset(boundsCentre, 0, sizeof boundsCentre);
    std::memset(halfExtents, 0, sizeof halfExtents);
    if (m != nullptr) m->GetBoundingBox(boundsCentre, halfExtents);
    sortGeometry = sort;
    if (sort != nullptr) sort->jellyfish = this;
    rotation[0] = rotation[1] = rotation[2] = 0.0f;
    rotation[3] = 1.0f;
    lightCount = 0;
    lightIds[0] = lightIds[1] = 0xFFFF;
    // Lights are chosen once, for the starting place, and do not follow the drift. The count is
    // held to 0..2 because lightIds has two slots; without a light manager it stays 0.
    if (const CActLightManager* lights = GetLightManager()) {
        const int32_t n = lights->FindNearestLights(position, lightIds);
        lightCount = n < 0 ? 0 : (n > 2 ? 2 : n);
    }
}

// Gives a new speed of up to 0.0025 per frame along the heading: heading 0 points to +y, 16384 to
// -x. The z velocity stays 0, so a jellyfish keeps its starting z.
void JellyFishInstance::RandomizeVelocity() {
    const float speed = pop_sjf::Unit() * 0.0025f;
    velocity[0] = -vqd::angle16_sin(heading) * speed;
    velocity[1] = vqd::angle16_cos(heading) * speed;
}

void JellyFishInstance::Step() {
    // Tilted first, then turned in the x-y plane by the heading.
    const int32_t half = int32_t(uint32_t(heading) & 0xFFFF) / 2;
    // A quaternion takes half the turn: heading 16384, or 90 degrees, gives half = 8192 and sin =
    // cos = 0.7071. The mask folds a heading that has run past a full turn or below zero back into
    // one turn.
    const float turn[4] = {0.0f, 0.0f, vqd::angle16_sin(half), vqd::angle16_cos(half)};
    Motion::QuatMul(rotation, turn, pop_sjf::kTilt);
    scale[0] = scale[1] = scale[2] = 1.4f;
    scale[3] = 0.0f;
    const float v2 = velocity[0] * velocity[0] + velocity[1] * velocity[1] + velocity[2] * velocity[2];
    // The damping at the end takes a speed of 0.0025 below 0.001 in about 92 frames, and then a
    // new kick follows the current heading. A kick can itself be under 0.001; the next frame then
    // tries again.
    if (std::sqrt(v2) < 0.001f) RandomizeVelocity();
    heading += spin;
    for (int i = 0; i < 4; ++i) position[i] += velocity[i];
    // A wall clamps the position and adds a fixed inward push instead of mirroring the velocity:
    // arriving at -0.002 leaves +0.0005 before damping. The axes are tested separately, so a
    // corner pushes on both.
    if (position[0] < kJellyFishMinX) {
        position[0] = kJellyFishMinX;
        velocity[0] += kJellyFishWallPush;
        spin = pop_sjf::NewSpin();
    }
    if (position[0] > kJellyFishMaxX) {
        position[0] = kJellyFishMaxX;
        velocity[0] -= kJellyFishWallPush;
        spin = pop_sjf::NewSpin();
    }
    if (position[1] < kJellyFishMinY) {
        position[1] = kJellyFishMinY;
        velocity[1] += kJellyFishWallPush;
        spin = pop_sjf::NewSpin();
    }
    if (position[1] > kJellyFishMaxY) {
        position[1] = kJellyFishMaxY;
        velocity[1] -= kJellyFishWallPush;
        spin = pop_sjf::NewSpin();
    }
    for (float& v : velocity) v *= 0.99f;
}

void JellyFishInstance::UpdateVisibility(int32_t flag) {
    if (flag == 0) {
        visible = 0;
        return;
    }
    const EntityVec4 c{position[0] + boundsCentre[0], position[1] + boundsCentre[1], position[2] + boundsCentre[2], 0.0f};
    const EntityVec4 h{halfExtents[0], halfExtents[1], halfExtents[2], 0.0f};
    const EntityVec4 q{rotation[0], rotation[1], rotation[2], rotation[3]};
    float depth = 0.0f;
    visible = IsOrientedBoxVisible(&depth, c, h, q) != 0 ? 1 : 0;
    // The one depth from the box test goes to the node of each culling camera, even when the test
    // failed. A jellyfish hidden by flag 0 has returned earlier and keeps its old depth.
    if (sortGeometry != nullptr)
        for (int32_t camera = 0; camera < kCullingCameraCount; ++camera) sortGeometry->WriteDrawNodeDepth(camera, depth);
}

template <typename Draw>
void JellyFishInstance::DrawPosed(Draw draw) {
    if (visible == 0 || mesh == nullptr) return;
    StagePartsBindLights(position, lightIds, lightCount);
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    // A failed push returns with nothing to pop, so the pop at the end always matches a push that
    // succeeded.
    if (stack == nullptr || !stack->push()) return;
    stack->load_identity();
    stack->translate(position[0], position[1], position[2]);
    stack->rotate_quat(rotation);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) stack->top[4 * r + c] *= scale[r];
    const vqd::cgs_model* model = mesh->Model();
    float (*palette)[16] = nullptr;
    uint32_t nodes = 0;
    if (model != nullptr && model->nodes != nullptr) {
        palette = vqd::gs_model_calc_node_world(model, nullptr);
        if (palette != nullptr) {
            // Works in place on the array the call before filled, so the two calls cannot be
            // swapped.
            vqd::gs_model_calc_node_matrices(model, palette, palette);
            nodes = model->node_count;
        }
    }
    if (palette == nullptr) {
        // A mesh without a skeleton is drawn at the jellyfish's placement.
        float m[4][4];
        std::memcpy(m, stack->top, sizeof m);
        StagePartsSetWorldMatrix(m);
    }
    draw(palette, nodes);
    stack->pop();
}

void JellyFishInstance::DrawOpaque() {
    DrawPosed([this](const float (*palette)[16], uint32_t nodes) { PosedMeshDrawOpaque(mesh, palette, nodes); });
}

void JellyFishInstance::DrawSort() {
    DrawPosed([this](const float (*palette)[16], uint32_t nodes) { PosedMeshDrawTranslucent(mesh, palette, nodes); });
}

void JellyFishInstance::DrawLuminance() {
    DrawPosed([this](const float (*palette)[16], uint32_t nodes) {
        PosedMeshDrawLuminance(mesh, 0x01, 0x10, 0, palette, nodes);
        PosedMeshDrawLuminance(mesh, 0x02, 0x20, 1, palette, nodes);
    });
}

// ---- geometries

void CStagePartsJellyFishSortGeometry::DrawSortLuminance() {
    if (jellyfish != nullptr && !JellyFishFrozen()) jellyfish->DrawLuminance();
}

void CStagePartsJellyFishSortGeometry::DrawSort() {
    if (jellyfish != nullptr && !JellyFishFrozen()) jellyfish->DrawSort();
}

CStagePartsJellyFishMeshGeometry::CStagePartsJellyFishMeshGeometry(IStagePartMesh* mesh,
                                                                   CStagePartsJellyFishSortGeometry* const* sorts) {
    for (int32_t i = 0; i < kJellyFishCount; ++i) {
        jellyfish[i] = new JellyFishInstance();
        // The numbers are drawn in the order z, y, x. They give x from -3.6 to 7.8, y from 0.8 to
        // 3.8 and z from 20.3 to 21.2. The x and y ranges reach past the walls; the first Step
        // puts such a jellyfish onto the wall.
        const int32_t r1 = Random15();
        const int32_t r2 = Random15();
        const int32_t r3 = Random15();
        const float p[4] = {float(r3) * pop_sjf::kInvRand * 11.4f - 3.6f, float(r2) * pop_sjf::kInvRand * 3.0f + 0.8f,
                            float(r1) * pop_sjf::kInvRand * 0.9000015f + 20.3f, 0.0f};
        jellyfish[i]->Init(mesh, sorts != nullptr ? sorts[i] : nullptr, p);
    }
}

CStagePartsJellyFishMeshGeometry::~CStagePartsJellyFishMeshGeometry() {
    // The part's lists release the sort geometries (and their render nodes) before this geometry.
    for (JellyFishInstance*& j : jellyfish) {
        // The sort geometries hold bare pointers to these objects, so one that drew after this
        // would read freed memory.
        delete j;
        j = nullptr;
    }
}

void CStagePartsJellyFishMeshGeometry::Update() {
    if (JellyFishFrozen()) return;
    for (JellyFishInstance* j : jellyfish) j->Step();
}

void CStagePartsJellyFishMeshGeometry::ClipSetup() {
    if (JellyFishFrozen()) return;
    // The index alone decides who can be drawn: 0 to 49 get the box test, 50 to 199 are marked
    // hidden and DrawPosed returns at once for them. As visible starts at 1, this pass has to run
    // before the first draw.
    for (int32_t i = 0; i < kJellyFishCount; ++i) jellyfish[i]->UpdateVisibility(i < kJellyFishDrawn ? 1 : 0);
}

void CStagePartsJellyFishMeshGeometry::DrawOpaque() {
    if (JellyFishFrozen()) return;
    for (JellyFishInstance* j : jellyfish) j->DrawOpaque();
}

void CStagePartsJellyFishMeshGeometry::DrawAllLuminance() {
    for (JellyFishInstance* j : jellyfish) j->DrawLuminance();
}

// ---- the part

void CStagePartsJellyFish::SetupFromRecord(uint16_t id, StagePartRecord* /*record*/) {
    IStagePartMesh* mesh = FindStagePartMesh(id);
    // Without a mesh the part gets no geometry and no render nodes, and meshGeometry stays null.
    if (mesh == nullptr) return;
    const uint32_t word = mesh->AttributeWord();
    CStagePartsJellyFishSortGeometry* sorts[kJellyFishCount];
    for (CStagePartsJellyFishSortGeometry*& sort : sorts) {
        sort = new CStagePartsJellyFishSortGeometry();
        // The render calls name only the part, not the geometry, so keep each geometry's nodes
        // directly after its own attach.
        AttachStagePartGeometry(this, sort);
        if ((word & kStageAttrTranslucent) != 0) AttachStagePartRender<CStagePartsRenderSort>(this);
        if ((word & 0x22) != 0) AttachStagePartRender<CStagePartsRenderSortLuminance>(this);
    }
    // The constructor only copies pointers out of sorts, so the local array may end with this
    // method.
    meshGeometry = new CStagePartsJellyFishMeshGeometry(mesh, sorts);
    AttachStagePartGeometry(this, meshGeometry);
    if ((word & kStageAttrOpaque) != 0) {
        AttachStagePartRender<CStagePartsRenderOpaque>(this);
        AttachStagePartRender<CStagePartsRenderLuminance>(this);
    }
    if ((word & kStageAttrGlare) != 0) AttachStagePartRender<CStagePartsRenderGlare>(this);
    AttachStagePartRender<CStagePartsRenderClipSetup>(this);
}
