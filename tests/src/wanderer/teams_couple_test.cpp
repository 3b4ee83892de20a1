#include <gtest/gtest.h>

#include <cmath>

#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/couple_chips.h"
#include "tests/src/wanderer/react_body_fixture.h"
#include "tests/src/wanderer/teams_fixture.h"

namespace {

TEST(TeamsCoupleWedge, BumpingMembersFillAWedgeRowByRow) {
    struct Case {
        int32_t n;
        float x, z;
    };
    const Case cases[] = {{0, 0, 1.0f},  {1, -0.5f, 0.3f}, {2, 0.5f, 0.3f},
                          {3, -1.0f, -0.4f}, {4, 0, -0.4f}, {5, 1.0f, -0.4f}, {6, -1.5f, -1.1f}};
    for (const Case& c : cases) {
        const EntityVec4 o = ButukariWedgeOffset(c.n);
        EXPECT_NEAR(o.x, c.x, 1e-5f) << c.n;
        EXPECT_EQ(o.y, 0.0f);
        EXPECT_NEAR(o.z, c.z, 1e-5f) << c.n;
    }
}

class TeamsCoupleTest : public TeamsWorldTest {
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

TEST_F(TeamsCoupleTest, TheMemberFollowsBesideAndFallsInBehindWhenTheWayIsBlocked) {
    TeamCouple* couple = teams->CreateTeam<TeamCouple>(2, true);
    const int32_t id = int32_t(couple->m_id);
    Wanderer* lw = Walker(0, 0);  // faces +z: side vector +x
    Wanderer* mw = Walker(1.0f, -1.0f);
    auto* leader = Chip<AIChip_CoupleLeader>(lw, CreateAIChipCoupleLeader);
    leader->Begin(id, 0.0f, nullptr, 0x1000);
    auto* member = Chip<AIChip_CoupleMember>(mw, CreateAIChipCoupleMember);
    member->Begin(id, 0x1000);
    EXPECT_EQ(leader->m_lookRequest, 1);
    EXPECT_NE(mw->GetFlags() & 0x80000000u, 0u);
    EXPECT_EQ(member->m_speedSpring.stiffness, 0.03125f);

    AIChipRunner::SetCurrentOwner(mw);
    member->Update();  // look, hands, turn to the start heading
    EXPECT_EQ(member->State(), 93u);
    AIChipRunner::DropPending();
    mw->m_statusWord &= ~kTurnWalkerTurning;  // the dropped turn never ran to its end
    member->Update();
    EXPECT_EQ(member->State(), 199u);
    // Within 2.0 of the leader: a sight watch (2.5) holds the member close; then it follows.
    ASSERT_NE(member->m_close.chip, nullptr);
    EXPECT_EQ(member->m_close.chip->m_kind, AIChip_OutOfSight::kKind);
    EXPECT_EQ(member->m_run.chip, nullptr);
    ReactRecordingBody turning;  // the member steers toward its point through the chip body
    SetReactBody(&turning);
    const int32_t before = mw->GetAngle();
    member->Update();
    SetReactBody(nullptr);
    EXPECT_NE(member->m_turn, 0);
    EXPECT_EQ((mw->GetAngle() - before) & 0xFFFF, member->m_turn & 0xFFFF);
    // Its pace is the speed spring's value, written as the motion's move-speed factor.
    EXPECT_GT(member->m_speedSpring.current, 1.0f);
    EXPECT_EQ(turning.moveSpeedFactor, member->m_speedSpring.current);
    // Free way: the follow point is the leader's diagonal (forward plus side, over root two).
    EXPECT_NEAR(member->m_followPoint.x, 0.70710677f, 1e-4f);
    EXPECT_NEAR(member->m_followPoint.z, 0.70710677f, 1e-4f);
    // The distance is about 1.97: the spring aims at the 2.0 ceiling.
    EXPECT_EQ(member->m_speedSpring.target, 2.0f);

    // A passer-by within 1.0 of the probe point beside the leader: fall in behind the leader.
    Wanderer* other = Walker(0.9f, 0.2f);
    member->Update();
    EXPECT_NEAR(member->m_followPoint.x, 0.0f, 1e-4f);
    EXPECT_NEAR(member->m_followPoint.z, 0.0f, 1e-4f);
    wanderers->DeleteEntity(other);

    // The leader leaves: the member lets go and walks on alone once free.
    leader->Exit();
    EXPECT_EQ(member->m_coupleObserver, nullptr);
    EXPECT_EQ(mw->GetFlags() & 0x80000000u, 0u);
    EXPECT_TRUE(couple->IsRemoved());
    EXPECT_EQ(member->Update(), kAIChipDone);
    EXPECT_EQ(AIChipRunner::PendingCount(1), 1u);
    ReactRecordingBody pace;  // no longer following, the member walks at its own pace
    pace.moveSpeedFactor = 2.0f;
    SetReactBody(&pace);
    member->Exit();
    SetReactBody(nullptr);
    EXPECT_EQ(pace.moveSpeedFactor, 1.0f);
    delete member;
    delete leader;
}

TEST_F(TeamsCoupleTest, AMemberMoreThanTenBehindLeaves) {
    TeamCouple* couple = teams->CreateTeam<TeamCouple>(2, true);
    const int32_t id = int32_t(couple->m_id);
    Wanderer* lw = Walker(0, 0);
    Wanderer* mw = Walker(0, -12);
    auto* leader = Chip<AIChip_CoupleLeader>(lw, CreateAIChipCoupleLeader);
    leader->Begin(id, 0.0f, nullptr, 0);
    auto* member = Chip<AIChip_CoupleMember>(mw, CreateAIChipCoupleMember);
    member->Begin(id, 0);
    AIChipRunner::SetCurrentOwner(mw);
    member->Update();
    AIChipRunner::DropPending();
    mw->m_statusWord = 0;
    // Far behind: it runs to catch up.
    EXPECT_EQ(member->Update(), kAIChipRunning);
    ASSERT_NE(member->m_run.chip, nullptr);
    EXPECT_EQ(member->m_run.chip->m_kind, AIChip_RunToEntity::kKind);
    EXPECT_EQ(member->m_close.chip, nullptr);
    // Caught up within 2.0: the run is given up for the close watch.
    mw->SetPositionRaw(EntityVec4{0, 0, -1.5f, 0});
    EXPECT_EQ(member->Update(), kAIChipRunning);
    EXPECT_EQ(member->m_run.chip, nullptr);
    ASSERT_NE(member->m_close.chip, nullptr);
    // The leader is suddenly 12 away while the watch still runs: more than 10.0 behind, the member leaves.
    lw->SetPositionRaw(EntityVec4{0, 0, 12, 0});
    mw->m_statusWord = 0x20000000u;  // held by another chip: waits before walking on
    EXPECT_EQ(member->Update(), kAIChipRunning);
    mw->m_statusWord = 0;
    EXPECT_EQ(member->Update(), kAIChipDone);
    member->Exit();
    leader->Exit();
    EXPECT_TRUE(couple->IsRemoved());
    delete member;
    delete leader;
}

TEST_F(TeamsCoupleTest, BumpingMembersWaitForTheirLeader) {
    Wanderer* lw = Walker(0, 0);
    Wanderer* mw = Walker(0, -1);
    auto* member = Chip<AIChip_ButukariMember>(mw, CreateAIChipButukariMember);
    member->Begin(0x7777, 4);
    EXPECT_NEAR(member->m_offset.z, -0.4f, 1e-5f);
    member->Update();
    EXPECT_EQ(member->State(), 44u);  // no entity with that id yet
    EXPECT_EQ(member->m_leader, nullptr);
    member->m_leaderId = int32_t(lw->GetId());
    member->Update();
    EXPECT_EQ(member->State(), 61u);
    EXPECT_EQ(member->m_leader, lw);
    delete member;
}

}  // namespace
