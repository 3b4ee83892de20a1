/*
 * Flies a view from pad input and can save it to a dump file or the clipboard. Update runs its
 * stages in a fixed order: it shifts the view with a followed entity, reads the pad, toggles the
 * mode bits, flies, and last steps and draws the dump menu, so a mode switched in a frame already
 * counts in that frame. The bits in m_modeFlags choose which stages run, and the pad listener
 * receives its own copy of two of them so that it can mask inputs. Eye, look-at and up vector are
 * changed in place in the base camera's fields.
 */
#include "src/camera/camera_test.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/os/clipboard.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_input.h"
#include "src/camera/camera_manager.h"
#include "src/camera/camera_math.h"
#include "src/cse/font.h"
#include "src/entity/entity_registry.h"
#include "src/action/action_fighter_manager.h"
#include "src/fighter/fighter.h"
#include "src/fighter/fighter_spawn_record.h"
#include "src/fighter/name_key.h"
#include "src/mission/mission_flags.h"
#include "src/input_device_manager.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_id_names.h"

namespace {
namespace camera_test {

// Least distance kept between eye and look-at; at distance zero there would be no view direction
// to move or turn by.
constexpr float kMinApart = 0.1f;
constexpr float kMoveRate = 0.02f;
constexpr float kTurnRate = 640.0f;
constexpr float kUpDownLimit = 0.017452406f;  // sin of one degree
constexpr int32_t kFovStep = 91;
constexpr int32_t kFovMin = 256;
constexpr int32_t kFovMax = 20480;
constexpr int32_t kRollStep = 182;
constexpr int32_t kStageActionId = 7;
// Missions numbered above this are the developers' own; there the fly camera may bring a fighter in.
constexpr int32_t kDeveloperMissionKinds = 9999;
constexpr const char kUnnamedFighter[] = "\x96\xbc\x96\xb3\x82\xb5";  // "nameless", Shift-JIS
constexpr const char* kUnnamedModel = "c_em_default";
constexpr const char* kUnnamedMotion = "eMID_NONE";
constexpr uint16_t kUnnamedHp = 300;

int32_t Turn(float v, float k) { return static_cast<int32_t>(std::fabs(v) * v * kTurnRate * k); }

// The current stage's id name and current area name, or false without a stage.
bool StageNames(const char** stageName, const char** areaName) {
    // dynamic_cast passes null through and turns an action of another class into null, so one test
    // below covers both.
    auto* stage = g_pActionManager != nullptr ? dynamic_cast<CActionStage*>(g_pActionManager->GetById(kStageActionId))
                                              : nullptr;
    // The id indexes the name table, so both ends of its range are checked first. On false the two
    // outputs are left unset.
    if (stage == nullptr || stage->m_stageId < 0 || stage->m_stageId >= kStageIdNameCount) return false;
    *stageName = StageIdNameTable[stage->m_stageId];
    *areaName = stage->GetCurrentAreaName();
    return true;
}

}  // namespace camera_test
}  // namespace

void CCameraTestPadListener::SetupMasks() {
    // The static_cast below checks nothing at run time, so the kind test has to come before it.
    if (m_active == 0 || m_slot == nullptr || m_slot->GetKind() != 1) return;
    InputClaimPair* shared = static_cast<CSIXAXISSlot*>(m_slot)->m_state.claim;
    if (shared == nullptr) return;
    // Roll mode hides more: 0xFCF0 against 0x0CF0 adds the four bits of 0xF000. The claim is
    // shared through the slot, so bits are only cleared here and what other listeners removed
    // stays removed.
    shared->buttons &= ~(m_roll != 0 ? kCameraTestHiddenButtonsRoll : kCameraTestHiddenButtons);
    shared->axes &= ~0xFu;
}

CCameraTest::CCameraTest() {
    m_kind = kCameraKindTest;
    // This camera owns the listener, while the device manager works with the same pointer.
    m_listener = new CCameraTestPadListener();
    CActInputDeviceManager::AttachListener(0, m_listener, 7);
}

CCameraTest::~CCameraTest() {
    // Detaching comes first, or the device manager would be left with a pointer to a deleted
    // listener.
    CActInputDeviceManager::DetachListener(m_listener);
    delete m_listener;
}

void CCameraTest::Enter() {
    // The whole word is replaced, so roll mode and an open dump menu end here too.
    m_modeFlags = kCameraTestFlyingOff;
    // Eye, look-at and field of view are taken from the manager's current camera, which at this moment is
    // this camera itself: the view it had when it was last used stays.
    m_up[0] = 0.0f;
    m_up[1] = 1.0f;
    m_up[2] = 0.0f;
    m_up[3] = 0.0f;
    m_roll = 0;
}

// Nothing moves yet. The next Update puts the look-at on the entity, while the eye moves just by
// what the entity has travelled since this call.
void CCameraTest::Follow(Entity* entity) {
    m_following = entity != nullptr ? 1 : 0;
    m_followedId = entity != nullptr ? entity->GetId() : 0;
    if (entity != nullptr) {
        EntityVec4 p;
        entity->GetPosition(&p);
        m_followPoint[0] = p.x;
        // The same one-unit lift as in Update; if the two differed, the first shift would contain
        // the difference and the eye would jump.
        m_followPoint[1] = p.y + 1.0f;
        m_followPoint[2] = p.z;
        m_followPoint[3] = 0.0f;
    }
}

// Builds a local frame at the pivot from the direction to the point, turns that direction, and
// sets the point at the old distance along it. The point is written after both refusals, so they
// leave it as it was.
bool CCameraTest::OrbitPoint(float* point, const float* pivot, int32_t yaw, int32_t pitch) {
    const CameraVec p = CameraVec::Load(point).NoW();
    const CameraVec c = CameraVec::Load(pivot).NoW();
    const CameraVec d = p - c;
    const float distance = d.Length3();
    // The negated comparison refuses a NaN distance as well as zero.
    if (!(distance > 0.0f)) return false;
    float m[16];
    const float dir[4] = {d.x, d.y, d.z, 0.0f};
    LoadPositionAndDirection(pivot, dir, m);
    // Pitch about the local x axis, then yaw about the local y axis; the point lies on the new z axis.
    const float a = static_cast<float>(pitch) * kCameraUnitsToRadians;
    const float b = static_cast<float>(yaw) * kCameraUnitsToRadians;
    const CameraVec x{m[0], m[1], m[2], 0.0f}, y{m[4], m[5], m[6], 0.0f}, z{m[8], m[9], m[10], 0.0f};
    // With both angles 0 this is z itself, and the point comes back to where it was.
    const CameraVec z1 = z * std::cos(a) - y * std::sin(a);
    const CameraVec axis = (x * std::sin(b) + z1 * std::cos(b)).Unit3();
    // In a unit vector, small x and z together mean it is nearly vertical, where the fixed up
    // vector used in Update could no longer orient the view. Each component is tested by itself,
    // so along a diagonal the refusal reaches out to about 1.4 degrees.
    if (std::fabs(axis.x) <= camera_test::kUpDownLimit && std::fabs(axis.z) <= camera_test::kUpDownLimit)
        return false;
    const CameraVec result = c + axis * distance;
    point[0] = result.x;
    point[1] = result.y;
    point[2] = result.z;
    return true;
}

void CCameraTest::WarpPlayer() {
    const EntityVec4 at{m_target[0], m_target[1], m_target[2], 0.0f};
    // An existing player is moved and nothing is spawned.
    if (Fighter* player = GetPlayerFighter()) {
        player->SetPositionEx(at, 0, 0);
        return;
    }
    // No player: in a developer mission that is in play, a plain fighter is brought in at the look-at point.
    const CMission* mission = GetCurrentMission();
    // The comparison is strict: kind 9999 is refused and 10000 is the first to pass.
    if (mission == nullptr || IsMissionNotFinishing() != 0 || mission->m_kind <= camera_test::kDeveloperMissionKinds)
        return;
    FighterSpawnRecord record;
    // sizeof counts the terminating zero, so seven bytes are copied and the name ends properly.
    std::memcpy(record.displayName, camera_test::kUnnamedFighter, sizeof camera_test::kUnnamedFighter);
    MakeNameKey(record.modelKey, camera_test::kUnnamedModel);
    std::snprintf(record.eventMotionName, sizeof record.eventMotionName, "%s", camera_test::kUnnamedMotion);
    record.baseValueA = camera_test::kUnnamedHp;
    record.role = kRolePlayer;
    std::memcpy(record.position, m_target, sizeof record.position);
    record.position[3] = 0.0f;
    RequestFighter(record);
}

void CCameraTest::Update() {
    // 1. Following, through the registry: a destroyed entity ends it.
    if (m_following != 0) {
        Entity* followed = g_pEntityManager != nullptr ? g_pEntityManager->FindById(m_followedId) : nullptr;
        if (followed == nullptr) {
            m_following = 0;
        } else {
            EntityVec4 q;
            followed->GetPosition(&q);
            const CameraVec p{q.x, q.y + 1.0f, q.z, 0.0f};
            // The shift is taken from the last stored point before that point is replaced below.
            // An entity that moved 2 along x moves the eye by 2 as well, so the viewing offset is
            // kept.
            const CameraVec shift = p - CameraVec::Load(m_followPoint);
            p.Store(m_target);
            (CameraVec::Load(m_eye) + shift).NoW().Store(m_eye);
            p.Store(m_followPoint);
        }
    }

    const CameraPadView pad = CameraReadPad(m_listener);
    const uint32_t held = pad.held;
    const uint32_t pressed = pad.pressed;

    // 2. Flying on or off.
    if (((pressed & 0x8u) && (held & 0x1u)) || ((pressed & 0x800u) && (held & 0x800u))) {
        m_modeFlags ^= kCameraTestFlyingOff;
        // The flag bit means off, so the listener gets its inverse.
        if (m_listener != nullptr) m_listener->m_active = (m_modeFlags & kCameraTestFlyingOff) == 0 ? 1 : 0;
    }
    // 3. Roll mode.
    if ((pressed & 0x400u) && (held & 0x400u)) {
        m_modeFlags ^= kCameraTestRollMode;
        if (m_listener != nullptr) m_listener->m_roll = (m_modeFlags & kCameraTestRollMode) != 0 ? 1 : 0;
    }
    // 4. Warp the player to the look-at point.
    if ((pressed & 0x2u) && (held & 0x4u)) WarpPlayer();
    // 5. Open the dump menu.
    if ((pressed & 0x4u) && (held & 0x1u)) m_modeFlags |= kCameraTestDumpMenu;

    // 6. Flying.
    if ((m_modeFlags & kCameraTestFlyingOff) == 0) {
        const float k = CameraFrameStep();
        const CameraVec eye = CameraVec::Load(m_eye).NoW();
        const CameraVec target = CameraVec::Load(m_target).NoW();
        // The step is a share of the distance between the points: with k at 1, 2 percent, so 1
        // unit at a distance of 50 and 0.1 at 5.
        const CameraVec m = (target - eye) * (camera_test::kMoveRate * k);
        CameraVec newEye = eye, newTarget = target;
        // Look-at and eye have separate buttons. Holding 0x20 and 0x10 together adds the same m to
        // both, so the view travels forward without changing its length.
        if (held & 0x80u) newTarget -= m;
        else if (held & 0x20u) newTarget += m;
        if (held & 0x40u) newEye -= m;
        else if (held & 0x10u) newEye += m;
        const CameraVec apart = newEye - newTarget;
        if (apart.LengthSq3() < camera_test::kMinApart * camera_test::kMinApart) {
            // apart runs from the look-at to the eye, so the eye is the point that gets pushed
            // away. If the two coincide there is no direction, and the one from before the move is
            // used.
            CameraVec dir = apart.Unit3();
            if (dir.LengthSq3() == 0.0f) dir = (eye - target).Unit3();
            newEye = newTarget + dir * camera_test::kMinApart;
        }
        // Both points are stored before the turns because OrbitPoint works on the members
        // directly; the second turn then uses the look-at the first one has moved.
        newEye.Store(m_eye);
        newTarget.Store(m_target);
        // Right stick turns the look-at around the eye, the left stick the eye around the look-at.
        OrbitPoint(m_target, m_eye, -camera_test::Turn(pad.rightX, k), camera_test::Turn(pad.rightY, k));
        if ((held & 0x8u) == 0)
            OrbitPoint(m_eye, m_target, camera_test::Turn(pad.leftX, k), camera_test::Turn(pad.leftY, k));
        // The dump menu reads 0x8000 and 0x4000 for the file number, so roll must not react to
        // them while it is open.
        if ((m_modeFlags & (kCameraTestRollMode | kCameraTestDumpMenu)) == 0) {
            int32_t fov = GetFovAngle16();
            // Clamped after the step: 20400 + 91 would be 20491 and becomes 20480.
            if (held & 0x2000u) fov = std::min(fov + camera_test::kFovStep, camera_test::kFovMax);
            else if (held & 0x1000u) fov = std::max(fov - camera_test::kFovStep, camera_test::kFovMin);
            if (fov != GetFovAngle16()) SetFovAngle16(fov);
            if (held & 0x4000u) m_roll -= camera_test::kRollStep;
            else if (held & 0x8000u) m_roll += camera_test::kRollStep;
        }
        // The up vector is rebuilt from the vertical each frame and turned by the total in m_roll,
        // so rounding errors do not add up in m_up.
        const float up[4] = {0.0f, 1.0f, 0.0f, 0.0f};
        const CameraVec view = (CameraVec::Load(m_target) - CameraVec::Load(m_eye)).Unit3();
        const float axis[4] = {view.x, view.y, view.z, 0.0f};
        RotateAroundAxis(m_up, up, axis, m_roll);
    }

    // 7. The dump menu, with its overlay while it stays open.
    if (m_modeFlags & kCameraTestDumpMenu) {
        // The step may close the menu, so the bit is tested again before drawing.
        DumpMenuStep(pad);
        if (m_modeFlags & kCameraTestDumpMenu) DrawDumpMenu();
    }
}

void CCameraTest::DumpMenuStep(const CameraPadView& pad) {
    // Keeps flying on while the menu is open, so the view can still be adjusted before it is
    // dumped.
    m_modeFlags &= ~kCameraTestFlyingOff;
    const PadButtonState* state = pad.state;
    const uint32_t repeat = state != nullptr ? state->GetRepeat(0xC000u, 30, 2) : 0;
    // The number wraps within 0 to 99: 99 goes up to 0, and 0 goes down to 99.
    if (repeat & 0x8000u) m_fileNumber = m_fileNumber >= 99 ? 0 : m_fileNumber + 1;
    else if (repeat & 0x4000u) m_fileNumber = m_fileNumber <= 0 ? 99 : m_fileNumber - 1;
    const uint32_t pressed = pad.pressed;

    const char* stageName = nullptr;
    const char* areaName = nullptr;
    const bool haveStage = camera_test::StageNames(&stageName, &areaName);
    if (pressed & 0x2u) {
        m_dump.fileNumber = m_fileNumber;
        m_dump.viewType = 15;
        m_dump.viewCount = 1;
        m_dump.views[0].fovDegrees = GetFovDegrees();
        std::memcpy(m_dump.views[0].eye, m_eye, sizeof m_eye);
        std::memcpy(m_dump.views[0].target, m_target, sizeof m_target);
        // Without a stage nothing is written, whatever path an earlier stage left.
        if (haveStage && m_dumpPath[0] != '\0' && CameraDumpWrite(m_dumpPath, m_dump)) ++m_dumpsWritten;
    }
    // This follows the write above, so a dump uses the path formatted in an earlier step. A failed
    // format empties the path, which blocks writing until one succeeds.
    if (haveStage && !CameraDumpFormatPath(m_dumpPath, sizeof m_dumpPath, stageName, areaName, m_fileNumber))
        m_dumpPath[0] = '\0';
    // Closing the menu also ends flying.
    if (pressed & 0x1u) {
        m_modeFlags |= kCameraTestFlyingOff;
        m_modeFlags &= ~kCameraTestDumpMenu;
        m_dump.viewCount = 1;
    }
}

void CCameraTest::DrawDumpMenu() {
    if (g_pFont == nullptr) return;
    g_pFont->ResetDrawState();
    g_pFont->m_x = 100;
    g_pFont->m_y = 120;
    g_pFont->SetSize(9);
    g_pFont->m_colour = 0xff40ff40u;
    g_pFont->Printf("←→でID増減．○で出力．×で終了．\n\n");
    const CameraPadView pad = CameraReadPad(m_listener);
    const uint32_t held = pad.held;
    g_pFont->m_colour = (held & 0x2u) != 0 ? 0xff40ff40u : 0xffffffffu;
    g_pFont->Printf("出力先：%s\n", m_dumpPath);
    g_pFont->m_colour = 0xffffffffu;
    // Warns before an existing file is overwritten; otherwise an empty line is printed in its
    // place.
    if (CameraDumpExists(m_dumpPath) != 0)
        g_pFont->Printf("※出力先のファイルは既にあります．上書きすると元の内容が失われます．\n");
    else
        g_pFont->Printf("\n");
}

bool CCameraTest::CopyViewToClipboard() {
    char text[256];
    const int n = std::snprintf(text, sizeof text, "%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f", double(m_eye[0]),
                                double(m_eye[1]), double(m_eye[2]), double(m_target[0]), double(m_target[1]),
                                double(m_target[2]), double(GetFovDegrees()));
    // snprintf returns the length it wanted, so 256 or more means the text was cut; nothing is
    // copied then.
    if (n < 0 || static_cast<size_t>(n) >= sizeof text) return false;
    plat::os::ClipboardBlock* block = plat::os::clipboard_block_alloc(static_cast<size_t>(n) + 1);
    if (block == nullptr) return false;
    void* bytes = plat::os::clipboard_block_lock(block);
    if (bytes == nullptr) {
        // The block belongs to this function until the clipboard accepts it, so each failure from
        // here on has to free it.
        plat::os::clipboard_block_free(block);
        return false;
    }
    std::memcpy(bytes, text, static_cast<size_t>(n) + 1);
    plat::os::clipboard_block_unlock(block);
    if (!plat::os::clipboard_open()) {
        plat::os::clipboard_block_free(block);
        return false;
    }
    plat::os::clipboard_empty();
    const bool placed = plat::os::clipboard_set_text(block);
    plat::os::clipboard_close();
    // Once placed, the block is the clipboard's and must not be freed here.
    if (!placed) plat::os::clipboard_block_free(block);
    return placed;
}
