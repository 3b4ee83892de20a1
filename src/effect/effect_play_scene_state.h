// Elements that change game state for their window: CEffectPlayStgObjFlag (1042) sets a scenario flag of the
// stage and puts it back afterwards; CEffectPlayMovieTex (4) starts and stops a movie texture;
// CEffectPlayMssg (1068) hands its indices to the massage game; CEffectPlayBoat (1085) drives a boat of the
// boat chase; CEffectPlayDummy (0) holds a place.
#pragma once

#include <cstdint>

#include "src/effect/effect_hostess_variant.h"
#include "src/effect/effect_play_cmn.h"

class BoatWake;
class CCSEObjAll;
class CSEObjectRecord;

constexpr uint32_t kMovieTexParamBytes = 256;

// The club-training mode the club-training minigame sets when it is made, from the hostess being raised:
// 0 stores 2, 1 stores 1, any other value stores 0. It is the hostess variant the effect-event players read.
inline void SetCabaTrainingMode(int32_t value) {
    EffectEventPlayerHostessVariant = value == 0 ? 2 : (value == 1 ? 1 : 0);
}

class CEffectPlayStgObjFlag final : public CEffectPlayCmn {
public:
    ~CEffectPlayStgObjFlag() override;
    bool IsActive(float time) override;
    int32_t Update(float time, const void* model, const float* matrices, int32_t matrixCount,
                   CEffectPlayParentBase* parent, int32_t flag) override;
    void Stop() override;
    void Abort() override;

    bool Applied() const { return m_applied != 0; }

private:
    // The flag the kind word names: false without the stage or the flag.
    bool FlagRef(int32_t* group, int32_t* bit) const;
    void Save();
    void Apply();
    void Restore();
    void Release();
    int32_t m_saved = 0;
    int32_t m_applied = 0;
    uint32_t m_selector = 0;
};

// Parameter block: start (u32), end (u32), movie number (u32), 256 bytes of parameters as big-endian words.
class CEffectPlayMovieTex final : public CEffectPlayBase {
public:
    bool Setup(const uint8_t* block, uint32_t size) override;
    bool IsActive(float time) override { return time >= m_times[0] || time < m_times[1]; }
    int32_t Update(float time, const void* model, const float* matrices, int32_t matrixCount,
                   CEffectPlayParentBase* parent, int32_t flag) override;
    const float* GetTimes() override { return m_times; }

    int32_t Handle() const { return m_handle; }

private:
    float m_times[2] = {};
    uint32_t m_movie = 0;
    char m_params[kMovieTexParamBytes + 1] = {};
    float m_lastTime = -1.0f;
    int32_t m_handle = -1;
};

// Elements that carry their record's 16-byte identifier.
class CEffectPlayIdentified : public CEffectPlayCmn {
public:
    void SetIdentifier(const uint8_t* record);
    const uint8_t* Identifier() const { return m_id; }

protected:
    uint8_t m_id[16] = {};
};

class CEffectPlayMssg final : public CEffectPlayIdentified {
public:
    int32_t Update(float time, const void* model, const float* matrices, int32_t matrixCount,
                   CEffectPlayParentBase* parent, int32_t flag) override;
};

// Kind data: mode at 4 (0 boat, 1 wake).
class CEffectPlayBoat final : public CEffectPlayIdentified {
public:
    bool Setup(const uint8_t* block, uint32_t size) override;
    bool IsActive(float time) override;
    int32_t Update(float time, const void* model, const float* matrices, int32_t matrixCount,
                   CEffectPlayParentBase* parent, int32_t flag) override;
    void Stop() override;
    ~CEffectPlayBoat() override;
    const BoatWake* Wake() const { return m_wake; }

private:
    void ReleaseWake();
    uint32_t m_inside = 0;
    BoatWake* m_wake = nullptr;  // mode 1: the wake, made on the first update
};

// The club-training before/after layout, played in step with the element's window: one layout project for
// the whole program, made by the cut-scene's resource request or the first update, and deleted when an
// element stops or goes.
class CEffectPlayCabaikuBeforeAfterCse final : public CEffectPlayCmn {
public:
    ~CEffectPlayCabaikuBeforeAfterCse() override;
    // Played every frame while it has kind data: outside its window it keeps the layout hidden.
    bool IsActive(float /*time*/) override { return m_data.kind != nullptr; }
    int32_t Update(float time, const void* model, const float* matrices, int32_t matrixCount,
                   CEffectPlayParentBase* parent, int32_t flag) override;
    void Stop() override;
    static constexpr const char* kProject = "pjs_kyabaikusei_b_a";
    // The animation whose length is the layout's frame count: the 17th, or the 26th from layout version 17 on.
    static constexpr int32_t kFrameCountAnim = 16;
    static constexpr int32_t kFrameCountAnimNew = 25;
    static constexpr uint16_t kFrameCountNewVersion = 17;
    static CCSEObjAll* Project();
    // Makes the shared project when it does not exist (the scene's resource pass asks for it ahead).
    static void RequestProject();
    // The shared project exists, is set up and built.
    static bool IsProjectReady();
    // The frame count of a layout object by its file's version.
    static float FrameCount(const CSEObjectRecord* record);
};

class CEffectPlayDummy final : public CEffectPlayBase {
public:
    bool IsActive(float time) override { return m_times[0] <= time && time < m_times[1]; }
    const float* GetTimes() override { return m_times; }

private:
    float m_times[2] = {};
};
