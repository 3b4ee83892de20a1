#include "src/wanderer/team_wall.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/collision/collision_world.h"
#include "src/entity/wall.h"
#include "src/save_data/save_data.h"
#include "src/human.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/random15.h"
#include "tests/src/entity/entity_fixture.h"
#include "tests/support/fighter_slots.h"

namespace {

class TeamsWallTest : public EntityWorldTest {
protected:
    void SetUp() override {
        EntityWorldTest::SetUp();
        ct::reset_world(0);
        walls = new CActWallManager(kWallManagerActionId, 11, 6, kActionNoParent);
        teams = new CActionTeam(kTeamActionId, 11, 6, kActionNoParent);
        fighterSlots.SetPlayer(&player);
        player.m_position = EntityVec4{0, 0, -161, 0};
        SPWallDifficultyLevel() = 0;
    }
    void TearDown() override {
        for (CommuSPWall*& o : members) LeaveTeam(o);
        fighterSlots.Reset();
        EntityWorldTest::TearDown();
    }
    // A special wall with `count` members, each recording the offset and index it was told.
    TeamSPWall* Ring(int count) {
        TeamSPWall* ring = teams->CreateTeam<TeamSPWall>(60, true);
        humans.resize(count);
        told.assign(count, {});
        for (int i = 0; i < count; ++i) {
            humans[i] = std::make_unique<Human>();
            CommuSPWall* o = teams->JoinTeam<TeamSPWall>(humans[i].get(), int32_t(ring->m_id));
            o->AddCallback(&TeamsWallTest::Told, this);
            members.push_back(o);
        }
        return ring;
    }
    static void Told(void* self, TeamSubjectBase* team) {
        auto* t = static_cast<TeamsWallTest*>(self);
        auto* ring = static_cast<TeamSPWall*>(team);
        if (ring->m_event != kSPWallEventSetUp) return;
        for (size_t i = 0; i < t->humans.size(); ++i)
            if (t->humans[i].get() == AIChipRunner::CurrentOwner())
                t->told[i] = Placed{ring->m_memberOffset, ring->m_memberIndex};
    }
    // Members stand where they were told, around the centre.
    void StandOnRing(TeamSPWall* ring) {
        for (size_t i = 0; i < members.size(); ++i) {
            const EntityVec4& off = told[i].offset;
            members[i]->m_standingPoint =
                EntityVec4{ring->m_centre.x + off.x, ring->m_centre.y, ring->m_centre.z + off.z, 0};
        }
    }
    struct Placed {
        EntityVec4 offset;
        int32_t index = 0;
    };
    CActWallManager* walls = nullptr;
    CActionTeam* teams = nullptr;
    zelk_test::TestFighterSlots fighterSlots;
    Fighter player;
    std::vector<std::unique_ptr<Human>> humans;
    std::vector<CommuSPWall*> members;
    std::vector<Placed> told;
};

TEST_F(TeamsWallTest, TwoRowsOf27StandOnARingOfRadius5p1566) {
    TeamSPWall* ring = Ring(54);
    ring->SetUpRing(2, 1.2f, -1);
    EXPECT_EQ(ring->m_membersPerRow, 27);
    EXPECT_NEAR(ring->m_ringRadius, 5.1566f, 1e-4f);
    EXPECT_NEAR(ring->m_boundsMin.x, -7.1434f, 1e-4f);
    EXPECT_NEAR(ring->m_boundsMax.x, 7.1434f, 1e-4f);
    EXPECT_NEAR(ring->m_boundsMin.z, -166.1434f, 1e-4f);
    EXPECT_NEAR(ring->m_boundsMax.z, -155.8566f, 1e-4f);
    EXPECT_EQ(ring->m_memberIndex, 54);
    EXPECT_EQ(ring->m_event, kSPWallEventFollow);
    EXPECT_EQ(ring->m_centre.z, -161.0f);
    // Each member is told its index and an offset within 0.06 of its place; the second row stands 1.0
    // further out, half a column turned.
    const float step = 2.0f * 3.1415927f / 27.0f;
    struct Case {
        int member;
        float angle;
        float distance;
    };
    const Case cases[] = {{0, 0, 5.1566f}, {1, step, 5.1566f}, {26, 26 * step, 5.1566f},
                          {27, step / 2, 6.1566f}, {53, 26.5f * step, 6.1566f}};
    for (const Case& c : cases) {
        const Placed& p = told[c.member];
        EXPECT_EQ(p.index, c.member + 1);
        EXPECT_NEAR(p.offset.x, std::sin(c.angle) * c.distance, 0.061f) << c.member;
        EXPECT_NEAR(p.offset.z, std::cos(c.angle) * c.distance, 0.061f) << c.member;
        EXPECT_EQ(p.offset.y, 0.0f);
    }
}

TEST_F(TeamsWallTest, ARingWithFewerMembersThanRowsOrNoPlayerIsNotSetUp) {
    TeamSPWall* ring = Ring(1);
    ring->SetUpRing(2, 1.2f, -1);  // no column to divide the circle by
    EXPECT_EQ(ring->m_membersPerRow, 0);
    EXPECT_EQ(told[0].index, 0);
    fighterSlots.Reset();
    ring->SetUpRing(1, 1.2f, -1);
    EXPECT_EQ(told[0].index, 0);
}

TEST_F(TeamsWallTest, TheInnerRowIsClosedByWallsPulledTowardTheCentre) {
    TeamSPWall* ring = Ring(54);
    ring->SetUpRing(2, 1.2f, -1);
    StandOnRing(ring);
    // The game data's difficulty byte holds over the settable level while the save data exists.
    struct Case {
        int32_t level, saveByte;  // saveByte -1: no save data
        int difficulty;
    } cases[] = {{0, -1, 0}, {1, -1, 1}, {1, 0, 0}, {0, 2, 2}};
    for (const Case& c : cases) {
        const int difficulty = c.difficulty;
        SPWallDifficultyLevel() = c.level;
        std::unique_ptr<CSaveData> save;
        if (c.saveByte >= 0) {
            save = std::make_unique<CSaveData>();
            save->Record()[game_data::kDifficultyAt] = uint8_t(c.saveByte);
            g_pSaveData = save.get();
        }
        struct SaveScope {
            ~SaveScope() { g_pSaveData = nullptr; }
        } scope;
        teams->Update();
        ASSERT_EQ(ring->WallCount(), 27) << difficulty;
        EXPECT_EQ(walls->List(0).count(), 26u);
        EXPECT_EQ(walls->List(2).count(), 1u);
        const Wall* first = ring->WallAt(0);
        const ct::quadrangle* quad = first->Quad();
        ASSERT_NE(quad, nullptr);
        // Corner 0 is member 0's standing point, pulled 0.65 toward the centre on the easiest level.
        const float pulled = difficulty == 0 ? 0.65f : 0.0f;
        const float r = std::sqrt(told[0].offset.x * told[0].offset.x + told[0].offset.z * told[0].offset.z);
        const float dx = quad->corner[0].x - ring->m_centre.x, dz = quad->corner[0].z - ring->m_centre.z;
        EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), r - pulled, 1e-3f);
        EXPECT_NEAR(quad->corner[1].y - quad->corner[0].y, kSPWallHeight, 1e-5f);
        EXPECT_STREQ(first->GetName(), "Wall");
        // The closing wall joins the 27th member back to the first.
        const ct::quadrangle* closing = ring->WallAt(26)->Quad();
        ASSERT_NE(closing, nullptr);
        EXPECT_NEAR(closing->corner[3].x, quad->corner[0].x, 1e-4f);
        EXPECT_NEAR(closing->corner[3].z, quad->corner[0].z, 1e-4f);
    }
}

TEST_F(TeamsWallTest, NoMoreThan61WallsAndClearingTheWallsForgetsThem) {
    TeamSPWall* ring = Ring(70);
    ring->SetUpRing(1, 1.2f, -1);
    StandOnRing(ring);
    teams->Update();
    EXPECT_EQ(ring->WallCount(), kSPWallCapacity);
    EXPECT_EQ(walls->List(2).count(), 1u);
    // The wall manager clearing its walls must not leave the ring holding deleted walls.
    walls->DeleteAllEntities();
    EXPECT_EQ(ring->WallCount(), 0);
    EXPECT_TRUE(walls->List(0).empty());
}

// Telling the members makes each one the chips' owner in turn; the last one told must not stay the owner
// once it is gone, or the next chip made would take a dead human.
TEST_F(TeamsWallTest, AMemberGoneAfterBeingToldIsNoLongerTheChipsOwner) {
    TeamSPWall* ring = Ring(54);
    ring->SetUpRing(2, 1.2f, -1);
    ASSERT_NE(AIChipRunner::CurrentOwner(), nullptr);
    for (CommuSPWall*& o : members) LeaveTeam(o);
    members.clear();
    humans.clear();
    EXPECT_EQ(AIChipRunner::CurrentOwnerEntity(), nullptr);
    EXPECT_EQ(AIChipRunner::CurrentOwner(), nullptr);
    EXPECT_EQ(AIChipRunner::CurrentOwnerId(), 0u);
}

TEST_F(TeamsWallTest, TheRingFollowsThePlayerWithinItsBounds) {
    TeamSPWall* ring = Ring(54);
    ring->SetUpRing(2, 1.2f, -1);
    std::vector<int32_t> events;
    static std::vector<int32_t>* s_events;
    s_events = &events;
    members[0]->AddCallback([](void*, TeamSubjectBase* t) { s_events->push_back(static_cast<TeamSPWall*>(t)->m_event); },
                            nullptr);
    // Within half the radius nothing moves.
    player.m_position = EntityVec4{1, 0, -161, 0};
    teams->Update();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(ring->m_playerInside, 1);
    // Far out in x: the centre moves to the bound and the player is outside it.
    player.m_position = EntityVec4{20, 0, -161, 0};
    teams->Update();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], kSPWallEventFollow);
    EXPECT_NEAR(ring->m_centre.x, 7.1434f, 1e-4f);
    EXPECT_EQ(ring->m_outsideBounds, 1);
    EXPECT_EQ(ring->m_outsideXZ, 0);
    // Further away in z too: the centre moved after the player left the bounds.
    player.m_position = EntityVec4{20, 0, -180, 0};
    teams->Update();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], kSPWallEventLeftBounds);
    EXPECT_NEAR(ring->m_centre.z, -166.1434f, 1e-4f);
    EXPECT_EQ(ring->m_outsideXZ, 1);

    float m[16] = {};
    m[12] = 100;
    m[13] = 0;
    m[14] = -161;
    ring->SetTarget(m);
    EXPECT_EQ(ring->m_event, kSPWallEventWarp);
    EXPECT_NEAR(ring->m_warpPosition.x, 7.1434f, 1e-4f);
    EXPECT_EQ(ring->m_keepPosition, 1);
}

TEST_F(TeamsWallTest, TheEquipGateCountsDownThenDrawsOneInThree) {
    g_SPWallEquipCountdown = 2;
    EXPECT_EQ(SPWallEquipGate(), 1);
    EXPECT_EQ(SPWallEquipGate(), 1);
    EXPECT_EQ(g_SPWallEquipCountdown, 0);
    g_Random15State = 0;
    const int32_t expect = ((0 * 85 + 127) & 0x7FFF) % 3 == 0 ? 1 : 0;
    EXPECT_EQ(SPWallEquipGate(), expect);
    {
        TeamSPWall* ring = Ring(1);
        teams->Remove(ring);
        LeaveTeam(members[0]);
        teams->Update();  // the ring's end closes the gate
    }
    EXPECT_EQ(g_SPWallEquipCountdown, -1);
    EXPECT_EQ(SPWallEquipGate(), 0);
}

TEST_F(TeamsWallTest, BattleWallsTellTheirOnlookersWhatTouchedThem) {
    auto* wall = new CWallWanderer(EntityVec4{0, 0, 0, 0}, 0, EntityVec4{2, kBattleWallHeight, 0, 0},
                                   kBattleWallCollisionFlags, kWallCollisionKind);
    wall->SetTeam(teams->CreateTeam<TeamWall>(2, false));
    EXPECT_EQ(wall->m_teamWall->m_wall, wall);
    const uint32_t id = uint32_t(wall->GetTeamId());
    Human onlooker;
    CommuWall* o = teams->JoinTeam<TeamWall>(&onlooker, int32_t(id));
    int32_t seen = 0;
    o->AddCallback([](void* c, TeamSubjectBase*) { ++*static_cast<int32_t*>(c); }, &seen);

    struct Case {
        float x;
        int32_t event;
        bool stored;
    };
    // The wall spans x in [-2, 2] at z = 0; a box standing on it overlaps.
    const Case cases[] = {{0.0f, kTeamWallEventOverlap, false}, {30.0f, kTeamWallEventClear, true}};
    for (const Case& c : cases) {
        wall->m_teamWall->m_box[0] = EntityVec4{};
        ct::orbox box{};
        box.centre = ct::vec4{c.x, 1, 0, 0};
        box.half = ct::vec4{0.5f, 0.5f, 0.5f, 0};
        box.rotation = ct::vec4{0, 0, 0, 1};
        wall->TestBox(box);
        EXPECT_EQ(wall->m_teamWall->m_event, c.event) << c.x;
        EXPECT_EQ(wall->m_teamWall->m_box[0].x != 0.0f, c.stored) << c.x;
    }
    wall->PushAt(EntityVec4{3, 0, 4, 0});
    EXPECT_EQ(wall->m_teamWall->m_event, kTeamWallEventPush);
    EXPECT_EQ(wall->m_teamWall->m_pushPoint.z, 4.0f);
    wall->Reset();
    EXPECT_EQ(wall->m_teamWall->m_event, kTeamWallEventReset);
    EXPECT_EQ(seen, 4);

    wall->ReleaseAttachments();  // as the wall managers do before deleting
    delete wall;                 // the team goes with the wall
    EXPECT_EQ(teams->FindTeam(id), nullptr);
    teams->Update();
    EXPECT_EQ(o->m_subject, nullptr);
    LeaveTeam(o);
}

TEST_F(TeamsWallTest, ATwoPointWallStandsBetweenItsEnds) {
    Wall wall(EntityVec4{4, 1, 0, 0}, EntityVec4{0, 1, 0, 0}, 2.0f, 0, kSPWallTagB);
    EntityVec4 at;
    wall.GetPosition(&at);
    EXPECT_EQ(at.x, 2.0f);
    EXPECT_EQ(at.y, 1.0f);
    EXPECT_EQ(wall.Size().x, 2.0f);
    EXPECT_EQ(wall.Size().y, 2.0f);
    EXPECT_EQ(wall.GetAngle() & 0xFFFF, (0x4000 + 0x4000) & 0xFFFF);  // A - B points along +x
    const ct::quadrangle* quad = wall.Quad();
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->corner[2].y, 3.0f);
    EXPECT_NEAR(std::fabs(quad->normal.z), 1.0f, 1e-5f);
    wall.ReleaseAttachments();
}

}  // namespace

namespace {

// A member's set-up callback that makes the next member leave: the set-up places the rest and tells the one
// who left nothing.
struct LeaveNextRig {
    CommuSPWall* next = nullptr;
    int32_t told = 0;
    static void Leave(void* self, TeamSubjectBase* team) {
        auto* r = static_cast<LeaveNextRig*>(self);
        if (static_cast<TeamSPWall*>(team)->m_event != kSPWallEventSetUp) return;
        if (r->next != nullptr) LeaveTeam(r->next);  // clears the rig's pointer
    }
    static void Count(void* self, TeamSubjectBase* team) {
        if (static_cast<TeamSPWall*>(team)->m_event == kSPWallEventSetUp) ++static_cast<LeaveNextRig*>(self)->told;
    }
};

TEST_F(TeamsWallTest, AMemberWhoLeavesDuringTheSetUpIsSkipped) {
    TeamSPWall* ring = Ring(3);
    LeaveNextRig rig;
    rig.next = members[1];
    members[0]->AddCallback(&LeaveNextRig::Leave, &rig);
    for (CommuSPWall* o : {members[1], members[2]}) o->AddCallback(&LeaveNextRig::Count, &rig);
    members[1] = nullptr;  // the rig leaves it
    ring->SetUpRing(1, 1.2f, -1);
    EXPECT_EQ(rig.next, nullptr);
    EXPECT_EQ(rig.told, 1) << "only the member who stayed";
    EXPECT_EQ(told[1].index, 0);
    EXPECT_EQ(told[2].index, 2);  // the second member placed
    EXPECT_EQ(ring->GetObserverCount(), 2);
}

}  // namespace
