// A retried chase starts the player's gauge afresh even where the chase carries the last run's gauge over.
#include <gtest/gtest.h>

#include "src/onigokko/chase_event.h"
#include "tests/src/fighter/chase_fixture.h"

namespace {
namespace chase_retry_start_test {

class ChaseRetryStartTest : public chase_test::ChaseWorldTest {};

// The chase begin step enters every fighter into the chase: a carried gauge keeps what the player has left
// (the maximum of 40 and the 3 he had), unless the mission marked the chase as a retry, which fills it to
// his chaser-type row's 900.
TEST_F(ChaseRetryStartTest, ARetriedChaseFillsTheCarriedGauge) {
    Player* p = Place<Player>(0, kRolePlayer, 0, 0, 0);
    Place<fighter_test::Probe>(3, kRoleEnemy, 0, 5, 4);
    struct Case {
        const char* what;
        uint32_t flags;
        bool retry;
        int32_t max, current;
    };
    const Case cases[] = {
        {"carried over", kChaseFlagCarryGauge, false, 40, 3},
        {"carried over, retried", kChaseFlagCarryGauge, true, 900, 900},
        {"fresh, retried", 0, true, 900, 900},
    };
    for (const Case& c : cases) {
        chase->flags = c.flags;
        chase->extraMode = c.retry;
        p->status->chaseStaminaMax = 40;
        p->status->chaseStamina = 3;
        fm->StartChaseForAll();
        ASSERT_TRUE(p->IsChasing()) << c.what;
        EXPECT_EQ(p->GetMaxChaseStamina(), c.max) << c.what;
        EXPECT_EQ(p->GetChaseStamina(), c.current) << c.what;
        fm->EndChaseForAll();
    }
}

}  // namespace chase_retry_start_test
}  // namespace
