// A stream port: one slot that plays one long audio file at a time through the sound kit. The port adds a
// per-frame state machine (prepare, start, fades, pauses, stop), three pause reasons and the mapping from
// the game's 0-100 volume, the port's volume category and the user's settings to the kit's linear volume.
// stream_port<Policy> derives from the policy that owns the kit player; PolicyADX2T is the only one.
#pragma once

#include <atomic>
#include <cstdint>

namespace plat::sound {
struct player;
}

// The kit player policy: owns one kit player and its work area and turns the port's requests into kit
// calls. The level word is written by the kit's mixing thread and read here on the main thread.
class PolicyADX2T {
public:
    PolicyADX2T() = default;
    virtual ~PolicyADX2T();
    PolicyADX2T(const PolicyADX2T&) = delete;
    PolicyADX2T& operator=(const PolicyADX2T&) = delete;

    // Creates the kit player (the group, port count and configuration are not used by this policy); 1, or 0
    // when its work area or the kit player cannot be had.
    virtual int32_t Create(int32_t group, int32_t portCount, int32_t configuration);
    virtual int32_t IsCreated() const { return m_created; }

    void DestroyPlayer();
    // Plays name (its extension replaced by ".adx", "sound" by "snda2") from the start at volume 0.
    void SetFileAndStart(const char* name);
    void PauseKit(int32_t flag);
    void StopKit();
    void UpdateKit();
    // The kit status mapped: stopped 3, preparing 1, playing 2, play end 4, anything else 0.
    int32_t GetPlayerStatus() const;
    // The kit's own status (plat::sound::player_status), 0 without a player.
    int32_t GetKitStatus() const;
    bool IsKitPlaying() const;
    bool IsPlayEnd() const;
    bool IsKitPaused() const;
    // Attenuation in units of 1/332.2 decade (-960..0) → the kit's linear volume, then a kit update.
    void SetAttenuation(int32_t attenuation);
    void SetBandPass(float lowHz, float highHz);
    void SetMode(int32_t flag);
    // The peak level since the last call, 0-32768; the level word is reset.
    int32_t TakePeakLevel();
    int64_t GetTimeSamples() const;
    int64_t GetLengthSamples() const;
    int32_t GetPlaybackLevel() const;
    float GetPlaySeconds96k() const;
    void* GetFilter() const { return m_filter; }
    plat::sound::player* GetKitPlayer() const { return m_player; }

    // The kit's sample callback: the largest sample over every channel (from 0; negative samples do not
    // raise it) as a fraction of full scale. Format 0: 16-bit samples; 1: 32-bit floats; others: 0.
    static void LevelCallback(void* user, uint32_t format, uint32_t channels, uint32_t samples,
                              int16_t* const* data);
    // Hz (clamped to 24-24,000) → 0-1 on a log scale: 24 Hz 0, 24 kHz 1.
    static float FrequencyToCutoff(float hz);
    // The attenuation of a linear level: -960 at 0.002 or less, else trunc(log10(level) × 332.2) in -960..0.
    static int32_t LevelToAttenuation(float level);

protected:
    plat::sound::player* m_player = nullptr;
    void* m_work = nullptr;
    uint32_t m_playbackId = 0;
    int8_t m_created = 0;
    void* m_filter = nullptr;  // never set by this policy
    std::atomic<float> m_level{0.0f};
};

// Port states.
enum StreamPortState : int32_t {
    kPortIdle = 0,
    kPortPreparing = 1,
    kPortPrepared = 2,
    kPortFadingIn = 3,
    kPortPlaying = 4,
    kPortFadingOutToStop = 5,
    kPortFadingToSaved = 6,
    kPortPaused = 7,
    kPortFadingOutToPause = 8,
    kPortFinished = 9,
    kPortVolumeFading = 10,
};

// Pause reasons.
constexpr uint32_t SystemPauseFlag = 1;
constexpr uint32_t UserPauseFlag = 2;
constexpr uint32_t HoldFlag = 4;

constexpr uint32_t kStreamNameChars = 260;
constexpr uint32_t kStreamNoHandle = 0xFFFFFFFFu;

template <class Policy>
class stream_port : public Policy {
public:
    stream_port();
    ~stream_port() override;

    int32_t Create(int32_t group, int32_t portCount, int32_t configuration) override;
    int32_t IsCreated() const override { return Policy::IsCreated(); }
    virtual void SetHandle(uint32_t handle) { m_handle = handle; }
    virtual uint32_t GetHandle() const { return m_handle; }
    virtual void SetFlags(uint32_t bits) { m_flags |= bits; }
    virtual void ClearFlags(uint32_t bits) { m_flags &= ~bits; }
    virtual uint32_t TestFlags(uint32_t bits) const { return m_flags & bits; }
    virtual bool IsKitPlaying() const { return Policy::IsKitPlaying(); }
    virtual bool IsPreparing() const { return m_state == kPortPreparing; }
    virtual bool IsFinished() const { return m_state == kPortFinished; }
    virtual bool IsIdle() const { return m_state == kPortFinished || m_state == kPortIdle; }
    virtual bool IsStarted() const { return m_state > kPortPrepared && m_state != kPortFinished; }
    virtual bool IsPaused() const { return m_state == kPortPaused; }
    virtual bool IsStopping() const { return m_state == kPortFadingOutToStop || m_state == kPortFadingOutToPause; }
    // Copies the name, at most 259 characters.
    virtual void SetName(const char* name);
    virtual const char* GetName() const { return m_name; }
    virtual void SetCategory(int32_t category) { m_category = category; }
    virtual int32_t GetCategory() const { return m_category; }
    virtual int32_t GetState() const { return m_state; }
    virtual int32_t GetPlayerStatus() const { return Policy::GetPlayerStatus(); }
    virtual int32_t GetCreatedCopy() const { return m_createdCopy; }
    virtual int32_t GetOutputVolume() const { return static_cast<int32_t>(m_outputVolume); }
    virtual int32_t GetVolume() const { return static_cast<int32_t>(m_target); }
    virtual int32_t HasStartParam() const { return m_startParamPending; }
    virtual void SetStartParam(int32_t value);
    virtual void Prepare(const char* name, int32_t category, int32_t raw);
    virtual void Play(const char* name, int32_t frames, int32_t raw);
    virtual void PlayData(const void* data, int32_t frames);
    virtual void StartPrepared(int32_t frames);
    virtual void Stop(int32_t frames);
    virtual void Pause(int32_t flag, int32_t frames);
    virtual void ApplyStartParam() {}
    virtual void SystemPause(int32_t flag);
    virtual void ApplyVolume(float volume);
    virtual void FadeIn(int32_t frames);
    virtual void SetVolume(int32_t volume, int32_t frames);
    virtual void Update();

    // Set by the owner after a successful Create.
    void SetCreatedCopy(int32_t created) { m_createdCopy = created; }
    // The port's group (2 BGM, 1 voice, 3 or 2 AIX), given at creation.
    int32_t GetGroup() const { return m_group; }
    float GetCurrentVolume() const { return m_current; }
    float GetOutputVolumeF() const { return m_outputVolume; }
    int32_t GetFramesLeft() const { return m_framesLeft; }
    int32_t GetStartParam() const { return m_startParam; }

private:
    // The name as the kit gets it: copied into a 256-byte buffer (never used as a format).
    void BuildName(char* out, const char* name) const;
    // Ends the stream at once: state Finished, current volume 0, kit stop.
    void StopNow();
    // Returns to Idle with no handle, no name and the idle category.
    void ToIdle();

    uint32_t m_handle = kStreamNoHandle;
    int32_t m_state = kPortIdle;
    uint32_t m_flags = 0;
    float m_current = 100.0f;
    float m_outputVolume = 100.0f;
    float m_step = 0.0f;
    float m_target = 100.0f;
    int32_t m_framesLeft = 0;
    char m_name[kStreamNameChars] = {};
    int32_t m_category = 23;
    int32_t m_createdCopy = 0;
    int32_t m_group = 0;
    int32_t m_startParamPending = 0;
    int32_t m_startParam = 0;
    int32_t m_savedState = 0;
    float m_savedCurrent = 0.0f;
    float m_savedStep = 0.0f;
    float m_savedTarget = 0.0f;
    int32_t m_savedFramesLeft = 0;
};

extern template class stream_port<PolicyADX2T>;
using CSndStreamPort = stream_port<PolicyADX2T>;
