// The gallery's music: stream records prepared silently in advance, one main stream, and the records
// that fade out after being replaced; plus the cue helpers with their cool-downs.
#pragma once

#include <cstdint>

namespace MGShooting {

constexpr uint32_t MakeCue(uint32_t sheet, uint32_t cue) { return sheet << 16 | cue; }
constexpr uint32_t kCueClockTick = MakeCue(718, 9);
constexpr uint32_t kCueRunOver = MakeCue(2, 56);
constexpr uint32_t kCueResultOpen = MakeCue(1, 17);
constexpr uint32_t kCueEnemyBlast = MakeCue(718, 4);
constexpr int32_t kShootingSoundCategory = 18;

// Plays a cue with no position through the cue player.
void PlayCue(uint32_t cue);
void PlayCueAt(uint32_t cue, const float* position);

// The stream calls the records make; the defaults are the engine's, a test puts a scripted one in.
struct ShootingStreamPort {
    uint32_t (*prepare)(const char* path, int32_t category) = nullptr;
    void (*resume)(uint32_t handle, int32_t frames, int32_t volume) = nullptr;
    void (*stop)(uint32_t handle, int32_t frames) = nullptr;
    bool (*isStarted)(uint32_t handle) = nullptr;
    bool (*isPlaying)(uint32_t handle) = nullptr;
    bool (*isActive)(uint32_t handle) = nullptr;
};
// The port in use (the engine's until one is set); null restores the engine's.
const ShootingStreamPort& GetShootingStreamPort();
void SetShootingStreamPort(const ShootingStreamPort* port);

constexpr int32_t kStreamKindNone = 6;
constexpr uint32_t kNoStream = 0xFFFFFFFFu;
// "data/sound/stream/" followed by the kind's file; null for kinds outside 0-5.
const char* ShootingStreamPath(int32_t kind);

struct MGShootingStreamList;

// What tells one gallery's streams from another's: the kind that means none and the file of each kind.
struct ShootingStreamKinds {
    int32_t none;
    const char* (*path)(int32_t kind);
};

// A looping sound that follows an object: switched on it plays its start cue and keeps its loop cue going
// at the object's position; switched off it stops the loop and plays its end cue.
class MGShootingSoundEmitter {
public:
    // Preset 0 (the only one): the gun's firing loop 718/5 and its end 718/6.
    void Init(int32_t preset);
    void Switch(const float* position, bool on);
    void Stop();

    uint32_t m_startCue = 0;
    uint32_t m_endCue = 0;
    uint32_t m_loopCue = 0;
    int32_t m_on = 0;
    uint32_t m_loopHandle = 0xFFFFFFFFu;
    float m_position[4] = {};
    float m_velocity[4] = {};
    float m_ranges[4] = {};
    uint32_t m_flags = 1;
};

struct MGShootingStream {
    int32_t state = 0;  // 0 done or idle, 1 waiting to be prepared, 2 prepared, 3 being released
    int32_t main = 0;
    int32_t kind = kStreamKindNone;
    uint32_t handle = kNoStream;
    MGShootingStream* next = nullptr;
    MGShootingStream* prev = nullptr;
    MGShootingStreamList* list = nullptr;

    bool IsStarted() const;
    bool IsActive() const;
    // Stops a started stream with a 30-frame fade; the record is then done.
    void StopStream();
};

struct MGShootingStreamList {
    MGShootingStream* head = nullptr;
    MGShootingStream* tail = nullptr;
    void Append(MGShootingStream* s);
    void Unlink(MGShootingStream* s);
};

class MGShootingSound {
public:
    MGShootingSound();
    ~MGShootingSound();
    MGShootingSound(const MGShootingSound&) = delete;
    MGShootingSound& operator=(const MGShootingSound&) = delete;
    static MGShootingSound* Instance();

    void PlayMain(int32_t kind);
    void Preload(int32_t kind);
    void StopMain();
    void StopList(MGShootingStreamList& list);
    void StopAll();
    void Update();
    int32_t CountActive() const;
    int32_t GetMainKind() const { return m_main.head != nullptr ? m_main.head->kind : m_kinds->none; }
    bool IsMainBusy() const;
    MGShootingStream* FindPreloaded(int32_t kind) const;

    // Plays the cue at the position unless the counter runs; then the counter is set from the seconds.
    void PlayCooled(uint32_t cue, const float* position, int32_t& counter, float seconds);
    // The explosion cue (718/4) under cool-down A; one random draw every call.
    void PlayExplosion(const float* position);
    // The shot cue (718/3) under cool-down B.
    void PlayShot(const float* position);
    // The background's cue (1113/46) under cool-down C, as A.
    void PlayTrack(const float* position);

    MGShootingStreamList m_preloaded;
    MGShootingStreamList m_main;
    MGShootingStreamList m_fading;
    int32_t m_coolA = 0;
    int32_t m_coolB = 0;
    int32_t m_coolC = 0;

protected:
    // Another gallery's manager: its own kinds, and it registers as that gallery's instance, not as this one.
    explicit MGShootingSound(const ShootingStreamKinds& kinds) : m_kinds(&kinds) {}

private:
    const ShootingStreamKinds* m_kinds;
    void Step(MGShootingStream* s);
    void Free(MGShootingStreamList& list, MGShootingStream* s);
};

}  // namespace MGShooting
