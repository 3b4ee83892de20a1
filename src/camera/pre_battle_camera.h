// The pre-battle cameras: the authored motion camera (ids 154 and 157), the automatic connecting shot
// (155), the hand-over camera (156) and the archive preload (158), with the motion camera they play.
// Minimal for now: no camera data is loaded or played; each action keeps the state its queries read.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/base/heap.h"

#include "src/action/action_base.h"
#include "src/camera/camera_manager.h"

// The camera that plays an authored camera motion (kind 8).
class CCameraMotion : public CCameraBase {
public:
    CCameraMotion() { m_kind = 8; }
    float GetFrame() const { return m_frame; }
    float GetEndFrame() const { return m_endFrame; }
    void SetFrame(float frame) { m_frame = frame; }
    void Rewind() { m_frame = 0.0f; }
    void JumpToEnd() { m_frame = m_endFrame; }
    bool IsFinished() const { return m_frame >= m_endFrame; }
    void Update() override { ++m_updateCount; }

    float m_frame = 0.0f;
    float m_endFrame = 0.0f;
    int32_t m_updateCount = 0;
};

class CActionPreBtlCamMotion : public CActionBase {
public:
    using CActionBase::CActionBase;
    void SetPlacement(const float* origin, int32_t heading) {
        if (m_flags2 & 4u) return;
        for (int i = 0; i < 4; ++i) m_origin[i] = origin[i];
        m_heading = heading;
    }
    const float* GetOrigin() const { return m_origin; }
    int32_t GetHeading() const { return m_heading; }
    // 1 when the preload action exists, else whether its own archive has loaded (1 without one).
    bool IsReady() const { return m_ownArchiveState != 1; }
    // Deletes its own archive loader (the loader's release takes the two arguments).
    void ReleaseOwnArchive(int32_t /*a*/, int32_t /*b*/) {
        m_ownArchiveState = 0;
        ++m_archiveReleases;
    }

    int32_t m_cameraId = -1;
    uint32_t m_flags2 = 0;  // bit 2: placement locked
    float m_origin[4] = {};
    int32_t m_heading = 0;
    int32_t m_ownArchiveState = 0;  // 0 none, 1 loading, 2 loaded
    int32_t m_archiveReleases = 0;
    char m_cameraPath[260] = {};  // the last camera and parameter members it was given
    char m_paramPath[260] = {};
    int32_t m_cmtTakes = 0;
    int32_t m_binTakes = 0;
};

class CActionPreBtlCamAuto : public CActionBase {
public:
    using CActionBase::CActionBase;
    float GetTime() const { return static_cast<float>(m_time) / 100.0f; }
    float GetDuration() const { return static_cast<float>(m_duration) / 100.0f; }
    bool IsDone() const { return m_time >= m_duration; }
    void Rewind() { m_time = 0; }
    void Update() override { ++m_updateCount; }

    int32_t m_time = 0;
    int32_t m_duration = 9000;
    int32_t m_cameraId = -1;
    int32_t m_updateCount = 0;
};

class CActionPreBtlCamConnect : public CActionBase {
public:
    using CActionBase::CActionBase;
    int32_t m_cameraId = -1;
};

class CActionPreloadMotionCam : public CActionBase {
public:
    using CActionBase::CActionBase;
    ~CActionPreloadMotionCam() override { vqd::heap_free(m_secondData); }
    // Takes over a buffer read from a "bin" member of the pre-battle camera pack (freeing the one it held).
    void SetSecondData(void* buffer) {
        vqd::heap_free(m_secondData);
        m_secondData = buffer;
    }

    char m_cameraPath[260] = {};  // the last "cmt" member it was given
    void* m_secondData = nullptr;
    int32_t m_cmtTakes = 0;
};

// The pre-battle camera player takes a "cmt" member (its camera motion) or a "bin" member (its parameter
// data) by path and reads it itself. Minimal for now: the player keeps the path it was given.
inline void PreBattleCameraTakeCmt(CActionPreBtlCamMotion* player, const char* memberPath) {
    if (player == nullptr || memberPath == nullptr) return;
    std::strncpy(player->m_cameraPath, memberPath, sizeof player->m_cameraPath - 1);
    ++player->m_cmtTakes;
}
inline void PreBattleCameraTakeBin(CActionPreBtlCamMotion* player, const char* memberPath) {
    if (player == nullptr || memberPath == nullptr) return;
    std::strncpy(player->m_paramPath, memberPath, sizeof player->m_paramPath - 1);
    ++player->m_binTakes;
}
// The motion-camera preloader takes a "cmt" member by path. Minimal for now: it keeps the path.
inline void MotionCamPreloadTakeCmt(CActionPreloadMotionCam* preload, const char* memberPath) {
    if (preload == nullptr || memberPath == nullptr) return;
    std::strncpy(preload->m_cameraPath, memberPath, sizeof preload->m_cameraPath - 1);
    ++preload->m_cmtTakes;
}
