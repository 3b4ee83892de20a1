/*
 * Runs a train of two cars with a joint between them along a list of track points. Each of these
 * three units rests on two bogies, and Update moves the six bogies separately, each steering
 * towards its own next point. ClipSetup then derives each unit's matrix, visibility and depth from
 * its bogies for the draws to use. The front bogie of the first car triggers the station stop.
 * Once the four car bogies are past the last point, the train goes back to the start and stays
 * hidden for a random wait.
 */
#include "src/stage_parts/stage_parts_monorail.h"

#include <cmath>
#include <cstring>

#include "engine/base/angle.h"
#include "engine/base/heap.h"
#include "engine/base/matrix_affine.h"
#include "src/entity/geom_rigid_mesh.h"
#include "src/scene/draw_node.h"
#include "src/stage_parts/stage_parts_auto_door_nodes.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_elevator_draw.h"
#include "src/stage_parts/stage_parts_layout.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "src/wanderer/random15.h"

namespace {
namespace stage_parts_monorail {

constexpr StagePartMaterialGroup kOpaqueGroups[] = {{0x11, 0, 0}};
// The same two bits as the opaque group, split because DrawLuminance gives each its own shadow
// values and draw mode.
constexpr StagePartMaterialGroup kLuminanceGroups[] = {{0x01, 0, 0}, {0x10, 0, 0}};
constexpr StagePartMaterialGroup kGlareGroups[] = {{0x100, 0, 0}, {0x1000, 1, 0}, {0x2200, 1, 1}};

// A 16-bit angle folded into -0x8000..0x7FFF.
int32_t Fold(int32_t angle) { return int32_t(int16_t(uint16_t(uint32_t(angle) & 0xFFFF))); }

void Identity(float m[4][4]) {
    std::memset(m, 0, 16 * sizeof(float));
    m[0][0] = m[1][1] = m[2][2] = m[3][3] = 1.0f;
}

}  // namespace stage_parts_monorail
}  // namespace

// The largest turn in one step, in units of 65536 to a full circle: 1280 (about 7 degrees) at
// speed 0.6, 640 at 0.3, 0 at rest. As it scales with speed, the tightest curve a bogie can follow
// stays the same while the train brakes or accelerates.
int32_t MonorailTurnLimit(float speed) { return int32_t(speed / 0.6f * 1280.0f); }

CStagePartsMonorailGeometry::CStagePartsMonorailGeometry(IStagePartMesh* car, IStagePartMesh* joint,
                                                         const StagePartRecord* record)
    : m_carMesh(car), m_jointMesh(joint) {
    if (car != nullptr) car->GetBoundingBox(m_carBoundsCentre, m_carHalfExtents);
    m_lightCount = StagePartsFindNearestLights(m_carBoundsCentre, m_lightIds);
    m_pointCount = record != nullptr ? record->pointCount : 0;
    if (m_pointCount != 0) {
        m_path = static_cast<float(*)[4]>(
            vqd::heap_alloc_tagged(size_t(m_pointCount) * sizeof(float[4]), "src/stage_parts_monorail", __LINE__));
        // With the count at 0, the loops and tests that guard access to m_path keep clear of the
        // null pointer.
        if (m_path == nullptr) m_pointCount = 0;
    }
    for (uint32_t i = 0; i < m_pointCount; ++i) {
        GetPartPointPosition(record, m_path[i], i);
        // The recorded height is replaced, which keeps the track level: StepBogie steers by
        // heading alone and leaves y unchanged.
        m_path[i][1] = kMonorailHeight;
    }
    // The sign of the first point's x tells which end the run starts from, and with it which
    // station index applies.
    m_station = m_pointCount != 0 && m_path[0][0] < 0.0f ? kMonorailStationWest : kMonorailStationEast;
    // Comes last because the layout needs the path and the car's half length read above.
    Reset();
}

CStagePartsMonorailGeometry::~CStagePartsMonorailGeometry() { vqd::heap_free(m_path); }

// Puts the train at the start of a run at cruising speed. m_wait is left alone, so the pause that
// Update has just set survives.
void CStagePartsMonorailGeometry::Reset() {
    m_braking = 0;
    m_speed = kMonorailCruise;
    for (int32_t u = 0; u < 3; ++u) {
        IStagePartMesh* mesh = u < 2 ? m_carMesh : m_jointMesh;
        if (mesh != nullptr) mesh->GetBoundingBox(m_units[u].boundsCentre, m_units[u].halfExtents);
    }
    if (m_pointCount < 2) return;
    float dir[3] = {m_path[1][0] - m_path[0][0], m_path[1][1] - m_path[0][1], m_path[1][2] - m_path[0][2]};
    // If the first two points coincide the length is 0; the division is then skipped and the
    // bogies start on point 0.
    const float len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    if (len > 0.0f)
        for (float& d : dir) d /= len;
    const int32_t h = stage_parts_monorail::Fold(vqd::math_atan2_angle16(dir[0], dir[2]));
    const float L = m_carHalfExtents[2] * 2.0f;
    // Distances behind point 0 for a car length L. With L = 10, car 0 has its bogies at 5.5 and
    // 14.5 and so covers 5 to 15; car 1 has them at 15.65 and 24.65 and covers 15.15 to 25.15; the
    // joint spans the gap from 15 to 15.15.
    const float behind[3][2] = {{0.5f * L + 0.5f, 1.5f * L - 0.5f},
                                {1.5f * L + 0.65f, 2.5f * L - 0.35f},
                                {1.5f * L, 1.5f * L + 0.15f}};
    for (int32_t u = 0; u < 3; ++u)
        for (int32_t b = 0; b < 2; ++b) {
            MonorailBogie& bogie = m_units[u].bogies[b];
            for (int32_t k = 0; k < 3; ++k) bogie.position[k] = m_path[0][k] - dir[k] * behind[u][b];
            bogie.position[3] = 0.0f;
            bogie.heading = h;
            // The bogies start behind point 0, so that is the first point they head for.
            bogie.next = 0;
        }
}

// Turns the bogie towards its next point by at most the turn limit, then rolls it forward by s.
// The result tells whether a point was left when the step began, so the step that reaches the last
// point still returns true.
bool CStagePartsMonorailGeometry::StepBogie(MonorailBogie& bogie, float s, bool frontOfFirstCar) {
    const bool ahead = bogie.next < m_pointCount;
    if (ahead) {
        const float* p = m_path[bogie.next];
        const float dx = p[0] - bogie.position[0], dy = p[1] - bogie.position[1], dz = p[2] - bogie.position[2];
        const int32_t want = stage_parts_monorail::Fold(vqd::math_atan2_angle16(dx, dz));
        const int32_t limit = MonorailTurnLimit(s);
        // The turn takes the short way round: the difference is folded into a half turn either side. Headings
        // are folded too, so a track that crosses due south (+-0x8000) gives a raw difference of nearly a
        // whole turn; clamped as it stands, the bogie would swing the long way round while it rolls on.
        int32_t diff = stage_parts_monorail::Fold(want - bogie.heading);
        if (diff > limit) diff = limit;
        if (diff < -limit) diff = -limit;
        bogie.heading = stage_parts_monorail::Fold(bogie.heading + diff);
        // A point counts as reached when it is nearer than one step, measured before the move. At
        // speed 0 this cannot hold, so a standing train uses up no points.
        if (std::sqrt(dx * dx + dy * dy + dz * dz) < s) {
            ++bogie.next;
            // The index has already been advanced, so a station index of 5 starts the braking when
            // point 4 is reached.
            if (frontOfFirstCar && bogie.next == uint32_t(m_station)) m_braking = kMonorailDwellFrames;
        }
    }
    // Past the last point the heading no longer changes and the bogie rolls straight on, which
    // lets the bogies behind it finish the track.
    bogie.position[0] += s * vqd::angle16_sin(bogie.heading);
    bogie.position[2] += s * vqd::angle16_cos(bogie.heading);
    return ahead;
}

void CStagePartsMonorailGeometry::Update() {
    if (m_wait > 0) {
        --m_wait;
        return;
    }
    // The dwell count drops only in frames where the speed would fall below 0, so slowing down is
    // not counted. With a count of 3 the train stands for three frames and picks up speed in the
    // fourth.
    if (m_braking > 0) {
        m_speed -= kMonorailBrake;
        if (m_speed < 0.0f) {
            m_speed = 0.0f;
            --m_braking;
        }
    } else {
        m_speed += kMonorailAccel;
        if (m_speed > kMonorailCruise) m_speed = kMonorailCruise;
    }
    bool carsAhead = false;
    for (int32_t u = 0; u < 3; ++u)
        for (int32_t b = 0; b < 2; ++b) {
            const bool ahead = StepBogie(m_units[u].bogies[b], m_speed, u == 0 && b == 0);
            if (u < 2) carsAhead |= ahead;  // the joint follows the cars
        }
    if (!carsAhead) {
        // The wait lies between kMonorailWaitBase and kMonorailWaitBase + kMonorailWaitSpread - 1
        // frames. IsVisible hides the train while it runs, so the jump back to the start is not
        // seen.
        m_wait = Random15() % kMonorailWaitSpread + kMonorailWaitBase;
        Reset();
    }
}

void CStagePartsMonorailGeometry::ComputeUnitMatrix(int32_t u) {
    MonorailUnit& unit = m_units[u];
    const float* front = unit.bogies[0].position;
    const float* back = unit.bogies[1].position;
    for (int32_t k = 0; k < 3; ++k) unit.centre[k] = (front[k] + back[k]) * 0.5f;
    // The heading comes from the line between the bogies, not from their own headings, so a car
    // cuts across a curve as a rigid body.
    unit.heading = vqd::math_atan2_angle16(front[0] - back[0], front[2] - back[2]);
    const int32_t turn = unit.heading + (u == 1 ? 0x8000 : 0);  // car 1 faces backwards
    float identity[4][4];
    stage_parts_monorail::Identity(identity);
    vqd::MatrixRotateY16(unit.matrix, identity, turn);
    // Slides a car along its own Z so that the middle of its bounds, not its origin, sits midway
    // between the bogies. With a bounds centre of z = 2 the origin goes 2 back along row 2. The
    // joint keeps its origin at the midpoint.
    const float shift = u < 2 ? -unit.boundsCentre[2] : 0.0f;
    for (int32_t k = 0; k < 3; ++k) unit.matrix[3][k] = unit.centre[k] + shift * unit.matrix[2][k];
    unit.matrix[3][3] = 1.0f;
    // The box of the unit's bounds placed by that matrix.
    float c[3];
    for (int32_t k = 0; k < 3; ++k)
        c[k] = unit.matrix[3][k] + unit.boundsCentre[0] * unit.matrix[0][k] + unit.boundsCentre[1] * unit.matrix[1][k] +
               unit.boundsCentre[2] * unit.matrix[2][k];
    // Half the turn in radians, as the quaternion needs: 0x4000, a quarter turn, gives pi / 4 and
    // q = (0, 0.707, 0, 0.707). It uses the same turn as the matrix, so the tested box matches the
    // drawn unit.
    const float half = float(int16_t(uint16_t(turn & 0xFFFF))) * (3.14159265358979f / 65536.0f);
    const EntityVec4 centre{c[0], c[1], c[2], 0.0f};
    const EntityVec4 extents{unit.halfExtents[0], unit.halfExtents[1], unit.halfExtents[2], 0.0f};
    const EntityVec4 q{0.0f, std::sin(half), 0.0f, std::cos(half)};
    float depth = 0.0f;
    unit.visible = IsOrientedBoxVisible(&depth, centre, extents, q) != 0 ? 1 : 0;
    unit.depth = depth;
}

void CStagePartsMonorailGeometry::ClipSetup() {
    // The whole train is sorted by its nearest unit. The starting value is also a ceiling: if the
    // units are all farther than 1000, then 1000 is written.
    float nearest = 1000.0f;
    for (int32_t u = 0; u < 3; ++u) {
        ComputeUnitMatrix(u);
        if (m_units[u].depth < nearest) nearest = m_units[u].depth;
    }
    for (int32_t camera = 0; camera < kCullingCameraCount; ++camera) WriteDrawNodeDepth(camera, nearest);
}

int32_t CStagePartsMonorailGeometry::IsVisible(int32_t) {
    if (m_wait != 0) return 0;
    for (const MonorailUnit& u : m_units)
        if (u.visible != 0) return 1;
    return 0;
}

void CStagePartsMonorailGeometry::BindLights() {
    StagePartsBindLights(m_carBoundsCentre, m_lightIds, m_lightCount);
}

// Binds the lights once for the whole train, then draws each visible unit with its own matrix. The
// callback is a plain function pointer, so the lambdas passed in cannot capture anything.
void CStagePartsMonorailGeometry::DrawUnits(void (*draw)(IStagePartMesh* mesh)) {
    BindLights();
    for (int32_t u = 0; u < 3; ++u) {
        if (m_units[u].visible == 0) continue;
        IStagePartMesh* mesh = u < 2 ? m_carMesh : m_jointMesh;
        if (mesh == nullptr) continue;
        StagePartsSetWorldMatrix(m_units[u].matrix);
        draw(mesh);
    }
}

void CStagePartsMonorailGeometry::DrawOpaque() {
    DrawUnits([](IStagePartMesh* mesh) { StagePartsDrawGroup(mesh, stage_parts_monorail::kOpaqueGroups[0], kGroupApplyMaterial); });
}

void CStagePartsMonorailGeometry::DrawLuminance() {
    DrawUnits([](IStagePartMesh* mesh) {
        // Set again for each unit, because the unit drawn before leaves the values at (1, 0).
        StagePartsSetShadowValues(0, 0);
        StagePartsDrawGroup(mesh, stage_parts_monorail::kLuminanceGroups[0], kGroupApplyMaterial);
        StagePartsSetShadowValues(1, 0);
        StagePartsDrawGroup(mesh, stage_parts_monorail::kLuminanceGroups[1], kGroupTextureOnly);
    });
}

void CStagePartsMonorailGeometry::DrawGlare() {
    DrawUnits([](IStagePartMesh* mesh) {
        for (const StagePartMaterialGroup& g : stage_parts_monorail::kGlareGroups) StagePartsDrawGroup(mesh, g, kGroupApplyMaterial);
    });
}

void CStagePartsMonorailGeometry::DrawSort() {
    DrawUnits([](IStagePartMesh* mesh) { mesh->DrawOpaqueQueueTranslucent(); });
}

void CStagePartsMonorailGeometry::DrawSortLuminance() {
    DrawUnits([](IStagePartMesh* mesh) { mesh->DrawLuminanceQueueTranslucent(); });
}

void CStagePartsMonorail::SetupFromRecord(uint16_t id, StagePartRecord* record) {
    IStagePartMesh* car = FindStagePartMesh(id);
    // The joint's mesh is expected under the id right after the car's.
    IStagePartMesh* joint = FindStagePartMesh(uint16_t(id + 1));
    if (car == nullptr || joint == nullptr) return;
    // A path needs two points for its first direction: a shorter record makes no train.
    if (record == nullptr || record->pointCount < 2) return;
    m_geometry = new CStagePartsMonorailGeometry(car, joint, record);
    AttachStagePartGeometry(this, m_geometry);
    // IsVisible depends on flags that ClipSetup computes, so clip setup has to run for a hidden
    // train too, or it could not come back into view.
    AttachStagePartRender<CStagePartsRenderClipSetupAlways>(this);
    // The attributes of both meshes are merged, so a pass is attached even if just the car or just
    // the joint needs it.
    const uint32_t word = car->AttributeWord() | joint->AttributeWord();
    if ((word & kStageAttrTranslucent) != 0) AttachStagePartRender<CStagePartsRenderSort>(this);
    if ((word & kStageAttrOpaque) != 0) {
        AttachStagePartRender<CStagePartsRenderOpaque>(this);
        AttachStagePartRender<CStagePartsRenderLuminance>(this);
        AttachStagePartRender<CStagePartsRenderSortLuminance>(this);
    }
    if ((word & kStageAttrGlare) != 0) AttachStagePartRender<CStagePartsRenderGlare>(this);
}
