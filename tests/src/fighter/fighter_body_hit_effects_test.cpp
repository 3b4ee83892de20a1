// A landed hit marks the body: near death the strike of a face attack bruises, and a heavy hit sends
// shock-wave rings over the body until the fighter resets.
#include <gtest/gtest.h>

#include "src/action/action_manager.h"
#include "src/effect/body_effect_modules.h"
#include "src/effect/effect_body_damage.h"
#include "src/human_draw.h"
#include "src/motion/human_motion.h"
#include "tests/src/fighter/hits_fixture.h"
#include "tests/support/graphics_fixture.h"

namespace {
namespace fighter_body_hit_effects_test {

using hits_test::HitsFighter;

// The striking side of each case: a fighter built in the enemy role whose IsEnemy answers 1,
// whatever the base fixture would answer.
class ChaserFighter : public HitsFighter {
public:
    ChaserFighter() : HitsFighter(kRoleEnemy) {}
    int32_t IsEnemy() const override { return 1; }
};

TEST(FighterBodyHitEffects, BruisesAndRingsFollowTheHealthLostTheFaceBitAndTheHeavyWord) {
    zelk_test::ScopedGraphics graphics;  // the bruises' noise map
    // One manager serves all the cases and stands in the global for the length of the test, while
    // the fighters and slots are built anew for each case, so no bruise or ring carries over.
    CActionManager actions;
    CActionManager* previous = g_pActionManager;
    g_pActionManager = &actions;
    struct Case {
        const char* name;
        uint8_t role;          // of the victim
        // The outcome turns on what is left after the hit: 310 - 10 = 300 of 1000 bruises, 320 -
        // 10 = 310 does not. A named enemy bruises at 890 of 1000, where a player would not.
        int32_t hp;            // of 1000, before the hit's 10
        // The strength is the second hex digit: 0x0014 gives 1 and 0x0034 gives 3.
        uint16_t word;         // the reaction word: strength 1 light, 3 heavy
        uint32_t properties;   // the attack's attribute bits
        uint32_t protect;      // the victim's protection bits
        bool bruised;
        bool rings;
    };
    const uint32_t face = BodyHitInfo::kFaceStrike;
    const Case cases[] = {
        {"a light hit at full health leaves nothing", kRolePlayer, 1000, 0x0014, 0, 0, false, false},
        {"a face strike far from death leaves nothing", kRolePlayer, 1000, 0x0014, face, 0, false, false},
        {"a face strike leaving 300 is near death", kRolePlayer, 310, 0x0014, face, 0, true, false},
        {"a face strike leaving 310 is not", kRolePlayer, 320, 0x0014, face, 0, false, false},
        {"a named enemy is near death below 1,000", kRoleNamedEnemy, 900, 0x0014, face, 0, true, false},
        {"protection bit 0 keeps the body clean", kRolePlayer, 200, 0x0014, face, 1, false, false},
        {"protection bit 1 too", kRolePlayer, 200, 0x0014, face, 2, false, false},
        {"near death without the face bit only spreads", kRolePlayer, 200, 0x0014, 0, 0, false, false},
        {"a heavy hit at full health sends rings", kRolePlayer, 1000, 0x0034, 0, 0, false, true},
    };
    for (const Case& c : cases) {
        zelk_test::TestFighterSlots slots;
        HitsFighter victim{c.role};
        ChaserFighter attacker;
        slots.Place(0, &victim, c.role);
        slots.Place(1, &attacker, kRoleEnemy);
        // The victim's own motion is kept and put back at the end of the pass. The local motion is
        // declared after the victim and so destroyed before it; left in place, the pointer would
        // dangle when the victim is destroyed.
        Motion::HumanMotion* const own = victim.m_motion;
        Motion::HumanMotion motion{&victim, -1};
        victim.m_motion = &motion;
        victim.GetDraw()->m_boneCount = 72;
        attacker.m_position = {0.0f, 0.0f, -2.0f, 1.0f};
        victim.status->hp = c.hp;
        victim.status->maxHp = 1000;
        victim.reactionWord = c.word;
        victim.protectFlags = c.protect;
        const float point[4] = {0.0f, 1.2f, 0.0f, 1.0f};
        victim.ApplyHit(&attacker, 10, c.properties, 0, 1, point);
        EXPECT_EQ(GetHumanBodyDamage(&victim) != nullptr, c.bruised) << c.name;
        EXPECT_EQ(victim.bodyShockWave.holder != nullptr, c.rings) << c.name;
        // The link runs both ways: the fighter's handle names its holder, and the holder points
        // back at that handle.
        if (victim.bodyShockWave.holder != nullptr) {
            EXPECT_EQ(victim.bodyShockWave.holder->handle, &victim.bodyShockWave) << c.name;
        }
        // Removal hands the module to the caller, which has to delete it; cases without a bruise
        // get null here.
        if (EntityModule* m = victim.RemoveModuleByName(kHumanBodyDamageName)) delete m;
        victim.ResetForStage(0);
        EXPECT_EQ(victim.bodyShockWave.holder, nullptr) << c.name << ": a reset ends the rings";
        victim.m_motion = own;
    }
    // The actions are destroyed while the global still names this manager; the previous one
    // returns before the local goes out of scope.
    actions.DestroyAll();
    g_pActionManager = previous;
}

}  // namespace fighter_body_hit_effects_test
}  // namespace
