/*
 * Keeps live actions in an id table and a priority-sorted update list, and applies speed and mode
 * changes from queued requests. The push functions fill the request lists; UpdateGameSpeed and
 * UpdateGameModes drain them into stacks, from which the timing values, the mode mask and the
 * pause-like flag follow. QueueDestroy marks an action killed and frees its id, and
 * FlushDestroyQueue deletes it later, oldest first. List walks under way are chained from inner to
 * outer, so a removal can move their cursors on. The pause query looks up live actions by id and
 * combines their answers.
 */
#include "src/action/action_manager.h"

#include <cstdio>

#include <initializer_list>
#include <iterator>

#include "engine/base/heap.h"
#include "engine/gs/gs_render.h"
#include "engine/input/input_binding.h"
#include "src/input_device_manager.h"
#include "src/action/action_base.h"
#include "src/action/action_fighter_manager.h"
#include "src/main/system_state.h"
#include "src/menu/home_window.h"
#include "src/menu/pause_root.h"
#include "src/scene/draw_node.h"
#include "src/scene/scene_frame.h"
#include "src/scene/scene_pass.h"
#include "src/human_draw_skin.h"
#include "src/msg/talk_state.h"
#include "src/stage/post_effect.h"
#include "src/action/action_survival_caption.h"

CActionManager* g_pActionManager = nullptr;

bool IsPausedPassRunning() {
    return g_pActionManager != nullptr &&
           g_pActionManager->m_currentOrder == &g_pActionManager->m_passOrders[ePassOrderPaused];
}

bool IsVoiceGameMode() { return g_pActionManager != nullptr && g_pActionManager->m_gameMode == kVoiceGameMode; }

// The manager's listener of input slot 0: attaching it makes it the slot's reader.
class CActionManager::InputListener : public CSIXAXISListener {
public:
    void OnAttach() override {
        CSIXAXISListener::OnAttach();
        GetInputState();
    }
};
float g_FrameRateRatio = 1.0f;
float g_FrameRateRatioInverse = 1.0f;

namespace {

// The range test comes first because shifting a 32-bit value by 32 or more is undefined. Mode 12
// gives bit 0x1000, which is set in 0x61018, so it counts as pause-like.
bool IsPauseLikeMode(uint32_t mode) { return mode < 32 && (kPauseLikeModes & (1u << mode)) != 0; }

// Which class draws each pass.
CSceneBase* MakeScenePass(int32_t pass) {
    switch (pass) {
    case 0:
    case 22: return new CScene2D(pass);
    case 2:
    case 3: return new CSceneShadowmap(pass);
    case 4:
    case 10:
    case 13: return new CSceneOpaque(pass);
    case 5:
    case 12: return new CSceneSort(pass);
    case 6: return new CSceneReflection(pass);
    case 14:
    case 18: return new CSceneEffect(pass);
    case 15: return new CSceneResolve(pass);
    case 19: return new CSceneEffectRefraction(pass);
    case 20: return new CScenePostEffect(pass);
    case 21: return new CSceneDraw2dDepth(pass);
    default: return new CSceneBase(pass);
    }
}

// Both ends are inclusive: {20, 22} stands for passes 20, 21 and 22.
struct PassRange {
    int32_t first, last;
};

}  // namespace

CActionManager::CActionManager() : m_updateList(), m_destroyQueue(), m_visibleList(), m_drawList(), m_callbacks() {
    ClearSkinJobs();
    ResetSkinJobCounter();
    for (int32_t pass = 0; pass < kScenePassCount; ++pass) {
        m_scenePasses[pass] = MakeScenePass(pass);
        m_passLists[pass].count = 0;
        m_framePassLists[pass].count = 0;
    }
    // Pass orders as ranges of pass indices, in drawing order.
    auto build = [this](ePassOrder order, std::initializer_list<PassRange> ranges) {
        PassOrder& o = m_passOrders[order];
        o.count = 0;
        for (const PassRange& r : ranges)
            for (int32_t pass = r.first; pass <= r.last; ++pass) o.passes[o.count++] = m_scenePasses[pass];
    };
    // The two ranges give 7 + 13 = 20 passes, leaving out 7 to 9. ePassOrderAll below has 23,
    // which exactly fills PassOrder::passes, so ranges must not overlap beyond that size.
    build(ePassOrderNormal, {{0, 6}, {10, 22}});
    build(ePassOrderPaused, {{20, 22}});
    build(ePassOrderAll, {{0, 22}});
    build(ePassOrderWorld, {{0, 6}, {10, 12}});
    build(ePassOrderCrossFadeFirst, {{1, 6}, {10, 19}});
    build(ePassOrderCrossFadeSecond, {{0, 6}, {10, 22}});
    m_currentOrder = &m_passOrders[ePassOrderNormal];

    ResetFrameJobCounters();
    vqd::gs_reset_shader_time();
    InitSceneCameras();
    // Derives the timing fields from the initial speed of 1, so they are consistent before any
    // speed request arrives.
    UpdateTiming();

    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    m_inputListener = new InputListener();
    vqd::heap_pop_category();
    CActInputDeviceManager::AttachListener(0, m_inputListener, 8);
}

// The scene passes and the listener are deleted here, while nodes still in the five lists are
// merely unlinked, so none keeps pointing at a list head that is about to disappear.
CActionManager::~CActionManager() {
    ResetFrameJobCounters();
    ClearSkinJobs();
    ResetSkinJobCounter();
    for (CSceneBase*& pass : m_scenePasses) {
        delete pass;
        pass = nullptr;
    }
    delete m_inputListener;
    m_inputListener = nullptr;
    while (otl::link<CActManCallback>* node = m_callbacks.next_link()) node->unlink();
    while (otl::link<CVisibleBase>* node = m_visibleList.next_link()) node->unlink();
    while (otl::link<CDrawBase>* node = m_drawList.next_link()) node->unlink();
    while (otl::link<CActionBase>* node = m_updateList.next_link()) node->unlink();
    while (otl::link<CActionBase>* node = m_destroyQueue.next_link()) node->unlink();
}

CInputDeviceListener* CActionManager::GetInputListener() const { return m_inputListener; }

// ---- actions

CActionBase* CActionManager::GetById(int32_t id) const {
    if (id < 0 || id >= kActionIdTableSize) return nullptr;
    return m_idTable[id];
}

void CActionManager::SendSurvivalCaption(int32_t kind, int32_t frames) {
    if (auto* caption = dynamic_cast<CActionSurvivalCaption*>(GetById(kSurvivalCaptionActionId))) caption->SetCaption(kind, frames);
}

int32_t CActionManager::IsSurvivalCaptionDone() {
    const auto* caption = dynamic_cast<const CActionSurvivalCaption*>(GetById(kSurvivalCaptionActionId));
    return caption == nullptr || caption->IsDone() ? 1 : 0;
}

void CActionManager::Register(CActionBase* action) {
    // A later action with the same id takes over the slot. One whose id is outside the table still
    // joins the update list but cannot be found by id.
    if (action->m_id >= 0 && action->m_id < kActionIdTableSize) m_idTable[action->m_id] = action;
    // Before the first action of strictly greater priority, so equal priorities keep creation order.
    for (otl::link<CActionBase>* node = m_updateList.next_link(); node != nullptr; node = node->next_link()) {
        // With priorities 10, 20, 20, 30 in the list, a new 20 goes in just before the 30.
        if (node->owner()->m_priority > action->m_priority) {
            action->m_updateLink.insert_before(*node);
            return;
        }
    }
    action->m_updateLink.push_back(m_updateList);
}

void CActionManager::QueueDestroy(CActionBase* action, uint32_t immediate) {
    // A deferred kill frees the id at once, so a successor can register under it before the flush.
    // An immediate request leaves both the flag and the slot alone, and DestroyAction clears the
    // slot instead.
    if (immediate == 0) {
        // An id slot shared by two actions keeps the other, live one.
        if (GetById(action->m_id) == action) m_idTable[action->m_id] = nullptr;
        action->m_flags |= kActionFlagKilled;
        // The action stays in the update list until the flush, so that a walk of the list that is
        // under way when it is killed still finds the rest of the list; walks skip killed actions.
    }
    // New entries go in at the front, which is why the flush starts at the back to destroy in the
    // order of queueing.
    action->m_destroyLink.insert_after(m_destroyQueue);
}

void CActionManager::DestroyAction(CActionBase* action) {
    for (UpdateWalk* walk = m_walks; walk != nullptr; walk = walk->outer)
        if (walk->next == action) walk->next = action->m_updateLink.next_owner();
    // Flags and id are copied because the action's memory is gone after the delete.
    const uint32_t flags = action->m_flags;
    const int32_t id = action->m_id;
    // An action flagged killed has already given up its slot in QueueDestroy, and the slot may
    // belong to a successor by now.
    const bool clearSlot = (flags & kActionFlagKilled) == 0 && GetById(id) == action;
    action->m_destroyLink.unlink();
    delete action;
    // The slot is compared again because the destructor may have changed it. The deleted pointer
    // serves for the comparison and is not dereferenced.
    if (clearSlot && GetById(id) == action) m_idTable[id] = nullptr;
}

void CActionManager::FlushDestroyQueue() {
    otl::link<CActionBase>* oldest = m_destroyQueue.last_link();
    // On an empty queue last_link gives the list head itself, which has no action to destroy.
    CActionBase* current = oldest != &m_destroyQueue ? oldest->owner() : nullptr;
    while (current != nullptr) {
        // Read before DestroyAction, which unlinks and deletes the current action. Anything queued
        // while the newest entry is being destroyed waits for the next flush, since its newer
        // neighbour was already read as null.
        CActionBase* newer = current->m_destroyLink.prev_owner();
        DestroyAction(current);
        current = newer;
    }
}

void CActionManager::DestroyAll() {
    if (CActionBase* root = GetById(0)) root->DestroyNow();
    // Each DestroyNow may take any number of actions with it, so the walk restarts from the front.
    for (CActionBase* action = m_updateList.next_owner(); action != nullptr;) {
        // Killed actions remain listed until the flush below, so they are stepped over. The loop
        // ends only if DestroyNow leaves its action either unlinked or flagged killed; otherwise
        // the restart would find it again.
        if (action->m_flags & kActionFlagKilled) {
            action = action->m_updateLink.next_owner();
            continue;
        }
        action->DestroyNow();
        action = m_updateList.next_owner();
    }
    FlushDestroyQueue();
}

// ---- game speed

void CActionManager::RaisePostEffectCapture() {
    if (auto* postEffect = dynamic_cast<CActionPostEffect*>(GetById(43))) postEffect->RequestCapture();
}

int32_t CActionManager::PushRequest(uint32_t speed) {
    if (m_speedRequestCount >= kSpeedStackSize) return -1;  // no room for another request this frame
    // The request takes effect in UpdateGameSpeed. The index is the place in the current list and
    // means nothing once that list has been drained.
    const int32_t index = m_speedRequestCount++;
    m_speedRequests[index] = static_cast<int32_t>(speed);
    if (speed == 0) RaisePostEffectCapture();
    return index;
}

int32_t CActionManager::PushClearRequest() {
    if (m_speedRequestCount >= kSpeedStackSize) return -1;
    const int32_t index = m_speedRequestCount++;
    m_speedRequests[index] = kSpeedPop;
    return index;
}

void CActionManager::PushModeRequest(uint32_t mode) {
    if (m_modeRequestCount >= kModeStackSize) {
        std::fprintf(stderr, "action manager: mode request list full, %u refused\n", mode);
        return;
    }
    m_modeRequests[m_modeRequestCount++] = mode;
}

void CActionManager::UpdateGameSpeed() {
    // Without a request or an override the timing stays as it is, and a speed that remains 0 does
    // not ask for another capture.
    if (m_speedRequestCount == 0 && m_speedOverride == 0) return;
    for (int32_t i = 0; i < m_speedRequestCount; ++i) {
        if (m_speedRequests[i] == kSpeedPop) {
            // Depth stops at 0, so surplus pops keep returning the bottom entry.
            if (m_speedDepth > 0) --m_speedDepth;
            m_gameSpeed = m_speedStack[m_speedDepth];
        } else {
            // The running speed is saved first, so a pop returns to it even if it came from an
            // override. From speed 1 at depth 1, pushing 2 writes 1 to entry 1 and 2 to entry 2; a
            // pop goes back to entry 1 and speed 1. At depth 31 the push overwrites the top entry.
            m_speedStack[m_speedDepth] = m_gameSpeed;
            if (m_speedDepth < kSpeedStackTop) ++m_speedDepth;
            m_speedStack[m_speedDepth] = static_cast<uint32_t>(m_speedRequests[i]);
            m_gameSpeed = m_speedStack[m_speedDepth];
        }
    }
    m_speedRequestCount = 0;
    if (m_speedOverride != 0) {
        // The override wins over the requests just applied and is used once. It is not written to
        // the stack, and since 0 means no override, it cannot set speed 0.
        m_gameSpeed = m_speedOverride;
        m_speedOverride = 0;
    }
    UpdateTiming();
    if (m_gameSpeed == 0) RaisePostEffectCapture();
}

void CActionManager::UpdateTiming() {
    // Speed 0 is timed like speed 1, which also avoids a division by zero. Speed 2 gives 30 frames
    // per second, a frame length of 1/30 s and four times the gravity step, because that grows
    // with the square of the step.
    const uint32_t s = m_gameSpeed != 0 ? m_gameSpeed : 1;
    // Integer division drops the fraction: speed 7 gives 8 frames per second, while m_frameLength
    // below stays at exactly 7 ticks of 1/60 s.
    m_framesPerSecond = static_cast<int32_t>(60 / s);
    m_framesPerSecondF = static_cast<float>(m_framesPerSecond);
    m_frameLength = static_cast<float>(s) / 60.0f;
    m_gravityStep = static_cast<float>(s * s) * kGravityPerTick;
    for (int32_t g = 0; g < kTimeGroupCount; ++g)
        m_groupFrameLength[g] = m_groupScale[g] * m_globalTimeScale * m_frameLength;
    // The limit of 10 applies to the render interval alone; the timing fields keep the full speed.
    vqd::gs_set_frame_interval(s > 10 ? 10 : s);
    // A speed above 60 leaves no whole frame per second; the ratio then keeps the smallest step.
    const float fps = m_framesPerSecond > 0 ? m_framesPerSecondF : 1.0f;
    // Speed 2 gives a ratio of 0.5 and an inverse of 2. Speed 61 gives 0 whole frames, so 1 is
    // used and the results are 1/60 and 60.
    g_FrameRateRatio = fps / 60.0f;
    g_FrameRateRatioInverse = 60.0f / fps;
}

// ---- game modes

void CActionManager::UpdateGameModes() {
    const bool systemPause = TestSystemStateFlags(kSystemPauseStateMask) != 0;
    // With a full list nothing is added, and the same test runs again on the next call. The added
    // request is applied after those already queued.
    if (m_modeRequestCount < kModeStackSize) {
        if (systemPause && m_gameMode != 11)
            m_modeRequests[m_modeRequestCount++] = 11;
        else if (!systemPause && m_gameMode == 11)
            m_modeRequests[m_modeRequestCount++] = kModePop;
    }
    // Calling SetGameMode(20) directly leaves the stack alone, so a mode 20 set that way ends here
    // and the mode on top of the stack returns.
    if (m_gameMode == 20) SetGameMode(m_modeStack[m_modeDepth]);
    // The count is read again on each round, so a request pushed by a mode callback is handled in
    // this same loop if there is room for it.
    for (int32_t i = 0; i < m_modeRequestCount && i < kModeStackSize; ++i) {
        if (m_modeRequests[i] == kModePop) {
            if (m_modeDepth > 0) --m_modeDepth;
            SetGameMode(m_modeStack[m_modeDepth]);
        } else {
            // Saving the running mode lets a pop restore it even if it was set without a push.
            // From mode 0 at depth 1, pushing 12 stores 0 in entry 1 and 12 in entry 2; the pop
            // returns to 0.
            m_modeStack[m_modeDepth] = m_gameMode;
            // The stack holds 16 entries: a deeper push overwrites the top instead of running past it.
            if (m_modeDepth < kModeStackSize - 1) ++m_modeDepth;
            m_modeStack[m_modeDepth] = m_modeRequests[i];
            SetGameMode(m_modeRequests[i]);
        }
    }
    m_modeRequestCount = 0;
}

void CActionManager::SetGameMode(uint32_t mode) {
    // A callback may remove others (its owner goes with the mode change): the walk's cursor is kept where
    // RemoveModeCallback can move it past a removed node.
    CallbackWalk walk{m_callbacks.next_owner(), m_callbackWalks};
    m_callbackWalks = &walk;
    while (CActManCallback* node = walk.next) {
        walk.next = node->m_link.next_owner();
        // Callbacks run while m_gameMode still holds the old mode, and the most recently added one
        // is called first.
        if (node->m_function != nullptr) node->m_function(m_gameMode, mode);
    }
    // The walk record is a local variable, so it has to leave the chain before this function
    // returns.
    m_callbackWalks = walk.outer;
    const bool wasPauseLike = IsPauseLikeMode(m_gameMode);
    const bool isPauseLike = IsPauseLikeMode(mode);
    // The capture is raised on entering the pause-like group; a change within it, such as 3 to 4,
    // raises none here. Going from mode 3 to 11 takes the leaving branch, so the capture for mode
    // 11 is not reached.
    if (!wasPauseLike && isPauseLike) {
        m_pauseLike = 1;
        RaisePostEffectCapture();
    } else if (wasPauseLike && !isPauseLike) {
        m_pauseLike = 0;
    } else if (m_gameMode != 11 && mode == 11) {
        RaisePostEffectCapture();
    }
    // The mode is wrapped to 0 to 31 to keep the shift defined, so mode 35 would share bit 3 with
    // mode 3.
    m_modeMask = 1u << (mode & 31);
    m_gameMode = mode;
}

uint8_t CActionManager::IsPauseMode(uint32_t flag) const {
    // A forced redraw makes callers that pass 0 see an unpaused state; a non-zero flag reads the
    // state as it is.
    if (flag == 0 && g_ScreenSizes.forceRedraw != 0) return 0;
    return m_pauseLike;
}

int32_t CActionManager::SetTimeScale(int32_t group, float scale) {
    // This records a request and leaves m_groupScale, which the timing uses, unchanged. An
    // out-of-range group is ignored but still returned.
    if (group >= 0 && group < kTimeGroupCount) m_requestedGroupScale[group] = scale;
    return group;
}

float CActionManager::GetScaledDeltaTime(int32_t index) const {
    // Indices 0 to 4 read the plain scales and 5 to 9 the squared ones, so index 7 reads
    // m_groupScaleSquared[2]. The result is a bare factor without the frame length.
    if (index >= 0 && index < kTimeGroupCount) return m_groupScale[index] * m_globalTimeScale;
    if (index >= kTimeGroupCount && index < 2 * kTimeGroupCount)
        return m_groupScaleSquared[index - kTimeGroupCount] * m_globalTimeScale;
    return 0.0f;
}

CActManCallback* CActionManager::AddModeCallback(CActManCallback::Function function) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    auto* node = new CActManCallback(function);
    // Added at the front, a callback registered during a mode change is not called by the walk
    // already under way.
    node->m_link.insert_after(m_callbacks);
    vqd::heap_pop_category();
    return node;
}

void CActionManager::RemoveModeCallback(CActManCallback* node) {
    if (node == nullptr) return;
    // Walks can be nested when a callback changes the mode again, so each one is checked before
    // the node is deleted. The caller's pointer is invalid afterwards.
    for (CallbackWalk* walk = m_callbackWalks; walk != nullptr; walk = walk->outer)
        if (walk->next == node) walk->next = node->m_link.next_owner();
    node->m_link.unlink();
    delete node;
}

// ---- pause query

namespace {

bool Exists(const CActionManager& m, int32_t id) { return m.GetById(id) != nullptr; }

bool IsTypeWithoutTalk(int32_t type) {
    return type == 10 || type == 11 || type == 13 || type == 14 || type == 15 || type == 18 || type == 30;
}

// Order matters: a later answer replaces an earlier one, and types 5 to 30 ask just the first
// seven ids, 63 to 178.
constexpr int32_t kPauseAskOrder[] = {63, 75, 227, 105, 97, 37, 178, 78, 61, 36, 94, 66, 132, 133, 135, 62, 203};

}  // namespace

int32_t CActionManager::GetPauseMode(int32_t type) {
    RefreshGamepadTextInputFlag();

    if (Exists(*this, 77) || Exists(*this, 80)) {
        auto* home = dynamic_cast<CActionHomeWindow*>(GetById(78));
        // An action 78 of another class fails the cast and does not lead to 35 here.
        if (GetById(78) == nullptr || (home != nullptr && (home->GetAttributes() & 0x20000000u) != 0)) return 35;
    }
    if (auto* pauseRoot = dynamic_cast<CActionPauseRoot*>(GetById(104))) {
        if (pauseRoot->GetRootState() == 3 || pauseRoot->GetRootState() == 5) return 35;
    }
    if (type == 0) {
        // For type 0 this blocked answer is turned into 0, ahead of the checks below that would
        // return kPauseBlocked.
        if (CActionBase* message = GetById(75); message != nullptr && message->GetKind() == kPauseBlocked) return 0;
    }
    if (Exists(*this, 292) || Exists(*this, 134) || Exists(*this, 236)) return kPauseBlocked;

    int32_t result = type;
    const bool skipTalk = IsTypeWithoutTalk(type) || (type == 5 && Exists(*this, 145));
    const int32_t asked = (type >= 5 && type <= 30) ? 7 : static_cast<int32_t>(std::size(kPauseAskOrder));
    for (int32_t i = 0; i < asked; ++i) {
        const int32_t id = kPauseAskOrder[i];
        if (skipTalk && (id == 75 || id == 37)) continue;
        if (type == 24 && id == 97) continue;
        CActionBase* action = GetById(id);
        if (action == nullptr) continue;
        const int32_t answer = action->GetKind();
        // One blocked answer ends the query; among the others, the last one with an opinion wins.
        if (answer == kPauseBlocked) return kPauseBlocked;
        if (answer != kPauseNoOpinion) result = answer;
    }

    if (m_pauseLike != 0 && !(type == 10 || type == 11 || type == 13 || type == 14 || type == 15)) return kPauseBlocked;
    // Blocked answers have already returned, so this catches a caller that passed kPauseBlocked as
    // the type and got no other answer.
    if (result == kPauseBlocked) return kPauseBlocked;

    const int32_t lastMinigame = InputBindingLayoutFlag() ? 277 : 274;
    for (int32_t id = 251; id <= lastMinigame; ++id) {
        CActionBase* action = GetById(id);
        if (action == nullptr) continue;
        const int32_t answer = action->GetKind();
        // Unlike in the loop above, a blocked answer is just stored here, and a higher id with an
        // opinion can replace it.
        if (answer != kPauseNoOpinion) result = answer;
    }
    if (result == 28 && Exists(*this, 62)) return kPauseBlocked;
    return result;
}

// ---- per-pass node lists

void CActionManager::AddPassNode(int32_t pass, CDrawBase* node) {
    if (pass < 0 || pass >= kScenePassCount) return;
    PassNodeList& master = m_passLists[pass];
    // A full master list also keeps the node out of the frame list. Duplicates are not filtered,
    // so a node added twice is stored twice.
    if (master.count >= kPassNodeCapacity) return;  // a full pass takes no more nodes
    master.nodes[master.count++] = node;
    PassNodeList& frame = m_framePassLists[pass];
    if (frame.count < kPassNodeCapacity) frame.nodes[frame.count++] = node;
}

void CActionManager::RemovePassNode(int32_t pass, CDrawBase* node) {
    if (pass < 0 || pass >= kScenePassCount) return;
    for (PassNodeList* list : {&m_passLists[pass], &m_framePassLists[pass]}) {
        // Searches from the back and removes one occurrence per list; removing B from A, B, C
        // leaves A, C in order. The decrement inside the test keeps the unsigned index valid for
        // an empty list.
        for (uint32_t i = list->count; i-- > 0;) {
            if (list->nodes[i] != node) continue;
            for (uint32_t j = i + 1; j < list->count; ++j) list->nodes[j - 1] = list->nodes[j];
            --list->count;
            break;
        }
    }
}

// ---- creation and lookup

CActionBase* GetActionById(int32_t id) {
    return g_pActionManager != nullptr ? g_pActionManager->GetById(id) : nullptr;
}

void CActionManager::AddHudHide(int32_t raise) {
    if (raise != 0)
        ++m_hudHideCount;
    else if (m_hudHideCount > 0)
        --m_hudHideCount;
    // A talk that still hides the HUD keeps it hidden when the action manager's own hiding ends.
    SetFighterManagerLocked(m_hudHideCount > 0 || GetTalkHudHideCount() > 0 ? 1 : 0);
}

void CActionManager::ResetHudHide() {
    m_hudHideCount = 0;
    // The talk's block is reset along with the count before the fighter manager is unlocked,
    // whatever the count was.
    ResetTalkBlock();
    SetFighterManagerLocked(0);
}
