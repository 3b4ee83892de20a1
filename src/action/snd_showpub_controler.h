// The show-pub stage show: dancers perform a pole dance and a floor dance to their own music, separated by
// idle phases, over a constant crowd ambience. The controller plays the music and the ambience, blacks the
// screen out and in between the phases, places the camera, keeps only the stage entities of the current
// phase visible, records which dance was seen and asks for the talks that go with the show. The show-pub
// manager (action 121) owns one and begins, updates, draws, pauses, interrupts and ends it.
#pragma once

#include <cstdint>

// The black full-screen overlay between the phases.
class CShowPubFade {
public:
    enum State : int32_t { kNone = 0, kFadeIn = 1, kFadeOut = 2, kFinishFadeOut = 3 };
    virtual ~CShowPubFade() = default;
    void Update();
    void Draw() const;
    void Set(int32_t state, float currentFrame, float fadeFrames) {
        m_state = state;
        m_currentFrame = currentFrame;
        m_fadeFrames = fadeFrames;
    }

    float m_currentFrame = 0.0f;
    float m_fadeFrames = 0.0f;
    float m_alpha = 0.0f;
    int32_t m_state = kNone;
    int32_t m_frozen = 0;
};

enum eShowPubPlayingType : int32_t {
    kShowPubIdleBefore = 0,
    kShowPubDancePole = 1,
    kShowPubDanceFloor = 2,
    kShowPubIdleAfter = 3,
    kShowPubInterrupted = 4,
    kShowPubUnknown = 5,
};

enum eShowPubState : int32_t {
    kShowPubUninitialized = 0,
    kShowPubInitializing = 1,
    kShowPubFinishInitializing = 2,
    kShowPubPreparing = 3,
    kShowPubFinishPreparing = 4,
    kShowPubPlaying = 5,
    kShowPubFinishPlaying = 6,
    kShowPubFading = 7,
    kShowPubFinishFading = 8,
    kShowPubFinalizing = 9,
    kShowPubWaitForFinish = 10,
};

constexpr int32_t kShowPubNoKind = 6;
constexpr int32_t kShowPubFlag = 289;
constexpr int32_t kShowPubInterruptedFlag = 290;
constexpr int32_t kShowPubInterruptScenario = 319;

class CSndShowPubControler {
public:
    CSndShowPubControler();
    virtual ~CSndShowPubControler();
    CSndShowPubControler(const CSndShowPubControler&) = delete;
    CSndShowPubControler& operator=(const CSndShowPubControler&) = delete;

    void Begin(int32_t plain);
    void Update();
    void Stop();
    void Interrupt();
    void SetPause(int32_t flag);
    void DrawFade() const { m_fade.Draw(); }

    // The idle entity of a show kind for a protagonist (0 outside the table), and dance entity n (1-8).
    static uint32_t IdleEntity(int32_t protagonist, int32_t kind);
    static uint32_t DanceEntity(int32_t index);
    // The debug names of the playing types and states ("UNKNOWN" outside).
    static const char* PlayingTypeName(int32_t type);
    static const char* StateName(int32_t state);

    CShowPubFade m_fade;
    int32_t m_state = kShowPubUninitialized;
    int32_t m_playingType = kShowPubUnknown;
    int32_t m_previousType = kShowPubUnknown;
    float m_frameCounter = 0.0f;
    float m_bgmFrame = 0.0f;
    float m_previousBgmFrame = 0.0f;
    float m_bgmLength = 0.0f;
    int32_t m_running = 0;
    int32_t m_plainMode = 0;
    int32_t m_savedCamera = -1;
    int32_t m_fixedCamera = -1;
    int32_t m_showKind = kShowPubNoKind;
    float m_cameraBase[4] = {0.0f, 1.0f, -0.8f, 0.0f};
    int32_t m_danceShown = 0;
    uint32_t m_bgmHandle = 0xFFFFFFFFu;
    uint32_t m_ambienceHandle = 0xFFFFFFFFu;

private:
    void HideEntities();
    void StepState();
    void PlaceCameraAndTalk();
    void TalkRequest(uint32_t id, int32_t variant, int32_t number);
    void IdlePosition(float out[4]) const;
};
