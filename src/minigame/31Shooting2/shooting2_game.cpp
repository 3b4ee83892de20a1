/*
 * Runs the second gallery from loading to the closing fade with three state machines: the core,
 * the title and the end of a run. A state names its successor in m_request and returns 1 to enter
 * it in the same frame, or 0 to wait for the next one. SetUp makes the core's first request; after
 * that, Update steps the state, title, level and world in a fixed order. DrawWorld has to precede
 * DrawOverlay, since it does the culling and shadow fitting that the overlay's shadow rendering
 * builds on.
 */
#include "src/minigame/31Shooting2/shooting2_game.h"

#include <cmath>
#include <new>

#include "engine/base/heap.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/action/screen_fade.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/minigame/18BattingCenter/batting_pad.h"
#include "src/minigame/31Shooting2/shooting2_bg_mask.h"
#include "src/minigame/31Shooting2/shooting2_enemy.h"
#include "src/minigame/31Shooting2/shooting2_level_control.h"
#include "src/minigame/31Shooting2/shooting2_level_map.h"
#include "src/minigame/31Shooting2/shooting2_mask.h"
#include "src/minigame/31Shooting2/shooting2_player.h"
#include "src/minigame/31Shooting2/shooting2_random.h"
#include "src/minigame/31Shooting2/shooting2_ranking.h"
#include "src/minigame/31Shooting2/shooting2_title.h"
#include "src/mission/mission_command.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/achievements.h"
#include "src/sixaxis_listener.h"

namespace MGShooting {

namespace {
MGShooting2Game* g_shooting2Game = nullptr;
constexpr int32_t kShooting2FirstPlayFlag = 1554;
constexpr int32_t kShooting2StoryFlagA = 1387;
constexpr int32_t kShooting2StoryFlagB = 1388;
constexpr int32_t kShooting2ClearedFlag = 1393;
constexpr int32_t kShooting2SetFlag = 1394;
constexpr int32_t kShooting2LeaveFlag = 958;
constexpr int32_t kShooting2MaskedWorld = 6;
constexpr const char* kShooting2Prompt = "<Action:Button_Cross,Shooting>";

void Shooting2PrintPrompt(CSEObj* object, uint32_t node, int32_t colourFlag, float* size) {
    object->SetupFontFromNode(node, colourFlag);
    // A negative size means not measured yet. The first call stores its result, so the second
    // layer is printed at the same size.
    if (*size < 0.0f) {
        const float w = g_pFont->GetTextWidth(kShooting2Prompt);
        // Shrinks the text to 75 units but does not enlarge it: a width of 150 gives scale 0.5 and
        // size 20, a width of 60 keeps 40. A zero width also keeps 40 and avoids the division.
        const float scale = w > 0.0f && 75.0f / w < 1.0f ? 75.0f / w : 1.0f;
        *size = std::ceil(scale * 40.0f);
    }
    g_pFont->SetSize(int32_t(*size));
    g_pFont->Printf("%s", kShooting2Prompt);
}
}  // namespace

CSIXAXISListener* CreateShooting2Pad() { return MGBattingPad::Create(); }

// ---- title

void MGShooting2Title::Step(CSIXAXISListener* pad) {
    // The loop goes round again just when RunState returns 1, which happens through next and so
    // leaves a fresh request. The request is cleared before the state runs, so the state can place
    // its own.
    do {
        if (m_request != kNoRequest) {
            m_state = m_request;
            m_request = kNoRequest;
        }
    } while (RunState(pad) != 0);
}

int32_t MGShooting2Title::RunState(CSIXAXISListener* pad) {
    MGShooting2Resource* res = MGShooting2Resource::Instance();
    MGShooting2Sound* sound = MGShooting2Sound::Instance();
    auto next = [this](int32_t state) {
        m_request = state;
        return 1;
    };
    switch (m_state) {
        case 1:
            MGShooting2Mask::Show();
            MGShooting2BGMask::Show();
            if (MGShooting2Environment* env = MGShooting2Environment::Instance()) env->SetBackground(kShooting2MaskedWorld);
            if (sound != nullptr) sound->Preload(0);
            return next(2);
        case 2:
            if (res != nullptr) res->PlayLayoutThen(0, 0, 1);
            PlayCue(kCueShooting2Title);
            // State 3 makes its first decrement in this same frame, so state 4 follows 60 updates
            // later.
            m_wait = 60;
            return next(3);
        case 3:
            if (m_wait > 0) {
                --m_wait;
                return 0;
            }
            return next(4);
        case 4:
            if (res != nullptr) res->PlayLayoutThen(1, 0, 1);
            // Returning 0 here puts off the button check to the next frame, after the prompt's
            // layout has been started.
            m_request = 5;
            return 0;
        case 5:
            if (!Shooting2ConfirmPressed(pad)) return 0;
            // Leaving phase 1 releases the core's state 5. The core steps before the title, so it
            // notices on the next update; by then states 6 and 7 have run here and both masks have
            // been told to hide.
            m_phase = 2;
            if (res != nullptr) {
                res->PlayLayout(0, 2);
                res->PlayLayout(1, 2);
            }
            if (sound != nullptr) {
                sound->PlayMain(0);
                sound->Preload(1);
            }
            return next(6);
        case 6:
            MGShooting2Mask::Hide();
            MGShooting2BGMask::Hide();
            return next(7);
        case 7:
            // State 0 has no case, so the machine idles from here on.
            m_request = 0;
            return 0;
        default:
            return 0;
    }
}

// ---- run end

MGShooting2RunEnd* MGShooting2RunEnd::Create() {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_2D, 0);
    auto* end = new (std::nothrow) MGShooting2RunEnd;
    vqd::heap_pop_category();
    // The first Step then enters state 1; a null result means there is nothing to step.
    if (end != nullptr) end->m_request = 1;
    return end;
}

void MGShooting2RunEnd::Reset() {
    m_state = 0;
    m_request = kNoRequest;
    m_place = 0;
    m_entry = MGShooting2RankEntry{};
    // The map stays an object of the list (which destroys it); ReleaseLevelMap ends it first when wanted.
    m_levelMap = nullptr;
    // Clearing this lets the next run be entered in the ranking.
    m_entered = false;
}

void MGShooting2RunEnd::ReleaseLevelMap() {
    if (m_levelMap != nullptr) m_levelMap->Destroy(1);
    m_levelMap = nullptr;
}

void MGShooting2RunEnd::Step(int32_t level, const MGShooting2Score* score) {
    do {
        if (m_request != kNoRequest) {
            m_state = m_request;
            m_request = kNoRequest;
        }
    } while (RunState(level, score) != 0);
}

int32_t MGShooting2RunEnd::RunState(int32_t level, const MGShooting2Score* score) {
    auto next = [this](int32_t state) {
        m_request = state;
        return 1;
    };
    switch (m_state) {
        case 1: {
            // State 1 can run for several frames while the screen or the map is being retried; the
            // flag keeps the score from being inserted again each time.
            if (!m_entered) {
                MGShooting2SaveRecord::MakeEntry(m_entry, level, score != nullptr ? *score : MGShooting2Score{}, 1);
                m_place = MGShooting2SaveRecord::FindPlace(m_entry.score);
                // A place at or past kPlaces means the score did not make the table, and nothing
                // is inserted.
                if (m_place < uint32_t(MGShooting2SaveRecord::kPlaces)) MGShooting2SaveRecord::InsertEntry(m_place, m_entry);
                MGShooting2SaveRecord::NoteBestPlace(m_place);
                // The level is passed on counted from 1: level 0 is noted as 1.
                MGShooting2SaveRecord::NoteLevel(uint32_t(level + 1));
                m_entered = true;
            }
            bool waiting = false;
            if (MGShooting2Ranking::Instance() == nullptr) {
                MGShooting2RankSnapshot snapshot;
                // The table is read after the insertion above, so it already holds this run's
                // entry if it ranked.
                for (uint32_t i = 0; i < 32; ++i) snapshot.entries[i] = MGShooting2SaveRecord::ReadEntry(i);
                const bool ranked = m_place < 32;
                // Slot 32 holds this run's entry in both cases. A run placed 5 has place = 5 and
                // entries[32] copied from entries[5]; an unranked run has place = 32, which points
                // at its own entry behind the table.
                snapshot.place = ranked ? int32_t(m_place) : 32;
                snapshot.entries[32] = ranked ? snapshot.entries[m_place] : m_entry;
                waiting = !MGShooting2Ranking::Show(snapshot);
            }
            if (m_levelMap == nullptr) {
                static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
                m_levelMap = MGShooting2LevelMap::Create(level, kIdentity);
                // The map is tried even when the ranking screen failed. Whichever of the two
                // succeeded is kept, so the next frame retries just the other.
                waiting = waiting || m_levelMap == nullptr;
            }
            // A screen or map that could not be made is tried again on the next frame.
            if (waiting) return 0;
            MGShooting2Mask::Show();
            MGShooting2BGMask::Show();
            return next(2);
        }
        case 2:
            // The background change and the removal of the enemies wait until the mask is dark, so
            // they happen out of sight.
            if (!MGShooting2BGMask::IsDark()) return 0;
            MGShooting2BGMask::Hide();
            if (MGShooting2Environment* env = MGShooting2Environment::Instance()) {
                env->SetBackground(kShooting2MaskedWorld);
                env->m_ground.SetWaterTarget(Shooting2Random15Unit());
            } else {
                // The generator is advanced on this branch too, so having no environment does not
                // simply skip the draw.
                Random15();
            }
            MGShooting2EnemyCube::DestroyAllEnemies();
            return next(3);
        case 3:
            return next(4);
        case 4:
            // The ranking screen stays open until it reports being done; the run end has no time
            // limit of its own.
            if (!MGShooting2Ranking::IsDone()) return 0;
            MGShooting2Ranking::Close();
            return next(5);
        case 5:
            return next(6);
        case 6:
            m_request = 0;
            return 0;
        default:
            return 0;
    }
}

// ---- core

MGShooting2Game::MGShooting2Game() {
    g_shooting2Game = this;
    MGShooting2SaveRecord::Validate();
    MGShooting2SaveRecord::CountRun();
    MGShooting2SaveRecord::CountPlay();
    // Skips 0 to 16 numbers of the second generator, so that runs start at different points of its
    // sequence: r = 16384 gives 8, and r = 32767 gives exactly 16.
    const int32_t r = Random15();
    int32_t n = int32_t(float(r) / 32767.0f * 16.0f);
    n = n < 16 ? n : 16;
    for (int32_t i = 0; i < n; ++i) Shooting2Mt().Next();
}

MGShooting2Game::~MGShooting2Game() {
    // The level and title go before the object list is emptied, and the pad goes last of these.
    delete m_level;
    m_level = nullptr;
    MGShooting2Title::Destroy(m_title);
    m_title = nullptr;
    m_objects.DestroyAll();
    // The ranking and the player borrow the pad, so their pointers are cleared before it is
    // deleted. A pointer that already holds another pad is left alone.
    if (MGShooting2Ranking::s_pad == m_pad) MGShooting2Ranking::s_pad = nullptr;
    if (MGShooting2Player::s_pad == m_pad) MGShooting2Player::s_pad = nullptr;
    delete m_pad;
    m_pad = nullptr;
    m_sound.StopAll();
    if (g_shooting2Game == this) g_shooting2Game = nullptr;
}

MGShooting2Game* MGShooting2Game::Instance() { return g_shooting2Game; }

void MGShooting2Game::SetUp() {
    m_environment.SetUp();
    m_cameras.Reset();
    m_explosions.RegisterShadow();
    m_cubes.CreateCubeShadow();
    // Either story flag being set is enough to reset the one flag and raise the other.
    if (CScenarioState::TestNamedFlag(kShooting2StoryFlagA, 1) != 0 ||
        CScenarioState::TestNamedFlag(kShooting2StoryFlagB, 1) != 0) {
        CScenarioState::SetNamedFlag(kShooting2ClearedFlag, 0);
        CScenarioState::SetNamedFlag(kShooting2SetFlag, 1);
    }
    // Takes effect in the next Update, which moves the request into m_state.
    m_request = 1;
}

void MGShooting2Game::Update() {
    if (auto* pause = dynamic_cast<CActionSelectPause*>(GetActionById(kSelectPauseActionId)))
        if (pause->IsBusy()) return;
    // Without an action manager the step falls back to 1.
    const float dt = g_pActionManager != nullptr ? g_pActionManager->GetScaledDeltaTime(0) : 1.0f;
    m_cameras.Update(dt);
    do {
        if (m_request != kShooting2NoRequest) {
            m_state = m_request;
            m_request = kShooting2NoRequest;
        }
    } while (RunState() != 0);
    if (m_title != nullptr) m_title->Step(m_pad);
    if (m_level != nullptr) m_level->Update();
    // The environment steps before the objects, which are given its drift velocity in the next
    // call.
    m_environment.Update(dt);
    m_objects.Update(dt, m_environment.m_driftVelocity);
    m_cubes.Step();
    m_sound.Update();
}

int32_t MGShooting2Game::RunState() {
    auto next = [this](int32_t state) {
        m_request = state;
        return 1;
    };
    switch (m_state) {
        case 1:
            return next(2);
        case 2:
            // Load is called again each frame until it returns 1.
            if (m_resources.Load() != 1) return 0;
            // Without a listener nothing could be confirmed: wait for one rather than run on without it.
            if (m_pad == nullptr) m_pad = g_CreateShooting2Pad != nullptr ? g_CreateShooting2Pad() : nullptr;
            if (m_pad == nullptr) return 0;
            MGShooting2Ranking::s_pad = m_pad;
            MGShooting2Player::s_pad = m_pad;
            // The flag is tested against 0 and then set to 1, so the pause flags are changed here
            // on the first play and not again while the flag stays set.
            if (CScenarioState::TestNamedFlag(kShooting2FirstPlayFlag, 0) != 0) {
                CScenarioState::SetNamedFlag(kShooting2FirstPlayFlag, 1);
                if (CActionBase* pauser = GetActionById(kPauseManagerId)) SetActionPauseFlags(pauser, 6);
            }
            return next(3);
        case 3:
            // Both generators advance every frame of the wait, so the run's draws depend on the loading time.
            Shooting2Mt().Next();
            Random15();
            // The effects are not attempted until the resources are ready; CreateEffects then
            // repeats each frame until sky, clouds and ground all exist.
            if (m_resources.IsReady() == 0 || m_environment.CreateEffects() == 0) return 0;
            return next(4);
        case 4:
            if (m_title == nullptr) m_title = MGShooting2Title::Create();
            if (m_title == nullptr) return 0;
            return next(5);
        case 5:
            // Phase 1 lasts until the title accepts the confirm button.
            if (m_title == nullptr || m_title->m_phase == 1) return 0;
            return next(6);
        case 6: {
            float frame[16];
            // The start matrix is read while the title still exists, as the title is destroyed
            // below. If the level cannot be made, the title stays and the next frame tries again;
            // with no title, a default one supplies the matrix.
            if (m_title != nullptr) m_title->GetPlayerMatrix(frame);
            else MGShooting2Title().GetPlayerMatrix(frame);
            if (m_level == nullptr) m_level = MGShooting2LevelControl::Create(frame);
            if (m_level == nullptr) return 0;
            MGShooting2Title::Destroy(m_title);
            m_title = nullptr;
            return next(7);
        }
        case 7:
            // States from kStateOver upward count as finished, hence the comparison instead of an
            // equality test.
            if (m_level == nullptr || m_level->m_state < MGShooting2LevelControl::kStateOver) return 0;
            return next(8);
        case 8:
            // The fade is started once here; state 9 just polls it, so the command is not
            // repeated.
            CMissionCommand(nullptr).FadeScreen(1, 120.0f, 0, 0);
            SetStoryFlagWithGroup(kShooting2LeaveFlag);
            return next(9);
        case 9:
            if (ScreenFadeIsDone()) m_request = 0;
            return 0;
        default:
            return 0;
    }
}

void MGShooting2Game::DrawWorld() {
    if (m_resources.m_patternBuilt == 0) m_resources.BuildPatternTexture();
    // Comes before the ground is drawn because it sets up the ground's pattern for this frame.
    m_environment.PrepareDraw();
    m_environment.m_ground.Draw();
    m_objects.UpdatePassMask();
    m_cubes.UpdateTangents();
    // Has to precede the shadow fit: the explosion caster's activity and bounds come from the
    // flags and count set here.
    m_explosions.Cull();
    m_shadows.Fit();
}

void MGShooting2Game::DrawOverlay() {
    m_shadows.Render();
    m_cubes.Draw();
    m_environment.DrawOverlay();
    m_objects.Draw();
    CSEObj* prompt = m_resources.GetLayoutObj(1);
    // The prompt text is printed while its layout object exists, has flag bit 0 set and is not
    // hidden.
    if (prompt == nullptr || g_pFont == nullptr || (prompt->m_flags & 1u) == 0 || prompt->IsHidden()) return;
    // A negative start value makes the first print measure the text; the second reuses that size
    // for the layer on top.
    float size = -1.0f;
    Shooting2PrintPrompt(prompt, 0x10009, 1, &size);
    Shooting2PrintPrompt(prompt, 0x10016, 0, &size);
}

}  // namespace MGShooting
