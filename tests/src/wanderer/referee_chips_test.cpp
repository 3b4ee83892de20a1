#include "src/wanderer/referee_chips.h"

#include <cmath>
#include <string>

#include "tests/src/wanderer/animal_chip_fixture.h"

namespace {

uint32_t RefereeNext(uint32_t x) { return (x * 85u + 127u) & 0x7FFFu; }

class RefereeTest : public StreetChipTest {
protected:
    void SetUp() override {
        StreetChipTest::SetUp();
        body.autoPlay = true;
        owner.m_storedPosition = EntityVec4{4, 0, 5, 1};
        // Walls by side: the first side is +x for a referee facing +z; 0 means open.
        body.lineHit = [this](const EntityVec4& from, const EntityVec4& to, EntityVec4* hit) {
            const float room = to.x > from.x ? firstRoom : (to.x < from.x ? secondRoom : 0.0f);
            if (room <= 0.0f || room > std::fabs(to.x - from.x)) return false;  // beyond the cast's reach
            *hit = EntityVec4{from.x + (to.x > from.x ? room : -room), from.y, from.z, 1};
            return true;
        };
        referee = Start<AIChip_TroskReferee>(CreateAIChipTroskReferee);
        Run(referee);
        Step();  // looks at the player and plays the first reaction
    }
    // One motion end with the generator at seed: the motions it plays.
    std::vector<int32_t> MotionEnd(uint32_t seed) {
        body.queued.clear();
        g_Random15State = seed;
        body.motionEnded = true;
        Step();
        body.motionEnded = false;
        return body.Motions();
    }
    float firstRoom = 0.0f;
    float secondRoom = 0.0f;
    AIChip_TroskReferee* referee = nullptr;
};

TEST_F(RefereeTest, StartsWithCollisionLooksAtThePlayerAndPlaysTheFirstReaction) {
    EXPECT_TRUE(body.collisionOn);
    EXPECT_FLOAT_EQ(body.collisionSize, 0.2f);
    EXPECT_EQ(body.Motions(), std::vector<int32_t>{4500});
    // The look at the player runs as the referee's child and keeps running.
    Step(3);
    std::vector<Entity*> looks;
    for (AIChip* c = referee->m_children; c != nullptr; c = c->m_follow)
        if (c->m_kind == AIChip_LookAt::kKind) looks.push_back(static_cast<AIChip_LookAt*>(c)->m_target.get());
    EXPECT_EQ(looks, std::vector<Entity*>{&player});
    EnsureWandererTranslator(&owner)->Release();
    EXPECT_FALSE(body.collisionOn);
}

TEST_F(RefereeTest, TheRoomOnEitherSideChoosesTheSecondReaction) {
    struct Case {
        float first, second;
        char list;  // 0: no second reaction
    };
    const Case cases[] = {
        {0, 0, 0},       {2.0f, 0, 'B'},   {1.6f, 1.9f, 'A'}, {1.9f, 1.9f, 'A'},
        {1.6f, 0, 0},    {0, 2.0f, 'C'},   {1.5f, 1.9f, 'C'}, {1.9f, 1.8f, 'B'},
        {6.0f, 0, 'B'},  {0, 40.0f, 'C'},  // walls far off are room too: the side casts are rays
    };
    const uint32_t seed = 4321;
    const uint32_t x1 = RefereeNext(seed), x2 = RefereeNext(x1);
    for (const Case& c : cases) {
        firstRoom = c.first;
        secondRoom = c.second;
        std::vector<int32_t> want = {kRefereeListA[x1 % 5]};
        if (c.list == 'A') want.push_back(kRefereeListA[x2 % 5]);
        if (c.list == 'B') want.push_back(kRefereeListB[x2 % 3]);
        if (c.list == 'C') want.push_back(kRefereeListC[x2 % 3]);
        EXPECT_EQ(MotionEnd(seed), want) << c.first << " " << c.second;
    }
    // Each motion end puts the motion back at the referee's place, a hair forward.
    ASSERT_FALSE(body.motionPositions.empty());
    EXPECT_FLOAT_EQ(body.motionPositions.back().x, 4.0f);
    EXPECT_FLOAT_EQ(body.motionPositions.back().z, 5.01f);
}

TEST_F(RefereeTest, LooksAtADownedFighterNearbyUntilNoneIsNear) {
    Human downed;
    body.downed = &downed;
    Step();
    EXPECT_EQ(referee->State(), 179u);
    ASSERT_NE(referee->m_look.chip, nullptr);
    EXPECT_EQ(static_cast<AIChip_LookAt*>(referee->m_look.chip)->m_target.get(), &downed);
    body.downed = nullptr;
    Step();
    EXPECT_EQ(referee->State(), 187u);
    EXPECT_EQ(referee->m_look.chip, nullptr);
}

// ---- cook

class CookTest : public StreetChipTest {
protected:
    void SetUp() override {
        StreetChipTest::SetUp();
        body.autoPlay = true;
        cook = Start<AIChip_DrovsCook>(CreateAIChipDrovsCook);
        Run(cook);
    }
    // Steps the cooking motion from one frame to another by the step.
    void Play(float from, float to, float step) {
        for (float f = from; f <= to + 1e-4f; f += step) {
            body.frame = f;
            Step();
        }
    }
    AIChip_DrovsCook* cook = nullptr;
};

TEST_F(CookTest, TakesThePropsOncePerPassThroughFrames1And235And483) {
    Play(0.0f, 500.0f, 0.25f);  // four steps a frame: each window is met on several steps
    EXPECT_EQ(body.requestedNow, std::vector<int32_t>{kCookMotion});
    const std::vector<std::string> first = {"ACYAM0007", "ACYAM0006", "ACYAM0008", "ACYAM0007", "ACYAM0006"};
    EXPECT_EQ(body.spawned, first);
    ASSERT_EQ(body.holds.size(), 6u);
    const Entity* p7 = body.props[0].get();
    const Entity* p6 = body.props[1].get();
    const Entity* p8 = body.props[2].get();
    EXPECT_EQ(body.holds[0], (std::pair<int32_t, Entity*>{1, const_cast<Entity*>(p7)}));
    EXPECT_EQ(body.holds[1], (std::pair<int32_t, Entity*>{0, const_cast<Entity*>(p6)}));
    EXPECT_EQ(body.holds[2], (std::pair<int32_t, Entity*>{0, nullptr}));
    EXPECT_EQ(body.holds[3], (std::pair<int32_t, Entity*>{1, const_cast<Entity*>(p8)}));
    for (const auto& prop : body.props) EXPECT_NE(prop->state & kCookPropFlag, 0u);

    // The motion starts over: the next pass hands the first props over again.
    Play(0.0f, 2.0f, 0.5f);
    EXPECT_EQ(body.spawned.size(), 7u);
}

TEST_F(CookTest, DoesNothingWhileAnotherMotionPlays) {
    Step();
    body.currentMotion = 12;
    Play(0.0f, 490.0f, 1.0f);
    EXPECT_TRUE(body.spawned.empty());
    EXPECT_TRUE(body.holds.empty());
}

}  // namespace
