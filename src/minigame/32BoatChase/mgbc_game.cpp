/*
 * Runs the boat chase as a state machine: loading, intro, race, then either the won states with
 * their finishing scene or the lost state with its talk, and last the exit fade. The game owns the
 * boats, the obstacles, the pad listener and the archive loader; its two cameras belong to the
 * camera manager and are kept as ids. Begin builds all of these, Update runs the current state,
 * and PostUpdate moves to the next one, so a change asked for during a frame takes effect at its
 * end. Other actions are looked up by id at each use and may be absent. The draw callbacks pass
 * each scene pass on to the boats and obstacles.
 */
#include "src/minigame/32BoatChase/mgbc_game.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/camera/camera_manager.h"
#include "src/cse/layout.h"
#include "src/file/file_archive_kinds.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_table.h"
#include "src/input_device_manager.h"
#include "src/minigame/32BoatChase/mgbc_block_man.h"
#include "src/minigame/32BoatChase/mgbc_boat_man.h"
#include "src/minigame/32BoatChase/mgbc_camera.h"
#include "src/minigame/32BoatChase/mgbc_draw_nodes.h"
#include "src/minigame/32BoatChase/mgbc_manager.h"
#include "src/msg/ccc.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_listener.h"
#include "src/snd_sys_cue/snd_cue.h"

namespace {
namespace mgbc_game {

constexpr uint32_t kListenerSlot = 0;
constexpr uint32_t kListenerRow = 7;
constexpr int32_t kCaptionObject = 11;
constexpr const char* kHActNames[1] = {kBcFinishHAct};

// Reverses the byte order: 0x11223344 becomes 0x44332211. The course header and the parameters are
// stored in the opposite order.
uint32_t Swap32(uint32_t v) { return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24); }

CActionHActManager* HAct() { return dynamic_cast<CActionHActManager*>(GetActionById(kHActManagerAction)); }
// The heat action's play frame as its scene reads it: counted in whole frames (rounded down from a quarter
// below) while the manager snaps its clock.
float HActFrame(const CActionHActManager* hact) {
    const float frame = hact->m_clockCurrent;
    // With the snapped clock 119.8 reads as 120 and 119.7 as 119, so a frame number reached just
    // short by rounding still counts.
    return hact->m_wholeFrame != 0 ? std::floor(frame + 0.25f) : frame;
}
CActionMgBcMan* Manager() { return dynamic_cast<CActionMgBcMan*>(GetActionById(kActionIdMgBcMan)); }

// The parameter entry of a difficulty: easy takes entry 1, normal 0, hard 2, super hard 3; any other value
// keeps the entry chosen before.
int32_t EntryForDifficulty(int32_t difficulty, int32_t current) {
    constexpr int32_t kEntries[4] = {1, 0, 2, 3};
    return difficulty >= 0 && difficulty < 4 ? kEntries[difficulty] : current;
}

// A caption object shown from its first frame, playing animation 0, no longer running while paused.
void ShowCaptionObject(CSEObj* obj) {
    if (obj == nullptr) return;
    obj->m_flags &= ~kCseHeld;
    obj->SetHidden(0);
    obj->SetAnim(0, kCseAnimRawIndex);
    obj->m_flags &= ~kCseRunPaused;
}

}  // namespace mgbc_game
}  // namespace

CActionMgBcGame::~CActionMgBcGame() { Release(); }

// Pointers go back to null and the ids to -1, so a second call finds nothing left to release. The
// cameras are not deleted here but handed back to their manager by request.
void CActionMgBcGame::Release() {
    delete m_loader;
    m_loader = nullptr;
    delete m_boats;
    m_boats = nullptr;
    delete m_blocks;
    m_blocks = nullptr;
    COwnedSIXAXISListener::Release(&m_listener);
    if (g_pActionCameraManager != nullptr) {
        if (m_chaseCameraId != -1) g_pActionCameraManager->RequestRemove(m_chaseCameraId, 0, 0);
        if (m_finishCameraId != -1) g_pActionCameraManager->RequestRemove(m_finishCameraId, 0, 0);
    }
    m_chaseCameraId = m_finishCameraId = -1;
}

void CActionMgBcGame::createListener() {
    // The input slot deletes the listeners still attached when it goes first; the owned listener then
    // clears this member instead of being deleted a second time here.
    COwnedSIXAXISListener::Release(&m_listener);
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    COwnedSIXAXISListener::Attach(&m_listener, mgbc_game::kListenerSlot, mgbc_game::kListenerRow);
    vqd::heap_pop_category();
    if (m_listener != nullptr) m_listener->m_claim.axes = 0xFF;
}

// Takes over the camera: either the manager accepts it, or it is deleted here. The caller must not
// use the pointer afterwards, only the id, where -1 means no camera; the other methods test for
// that value.
int32_t CActionMgBcGame::AddCamera(CCameraBase* camera, const char* name) {
    camera->SetFlags(camera->GetFlags() | kEntityFlagActive);
    camera->SetNameAndRegister(name);
    if (g_pActionCameraManager == nullptr) {
        delete camera;
        return -1;
    }
    const uint32_t id = g_pActionCameraManager->AddCamera(camera);
    if (id == kCameraIdFailure) {
        delete camera;
        return -1;
    }
    return int32_t(id);
}

void CActionMgBcGame::Begin() {
    // Only the next state is set, so the loading state starts with the following PostUpdate.
    m_nextState = eBcGameLoading;
    m_altCourse = 0;
    if (CScenarioState::TestNamedFlag(kBcAltCourseFlag, 1) != 0) m_altCourse = 1;
    createListener();

    delete m_boats;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    // Boats and obstacles must exist before the loader is made, as the course file is parsed
    // straight into them.
    m_boats = new CMgBcBoatMan;
    vqd::heap_pop_category();
    m_boats->CreatePlayerBoat();
    m_boats->CreateEnemyBoat();

    delete m_blocks;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    m_blocks = new CMgBcBlockMan;
    vqd::heap_pop_category();

    if (m_altCourse == 1) {
        // The alternative course ignores the difficulty and uses entry 0, the one normal takes.
        // The entry has to be settled before the loader starts, since OnParamFile reads it when
        // the file arrives.
        m_paramEntry = 0;
    } else if (g_pSaveData != nullptr) {
        m_paramEntry = mgbc_game::EntryForDifficulty(g_pSaveData->GetDifficulty(), m_paramEntry);
    }

    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    auto* chase = new CMgBcCam;
    auto* finish = new CMgBcCamFinishLose;
    vqd::heap_pop_category();
    m_chaseCameraId = AddCamera(chase, "CMgBcCam");
    m_finishCameraId = AddCamera(finish, "CMgBcCamFinishLose");

    delete m_loader;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    m_loader = new CFileArchiveMgBc(m_altCourse, kBcPackPath, vqd::eHEAP_CATEGORY_INSTANCE, nullptr, kFileLoadAlloc);
    vqd::heap_pop_category();

    // Asked for now so that the finishing scene is at hand when the race is won; UpdateLoading
    // holds the chase until this archive is found.
    if (CActionHActManager* hact = mgbc_game::HAct(); hact != nullptr && hact->GetResources() != nullptr)
        hact->GetResources()->RequestArchive(kBcHActArchive);
}

void CActionMgBcGame::BindModels() {
    if (m_boats != nullptr) m_boats->BindModels();
    if (m_blocks != nullptr) m_blocks->BindModels();
}

// ---- archive hooks

bool BcParseCourse(void* data, uint32_t size, CMgBcBoatMan* boats, CMgBcBlockMan* blocks) {
    // The size test also keeps the subtraction for the room below from wrapping round.
    if (data == nullptr || size < kBcCourseHeaderBytes) return false;
    auto* words = static_cast<uint32_t*>(data);
    // Swapped in place, so a buffer can be parsed only once: a second pass would turn the counts
    // back into file order.
    for (int32_t i = 4; i < 8; ++i) words[i] = mgbc_game::Swap32(words[i]);
    const int32_t routeCount = static_cast<int32_t>(words[4]);
    const int32_t blockCount = static_cast<int32_t>(words[5]);
    // Both counts must fit what the member holds and their tables: the route's 256 points, the obstacle
    // manager's 256 slots, and the bytes after the header.
    const uint64_t room = size - kBcCourseHeaderBytes;
    // Counts are read as signed, so a word of 0xFFFFFFFF becomes -1 and is refused here.
    if (routeCount < 0 || routeCount > kBcRouteCapacity || blockCount < 0 || blockCount > kBcBlockCapacity) return false;
    // The products are formed in 64 bits, so they cannot wrap and slip under the room.
    const uint64_t routeBytes = uint64_t(routeCount) * kBcRoutePointBytes;
    if (routeBytes + uint64_t(blockCount) * kBcBlockRecordBytes > room) return false;
    auto* bytes = static_cast<uint8_t*>(data);
    // The route points follow the header directly and the obstacle records follow the last point.
    // Nothing is handed over until both tables have been found to fit, so a refused file leaves
    // boats and obstacles as they were.
    if (boats != nullptr) boats->LoadRoute(bytes + kBcCourseHeaderBytes, routeCount);
    if (blocks != nullptr) blocks->Load(bytes + kBcCourseHeaderBytes + routeBytes, blockCount);
    return true;
}

// Copies one fixed-size entry out of the table and swaps the copy, leaving the file data
// untouched. An entry that does not lie wholly inside the file returns false and leaves the output
// unchanged.
bool BcReadParamEntry(const void* data, uint32_t size, int32_t entry, BcCourseParams* out) {
    if (data == nullptr || entry < 0) return false;
    const uint64_t offset = kBcParamHeaderBytes + uint64_t(entry) * kBcParamEntryBytes;
    if (offset + kBcParamEntryBytes > size) return false;
    std::memcpy(out->words, static_cast<const uint8_t*>(data) + offset, kBcParamEntryBytes);
    for (uint32_t& w : out->words) w = mgbc_game::Swap32(w);
    return true;
}

void CActionMgBcGame::OnCourseFile(void* data, uint32_t size) { BcParseCourse(data, size, m_boats, m_blocks); }

// The result is dropped: if the entry cannot be read, the parameters keep the values they had.
void CActionMgBcGame::OnParamFile(const void* data, uint32_t size) { BcReadParamEntry(data, size, m_paramEntry, &m_params); }

// ---- frame

void CActionMgBcGame::Update() {
    switch (m_state) {
        case eBcGameLoading: UpdateLoading(); break;
        case eBcGameIntro: UpdateIntro(); break;
        case eBcGameRace: UpdateRace(); break;
        case eBcGameWonWait: UpdateWonWait(); break;
        case eBcGameWon: UpdateWon(); break;
        case eBcGameLost: UpdateLost(); break;
        // Nothing in Update leaves this state; it only keeps the fade moving.
        case eBcGameExit: ScreenFadeUpdate(); break;
        default: break;
    }
}

void CActionMgBcGame::PostUpdate() {
    if (m_boats != nullptr) {
        // Judged by the state the frame ran in, before the switch below. In the frame the race is
        // lost both riders are still updated; from the next one on only the player's.
        if (m_state == eBcGameIntro || m_state == eBcGameRace) m_boats->UpdateRiders();
        if (m_state == eBcGameLost) m_boats->UpdatePlayerRider();
    }
    // The only place where the current state changes. The Enter methods and EndRace set the next
    // state, so the rest of the frame still sees the old one.
    m_state = m_nextState;
}

void CActionMgBcGame::UpdateLoading() {
    // A missing loader or missing boats count as ready, so they cannot hold up the chase.
    const bool ready = (m_loader == nullptr || m_loader->IsLoaded()) && (m_boats == nullptr || m_boats->IsReady());
    if (CActionHActManager* hact = mgbc_game::HAct())
        if (hact->GetResources() != nullptr && hact->GetResources()->FindArchive(kBcHActArchive) == 0) return;
    if (!ready) return;
    EnterIntro();
    // The loader is needed only until its files are in; deleting it here also spares Release the
    // work.
    delete m_loader;
    m_loader = nullptr;
}

void CActionMgBcGame::EnterIntro() {
    m_nextState = eBcGameIntro;
    CActionMgBcMan* manager = mgbc_game::Manager();
    if (manager != nullptr) manager->RaiseBgm();
    if (m_boats != nullptr) {
        // The boats must stand on the course before the camera is reset further down, because that
        // reads the player's position and heading.
        m_boats->PlaceAtStart(m_seaLevel);
        m_boats->StartRace();
    }
    if (m_blocks != nullptr) {
        m_blocks->LoadHitFactors();
        m_blocks->SetSeaLevel(m_seaLevel);
    }
    if (CCSEObjAll* caption = manager != nullptr ? manager->GetLayout(1) : nullptr) {
        CSEObj* picture = caption->GetObj(mgbc_game::kCaptionObject);
        const int32_t texture = manager->GetCaptionTextureId();
        // The texture is replaced before the caption is shown, so the picture's own one is not
        // seen first. An id of -1 keeps the picture's own texture.
        if (texture != -1 && picture != nullptr) picture->SetTextureOverride(texture);
        mgbc_game::ShowCaptionObject(caption->GetObj(0));
        mgbc_game::ShowCaptionObject(picture);
    }
    snd_cue::Play(kBcCueIntro, nullptr, 0, kBcSoundCategory);
    m_introFrames = 0;
    if (m_chaseCameraId != -1) {
        if (CMgBcCam* cam = GetChaseCamera()) {
            // Reset first, then swing mode: the reset gives the follow view the swing ends in, and
            // SetMode starts the phase at 0 after it.
            cam->ResetBehindPlayer();
            cam->SetMode(1);
        }
        if (g_pActionCameraManager != nullptr) g_pActionCameraManager->RequestSwitch(m_chaseCameraId, 1, 0);
    }
}

void CActionMgBcGame::UpdateIntro() {
    // Without a listener there is no steering and no button input, so the boats run by themselves
    // during the intro.
    if (m_boats != nullptr) m_boats->Update(nullptr, nullptr);
    if (m_blocks != nullptr) m_blocks->Update();
    ++m_introFrames;
    // The count must exceed the limit, so the intro lasts one update more than kBcIntroFrames.
    if (m_introFrames > kBcIntroFrames) EnterRace();
}

void CActionMgBcGame::EnterRace() {
    m_nextState = eBcGameRace;
    if (m_chaseCameraId != -1)
        if (CMgBcCam* cam = GetChaseCamera()) cam->SetMode(0);
}

void CActionMgBcGame::UpdateRace() {
    if (m_boats != nullptr) m_boats->Update(m_listener, m_blocks);
    if (m_blocks != nullptr) m_blocks->Update();
    if (m_boats == nullptr) return;
    // The enemy is tested first: if both boats run out of hit points in the same frame, the race
    // counts as won.
    if (m_boats->GetEnemyHp() <= 0) {
        m_flags |= kBcGameWon;
        EndRace();
    } else if (m_boats->GetPlayerHp() <= 0 || m_boats->HasEscaped()) {
        // The won flag stays unset here, and that alone sends EndRace down the losing path.
        EndRace();
    }
}

// A win leaves the boats unaware for now; they are told only when the finishing scene plays or is
// given up. A loss is told to them at once.
void CActionMgBcGame::EndRace() {
    if ((m_flags & kBcGameWon) != 0) {
        m_nextState = eBcGameWonWait;
        m_wonWaitFrames = 0;
        m_hactAccepted = RequestHAct(0);
        return;
    }
    if (m_boats != nullptr) m_boats->EndRace(false);
    EnterLost();
}

bool CActionMgBcGame::RequestHAct(int32_t index) {
    // The index must lie within the name table, which holds a single scene. False also covers a
    // missing manager and a refused request, and UpdateWonWait relies on that result.
    if (index < 0 || index >= 1) return false;
    const float zero[4] = {};
    CActionHActManager* hact = mgbc_game::HAct();
    return hact != nullptr && hact->RequestByName(mgbc_game::kHActNames[index], zero, 0) != 0;
}

void CActionMgBcGame::UpdateWonWait() {
    // The request only queues the scene's start as far as this state is concerned: the boats are
    // told of the win in the frame it is seen playing.
    if (IsHActPlaying()) {
        m_nextState = eBcGameWon;
        if (m_boats != nullptr) m_boats->EndRace(IsWon());
        return;
    }
    // A finishing scene that could not be requested (no heat-action manager, or one that refused it) would
    // hold the chase here for ever: after a short wait the chase ends as won without it, skipping the
    // finishing state whose boats and fade belong to the scene.
    const bool unplayable = !m_hactAccepted || mgbc_game::HAct() == nullptr;
    if (!unplayable) return;
    // Counts only frames in which the scene cannot play; an accepted request under a living
    // manager is waited for without limit.
    if (++m_wonWaitFrames < kBcUnplayedFinishFrames) return;
    if (m_boats != nullptr) m_boats->EndRace(IsWon());
    m_nextState = eBcGameExit;
    ScreenFadeStart(1, 1.0f, -1);
}

void CActionMgBcGame::UpdateWon() {
    if (m_boats != nullptr) m_boats->UpdateWon();
    CActionHActManager* hact = mgbc_game::HAct();
    // The flag lets the music be stopped just once, although the frame stays past the threshold
    // until the scene ends.
    if ((m_flags & kBcGameFinishBegun) == 0 && hact != nullptr && hact->IsPlaying() &&
        mgbc_game::HActFrame(hact) >= kBcFinishFadeFrame) {
        if (CActionMgBcMan* manager = mgbc_game::Manager()) manager->StopBgm(30);
        m_flags |= kBcGameFinishBegun;
    }
    // A manager that has gone counts as a finished scene, so the chase still reaches its exit.
    if (hact == nullptr || !hact->IsActive()) {
        m_nextState = eBcGameExit;
        ScreenFadeStart(1, 1.0f, -1);
    }
}

void CActionMgBcGame::EnterLost() {
    m_nextState = eBcGameLost;
    if (m_finishCameraId != -1 && g_pActionCameraManager != nullptr) {
        // Started before the switch, so the finish camera already has its eye and target when it
        // is shown.
        if (auto* cam = dynamic_cast<CMgBcCamFinishLose*>(g_pActionCameraManager->FindCamera(m_finishCameraId))) cam->Start();
        g_pActionCameraManager->RequestSwitch(m_finishCameraId, 1, 0);
    }
    auto* talk = dynamic_cast<CCCC*>(GetActionById(kCCCCActionId));
    if (talk != nullptr && talk->CanStartTalk()) {
        // Variant 1 is for a player's boat out of hit points, 0 for a race lost by the escape.
        const int32_t variant = m_boats != nullptr && m_boats->GetPlayerHp() <= 0 ? 1 : 0;
        talk->RequestTalk(kBcLostTalk, uint16_t(variant), 17, kBcLostTalk, 1);
    }
}

void CActionMgBcGame::UpdateLost() {
    if (m_boats != nullptr) m_boats->UpdateLost();
    CActionMgBcMan* manager = mgbc_game::Manager();
    if (manager == nullptr) return;
    // Runs in two steps. Until the flag is set the state waits for the talk to end, then starts
    // the fade, the music's stop and the engines' silence once; later frames only advance the fade
    // and wait. If no talk could be started, the wait falls away.
    if ((m_flags & kBcGameFinishBegun) == 0) {
        auto* talk = dynamic_cast<CCCC*>(GetActionById(kCCCCActionId));
        if (talk != nullptr && talk->IsTalkBusy()) return;
        ScreenFadeReset();
        ScreenFadeStart(30, 1.0f, -1);
        m_flags |= kBcGameFinishBegun;
        manager->StopBgm(30);
        if (m_boats != nullptr) m_boats->StopEngineSounds();
        return;
    }
    ScreenFadeUpdate();
    // Both must be over, so the exit neither cuts the music short nor shows the picture before it
    // has faded.
    if (!manager->IsBgmActive() && ScreenFadeIsDone()) {
        m_nextState = eBcGameExit;
        ScreenFadeStart(1, 1.0f, -1);
    }
}

// ---- queries

CMgBcCam* CActionMgBcGame::GetChaseCamera() const {
    if (m_chaseCameraId == -1 || g_pActionCameraManager == nullptr) return nullptr;
    // Looked up afresh on each call, since the manager owns the camera. Null if it has been
    // removed or is of another type, so callers test the result.
    return dynamic_cast<CMgBcCam*>(g_pActionCameraManager->FindCamera(m_chaseCameraId));
}

void CActionMgBcGame::GetPlayerPosition(float* out) const {
    if (m_boats != nullptr) {
        m_boats->GetPlayerPosition(out);
    } else {
        // All four components are written, as callers such as the cameras pass in arrays they have
        // not filled.
        std::memset(out, 0, 4 * sizeof(float));
    }
}
void CActionMgBcGame::GetEnemyPosition(float* out) const {
    if (m_boats != nullptr) {
        m_boats->GetEnemyPosition(out);
    } else {
        std::memset(out, 0, 4 * sizeof(float));
    }
}
int32_t CActionMgBcGame::GetPlayerHeading() const { return m_boats != nullptr ? m_boats->GetPlayerHeading() : 0; }
int32_t CActionMgBcGame::GetEnemyHeading() const { return m_boats != nullptr ? m_boats->GetEnemyHeading() : 0; }
bool CActionMgBcGame::IsPlayerBoosting() const { return m_state == eBcGameRace && m_boats != nullptr && m_boats->IsPlayerBoosting(); }
bool CActionMgBcGame::IsHActDone() const {
    const CActionHActManager* hact = mgbc_game::HAct();
    // False without a manager, unlike in UpdateWon, where a missing manager means the scene is
    // over.
    return hact != nullptr && !hact->IsActive();
}

void CActionMgBcGame::PauseSounds(bool paused) {
    // Remembered in the game as well as passed on, so the setting is kept even while there are no
    // boats.
    m_soundsPaused = paused;
    if (m_boats != nullptr) m_boats->PauseSounds(paused);
}

// ---- drawing

void CActionMgBcGame::CreateDrawNode() {
    // The pointers are not kept and nothing here deletes the nodes. If one cannot be allocated,
    // its pass simply is not drawn for the chase.
    new (std::nothrow) CDrawMgBcClipSetup(this);
    new (std::nothrow) CDrawMgBcShadowmapLayer0(this);
    new (std::nothrow) CDrawMgBcShadowmapLayer1(this);
    new (std::nothrow) CDrawMgBcShadowmapBrightnessOpaque(this);
    new (std::nothrow) CDrawMgBcOpaque(this);
    new (std::nothrow) CDrawMgBcSort(this);
    new (std::nothrow) CDrawMgBc2D(this);
}

void CActionMgBcGame::DrawClipSetup() {
    if (m_boats != nullptr) m_boats->UpdateVisibility(IsCourseShown(), IsInRace());
    // Obstacles take part only in the race states, in this pass and in the drawing passes below,
    // while the boats are passed on every time and get the states as arguments.
    if (m_blocks != nullptr && IsInRace()) m_blocks->UpdateVisibility();
}
void CActionMgBcGame::DrawShadowLayer0() {
    if (m_boats != nullptr) m_boats->DrawShadowLayer0();
    // On the alternative course obstacles are left out of the three shadow passes but still drawn
    // in the opaque and sorted ones.
    if (m_blocks != nullptr && IsInRace() && !IsAltCourse()) m_blocks->DrawShadowLayer0();
}
void CActionMgBcGame::DrawShadowLayer1() {
    if (m_boats != nullptr) m_boats->DrawShadowLayer1();
    if (m_blocks != nullptr && IsInRace() && !IsAltCourse()) m_blocks->DrawShadowLayer1();
}
void CActionMgBcGame::DrawShadowBrightness() {
    if (m_boats != nullptr) m_boats->DrawShadowBrightness();
    if (m_blocks != nullptr && IsInRace() && !IsAltCourse()) m_blocks->DrawShadowBrightness();
}
void CActionMgBcGame::DrawOpaque() {
    if (m_boats != nullptr) m_boats->DrawOpaque();
    if (m_blocks != nullptr && IsInRace()) m_blocks->DrawOpaque();
}
void CActionMgBcGame::DrawSorted() {
    if (m_boats != nullptr) m_boats->DrawSorted();
    if (m_blocks != nullptr && IsInRace()) {
        m_blocks->DrawSorted();
        // The fading obstacles go last, over the boats and the other sorted obstacle parts.
        m_blocks->DrawFading();
    }
}
void CActionMgBcGame::Draw2D() {
    if (m_boats != nullptr) m_boats->Draw2D();
}
