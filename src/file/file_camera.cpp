/*
 * Turns a camera description written as keys and values into a camera object in the running scene.
 * When the data arrives, an upper-cased copy is read in repeated passes that fill the loader's
 * fields and set a bit for many of the optional keys. Later CreateCamera picks the class for the
 * kind that was read, hands the new object to the camera manager and copies the fields over, using
 * the bits to leave values the file did not give untouched. The loader keeps its fields, so each
 * further call makes another camera.
 */
#include "src/file/file_camera.h"

#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/base/number_parse.h"
#include "engine/base/string_func.h"
#include "src/action/action_manager.h"
#include "src/action/static_values.h"
#include "src/entity/entity_registry.h"
#include "src/camera/camera_chase.h"
#include "src/camera/camera_default.h"
#include "src/camera/camera_fixed.h"
#include "src/camera/camera_guide_line.h"
#include "src/camera/camera_manager.h"

namespace {
namespace file_camera {

// A kind's point count is the only bound Pass puts on the point index, so it must be at least 1
// and no more than kCameraFilePoints. A kind added here also needs a row in kClasses, or
// CreateCamera returns 0 for it.
struct KindEntry {
    const char* keyword;
    int32_t kind;
    uint32_t points;
};
constexpr KindEntry kKinds[] = {
    {"ALLEY", 15, 1}, {"PAN", 16, 2},       {"FIXED", 17, 2}, {"RAIL", 18, 2},    {"PATH", 19, 16},    {"CHASE", 20, 16},
    {"BOTH", 21, 4},  {"STRAIGHT", 22, 2}, {"QUAD", 23, 4},  {"SQUARE", 24, 4}, {"DEFAULT", 25, 1}, {"OFFSTREET", 26, 1},
};

// The optional float keys, in the order a pass tests them, with their bit and field.
struct FloatKey {
    const char* key;
    uint32_t bit;
    float CFileCamera::*field;
};
constexpr FloatKey kFloatKeys[] = {
    {"MINH", kCameraGivenMinH, &CFileCamera::min_h}, {"MAXH", kCameraGivenMaxH, &CFileCamera::max_h},
    {"INIH", kCameraGivenIniH, &CFileCamera::ini_h}, {"INID", kCameraGivenIniD, &CFileCamera::ini_d},
    {"MINT", kCameraGivenMinT, &CFileCamera::min_t}, {"MAXT", kCameraGivenMaxT, &CFileCamera::max_t},
};

// Lower-case letters are not part of a token, so the text must be upper-cased before it is read.
// Everything else, such as '=', ',' or '_', separates tokens.
bool IsTokenChar(char c) { return c == '-' || c == '.' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); }

// True (and the position moved past the key's token and the separators after it) when the position
// begins with the key.
bool Match(const char*& position, const char* key) {
    // Only the beginning is compared, so CAMERA also matches the key CAM. When the key does not
    // match, the position stays where it is for the next key to try.
    if (std::strncmp(position, key, std::strlen(key)) != 0) return false;
    position = CameraFileNextToken(position);
    return true;
}

// The token after a key is consumed even when it is not a number. At the end of the text the
// position stays on the zero byte.
uint32_t ReadUint(const char*& position) {
    const uint32_t v = vqd::str_to_uint(position);
    position = CameraFileNextToken(position);
    return v;
}

float ReadFloat(const char*& position) {
    const float v = vqd::str_to_float(position);
    position = CameraFileNextToken(position);
    return v;
}

// Gives every camera class a creator of the same signature, so that a plain table can hold them.
// The caller owns the new object.
template <typename T>
CCameraStage* Construct() {
    return new T();
}
using Factory = CCameraStage* (*)();
struct CameraClass {
    int32_t kind;
    const char* name;
    Factory create;
};
constexpr CameraClass kClasses[] = {
    {15, "CCameraAlley", &Construct<CCameraAlley>},       {16, "CCameraPan", &Construct<CCameraPan>},
    {17, "CCameraFixed", &Construct<CCameraFixed>},       {18, "CCameraRail", &Construct<CCameraRail>},
    {19, "CCameraPath", &Construct<CCameraPath>},         {20, "CCameraChase", &Construct<CCameraChase>},
    {21, "CCameraBoth", &Construct<CCameraBoth>},         {22, "CCameraStraight", &Construct<CCameraStraight>},
    {23, "CCameraQuad", &Construct<CCameraQuad>},         {24, "CCameraSquare", &Construct<CCameraSquare>},
    {25, "CCameraDefault", &Construct<CCameraDefault>},   {26, "CCameraOffStreet", &Construct<CCameraOffStreet>},
};

}  // namespace file_camera
}  // namespace

// From the P in "PX = 12.5" this moves to the 1. The zero byte ends both loops, so the text must
// be terminated.
const char* CameraFileNextToken(const char* position) {
    using file_camera::IsTokenChar;
    while (*position != '\0' && IsTokenChar(*position)) ++position;
    while (*position != '\0' && !IsTokenChar(*position)) ++position;
    return position;
}

CFileCamera::CFileCamera(const char* path, uint32_t category, uint32_t mode, int32_t blockingArg)
    : CFileBase(path, category, mode, blockingArg) {
    for (uint32_t i = 0; i < kCameraFilePoints; ++i) {
        // Marks a point as not given. Only PERS replaces the mark, and CreateCamera passes over
        // points that still carry it.
        point_fov[i] = kCameraFileNoFov;
        // Points not yet read hold the start-up value of a position not set.
        const float unset[4] = {CameraUnsetPosition.x, CameraUnsetPosition.y, CameraUnsetPosition.z, CameraUnsetPosition.w};
        for (int k = 0; k < 4; ++k) point_eye[i][k] = point_target[i][k] = unset[k];
    }
}

void CFileCamera::OnLoaded(uint32_t, int32_t, uint32_t) {
    if (result != 1 || buffer == nullptr) return;
    Parse(static_cast<const char*>(buffer), size);
}

void CFileCamera::Parse(const char* text, uint32_t bytes) {
    if (text == nullptr) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    // The text is changed while it is read and needs a closing zero that the delivered data may
    // lack, hence a copy with one more byte. Widening before the addition keeps the largest size
    // from wrapping to 0.
    auto* copy = static_cast<char*>(vqd::heap_alloc_any_thread(size_t(bytes) + 1));
    vqd::heap_pop_category();
    if (copy == nullptr) return;
    // The copy ends at the first zero byte; everything after it is zero.
    const void* end = std::memchr(text, 0, bytes);
    const size_t n = end != nullptr ? size_t(static_cast<const char*>(end) - text) : bytes;
    std::memcpy(copy, text, n);
    std::memset(copy + n, 0, size_t(bytes) + 1 - n);
    vqd::str_upper(copy);

    const char* position = copy;
    while (*position != '\0') {
        const char* start = position;
        // A pass fails only while no kind is known, and that ends the reading. The text therefore
        // has to start directly with a kind keyword, or with ID or NAME leading straight to one.
        if (!Pass(position)) break;
        // A pass that consumed nothing skips one token.
        if (position == start) position = CameraFileNextToken(position);
    }
    vqd::heap_free_any_thread(copy);
}

// Tests each key once in a fixed order against the current token, so keys in that order are taken
// in one pass and others wait for the next. For "MAXH 3 MINH 1" the first pass takes MAXH and the
// second MINH.
bool CFileCamera::Pass(const char*& p) {
    using namespace file_camera;
    if (Match(p, "ID")) id = ReadUint(p);
    Match(p, "NAME");  // only the key: the next token is read as a key
    for (const KindEntry& k : kKinds) {
        if (!Match(p, k.keyword)) continue;
        kind = k.kind;
        point_count = k.points;
    }
    // The kind is kept from pass to pass, so later passes need not find a keyword again.
    if (kind == kCameraFileNoKind) return false;
    if (Match(p, "CAM")) {
        // The chosen point stays current in later passes until another CAM. An index too high
        // becomes the last point: FIXED has two, so CAM 5 selects point 1.
        point_index = ReadUint(p);
        if (point_index >= point_count) point_index = point_count - 1;
    }
    if (Match(p, "PERS")) {
        point_fov[point_index] = ReadFloat(p);
        given |= kCameraGivenPers;
    }
    const char* const eyeKeys[3] = {"PX", "PY", "PZ"};
    for (int axis = 0; axis < 3; ++axis)
        if (Match(p, eyeKeys[axis])) point_eye[point_index][axis] = ReadFloat(p);
    const char* const targetKeys[3] = {"IX", "IY", "IZ"};
    for (int axis = 0; axis < 3; ++axis)
        if (Match(p, targetKeys[axis])) point_target[point_index][axis] = ReadFloat(p);
    for (const FloatKey& k : kFloatKeys) {
        if (!Match(p, k.key)) continue;
        this->*k.field = ReadFloat(p);
        given |= k.bit;
    }
    // The file gives only the vertical part; the other components are set to 0 because
    // CreateCamera copies all four.
    if (Match(p, "OFSY")) {
        offset_y[0] = 0.0f;
        offset_y[1] = ReadFloat(p);
        offset_y[2] = offset_y[3] = 0.0f;
        given |= kCameraGivenOfsY;
    }
    if (Match(p, "FOLLOW")) {
        follow = ReadFloat(p);
        given |= kCameraGivenFollow;
    }
    // The speed forms first: "LINEAR" and "CURVE" would take them as prefixes.
    if (Match(p, "LINEARSPEED")) {
        move_mode = 2;
        move_speed = ReadFloat(p);
    }
    if (Match(p, "CURVESPEED")) {
        move_mode = 3;
        move_speed = ReadFloat(p);
    }
    // Modes 0 and 1 take their number into move_value, modes 2 and 3 into move_speed. If several
    // of these keys appear, the one read last decides the mode.
    if (Match(p, "LINEAR")) {
        move_mode = 0;
        move_value = ReadFloat(p);
    }
    if (Match(p, "CURVE")) {
        move_mode = 1;
        move_value = ReadFloat(p);
    }
    if (Match(p, "INITDEG")) {
        init_deg = ReadFloat(p);
        given |= kCameraGivenInitDeg;
    }
    if (Match(p, "RANGEIN")) {
        range_in = ReadUint(p);
        given |= kCameraGivenRangeIn;
    }
    if (Match(p, "NOCHAIN")) {
        // The meaning is turned round: NOCHAIN 0 stores 1 and any other number stores 0.
        chain = ReadUint(p) == 0 ? 1 : 0;
        given |= kCameraGivenNoChain;
    }
    return true;
}

uint32_t CFileCamera::CreateCamera() {
    using namespace file_camera;
    const CameraClass* cls = nullptr;
    for (const CameraClass& c : kClasses)
        if (c.kind == kind) cls = &c;
    if (cls == nullptr) return 0;
    // The cast also gives null when the id belongs to another type of action. Looking the manager
    // up before creating the camera means there is nothing to undo on this exit.
    auto* cameras = dynamic_cast<CActionCameraManager*>(GetActionById(kCameraManagerActionId));
    if (cameras == nullptr) return 0;
    CCameraStage* camera = cls->create();
    camera->SetNameAndRegister(cls->name);
    const uint32_t cameraId = cameras->AddCamera(camera);  // the manager owns the camera from here on
    // The camera was registered under its name just before, so that entry is removed before the
    // object is deleted; otherwise the entity manager could keep a pointer to freed memory.
    if (cameraId == kCameraIdFailure) {
        // Not registered: the camera is still ours to delete.
        if (g_pEntityManager != nullptr) g_pEntityManager->RemoveActive(camera);
        delete camera;
        return 0;
    }

    // Points keep their index from the file while the count covers only those with PERS: with
    // points 0 and 2 given, slots 0 and 2 are filled and the count is 2.
    uint32_t collected = 0;
    for (uint32_t j = 0; j < point_count && j < kCameraFilePoints; ++j) {
        if (point_fov[j] == kCameraFileNoFov) continue;
        camera->SetPointFov(j, point_fov[j]);
        camera->SetPointEye(j, point_eye[j]);
        camera->SetPointTarget(j, point_target[j]);
        ++collected;
    }
    camera->m_pointCount = collected;

    // The start height is limited only when both bounds were given: with 1 and 5, a value of 7
    // becomes 5. The limited value is also written back to the loader.
    if ((given & kCameraGivenMinH) != 0 && (given & kCameraGivenMaxH) != 0) {
        if (ini_h < min_h) ini_h = min_h;
        if (ini_h > max_h) ini_h = max_h;
    }
    // A field whose bit is missing keeps what the camera's constructor gave it.
    if (given & kCameraGivenMinH) camera->m_minHeight = min_h;
    if (given & kCameraGivenMaxH) camera->m_maxHeight = max_h;
    if (given & kCameraGivenIniH) camera->m_height = ini_h;
    if (given & kCameraGivenIniD) camera->m_distance = ini_d;
    if (given & kCameraGivenMinT) camera->m_deadZone = min_t;
    if (given & kCameraGivenMaxT) camera->m_unread = max_t;
    if (given & kCameraGivenOfsY)
        for (int i = 0; i < 4; ++i) camera->m_targetOffset[i] = offset_y[i];
    // The rate is held between 0 and 1, so 1.5 from the file becomes 1.
    if (given & kCameraGivenFollow) camera->m_followRate = follow < 0.0f ? 0.0f : (follow > 1.0f ? 1.0f : follow);
    if (given & kCameraGivenInitDeg) camera->m_handOverYaw = init_deg;
    if (given & kCameraGivenRangeIn) camera->m_sideRule = static_cast<int32_t>(range_in);
    if (given & kCameraGivenNoChain) camera->m_leaveTransition = static_cast<int32_t>(chain);
    // The blend values have no bit of their own and are copied even when the file names none of
    // their keys.
    camera->m_blendCurve = move_mode;
    camera->m_blendTime = move_value;
    camera->m_blendSpeed = move_speed;
    camera->m_dataFlags = given;
    camera->m_group = static_cast<int32_t>(id);
    // This call comes last so that the camera finds its points, flags and group already in place.
    camera->OnDataLoaded();
    return cameraId;
}
