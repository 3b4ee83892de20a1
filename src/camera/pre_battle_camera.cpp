/*
 * Runs the camera work before a battle through actions that hold their cameras by manager id, with
 * -1 for none. Archive members come in through the Take functions: the preload just stores them,
 * while the motion action builds its camera and effects from them at once, or later from the
 * preload's buffers through StartFromPreload. Start or Switch then asks the manager to show the
 * camera, and the motion, automatic and hand-over actions do their per-frame work only while their
 * own camera is current. The motion and hand-over actions also place and update the free camera
 * while another view is shown.
 */
#include "src/camera/pre_battle_camera.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/gs/transform_state.h"
#include "engine/model/camera_clip.h"
#include "engine/model/motion_object.h"
#include "engine/model/motion_sample.h"
#include "src/action/action_manager.h"
#include "src/auto_motion_cam_base.h"
#include "src/camera/camera_free.h"
#include "src/camera/camera_input.h"
#include "src/camera/camera_manager.h"
#include "src/camera/camera_math.h"
#include "src/effect/effect_play.h"
#include "src/fighter/fighter.h"
#include "src/action/action_fighter_manager.h"
#include "src/file/file_archive_kinds.h"
#include "src/file/file_manager.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_manager.h"

namespace {
namespace pre_battle_camera {

constexpr float kCutAngle = 2.3561945f;  // 135 degrees
constexpr float kEndMargin = 0.01f;
// The channel groups of a plain camera track: the first carries the eye, the second the target.
constexpr uint32_t kTrackEyeGroup = 0x1u;
constexpr uint32_t kTrackTargetGroup = 0x2u;
constexpr int32_t kSideTurn = 5861;
constexpr int32_t kMissionTypeHalfSpeed = 221;
constexpr int32_t kScenarioCameraParam = 4;
constexpr size_t kEffectHeaderBytes = 32;
constexpr size_t kElementHeaderBytes = 32;
constexpr int32_t kFighterManagerActionId = 3;

CActionBase* Live(int32_t id) { return g_pActionManager != nullptr ? g_pActionManager->GetById(id) : nullptr; }
// Null when no such action is live, which callers take to mean that there is no preload.
CActionPreloadMotionCam* Preload() { return dynamic_cast<CActionPreloadMotionCam*>(Live(kPreloadMotionCamId)); }

// Puts the value together byte by byte, so the result does not depend on the host's byte order: 00
// 00 01 20 gives 288.
uint32_t LoadBig32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
// Reads in host order, for words that have already been swapped; memcpy allows an unaligned
// address.
int32_t LoadNative32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Reads a whole file under the instance category; null (size 0) when it cannot be read.
void* ReadWhole(const char* path, size_t* size) {
    *size = 0;
    if (path == nullptr || g_pFileManager == nullptr) return nullptr;
    int32_t got = 0;
    void* data = g_pFileManager->LoadWholeFile(path, vqd::eHEAP_CATEGORY_INSTANCE, false, false, nullptr, 0x7FFFFFFFu,
                                               &got, false);
    // A buffer can come back with size 0 if nothing was read, so callers need to look at both. The
    // caller owns the buffer.
    if (data != nullptr && got > 0) *size = static_cast<size_t>(got);
    return data;
}

// Registers a camera with the manager; -1 (the camera deleted) when it could not be registered.
template <class T>
int32_t RegisterCamera(T* camera, const char* name) {
    // Takes over the camera: after -1 the caller's pointer is dangling, so the id must be checked
    // before the camera is touched again.
    if (g_pActionCameraManager == nullptr) {
        delete camera;
        return -1;
    }
    camera->SetNameAndRegister(name);
    const uint32_t id = g_pActionCameraManager->AddCamera(camera);
    if (id == kCameraIdFailure) {
        delete camera;
        return -1;
    }
    return static_cast<int32_t>(id);
}

// Clearing the id makes a second call do nothing. The removal is a request, so the camera may live
// on for a while.
void RequestRemove(int32_t* id) {
    if (*id >= 0 && g_pActionCameraManager != nullptr) g_pActionCameraManager->RequestRemove(*id, 0, 0);
    *id = -1;
}

// -1 stands for an unknown count, so callers test for 0 or 1 explicitly and not just for less than
// 2.
int32_t OpponentCount() {
    const CActionFighterManager* fighters = GetFighterManager();
    return fighters != nullptr ? fighters->CountOpponents() : -1;
}

}  // namespace pre_battle_camera
}  // namespace

// ---------------------------------------------------------------------------------------------------------
// the motion camera

CCameraMotion::~CCameraMotion() { ReleaseMotion(); }

// Origin and heading are reset here, so a placement has to be set after loading. On failure the
// camera is left empty, which IsFinished reports as finished.
bool CCameraMotion::LoadCameraMotion(void* data, size_t size) {
    ReleaseMotion();
    for (float& v : m_origin) v = 0.0f;
    m_heading = 0;
    m_frame = 0.0f;
    if (data == nullptr || size == 0) return false;
    // The camera holds its own copy of the data, made with the clip under the instance category: whoever
    // loaded the data may free or reload it while this camera still waits for its removal.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    m_data = vqd::heap_alloc_any_thread(size);
    if (m_data != nullptr) {
        std::memcpy(m_data, data, size);
        m_clip = vqd::cgs_motion_clip_create(m_data, size, nullptr);
    }
    // Reached also when the allocation failed, so that the push above is matched.
    vqd::heap_pop_category();
    // ReleaseMotion left m_clip null, so this one test also catches a failed allocation.
    if (m_clip == nullptr || m_clip->path_count == 0 || m_clip->paths == nullptr) {
        ReleaseMotion();
        return false;
    }
    m_path = &m_clip->paths[0];
    // The first bytes of the path's entry are taken as the rate that Update multiplies its step
    // by.
    std::memcpy(&m_rate, m_path->entry, sizeof m_rate);
    // Keys count from 0, so 61 keys end at frame 60.
    m_endFrame = static_cast<float>(m_path->key_count() - 1);
    return true;
}

// The track is borrowed: ReleaseMotion forgets it without freeing it. While set, it takes
// precedence over a loaded clip. Null sets the end frame to 0, so the camera counts as finished.
void CCameraMotion::SetTrack(const vqd::cgs_motion* track) {
    m_frame = 0.0f;
    m_track = track;
    m_endFrame = track != nullptr ? static_cast<float>(track->length) : 0.0f;
}

bool CCameraMotion::IsFinished() const {
    if (m_track != nullptr) return m_frame >= static_cast<float>(m_track->length);
    // Without a path the end frame is 0 (as built and after a release): nothing to play counts as finished.
    return m_frame >= m_endFrame;
}

void CCameraMotion::ReleaseMotion() {
    m_frame = 0.0f;
    m_endFrame = 0.0f;
    m_heading = 0;
    m_track = nullptr;
    m_path = nullptr;
    // The clip was created over m_data, so it is released before that memory; m_path points into
    // the clip and is already cleared.
    if (m_clip != nullptr) vqd::cgs_motion_clip_release(m_clip);
    m_clip = nullptr;
    vqd::heap_free_any_thread(m_data);
    m_data = nullptr;
}

void CCameraMotion::ApplyToRender() {
    vqd::gs_set_view_matrix(m_view);
    vqd::gs_set_projection_matrix(m_projection);
}

// The position also becomes the origin that Update adds to the sampled points, so this call moves
// the whole motion and not just the current eye.
void CCameraMotion::SetEye(const float* position) {
    std::memcpy(m_origin, position, sizeof m_origin);
    CCameraBase::SetEye(position);
}

void CCameraMotion::Update() {
    if (m_track != nullptr) {
        UpdateTrack();
        return;
    }
    // At the end nothing is written any more, so the last view stays.
    if (m_path == nullptr || m_frame >= m_endFrame) return;
    // A cut between two keys is not swept through: near the middle of such a step the earlier key holds.
    float at = m_frame;
    const float lower = std::floor(m_frame), upper = std::ceil(m_frame);
    // At 10.5 keys 10 and 11 are compared; at 10.2 they are not. On a whole frame lower equals
    // upper and the test fails.
    if (m_frame > lower + 0.25f && m_frame < upper - 0.25f) {
        vqd::cgs_camera_sample a{}, b{};
        vqd::cgs_camera_motion_evaluate(m_path, &a, lower);
        vqd::cgs_camera_motion_evaluate(m_path, &b, upper);
        const CameraVec da = (CameraVec::Load(a.target) - CameraVec::Load(a.eye)).Unit3();
        const CameraVec db = (CameraVec::Load(b.target) - CameraVec::Load(b.eye)).Unit3();
        // The clamp keeps rounding from pushing the dot product of two unit vectors beyond 1.
        const float dot = std::fmax(-1.0f, std::fmin(1.0f, da.Dot3(db)));
        // Gives the angle between the two view directions. A dot of -0.8 has a sine of 0.6 and an
        // angle of about 2.5, above the limit of 2.36, so the earlier key is held.
        const float angle = std::atan2(std::sqrt(std::fmax(0.0f, 1.0f - dot * dot)), dot);
        if (angle > pre_battle_camera::kCutAngle) at = lower;
    }
    vqd::cgs_camera_sample s{};
    // Sampling comes before the advance, so the first update shows frame 0.
    vqd::cgs_camera_motion_evaluate(m_path, &s, at);
    // With bit 0 set time stands still, but the view is still evaluated and written.
    if ((m_flags & 1u) == 0) {
        // The rate is in keys per second against a base of 60: rate 30 with a scaled step of 1
        // advances the frame by 0.5.
        float step = CameraScaledStep() * m_rate * 0.016666668f;
        const CMission* mission = GetCurrentMission();
        if (mission != nullptr && mission->m_kind == pre_battle_camera::kMissionTypeHalfSpeed &&
            CameraDoubleStep() == 0)
            step *= 0.5f;
        m_frame += step;
    }
    const CameraVec origin = CameraVec::Load(m_origin).NoW();
    (RotateVectorY16(CameraVec::Load(s.eye).NoW(), m_heading) + origin).Store(m_eye);
    (RotateVectorY16(CameraVec::Load(s.target).NoW(), m_heading) + origin).Store(m_target);
    // The up vector is a direction, so it is turned by the heading but gets no origin added.
    RotateVectorY16(CameraVec::Load(s.up).NoW(), m_heading).Store(m_up);
    SetFov(s.field_of_view);
}

// Plays a track instead of a clip. Heading, up vector and field of view are not touched here, and
// the frame advances by the scaled step without a rate.
void CCameraMotion::UpdateTrack() {
    if (m_frame >= static_cast<float>(m_track->length)) return;
    const CameraVec origin = CameraVec::Load(m_origin).NoW();
    vqd::cgs_channel_record sample;
    // The eye is read from the record's rotation values and, further down, the target from its
    // translation; both are used as plain positions.
    vqd::cgs_anim_track_sample(m_track, 0, m_frame, pre_battle_camera::kTrackEyeGroup, &sample);
    float out[4];
    (CameraVec::Load(sample.rotation).NoW() + origin).Store(out);
    // The base version is called on purpose: this class's own SetEye would overwrite m_origin, and
    // the offset would grow with each update.
    CCameraBase::SetEye(out);
    vqd::cgs_anim_track_sample(m_track, 0, m_frame, pre_battle_camera::kTrackTargetGroup, &sample);
    (CameraVec::Load(sample.translation).NoW() + origin).Store(out);
    CCameraBase::SetTarget(out);
    if ((m_flags & 1u) == 0) m_frame += CameraScaledStep();
}

// ---------------------------------------------------------------------------------------------------------
// effect data

bool PreBtlEffectSwap(uint8_t* data, size_t size) {
    if (data == nullptr || size < pre_battle_camera::kEffectHeaderBytes) return false;
    const uint32_t length = pre_battle_camera::LoadBig32(data + 16);
    // The length counts from byte 16. The size is at least 32 here, so the subtraction cannot
    // wrap.
    if (length > size - 16) return false;
    // Reverses each whole word in place, beginning with the length itself; the first 16 bytes and
    // an incomplete last word stay. A second run would read the length reversed, 64 as 0x40000000,
    // so callers must remember that a buffer has been swapped.
    for (size_t i = 0; i + 4 <= length; i += 4) {
        uint8_t* w = data + 16 + i;
        const uint8_t b0 = w[0], b1 = w[1];
        w[0] = w[3];
        w[1] = w[2];
        w[2] = b1;
        w[3] = b0;
    }
    return true;
}

bool PreBtlEffectTable(const uint8_t* data, size_t size, size_t* offset) {
    *offset = 0;
    if (data == nullptr || size < pre_battle_camera::kEffectHeaderBytes) return false;
    // Read in host order, so the buffer has to go through PreBtlEffectSwap first.
    const uint32_t at = static_cast<uint32_t>(pre_battle_camera::LoadNative32(data + 24));
    // The table must start behind the 32-byte header and inside the buffer; otherwise the offset
    // stays 0.
    if (at == 0 || at < pre_battle_camera::kEffectHeaderBytes || at >= size) return false;
    *offset = at;
    return true;
}

// Needs i below m_count. Later entries move down in order and the freed last slot is cleared. The
// player is not destroyed here; that is the caller's part.
void PreBtlEffectList::RemoveAt(uint32_t i) {
    for (uint32_t j = i + 1; j < m_count; ++j) m_entries[j - 1] = m_entries[j];
    --m_count;
    m_entries[m_count] = PreBtlEffectEntry{};
}

void PreBtlEffectList::Release() {
    for (uint32_t i = 0; i < m_count;) {
        PreBtlEffectEntry& e = m_entries[i];
        // Without bit 0 an entry is running out: Update no longer gives it the camera's frame and
        // destroys it once it has finished. Those already finished go at once.
        e.flags &= ~1u;
        if (e.player != nullptr && e.player->IsFinished()) {
            DestroyEffectPlay(e.player);
            RemoveAt(i);
            // The next entry has moved into slot i, so i stays.
            continue;
        }
        ++i;
    }
}

// Appends behind entries that are still running out, so these take up part of the capacity.
void PreBtlEffectList::Fill(const uint8_t* table, size_t tableBytes) {
    size_t at = 0;
    while (m_count < kPreBtlEffectCapacity && at + pre_battle_camera::kElementHeaderBytes <= tableBytes) {
        const uint8_t* element = table + at;
        int32_t w[8];
        std::memcpy(w, element, sizeof w);
        // A -1 in any of the first four words marks the end of the table.
        if (w[0] == -1 || w[1] == -1 || w[2] == -1 || w[3] == -1) break;
        // The payload must lie inside the table: a size that runs past it ends the walk.
        const uint32_t payload = static_cast<uint32_t>(w[5]);
        // The loop condition guarantees room for the header, so the subtraction cannot wrap. A
        // negative size turns into a huge unsigned one and ends the walk too.
        if (payload > tableBytes - at - pre_battle_camera::kElementHeaderBytes) break;
        PreBtlEffectEntry entry{};
        entry.player = CreateEffectPlay(element);
        entry.value = w[6];
        entry.flags = 1u;
        // The last word holds two things: 13 sets flag 2 through its bit 8 and leaves channel 5 in
        // the low three bits.
        if ((static_cast<uint32_t>(w[7]) & 8u) != 0) entry.flags |= 2u;
        if (!IsEffectPlayReady(element)) entry.flags |= 4u;
        entry.channel = static_cast<uint32_t>(w[7]) & 7u;
        m_entries[m_count++] = entry;
        // A payload of 96 bytes puts the next element 128 bytes further on.
        at += pre_battle_camera::kElementHeaderBytes + payload;
    }
}

void PreBtlEffectList::Update(float frame) {
    for (uint32_t i = 0; i < m_count; ++i) {
        PreBtlEffectEntry& e = m_entries[i];
        if (e.player == nullptr) continue;
        if ((e.flags & 1u) != 0) {
            // A live entry is updated just while its player is active at this frame; outside that
            // span it waits in the list.
            if (e.player->IsActive(frame)) e.player->Update(frame, nullptr, nullptr, 0, nullptr, 1);
        } else if (e.player->IsFinished()) {
            DestroyEffectPlay(e.player);
            e.player = nullptr;
        } else {
            // Released entries get -1 in place of a frame until they report that they are
            // finished.
            e.player->Update(-1.0f, nullptr, nullptr, 0, nullptr, 1);
        }
    }
    // Removal is a pass of its own, so the loop above can walk the list without entries moving
    // under it.
    for (uint32_t i = 0; i < m_count;) {
        if (m_entries[i].player == nullptr) RemoveAt(i);
        else ++i;
    }
}

void PreBtlEffectList::Draw() {
    for (uint32_t i = 0; i < m_count; ++i)
        if (m_entries[i].player != nullptr) m_entries[i].player->Draw();
}

// Destroys the players at once, finished or not, unlike Release, which lets them run out.
void PreBtlEffectList::Clear() {
    for (uint32_t i = 0; i < m_count; ++i) {
        if (m_entries[i].player != nullptr) DestroyEffectPlay(m_entries[i].player);
        m_entries[i] = PreBtlEffectEntry{};
    }
    m_count = 0;
}

// ---------------------------------------------------------------------------------------------------------
// preload (158)

CActionPreloadMotionCam::CActionPreloadMotionCam(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    // The current scenario names its pre-battle camera ("rnd": the automatic one, nothing to preload).
    if (g_pScenarioManager != nullptr)
        OpenArchive(g_pScenarioManager->GetCurrentParamText(pre_battle_camera::kScenarioCameraParam));
}

CActionPreloadMotionCam::~CActionPreloadMotionCam() {
    FreeBuffers();
    DeleteArchive();
}

void CActionPreloadMotionCam::OpenArchive(const char* name) {
    // The old archive goes first, so a refused name leaves none, and IsReady then answers ready.
    DeleteArchive();
    if (name == nullptr || name[0] == '\0' || std::strcmp(name, "rnd") == 0) return;
    char path[260];
    const int n = std::snprintf(path, sizeof path, "data/pre_btl_cam/%s.par", name);
    // A path that did not fit would name another file, so it is not opened.
    if (n < 0 || static_cast<size_t>(n) >= sizeof path) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    m_archive = new CFileArchivePreBtlCam(path, vqd::eHEAP_CATEGORY_INSTANCE, nullptr, 2);
    vqd::heap_pop_category();
}

// No archive counts as ready, so nobody waits for a load that was not started.
int32_t CActionPreloadMotionCam::IsReady() const { return m_archive == nullptr || m_archive->IsLoaded() ? 1 : 0; }

// Deletes nothing itself: Update drops the archive and ends the action once the archive reports
// loaded.
void CActionPreloadMotionCam::RequestRelease() {
    if (m_archive != nullptr) m_archive->CancelLoad();
    m_flags |= 1u;
}

void CActionPreloadMotionCam::Update() {
    if ((m_flags & 1u) != 0 && m_archive != nullptr && m_archive->IsLoaded()) {
        DeleteArchive();
        Kill();
    }
}

void CActionPreloadMotionCam::LoadCameraData(const char* path) {
    // Cameras made from the old data hold their own copy, so it can be freed here.
    vqd::heap_free(m_cameraData);
    m_cameraData = pre_battle_camera::ReadWhole(path, &m_cameraSize);
}

void CActionPreloadMotionCam::LoadEffectData(const char* path) {
    size_t size = 0;
    void* data = pre_battle_camera::ReadWhole(path, &size);
    SetSecondData(data, size);
}

// Takes ownership of the buffer. Passing the one already held does not free it, but still marks it
// as unprepared.
void CActionPreloadMotionCam::SetSecondData(void* buffer, size_t size) {
    if (buffer != m_secondData) vqd::heap_free(m_secondData);
    m_secondData = buffer;
    m_effectSize = buffer != nullptr ? size : 0;
    // The swapped and linked flags describe the buffer: a new buffer starts unprepared.
    m_flags &= ~6u;
}

void CActionPreloadMotionCam::FreeBuffers() {
    vqd::heap_free(m_cameraData);
    m_cameraData = nullptr;
    m_cameraSize = 0;
    // Passing null frees the effect buffer and clears its size and flags in one go.
    SetSecondData(nullptr);
}

void CActionPreloadMotionCam::DeleteArchive() {
    delete m_archive;
    m_archive = nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// the authored motion (154, 157)

CActionPreBtlCamMotion::CActionPreBtlCamMotion(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId),
      m_cameraKind(id == kPreBtlCamHeldId ? kCameraKindPreBattleStatic : kCameraKindMotion) {}

CActionPreBtlCamMotion::~CActionPreBtlCamMotion() {
    ReleaseOwnArchive();
    pre_battle_camera::RequestRemove(&m_cameraId);
    vqd::heap_free(m_cameraData);
    vqd::heap_free(m_effectData);
    m_effects.Clear();
}

// Fixes the motion at the world origin with no turn, so it plays in the coordinates it was stored
// with. SetOrigin and SetHeading do nothing after this.
void CActionPreBtlCamMotion::LockPlacement() {
    for (float& v : m_origin) v = 0.0f;
    m_heading = 0;
    m_flags2 |= 4u;
}

// The values are handed over when CreateCamera runs; a camera that already exists keeps its
// placement.
void CActionPreBtlCamMotion::SetPlacement(const float* origin, int32_t heading) {
    SetOrigin(origin);
    SetHeading(heading);
}

void CActionPreBtlCamMotion::SetOrigin(const float* origin) {
    if ((m_flags2 & 4u) == 0 && origin != nullptr) std::memcpy(m_origin, origin, sizeof m_origin);
}

void CActionPreBtlCamMotion::SetHeading(int32_t heading) {
    if ((m_flags2 & 4u) == 0) m_heading = heading;
}

// Looked up again on each call, as the manager may have dropped the camera. A non-null result also
// means that the manager exists, which Start and IsCurrent rely on.
CCameraMotion* CActionPreBtlCamMotion::GetCamera() const {
    if (m_cameraId < 0 || g_pActionCameraManager == nullptr) return nullptr;
    return dynamic_cast<CCameraMotion*>(g_pActionCameraManager->FindCamera(m_cameraId));
}

void CActionPreBtlCamMotion::CreateCamera(void* data, size_t size) {
    // Without data the camera already in place is kept.
    if (data == nullptr) return;
    pre_battle_camera::RequestRemove(&m_cameraId);
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    auto* camera = new CCameraMotion();
    vqd::heap_pop_category();
    m_cameraId = pre_battle_camera::RegisterCamera(camera, "CCameraMotion");
    // The registration has deleted the camera in this case.
    if (m_cameraId < 0) return;
    // If loading fails the camera stays registered but has nothing to play, so it counts as
    // finished.
    camera->LoadCameraMotion(data, size);
    // Origin and heading come after the load, which resets both to zero.
    camera->SetEye(m_origin);
    camera->SetHeading(m_heading);
    camera->m_kind = m_cameraKind;
    m_flags2 |= 1u;
}

void CActionPreBtlCamMotion::SetupEffects(uint8_t* data, size_t size) {
    if (data == nullptr) return;
    CActionPreloadMotionCam* preload = pre_battle_camera::Preload();
    // The motion action may be given the preload's buffer or its own; who remembers the swap
    // depends on which one it is.
    const bool shared = preload != nullptr && preload->GetEffectData() == data;
    // The swap happens once per buffer: the preload's flag covers its buffer, this action's own buffer is
    // remembered here.
    const bool swapped = shared ? preload->IsSwapped() != 0 : m_swappedBuffer == data;
    if (!swapped) {
        // A refused buffer leaves the effects of the previous one running.
        if (!PreBtlEffectSwap(data, size)) return;
        if (shared) preload->SetSwapped();
        else m_swappedBuffer = data;
    }
    // The table is kept as an offset into the buffer, checked against its size.
    if (shared) preload->SetLinked();
    size_t offset = 0;
    vqd::heap_push_category(9, 0);
    // Old effects are let go before the new ones are added, so both can be in the list for a
    // while.
    m_effects.Release();
    if (PreBtlEffectTable(data, size, &offset)) m_effects.Fill(data + offset, size - offset);
    vqd::heap_pop_category();
    // Set even when no table was found: it says that the set-up ran, not that there are effects.
    m_flags2 |= 2u;
}

// Builds the camera and effects without showing them; Start makes the switch.
void CActionPreBtlCamMotion::StartFromPreload() {
    CActionPreloadMotionCam* preload = pre_battle_camera::Preload();
    if (preload == nullptr) return;
    CreateCamera(preload->GetCameraData(), preload->GetCameraDataSize());
    SetupEffects(static_cast<uint8_t*>(preload->GetEffectData()), preload->GetEffectDataSize());
}

void CActionPreBtlCamMotion::LoadCameraData(const char* path) {
    vqd::heap_free(m_cameraData);
    m_cameraData = pre_battle_camera::ReadWhole(path, &m_cameraSize);
    CreateCamera(m_cameraData, m_cameraSize);
}

void CActionPreBtlCamMotion::LoadEffectData(const char* path) {
    vqd::heap_free(m_effectData);
    // The heap may give the new buffer the address of the one just freed; without this reset it
    // would be taken for already swapped.
    m_swappedBuffer = nullptr;
    m_effectData = pre_battle_camera::ReadWhole(path, &m_effectSize);
    SetupEffects(static_cast<uint8_t*>(m_effectData), m_effectSize);
}

void CActionPreBtlCamMotion::LoadOwnArchive(const char* path) {
    // A live preload already holds the archive, so this action opens one of its own just when
    // there is none.
    if (pre_battle_camera::Preload() != nullptr || path == nullptr) return;
    ReleaseOwnArchive();
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    m_ownArchive = new CFileArchivePreBtlCam(path, vqd::eHEAP_CATEGORY_INSTANCE, nullptr, 2);
    vqd::heap_pop_category();
}

bool CActionPreBtlCamMotion::IsReady() const {
    // Here the preload's own IsReady has to be asked for the loading state.
    if (pre_battle_camera::Preload() != nullptr) return true;
    return m_ownArchive == nullptr || m_ownArchive->IsLoaded();
}

void CActionPreBtlCamMotion::ReleaseOwnArchive(int32_t, int32_t) {
    delete m_ownArchive;
    m_ownArchive = nullptr;
}

void CActionPreBtlCamMotion::Start() {
    if (GetCamera() == nullptr) return;
    g_pActionCameraManager->RequestSwitch(m_cameraId, 1, 0);
    auto* free = dynamic_cast<CCameraFree*>(g_pActionCameraManager->FindFreeCamera());
    if (free == nullptr) return;
    // With 0 or 1 opponents the free camera is placed to the side; with more, or an unknown count,
    // the offset is 0.
    const int32_t opponents = pre_battle_camera::OpponentCount();
    free->PlaceAtHeading(opponents >= 0 && opponents < 2 ? pre_battle_camera::kSideTurn : 0, 0);
}

void CActionPreBtlCamMotion::Pause() {
    if (CCameraMotion* c = GetCamera()) c->Pause();
}
void CActionPreBtlCamMotion::Rewind() {
    if (CCameraMotion* c = GetCamera()) c->Rewind();
}
void CActionPreBtlCamMotion::JumpToEnd() {
    if (CCameraMotion* c = GetCamera()) c->JumpToEnd();
}
// A missing camera gives 0, while a camera with nothing loaded gives 1.
int32_t CActionPreBtlCamMotion::IsFinished() const {
    const CCameraMotion* c = GetCamera();
    return c != nullptr && c->IsFinished() ? 1 : 0;
}
int32_t CActionPreBtlCamMotion::IsCurrent() const {
    return GetCamera() != nullptr && g_pActionCameraManager->GetCurrentCameraId() == m_cameraId ? 1 : 0;
}
float CActionPreBtlCamMotion::GetFrame() const {
    const CCameraMotion* c = GetCamera();
    return c != nullptr ? c->GetFrame() : 0.0f;
}
// -1 tells a missing camera from an empty one, whose end frame is 0.
float CActionPreBtlCamMotion::GetEndFrame() const {
    const CCameraMotion* c = GetCamera();
    return c != nullptr ? c->GetEndFrame() : -1.0f;
}

void CActionPreBtlCamMotion::RemoveCamera() {
    pre_battle_camera::RequestRemove(&m_cameraId);
    vqd::heap_free(m_cameraData);
    m_cameraData = nullptr;
    m_cameraSize = 0;
}

void CActionPreBtlCamMotion::FreeEffectBuffer() {
    vqd::heap_free(m_effectData);
    m_effectData = nullptr;
    m_effectSize = 0;
    // Forgotten together with the buffer, as its address may be used again.
    m_swappedBuffer = nullptr;
}

void CActionPreBtlCamMotion::Update() {
    CCameraMotion* camera = GetCamera();
    if (camera == nullptr || IsCurrent() == 0) return;
    float t = camera->GetFrame();
    // Keeps the effects' time 0.01 short of the end: when the camera rests at frame 120 they are
    // updated at 119.99.
    if (camera->GetEndFrame() - t < pre_battle_camera::kEndMargin) t = camera->GetEndFrame() - pre_battle_camera::kEndMargin;
    m_effects.Update(t);
    // The manager is showing another camera, so the free camera is updated from here to stay
    // current until it takes over.
    if (CCameraBase* free = g_pActionCameraManager->FindFreeCamera()) free->Update();
}

void CActionPreBtlCamMotion::Draw() {
    if (IsCurrent() != 0) m_effects.Draw();
}

// ---------------------------------------------------------------------------------------------------------
// the automatic connecting shot (155)

CActionPreBtlCamAuto::~CActionPreBtlCamAuto() {
    ReleaseShots();
    RemoveCamera();
}

void CActionPreBtlCamAuto::ReleaseShots() {
    delete[] m_shots;
    m_shots = nullptr;
    m_shotCount = 0;
}

void CActionPreBtlCamAuto::RemoveCamera() { pre_battle_camera::RequestRemove(&m_cameraId); }

// Prepares one shot and its camera without showing it; Switch does that.
void CActionPreBtlCamAuto::Start(const AutoMotionSubject* subjects, int32_t /*count*/) {
    ReleaseShots();
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    m_shots = new (std::nothrow) AutoMotionCamRotateConnect[1];
    vqd::heap_pop_category();
    // The nothrow form gives null when memory runs out; the action then has no shots and no
    // camera.
    if (m_shots == nullptr) return;
    m_shotCount = 1;
    m_duration = kPreBtlAutoDuration;
    m_time = 0;
    m_carry = 0.0f;
    m_shots[0].Setup(subjects, 0, kPreBtlAutoDuration);
    RemoveCamera();
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    auto* camera = new AutoMotionCam();
    vqd::heap_pop_category();
    m_cameraId = pre_battle_camera::RegisterCamera(camera, "AutoMotionCam");
    // Gives the camera its view for time 0 before it can be switched to. It copes with a failed
    // registration, as the id is then -1.
    ApplyTime();
}

int32_t CActionPreBtlCamAuto::HasPlayableShot() const {
    for (int32_t i = 0; i < m_shotCount; ++i)
        if (m_shots[i].HasGoal() != 0) return 1;
    return 0;
}

// A shot set up without a free camera has no goal: its camera would show nothing, so the view stays where
// it is and the shot is over at once, so that nothing waits for it to play.
void CActionPreBtlCamAuto::Switch() {
    if (m_shotCount > 0 && HasPlayableShot() == 0) {
        JumpToEnd();
        return;
    }
    // Asks the manager to change over; Update stands still until the camera has become current.
    if (m_cameraId >= 0 && g_pActionCameraManager != nullptr) g_pActionCameraManager->RequestSwitch(m_cameraId, 1, 0);
}

int32_t CActionPreBtlCamAuto::IsCurrent() const {
    return m_cameraId >= 0 && g_pActionCameraManager != nullptr &&
                   g_pActionCameraManager->GetCurrentCameraId() == m_cameraId
               ? 1
               : 0;
}

void CActionPreBtlCamAuto::ApplyTime() {
    CCameraBase* camera = m_cameraId >= 0 && g_pActionCameraManager != nullptr
                              ? g_pActionCameraManager->FindCamera(m_cameraId)
                              : nullptr;
    // The first shot whose window holds the time is applied. If none does, the camera keeps its
    // last view.
    for (int32_t i = 0; i < m_shotCount; ++i) {
        AutoMotionCamRotateConnect& shot = m_shots[i];
        if (!shot.IsInWindow(m_time)) continue;
        // A shot set up without a free camera has no goal and is not played.
        if (shot.HasGoal() == 0) return;
        shot.Update(m_time);
        if (camera != nullptr) {
            camera->SetEye(shot.GetEye());
            camera->SetTarget(shot.GetTarget());
            camera->SetFov(shot.GetFov());
            std::memcpy(camera->m_up, shot.GetUp(), sizeof camera->m_up);
        }
        return;
    }
}

void CActionPreBtlCamAuto::Update() {
    if (IsCurrent() == 0) return;
    // Time runs in hundredths of a frame at 60 per second: 50 units a frame, 9000 in 180 frames, slowed or
    // sped up with this action's own time scale.
    const float frameSeconds = g_pActionManager != nullptr ? g_pActionManager->m_frameLength : 1.0f / 60.0f;
    // At 1/60 second and factor 1 this is 50; at factor 0.5 it is 25.
    const float x = frameSeconds * 3000.0f * GetTimeFactor() + m_carry;
    const float whole = std::trunc(x);
    m_time += static_cast<int32_t>(whole);
    // The fraction is carried over so that uneven frames lose no time: at 1/64 second 46.875 adds
    // 46 and keeps 0.875, and the next frame adds 47.
    m_carry = x - whole;
    ApplyTime();
}

// ---------------------------------------------------------------------------------------------------------
// the hand-over view (156)

CActionPreBtlCamConnect::CActionPreBtlCamConnect(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    // Constructing the action is enough to freeze the view.
    Start();
}

CActionPreBtlCamConnect::~CActionPreBtlCamConnect() { RemoveCamera(); }

void CActionPreBtlCamConnect::RemoveCamera() { pre_battle_camera::RequestRemove(&m_cameraId); }

void CActionPreBtlCamConnect::Start() {
    if (g_pActionCameraManager == nullptr) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    auto* camera = new CCameraStatic();
    vqd::heap_pop_category();
    m_cameraId = pre_battle_camera::RegisterCamera(camera, "CCameraStatic");
    CameraVec frozenEye{};
    CCameraBase* current = g_pActionCameraManager->GetCurrentCamera();
    // The id is tested first because a failed registration has deleted the camera.
    if (m_cameraId >= 0 && current != nullptr) {
        camera->SetEye(current->m_eye);
        camera->SetTarget(current->m_target);
        std::memcpy(camera->m_up, current->m_up, sizeof camera->m_up);
        camera->SetFov(current->GetFov());
        // The view is built now, so the camera has one ready before it is switched to.
        camera->UpdateView();
        camera->m_kind = kCameraKindPreBattleStatic;
        g_pActionCameraManager->RequestSwitch(m_cameraId, 1, 0);
        // Without a current camera the frozen eye stays at the world origin.
        frozenEye = CameraVec::Load(current->m_eye);
    }
    auto* free = dynamic_cast<CCameraFree*>(g_pActionCameraManager->FindFreeCamera());
    if (free == nullptr) return;
    int32_t offset = 0;
    const int32_t opponents = pre_battle_camera::OpponentCount();
    if (opponents >= 0 && opponents < 2) {
        offset = pre_battle_camera::kSideTurn;
        if (Fighter* player = GetPlayerFighter()) {
            EntityVec4 q;
            player->GetPosition(&q);
            const CameraVec forward = RotateVectorY16(CameraVec{0.0f, 0.0f, 1.0f, 0.0f}, player->GetAngle());
            // Runs from the eye to the player. With the player at the origin facing +z, an eye at
            // x = 2 gives d.x = -2 and a cross product y of 2, so the offset is negated; an eye at
            // x = -2 gives -2 and keeps it.
            const CameraVec d = CameraVec{q.x, q.y, q.z, 0.0f} - frozenEye;
            // The y component of the cross product: which side of the player's facing the frozen eye is on.
            if (d.Cross3(forward).y > 0.0f) offset = -pre_battle_camera::kSideTurn;
        }
    }
    // Places the free camera for the hand-over; its offset stays 0 unless there are 0 or 1
    // opponents.
    free->PlaceAtHeading(offset, 0);
}

void CActionPreBtlCamConnect::Update() {
    if (m_cameraId < 0 || g_pActionCameraManager == nullptr) return;
    CCameraBase* camera = g_pActionCameraManager->FindCamera(m_cameraId);
    if (camera == nullptr || camera->IsCurrent() == 0) return;
    // The free camera is not the one shown, so it is updated from here while the frozen view is
    // up.
    if (CCameraBase* free = g_pActionCameraManager->FindFreeCamera()) free->Update();
}

// ---------------------------------------------------------------------------------------------------------
// archive members

void PreBattleCameraTakeCmt(CActionPreBtlCamMotion* player, const char* memberPath) {
    if (player == nullptr || memberPath == nullptr) return;
    // A long path is cut in this stored copy; the load below uses the full one.
    std::snprintf(player->m_cameraPath, sizeof player->m_cameraPath, "%s", memberPath);
    ++player->m_cmtTakes;
    // Loading also replaces the player's camera at once, with the placement set so far.
    player->LoadCameraData(memberPath);
}

void PreBattleCameraTakeBin(CActionPreBtlCamMotion* player, const char* memberPath) {
    if (player == nullptr || memberPath == nullptr) return;
    std::snprintf(player->m_paramPath, sizeof player->m_paramPath, "%s", memberPath);
    ++player->m_binTakes;
    // Swaps the data and fills the effect list right away, so no further set-up call is needed.
    player->LoadEffectData(memberPath);
}

void MotionCamPreloadTakeCmt(CActionPreloadMotionCam* preload, const char* memberPath) {
    if (preload == nullptr || memberPath == nullptr) return;
    std::snprintf(preload->m_cameraPath, sizeof preload->m_cameraPath, "%s", memberPath);
    ++preload->m_cmtTakes;
    // Just stores the data; a camera is made from it when a motion action calls StartFromPreload.
    preload->LoadCameraData(memberPath);
}
