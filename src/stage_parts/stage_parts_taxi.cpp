/*
 * Builds the taxis of a stage from a fixed table and animates the one door state they share.
 * Creating the part trims the record to the stage's taxi count, and each model's Setup then takes
 * its placement from a table row. The geometry's Update moves the door once and then lets the
 * models add or remove their collision boxes. ClipSetup turns the door angle into node matrices
 * and decides visibility and shadow casting. The draw methods only read those results, so
 * ClipSetup has to run before them.
 */
#include "src/stage_parts/stage_parts_taxi.h"

#include <cmath>
#include <cstring>

#include "engine/base/angle.h"
#include "engine/base/heap.h"
#include "engine/collision/primitive_pool.h"
#include "src/action/action_manager.h"
#include "src/entity/geom_rigid_mesh.h"
#include "src/mission/scenario_state.h"
#include "src/scene/shadow_map.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/stage/stage_action.h"
#include "src/stage_parts/stage_parts_auto_door_nodes.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_elevator_draw.h"
#include "src/stage_parts/stage_parts_mesh.h"

// The row order matters: Setup uses the point's index as the row, and the last row is the one
// stage 79 uses. Rotations are x, y, z, w, so the second row is a half turn about Y and the last a
// turn of about 10 degrees.
const TaxiPlace kTaxiPlaces_[kTaxiPlaces] = {
    {{-139.267f, 0.007f, -80.452f}, {0.0f, 0.0f, 0.0f, 1.0f}, 829},
    {{176.43f, 3.002f, -94.5582f}, {0.0f, -1.0f, 0.000192f, 0.0f}, 830},
    {{-64.435f, 0.0f, 164.573f}, {0.0f, 0.0f, 0.0f, 1.0f}, 896},
    {{79.855f, 0.005f, 164.514f}, {0.0f, 0.0f, 0.0f, 1.0f}, 897},
    {{-7.45f, 3.0f, -196.707f}, {0.0f, -0.99989f, 0.0f, -0.0f}, 898},
    {{12.336f, 0.0f, -28.772f}, {0.0f, 0.087039f, 0.0f, 0.996205f}, 899},
};

namespace {
namespace stage_parts_taxi {

constexpr StagePartMaterialGroup kOpaqueGroups[] = {{0x11, 0, 0}};
// The order counts in this list and the next: DrawGroups gives the first entry shadow value 0 and
// the later ones 1.
constexpr StagePartMaterialGroup kLuminanceGroups[] = {{0x01, 0, 0}, {0x10, 0, 0}};
constexpr StagePartMaterialGroup kSortLuminanceGroups[] = {{0x02, 0, 0}, {0x20, 0, 0}};
constexpr StagePartMaterialGroup kSortGroups[] = {{0x22, 0, 1}, {0x44, 1, 3}, {0x08, 1, 2}};
constexpr StagePartMaterialGroup kGlareGroups[] = {{0x100, 0, 0}, {0x1000, 1, 0}, {0x2200, 1, 1}, {0x8800, 1, 2}};
constexpr StagePartMaterialGroup kShadowGroups[] = {{0x11, 0, 0}, {0x22, 0, 0}};
constexpr uint32_t kCasterMask = 1;

// Setup and CreateGeometry do not reset this, so the door's angle and state carry over when taxis
// are built again.
TaxiDoorState g_door;

}  // namespace stage_parts_taxi
}  // namespace

int32_t StagePartsCurrentStageId() { return GetCurrentStageId(); }

TaxiDoorState& TaxiDoor() { return stage_parts_taxi::g_door; }

void TaxiDoorOpen() {
    TaxiDoorState& d = TaxiDoor();
    // A request made while the door is still closing is dropped, not queued, so the caller has to
    // ask again once it is closed.
    if (d.state != kTaxiDoorClosed) return;
    snd_cue::Play(kTaxiDoorOpenCue, nullptr, 0, 18);
    d.state = kTaxiDoorOpening;
}

void TaxiDoorClose() {
    TaxiDoorState& d = TaxiDoor();
    // Closing starts from whatever angle the door has reached. The shut sound waits for
    // TaxiDoorStep to bring the angle to zero.
    if (d.state == kTaxiDoorOpening || d.state == kTaxiDoorOpen) d.state = kTaxiDoorClosing;
}

void TaxiDoorStep() {
    TaxiDoorState& d = TaxiDoor();
    if (d.state == kTaxiDoorOpening) {
        // Eases in integers; 8183 is a fixed point of the easing, which the snap catches.
        d.angle = (d.angle * 9 + kTaxiDoorOpenAngle) / 10;
        // The limit is 8182, so 8183 is the first value that passes and ends the opening. A
        // narrower margin would leave the door in the opening state for good.
        if (d.angle > kTaxiDoorOpenAngle - 10) {
            d.angle = kTaxiDoorOpenAngle;
            d.state = kTaxiDoorOpen;
        }
    } else if (d.state == kTaxiDoorClosing) {
        d.angle -= kTaxiDoorCloseStep;
        // From 8192, ten steps of 768 leave 512 and the eleventh gives -256, which is set to 0 and
        // ends the swing. An angle of exactly 0 takes one more step before the door counts as
        // closed.
        if (d.angle < 0) {
            d.angle = 0;
            d.state = kTaxiDoorClosed;
            snd_cue::Play(kTaxiDoorShutCue, nullptr, 16, 18);
        }
    }
}

CStagePartsTaxiModel::~CStagePartsTaxiModel() {
    // The pool entry belongs to this model, so it has to go with it, or an invisible box would go
    // on blocking at the taxi's place.
    if (m_hasBox != 0) ct::remove_primitive(m_box);
    vqd::heap_free(m_palette);
}

void CStagePartsTaxiModel::Setup(IStagePartMesh* mesh, StagePartRecord* record, uint32_t index) {
    // Lights and bounds as every simple-draw copy takes them; the placement comes from the table below.
    const int32_t row = StagePartsCurrentStageId() == kTaxiStageParking ? kTaxiPlaces - 1 : int32_t(index);
    if (row < 0 || row >= kTaxiPlaces) {
        // No placement for this point: no taxi, nothing drawn and no collision.
        m_row = -1;
        m_mesh = nullptr;
        return;
    }
    // Runs before the table values are written, so that the table's placement is the one that
    // remains.
    CStagePartsSimpleDrawModel::Setup(mesh, record, index);
    m_row = row;
    const TaxiPlace& place = kTaxiPlaces_[row];
    for (int i = 0; i < 3; ++i) m_position[i] = place.position[i];
    m_position[3] = 0.0f;
    std::memcpy(m_rotation, place.rotation, sizeof m_rotation);
    // The nearest lights of the table's position, not of the record's point.
    m_lightCount = StagePartsFindNearestLights(m_position, m_lightIds);
    StagePartsPlacementMatrix(m_matrix, m_rotation, m_position);
    m_nodes = StagePartNodeMeshOf(mesh);
    // Releases the palette of an earlier Setup, so that setting a model up again does not leak it.
    vqd::heap_free(m_palette);
    m_palette = nullptr;
    const uint32_t nodeCount = m_nodes != nullptr ? m_nodes->NodeCount() : 0;
    // One 4x4 matrix per node. A mesh without nodes keeps a null palette, and ClipSetup then skips
    // the node matrices.
    if (nodeCount != 0)
        m_palette = static_cast<float(*)[4][4]>(
            vqd::heap_alloc_aligned_tagged(size_t(nodeCount) * sizeof(float[4][4]), 64, "src/stage_parts_taxi", __LINE__));
    // A missing door node leaves the door unposed rather than posing a node that is not there.
    m_doorNode = m_nodes != nullptr ? m_nodes->FindNode(kTaxiDoorNodeName) : -1;
    m_flagId = place.flagId;
}

bool CStagePartsTaxiModel::FlagSet() const {
    // The row test comes first, so a model without a placement never looks up its flag id of -1.
    return m_row >= 0 && CScenarioState::TestNamedFlag(m_flagId, 1) != 0;
}

void CStagePartsTaxiModel::Update() {
    const bool shown = FlagSet();
    // The box is added once when the flag turns on and is not moved afterwards; m_hasBox keeps
    // later frames from adding another.
    if (shown && m_hasBox == 0) {
        ct::orbox box;
        // The collision box is three times the mesh's height and centred on the placement: a half
        // height of 0.8 reaches 2.4 above and below it. The radius below has to be taken from this
        // taller box.
        box.half = ct::vec4{m_halfExtents[0], m_halfExtents[1] * 3.0f, m_halfExtents[2], 0.0f};
        // The centre's w is the box's bounding radius: the ray and box gathers reject on it first.
        const float radius = std::sqrt(box.half.x * box.half.x + box.half.y * box.half.y + box.half.z * box.half.z);
        box.centre = ct::vec4{m_position[0], m_position[1], m_position[2], radius};
        box.rotation = ct::vec4{m_rotation[0], m_rotation[1], m_rotation[2], m_rotation[3]};
        const uint32_t handle = ct::add_orbox(box, 0, 0xFFFFFFFFu);
        // A full primitive pool gives no box this frame; it is asked again next frame.
        if (handle != 0xFFFFFFFFu) {
            m_box = handle;
            m_hasBox = 1;
        }
    } else if (!shown && m_hasBox != 0) {
        ct::remove_primitive(m_box);
        m_box = 0xFFFFFFFFu;
        m_hasBox = 0;
    }
}

void CStagePartsTaxiModel::ClipSetup() {
    if (m_row < 0) {
        m_visible = 0;
        m_castsShadow = 0;
        return;
    }
    StagePartsPlacementMatrix(m_matrix, m_rotation, m_position);
    if (m_nodes != nullptr && m_palette != nullptr) {
        StagePartNodePose door;
        uint32_t poses = 0;
        if (m_doorNode >= 0) {
            // A turn about Y by minus the door angle.
            const int32_t half = -TaxiDoor().angle / 2;
            door.node = uint32_t(m_doorNode);
            door.hasRotation = 1;
            door.rotation[0] = 0.0f;
            door.rotation[1] = vqd::angle16_sin(half);
            door.rotation[2] = 0.0f;
            door.rotation[3] = vqd::angle16_cos(half);
            poses = 1;
        }
        // With no door node the pose count is 0, so the pose left unfilled above is not applied.
        m_nodes->CalcNodeMatrices(m_matrix, &door, poses, m_palette);
    }
    // This comes after the node matrices, so a hidden taxi's palette still follows the door and is
    // current in the frame the flag turns on.
    if (!FlagSet()) {
        m_visible = 0;
        m_castsShadow = 0;
        return;
    }
    UpdateVisibility();
    // The fourth component is the bounding sphere's radius, the length of the half extents, which
    // the shadow map call takes along with the centre.
    const float centre[4] = {m_position[0] + m_boundsCentre[0], m_position[1] + m_boundsCentre[1],
                             m_position[2] + m_boundsCentre[2],
                             std::sqrt(m_halfExtents[0] * m_halfExtents[0] + m_halfExtents[1] * m_halfExtents[1] +
                                       m_halfExtents[2] * m_halfExtents[2])};
    const EntityVec4 c{centre[0], centre[1], centre[2], 0.0f};
    // The visibility test is given full sizes, hence the doubling, while the shadow map call below
    // takes the half extents.
    const EntityVec4 h{m_halfExtents[0] * 2.0f, m_halfExtents[1] * 2.0f, m_halfExtents[2] * 2.0f, 0.0f};
    const EntityVec4 q{m_rotation[0], m_rotation[1], m_rotation[2], m_rotation[3]};
    float depth = 0.0f;
    m_castsShadow = IsOrientedBoxVisible(&depth, c, h, q) != 0 ? 1 : 0;
    // Depths below -40 cast no shadow even when the box is visible; exactly -40 still casts.
    if (m_depth < kTaxiShadowDepthLimit) m_castsShadow = 0;
    if (m_castsShadow != 0) CShadowMap::AddCasterBoundsOriented(centre, m_halfExtents, m_rotation, stage_parts_taxi::kCasterMask);
}

// The count has to match the length of the list passed in, as nothing here checks it.
void CStagePartsTaxiModel::DrawGroups(const StagePartMaterialGroup* groups, uint32_t count, int32_t shadowReceiving) {
    if (m_mesh == nullptr || m_visible == 0) return;
    BindLights();
    StagePartsSetWorldMatrix(m_matrix);
    for (uint32_t g = 0; g < count; ++g) {
        if (shadowReceiving != 0) StagePartsSetShadowValues(g == 0 ? 0 : 1, 0);
        StagePartsDrawGroup(m_mesh, groups[g], kGroupApplyMaterial, m_nodes, m_palette);
    }
}

void CStagePartsTaxiModel::DrawOpaque() { DrawGroups(stage_parts_taxi::kOpaqueGroups, 1, 0); }
void CStagePartsTaxiModel::DrawLuminance() { DrawGroups(stage_parts_taxi::kLuminanceGroups, 2, 1); }
void CStagePartsTaxiModel::DrawSortLuminance() { DrawGroups(stage_parts_taxi::kSortLuminanceGroups, 2, 1); }
void CStagePartsTaxiModel::DrawSort() { DrawGroups(stage_parts_taxi::kSortGroups, 3, 0); }
void CStagePartsTaxiModel::DrawGlare() { DrawGroups(stage_parts_taxi::kGlareGroups, 4, 0); }

void CStagePartsTaxiModel::DrawShadow() {
    // Tests the caster flag and not m_visible, because ClipSetup decides the two separately.
    // Lights and materials are not set for this pass.
    if (m_mesh == nullptr || m_castsShadow == 0) return;
    StagePartsSetWorldMatrix(m_matrix);
    for (const StagePartMaterialGroup& g : stage_parts_taxi::kShadowGroups)
        StagePartsDrawGroup(m_mesh, g, kGroupNoMaterial, m_nodes, m_palette);
}

void CStagePartsTaxiGeometry::Update() {
    // Stepped here and not in the model, since five taxis would otherwise move the shared door
    // five times a frame.
    TaxiDoorStep();
    CStagePartsBaseGeometry<CStagePartsTaxiModel>::Update();
}

int32_t TaxiCountForStage(int32_t stageId) {
    switch (stageId) {
    case kTaxiStageHazuro:
    case kTaxiStageRoof01:
    case kTaxiStageRoof01Auth:
    // Five taxis use rows 0 to 4, which leaves row 5 to stage 79.
    case kTaxiStageRoof02: return 5;
    case kTaxiStageParking: return 1;
    default: return 0;
    }
}

int32_t CStagePartsTaxi::CreateGeometry(uint16_t id, StagePartRecord* record) {
    IStagePartMesh* mesh = FindStagePartMesh(id);
    if (mesh == nullptr) return 0;
    m_foundMesh = mesh;
    // Taxis stand only in the stages the story parks them in; a record with fewer points keeps its own.
    const int32_t count = TaxiCountForStage(StagePartsCurrentStageId());
    // Changes the record itself, and does so before the geometry is built from it. On stage 84, 8
    // points become 5 while 3 stay 3; a stage without taxis gets 0 points but still a geometry.
    if (uint32_t(count) < record->pointCount) record->pointCount = uint16_t(count);
    m_geometry = new CStagePartsTaxiGeometry(mesh, record);
    m_attributes = mesh->AttributeWord();
    return 1;
}
