/*
 * Checks how CActionTeam hands out teams and how memberships hear from them. The fixture makes one
 * action per test; a test then creates teams, joins Humans to them, hangs callbacks on the
 * returned memberships and notifies. A callback runs with the member's Human as AIChipRunner's
 * current owner, which is how Recorder learns who was reached. Removal has two steps: Remove takes
 * a team out of lookup at once and Update deletes it, so a removed team's pointer may be read only
 * until the next Update.
 */
#include "src/wanderer/team_action.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "src/human.h"
#include "src/wanderer/ai_chip.h"
#include "tests/src/entity/entity_fixture.h"

namespace {

class TeamsActionTest : public EntityWorldTest {
protected:
    void SetUp() override {
        EntityWorldTest::SetUp();
        teams = new CActionTeam(kTeamActionId, 11, 6, kActionNoParent);
    }
    CActionTeam* teams = nullptr;
};

// Records which human each notification reached, in order.
struct Recorder {
    std::vector<Human*> reached;
    // The context is the recorder itself, shared by all the members it is hung on, so the current
    // owner is the only thing that tells which member was reached.
    static void Hit(void* self, TeamSubjectBase*) {
        static_cast<Recorder*>(self)->reached.push_back(AIChipRunner::CurrentOwner());
    }
};

TEST_F(TeamsActionTest, IdsAreKindAndSerialAndAFreedSerialComesFirst) {
    TeamBroker* broker = teams->CreateTeam<TeamBroker>(2, false);
    TeamLine* line = teams->CreateTeam<TeamLine>(7, false);
    ASSERT_NE(broker, nullptr);
    ASSERT_NE(line, nullptr);
    // An id holds the kind in the bits from 16 up and the serial below. Kind 0 with serial 0 gives
    // 0, so 0 is a real id and cannot mean "no team". Serials are shared by all kinds: the line is
    // the first of its kind but gets serial 1, id 12 * 65536 + 1 = 786433.
    EXPECT_EQ(broker->m_id, 0u);
    EXPECT_EQ(line->m_id, (12u << 16) | 1u);
    EXPECT_EQ(line->m_expectedSize, 7);

    teams->Remove(broker);
    // Removed but readable until the next update; no longer found.
    EXPECT_EQ(broker->m_kind, kTeamRemovedList);
    EXPECT_EQ(teams->FindTeam(0), nullptr);
    EXPECT_EQ(teams->GetTeam<TeamBroker>(0), nullptr);
    Human h;
    // Neither way of joining may reach the removed team: 0 is its old id, and -1 asks for the
    // oldest team of the kind, of which no other exists.
    EXPECT_EQ(teams->JoinTeam<TeamBroker>(&h, 0), nullptr);
    EXPECT_EQ(teams->JoinTeam<TeamBroker>(&h, -1), nullptr);
    teams->Remove(broker);  // a second removal frees nothing twice
    teams->RemoveById(0);

    TeamCrowd* crowd = teams->CreateTeam<TeamCrowd>(4, true);
    EXPECT_EQ(crowd->m_id, (6u << 16) | 0u);
    EXPECT_EQ(crowd->m_nextTeamId, -1);
    EXPECT_EQ(crowd->m_flags, kTeamSelfDeleting);
    // The crowd took the freed serial 0 and the line still holds 1, so the date gets 2. Line,
    // crowd and date are the three live teams; the broker waits on the removed list.
    EXPECT_EQ(teams->CreateTeam<TeamDate>(2, true)->m_id, (5u << 16) | 2u);
    EXPECT_EQ(teams->LiveCount(), 3u);
    EXPECT_EQ(teams->ListCount(kTeamRemovedList), 1);
    teams->Update();
    EXPECT_EQ(teams->ListCount(kTeamRemovedList), 0);
}

// Serials run 0-254: the 256th live team is refused (255 is the "none left" mark, never a team's serial).
TEST_F(TeamsActionTest, TheTwoHundredFiftySixthLiveTeamIsRefused) {
    for (uint32_t i = 0; i < 255; ++i) {
        TeamHunter* team = teams->CreateTeam<TeamHunter>(1, false);
        ASSERT_NE(team, nullptr) << i;
        EXPECT_EQ(team->m_id, (10u << 16) | i);
    }
    EXPECT_EQ(teams->CreateTeam<TeamHunter>(1, false), nullptr);
    EXPECT_EQ(teams->LiveCount(), 255u);
    EXPECT_EQ(teams->FindTeam((10u << 16) | 255u), nullptr);
    // With all 255 serials taken, this frees exactly one in the middle of the range, so the next
    // team must get 77 again.
    teams->RemoveById((10u << 16) | 77u);
    TeamHunter* again = teams->CreateTeam<TeamHunter>(1, false);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->m_id, (10u << 16) | 77u);
}

TEST_F(TeamsActionTest, JoiningFindsTheTeamByIdOrTheOldestOfItsKind) {
    TeamGroup* a = teams->CreateTeam<TeamGroup>(3, false);
    TeamGroup* b = teams->CreateTeam<TeamGroup>(3, false);
    Human h1, h2;
    // Team a was created before b, so -1 picks a; the second join names b by its id.
    CommuGroup* first = teams->JoinTeam<TeamGroup>(&h1, -1);
    CommuGroup* second = teams->JoinTeam<TeamGroup>(&h2, int32_t(b->m_id));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->Team(), a);
    EXPECT_EQ(second->Team(), b);
    EXPECT_EQ(teams->GetTeam<TeamGroup>(1), b);
    EXPECT_EQ(teams->JoinTeam<TeamCouple>(&h1, int32_t(a->m_id)), nullptr);  // the id names another kind
    // LeaveTeam takes the pointer by reference and nulls it. Team a was not created self-deleting,
    // so it outlives its last member and its count can still be read.
    LeaveTeam(first);
    LeaveTeam(second);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(a->GetObserverCount(), 0);
}

TEST_F(TeamsActionTest, NotifyReachesMembersInJoiningOrderByTheRules) {
    TeamCouple* team = teams->CreateTeam<TeamCouple>(3, false);
    Human humans[3];
    CommuCouple* observers[3];
    Recorder rec;
    for (int i = 0; i < 3; ++i) {
        observers[i] = teams->JoinTeam<TeamCouple>(&humans[i], int32_t(team->m_id));
        observers[i]->AddCallback(&Recorder::Hit, &rec);
    }
    struct Case {
        int sender;  // -1 none
        bool all;
        std::vector<int> want;
        // Index of the human left as current owner. With a sender it is the sender's human, even
        // if the sender was skipped: the first case reaches 0 and 2 but ends on 1.
        int ownerAfter;
    };
    const Case cases[] = {
        {1, false, {0, 2}, 1},
        {-1, false, {0, 1, 2}, 2},  // the owner stays that of the last notified member
        {0, true, {0, 1, 2}, 0},
    };
    for (const Case& c : cases) {
        rec.reached.clear();
        TeamObserverBase* sender = c.sender >= 0 ? observers[c.sender] : nullptr;
        if (c.all)
            team->NotifyAll(sender);
        else
            team->NotifyOthers(sender);
        std::vector<Human*> want;
        for (int i : c.want) want.push_back(&humans[i]);
        EXPECT_EQ(rec.reached, want) << c.sender;
        EXPECT_EQ(AIChipRunner::CurrentOwner(), &humans[c.ownerAfter]) << c.sender;
        EXPECT_EQ(team->m_lastSender, sender);
    }
    // The loop variable is a reference so that the array's own entries are nulled; a copy would
    // leave stale pointers in it.
    for (CommuCouple*& o : observers) LeaveTeam(o);
}

TEST_F(TeamsActionTest, CallbacksOfOneMemberRunOldestFirst) {
    TeamSmoking* team = teams->CreateTeam<TeamSmoking>(1, false);
    Human h;
    CommuSmoking* o = teams->JoinTeam<TeamSmoking>(&h, -1);
    std::vector<int> order;
    // A lambda passed as a plain function pointer cannot capture, so it reaches the local vector
    // through this static, which must be set again on each run.
    static std::vector<int>* s_order;
    s_order = &order;
    int one = 1, two = 2, three = 3;
    for (int* v : {&one, &two, &three})
        o->AddCallback([](void* c, TeamSubjectBase*) { s_order->push_back(*static_cast<int*>(c)); }, v);
    team->NotifyAll(nullptr);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    // Callbacks are removed by context address, which is why each registration has its own int.
    o->RemoveCallbacks(&two);
    order.clear();
    team->NotifyAll(nullptr);
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
    LeaveTeam(o);
}

// A member that leaves (or makes another leave) inside its own callback.
struct Leaver {
    CommuGroup* self = nullptr;
    CommuGroup** other = nullptr;
    int calls = 0;
    static void OnEvent(void* c, TeamSubjectBase*) {
        auto* l = static_cast<Leaver*>(c);
        ++l->calls;
        // The other member goes first, so leaving itself is what empties the team. Going through a
        // pointer to the other's self field nulls that field too.
        if (l->other != nullptr) LeaveTeam(*l->other);
        LeaveTeam(l->self);
    }
};

TEST_F(TeamsActionTest, ASelfDeletingTeamLeftInsideACallbackIsRemovedAtOnceAndDeletedLater) {
    TeamGroup* team = teams->CreateTeam<TeamGroup>(3, true);
    const uint32_t id = team->m_id;
    Human h[3];
    Leaver leavers[3];
    for (int i = 0; i < 3; ++i) {
        leavers[i].self = teams->JoinTeam<TeamGroup>(&h[i], int32_t(id));
        leavers[i].self->AddCallback(&Leaver::OnEvent, &leavers[i]);
    }
    EXPECT_EQ(team->GetObserverCount(), 3);
    // Two members remain, so the self-deleting team stays; only the last one leaving removes it.
    LeaveTeam(leavers[1].self);
    EXPECT_EQ(team->GetObserverCount(), 2);
    // The first member also makes the third leave: the third is not notified after it left.
    leavers[0].other = &leavers[2].self;
    // Member 0 is called, takes out member 2, then itself. The count falls from 2 to 0 inside the
    // callback, while NotifyAll is still running on the team.
    team->NotifyAll(nullptr);
    EXPECT_EQ(leavers[0].calls, 1);
    EXPECT_EQ(leavers[2].calls, 0);
    EXPECT_EQ(teams->FindTeam(id), nullptr);
    EXPECT_TRUE(team->IsRemoved());
    EXPECT_EQ(teams->ListCount(kTeamRemovedList), 1);
    teams->Update();
    EXPECT_EQ(teams->ListCount(kTeamRemovedList), 0);
}

// One membership with an older and a newer callback, where the older one does something to the membership
// while the team notifies: the newer one must never run on a membership that is gone or was silenced.
struct TwoCallbacks {
    enum What { kLeave, kSilenceNewer, kRenotifyThenLeave };
    What what = kLeave;
    CommuGroup* self = nullptr;
    TeamGroup* team = nullptr;
    int olderCalls = 0;
    int newerCalls = 0;
    int newerContext = 0;  // the newer callback's context
    static void Older(void* c, TeamSubjectBase*) {
        auto* t = static_cast<TwoCallbacks*>(c);
        ++t->olderCalls;
        if (t->what == kLeave) LeaveTeam(t->self);
        if (t->what == kSilenceNewer) t->self->RemoveCallbacks(&t->newerContext);
        if (t->what == kRenotifyThenLeave) {
            // Call 1 starts a nested pass, whose call 2 leaves. Both passes then find the
            // membership gone, so the older callback counts 2 and the newer 0.
            if (t->olderCalls == 1) t->team->NotifyAll(nullptr);  // nested: the second pass leaves
            else LeaveTeam(t->self);
        }
    }
    static void Newer(void* c, TeamSubjectBase*) {
        // The context is the counter's address inside the owning TwoCallbacks.
        auto* t = reinterpret_cast<TwoCallbacks*>(static_cast<char*>(c) - offsetof(TwoCallbacks, newerContext));
        ++t->newerCalls;
    }
};

TEST_F(TeamsActionTest, ACallbackThatLeavesOrSilencesItsMembershipStopsTheRestOfItsChain) {
    struct Case {
        TwoCallbacks::What what;
        int olderCalls;
        int newerCalls;
        bool stillMember;
    };
    const Case cases[] = {
        {TwoCallbacks::kLeave, 1, 0, false},
        {TwoCallbacks::kSilenceNewer, 1, 0, true},
        {TwoCallbacks::kRenotifyThenLeave, 2, 0, false},
    };
    for (const Case& c : cases) {
        TeamGroup* team = teams->CreateTeam<TeamGroup>(2, false);
        Human h, other;
        TwoCallbacks t;
        t.what = c.what;
        t.team = team;
        t.self = teams->JoinTeam<TeamGroup>(&h, int32_t(team->m_id));
        // The bystander shows that only the affected membership's chain is cut, and it keeps the
        // team from being empty when the other one leaves.
        CommuGroup* bystander = teams->JoinTeam<TeamGroup>(&other, int32_t(team->m_id));
        Recorder rec;
        bystander->AddCallback(&Recorder::Hit, &rec);
        t.self->AddCallback(&TwoCallbacks::Older, &t);
        // The two registrations need different contexts: removing by the address of newerContext
        // must silence this one and leave the older in place.
        t.self->AddCallback(&TwoCallbacks::Newer, &t.newerContext);
        team->NotifyAll(nullptr);
        EXPECT_EQ(t.olderCalls, c.olderCalls) << int(c.what);
        EXPECT_EQ(t.newerCalls, c.newerCalls) << int(c.what);
        EXPECT_EQ(t.self != nullptr, c.stillMember) << int(c.what);
        EXPECT_EQ(team->GetObserverCount(), c.stillMember ? 2 : 1) << int(c.what);
        EXPECT_FALSE(rec.reached.empty()) << int(c.what);  // the other member is still told
        if (t.self != nullptr) {
            // The silenced registration is gone for good; the older one still runs.
            t.what = TwoCallbacks::kSilenceNewer;
            team->NotifyAll(nullptr);
            EXPECT_EQ(t.olderCalls, 2);
            EXPECT_EQ(t.newerCalls, 0);
            LeaveTeam(t.self);
        }
        LeaveTeam(bystander);
        // The team is not self-deleting, so each case removes it by hand.
        teams->Remove(team);
        teams->Update();
    }
}

TEST_F(TeamsActionTest, MembersOfADeletedTeamLeaveSafelyLater) {
    TeamBarking* team = teams->CreateTeam<TeamBarking>(2, false);
    Human h;
    CommuBarking* o = teams->JoinTeam<TeamBarking>(&h, -1);
    teams->Remove(team);
    teams->Update();  // deletes the team that still had a member
    ASSERT_NE(o, nullptr);
    // Deleting the team clears the membership's back pointer, so the later LeaveTeam has no freed
    // team to reach for.
    EXPECT_EQ(o->m_subject, nullptr);
    LeaveTeam(o);  // only the membership goes
    EXPECT_EQ(o, nullptr);
    EXPECT_EQ(teams->LiveCount(), 0u);
}

TEST_F(TeamsActionTest, TheActionFindsItselfAndDeletesEveryTeamWithIt) {
    EXPECT_EQ(GetTeamAction(), teams);
    teams->CreateTeam<TeamPoliceCheckup>(2, false);
    auto* p = teams->GetTeam<TeamPoliceCheckup>(0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_event, 5);
    Human h;
    CommuPoliceCheckup* o = teams->JoinTeam<TeamPoliceCheckup>(&h, -1);
    // No Update is needed here: the membership has lost its team as soon as DestroyNow returns,
    // yet the membership object remains and must still be left.
    teams->DestroyNow();
    EXPECT_EQ(GetTeamAction(), nullptr);
    EXPECT_EQ(o->m_subject, nullptr);
    LeaveTeam(o);
}

}  // namespace
