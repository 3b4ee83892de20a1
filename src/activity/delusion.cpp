/*
 * Runs a button-mashing scene played over a movie. CActionDelusionCtrl creates and drives the
 * CActionDelusion scene, which loads the movie, plays a cut-in effect and draws the movie as a
 * sprite through that effect. The control waits for loading, builds the gauge up, lets the player
 * mash to keep it above zero, then raises a success or failure flag and ends itself. Each update
 * it pushes intensity, tint, alpha or movie position between the two, while the movie itself is a
 * separate action found by id. Begin must follow Start, once the movie is ready.
 */
#include "src/activity/delusion.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "engine/gs/gs_model_draw.h"

#include "src/action/action_manager.h"
#include "src/action/action_movie.h"
#include "src/action/static_values.h"
#include "src/cse/sprite.h"
#include "src/effect/screen_effect_base.h"
#include "src/effect/screen_effect_manager.h"
#include "src/fighter/fighter.h"
#include "src/hud/gauge.h"
#include "src/hud/press_notice.h"
#include "src/input_device_manager.h"
#include "src/msg/msg_play.h"
#include "src/msg/scenario_state.h"
#include "src/ptc/ptc_instance.h"
#include "src/ptc/ptc_manager.h"
#include "src/scene/shared_render_state.h"
#include "src/scene/draw_node.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/wanderer/random15.h"

namespace delusion_scene {

constexpr int32_t kRootActionId = 0;
constexpr uint32_t kPassMask = 0x400000;
constexpr int32_t kListenerRow = 7;
constexpr int32_t kSoundCategory = 18;
constexpr int32_t kEffectGroup = 21;
constexpr int32_t kArchiveGroup = 14;
constexpr int32_t kCutinSide = 256;
constexpr float kCutinDistance = 288.0f;
constexpr float kPhaseStep = 546.1333f;  // 65536 / 120: one wave every 120 frames
constexpr float kColourLength = 120.0f;
constexpr float kSwitchRange = 300.0f;
// These are gauge speeds per update, not gauge amounts. One counted press adds 0.002, which
// offsets about 13 updates of decay at 0.00015.
constexpr float kPressEnergy = 0.002f, kEnergyDecay = 0.00015f, kEnergyMin = -0.002f, kEnergyMax = 0.003f;
// A pulse covers half a turn: 30 steps of 1092 give 32760, and the 31st is clamped to 0x8000,
// where it rests.
constexpr int32_t kWaveStep = 1092, kWaveEnd = 0x8000;
constexpr int32_t kPressFrames = 30;
constexpr int32_t kEndFrames = 60;
constexpr int32_t kBuildUpFrames = 30;
// Gauge values below this are snapped to exactly zero, which the failure test in Mash relies on.
constexpr float kGaugeFloor = 1.1920929e-7f;
constexpr int32_t kHeatPerFrame = 10;
constexpr int32_t kShowPrompt = 7, kHidePrompt = 9;
// Indexed by m_button together with kPromptKinds, so the two tables must keep the same order or
// the prompt will show a different button from the one tested.
constexpr uint32_t kButtonMasks[4] = {0x2, 0x1, 0x8, 0x4};
constexpr int32_t kPromptKinds[4] = {0, 1, 3, 2};
constexpr const char* kSceneWords[kDelusionScenes] = {"mune",  "issyo",  "senaka", "issyo",  "senaka",
                                                      "nozoki", "nobose", "nozoki", "mune",   "nobose",
                                                      "mune",  "nozoki", "nobose", "senaka"};
// Indexed by scene number like kSceneWords; scenes that share a word also share a length.
constexpr int32_t kSceneLengths[kDelusionScenes] = {2020, 2060, 1940, 2060, 1940, 2020, 2520,
                                                    2020, 2020, 2520, 2020, 2020, 2520, 1940};

// Yields null when no action has the id or it is of another type, so callers test the result each
// time instead of keeping a pointer.
CActionMovie* Movie() { return dynamic_cast<CActionMovie*>(GetActionById(kMovieActionId)); }
// Wraps a 16-bit angle into one turn and converts it to radians: 0x4000 gives a quarter turn, and
// 0x10000 wraps back to 0.
float Angle16(float energy) {
    const int32_t a = int32_t(energy) & 0xFFFF;
    return float(a) * (2.0f * std::numbers::pi_v<float> / 65536.0f);
}

}  // namespace delusion_scene

// Optional movie names by scene. A null or empty entry makes Setup fall back to the built-in word.
const char* g_DelusionSceneNames[kDelusionScenes] = {};

int32_t GetDelusionSceneLength(int32_t scene) {
    return scene >= 0 && scene < kDelusionScenes ? delusion_scene::kSceneLengths[scene] : 0;
}
const char* GetDelusionSceneWord(int32_t scene) {
    return scene >= 0 && scene < kDelusionScenes ? delusion_scene::kSceneWords[scene] : "";
}

// ---- the scene

CActionDelusion::~CActionDelusion() {
    // The movie is created under action 0 rather than under this scene, so it has to be destroyed
    // here explicitly.
    KillEffect();
    if (CActionMovie* movie = delusion_scene::Movie()) movie->DestroyNow();
}

void CActionDelusion::CreateDrawNode() { new CDrawBase(this, nullptr, delusion_scene::kPassMask, 1); }

void CActionDelusion::KillEffect() {
    if (CPtcInstance* p = m_effect.get())
        if (CActionPtcMan* ptc = GetPtcManager()) ptc->Kill(p);
    m_effect.reset(nullptr);
}

// Starts loading and returns at once; Update notices when the movie is ready. An existing movie
// action is released and reused instead of creating a second one. Assigning m_sceneFlags also
// clears the ready bit left by an earlier start.
void CActionDelusion::Start(const char* movieName, int32_t autoBegin, float intensity, float parameter) {
    using namespace delusion_scene;
    m_parameter = parameter;
    m_intensity = intensity;
    m_state = 1;
    CActionMovie* movie = Movie();
    if (movie != nullptr) movie->Release();
    else movie = dynamic_cast<CActionMovie*>(CreateAction(kMovieActionId, GetActionById(kRootActionId)));
    if (movie != nullptr) movie->Play(movieName, 1, 0);
    m_sceneFlags = autoBegin != 0 ? 2u : 0u;
    m_scaleX = m_scaleY = 1.0f;
    m_alpha = 255;
}

// Any earlier effect is killed first, so a repeated call leaves one effect under this scene's
// handle. The movie starts even if no effect could be made, but Draw then shows nothing.
void CActionDelusion::Begin() {
    using namespace delusion_scene;
    m_state = 3;
    KillEffect();
    if (CActionPtcMan* ptc = GetPtcManager()) {
        // A cut-in: drawn into a texture of its own that the movie sprite is drawn under, kept running.
        if (CPtcInstance* p = ptc->PlayCutin(kDelusionEffectId, kCutinSide, kCutinSide, kCutinDistance, 1)) {
            const float colour[4] = {m_intensity, m_intensity, m_intensity, 1.0f};
            p->SetColour(colour);
            p->SetFactor(m_parameter, 1);  // the instance's own fade factor, which its draw multiplies in
            m_effect.reset(p);
        }
    }
    if (CActionMovie* movie = Movie()) movie->Start();
}

int32_t CActionDelusion::GetMovieFrame() const {
    const CActionMovie* movie = delusion_scene::Movie();
    return movie != nullptr ? movie->GetCurrentFrame() : 0;
}

void CActionDelusion::Update() {
    using namespace delusion_scene;
    if (m_state == 1) {
        const CActionMovie* movie = Movie();
        if (movie != nullptr && movie->IsReady() != 0) {
            m_sceneFlags |= 0x1;
            m_state = 2;
            if ((m_sceneFlags & 0x2) != 0) Begin();
        }
    } else if (m_state == 3) {
        // The effect holds the colour it was last given, so the current intensity is written again
        // on each update for changes made after Begin to reach it.
        if (CPtcInstance* p = m_effect.get()) {
            const float colour[4] = {m_intensity, m_intensity, m_intensity, 1.0f};
            p->SetColour(colour);
        }
    }
}

void CActionDelusion::Draw() {
    using namespace delusion_scene;
    const CActionMovie* movie = Movie();
    // The effect counts only in state 3, so the movie stays hidden while it loads and whenever the
    // effect is gone.
    const CPtcInstance* effect = m_state == 3 ? m_effect.get() : nullptr;
    if (movie == nullptr || effect == nullptr) return;
    // The render context draws the movie under the particle's attachment and the shared blend state.
    vqd::gs_set_render_state(effect->GetAttachId(), GetSharedRenderState().blendState);
    CSprite sprite;
    sprite.SetPosition(640.0f, 360.0f, 0xD000);
    sprite.SetSize(1280.0f, 720.0f);
    sprite.SetUv(0.0f, 0.0f, 1.0f, 1.0f);
    sprite.SetUvMode(5);
    sprite.SetColor(m_colour);
    sprite.SetScale(m_scaleX, m_scaleY);
    sprite.SetAlpha(uint8_t(m_alpha));
    sprite.SetTextureHandle(movie->GetMovieTexture());
    sprite.Draw();
}

// ---- the control

CActionDelusionCtrl::CActionDelusionCtrl(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    // The record starts zeroed; the set-up reads the correction in force into it.
    std::memset(static_cast<void*>(&m_colourParams), 0, sizeof m_colourParams);
    Setup();
}

CActionDelusionCtrl::~CActionDelusionCtrl() { Release(); }

CActionDelusion* CActionDelusionCtrl::GetScene() const {
    return dynamic_cast<CActionDelusion*>(GetActionById(kDelusionActionId));
}

// SelectScene must run before the path is built, because the path depends on m_scene. The scene is
// started without automatic begin: the control calls Begin itself once both the movie and the
// stage archive have stopped waiting.
void CActionDelusionCtrl::Setup() {
    using namespace delusion_scene;
    m_nextState = 1;
    CreateListener();
    StartColorEffect();
    CreateAction(kDelusionActionId, this);
    SelectScene();
    char path[96];
    const char* name = g_DelusionSceneNames[m_scene];
    if (name != nullptr && name[0] != '\0') std::snprintf(path, sizeof(path), "spa/%s", name);
    else std::snprintf(path, sizeof(path), "spa/%s", GetDelusionSceneWord(m_scene));
    if (CActionDelusion* scene = GetScene()) scene->Start(path, 0, 0.0f, 0.15f);
    if (CActionPtcMan* ptc = GetPtcManager()) ptc->LoadStageArchive(kArchiveGroup);
}

void CActionDelusionCtrl::CreateListener() {
    if (m_listener != nullptr) {
        // Detached before deletion so that the input manager is not left with a pointer to a freed
        // listener.
        CActInputDeviceManager::DetachListener(m_listener);
        delete m_listener;
    }
    m_listener = new CSIXAXISListener();
    CActInputDeviceManager::AttachListener(0, m_listener, delusion_scene::kListenerRow);
}

void CActionDelusionCtrl::StartColorEffect() {
    using namespace delusion_scene;
    CScreenEffectManager* m = GetScreenEffectManager();
    if (m == nullptr) return;
    if (CScreenEffectBase* cc = m->Effect(kScreenEffectColorCorrect)) cc->GetParams(&m_colourParams);
    // The darkening is applied to a copy, so m_colourParams keeps the correction that was read.
    ColorCorrectParams darker = m_colourParams;
    darker.flags |= 0x4;
    darker.tone[0].scA -= 0.3f;
    darker.tone[0].offset[0] -= 0.3f;
    ScreenEffectTiming timing;
    timing.fadeIn = 60;
    timing.fadeOut = 60;
    m_colourSlot = m->Request(kScreenEffectColorCorrect, timing, &darker, 0.0f, kColourLength);
}

// The value is a position in the 120-long request: the build-up raises it with the movie frame,
// mashing holds it at 60, and the end states count on from 61. A slot of -1 means there is no
// request to move.
void CActionDelusionCtrl::SetColourParam(float value) {
    if (m_colourSlot == -1) return;
    if (CScreenEffectManager* m = GetScreenEffectManager()) m->SetParam(kScreenEffectColorCorrect, m_colourSlot, value);
}

// The lowest set flag wins: with the flags of scenes 3 and 9 both set, scene 3 is chosen. With
// none set the scene is 0.
void CActionDelusionCtrl::SelectScene() {
    m_scene = 0;
    for (int32_t i = 0; i < kDelusionScenes; ++i)
        if (CScenarioState::TestNamedFlag(kDelusionFirstSceneFlag + i, 1) != 0) {
            m_scene = i;
            return;
        }
}

void CActionDelusionCtrl::Release() {
    using namespace delusion_scene;
    AddPressRequest(kHidePrompt, 0.0f, 0);
    if (CActionPtcMan* ptc = GetPtcManager()) {
        ptc->KillGroup(kEffectGroup);
        ptc->UnloadSourceGroup(kArchiveGroup);
    }
    if (m_listener != nullptr) {
        CActInputDeviceManager::DetachListener(m_listener);
        delete m_listener;
        m_listener = nullptr;
    }
    // Finish may already have stopped the request and set the slot to -1; the test keeps it from
    // being stopped twice.
    if (m_colourSlot != -1) {
        if (CScreenEffectManager* m = GetScreenEffectManager()) m->StopRequest(kScreenEffectColorCorrect, m_colourSlot);
        m_colourSlot = -1;
    }
}

void CActionDelusionCtrl::EnterBuildUp() {
    m_nextState = 2;
    m_gauge = 0.0f;
    if (CActionDelusion* scene = GetScene()) {
        // Set before Begin, which copies the intensity into the new effect straight away.
        scene->SetIntensity(0.0f);
        scene->SetColor(0xFFFFFFFFu);
        scene->Begin();
    }
    // During the build-up m_energy holds the phase of a cosine wave, so it must start at 0 for the
    // gauge to rise from zero.
    m_energy = 0.0f;
    ShowGaugeManager(1, 0);
}

// Gives a wait of 300 updates plus up to 300 more: a draw of 16384 rounds to 150, so the button
// stays for 450 updates.
void CActionDelusionCtrl::NewSwitchTime() {
    const int32_t x = Random15();
    m_switchTimer = int32_t(std::lround(float(x) / 32767.0f * delusion_scene::kSwitchRange)) + 300;
}

// The gauge is carried over from the build-up and is the player's starting reserve, while m_energy
// changes meaning from phase to gauge speed and is cleared. The pulse starts at its resting end,
// so nothing throbs before the first press.
void CActionDelusionCtrl::EnterMashing() {
    using namespace delusion_scene;
    m_nextState = 3;
    m_energy = 0.0f;
    // The first wanted button takes a fresh value of the generator, as every later roll does.
    m_button = (Random15() - 1) & 3;
    AddPressRequest(kShowPrompt, 0.0f, kPromptKinds[m_button]);
    NewSwitchTime();
    snd_cue::Play(kDelusionSwitchCue, nullptr, 0, kSoundCategory);
    m_waveAngle = kWaveEnd;
    m_pressTimer = kPressFrames;
    m_brightness = 1.0f;
}

void CActionDelusionCtrl::SwitchButton() {
    using namespace delusion_scene;
    if (m_switchTimer > 0) {
        --m_switchTimer;
        return;
    }
    const int32_t a = Random15();
    AddPressRequest(kHidePrompt, 0.0f, 0);
    // The offset is 1 to 3, so the same button never comes twice running: from button 2, a draw of
    // 7 gives (2 + 1 + 1) % 4 = 0.
    m_button = (m_button + 1 + a % 3) % 4;
    AddPressRequest(kShowPrompt, 0.0f, kPromptKinds[m_button]);
    snd_cue::Play(kDelusionSwitchCue, nullptr, 0, kSoundCategory);
    NewSwitchTime();
}

void CActionDelusionCtrl::EnterEnd(bool success) {
    using namespace delusion_scene;
    if (success) {
        m_nextState = 4;
        CScenarioState::SetNamedFlag(kDelusionSuccessFlag, 1);
        // From here m_energy is the movie's alpha, which state 4 fades down to zero.
        m_energy = 255.0f;
    } else {
        m_nextState = 5;
        CScenarioState::SetNamedFlag(kDelusionFailureFlag, 1);
    }
    // The count starts at 60 because the colour position was held there, so the end states
    // continue from it without a jump.
    m_count = kEndFrames;
    AddPressRequest(kHidePrompt, 0.0f, 0);
    ShowGaugeManager(0, 0);
}

void CActionDelusionCtrl::Mash() {
    using namespace delusion_scene;
    SwitchButton();
    const PadButtonState* pad = m_listener != nullptr ? m_listener->GetInputState() : nullptr;
    if (pad != nullptr && PadTestButtons(pad, kButtonMasks[m_button]) != 0) {
        m_energy += kPressEnergy;
        // A press during a running pulse does not restart it; only a pulse at rest begins again.
        if (m_waveAngle >= kWaveEnd) m_waveAngle = 0;
        m_pressTimer = kPressFrames;
    }
    m_energy = std::clamp(m_energy - kEnergyDecay, kEnergyMin, kEnergyMax);
    m_waveAngle = std::min(m_waveAngle + kWaveStep, kWaveEnd);
    m_gauge = std::min(m_gauge + m_energy, 1.0f);
    if (m_gauge < kGaugeFloor) m_gauge = m_energy = 0.0f;
    CActionDelusion* scene = GetScene();
    // The pulse adds at most 5 percent: a gauge of 0.4 peaks at 0.42, and at rest the sine is
    // practically zero.
    if (scene != nullptr) scene->SetIntensity((1.0f + 0.05f * std::sin(Angle16(float(m_waveAngle)))) * m_gauge);
    // After a press the picture brightens for 29 updates, then darkens by 0.01 per update; from
    // full brightness it takes about 80 updates to reach the floor of 0.2.
    if (--m_pressTimer > 0) m_brightness = std::min(m_brightness + 0.025f, 1.0f);
    else m_brightness = std::max(m_brightness - 0.01f, 0.2f);
    if (m_pressTimer < 0) m_pressTimer = 0;
    // The same level goes into red, green and blue: brightness 0.2 rounds to 51, giving
    // 0xFF333333.
    const uint32_t grey = uint32_t(std::lround(m_brightness * 255.0f)) & 0xFF;
    if (scene != nullptr) scene->SetColor(0xFF000000u | grey << 16 | grey << 8 | grey);
    const int32_t frame = scene != nullptr ? scene->GetMovieFrame() : 0;
    // Success is tested first, so reaching the target on the very update the gauge empties still
    // counts as a success.
    if (IsDelusionSceneReached(m_scene, frame)) EnterEnd(true);
    else if (m_gauge == 0.0f) EnterEnd(false);
    // Heat is added only while the speed is positive, that is, while the player presses fast
    // enough to outrun the decay.
    if (m_energy > 0.0f)
        if (Fighter* player = GetPlayerFighter()) player->AddHeat(kHeatPerFrame);
    SetColourParam(60.0f);
}

// State 6 has no branch in Update, so nothing here is repeated if another update arrives after
// Kill.
void CActionDelusionCtrl::Finish() {
    m_nextState = 6;
    m_waitDone = 1;
    // The talk command that started the scene waits on its player's release flag.
    if (CMsgPlay* play = GetCurrentMsgPlay()) play->releaseFlag = 1;
    if (m_colourSlot != -1) {
        if (CScreenEffectManager* m = GetScreenEffectManager()) m->StopRequest(kScreenEffectColorCorrect, m_colourSlot);
        m_colourSlot = -1;
    }
    Kill();
}

// The entry methods set only m_nextState, which is copied at the end, so a new state's branch
// first runs on the following update.
void CActionDelusionCtrl::Update() {
    using namespace delusion_scene;
    CActionDelusion* scene = GetScene();
    switch (m_state) {
        case 1: {
            // Only an existing movie is waited for; if there is no movie action, loading does not
            // hold the scene back.
            const bool movieWaits = scene != nullptr && !scene->IsMovieReady() && Movie() != nullptr;
            CActionPtcMan* ptc = GetPtcManager();
            const bool archiveWaits = ptc != nullptr && ptc->ReleaseStageArchive() == 0;
            if (movieWaits || archiveWaits) {
                // A movie or archive that never arrives ends the scene as a failure, so the talk goes on.
                if (++m_loadWait >= kDelusionLoadLimit) {
                    CScenarioState::SetNamedFlag(kDelusionFailureFlag, 1);
                    Finish();
                }
                break;
            }
            EnterBuildUp();
            break;
        }
        case 2: {
            m_energy += kPhaseStep;
            // Maps the cosine to a rise from 0 to 0.2 over 60 updates: after 30 updates the cosine
            // is 0 and the gauge is 0.1.
            m_gauge = (1.0f - (std::cos(Angle16(m_energy)) + 1.0f) * 0.5f) * 0.2f;
            if (scene != nullptr) scene->SetIntensity(m_gauge);
            const int32_t frame = scene != nullptr ? scene->GetMovieFrame() : 0;
            SetColourParam(float(std::min(frame, 60)));
            if (frame > kBuildUpFrames) EnterMashing();
            break;
        }
        case 3: Mash(); break;
        case 4:
            m_energy -= DelusionFadeStep;
            // The last step can take m_energy below zero, so the alpha is held at 0 or above.
            if (scene != nullptr) scene->SetAlpha(std::max(0, int32_t(std::lround(m_energy))));
            SetColourParam(float(++m_count));
            if (m_energy <= 0.0f) Finish();
            break;
        case 5:
            SetColourParam(float(++m_count));
            // Counting from 60, this is met at 120, so a failure lasts 60 updates while the colour
            // request runs out.
            if (m_count > 119) Finish();
            break;
        default: break;
    }
    m_state = m_nextState;
}
