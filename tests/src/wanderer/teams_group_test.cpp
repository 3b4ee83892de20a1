#include <gtest/gtest.h>

#include <cmath>

#include "src/wanderer/group_chips.h"
#include "tests/src/wanderer/collision_setup_body.h"
#include "tests/src/wanderer/react_body_fixture.h"
#include "tests/src/wanderer/teams_fixture.h"

namespace {

TEST(TeamsGroupFormation, MembersTakeFiveColumnsPerRow) {
    struct Case {
        int32_t k;
        float x, z;
    };
    // Leader at the origin facing +z: F = (0, 0, 1), S = (1, 0, 0).
    const float d = 0.7f * 0.70710677f;
    const Case cases[] = {{0, 0.7f, 1.0f},     {1, -0.7f, 1.0f},   {2, 0.0f, 0.3f}, {3, -d, 1.0f - d},
                          {4, d, 1.0f - d},    {5, 0.7f, -1.0f},   {7, 0.0f, -1.7f}, {-1, 0.0f, 1.0f}};
    for (const Case& c : cases) {
        const EntityVec4 p = GroupFormationPoint(EntityVec4{0, 0, 0, 0}, 0, c.k);
        EXPECT_NEAR(p.x, c.x, 1e-4f) << c.k;
        EXPECT_NEAR(p.z, c.z, 1e-4f) << c.k;
    }
    // Turned a quarter: the sixth member stands beside and behind along x.
    const EntityVec4 q = GroupFormationPoint(EntityVec4{10, 0, 0, 0}, 0x4000, 5);
    EXPECT_NEAR(q.x, 9.0f, 1e-4f);
    EXPECT_NEAR(q.z, -0.7f, 1e-4f);
}

TEST(TeamsGroupFormation, SpeedAndTurnFollowTheDistanceAndAngle) {
    struct Speed {
        float d, want;
    };
    for (const Speed& c : {Speed{0.7f, 1.0f}, Speed{0.6f, 0.3f}, Speed{1.0f, 2.0f}, Speed{0.75f, 1.4f}})
        EXPECT_NEAR(GroupSpeedTarget(c.d), c.want, 1e-5f) << c.d;
    struct Turn {
        int32_t heading, toward, want;
    };
    for (const Turn& c : {Turn{0, 0x3000, 1024}, Turn{0, -0x3000, -1024}, Turn{0, 0x100, 0x100},
                          Turn{0xF000, 0x1000, 1024}, Turn{0x1000, 0xF000, -1024}})
        EXPECT_EQ(GroupTurnStep(c.heading, c.toward), c.want) << c.heading << " " << c.toward;
}

class TeamsGroupTest : public TeamsWorldTest {
protected:
    template <class T>
    T* Chip(Human* owner, AIChip* (*create)()) {
        AIChipRunner::SetCurrentOwner(owner);
        return static_cast<T*>(create());
    }
    void TearDown() override {
        AIChipRunner::DropPending();
        TeamsWorldTest::TearDown();
    }
};

TEST_F(TeamsGroupTest, MembersWaitForTheWholeGroupAndLeaveWhenTheLeaderGoes) {
    TeamGroup* group = teams->CreateTeam<TeamGroup>(3, true);
    const int32_t id = int32_t(group->m_id);
    Wanderer* lw = Walker(0, 0);
    Wanderer* aw = Walker(1, -1);
    Wanderer* bw = Walker(-1, -1);
    auto* leader = Chip<AIChip_GroupLeader>(lw, CreateAIChipGroupLeader);
    leader->Begin(id, 0.0f, nullptr);
    EXPECT_EQ(lw->GetFlags() & 0x80000000u, 0u);
    auto* a = Chip<AIChip_GroupMember>(aw, CreateAIChipGroupMember);
    a->Begin(id);
    EXPECT_NE(aw->GetFlags() & 0x80000000u, 0u);
    EXPECT_EQ(leader->m_lookFlag, 1);  // told that a member joined
    EXPECT_EQ(a->m_speed.stiffness, 0.25f);

    // Two of three: the member waits and pushes no turn.
    AIChipRunner::SetCurrentOwner(aw);
    EXPECT_EQ(a->Update(), kAIChipRunning);
    EXPECT_EQ(a->State(), 92u);
    EXPECT_EQ(AIChipRunner::PendingCount(2), 0u);

    auto* b = Chip<AIChip_GroupMember>(bw, CreateAIChipGroupMember);
    b->Begin(id);
    AIChipRunner::SetCurrentOwner(lw);
    leader->Update();
    EXPECT_EQ(leader->m_lookedAt, bw);  // the newest member
    AIChipRunner::DropPending();

    AIChipRunner::SetCurrentOwner(aw);
    a->Update();
    EXPECT_EQ(a->State(), 107u);
    EXPECT_EQ(AIChipRunner::PendingCount(2), 1u);  // the turn toward the leader
    AIChipRunner::DropPending();
    aw->m_statusWord &= ~kTurnWalkerTurning;  // the dropped turn never ran to its end
    a->Update();  // greets and follows: the first member stands at the leader's side
    EXPECT_EQ(a->State(), 186u);
    EXPECT_NEAR(a->m_formation.x, 0.7f, 1e-4f);
    EXPECT_NEAR(a->m_formation.z, 1.0f, 1e-4f);
    AIChipRunner::DropPending();
    // Following, the member turns by its step toward its place through the chip body.
    ReactRecordingBody turning;
    SetReactBody(&turning);
    const int32_t before = aw->GetAngle();
    a->Update();
    EXPECT_NE(a->m_turn, 0);
    EXPECT_EQ((aw->GetAngle() - before) & 0xFFFF, a->m_turn & 0xFFFF);
    // Its pace is the speed spring's value, written as the motion's speed scale.
    EXPECT_NE(a->m_speed.current, 1.0f);
    EXPECT_EQ(turning.moveSpeedFactor, a->m_speed.current);
    SetReactBody(nullptr);
    AIChipRunner::DropPending();

    // The leader's exit tells the members, who let go of the group; the group goes with its last member.
    leader->Exit();
    EXPECT_EQ(a->m_observer, nullptr);
    EXPECT_EQ(b->m_observer, nullptr);
    EXPECT_EQ(aw->GetFlags() & 0x80000000u, 0u);
    EXPECT_EQ(teams->FindTeam(uint32_t(id)), nullptr);
    AIChipRunner::SetCurrentOwner(aw);
    a->Update();
    EXPECT_EQ(a->State(), 192u);
    EXPECT_EQ(a->Update(), kAIChipDone);  // free: walks on alone
    EXPECT_EQ(AIChipRunner::PendingCount(1), 1u);
    for (AIChip* c : {static_cast<AIChip*>(leader), static_cast<AIChip*>(a), static_cast<AIChip*>(b)}) delete c;
}

// Leader and member collide with everything but their own body; the member leaves the ground to the walk.
TEST_F(TeamsGroupTest, AGroupSetsUpItsCollisionMaskedByItsOwnId) {
    CollisionSetupBody body;
    SetReactBody(&body);
    TeamGroup* group = teams->CreateTeam<TeamGroup>(2, true);
    const int32_t id = int32_t(group->m_id);
    Wanderer* lw = Walker(0, 0);
    Wanderer* aw = Walker(1, -1);
    body.of.clear();  // the walkers' own wandering chips set theirs up first
    auto* leader = Chip<AIChip_GroupLeader>(lw, CreateAIChipGroupLeader);
    leader->Begin(id, 0.0f, nullptr);
    auto* a = Chip<AIChip_GroupMember>(aw, CreateAIChipGroupMember);
    a->Begin(id);
    struct Case {
        const char* who;
        Wanderer* w;
        int32_t ground;
        bool holdCleared;
        bool setUp;  // the whole set-up with group 0x8000, switched on: the leader's only
    };
    const Case cases[] = {{"leader", lw, -1, false, true}, {"member", aw, 0, true, false}};
    for (const Case& c : cases) {
        const CollisionSetupBody::Setup& got = body.of[c.w];
        EXPECT_TRUE(got.masked) << c.who;
        EXPECT_EQ(got.mask, c.w->GetId()) << c.who;
        EXPECT_EQ(got.kind, 7u) << c.who;
        EXPECT_FLOAT_EQ(got.size, 0.1f) << c.who;
        EXPECT_EQ(got.ground, c.ground) << c.who;
        EXPECT_EQ(got.holdCleared, c.holdCleared) << c.who;
        EXPECT_EQ(got.setUp, c.setUp) << c.who;
        EXPECT_EQ(got.group, c.setUp ? 0x8000u : 0u) << c.who;
        EXPECT_EQ(got.collisionOn, -1) << c.who << ": switched on only by the steps";
    }
    // Each step a free leader walks with its collision on and off the ground probe.
    body.of[lw] = CollisionSetupBody::Setup{};
    AIChipRunner::SetCurrentOwner(lw);
    leader->Update();
    EXPECT_EQ(body.of[lw].collisionOn, 1);
    EXPECT_EQ(body.of[lw].ground, 0);
    body.of[lw] = CollisionSetupBody::Setup{};
    lw->m_statusWord |= 0x20000000u;  // a chip holds it: its collision is that chip's
    leader->Update();
    EXPECT_EQ(body.of[lw].collisionOn, -1);
    AIChipRunner::DropPending();
    a->Exit();
    leader->Exit();
    SetReactBody(nullptr);
    delete a;
    delete leader;
}

// A following member stands while its leader stands (held by a chip or playing entry 95) and walks
// otherwise, asking for the motion only when it does not play it already.
TEST_F(TeamsGroupTest, AFollowingMemberStandsWhileItsLeaderStands) {
    CollisionSetupBody body;
    SetReactBody(&body);
    TeamGroup* group = teams->CreateTeam<TeamGroup>(2, true);
    const int32_t id = int32_t(group->m_id);
    Wanderer* lw = Walker(0, 0);
    Wanderer* aw = Walker(0.7f, 1.0f);
    auto* leader = Chip<AIChip_GroupLeader>(lw, CreateAIChipGroupLeader);
    leader->Begin(id, 0.0f, nullptr);
    auto* a = Chip<AIChip_GroupMember>(aw, CreateAIChipGroupMember);
    a->Begin(id);
    AIChipRunner::SetCurrentOwner(aw);
    a->Update();  // the turn toward the leader
    AIChipRunner::DropPending();
    aw->m_statusWord = 0;
    a->Update();  // greets and follows
    AIChipRunner::DropPending();
    ASSERT_EQ(a->State(), 186u);
    struct Case {
        const char* what;
        uint32_t leaderFlags;
        int32_t leaderMotion;
        int32_t memberMotion;
        int32_t asked;  // the action-set entry asked for, -1 none
    };
    const Case cases[] = {
        {"the leader walks", 0, 9341, 9095, 341},
        {"the leader plays its stand motion", 0, 9095, 9341, 95},
        {"a chip holds the leader", 0x20000000u, 9341, 9341, 95},
        {"already walking beside a walking leader", 0, 9341, 9341, -1},
        {"already standing beside a standing leader", 0, 9095, 9095, -1},
    };
    for (const Case& c : cases) {
        lw->m_statusWord = c.leaderFlags;
        body.motions[lw] = c.leaderMotion;
        body.motions[aw] = c.memberMotion;
        body.of[aw] = CollisionSetupBody::Setup{};
        a->m_playingKey = -1;
        a->Update();
        EXPECT_EQ(a->m_playingKey, c.asked) << c.what;
        EXPECT_EQ(body.of[aw].collisionOn, 1) << c.what;
        EXPECT_EQ(body.of[aw].ground, 0) << c.what;
    }
    AIChipRunner::DropPending();
    a->Exit();
    leader->Exit();
    SetReactBody(nullptr);
    delete a;
    delete leader;
}

TEST_F(TeamsGroupTest, AMemberTooFarFromItsPlaceGivesUpOnceFree) {
    TeamGroup* group = teams->CreateTeam<TeamGroup>(2, true);
    const int32_t id = int32_t(group->m_id);
    Wanderer* lw = Walker(0, 0);
    Wanderer* mw = Walker(0, 12);
    auto* leader = Chip<AIChip_GroupLeader>(lw, CreateAIChipGroupLeader);
    leader->Begin(id, 0.0f, nullptr);
    auto* m = Chip<AIChip_GroupMember>(mw, CreateAIChipGroupMember);
    m->Begin(id);
    AIChipRunner::SetCurrentOwner(mw);
    m->Update();
    AIChipRunner::DropPending();
    m->Update();
    EXPECT_EQ(m->State(), 192u);
    mw->m_statusWord |= 0x20000000u;  // held by another chip: waits
    EXPECT_EQ(m->Update(), kAIChipRunning);
    mw->m_statusWord = 0;
    EXPECT_EQ(m->Update(), kAIChipDone);
    EXPECT_LE(std::fabs(m->m_lateralOffset), 0.8f);
    ReactRecordingBody pace;  // leaving the group gives the walker its own pace back
    pace.moveSpeedFactor = 0.3f;
    SetReactBody(&pace);
    m->Exit();
    SetReactBody(nullptr);
    EXPECT_EQ(pace.moveSpeedFactor, 1.0f);
    EXPECT_EQ(group->GetObserverCount(), 1);
    leader->Exit();
    EXPECT_TRUE(group->IsRemoved());
    delete m;
    delete leader;
}

}  // namespace
