// Barker and broker chips: who the barker picks, how long it follows, the walk home every second chase,
// and the broker pair's deal from the go event to the walker's return.
#include <gtest/gtest.h>

#include "src/wanderer/barker_chips.h"
#include "src/wanderer/scatter_body.h"
#include "tests/src/wanderer/react_body_fixture.h"
#include "tests/src/wanderer/teams_fixture.h"

namespace {

class BarkerStreetBody : public StreetChipBody {
public:
    bool ConversationRunning() override { return false; }
    bool MaySearch() override { return true; }
    int32_t PlacedMotion(Human*) override { return 777; }
    uint32_t PlacementWord(Human*, uint32_t) override { return customers; }
    uint32_t KindBit(Human* h) override { return h->m_classBit; }
    float SpeedFactor(Human* h) override { return h == runner ? runnerSpeed : 1.0f; }
    void WalkersNear(const EntityVec4&, float, bool, std::vector<Human*>* out) override { *out = walkers; }
    Human* PlayerFighter() override { return player; }
    bool StalkerManagerIdle() override { return true; }
    Entity* FindEntity(uint32_t id) override {
        for (Entity* e : known)
            if (e->GetId() == id) return e;
        return nullptr;
    }
    uint32_t customers = 0xFFFFFFFF;
    Human* runner = nullptr;
    float runnerSpeed = 1.0f;
    Human* player = nullptr;
    std::vector<Human*> walkers;
    std::vector<Entity*> known;
};

class BarkerRecordingBody : public ReactRecordingBody {
public:
    int32_t ActionSetMotion(Human*, int32_t entry) override { return entry + 10000; }
};

class BarkerTest : public TeamsWorldTest {
protected:
    void SetUp() override {
        TeamsWorldTest::SetUp();
        SetReactBody(&body);
        SetStreetChipBody(&street);
        body.commandState = 2;
        body.motionEnded = true;
        barker = Walker(0, 0);
        barker->SetAngle(0);
        stepped.push_back(barker);
    }
    void TearDown() override {
        for (Human* h : stepped)
            if (auto* t = dynamic_cast<WandererTranslator*>(h->GetTranslator())) t->Release();
        AIChipRunner::DropPending();
        SetStreetChipBody(nullptr);
        SetReactBody(nullptr);
        TeamsWorldTest::TearDown();
    }
    AIChip_Barker* StartBarker(float radius, uint8_t ownMotion) {
        AIChipRunner::SetCurrentOwner(barker);
        auto* chip = static_cast<AIChip_Barker*>(CreateAIChipBarker());
        chip->Begin(radius, ownMotion);
        barker->StartAIChip(chip);
        return chip;
    }
    void StepHuman(Human* h) {
        WandererTranslator* t = EnsureWandererTranslator(h);
        AIChipRunner::SetCurrentOwner(h);
        AIChipRunner::Step(&t->Root());
    }
    bool Queued(int32_t motion) const {
        for (const auto& q : body.queued)
            if (q.motion == motion) return true;
        return false;
    }
    static void MoveTo(Human* h, float x, float z) { h->SetPositionRaw(EntityVec4{x, 0, z, 0}); }

    BarkerRecordingBody body;
    BarkerStreetBody street;
    Wanderer* barker = nullptr;
    std::vector<Human*> stepped;
};

TEST_F(BarkerTest, OnlyWalkersAheadAtWalkingPaceWithACustomerKindArePicked) {
    struct Case {
        float x, y, z;
        float speed;
        uint32_t customers;
        bool picked;
    };
    constexpr Case kCases[] = {
        {0.5f, 0, 3, 1.0f, 0xFFFFFFFF, true},
        {0.5f, 0, 3, 1.29f, 0xFFFFFFFF, true},
        {0.5f, 0, 3, 1.3f, 0xFFFFFFFF, false},  // running past
        {0.5f, 0, 3, 1.0f, 0, false},           // not a customer kind
        {0.5f, 1.0f, 3, 1.0f, 0xFFFFFFFF, false},  // a storey away
        {0.5f, 0, -3, 1.0f, 0xFFFFFFFF, false},    // behind
    };
    AIChip_Barker* chip = StartBarker(5.0f, 0);
    Wanderer* w = Walker(0, 0);
    street.walkers = {w};
    street.runner = w;
    for (const Case& c : kCases) {
        w->SetPositionRaw(EntityVec4{c.x, c.y, c.z, 0});
        street.runnerSpeed = c.speed;
        street.customers = c.customers;
        EXPECT_EQ(chip->FindTarget() == w, c.picked) << c.speed << " " << c.customers << " " << c.y << " " << c.z;
    }
    // The player nearby is picked first, unless the barker plays its own motion.
    street.customers = 0xFFFFFFFF;
    street.runnerSpeed = 1.0f;
    w->SetPositionRaw(EntityVec4{0.5f, 0, 3, 0});
    Wanderer* player = Walker(-4, -1);
    street.player = player;
    EXPECT_EQ(chip->FindTarget(), player);
    chip->m_ownMotion = 1;
    EXPECT_EQ(chip->FindTarget(), w);
}

TEST_F(BarkerTest, FollowingEndsAfter900StepsAndTheFirstChaseStaysWhereItStopped) {
    AIChip_Barker* chip = StartBarker(5.0f, 0);
    StepHuman(barker);
    EXPECT_TRUE(Queued(kBarkerToutMotion));
    Wanderer* player = Walker(0, 1);
    street.player = player;
    int32_t following = 0, steps = 0;
    while (chip->State() != 554u && steps < 2000) {
        StepHuman(barker);
        ++steps;
        if (chip->State() == 543u) ++following;
    }
    ASSERT_EQ(chip->State(), 554u);
    // The step that starts following, then 900 steps of following; the 901st stops.
    EXPECT_EQ(following, kBarkerFollowLimit + 1);
    EXPECT_EQ(chip->m_gestureStarted, 0);  // the gesture child was abandoned with the stop
    // The runner holds the barker back five steps; it lets go of the target on the sixth.
    for (int i = 1; i <= 6; ++i) {
        StepHuman(barker);
        EXPECT_EQ(chip->m_target.get() == nullptr, i == 6) << i;
        if (i < 6) {
            EXPECT_EQ(chip->m_result, kAIChipDelayed) << i;
        }
    }
    // Without its own motion, the first chase ends where it stopped: no walk home.
    EXPECT_EQ(chip->m_awayFromHome, 1);
    EXPECT_EQ(chip->m_target.get(), nullptr);
    EXPECT_NE(chip->State(), 561u);
}

TEST_F(BarkerTest, EverySecondChaseWalksHomeAndTurnsBack) {
    AIChip_Barker* chip = StartBarker(5.0f, 0);
    Wanderer* player = Walker(0, 1);
    street.player = player;
    chip->m_awayFromHome = 1;  // a first chase is behind it
    // The barker stands 5.0 or more away from home, so the chase stops at once and the walk home follows.
    MoveTo(barker, 0, 0);
    int32_t steps = 0;
    bool walked = false;
    while (steps < 40 && !(walked && chip->m_awayFromHome == 0)) {
        StepHuman(barker);
        ++steps;
        if (chip->State() == 561u) walked = true;
    }
    EXPECT_TRUE(walked);
    EXPECT_EQ(chip->m_awayFromHome, 0);
}

TEST_F(BarkerTest, TheBrokerPairDealsAfterTheGoEvent) {
    AIChip_BrokerWait::SharedCounter() = 0;
    Wanderer* waiter = Walker(0, 0);
    Wanderer* walker = Walker(0.5f, 0.5f);
    stepped.push_back(waiter);
    stepped.push_back(walker);
    street.known = {waiter, walker};
    AIChipRunner::SetCurrentOwner(waiter);
    auto* wait = static_cast<AIChip_BrokerWait*>(CreateAIChipBrokerWait());
    wait->Begin(3.0f);
    waiter->StartAIChip(wait);
    AIChipRunner::SetCurrentOwner(walker);
    auto* walk = static_cast<AIChip_BrokerWalk*>(CreateAIChipBrokerWalk());
    walk->Begin(int32_t(waiter->GetId()));
    walker->StartAIChip(walk);
    EXPECT_NE(waiter->GetFlags() & kEntityFlagEngaged, 0u);
    EXPECT_NE(walker->GetFlags() & kEntityFlagEngaged, 0u);
    for (int i = 0; i < 12; ++i) {
        StepHuman(waiter);
        StepHuman(walker);
    }
    // The waiting broker waited its 10 steps; the walker joined the pair's team and stands until told to go.
    EXPECT_EQ(wait->State(), 187u);
    ASSERT_NE(walk->m_observer, nullptr);
    EXPECT_EQ(walk->m_mayWalk, 0);
    // Whatever stages the deal sends the go, with the waiting broker written into the team first.
    TeamBroker* team = teams->Find<TeamBroker>(int32_t(wait->m_teamId));
    ASSERT_NE(team, nullptr);
    team->m_event = kBrokerEventGo;
    team->m_waitingBroker = waiter;
    team->NotifyAll(nullptr);
    EXPECT_EQ(walk->m_partner.get(), waiter);
    EXPECT_EQ(team->m_walkingBroker, walker);
    for (int i = 0; i < 30 && (wait->m_dealDone == 0 || walk->m_dealDone == 0); ++i) {
        StepHuman(waiter);
        StepHuman(walker);
    }
    EXPECT_EQ(wait->m_dealDone, 1);
    EXPECT_EQ(walk->m_dealDone, 1);
    EXPECT_TRUE(Queued(kBrokerWaitDealMotion));
    EXPECT_TRUE(Queued(kBrokerWalkDealMotion));

    // A second waiting broker of the same run does not wait its 10 steps.
    Wanderer* second = Walker(10, 10);
    stepped.push_back(second);
    AIChipRunner::SetCurrentOwner(second);
    auto* again = static_cast<AIChip_BrokerWait*>(CreateAIChipBrokerWait());
    again->Begin(0);
    second->StartAIChip(again);
    StepHuman(second);
    StepHuman(second);
    EXPECT_EQ(again->State(), 187u);

    // The waiting broker's exit tells the walker, which leaves the team.
    EnsureWandererTranslator(waiter)->Release();
    EXPECT_EQ(walk->m_observer, nullptr);
    EXPECT_EQ(waiter->GetFlags() & kEntityFlagEngaged, 0u);
}

TEST_F(BarkerTest, AWalkingBrokerWithoutItsPartnerNeverJoins) {
    Wanderer* walker = Walker(0.5f, 0.5f);
    stepped.push_back(walker);
    AIChipRunner::SetCurrentOwner(walker);
    auto* walk = static_cast<AIChip_BrokerWalk*>(CreateAIChipBrokerWalk());
    walk->Begin(0x0B0000FF);
    walker->StartAIChip(walk);
    for (int i = 0; i < 5; ++i) StepHuman(walker);
    EXPECT_EQ(walk->m_observer, nullptr);
    EXPECT_EQ(walk->State(), 160u);
}

TEST_F(BarkerTest, TheNearestCountedCandidateWinsAndTheMovedBoxesCountToo) {
    AIChip_Barker* chip = StartBarker(5.0f, 0);
    Wanderer* far = Walker(1.0f, 3.0f);     // 3.16 away
    Wanderer* nearer = Walker(-1.0f, 2.0f);  // 2.24 away
    Wanderer* nearest = Walker(0.5f, 1.0f);  // 1.12 away, but running
    street.runner = nearest;
    street.runnerSpeed = 2.0f;
    street.walkers = {far, nearest, nearer};
    EXPECT_EQ(chip->FindTarget(), nearer);
    street.runnerSpeed = 1.0f;
    EXPECT_EQ(chip->FindTarget(), nearest);
    street.walkers = {nearest, far, nearer};
    EXPECT_EQ(chip->FindTarget(), nearest);

    // Facing 300 degrees the first box spans x -4.70..0 and z -1.71..4.92; the next one starts at its corner
    // (0, 4.92) and reaches a fifth of the radius along the heading, so (-0.3, 4.95) counts through it alone.
    barker->SetAngle(54613);
    Wanderer* edge = Walker(-0.3f, 4.95f);
    Wanderer* beside = Walker(0.3f, 4.95f);  // right of the corner: in no box
    street.walkers = {beside, edge};
    EXPECT_EQ(chip->FindTarget(), edge);
    street.walkers = {beside};
    EXPECT_EQ(chip->FindTarget(), nullptr);
}

TEST_F(BarkerTest, AWatchedPasserByIsFollowedOnlyWhenItCameCloserInSixSteps) {
    struct Case {
        float zAfter;  // where the passer-by stands when the barker measures again
        bool followed;
    };
    const Case kCases[] = {{2.0f, true}, {3.0f, false}, {4.0f, false}};
    for (const Case& c : kCases) {
        AIChip_Barker* chip = StartBarker(5.0f, 0);
        Wanderer* w = Walker(0, 3.0f);
        street.walkers = {w};
        StepHuman(barker);  // start
        StepHuman(barker);  // search: picks the walker
        ASSERT_EQ(chip->m_target.get(), w);
        StepHuman(barker);  // a passer-by is watched, not followed at once
        ASSERT_EQ(chip->State(), 455u);
        EXPECT_FLOAT_EQ(chip->m_lastDistance, 3.0f);
        street.walkers.clear();
        MoveTo(w, 0, c.zAfter);
        for (int i = 0; i < 5; ++i) StepHuman(barker);
        EXPECT_EQ(chip->State(), 455u) << c.zAfter;  // still watching
        StepHuman(barker);  // the sixth step measures
        EXPECT_EQ(chip->State() == 543u, c.followed) << c.zAfter;
        EXPECT_EQ(chip->m_target.get() == w, c.followed) << c.zAfter;
    }
}

TEST_F(BarkerTest, ABarkerWithItsOwnMotionStillSearchesOnTheStepItTurnsHome) {
    AIChip_Barker* chip = StartBarker(5.0f, 1);
    StepHuman(barker);  // start
    for (int i = 0; i < 150; ++i) StepHuman(barker);
    ASSERT_EQ(chip->m_count, 150);
    ASSERT_EQ(chip->m_target.get(), nullptr);
    Wanderer* w = Walker(0, 3.0f);
    street.walkers = {w};
    StepHuman(barker);  // the 151st search step: the turn home is pushed and the search runs as well
    EXPECT_EQ(chip->m_count, 0);
    EXPECT_EQ(chip->State(), 379u);
    EXPECT_EQ(chip->m_target.get(), w);
}

}  // namespace
