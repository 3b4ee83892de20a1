/*
 * Ties the golf manager's life to one action: the constructor builds the manager and loads the
 * motion archive and sound sheets, and the destructor gives them back. Late update and draw go
 * through member function pointers, which start on a binding step and a blank screen and then
 * switch together to forwarding. The sheet walks take a callback, so loading and releasing follow
 * the same selection. They balance only if the two-player flag, the slot choices, the protagonist
 * and the hostess are the same at both ends.
 */
#include "src/minigame/19Golf/mini19_golf.h"

#include "engine/base/heap.h"
#include "engine/gs/target_packets.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/minigame/19Golf/golf_manager.h"
#include "src/minigame/19Golf/golf_save_block.h"
#include "src/mission/mission_flags.h"
#include "src/motion/motion_manager.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/achievements.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_sys_port/sheet_slots.h"

namespace {

constexpr int32_t kGolfActionTempHeap = 12;

bool GolfActionFlag(int32_t n) { return CScenarioState::TestNamedFlag(n, 1) != 0; }
void GolfLoadSheet(uint32_t sheet) { snd_cue::LoadSheet(sheet, nullptr, 1, 0); }
void GolfReleaseSheet(uint32_t sheet) { snd_cue::ReleaseSheet(sheet, 0, 1); }
CActionPauseMan* GolfPauseManager() { return dynamic_cast<CActionPauseMan*>(GetActionById(kPauseManagerId)); }
CActionSelectPause* GolfSelectPause() { return dynamic_cast<CActionSelectPause*>(GetActionById(kSelectPauseActionId)); }

}  // namespace

void GolfPlayerSheets(int32_t golfer, uint32_t out[2]) {
    static constexpr uint32_t kSheets[4][2] = {{151, 1205}, {1370, 1400}, {1347, 1408}, {1348, 1410}};
    // Golfer 2 gets 1347 and 1408, while 0, 4 or a negative number falls back to row 0 and gets
    // 151 and 1205.
    const int32_t row = golfer >= 1 && golfer <= 3 ? golfer : 0;
    out[0] = kSheets[row][0];
    out[1] = kSheets[row][1];
}

void CActionMini19Golf::LoadPlayerSheets(int32_t golfer) {
    uint32_t sheets[2];
    GolfPlayerSheets(golfer, sheets);
    GolfLoadSheet(sheets[0]);
    GolfLoadSheet(sheets[1]);
}

void CActionMini19Golf::ReleasePlayerSheets(int32_t golfer) {
    uint32_t sheets[2];
    GolfPlayerSheets(golfer, sheets);
    GolfReleaseSheet(sheets[0]);
    GolfReleaseSheet(sheets[1]);
}

void CActionMini19Golf::ForEachGolferSheets(void (*fn)(int32_t)) {
    if (GolfActionFlag(kGolfTwoPlayerFlag)) {
        const int32_t first = GetPlayerSlotChoice(0);
        const int32_t second = GetPlayerSlotChoice(1);
        fn(first);
        // Two players on the same character share one pair of voices.
        if (second != first) fn(second);
    } else {
        fn(GetCurrentProtagonist());
    }
}

void CActionMini19Golf::ForEachHostessSheet(void (*fn)(uint32_t)) {
    const int32_t hostess = mng_golf::FindGolfHostess();
    // A negative index means no hostess, so no sheet is loaded or released.
    if (hostess < 0) return;
    for (uint32_t sheet : kGolfHostessSheets[hostess]) fn(sheet);
}

CActionMini19Golf::CActionMini19Golf(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionMinigame(id, priority, heapCategory, parentId) {
    CScenarioState::SetNamedFlag(kGolfRunningFlag, 1);
    // Both handlers must be set here, because LateUpdate and Draw call through them without a null
    // test.
    m_lateUpdateHandler = &CActionMini19Golf::LateUpdateBind;
    m_drawHandler = &CActionMini19Golf::DrawBlank;
    // The push and pop must stay paired around the allocation, or later allocations would also
    // land in the temporary category.
    vqd::heap_push_category(kGolfActionTempHeap, 0);
    m_manager = new mng_golf::CGolfManager;
    vqd::heap_pop_category();
    if (MotionManager* motions = MotionManager::Get()) motions->RequestArchive(kGolfMotionArchive, false, false);
    for (uint32_t sheet : kGolfCueSheets) GolfLoadSheet(sheet);
    ForEachGolferSheets(&LoadPlayerSheets);
    ForEachHostessSheet(&GolfLoadSheet);
    // The destructor sets this flag, so once a game has ended, later ones skip this step for as
    // long as the flag stays set.
    if (!GolfActionFlag(kGolfPauseSetFlag)) {
        if (CActionBase* pause = GetActionById(kPauseManagerId)) SetActionPauseFlags(pause, kGolfPauseFlags);
    }
    CScenarioState::SetNamedFlag(kGolfVisitedFlag, 1);
    if (GolfActionFlag(kGolfTwoPlayerFlag)) {
        if (CActionPauseMan* pause = GolfPauseManager()) pause->SetUse2PController();
        if (CActionSelectPause* select = GolfSelectPause()) select->SetUse2PController();
    }
    if (CActionSelectPause* select = GolfSelectPause()) SetActionPauseMenu(select, 0);
}

CActionMini19Golf::~CActionMini19Golf() {
    if (CActionSelectPause* select = GolfSelectPause()) {
        select->m_menuKind = 1;
        select->m_menuFlag = 1;
    }
    CScenarioState::SetNamedFlag(kGolfRunningFlag, 0);
    CScenarioState::SetNamedFlag(kGolfPauseSetFlag, 1);
    CScenarioState::SetNamedFlag(kGolfClearedOnExitFlag, 0);
    // None of the flags written above is the two-player flag, so this test and the golfer walk
    // below still see the mode the game was played in.
    if (GolfActionFlag(kGolfTwoPlayerFlag)) {
        if (CActionPauseMan* pause = GolfPauseManager()) pause->SetMode(1, 0);
        if (CActionSelectPause* select = GolfSelectPause()) select->SetMode(1, 0);
    }
    for (uint32_t sheet : kGolfCueSheets) GolfReleaseSheet(sheet);
    ForEachGolferSheets(&ReleasePlayerSheets);
    ForEachHostessSheet(&GolfReleaseSheet);
    // The ambience handle lives in the manager, so the stream has to be stopped before the manager
    // is deleted.
    if (m_manager != nullptr && snd_stream::IsActive(m_manager->m_ambience))
        snd_stream::Stop(m_manager->m_ambience, kGolfAmbienceStopFrames);
    delete m_manager;
    m_manager = nullptr;
    if (MotionManager* motions = MotionManager::Get()) motions->ReleaseArchive(kGolfMotionArchive);
    mng_golf::GolfSaveBlock block = mng_golf::GetGolfSaveBlock();
    // The short circuit keeps CountGame from running on an invalid block. The comparison is at
    // least five, so a result of 6 sets the flag again.
    if (block.IsValid() && block.CountGame() >= kGolfPlayedFiveCount) SetOutdoorGroupFlag(kGolfPlayedFiveFlag);
}

int32_t CActionMini19Golf::QueryPauseMode() {
    return m_manager != nullptr ? m_manager->GetPauseAnswer() : kPauseNoOpinion;
}

void CActionMini19Golf::Update() {
    if (m_manager != nullptr) m_manager->PreUpdate();
}

void CActionMini19Golf::CreateDrawNode() {
    new CGolfDraw2D(this, kGolfScreenPassMask);
    new CDrawBase(this, nullptr, kGolfScenePassMask, 1);
}

// The first late update with a manager only swaps the handlers, so the manager's own Update first
// runs on the following one. Without a manager the swap never happens, which is why the forwarding
// handlers use m_manager untested.
void CActionMini19Golf::LateUpdateBind() {
    if (m_manager == nullptr) return;
    m_lateUpdateHandler = &CActionMini19Golf::LateUpdateForward;
    m_drawHandler = &CActionMini19Golf::DrawForward;
}

void CActionMini19Golf::LateUpdateForward() { m_manager->Update(); }

void CActionMini19Golf::DrawBlank() { vqd::gs_clear(7, 0); }

void CActionMini19Golf::DrawForward() { m_manager->Draw(); }

// This pass does not go through m_drawHandler, so it reaches the manager even while the scene pass
// is still blank, and it needs its own null tests.
void CGolfDraw2D::Draw() {
    if (m_golf != nullptr && m_golf->m_manager != nullptr) m_golf->m_manager->Draw2D();
}
