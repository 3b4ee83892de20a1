// The delusion scenes: a short daydream started from a talk script. The screen darkens, the movie of one of
// fourteen scenes plays full-screen under a particle effect, and the player keeps the daydream alive by
// pressing the button shown, which changes from time to time. Reaching the middle of the scene is a success,
// letting the daydream fade to nothing a failure; either is written to a story flag. The control (action id
// 232) runs the game; the scene (231, made by the control under itself) presents the movie and the effect.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/effect/screen_effect_params.h"
#include "src/ptc/ptc_instance.h"

class CSIXAXISListener;
class CSprite;

constexpr int32_t kDelusionActionId = 231;
constexpr int32_t kDelusionCtrlActionId = 232;
constexpr int32_t kDelusionScenes = 14;
constexpr int32_t kDelusionFirstSceneFlag = 1021;
constexpr int32_t kDelusionSuccessFlag = 1019;
constexpr int32_t kDelusionFailureFlag = 1020;
constexpr uint32_t kDelusionEffectId = 0x6B5D59F;
constexpr uint32_t kDelusionSwitchCue = 0x6220002;
// How long the control waits for the movie and the particle archive before it gives the scene up.
constexpr int32_t kDelusionLoadLimit = 600;

// The scene lengths in movie frames and the scene words of the movie names.
int32_t GetDelusionSceneLength(int32_t scene);
const char* GetDelusionSceneWord(int32_t scene);
// Whether the movie has reached the middle of the scene (half its length, halved as an integer).
inline bool IsDelusionSceneReached(int32_t scene, int32_t frame) { return frame >= GetDelusionSceneLength(scene) / 2; }
// The movie names: a hostess's name and the scene word joined by "_". The names are content and are set
// with the movies; an empty name plays the scene word alone.
extern const char* g_DelusionSceneNames[kDelusionScenes];

class CActionDelusion final : public CActionBase {
public:
    using CActionBase::CActionBase;
    ~CActionDelusion() override;

    void Start(const char* movie, int32_t autoBegin, float intensity, float parameter);
    void Begin();
    int32_t GetMovieFrame() const;
    bool IsMovieReady() const { return (m_sceneFlags & 0x1) != 0; }
    void SetIntensity(float intensity) { m_intensity = intensity; }
    void SetColor(uint32_t argb) { m_colour = argb; }
    void SetAlpha(int32_t alpha) { m_alpha = alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha); }

    void Update() override;
    void Draw() override;
    void CreateDrawNode() override;

    uint32_t m_sceneFlags = 0;  // bit 0 the movie is ready, bit 1 begin once ready
    int32_t m_state = 0;        // 0 idle, 1 waiting for the movie, 2 ready, 3 playing
    // The particle instance; the link empties itself when the instance goes.
    PtcLink m_effect;
    float m_intensity = 1.0f;
    float m_parameter = 1.0f;
    float m_scaleX = 0.0f, m_scaleY = 0.0f;
    int32_t m_alpha = 0;
    uint32_t m_colour = 0xFFFFFFFFu;

private:
    void KillEffect();
};

class CActionDelusionCtrl final : public CActionBase {
public:
    CActionDelusionCtrl(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionDelusionCtrl() override;

    void Update() override;
    void Draw() override {}

    CActionDelusion* GetScene() const;

    int32_t m_state = 0, m_nextState = 1;
    float m_gauge = 0.0f;
    float m_energy = 0.0f;
    int32_t m_waveAngle = 0;
    int32_t m_pressTimer = 0;
    float m_brightness = 0.0f;
    int32_t m_colourSlot = -1;
    ColorCorrectParams m_colourParams;
    int32_t m_scene = 0;
    int32_t m_button = 0;
    int32_t m_switchTimer = 0;
    int32_t m_count = 0;
    int32_t m_loadWait = 0;
    // Raised when the scene has ended: the talk command that started it waits on this.
    int32_t m_waitDone = 0;

private:
    void Setup();
    void CreateListener();
    void StartColorEffect();
    void SelectScene();
    void EnterBuildUp();
    void EnterMashing();
    void Mash();
    void SwitchButton();
    void NewSwitchTime();
    void EnterEnd(bool success);
    void Finish();
    void Release();
    void SetColourParam(float value);

    CSIXAXISListener* m_listener = nullptr;
};
