/*
 * Runs heat actions one at a time through a table of six states, from waiting for a request to
 * giving the game back. Update runs the handler of the current state, which may name a next state;
 * ApplyStateChange enters it, advances the play clock and publishes the condition flags. Once
 * Reserve has recorded an entry and its actors, the idle state pauses the game and moves on to
 * loading. The manager also links the fighters' modules, owns the play record and the table
 * resources, creates the heat-action camera and sorts the placed ranges into three lists. Pause,
 * world hold and texture pack are each taken and given back through a flag-guarded pair.
 */
#include "src/hact/hact_manager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/collision/sphere_obb.h"
#include "engine/system/debug_output.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/sound_helpers.h"
#include "src/action/action_random_encount.h"
#include "src/action/action_sound_bgm_manager.h"
#include "src/action/listed_entity_managers.h"
#include "src/camera/camera_manager.h"
#include "src/camera/camera_scripted.h"
#include "src/entity/entity_registry.h"
#include "src/effect/effect_ground_dust.h"
#include "src/entity/wall.h"
#include "src/file/file_base.h"
#include "src/fighter/fighter.h"
#include "src/hact/hact_control_effects.h"
#include "src/hact/hact_counter.h"
#include "src/hact/hact_element.h"
#include "src/hact/hact_play_data.h"
#include "src/hact/hact_quiz.h"
#include "src/hact/hact_range.h"
#include "src/hact/hact_search.h"
#include "src/hact/hact_set_register.h"
#include "src/hact/hact_table.h"
#include "src/hact/hact_template_effects.h"
#include "src/hud/press_notice.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_stack.h"
#include "src/mission/scenario_manager.h"
#include "src/mission/scenario_state.h"
#include "src/msg/placement_set.h"
#include "src/save_data/save_data.h"
#include "src/scene/draw_node.h"
#include "src/scene/scene_pass.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_stream_port_adx2/stream_preload.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/stage/stage_action.h"
#include "src/wanderer/path_manager.h"

namespace {
namespace hact_manager {

constexpr int32_t kHActManagerStageActionId = 7;
constexpr float kJumpGap = 0.00033333333f;  // 1/3000: the frame before a jump target counts as crossed
constexpr float kClockEpsilon = 1.1920929e-7f;
constexpr uint32_t kDrawPassMask = 0x40345E;
// The press-button notice requests of the manager's notice switch.
constexpr int32_t kNoticeShownRequest = 17;
constexpr int32_t kNoticeHiddenRequest = 18;
constexpr int32_t kBattleFinishActionId = 118;
constexpr const char* kUltimateBattleFlag = "COMMON_究極闘技中";

// Clears the whole buffer first, so the result is terminated and has no leftover bytes; a null
// input leaves an empty string. The size must be at least 1, and the input must not lie in the
// output buffer, because it would be erased before it is copied. With a size of 8, at most 7
// characters are kept.
void CopyBounded(char* out, size_t size, const char* in) {
    std::memset(out, 0, size);
    if (in == nullptr) return;
    const size_t n = strnlen(in, size - 1);
    std::memcpy(out, in, n);
}

CActionBase* Action(int32_t id) { return g_pActionManager != nullptr ? g_pActionManager->GetById(id) : nullptr; }

constexpr int32_t kArenaCaptionActionId = 205;

// A scenario battle in a walled area: scenario kind 1 with parameters 28 and 35 at 1, and a wanderer path
// group manager holding groups.
bool ScenarioWantsRangeMode() {
    const CScenarioManager* scenarios = g_pScenarioManager;
    if (scenarios == nullptr || !scenarios->IsCurrentScenarioKind1() || scenarios->GetCurrentScenarioParamInt(28, 0) != 1 ||
        scenarios->GetCurrentScenarioParamInt(35, 0) != 1)
        return false;
    auto* paths = dynamic_cast<CActWandererPathGroupManager*>(Action(kPathGroupManagerActionId));
    if (paths == nullptr) return false;
    // One non-empty list among the three is enough; a manager that exists but holds no groups does
    // not count as a walled area.
    for (int32_t kind = 0; kind < 3; ++kind)
        if (!paths->GroupList(kind).Empty()) return true;
    return false;
}

// Kind-1 heat actions stay off in a battle while either of the two story flags the scenario data names is set.

bool Kind1Blocked() {
    // An entry with a negative group names no flag and is passed over, so a table of such entries
    // blocks nothing.
    for (const ScenarioFlagRef& f : CActionHActManager::s_kind1BlockFlags)
        if (f.group >= 0 && CScenarioState::TestFlag(f.group, f.bit, 1)) return true;
    return false;
}

}  // namespace hact_manager
}  // namespace

// ---- Free queries

CActionHActManager* GetHActManager() {
    // The manager is looked up by its action id on each call, and the cast gives null when the id
    // is absent or belongs to another type. The free queries below therefore answer false when no
    // manager exists.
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
    // The answer comes from the table row of the current entry, not from the prompt object. The
    // row index is checked for -1 first because the cast to unsigned would turn it into a huge
    // index.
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
    // The element and effect types of the heat-action library plug into the play-data factories here: a static
    // initialiser in a static library would be dropped by the linker.
    RegisterHActTemplateEffects();
    RegisterHActControlEffects();
    RegisterHActObjectSets();
    ClearActorSlots();
    ResetNameSlots();
    s_instance = this;
    // A failed allocation leaves this null and the manager alive, which is why the methods below
    // test m_resources before they use it.
    m_resources = new (std::nothrow) HACT::ResourceManager(this);
}

// The flag makes this and AllowStageTexturePack a strict pair: repeated calls release the pack
// once, and it is restored once. The flag is set even when the stage action is not found.
void CActionHActManager::HoldStageTexturePack() {
    if ((m_flags & kHActFlagTexturePackReleased) != 0) return;
    m_flags |= kHActFlagTexturePackReleased;
    if (auto* stage = dynamic_cast<CActionStage*>(GetActionById(hact_manager::kHActManagerStageActionId))) stage->ReleaseEventFile();
}

void CActionHActManager::AllowStageTexturePack() {
    if ((m_flags & kHActFlagTexturePackReleased) == 0) return;
    m_flags &= ~kHActFlagTexturePackReleased;
    if (auto* stage = dynamic_cast<CActionStage*>(GetActionById(hact_manager::kHActManagerStageActionId))) stage->CountDownRestore();
}

CActionHActManager::~CActionHActManager() {
    DeleteAllRanges();
    // Must come before the play record is destroyed: it reads that record to decide whether the
    // stream preload players need clearing.
    StopHActSounds();
    m_prompt.Release();
    m_tutorial.Release();
    delete m_cutData;
    m_cutData = nullptr;
    // The sound system lets go of the heat action's sounds.
    ReleaseSheetList();
    // The ground dust of the actors starts afresh, as after a finished heat action.
    ResetGroundPtcGens();
    CHActPlayData::RestoreParticles();
    if (m_playData != nullptr) {
        // The stage lights, the stage part and the light override of an unfinished heat action are put back.
        m_playData->RestoreStageLights();
        m_playData->SwitchStagePart(1);
        m_playData->SetLightOverride(0);
        if ((m_playData->flags & kHActPlayClearPress) != 0) ClearPressSlots();
        // Its arena caption goes at once; its counter and quiz at the next frame start.
        if (CActionBase* caption = hact_manager::Action(hact_manager::kArenaCaptionActionId)) caption->DestroyNow();
        if (CActionBase* counter = hact_manager::Action(kHActCounterActionId)) counter->Kill();
        if (CActionBase* quiz = hact_manager::Action(kHActQuizActionId)) quiz->Kill();
    }
    // The pause, the world hold and the texture pack outlast this object unless they are returned
    // here, since their requests sit in the action manager and the stage.
    ReleasePause();
    ReleaseWorld();
    AllowStageTexturePack();
    if (m_playData != nullptr) DestroyPlayData();
    delete m_resources;
    m_resources = nullptr;
    delete[] m_playedBits;
    m_playedBits = nullptr;
    m_playedWords = 0;
    // The modules outlive the manager in some teardown orders: they forget it.
    for (CHActInterface* i = m_interfaces; i != nullptr; i = i->next) i->linkedManager = nullptr;
    // Only the back pointers of the modules are cleared, not their list links; RegisterInterface
    // rewrites both links when a module joins a manager again.
    m_interfaces = nullptr;
    m_interfaceCount = 0;
    for (HActActorSlot& s : m_actorSlots) {
        if (s.spawnedHuman == nullptr) continue;
        Entity* human = s.spawnedHuman;
        // The slot forgets the human, and the entity manager drops it from its active entities,
        // before it is deleted, so neither is left with a pointer to freed memory.
        s.spawnedHuman = nullptr;
        if (g_pEntityManager != nullptr) g_pEntityManager->RemoveActive(human);
        ++g_EntityChangeCounter;
        delete human;
    }
    if (s_instance == this) s_instance = nullptr;
}

void CActionHActManager::OnFirstFrame() {
    // The played bits are sized here because the number of entries is read from the table after
    // FinishLoad has run.
    if (m_resources == nullptr) return;
    m_resources->FinishLoad();
    const uint32_t n = m_resources->GetEntryCount();
    delete[] m_playedBits;
    // One bit per table entry, rounded up to whole words: 32 entries need 1 word, 33 need 2, and
    // an empty table needs none.
    m_playedWords = (n + 31) / 32;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    m_playedBits = m_playedWords != 0 ? new (std::nothrow) uint32_t[m_playedWords]() : nullptr;
    vqd::heap_pop_category();
    // A word count of zero keeps IsPlayedBit and the clearing loop in ResetPlayState away from the
    // null array.
    if (m_playedBits == nullptr) m_playedWords = 0;
}

void CActionHActManager::Update() {
    // Entity recording and replay see this manager's kind before the state's own step.
    DispatchRecorded(GetEntityKind());
    RunUpdate(m_state);
}

void CActionHActManager::PostUpdate() { RunPostUpdate(m_state); }

void CActionHActManager::Draw() {
    // The 2-D pass shows the tutorial prompt first, whenever it is open; the play data draws in its own passes.
    const int32_t pass = SceneCameras.currentPass;
    // The play data is drawn after the prompt in this same pass, so it can cover the prompt but
    // not the other way round.
    if (pass == 22) m_tutorial.Draw();
    if (m_playData != nullptr) m_playData->Draw(pass);
}

void CActionHActManager::CreateDrawNode() {
    auto* visible = new CVisibleBase(this, 1);
    new CDrawBase(this, visible, hact_manager::kDrawPassMask, 1);
}

// ---- State table

void CActionHActManager::RunEnter(int32_t state) {
    using Handler = void (CActionHActManager::*)();
    // The state number is the index into this table and the one in RunUpdate, so the order of both
    // must match the values of the states. A number outside 0 to 5 runs nothing.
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

// The one regular place where the state changes: handlers write m_nextState, and the switch
// happens here. An enter handler that names another state is therefore followed up at the next
// call, not in the same one.
void CActionHActManager::ApplyStateChange() {
    // Copied on every call, so m_previousState differs from m_state just until the next call after
    // a change.
    m_previousState = m_state;
    if (m_nextState != m_state) {
        m_state = m_nextState;
        RunEnter(m_state);
    }
    // Worked out after the enter handler, so a pause taken or given back while entering the state
    // already counts. While paused, the clock does not advance.
    m_active = (m_flags & kHActFlagPaused) ? 0 : 1;
    if (m_active) AdvanceClock();
    // Condition bits are collected in the pending field and become visible to TestConditionFlags
    // here, so all tests between two calls see the same set.
    m_conditionFlags = m_pendingConditionFlags;
}

void CActionHActManager::AdvanceClock() {
    // Outside the play state the clock is left alone, and a jump that was asked for stays pending
    // until playing begins.
    if (m_state != eHActPlay) return;
    // m_clockNext holds the jump target. A jump to 120 sets previous to about 119.9997 and current
    // to 120, so ClockReached(120) is true while steps that were jumped over, such as 100, are not
    // reported. A jump takes effect even on a frozen clock, and a followed frame waiting at that
    // moment is kept for the next call.
    if (m_flags & kHActFlagClockJump) {
        m_flags &= ~kHActFlagClockJump;
        m_clockPrevious = m_clockNext - hact_manager::kJumpGap;
        m_clockCurrent = m_clockNext;
        return;
    }
    // A frame given by the game that drives the clock is taken once, in place of the step.
    if (m_followedFrame >= 0.0f) {
        m_clockNext = m_followedFrame;
        // Negative means that no frame is waiting; without this reset the same frame would be
        // forced on the clock at each call.
        m_followedFrame = -1.0f;
    }
    // A frozen clock stands still entirely: previous follows current, so nothing counts as reached again.
    m_clockPrevious = m_clockCurrent;
    if (!(m_flags & kHActFlagClockFrozen)) m_clockCurrent = m_clockNext;
}

// ---- Queries

bool CActionHActManager::CanAcceptRequest() const {
    // The three excluded flags stand for a deferred request still waiting, a fighter told to
    // start, and an entry already reserved. Any one of them means that a start is under way
    // although the state is still idle.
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
    // The bound is taken from the allocated words, not from the entry count, so a number past the
    // last entry but within the last word reads as not played.
    if (m_playedBits == nullptr || n < 0 || uint32_t(n) / 32 >= m_playedWords) return false;
    // Number 37, for example, is bit 5 of word 1.
    return (m_playedBits[n / 32] >> (n % 32)) & 1u;
}

const char* CActionHActManager::GetNameSlot(int32_t n) const {
    return n >= 0 && n < kHActNameSlots ? m_nameSlots[n] : nullptr;
}

bool CActionHActManager::SetNameSlot(const char* name, int32_t n) {
    // A refused name or slot leaves all the names as they were.
    if (name == nullptr || n < 0 || n >= kHActNameSlots) {
        vqd::debug_print("CActionHActManager::SetNameSlot: slot %d refused\n", n);
        return false;
    }
    hact_manager::CopyBounded(m_nameSlots[n], kHActNameSlotBytes, name);
    return true;
}

bool CActionHActManager::TestConditionFlags(uint32_t required, uint32_t excluded) const {
    // Any one required bit is enough, but a single excluded bit refuses; a mask of 0 sets no
    // condition. With the current flags at 6, required 3 passes because bit 1 is shared, and
    // excluded 4 fails.
    return (required == 0 || (required & m_conditionFlags) != 0) && (excluded == 0 || (excluded & m_conditionFlags) == 0);
}

bool CActionHActManager::ClockReached(float frame) const {
    // The interval is open at the start and closed at the end, so steps that share a boundary do
    // not both claim it: moving from 10 to 12 reaches 11 and 12, but 10 belonged to the step
    // before.
    if (m_clockPrevious < frame && frame <= m_clockCurrent) return true;
    // Also accepts the frame the clock is standing on, which the interval test misses when
    // previous equals current. Such a frame is reported again for as long as the clock stays
    // there; callers that must not repeat use ClockReachedOnce.
    return std::fabs(m_clockCurrent - frame) < hact_manager::kClockEpsilon && frame <= m_clockCurrent;
}

bool CActionHActManager::ClockReachedOnce(float frame) const {
    // A clock that did not move reports nothing, so a frozen frame does not fire its events again.
    // Frame 0 is let through because the clock may stand there before its first step.
    if (m_clockCurrent == m_clockPrevious && m_clockCurrent != 0.0f) return false;
    return ClockReached(frame);
}

// ---- Commands

void CActionHActManager::RequestClockJump(float frame) {
    // The first jump wins until AdvanceClock has carried it out; a later one in between is dropped
    // rather than replacing the target.
    if (m_flags & kHActFlagClockJump) return;
    m_flags |= kHActFlagClockJump;
    m_clockNext = frame;
}

void CActionHActManager::JumpToCurrentStep() {
    if (m_playData != nullptr) RequestClockJump(m_playData->GetCurrentStepValue());
}

void CActionHActManager::SetChainName(const char* name) {
    // The first name is kept as long as the chain flag is set, unlike the end flag name, which
    // each call overwrites.
    if (m_flags & kHActFlagChain) return;
    m_flags |= kHActFlagChain;
    hact_manager::CopyBounded(m_chainName, sizeof m_chainName, name);
}

void CActionHActManager::SetEndFlagName(const char* name) {
    hact_manager::CopyBounded(m_endFlagName, sizeof m_endFlagName, name);
}

void CActionHActManager::SetCameraIndex(int32_t index) {
    if (m_playData != nullptr) m_playData->SetCamera(index);
}

void CActionHActManager::ReleaseFighter(int32_t slot) {
    if (m_playData != nullptr) m_playData->ReleaseHumanSetOfFighter(slot);
}

void CActionHActManager::RunCameraEffects(void* /*camera*/) {
    if (m_playData == nullptr) return;
    // These values and the sampler below are handed over before StepClock so that the play record
    // has them when its clock moves.
    m_playData->finishBattlePresent = IsFinishBattleEffectPresent();
    m_playData->noSkip = m_noSkip;
    // A sampler that is already installed is kept; the default one takes the play record as its
    // context.
    if (m_playData->cameraSampler == nullptr) {
        m_playData->cameraSampler = &HActSampleCurrentCamera;
        m_playData->cameraSamplerContext = m_playData;
    }
    m_playData->StepClock();
    // The camera-kind effects of the selected camera node run after the camera walk, on whatever the calling
    // thread's stack top holds (the walk has popped its own matrices): their one kind sets the scene-view
    // value and reads no matrix.
    if (const HActEventBase* camera = m_playData->GetSelectedCameraSet()) m_playData->RunCameraEffects(camera->GetNode());
}

void CActionHActManager::PinArchive(HActArchiveSlot* slot) {
    if (slot != nullptr) ++slot->pinned;
}

void CActionHActManager::UnpinArchive(HActArchiveSlot* slot) {
    // The count stops at zero, so an extra unpin cannot make it negative and cancel out a later
    // pin.
    if (slot != nullptr && slot->pinned > 0) --slot->pinned;
}

void CActionHActManager::TakePause() {
    // The flag ensures one pushed request per pause; a second push would need a second clear
    // before the game runs again. ReleasePause mirrors this.
    if (m_flags & kHActFlagPaused) return;
    if (g_pActionManager != nullptr) g_pActionManager->PushRequest(0);
    m_flags |= kHActFlagPaused;
}

void CActionHActManager::ReleasePause() {
    if (!(m_flags & kHActFlagPaused)) return;
    if (g_pActionManager != nullptr) g_pActionManager->PushClearRequest();
    m_flags &= ~kHActFlagPaused;
}

// Separate from TakePause although it pushes the same kind of request: both can be held at once,
// and each is then cleared by its own release. Unlike the pause, the world hold does not make the
// manager inactive in ApplyStateChange, so the play clock keeps running.
void CActionHActManager::HoldWorld() {
    if (m_worldHeld != 0) return;
    if (g_pActionManager != nullptr) g_pActionManager->PushRequest(0);
    m_worldHeld = 1;
}

void CActionHActManager::ReleaseWorld() {
    if (m_worldHeld == 0) return;
    if (g_pActionManager != nullptr) g_pActionManager->PushClearRequest();
    m_worldHeld = 0;
}

void CActionHActManager::RaiseFinishCounter() {
    if (g_pSaveData != nullptr) g_pSaveData->CountHeatFinish();
}

void CActionHActManager::SetNoticeShown(int32_t on) {
    // The press-button notice follows: 17 when it comes up, 18 when it goes.
    if (on != 0 && !(m_flags & kHActFlagNoticeShown)) {
        m_flags |= kHActFlagNoticeShown;
        AddPressRequest(hact_manager::kNoticeShownRequest, 0.0f, 1);
    } else if (on == 0 && (m_flags & kHActFlagNoticeShown)) {
        m_flags &= ~kHActFlagNoticeShown;
        AddPressRequest(hact_manager::kNoticeHiddenRequest, 0.0f, 1);
    }
}

// Returns 1 just when this call changed the flag, which lets a caller act once on a first
// occurrence. An unknown name, or a flag that is already set, gives 0.
int32_t CActionHActManager::SetScenarioFlagOnce(const char* name) {
    int32_t group = -1, bit = -1;
    if (!CScenarioState::FindGroupByName(name, &group, &bit)) return 0;
    int32_t ug = -1, ub = -1;
    // While this second flag is on, nothing is recorded. A scenario without such a flag counts as
    // having it off.
    const bool ultimate = CScenarioState::FindGroupByName(hact_manager::kUltimateBattleFlag, &ug, &ub) &&
                          CScenarioState::TestFlag(ug, ub, 1);
    if (CScenarioState::TestFlag(group, bit, 1) || ultimate) return 0;
    CScenarioState::SetFlag(group, bit, true);
    return 1;
}

// ---- Interfaces

void CActionHActManager::RegisterInterface(CHActInterface* module) {
    // A module already linked here is ignored, since inserting it twice would make the list loop.
    // New modules go to the head, so walks meet the latest one first.
    if (module == nullptr || module->linkedManager == this) return;
    module->prev = nullptr;
    module->next = m_interfaces;
    if (m_interfaces != nullptr) m_interfaces->prev = module;
    m_interfaces = module;
    module->linkedManager = this;
    ++m_interfaceCount;
}

void CActionHActManager::UnregisterInterface(CHActInterface* module) {
    // The back pointer proves membership; without this check, a module that is not in the list
    // could overwrite the list head with its own links.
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
        // The leader keeps its start; the other linked fighters give theirs up. Fighters without a
        // linked module are not reached from here.
        if (f != nullptr && f->GetSlot() != m_leader) f->CancelHActStart();
    }
}

// ---- Requests

Fighter* CActionHActManager::GetFirstLiveParticipant() const {
    for (const HActActorSlot& slot : m_actorSlots) {
        // A slot without a requirement is unused, and a negative fighter slot means that the actor
        // is not a fighter.
        if (slot.requirement == nullptr || slot.fighterSlot < 0) continue;
        Fighter* f = GetFighterBySlot(slot.fighterSlot);
        if (f != nullptr && f->IsDead() == 0) return f;
    }
    return nullptr;
}

// Decides which fighter leads the next heat action by the priority of its pending entry. The claim
// succeeds without a comparison when there is no leader, when the leader's fighter is gone, or
// when the claimant already leads.
int32_t CActionHActManager::ClaimLeader(Fighter* fighter) {
    if (fighter == nullptr) return 0;
    Fighter* leader = GetFighterBySlot(m_leader);
    if (leader != nullptr && leader != fighter) {
        const CHActInterfaceFighter* mine = GetHActInterfaceFighter(fighter);
        const CHActInterfaceFighter* theirs = GetHActInterfaceFighter(leader);
        const HActEntry* a = mine != nullptr && mine->setup != nullptr ? mine->setup->GetPendingEntry() : nullptr;
        const HActEntry* b = theirs != nullptr && theirs->setup != nullptr ? theirs->setup->GetPendingEntry() : nullptr;
        const uint32_t pa = a != nullptr ? a->priority : 0;
        const uint32_t pb = b != nullptr ? b->priority : 0;
        // Only a strictly higher priority displaces the leader: against 10, a claim with 10 is
        // refused and one with 11 succeeds. A fighter without a pending entry counts as 0, so ties
        // go to whoever claimed first.
        if (!(pa > pb)) return 0;
    }
    m_leader = fighter->GetSlot();
    return 1;
}

// Takes over the entry and actors that a module's setup has chosen. It does not change the state;
// the next UpdateIdleState sees the reserved flag and starts loading.
void CActionHActManager::Reserve(CHActInterface* module) {
    CHActFighterSetup* setup = module != nullptr ? module->GetSetup() : nullptr;
    if (setup == nullptr) return;
    // The awaited flag has to go in the same step, because the idle state holds a reservation back
    // while a start is still awaited.
    m_flags = (m_flags & ~kHActFlagStartAwaited) | kHActFlagReserved;
    m_entryIndex = setup->entry;
    for (int32_t i = 0; i < kHActMaxActors; ++i) m_actorSlots[i] = setup->slots[i];
    // The target of the heat action is its second actor, when that is a fighter.
    m_targetSlot = m_actorSlots[1].requirement != nullptr ? m_actorSlots[1].fighterSlot : -1;
}

int32_t CActionHActManager::RequestByName(const char* name, const float* position, int32_t heading) {
    const int32_t index = m_resources != nullptr ? m_resources->FindEntryIndex(name, 1, kHActAnyKind) : -1;
    if (index < 0) return 0;
    return RequestByIndex(index, position, heading);
}

int32_t CActionHActManager::RequestByIndex(int32_t index, const float* position, int32_t heading) {
    if (!CanAcceptRequest() || m_resources == nullptr) return 0;
    // Only a row of the table can be requested.
    if (index < 0 || uint32_t(index) >= m_resources->GetEntryCount()) return 0;
    CLookForHAct look(m_resources->GetTableView(), m_interfaces, this);
    // Position and heading are stored only after the start is accepted, so a refused request
    // leaves the stored ones untouched. A null position means the origin, and any other must point
    // to four floats.
    if (look.RequestStart(index) == 0) return 0;
    for (int32_t i = 0; i < 4; ++i) m_requestPosition[i] = position != nullptr ? position[i] : 0.0f;
    m_requestHeading = heading;
    return 1;
}

int32_t CActionHActManager::RequestByNameDeferred(const char* name, const float* position, int32_t heading) {
    // A second deferred request is refused while one is waiting, because the retrying flag set
    // below makes CanAcceptRequest fail.
    if (!CanAcceptRequest() || m_resources == nullptr) return 0;
    const HActEntry* entry = m_resources->FindEntry(name, 1, kHActAnyKind);
    if (entry == nullptr) return 0;
    // A return value of 1 means that the request was queued, not started; the idle state tries it
    // through ProcessDeferredRequest.
    m_flags |= kHActFlagDeferred | kHActFlagRetrying;
    m_deferredEntry = entry;
    for (int32_t i = 0; i < 4; ++i) m_deferredPosition[i] = position != nullptr ? position[i] : 0.0f;
    m_deferredHeading = heading;
    return 1;
}

// Returns 1 only when the waiting request has started. With 0 the idle state goes on with its
// normal search in the same frame.
int32_t CActionHActManager::ProcessDeferredRequest() {
    if (m_deferredEntry == nullptr || m_resources == nullptr) return 0;
    // The flag would make CanAcceptRequest refuse, so it is down during the attempt and goes up
    // again on each path that leaves the request waiting.
    m_flags &= ~kHActFlagRetrying;
    if (m_state != eHActIdle || !(m_flags & kHActFlagEnabled) ||
        (m_flags & (kHActFlagStartAwaited | kHActFlagReserved))) {
        // Being busy does not count as a failed attempt: the retry counter stays as it is.
        m_flags |= kHActFlagRetrying;
        return 0;
    }
    const HActTableView view = m_resources->GetTableView();
    const char* name = view.Text(&m_deferredEntry->name);
    const int32_t index = m_resources->FindEntryIndex(name, 1, kHActAnyKind);
    CLookForHAct look(view, m_interfaces, this);
    if (index >= 0 && look.RequestStart(index) != 0) {
        std::memcpy(m_requestPosition, m_deferredPosition, sizeof m_requestPosition);
        m_requestHeading = m_deferredHeading;
        m_deferredEntry = nullptr;
        std::memset(m_deferredPosition, 0, sizeof m_deferredPosition);
        m_deferredHeading = 0;
        return 1;
    }
    // Failed attempts are counted from 0 and compared with "at most", so a limit of 2 allows three
    // failures to be retried and gives up on the fourth. A name that is no longer found uses up
    // attempts in the same way.
    if (m_retryCount <= kHActDeferredRetries) {
        ++m_retryCount;
        m_flags |= kHActFlagRetrying;
        return 0;
    }
    m_retryCount = 0;
    m_deferredEntry = nullptr;
    std::memset(m_deferredPosition, 0, sizeof m_deferredPosition);
    m_deferredHeading = 0;
    // The fighters are told just when the request is given up, not after each failed attempt.
    NotifyAllFighters();
    return 0;
}

void CActionHActManager::StartEncounterOpener() {
    // Must precede the request: ResetForBattle leaves the manager disabled, and CanAcceptRequest
    // refuses until this flag is set.
    m_flags |= kHActFlagEnabled;
    auto* enc = dynamic_cast<CActionRandomEncount*>(hact_manager::Action(kRandomEncountActionId));
    if (enc == nullptr) return;
    const bool district = CMissionStack::GetStageId() == ST_HAZURO;
    const char* name = nullptr;
    // The numbers in these names are the archive numbers that ResetForBattle requests for the same
    // encounter kinds. Keep both switches in step, or the opener starts without its archive asked
    // for in advance.
    switch (enc->m_kind) {
        case 2: name = "ENC_1286"; break;
        case 3: name = "ENC_1287"; break;
        case 5: name = district ? "ENC_7025" : "ENC_7035"; break;
        case 6: name = district ? "ENC_7020" : "ENC_7030"; break;
        default: return;
    }
    const float zero[4] = {};
    RequestByName(name, zero, 0);
}

// Requests the archive of each fighter's pending entry before anything starts, so that loading can
// be under way by the time one is chosen.
void CActionHActManager::PreloadPending() {
    if (m_resources == nullptr) return;
    for (CHActInterface* i = m_interfaces; i != nullptr; i = i->next) {
        const CHActFighterSetup* setup = i->GetSetup();
        const HActEntry* e = setup != nullptr ? setup->GetPendingEntry() : nullptr;
        if (e != nullptr) m_resources->RequestArchive(e->archiveNo);
    }
}

void CActionHActManager::AutoStart() {
    if (!CanAcceptRequest()) return;
    for (CHActInterface* i = m_interfaces; i != nullptr; i = i->next) {
        const CHActFighterSetup* setup = i->GetSetup();
        if (setup == nullptr || !setup->IsPendingKind2()) continue;
        CHActFighterState* s = i->GetState();
        Fighter* f = s != nullptr ? s->GetFighter() : nullptr;
        // The start is awaited only when the fighter took it.
        if (f != nullptr && f->RequestHActStart() != 0) m_flags |= kHActFlagStartAwaited;
        // Only the first module found with a pending entry of this kind is asked per frame,
        // whether or not its fighter accepts. This keeps two fighters from being told to start
        // together.
        return;
    }
}

// ---- Resets

void CActionHActManager::ResetNameSlots() {
    for (auto& slot : m_nameSlots) hact_manager::CopyBounded(slot, kHActNameSlotBytes, kHActDefaultModelName);
}

void CActionHActManager::ClearActorSlots() {
    for (HActActorSlot& s : m_actorSlots) s = HActActorSlot{};
}

// Brings the clock, flags, names and played bits back to their starting values. The enabled flag
// is cleared too, so no request is accepted until a caller sets it again. The entry index and
// actor slots are not touched; EnterIdleState clears those.
void CActionHActManager::ResetPlayState() {
    m_leader = -1;
    m_clockCurrent = m_clockNext = 0.0f;
    m_followedFrame = -1.0f;
    m_clockPrevious = kHActClockStart;
    // The pause and the held texture pack are given back before their bits go: clearing the bits alone
    // would leave the game paused and the pack unloaded for good.
    ReleasePause();
    AllowStageTexturePack();
    m_flags = 0;
    // A request waiting for the idle state goes with its bits: kept, it would be tried in the next scene and
    // hold that scene's own requests off while it retries.
    m_deferredEntry = nullptr;
    std::memset(m_deferredPosition, 0, sizeof m_deferredPosition);
    m_deferredHeading = 0;
    m_retryCount = 0;
    m_situationBits = 0;
    m_conditionFlags = m_pendingConditionFlags = 0;
    ResetNameSlots();
    m_playOption = 0;
    m_wandererRestore = 0;
    for (uint32_t i = 0; i < m_playedWords; ++i) m_playedBits[i] = 0;
}

// Unlike ResetForBattle, this leaves the manager enabled, with just that one flag set.
void CActionHActManager::Reinitialize() {
    ResetPlayState();
    if (m_resources != nullptr) m_resources->ReleaseAllArchives();
    m_flags = kHActFlagEnabled;
}

void CActionHActManager::ResetForChase() {
    Reinitialize();
    if (!IsEscapeMissionActive() && !IsPursuitMissionActive()) return;
    m_flags |= kHActFlagKind3;
    // Requested after Reinitialize, which releases all archives and would drop these again.
    if (m_resources != nullptr)
        for (int32_t archive : {8000, 8001, 8003, 8006}) m_resources->RequestArchive(archive);
}

// Sets which kinds of heat action the battle allows and asks for the opener's archive, but leaves
// the manager disabled; StartEncounterOpener enables it.
void CActionHActManager::ResetForBattle() {
    ResetPlayState();
    if (m_resources != nullptr) m_resources->ReleaseAllArchives();
    m_flags |= kHActFlagKind0 | kHActFlagKind2;
    if (!hact_manager::Kind1Blocked()) m_flags |= kHActFlagKind1;
    auto* enc = dynamic_cast<CActionRandomEncount*>(hact_manager::Action(kRandomEncountActionId));
    if (enc == nullptr || m_resources == nullptr) return;
    const bool district = CMissionStack::GetStageId() == ST_HAZURO;
    switch (enc->m_kind) {
        case 2: m_resources->RequestArchive(1286); break;
        case 3: m_resources->RequestArchive(1287); break;
        case 5: m_resources->RequestArchive(district ? 7025 : 7035); break;
        case 6: m_resources->RequestArchive(district ? 7020 : 7030); break;
        default: break;
    }
}

// Ends a heat action within this one call by running the close and finish handlers directly
// instead of waiting for ApplyStateChange.
void CActionHActManager::ForceStop() {
    // Emptied before the close and finish handlers run, so they find neither a following heat
    // action nor an end flag by name.
    std::memset(m_chainName, 0, sizeof m_chainName);
    std::memset(m_endFlagName, 0, sizeof m_endFlagName);
    StopHActSounds();
    EnterCloseState();
    UpdateCloseState();
    EnterFinishState();
    UpdateFinishState();
    if (m_resources != nullptr) m_resources->ReleaseAllArchives();
    ResetPlayState();
    // The manager is left as if the finish state had just ended: the next ApplyStateChange enters
    // the idle state, and the finish handler does not run a second time.
    m_state = eHActFinish;
    m_nextState = eHActIdle;
    m_previousState = eHActClose;
}

// Can be called again without harm: the stream part runs only while m_streamPreloadStarted is set,
// and that is cleared at the end. It needs the play record, so it has to run before the record is
// destroyed.
void CActionHActManager::StopHActSounds() {
    if (CActionSoundBGMManager* bgm = GetBgmManager()) bgm->EndHActMusic();
    if (m_streamPreloadStarted != 0) {
        if (m_playData != nullptr && m_playData->GetTev().HeaderWord(kTevWordPreloadList) != 0) GetStreamPreloadPlayers().Clear();
        // The configuration the heat action switched to gives way to the one it replaced, and the master
        // volume comes back at once.
        const snd_stream::SystemState& streams = snd_stream::State();
        if (streams.rememberedConfig != 0 && streams.currentConfig != 0) {
            snd_stream::RestoreConfig(0);
            SetMasterVolumeFade(1.0f, 0);
        }
    }
    m_streamPreloadStarted = 0;
}

// ---- Camera

void CActionHActManager::CreateCamera() {
    // One camera per heat action. When the camera manager refused the camera, m_camera is still
    // null and a later call tries again.
    if (m_camera != nullptr) return;
    CActionCameraManager* cameras = g_pActionCameraManager;
    if (cameras == nullptr) return;
    // Leaving a first-person view: go back to the camera used before it first.
    if (CCameraBase* current = cameras->GetCurrentCamera(); current != nullptr && current->GetKind() == kCameraKindFirstPerson) {
        const int32_t previous = cameras->GetPreviousId();
        if (previous >= 0) cameras->RequestSwitch(previous, 1, 0);
        // The first-person view's cursor goes with it.
        if (auto* cursor = dynamic_cast<CActionFirstPersonCursor*>(hact_manager::Action(kFirstPersonCursorActionId)))
            cursor->Close();
    }
    ++g_EntityChangeCounter;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    auto* camera = new CCameraHAct();
    vqd::heap_pop_category();
    camera->SetNameAndRegister("CCameraHAct");
    const uint32_t id = cameras->AddCamera(camera);
    if (id == kCameraIdFailure) {
        // Refused: the camera is still ours and is not used; the heat action plays without one.
        delete camera;
        return;
    }
    m_cameraId = int32_t(id);
    // From here the camera is reached through the camera manager: it is found by its id rather
    // than kept from the allocation, and DetachCamera compares against this pointer.
    m_camera = cameras->FindCamera(m_cameraId);
    // Each view the camera builds is handed back with this heat action's play record.
    camera->m_record = m_playData;
    g_pHeatActionCamera = camera;
    cameras->RequestSwitch(m_cameraId, 1, 0);
}

// Breaks the link between this manager and its camera and returns the camera only if it is still
// the one created here. The id and pointer are forgotten in each case.
CCameraBase* CActionHActManager::DetachCamera() {
    CActionCameraManager* cameras = g_pActionCameraManager;
    // The camera is looked up again by id: the camera manager may have dropped it meanwhile.
    CCameraBase* camera = (cameras != nullptr && m_cameraId >= 0) ? cameras->FindCamera(m_cameraId) : nullptr;
    if (camera == nullptr || camera != m_camera || camera->GetKind() != kCameraKindHeatAction) camera = nullptr;
    // The play record goes with the heat action: the camera's last views must not hand it back.
    if (auto* hact = dynamic_cast<CCameraHAct*>(camera)) hact->m_record = nullptr;
    m_camera = nullptr;
    m_cameraId = -1;
    return camera;
}

void CActionHActManager::ReleaseCamera() {
    // The id is saved first because DetachCamera resets it to -1. A non-null result also proves
    // that the camera manager exists, so the call needs no further check.
    const int32_t id = m_cameraId;
    if (DetachCamera() != nullptr) g_pActionCameraManager->RequestRemove(id, m_seamlessExit, 0);
}

// ---- Idle state

void CActionHActManager::EnterIdleState() {
    m_leader = -1;
    m_conditionFlags = m_pendingConditionFlags = 0;
    // With -1 here, GetPlayingArchiveNo and IsHActPromptShown report that nothing is playing.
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

void CActionHActManager::UpdateIdleState() {
    // A reservation ends the search: nothing else is looked for until the state has changed. The
    // pause is taken now, so the game is already standing still when loading begins.
    if (m_flags & kHActFlagReserved) {
        if (!(m_flags & kHActFlagStartAwaited)) {
            TakePause();
            m_nextState = eHActLoad;
        }
        return;
    }
    if (m_flags & kHActFlagStartAwaited) {
        // A fighter was told to start; when it is gone its reservation never comes.
        if (GetFighterBySlot(m_leader) == nullptr) {
            m_flags &= ~kHActFlagStartAwaited;
            m_leader = -1;
        }
        return;
    }
    // Leadership is decided anew each idle frame, so yesterday's winner does not keep its priority
    // in ClaimLeader when its pending entry has gone.
    m_leader = -1;
    // Ranges are sorted and modules prepared before the deferred request and the search, so that
    // both work with this frame's positions.
    SortRanges();
    PrepareInterfaces();
    if (ProcessDeferredRequest() != 0) return;
    if (m_resources != nullptr) {
        CLookForHAct look(m_resources->GetTableView(), m_interfaces, this);
        look.SearchAll();
    }
    // Follows the search, which may have given fighters new pending entries, and comes before the
    // start so that their archives are already requested.
    PreloadPending();
    AutoStart();
}

// ---- Ranges

bool CActionHActManager::GetBattleArea(HActAreaBox* out) const {
    // The battle-area wall action's box, once its area is set (an unset area has an infinite radius).
    auto* wall = dynamic_cast<CActBattleAreaLimitWall*>(hact_manager::Action(kBattleAreaWallActionId));
    if (wall == nullptr) return false;
    const EntityVec4& centre = wall->AreaCentre();
    // The radius is kept in the w component of the centre. Callers that only want to know whether
    // an area is set pass null.
    if (!std::isfinite(centre.w)) return false;
    if (out != nullptr) {
        const EntityVec4& half = wall->AreaHalfExtents();
        *out = HActAreaBox{{centre.x, centre.y, centre.z}, {half.x, half.y, half.z}};
    }
    return true;
}

void CActionHActManager::CreatePendingOfKind(PlacementSet* set, uint32_t kind) {
    // Range mode: inside a walled battle area of a scenario battle, only the ranges touching it are made.
    if (hact_manager::ScenarioWantsRangeMode() && GetBattleArea(nullptr)) m_flags |= kHActFlagRangeMode;
    // The flag must be up before this call, since CreateEntity reads it for each record. It is not
    // lowered here; it stays until the flags are reset.
    EntityManagementMethod::CreatePendingOfKind(set, kind);
}

void CActionHActManager::OnEntityNotCreated(PlacementSet* set, PlacementRecord* record) {
    // A range that is not made now (outside the battle area, or bad data) is not asked for again.
    if (record->linkB.ListNumber() != ePlacementLinkBDeleted) {
        set->Unlink(&record->linkB);
        record->linkB.flag = 1;
        set->Append(ePlacementLinkBDeleted, &record->linkB);
    }
    if (record->linkA.ListNumber() != ePlacementRetired) {
        set->Unlink(&record->linkA);
        record->linkA.flag = 0;
        set->Append(ePlacementRetired, &record->linkA);
    }
}

Entity* CActionHActManager::CreateEntity(PlacementRecord* record) {
    const HActRangeBody* body = HActRangeBodyOf(record);
    if (body == nullptr) {
        vqd::debug_print("CActionHActManager: range record %08x has no body inside it; not created\n",
                         record != nullptr ? record->Id() : 0u);
        return nullptr;
    }
    // List 0 holds ranges back: SortRanges does not look at them until ActivateRangesInArea or
    // ActivateAllRanges moves them to list 1. In range mode a created range goes straight to list
    // 1, as the area test has been made already.
    int32_t list = IsMissionFlagBit30() ? 0 : 1;
    if (m_flags & kHActFlagRangeMode) {
        HActAreaBox area;
        if (!GetBattleArea(&area) || !RangeTouchesArea(record, area)) return nullptr;
        list = 1;
    }
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    ++g_EntityChangeCounter;
    // Set just around the construction, so that it is null again before anything else can create
    // an entity.
    PendingPlacementRecord = record;
    auto* range = new (std::nothrow) CHActRange(record, body);
    PendingPlacementRecord = nullptr;
    if (range != nullptr) range->SetNameAndRegister("CHActRange");
    vqd::heap_pop_category();
    if (range == nullptr) return nullptr;
    MoveRange(range, list);
    return range;
}

int32_t CActionHActManager::DeleteEntity(Entity* entity) {
    // The range has to leave its list before the base class deletes it, or its neighbours would
    // keep pointers to freed memory. Entities of other types go straight to the base class.
    if (auto* range = dynamic_cast<CHActRange*>(entity)) RemoveRange(range);
    ++g_EntityChangeCounter;
    return EntityManagementMethod::DeleteEntity(entity);
}

// Tests in three steps: a centre inside the box touches at once, a centre too far away
// horizontally is refused cheaply, and the rest goes to the exact test.
bool CActionHActManager::SphereTouchesArea(const float centre[3], float radius, const HActAreaBox& box) {
    bool inside = true;
    float dx = 0.0f, dz = 0.0f;
    for (int32_t i = 0; i < 3; ++i) {
        const float lo = box.centre[i] - box.halfSize[i], hi = box.centre[i] + box.halfSize[i];
        if (centre[i] < lo || centre[i] > hi) inside = false;
        // The distance from the centre to the box along one axis, 0 when it lies between the two
        // faces. For a box from -10 to 10, a centre at 13 gives 3.
        const float d = centre[i] < lo ? lo - centre[i] : (centre[i] > hi ? centre[i] - hi : 0.0f);
        if (i == 0) dx = d;
        if (i == 2) dz = d;
    }
    if (inside) return true;
    // Height is left out here, so this can only refuse, not accept. With dx 3 and dz 4, a radius
    // of 4 is refused, while a radius of 5 goes on to the exact test, which also takes height into
    // account.
    if (dx * dx + dz * dz > radius * radius) return false;
    ct::orbox obb;
    obb.centre = ct::vec4{box.centre[0], box.centre[1], box.centre[2], 1.0f};
    obb.half = ct::vec4{box.halfSize[0], box.halfSize[1], box.halfSize[2], 0.0f};
    // The identity rotation: the box is aligned with the world axes.
    obb.rotation = ct::vec4{0.0f, 0.0f, 0.0f, 1.0f};
    return ct::test_sphere_obb(obb, ct::vec4{centre[0], centre[1], centre[2], radius}) != 0;
}

bool CActionHActManager::RangeTouchesArea(const PlacementRecord* record, const HActAreaBox& box) const {
    const HActRangeBody* body = HActRangeBodyOf(record);
    if (body == nullptr) return false;
    // The radius reaches the horizontal corner of the range: extents of 3 and 4 give 5. Height
    // does not enter, unlike in ActivateRangesInArea.
    const float hx = std::fabs(body->extents[0]), hz = std::fabs(body->extents[2]);
    return SphereTouchesArea(body->position, std::sqrt(hx * hx + hz * hz), box);
}

// Splits the active ranges by horizontal distance from the player: list 1 for near, list 2 for
// far. Without a player the lists stay as they are, and list 0 is not touched.
void CActionHActManager::SortRanges() {
    Fighter* player = GetPlayerFighter();
    if (player == nullptr) return;
    const float px = player->m_position.x, pz = player->m_position.z;
    // Each range of lists 1 and 2 is visited once: a move appends at the tail of the other list, after the
    // ranges still to be visited there (list 2's own ranges are counted before the walk).
    const int32_t farCount = m_ranges[2].count;
    auto sortOne = [&](CHActRange* r) {
        // Squared distances are compared, so no root is needed. Half extents of 10 by 10 give 200,
        // which is raised to 800, or about 28.3 units; 30 by 40 gives 2500, so that range is near
        // within 50 units.
        const float t = std::max(800.0f, r->halfExtents[0] * r->halfExtents[0] + r->halfExtents[2] * r->halfExtents[2]);
        const float dx = px - r->boxCentre[0], dz = pz - r->boxCentre[2];
        MoveRange(r, t > dx * dx + dz * dz ? 1 : 2);
    };
    CHActRange* far = m_ranges[2].head;
    for (CHActRange* r = m_ranges[1].head; r != nullptr && r->listNode.list == 1;) {
        // The next range is read before sorting, because a move rewrites the links of the range.
        CHActRange* next = r->listNode.next;
        sortOne(r);
        r = next;
    }
    // If list 2 holds A and B and the first walk adds C, the count of 2 ends this walk after B, so
    // C is not measured twice.
    for (int32_t i = 0; i < farCount && far != nullptr; ++i) {
        CHActRange* next = far->listNode.next;
        sortOne(far);
        far = next;
    }
}

void CActionHActManager::ActivateRangesInArea(const HActAreaBox& box) {
    for (CHActRange* r = m_ranges[0].head; r != nullptr;) {
        CHActRange* next = r->listNode.next;
        // The radius covers the full half diagonal, height included: half extents of 3, 4 and 12
        // give 13.
        const float radius = std::sqrt(r->halfExtents[0] * r->halfExtents[0] + r->halfExtents[1] * r->halfExtents[1] +
                                       r->halfExtents[2] * r->halfExtents[2]);
        if (SphereTouchesArea(r->boxCentre, radius, box)) MoveRange(r, 1);
        r = next;
    }
}

// Each pass takes the head out of list 0, so the loop ends when that list is empty.
void CActionHActManager::ActivateAllRanges() {
    while (CHActRange* r = m_ranges[0].head) MoveRange(r, 1);
}

// Appends at the tail and overwrites both links, so the range must not be in a list at this point;
// MoveRange takes care of that. An unknown list number is ignored.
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
    // A range in no list carries -1 and is skipped, so removing it twice does not disturb the
    // counts.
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
    // Moving a range to the list it is already in does nothing and keeps its place, which is what
    // lets SortRanges walk a list while sorting it.
    if (range == nullptr || range->listNode.list == list) return;
    RemoveRange(range);
    AddRange(range, list);
}

int32_t CActionHActManager::DeleteAllRanges() {
    int32_t deleted = 0;
    for (HActRangeList& l : m_ranges) {
        // The head is read afresh each time, as the range before it has just been deleted. The
        // loop relies on DeleteEntity unlinking the range.
        while (CHActRange* r = l.head) {
            DeleteEntity(r);  // leaves its list, is counted, released and deleted
            ++deleted;
        }
    }
    return deleted;
}
