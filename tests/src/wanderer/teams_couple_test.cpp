#include <gtest/gtest.h>

#include <cmath>

#include "src/entity/translator.h"
#include "src/msg/ambient_voice.h"
#include "src/msg/ccc.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/couple_chips.h"
#include "src/wanderer/group_chips.h"
#include "src/wanderer/path_graph.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/walk_path.h"
#include "src/wanderer/wander_chips.h"
#include "src/wanderer/react_body.h"
#include "src/wanderer/walk_entity_trace.h"
#include "tests/src/wanderer/collision_setup_body.h"
#include "tests/src/wanderer/react_body_fixture.h"
#include "tests/src/wanderer/teams_fixture.h"
#include "tests/support/bare_conversation.h"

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

// The couple and group leaders hand their start element to the wandering walk a frame or two after the
// set-up: an element deleted meanwhile is not handed on.
TEST_F(TeamsCoupleTest, ALeaderHandsItsWalkNoStartElementThatWasDeletedAfterTheSetUp) {
    for (const bool couple : {true, false}) {
        for (const bool deleted : {false, true}) {
            PathNode a(EntityVec4{0, 0, 0, 0}, 1.0f), b(EntityVec4{0, 0, 10, 0}, 1.0f);
            auto* edge = new PathEdge(&a, &b, 0.5f, 0.5f);
            Wanderer* lw = Walker(0, 0);
            AIChip* leader = nullptr;
            if (couple) {
                TeamCouple* team = teams->CreateTeam<TeamCouple>(2, true);
                auto* c = Chip<AIChip_CoupleLeader>(lw, CreateAIChipCoupleLeader);
                c->Begin(int32_t(team->m_id), 0.0f, edge, 0);
                leader = c;
                AIChipRunner::SetCurrentOwner(lw);
                leader->Update();  // the turn to the start heading, dropped here
                AIChipRunner::DropPending();
            } else {
                TeamGroup* team = teams->CreateTeam<TeamGroup>(2, true);
                auto* g = Chip<AIChip_GroupLeader>(lw, CreateAIChipGroupLeader);
                g->Begin(int32_t(team->m_id), 0.0f, edge);
                leader = g;
            }
            if (deleted) delete edge;
            AIChipRunner::SetCurrentOwner(lw);
            leader->Update();  // the wandering walk starts beside the leader
            AIChipRunner::LinkPendingChips(leader);
            auto* walk = static_cast<AIChip_Wandering*>(leader->m_children);
            ASSERT_NE(walk, nullptr) << couple << deleted;
            EXPECT_EQ(walk->m_kind, AIChip_Wandering::kKind) << couple << deleted;
            EXPECT_EQ(walk->m_start.get(), deleted ? nullptr : edge) << couple << deleted;
            leader->m_children = nullptr;
            delete walk;
            delete leader;
            if (!deleted) delete edge;
            wanderers->DeleteEntity(lw);
            teams->Update();
        }
    }
}

// Both partners collide with everything but their own body; the member also leaves the ground to the walk.
TEST_F(TeamsCoupleTest, ACoupleSetsUpItsCollisionMaskedByItsOwnId) {
    CollisionSetupBody body;
    SetReactBody(&body);
    TeamCouple* couple = teams->CreateTeam<TeamCouple>(2, true);
    const int32_t id = int32_t(couple->m_id);
    Wanderer* lw = Walker(0, 0);
    Wanderer* mw = Walker(1.0f, -1.0f);
    body.of.clear();  // the walkers' own wandering chips set theirs up first
    auto* leader = Chip<AIChip_CoupleLeader>(lw, CreateAIChipCoupleLeader);
    leader->Begin(id, 0.0f, nullptr, 0);
    auto* member = Chip<AIChip_CoupleMember>(mw, CreateAIChipCoupleMember);
    member->Begin(id, 0);
    struct Case {
        const char* who;
        Wanderer* w;
        int32_t ground;
        bool holdCleared;
    };
    const Case cases[] = {{"leader", lw, -1, false}, {"member", mw, 0, true}};
    for (const Case& c : cases) {
        const CollisionSetupBody::Setup& got = body.of[c.w];
        EXPECT_TRUE(got.masked) << c.who;
        EXPECT_EQ(got.mask, c.w->GetId()) << c.who;
        EXPECT_FLOAT_EQ(got.size, 0.1f) << c.who;
        EXPECT_EQ(got.ground, c.ground) << c.who;
        EXPECT_EQ(got.holdCleared, c.holdCleared) << c.who;
    }
    member->Exit();
    leader->Exit();
    SetReactBody(nullptr);
    delete member;
    delete leader;
}

// A couple's leader takes kind 7, the couple's size and its own id as mask, and leaves the group and the
// switch its collision had alone (no full set-up, which would also put it in group 0xFFFF and switch it on).
TEST_F(TeamsCoupleTest, ALeaderKeepsItsCollisionGroupAndSwitch) {
    struct Body : CollisionSetupBody {
        int32_t fullSetUps = 0, groups = 0, switches = 0;
        void SetupCollision(Human* h, uint32_t kind, float size, uint16_t group, bool flag) override {
            ++fullSetUps;
            CollisionSetupBody::SetupCollision(h, kind, size, group, flag);
        }
        void SetCollisionGroup(Human*, uint16_t) override { ++groups; }
        void SetCollisionOn(Human* h, bool on) override {
            ++switches;
            CollisionSetupBody::SetCollisionOn(h, on);
        }
    } body;
    SetReactBody(&body);
    TeamCouple* couple = teams->CreateTeam<TeamCouple>(2, true);
    Wanderer* lw = Walker(0, 0);
    body.of.clear();
    body.fullSetUps = body.groups = body.switches = 0;
    auto* leader = Chip<AIChip_CoupleLeader>(lw, CreateAIChipCoupleLeader);
    leader->Begin(int32_t(couple->m_id), 0.0f, nullptr, 0);
    const CollisionSetupBody::Setup& got = body.of[lw];
    EXPECT_EQ(got.kind, 7u);
    EXPECT_FLOAT_EQ(got.size, 0.1f);
    EXPECT_EQ(got.mask, lw->GetId());
    EXPECT_EQ(body.fullSetUps, 0);
    EXPECT_EQ(body.groups, 0);
    EXPECT_EQ(body.switches, 0);
    leader->Exit();
    SetReactBody(nullptr);
    delete leader;
}

// A free member gets its walking collision back each step and stands idle while the leader stands: held by
// a chip, or playing its stand motion (action-set entry 95).
TEST_F(TeamsCoupleTest, AFreeMemberWalksWithItsCollisionOnAndIdlesWhileTheLeaderStands) {
    CollisionSetupBody body;
    SetReactBody(&body);
    TeamCouple* couple = teams->CreateTeam<TeamCouple>(2, true);
    const int32_t id = int32_t(couple->m_id);
    Wanderer* lw = Walker(0, 0);
    Wanderer* mw = Walker(1.0f, -1.0f);
    auto* leader = Chip<AIChip_CoupleLeader>(lw, CreateAIChipCoupleLeader);
    leader->Begin(id, 0.0f, nullptr, 0);
    auto* member = Chip<AIChip_CoupleMember>(mw, CreateAIChipCoupleMember);
    member->Begin(id, 0);
    AIChipRunner::SetCurrentOwner(mw);
    member->Update();
    AIChipRunner::DropPending();
    mw->m_statusWord = 0;
    member->Update();  // 199 from here on
    ASSERT_EQ(member->State(), 199u);
    struct Case {
        const char* what;
        uint32_t leaderFlags;
        int32_t leaderMotion;
        uint32_t memberFlags;
        const char* queued;  // idle 'i', walking status 's'
        int32_t collisionOn;
    };
    const Case cases[] = {
        {"the leader walks", 0, 9341, 0, "s", 1},
        {"the leader plays its stand motion", 0, 9095, 0, "i", 1},
        {"a chip holds the leader", 0x20000000u, 9341, 0, "i", 1},
        {"the member turns", 0, 9095, 0x80000u, "", -1},
    };
    for (const Case& c : cases) {
        lw->m_statusWord = c.leaderFlags;
        mw->m_statusWord = c.memberFlags;
        body.motions[lw] = c.leaderMotion;
        body.of[mw] = CollisionSetupBody::Setup{};
        body.queued.clear();
        member->Update();
        EXPECT_EQ(body.queued, c.queued) << c.what;
        EXPECT_EQ(body.of[mw].collisionOn, c.collisionOn) << c.what;
        EXPECT_EQ(body.of[mw].ground, c.collisionOn == 1 ? 0 : -1) << c.what;
    }
    member->Exit();
    leader->Exit();
    SetReactBody(nullptr);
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

// The bumping member keeps its wedge place behind a walking leader and stops when the leader stands.
TEST_F(TeamsCoupleTest, ABumpingMemberTracesItsWedgePlaceWhileTheLeaderWalks) {
    struct StandBody : ReactBody {
        int32_t CurrentMotion(Human* h) override { return h == leader ? leaderMotion : 0; }
        int32_t ActionSetMotion(Human*, int32_t entry) override { return 9000 + entry; }
        Human* leader = nullptr;
        int32_t leaderMotion = 0;
    } body;
    SetReactBody(&body);
    Wanderer* lw = Walker(0, 0);
    Wanderer* mw = Walker(0, -1);
    body.leader = lw;
    auto* member = Chip<AIChip_ButukariMember>(mw, CreateAIChipButukariMember);
    member->Begin(int32_t(lw->GetId()), 2);
    mw->StartAIChip(member);
    WandererTranslator* t = EnsureWandererTranslator(mw);
    AIChipRunner::SetCurrentOwner(mw);
    AIChipRunner::Step(&t->Root());  // first step
    AIChipRunner::Step(&t->Root());  // the leader walks: the trace starts
    ASSERT_NE(member->m_trace.chip, nullptr);
    auto* trace = static_cast<AIChip_Trace*>(member->m_trace.chip);
    EXPECT_EQ(trace->m_target.get(), lw);
    EXPECT_FLOAT_EQ(trace->m_offset.x, 0.5f);  // member 2's wedge place
    EXPECT_FLOAT_EQ(trace->m_offset.z, 0.3f);
    AIChipRunner::Step(&t->Root());
    EXPECT_EQ(member->m_trace.chip, trace);  // one trace at a time
    body.leaderMotion = 9095;  // the leader stands
    AIChipRunner::Step(&t->Root());
    EXPECT_EQ(member->m_trace.chip, nullptr);
    EXPECT_EQ(member->m_trace.result, kAIChipAbandoned);
    t->Release();
    SetReactBody(nullptr);
}

// The couple's and the group's leaders say their ambient line when the generator's draw falls below 0.0003.
TEST_F(TeamsCoupleTest, LeadersSayTheirAmbientLineOnARareDraw) {
    TeamCouple* couple = teams->CreateTeam<TeamCouple>(2, true);
    Wanderer* cw = Walker(0, 0);
    auto* coupleLeader = Chip<AIChip_CoupleLeader>(cw, CreateAIChipCoupleLeader);
    coupleLeader->Begin(int32_t(couple->m_id), 0.0f, nullptr, 0);
    coupleLeader->SetState(101);
    TeamGroup* group = teams->CreateTeam<TeamGroup>(2, true);
    Wanderer* gw = Walker(5, 5);
    auto* groupLeader = Chip<AIChip_GroupLeader>(gw, CreateAIChipGroupLeader);
    groupLeader->Begin(int32_t(group->m_id), 0.0f, nullptr);
    groupLeader->SetState(132);
    struct Case {
        AIChip* chip;
        Wanderer* owner;
        uint32_t seed;  // the next draw: 0 (says it) or 100 (silent)
        int32_t category;
    };
    const Case kCases[] = {{coupleLeader, cw, 32381, 4}, {coupleLeader, cw, 20817, -1},
                           {groupLeader, gw, 32381, 8}, {groupLeader, gw, 20817, -1}};
    const uint32_t saved = g_Random15State;
    for (const Case& c : kCases) {
        const int32_t before = g_AmbientVoiceRequests;
        g_LastAmbientVoice = {};
        g_Random15State = c.seed;
        AIChipRunner::SetCurrentOwner(c.owner);
        c.chip->Update();
        AIChipRunner::DropPending();
        if (c.category < 0) {
            EXPECT_EQ(g_AmbientVoiceRequests, before) << c.chip->m_kind;
            continue;
        }
        EXPECT_EQ(g_AmbientVoiceRequests, before + 1) << c.chip->m_kind;
        EXPECT_EQ(g_LastAmbientVoice.entityId, c.owner->GetId());
        EXPECT_EQ(g_LastAmbientVoice.category, c.category);
        EXPECT_EQ(g_LastAmbientVoice.variant, -1);
    }
    g_Random15State = saved;
    coupleLeader->Exit();
    groupLeader->Exit();
    delete coupleLeader;
    delete groupLeader;
}

// The bumping leader walks its placement group in the walk handle and gives the walk up while a talk plays.
TEST_F(TeamsCoupleTest, TheBumpingLeaderWalksUntilATalkPlays) {
    auto* talk = zelk_test::BareConversation([&] { return CreateAction(kCCCCActionId, nullptr); });
    ASSERT_NE(talk, nullptr);
    Wanderer* lw = Walker(0, 0);
    auto* leader = Chip<AIChip_ButukariLeader>(lw, CreateAIChipButukariLeader);
    lw->StartAIChip(leader);
    WandererTranslator* t = EnsureWandererTranslator(lw);
    AIChipRunner::SetCurrentOwner(lw);
    AIChipRunner::Step(&t->Root());
    ASSERT_NE(leader->m_walk.chip, nullptr);
    EXPECT_EQ(leader->m_walk.chip->m_kind, AIChip_WalkOnPath::kKind);
    AIChip* walk = leader->m_walk.chip;
    AIChipRunner::Step(&t->Root());
    EXPECT_EQ(leader->m_walk.chip, walk);  // one walk at a time
    talk->OpenSmokingTalk();  // a talk under way
    ASSERT_NE(talk->talkPlayer, nullptr);
    AIChipRunner::Step(&t->Root());
    EXPECT_EQ(leader->m_walk.chip, nullptr);
    EXPECT_EQ(leader->m_walk.result, kAIChipAbandoned);
    talk->EndTalk();
    ASSERT_EQ(talk->talkPlayer, nullptr);
    AIChipRunner::Step(&t->Root());
    AIChipRunner::Step(&t->Root());
    EXPECT_NE(leader->m_walk.chip, nullptr);  // walks again after the talk
    t->Release();
}

}  // namespace
