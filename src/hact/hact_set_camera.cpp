/*
 * Plays the camera clips of a heat action and applies the placement of path nodes and the hotel
 * door. The sets and elements communicate through the top of the thread's matrix stack: a path set
 * changes it in place, a camera motion passes it to the camera as base matrix, and a door element
 * copies it to a global. Nothing here pushes or pops that stack, so the caller must supply a fresh
 * top for each node.
 */
#include "src/hact/hact_set_camera.h"

#include <cstring>

#include "engine/base/angle.h"
#include "engine/base/heap.h"
#include "engine/base/matrix_affine.h"
#include "engine/model/camera_clip.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "engine/system/debug_output.h"
#include "src/camera/camera_scripted.h"
#include "src/file/file_base.h"
#include "src/hact/hact_play_data.h"
#include "src/hact/hact_play_speed.h"

// Identity until a door element first updates; afterwards it keeps the last matrix copied.
float g_hactHotelDoorTransform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

namespace {
namespace hact_set_camera {

constexpr int32_t kCameraKinds[5] = {kHActElemCameraMotion, kHActElemShow, kHActElemHide, kHActElemPlaySpeed,
                                     kHActElemEffect};
constexpr int32_t kPathKinds[4] = {kHActElemPathMotion, kHActElemShow, kHActElemHide, kHActElemEffect};
constexpr int32_t kDoorKinds[2] = {kHActElemShow, kHActElemHide};
constexpr int32_t kTemp = 12;

// Copied bytewise because a float inside a raw record need not be aligned.
float ReadF32(const uint8_t* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

// out = Rz(angle) x m, Rz rows (c, s, 0), (-s, c, 0), (0, 0, 1): the same sense as the x and y turns.
void RotateZ16(float m[4][4], int32_t angle) {
    const float s = vqd::angle16_sin(angle), c = vqd::angle16_cos(angle);
    for (int col = 0; col < 4; ++col) {
        // Both old values are read first, since row 0 is overwritten before row 1 is computed. At
        // a quarter turn (c 0, s 1) row 0 becomes the old row 1, and row 1 the negated old row 0.
        const float r0 = m[0][col], r1 = m[1][col];
        m[0][col] = c * r0 + s * r1;
        m[1][col] = -s * r0 + c * r1;
    }
}

float* StackTop() {
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    return stack != nullptr ? stack->top : nullptr;
}

}  // namespace hact_set_camera
}  // namespace

// 65536 units make a full turn, so 90 degrees gives 16384; the cast truncates towards zero.
int32_t HActDegreesToAngle16(float degrees) { return int32_t(degrees * 182.04445f); }

// Applies the node's translation, then the x, y and z turns, then the scale, each in the matrix's
// own axes. The order matters: the offset runs along the rows before they are turned or scaled,
// and scaling rows 0 to 2 leaves the position in row 3 alone. Repeated calls on one matrix
// accumulate.
void ApplyHActPathTransform(float matrix[16], const uint8_t* node) {
    if (matrix == nullptr || node == nullptr) return;
    namespace hsc = hact_set_camera;
    float (*m)[4] = reinterpret_cast<float (*)[4]>(matrix);
    const float x = hsc::ReadF32(node + 292), y = hsc::ReadF32(node + 296), z = hsc::ReadF32(node + 300);
    for (int c = 0; c < 4; ++c) m[3][c] += x * m[0][c] + y * m[1][c] + z * m[2][c];
    vqd::MatrixRotateX16(m, m, HActDegreesToAngle16(hsc::ReadF32(node + 308)));
    vqd::MatrixRotateY16(m, m, HActDegreesToAngle16(hsc::ReadF32(node + 312)));
    hsc::RotateZ16(m, HActDegreesToAngle16(hsc::ReadF32(node + 316)));
    for (int row = 0; row < 3; ++row) {
        const float s = hsc::ReadF32(node + 324 + 4 * row);
        for (int c = 0; c < 4; ++c) m[row][c] *= s;
    }
}

// ---- camera set

CHActCameraSet::CHActCameraSet() : HActEventBase(5, hact_set_camera::kCameraKinds) {}

HActElementBase* CHActCameraSet::CreateElement(int32_t type, const uint8_t* record) {
    if (type == kHActElemCameraMotion) {
        auto* motion = new CHActCameraMotionSet();
        Bind(motion, GetPlayData(), GetNode(), record);
        // Camera motions alone enter their end and speed in the timing here; the other kinds leave
        // it unchanged.
        m_timing.Add(HActRecordEnd(record), HActRecordSpeed(record));
        return motion;
    }
    if (type == kHActElemPlaySpeed) {
        auto* speed = new CHActPlaySpeedSet();
        Bind(speed, GetPlayData(), GetNode(), record);
        return speed;
    }
    return HActEventBase::CreateElement(type, record);
}

// The clip was created from the file's buffer, so it is released before the file.
CHActCameraMotionSet::~CHActCameraMotionSet() {
    if (m_clip != nullptr) vqd::cgs_motion_clip_release(m_clip);
    delete m_cameraFile;
}

// Blocks until the file has loaded. m_clipEntry is set last, after every check has passed, and
// Update relies on it being null otherwise.
void CHActCameraMotionSet::Setup() {
    char path[260];
    if (!BuildMotionPath(path, sizeof path)) return;
    // A refused push leaves the caller's category current: popping then would take the caller's away.
    const bool pushed = vqd::heap_push_category(hact_set_camera::kTemp, 0) != vqd::kHeapFail;
    m_cameraFile = new CFileBase(path, hact_set_camera::kTemp, 0, 1);
    if (pushed) vqd::heap_pop_category();
    m_cameraFile->WaitLoaded();
    // A camera file that did not load, is no clip, or lacks the chosen path leaves the element inert.
    if (m_cameraFile->result != 1 || m_cameraFile->buffer == nullptr) {
        vqd::debug_print("hact camera: \"%s\" did not load\n", path);
        return;
    }
    m_clip = vqd::cgs_motion_clip_create(m_cameraFile->buffer, m_cameraFile->size, nullptr);
    if (m_clip == nullptr) {
        vqd::debug_print("hact camera: \"%s\" is no camera clip\n", path);
        return;
    }
    const uint32_t index = HActRecordMotionNo(m_record);
    // With 3 paths the valid indices are 0 to 2.
    if (index >= m_clip->path_count) {
        vqd::debug_print("hact camera: \"%s\" has no path %u (%u paths)\n", path, index, m_clip->path_count);
        return;
    }
    m_clipEntry = &m_clip->paths[index];
}

void CHActCameraMotionSet::Update() {
    CCameraHAct* camera = g_pHeatActionCamera;
    if (camera == nullptr || m_clipEntry == nullptr) return;
    // Passed again at each update, so the camera follows a base that moves during the action.
    if (const float* top = hact_set_camera::StackTop()) camera->SetBaseMatrix(top);
    camera->SetSource(m_clipEntry);
    camera->SetTime(GetMotionTime());
}

// ---- path set

CHActPathSet::CHActPathSet() : HActEventBase(4, hact_set_camera::kPathKinds) {}

void CHActPathSet::Update() {
    // Applied before the base update, so that elements run from there see the node's placement.
    ApplyHActPathTransform(hact_set_camera::StackTop(), GetNode());
    HActEventBase::Update();
}

void CHActPathSet::Setup() {
    HActEventBase::Setup();
    // Here the base setup runs first, on the top as the caller left it; the placement is added
    // afterwards.
    ApplyHActPathTransform(hact_set_camera::StackTop(), GetNode());
}

// ---- hotel-door set

CHActHotelDoorSet::CHActHotelDoorSet() : HActEventBase(2, hact_set_camera::kDoorKinds) {}

// Show and hide records both produce the same element, and other kinds give null without falling
// back to the base class.
HActElementBase* CHActHotelDoorSet::CreateElement(int32_t type, const uint8_t* record) {
    if (type != kHActElemShow && type != kHActElemHide) return nullptr;
    auto* element = new MotionElement();
    Bind(element, GetPlayData(), GetNode(), record);
    return element;
}

void CHActHotelDoorSet::MotionElement::Update() {
    if (const float* top = hact_set_camera::StackTop()) std::memcpy(g_hactHotelDoorTransform, top, sizeof g_hactHotelDoorTransform);
}
