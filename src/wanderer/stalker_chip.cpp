#include "src/wanderer/stalker_chip.h"

#include <cmath>
#include <cstring>

#include "engine/base/angle.h"
#include "src/effect/human_talk_emotion.h"
#include "src/entity/entity_registry.h"
#include "src/fighter/fighter.h"
#include "src/fighter/player.h"
#include "src/fighter/stalker_manager.h"
#include "src/mission/mission_flags.h"
#include "src/motion/human_motion.h"
#include "src/util/collision_query.h"
#include "engine/collision/hit_result.h"
#include "engine/collision/world_queries.h"
#include "src/mission/scenario_manager.h"
#include "src/motion/motion_module.h"
#include "src/motion/talk_module.h"
#include "src/msg/msg_play.h"
#include "src/msg/msg_play_tel.h"
#include "src/save_data/save_data.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/guide_chips.h"
#include "src/wanderer/idle_body.h"
#include "src/wanderer/path_manager.h"
#include "src/wanderer/path_search.h"
#include "src/hact/hact_manager.h"
#include "src/human.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/action/screen_fade.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/react_body.h"
#include "src/wanderer/react_control_chips.h"
#include "src/wanderer/walk_entity_trace.h"
#include "src/wanderer/story_chip_start.h"

namespace {

EntityVec4 StalkerPositionOf(Entity* e) {
    EntityVec4 p{};
    if (e != nullptr) e->GetPosition(&p);
    return p;
}

int32_t StalkerHActActive() {
    StalkerChipHooks& h = GetStalkerChipHooks();
    return h.hactActive != nullptr ? h.hactActive() : (IsHActActive() ? 1 : 0);
}

Human* g_smokingHuman = nullptr;
bool SmokingHasKey(int32_t key) {
    StalkerChipHooks& h = GetStalkerChipHooks();
    return h.hasKey != nullptr ? h.hasKey(g_smokingHuman, key) != 0 : true;
}

}  // namespace

// The stalker keeps 0.6 to the side and 0.75 behind the player, stops 0.1 short, at most 1.5 fast, stepping
// around him and staying behind when he turns.
AIChip* CreateStalkerTraceChild(Entity* player) {
    auto* trace = static_cast<AIChip_Trace*>(CreateAIChipTrace());
    if (trace != nullptr) trace->Begin(player, EntityVec4{0.6f, 0.0f, 0.75f, 0.0f}, 0.1f, 1.5f, 1, 1, 0);
    return trace;
}
// Hand in hand, the walker's steps follow the hand-holding walk (entry 341) at twice the rate.
AIChip* CreateStalkerStepControlChild() {
    auto* control = static_cast<AIChip_MotionStepControl*>(CreateAIChipMotionStepControl());
    if (control != nullptr) control->BeginForSetEntry(341, 2.0f);
    return control;
}
AIChip* CreateTraceBesideChild(Entity* target, const EntityVec4& offset) {
    auto* trace = static_cast<AIChip_Trace*>(CreateAIChipTrace());
    if (trace != nullptr) trace->Begin(target, offset, 0.1f, 1.0f, 0, 0, 0);
    return trace;
}
int32_t StalkerScreenFading() { return ScreenFadeIsActive() ? 1 : 0; }
int32_t StalkerStanding(Entity* entity) {
    auto* human = dynamic_cast<Human*>(entity);
    if (human == nullptr) return 0;
    ReactBody& body = GetReactBody();
    const int32_t stand = body.ActionSetMotion(human, AIChip_MinegawaTrace::kStandEntry);
    return stand > 0 && body.CurrentMotion(human) == stand ? 1 : 0;
}

int32_t StalkerHasKey(Human* human, int32_t key) {
    return human != nullptr && GetReactBody().ActionSetMotion(human, key) > 0 ? 1 : 0;
}
void StalkerPlayGesture(Human* human, int32_t key) {
    if (human == nullptr) return;
    if (auto* talk = dynamic_cast<TalkModule*>(human->FindModuleByName(kTalkModuleName))) talk->PlayGesture(key, 0);
}
int32_t StalkerTalking(Human* human) {
    auto* talk = human != nullptr ? dynamic_cast<TalkModule*>(human->FindModuleByName(kTalkModuleName)) : nullptr;
    // A human without a talk module has nothing to talk with.
    return talk != nullptr && talk->IsIdle() == 0 ? 1 : 0;
}
int32_t StalkerProtagonist() { return GetCurrentProtagonist(); }
void StalkerCountSmoke() {
    if (g_pSaveData != nullptr) g_pSaveData->CountFighterEvent();
}
int32_t StalkerTalkFinishing() {
    const CMsgPlay* player = GetCurrentMsgPlay();
    if (player == nullptr) return 0;
    if (player->state == 7) return 1;
    const auto* smoking = dynamic_cast<const CMsgPlaySmoking*>(player);
    return smoking != nullptr && smoking->textClosed != 0 ? 1 : 0;
}
void StalkerSmokingGestureDone() {
    if (auto* smoking = dynamic_cast<CMsgPlaySmoking*>(GetCurrentMsgPlay())) smoking->CloseText();
}
void StalkerSmokerDone() {
    if (auto* smoking = dynamic_cast<CMsgPlaySmoking*>(GetCurrentMsgPlay())) smoking->Finish();
}
namespace {
constexpr float kStalkHoldHandsHealth = 19.0f;  // percent
}  // namespace
int32_t StalkerPlayerMayHoldHands() {
    auto* player = dynamic_cast<Player*>(GetPlayerFighter());
    if (player == nullptr || player->GetHealthPercent() <= kStalkHoldHandsHealth) return 0;
    return player->IsInFreeState() && !player->HasObstacleAhead() ? 1 : 0;
}

void StalkerPlayEmotion(Human* human, int32_t kind) {
    auto* talk = human != nullptr ? dynamic_cast<HumanTalkEmotion*>(human->FindModuleByName(kHumanTalkEmotionName)) : nullptr;
    if (talk != nullptr) talk->Play(kind, 0, 0, 0);
}

StalkerChipHooks& GetStalkerChipHooks() {
    static StalkerChipHooks hooks;
    return hooks;
}

// ---- voice

void AIChip_StalkAimVoice::Begin(int32_t voiceType) {
    m_player.reset(GetPlayerFighter());
    m_voiceType = voiceType;
    m_nearPending = 0;
    m_timer = (Random15() % 5) * 60;
    m_cueBase = voiceType >= 0 && voiceType < 4 ? kStalkVoiceCueBases[voiceType] : 0u;
}

void AIChip_StalkAimVoice::Call(uint32_t cue) {
    const EntityVec4 p = StalkerPositionOf(m_owner);
    const float at[4] = {p.x, p.y, p.z, 0.0f};
    StalkerChipHooks& h = GetStalkerChipHooks();
    if (h.playCueAt != nullptr) {
        h.playCueAt(cue, at);
    } else {
        snd_cue::PlayAtPosition(cue, at, nullptr, kStalkVoiceFlags, kStalkVoiceCategory);
    }
}

int32_t AIChip_StalkAimVoice::Update() {
    Entity* player = m_player.get();
    // A type without a voice (cue base 0) stays silent: cue 0 of sheet 0 is no voice of this character.
    if (player != nullptr && m_cueBase != 0 && StoryTalkActive() == 0 && StalkerHActActive() == 0) {
        const EntityVec4 a = StalkerPositionOf(m_owner), b = StalkerPositionOf(player);
        const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (d < kStalkVoiceNear) {
            if (m_nearPending != 0) {
                Call(m_cueBase | 1u);
                m_nearPending = 0;
                m_timer = kStalkVoiceInterval;
            }
        } else if (m_timer == 0) {
            if (m_voiceType != 0) {
                Call(m_cueBase);
                m_nearPending = 1;
            } else if (d < kStalkVoiceCallNear) {
                Call(m_cueBase);
            } else {
                Call(m_cueBase | (d < kStalkVoiceCallMid ? 5u : d < kStalkVoiceCallFar ? 6u : 7u));
                m_nearPending = 1;
            }
            m_timer = kStalkVoiceInterval;
        }
    }
    if (m_timer > 0) --m_timer;
    return kAIChipRunning;
}

// ---- smoking

int32_t TalkSmokingGestureKey(int32_t type, int32_t index, bool (*hasKey)(int32_t key)) {
    // Types past the table (data may name any number) play nothing.
    if (type < 0 || type >= int32_t(sizeof kTalkSmokingGestures / sizeof kTalkSmokingGestures[0]))
        return kTalkSmokingNoKey;
    const TalkSmokingGesture& g = kTalkSmokingGestures[type];
    if (index != 0) return g.end;
    if (g.start != kTalkSmokingNoKey && (hasKey == nullptr || hasKey(g.start))) return g.start;
    return g.fallbackStart;
}

void AIChip_TalkSmoking::Begin(int32_t variants) {
    m_set = 1;
    m_variants = m_current = m_next = variants;
    m_firstPass = 1;
}

bool AIChip_TalkSmoking::PlayGesture(int32_t index) {
    g_smokingHuman = m_owner;
    const int32_t key = TalkSmokingGestureKey(m_current, index, &SmokingHasKey);
    if (key == kTalkSmokingNoKey || !SmokingHasKey(key)) return false;
    StalkerChipHooks& h = GetStalkerChipHooks();
    if (h.playGesture != nullptr) h.playGesture(m_owner, key);
    return true;
}

// Resume points: 156 a gesture starts, 204 it plays, 210 the conversation finishes, 224 counting to the end.
int32_t AIChip_TalkSmoking::Update() {
    StalkerChipHooks& h = GetStalkerChipHooks();
    if (m_set == 0 && m_begun) Begin(int32_t(m_setup.w[0]));
    // A smoker of no type (or a negative one from a bad placement block) only waits out the conversation.
    if (m_variants <= 0) return StoryTalkActive() != 0 ? kAIChipRunning : kAIChipDone;
    const bool talking = h.talking != nullptr && h.talking(m_owner) != 0;
    const bool finishing = StoryTalkActive() == 0 || (h.talkFinishing != nullptr && h.talkFinishing() != 0);
    if (State() == kAIChipStateBegin || State() == 156 || State() == 204) {
        if (!talking) return kAIChipDone;
        if (finishing) {
            PlayGesture(1);
            if (h.gestureDone != nullptr) h.gestureDone();
            m_timer = 0.0f;
            SetState(224);
            return kAIChipRunning;
        }
    }
    switch (State()) {
    case kAIChipStateBegin:
    case 156:
        m_current = m_next;
        PlayGesture(0);
        m_timer = (20.0f + 20.0f * float(Random15()) / 32767.0f) * 60.0f;
        m_firstPass = 0;
        SetState(204);
        return kAIChipRunning;
    case 204: {
        m_timer -= 1.0f;
        if (m_timer >= 0.0f || StoryMotionEnded(m_owner) == 0) return kAIChipRunning;
        if (m_current == 5 && h.countSmoke != nullptr) h.countSmoke();
        PlayGesture(1);
        int32_t a = int32_t(Random15() % (int64_t{m_variants} + 1));
        if (a == 4 && h.protagonist != nullptr && h.protagonist() == 2) a = 3;
        m_next = a != m_current ? a : 0;
        SetState(156);
        return kAIChipRunning;
    }
    default:
        if (!talking) return kAIChipDone;
        m_timer += 1.0f;
        if (m_timer >= float(kTalkSmokingFinishSteps) && StoryTalkActive() == 0) {
            // The smoker stands idle once the conversation is over instead of holding its last gesture.
            m_motionCommand = GetReactBody().QueueIdle(m_owner, 0);
            return kAIChipDone;
        }
        return kAIChipRunning;
    }
}

void AIChip_TalkSmoking::Exit() {
    if (StoryTalkActive() == 0) return;
    StalkerChipHooks& h = GetStalkerChipHooks();
    if (h.gestureDone != nullptr) h.gestureDone();
    if (h.smokerDone != nullptr) h.smokerDone();
    if (h.playEmotion == nullptr) return;
    if (m_current == 4) {
        h.playEmotion(m_owner, 1);
    } else if (m_current == 5) {
        h.playEmotion(m_owner, 3);
        h.playEmotion(m_owner, 2);
    }
}

// ---- stalker

namespace {

constexpr float kStalkNearPlayer2 = 4.0f;  // 2.0, ground plane
constexpr float kStalkBehind[2] = {0.65f, -0.65f};
constexpr float kStalkLift = 0.5f;
constexpr float kStalkSpotRadius = 0.5f;
constexpr float kStalkSweepRadius = 0.35f;
constexpr uint32_t kStalkSpotMask = 0x80;
constexpr float kStalkGroundProbe = 100.0f;
constexpr float kStalkRepositionDistance = 20.0f;
constexpr float kStalkRepositionSnap = 10.0f;
constexpr float kStalkRepositionThin = 1.0f;
constexpr int32_t kStalkStandMotion = 95;
constexpr uint32_t kStalkWalkerFlag = 0x100000u;
constexpr uint32_t kStalkEntityClear = 0x4000000u;
constexpr uint16_t kStalkInterestKind = 77;
constexpr float kStalkHoldReach2 = 4.0f;
constexpr uint16_t kStalkLookRestart = 120;
constexpr uint16_t kStalkLookLimit = 180;
constexpr int32_t kStalkLookAroundRise = 50;
constexpr int32_t kStalkLookAroundStart = 100;
constexpr int32_t kStalkTurnDelay = 2;
constexpr float kStalkFollowSize = 0.1f;

float StalkGround2(const EntityVec4& a, const EntityVec4& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

void StalkSetCollision(Human* h, bool on) {
    if (h != nullptr && h->m_motion != nullptr) h->m_motion->collision.SetEnabled(on);
}

// Encounter scenarios of the first kind whose parameter 28 is 0 or 2 place the stalker behind the player
// even in a battle mission.
bool StalkScenarioPlacesBehind() {
    const CScenarioManager* m = g_pScenarioManager;
    if (m == nullptr || !m->IsCurrentScenarioKind1() || m->GetCurrentScenarioParamInt(35, 0) != 1) return false;
    int32_t p28 = m->GetCurrentScenarioParamInt(28, 0);
    if (p28 == -1) p28 = 0;  // the scenario does not give it
    return p28 == 0 || p28 == 2;
}

bool StalkSphereOverlaps(const EntityVec4& c, float r) {
    ct::sphere s{};
    s.centre = ct::vec4{c.x, c.y, c.z, r};
    ct::hit_result hit{};
    return ct::sphere_overlap(&hit, s, kStalkSpotMask) != 0;
}

// A sphere swept from a toward b: its centre at the first contact, or a when nothing is touched on the way.
EntityVec4 StalkSweepToward(const EntityVec4& a, const EntityVec4& b, float r) {
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (length <= 0.0f) return a;
    ct::moving_sphere s{};
    s.start = ct::vec4{a.x, a.y, a.z, r};
    s.direction = ct::vec4{dx / length, dy / length, dz / length, 0.0f};
    s.end = ct::vec4{b.x, b.y, b.z, length};
    s.motion = ct::vec4{dx, dy, dz, 0.0f};
    ct::hit_result hit{};
    if (ct::sphere_sweep(&hit, s, kStalkSpotMask) == 0) return a;
    return EntityVec4{hit.position.x, hit.position.y, hit.position.z, a.w};
}

CActionWandererManager* StalkWandererManager() {
    return GetWandererManager();
}

}  // namespace

AIChip_Stalk* AIChip_Stalk::Create() { return CreateAIChipOfKind<AIChip_Stalk>(kKind); }

void AIChip_Stalk::Begin(AIChip_Stalk* chip, Entity* /*stalker*/) {
    if (chip != nullptr) chip->Begin();
}

void AIChip_Stalk::Begin() {
    m_set = 1;
    Fighter* player = GetPlayerFighter();
    m_player.reset(player);
    if (m_owner == nullptr) return;
    // The follower keeps its height itself; the ground collision would drag it onto every step it traces over.
    GetReactBody().SetGroundCollision(m_owner, false);
    const int32_t id = int32_t(m_owner->GetId());
    // A walker the manager already knows keeps its slot; registering it again would take both slots.
    if (CActStalkerManager* stalkers = GetStalkerManager()) {
        m_slot = stalkers->GetStalkerSlot(id);
        if (m_slot < 0) m_slot = stalkers->RegisterStalker(id, stalkers->values[0]);
    }
    m_active = 1;
    if (player != nullptr && (IsMissionFlagBit30() == 0 || StalkScenarioPlacesBehind())) {
        EntityVec4 here{}, p{};
        m_owner->GetPosition(&here);
        player->GetPosition(&p);
        if (StalkGround2(here, p) > kStalkNearPlayer2) {
            const int32_t heading = player->GetAngle();
            const float x = m_slot == 1 ? kStalkBehind[1] : kStalkBehind[0];
            const float z = kStalkBehind[1];
            const float sn = vqd::angle16_sin(heading & 0xFFFF), cs = vqd::angle16_cos(heading & 0xFFFF);
            EntityVec4 spot{p.x + x * cs + z * sn, p.y, p.z - x * sn + z * cs, 0.0f};
            // A spot inside the scenery moves back toward the player to where a slimmer body first touches it.
            if (StalkSphereOverlaps(spot, kStalkSpotRadius)) spot = StalkSweepToward(spot, p, kStalkSweepRadius);
            spot.y += kStalkLift;
            uint8_t hit = 0;
            const Brix::vec4 ground = CheckLineCollision(&hit, Brix::vec4{spot.x, spot.y, spot.z, 0.0f},
                                                         Brix::vec4{spot.x, spot.y - kStalkGroundProbe, spot.z, 0.0f},
                                                         0xFFFF, nullptr);
            if (hit != 0) spot.y = ground.y;
            m_owner->SetPosition(spot);
            m_owner->SetAngle(heading);
            if (m_owner->m_motion != nullptr) {
                m_owner->m_motion->collision.SetNoGravity(false);
                m_owner->m_motion->SetWarpHeight(spot.y);
            }
            StalkSetCollision(m_owner, true);
            if (auto* module = dynamic_cast<MotionModule*>(m_owner->FindModuleByName(kMotionModuleName)))
                module->SaveCollisionState();
            RepositionFollowerAlongPaths(m_owner, spot);
        }
    }
    TakeSpawnPoint();
    if (m_owner->m_motion != nullptr) m_owner->m_motion->collision.SetMask(uint32_t(id));
    StoryPlayEntry(m_owner, kStalkStandMotion);
    m_owner->SetFlags(m_owner->GetFlags() & ~kStalkEntityClear);
    m_owner->m_statusWord |= kStalkWalkerFlag;
    m_owner->SetInterestLevel(kStalkLookAroundStart);
    Human::UpdateSpatialKey(m_owner);
    if (CActionWandererManager* wanderers = StalkWandererManager()) wanderers->MoveWanderer(m_owner, eWandererCalm);
    AddSuspendDelegate(&AIChip_Stalk::OnSuspend, this);
    m_walkMode = 0;
    m_lookTimer = 0;
    m_tracing = 0;
}

bool RepositionFollowerAlongPaths(Human* follower, const EntityVec4& from) {
    CActStalkerManager* stalkers = GetStalkerManager();
    if (follower == nullptr || stalkers == nullptr || stalkers->repositionWord == 0) return false;
    // Asked to come from farther off: the first of the thinned points reachable along the paths.
    ReachablePointsCount = 0;
    if (CActWandererPathGroupManager* paths = GetPathGroupManager()) {
        paths->FindReachablePoints(from, kStalkRepositionDistance, kStalkRepositionSnap, 0, paths->GetDefaultGroup());
        ThinReachablePoints(kStalkRepositionThin);
        if (ReachablePointsCount != 0) follower->SetPosition(ReachablePoints[0]);
    }
    stalkers->repositionWord = 0;
    return true;
}

// The spawn points are the scene's places of the guides' kind; the word their record names at +36 holds the
// id of the walker standing there (0: free). A record whose offset leaves its data is never written.
static void StalkSetSpawnPointWord(Entity* place, uint32_t value) {
    if (place == nullptr) return;
    if (const uint8_t* word = ResolvePayloadOffset(place->GetPlacementRecord(), 36, 4))
        std::memcpy(const_cast<uint8_t*>(word), &value, 4);
}

void AIChip_Stalk::TakeSpawnPoint() {
    m_atSpawnPoint = 0;
    m_spawnPoint = nullptr;
    m_spawnPointId = -1;
    if (g_pEntityManager == nullptr || m_owner == nullptr || m_owner->GetId() == 0xFFFFFFFFu) return;
    const CActEntityManager::Range range = g_pEntityManager->IdRangeOfKind(kGuideInterestIdKind);
    if (range.first == range.second) return;
    auto* place = static_cast<Entity*>(CActEntityManager::IdTree::cast(range.first)->value);
    if (place == nullptr) return;
    m_spawnPoint = place;
    m_spawnPointId = int32_t(place->GetId());
    m_atSpawnPoint = 1;
    StalkSetSpawnPointWord(place, m_owner->GetId());
    EntityVec4 at{};
    place->GetPosition(&at);
    m_owner->SetPosition(at);
    m_owner->SetAngle(place->GetAngle());
    // The manager's placement steps leave a walker at its spawn point alone.
    if (CActStalkerManager* stalkers = GetStalkerManager())
        if (m_slot >= 0 && m_slot < int32_t(CActStalkerManager::kMaxStalkers)) stalkers->holds[m_slot] = 1;
}

void AIChip_Stalk::FreeSpawnPoint() {
    if (m_spawnPointId != -1 && g_pEntityManager != nullptr)
        // Looked up again: the place may have gone with its area while the walker stood there.
        StalkSetSpawnPointWord(g_pEntityManager->FindById(uint32_t(m_spawnPointId)), 0);
    m_spawnPoint = nullptr;
    m_spawnPointId = -1;
    m_atSpawnPoint = 0;
}

void AIChip_Stalk::OnSuspend(void* self, AIChip* by) {
    auto* chip = static_cast<AIChip_Stalk*>(self);
    if (by == nullptr || by->m_kind != kStalkInterestKind) return;
    AIChipHandle& h = chip->m_handles[eWalkOrDash];
    if (h.chip != nullptr && chip->m_children == h.chip) AIChip::Abandon(&h);
}

// The walker's map icon stays on the map when the stalking ends (a scenario chip may take over the
// walker), so it runs as a queue of its own under the walker's root, not under this chip. The queue goes
// after the root's last child queue: the runner is stepping one of them, and a queue put in front would
// take that one's place in the slot being stepped.
void AIChip_Stalk::StartUnderRoot(AIChip* chip) {
    if (chip == nullptr) return;
    AIChip* root = GetRootAIChip(m_owner);
    if (root == nullptr) {
        // No translator (the chip runs in a slot of its own): nothing outlives it, so it keeps the icon.
        StoryStartChild(chip);
        return;
    }
    chip->SetState(kAIChipStateLinked);
    // The stalk chip itself at the root: the icon becomes a sibling queue of the root, which the slot keeps
    // when the root ends.
    AIChip* last = root == this ? root : root->m_children;
    if (last == nullptr) {
        root->m_children = chip;
        return;
    }
    while (AIChipQueueTail(last)->m_follow != nullptr) last = AIChipQueueTail(last)->m_follow;
    AIChipQueueTail(last)->m_follow = chip;
}

void AIChip_Stalk::StartLook(Entity* player) {
    StalkerChipHooks& hooks = GetStalkerChipHooks();
    if (hooks.createLook != nullptr) StoryStartChild(hooks.createLook(player), &m_handles[eLook]);
}

// Resume points: 326 and 328 standing at a spawn point, 416 following, 453 walking, 473 dashing, 483
// turning, 488 following again.
int32_t AIChip_Stalk::Update() {
    if (m_set == 0) Begin();
    StalkerChipHooks& hooks = GetStalkerChipHooks();
    Entity* player = m_player.get();
    const bool talk = StoryTalkActive() != 0;
    switch (State()) {
    case kAIChipStateBegin: {
        StoryChipHooks& story = GetStoryChipHooks();
        if (story.createMapIcon != nullptr) StartUnderRoot(story.createMapIcon(kGuideMapIcon, kGuideMapHeadingSource));
        StartLook(player);
        if (auto* shoes = static_cast<AIChip_AutoShoes*>(CreateAIChipAutoShoes())) {
            shoes->Begin();
            StoryStartChild(shoes);
        }
        if (m_atSpawnPoint != 0) {
            StalkSetCollision(m_owner, true);
            GetReactBody().SetGroundCollision(m_owner, true);
            SetState(326);
            return kAIChipRunning;
        }
        SetState(488);
        [[fallthrough]];
    }
    case 488: {
        if (player == nullptr) return kAIChipFailed;
        if (hooks.createOutOfSight != nullptr) StoryStartChild(hooks.createOutOfSight(player), &m_handles[eOutOfSight]);
        const bool fading = hooks.screenFading != nullptr && hooks.screenFading() != 0;
        if (!talk && !fading) {
            GetReactBody().SetGroundCollision(m_owner, false);
            if (hooks.createTrace != nullptr && StoryStartChild(hooks.createTrace(player), &m_handles[eTrace]))
                m_tracing = 1;
        }
        SetState(416);
        return kAIChipRunning;
    }
    case 326:
    case 328:
        if (StoryMotionEnded(m_owner) != 0) StoryPlayEntry(m_owner, kStalkStandMotion);
        SetState(328);
        return kAIChipRunning;
    case 416: {
        if (StoryChildRunning(m_handles[eOutOfSight])) {
            StalkSetCollision(m_owner, true);
            // Slim while it keeps close behind the player, so that it does not shove him along.
            GetReactBody().SetCollisionSize(m_owner, kStalkFollowSize);
            if (talk) {
                AIChip::Abandon(&m_handles[eLook]);
                m_lookTimer = 0;
            } else if (!StoryChildRunning(m_handles[eLook]) && !StoryChildRunning(m_handles[eTiedHands]) && m_lookTimer == 0) {
                StartLook(player);
            }
            // Only a companion of human-info kind 1 takes the player by the hand.
            const bool companion = m_owner->m_info != nullptr && human_draw::CHumanInfo::GetKindCode(m_owner->m_info) == 1;
            // The hand is let go only while the conversation actually talks, not while it sets up or closes.
            const bool talking = talk && GetChipPoseBody().ConversationState() == kConversationStateTalking;
            const bool mayHold = companion && player != nullptr && !talking &&
                                 (hooks.playerMayHoldHands == nullptr || hooks.playerMayHoldHands() != 0);
            if (mayHold) {
                if (!StoryChildRunning(m_handles[eTiedHands]) && m_tracing != 0 && hooks.createTiedHands != nullptr &&
                    StoryStartChild(hooks.createTiedHands(player, m_owner), &m_handles[eTiedHands])) {
                    if (hooks.createStepControl != nullptr)
                        StoryStartChild(hooks.createStepControl(), &m_handles[eStepControl]);
                    AIChip::Abandon(&m_handles[eLook]);
                    m_lookTimer = 0;
                }
            } else {
                AIChip::Abandon(&m_handles[eTiedHands]);
                AIChip::Abandon(&m_handles[eStepControl]);
            }
            // Close to the player the walker looks around more (the setter caps the chance at 100).
            if (player != nullptr && StalkGround2(StalkerPositionOf(m_owner), StalkerPositionOf(player)) <= kStalkNearPlayer2)
                m_owner->SetInterestLevel(m_owner->m_interestLevel + kStalkLookAroundRise);
            if (m_lookTimer < kStalkLookLimit) ++m_lookTimer;
            if (m_lookTimer > kStalkLookRestart) AIChip::Abandon(&m_handles[eLook]);
            return kAIChipRunning;
        }
        // The player got away: call him and go after him.
        m_lookTimer = 0;
        for (Handle h : {eTiedHands, eStepControl, eTrace, eLook}) AIChip::Abandon(&m_handles[h]);
        m_tracing = 0;
        auto* voice = static_cast<AIChip_StalkAimVoice*>(CreateAIChipStalkAimVoice());
        if (voice != nullptr) {
            CActStalkerManager* stalkers = GetStalkerManager();
            voice->Begin(stalkers != nullptr && m_slot >= 0 && m_slot < 2 ? stalkers->values[m_slot] : 2);
        }
        StoryStartChild(voice, &m_handles[eVoice]);
        GetReactBody().SetGroundCollision(m_owner, false);
        const int32_t playerId = player != nullptr ? int32_t(player->GetId()) : -1;
        if (m_walkMode != 0) {
            auto* walk = static_cast<AIChip_WalkToEntity*>(CreateAIChipWalkToEntity());
            if (walk != nullptr) walk->BeginById(playerId, 0, 1.2f, 2.0f, 3.0f);
            StoryStartChild(walk, &m_handles[eWalkOrDash]);
            SetState(453);
        } else {
            auto* dash = static_cast<AIChip_DashToEntity*>(CreateAIChipDashToEntity());
            if (dash != nullptr) dash->Begin(player, 0, 0.0f, 1.25f, 5.0f, 0, 2.0f, 1, 0);
            StoryStartChild(dash, &m_handles[eWalkOrDash]);
            SetState(473);
        }
        return kAIChipRunning;
    }
    case 473:
        if (StoryChildRunning(m_handles[eWalkOrDash])) {
            if (!talk) return kAIChipRunning;
            // A conversation interrupts the dash: the next chase is a walk.
            AIChip::Abandon(&m_handles[eWalkOrDash]);
            m_walkMode = 1;
        }
        m_delay = kStalkTurnDelay;
        SetState(483);
        return kAIChipRunning;
    case 453:
        // The walk only bridges a conversation: once it is over the stalker turns and follows again.
        if (StoryChildRunning(m_handles[eWalkOrDash]) && talk) return kAIChipRunning;
        AIChip::Abandon(&m_handles[eWalkOrDash]);
        m_walkMode = 0;
        m_delay = kStalkTurnDelay;
        SetState(483);
        return kAIChipRunning;
    case 483: {
        AIChip::Abandon(&m_handles[eVoice]);
        GetReactBody().SetGroundCollision(m_owner, false);
        EntityVec4 p{};
        if (player != nullptr) player->GetPosition(&p);
        if (hooks.createTurn != nullptr) StoryPushChip(this, hooks.createTurn(p));
        SetState(488);
        return kAIChipRunning;
    }
    default:
        return kAIChipRunning;
    }
}

void AIChip_Stalk::Exit() {
    if (m_owner == nullptr) return;
    StalkSetCollision(m_owner, false);
    if (CActStalkerManager* stalkers = GetStalkerManager()) stalkers->UnregisterStalker(int32_t(m_owner->GetId()));
    FreeSpawnPoint();
    m_owner->m_statusWord &= ~kStalkWalkerFlag;
    if (CActionWandererManager* wanderers = StalkWandererManager()) wanderers->MoveWanderer(m_owner, eWandererWatching);
}

void AIChip_StalkHaveBag::Begin() {
    if (m_owner != nullptr && m_owner->m_motion != nullptr) m_owner->m_motion->SetActionSet(kGuideBagActionSet);
}

int32_t AIChip_StalkHaveBag::Update() {
    if (State() != kAIChipStateBegin) return kAIChipRunning;
    auto* bag = static_cast<AIChip_HaveBag*>(CreateAIChipHaveBag());
    if (bag != nullptr) bag->Begin();
    StoryStartChild(bag);
    AIChip_Stalk* stalk = AIChip_Stalk::Create();
    if (stalk != nullptr) stalk->Begin();
    StoryStartChild(stalk);
    SetState(66);
    return kAIChipRunning;
}

// ---- trace by id

void AIChip_MinegawaTrace::Begin(int32_t targetId) {
    m_set = 1;
    m_targetId = targetId;
    m_offset = EntityVec4{0.75f, 0.0f, 1.0f, 0.0f};
}

// Resume points: 32 looking the target up, 49 following, 52 waiting after losing it.
int32_t AIChip_MinegawaTrace::Update() {
    if (m_set == 0 && m_begun) Begin(int32_t(m_setup.w[0]));
    StalkerChipHooks& hooks = GetStalkerChipHooks();
    if (State() == kAIChipStateBegin) {
        StoryPlayEntry(m_owner, kStandEntry);
        SetState(32);
    }
    if (State() == 32 || State() == 52) {
        Entity* found = g_pEntityManager != nullptr ? g_pEntityManager->FindById(uint32_t(m_targetId)) : nullptr;
        if (found == nullptr) return kAIChipRunning;
        m_target.reset(found);
        SetState(49);
    }
    Entity* target = m_target.get();
    if (target == nullptr) {
        AIChip::Abandon(&m_trace);
        StoryPlayEntry(m_owner, kStandEntry);
        m_delay = kLostDelay;
        SetState(52);
        return kAIChipRunning;
    }
    if (hooks.standing != nullptr && hooks.standing(target) != 0) {
        AIChip::Abandon(&m_trace);
        if (hooks.standing(m_owner) == 0) StoryPlayEntry(m_owner, kStandEntry);
    } else if (!StoryChildRunning(m_trace) && hooks.createTraceAt != nullptr) {
        StoryStartChild(hooks.createTraceAt(target, m_offset), &m_trace);
    }
    return kAIChipRunning;
}

AIChip* CreateAIChipStalkAimVoice() { return CreateAIChipOfKind<AIChip_StalkAimVoice>(AIChip_StalkAimVoice::kKind); }
