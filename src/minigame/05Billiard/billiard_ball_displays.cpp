// The screens that show the balls and the table: the panels' ball-number displays, the score boards, the
// overhead map with a marker per ball and the cue arrow, the number labels over the balls, the ball markers,
// the technique notices and the pocket-call marks. Table positions are table-local; the world adds the
// table's origin.
#include <algorithm>
#include <cmath>

#include "engine/gs/transform_state.h"
#include "port/graphics_settings.h"
#include "port/letterbox.h"
#include "src/camera/camera_manager.h"
#include "src/cse/layout.h"
#include "src/minigame/05Billiard/billiard_camera.h"
#include "src/minigame/05Billiard/billiard_screens.h"
#include "src/minigame/05Billiard/billiard_view_fit.h"

namespace {
namespace billiard_balls {

// Bits of the flags that GetBallView fills in. A ball gets a number label when the first is set
// and the other two are clear.
constexpr uint8_t kInPlay = 0x10;
constexpr uint8_t kPocketed = 0x20;
constexpr uint8_t kCueBall = 0x40;
constexpr float kBallRadius = 0.029f;

// The overhead map's picture of the cloth: 239 x 119 layout units centred at (1050, 134).
constexpr float kMapHalfX = 1.3060675f, kMapHalfZ = 0.6420308f;
constexpr float kMapWidth = 239.0f, kMapHeight = 119.0f;
constexpr float kMapCentreX = 1050.0f, kMapCentreY = 134.0f;
// Beyond these a marker is off the cloth.
constexpr float kMarkerMaxX = 1.4220674f, kMarkerMaxZ = 0.7580308f;

// Indexed by pocket number. The last three nodes run backwards: pocket 3 is 0x20500 and pocket 5
// is 0x20300.
constexpr uint32_t kOverheadPockets[6] = {0x20000, 0x20100, 0x20200, 0x20500, 0x20400, 0x20300};
constexpr uint32_t kCueArrow = 0x21a00;

// Node of ball b in marker row 0 (pool) or 1 (four-ball), 0 for an empty entry.
uint32_t MarkerNode(int32_t row, uint32_t ball) {
    if (ball >= 16) return 0;
    if (row == 0) return 0x20600u + 0x100u * ball;
    // Four-ball markers take 0x21600 to 0x21900, directly after pool ball 15 at 0x21500. A ball 4
    // would land on 0x21a00, the cue arrow's node, so the row stops at 3.
    return ball < 4 ? 0x21600u + 0x100u * ball : 0u;
}

// Scales table x and z to the map picture and drops the height. The table's centre maps to (1050,
// 134), and x = 1.3060675 maps to 1050 + 119.5 = 1169.5, the picture's right edge.
void MapPoint(const float p[4], float* x, float* y) {
    *x = p[0] / kMapHalfX * kMapWidth * 0.5f + kMapCentreX;
    *y = p[2] / kMapHalfZ * kMapHeight * 0.5f + kMapCentreY;
}

// Converts a world point to layout units. With a render scale of 2 and a display factor of 1, a
// screen x of 1280 is the centre and gives 640, while 2560 gives (2560 - 1280) / 2 + 640 = 1280.
void WorldToLayout(const float world[4], float* x, float* y) {
    float projected[4] = {};
    float screen[4] = {};
    const float point[4] = {world[0], world[1], world[2], 1.0f};
    vqd::gs_project_to_screen(point, projected);
    vqd::gs_unit_to_screen(projected, screen);
    // The projection lands in render pixels: take out the render scale and the display's units per layout
    // unit about the centre of the 1,280 x 720 layout.
    float r = Brix::get_graphics_settings()->get_render_scale_factor(false);
    // Written as a negated comparison so that zero, negative and NaN scales all fall back to 1
    // before the division below.
    if (!(r > 0.0f)) r = 1.0f;
    float ax = 1.0f, ay = 1.0f;
    Brix::adjust_xy(&ax, &ay);
    if (!(ax > 0.0f)) ax = 1.0f;
    if (!(ay > 0.0f)) ay = 1.0f;
    *x = (screen[0] - 640.0f * r) / (ax * r) + 640.0f;
    *y = (screen[1] - 360.0f * r) / (ay * r) + 360.0f;
}

float Length3(const float v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// The outline points of a ball as the camera sees it (none when eye and look-at coincide or the eye is inside
// the ball).
int32_t SphereOutline(const float eye[4], const float lookAt[4], const float centre[4], float radius, float out[4][4]) {
    // The caller's array must hold four points. Only the first n are written, so a caller must go
    // by the returned count and not read the rest.
    mng_billiard::BVec4 points[4];
    const int32_t n = mng_billiard::SphereSilhouettePoints(points, {centre[0], centre[1], centre[2], radius},
                                                           {eye[0], eye[1], eye[2], 0.0f},
                                                           {lookAt[0], lookAt[1], lookAt[2], 0.0f});
    for (int32_t i = 0; i < n; ++i) {
        out[i][0] = points[i].x;
        out[i][1] = points[i].y;
        out[i][2] = points[i].z;
        out[i][3] = 1.0f;
    }
    return n;
}

constexpr uint32_t kRotationNames[2] = {0x80004, 0x8000a};
// Digit nodes in the order SetScore fills them: ones, then tens. The four-ball board adds the
// target's ones and tens; rotation has no target, so its last two entries are 0.
constexpr uint32_t kRotationDigits[2][4] = {{0x80005, 0x80006, 0, 0}, {0x8000b, 0x8000c, 0, 0}};
constexpr uint32_t kFourballNames[2] = {0x110004, 0x11000d};
constexpr uint32_t kFourballDigits[2][4] = {{0x110006, 0x110007, 0x110008, 0x110009}, {0x11000f, 0x110010, 0x110011, 0x110012}};

// Makes the clones from the owner's object, which stays hidden as the pattern for them. Calling it
// again keeps existing clones and just hides them. If the owner has no object yet, the entries are
// left as they were, which is why users of the arrays test for null.
template <size_t N>
void CreateClones(const mng_billiard::CBilliardCSEScene& owner, CSEObj* (&clones)[N]) {
    CSEObj* base = owner.GetObj();
    if (base == nullptr) return;
    base->m_flags |= kCseHeld;
    base->SetHidden(1);
    for (CSEObj*& clone : clones) {
        if (clone == nullptr) clone = new CSEObj(base->GetSlot(), base->GetIndex(), 0);
        clone->SetHidden(1);
    }
}

// The owner's destructor calls this, since the clones belong to it. Clearing each pointer makes a
// second call harmless.
template <size_t N>
void DeleteClones(CSEObj* (&clones)[N]) {
    for (CSEObj*& clone : clones) {
        delete clone;
        clone = nullptr;
    }
}

}  // namespace billiard_balls
}  // namespace

namespace mng_billiard {

void BilliardTableToLayout(const float local[4], float* x, float* y) {
    const float world[4] = {local[0] + kBilliardTableOrigin[0], local[1] + kBilliardTableOrigin[1],
                            local[2] + kBilliardTableOrigin[2], 1.0f};
    billiard_balls::WorldToLayout(world, x, y);
}

// ---- ball-number displays

void CBilliardCSEManager::CEightballBall::SetNextBall(int32_t player, int32_t ball) {
    const uint32_t node = player == 0 ? 0x100002u : 0x100004u;
    SetNodeShown(node, ball != 0);
    // Frames count from 0, so ball 8 is frame 7. Ball 0 means no next ball and would give frame
    // -1, hence the test.
    if (ball != 0) FixNodeFrame(node, float(ball - 1));
}

// Two rows of seven nodes hold balls 1 to 7 and 9 to 15, and a non-zero side swaps the rows. Ball
// 10 with side 0 is row 1, entry 1: node 0x10000e, frame 9. Ball 8 and numbers out of range change
// nothing.
void CBilliardCSEManager::CEightballBall::SetBallShown(int32_t ball, int32_t shown, int32_t side) {
    int32_t row = 0, entry = 0;
    if (ball >= 1 && ball <= 7) {
        row = side != 0 ? 1 : 0;
        entry = ball - 1;
    } else if (ball >= 9 && ball <= 15) {
        row = side != 0 ? 0 : 1;
        entry = ball - 9;
    } else {
        return;
    }
    const uint32_t node = (row == 0 ? 0x100006u : 0x10000du) + uint32_t(entry);
    SetNodeShown(node, shown != 0);
    // The picture has to be set on each call because a node is shared between sides: 0x100006 is
    // ball 1 with side 0 but ball 9 with side 1.
    FixNodeFrame(node, float(ball - 1));
}

void CBilliardCSEManager::CEightballBall::HideAllBalls() {
    // Side 0 is enough: the fourteen balls cover both rows completely, whichever side was used to
    // show them.
    for (int32_t b = 1; b <= 15; ++b) SetBallShown(b, 0, 0);
}

void CBilliardCSEManager::CNineballBall::SetNextBall(int32_t, int32_t ball) {
    SetNodeShown(0xc0002, ball != 0);
    if (ball != 0) FixNodeFrame(0xc0002, float(ball - 1));
}

void CBilliardCSEManager::CNineballBall::SetBallShown(int32_t ball, int32_t shown, int32_t) {
    // Each ball has a node of its own here, from 0xc0004 for ball 1 to 0xc000c for ball 9, so no
    // frame is chosen.
    if (ball >= 1 && ball <= 9) SetNodeShown(0xc0004u + uint32_t(ball - 1), shown != 0);
}

void CBilliardCSEManager::CNineballBall::HideAllBalls() {
    for (int32_t b = 1; b <= 9; ++b) SetBallShown(b, 0, 0);
}

void CBilliardCSEManager::CRotationBall::SetNextBall(int32_t, int32_t ball) {
    SetNodeShown(0xa0002, ball != 0);
    if (ball != 0) FixNodeFrame(0xa0002, float(ball - 1));
}

void CBilliardCSEManager::CRotationBall::SetBallShown(int32_t ball, int32_t shown, int32_t) {
    if (ball >= 1 && ball <= 15) SetNodeShown(0xa0004u + uint32_t(ball - 1), shown != 0);
}

void CBilliardCSEManager::CRotationBall::HideAllBalls() {
    for (int32_t b = 1; b <= 15; ++b) SetBallShown(b, 0, 0);
}

// ---- score boards


CBilliardCSEManager::CRotationScore::CRotationScore(CBilliardCSEProject* owner)
    : CScoreBoard(owner, 8, billiard_balls::kRotationNames, billiard_balls::kRotationDigits) {}

CBilliardCSEManager::CFourballScore::CFourballScore(CBilliardCSEProject* owner)
    : CScoreBoard(owner, 17, billiard_balls::kFourballNames, billiard_balls::kFourballDigits) {}

void CBilliardCSEManager::CScoreBoard::SetName(int32_t player, const char* text) {
    if (player >= 0 && player < 2) CopyScreenText(m_names[player], sizeof m_names[player], text);
}

void CBilliardCSEManager::CScoreBoard::DrawNames() const {
    if (!IsBuilt()) return;
    for (int32_t i = 0; i < 2; ++i) DrawTextAtNode(m_nameNodes[i], m_names[i]);
}

void CBilliardCSEManager::CRotationScore::SetScore(int32_t player, int32_t score, int32_t) {
    if (!IsBuilt() || player < 0 || player > 1) return;
    // Two digits are all the board can show, so 120 reads 99 and a negative score reads 0. A score
    // of 47 puts frame 7 on the ones node and frame 4 on the tens node.
    const int32_t v = std::clamp(score, 0, 99);
    FixNodeFrame(m_digitNodes[player][0], float(v % 10));
    FixNodeFrame(m_digitNodes[player][1], float(v / 10 % 10));
}

void CBilliardCSEManager::CFourballScore::SetScore(int32_t player, int32_t score, int32_t target) {
    if (!IsBuilt() || player < 0 || player > 1) return;
    const int32_t v = std::clamp(score, 0, 99);
    FixNodeFrame(m_digitNodes[player][0], float(v % 10));
    FixNodeFrame(m_digitNodes[player][1], float(v / 10 % 10));
    // The target is not clamped: only its last two digits show.
    const int32_t t = target < 0 ? 0 : target;
    // A target of 120 gives frames 0 and 2 and so reads 20.
    FixNodeFrame(m_digitNodes[player][2], float(t % 10));
    FixNodeFrame(m_digitNodes[player][3], float(t / 10 % 10));
}

// ---- the overhead map

void CBilliardCSEManager::CJyoumenTable::SetShown(int32_t shown, int32_t kind) {
    if (CSEObj* obj = GetObj()) {
        // Animations start only when the shown state changes, so repeating a call with the same
        // value does not restart them.
        if (m_shown == 0 && shown != 0) {
            obj->SetHidden(0);
            obj->SetAnim(0, kCseAnimRawIndex);
        } else if (m_shown != 0 && shown == 0) {
            // The object is not hidden here, which would cut off the leaving animation.
            obj->SetAnim(2, kCseAnimRawIndex);
        }
        // Exactly one of these two nodes is visible: kind 3 shows the second, other kinds show the
        // first.
        obj->SetNodeHidden(0x10001, kind == 3 ? 1 : 0);
        obj->SetNodeHidden(0x10002, kind != 3 ? 1 : 0);
    }
    m_kind = kind;
    m_shown = shown;
}

void CBilliardCSEManager::CJyoumenParts::SetShown(int32_t shown) {
    if (CSEObj* obj = GetObj()) {
        if (m_shown == 0 && shown != 0) {
            obj->SetHidden(0);
            obj->SetAnim(0, kCseAnimRawIndex);
        } else if (m_shown != 0 && shown == 0) {
            obj->SetAnim(2, kCseAnimRawIndex);
        }
    }
    m_shown = shown;
    RefreshPocketMarks();
}

void CBilliardCSEManager::CJyoumenParts::RefreshPocketMarks() {
    if (!IsBuilt()) return;
    // All six marks are recomputed from the two stored fields, so at most one is lit and the old
    // one goes out when the focus moves. A focus outside 0 to 5 lights none. The setters can
    // therefore be called in either order.
    for (int32_t i = 0; i < 6; ++i) SetNodeShown(billiard_balls::kOverheadPockets[i], m_pocketMarkOn != 0 && i == m_focusedPocket);
}

void CBilliardCSEManager::CJyoumenParts::SetPocketFocus(int32_t pocket) {
    m_focusedPocket = pocket;
    RefreshPocketMarks();
}

void CBilliardCSEManager::CJyoumenParts::ShowPocketFocus(int32_t on) {
    m_pocketMarkOn = on;
    RefreshPocketMarks();
}

// Places one ball's marker and hides the entire other row on every call, so that changing between
// pool and four-ball leaves no markers behind. This happens even when the ball has no node in the
// chosen row.
void CBilliardCSEManager::CJyoumenParts::SetBallMarker(uint32_t ball, const float position[4], int32_t shown, int32_t row) {
    CSEObj* obj = GetObj();
    if (obj == nullptr) return;
    const int32_t thisRow = row != 0 ? 1 : 0;
    for (uint32_t b = 0; b < 16; ++b)
        if (const uint32_t other = billiard_balls::MarkerNode(1 - thisRow, b)) obj->SetNodeHidden(other, 1);
    const uint32_t node = billiard_balls::MarkerNode(thisRow, ball);
    if (node == 0) return;
    float x = 0.0f, y = 0.0f;
    billiard_balls::MapPoint(position, &x, &y);
    obj->SetNodeOffset(node, x, y);
    // Both limits lie 0.116, four ball radii, beyond the half extents of the map, so a ball
    // slightly past the picture's edge keeps its marker.
    const bool off = std::fabs(position[2]) > billiard_balls::kMarkerMaxZ || std::fabs(position[0]) > billiard_balls::kMarkerMaxX;
    obj->SetNodeHidden(node, off || shown == 0 ? 1 : 0);
}

void CBilliardCSEManager::CJyoumenParts::SetCueDirection(const float position[4], float angle) {
    CSEObj* obj = GetObj();
    if (obj == nullptr) return;
    float x = 0.0f, y = 0.0f;
    billiard_balls::MapPoint(position, &x, &y);
    // Moves the arrow 8 layout units from the ball along the angle. Layout y grows downwards, so
    // the sine is subtracted: angle 0 shifts x by +8, and a quarter turn shifts y by -8.
    obj->SetNodeOffset(billiard_balls::kCueArrow, x + 8.0f * std::cos(angle), y - 8.0f * std::sin(angle));
    // A full turn is 65536 units, and 10430.378 is 65536 / 2π. Adding π turns the arrow half
    // round, so angle 0 gives about 32768. Going through int32_t lets negative or large angles
    // wrap in the 16-bit cast; converting such a float directly would be undefined.
    obj->SetNodeRotation(billiard_balls::kCueArrow, uint16_t(int32_t((angle + 3.1415927f) * 10430.378f)));
    // Setting a direction also shows the arrow, so a caller that wants it hidden must call
    // ShowCueDirection(0) afterwards.
    obj->SetNodeHidden(billiard_balls::kCueArrow, 0);
}

void CBilliardCSEManager::CJyoumenParts::ShowCueDirection(int32_t on) {
    if (CSEObj* obj = GetObj()) obj->SetNodeHidden(billiard_balls::kCueArrow, on != 0 ? 0 : 1);
}

// ---- clone owners


CBilliardCSEManager::CSuuji::~CSuuji() { billiard_balls::DeleteClones(m_clones); }
CBilliardCSEManager::CPocket::~CPocket() { billiard_balls::DeleteClones(m_clones); }
CBilliardCSEManager::CTech::~CTech() { billiard_balls::DeleteClones(m_clones); }

void CBilliardCSEManager::CSuuji::CreateLabels() { billiard_balls::CreateClones(*this, m_clones); }
void CBilliardCSEManager::CPocket::CreateMarks() { billiard_balls::CreateClones(*this, m_clones); }

void CBilliardCSEManager::CSuuji::HideLabels() {
    if (!IsBuilt()) return;
    for (CSEObj* clone : m_clones)
        if (clone != nullptr) clone->SetHidden(1);
}

// Places a number over each visible object ball. The label's size comes from the camera task's
// wanted eye and look-at, while the test for being in front uses the current camera, so the two
// may be different cameras. Without a camera task the size stays 1, and without a current camera
// only mode 1 shows labels.
void CBilliardCSEManager::CSuuji::UpdateBallLabels(const IBilliardBallSource* table, const CBilliardTaskCamera* cameraTask,
                                                   int32_t mode) {
    if (!IsBuilt() || table == nullptr) return;
    const CCameraBase* current = g_pActionCameraManager != nullptr ? g_pActionCameraManager->GetCurrentCamera() : nullptr;
    // Clone c - 1 belongs to ball c. Ball 0 has no label.
    for (uint32_t c = 1; c <= 15; ++c) {
        CSEObj* clone = m_clones[c - 1];
        if (clone == nullptr) continue;
        float local[4] = {};
        uint8_t flags = 0;
        if (!table->GetBallView(c, local, &flags)) {
            clone->SetHidden(1);
            continue;
        }
        const float centre[4] = {local[0] + kBilliardTableOrigin[0], local[1] + kBilliardTableOrigin[1],
                                 local[2] + kBilliardTableOrigin[2], 1.0f};
        float s = 1.0f;
        if (cameraTask != nullptr && cameraTask->m_camera != nullptr) {
            float points[4][4];
            const int32_t n = billiard_balls::SphereOutline(cameraTask->m_camera->m_wantEye, cameraTask->m_camera->m_wantLookAt,
                                                            centre, billiard_balls::kBallRadius, points);
            if (n > 0) {
                float low = 0.0f, high = 0.0f;
                for (int32_t i = 0; i < n; ++i) {
                    float x = 0.0f, y = 0.0f;
                    billiard_balls::WorldToLayout(points[i], &x, &y);
                    low = i == 0 ? y : std::min(low, y);
                    high = i == 0 ? y : std::max(high, y);
                }
                // The ball's outline height on the layout sets the scale: 64 units or more gives
                // full size, 48 gives 0.75, and 16 would give 0.25 but is held at 0.45 so the
                // number stays readable.
                s = std::clamp((high - low) / 64.0f, 0.45f, 1.0f);
            }
        }
        bool front = false;
        if (current != nullptr) {
            const float* eye = current->m_eye;
            const float* look = current->m_target;
            // Height is left out, so the camera's tilt does not affect the test. When the eye is
            // exactly above its target this vector is zero and front stays false; mode 1 shows the
            // labels regardless.
            float d1[3] = {look[0] - eye[0], 0.0f, look[2] - eye[2]};
            float d2[3] = {centre[0] - eye[0], 0.0f, centre[2] - eye[2]};
            const float l1 = billiard_balls::Length3(d1), l2 = billiard_balls::Length3(d2);
            // The cosine is positive within 90 degrees of the viewing direction, so balls behind
            // the eye get no label. Both lengths are checked first to avoid dividing by zero.
            front = l1 > 0.0f && l2 > 0.0f && (d1[0] * d2[0] + d1[2] * d2[2]) / (l1 * l2) > 0.0f;
        }
        const bool onTable = (flags & billiard_balls::kInPlay) != 0 &&
                             (flags & (billiard_balls::kPocketed | billiard_balls::kCueBall)) == 0;
        if ((front || mode == 1) && onTable) {
            float x = 0.0f, y = 0.0f;
            billiard_balls::WorldToLayout(centre, &x, &y);
            clone->SetHidden(0);
            clone->SetTransform(x, y, s, s);
            clone->ApplyTransform();
            clone->SetNodeTime(0x30000, float(c - 1));
        } else {
            clone->SetHidden(1);
        }
    }
}

// ---- ball markers

void CBilliardCSEManager::CMyBall::SetShown(int32_t on, int32_t frames) {
    m_flags = uint8_t((m_flags & ~1u) | (on != 0 ? 1u : 0u));
    if (on != 0) {
        // The number of updates the marker stays, with -1 keeping it until it is hidden. It must
        // be set before SetGuidePosition, because Place parks the marker while the count is 0.
        m_frames = frames;
        if (CSEObj* obj = GetObj()) obj->SetHidden(0);
    } else {
        m_frames = 0;
        const float origin[4] = {};
        // Hiding works by parking: with the count at 0, Place ignores the position it is given, so
        // a zero vector will do.
        if (IsBuilt()) Place(origin, 0);
    }
}

// Update does not follow the ball, so this must be called again whenever the marked position
// changes.
void CBilliardCSEManager::CMyBall::SetGuidePosition(const float position[4], int32_t mode) {
    Place(position, mode);
    m_mode = uint8_t(mode);
}

void CBilliardCSEManager::CMyBall::Place(const float position[4], int32_t mode) {
    CSEObj* obj = GetObj();
    if (obj == nullptr) return;
    float p[4] = {position[0], position[1], position[2], position[3]};
    // The side changes only beyond 0.35 on the opposite half, so a ball rolling around the middle
    // does not make the marker flip. A side set at z = -0.36 still holds at 0.2 and clears once z
    // passes 0.35. The ball's own z is tested here, before the offset below is added.
    if (SideFlag() && p[2] > 0.35f) m_flags &= uint8_t(~2u);
    else if (!SideFlag() && p[2] < -0.35f) m_flags |= 2u;
    if (mode != 1) {
        // Outside mode 1 the marker floats two ball radii above the ball and the remembered side
        // is dropped, so the next mode 1 placement chooses it anew.
        m_flags &= uint8_t(~2u);
        p[1] += 0.058f;
    } else {
        // One and a half ball radii sideways. A side chosen near an edge points towards the middle
        // of the table: at z = -0.36 the marker moves to about -0.3165.
        p[2] += SideFlag() ? 0.0435f : -0.0435f;
    }
    float x = 2560.0f, y = 1600.0f;  // parked off the layout
    if (m_frames != 0) BilliardTableToLayout(p, &x, &y);
    obj->m_time = SideFlag() ? 1.0f : 0.0f;
    obj->SetTransform(x, y, 1.0f, 1.0f);
    obj->ApplyTransform();
}

// Counts the marker's time down. Starting from 2, two calls decrease the count and the third parks
// the marker; later calls park it again until SetShown gives a new count.
void CBilliardCSEManager::CMyBall::Update() {
    if (m_frames == -1) return;
    if (m_frames > 0) {
        --m_frames;
        return;
    }
    const float origin[4] = {};
    if (IsBuilt()) Place(origin, 0);
}

// ---- technique notices

void CBilliardCSEManager::CTech::CreateNotices() {
    billiard_balls::CreateClones(*this, m_clones);
    m_count = 0;
}

// Hides the notices at once, whereas LeaveNotices lets them play their leaving animation.
void CBilliardCSEManager::CTech::ResetNotices() {
    for (CSEObj* clone : m_clones)
        if (clone != nullptr) clone->SetHidden(1);
    m_count = 0;
}

void CBilliardCSEManager::CTech::ShowNotice(int32_t kind) {
    // Indexed by kind, and not in node order: kind 1 is 0xa0003 and kind 2 is 0xa0002.
    static constexpr uint32_t kKindNodes[3] = {0xa0001, 0xa0003, 0xa0002};
    // At most three notices stand at once; a further one is dropped until the count is reset.
    if (m_count > 2) return;
    CSEObj* clone = m_clones[m_count];
    if (clone == nullptr) return;
    clone->Restart(0);
    // A clone shows another kind on a later shot: its own kind's node is shown again.
    for (int32_t i = 0; i < 3; ++i) clone->SetNodeHidden(kKindNodes[i], i != kind ? 1 : 0);
    clone->SetAnim(0, kCseAnimRawIndex);
    // Notices stack upwards in the order they are shown, at y = 530, 490 and 450.
    clone->SetTransform(1188.0f, 530.0f - 40.0f * float(m_count), 1.0f, 1.0f);
    clone->ApplyTransform();
    if (CSEObj* base = GetObj()) base->m_flags &= ~kCseRunPaused;
    ++m_count;
}

void CBilliardCSEManager::CTech::LeaveNotices() {
    for (int32_t i = 0; i < m_count && i < 3; ++i)
        if (m_clones[i] != nullptr) m_clones[i]->SetAnim(2, kCseAnimRawIndex);
    // The slots are free again immediately, so a new notice may take over a clone that is still
    // leaving; ShowNotice restarts the clone for this reason.
    m_count = 0;
}

}  // namespace mng_billiard
