/*
 * Runs a timed battle from its set-up to its result. SetupBattle picks the battle's row, without
 * which LateUpdate does nothing; PrepareCamera makes the camera that StartBattle switches to, and
 * StartTimer lets the clock run. LateUpdate then does the work of a frame in a fixed order: it
 * reads what was written into m_mode, steps the trails, swap, watcher, fade and teleport, and last
 * feeds the gauges and the clock. The gauges, the screen effect and the camera are looked up by id
 * at each use, since they may be gone.
 */
#include "src/activity/if7.h"

#include <algorithm>
#include <cmath>

#include "engine/base/heap.h"

#include "src/action/act_arms_dispose.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/activity/if7_gauges.h"
#include "src/camera/camera_if7.h"
#include "src/camera/camera_manager.h"
#include "src/effect/effect_event_play.h"
#include "src/entity/entity_management_method.h"
#include "src/fighter/fighter.h"
#include "src/hact/hact_manager.h"
#include "src/entity/entity_registry.h"
#include "src/msg/scenario_state.h"
#include "src/ptc/ptc_instance.h"
#include "src/reactive_object/arms_slots.h"
#include "src/ptc/ptc_manager.h"
#include "src/reactive_object/reactive_object.h"
#include "src/scene/draw_node.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_port/sheet_slots.h"
#include "src/scene/shared_render_state.h"
#include "src/string_tbl/str_tbl_text.h"
#include "src/wanderer/random15.h"

namespace if7_battle {

constexpr int32_t kCameraManagerActionId = 116;
constexpr int32_t kEffectEventActionId = 53;
constexpr int32_t kWorldObjectsActionId = 159;
constexpr int32_t kEventLoop = 28, kEventWatched = 29;
constexpr float kEventReachedTime = 25.0f;
constexpr int32_t kWatchArmed = 10, kWatchReached = 11;
constexpr int32_t kNameTable = 14, kFirstNameRow = 143, kNameColumn = 1;
constexpr int32_t kPropBattleRow = 1;
constexpr const char* kPropNames[2] = {"ZIZER0004", "ZIZER3020"};
constexpr uint32_t kPropDrawBit = kObjNoWorldFade;
constexpr float kPropPosition[3] = {0.0f, 10.0f, 0.0f};
// The camera leans in at two frames of these attacks.
struct AttackReaction {
    // The attack is the id ReactToAttack is given; the lean starts at frame first and ends at
    // frame second, so attack 442 leans from frame 17 to frame 20.
    int32_t attack, first, second;
};
constexpr AttackReaction kReactions[] = {{442, 17, 20}, {450, 21, 24}, {2415, 19, 22}};
constexpr uint32_t kCameraLean = 0x2, kCameraSide = 0x4;
constexpr int32_t kSoundCategory = 18;
constexpr float kSpringRest = 0x1p-121f;  // below this a speed is taken as none
// Closer than this to the target, the value is set to it exactly, which LateUpdate relies on when
// it compares the fade with 1.0.
constexpr float kSpringSnap = 1.0f / 65536.0f;
constexpr float kTeleportDistance = 4.0f;
constexpr int32_t kTeleportFrames = 12;
constexpr uint32_t kStartEffectId = 122320001;
constexpr const char* kArmProps[2] = {"WEOKU0004", "ZADOD3020"};  // the second for a held kind 25
constexpr int32_t kArmKindSecond = 25;
constexpr int32_t kStartEffectParam = 22;

// Opponent id, name and a word whose low byte is the time limit in seconds (0x96 is 150). The
// names are filled in by SetupBattle and stay in this table between battles.
IF7BattleRow g_rows[kIF7BattleRows] = {
    {17, nullptr, 0x196}, {18, nullptr, 0x196}, {19, nullptr, 0x196}, {20, nullptr, 0x196}, {21, nullptr, 0x196},
    {22, nullptr, 0x096}, {23, nullptr, 0x196}, {24, nullptr, 0x196}, {25, nullptr, 0x196}, {26, nullptr, 0x196},
};

CActionCameraManager* Cameras() {
    return dynamic_cast<CActionCameraManager*>(GetActionById(kCameraManagerActionId));
}
CActEffectEventPlay* Events() { return dynamic_cast<CActEffectEventPlay*>(GetActionById(kEffectEventActionId)); }

}  // namespace if7_battle

const IF7BattleRow& GetIF7BattleRow(int32_t row) {
    return if7_battle::g_rows[row >= 0 && row < kIF7BattleRows ? row : 0];
}

// An id not in the table, -1 included, gives row 0, so the result can be used as an index without
// a test; id 18 gives row 1.
int32_t FindIF7BattleRow(int32_t id) {
    for (int32_t r = 0; r < kIF7BattleRows; ++r)
        if (if7_battle::g_rows[r].opponentId == id) return r;
    return 0;
}

bool IsIF7CameraMotion(int32_t motion) {
    return motion == 2905 || motion == 2907 || (motion >= 2909 && motion <= 2918) || motion == 2935 ||
           motion == 2936 || motion == 2937;
}

// The record lives inside the battle action, so the pointer dies with it: ask for it again each
// time, and expect null when no battle is running.
IF7Mode* GetControllerIF7Mode() {
    auto* battle = dynamic_cast<CActionIF7*>(GetActionById(kIF7ActionId));
    return battle != nullptr ? &battle->m_mode : nullptr;
}

// One frame of a damped spring. Starting at rest from 0 with target 1, a stiffness of 0.1 and a
// damping of 0.5 would give speed 0.1, damped to 0.05, and so value 0.05; the next step gives
// speed 0.0725 and value 0.1225. The speed carries over between steps, so a target changed halfway
// bends the motion instead of making it jump.
void IF7FadeSpring::Step() {
    speed = (target - value) * stiffness + speed;
    speed -= speed * damping;
    if (std::fabs(speed) < if7_battle::kSpringRest) speed = 0.0f;
    if (std::fabs(target - (value + speed)) >= if7_battle::kSpringSnap) value += speed;
    else value = target;
    value = std::clamp(value, 0.0f, 1.0f);
}

// The bone pairs the trails follow: forearms and hands, shins and feet, and the spine.
const int32_t IF7Trail::kBones[IF7Trail::kSegments * 2] = {20, 22, 22, 24, 27, 29, 29, 31, 6,
                                                             8,  8,  10, 12, 14, 14, 16, 2,  4};

// With frames of 0 or less, sampling starts at the next Step. With 3, three Steps just count down
// and the fourth takes the first sample. The points are zeroed and steps goes back to 0, so a
// steps of 0 means that no sample has been taken since.
void IF7Trail::Restart(int32_t frames) {
    running = frames <= 0;
    delay = frames > 0 ? frames : 0;
    steps = 0;
    for (auto& segment : points)
        for (auto& point : segment) point[0] = point[1] = point[2] = 0.0f;
}

void IF7Trail::Step(const Fighter* fighter) {
    if (!running) {
        if (delay > 0 && --delay == 0) running = true;
        return;
    }
    if (fighter == nullptr) return;
    for (int32_t s = 0; s < kSegments; ++s)
        for (int32_t e = 0; e < 2; ++e) {
            // The translation of a bone's matrix is in elements 12 to 14. Each sampling overwrites
            // both ends of every segment, so the trail holds the latest pose and not a history.
            float m[16];
            fighter->GetBoneMatrix(kBones[s * 2 + e], m);
            points[s][e][0] = m[12];
            points[s][e][1] = m[13];
            points[s][e][2] = m[14];
        }
    ++steps;
}

// The stretch with the swap on has a fixed length; the one with it off is lengthened by a random
// number of frames below kIF7SwapRandomFrames.
int32_t IF7SwapTimer::NextLength() {
    if (g_IF7SwapOn) return kIF7SwapFrames;
    return kIF7SwapFrames + (Random15() >> 5) % kIF7SwapRandomFrames;
}

void IF7SwapTimer::Start() {
    running = true;
    left = NextLength();
}

// Returns true on the frame the count runs out and on each later one until the timer is started
// again or stopped, so the caller has to restart it. With left at 2, the first call gives false
// and the second true.
bool IF7SwapTimer::Step() {
    if (!running || --left > 0) return false;
    return true;
}

CActionIF7::CActionIF7(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    // A global, so it would otherwise carry the state of the last battle into this one.
    g_IF7SwapOn = false;
    // The shared render value is the battle's for its length and goes back at the end.
    SharedRenderState& render = GetSharedRenderState();
    m_savedRenderValue = render.value;
    for (const auto& pair : kIF7RenderFlags)
        if (CScenarioState::TestNamedFlag(pair[0], 1) != 0 && CScenarioState::TestNamedFlag(pair[1], 0) != 0) {
            render.value = 1;
            break;
        }
}

CActionIF7GaugeManager* CActionIF7::GetGauges() const {
    return dynamic_cast<CActionIF7GaugeManager*>(GetActionById(kIF7GaugeManagerActionId));
}
CActionIF7Effect* CActionIF7::GetEffect() const {
    return dynamic_cast<CActionIF7Effect*>(GetActionById(kIF7EffectActionId));
}
CCameraIF7* CActionIF7::GetCamera() const {
    CActionCameraManager* cameras = m_cameraId != -1 ? if7_battle::Cameras() : nullptr;
    return cameras != nullptr ? dynamic_cast<CCameraIF7*>(cameras->FindCamera(m_cameraId)) : nullptr;
}

CActionIF7::~CActionIF7() {
    GetSharedRenderState().value = m_savedRenderValue;
    if (CActionIF7Effect* effect = GetEffect()) effect->DestroyNow();
    if (CActionIF7GaugeManager* gauges = GetGauges()) gauges->DestroyNow();
    if (m_cameraId != -1)
        if (CActionCameraManager* cameras = if7_battle::Cameras()) cameras->RequestRemove(m_cameraId, 0, 0);
    // ShowResult may have released the sheet already and then cleared m_soundLoaded, so it is not
    // released twice.
    if (m_soundLoaded != 0) snd_cue::ReleaseSheet(kIF7CueSheet, 0, 0);
    // The particles through their links: one already gone has emptied its link.
    if (CActionPtcMan* ptc = GetPtcManager())
        for (PtcLink& link : m_effects) {
            if (CPtcInstance* p = link.get()) ptc->Kill(p);
            link.reset(nullptr);
        }
    RemoveProps();
}

void CActionIF7::CreateDrawNode() { new CDrawBase(this, nullptr, 0, 1); }

// Goes by slot order, so the lowest fighting slot wins. With notDown, opponents that are dead or
// out of health are passed over too; the fade, the trails and the teleport leave it false and so
// still reach a beaten opponent whose slot is live and in the mask.
Fighter* CActionIF7::FirstFightingOpponent(bool notDown) const {
    CActionFighterManager* fighters = GetFighterManager();
    if (fighters == nullptr) return nullptr;
    for (int32_t slot = 0; slot < kFighterSlots; ++slot) {
        if ((fighters->activeOpponentMask & SlotBit(slot)) == 0 || !fighters->IsLive(slot)) continue;
        Fighter* f = fighters->GetFighter(slot);
        if (f == nullptr) continue;
        if (notDown && (f->IsDead() != 0 || f->GetHealth() <= 0)) continue;
        return f;
    }
    return nullptr;
}

void CActionIF7::SetupBattle() {
    using namespace if7_battle;
    // The fighter manager's battle index names the opponent of this battle.
    const CActionFighterManager* fighters = GetFighterManager();
    m_row = FindIF7BattleRow(fighters != nullptr ? fighters->battleEventIndex : -1);
    for (int32_t r = 0; r < kIF7BattleRows; ++r) {
        const char* text = GetStrTbl14Text(kFirstNameRow + r, kNameColumn);
        if (text != nullptr) g_rows[r].name = text;
    }
    const IF7BattleRow& row = GetIF7BattleRow(m_row);
    if (GetEffect() == nullptr) CreateAction(kIF7EffectActionId, nullptr);
    if (GetGauges() == nullptr) CreateAction(kIF7GaugeManagerActionId, nullptr);
    // A limit of 150 seconds gives 150 * 60 + 59 = 9059 frames. With the extra 59, the whole
    // seconds left (frames / 60) stay at 150 while the count runs from 9059 down to 9000.
    m_timeLeft = int32_t(row.word & 0xFF) * 60 + 59;
    if (CActionIF7GaugeManager* gauges = GetGauges()) gauges->SetBattle(row.name, m_timeLeft, 1);
    m_if7Flags |= kIF7SnapGauges;
    if (m_row == kPropBattleRow) SpawnProps();
}

void CActionIF7::SpawnProps() {
    using namespace if7_battle;
    auto* arms = dynamic_cast<CActArmsDispose*>(GetActionById(kWorldObjectsActionId));
    if (arms == nullptr) return;
    for (int32_t i = 0; i < 2; ++i) {
        uint32_t id = kEntityNoId;
        reactive_object* prop = arms->SpawnObjectByName(kPropNames[i], 0, 1, 1, &id);
        if (prop == nullptr) continue;
        EntityVec4 at{};
        at.x = kPropPosition[0];
        at.y = kPropPosition[1];
        at.z = kPropPosition[2];
        prop->SetPosition(at);
        // Set high above the arena, the props are never faded out for leaving the world box.
        prop->state |= kPropDrawBit;
        m_props[i] = prop->GetId();
    }
}

void CActionIF7::RemoveProps() {
    // By stored id: a prop destroyed meanwhile is simply not found.
    auto* owner = dynamic_cast<EntityManagementMethod*>(GetActionById(if7_battle::kWorldObjectsActionId));
    for (uint32_t& id : m_props) {
        if (id != 0 && owner != nullptr) owner->DeleteEntityById(id);
        id = 0;
    }
}

void CActionIF7::PrepareCamera() {
    using namespace if7_battle;
    if (CActionIF7Effect* effect = GetEffect()) effect->Snapshot();
    CActionCameraManager* cameras = Cameras();
    if (m_cameraId == -1 && cameras != nullptr) {
        // The camera is allocated under the instance category; it is popped straight after, so
        // that later allocations do not fall under it.
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
        auto* made = new CCameraIF7();
        vqd::heap_pop_category();
        made->SetNameAndRegister(kIF7CameraName);
        const uint32_t id = cameras->AddCamera(made);
        // A camera the manager took is kept here by id alone; one it refused is still ours to
        // delete.
        if (id == kCameraIdFailure) delete made;
        else m_cameraId = int32_t(id);
    }
    CCameraIF7* camera = GetCamera();
    if (camera == nullptr) return;
    // Updated once by hand, so that its eye, target and fov are current before they are copied.
    // The camera now in use is given the same view, and the switch in StartBattle then starts from
    // a matching picture.
    camera->Update();
    if (CCameraBase* current = cameras->GetCurrentCamera(); current != nullptr && current != camera) {
        current->SetEye(camera->GetEye());
        current->SetTarget(camera->GetTarget());
        current->SetFov(camera->GetFov());
    }
}

void CActionIF7::PlayEvents() {
    if (CActEffectEventPlay* events = if7_battle::Events()) {
        // Play with false just prepares an event; Trigger starts it, in ReadOpponentRecord for the
        // watched one and in LateUpdate for the loop.
        events->Play(if7_battle::kEventLoop, false);
        events->Play(if7_battle::kEventWatched, false);
    }
}

void CActionIF7::EndEvents() {
    if (CActEffectEventPlay* events = if7_battle::Events()) {
        events->CheckFinished(if7_battle::kEventLoop);
        events->CheckFinished(if7_battle::kEventWatched);
    }
}

// Does its work once; kIF7BattleStarted turns later calls away. Without a camera from
// PrepareCamera the view is not switched, and a sheet that fails to load leaves m_soundLoaded at
// 0, so the battle goes on without the finish cue.
void CActionIF7::StartBattle() {
    if ((m_if7Flags & kIF7BattleStarted) != 0) return;
    if (m_soundLoaded == 0) m_soundLoaded = snd_cue::LoadSheet(kIF7CueSheet, nullptr, 0, 0) != 0 ? 1 : 0;
    if (m_cameraId != -1)
        if (CActionCameraManager* cameras = if7_battle::Cameras()) cameras->RequestSwitch(m_cameraId, 1, 0);
    if (CActionPtcMan* ptc = GetPtcManager())
        if (CPtcInstance* p = ptc->PlayWithParam(if7_battle::kStartEffectId, if7_battle::kStartEffectParam))
            m_effects[0].reset(p);
    m_if7Flags |= kIF7BattleStarted | kIF7GaugeDelayRunning;
    m_gaugeDelay = kIF7GaugeDelay;
}

void CActionIF7::StartTimer() {
    // Once: the clock runs from the first call on.
    if ((m_if7Flags & kIF7ClockStartDone) != 0) return;
    // Skipped for good when there is no camera at the first call, as the flag below is set either
    // way.
    if (CCameraIF7* camera = GetCamera()) camera->ChooseMode();
    m_if7Flags |= kIF7ClockRunning | kIF7ClockStartDone;
}

// Any argument but 0 sets the result flag, yet banner 0 is shown for 1 alone: an argument of 2
// gets banner 2 after a time-up and banner 1 otherwise. The sheet is released even when no banner
// follows, and the finish cue needs it, so ShowFinish has to come first for the cue to sound.
void CActionIF7::ShowResult(int32_t argument) {
    m_if7Flags = argument != 0 ? m_if7Flags | kIF7ResultArgument : m_if7Flags & ~kIF7ResultArgument;
    if (m_soundLoaded != 0) {
        snd_cue::ReleaseSheet(kIF7CueSheet, 0, 0);
        m_soundLoaded = 0;
    }
    if ((m_if7Flags & kIF7NoResultBanner) != 0 && m_resultState == 2) return;
    CActionIF7GaugeManager* gauges = GetGauges();
    if (gauges == nullptr) return;
    if (argument == 1) gauges->ShowBanner0();
    else if ((m_if7Flags & kIF7TimeUp) != 0) gauges->ShowBanner2();
    else gauges->ShowBanner1();
}

bool CActionIF7::IsSoundReady() const { return m_soundLoaded != 0 && snd_cue::IsSheetReady(kIF7CueSheet) != 0; }

void CActionIF7::ShowFinish() {
    if (m_finishShown != 0) return;
    // Marked as shown before the sheet is asked, so a cue whose sheet is not ready is left out and
    // not tried again later.
    m_finishShown = 1;
    if (IsSoundReady()) snd_cue::Play(kIF7FinishCue, nullptr, 0, if7_battle::kSoundCategory);
    if (CActionIF7GaugeManager* gauges = GetGauges()) gauges->ShowFinish();
}

bool CActionIF7::IsFinishShown() const {
    // Without the gauges there is no banner to wait for.
    const CActionIF7GaugeManager* gauges = GetGauges();
    return m_finishShown != 0 && (gauges == nullptr || gauges->IsFinishDone());
}

void CActionIF7::FadeOpponent(int32_t in) {
    const float target = in != 0 ? 1.0f : 0.0f;
    if (m_fade.target != target) m_fade.target = target;
}

// The counters of m_mode are compared with the last ones seen, so several raises between two
// frames count as one event. The display switch comes before the reactions: when both change in
// one frame, the teleport's fade-out is the target that stays.
void CActionIF7::ReadOpponentRecord() {
    using namespace if7_battle;
    // A down effect restarts effect event 29 and arms its watcher.
    if (m_mode.downEffects != m_downEffectsSeen) {
        m_downEffectsSeen = m_mode.downEffects;
        if (CActEffectEventPlay* events = Events()) {
            // Prepared here too when the intro never did; then played again from its start, so that its
            // elapsed time counts towards the moment the watcher waits for.
            events->Play(kEventWatched, false);
            events->Cancel(kEventWatched);
            events->Trigger(kEventWatched);
        }
        m_eventState = kWatchArmed;
    }
    // A change of the opponent's display switch fades him out (on) or back in.
    if (m_mode.displayOn != m_displaySeen) {
        m_displaySeen = m_mode.displayOn;
        FadeOpponent(m_displaySeen ? 0 : 1);
    }
    // The enemy that starts its armed phase reports its slot: it is armed once.
    if (m_mode.reportedSlot >= 0) {
        ArmEnemy(m_mode.reportedSlot);
        // Marks the report as taken; otherwise the enemy would be armed again every frame.
        m_mode.reportedSlot = -1;
    }
    // A reaction of the opponent (its counter to the player's attack) is the teleport behind the player.
    if (m_mode.reactions != m_reactionsSeen) {
        m_reactionsSeen = m_mode.reactions;
        BeginTeleport();
    }
    if (m_mode.trailRestarts != m_trailRestartsSeen) {
        m_trailRestartsSeen = m_mode.trailRestarts;
        RestartTrails();
    }
    if (m_mode.swapTimerOn != m_swapTimer.running) {
        if (m_mode.swapTimerOn) m_swapTimer.Start();
        else m_swapTimer.running = false;
    }
    // The watcher's reached flag is the permission the armed phase waits for.
    m_mode.permission = uint32_t(m_eventReached);
}

void CActionIF7::BeginTeleport() {
    using namespace if7_battle;
    Fighter* opponent = FirstFightingOpponent(false);
    CActionFighterManager* fighters = GetFighterManager();
    Fighter* player = fighters != nullptr ? fighters->GetPlayer() : nullptr;
    if (opponent == nullptr || player == nullptr) return;
    m_trails[1].Restart(0);
    FadeOpponent(0);
    EntityVec4 from{}, to{};
    opponent->GetPosition(&from);
    player->GetPosition(&to);
    // The goal is the point 4 units beyond the player on the line from the opponent through him.
    // Opponent at (0, 0) and player at (3, 4): length 5, direction (0.6, 0.8), goal (5.4, 7.2). It
    // is fixed now and does not follow the player while the opponent fades.
    float dx = to.x - from.x, dz = to.z - from.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    if (length > 0.0f) {
        dx /= length;
        dz /= length;
    } else {
        // No line through the two: a direction turned by the player's heading.
        const float a = float(player->GetAngle() & 0xFFFF) * (6.2831853f / 65536.0f);
        dx = std::sin(a);
        dz = std::cos(a);
    }
    m_teleportPoint[0] = to.x + dx * kTeleportDistance;
    m_teleportPoint[1] = to.y;
    m_teleportPoint[2] = to.z + dz * kTeleportDistance;
    m_teleportSlot = opponent->GetSlotIndex();
    // StepTeleport already counts in the frame this is set, so the move comes 11 frames later.
    m_teleportTimer = kTeleportFrames;
}

void CActionIF7::StepTeleport() {
    if (m_teleportTimer <= 0 || --m_teleportTimer > 0) return;
    CActionFighterManager* fighters = GetFighterManager();
    Fighter* opponent = fighters != nullptr && fighters->IsLive(m_teleportSlot) ? fighters->GetFighter(m_teleportSlot) : nullptr;
    Fighter* player = fighters != nullptr ? fighters->GetPlayer() : nullptr;
    m_teleportSlot = -1;
    if (opponent == nullptr) return;
    EntityVec4 at{};
    at.x = m_teleportPoint[0];
    at.y = m_teleportPoint[1];
    at.z = m_teleportPoint[2];
    opponent->SetPosition(at);
    if (player != nullptr) {
        EntityVec4 p{};
        player->GetPosition(&p);
        // Taken from where the player is now, measured from the z axis towards x and turned into
        // 65536 steps a turn. A player straight towards -x gives -90 degrees, or -16384, which the
        // mask turns into 49152.
        const float facing = std::atan2(p.x - at.x, p.z - at.z);
        opponent->SetAngle(int32_t(std::lround(facing * (65536.0f / 6.2831853f))) & 0xFFFF);
    }
    FadeOpponent(1);
}

void CActionIF7::ReactToAttack(int32_t attack, int32_t frame) {
    using namespace if7_battle;
    CCameraIF7* camera = GetCamera();
    // A new attack ends a lean still marked from the one before and clears both marks, so each
    // attack starts fresh.
    if (attack != m_lastAttack) {
        if ((m_if7Flags & kIF7ReactionA) != 0 && camera != nullptr) camera->m_flagWord &= ~kCameraLean;
        m_if7Flags &= ~(kIF7ReactionA | kIF7ReactionB);
        m_lastAttack = attack;
    }
    for (const AttackReaction& r : kReactions) {
        if (r.attack != attack) continue;
        // Frames are tested for equality: attack 442 gets no lean if its frame 17 is not passed
        // in. The exclusive-or flips the side bit at each start, so it alternates from one lean to
        // the next.
        if (frame == r.first && (m_if7Flags & kIF7ReactionA) == 0) {
            if (camera != nullptr) camera->m_flagWord = (camera->m_flagWord | kCameraLean) ^ kCameraSide;
            m_if7Flags |= kIF7ReactionA;
        } else if (frame == r.second && (m_if7Flags & kIF7ReactionA) != 0) {
            if (camera != nullptr) camera->m_flagWord &= ~kCameraLean;
            m_if7Flags = (m_if7Flags & ~kIF7ReactionA) | kIF7ReactionB;
        }
    }
}

void CActionIF7::TrackTarget() {
    // Until a first target is found, the lock-on is not looked at; the first opponent still
    // standing is taken.
    if ((m_if7Flags & kIF7TargetFirst) != 0) {
        if (Fighter* f = FirstFightingOpponent(true)) {
            m_target = f;
            m_if7Flags &= ~kIF7TargetFirst;
        }
        return;
    }
    CActionFighterManager* fighters = GetFighterManager();
    Fighter* player = fighters != nullptr ? fighters->GetPlayer() : nullptr;
    const int32_t locked = player != nullptr ? player->GetLockOnSlot() : -1;
    if (fighters != nullptr && locked >= 0 && locked < kFighterSlots && fighters->IsLive(locked) &&
        (fighters->activeOpponentMask & SlotBit(locked)) != 0) {
        m_target = fighters->GetFighter(locked);
        return;
    }
    // The old target stays while it still fights.
    bool fighting = false;
    // The old target may be a fighter already gone. It is compared with the live fighters first
    // and asked IsDead after a match, so a stale pointer is dropped without being read.
    if (fighters != nullptr && m_target != nullptr)
        for (int32_t slot = 0; slot < kFighterSlots; ++slot)
            if ((fighters->activeOpponentMask & SlotBit(slot)) != 0 && fighters->IsLive(slot) &&
                fighters->GetFighter(slot) == m_target && m_target->IsDead() == 0)
                fighting = true;
    if (!fighting) m_target = nullptr;
}

void CActionIF7::LateUpdate() {
    using namespace if7_battle;
    if (m_row < 0) return;
    CActionIF7GaugeManager* gauges = GetGauges();
    if ((m_if7Flags & kIF7ClockRunning) != 0) ++m_frameCount;
    ReadOpponentRecord();
    {
        CActionFighterManager* fighters = GetFighterManager();
        m_trails[0].Step(fighters != nullptr ? fighters->GetPlayer() : nullptr);
        m_trails[1].Step(FirstFightingOpponent(false));
    }
    if (m_swapTimer.Step()) {
        // Swapped before the restart, because NextLength picks the length by the new state.
        ToggleSwap();
        m_swapTimer.Start();
    }
    if (CCameraIF7* camera = GetCamera()) {
        const Fighter* opponent = FirstFightingOpponent(false);
        if (opponent != nullptr && IsIF7CameraMotion(opponent->motionId)) camera->m_flagWord |= kCameraLean;
        else camera->m_flagWord &= ~kCameraLean;
    }
    // The watcher of effect event 29.
    if (m_eventState == kWatchArmed) {
        CActEffectEventPlay* events = Events();
        if (events != nullptr && events->GetElapsed(kEventWatched) >= kEventReachedTime) {
            m_eventReached = 1;
            m_eventState = kWatchReached;
        }
    } else {
        m_eventReached = 0;
    }
    m_fade.Step();
    // The fade reaches the first fighting opponent's draw while it is not fully shown: as the opacity its
    // next visibility pass draws with.
    if (m_fade.value != 1.0f)
        if (Fighter* opponent = FirstFightingOpponent(false)) {
            opponent->m_oneShotAlpha = m_fade.value;
            opponent->m_oneShotAlphaFlag = 1;
        }
    StepTeleport();
    KeepEffectsInView();
    // The looping event is kept running for as long as the battle has its row: prepared when it is not (yet),
    // and played again each time a play of it has ended.
    if (CActEffectEventPlay* events = Events(); events != nullptr && !events->IsPlaying(kEventLoop)) {
        events->Play(kEventLoop, false);
        events->Trigger(kEventLoop);
    }
    if ((m_if7Flags & kIF7GaugeDelayRunning) != 0 && m_gaugeDelay > 0) {
        if (--m_gaugeDelay == 0) {
            if (gauges != nullptr) gauges->ShowGauges();
            // The gauges are shown and the delay is over; "done" is only ever set by SetDone.
            m_if7Flags = (m_if7Flags | kIF7GaugesShown) & ~kIF7GaugeDelayRunning;
        }
    }
    TrackTarget();
    if ((m_if7Flags & kIF7GaugesShown) != 0 && gauges != nullptr) {
        CActionFighterManager* fighters = GetFighterManager();
        Fighter* player = fighters != nullptr ? fighters->GetPlayer() : nullptr;
        gauges->SetPlayerHealth(player != nullptr ? player->GetHealth() : 0,
                                  player != nullptr ? player->GetMaxHealth() : 0);
        const bool stoppedResult =
            (m_if7Flags & kIF7ResultArgument) != 0 && (m_if7Flags & kIF7ClockRunning) == 0;
        // Passing 0 of 1 empties the bar: there is no target, or the result flag is set and the
        // clock has stopped.
        if (m_target == nullptr || stoppedResult) gauges->SetOpponentHealth(0, 1);
        else gauges->SetOpponentHealth(m_target->GetHealth(), m_target->GetMaxHealth());
        if ((m_if7Flags & kIF7SnapGauges) != 0) {
            gauges->SmoothGauges(1);
            m_if7Flags &= ~kIF7SnapGauges;
        }
    }
    if ((m_if7Flags & kIF7ClockRunning) != 0 && !IsHActActive()) {
        if (m_timeLeft < kIF7LowTimeFrames && (m_if7Flags & kIF7LowTimeShown) == 0) {
            if (gauges != nullptr) gauges->ShowLowTime();
            m_if7Flags |= kIF7LowTimeShown;
        }
        if (m_timeLeft > 0) {
            --m_timeLeft;
            // Reaching 0 kills the player once and sets kIF7TimeUp, which ShowResult reads for its
            // banner; afterwards the count stays at 0 and this part is passed over.
            if (m_timeLeft == 0 && (m_if7Flags & kIF7TimeUp) == 0) {
                CActionFighterManager* fighters = GetFighterManager();
                if (Fighter* player = fighters != nullptr ? fighters->GetPlayer() : nullptr) {
                    player->Kill();
                    ++m_knockOuts;
                }
                m_if7Flags |= kIF7TimeUp;
            }
        }
        if (gauges != nullptr) gauges->SetTime(m_timeLeft);
    }
}

void CActionIF7::KeepEffectsInView() {
    // Each live particle of the links sits at the eye of the camera in use, turned along its line of sight.
    CActionCameraManager* cameras = if7_battle::Cameras();
    const CCameraBase* camera = cameras != nullptr ? cameras->GetCurrentCamera() : nullptr;
    if (camera == nullptr) return;
    const float* eye = camera->GetEye();
    const float* target = camera->GetTarget();
    const float direction[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    // The eye, turned by the yaw and pitch of the line of sight so that the z row points along it (built here
    // rather than on the thread's matrix stack, which belongs to whoever draws).
    const float horizontal = direction[0] * direction[0] + direction[2] * direction[2];
    // The horizontal value is a squared length. Looking straight up or down leaves no heading, so
    // the yaw falls back to 0.
    const float yaw = horizontal >= 1e-5f ? std::atan2(direction[0], direction[2]) : 0.0f;
    const float pitch = std::atan2(-direction[1], std::sqrt(horizontal));
    const float cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
    // Laid out for row vectors, with the position in the last row. A line of sight along +x gives
    // yaw 90 degrees and pitch 0, and the z row comes out as (1, 0, 0).
    const float matrix[16] = {cy,      0.0f, -sy,     0.0f,  //
                              sp * sy, cp,   sp * cy, 0.0f,  //
                              cp * sy, -sp,  cp * cy, 0.0f,  //
                              eye[0],  eye[1], eye[2], 1.0f};
    for (PtcLink& link : m_effects)
        if (CPtcInstance* p = link.get()) p->SetMatrix(matrix);
}

void CActionIF7::ToggleSwap() {
    g_IF7SwapOn = !g_IF7SwapOn;
    const uint32_t word = g_IF7SwapOn ? kIF7SwapOnWord : kIF7SwapOffWord;
    CActionFighterManager* fighters = GetFighterManager();
    if (Fighter* player = fighters != nullptr ? fighters->GetPlayer() : nullptr)
        player->GetDraw()->m_effectFlagWord = word;
    if (Fighter* opponent = FirstFightingOpponent(false)) opponent->GetDraw()->m_effectFlagWord = word;
}

void CActionIF7::RestartTrails() {
    for (IF7Trail& trail : m_trails) trail.Restart(kIF7TrailRestartFrames);
}

void CActionIF7::ArmEnemy(int32_t slot) {
    using namespace if7_battle;
    CActionFighterManager* fighters = GetFighterManager();
    if (fighters == nullptr || slot < 0 || slot >= kFighterSlots || !fighters->IsLive(slot)) return;
    Fighter* opponent = fighters->GetFighter(slot);
    if (opponent == nullptr) return;
    const HumanArmsSlots* hands = opponent->GetHands();
    reactive_object* held = nullptr;
    // Hand 1 is looked at before hand 0. With nothing held, heldKind stays 0 and the first prop is
    // chosen; a held kind 25 chooses the second.
    if (hands != nullptr) held = hands->GetObjectInHand(1) != nullptr ? hands->GetObjectInHand(1) : hands->GetObjectInHand(0);
    int32_t heldKind = 0;
    if (held != nullptr) {
        held->state |= kIF7ArmedBit;
        heldKind = held->params.kind;
    }
    auto* arms = dynamic_cast<CActArmsDispose*>(GetActionById(kWorldObjectsActionId));
    if (arms == nullptr) return;
    uint32_t id = kEntityNoId;
    reactive_object* prop = arms->SpawnObjectByName(kArmProps[heldKind == kArmKindSecond ? 1 : 0], 0, 1, 1, &id);
    // A spawn that failed hands nothing over; a prop no hand could take goes back.
    if (prop == nullptr) return;
    if (!opponent->TakeIntoHands(prop, HumanArmsSlots::kEitherHand, slot, 0)) prop->Release(1, 0, 0);
}
