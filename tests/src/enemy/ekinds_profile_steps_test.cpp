// The profile frame's steps, run through a profile kind and a kind routine that reuses them: the sway (a
// sway of either width, and which sway drops the queue) and the charge flag.
#include <gtest/gtest.h>

#include <vector>

#include "src/enemy/enemy_kind_think_common.h"
#include "src/enemy/enemy_profile_steps.h"
#include "tests/src/enemy/kinds_test_support.h"

namespace {

using kinds_test::KindBench;

bool ProfileStepsAllFree(const Fighter&, int32_t) { return true; }

struct ProfileStepsScope {
    ProfileStepsScope() { SetEnemySideProbe(&ProfileStepsAllFree); }
    ~ProfileStepsScope() {
        SetEnemySideProbe(nullptr);
        GetEnemyNeighbourView() = EnemyNeighbourView{};
    }
};

// The queue from its read index, as a list of ids.
std::vector<uint32_t> Queued(const EnemyControl& c) {
    std::vector<uint32_t> ids;
    for (uint8_t i = c.queueRead; i != c.queueWrite; i = uint8_t((i + 1) % kEnemyQueueSlots))
        ids.push_back(c.sequenceQueue[i]);
    return ids;
}

}  // namespace

TEST(EkindsProfileSteps, SwayOfEitherWidthAndOnlyTheLeftSwayDropsTheQueue) {
    struct Case {
        int32_t selfBearing;  // which side the enemy stands on: picks 154 or 155
        bool doubleSway;      // behaviour flag 0x1 widens the sway to 160 / 161
        uint8_t tag;          // the target motion tag (1 or 2 turns one side into 87)
        std::vector<uint32_t> queue;
    };
    const Case cases[] = {
        {0x1000, false, 3, {154}},      {0x1000, true, 3, {160}},      {0x1000, false, 2, {87}},
        {-0x1000, false, 3, {5, 155}},  {-0x1000, true, 3, {5, 161}},  {-0x1000, false, 1, {5, 87}},
        {-0x1000, false, 2, {5, 155}},
    };
    for (uint8_t kind : {148, 27}) {  // profile 1, and kind 27 whose routine starts with the same sway
        for (const Case& k : cases) {
            ProfileStepsScope scope;
            KindBench b(kind);
            EnemyControl& c = b.C();
            c.behaviourFlags = (c.behaviourFlags & ~1u) | (k.doubleSway ? 1u : 0u);
            for (int32_t& t : c.kindTimers) t = -1;
            b.At(1.0f);  // inside 2.2 m: no opener from mid range
            b.s.chanceSway = 100;
            b.s.targetMotionClass = k.tag;
            b.s.selfBearing = k.selfBearing;
            c.PushSequence(5);
            EXPECT_EQ(b.Think(), 2) << int(kind) << " " << k.selfBearing;
            EXPECT_EQ(Queued(c), k.queue) << int(kind) << " " << k.selfBearing << " " << int(k.tag);
            EXPECT_GT(c.swayCooldown, 0) << int(kind);
        }
    }
}

TEST(EkindsProfileSteps, ChargeFlagIsTheOneTheEnemysHitTestReads) {
    ProfileStepsScope scope;
    KindBench b(148);
    EnemyControl& c = b.C();
    b.enemy.posture = 1;
    ekinds::SetCharging(c, true);
    EXPECT_TRUE(ekinds::IsCharging(c));
    EXPECT_EQ(b.enemy.IsBlockingHit(), 1);
    // Leaving class 1 through the charge step drops it.
    b.enemy.posture = 0;
    b.s.posture = 0;
    FighterInputRecord in;
    EXPECT_EQ(ekinds::ChargeStep(c, b.s, in, ekinds::ChargeRule{}), -1);
    EXPECT_FALSE(ekinds::IsCharging(c));
    EXPECT_EQ(b.enemy.IsBlockingHit(), 0);
}
