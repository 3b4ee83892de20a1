/*
 * Runs trains along straight lines given by pairs of record points, together with their car
 * effects, a train sound, the rain filter and the glow of a companion mesh. SetupFromRecord
 * creates the sorted-pass geometries first, then the metro geometry, which holds the train state
 * and gives each sort in use a pointer to its train. Update moves the trains, ClipSetup marks them
 * drawable, and the draw methods read the matrices Update left behind. g_MetroDistance is shared
 * state: UpdateTrain writes it, and the filter and the sound falloff read it. The metro geometry
 * clears the sorts' train pointers when it is destroyed.
 */
#include "src/stage_parts/stage_parts_metro.h"

#include <array>
#include <cmath>
#include <cstring>

#include "engine/base/matrix_affine.h"
#include "engine/gs/gs_model_draw.h"
#include "src/action/action_manager.h"
#include "src/action/action_sound_bgm_manager.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/effect/effect_rain.h"
#include "src/effect/effect_rain_filter_block.h"
#include "src/mission/mission_flags.h"
#include "src/ptc/ptc_manager.h"
#include "src/scene/draw_node.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/stage_parts/stage_parts_auto_door_nodes.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_elevator_draw.h"
#include "src/stage_parts/stage_parts_layout.h"
#include "src/stage_parts/stage_parts_locker.h"
#include "src/stage_parts/stage_parts_mesh.h"

// Distance of the most recently updated train from its own start, so with two trains the second
// one's value remains after Update. The filter words are computed before the trains move and use
// the previous update's value; the sound falloff uses the fresh one.
float g_MetroDistance = 0.0f;

namespace {
namespace stage_parts_metro {

// Each row is an offset from the train's position, then a billboard scale along the camera's
// right, up and towards-the-eye axes. Sizes grow with depth: 0.56 wide at 0.609, 3.424 wide at
// 25.8. The rows are not in depth order (row 1 is the farthest), and kRightSources picks them by
// index, so moving a row here changes the right-hand lights too.
constexpr MetroHeadlight kLeftRows[20] = {
    {{-1, 1.524f, 0.609f}, {0.56f, 0.56f, 0.799f}},      {{-1, 4.172f, 25.8f}, {3.424f, 3.385f, 4.951f}},
    {{-0.999f, 1.576f, 1.102f}, {0.615f, 0.614f, 0.881f}}, {{-0.999f, 1.633f, 1.643f}, {0.677f, 0.675f, 0.97f}},
    {{-0.999f, 1.696f, 2.239f}, {0.745f, 0.744f, 1.066f}}, {{-1, 1.765f, 2.894f}, {0.819f, 0.819f, 1.172f}},
    {{-1, 1.84f, 3.615f}, {0.901f, 0.895f, 1.298f}},     {{-1, 1.924f, 4.408f}, {0.992f, 0.991f, 1.417f}},
    {{-1, 2.015f, 5.28f}, {1.108f, 1.066f, 1.57f}},      {{-1, 2.116f, 6.239f}, {1.2f, 1.199f, 1.715f}},
    {{-1, 2.227f, 7.295f}, {1.32f, 1.316f, 1.891f}},     {{-1, 2.349f, 8.455f}, {1.452f, 1.449f, 2.078f}},
    {{-1, 2.483f, 9.732f}, {1.597f, 1.595f, 2.285f}},    {{-1, 2.631f, 11.14f}, {1.772f, 1.753f, 2.496f}},
    {{-1, 2.793f, 12.68f}, {1.933f, 1.914f, 2.79f}},     {{-1, 2.972f, 14.38f}, {2.126f, 2.111f, 3.06f}},
    {{-1, 3.168f, 16.25f}, {2.339f, 2.333f, 3.35f}},     {{-1, 3.385f, 18.31f}, {2.573f, 2.512f, 3.768f}},
    {{-1, 3.622f, 20.57f}, {2.83f, 2.722f, 4.209f}},     {{-1, 3.884f, 23.06f}, {3.113f, 3.092f, 4.478f}},
};
// The right-hand rows repeat these left rows' heights, depths and sizes at x = 0.999 (or 1).
constexpr int32_t kRightSources[20] = {9, 11, 10, 8, 3, 4, 5, 6, 7, 12, 1, 0, 2, 13, 14, 15, 16, 17, 18, 19};

// Puts the left rows at 0 to 19 and the right-hand ones at 20 to 39. kRightSources holds each
// index from 0 to 19 once, so both sides get the same heights, depths and sizes, only in another
// order.
constexpr std::array<MetroHeadlight, kMetroHeadlightRows> BuildHeadlights() {
    std::array<MetroHeadlight, kMetroHeadlightRows> rows{};
    for (int32_t i = 0; i < 20; ++i) rows[size_t(i)] = kLeftRows[i];
    for (int32_t i = 0; i < 20; ++i) {
        MetroHeadlight r = kLeftRows[kRightSources[i]];
        const int32_t row = 20 + i;
        // Only x is replaced, and it is chosen by the destination row, not taken from the source.
        // Row 24 copies left row 3, whose x is -0.999, yet gets 1; row 20 copies left row 9, whose
        // x is -1, and gets 0.999.
        r.offset[0] = (row == 24 || row == 25 || row == 30 || row == 31 || row == 32) ? 1.0f : 0.999f;
        rows[size_t(row)] = r;
    }
    return rows;
}
constexpr std::array<MetroHeadlight, kMetroHeadlightRows> kHeadlights = BuildHeadlights();

constexpr float kRainStartWords[8] = {0, 1, 0.994f, 0.003f, 0.003f, 0.004f, 8.0f, 1};
constexpr float kSoundListenPoint[3] = {5.5f, -8.65f, 0.0f};

constexpr StagePartMaterialGroup kOpaqueGroup = {0x11, 0, 0};
constexpr StagePartMaterialGroup kGlareGroups[] = {{0x100, 0, 0}, {0x1000, 1, 0}, {0x2200, 1, 1}};
// The first number is the attribute mask, and DrawSort walks the array in order, so the order of
// the entries is the order of drawing.
constexpr StagePartMaterialGroup kSortGroups[] = {{0x22, 0, 1}, {0x44, 1, 3}, {0x88, 1, 2}};
// Differs from kSortGroups only in the last mask, 0x08 instead of 0x88, so bit 0x80 is not asked
// for when the companion is drawn.
constexpr StagePartMaterialGroup kGlowGroups[] = {{0x22, 0, 1}, {0x44, 1, 3}, {0x08, 1, 2}};

void Identity(float m[4][4]) {
    std::memset(m, 0, 16 * sizeof(float));
    m[0][0] = m[1][1] = m[2][2] = m[3][3] = 1.0f;
}

// The rotation that turns +Z into `dir` (about +Y when dir points straight back).
void QuatFromZTo(float out[4], const float dir[3]) {
    // Expects dir to have length 1 or to be zero. Zero gives q = (0, 0, 0, 1), no rotation, which
    // covers a train whose start and end coincide. For (1, 0, 0) the result is (0, 1, 0, 1) /
    // 1.414, a quarter turn about Y.
    const float d = dir[2];  // dot((0, 0, 1), dir)
    // Close to -1 the half-way quaternion shrinks towards zero length and could not be normalised,
    // so the half turn is written out directly.
    if (d < -0.999999f) {
        out[0] = 0.0f;
        out[1] = 1.0f;
        out[2] = 0.0f;
        out[3] = 0.0f;
        return;
    }
    // Half-way quaternion: axis (0,0,1) x dir, w = 1 + dot, normalised.
    float q[4] = {-dir[1], dir[0], 0.0f, 1.0f + d};
    const float len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    for (int i = 0; i < 4; ++i) out[i] = q[i] / len;
}

// The translation goes into the last row and rows 0 to 2 remain the object's axes in world space;
// UpdateTrain relies on this when it offsets the car effects.
void TranslateRotate(float out[4][4], const float position[4], const float q[4]) {
    float identity[4][4];
    Identity(identity);
    vqd::MatrixRotateByQuat(out, identity, q);
    out[3][0] = position[0];
    out[3][1] = position[1];
    out[3][2] = position[2];
    out[3][3] = 1.0f;
}

// Whether the part is a headlight: the name of the node its object hangs on contains the headlight name.
bool IsHeadlightPart(IStagePartMesh* mesh, uint32_t part) {
    // A mesh that cannot name its parts has no headlights here, and DrawSort then draws all its
    // parts with the train's matrix.
    const auto* names = dynamic_cast<const IStagePartNames*>(mesh);
    const char* name = names != nullptr ? names->PartName(part) : nullptr;
    return name != nullptr && std::strstr(name, kMetroHeadlightNodeName) != nullptr;
}

CActionSoundBGMManager* BgmManager() {
    // Null without an action manager or when the action under this id has another type; Update
    // then does not start the train sound.
    if (g_pActionManager == nullptr) return nullptr;
    return dynamic_cast<CActionSoundBGMManager*>(g_pActionManager->GetById(kBgmManagerActionId));
}

// The axes of the current camera (right, up, towards the eye), or the world axes without one.
void CameraAxes(float axes[3][3]) {
    const float world[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // Filled in first so that the early returns below still leave usable axes. Nothing more is
    // written until all three camera vectors are complete, so the result is never a mixture.
    std::memcpy(axes, world, sizeof world);
    if (g_pActionCameraManager == nullptr) return;
    const CCameraBase* camera = g_pActionCameraManager->GetCurrentCamera(1);
    if (camera == nullptr) return;
    const float* eye = camera->GetEye();
    const float* target = camera->GetTarget();
    float z[3] = {eye[0] - target[0], eye[1] - target[1], eye[2] - target[2]};
    const float zl = std::sqrt(z[0] * z[0] + z[1] * z[1] + z[2] * z[2]);
    if (zl <= 0.0f) return;
    for (float& v : z) v /= zl;
    float x[3] = {z[2], 0.0f, -z[0]};  // (0, 1, 0) x z
    // This length is zero when the camera looks straight up or down, because z is then parallel to
    // the world's up axis; the world axes stay in that case.
    const float xl = std::sqrt(x[0] * x[0] + x[2] * x[2]);
    if (xl <= 0.0f) return;
    for (float& v : x) v /= xl;
    // z and x are perpendicular and of length 1, so their cross product needs no normalising.
    const float y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
    for (int i = 0; i < 3; ++i) {
        axes[0][i] = x[i];
        axes[1][i] = y[i];
        axes[2][i] = z[i];
    }
}

// The light ids are those found near the train's start at construction, while the position passed
// along is the current one.
void BindTrainLights(const MetroTrain& train) { StagePartsBindLights(train.position, train.lightIds, train.lightCount); }

}  // namespace stage_parts_metro
}  // namespace

// A plain array cannot be initialised from a std::array, so the rows are copied one by one from
// the table built at compile time.
const MetroHeadlight kMetroHeadlights[kMetroHeadlightRows] = {
#define STAGE_PARTS_METRO_ROW(i) stage_parts_metro::kHeadlights[i]
    STAGE_PARTS_METRO_ROW(0),  STAGE_PARTS_METRO_ROW(1),  STAGE_PARTS_METRO_ROW(2),  STAGE_PARTS_METRO_ROW(3),
    STAGE_PARTS_METRO_ROW(4),  STAGE_PARTS_METRO_ROW(5),  STAGE_PARTS_METRO_ROW(6),  STAGE_PARTS_METRO_ROW(7),
    STAGE_PARTS_METRO_ROW(8),  STAGE_PARTS_METRO_ROW(9),  STAGE_PARTS_METRO_ROW(10), STAGE_PARTS_METRO_ROW(11),
    STAGE_PARTS_METRO_ROW(12), STAGE_PARTS_METRO_ROW(13), STAGE_PARTS_METRO_ROW(14), STAGE_PARTS_METRO_ROW(15),
    STAGE_PARTS_METRO_ROW(16), STAGE_PARTS_METRO_ROW(17), STAGE_PARTS_METRO_ROW(18), STAGE_PARTS_METRO_ROW(19),
    STAGE_PARTS_METRO_ROW(20), STAGE_PARTS_METRO_ROW(21), STAGE_PARTS_METRO_ROW(22), STAGE_PARTS_METRO_ROW(23),
    STAGE_PARTS_METRO_ROW(24), STAGE_PARTS_METRO_ROW(25), STAGE_PARTS_METRO_ROW(26), STAGE_PARTS_METRO_ROW(27),
    STAGE_PARTS_METRO_ROW(28), STAGE_PARTS_METRO_ROW(29), STAGE_PARTS_METRO_ROW(30), STAGE_PARTS_METRO_ROW(31),
    STAGE_PARTS_METRO_ROW(32), STAGE_PARTS_METRO_ROW(33), STAGE_PARTS_METRO_ROW(34), STAGE_PARTS_METRO_ROW(35),
    STAGE_PARTS_METRO_ROW(36), STAGE_PARTS_METRO_ROW(37), STAGE_PARTS_METRO_ROW(38), STAGE_PARTS_METRO_ROW(39),
#undef STAGE_PARTS_METRO_ROW
};

// Shake strength by distance travelled. It rises from 0 at 30 to 0.8 at 50 and falls to 0.35 at 65
// along a parabola, then drops in a straight line to 0 at 250. The factor 0.4375 is 1 - 15 * 15 /
// 400, the parabola's value at 65, so the two pieces join without a jump.
float MetroShakeFactor(float a) {
    if (a > 30.0f && a < 65.0f) return 0.8f * (1.0f - (a - 50.0f) * (a - 50.0f) / 400.0f);
    if (a >= 65.0f && a < 250.0f) return 0.8f * (0.4375f - (a - 65.0f) / 185.0f * 0.4375f);
    return 0.0f;
}

// Volume factor from 0 to 1, from the distance between a fixed listening point and the nearest
// point of the line from the first car to the last. Measuring to the whole line keeps the sound up
// while the middle of the train passes.
float MetroSoundFalloff(const float car0[4], const float car5[4], float metroDistance) {
    const float* p = stage_parts_metro::kSoundListenPoint;
    const float ab[3] = {car5[0] - car0[0], car5[1] - car0[1], car5[2] - car0[2]};
    const float ap[3] = {p[0] - car0[0], p[1] - car0[1], p[2] - car0[2]};
    const float len2 = ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2];
    // When both ends coincide the projection would divide by zero, so the first car's position is
    // used. The clamp on the next line keeps the nearest point between the two cars.
    float t = len2 > 0.0f ? (ap[0] * ab[0] + ap[1] * ab[1] + ap[2] * ab[2]) / len2 : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    float d2 = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float v = p[i] - (car0[i] + ab[i] * t);
        d2 += v * v;
    }
    const float d = std::sqrt(d2);
    // The range doubles once the train is more than 90 from its start: a distance of 50 gives 0.5
    // before that and 0.75 after it.
    float value = 1.0f - d / (metroDistance > 90.0f ? 200.0f : 100.0f);
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

// An index outside the table is clamped to the first or last row.
void MetroHeadlightPosition(const MetroTrain& train, int32_t row, float out[3]) {
    const MetroHeadlight& h = kMetroHeadlights[row < 0 ? 0 : (row >= kMetroHeadlightRows ? kMetroHeadlightRows - 1 : row)];
    // A train running toward -z (or across) carries its lights mirrored in z.
    const bool mirror = !(train.direction[2] > 0.0f);
    // The offsets are added along the world axes, not turned by the train's orientation. Only z is
    // mirrored; x needs no mirroring because the table has the same lights on both sides.
    out[0] = train.position[0] + h.offset[0];
    out[1] = train.position[1] + h.offset[1];
    out[2] = train.position[2] + (mirror ? -h.offset[2] : h.offset[2]);
}

// Car 0 sits at the train's position and car k trails it by k spacings against the direction of
// travel. Call this after changing the position, since the effects and the sound falloff read the
// cars.
void MetroTrain::PlaceCars() {
    for (int32_t k = 0; k < kMetroCars; ++k) {
        for (int i = 0; i < 3; ++i) cars[k][i] = position[i] + direction[i] * (-kMetroCarSpacing * float(k));
        cars[k][3] = 0.0f;
    }
}

CStagePartsMetroGeometry::CStagePartsMetroGeometry(IStagePartMesh* mesh, const StagePartRecord* record,
                                                   CStagePartsMetroSortGeometry* const (&sorts)[kMetroMaxTrains]) {
    // Supplies the starting words before the filter is ensured; Update replaces them while
    // m_rainControl is 1.
    SetRainFilterBlock(stage_parts_metro::kRainStartWords);
    EnsureRainFilter();
    const uint32_t points = record != nullptr ? record->pointCount : 0;
    // Two trains at most: points past the fourth are not read.
    m_trainCount = points / 2 < uint32_t(kMetroMaxTrains) ? points / 2 : uint32_t(kMetroMaxTrains);
    // Train i uses points 2i and 2i + 1, so an odd last point is ignored: three points make one
    // train. A null record makes none.
    for (uint32_t i = 0; i < m_trainCount; ++i) {
        MetroTrain& t = m_trains[i];
        t.mesh = mesh;
        t.sort = sorts[i];
        // The sort keeps a pointer into m_trains, so this object must stay at its address; the
        // destructor takes the pointer back.
        if (t.sort != nullptr) t.sort->SetTrain(&t);
        float half[4] = {};
        if (mesh != nullptr) mesh->GetBoundingBox(t.boundsCentre, half);
        t.boundsRadius = std::sqrt(half[0] * half[0] + half[1] * half[1] + half[2] * half[2]);
        GetPartPointPosition(record, t.start, 2 * i);
        GetPartPointPosition(record, t.end, 2 * i + 1);
        std::memcpy(t.position, t.start, sizeof t.position);
        float dir[3] = {t.end[0] - t.start[0], t.end[1] - t.start[1], t.end[2] - t.start[2]};
        const float len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
        // If start and end coincide the direction stays zero and the train stands still, instead
        // of getting invalid numbers from a division by zero.
        if (len > 0.0f)
            for (float& d : dir) d /= len;
        for (int k = 0; k < 3; ++k) t.direction[k] = dir[k];
        t.direction[3] = 0.0f;
        stage_parts_metro::QuatFromZTo(t.orientation, dir);
        // This look-up works on the area being placed, so it belongs here, during set-up, and not
        // in a later update.
        t.companion = FindStagePartMesh(kMetroCompanionMeshIds[i]);
        t.lightCount = StagePartsFindNearestLights(t.start, t.lightIds);
        t.PlaceCars();
        stage_parts_metro::TranslateRotate(t.matrix, t.position, t.orientation);
    }
}

CStagePartsMetroGeometry::~CStagePartsMetroGeometry() {
    if (m_rainControl == 1) EndRainFilter();
    CActionPtcMan* particles = GetPtcManager();
    for (uint32_t i = 0; i < m_trainCount; ++i) {
        for (PtcLink& link : m_trains[i].particles) {
            // The instance is read before the link is reset, because the link no longer yields it
            // afterwards.
            CPtcInstance* instance = link.get();
            link.reset(nullptr);
            if (instance != nullptr && particles != nullptr) particles->DeleteInstance(instance);
        }
        // The sorts point into m_trains, which ends with this object; with a null train their draw
        // methods return at once.
        if (m_trains[i].sort != nullptr) m_trains[i].sort->SetTrain(nullptr);
    }
    // The train sound loops: it would play on after the stage is gone.
    if (m_sound != 0xFFFFFFFFu) snd_cue::Stop(m_sound, 0);
}

// Order matters: restart effects, wrap the lap, build matrices and cars, then advance. The
// position is moved last, so everything built in one update belongs to the same position and a new
// lap is shown once exactly at the start.
void CStagePartsMetroGeometry::UpdateTrain(MetroTrain& t) {
    using namespace stage_parts_metro;
    CActionPtcMan* particles = GetPtcManager();
    if (particles != nullptr) {
        for (PtcLink& link : t.particles) {
            // Only empty links are filled, so an effect that has gone is started again and one
            // that failed to start is tried again at the next update. The spawn point (10, 1, 10)
            // is temporary: the car loop below gives the effect its real matrix in the same
            // update.
            if (link.get() != nullptr) continue;
            float spawn[4][4];
            Identity(spawn);
            spawn[3][0] = 10.0f;
            spawn[3][1] = 1.0f;
            spawn[3][2] = 10.0f;
            if (CPtcInstance* p = particles->Play(kMetroCarEffect, this)) {
                p->SetMatrix(&spawn[0][0]);
                link.reset(p);
            }
        }
    }
    // A lap ends by elapsed time, not by reaching the end point. The first lap may have its own
    // length; later ones use kMetroLapFrames. Wrapping also restarts the glow from zero.
    if (t.elapsed > t.lapLength) {
        std::memcpy(t.position, t.start, sizeof t.position);
        t.elapsed = 0.0f;
        t.lapLength = kMetroLapFrames;
        t.glowing = 1;
        t.glowTime = 0.0f;
        t.PlaceCars();
    }
    const float dt = g_pActionManager != nullptr ? g_pActionManager->GetScaledDeltaTime(0) : 1.0f;
    if (t.glowing != 0) {
        // The glow time grows up to its cap and holds there until the next lap resets it.
        t.glowTime += dt;
        if (t.glowTime > kMetroGlowCap) t.glowTime = kMetroGlowCap;
    }
    const float d[3] = {t.position[0] - t.start[0], t.position[1] - t.start[1], t.position[2] - t.start[2]};
    // Taken before the move below, so it is 0 in the update that begins a lap.
    g_MetroDistance = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    t.PlaceCars();
    TranslateRotate(t.matrix, t.position, t.orientation);
    for (int32_t k = 0; k < kMetroCars; ++k) {
        CPtcInstance* p = t.particles[k].get();
        if (p == nullptr) continue;
        float m[4][4];
        TranslateRotate(m, t.cars[k], t.orientation);
        // 5.455 up the car's Y axis and 6.7 back along its Z axis.
        for (int i = 0; i < 3; ++i) m[3][i] += 5.455f * m[1][i] - 6.7f * m[2][i];
        p->SetMatrix(&m[0][0]);
    }
    for (int i = 0; i < 3; ++i) t.position[i] += t.speed * t.direction[i];
    t.elapsed += dt;
}

void CStagePartsMetroGeometry::Update() {
    if (m_rainControl == 1) {
        // At a distance of 50 the factor is 0.8 and the three scaled words become 0.0256, 0.0248
        // and 0.016; outside 30 to 250 they are 0.
        const float b = MetroShakeFactor(g_MetroDistance);
        const float words[8] = {0, 1, 0.999f, b * 0.032f, b * 0.031f, b * 0.02f, -2.0f, 0};
        SetRainFilterBlock(words);
    }
    // Without a first train there is nothing to move and nothing to hear.
    if (m_trainCount == 0) return;
    for (uint32_t i = 0; i < m_trainCount; ++i) UpdateTrain(m_trains[i]);
    // The sound is started only when its handle is not already playing, so loops do not pile up.
    // It also waits for the mission flag, for the cue to be available and for the background music
    // manager to have started; until then this is tried again at each update.
    if (IsMissionFlagBit31() != 0 && snd_cue::IsPlaying(&m_sound) == 0 && snd_cue::IsCueAvailable(kMetroTrainCue) != 0) {
        const CActionSoundBGMManager* bgm = stage_parts_metro::BgmManager();
        if (bgm != nullptr && bgm->m_started != 0) snd_cue::Play(kMetroTrainCue, &m_sound, 256, 18);
    }
    const MetroTrain& first = m_trains[0];
    // One sound serves all trains, and its falloff follows the cars of the first.
    snd_cue::SetAisac(m_sound, kMetroFalloffControl, MetroSoundFalloff(first.cars[0], first.cars[kMetroCars - 1], g_MetroDistance));
}

// No visibility test is made here: all trains in use become drawable.
void CStagePartsMetroGeometry::ClipSetup() {
    for (uint32_t i = 0; i < m_trainCount; ++i) {
        MetroTrain& t = m_trains[i];
        // The trains' sorted draws go behind everything else of the sorted passes.
        if (t.sort != nullptr)
            for (int32_t camera = 0; camera < kCullingCameraCount; ++camera) t.sort->WriteDrawNodeDepth(camera, -10000.0f);
        t.drawable = 1;
    }
}

void CStagePartsMetroGeometry::DrawOpaque() {
    for (uint32_t i = 0; i < m_trainCount; ++i) {
        const MetroTrain& t = m_trains[i];
        if (t.drawable == 0 || t.mesh == nullptr) continue;
        // Lights and world matrix are set again for each train before its draw, since the group
        // draw takes neither as an argument.
        stage_parts_metro::BindTrainLights(t);
        StagePartsSetWorldMatrix(t.matrix);
        StagePartsDrawGroup(t.mesh, stage_parts_metro::kOpaqueGroup, kGroupApplyMaterial);
    }
}

void CStagePartsMetroGeometry::DrawGlare() {
    for (uint32_t i = 0; i < m_trainCount; ++i) {
        const MetroTrain& t = m_trains[i];
        if (t.drawable == 0 || t.mesh == nullptr) continue;
        stage_parts_metro::BindTrainLights(t);
        StagePartsSetWorldMatrix(t.matrix);
        for (const StagePartMaterialGroup& g : stage_parts_metro::kGlareGroups) StagePartsDrawGroup(t.mesh, g, kGroupApplyMaterial);
    }
}

void CStagePartsMetroGeometry::DrawLuminanceShadowed() {
    for (uint32_t i = 0; i < m_trainCount; ++i) {
        const MetroTrain& t = m_trains[i];
        if (t.drawable == 0 || t.mesh == nullptr) continue;
        stage_parts_metro::BindTrainLights(t);
        StagePartsSetWorldMatrix(t.matrix);
        // The two bits of the opaque mask 0x11 are drawn separately because each needs its own
        // shadow values, and the second group applies only textures.
        StagePartsSetShadowValues(0, 0);
        StagePartsDrawGroup(t.mesh, StagePartMaterialGroup{0x01, 0, 0}, kGroupApplyMaterial);
        StagePartsSetShadowValues(1, 0);
        StagePartsDrawGroup(t.mesh, StagePartMaterialGroup{0x10, 0, 0}, kGroupTextureOnly);
    }
}

void CStagePartsMetroSortGeometry::DrawSortLuminance() {
    MetroTrain* t = m_train;
    if (t == nullptr || t->drawable == 0 || t->mesh == nullptr) return;
    stage_parts_metro::BindTrainLights(*t);
    StagePartsSetWorldMatrix(t->matrix);
    // Same split as in DrawLuminanceShadowed, here for the two bits of 0x22, but both groups apply
    // their full material.
    StagePartsSetShadowValues(0, 0);
    StagePartsDrawGroup(t->mesh, StagePartMaterialGroup{0x02, 0, 0}, kGroupApplyMaterial);
    StagePartsSetShadowValues(1, 0);
    StagePartsDrawGroup(t->mesh, StagePartMaterialGroup{0x20, 0, 0}, kGroupApplyMaterial);
}

void CStagePartsMetroSortGeometry::DrawSort() {
    using namespace stage_parts_metro;
    MetroTrain* t = m_train;
    if (t == nullptr || t->drawable == 0 || t->mesh == nullptr) return;
    BindTrainLights(*t);
    const uint32_t parts = t->mesh->PartCount();
    // Everything but the headlights once with the train's matrix.
    StagePartsSetWorldMatrix(t->matrix);
    // Groups form the outer loop, so all parts of one group are drawn before the next group
    // begins.
    for (const StagePartMaterialGroup& g : kSortGroups)
        for (uint32_t p = 0; p < parts; ++p)
            if (!IsHeadlightPart(t->mesh, p)) StagePartsDrawPartInGroup(t->mesh, p, g, kGroupApplyMaterial);
    // Every headlight object (the model carries several) as camera-facing billboards, one per table row.
    float axes[3][3];
    // The camera axes are worked out once, at the first headlight part, and not at all for a mesh
    // without headlights.
    bool axesTaken = false;
    for (uint32_t p = 0; p < parts; ++p) {
        if (!IsHeadlightPart(t->mesh, p)) continue;
        if (!axesTaken) {
            CameraAxes(axes);
            axesTaken = true;
        }
        // Each headlight part is drawn again for every table row. Scaling the camera axes by the
        // row's size makes the matrix both face the camera and set the size.
        for (const MetroHeadlight& row : kMetroHeadlights) {
            float m[4][4];
            for (int a = 0; a < 3; ++a) {
                for (int i = 0; i < 3; ++i) m[a][i] = axes[a][i] * row.size[a];
                m[a][3] = 0.0f;
            }
            MetroHeadlightPosition(*t, int32_t(&row - kMetroHeadlights), m[3]);
            m[3][3] = 1.0f;
            StagePartsSetWorldMatrix(m);
            for (const StagePartMaterialGroup& g : kSortGroups) StagePartsDrawPartInGroup(t->mesh, p, g, kGroupApplyMaterial);
        }
    }
    if (t->companion != nullptr) {
        // The scalar is renderer state shared with other draws, so the old value is kept and put
        // back after the companion. A glow time of 15 gives 0.5 and is traced as 500.
        const float previous = vqd::gs_set_shader_scalar(t->glowTime / 30.0f);
        StagePartsTraceEvent("glow", int32_t(t->glowTime / 30.0f * 1000.0f));
        float identity[4][4];
        Identity(identity);
        // The companion does not travel with the train: its node matrices alone place it in the
        // world.
        StagePartsSetWorldMatrix(identity);
        // The companion's own node matrices, computed against the identity.
        const float (*nodes)[4][4] = StagePartsScratchNodeMatrices(t->companion, identity);
        for (const StagePartMaterialGroup& g : kGlowGroups)
            StagePartsDrawGroup(t->companion, g, kGroupApplyMaterial, StagePartNodeMeshOf(t->companion), nodes);
        vqd::gs_set_shader_scalar(previous);
    }
}

// Without a mesh nothing is created and the part stays empty.
void CStagePartsMetro::SetupFromRecord(uint16_t id, StagePartRecord* record) {
    IStagePartMesh* mesh = FindStagePartMesh(id);
    if (mesh == nullptr) return;
    const uint32_t word = mesh->AttributeWord();
    CStagePartsMetroSortGeometry* sorts[kMetroMaxTrains] = {};
    for (CStagePartsMetroSortGeometry*& sort : sorts) {
        // The sorts come before the metro geometry because its constructor takes their pointers.
        // One is made for each possible train, whatever the record's point count.
        sort = new CStagePartsMetroSortGeometry();
        AttachStagePartGeometry(this, sort);
        // The render calls name only the part, not a geometry, so keep them directly after the
        // attach of the geometry they are meant for.
        if ((word & kStageAttrTranslucent) != 0) AttachStagePartRender<CStagePartsRenderSort>(this);
        if ((word & 0x22) != 0) AttachStagePartRender<CStagePartsRenderSortLuminance>(this);
    }
    m_geometry = new CStagePartsMetroGeometry(mesh, record, sorts);
    AttachStagePartGeometry(this, m_geometry);
    if ((word & kStageAttrOpaque) != 0) {
        AttachStagePartRender<CStagePartsRenderOpaqueAlways>(this);
        AttachStagePartRender<CStagePartsRenderLuminanceAlways>(this);
    }
    if ((word & kStageAttrGlare) != 0) AttachStagePartRender<CStagePartsRenderGlareAlways>(this);
    // Attached whatever the attribute word says, because ClipSetup sets the drawable mark that all
    // the draw methods test.
    AttachStagePartRender<CStagePartsRenderClipSetupAlways>(this);
    AttachStagePartRender<CStagePartsRenderSort>(this);
}
