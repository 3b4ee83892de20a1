/*
 * Answers what the encounter chips ask of the running game and forwards their requests to it.
 * Where a question has an entry in the one shared hook table, an installed pointer takes over the
 * call; otherwise the function looks up the live action, camera, record or motion and gives a
 * quiet result when that is absent. Services are looked up again on each call rather than kept, so
 * an action that starts or ends between two calls is noticed. Apart from the hooks, the file holds
 * the list of talk-start callbacks, which chips join and leave and which a talk start walks.
 */
#include "src/wanderer/encounter_hooks.h"

#include <vector>

#include "engine/gs/render_context.h"
#include "engine/gs/transform_state.h"
#include "src/action/act_arms_dispose.h"
#include "src/action/action_manager.h"
#include "src/action/action_random_encount.h"
#include "src/camera/camera_manager.h"
#include "src/fighter/fighter.h"
#include "src/human.h"
#include "src/mission/scenario_state.h"
#include "src/motion/human_motion.h"
#include "src/msg/ccc.h"
#include "src/save_data/protagonist_record.h"
#include "src/wanderer/chase_chips.h"
#include "src/wanderer/onlooker_world.h"
#include "src/wanderer/react_body.h"

namespace {

// Has the same value as kEncountStanceEntry in encounter_chips.h but is a separate constant, so a
// change to one does not reach the other.
constexpr int32_t kEncounterHookStanceEntry = 220;
constexpr float kEncounterHookViewportWidth = 2880.0f;
constexpr float kEncounterHookViewportHeight = 1620.0f;

// The pair of callback and context identifies a body. The context is a bare pointer that the list
// does not own, so whoever registers it must remove it before the object behind it goes away.
struct EncounterTalkBody {
    EncounterTalkCallback callback;
    void* context;
};

// Newest first, as registered.
std::vector<EncounterTalkBody>& EncounterTalkBodies() {
    // Built on first use, so a registration made during static initialisation already finds a
    // constructed list.
    static std::vector<EncounterTalkBody> bodies;
    return bodies;
}

CActArmsDispose* EncounterArmsDispose() {
    return dynamic_cast<CActArmsDispose*>(GetActionById(kArmsDisposeActionId));
}

}  // namespace

// The static_cast relies on the factory making exactly this chip type. Begin runs here so that the
// caller receives a chip already set up; a null from the factory is passed on.
AIChip* MakeChaseDistanceMeasureChip() {
    auto* chip = static_cast<AIChip_ChaseDistanceMeasure*>(CreateAIChipChaseDistanceMeasure());
    if (chip != nullptr) chip->Begin();
    return chip;
}

EncounterHooks& GetEncounterHooks() {
    static EncounterHooks hooks;
    return hooks;
}

namespace {
CActionRandomEncount* EncounterAction() {
    return dynamic_cast<CActionRandomEncount*>(GetActionById(kRandomEncountActionId));
}
}  // namespace
bool EncounterExists() {
    const EncounterHooks& h = GetEncounterHooks();
    return h.encounterExists != nullptr ? h.encounterExists() : EncounterAction() != nullptr;
}
int32_t EncounterGetMemberMode(uint32_t entityId) {
    const EncounterHooks& h = GetEncounterHooks();
    // The existence test comes before the member hook: with getMemberMode installed but neither an
    // encounterExists hook nor a live action, the answer is still -1.
    if (!EncounterExists()) return -1;
    if (h.getMemberMode != nullptr) return h.getMemberMode(entityId);
    const CActionRandomEncount* a = EncounterAction();
    return a != nullptr ? a->GetMemberMode(entityId) : -1;
}
void EncounterSetMemberMode(uint32_t entityId, int32_t mode) {
    const EncounterHooks& h = GetEncounterHooks();
    if (!EncounterExists()) return;
    if (h.setMemberMode != nullptr) {
        h.setMemberMode(entityId, mode);
        return;
    }
    if (CActionRandomEncount* a = EncounterAction()) a->SetMemberMode(entityId, mode);
}
// The watcher and the approach must agree on what "the staring camera" is, so both read camera 1's kind.
int32_t EncounterCameraMode() { return EncounterCameraKind(1); }
int32_t EncounterCameraKind(int32_t slot) {
    if (g_pActionCameraManager == nullptr) return 0;
    const CCameraBase* camera = g_pActionCameraManager->GetCurrentCamera(slot);
    // Kind 0 stands for no manager and no camera alike, so a caller cannot tell the two apart from
    // the result.
    return camera != nullptr ? camera->GetKind() : 0;
}
float EncounterMeterRatio() {
    const EncounterHooks& h = GetEncounterHooks();
    if (h.meterRatio != nullptr) return h.meterRatio();
    const FighterStatusRecord* r = CProtagonistRecord::Get(kProtagonistCurrent);
    // Both values become floats before the division, since an integer division would give 0 for
    // every meter below the maximum. A meter at three tenths of the maximum gives 0.3, the value
    // of kEncountStrongMeter. The quotient is not clamped here.
    return r != nullptr ? float(r->meter) / float(kProtagonistMeterMax) : 0.0f;
}
// The key bone through the current thread's camera onto the screen, in pixels from the viewport's corner;
// nothing without a render context (headless) or for an owner out of view.
bool EncounterProjectKeyBone(Human* human, float* x, float* y, float* depth) {
    const EncounterHooks& h = GetEncounterHooks();
    if (h.projectKeyBone != nullptr) return h.projectKeyBone(human, x, y, depth);
    // On this exit x, y and depth are left unwritten, so callers may read them only after a true
    // result.
    if (human == nullptr || vqd::gs_current_render_context() == nullptr || !GetOnlookerWorld().InView(human))
        return false;
    float bone[4];
    human->GetKeyBonePosition(bone);
    // A w of 1 makes the bone a point, so the camera's translation applies to it. It is set after
    // the call so that it holds whatever the call left there.
    bone[3] = 1.0f;
    float unit[4] = {}, screen[4] = {}, origin[4] = {};
    vqd::gs_project_to_screen(bone, unit);
    vqd::gs_unit_to_screen(unit, screen);
    const float corner[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Projecting the unit square's corner gives the viewport's offset on the screen. With the
    // corner at x 100 and the bone at x 340, the answer is 240. The depth needs no such shift and
    // comes from the unit-space point.
    vqd::gs_unit_to_screen(corner, origin);
    *x = screen[0] - origin[0];
    *y = screen[1] - origin[1];
    *depth = unit[2];
    return true;
}
void EncounterViewportSize(float* width, float* height) {
    const EncounterHooks& h = GetEncounterHooks();
    if (h.viewportSize != nullptr) {
        h.viewportSize(width, height);
        return;
    }
    // The screen span of the unit square, as the projection above answers in.
    if (vqd::gs_current_render_context() != nullptr) {
        const float corner[4] = {0.0f, 0.0f, 0.0f, 0.0f}, far[4] = {1.0f, 1.0f, 0.0f, 0.0f};
        float a[4] = {}, b[4] = {};
        vqd::gs_unit_to_screen(corner, a);
        vqd::gs_unit_to_screen(far, b);
        // Both spans must be positive, or both are dropped for the constants, so width and height
        // come from the same source. Corners at (100, 50) and (2020, 1130) give 1920 x 1080.
        if (b[0] > a[0] && b[1] > a[1]) {
            *width = b[0] - a[0];
            *height = b[1] - a[1];
            return;
        }
    }
    *width = kEncounterHookViewportWidth;
    *height = kEncounterHookViewportHeight;
}
// The conversation action's own talk: its kind (none while no talk runs) and its participants.
int32_t EncounterTalkKind() {
    const EncounterHooks& h = GetEncounterHooks();
    if (h.talkKind != nullptr) return h.talkKind();
    const CCCC* ccc = GetCCCC();
    // The stored talkKind counts only while a talkPlayer is there; without one the answer is none,
    // whatever the field holds.
    return ccc != nullptr && ccc->talkPlayer != nullptr ? ccc->talkKind : kTalkKindNone;
}
bool EncounterIsTalkMember(uint32_t entityId) {
    const EncounterHooks& h = GetEncounterHooks();
    if (h.isTalkMember != nullptr) return h.isTalkMember(entityId);
    return IsCurrentTalkParticipantEntity(entityId);
}
void EncounterRequestTalk(uint32_t speaker, int32_t variant, int32_t number, uint32_t partner, int32_t flag) {
    const EncounterHooks& h = GetEncounterHooks();
    if (h.requestTalk != nullptr) {
        h.requestTalk(speaker, variant, number, partner, flag);
        return;
    }
    // Without the action the request is dropped, and the caller gets no sign of it.
    if (auto* ccc = dynamic_cast<CCCC*>(GetActionById(kCCCCActionId)))
        ccc->RequestTalk(speaker, variant, number, partner, flag);
}
void EncounterAddNamedCounter(int32_t entry, int32_t n) {
    const EncounterHooks& h = GetEncounterHooks();
    if (h.addNamedCounter != nullptr) {
        h.addNamedCounter(entry, n);
        return;
    }
    CScenarioState::AddNamedCounter(entry, n);
}
int32_t EncounterFighterActionSet(Fighter* fighter) {
    const EncounterHooks& h = GetEncounterHooks();
    if (h.fighterActionSet != nullptr) return h.fighterActionSet(fighter);
    // -1 rather than 0 marks a missing fighter or motion.
    return fighter != nullptr && fighter->m_motion != nullptr ? fighter->m_motion->actionSet : -1;
}
void EncounterSetBattleMode(Fighter* fighter, int32_t mode) {
    const EncounterHooks& h = GetEncounterHooks();
    if (h.setBattleMode != nullptr) {
        h.setBattleMode(fighter, mode);
        return;
    }
    if (fighter != nullptr) fighter->SetBattleMode(mode);
}
void EncounterResetStance(Fighter* fighter) {
    const EncounterHooks& h = GetEncounterHooks();
    if (h.resetStance != nullptr) {
        h.resetStance(fighter);
        return;
    }
    // Asks for an entry of the fighter's action set, not a fixed motion, so the stance that
    // results depends on the set in use.
    if (fighter != nullptr && fighter->m_motion != nullptr)
        fighter->m_motion->RequestActionSetMotion(kEncounterHookStanceEntry);
}
void EncounterSetScriptedMotion(Fighter* fighter, int32_t control, int32_t motion) {
    const EncounterHooks& h = GetEncounterHooks();
    if (h.setScriptedMotion != nullptr) {
        h.setScriptedMotion(fighter, control, motion);
        return;
    }
    // The scripted-motion state: the control value is its duration.
    if (fighter != nullptr) fighter->RequestScriptedMotion(control, motion);
}
void EncounterSetActionSetOverride(Human* human, int32_t entry, int32_t motion) {
    const EncounterHooks& h = GetEncounterHooks();
    if (h.setActionSetOverride != nullptr) {
        h.setActionSetOverride(human, entry, motion);
        return;
    }
    if (human != nullptr && human->m_motion != nullptr) human->m_motion->SetActionSetOverride(entry, motion);
}
// The motion-set file's motion of that name, and a motion's length from the motion manager, unless a test
// answers.
int32_t EncounterFindMotionByName(const char* name) {
    const EncounterHooks& h = GetEncounterHooks();
    // Tested ahead of the hook, so an installed findMotionByName is not handed a null name. The 0
    // returned here is the not-found answer.
    if (name == nullptr) return 0;
    if (h.findMotionByName != nullptr) return h.findMotionByName(name);
    return GetOnlookerWorld().MotionIdByName(name);
}
float EncounterMotionLength(int32_t motion) {
    const EncounterHooks& h = GetEncounterHooks();
    return h.motionLength != nullptr ? h.motionLength(motion) : GetReactBody().MotionLength(motion);
}
// The tracked entities of the arms-dispose action: without that action nobody is registered.
void EncounterAddKeepAliveHuman(Human* human) {
    const EncounterHooks& h = GetEncounterHooks();
    if (h.addKeepAliveHuman != nullptr) {
        h.addKeepAliveHuman(human);
        return;
    }
    if (CActArmsDispose* arms = EncounterArmsDispose()) arms->AddKeepAliveHuman(human);
}
void EncounterRemoveKeepAliveHuman(Human* human) {
    const EncounterHooks& h = GetEncounterHooks();
    if (h.removeKeepAliveHuman != nullptr) {
        h.removeKeepAliveHuman(human);
        return;
    }
    if (CActArmsDispose* arms = EncounterArmsDispose()) arms->RemoveKeepAliveHuman(human);
}
// Has no hook of its own and reads only the action's tracked entities, so handing a human to an
// installed addKeepAliveHuman does not by itself make this true.
bool EncounterIsKeepAliveHuman(const Human* human) {
    const CActArmsDispose* arms = EncounterArmsDispose();
    return arms != nullptr && human != nullptr && arms->IsTracked(human);
}

void EncounterAddTalkCallback(EncounterTalkCallback callback, void* context) {
    auto& bodies = EncounterTalkBodies();
    // Duplicates are not filtered: a pair registered twice is called twice per talk start and
    // needs two removals.
    bodies.insert(bodies.begin(), EncounterTalkBody{callback, context});
}

bool EncounterRemoveTalkCallback(EncounterTalkCallback callback, void* context) {
    auto& bodies = EncounterTalkBodies();
    for (auto it = bodies.begin(); it != bodies.end(); ++it) {
        // Both parts must match, because one function may be registered for several contexts. With
        // duplicates the newest goes first.
        if (it->callback != callback || it->context != context) continue;
        bodies.erase(it);
        // Leaves at once, since the erase has invalidated the iterator the loop would advance.
        return true;
    }
    return false;
}

void EncounterNotifyTalkStart() {
    // A callback may remove bodies (a chip that ends): walk a snapshot, oldest first, and skip bodies that
    // left meanwhile.
    const std::vector<EncounterTalkBody> snapshot = EncounterTalkBodies();
    // Registering A, B, C stores C, B, A, and the reverse walk calls A, B, C. If A removes B, B is
    // skipped; a body added during the walk is not in the snapshot and waits for the next talk
    // start.
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        bool present = false;
        // Reads the live list afresh for each body and finishes before the callback runs, so the
        // callback is free to change that list. Bodies are compared by value, as positions shift
        // when others are added or removed.
        for (const EncounterTalkBody& b : EncounterTalkBodies())
            if (b.callback == it->callback && b.context == it->context) present = true;
        if (present) it->callback(it->context);
    }
}

uint32_t EncounterTalkCallbackCount() { return uint32_t(EncounterTalkBodies().size()); }
