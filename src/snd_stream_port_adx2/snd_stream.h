// The stream system: the one place where long audio streams play. It owns the ADX and AIX stream port
// tables of the current stream configuration, hands out stream handles (port index in bits 0-15, kind in
// bits 16-23: 0 ADX, 2 AIX, claim serial in bits 24-31; -1 none), switches configurations with fades,
// and runs every port, the preload players, the voice-talk controller and the shop music each frame.
#pragma once

#include <cstdint>

#include "src/snd_stream_port_adx2/stream_port.h"

namespace snd_stream {

using Port = CSndStreamPort;

constexpr int32_t kMaxAdxPorts = 8;
constexpr int32_t kMaxAixPorts = 3;
constexpr int32_t kConfigCount = 9;
constexpr uint32_t kKindAdx = 0;
constexpr uint32_t kKindAix = 2;
constexpr uint32_t kNoHandle = 0xFFFFFFFFu;
constexpr uint32_t kNameChars = 260;

// Configurations.
enum : int32_t {
    kConfigNull = 0,
    kConfigNormal = 1,
    kConfigEvent = 2,
    kConfigVoiceAdv = 3,
    kConfigAppendVoiceTalk = 4,  // never built
    kConfigTenkei = 5,
    kConfigMngSpecial = 6,
    kConfigTestStream = 7,
    kConfigLastBattle = 8,
};

// System states.
enum : int32_t { kUninitialized = 0, kInitializing = 1, kInitialized = 2, kFinalizing = 3 };

// Port groups given at creation.
constexpr int32_t kGroupVoice = 1;
constexpr int32_t kGroupBgm = 2;
constexpr int32_t kGroupAixSeparate = 3;

struct StreamConfigRow {
    int32_t bgmAdx;
    int32_t voiceAdx;
    int32_t aix;
    int32_t aixGroupMode;
    int32_t extra;
};

struct SystemState {
    uint32_t claimCounter;
    uint8_t portsBuilt;
    uint8_t rawNames;
    uint8_t running;
    int32_t adxCount;
    int32_t aixCount;
    Port* aix[kMaxAixPorts];
    int32_t rememberedConfig;
    Port* adx[kMaxAdxPorts];
    int32_t currentConfig;
    int32_t queuedConfig;
    int32_t state;
};
// The one system record; other parts read its state and configurations directly.
SystemState& State();

// ---- lifecycle
void Init();
int32_t Start(int32_t configuration);
int32_t BuildPorts(int32_t configuration);
Port* CreatePort(int32_t group, int32_t portTotal, int32_t configuration);
void DestroyPorts();
void BeginFinalize(int32_t frames);
void FinishFinalize();
void PollFinalize();
void Shutdown();
int32_t SwitchConfig(int32_t configuration, int32_t frames);
void RestoreConfig(int32_t frames);
void RebuildPorts(const char* archiveName);
int32_t AcceptArchive(const char* archiveName, const char* file);
void Update();
void UpdatePorts();

// ---- claiming and playing
uint32_t ClaimAdxPort(int32_t index, const char* name, int32_t category);
uint32_t ClaimAixPort(int32_t index, const char* name);
uint32_t FindFreeAdxPort(const char* name, int32_t category);
uint32_t FindFreeAixPort(const char* name);
void RemapCategory(int32_t* category);
uint32_t PrepareAdx(const char* name, int32_t category, int32_t raw);
uint32_t PrepareAix(const char* name, int32_t mode, int32_t category, int32_t unused, int32_t raw);
uint32_t PlayAdxFade(const char* name, int32_t frames, int32_t volume, int32_t category, int32_t raw);
uint32_t PlayAixFade(const char* name, int32_t frames, int32_t volume, int32_t mode, int32_t category,
                     int32_t unused, int32_t raw);
uint32_t PlayAdxData(const char* name, const void* data, int32_t frames, int32_t volume, int32_t category);
uint32_t PrepareAdxOnPort(const char* name, int32_t index, int32_t category);
uint32_t PrepareAixOnPort(const char* name, int32_t index, int32_t mode, int32_t category);
int32_t StartPreparedAdx(uint32_t handle, int32_t frames, int32_t volume);
int32_t StartPreparedAix(uint32_t handle, int32_t frames, int32_t volume);

// ---- control
int32_t Stop(uint32_t handle, int32_t frames);
int32_t StopAll(int32_t frames);
void StopAllIfRunning();
int32_t Pause(uint32_t handle, int32_t flag, int32_t frames);
void PauseAll(int32_t flag, int32_t frames);
void PauseAllTracked(int32_t flag, int32_t frames);
void ClearPauseLists();
void FreePauseLists();
int32_t SystemPauseAll(int32_t flag);
int32_t SetVolume(uint32_t handle, int32_t volume, int32_t frames);
int32_t GetVolume(uint32_t handle);
int32_t SetMode(uint32_t handle, int32_t flag);
int32_t SetMasterVolume(int32_t volume);
int32_t GetMasterVolume();

// ---- queries
bool IsValidHandle(uint32_t handle);
bool IsActive(uint32_t handle);
bool IsPlaying(uint32_t handle);
bool IsPaused(uint32_t handle);
bool IsStarted(uint32_t handle);
bool IsStopping(uint32_t handle);
uint32_t FindByName(const char* name);
bool AllPortsIdle();
bool AllPortsIdleOrStopping();
bool AnyAdxPortIdle();
bool AnyAdxPortStopping();
bool IsStreamAllowed();
void* GetPortFilter(uint32_t handle);
int64_t GetTimeSamples(uint32_t handle);
int32_t GetTimeFrames(uint32_t handle);
float GetTimeFramesF(uint32_t handle);
float GetTimeSeconds(uint32_t handle);
void GetTimeParts(uint32_t handle, int32_t* hours, int32_t* minutes, int32_t* seconds, int32_t* frames);
float GetLengthFrames(uint32_t handle);
int32_t GetLengthFramesInt(uint32_t handle);
void GetLengthParts(uint32_t handle, int32_t* hours, int32_t* minutes, int32_t* seconds, int32_t* frames);
// Frames at 60 a second → hours, minutes, seconds, frames (any output may be null); all -1 when negative.
void SplitFrames(int32_t count, int32_t* hours, int32_t* minutes, int32_t* seconds, int32_t* frames);

// ---- per-port accessors by index (an index outside the kind's table gives -1, null or 0)
void GetAdxPortTimeParts(int32_t index, int32_t* hours, int32_t* minutes, int32_t* seconds, int32_t* frames);
void GetAixPortTimeParts(int32_t index, int32_t* hours, int32_t* minutes, int32_t* seconds, int32_t* frames);
uint32_t GetAdxPortHandle(int32_t index);
uint32_t GetAixPortHandle(int32_t index);
int32_t GetAdxPortStatus(int32_t index);
int32_t GetAixPortStatus(int32_t index);
const char* GetAdxPortName(int32_t index);
const char* GetAixPortName(int32_t index);
int32_t GetAdxPortState(int32_t index);
int32_t GetAixPortState(int32_t index);
int32_t GetAdxPortOutputVolume(int32_t index);
int32_t GetAixPortOutputVolume(int32_t index);
float GetAdxPortSeconds96k(int32_t index);
float GetAixPortSeconds96k(int32_t index);
int32_t GetAdxPortFilterWord(int32_t index, int32_t word);
void* GetAdxPortHookA(int32_t index);
void* GetAdxPortHookB(int32_t index);

// ---- names
const char* GetConfigName(int32_t configuration);
StreamConfigRow GetConfigRow(int32_t configuration);
const char* GetStateName(int32_t state);

// ---- inert entries kept in the interface
int32_t TouchAdxHandle(uint32_t handle);
void ApplyAdxHook(uint32_t handle);

// ---- the games' ambience
// Starts an .aix stream at full volume on a free port; kNoHandle when it cannot.
inline uint32_t PlayAix(const char* name, int32_t mode, int32_t category, int32_t unused, int32_t raw) {
    return PlayAixFade(name, 0, 100, mode, category, unused, raw);
}
// Stops a stream of the AIX ports with a fade over frames (the second argument is not used); a handle of
// another kind is left playing and gives 0.
inline int32_t StopAix(uint32_t handle, int32_t, int32_t frames) { return ((handle >> 16) & 0xFF) == kKindAix ? Stop(handle, frames) : 0; }
// Resumes the stream when paused and fades its volume (per cent) over frames; 1, or 0 for a bad handle.
inline int32_t SetAixVolume(uint32_t handle, int32_t frames, int32_t volume) {
    if (!IsValidHandle(handle)) return 0;
    if (IsPaused(handle)) Pause(handle, 0, 0);
    return SetVolume(handle, volume, frames);
}

}  // namespace snd_stream
