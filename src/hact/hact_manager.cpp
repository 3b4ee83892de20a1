#include "src/hact/hact_manager.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/system/debug_output.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_random_encount.h"
#include "src/action/listed_entity_managers.h"
#include "src/entity/entity_registry.h"
#include "src/file/file_base.h"
#include "src/fighter/fighter.h"
#include "src/hact/hact_range.h"
#include "src/hact/hact_search.h"
#include "src/hact/hact_table.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_stack.h"
#include "src/mission/scenario_state.h"
#include "src/scene/draw_node.h"
#include "src/stage/stage_action.h"

namespace {
namespace hact_manager {

constexpr float kJumpGap = 0.00033333333f;  // 1/3000: the frame before a jump target counts as crossed
constexpr float kClockEpsilon = 1.1920929e-7f;
constexpr uint32_t kDrawPassMask = 0x40345E;
constexpr int32_t kBattleFinishActionId = 118;
constexpr int32_t kMaxFinishCounter = 50;
constexpr const char* kUltimateBattleFlag = "COMMON_究極闘技中";

void CopyBounded(char* out, size_t size, const char* in) {
    std::memset(out, 0, size);
    if (in == nullptr) return;
    const size_t n = strnlen(in, size - 1);
    std::memcpy(out, in, n);
}

CActionBase* Action(int32_t id) { return g_pActionManager != nullptr ? g_pActionManager->GetById(id) : nullptr; }

}  // namespace hact_manager
}  // namespace

// ---- Free queries

CActionHActManager* GetHActManager() {
    return dynamic_cast<CActionHActManager*>(hact_manager::Action(kHActManagerAction));
}

bool IsHActActive() {
    const CActionHActManager* m = GetHActManager();
    return m != nullptr && m->IsActive();
}

bool IsHActPlaying() {
    const CActionHActManager* m = GetHActManager();
    return m != nullptr && m->IsPlaying();
}

bool IsHActPromptShown() {
    const CActionHActManager* m = GetHActManager();
    if (m == nullptr || m->GetPlayData() == nullptr || m->GetResources() == nullptr || m->GetEntryIndex() < 0) return false;
    const HActEntry* e = m->GetResources()->GetTableView().GetEntry(uint32_t(m->GetEntryIndex()));
    return e != nullptr && (e->flags & kHActEntryPromptSprite) != 0;
}

bool IsHActPlayedBit(int32_t n) {
    const CActionHActManager* m = GetHActManager();
    return m != nullptr && m->IsPlayedBit(n);
}

// ---- Life cycle

CActionHActManager::CActionHActManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : EntityManagementMethod(id, priority, heapCategory, parentId) {
    ClearActorSlots();
    ResetNameSlots();
    s_instance = this;
    m_resources = new (std::nothrow) HACT::ResourceManager(this);
}

CActionHActManager::~CActionHActManager() {
    DeleteAllRanges();
    StopHActSounds();
    m_prompt = CSEPlayInfo{};
    m_tutorial = CSETutorial{};
    delete m_cutData;
    m_cutData = nullptr;
    ReleasePause();
    if (m_flags & kHActFlagTexturePackReleased) m_flags &= ~kHActFlagTexturePackReleased;
    if (m_playData != nullptr) DestroyPlayData();
    delete m_resources;
    m_resources = nullptr;
    delete[] m_playedBits;
    m_playedBits = nullptr;
    m_playedWords = 0;
    // The modules outlive the manager in some teardown orders: they forget it.
    for (CHActInterface* i = m_interfaces; i != nullptr; i = i->next) i->linkedManager = nullptr;
    m_interfaces = nullptr;
    m_interfaceCount = 0;
    for (HActActorSlot& s : m_actorSlots) {
        if (s.spawnedHuman == nullptr) continue;
        Entity* human = s.spawnedHuman;
        s.spawnedHuman = nullptr;
        if (g_pEntityManager != nullptr) g_pEntityManager->RemoveActive(human);
        ++g_EntityChangeCounter;
        delete human;
    }
    if (s_instance == this) s_instance = nullptr;
}

void CActionHActManager::OnFirstFrame() {
    if (m_resources == nullptr) return;
    m_resources->FinishLoad();
    const uint32_t n = m_resources->GetEntryCount();
    delete[] m_playedBits;
    m_playedWords = (n + 31) / 32;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    m_playedBits = m_playedWords != 0 ? new (std::nothrow) uint32_t[m_playedWords]() : nullptr;
    vqd::heap_pop_category();
    if (m_playedBits == nullptr) m_playedWords = 0;
}

void CActionHActManager::Update() { RunUpdate(m_state); }

void CActionHActManager::PostUpdate() { RunPostUpdate(m_state); }

void CActionHActManager::Draw() {}

void CActionHActManager::CreateDrawNode() {
    auto* visible = new CVisibleBase(this, 1);
    new CDrawBase(this, visible, hact_manager::kDrawPassMask, 1);
}

// ---- State table

void CActionHActManager::RunEnter(int32_t state) {
    using Handler = void (CActionHActManager::*)();
    static constexpr Handler kEnter[6] = {&CActionHActManager::EnterIdleState,  &CActionHActManager::EnterLoadState,
                                          &CActionHActManager::EnterSetupState, &CActionHActManager::EnterPlayState,
                                          &CActionHActManager::EnterCloseState, &CActionHActManager::EnterFinishState};
    if (state >= 0 && state < 6) (this->*kEnter[state])();
}

void CActionHActManager::RunUpdate(int32_t state) {
    using Handler = void (CActionHActManager::*)();
    static constexpr Handler kUpdate[6] = {&CActionHActManager::UpdateIdleState,  &CActionHActManager::UpdateLoadState,
                                           &CActionHActManager::UpdateSetupState, &CActionHActManager::UpdatePlayState,
                                           &CActionHActManager::UpdateCloseState, &CActionHActManager::UpdateFinishState};
    if (state >= 0 && state < 6) (this->*kUpdate[state])();
}

void CActionHActManager::RunPostUpdate(int32_t state) {
    if (state == eHActPlay) PostUpdatePlayState();
}

void CActionHActManager::ApplyStateChange() {
    m_previousState = m_state;
    if (m_nextState != m_state) {
        m_state = m_nextState;
        RunEnter(m_state);
    }
    m_active = (m_flags & kHActFlagPaused) ? 0 : 1;
    if (m_active) AdvanceClock();
    m_conditionFlags = m_pendingConditionFlags;
}

void CActionHActManager::AdvanceClock() {
    if (m_state != eHActPlay) return;
    if (m_flags & kHActFlagClockJump) {
        m_flags &= ~kHActFlagClockJump;
        m_clockPrevious = m_clockNext - hact_manager::kJumpGap;
        m_clockCurrent = m_clockNext;
        return;
    }
    // A frozen clock stands still entirely: previous follows current, so nothing counts as reached again.
    m_clockPrevious = m_clockCurrent;
    if (!(m_flags & kHActFlagClockFrozen)) m_clockCurrent = m_clockNext;
}

// ---- Queries

bool CActionHActManager::CanAcceptRequest() const {
    return m_state == eHActIdle && (m_flags & kHActFlagEnabled) &&
           !(m_flags & (kHActFlagRetrying | kHActFlagStartAwaited | kHActFlagReserved));
}

int32_t CActionHActManager::GetPlayingArchiveNo() const {
    if (m_playData == nullptr || m_resources == nullptr || m_entryIndex < 0) return -1;
    const HActEntry* e = m_resources->GetTableView().GetEntry(uint32_t(m_entryIndex));
    return e != nullptr ? e->archiveNo : -1;
}

int32_t CActionHActManager::GetArchiveNoByName(const char* name) const {
    const HActEntry* e = m_resources != nullptr ? m_resources->FindEntry(name, 0, kHActAnyKind) : nullptr;
    return e != nullptr ? e->archiveNo : -1;
}

bool CActionHActManager::IsFinishBattleEffectPresent() const {
    return hact_manager::Action(hact_manager::kBattleFinishActionId) != nullptr;
}

bool CActionHActManager::IsFinishBattleEffectActive() const {
    CActionBase* a = hact_manager::Action(hact_manager::kBattleFinishActionId);
    uint32_t answer = 0;
    return a != nullptr && a->Query(&answer) != 0;
}

bool CActionHActManager::IsPlayedBit(int32_t n) const {
    if (m_playedBits == nullptr || n < 0 || uint32_t(n) / 32 >= m_playedWords) return false;
    return (m_playedBits[n / 32] >> (n % 32)) & 1u;
}

const char* CActionHActManager::GetNameSlot(int32_t n) const {
    return n >= 0 && n < kHActNameSlots ? m_nameSlots[n] : nullptr;
}

bool CActionHActManager::SetNameSlot(const char* name, int32_t n) {
    if (name == nullptr || n < 0 || n >= kHActNameSlots) {
        vqd::debug_print("CActionHActManager::SetNameSlot: slot %d refused\n", n);
        return false;
    }
    hact_manager::CopyBounded(m_nameSlots[n], kHActNameSlotBytes, name);
    return true;
}

bool CActionHActManager::TestConditionFlags(uint32_t required, uint32_t excluded) const {
    return (required == 0 || (required & m_conditionFlags) != 0) && (excluded == 0 || (excluded & m_conditionFlags) == 0);
}

bool CActionHActManager::ClockReached(float frame) const {
    if (m_clockPrevious < frame && frame <= m_clockCurrent) return true;
    return std::fabs(m_clockCurrent - frame) < hact_manager::kClockEpsilon && frame <= m_clockCurrent;
}

bool CActionHActManager::ClockReachedOnce(float frame) const {
    if (m_clockCurrent == m_clockPrevious && m_clockCurrent != 0.0f) return false;
    return ClockReached(frame);
}

// ---- Commands

void CActionHActManager::RequestClockJump(float frame) {
    if (m_flags & kHActFlagClockJump) return;
    m_flags |= kHActFlagClockJump;
    m_clockNext = frame;
}

void CActionHActManager::JumpToCurrentStep() {}

void CActionHActManager::SetChainName(const char* name) {
    if (m_flags & kHActFlagChain) return;
    m_flags |= kHActFlagChain;
    hact_manager::CopyBounded(m_chainName, sizeof m_chainName, name);
}

void CActionHActManager::SetEndFlagName(const char* name) {
    hact_manager::CopyBounded(m_endFlagName, sizeof m_endFlagName, name);
}

void CActionHActManager::SetCameraIndex(int32_t) {}

void CActionHActManager::ReleaseFighter(int32_t) {}

void CActionHActManager::RunCameraEffects(void*) {}

void CActionHActManager::TakePause() {
    if (m_flags & kHActFlagPaused) return;
    if (g_pActionManager != nullptr) g_pActionManager->PushRequest(0);
    m_flags |= kHActFlagPaused;
}

void CActionHActManager::ReleasePause() {
    if (!(m_flags & kHActFlagPaused)) return;
    if (g_pActionManager != nullptr) g_pActionManager->PushClearRequest();
    m_flags &= ~kHActFlagPaused;
}

void CActionHActManager::RaiseFinishCounter() {}

void CActionHActManager::SetNoticeShown(int32_t on) {
    if (on != 0 && !(m_flags & kHActFlagNoticeShown)) {
        m_flags |= kHActFlagNoticeShown;
    } else if (on == 0 && (m_flags & kHActFlagNoticeShown)) {
        m_flags &= ~kHActFlagNoticeShown;
    }
}

int32_t CActionHActManager::SetScenarioFlagOnce(const char* name) {
    int32_t group = -1, bit = -1;
    if (!CScenarioState::FindGroupByName(name, &group, &bit)) return 0;
    int32_t ug = -1, ub = -1;
    const bool ultimate = CScenarioState::FindGroupByName(hact_manager::kUltimateBattleFlag, &ug, &ub) &&
                          CScenarioState::TestFlag(ug, ub, 1);
    if (CScenarioState::TestFlag(group, bit, 1) || ultimate) return 0;
    CScenarioState::SetFlag(group, bit, true);
    return 1;
}

// ---- Interfaces

void CActionHActManager::RegisterInterface(CHActInterface* module) {
    if (module == nullptr || module->linkedManager == this) return;
    module->prev = nullptr;
    module->next = m_interfaces;
    if (m_interfaces != nullptr) m_interfaces->prev = module;
    m_interfaces = module;
    module->linkedManager = this;
    ++m_interfaceCount;
}

void CActionHActManager::UnregisterInterface(CHActInterface* module) {
    if (module == nullptr || module->linkedManager != this) return;
    if (module->prev != nullptr) module->prev->next = module->next;
    else m_interfaces = module->next;
    if (module->next != nullptr) module->next->prev = module->prev;
    module->prev = module->next = nullptr;
    module->linkedManager = nullptr;
    --m_interfaceCount;
}

void CActionHActManager::PrepareInterfaces() {
    for (CHActInterface* i = m_interfaces; i != nullptr; i = i->next) i->Prepare();
}

void CActionHActManager::RefreshFighters() {
    for (CHActInterface* i = m_interfaces; i != nullptr; i = i->next) {
        CHActFighterState* s = i->GetState();
        if (Fighter* f = s != nullptr ? s->GetFighter() : nullptr) f->OnHActRefresh();
    }
}

void CActionHActManager::NotifyAllFighters() {
    for (int32_t slot = 0; slot < kFighterSlots; ++slot)
        if (Fighter* f = GetFighterBySlot(slot)) f->OnHActNotify();
}

void CActionHActManager::CancelOtherFighters() {
    for (CHActInterface* i = m_interfaces; i != nullptr; i = i->next) {
        CHActFighterState* s = i->GetState();
        Fighter* f = s != nullptr ? s->GetFighter() : nullptr;
        if (f != nullptr && f->GetSlot() != m_leader) f->CancelHActStart();
    }
}

// ---- Requests (minimal for now)

int32_t CActionHActManager::ClaimLeader(Fighter*) { return 0; }
void CActionHActManager::Reserve(CHActInterface*) {}
int32_t CActionHActManager::RequestByName(const char*, const float*, int32_t) { return 0; }
int32_t CActionHActManager::RequestByIndex(int32_t, const float*, int32_t) { return 0; }
int32_t CActionHActManager::RequestByNameDeferred(const char*, const float*, int32_t) { return 0; }
int32_t CActionHActManager::ProcessDeferredRequest() { return 0; }
void CActionHActManager::StartEncounterOpener() { m_flags |= kHActFlagEnabled; }
void CActionHActManager::PreloadPending() {}
void CActionHActManager::AutoStart() {}

// ---- Resets

void CActionHActManager::ResetNameSlots() {
    for (auto& slot : m_nameSlots) hact_manager::CopyBounded(slot, kHActNameSlotBytes, kHActDefaultModelName);
}

void CActionHActManager::ClearActorSlots() {
    for (HActActorSlot& s : m_actorSlots) s = HActActorSlot{};
}

void CActionHActManager::ResetPlayState() {}
void CActionHActManager::Reinitialize() {}
void CActionHActManager::ResetForChase() {}
void CActionHActManager::ResetForBattle() {}
void CActionHActManager::ForceStop() {}
void CActionHActManager::StopHActSounds() {}

// ---- Camera

void CActionHActManager::CreateCamera() {}
void CActionHActManager::ReleaseCamera() { m_camera = nullptr; }

// ---- Idle state

void CActionHActManager::EnterIdleState() {
    m_leader = -1;
    m_conditionFlags = m_pendingConditionFlags = 0;
    m_entryIndex = -1;
    std::memset(m_deferredPosition, 0, sizeof m_deferredPosition);
    m_deferredHeading = 0;
    m_deferredEntry = nullptr;
    m_flags &= ~(kHActFlagDeferred | kHActFlagRetrying);
    m_retryCount = 0;
    std::memset(m_requestPosition, 0, sizeof m_requestPosition);
    m_requestHeading = 0;
    std::memset(m_chainName, 0, sizeof m_chainName);
    ClearActorSlots();
}

void CActionHActManager::UpdateIdleState() {}

// ---- Ranges (minimal for now)

void CActionHActManager::CreatePendingForKind(PlacementSet* set, uint32_t kind) {
    EntityManagementMethod::CreatePendingForKind(set, kind);
}

Entity* CActionHActManager::CreateEntity(PlacementRecord*) { return nullptr; }

int32_t CActionHActManager::DeleteEntity(Entity* entity) { return EntityManagementMethod::DeleteEntity(entity); }

bool CActionHActManager::RangeTouchesArea(const PlacementRecord*, const HActAreaBox&) const { return false; }
void CActionHActManager::SortRanges() {}
void CActionHActManager::ActivateRangesInArea(const HActAreaBox&) {}
void CActionHActManager::ActivateAllRanges() {}

void CActionHActManager::AddRange(CHActRange* range, int32_t list) {
    if (range == nullptr || list < 0 || list > 2) return;
    HActRangeList& l = m_ranges[list];
    range->listNode.prev = l.tail;
    range->listNode.next = nullptr;
    if (l.tail != nullptr) l.tail->listNode.next = range;
    else l.head = range;
    l.tail = range;
    ++l.count;
    range->listNode.list = list;
}

void CActionHActManager::RemoveRange(CHActRange* range) {
    if (range == nullptr || range->listNode.list < 0 || range->listNode.list > 2) return;
    HActRangeList& l = m_ranges[range->listNode.list];
    if (range->listNode.prev != nullptr) range->listNode.prev->listNode.next = range->listNode.next;
    else l.head = range->listNode.next;
    if (range->listNode.next != nullptr) range->listNode.next->listNode.prev = range->listNode.prev;
    else l.tail = range->listNode.prev;
    range->listNode.prev = range->listNode.next = nullptr;
    range->listNode.list = -1;
    --l.count;
}

void CActionHActManager::MoveRange(CHActRange* range, int32_t list) {
    if (range == nullptr || range->listNode.list == list) return;
    RemoveRange(range);
    AddRange(range, list);
}

int32_t CActionHActManager::DeleteAllRanges() {
    int32_t deleted = 0;
    for (HActRangeList& l : m_ranges) {
        while (CHActRange* r = l.head) {
            RemoveRange(r);
            EntityManagementMethod::DeleteEntity(r);
            ++deleted;
        }
    }
    return deleted;
}
