/*
 * Owns the three stages of a shogi game (CPU setup, toss and match) with the resources they share,
 * and forwards Update, Draw and pause queries to whichever one current points at. The constructor
 * starts with the setup stage, which gets control back after the toss; StartMatch then passes it
 * to the match. Story flags choose the position file, the move limit, the rank title and the
 * banners. PrepareMatch is polled until layouts, ambience and record are ready, and must succeed
 * before the match has its position and clocks.
 */
#include "src/minigame/16Shogi/action_shogi_manager.h"

#include <cstdio>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/render_context.h"
#include "engine/system/debug_output.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/camera/camera_manager.h"
#include "src/cse/layout.h"
#include "src/cse/sprite_window.h"
#include "src/light_manager/light_manager.h"
#include "src/minigame/16Shogi/action_shogi_furigoma.h"
#include "src/minigame/16Shogi/action_shogi_set_cpu_data.h"
#include "src/minigame/16Shogi/action_shogi_taikyoku.h"
#include "src/minigame/16Shogi/camera_shogi.h"
#include "src/msg/scenario_state.h"
#include "src/scene/scene_pass.h"
#include "src/sixaxis_listener.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/stage_parts/stage_parts_mesh.h"

namespace mng_shogi {

namespace {

// The number is padded to four digits, so the default 20 gives Kyokumen0020.bin.
constexpr const char* kKyokumenFormat = "data/minigame/shogi/Kyokumen%04d.bin";
constexpr const char* kTouhaFormat = "data/minigame/shogi/touha%04d.bin";
constexpr int32_t kDefaultKyokumen = 20;
constexpr uint32_t kCsePaused = 2;
constexpr uint32_t kBadgeObject = 6;
// The parlour's ambience fades out over this many frames, then stops, once the board is ready for the match.
constexpr int32_t kAmbiencePrepareFadeFrames = 100;

struct RankRow {
    // Either flag earns the title; 0 marks an unused second entry and is skipped in the search.
    int32_t flags[2];
    const char* title;
};
// Highest rank first; the first set flag gives the title.
constexpr RankRow kRankRows[] = {
    {{339, 0}, "\xe5\xb0\x86\xe6\xa3\x8b\xe7\x8e\x8b"},  // 将棋王
    {{338, 0}, "\xe5\x8d\x81\xe6\xae\xb5"},              // 十段
    {{337, 0}, "\xe4\xb9\x9d\xe6\xae\xb5"},              // 九段
    {{336, 0}, "\xe5\x85\xab\xe6\xae\xb5"},              // 八段
    {{335, 0}, "\xe4\xb8\x83\xe6\xae\xb5"},              // 七段
    {{334, 0}, "\xe5\x85\xad\xe6\xae\xb5"},              // 六段
    {{333, 0}, "\xe4\xba\x94\xe6\xae\xb5"},              // 五段
    {{332, 0}, "\xe5\x9b\x9b\xe6\xae\xb5"},              // 四段
    {{331, 0}, "\xe4\xb8\x89\xe6\xae\xb5"},              // 三段
    {{330, 0}, "\xe4\xba\x8c\xe6\xae\xb5"},              // 二段
    {{329, 0}, "\xe5\x88\x9d\xe6\xae\xb5"},              // 初段
    {{327, 328}, "\xe4\xb8\x80\xe7\xb4\x9a"},            // 一級
    {{325, 326}, "\xe4\xba\x8c\xe7\xb4\x9a"},            // 二級
    {{323, 324}, "\xe4\xb8\x89\xe7\xb4\x9a"},            // 三級
    {{321, 322}, "\xe5\x9b\x9b\xe7\xb4\x9a"},            // 四級
    {{319, 320}, "\xe4\xba\x94\xe7\xb4\x9a"},            // 五級
    {{317, 318}, "\xe5\x85\xad\xe7\xb4\x9a"},            // 六級
    {{315, 316}, "\xe4\xb8\x83\xe7\xb4\x9a"},            // 七級
    {{313, 314}, "\xe5\x85\xab\xe7\xb4\x9a"},            // 八級
    {{311, 312}, "\xe4\xb9\x9d\xe7\xb4\x9a"},            // 九級
    {{309, 310}, "\xe5\x8d\x81\xe7\xb4\x9a"},            // 十級
};
constexpr const char* kLowestRank = "\xe5\x8d\x81\xe7\xb4\x9a";

bool Flag(int32_t n) { return CScenarioState::TestNamedFlag(n, 1) != 0; }

// Returns the offset from first, not the flag number, and the lowest set flag wins; -1 means none
// is set.
int32_t FirstSetFlag(int32_t first, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (Flag(first + i)) return i;
    return -1;
}

CActionSelectPause* ManagerSelectPause() { return dynamic_cast<CActionSelectPause*>(GetActionById(kSelectPauseActionId)); }

// Copies a text into a fixed buffer, cut on a UTF-8 character boundary so the title never ends mid-character.
void CopyBounded(char* out, size_t capacity, const char* text) {
    size_t n = std::strlen(text);
    if (n >= capacity) {
        // Steps back from the cut while it falls on a continuation byte. With a capacity of 8 and
        // three 3-byte characters, n goes from 7 to 6 and two whole characters remain.
        n = capacity - 1;
        while (n > 0 && (uint8_t(text[n]) & 0xC0) == 0x80) --n;
    }
    std::memcpy(out, text, n);
    out[n] = '\0';
}

// The match waits for the ambience to play. An ambience that can never play does not hold it back: a stream
// system without stream ports, a start that got no handle (no free port, no file), or a port that has
// already gone idle again (the file could not be read).
bool AmbienceSettled(int32_t handle) {
    if (snd_stream::State().aixCount == 0 || handle == -1) return true;
    // This is false only while the port is active but not yet playing, which is the one state
    // worth waiting for.
    return snd_stream::IsPlaying(uint32_t(handle)) || !snd_stream::IsActive(uint32_t(handle));
}

}  // namespace

// The match flag takes precedence when both flags are set. Without a numbered flag a match falls
// back to file 20 and a puzzle to file 0. Only puzzles 2, 5 and 8 set a move limit here; the
// others keep the struct's default.
ShogiPositionChoice ChoosePositionFile() {
    ShogiPositionChoice choice;
    if (Flag(kShogiMatchFlag)) {
        const int32_t n = FirstSetFlag(kShogiFirstOpponentFlag, kShogiOpponents);
        std::snprintf(choice.path, sizeof(choice.path), kKyokumenFormat, n >= 0 ? n : kDefaultKyokumen);
    } else if (Flag(kShogiPuzzleFlag)) {
        const int32_t n = FirstSetFlag(kShogiFirstPuzzleFlag, kShogiPuzzles);
        const int32_t file = n >= 0 ? n : 0;
        std::snprintf(choice.path, sizeof(choice.path), kTouhaFormat, file);
        if (file == 2) choice.movesLeft = 3;
        else if (file == 5 || file == 8) choice.movesLeft = 5;
    } else {
        std::snprintf(choice.path, sizeof(choice.path), kKyokumenFormat, kDefaultKyokumen);
    }
    return choice;
}

// Row order decides, not flag order: with 309 and 312 both set, the row of 311 and 312 is met
// first and gives the higher title.
const char* ChooseRankTitle() {
    for (const RankRow& row : kRankRows)
        for (int32_t flag : row.flags)
            if (flag != 0 && Flag(flag)) return row.title;
    return kLowestRank;
}

CActionShogiManager::CActionShogiManager() {
    match = new CActionShogiTaikyoku;
    cpuSetup = new CActionShogiSetCpuData;
    toss = new CActionShogiFurigoma;
    toss->manager = this;
    cpuSetup->manager = this;
    current = cpuSetup;

    if (g_pActionCameraManager != nullptr) {
        // The category applies to the camera allocation alone, so the pop has to follow directly.
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
        auto* camera = new CCameraShogi;
        vqd::heap_pop_category();
        camera->SetNameAndRegister(kShogiCameraName);
        const uint32_t id = g_pActionCameraManager->AddCamera(camera);
        // A camera that was refused still belongs to this constructor and is deleted here. Once
        // accepted, only its id is kept, and the destructor asks the camera manager to remove it.
        if (id == kCameraIdFailure) {
            vqd::debug_print("shogi: the board camera could not be registered\n");
            delete camera;
        } else {
            cameraId = int32_t(id);
            g_pActionCameraManager->SetCurrentCamera(cameraId, 1);
        }
    }

    // Has to come before the next two assignments, which hand out the pointer; the match receives
    // it later, in StartMatch.
    COwnedSIXAXISListener::Attach(&listener, 0, kShogiListenerRow);
    cpuSetup->listener = listener;
    toss->listener = listener;
    match->boardMeshes = boardMeshes;

    layout1 = new CCSEObjAll(kShogiLayout1, 0);
    layout2 = new CCSEObjAll(kShogiLayout2, 0);
    match->layout1 = layout1;
    match->layout2 = layout2;
    match->dialog.layout = layout2;
    cpuSetup->layout = layout1;

    popup = new CSprPopupWindow(0, 1);
    toss->popup = popup;
    match->dialog.popup = popup;

    // Needs match and cpuSetup to exist, as it loads the position through one and writes the move
    // limit into the other.
    SelectPositionFile();
    ambience = int32_t(snd_stream::PlayAix(kShogiAmbience, 1, 0, 0, 0));
}

CActionShogiManager::~CActionShogiManager() {
    if (cameraId >= 0 && g_pActionCameraManager != nullptr) g_pActionCameraManager->RequestRemove(cameraId, 0, 0);
    COwnedSIXAXISListener::Release(&listener);
    // The badges were built on layout1's slot, so they go before the layout does.
    for (CSEObj*& badge : handBadges) {
        delete badge;
        badge = nullptr;
    }
    // The stages hold borrowed pointers to the layouts and the popup and are deleted after them,
    // so their destructors must not touch these.
    delete layout1;
    delete layout2;
    delete popup;
    delete match;
    delete cpuSetup;
    delete toss;
}

// The array index is the mesh id, 0 to 11. An entry may stay null, which is why the toss checks
// its meshes before drawing.
void CActionShogiManager::BindBoardMeshes() {
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(kStageActionId));
    for (uint16_t i = 0; i < 12; ++i)
        boardMeshes[i] = FindStageMeshById(stage, i, stage != nullptr ? stage->streaming.currentArea : nullptr);
}

void CActionShogiManager::SetRankTitle() { CopyBounded(match->title, kRankTitleBytes, ChooseRankTitle()); }

void CActionShogiManager::SelectPositionFile() {
    const ShogiPositionChoice choice = ChoosePositionFile();
    cpuSetup->LoadPosition(choice.path);
    // A negative count means no limit. Otherwise the limit is switched on and the match's byoyomi
    // is cleared before both values are copied to the match.
    if (choice.movesLeft >= 0) {
        movesLeft = choice.movesLeft;
        movesLimited = 1;
        match->ClearByoyomi();
    }
    match->movesLimited = movesLimited;
    match->movesLeft = movesLeft;
}

// Returns 0 while something is still missing and 1 once the match is filled in. Repeated calls
// while waiting do no harm, but a call after success would set up the position again.
int32_t CActionShogiManager::PrepareMatch() {
    if (!layout1->IsBuilt()) return 0;
    if (CSEObj* badge = layout1->GetObj(int32_t(kBadgeObject))) {
        badge->m_flags |= kCsePaused;
        badge->SetHidden(1);
    }
    for (CSEObj*& badge : handBadges) {
        // Keeps badges made by an earlier call that had to give up further down, so polling does
        // not create them twice.
        if (badge != nullptr) continue;
        badge = new CSEObj(layout1->GetSlot(), int32_t(kBadgeObject), 1);
        badge->m_flags |= kCsePaused;
        badge->SetHidden(1);
    }
    if (!layout2->IsBuilt() || !AmbienceSettled(ambience)) return 0;
    const uint8_t* record = cpuSetup->record;
    if (record == nullptr) return 0;
    match->position->Setup(0, record + kRecordDiagram, record + kRecordHands);
    // One frame at 60 per second is taken off: a timeValue of 600 becomes about 599.983.
    match->timeLimit = cpuSetup->timeValue - 1.0f / 60.0f;
    // The player's clock starts a frame short; the options later set only the time limit (the CPU's clock).
    match->controller.mainTime = match->timeLimit;
    match->ambience = ambience;
    // The handle is also given to the match above; -1 means the stream never started, so there is
    // nothing to stop.
    if (ambience != -1) snd_stream::Stop(uint32_t(ambience), kAmbiencePrepareFadeFrames);
    if (RecordForbidsTakeBacks(record)) match->takeBacks = 0;
    match->handBadges = handBadges;
    return 1;
}

// Puts the full timeValue back into timeLimit, without the frame PrepareMatch took off, and leaves
// the player's mainTime alone.
void CActionShogiManager::ApplyMatchOptions() {
    match->timeLimit = cpuSetup->timeValue;
    if (RecordForbidsTakeBacks(cpuSetup->record)) match->takeBacks = 0;
}

void CActionShogiManager::StartToss() { current = toss; }

void CActionShogiManager::SetPlayerFirst() {
    // Set here because mode 1 bypasses the toss step that would otherwise compute the result.
    toss->result = kFirstMoverPlayer;
    toss->mode = 1;
    current = toss;
}

void CActionShogiManager::SetCpuFirst() {
    toss->result = kFirstMoverCpu;
    toss->mode = 2;
    current = toss;
}

// Runs inside the toss's own Update. It only copies the side and moves current, and the toss
// object lives on until the destructor.
void CActionShogiManager::OnFirstMoverDecided() {
    cpuSetup->firstMoverSide = toss->result;
    current = cpuSetup;
}

void CActionShogiManager::StartMatch() {
    // firstMoverSide must be final by now, since it is passed on here.
    match->StartMatch(cpuSetup->bookPath, cpuSetup->firstMoverSide, listener);
    current = match;
}

void CActionShogiManager::ShowTossBanner() {
    if (!layout2->IsBuilt()) return;
    // Object 6 is for a puzzle without the match flag; both flags or neither give 7.
    const int32_t n = Flag(kShogiPuzzleFlag) && !Flag(kShogiMatchFlag) ? 6 : 7;
    if (CSEObj* banner = layout2->GetObj(n)) {
        banner->m_speed = 0.5f;
        banner->m_flags &= ~(kCseRunPaused | kCsePaused);
        banner->SetHidden(0);
    }
}

void CActionShogiManager::Update() {
    // A quit request from the pause menu makes the match current before this frame's update, even
    // if setup or the toss was running.
    if (CActionSelectPause* pause = ManagerSelectPause(); pause != nullptr && pause->m_quitRequest != 0) current = match;
    if (current != nullptr) current->Update();
}

int32_t CActionShogiManager::QueryPauseMode() {
    return current != nullptr ? current->QueryPauseMode() : kShogiPauseNoOpinion;
}

void CActionShogiManager::Draw() {
    // The board is lit by the stage's directional light alone, from almost straight above: the drawing thread
    // is put on the stage's light set, and the light gets its direction and intensity before it is bound, so
    // that the light the board is drawn with is this frame's.
    if (CActLightManager* lights = GetLightManager()) {
        const uint32_t slot = vqd::gs_worker_slot();
        // The bound check protects the per-worker array, and the comparison skips the call when
        // this worker is already on set 1.
        if (slot < kLightSlots && lights->lightSet[slot] != 1) lights->SetLightSet(1);
        const float direction[4] = {-0.5f, -7.0f, 0.54f, 0.0f};
        lights->SetDirLightDir(1, 0, direction);
        lights->SetDirLightIntensity(1, 0, 0.8f);
        lights->BindStageDirLight();
        lights->UnbindStageLights();
    }
    if (current != nullptr) current->Draw();
    if (SceneCameras.currentPass == kShogiPass2D && current == match && layout2->IsBuilt()) {
        // Again the match flag wins over the puzzle flag; with neither set, n stays -1 and no
        // banner is looked up.
        const int32_t n = Flag(kShogiMatchFlag) ? 9 : (Flag(kShogiPuzzleFlag) ? 8 : -1);
        if (CSEObj* banner = n >= 0 ? layout2->GetObj(n) : nullptr) {
            banner->m_speed = 1.0f;
            banner->m_flags &= ~kCsePaused;
            banner->SetHidden(0);
        }
    }
    // Comes after the current stage and the banner code, so whatever they showed or hid this frame
    // is already changed.
    layout1->Setup(0);
    layout2->Setup(0);
}

}  // namespace mng_shogi
