// The heat-action manager plugs the library's effect and set types into the play-data factories when it is made.
#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>
#include <vector>

#include "src/action/action_manager.h"
#include "src/enemy/enemy_control.h"
#include "src/hact/hact_effect.h"
#include "src/hact/hact_manager.h"
#include "tests/src/hact/hacta_fixture.h"
#include "tests/support/hact_effect_def_writer.h"

namespace {
namespace manager_wiring {

// Puts the shared effect factories back to having nothing registered, for the plain types from 0
// up to the count and for three sub-kinds. The registrations outlive a single test, so the wiring
// test calls this at both ends.
void ResetEffectTypes() {
    for (int32_t t = 0; t < kHActEffectTypeCount; ++t) RegisterHActEffectType(t, nullptr);
    for (int32_t k : {kHActEffectForceShadow, kHActEffectVibration, kHActEffectDrawOff})
        RegisterHActSubKindEffect(k, nullptr);
}

TEST(HActManagerWiring, MakingTheManagerInstallsTheEffectTypes) {
    ResetEffectTypes();
    zelk_test::HactEffectDefSpec spec;
    spec.name = "vibration";
    spec.type = 5;
    const std::vector<uint8_t> def = zelk_test::WriteHactEffectDefs({spec}, false);
    const auto* d = reinterpret_cast<const HActEffectDef*>(def.data());
    // With nothing registered for type 5 the factory still returns an object, so a null check
    // alone could not show that the manager changed anything.
    std::unique_ptr<HActTevEffectBase> before(CreateHActEffectOfType(5, d));
    ASSERT_NE(before, nullptr);

    auto* actions = new CActionManager();
    g_pActionManager = actions;
    ASSERT_NE(dynamic_cast<CActionHActManager*>(CreateAction(112, nullptr)), nullptr);
    std::unique_ptr<HActTevEffectBase> after(CreateHActEffectOfType(5, d));
    ASSERT_NE(after, nullptr);
    // typeid of the dereferenced pointers compares the objects' run-time classes, since both
    // pointers have the same static type.
    EXPECT_NE(typeid(*before), typeid(*after));

    actions->DestroyAll();
    delete actions;
    g_pActionManager = nullptr;
    ResetEffectTypes();
}

class EnemyHeatOnTheModule : public hacta_test::HActWorld {};

TEST_F(EnemyHeatOnTheModule, AnEnemyAsksItsOwnPendingHeatAction) {
    zelk_test::HActCsvSpec spec;
    spec.entries = {hacta_test::SelfEntry("h_own", 0, 5, 6160), hacta_test::SelfEntry("h_pair", 2, 5, 6161)};
    Table(spec);
    Fighter* f = Spawn(1, 0, 0, 0);
    CHActFighterSetup* setup = Module(f)->GetSetup();
    ASSERT_NE(setup, nullptr);
    EnemyControl c(f);
    ASSERT_FALSE(GetEnemyHeatView().candidatesEnabled);  // no scripted view: the module answers
    // Entry -1 means no row, 0 is the fighter's own row (kind 0, number 6160), 1 is the kind-2
    // row, and 7 lies past the two-row table and must answer false as well.
    struct Case {
        int32_t entry;
        bool pending;
        bool numbered6160;
    } cases[] = {{-1, false, false}, {0, true, true}, {1, false, false}, {7, false, false}};
    for (const Case& k : cases) {
        // The entry is written straight into the setup, so the same control must give a new answer
        // on each pass.
        setup->entry = k.entry;
        EXPECT_EQ(c.HasPendingHAct(), k.pending) << k.entry;
        EXPECT_EQ(c.HasPendingHActNumbered(6160), k.numbered6160) << k.entry;
        EXPECT_FALSE(c.HasPendingHActNumbered(6161)) << k.entry;  // kind 2 is started by its partner
        EXPECT_EQ(c.IsHeatCandidate(0), k.pending) << k.entry;
    }
    // A control without a fighter must answer false.
    c.fighter = nullptr;
    EXPECT_FALSE(c.HasPendingHAct());
}

}  // namespace manager_wiring
}  // namespace
