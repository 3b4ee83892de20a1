/*
 * Runs timeline elements that act on state outside themselves: scenario flags, the movie-texture
 * queue, the massage and boat minigames, and a shared layout project. The scenario-flag, boat and
 * layout elements read their settings from the kind data on each update, while the movie element
 * copies its block once in Setup. Since their effects outlive a single frame, the flag and boat
 * elements also clean up in IsActive when the time leaves the window, and again in Stop. Game
 * objects are looked up by action id at each use, and a failed lookup skips the work.
 * RegisterEffectPlaySceneState ties the classes to their type numbers.
 */
#include "src/effect/effect_play_scene_state.h"

#include <cstddef>
#include <cstring>
#include <new>

#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "src/action/action_manager.h"
#include "src/action/action_movietex_manager.h"
#include "src/cse/csb_format.h"
#include "src/cse/layout.h"
#include "src/effect/effect_play_kinds.h"
#include "src/minigame/03Massage/mssg_push.h"
#include "src/minigame/32BoatChase/mgbc_manager.h"
#include "src/mission/scenario_state.h"
#include "src/stage/stage_action.h"

namespace {
namespace effect_play_scene_state {

constexpr int32_t kDummyType = 0;
constexpr int32_t kMovieTexType = 4;
constexpr int32_t kStgObjFlagType = 1042;
constexpr int32_t kMssgType = 1068;
constexpr int32_t kBoatType = 1085;
constexpr int32_t kBeforeAfterType = kEffectPlayBeforeAfterLayout;
constexpr int32_t kStageActionId = 7;
constexpr int32_t kNamedFlagSlot = 825;  // the one entry of the named-flag table (selector 1)
// Keeps bits 0-7 (scene flag number) and 16-23 (selector) of the kind word. Bit 8, the wanted
// value, is masked out, so a change of value alone does not count as a change of flag: 0x00000103
// and 0x00000003 both give 0x00000003.
constexpr uint32_t kSelectorMask = 0x00FF00FFu;
constexpr uint32_t kMovieHeadBytes = 12;

// Treats a stage action whose stage id is -1 as no stage, so callers need only a null check.
CActionStage* Stage() {
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(kStageActionId));
    return stage != nullptr && stage->GetStageId() != -1 ? stage : nullptr;
}

// Stores the record's identifier at creation, because CEffectPlayBoat::Setup already uses it as
// the mask key. A failed allocation returns null.
template <typename T>
CEffectPlayBase* CreateIdentified(const uint8_t*, const uint8_t* record) {
    T* e = new (std::nothrow) T();
    if (e != nullptr) e->SetIdentifier(record);
    return e;
}

// The element's identifier as the event-mask action's key words.
struct MaskKeyWords {
    uint32_t words[4];
};
// Copies the bytes, since a byte array need not be aligned for 32-bit reads. The result is a
// temporary at its call sites, so the words pointer passed on is valid only during that call.
MaskKeyWords MaskKey(const uint8_t* id) {
    MaskKeyWords k;
    std::memcpy(k.words, id, sizeof k.words);
    return k;
}

}  // namespace effect_play_scene_state
}  // namespace

// ---- stage-object flag

CEffectPlayStgObjFlag::~CEffectPlayStgObjFlag() { Release(); }

// Turns the kind word into a flag group and bit. With selector 0 the group comes from the current
// stage's table and the bit from the low byte; with selector 1 both come from the named flag. The
// outputs mean something only when the result is true, as they may hold negative values after a
// failure.
bool CEffectPlayStgObjFlag::FlagRef(int32_t* group, int32_t* bit) const {
    using namespace effect_play_scene_state;
    const CActionStage* stage = Stage();
    if (stage == nullptr || !HasKind(8)) return false;
    const uint32_t word = uint32_t(KindInt(4));
    const uint32_t selector = (word >> 16) & 0xFFu;
    if (selector != 0) {
        // Only selector 1 has an entry; other selectors name no flag.
        if (selector != 1) return false;
        const ScenarioFlagRef ref = CScenarioState::GetNamedFlag(kNamedFlagSlot);
        *group = ref.group;
        *bit = ref.bit;
        return ref.group >= 0 && ref.bit >= 0;
    }
    const int32_t id = stage->GetStageId();
    // The stage id indexes the table directly, so it is checked against the table's length first.
    if (id < 0 || id >= int32_t(sizeof stage->sceneFlagGroup / sizeof stage->sceneFlagGroup[0])) return false;
    const uint16_t flagGroup = stage->sceneFlagGroup[id];
    const int32_t index = stage->GetSceneFlagIndex(word & 0xFFu);
    if (flagGroup == CActionStage::kNoFlagGroup || index < 0) return false;
    *group = int32_t(flagGroup);
    *bit = index;
    return true;
}

// Records the flag's present value, or 0 when no flag can be resolved, along with the masked word
// that Apply compares against. It has to run before the flag is first written.
void CEffectPlayStgObjFlag::Save() {
    int32_t group = -1, bit = -1;
    m_selector = uint32_t(KindInt(4)) & effect_play_scene_state::kSelectorMask;
    m_saved = FlagRef(&group, &bit) ? CScenarioState::TestFlag(group, bit, 1) : 0;
}

void CEffectPlayStgObjFlag::Restore() {
    int32_t group = -1, bit = -1;
    if (!FlagRef(&group, &bit)) return;
    // TestFlag compares the flag with the given value, so SetFlag is called only when the two
    // differ.
    if (CScenarioState::TestFlag(group, bit, m_saved) == 0) CScenarioState::SetFlag(group, bit, m_saved != 0);
}

void CEffectPlayStgObjFlag::Apply() {
    const uint32_t word = uint32_t(KindInt(4));
    if ((word & effect_play_scene_state::kSelectorMask) != m_selector) {
        Restore();
        Save();
    }
    int32_t group = -1, bit = -1;
    if (!FlagRef(&group, &bit)) return;
    // Bit 8 holds the value to force. It is checked on every update, so a flag changed elsewhere
    // during the window is set again.
    const int32_t wanted = (word >> 8) & 1u;
    if (CScenarioState::TestFlag(group, bit, wanted) == 0) CScenarioState::SetFlag(group, bit, wanted != 0);
}

// Reached from the end of the window, Stop, Abort and the destructor; the first call does the
// work. Without the m_applied test, an element that never ran would write its default m_saved of 0
// into the flag.
void CEffectPlayStgObjFlag::Release() {
    if (m_applied == 0) return;
    Restore();
    m_applied = 0;
}

// More than a query: the first call outside the window puts the flag back. If the time returns to
// the window, the next Update saves the value afresh.
bool CEffectPlayStgObjFlag::IsActive(float t) {
    if (InWindow(t)) return true;
    Release();
    return false;
}

int32_t CEffectPlayStgObjFlag::Update(float, const void*, const float*, int32_t, CEffectPlayParentBase*, int32_t) {
    if (m_data.kind == nullptr || effect_play_scene_state::Stage() == nullptr) return 0;
    // The value is saved once per application. Saving again after Apply would capture the forced
    // value and lose the original one.
    if (m_applied == 0) {
        Save();
        m_applied = 1;
    }
    Apply();
    return 0;
}

void CEffectPlayStgObjFlag::Stop() {
    Release();
    CEffectPlayCmn::Stop();
}

void CEffectPlayStgObjFlag::Abort() { Release(); }

// ---- movie texture

bool CEffectPlayMovieTex::Setup(const uint8_t* block, uint32_t size) {
    using namespace effect_play_scene_state;
    // The smallest accepted block is 12 + 256 = 268 bytes.
    if (block == nullptr || size < kMovieHeadBytes + kMovieTexParamBytes) return false;
    uint32_t start = 0, end = 0;
    std::memcpy(&start, block, 4);
    std::memcpy(&end, block + 4, 4);
    std::memcpy(&m_movie, block + 8, 4);
    m_times[0] = float(start);
    m_times[1] = float(end);
    std::memcpy(m_params, block + kMovieHeadBytes, kMovieTexParamBytes);
    ReverseEffectTextWords(m_params, kMovieTexParamBytes);
    // The parameters may fill all 256 bytes without a zero, so the buffer has one extra byte for
    // the terminator.
    m_params[kMovieTexParamBytes] = '\0';
    // Without the manager Setup still succeeds, and m_handle stays -1.
    if (auto* movies = dynamic_cast<CActionMovieTexManager*>(GetActionById(kMovieTexManagerId))) {
        m_handle = movies->Add(int32_t(m_movie), m_times[0], m_times[1], m_params);
        movies->BuildQueue(-1.0f);
    }
    return true;
}

int32_t CEffectPlayMovieTex::Update(float t, const void*, const float*, int32_t, CEffectPlayParentBase*, int32_t) {
    auto* movies = dynamic_cast<CActionMovieTexManager*>(GetActionById(kMovieTexManagerId));
    if (movies != nullptr) {
        const float start = m_times[0], end = m_times[1];
        if (t < start || t >= end) {
            if (movies->IsFrontPlaying(m_handle) != 0) movies->PopFront(m_handle);
        } else if (start >= m_lastTime && t > start && movies->IsFrontPlaying(m_handle) == 0) {
            // Not ready yet: the start is tried again next frame, from the same last time.
            if (movies->StartFront(m_handle) == 0) return 1;
        }
    }
    m_lastTime = t;
    return 0;
}

// ---- massage and boat

void CEffectPlayIdentified::SetIdentifier(const uint8_t* record) {
    if (record != nullptr) std::memcpy(m_id, record, sizeof m_id);
}

int32_t CEffectPlayMssg::Update(float, const void*, const float*, int32_t, CEffectPlayParentBase*, int32_t) {
    // Thirteen bytes cover the type id, the two integers at 4 and 8, and the single byte at 12.
    if (!HasKind(13)) return 0;
    if (auto* game = dynamic_cast<CMssgPushReceiver*>(GetActionById(kActionIdMssgGame))) {
        MssgPushKey key;
        std::memcpy(key.words, m_id, sizeof key.words);
        game->RegisterPush(key, MssgPushParams{KindInt(4), KindInt(8), int32_t(m_data.kind[12])});
    }
    return 0;
}

bool CEffectPlayBoat::Setup(const uint8_t* block, uint32_t size) {
    if (!CEffectPlayCmn::Setup(block, size)) return false;
    // Mode 0 registers its mask here under the element's identifier; Update and IsActive then
    // switch it on and off, and Stop removes it.
    if (HasKind(8) && KindInt(4) == 0)
        if (auto* boats = dynamic_cast<CActionMgBcZoZorirMask*>(GetActionById(kActionIdMgBcZoZorirMask))) boats->AddMask(effect_play_scene_state::MaskKey(m_id).words);
    return true;
}

// Bit 0 of m_inside remembers that the window was entered, so the exit work runs once, on the
// first call outside. An element that was never inside does nothing here.
bool CEffectPlayBoat::IsActive(float t) {
    const bool inside = InWindow(t);
    if (inside) {
        m_inside |= 1u;
    } else if ((m_inside & 1u) != 0) {
        m_inside &= ~1u;
        if (KindInt(4) == 0) {
            if (auto* boats = dynamic_cast<CActionMgBcZoZorirMask*>(GetActionById(kActionIdMgBcZoZorirMask)))
                boats->SetMaskActive(effect_play_scene_state::MaskKey(m_id).words, false);
        } else if (KindInt(4) == 1) {
            ReleaseWake();
        }
    }
    return inside;
}

// Gives up both wake points before destroying the wake. Clearing the pointer makes a repeated call
// return early and lets a later Update create a new wake.
void CEffectPlayBoat::ReleaseWake() {
    if (m_wake == nullptr) return;
    m_wake->ReleasePoint(0);
    m_wake->ReleasePoint(1);
    BoatWake::Destroy(m_wake);
    m_wake = nullptr;
}

CEffectPlayBoat::~CEffectPlayBoat() {
    BoatWake::Destroy(m_wake);
    m_wake = nullptr;
}

int32_t CEffectPlayBoat::Update(float t, const void*, const float*, int32_t, CEffectPlayParentBase*, int32_t) {
    if (!HasKind(8)) return 0;
    if (KindInt(4) == 1) {
        const vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
        if (stack == nullptr) return 0;
        // While the wake manager does not exist, creation is tried again on each update. A new
        // wake is started at the top of the thread's matrix stack and then moved there in the same
        // call.
        if (m_wake == nullptr && BoatWake::ManagerExists()) {
            m_wake = BoatWake::Create();
            if (m_wake != nullptr) m_wake->Start(stack->top);
        }
        if (m_wake != nullptr) m_wake->Move(stack->top);
        return 0;
    }
    if (KindInt(4) != 0) return 0;
    auto* boats = dynamic_cast<CActionMgBcZoZorirMask*>(GetActionById(kActionIdMgBcZoZorirMask));
    if (boats == nullptr) return 0;
    boats->SetMaskActive(effect_play_scene_state::MaskKey(m_id).words, InWindow(t));
    return 0;
}

void CEffectPlayBoat::Stop() {
    if (HasKind(8) && KindInt(4) == 0)
        if (auto* boats = dynamic_cast<CActionMgBcZoZorirMask*>(GetActionById(kActionIdMgBcZoZorirMask))) boats->RemoveMask(effect_play_scene_state::MaskKey(m_id).words);
    if (HasKind(8) && KindInt(4) == 1) ReleaseWake();
    CEffectPlayCmn::Stop();
}

// ---- club-training before/after layout

namespace {
namespace effect_play_before_after {

// Owned by this file and shared by the elements: deleting it ends the life of the pointer
// Project() returned, for whoever still holds it.
CCSEObjAll* g_project = nullptr;

void DeleteProject() {
    delete g_project;
    g_project = nullptr;
}

}  // namespace effect_play_before_after
}  // namespace

CCSEObjAll* CEffectPlayCabaikuBeforeAfterCse::Project() { return effect_play_before_after::g_project; }

CEffectPlayCabaikuBeforeAfterCse::~CEffectPlayCabaikuBeforeAfterCse() { effect_play_before_after::DeleteProject(); }

void CEffectPlayCabaikuBeforeAfterCse::RequestProject() {
    using effect_play_before_after::g_project;
    if (g_project == nullptr) g_project = new (std::nothrow) CCSEObjAll(kProject, 0);
}

bool CEffectPlayCabaikuBeforeAfterCse::IsProjectReady() {
    using effect_play_before_after::g_project;
    if (g_project == nullptr) return false;
    // Setup is called on each poll, before asking whether the project is built.
    g_project->Setup(0);
    return g_project->IsBuilt();
}

float CEffectPlayCabaikuBeforeAfterCse::FrameCount(const CSEObjectRecord* record) {
    if (record == nullptr) return 0.0f;
    // A record without a file counts as version 0 and so uses the older animation index.
    uint16_t version = 0;
    if (record->file != nullptr) std::memcpy(&version, record->file + offsetof(CsbHeader, version), sizeof version);
    const int32_t anim = version >= kFrameCountNewVersion ? kFrameCountAnimNew : kFrameCountAnim;
    return float(record->GetAnimEnd(anim) - record->GetAnimStart(anim));
}

int32_t CEffectPlayCabaikuBeforeAfterCse::Update(float t, const void*, const float*, int32_t, CEffectPlayParentBase*,
                                                 int32_t) {
    using effect_play_before_after::g_project;
    // Requested on every update because another element's Stop or destructor may have deleted the
    // shared project. A failed allocation is retried here as well.
    RequestProject();
    if (!IsProjectReady()) return 0;
    CSEObj* object = g_project->GetObj(0);
    if (object == nullptr) return 0;
    const float frames = FrameCount(object->m_record);
    object->SetHidden(0);
    const float start = m_data.start, end = m_data.end;
    // Maps the window onto the whole animation: with start 100, end 200 and 60 frames, time 150
    // gives frame 30. The condition can hold only when end is greater than start, so the division
    // never sees zero.
    if (start <= t && t < end)
        object->m_time = (t - start) / (end - start) * frames;
    else
        object->SetHidden(1);
    return 0;
}

void CEffectPlayCabaikuBeforeAfterCse::Stop() {
    effect_play_before_after::DeleteProject();
    CEffectPlayCmn::Stop();
}

// The massage and boat types use CreateIdentified because their work is keyed by the record's
// identifier.
void RegisterEffectPlaySceneState() {
    using namespace effect_play_scene_state;
    SetEffectPlayCreator(kDummyType, CreateEffectPlayOf<CEffectPlayDummy>);
    SetEffectPlayCreator(kMovieTexType, CreateEffectPlayOf<CEffectPlayMovieTex>);
    SetEffectPlayCreator(kStgObjFlagType, CreateEffectPlayOf<CEffectPlayStgObjFlag>);
    SetEffectPlayCreator(kMssgType, CreateIdentified<CEffectPlayMssg>);
    SetEffectPlayCreator(kBoatType, CreateIdentified<CEffectPlayBoat>);
    SetEffectPlayCreator(kBeforeAfterType, CreateEffectPlayOf<CEffectPlayCabaikuBeforeAfterCse>);
}
