/*
 * Runs the boat chase from loading to result. The minigame shell creates the manager action when
 * it is constructed and destroys it when it is destructed. The manager requests the resources,
 * polls them each update, starts the game action once all are ready, then fades the picture in and
 * hands the outcome to the mission. Handlers choose the next state and Update applies it after
 * they return. Release undoes what Start set up, going by the slots, bits and saved values that
 * Start recorded.
 */
#include "src/minigame/32BoatChase/mgbc_manager.h"

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/action/act_arms_dispose.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/cse/layout.h"
#include "src/effect/effect_sea.h"
#include "src/effect/screen_effect_manager.h"
#include "src/file/file_texture.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/motion/motion_manager.h"
#include "src/msg/scenario_state.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "src/reactive_object/reactive_object_manager.h"
#include "src/render_target/render_target.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_port/sheet_slots.h"
#include "src/util/pad_vibration.h"

namespace {
namespace mgbc_shell {

constexpr int32_t kRootActionId = 0;
constexpr int32_t kPauseManagerId = 42;
constexpr int32_t kSelectPauseId = 102;
constexpr int32_t kObjectLoaded = 4;
constexpr uint32_t kPauseFlagsInRace = 6;

CActionMgBcGame* Game() { return dynamic_cast<CActionMgBcGame*>(GetActionById(kActionIdMgBcGame)); }
CActionBase* Root() { return GetActionById(kRootActionId); }

// The pause manager's enable word and both menu words of the select-button pause back to on.
void EnablePauses() {
    if (auto* pause = dynamic_cast<CActionPauseMan*>(GetActionById(kPauseManagerId))) pause->m_pauseAllowed = 1;
    if (auto* select = dynamic_cast<CActionSelectPause*>(GetActionById(kSelectPauseId))) {
        select->m_menuKind = 1;
        select->m_menuFlag = 1;
    }
}

}  // namespace mgbc_shell
}  // namespace

// ---- the shell

CActionMini32BoatChase::CActionMini32BoatChase(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionMinigame(id, priority, heapCategory, parentId) {
    RestartManager();
}

CActionMini32BoatChase::~CActionMini32BoatChase() { DestroyManager(); }

void CActionMini32BoatChase::RestartManager() {
    // A manager left from an earlier run goes first, so its Release has finished before the new
    // one requests the same resources.
    if (CActionBase* old = GetActionById(kActionIdMgBcMan)) old->DestroyNow();
    if (auto* manager = dynamic_cast<CActionMgBcMan*>(CreateAction(kActionIdMgBcMan, mgbc_shell::Root())))
        manager->Start();
}

void CActionMini32BoatChase::DestroyManager() {
    // Found by id instead of through a kept pointer, so a manager that is already gone is simply
    // skipped.
    if (CActionBase* manager = GetActionById(kActionIdMgBcMan)) manager->DestroyNow();
}

// ---- the manager

void CActionMgBcMan::Start() {
    // Both are set because Update copies the next state over the current one at its end.
    m_state = m_nextState = eBcManLoading;
    // The game and the mask hang under the root action, not under this one, so Release has to
    // destroy them itself. The game is only created here; its Begin waits for StartGame.
    CreateAction(kActionIdMgBcGame, mgbc_shell::Root());
    CreateAction(kActionIdMgBcZoZorirMask, mgbc_shell::Root());
    // Prepared and held: the music is heard from the intro on, not over the black picture of the loading.
    m_music = snd_stream::PrepareAdx(kBcMusicPath, 0, 0);
    if (MotionManager* motion = MotionManager::Get()) motion->RequestArchive(kBcMotionArchive, false, false);
    // Bit i records that sheet i was loaded. If sheets 0 and 2 succeed the mask is 5, and Release
    // gives back just those two.
    for (int32_t i = 0; i < 3; ++i)
        if (snd_cue::LoadSheet(kBcCueSheets[i], nullptr, 1, 0) != 0) m_sheetsLoaded |= 1u << i;

    // The layouts and the caption texture are allocated in the 2D heap category; the pop below
    // must match this push.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_2D, 0);
    m_layouts[0] = new CCSEObjAll(kBcHudLayout, 0);
    m_layouts[1] = new CCSEObjAll(kBcCaptionLayout, 0);
    const bool alt = CScenarioState::TestNamedFlag(kBcAltCourseFlag, 1) != 0;
    m_captionTexture = new CFileTexture(alt ? kBcCaptionTextureAlt : kBcCaptionTexture, 10, 7, true, 0, 0, 0, false);
    vqd::heap_pop_category();

    if (auto* arms = dynamic_cast<CActArmsDispose*>(GetActionById(kArmsDisposeActionId))) {
        uint8_t key[16];
        MakeUpperNameKey16(kBcWorldObjectKind, key);
        // Iterates by reference so that each spawned object lands in m_spawned, where Release
        // finds it for deletion.
        for (reactive_object*& object : m_spawned) {
            uint32_t id = kEntityNoId;
            object = arms->SpawnObjectDefault(key, 0, 1, 1, &id);
        }
    }
    StartFadeEffect();

    auto* pause = dynamic_cast<CActionPauseMan*>(GetActionById(mgbc_shell::kPauseManagerId));
    CActionBase* select = GetActionById(mgbc_shell::kSelectPauseId);
    if (pause != nullptr && select != nullptr) {
        if (IsMissionFlagBit27() != 0) pause->m_pauseAllowed = 0;
        SetActionPauseMenu(select, 0);
        // Set even when the pause word was left alone, since the select menu has been switched off
        // in either case. RestorePause clears it.
        m_managerFlags |= kBcManPauseSwitchedOff;
    }
    // The returned value is kept so that Release can put it back.
    if (g_pRenderTarget != nullptr) m_savedPingPong = CRenderTarget::SetPingPong(1);
}

void CActionMgBcMan::StartFadeEffect() {
    CScreenEffectManager* effects = GetScreenEffectManager();
    // A request still running is stopped before its slot number is overwritten; otherwise nothing
    // could stop it later.
    if (m_fadeSlot != -1) {
        if (effects != nullptr) effects->StopRequest(kBcFadeEffectKind, m_fadeSlot);
        m_fadeSlot = -1;
    }
    m_fadeCount = 0.0f;
    if (effects == nullptr) return;
    ScreenEffectTiming timing;
    timing.fadeIn = 15;
    const uint32_t block[4] = {255, 0, 0, 0};
    m_fadeSlot = effects->Request(kBcFadeEffectKind, timing, block, 0.0f, kBcFadeFrames);
    if (m_fadeSlot != -1) effects->SetParam(kBcFadeEffectKind, m_fadeSlot, m_fadeCount);
}

void CActionMgBcMan::StopFadeEffect() {
    if (m_fadeSlot == -1) return;
    if (CScreenEffectManager* effects = GetScreenEffectManager()) effects->StopRequest(kBcFadeEffectKind, m_fadeSlot);
    m_fadeSlot = -1;
}

void CActionMgBcMan::Update() {
    if (m_state == eBcManLoading) {
        UpdateLoading();
    } else if (m_state == eBcManRunning) {
        UpdateRunning();
    }
    // A state chosen by a handler gets its first update on the next call, not in this one.
    m_state = m_nextState;
}

// There is no early return: a resource that is not ready only clears the result, so both layouts
// get their Setup call on every poll, whatever else is still loading. A layout or caption texture
// that is null does not hold up the start.
bool CActionMgBcMan::IsLoaded() {
    bool ready = snd_stream::IsPlaying(m_music);
    if (MotionManager* motion = MotionManager::Get(); motion != nullptr && !motion->IsIdle()) ready = false;
    for (uint32_t sheet : kBcCueSheets)
        if (snd_cue::IsSheetReady(sheet) == 0) ready = false;
    // StartGame takes the sea level from this instance, so the chase waits for it.
    if (EffectSea::Instance() == nullptr) ready = false;
    for (CCSEObjAll* layout : m_layouts) {
        if (layout == nullptr) continue;
        layout->Setup(0);
        if (!layout->IsBuilt()) ready = false;
    }
    if (m_captionTexture != nullptr && !m_captionTexture->IsLoaded()) ready = false;
    uint8_t key[16];
    MakeUpperNameKey16(kBcWorldObjectKind, key);
    if (IsReactiveObjectResourceReady(key) != mgbc_shell::kObjectLoaded) ready = false;
    return ready;
}

void CActionMgBcMan::UpdateLoading() {
    const bool ready = IsLoaded();
    // Holds the fade at its starting value for as long as loading lasts.
    if (m_fadeSlot != -1)
        if (CScreenEffectManager* effects = GetScreenEffectManager()) effects->SetParam(kBcFadeEffectKind, m_fadeSlot, 0.0f);
    if (ready) StartGame();
}

void CActionMgBcMan::StartGame() {
    if (CActionMgBcGame* game = mgbc_shell::Game()) {
        game->Begin();
        if (const EffectSea* sea = EffectSea::Instance()) game->SetSeaLevel(sea->m_plane[3]);
        game->BindModels();
    }
    // Set even without a game action; UpdateRunning then returns at once.
    m_nextState = eBcManRunning;
}

void CActionMgBcMan::RestorePause() {
    mgbc_shell::EnablePauses();
    m_managerFlags &= ~kBcManPauseSwitchedOff;
}

void CActionMgBcMan::UpdateRunning() {
    CActionMgBcGame* game = mgbc_shell::Game();
    if (game == nullptr) return;
    CScreenEffectManager* effects = GetScreenEffectManager();
    if (effects != nullptr && m_fadeSlot != -1) {
        // Counts one per update, and only after the game has left its own loading state, so the
        // fade does not run out while the course is still being loaded. On reaching kBcFadeFrames
        // the effect is stopped and the slot becomes -1, which skips this block from then on.
        if (game->IsStarted()) m_fadeCount += 1.0f;
        if (m_fadeCount >= kBcFadeFrames) {
            StopFadeEffect();
        } else {
            effects->SetParam(kBcFadeEffectKind, m_fadeSlot, m_fadeCount);
        }
    }
    if (game->IsRacing()) {
        // Pauses come back on the first racing update. RestorePause clears the bit, so later
        // updates do not overwrite the pause words again.
        if ((m_managerFlags & kBcManPauseSwitchedOff) != 0) RestorePause();
        if (CScenarioState::TestNamedFlag(kBcPauseTutorialFlag, 0) != 0 && CScenarioState::TestNamedFlag(kBcAltCourseFlag, 0) != 0) {
            if (CActionBase* pause = GetActionById(mgbc_shell::kPauseManagerId))
                SetActionPauseFlags(pause, mgbc_shell::kPauseFlagsInRace);
            // The condition tests this flag against 0, so setting it to 1 keeps the block from
            // running on later updates.
            CScenarioState::SetNamedFlag(kBcPauseTutorialFlag, 1);
        }
    }
    if (game->IsFinished()) Finish();
}

void CActionMgBcMan::Finish() {
    // Update has no handler for this state, so the mission is told the result once.
    m_nextState = eBcManDone;
    const CActionMgBcGame* game = mgbc_shell::Game();
    // A missing game action counts as a win, so the mission still receives a result.
    const bool won = game == nullptr || game->IsWon();
    if (CMission* mission = GetCurrentMission()) mission->Finish(won);
}

CCSEObjAll* CActionMgBcMan::GetLayout(int32_t index) const {
    // Valid indices are 0 and 1. A layout that exists but is not yet built also gives null, so
    // callers need only the one check.
    if (index < 0 || index > 1 || m_layouts[index] == nullptr || !m_layouts[index]->IsBuilt()) return nullptr;
    return m_layouts[index];
}

int32_t CActionMgBcMan::GetCaptionTextureId() const {
    // Gives -1 until the texture has loaded.
    return m_captionTexture != nullptr && m_captionTexture->IsLoaded() ? m_captionTexture->texture : -1;
}

bool CActionMgBcMan::IsBgmActive() const { return snd_stream::IsActive(m_music); }
// Starts the prepared music at full volume at once (also releasing a pause from a focus loss while loading).
void CActionMgBcMan::RaiseBgm() { snd_stream::StartPreparedAdx(m_music, 0, 100); }
void CActionMgBcMan::StopBgm(int32_t frames) { snd_stream::Stop(m_music, frames); }

// Drops the pointers without deleting anything. A Release that runs afterwards finds null and
// leaves those layouts and objects alone.
void CActionMgBcMan::ClearRefs() {
    m_layouts[0] = m_layouts[1] = nullptr;
    m_spawned[0] = m_spawned[1] = nullptr;
}

CActionMgBcMan::~CActionMgBcMan() { Release(); }

void CActionMgBcMan::Release() {
    snd_stream::Stop(m_music, 0);
    if (auto* arms = dynamic_cast<CActArmsDispose*>(GetActionById(kArmsDisposeActionId))) {
        for (reactive_object*& object : m_spawned) {
            if (object != nullptr) arms->DeleteEntity(object);
            // Cleared along with the deletion, so a second pass would not delete the object again.
            object = nullptr;
        }
    }
    for (CCSEObjAll*& layout : m_layouts) {
        delete layout;
        layout = nullptr;
    }
    delete m_captionTexture;
    m_captionTexture = nullptr;
    // The game and the mask are destroyed before the motion archive and the cue sheets are
    // released.
    if (CActionBase* game = GetActionById(kActionIdMgBcGame)) game->DestroyNow();
    if (CActionBase* mask = GetActionById(kActionIdMgBcZoZorirMask)) mask->DestroyNow();
    if (MotionManager* motion = MotionManager::Get()) motion->ReleaseArchive(kBcMotionArchive);
    for (int32_t i = 0; i < 3; ++i)
        if ((m_sheetsLoaded & (1u << i)) != 0) snd_cue::ReleaseSheet(kBcCueSheets[i], 0, 1);
    m_sheetsLoaded = 0;
    StopFadeEffect();
    // Covers a chase that ends before racing began, for example during loading; otherwise the
    // pauses would stay switched off.
    if ((m_managerFlags & kBcManPauseSwitchedOff) != 0) RestorePause();
    StopPadVibration(0);
    // kBcNoPingPong marks that Start saved no setting, in which case the render target is left as
    // it is.
    if (m_savedPingPong != kBcNoPingPong) CRenderTarget::SetPingPong(m_savedPingPong);
}
