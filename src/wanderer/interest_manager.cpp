/*
 * Keeps the spots of the stage where passers-by stop, and fills them either by drawing in walkers
 * nearby or by spawning a new one out of the camera's sight. CreateEntity turns a placement record
 * into the Interest subclass of its kind and links it into the open list. Each pass of
 * SpawnOrRecruit walks that list and ends in Attach, which starts a chip on the chosen walker.
 * Occupy and Release then count the places and move the interest between the open and the full
 * list, so a full interest isn't visited. Smoking corners, queues, crowds and dates also share a
 * team, held by id because the team action can delete it first.
 */
#include "src/wanderer/interest_manager.h"

#include <cstring>
#include <new>

#include "engine/base/angle.h"
#include "engine/base/heap.h"
#include "engine/gs/render_context.h"
#include "engine/system/debug_output.h"
#include "src/action/action_manager.h"
#include "src/entity/entity_registry.h"
#include "src/fighter/fighter.h"
#include "src/fighter/stalker_manager.h"
#include "src/human.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"
#include "src/msg/ccc.h"
#include "src/scene/culling.h"
#include "src/stage/stage_action.h"
#include "src/util/collision_query.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/interest_chip.h"
#include "src/wanderer/interest_group.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/team_action.h"
#include "src/wanderer/walker_generator.h"
#include "src/action/listed_entity_managers.h"

namespace {

constexpr int32_t kInterestPathGroupManagerId = 28;
constexpr int32_t kInterestStageActionId = 7;
constexpr int32_t kInterestMaxCapacity = 255;

template <class T>
bool InterestRead(const uint8_t* p, size_t size, size_t at, T* out) {
    // Testing `at` first keeps the subtraction from wrapping, which a plain at + sizeof(T) > size
    // could do with a huge `at`. On failure *out stays as it was. The memcpy allows any alignment
    // of the payload.
    if (at > size || size - at < sizeof(T)) return false;
    std::memcpy(out, p + at, sizeof(T));
    return true;
}

// The start of a block named by the self-relative offset stored at `at`, checked to hold `length` bytes.
bool InterestBlock(const uint8_t* p, size_t size, size_t at, size_t length, size_t* start) {
    // The offset counts from the place where it is stored, not from the start of the payload: 20
    // stored at 36 names byte 56. Zero means there is no block. The sum is made in 64 bits so that
    // a negative offset is caught before it turns into a size.
    int32_t offset = 0;
    if (!InterestRead(p, size, at, &offset) || offset == 0) return false;
    const int64_t s = int64_t(at) + offset;
    if (s < 0 || uint64_t(s) > size || size - size_t(s) < length) return false;
    *start = size_t(s);
    return true;
}

CActionWandererManager* InterestWanderers() {
    return GetWandererManager();
}

uint32_t InterestFrameCounter() { return g_pActionManager != nullptr ? g_pActionManager->m_frameCounter : 0; }

// Drops a point onto the ground: from `up` above to 100.0 below, the hit or the end point.
EntityVec4 InterestGround(const EntityVec4& p, float up) {
    Brix::vec4 from{p.x, p.y + up, p.z, 0};
    Brix::vec4 to{p.x, p.y + up - 100.0f, p.z, 0};
    const Brix::vec4 hit = CheckLineCollision(nullptr, from, to, 0xFFFF, nullptr);
    return EntityVec4{hit.x, hit.y, hit.z, 0};
}

// The camera sees the sphere of 1.0 around the spot raised by 1.0 (the current thread's camera view; the
// identity without a render context).
bool InterestSpotSeen(const EntityVec4& spot) {
    // Without the culling object the spot counts as unseen, so this check alone doesn't hold back
    // a spawn.
    if (g_pCullingFOV == nullptr) return false;
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float c[3] = {spot.x, spot.y + 1.0f, spot.z};
    const vqd::render_context* rc = vqd::gs_current_render_context();
    const float (*view)[4] = rc != nullptr ? rc->transform.view.m : reinterpret_cast<const float (*)[4]>(kIdentity);
    return g_pCullingFOV->IsSphereVisible(nullptr, c, 1.0f, view) != 0;
}

// A missing conversation action counts as not busy.
bool InterestConversationBusy() {
    auto* cccc = dynamic_cast<CCCC*>(GetActionById(kCCCCActionId));
    return cccc != nullptr && cccc->m_busyWord != 0;
}

}  // namespace

// Fills the placement from the fixed head (position at 0, heading at 12) and two blocks reached
// through the offsets stored at 36 and 44. Every range is checked before the first write to *out,
// so a false return leaves it unchanged.
bool ReadInterestPlacement(const uint8_t* payload, size_t size, InterestPlacement* out) {
    if (payload == nullptr || out == nullptr) return false;
    float xyz[3];
    int16_t heading = 0;
    if (!InterestRead(payload, size, 0, &xyz) || !InterestRead(payload, size, 12, &heading)) return false;
    size_t words = 0, block = 0;
    if (!InterestBlock(payload, size, 36, sizeof(out->words), &words)) return false;
    if (!InterestBlock(payload, size, 44, 24, &block)) return false;
    out->position = EntityVec4{xyz[0], xyz[1], xyz[2], 0};
    out->heading = heading;
    std::memcpy(out->words, payload + words, sizeof(out->words));
    float local[3];
    int16_t blockHeading = 0;
    // The second block holds the radius at 0, the local offset at 4, the heading at 16 and the
    // scenario flag at 20. That makes the 24 bytes checked above, so these copies need no checks
    // of their own.
    std::memcpy(&out->radius, payload + block, 4);
    std::memcpy(local, payload + block + 4, 12);
    std::memcpy(&blockHeading, payload + block + 16, 2);
    std::memcpy(&out->scenarioFlag, payload + block + 20, 4);
    out->localOffset = EntityVec4{local[0], local[1], local[2], 0};
    out->blockHeading = blockHeading;
    return true;
}

// ---- InterestGroup

bool InterestGroup::AddInterest(Interest* interest) {
    // Counts the interests a full group turns away as well, so it can be larger than m_count,
    // which is the number of array entries in use.
    ++m_memberCount;
    if (m_count >= kInterestGroupCapacity) return false;
    m_interests[m_count++] = interest;
    return true;
}

void InterestGroup::RemoveInterest(Interest* interest) {
    for (int32_t i = 0; i < m_count; ++i) {
        if (m_interests[i] != interest) continue;
        // Closes the gap so that the first m_count entries stay filled and in their order.
        for (int32_t j = i + 1; j < m_count; ++j) m_interests[j - 1] = m_interests[j];
        m_interests[--m_count] = nullptr;
        break;
    }
    if (m_memberCount > 0) --m_memberCount;
}

// ---- Interest

Interest::Interest() { m_recruitTimer = (Random15() % 5) * 60; }

Interest::~Interest() {
    // Callbacks may unregister others: call over a copy, then forget them.
    const std::vector<GoneCallback> gone = m_gone;
    // Emptied before the calls, so a callback that unregisters itself or another finds nothing
    // left to erase. The copy still calls every callback registered at the start.
    m_gone.clear();
    for (const GoneCallback& c : gone) c.function(c.context);
    // The group may have been deleted before its interest. The pointer is used only if the id
    // still leads to the same object.
    if (m_groupId != 0 && g_pEntityManager != nullptr && m_group != nullptr &&
        g_pEntityManager->FindById(uint32_t(m_groupId)) == m_group)
        m_group->RemoveInterest(this);
}

void Interest::AddGoneCallback(void (*function)(void*), void* context) { m_gone.push_back({function, context}); }

// Removes the first entry with this context and no more, so each AddGoneCallback needs its own
// removal.
void Interest::RemoveGoneCallback(void* context) {
    for (size_t i = 0; i < m_gone.size(); ++i)
        if (m_gone[i].context == context) {
            m_gone.erase(m_gone.begin() + long(i));
            return;
        }
}

// Draws the wait until the next recruiting, shorter for a higher level. Level 0 gives 0 to 599
// passes, level 50 gives 0 to 299, and level 100 makes d 0, which becomes 1 so that the modulo is
// defined and the wait is 0.
void Interest::RearmTimer() {
    uint32_t d = 6000u - 60u * uint32_t(m_level);
    if (d < 2) d = 1;
    m_recruitTimer = int32_t((uint32_t(Random15()) % d) / 10u);
}

// Tests the kind mask and the walker's state before it asks Accepts. The order matters because
// Accepts may change the interest: a second comer accepted by InterestDate moves its join time.
// Don't call this merely to look.
bool Interest::IsCandidate(Human* human) {
    if (human == nullptr || (human->m_interestMask & m_kindsMask) == 0) return false;
    if ((human->m_statusWord & (kWalkerHeldByChip | kWalkerTurning)) != 0) return false;
    if (Accepts(human) != 1) return false;
    return (human->m_statusWord & (kWalkerPairLeader | kWalkerPairFollower | kWalkerCarriesSecond |
                                   kWalkerCarriesFirst)) == 0;
}

// Base recruiting: counts the timer down one step a call, then draws in several walkers at once.
// SpawnOrRecruit calls it only for interests on the open list.
void Interest::Recruit() {
    if (m_recruitTimer > 0) {
        --m_recruitTimer;
        return;
    }
    if (m_full != 0) return;
    // Draws from 0 up to the number of free places: with capacity 4 and 1 occupant, 0 to 3. A draw
    // of 0 leaves the timer at 0, so the next call draws again without a wait.
    const int32_t n = Random15() % (m_capacity - m_occupants + 1);
    if (n == 0) return;
    if (CActionWandererManager* wanderers = InterestWanderers()) {
        int32_t attached = 0;
        wanderers->FindWanderingNear(m_position, m_radius);
        for (Human* h : wanderers->TakeQueryList()) {
            if (attached >= n || attached >= m_capacity) break;
            // The two levels must add up to more than 100: 60 with 40 is refused, 61 with 40 is
            // taken.
            if (!IsCandidate(h) || h->m_interestLevel + m_level <= 100) continue;
            Attach(h);
            ++attached;
        }
    }
    RearmTimer();
}

// Hands the walker the base chip with the settings of the visit. The owner is set before the chip
// is created, and the walker is interrupted only after Begin has filled the chip in. Without a
// chip the walker keeps what it was doing.
void Interest::AttachBase(Human* human, int32_t kind, float radius, int32_t teamId, int32_t walk, int32_t back,
                          int32_t extra) {
    AIChipRunner::SetCurrentOwner(human);
    auto* chip = static_cast<AIChip_InterestBase*>(CreateAIChipInterestBase());
    if (chip == nullptr) return;
    chip->Begin(this, kind, radius, teamId, walk, back, extra);
    human->InterruptWithAIChip(chip);
}

void Interest::Attach(Human* human) {
    struct Setup {
        float radius;
        int8_t team;  // -1 none, 0 team 0, 1 the smoking team
        uint8_t walk, back, extra;
    };
    // Indexed by interest kind, so the order of the rows is fixed and a new kind needs its row
    // here as well as its case in CreateEntity. Kind 3, for instance, passes radius 0.8 and team
    // 0, while kind 5 passes 0.1 and the id of the corner's own team.
    static const Setup kSetups[17] = {
        {1.0f, -1, 0, 1, 0},  {0.001f, -1, 1, 0, 0}, {1.0f, -1, 0, 1, 0},  {0.8f, 0, 1, 1, 0},
        {1.0f, -1, 0, 1, 0},  {0.1f, 1, 1, 1, 0},    {1.0f, -1, 1, 1, 0},  {1.0f, -1, 0, 1, 0},
        {1.0f, -1, 0, 1, 0},  {0.35f, -1, 0, 0, 0},  {0.1f, 1, 1, 1, 0},   {1.0f, -1, 0, 1, 0},
        {1.0f, -1, 0, 1, 0},  {0.25f, -1, 1, 1, 1},  {0.25f, -1, 1, 1, 1}, {1.0f, -1, 0, 1, 0},
        {1.0f, -1, 0, 1, 0},
    };
    // A kind outside the table gets row 0.
    const Setup s = m_interestKind >= 0 && m_interestKind < 17 ? kSetups[m_interestKind] : kSetups[0];
    int32_t team = -1;
    if (s.team == 0) team = 0;
    if (s.team == 1) {
        auto* smoking = dynamic_cast<InterestSmoking*>(this);
        // A corner whose team couldn't be made passes -1, the same as a kind without a team.
        team = smoking != nullptr && smoking->m_team != nullptr ? int32_t(smoking->m_teamRef) : -1;
    }
    AttachBase(human, m_interestKind, s.radius, team, s.walk, s.back, s.extra);
}

// Sets a freshly spawned walker down near the spot and starts its visit at once, without asking
// IsCandidate or comparing levels.
void Interest::Place(Human* human) {
    if (human == nullptr) return;
    EntityVec4 p = m_spot;
    // Kind 3 starts half a unit in front of the spot along its direction, and kinds 1, 2, 13 and
    // 14 a whole unit behind it. The others are shifted along x by one unit per occupant, which is
    // no shift when SpawnOrRecruit calls, since it spawns only at an empty interest.
    if (m_interestKind == 3) {
        p = EntityVec4{m_spot.x + m_direction.x * 0.5f, m_spot.y, m_spot.z + m_direction.z * 0.5f, 0};
    } else if (m_interestKind == 1 || m_interestKind == 2 || m_interestKind == 13 || m_interestKind == 14) {
        p = EntityVec4{m_spot.x - m_direction.x, m_spot.y, m_spot.z - m_direction.z, 0};
    } else {
        p.x += float(m_occupants);
    }
    // The ray starts 1.0 above the point, so ground slightly higher than the spot is still hit.
    const EntityVec4 ground = InterestGround(p, 1.0f);
    human->SetPositionRaw(ground);
    // The stored position has to jump along with the raw one, or the two would disagree after the
    // move.
    human->m_storedPosition = ground;
    m_placed = 1;
    Attach(human);
    RearmTimer();
}

int32_t Interest::Accepts(Human*) { return 1; }

// Takes one place and returns 1, or returns 0 when none is left. With capacity 2 the second call
// moves the interest to the full list, which stops both spawning and recruiting there until a
// Release.
int32_t Interest::Occupy(Human* human) {
    if (m_occupants >= m_capacity) return 0;
    ++m_occupants;
    if (m_occupants >= m_capacity) {
        if (CActInterestManager* manager = CActInterestManager::Get()) manager->MoveToFullList(this);
        m_full = 1;
    }
    const int32_t id = human != nullptr ? int32_t(human->GetId()) : -1;
    // A slot of -1 is free, and the first free one takes the walker's id.
    for (int32_t& slot : m_slots)
        if (slot == -1) {
            slot = id;
            break;
        }
    return 1;
}

// Gives one place back. The count drops even if no slot holds this walker's id, so call it once
// for each Occupy that returned 1.
int32_t Interest::Release(Human* human) {
    if (m_occupants == 0) return 0;
    m_placed = 0;
    // Has to run before the count drops, since it compares the old count with the capacity.
    // MoveToOpenList does nothing for an interest that is already open.
    if (m_full != 0 || m_occupants >= m_capacity) {
        if (CActInterestManager* manager = CActInterestManager::Get()) manager->MoveToOpenList(this);
        m_full = 0;
    }
    --m_occupants;
    const int32_t id = human != nullptr ? int32_t(human->GetId()) : -1;
    for (int32_t& slot : m_slots)
        if (slot == id) {
            slot = -1;
            break;
        }
    return 1;
}

// True when the spot lies within about 72 degrees of the walker's heading, as the cosine must
// reach 0.3. A spot straight to the side gives 0 and fails.
bool Interest::Faces(Human* human) const {
    EntityVec4 p;
    human->GetPosition(&p);
    const float dx = m_spot.x - p.x, dy = m_spot.y - p.y, dz = m_spot.z - p.z;
    const float d2 = dx * dx + dy * dy + dz * dz;
    // Within 0.01 of the spot there is no useful direction, so it counts as faced. This also keeps
    // the division below away from zero.
    if (d2 <= 0.0001f) return true;
    const float len = std::sqrt(d2);
    const EntityVec4 f = human->GetHeadingDir0();
    return (f.x * dx + f.y * dy + f.z * dz) / len >= 0.3f;
}

int32_t InterestSit::Accepts(Human* human) { return (human->m_statusWord & kWalkerCarriesFirst) != 0 ? 0 : 1; }

// A begging spot draws one of the player's followers, not a passer-by of the crowd.
void InterestOnedari::Recruit() {
    // There is no timer here: while no conversation is running, each call looks for a follower.
    if (g_pActionManager == nullptr || InterestConversationBusy()) return;
    CActStalkerManager* stalkers = GetStalkerManager();
    if (stalkers == nullptr) return;
    int32_t slot = -1;
    // A slot's state word is its registration value: 1 is a follower that stays by the player.
    for (int32_t s = 0; s < int32_t(CActStalkerManager::kMaxStalkers) && slot < 0; ++s)
        if (stalkers->values[s] == 1) slot = s;
    // Only the first slot in state 1 is considered. If that follower is too far away or not
    // interested, no other one is tried in this call.
    if (slot < 0) return;
    float at[4] = {};
    stalkers->GetStalkerPosition(slot, at);
    const float dx = at[0] - m_position.x, dy = at[1] - m_position.y, dz = at[2] - m_position.z;
    if (dx * dx + dy * dy + dz * dz >= m_radius * m_radius) return;
    const int32_t id = stalkers->stalkerIds[slot];
    Entity* entity = id != -1 && g_pEntityManager != nullptr ? g_pEntityManager->FindById(uint32_t(id)) : nullptr;
    auto* follower = dynamic_cast<Human*>(entity);
    if (follower == nullptr) return;
    // Here reaching 100 is enough (a passer-by needs more than 100).
    if (follower->m_interestLevel == 0 || follower->m_interestLevel + m_level < 100) return;
    // The flag packs the group into the high 16 bits and the bit into the low 16: 0x00030005 is
    // group 3, bit 5. Zero means that the interest has no flag.
    if (m_scenarioFlag != 0) CScenarioState::SetFlag(int32_t(m_scenarioFlag >> 16), int32_t(m_scenarioFlag & 0xFFFFu), 1);
    Attach(follower);
    // Remembered so that the same flag can be cleared when the begging ends.
    stalkers->beggingFlag = m_scenarioFlag;
}

// Starts the avoid chip directly instead of the base chip, so the setup table plays no part for
// this kind.
void InterestAvoid::Attach(Human* human) {
    AIChipRunner::SetCurrentOwner(human);
    auto* chip = static_cast<AIChip_InterestAvoid*>(CreateAIChipInterestAvoid());
    if (chip == nullptr) return;
    chip->Begin(this);
    human->InterruptWithAIChip(chip);
}

namespace {

// Tells the team's members that it ends and removes it. The team action may already be gone (it deletes
// its teams with it): then there is nothing to touch.
template <class T>
void InterestDissolveTeam(T*& team, uint32_t& ref) {
    // Both the id and the pointer must match, because a team that is already gone leaves the
    // pointer dangling.
    CActionTeam* teams = GetTeamAction();
    if (team != nullptr && teams != nullptr && teams->FindTeam(ref) == team) {
        // The members are told while the team still exists, so this has to come before Remove.
        team->m_event = 0;
        team->NotifyAll(nullptr);
        teams->Remove(team);
    }
    // Cleared in either case, so dissolving twice, as in Reset and later in the destructor, does
    // nothing the second time.
    team = nullptr;
    ref = 0xFFFFFFFFu;
}

// Creates a team in the instance heap category and stores its id in *ref, or 0xFFFFFFFF if the
// creation failed. Without a team action it returns before touching *ref.
template <class T>
T* InterestNewTeam(int32_t expected, bool selfDeleting, uint32_t* ref = nullptr) {
    CActionTeam* teams = GetTeamAction();
    if (teams == nullptr) return nullptr;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    T* team = teams->CreateTeam<T>(expected, selfDeleting);
    vqd::heap_pop_category();
    if (ref != nullptr) *ref = team != nullptr ? team->m_id : 0xFFFFFFFFu;
    return team;
}

}  // namespace

InterestSmoking::~InterestSmoking() { InterestDissolveTeam(m_team, m_teamRef); }
void InterestSmoking::Reset() {
    InterestDissolveTeam(m_team, m_teamRef);
    // The old team is dissolved first. Overwriting the pointer alone would leave that team in the
    // team action and its members untold.
    m_team = InterestNewTeam<TeamSmoking>(m_capacity, false, &m_teamRef);
}

InterestLine::~InterestLine() { InterestDissolveTeam(m_team, m_teamRef); }
void InterestLine::Reset() {
    InterestDissolveTeam(m_team, m_teamRef);
    m_team = InterestNewTeam<TeamLine>(m_capacity < 7 ? m_capacity : 7, false, &m_teamRef);
}

// Sends one walker at a time to the end of the queue. Attach sets m_busy, and while it is set
// nobody else is called.
void InterestLine::Recruit() {
    if (m_busy != 0 || m_occupants >= m_capacity) return;
    CActionWandererManager* wanderers = InterestWanderers();
    if (wanderers == nullptr) return;
    wanderers->FindWanderingNear(m_position, m_radius);
    for (Human* h : wanderers->TakeQueryList()) {
        if (!IsCandidate(h) || h->m_interestLevel + m_level <= 100) continue;
        Attach(h);
        return;
    }
}

void InterestLine::Attach(Human* human) {
    // The queue holds 8: a newcomer past that has no one to stand behind safely.
    if (m_queueLength >= kInterestLineQueue) return;
    AIChipRunner::SetCurrentOwner(human);
    auto* chip = static_cast<AIChip_InterestLine*>(CreateAIChipInterestLine());
    // A refused chip leaves the line as it was: nobody walks to its end, so it stays free to recruit.
    if (chip == nullptr) return;
    m_busy = 1;
    // Read before the newcomer is appended, or it would be told to stand behind itself. The first
    // in the queue stands behind the interest and gets the head mark 1.
    Entity* ahead = m_queueLength > 0 ? static_cast<Entity*>(m_queue[m_queueLength - 1]) : this;
    const int32_t head = m_queueLength == 0 ? 1 : 0;
    m_queue[m_queueLength++] = human;
    chip->Begin(this, ahead, m_team != nullptr ? int32_t(m_teamRef) : -1, head);
    human->InterruptWithAIChip(chip);
}

void InterestLine::RemoveFromQueue(Human* human) {
    for (int32_t i = 0; i < m_queueLength; ++i) {
        if (m_queue[i] != human) continue;
        // The order has to survive, since the last entry is the one the next newcomer stands
        // behind.
        for (int32_t j = i + 1; j < m_queueLength; ++j) m_queue[j - 1] = m_queue[j];
        m_queue[--m_queueLength] = nullptr;
        return;
    }
}

// Refuses everyone until the join time has passed, and also while the current crowd's team isn't
// ready. After that the walker must be without the first carried item and face the spot.
int32_t InterestCrowd::Accepts(Human* human) {
    if (InterestFrameCounter() <= m_joinTime) return 0;
    if (CActionTeam* teams = GetTeamAction()) {
        if (TeamCrowd* team = teams->Find<TeamCrowd>(m_teamId); team != nullptr && team->m_ready == 0) return 0;
    }
    if ((human->m_statusWord & kWalkerCarriesFirst) != 0) return 0;
    return Faces(human) ? 1 : 0;
}

void InterestCrowd::Attach(Human* human) {
    CActionTeam* teams = GetTeamAction();
    TeamCrowd* team = teams != nullptr && m_teamId != -1 ? teams->Find<TeamCrowd>(m_teamId) : nullptr;
    if (team != nullptr) {
        uint32_t delay = 300;
        const int32_t teamId = m_teamId;
        // This newcomer fills the crowd: with capacity 5 and 4 observers it is the fifth. The
        // interest then forgets the team, so the next walker founds a new crowd, and the pause
        // grows from 300 to 1800 frames.
        if (team->GetObserverCount() >= m_capacity - 1) {
            m_teamId = -1;
            delay = 1800;
        }
        m_joinTime = InterestFrameCounter() + delay;
        AttachBase(human, 12, 1.0f, teamId, 1, 1, 0);
        return;
    }
    // With no crowd to join, the walker founds one as kind 8 and must come within 0.05 of the
    // spot, while those who join come as kind 12 with 1.0.
    TeamCrowd* founded = InterestNewTeam<TeamCrowd>(m_capacity, true);
    m_teamId = founded != nullptr ? int32_t(founded->m_id) : -1;
    AttachBase(human, 8, 0.05f, m_teamId, 1, 1, 0);
}

// Judges either the second half of a waiting pair or, with no team, a first comer.
int32_t InterestDate::Accepts(Human* human) {
    if (InterestFrameCounter() < m_joinTime) return 0;
    CActionTeam* teams = GetTeamAction();
    TeamDate* team = teams != nullptr && m_teamId != -1 ? teams->Find<TeamDate>(m_teamId) : nullptr;
    if (team != nullptr) {
        if (team->GetObserverCount() != 1 || !Faces(human)) return 0;
        if ((human->m_statusWord & kWalkerCarriesSecond) != 0 || team->m_ready == 0) return 0;
        const Human* first = team->ObserverHuman(0);
        if (first == nullptr) return 0;
        // The two class numbers must lie on different sides of the limit: 3 and 7 make a pair, 3
        // and 5 don't.
        if ((human->m_classNumber > 5) == (first->m_classNumber > 5)) return 0;
        // Saying yes already closes the interest for 300 frames, before Attach has run.
        m_joinTime = InterestFrameCounter() + 300;
        return 1;
    }
    if ((human->m_statusWord & kWalkerCarriesSecond) != 0) return 0;
    return (human->m_statusWord & kWalkerCarriesFirst) == 0 || human->m_classNumber != 0 ? 1 : 0;
}

void InterestDate::Attach(Human* human) {
    CActionTeam* teams = GetTeamAction();
    TeamDate* team = teams != nullptr && m_teamId != -1 ? teams->Find<TeamDate>(m_teamId) : nullptr;
    if (team != nullptr) {
        // The pair is complete with this walker. The id is kept for the chip and cleared in the
        // interest, so that the next walker starts a new pair.
        const int32_t teamId = m_teamId;
        m_teamId = -1;
        AttachBase(human, 11, 1.0f, teamId, 1, 1, 0);
        return;
    }
    TeamDate* founded = InterestNewTeam<TeamDate>(2, true);
    m_teamId = founded != nullptr ? int32_t(founded->m_id) : -1;
    AttachBase(human, 7, 0.05f, m_teamId, 1, 1, 0);
}

// ---- CActInterestManager

CActInterestManager::CActInterestManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : EntityManagementMethod(id, priority, heapCategory, parentId) {}

// Deleting has to happen here, because once the base destructor runs, this class's overrides can
// no longer be reached.
CActInterestManager::~CActInterestManager() {
    DeleteAllEntities();
    DeleteAllDynamicCrowds();
}

CActInterestManager* CActInterestManager::Get() {
    return dynamic_cast<CActInterestManager*>(GetActionById(kInterestManagerActionId));
}

// The list is static and refilled on each call, so use the result before calling again.
std::vector<CActInterestManager::InStoreView>& CActInterestManager::Interests() {
    static std::vector<InStoreView> views;
    if (CActInterestManager* manager = Get()) {
        views.clear();
        for (int32_t i = 0; i < manager->m_inStoreCount; ++i) views.push_back(InStoreView{manager->m_inStore[i]->m_slots});
    }
    return views;
}

// Appends at the end. The interest must be on no list, as its old neighbours aren't mended here.
// The index, 0 for open and 1 for full, is what Unlink later uses to find the list.
void CActInterestManager::Link(List& list, ::Interest* interest, int32_t index) {
    interest->m_listPrevious = list.last;
    interest->m_listNext = nullptr;
    if (list.last != nullptr)
        list.last->m_listNext = interest;
    else
        list.first = interest;
    list.last = interest;
    ++list.count;
    interest->m_listIndex = index;
}

void CActInterestManager::Unlink(::Interest* interest) {
    // Any other index means that the interest is on no list, so a second call does nothing.
    if (interest->m_listIndex != 0 && interest->m_listIndex != 1) return;
    List& list = interest->m_listIndex == 0 ? m_open : m_full;
    if (interest->m_listPrevious != nullptr)
        interest->m_listPrevious->m_listNext = interest->m_listNext;
    else
        list.first = interest->m_listNext;
    if (interest->m_listNext != nullptr)
        interest->m_listNext->m_listPrevious = interest->m_listPrevious;
    else
        list.last = interest->m_listPrevious;
    interest->m_listNext = interest->m_listPrevious = nullptr;
    interest->m_listIndex = -1;
    --list.count;
}

void CActInterestManager::MoveToFullList(::Interest* interest) {
    // Without this test a repeated call would move the interest to the end of the same list.
    if (interest->m_listIndex == 1) return;
    Unlink(interest);
    Link(m_full, interest, 1);
}

void CActInterestManager::MoveToOpenList(::Interest* interest) {
    if (interest->m_listIndex == 0) return;
    Unlink(interest);
    Link(m_open, interest, 0);
}

// Builds the interest of one placement record. The payload, the capacity and the room for shops
// are checked before anything is allocated, and each failure returns null.
Entity* CActInterestManager::CreateEntity(PlacementRecord* record) {
    size_t size = 0;
    const uint8_t* payload = GetRecordPayload(record, &size);
    InterestPlacement placed;
    if (!ReadInterestPlacement(payload, size, &placed)) {
        vqd::debug_print("interest: placement payload out of its record\n");
        return nullptr;
    }
    const int32_t kind = placed.words[0];
    const int32_t capacity = placed.words[3];
    // At least one place is needed: Recruit divides by the free places plus one, and the slots are
    // sized by this number.
    if (capacity < 1 || capacity > kInterestMaxCapacity) {
        vqd::debug_print("interest: %d places is no capacity\n", capacity);
        return nullptr;
    }
    // The array of in-store interests has a fixed size, and the append further down relies on this
    // check.
    if (kind == kInterestKindInStore && m_inStoreCount >= kInStoreCapacity) {
        vqd::debug_print("interest: more than %d in-store interests\n", kInStoreCapacity);
        return nullptr;
    }

    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    // Stands only while the constructor runs and is cleared before the null test, so no path
    // leaves it set.
    PendingPlacementRecord = record;
    ::Interest* interest = nullptr;
    const char* name = "Interest";
    switch (kind) {
    case 1: interest = new (std::nothrow) InterestObserve, name = "InterestObserve"; break;
    case 3: interest = new (std::nothrow) InterestSit, name = "InterestSit"; break;
    case 5:
    case 10: interest = new (std::nothrow) InterestSmoking, name = "InterestSmoking"; break;
    case 6: interest = new (std::nothrow) InterestInStore, name = "InterestInStore"; break;
    case 7: interest = new (std::nothrow) InterestDate, name = "InterestDate"; break;
    case 8: interest = new (std::nothrow) InterestCrowd, name = "InterestCrowd"; break;
    case 9: interest = new (std::nothrow) InterestOnedari, name = "InterestOnedari"; break;
    case 15: interest = new (std::nothrow) InterestAvoid, name = "InterestAvoid"; break;
    case 16: interest = new (std::nothrow) InterestLine, name = "InterestLine"; break;
    // Kinds without a class of their own use the base class and differ only through their row in
    // the setup table and the tests on the kind.
    default: interest = new (std::nothrow) ::Interest; break;
    }
    PendingPlacementRecord = nullptr;
    if (interest == nullptr) {
        vqd::heap_pop_category();
        return nullptr;
    }
    interest->SetNameAndRegister(name);
    interest->SetPositionRaw(placed.position);
    interest->SetAngle(placed.heading);

    interest->m_interestKind = kind;
    interest->m_level = placed.words[1];
    interest->m_kindsMask = uint32_t(placed.words[2]);
    interest->m_capacity = capacity;
    interest->m_groupId = placed.words[4];
    interest->m_seat = uint8_t(placed.words[5] != 0);
    if (kind == 5 || kind == 10) interest->m_kindsMask &= ~kInterestSmokingMaskClear;
    // Seats, smoking corners, shops and queues are left alone in rain.
    interest->m_rain = (kind == 3 || kind == 4 || kind == 5 || kind == 6 || kind == 10 || kind == 16) ? 0 : 1;
    // One slot for each place, all free.
    interest->m_slots.assign(size_t(capacity), -1);

    // Turns the local offset about the vertical axis by the placement's heading. At a quarter turn
    // (16384) s is 1 and c is 0, so a local offset of 1 along z moves the spot by 1 along x.
    const int32_t h = placed.heading;
    const float s = vqd::angle16_sin(h & 0xFFFF), c = vqd::angle16_cos(h & 0xFFFF);
    const EntityVec4& l = placed.localOffset;
    interest->m_spot = EntityVec4{placed.position.x + l.x * c + l.z * s, placed.position.y + l.y,
                                  placed.position.z - l.x * s + l.z * c, 0};
    // The block's heading is used as it is, without adding the placement's, so the direction
    // doesn't turn with the placement.
    interest->m_heading = placed.blockHeading;
    interest->m_direction = EntityVec4{vqd::angle16_sin(placed.blockHeading & 0xFFFF), 0,
                                       vqd::angle16_cos(placed.blockHeading & 0xFFFF), 0};
    if (interest->m_groupId != 0) {
        Entity* e = g_pEntityManager != nullptr ? g_pEntityManager->FindById(uint32_t(interest->m_groupId)) : nullptr;
        auto* group = dynamic_cast<InterestGroup*>(e);
        if (group != nullptr && group->AddInterest(interest)) {
            interest->m_group = group;
        } else {
            // A missing or full group clears the id, so the destructor won't try to remove the
            // interest from a group that didn't take it.
            interest->m_groupId = 0;
        }
    }
    interest->m_radius = placed.radius;
    interest->m_radiusSquared = placed.radius * placed.radius;
    interest->m_scenarioFlag = placed.scenarioFlag;
    Link(m_open, interest, 0);
    // Deals out the phases 0, 1, 2 in turn, so that about a third of the interests may spawn in
    // any one pass.
    interest->m_phase = m_phase;
    m_phase = (m_phase + 1) % 3;
    if (kind == kInterestKindInStore) m_inStore[m_inStoreCount++] = interest;
    // Made here and not in the constructor, because the capacity is known only now. The interest's
    // Reset and destructor dissolve this team.
    if (auto* smoking = dynamic_cast<InterestSmoking*>(interest))
        smoking->m_team = InterestNewTeam<TeamSmoking>(capacity, false, &smoking->m_teamRef);
    if (auto* line = dynamic_cast<InterestLine*>(interest))
        line->m_team = InterestNewTeam<TeamLine>(capacity < 7 ? capacity : 7, false, &line->m_teamRef);
    vqd::heap_pop_category();
    return interest;
}

// Takes the interest out of the shop array and its list before destroying it, since both hold
// plain pointers. Entities that aren't interests go to the base class.
int32_t CActInterestManager::DeleteEntity(Entity* entity) {
    auto* interest = dynamic_cast<::Interest*>(entity);
    if (interest == nullptr) return EntityManagementMethod::DeleteEntity(entity);
    for (int32_t i = 0; i < m_inStoreCount; ++i) {
        if (m_inStore[i] != interest) continue;
        for (int32_t j = i + 1; j < m_inStoreCount; ++j) m_inStore[j - 1] = m_inStore[j];
        m_inStore[--m_inStoreCount] = nullptr;
        break;
    }
    Unlink(interest);
    DestroyWorldEntity(interest);
    return 1;
}

int32_t CActInterestManager::DeleteAllEntities() {
    // Counted first, because each DeleteEntity lowers these counts as it unlinks the head of a
    // list.
    const int32_t count = int32_t(m_open.count + m_full.count);
    while (m_open.first != nullptr) DeleteEntity(m_open.first);
    while (m_full.first != nullptr) DeleteEntity(m_full.first);
    m_inStoreCount = 0;
    return count;
}

void CActInterestManager::ResetAll() {
    for (::Interest* i = m_open.first; i != nullptr; i = i->m_listNext) i->Reset();
    for (::Interest* i = m_full.first; i != nullptr; i = i->m_listNext) i->Reset();
}

void CActInterestManager::OnRecordedState(uint32_t id) {
    ResetAll();
    EntityManagementMethod::OnRecordedState(id);
}

// Dynamic crowds, recorded placements and pending creations go on during a conversation or while
// the mission flag is set. Only spawning and recruiting pause.
void CActInterestManager::Update() {
    StepDynamicCrowds();
    DispatchRecorded(kInterestEntityKind);
    CreatePending(kInterestEntityKind);
    if (IsMissionFlagBit30() != 0 || InterestConversationBusy()) return;
    SpawnOrRecruit();
}

void CActInterestManager::SpawnOrRecruit() {
    // On these two stages no walker is spawned, but those already walking can still be recruited.
    const bool stageOnlyRecruits = [] {
        auto* stage = dynamic_cast<CActionStage*>(GetActionById(kInterestStageActionId));
        return stage != nullptr && (stage->GetStageId() == 84 || stage->GetStageId() == 86);
    }();
    for (::Interest* interest = m_open.first; interest != nullptr;) {
        // Recruiting may fill the interest and move it to the full list: take the next one first.
        ::Interest* next = interest->m_listNext;
        // An interest skipped for the weather doesn't reach Recruit either, so its timer stands
        // still.
        if (g_GameWeather == 1 && interest->m_rain == 0) {
            interest = next;
            continue;
        }
        const int32_t kind = interest->m_interestKind;
        // Spawning needs the interest's turn in the phase, an empty spot, a player and no escape
        // or pursuit mission. The mask of kinds that never spawn covers 0 to 15, and the range
        // test keeps other kinds out of the shift and lets them spawn.
        const bool eligible = interest->m_phase == m_phase && interest->m_occupants == 0 &&
                              IsEscapeMissionActive() == 0 && IsPursuitMissionActive() == 0 &&
                              GetPlayerFighter() != nullptr &&
                              (kind > 15 || kind < 0 || ((kInterestNoSpawnKinds >> kind) & 1u) == 0);
        // The spot must be in the generator's view but out of the camera's, so that nobody sees
        // the walker appear.
        if (eligible && !stageOnlyRecruits && GetActionById(kInterestPathGroupManagerId) != nullptr &&
            IsInWalkerGeneratorView(interest->m_spot) && !InterestSpotSeen(interest->m_spot)) {
            int32_t bits[24];
            int32_t count = 0;
            // Collects the set bits among the low 24 and draws one with equal chance: mask 0b1010
            // gives 1 or 3. An empty mask gives -1.
            for (int32_t b = 0; b < 24; ++b)
                if ((interest->m_kindsMask >> b) & 1u) bits[count++] = b;
            const int32_t info = count > 0 ? bits[Random15() % count] : -1;
            CActionWandererManager* wanderers = InterestWanderers();
            Human* spawned = wanderers != nullptr ? wanderers->SpawnAt(interest->m_spot, info) : nullptr;
            if (spawned != nullptr) {
                wanderers->GiveCarriedItem(spawned, 0, 0, 1);
                interest->Place(spawned);
                // The interests further down the list aren't visited in this pass, and the same
                // phase has its turn again next time.
                return;  // one spawn a frame, and the phase stays
            }
        }
        // Reached when the interest may not spawn and also when SpawnAt returned nobody.
        interest->Recruit();
        interest = next;
    }
    m_phase = (m_phase + 1) % 3;
}
