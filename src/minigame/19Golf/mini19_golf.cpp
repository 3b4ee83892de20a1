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

constexpr int32_t kTempHeap = 12;

bool Flag(int32_t n) { return CScenarioState::TestNamedFlag(n, 1) != 0; }
void LoadSheet(uint32_t sheet) { snd_cue::LoadSheet(sheet, nullptr, 1, 0); }
void ReleaseSheet(uint32_t sheet) { snd_cue::ReleaseSheet(sheet, 0, 1); }
CActionPauseMan* PauseManager() { return dynamic_cast<CActionPauseMan*>(GetActionById(kPauseManagerId)); }
CActionSelectPause* SelectPause() { return dynamic_cast<CActionSelectPause*>(GetActionById(kSelectPauseActionId)); }

}  // namespace

void GolfPlayerSheets(int32_t golfer, uint32_t out[2]) {
    static constexpr uint32_t kSheets[4][2] = {{151, 1205}, {1370, 1400}, {1347, 1408}, {1348, 1410}};
    const int32_t row = golfer >= 1 && golfer <= 3 ? golfer : 0;
    out[0] = kSheets[row][0];
    out[1] = kSheets[row][1];
}

void CActionMini19Golf::LoadPlayerSheets(int32_t golfer) {
    uint32_t sheets[2];
    GolfPlayerSheets(golfer, sheets);
    LoadSheet(sheets[0]);
    LoadSheet(sheets[1]);
}

void CActionMini19Golf::ReleasePlayerSheets(int32_t golfer) {
    uint32_t sheets[2];
    GolfPlayerSheets(golfer, sheets);
    ReleaseSheet(sheets[0]);
    ReleaseSheet(sheets[1]);
}

void CActionMini19Golf::ForEachGolferSheets(void (*fn)(int32_t)) {
    if (Flag(kGolfTwoPlayerFlag)) {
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
    if (hostess < 0) return;
    for (uint32_t sheet : kGolfHostessSheets[hostess]) fn(sheet);
}

CActionMini19Golf::CActionMini19Golf(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionMinigame(id, priority, heapCategory, parentId) {
    CScenarioState::SetNamedFlag(kGolfRunningFlag, 1);
    m_lateUpdateHandler = &CActionMini19Golf::LateUpdateBind;
    m_drawHandler = &CActionMini19Golf::DrawBlank;
    vqd::heap_push_category(kTempHeap, 0);
    m_manager = new mng_golf::CGolfManager;
    vqd::heap_pop_category();
    if (MotionManager* motions = MotionManager::Get()) motions->RequestArchive(kGolfMotionArchive, false, false);
    for (uint32_t sheet : kGolfCueSheets) LoadSheet(sheet);
    ForEachGolferSheets(&LoadPlayerSheets);
    ForEachHostessSheet(&LoadSheet);
    if (!Flag(kGolfPauseSetFlag)) {
        if (CActionBase* pause = GetActionById(kPauseManagerId)) SetActionPauseFlags(pause, kGolfPauseFlags);
    }
    CScenarioState::SetNamedFlag(kGolfVisitedFlag, 1);
    if (Flag(kGolfTwoPlayerFlag)) {
        if (CActionPauseMan* pause = PauseManager()) pause->SetUse2PController();
        if (CActionSelectPause* select = SelectPause()) select->SetUse2PController();
    }
    if (CActionSelectPause* select = SelectPause()) SetActionPauseMenu(select, 0);
}

CActionMini19Golf::~CActionMini19Golf() {
    if (CActionSelectPause* select = SelectPause()) {
        select->m_menuKind = 1;
        select->m_menuFlag = 1;
    }
    CScenarioState::SetNamedFlag(kGolfRunningFlag, 0);
    CScenarioState::SetNamedFlag(kGolfPauseSetFlag, 1);
    CScenarioState::SetNamedFlag(kGolfClearedOnExitFlag, 0);
    if (Flag(kGolfTwoPlayerFlag)) {
        if (CActionPauseMan* pause = PauseManager()) pause->SetMode(1, 0);
        if (CActionSelectPause* select = SelectPause()) select->SetMode(1, 0);
    }
    for (uint32_t sheet : kGolfCueSheets) ReleaseSheet(sheet);
    ForEachGolferSheets(&ReleasePlayerSheets);
    ForEachHostessSheet(&ReleaseSheet);
    if (m_manager != nullptr && snd_stream::IsActive(m_manager->m_ambience))
        snd_stream::Stop(m_manager->m_ambience, kGolfAmbienceStopFrames);
    delete m_manager;
    m_manager = nullptr;
    if (MotionManager* motions = MotionManager::Get()) motions->ReleaseArchive(kGolfMotionArchive);
    mng_golf::GolfSaveBlock block = mng_golf::GetGolfSaveBlock();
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

void CActionMini19Golf::LateUpdateBind() {
    if (m_manager == nullptr) return;
    m_lateUpdateHandler = &CActionMini19Golf::LateUpdateForward;
    m_drawHandler = &CActionMini19Golf::DrawForward;
}

void CActionMini19Golf::LateUpdateForward() { m_manager->Update(); }

void CActionMini19Golf::DrawBlank() { vqd::gs_clear(7, 0); }

void CActionMini19Golf::DrawForward() { m_manager->Draw(); }

void CGolfDraw2D::Draw() {
    if (m_golf != nullptr && m_golf->m_manager != nullptr) m_golf->m_manager->Draw2D();
}
