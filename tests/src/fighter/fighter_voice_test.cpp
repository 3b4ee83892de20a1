#include <gtest/gtest.h>

#include "src/hact/hact_manager.h"
#include "tests/src/fighter/player_fixture.h"

namespace {

using AttackVoice = player_test::PlayerTest;
using player_test::g_playerTestCues;

// The shout of a landing attack: the protagonist's own cue for its target's reaction where one is known,
// else the costume sheet's cue 2 (3 for an attack of power above 24); any other fighter sheet 2's cue 5
// (6 for the strong attack).
TEST_F(AttackVoice, AnAttackShoutsByWhoStrikesHowHardAndHowTheTargetReacts) {
    struct Case {
        bool protagonist;
        int32_t index;     // the current protagonist
        int32_t reaction;  // the target's motion
        uint8_t power;
        uint32_t cue;
    };
    const Case cases[] = {
        {true, 1, 4855, 10, 72613908u}, {true, 1, 4865, 40, 72613908u}, {true, 1, 4000, 10, 2u},
        {true, 1, 4000, 25, 3u},        {true, 0, 4852, 24, 2u},          {false, 0, 4852, 10, 0x20005u},
        {false, 0, 4000, 24, 0x20005u}, {false, 0, 4000, 25, 0x20006u},
    };
    Hodan* p = MakePlayer();
    Enemy* e = Place(1, 0.0f, 1.0f);
    for (const Case& c : cases) {
        ProtagonistStandIn = c.index;
        Fighter* attacker = c.protagonist ? static_cast<Fighter*>(p) : e;
        Fighter* target = c.protagonist ? static_cast<Fighter*>(e) : p;
        attacker->fightMotion.attackPower = c.power;
        target->fightMotion.motionId = c.reaction;
        g_playerTestCues.clear();
        attacker->PlayAttackVoice(target);
        ASSERT_EQ(g_playerTestCues.size(), 1u) << c.protagonist << " " << c.reaction << " " << int(c.power);
        EXPECT_EQ(g_playerTestCues[0].cue, c.cue) << c.protagonist << " " << c.reaction << " " << int(c.power);
    }
    // A heat action plays its own voices: no shout.
    auto* heat = new CActionHActManager(112, 0, 0, kActionNoParent);
    heat->m_state = 3;
    g_playerTestCues.clear();
    p->PlayAttackVoice(e);
    e->PlayAttackVoice(p);
    EXPECT_TRUE(g_playerTestCues.empty());
    heat->m_state = 0;
    ProtagonistStandIn = 0;
}

}  // namespace
