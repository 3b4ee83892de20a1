// The cut-scene sound clock: a cut-scene that carries its whole sound track as one AIX stream plays it on
// a stream port through this controller, which turns the stream's play position into a smooth scene time
// in 30-per-second frames. There is one controller for the whole program (GetAuthSyncControler).
#pragma once

#include <cstdint>

constexpr uint32_t kAuthSceneIdCapacity = 256;

class CSndAuthSyncControler {
public:
    // Nanoseconds the current frame has run so far (the default measures from the frame tick's start
    // stamp on the engine clock; tests give a fixed value).
    using FrameElapsedSource = uint32_t (*)();

    CSndAuthSyncControler() = default;
    // Stops a stream still valid, without a fade.
    virtual ~CSndAuthSyncControler();
    CSndAuthSyncControler(const CSndAuthSyncControler&) = delete;
    CSndAuthSyncControler& operator=(const CSndAuthSyncControler&) = delete;

    void Setup(void* owner, const char* sceneId);
    void Play(int32_t unused);
    void Start();
    void StartStream();
    void Stop(int32_t frames);
    void Pause(int32_t flag);
    bool IsPaused() const;
    bool IsStarted() const;
    bool IsPlaying() const;
    float GetStreamTime() const;
    float GetSyncTime();
    void Reset();
    void Clear();
    // The action manager's frame call; the stream clock has no work there.
    void OnFrame() {}

    static void SetFrameElapsedSource(FrameElapsedSource source);
    // The stream file of a scene id (the ten boss-fight scenes reuse fixed heat-action streams); false when
    // the name does not fit the buffer.
    static bool StreamFileForScene(const char* sceneId, char* out, uint32_t capacity);

    int32_t m_clockMode = 1;
    float m_lastTime = 0.0f;
    uint32_t m_stallCount = 0;
    int32_t m_enabled = 0;  // read directly by the cut-scene's music and voice events
    char m_sceneId[kAuthSceneIdCapacity] = {};
    uint32_t m_handle = 0xFFFFFFFFu;
    void* m_owner = nullptr;
};

CSndAuthSyncControler& GetAuthSyncControler();
