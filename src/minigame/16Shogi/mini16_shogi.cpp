/*
 * Runs the shogi minigame as a two-step state machine kept in two member function pointers. The
 * constructor requests the cue sheets and the pack; StepLoad then polls each frame until stage,
 * sheets and pack are ready, makes the manager and switches both pointers to the running steps.
 * Until that switch the draw pointer is null, so nothing is drawn. The destructor stops the
 * ambience, frees the pack and the manager and gives back the sheets recorded in sheetsHeld.
 */
#include "src/minigame/16Shogi/mini16_shogi.h"

#include <new>

#include "engine/base/heap_category.h"
#include "engine/input/input_mouse.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/file/file_archive.h"
#include "src/minigame/16Shogi/action_shogi_manager.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/scene/draw_node.h"
#include "src/sixaxis_slot.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_port/sheet_slots.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"

namespace {

constexpr uint32_t kShogiPassMask = 0x400400;  // scene passes 10 and 22
constexpr uint32_t kPackHeapCategory = 4;
constexpr int32_t kAmbienceFadeFrames = 60;

struct SheetRow {
    int32_t flag;
    uint32_t sheet;
};
// Tested in this order; the first set flag gives the opponent's voice.
constexpr SheetRow kOpponentSheets[] = {
    {340, 657}, {341, 652}, {342, 654}, {343, 653}, {344, 660}, {345, 658}, {346, 655}, {347, 652}, {348, 660},
    {349, 657}, {350, 658}, {351, 656}, {352, 653}, {353, 652}, {354, 655}, {355, 654}, {356, 660}, {357, 658},
    {358, 657}, {359, 656}, {360, 655}, {361, 652}, {362, 654}, {363, 655}, {364, 652}, {365, 654}, {366, 656},
    {367, 654}, {368, 653}, {369, 655}, {370, 656}, {382, 657}, {383, 657}, {384, 660}, {385, 660}, {386, 655},
    {387, 655}, {388, 654}, {389, 654}, {390, 656}, {391, 656}, {392, 656},
};
constexpr uint32_t kProtagonistSheets[4][2] = {{151, 1245}, {1370, 1438}, {1347, 1439}, {1348, 1440}};

// Sheet 0 counts as ready, so a game without an opponent voice does not wait for one.
bool SheetReady(uint32_t sheet) { return sheet == 0 || snd_cue::IsSheetReady(sheet) != 0; }

}  // namespace

uint32_t ShogiOpponentSheet() {
    // Row order is priority: with flags 340 and 341 both set the result is 657, from the first
    // row.
    for (const SheetRow& row : kOpponentSheets)
        if (CScenarioState::TestNamedFlag(row.flag, 1) != 0) return row.sheet;
    return 0;
}

void ShogiProtagonistSheets(int32_t protagonist, uint32_t* a, uint32_t* b) {
    // An index outside 0..3 falls back to row 0, so both outputs are written for any input.
    const int32_t p = protagonist >= 0 && protagonist < 4 ? protagonist : 0;
    *a = kProtagonistSheets[p][0];
    *b = kProtagonistSheets[p][1];
}

CActionMini16Shogi::CActionMini16Shogi(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionMinigame(id, priority, heapCategory, parentId) {
    postUpdate = &CActionMini16Shogi::StepLoad;
    ShogiProtagonistSheets(GetCurrentProtagonist(), &sheetA, &sheetB);
    opponentSheet = ShogiOpponentSheet();
    // The position here is also the bit number in sheetsHeld, and the last slot is 0 in every
    // game.
    const uint32_t order[kShogiSheetCount] = {kShogiGameSheet, sheetA, sheetB, kShogiCommonSheet, opponentSheet, 0};
    for (int32_t i = 0; i < kShogiSheetCount; ++i) {
        sheets[i] = order[i];
        // Sheet 0 is nothing to the sound layer; only the sheets it took are given back.
        if (sheets[i] != 0 && snd_cue::LoadSheet(sheets[i], nullptr, 1, 0) != 0) sheetsHeld |= 1u << i;
    }
    // The destructor's PushClearRequest is the counterpart of this request.
    if (g_pActionManager != nullptr) g_pActionManager->PushRequest(1);
    CScenarioState::SetNamedFlag(kShogiStartedFlag, 1);
    // Without room for the loader the pack stays null; the loading step asks for it again.
    MakePack();
}

void CActionMini16Shogi::MakePack() {
    pack = new (std::nothrow) CFileArchive(kShogiPackPath, kPackHeapCategory, kShogiMountName, 1, 0, false, true);
}

CActionMini16Shogi::~CActionMini16Shogi() {
    CScenarioState::SetNamedFlag(kShogiEndedFlag, 1);
    // The stream handle lives in the manager, so this has to run before the manager is deleted; -1
    // means no stream was started.
    if (manager != nullptr && manager->ambience != -1 && snd_stream::IsActive(uint32_t(manager->ambience)))
        snd_stream::Stop(uint32_t(manager->ambience), kAmbienceFadeFrames);
    delete pack;
    pack = nullptr;
    delete manager;
    manager = nullptr;
    // Going by the held bits keeps a sheet whose load failed, or an empty slot, from being
    // released.
    for (int32_t i = 0; i < kShogiSheetCount; ++i)
        if ((sheetsHeld & (1u << i)) != 0) snd_cue::ReleaseSheet(sheets[i], 0, 1);
    if (g_pActionManager != nullptr) g_pActionManager->PushClearRequest();
    CScenarioState::SetNamedFlag(kShogiVisitFlag, 0);
}

int32_t CActionMini16Shogi::QueryPauseMode() {
    return IsRunning() && manager != nullptr ? manager->QueryPauseMode() : kPauseNoOpinion;
}

void CActionMini16Shogi::PostUpdate() {
    if (postUpdate != nullptr) (this->*postUpdate)();
}

void CActionMini16Shogi::Draw() {
    if (drawStep != nullptr) (this->*drawStep)();
}

void CActionMini16Shogi::CreateDrawNode() {
    new CVisibleBase(this, 1);
    new CDrawBase(this, nullptr, kShogiPassMask, 1);
}

// Each early return leaves postUpdate unchanged, so the whole chain of checks runs again on the
// next frame.
void CActionMini16Shogi::StepLoad() {
    // A loader that found no room is tried again every frame, so that the pack starts loading once there is.
    if (pack == nullptr) MakePack();
    if (g_pActionManager == nullptr) return;
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(kStageActionId));
    if (stage == nullptr || stage->IsLoaded() == 0) return;
    // The last slot is left out because it holds 0; a missing opponent voice passes through
    // SheetReady.
    for (int32_t i = 0; i < kShogiSheetCount - 1; ++i)
        if (!SheetReady(sheets[i])) return;
    if (pack == nullptr || !pack->IsLoaded() || manager != nullptr) return;
    manager = new (std::nothrow) mng_shogi::CActionShogiManager;
    if (manager == nullptr) return;  // tried again on the next frame
    manager->BindBoardMeshes();
    manager->SetRankTitle();
    // The steps are switched last, once the manager exists and is set up, because StepRun and
    // DrawRun use it without a null test.
    postUpdate = &CActionMini16Shogi::StepRun;
    drawStep = &CActionMini16Shogi::DrawRun;
}

void CActionMini16Shogi::StepRun() { manager->Update(); }

void CActionMini16Shogi::DrawRun() { manager->Draw(); }

bool ShogiDecidePressed(CSIXAXISListener* listener) {
    // The pad is asked first; the mouse counts only when ActiveMouse returns one.
    if (ListenerButton(listener, ConfirmButtonIndex) != 0) return true;
    const InputMouse* mouse = ActiveMouse();
    return mouse != nullptr && mouse->GetButtonTrigger(0) != 0;
}
