// Drawing the street cars: per-car culling, level of detail and shadow casting in pass 1, the body drawn
// through the car's pose palette in the opaque, luminance, sorted, glare and shadow passes, the driver figure
// with its texture variant, and the shadow offset the stage light gives a car.
#include <cmath>
#include <cstring>

#include "engine/base/angle.h"
#include "engine/base/heap.h"
#include "engine/gs/gs_model_draw.h"
#include "engine/model/model_instance.h"
#include "src/entity/geom_rigid_mesh.h"
#include "src/light_manager/light_manager.h"
#include "src/mission/mission_flags.h"
#include "src/motion/pose_slots.h"
#include "src/scene/draw_node.h"
#include "src/scene/shadow_map.h"
#include "src/action/action_manager.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_area_height.h"
#include "src/stage_parts/stage_parts_car.h"
#include "src/stage_parts/stage_parts_car_posed.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_mesh.h"

namespace {
namespace stage_parts_car_draw {

// Decides once per pass what is seen of each car, then draws from those stored answers.
// CStagePartsCarGeometry::ClipSetup must run first: it fills visible, shadowVisible, lod, near,
// depth, the light ids and the driver matrix that the draw methods only read. The opaque,
// luminance, glare and shadow passes loop over the whole pool, while the sorted passes come in car
// by car through CStagePartsCarSortGeometry. Every draw method first drops a car that is free, out
// of view or without a mesh. The camera position, the hidden flag and the driver figure come from
// g_StreetTraffic.
constexpr uint32_t kCasterFlag = 1;
constexpr int32_t kStageLightList = 1;

// Widens the three-float vectors to the four-float form the visibility test takes. The shadow test
// passes a null depth because it needs only the yes or no.
int32_t BoxVisible(float* depth, const float centre[3], const float half[3], const float q[4]) {
    const EntityVec4 c{centre[0], centre[1], centre[2], 0.0f};
    const EntityVec4 h{half[0], half[1], half[2], 0.0f};
    const EntityVec4 r{q[0], q[1], q[2], q[3]};
    return IsOrientedBoxVisible(depth, c, h, r);
}

// The stage action, or null without one.
const CActionStage* Stage() {
    // The cast also yields null when the action with id 7 is of another type, so callers get
    // either a real stage action or null.
    return g_pActionManager != nullptr ? dynamic_cast<const CActionStage*>(g_pActionManager->GetById(7)) : nullptr;
}

}  // namespace stage_parts_car_draw
}  // namespace

namespace pop_scd = stage_parts_car_draw;

// driverMatrix is the one matrix member without an initializer, so it starts as the identity here;
// ClipSetup overwrites it for near cars when there is a driver figure.
CStagePartsCarInstance::CStagePartsCarInstance() {
    std::memset(driverMatrix, 0, sizeof driverMatrix);
    driverMatrix[0][0] = driverMatrix[1][1] = driverMatrix[2][2] = driverMatrix[3][3] = 1.0f;
}

// The car owns its pose buffer, which AssignKind allocates, and its headlight effects; both go
// with it.
CStagePartsCarInstance::~CStagePartsCarInstance() {
    KillEffects();
    if (pose != nullptr) vqd::heap_free(pose);
    pose = nullptr;
}

// A null result means that the car cannot be drawn, and every draw method returns on it. A
// non-null result also proves that kind is set. A kind without a far mesh keeps its normal mesh at
// any depth.
IStagePartMesh* CStagePartsCarInstance::BodyMesh() const {
    if (kind == nullptr) return nullptr;
    return lod != 0 && kind->lodMesh != nullptr ? kind->lodMesh : kind->mesh;
}

// The offset is cleared first, so without a light manager, or with a light that has no vertical
// part and would divide by zero, the shadow box is just the body's box.
void CStagePartsCarInstance::UpdateShadowOffset() {
    std::memset(shadowOffset, 0, sizeof shadowOffset);
    const CActLightManager* lights = GetLightManager();
    if (lights == nullptr) return;
    const float* d = lights->shadowDirection;
    if (d[1] == 0.0f) return;
    // The light direction in the car's frame, scaled to reach from the roof to the ground.
    const float s = vqd::angle16_sin(heading), c = vqd::angle16_cos(heading);
    // Half the height is enough because ClipSetup both moves the box by the offset and widens it
    // by the same amount. With a half width of 1 and an offset of 0.5, the centre goes to 0.5 and
    // the half width to 1.5: the box spans -1 to 2, so one side stays put and the other moves by
    // twice the offset, the shift over the full height.
    const float scale = halfExtents[1] / d[1];
    shadowOffset[0] = (d[0] * c - d[2] * s) * scale;
    shadowOffset[2] = (d[0] * s + d[2] * c) * scale;
}

// Runs the tests in an order that matters: the body's box gives the depth that sorting, lod and
// near depend on, and the wider headlight box at the end decides visible.
void CStagePartsCarInstance::ClipSetup() {
    if (active == 0) {
        visible = shadowVisible = 0;
        return;
    }
    // The box centre is relative to the car's position and in its own axes, so it is turned by the
    // orientation before the position is added.
    float turned[3];
    Motion::QuatRotate(turned, orientation, boxCentre);
    const float centre[3] = {position[0] + turned[0], position[1] + turned[1], position[2] + turned[2]};
    float viewDepth = 0.0f;
    // The body's own box in view: the provisional visibility. The final one below also counts the headlights.
    const bool bodyInView = pop_scd::BoxVisible(&viewDepth, centre, halfExtents, orientation) != 0;
    depth = viewDepth;

    const float dx = position[0] - g_StreetTraffic.cameraPosition[0];
    const float dy = position[1] - g_StreetTraffic.cameraPosition[1];
    const float dz = position[2] - g_StreetTraffic.cameraPosition[2];
    shadowVisible = 0;
    // The distance to the camera is checked first, so cars 50 units away or more skip the shadow
    // box test and cast nothing.
    if (std::sqrt(dx * dx + dy * dy + dz * dz) < kStreetCarShadowDistance) {
        const float local[3] = {boxCentre[0] + shadowOffset[0], boxCentre[1], boxCentre[2] + shadowOffset[2]};
        float t[3];
        Motion::QuatRotate(t, orientation, local);
        const float casterCentre[4] = {position[0] + t[0], position[1] + t[1], position[2] + t[2], 0.0f};
        const float casterHalf[4] = {halfExtents[0] + std::fabs(shadowOffset[0]), halfExtents[1],
                                     halfExtents[2] + std::fabs(shadowOffset[2]), 0.0f};
        // This flag is independent of the body's visibility: a car outside the view may still
        // throw its shadow into it. With mission flag bit 29 set the bounds are not handed to the
        // shadow map, but the flag stays.
        shadowVisible = uint8_t(pop_scd::BoxVisible(nullptr, casterCentre, casterHalf, orientation) != 0 ? 1 : 0);
        if (shadowVisible != 0 && IsMissionFlagBit29() == 0)
            CShadowMap::AddCasterBoundsOriented(casterCentre, casterHalf, orientation, pop_scd::kCasterFlag);
    }
    // Only cars of a kind with a translucent mesh have a sort geometry. The same depth is written
    // for each culling camera.
    if (sortGeometry != nullptr)
        for (int32_t camera = 0; camera < kCullingCameraCount; ++camera) sortGeometry->WriteDrawNodeDepth(camera, depth);
    // Clearing the ids each time keeps a car from binding the lights of an earlier position.
    lightCount = 0;
    lightIds[0] = lightIds[1] = 0xFFFF;
    // Only a car in view looks for its stage lights; one the headlights' reach alone keeps drawn binds none.
    if (const CActLightManager* lights = bodyInView ? GetLightManager() : nullptr) {
        const int32_t n = lights->FindLightsAt(pop_scd::kStageLightList, position, lightIds);
        // Clamped to 0..2, since lightIds has two entries and a negative result must count as no
        // lights.
        lightCount = n < 0 ? 0 : (n > 2 ? 2 : n);
    }
    // View depth grows more negative with distance: -45 is far and uses the far mesh if there is
    // one, -12 is near and gets a driver. At exactly -30 both flags are 0.
    lod = uint8_t(kind != nullptr && kind->lodMesh != nullptr && depth < kStreetCarLodDepth ? 1 : 0);
    near = uint8_t(depth > kStreetCarLodDepth ? 1 : 0);
    if (near != 0 && g_StreetTraffic.driverMesh != nullptr && kind != nullptr) {
        Motion::QuatToMatrix(&driverMatrix[0][0], orientation, position);
        float seat[3];
        Motion::QuatRotate(seat, orientation, kind->driverPosition);
        // Row 3 holds the translation, so the seat offset, turned into world axes, is added there
        // on top of the car's position.
        for (int i = 0; i < 3; ++i) driverMatrix[3][i] += seat[i];
    }
    // The final visibility takes the headlights' reach into account.
    const float lights[3] = {halfExtents[0] * kStreetCarHeadlightFactors[0], halfExtents[1] * kStreetCarHeadlightFactors[1],
                             halfExtents[2] * kStreetCarHeadlightFactors[2]};
    const float lightCentre[3] = {centre[0] + lights[0], centre[1] + lights[1], centre[2] + lights[2]};
    // The box is grown by 2, 1 and 9 units, most of all lengthwise, so a car whose body has just
    // left the view can stay visible for its headlights.
    const float lightHalf[3] = {halfExtents[0] + 2.0f, halfExtents[1] + 1.0f, halfExtents[2] + 9.0f};
    // The depth of this larger box is thrown away; sorting and level of detail keep the depth of
    // the body.
    float ignored = 0.0f;
    visible = uint8_t(pop_scd::BoxVisible(&ignored, lightCentre, lightHalf, orientation) != 0 ? 1 : 0);
}

void CStagePartsCarInstance::DrawDriver(bool luminance) {
    IStagePartMesh* driver = g_StreetTraffic.driverMesh;
    if (driver == nullptr) return;
    vqd::cgs_model* model = driver->Model();
    uint32_t* own = model != nullptr ? model->texture_handles : nullptr;
    // The remap table may stand in only when it has as many entries as the model has textures;
    // otherwise the driver keeps the model's own table.
    const bool remapped = driverVariant < 3 && g_StreetTraffic.driverRemap[driverVariant] != nullptr && model != nullptr &&
                          g_StreetTraffic.driverSlots == model->texture_count;
    // The model is shared by all drivers, so the swap must be undone before this method ends. A
    // return added between here and the restore would leave this variant on every later driver.
    if (remapped) model->texture_handles = g_StreetTraffic.driverRemap[driverVariant];
    StagePartsTraceEvent("driver-textures", remapped ? int32_t(driverVariant) : 3);
    // The driver has no pose of its own and is placed by the matrix that ClipSetup built, which is
    // current only for near cars.
    StagePartsSetWorldMatrix(driverMatrix);
    if (luminance)
        PosedMeshDrawLuminance(driver, 0x01, 0x10, 0, nullptr, 0);
    else
        PosedMeshDrawOpaque(driver, nullptr, 0);
    if (remapped) model->texture_handles = own;
}

void CStagePartsCarInstance::PlaceUnposedBody() const {
    // A body without a pose (its mesh has no skeleton) is drawn at the car's placement.
    if (pose != nullptr) return;
    float m[4][4];
    Motion::QuatToMatrix(&m[0][0], orientation, position);
    StagePartsSetWorldMatrix(m);
}

void CStagePartsCarInstance::DrawOpaque() {
    IStagePartMesh* body = BodyMesh();
    if (active == 0 || visible == 0 || body == nullptr) return;
    StagePartsBindLights(position, lightIds, lightCount);
    StagePartsTraceEvent("car-body", lod);
    PlaceUnposedBody();
    // The far mesh is drawn with the same pose buffer, which was sized and computed from the
    // kind's normal mesh.
    PosedMeshDrawOpaque(body, pose, poseNodes);
    if (near != 0 && g_StreetTraffic.driverMesh != nullptr) DrawDriver(false);
}

void CStagePartsCarInstance::DrawLuminance() {
    IStagePartMesh* body = BodyMesh();
    if (active == 0 || visible == 0 || body == nullptr) return;
    StagePartsTraceEvent("car-body", lod);
    PlaceUnposedBody();
    PosedMeshDrawLuminance(body, 0x01, 0x10, 0, pose, poseNodes);
    if (near != 0 && g_StreetTraffic.driverMesh != nullptr) DrawDriver(true);
}

void CStagePartsCarInstance::DrawSort() {
    IStagePartMesh* body = BodyMesh();
    if (active == 0 || visible == 0 || body == nullptr) return;
    StagePartsBindLights(position, lightIds, lightCount);
    StagePartsTraceEvent("car-body", lod);
    PlaceUnposedBody();
    PosedMeshDrawTranslucent(body, pose, poseNodes);
    // The kind needs no null check because a body was found. The extra mesh is drawn in this pass
    // only, after the body.
    if (lane != nullptr && lane->mainRoad != 0 && kind->extraMesh != nullptr) {
        // The extra mesh has a skeleton of its own: it is drawn at the car's placement.
        float m[4][4];
        // The placement is set even if PlaceUnposedBody ran, because for a posed body that call
        // returns without setting any matrix.
        Motion::QuatToMatrix(&m[0][0], orientation, position);
        StagePartsSetWorldMatrix(m);
        StagePartsTraceEvent("car-extra", 0);
        PosedMeshDrawTranslucent(kind->extraMesh, nullptr, 0);
    }
}

void CStagePartsCarInstance::DrawSortLuminance() {
    IStagePartMesh* body = BodyMesh();
    if (active == 0 || visible == 0 || body == nullptr) return;
    StagePartsBindLights(position, lightIds, lightCount);
    StagePartsTraceEvent("car-body", lod);
    PlaceUnposedBody();
    PosedMeshDrawLuminance(body, 0x02, 0x20, 1, pose, poseNodes);
}

void CStagePartsCarInstance::DrawGlare() {
    IStagePartMesh* body = BodyMesh();
    if (active == 0 || visible == 0 || body == nullptr) return;
    StagePartsBindLights(position, lightIds, lightCount);
    StagePartsTraceEvent("car-body", lod);
    PlaceUnposedBody();
    PosedMeshDrawGlare(body, pose, poseNodes);
}

// Tests shadowVisible and not visible, unlike the other passes.
void CStagePartsCarInstance::DrawShadow() {
    IStagePartMesh* body = BodyMesh();
    // Only a car whose shadow box is in view casts, and never on the main road.
    if (active == 0 || shadowVisible == 0 || body == nullptr) return;
    if (lane != nullptr && lane->mainRoad != 0) return;
    StagePartsBindLights(position, lightIds, lightCount);
    StagePartsTraceEvent("car-shadow", 0);
    PlaceUnposedBody();
    PosedMeshDrawParts(body, 0x11 | 0x22, false, false, pose, poseNodes);
}

// ---- the car geometry's passes

void CStagePartsCarGeometry::ClipSetup() {
    // While the traffic is hidden no car is tested, so no caster bounds are added and the cars'
    // flags keep their last values.
    if (g_StreetTraffic.hidden != 0) return;
    for (CStagePartsCarInstance& car : instances) car.ClipSetup();
}

void CStagePartsCarGeometry::DrawShadow() {
    // One test on the camera's position drops the shadows of all cars at once.
    if (IsBelowAreaHeight(pop_scd::Stage(), g_StreetTraffic.cameraPosition) != 0) return;
    for (CStagePartsCarInstance& car : instances) car.DrawShadow();
}

void CStagePartsCarGeometry::DrawLuminance() {
    for (CStagePartsCarInstance& car : instances) car.DrawLuminance();
}

void CStagePartsCarGeometry::DrawOpaque() {
    for (CStagePartsCarInstance& car : instances) car.DrawOpaque();
}

void CStagePartsCarGeometry::DrawGlare() {
    for (CStagePartsCarInstance& car : instances) car.DrawGlare();
}

void CStagePartsCarSortGeometry::DrawSortLuminance() {
    if (m_car != nullptr) m_car->DrawSortLuminance();
}

void CStagePartsCarSortGeometry::DrawSort() {
    if (m_car != nullptr) m_car->DrawSort();
}
