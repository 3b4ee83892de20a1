/*
 * Loads what one massage course needs, waits until it is ready and then tells the game action to
 * start. SelectCourse picks the course and calls Load, which creates the game action and issues
 * the requests; Update then polls CheckLoaded while m_state is 1. Changes go through m_nextState
 * and take effect at the end of Update. Release undoes the loading and is also run by the
 * destructor.
 */
#include "src/minigame/03Massage/mssg_manager.h"

#include <cstdio>

#include "engine/base/heap_category.h"
#include "engine/system/debug_output.h"
#include "src/action/action_manager.h"
#include "src/cse/layout.h"
#include "src/file/file_archive_kinds.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_table.h"
#include "src/minigame/03Massage/action_mssg_game.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_port/sheet_slots.h"

namespace {

constexpr MssgCourseInfo kMssgCourseInfo[kMssgCourses] = {
    {"std", "MGM_22310", "MGM_22390", 22310, 22390, 1},
    {"hi", "MGM_22400", "MGM_22514", 22400, 22514, 2},
    {"vip", "MGM_22500", "MGM_22410", 22500, 22410, 0},
    {"s_vip", "MGM_22600", "MGM_22610", 22600, 22610, 3},
};
constexpr const char* kMssgLayoutNames[2] = {"pjs_mg_massage", "pjs_mg_massage_finish"};
constexpr const char* kMssgPackPath = "data/minigame/mssg/mssg.par";
// The %s takes the course suffix, so course 0 gives minig_massage_bgm_std.adx.
constexpr const char* kMssgBgmPath = "data/sound/stream/minig_massage_bgm_%s.adx";
constexpr int32_t kMssgBgmFade = 30;

// An archive number of 0 means none is needed, and null resources count as ready because Load
// requests nothing without them.
bool MssgArchiveReady(HACT::ResourceManager* resources, int32_t archive) {
    return archive == 0 || resources == nullptr || resources->FindArchive(archive) != 0;
}

}  // namespace

// An index out of range falls back to course 0, so the reference is valid for whatever value is
// passed.
const MssgCourseInfo& MssgCourse(int32_t course) {
    return kMssgCourseInfo[course >= 0 && course < kMssgCourses ? course : 0];
}

CActionMssgMan* GetMssgManager() { return dynamic_cast<CActionMssgMan*>(GetActionById(kActionIdMssgMan)); }

CActionMssgMan::CActionMssgMan(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {}

CActionMssgMan::~CActionMssgMan() { Release(); }

void CActionMssgMan::Update() {
    if (m_state == 1) CheckLoaded();
    m_state = m_nextState;
}

void CActionMssgMan::SelectCourse() {
    // The lowest offered index wins: with flags 563 and 1410 both set, course 1 is taken. When
    // none is set, m_course keeps its value.
    for (int32_t c = 0; c < kMssgCourses; ++c) {
        if (CScenarioState::TestNamedFlag(mssg_flags::kOffered[c], 1) != 0) {
            m_course = c;
            break;
        }
    }
    Load();
}

void CActionMssgMan::Load() {
    m_nextState = 1;
    CreateAction(kActionIdMssgGame, nullptr);
    const MssgCourseInfo& info = MssgCourse(m_course);
    if (CActionHActManager* hact = GetHActManager(); hact != nullptr && hact->GetResources() != nullptr) {
        if (info.massageArchive != 0) hact->GetResources()->RequestArchive(info.massageArchive);
        if (info.finishArchive != 0) hact->GetResources()->RequestArchive(info.finishArchive);
    }
    for (int32_t i = 0; i < 2; ++i)
        if (m_layouts[i] == nullptr) m_layouts[i] = new CCSEObjAll(kMssgLayoutNames[i], 0);
    char path[128];
    std::snprintf(path, sizeof path, kMssgBgmPath, info.suffix);
    m_bgm = snd_stream::PrepareAdx(path, 0, 0);
    snd_cue::LoadSheet(kMssgCueSheet, nullptr, 1, 0);
    if (m_pack == nullptr)
        m_pack = new CFileArchiveMgMssg(kMssgPackPath, vqd::eHEAP_CATEGORY_INSTANCE, nullptr, 2);
    m_protagonist = GetCurrentProtagonist();
}

void CActionMssgMan::CheckLoaded() {
    const MssgCourseInfo& info = MssgCourse(m_course);
    // Without a heat-action manager Load requested no archive, so there is nothing to wait for
    // here.
    if (CActionHActManager* hact = GetHActManager()) {
        if (!MssgArchiveReady(hact->GetResources(), info.massageArchive)) return;
        if (!MssgArchiveReady(hact->GetResources(), info.finishArchive)) return;
    }
    bool built = true;
    for (CCSEObjAll* layout : m_layouts) {
        if (layout == nullptr) return;
        // Setup is called on both layouts at a poll, as an unbuilt first one just clears built and
        // does not end the loop.
        layout->Setup(1);
        built = built && layout->IsBuilt();
    }
    if (!built) return;
    if (!snd_stream::IsPlaying(m_bgm)) return;
    if (snd_cue::IsSheetReady(kMssgCueSheet) == 0) return;
    if (m_pack == nullptr || !m_pack->IsLoaded()) return;
    // Update copies this into m_state right after the call, so polling ends and the start request
    // goes out once per load.
    m_nextState = 2;
    if (auto* game = dynamic_cast<CActionMssgGame*>(GetActionById(kActionIdMssgGame))) game->RequestStart();
}

void CActionMssgMan::StartBgm() {
    // Bit 0 of m_flags records that the music was started, so a repeated StartBgm or StopBgm does
    // nothing.
    if ((m_flags & 1u) != 0) return;
    snd_stream::StartPreparedAdx(m_bgm, 0, 100);
    m_flags |= 1u;
}

void CActionMssgMan::StopBgm() {
    if ((m_flags & 1u) == 0) return;
    snd_stream::Stop(m_bgm, kMssgBgmFade);
    m_flags &= ~1u;
}

CCSEObjAll* CActionMssgMan::GetLayout(int32_t index) const {
    if (index < 0 || index > 1 || m_layouts[index] == nullptr || !m_layouts[index]->IsBuilt()) return nullptr;
    return m_layouts[index];
}

const MassageCourseRecord& CActionMssgMan::GetCourseRecord() const {
    return m_courseTable[m_course >= 0 && m_course < kMssgCourses ? m_course : 0];
}

void CActionMssgMan::Release() {
    for (CCSEObjAll*& layout : m_layouts) {
        delete layout;
        layout = nullptr;
    }
    StopBgm();
    snd_cue::ReleaseSheet(kMssgCueSheet, 0, 1);
    if (CActionBase* game = GetActionById(kActionIdMssgGame)) game->DestroyNow();
    // A run that ends with no outcome flag set is recorded as the other end, so at least one of
    // the three is set once this is done.
    if (CScenarioState::TestNamedFlag(mssg_flags::kSucceeded, 1) == 0 &&
        CScenarioState::TestNamedFlag(mssg_flags::kLevelEmpty, 1) == 0 &&
        CScenarioState::TestNamedFlag(mssg_flags::kOtherEnd, 1) == 0)
        CScenarioState::SetNamedFlag(mssg_flags::kOtherEnd, 1);
    delete m_pack;
    m_pack = nullptr;
}
