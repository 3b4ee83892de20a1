#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>

#include "src/mission/mission_battle.h"
#include "src/fighter/stalker_manager.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/wanderer/interest_chip.h"
#include "src/wanderer/interest_gather_chips.h"
#include "src/wanderer/interest_group.h"
#include "src/wanderer/interest_kind_chips.h"
#include "src/wanderer/react_body.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/walker_generator.h"
#include "tests/src/wanderer/teams_fixture.h"
#include "tests/src/wanderer/walk_path_fixture.h"

namespace {

using test_support::InterestPlacementSpec;

class TeamsInterestTest : public TeamsWorldTest {};

TEST_F(TeamsInterestTest, EachKindBuildsItsClassWithItsRainFlag) {
    struct Case {
        int32_t kind;
        const char* name;
        int32_t rain;
    };
    const Case cases[] = {{0, "Interest", 1},         {1, "InterestObserve", 1}, {3, "InterestSit", 0},
                          {4, "Interest", 0},         {5, "InterestSmoking", 0}, {6, "InterestInStore", 0},
                          {7, "InterestDate", 1},     {8, "InterestCrowd", 1},   {9, "InterestOnedari", 1},
                          {10, "InterestSmoking", 0}, {15, "InterestAvoid", 1},  {16, "InterestLine", 0},
                          {40, "Interest", 1}};
    uint32_t n = 1;
    for (const Case& c : cases) {
        Interest* i = Place(n++, Spec(c.kind, 2));
        ASSERT_NE(i, nullptr) << c.kind;
        EXPECT_STREQ(i->GetName(), c.name) << c.kind;
        EXPECT_EQ(i->m_rain, c.rain) << c.kind;
        EXPECT_EQ(i->m_listIndex, 0);
        EXPECT_EQ(i->m_phase, int32_t((n - 2) % 3)) << c.kind;
        EXPECT_EQ(i->m_slots, (std::vector<int32_t>{-1, -1}));
        // Smoking corners never take human kinds 4 and 15.
        EXPECT_EQ(i->m_kindsMask, (c.kind == 5 || c.kind == 10) ? 0xFFFFFFu & ~0x8010u : 0xFFFFFFu) << c.kind;
    }
    EXPECT_EQ(interests->OpenCount(), int64_t(std::size(cases)));
    EXPECT_EQ(interests->InStoreCount(), 1);
    EXPECT_NE(teams->GetTeam<TeamSmoking>(1), nullptr);  // each smoking corner has its team
    EXPECT_EQ(teams->GetTeam<TeamLine>(0)->m_expectedSize, 2);
}

TEST_F(TeamsInterestTest, TheSpotIsTheBlockOffsetTurnedByThePlacementHeading) {
    InterestPlacementSpec s = Spec(0, 1, 10, 20);
    s.heading = 0x4000;  // a quarter turn: local z runs along world x
    s.localOffset[2] = 2.0f;
    s.localOffset[0] = 1.0f;
    s.blockHeading = 0x4000;
    s.radius = 3.0f;
    s.scenarioFlag = 0x00050007;
    Interest* i = Place(1, s);
    ASSERT_NE(i, nullptr);
    EXPECT_NEAR(i->m_spot.x, 12.0f, 1e-4f);
    EXPECT_NEAR(i->m_spot.z, 19.0f, 1e-4f);
    EXPECT_NEAR(i->m_direction.x, 1.0f, 1e-4f);
    EXPECT_EQ(i->m_radiusSquared, 9.0f);
    EXPECT_EQ(i->m_scenarioFlag, 0x00050007u);
}

TEST_F(TeamsInterestTest, BadPlacementPayloadsBuildNoInterest) {
    const std::vector<uint8_t> good = test_support::WriteInterestPayload(Spec(0, 2));
    InterestPlacement out;
    ASSERT_TRUE(ReadInterestPlacement(good.data(), good.size(), &out));
    struct Case {
        const char* what;
        size_t size;
        size_t at;     // where to write a word, or 0
        int32_t word;
    };
    const Case cases[] = {
        {"truncated before the block", 80, 0, 0},
        {"words offset 0", good.size(), 36, 0},
        {"words offset past the end", good.size(), 36, 1000},
        {"words offset before the start", good.size(), 36, -100},
        {"block offset past the end", good.size(), 44, 40},
        {"header only", 20, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        if (c.at != 0) std::memcpy(bad.data() + c.at, &c.word, 4);
        EXPECT_FALSE(ReadInterestPlacement(bad.data(), c.size, &out)) << c.what;
    }
    // Capacities that make no places are refused, and so is a record without a payload.
    for (int32_t capacity : {0, -3, 100000}) EXPECT_EQ(Place(uint32_t(10 + capacity + 10), Spec(0, capacity)), nullptr);
    EXPECT_EQ(interests->OpenCount(), 0);
}

TEST_F(TeamsInterestTest, PlacesMoveTheInterestBetweenTheOpenAndFullLists) {
    Interest* i = Place(1, Spec(0, 2));
    Wanderer* a = Walker(0, 0);
    Wanderer* b = Walker(0, 0);
    EXPECT_EQ(i->Release(a), 0);  // nothing taken
    EXPECT_EQ(i->Occupy(a), 1);
    EXPECT_EQ(i->Occupy(b), 1);
    EXPECT_EQ(i->Occupy(a), 0);  // full
    EXPECT_EQ(i->m_listIndex, 1);
    EXPECT_EQ(i->m_full, 1);
    EXPECT_EQ(interests->FullCount(), 1);
    EXPECT_EQ(i->m_slots, (std::vector<int32_t>{int32_t(a->GetId()), int32_t(b->GetId())}));
    EXPECT_EQ(i->Release(a), 1);
    EXPECT_EQ(i->m_listIndex, 0);
    EXPECT_EQ(i->m_full, 0);
    EXPECT_EQ(i->m_slots, (std::vector<int32_t>{-1, int32_t(b->GetId())}));
    EXPECT_EQ(interests->OpenCount(), 1);
}

// A begging spot draws the player's follower that stays by him (registration value 1), when it stands within
// the radius and its interest value is non-zero and reaches 100 with the spot's level; the spot's story flag
// is set and kept by the stalker manager. The manager's frame asks every open spot.
TEST_F(TeamsInterestTest, ABeggingSpotDrawsAFollowerThatStaysByThePlayerNearIt) {
    constexpr int32_t kGroup = 3, kBit = 5;
    struct Case {
        int32_t value, level;
        float x;          // the follower's place (beside the spot, radius 5)
        int32_t marked;   // the slot registered to stay by the player (-1 none)
        uint32_t flag;    // the spot's scenario flag word
        bool drawn;
    };
    const Case kCases[] = {
        {40, 60, 1.0f, 0, (kGroup << 16) | kBit, true},  // 100 is enough here
        {39, 60, 1.0f, 0, (kGroup << 16) | kBit, false},
        {0, 100, 1.0f, 0, (kGroup << 16) | kBit, false},  // a value of 0 never joins
        {40, 60, 6.0f, 0, (kGroup << 16) | kBit, false},  // outside the radius
        {40, 60, 1.0f, -1, (kGroup << 16) | kBit, false},  // no follower that stays
        {40, 60, 1.0f, 1, (kGroup << 16) | kBit, true},   // the second slot
        {40, 60, 1.0f, 0, 0, true},                        // no story flag
    };
    uint32_t number = 1;
    {
        // Without the stalker manager there is nobody to draw.
        Interest* spot = Place(number++, Spec(9, 1, 0, 0, 100));
        ASSERT_NE(spot, nullptr);
        interests->SpawnOrRecruit();
        EXPECT_EQ(spot->m_occupants, 0);
    }
    auto* stalkers = new CActStalkerManager(kStalkerManagerActionId, 23, 6, kActionNoParent);
    for (const Case& c : kCases) {
        CScenarioState::SetFlag(kGroup, kBit, 0);
        // Each case's spot stands apart, so the spots of earlier cases (still open) see nobody of this one.
        const float at = 100.0f * float(number);
        InterestPlacementSpec spec = Spec(9, 1, at, 0, c.level);
        spec.scenarioFlag = c.flag;
        Interest* spot = Place(number++, spec);
        ASSERT_NE(spot, nullptr);
        Wanderer* follower = Walker(at + c.x, 0, c.value);
        Wanderer* other = Walker(at + c.x, 0, c.value);
        const int32_t slot = c.marked < 0 ? 0 : c.marked;
        stalkers->stalkerIds[slot] = int32_t(follower->GetId());
        stalkers->stalkerIds[1 - slot] = int32_t(other->GetId());
        stalkers->count = 2;
        stalkers->values[0] = stalkers->values[1] = 2;
        if (c.marked >= 0) stalkers->values[c.marked] = 1;
        stalkers->beggingFlag = 0;
        interests->SpawnOrRecruit();
        EXPECT_EQ((follower->m_statusWord & kWalkerInterested) != 0, c.drawn) << c.value << " " << c.x;
        EXPECT_EQ(other->m_statusWord & kWalkerInterested, 0u);
        EXPECT_EQ(CScenarioState::TestFlag(kGroup, kBit, 1), c.drawn && c.flag != 0 ? 1 : 0) << c.value;
        EXPECT_EQ(stalkers->beggingFlag, c.drawn ? c.flag : 0u);
        // Parked far apart so the next case's spot sees none of these.
        follower->SetPositionRaw(EntityVec4{1000.0f + float(number) * 50, 0, 0, 0});
        other->SetPositionRaw(EntityVec4{1000.0f + float(number) * 50, 0, 0, 0});
    }
    CScenarioState::SetFlag(kGroup, kBit, 0);
    stalkers->stalkerIds[0] = stalkers->stalkerIds[1] = -1;
    stalkers->count = 0;  // the action goes with the world
}

// The draw that gives n for an interest of capacity 3 with no occupant (n = r mod 4).
uint32_t StateGiving(int32_t n) {
    for (uint32_t s = 0; s < 0x8000; ++s)
        if (int32_t(((s * 85u + 127u) & 0x7FFFu) % 4u) == n) return s;
    return 0;
}

TEST_F(TeamsInterestTest, RecruitingDrawsUpToRModFourNewcomers) {
    struct Case {
        int32_t n;
        int32_t attached;
        bool rearmed;
    };
    float x = 0;
    uint32_t number = 1;
    for (const Case& c : {Case{0, 0, false}, Case{1, 1, true}, Case{3, 2, true}}) {
        Interest* i = Place(number++, Spec(0, 3, x, 0, 60));
        // 30 + 60 is not above 100; the last one stands out of the radius.
        Wanderer* near[3] = {Walker(x + 1, 0, 50), Walker(x, 1, 30), Walker(x + 1, 1, 41)};
        Wanderer* far = Walker(x + 20, 0, 90);
        x += 100;
        i->m_recruitTimer = 0;
        g_Random15State = StateGiving(c.n);
        const uint32_t afterDraw = (g_Random15State * 85u + 127u) & 0x7FFFu;
        i->Recruit();
        int32_t attached = 0;
        for (Wanderer* w : near) attached += (w->m_statusWord & kWalkerInterested) != 0 ? 1 : 0;
        EXPECT_EQ(attached, c.attached) << c.n;
        EXPECT_EQ(near[1]->m_statusWord & kWalkerInterested, 0u);
        EXPECT_EQ(far->m_statusWord & kWalkerInterested, 0u);
        // Without a newcomer drawn the timer stays 0 and no further number is drawn.
        EXPECT_EQ(g_Random15State != afterDraw, c.rearmed) << c.n;
        if (!c.rearmed) {
            EXPECT_EQ(i->m_recruitTimer, 0);
        }
    }
    // A timer above 0 only counts down.
    Interest* i = Place(number, Spec(0, 3, x, 0, 60));
    i->m_recruitTimer = 2;
    i->Recruit();
    EXPECT_EQ(i->m_recruitTimer, 1);
}

TEST_F(TeamsInterestTest, TheRecruitTimerFollowsTheLevel) {
    Interest* i = Place(1, Spec(0, 3));
    struct Case {
        int32_t level;
        int32_t max;
    };
    for (const Case& c : {Case{100, 0}, Case{0, 599}, Case{50, 299}}) {
        i->m_level = c.level;
        for (int k = 0; k < 50; ++k) {
            i->RearmTimer();
            EXPECT_GE(i->m_recruitTimer, 0);
            EXPECT_LE(i->m_recruitTimer, c.max) << c.level;
        }
    }
    // Above 100 the unsigned divisor is huge: the timer is the draw / 10.
    i->m_level = 101;
    g_Random15State = 0;
    i->RearmTimer();
    EXPECT_EQ(i->m_recruitTimer, 127 / 10);
}

TEST_F(TeamsInterestTest, CandidatesShareAKindBitAndAreFree) {
    Interest* i = Place(1, Spec(0, 3, 0, 0, 60, 1u << 3));
    Wanderer* w = Walker(0, 0, 50, 3);
    struct Case {
        uint32_t flags;
        bool candidate;
    };
    for (const Case& c : {Case{0, true}, Case{kWalkerHeldByChip, false}, Case{kWalkerTurning, false},
                          Case{kWalkerPairLeader, false}, Case{kWalkerPairFollower, false},
                          Case{kWalkerCarriesFirst, false}, Case{kWalkerCarriesSecond, false}}) {
        w->m_statusWord = c.flags;
        EXPECT_EQ(i->IsCandidate(w), c.candidate) << std::hex << c.flags;
    }
    w->m_statusWord = 0;
    w->m_interestMask = 1u << 4;
    EXPECT_FALSE(i->IsCandidate(w));
}

TEST_F(TeamsInterestTest, ASpawnedPasserByStandsByTheKindsRule) {
    struct Case {
        int32_t kind;
        int32_t occupants;
        float x, z;
    };
    // The interest faces +z (block heading 0).
    const Case cases[] = {{3, 0, 0, 0.5f}, {2, 0, 0, -1.0f}, {13, 0, 0, -1.0f}, {0, 0, 0, 0}, {0, 2, 2, 0}};
    uint32_t n = 1;
    for (const Case& c : cases) {
        Interest* i = Place(n++, Spec(c.kind, 4));
        i->m_occupants = c.occupants;
        Wanderer* w = Walker(50, 50);
        i->Place(w);
        EntityVec4 at;
        w->GetPosition(&at);
        EXPECT_NEAR(at.x, c.x, 1e-4f) << c.kind;
        EXPECT_NEAR(at.z, c.z, 1e-4f) << c.kind;
        EXPECT_EQ(i->m_placed, 1);
        EXPECT_NE(w->m_statusWord & kWalkerInterested, 0u);  // attached
        AIChipRunner::DropPending();
    }
}

TEST_F(TeamsInterestTest, InRainRoofedKindsNeitherSpawnNorRecruit) {
    Interest* dry = Place(1, Spec(3, 2));
    Interest* wet = Place(2, Spec(0, 2));
    dry->m_recruitTimer = 5;
    wet->m_recruitTimer = 5;
    g_GameWeather = 1;
    interests->SpawnOrRecruit();
    g_GameWeather = 0;
    EXPECT_EQ(dry->m_recruitTimer, 5);
    EXPECT_EQ(wet->m_recruitTimer, 4);
}

TEST_F(TeamsInterestTest, ACrowdInterestFoundsTeamsAndPausesBetweenJoiners) {
    Interest* i = Place(1, Spec(8, 4));
    auto* crowd = dynamic_cast<InterestCrowd*>(i);
    ASSERT_NE(crowd, nullptr);
    Wanderer* w[5] = {Walker(0, 0), Walker(0, 0), Walker(0, 0), Walker(0, 0), Walker(0, 0)};
    crowd->Attach(w[0]);
    const int32_t first = crowd->m_teamId;
    EXPECT_EQ(first & 0xFFFF0000, 0x60000);
    TeamCrowd* team = teams->Find<TeamCrowd>(first);
    ASSERT_NE(team, nullptr);
    EXPECT_EQ(team->m_expectedSize, 4);
    EXPECT_NE(team->m_flags & kTeamSelfDeleting, 0u);
    // The crowd's chips join it; here the members join by hand.
    std::vector<CommuCrowd*> members;
    const uint32_t frame = manager->m_frameCounter;
    for (int k = 1; k <= 3; ++k) {
        members.push_back(teams->JoinTeam<TeamCrowd>(w[k - 1], first));
        crowd->Attach(w[k]);
        const bool last = k == 3;
        EXPECT_EQ(crowd->m_teamId, last ? -1 : first) << k;
        EXPECT_EQ(crowd->m_joinTime, frame + (last ? 1800u : 300u)) << k;
    }
    crowd->Attach(w[4]);  // founds a new crowd
    EXPECT_NE(crowd->m_teamId, -1);
    EXPECT_NE(crowd->m_teamId, first);
    for (CommuCrowd*& m : members) LeaveTeam(m);
    AIChipRunner::DropPending();
}

TEST_F(TeamsInterestTest, ADatePairsAcrossTheModelClassSplit) {
    Interest* i = Place(1, Spec(7, 2));
    auto* date = dynamic_cast<InterestDate*>(i);
    Wanderer* founder = Walker(0, -2, 50, 3);
    EXPECT_EQ(date->Accepts(founder), 1);
    date->Attach(founder);
    TeamDate* team = teams->Find<TeamDate>(date->m_teamId);
    ASSERT_NE(team, nullptr);
    EXPECT_EQ(team->m_expectedSize, 2);
    CommuDate* first = teams->JoinTeam<TeamDate>(founder, date->m_teamId);
    team->m_ready = 1;
    // Partners stand 2.0 before the spot facing it (heading 0 faces +z).
    Wanderer* same = Walker(0, -2, 50, 4);
    Wanderer* other = Walker(0, -2, 50, 8);
    Wanderer* away = Walker(0, -2, 50, 8);
    away->SetAngle(0x8000);
    EXPECT_EQ(date->Accepts(same), 0);
    EXPECT_EQ(date->Accepts(away), 0);
    EXPECT_EQ(date->Accepts(other), 1);
    EXPECT_EQ(date->m_joinTime, manager->m_frameCounter + 300u);
    date->m_joinTime = 0;
    date->Attach(other);
    EXPECT_EQ(date->m_teamId, -1);  // the next arrival founds a new date
    LeaveTeam(first);
    AIChipRunner::DropPending();
}

TEST_F(TeamsInterestTest, ThePlaceIsGivenBackWhenTheChipEndsAndTheInterestGoneIsTold) {
    Interest* i = Place(1, Spec(0, 1));
    Wanderer* w = Walker(0, 0);
    AIChipRunner::SetCurrentOwner(w);
    auto* chip = static_cast<AIChip_InterestBase*>(CreateAIChipInterestBase());
    ASSERT_NE(chip, nullptr);
    chip->Begin(i, 0, 1.0f, -1, 0, 1, 0);
    w->StartAIChip(chip);
    w->GetTranslator()->Step();
    EXPECT_EQ(i->m_occupants, 1);
    EXPECT_EQ(interests->FullCount(), 1);
    WalkRecordingBody walk;
    SetWalkBody(&walk);
    w->StartAIChip(CreateAIChipWandering());  // the chain is replaced: the place comes back
    SetWalkBody(nullptr);
    EXPECT_EQ(i->m_occupants, 0);
    EXPECT_EQ(interests->OpenCount(), 1);
    EXPECT_EQ(w->m_statusWord & kWalkerInterested, 0u);
    // and the walker walks on with its ordinary walking set.
    ASSERT_EQ(walk.stanceSets.size(), 1u);
    EXPECT_FALSE(walk.stanceSets[0]);

    // The interest goes while a chip holds its place: the chip learns it and gives nothing back.
    AIChipRunner::SetCurrentOwner(w);
    chip = static_cast<AIChip_InterestBase*>(CreateAIChipInterestBase());
    chip->Begin(i, 0, 1.0f, -1, 0, 1, 0);
    w->StartAIChip(chip);
    w->GetTranslator()->Step();
    interests->DeleteEntity(i);
    EXPECT_EQ(chip->m_interestGone, 1);
    EXPECT_EQ(chip->m_interest, nullptr);
    // It ends without touching the deleted interest, after the walk back to where it was picked up.
    for (int f = 0; f < 6 && GetRootAIChip(w) != nullptr; ++f) w->GetTranslator()->Step();
    EXPECT_EQ(GetRootAIChip(w), nullptr);
}

TEST_F(TeamsInterestTest, GroupsListTheirInterestsAndLoseThemOnDeletion) {
    auto* group = new InterestGroup;
    group->SetUniqueId(42, 5);
    group->SetNameAndRegister("InterestGroup");
    InterestPlacementSpec s = Spec(0, 1);
    s.words[4] = int32_t(group->GetId());
    Interest* a = Place(1, s);
    Interest* b = Place(2, s);
    s.words[4] = 0x2A000099;  // names no entity
    Interest* c = Place(3, s);
    EXPECT_EQ(a->m_group, group);
    EXPECT_EQ(c->m_groupId, 0);
    EXPECT_EQ(group->GetCount(), 2);
    EXPECT_EQ(group->GetInterest(1), b);
    interests->DeleteEntity(a);
    EXPECT_EQ(group->GetCount(), 1);
    EXPECT_EQ(group->GetInterest(0), b);
    g_pEntityManager->RemoveActive(group);
    delete group;
    interests->DeleteEntity(b);  // the group went first: nothing is touched
}

TEST_F(TeamsInterestTest, ResettingDissolvesAndRenewsTheTeamsOfSmokersAndQueues) {
    auto* smoking = dynamic_cast<InterestSmoking*>(Place(1, Spec(5, 3)));
    auto* line = dynamic_cast<InterestLine*>(Place(2, Spec(16, 9)));
    auto* crowd = dynamic_cast<InterestCrowd*>(Place(3, Spec(8, 3)));
    ASSERT_NE(smoking, nullptr);
    ASSERT_NE(line, nullptr);
    TeamSmoking* before = smoking->m_team;
    const uint32_t oldSmoking = before->m_id;
    Human member;
    CommuSmoking* o = teams->JoinTeam<TeamSmoking>(&member, int32_t(oldSmoking));
    int32_t told = -1;
    o->AddCallback([](void* c, TeamSubjectBase* t) { *static_cast<int32_t*>(c) = static_cast<TeamSmoking*>(t)->m_event; },
                   &told);
    smoking->m_team->m_event = 9;
    crowd->m_teamId = 0x60005;
    // A recorded state change resets every interest (through the entity manager's hook).
    static_cast<EntityManagementMethod*>(interests)->OnRecordedState(0);
    EXPECT_EQ(told, 0);
    EXPECT_TRUE(before->IsRemoved());
    ASSERT_NE(smoking->m_team, nullptr);
    EXPECT_NE(smoking->m_team, before);
    EXPECT_EQ(teams->FindTeam(oldSmoking), smoking->m_team);  // the freed serial is reused first
    EXPECT_EQ(smoking->m_team->m_expectedSize, 3);
    EXPECT_EQ(line->m_team->m_expectedSize, 7);  // a queue holds at most 7 behind its head
    EXPECT_EQ(crowd->m_teamId, -1);
    teams->Update();
    EXPECT_EQ(o->m_subject, nullptr);
    LeaveTeam(o);
}

// A fight that breaks out in the field frees the passers-by's points of interest as it sets the field up; a
// staged fight, and a retry of one whose encounter did not place the player, leave them as they are.
TEST_F(TeamsInterestTest, AFightInTheFieldResetsThePointsOfInterest) {
    struct Case {
        int32_t inField, retrying, encounterKind;
        bool reset;
    };
    const Case cases[] = {{1, 0, 0, true}, {1, 1, 1, true}, {1, 1, 0, false}, {0, 0, 0, false}};
    auto* crowd = dynamic_cast<InterestCrowd*>(Place(1, Spec(8, 3)));
    ASSERT_NE(crowd, nullptr);
    for (const Case& c : cases) {
        SMissionDesc desc{};
        desc.type = 401;
        desc.attributes = MISSION_ATTR_BATTLE;
        CMissionMacroBattle battle(&desc);
        battle.m_inFieldFight = c.inField;
        battle.m_retrying = c.retrying;
        battle.m_encounterKind = c.encounterKind;
        crowd->m_teamId = 0x60005;  // a crowd gathered there
        battle.RunPhase(8);
        EXPECT_EQ(crowd->m_teamId == -1, c.reset) << c.inField << c.retrying << c.encounterKind;
    }
}

TEST_F(TeamsInterestTest, AutomaticDoorsSeeTheInStorePlaces) {
    Interest* shop = Place(1, Spec(6, 2));
    Wanderer* w = Walker(0, 0);
    shop->Occupy(w);
    EXPECT_TRUE(CActInterestManager::IsLive());
    const auto& views = CActInterestManager::Interests();
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0].members, (std::vector<int32_t>{int32_t(w->GetId()), -1}));
    EXPECT_EQ(interests->GetInStoreInterest(0), shop);
    EXPECT_EQ(interests->GetInStoreInterest(1), nullptr);
    interests->DeleteEntity(shop);
    EXPECT_EQ(interests->InStoreCount(), 0);
}

}  // namespace

namespace {

class TeamsGatherTest : public TeamsWorldTest {
protected:
    void StepAll(std::initializer_list<Wanderer*> walkers, int frames) {
        for (int f = 0; f < frames; ++f)
            for (Wanderer* w : walkers) w->GetTranslator()->Step();
    }
};

TEST_F(TeamsGatherTest, ACrowdOfThreeBecomesAWalkingGroupLedByItsFounder) {
    auto* crowd = dynamic_cast<InterestCrowd*>(Place(1, Spec(8, 3)));
    ASSERT_NE(crowd, nullptr);
    Wanderer* w[3] = {Walker(0, 0), Walker(1, 0), Walker(0, 1)};
    crowd->Attach(w[0]);
    StepAll({w[0]}, 8);  // the founder walks to the spot, turns and opens the crowd
    TeamCrowd* team = teams->Find<TeamCrowd>(crowd->m_teamId);
    ASSERT_NE(team, nullptr);
    EXPECT_EQ(team->m_ready, 1);  // the founder opened the crowd
    for (int k = 1; k < 3; ++k) {
        crowd->Attach(w[k]);
        StepAll({w[0], w[1], w[2]}, 4);
    }
    StepAll({w[0], w[1], w[2]}, 12);
    TeamGroup* group = teams->GetTeam<TeamGroup>(0);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->m_expectedSize, 3);
    EXPECT_EQ(group->GetObserverCount(), 3);
    EXPECT_EQ(group->ObserverHuman(0), w[0]);
    EXPECT_EQ(team->m_nextTeamId, int32_t(group->m_id));
    for (Wanderer* x : w) wanderers->DeleteEntity(x);
    teams->Update();
    EXPECT_EQ(teams->LiveCount(), 0u);  // group and crowd went with their members
}

// The first chip of a kind in a walker's chip tree, or null.
AIChip* TeamsFindChip(Human* h, uint16_t kind) {
    std::vector<AIChip*> stack{GetRootAIChip(h)};
    while (!stack.empty()) {
        AIChip* c = stack.back();
        stack.pop_back();
        for (; c != nullptr; c = c->m_follow) {
            if (c->m_kind == kind) return c;
            stack.push_back(c->m_children);
        }
    }
    return nullptr;
}

// A walker's motion collision as the chips set it (the walkers here have no motion of their own).
struct TeamsCollisionSeen {
    uint32_t kind = 3;  // what the walker came with
    bool enabled = false;
    float radius = 0.5f;
    uint16_t group = 0x0101;
    uint32_t mask = 0;
};
struct TeamsCollisionBody : ReactBody {
    std::map<Human*, TeamsCollisionSeen> seen;
    void SetupCollision(Human* h, uint32_t kind, float size, uint16_t group, bool) override {
        seen[h].kind = kind;
        seen[h].radius = size;
        seen[h].group = group;
        seen[h].enabled = true;
    }
    void SetCollisionSize(Human* h, float size) override { seen[h].radius = size; }
    void SetCollisionGroup(Human* h, uint16_t group) override { seen[h].group = group; }
    void SetCollisionMask(Human* h, uint32_t mask) override { seen[h].mask = mask; }
    void SetCollisionOn(Human* h, bool on) override { seen[h].enabled = on; }
};

TEST_F(TeamsGatherTest, TheFounderKeepsItsCollisionKindAndArrivalsAreSetUpBeforeTheyRunToIt) {
    struct Case {
        int32_t interestKind;  // 8 crowd, 7 date
        uint32_t founderKind;  // the founder's collision kind once it waits
        bool founderEnabled;
    };
    // A crowd founder keeps the kind and the switched-off collision it came with; a date founder is set
    // up as kind 7.
    const Case cases[] = {{8, 3, false}, {7, 7, true}};
    for (const Case& c : cases) {
        TeamsCollisionBody body;
        SetReactBody(&body);
        struct Restore {
            ~Restore() { SetReactBody(nullptr); }
        } restore;
        Interest* spot = Place(uint32_t(c.interestKind), Spec(c.interestKind, 2));
        ASSERT_NE(spot, nullptr);
        Wanderer* founder = Walker(0, 0, 50, 3);
        Wanderer* arrival = Walker(4, 0, 50, 8);
        spot->Attach(founder);
        const uint16_t leaderKind = c.interestKind == 8 ? kAIChipKindInterestCrowdLeader : kAIChipKindInterestDateLeader;
        for (int f = 0; f < 30 && TeamsFindChip(founder, leaderKind) == nullptr; ++f) StepAll({founder}, 1);
        ASSERT_NE(TeamsFindChip(founder, leaderKind), nullptr) << c.interestKind;
        const TeamsCollisionSeen lead = body.seen[founder];
        EXPECT_EQ(lead.kind, c.founderKind) << c.interestKind;
        EXPECT_EQ(lead.enabled, c.founderEnabled) << c.interestKind;
        EXPECT_FLOAT_EQ(lead.radius, 0.1f) << c.interestKind;
        EXPECT_EQ(lead.group, 0xe000) << c.interestKind;
        EXPECT_EQ(lead.mask, founder->GetId()) << c.interestKind;
        EXPECT_NE(founder->m_placementFlags & kInterestSecondWordBit, 0u) << c.interestKind;

        spot->Attach(arrival);
        const uint16_t memberKind = c.interestKind == 8 ? kAIChipKindInterestCrowdMember : kAIChipKindInterestDateMember;
        AIChip* member = nullptr;
        for (int f = 0; f < 60 && member == nullptr; ++f) {
            StepAll({founder, arrival}, 1);
            member = TeamsFindChip(arrival, memberKind);
        }
        ASSERT_NE(member, nullptr) << c.interestKind;
        // Still on its way to the founder, it already passes through the gathering as kind 7.
        EXPECT_LT(member->State(), 109u) << c.interestKind;
        const TeamsCollisionSeen joining = body.seen[arrival];
        EXPECT_EQ(joining.kind, 7u) << c.interestKind;
        EXPECT_TRUE(joining.enabled) << c.interestKind;
        EXPECT_FLOAT_EQ(joining.radius, 0.1f) << c.interestKind;
        EXPECT_EQ(joining.group, 0xe000) << c.interestKind;
        EXPECT_EQ(joining.mask, arrival->GetId()) << c.interestKind;
        EXPECT_NE(arrival->m_placementFlags & kInterestSecondWordBit, 0u) << c.interestKind;
        for (Wanderer* x : {founder, arrival}) wanderers->DeleteEntity(x);
        teams->Update();
    }
}

std::vector<std::pair<const Human*, int32_t>>* g_teamsGatherVoices = nullptr;

TEST_F(TeamsGatherTest, TheGatheringSaysItsLinesOnOpeningAndOnEachArrival) {
    std::vector<std::pair<const Human*, int32_t>> voices;
    g_teamsGatherVoices = &voices;
    GetInterestChipHooks().playAmbientVoice = [](Human* h, int32_t v) { g_teamsGatherVoices->push_back({h, v}); };
    auto* crowd = dynamic_cast<InterestCrowd*>(Place(1, Spec(8, 3)));
    ASSERT_NE(crowd, nullptr);
    Wanderer* w[3] = {Walker(0, 0), Walker(1, 0), Walker(0, 1)};
    // The founder's waiting idle: the short list until someone arrives, the full list after.
    const auto idleList = [&]() -> int32_t {
        std::vector<AIChip*> stack{GetRootAIChip(w[0])};
        while (!stack.empty()) {
            AIChip* c = stack.back();
            stack.pop_back();
            for (; c != nullptr; c = c->m_follow) {
                if (c->m_kind == AIChip_RandomIdle::kKind) return static_cast<AIChip_RandomIdle*>(c)->m_shortList;
                stack.push_back(c->m_children);
            }
        }
        return -1;
    };
    crowd->Attach(w[0]);
    StepAll({w[0]}, 8);
    EXPECT_EQ(idleList(), 1);
    for (int k = 1; k < 3; ++k) {
        crowd->Attach(w[k]);
        StepAll({w[0], w[1], w[2]}, 4);
        if (k == 1) {
            EXPECT_EQ(idleList(), 0);
        }
    }
    StepAll({w[0], w[1], w[2]}, 12);
    const auto said = [&](const Human* h) {
        std::vector<int32_t> out;
        for (const auto& [who, v] : voices)
            if (who == h) out.push_back(v);
        return out;
    };
    EXPECT_EQ(said(w[0]), (std::vector<int32_t>{6, 7, 7}));  // opening, then each arrival
    EXPECT_EQ(said(w[1]), std::vector<int32_t>{5});
    EXPECT_EQ(said(w[2]), std::vector<int32_t>{5});
    GetInterestChipHooks() = InterestChipHooks{};
    g_teamsGatherVoices = nullptr;
    for (Wanderer* x : w) wanderers->DeleteEntity(x);
}

TEST_F(TeamsGatherTest, ADateBecomesACouple) {
    auto* date = dynamic_cast<InterestDate*>(Place(1, Spec(7, 2)));
    ASSERT_NE(date, nullptr);
    Wanderer* a = Walker(0, 0, 50, 3);  // at the spot: the founder need not walk
    Wanderer* b = Walker(0, 0, 50, 8);
    date->Attach(a);
    StepAll({a}, 8);
    date->Attach(b);
    StepAll({a, b}, 12);
    TeamCouple* couple = teams->GetTeam<TeamCouple>(0);
    ASSERT_NE(couple, nullptr);
    EXPECT_EQ(couple->GetObserverCount(), 2);
    EXPECT_EQ(couple->ObserverHuman(0), a);
    EXPECT_EQ(couple->ObserverHuman(1), b);
    for (Wanderer* x : {a, b}) wanderers->DeleteEntity(x);
}

}  // namespace

namespace {

class TeamsSpawnTest : public TeamsWorldTest {};

TEST_F(TeamsSpawnTest, AnUnseenInterestOfThePhaseGetsOnePasserByAndThePhaseStays) {
    // The path groups exist (their manager is all the spawn asks for) and two spares wait.
    new EntityManagementMethod(28, 11, 6, kActionNoParent);
    wanderers->SetInstanceCount(190);
    wanderers->BuildSpares();
    ASSERT_GT(wanderers->ListCount(eWandererSpares), 0u);
    Interest* first = Place(1, Spec(0, 2, 5, 5));
    Place(2, Spec(0, 2, 50, 50));
    Place(3, Spec(6, 2, 60, 60));  // in a shop: never spawned at
    ASSERT_EQ(interests->Phase(), 0);
    interests->SpawnOrRecruit();
    EXPECT_EQ(first->m_placed, 1);
    EXPECT_EQ(interests->Phase(), 0);  // a frame that spawned keeps its phase
    Human* placed = nullptr;
    for (HumanListLink* l = wanderers->List(eWandererWalkers).first; l != wanderers->List(eWandererWalkers).Head();
         l = l->next)
        placed = l->owner;
    ASSERT_NE(placed, nullptr);
    EXPECT_NE(placed->m_statusWord & kWalkerInterested, 0u);
    EXPECT_NE(placed->GetFlags() & 0x80000000u, 0u);  // pinned
    // Once the interest has an occupant it is no longer eligible: the phase moves on.
    first->Occupy(placed);
    interests->SpawnOrRecruit();
    EXPECT_EQ(interests->Phase(), 1);
    AIChipRunner::DropPending();
}

}  // namespace

namespace {

class TeamsLineTest : public TeamsWorldTest {
protected:
    // No mission attribute holds the interests back, so the manager's update reaches the recruiting.
    void SetUp() override {
        savedAttributes = MissionAttributeStandIn;
        MissionAttributeStandIn = 0;
        TeamsWorldTest::SetUp();
    }
    void TearDown() override {
        TeamsWorldTest::TearDown();
        MissionAttributeStandIn = savedAttributes;
    }
    uint32_t savedAttributes = 0;
};

TEST_F(TeamsLineTest, AQueueTakesEightEachBehindTheOneAhead) {
    auto* line = dynamic_cast<InterestLine*>(Place(1, Spec(16, 9)));
    ASSERT_NE(line, nullptr);
    std::vector<Wanderer*> walkers;
    for (int k = 0; k < 9; ++k) {
        walkers.push_back(Walker(float(k), 0));
        line->Attach(walkers.back());
    }
    EXPECT_EQ(line->m_queueLength, kInterestLineQueue);
    EXPECT_EQ(line->m_busy, 1);
    auto* head = dynamic_cast<AIChip_InterestLine*>(GetRootAIChip(walkers[0]));
    auto* second = dynamic_cast<AIChip_InterestLine*>(GetRootAIChip(walkers[1]));
    ASSERT_NE(head, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(head->m_isHead, 1);
    EXPECT_EQ(head->m_ahead.get(), line);
    EXPECT_EQ(second->m_ahead.get(), walkers[0]);
    EXPECT_EQ(line->m_team->GetObserverCount(), 8);
    EXPECT_EQ(dynamic_cast<AIChip_InterestLine*>(GetRootAIChip(walkers[8])), nullptr);  // no room: not attached
    line->RemoveFromQueue(walkers[0]);
    EXPECT_EQ(line->m_queueLength, 7);
    EXPECT_EQ(line->m_queue[0], walkers[1]);
    for (Wanderer* w : walkers) wanderers->DeleteEntity(w);  // their chips leave the queue's team
    EXPECT_EQ(line->m_team->GetObserverCount(), 0);
}

// A queue whose chip is refused (the pool is full) takes nobody: on the next frame with room it recruits the
// same passer-by as the head of the queue, not behind an empty place.
TEST_F(TeamsLineTest, ARefusedChipLeavesTheQueueFreeToRecruitOnceThereIsRoom) {
    auto* line = dynamic_cast<InterestLine*>(Place(1, Spec(16, 4)));
    ASSERT_NE(line, nullptr);
    Wanderer* w = Walker(1, 0);
    FillChipPool();
    interests->Update();
    EXPECT_EQ(line->m_busy, 0);
    EXPECT_EQ(line->m_queueLength, 0);
    EXPECT_EQ(line->m_team->GetObserverCount(), 0);
    GiveBackChipPool();
    interests->Update();
    ASSERT_EQ(line->m_queueLength, 1);
    EXPECT_EQ(line->m_queue[0], w);
    EXPECT_EQ(line->m_busy, 1);
    auto* chip = dynamic_cast<AIChip_InterestLine*>(GetRootAIChip(w));
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->m_isHead, 1);
    EXPECT_EQ(chip->m_ahead.get(), line);
    EXPECT_EQ(line->m_team->GetObserverCount(), 1);
    wanderers->DeleteEntity(w);
}

// The begging chip's own steps reach the stalker manager: its approach marks the walker in the begging table
// and its exit unmarks it; the end of a begging clears the spot's story flag the manager kept, once.
TEST_F(TeamsInterestTest, TheBeggingChipMarksItsWalkerAndItsEndClearsTheSpotsFlag) {
    constexpr int32_t kGroup = 3, kBit = 6;
    const InterestChipHooks& hooks = GetInterestChipHooks();
    Wanderer* walker = Walker(0, 0);
    hooks.setBegging(walker, true);  // nothing to mark without the manager
    auto* stalkers = new CActStalkerManager(kStalkerManagerActionId, 23, 6, kActionNoParent);
    EXPECT_FALSE(stalkers->IsBegging(int32_t(walker->GetId())));
    hooks.setBegging(walker, true);
    hooks.setBegging(walker, true);  // marked once
    EXPECT_TRUE(stalkers->IsBegging(int32_t(walker->GetId())));
    hooks.setBegging(walker, false);
    EXPECT_FALSE(stalkers->IsBegging(int32_t(walker->GetId())));
    // A full table marks nobody more, and unmarking one frees its place.
    for (int32_t id = 1; id <= int32_t(CActStalkerManager::kBeggingWalkers); ++id) stalkers->SetBegging(id, true);
    hooks.setBegging(walker, true);
    EXPECT_FALSE(stalkers->IsBegging(int32_t(walker->GetId())));
    stalkers->SetBegging(3, false);
    hooks.setBegging(walker, true);
    EXPECT_TRUE(stalkers->IsBegging(int32_t(walker->GetId())));
    // The spot's flag is set while the follower begs and cleared at the begging's end.
    CScenarioState::SetFlag(kGroup, kBit, 1);
    stalkers->beggingFlag = (uint32_t(kGroup) << 16) | kBit;
    hooks.clearBeggingScenarioFlag();
    EXPECT_EQ(CScenarioState::TestFlag(kGroup, kBit, 1), 0);
    EXPECT_EQ(stalkers->beggingFlag, 0u);
    CScenarioState::SetFlag(kGroup, kBit, 1);
    hooks.clearBeggingScenarioFlag();  // nothing kept: the flag stays
    EXPECT_EQ(CScenarioState::TestFlag(kGroup, kBit, 1), 1);
    CScenarioState::SetFlag(kGroup, kBit, 0);
}

}  // namespace
