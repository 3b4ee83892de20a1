// The system-sound manager (action 229), the always-present sound action: it finishes the sound start-up
// once the sheet table has loaded (system SE slots, system sheet 1), places the 3-D listener every frame
// and owns the environment sounds of the world: the weather loop whose volume and filter follow the
// player's surroundings, line emitters along roads and rivers, a distant sound that travels past the
// player in the city district, and the ambient SE level that scales every world sound.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/action/snd_fade_ctrl.h"

constexpr int32_t kSoundSysManagerActionId = 229;

// A sound along a segment (a road, a river), heard at the segment's point nearest the player.
struct SndLineEmitter {
    int32_t handle = -1;
    float a[4] = {};
    float b[4] = {};
    uint32_t cueId = 0;
    float radius = 0.0f;
    uint8_t fromEntities = 0;
    uint8_t lookedUp = 0;
    uint32_t entityA = 0;
    uint32_t entityB = 0;
};

class CSndEnvironment {
public:
    static constexpr int32_t kMaxLineEmitters = 4;

    CSndEnvironment();
    void Update();
    void SetupMission(int32_t weatherKind, int32_t unused);
    void Reset();
    void DuckLoop(int32_t silence);
    void RestoreLoop();
    void UpdateLineEmitter(SndLineEmitter& emitter);
    void UpdateDistrict();
    void UpdateInterior();
    // Appends a line emitter; a full list refuses it (reported) and answers false.
    bool AddLineEmitter(const SndLineEmitter& emitter);

    SndLineEmitter m_emitters[kMaxLineEmitters];
    int32_t m_emitterCount = 0;
    int32_t m_weatherKind = 0;
    int32_t m_loopHandle = -1;
    CSndFadeCtrl m_loopVolume;
    CSndFadeCtrl m_loopFilter;
    CSndFadeCtrl m_ambientLevel;
    float m_savedLoopVolume = 0.0f;
    uint8_t m_reverbStage = 0;
    int32_t m_roamingState = 0;
    int32_t m_roamingCounter = 0;
    int32_t m_roamingFrames = 0;
    int32_t m_roamingHandle = -1;
    float m_roamingPosition[4] = {};
    float m_roamingVelocity[4] = {};
};

class CActionSoundSysManager : public CActionBase {
public:
    static constexpr int32_t kMaxSheets = 8;

    CActionSoundSysManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    void Update() override;

    // The current value of the ambient SE level (multiplies every sound played with play flag 0x100).
    float GetAmbientLevel() const { return m_environment.m_ambientLevel.current; }
    // A mission's world begins: the environment sounds are set up for its weather (and time of day).
    void StartAmbience(int32_t weather, int32_t timeOfDay) { m_environment.SetupMission(weather, timeOfDay); }
    // A mission's world ends: the environment is reset (line emitters, weather loop and roaming sound stop
    // and are forgotten).
    void StopAmbientStreams();

    int32_t m_startupState = 0;
    uint32_t m_sheets[kMaxSheets] = {};
    int32_t m_sheetCount = 0;
    int32_t m_listenerMode = 0;  // 0 camera, 1 player
    CSndEnvironment m_environment;
    uint8_t m_footstepEnable = 1;
    uint8_t m_muteFlag = 0;
    int32_t m_playerVoiceOverride = 0;
    int32_t m_hostessVoiceOverride = 0;
    // While set, preloaded AIX streams play in the cut-scene track's volume category (6) instead of their
    // own (15). Nothing in the game sets it.
    uint8_t m_aixPreloadFlag = 0;
    // While set, a heat action leaves the stream configuration as it is (no switch to its preloading one).
    uint8_t m_hactKeepStreams = 0;
    // Runs the manager's first-frame set-up again (a heat action asks for it when it hands the sound back);
    // the record counts the reruns.
    void RerunFirstFrame() {
        OnFirstFrame();
        ++m_firstFrameReruns;
    }
    int32_t m_firstFrameReruns = 0;


private:
    void PlaceListener();
};

// The live system-sound manager, or null.
CActionSoundSysManager* GetSoundSysManager();

// The environment's mute and loop controls (the stream-range manager's flags follow them). A field that
// opens with a heat action holds the environment muted until the opening has played; while it is muted,
// heat-action music controls act outside battles too.
void MuteEnvironmentSound();
void UnmuteEnvironmentSound();
void FadeEnvironmentLoopIn();
// Sets the sound's volume from the player's height: 1 + y / 8, clamped to 0-1 (half at 4 units below
// ground, silent from 8 down).
void ApplyHeightAttenuation(uint32_t handle, const float* position);
// Reserves the system SE sheet slots (kind 0).
void ReserveSystemSeSlots();
