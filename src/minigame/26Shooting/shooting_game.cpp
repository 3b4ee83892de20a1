/*
 * Update takes up any requested state, then calls RunState again and again until it returns 0, so
 * several states can pass in one frame. The level, title, sound, background, cubes and objects are
 * stepped after that. The title runs a smaller machine of its own and reports back through m_done,
 * which the core polls. The pad made in state 2 belongs to the game, while the title, the player
 * and the results borrow the pointer. The draw calls run no state.
 */
#include "src/minigame/26Shooting/shooting_game.h"

#include <cmath>
#include <new>

#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/action/screen_fade.h"
#include "src/camera/camera_manager.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/minigame/26Shooting/shooting_pad.h"
#include "src/minigame/26Shooting/shooting_player.h"
#include "src/minigame/26Shooting/mg_shooting_level_control.h"
#include "src/minigame/26Shooting/mg_shooting_mask.h"
#include "src/minigame/26Shooting/shooting_result.h"
#include "src/minigame/26Shooting/shooting_save_record.h"
#include "src/mission/mission_command.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/achievements.h"
#include "src/sixaxis_slot.h"
#include "src/wanderer/random15.h"

namespace MGShooting {

namespace {
constexpr int32_t kShootingFirstPlayFlag = 617;
constexpr int32_t kShootingLeaveFlag = 957;
constexpr const char* kShootingPrompt = "<Action:Button_Cross,Shooting>";

float ShootingRandom() { return float(Random15()) / 32767.0f; }

// Copies three elements of the latest view matrix, spaced four apart, into the drift direction:
// column 2 reads elements 2, 6 and 10. A negative speed leaves m_driftSpeed as it is, which
// EaseEndDrift needs because it has just eased that value itself.
void DriftFromView(int32_t column, float sign, float speed) {
    MGShootingEnvironment* env = MGShootingEnvironment::Instance();
    MGShootingCamHistory* h = MGShootingCamHistory::Instance();
    if (env == nullptr || h == nullptr) return;
    const float* v = h->Latest().view;
    for (int32_t r = 0; r < 3; ++r) env->m_driftDir[r] = sign * v[4 * r + column];
    env->m_driftDir[3] = 0.0f;
    if (speed >= 0.0f) env->m_driftSpeed = speed;
}

// The old camera must be removed while the slot still points to it. Callers start the new camera
// in the argument, so it exists before the old one goes. A null camera just empties the slot.
void ReplaceCamera(CCameraBase*& slot, CCameraBase* camera) {
    RemoveShootingCamera(slot);
    slot = camera;
}

// size works as a cache: a negative value asks for a measurement, and the result is left for the
// next call so that both prints come out equal. Text wider than 75 is shrunk from 40: a width of
// 100 gives 0.75 * 40 = 30, a width of 60 stays at 40.
void PrintPrompt(CSEObj* object, uint32_t node, int32_t colourFlag, float* size) {
    object->SetupFontFromNode(node, colourFlag);
    if (*size < 0.0f) {
        const float w = g_pFont->GetTextWidth(kShootingPrompt);
        const float scale = w > 0.0f && 75.0f / w < 1.0f ? 75.0f / w : 1.0f;
        *size = std::ceil(scale * 40.0f);
    }
    g_pFont->SetSize(int32_t(*size));
    g_pFont->Printf("%s", kShootingPrompt);
}
}  // namespace

bool ShootingButtonPressed(CSIXAXISListener* pad, int32_t index) {
    if (pad == nullptr || index < 0 || index > 31) return false;
    return ListenerButton(pad, index) != 0;
}
bool ShootingConfirmPressed(CSIXAXISListener* pad) { return ShootingButtonPressed(pad, ConfirmButtonIndex); }
bool ShootingConfirmOrCancelPressed(CSIXAXISListener* pad) {
    return ShootingConfirmPressed(pad) || ShootingButtonPressed(pad, CancelButtonIndex);
}

// ---- title

void MGShootingTitle::Init() {
    m_state = 0;
    m_done = 0;
    // Gives a target from -4.5 to 6.5. The current sun time starts on it too, so the one-percent
    // pull in Update has nothing to correct until something else moves the time.
    m_sunTarget = ShootingRandom() * 11.0f - 4.5f;
    if (MGShootingEnvironment* env = MGShootingEnvironment::Instance()) env->m_sunTime = m_sunTarget;
}

void MGShootingTitle::SetCamera(CCameraBase* camera) { ReplaceCamera(m_camera, camera); }
void MGShootingTitle::DropCamera() { ReplaceCamera(m_camera, nullptr); }

// Returns 1 when the next state should run in the same frame and 0 to yield until the next one.
// States 0 and 4 idle, the latter until the core deletes the title.
int32_t MGShootingTitle::Step(CSIXAXISListener* pad) {
    MGShootingResource* res = MGShootingResource::Instance();
    switch (m_state) {
        case 1:
            if (res != nullptr) res->PlayLayoutThen(0, 0, 1);
            MGShootingMask::Show();
            SetCamera(MGShootingCamTitle::Start());
            // State 2 is entered within the same Update and starts counting there, so the mask
            // stays up for 120 updates and is hidden on the 121st.
            m_wait = 120;
            m_state = 2;
            return 1;
        case 2:
            if (m_wait > 0) {
                --m_wait;
                return 0;
            }
            MGShootingMask::Hide();
            if (res != nullptr) res->PlayLayoutThen(1, 0, 1);
            if (MGShootingSound* s = MGShootingSound::Instance()) s->PlayMain(1);
            m_state = 3;
            return 1;
        case 3:
            if (!ShootingConfirmPressed(pad)) return 0;
            if (res != nullptr) {
                res->PlayLayout(0, 2);
                res->PlayLayout(1, 2);
            }
            // The core runs its states before it updates the title, so state 7 sees this flag one
            // frame later.
            m_done = 1;
            m_state = 4;
            return 1;
        case 5:
            m_state = 0;
            return 0;
        default:
            return 0;
    }
}

void MGShootingTitle::Update(CSIXAXISListener* pad) {
    while (Step(pad) != 0) {
    }
    DriftFromView(0, -1.0f, 4.0f);
    if (MGShootingEnvironment* env = MGShootingEnvironment::Instance())
        env->m_sunTime += (m_sunTarget - env->m_sunTime) * 0.01f;
}

// ---- core

MGShootingGame::MGShootingGame() {
    MGShootingSaveRecord::Validate();
    MGShootingSaveRecord::CountRun();
}

MGShootingGame::~MGShootingGame() {
    if (m_title != nullptr) {
        // The title has no destructor to release its camera, so this has to come before the
        // delete.
        m_title->DropCamera();
        delete m_title;
        m_title = nullptr;
    }
    // The borrowed pad pointers are cleared before the pad is freed, and only if they refer to
    // this game's pad.
    if (MGShootingResult::s_pad == m_pad) MGShootingResult::s_pad = nullptr;
    if (MGShootingPlayer::s_pad == m_pad) MGShootingPlayer::s_pad = nullptr;
    delete m_pad;
    m_pad = nullptr;
    delete m_level;
    m_level = nullptr;
    DropCamera();
    // m_objects is declared ahead of the sound, background and resource members, so on its own it
    // would be destroyed after them. Emptying it here lets the objects go while those members
    // still exist.
    m_objects.DestroyAll();
    MGShootingSaveRecord::CountPlay();
    m_sound.StopAll();
    m_frustum.ClearInstance();
    m_cameras.ClearInstance();
}

void MGShootingGame::SetUp() {
    m_cameras.Reset();
    m_frustum.Update();
    m_background.ResetDrift();
    m_request = 1;
}

void MGShootingGame::SetCamera(CCameraBase* camera) { ReplaceCamera(m_camera, camera); }
void MGShootingGame::DropCamera() { ReplaceCamera(m_camera, nullptr); }

void MGShootingGame::Update() {
    if (auto* pause = dynamic_cast<CActionSelectPause*>(GetActionById(kSelectPauseActionId)))
        if (pause->IsBusy()) return;
    m_cameras.Update(g_pActionManager != nullptr ? g_pActionManager->GetScaledDeltaTime(3) : 1.0f);
    // The request is latched before the state runs. After SetUp, one call can go from 1 right
    // through to 7 if everything loads at once, and it stops there because a fresh title is not
    // done.
    do {
        if (m_request != kShootingNoRequest) {
            m_state = m_request;
            m_request = kShootingNoRequest;
        }
    } while (RunState() != 0);
    if (m_level != nullptr) m_level->Update();
    if (m_title != nullptr) m_title->Update(m_pad);
    m_sound.Update();
    const float dt = g_pActionManager != nullptr ? g_pActionManager->GetScaledDeltaTime(0) : 1.0f;
    // The background comes before the objects, which are handed its drift velocity as it stands
    // after this step.
    m_background.Update(dt);
    m_cubes.Step();
    m_objects.Update(dt, m_background.m_driftVelocity);
}

void MGShootingGame::RunResults() {
    PlayCue(kCueRunOver);
    m_sound.PlayMain(0);
    m_sound.StopList(m_sound.m_preloaded);
    m_sound.Preload(5);
    MGShootingRankEntry entry;
    entry.kind = 1;
    if (m_level != nullptr) {
        entry.level = m_level->m_level;
        entry.score = m_level->m_score;
    }
    const int32_t place = MGShootingSaveRecord::FindPlace(entry.score);
    // The table holds places 0 to 31, so a place of 32 or more is not inserted. The snapshot is
    // copied afterwards and keeps the run's own entry in the extra slot 32 whether it placed or
    // not.
    if (place < 32) MGShootingSaveRecord::InsertEntry(place, entry);
    MGShootingRankSnapshot snapshot;
    for (int32_t i = 0; i < 32; ++i) snapshot.entries[i] = MGShootingSaveRecord::GetEntry(i);
    snapshot.place = place;
    snapshot.entries[32] = entry;
    MGShootingResult::s_pad = m_pad;
    MGShootingResult::Show(snapshot);
    MGShootingSaveRecord::NoteBestPlace(place);
    MGShootingSaveRecord::NoteLevel(entry.level + 1);
    MGShootingCamEnemyParams params;
    params.aimBlend = ShootingRandom() * 0.5f;
    params.motionMode = 1;
    params.rollRate = 0.01f;
    SetCamera(MGShootingCamEnemy::Start(&params));
    m_wait = 30;
}

void MGShootingGame::EndScreen() {
    m_sound.PlayMain(5);
    m_resources.PlayLayoutThen(2, 0, 1);
    SetCamera(MGShootingCamPlayer::Start(1));
    m_wait = 30;
    // The level is kept until now because state 11 still moves its camera while the results are
    // up.
    delete m_level;
    m_level = nullptr;
    if (MGShootingPlayer* player = MGShootingPlayer::Instance()) player->m_state = MGShootingPlayer::kStateEnded;
}

void MGShootingGame::EaseEndDrift() {
    // Closes 2 percent of the gap to 64 per frame: 14 becomes 15, then 15.98.
    m_background.m_driftSpeed += (64.0f - m_background.m_driftSpeed) * 0.02f;
    DriftFromView(2, 1.0f, -1.0f);
}

int32_t MGShootingGame::RunState() {
    // States change through m_request, and the 1 returned makes the loop in Update pick it up at
    // once. Returning 0 keeps the current state for the next frame.
    auto next = [this](int32_t state) {
        m_request = state;
        return 1;
    };
    switch (m_state) {
        case 1:
            return next(2);
        case 2: {
            if (m_pad == nullptr) m_pad = g_CreateBattingPad != nullptr ? g_CreateBattingPad() : nullptr;
            // The tests short-circuit in order: nothing loads without a pad, and no effects are
            // made until Load succeeds. A failure leaves the state at 2, so the steps are tried
            // again next frame.
            if (m_pad == nullptr || m_resources.Load() == 0 || m_background.CreateEffects() == 0) return 0;
            MGShootingPlayer::s_pad = m_pad;
            if (CScenarioState::TestNamedFlag(kShootingFirstPlayFlag, 0) != 0) {
                CScenarioState::SetNamedFlag(kShootingFirstPlayFlag, 1);
                if (CActionBase* pauser = GetActionById(kPauseManagerId)) SetActionPauseFlags(pauser, 6);
            }
            return next(3);
        }
        case 3:
            if (m_resources.IsReady() == 0) return 0;
            m_sound.PlayMain(1);
            return next(4);
        case 4:
            return next(5);
        case 5:
            return next(6);
        case 6:
            if (m_title == nullptr) {
                m_title = new (std::nothrow) MGShootingTitle;
                if (m_title == nullptr) return 0;
                // Init has to precede Start, since it sets the title's state to 0 and would undo
                // the 1 that starts it.
                m_title->Init();
                m_title->Start();
            }
            return next(7);
        case 7:
            if (m_title == nullptr || m_title->m_done != 1) return 0;
            m_title->DropCamera();
            delete m_title;
            m_title = nullptr;
            return next(8);
        case 8:
            if (m_level == nullptr) m_level = MGShootingLevelControl::Create();
            if (m_level == nullptr) return 0;
            return next(9);
        case 9:
            if (m_level == nullptr || m_level->m_state < 12) return 0;
            return next(10);
        case 10:
            RunResults();
            return next(11);
        case 11:
            if (m_level != nullptr) m_level->UpdateGameCamera();
            if (!MGShootingResult::IsDone()) return 0;
            MGShootingResult::Close();
            return next(12);
        case 12:
            EndScreen();
            return next(13);
        case 13:
            EaseEndDrift();
            // While the main sound is busy, buttons are ignored for the first 30 passes and read
            // from the 31st. Once it is no longer busy, the screen ends without a press.
            if (m_sound.IsMainBusy()) {
                if (m_wait > 0) {
                    --m_wait;
                    return 0;
                }
                if (!ShootingConfirmOrCancelPressed(m_pad)) return 0;
            }
            m_resources.PlayLayout(2, 2);
            return next(14);
        case 14:
            CMissionCommand(nullptr).FadeScreen(1, 120.0f, 0, 0);
            m_sound.StopMain();
            SetStoryFlagWithGroup(kShootingLeaveFlag);
            return next(15);
        case 15:
            // The 0 is taken up on the next Update, and state 0 falls to the default case, where
            // the machine rests.
            if (ScreenFadeIsDone()) m_request = 0;
            return 0;
        default:
            return 0;
    }
}

void MGShootingGame::DrawWorld() {
    m_background.Draw();
    m_objects.UpdatePassMask();
    m_cubes.UpdateTangents();
}

void MGShootingGame::DrawOverlay() {
    m_cubes.Draw();
    m_objects.Draw();
    CSEObj* prompt = m_resources.GetLayoutObj(1);
    if (prompt == nullptr || g_pFont == nullptr || (prompt->m_flags & 1u) == 0 || prompt->IsHidden()) return;
    // The negative size makes the first print measure the prompt and the second reuse the result.
    float size = -1.0f;
    PrintPrompt(prompt, 0x10009, 1, &size);
    PrintPrompt(prompt, 0x10016, 0, &size);
}

}  // namespace MGShooting
