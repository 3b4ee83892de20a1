// The heat-action manager plugs the library's effect and set types into the play-data factories when it is made.
#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>
#include <vector>

#include "src/action/action_manager.h"
#include "src/hact/hact_effect.h"
#include "src/hact/hact_manager.h"
#include "tests/support/hact_effect_def_writer.h"

namespace {
namespace manager_wiring {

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
    std::unique_ptr<HActTevEffectBase> before(CreateHActEffectOfType(5, d));
    ASSERT_NE(before, nullptr);

    auto* actions = new CActionManager();
    g_pActionManager = actions;
    ASSERT_NE(dynamic_cast<CActionHActManager*>(CreateAction(112, nullptr)), nullptr);
    std::unique_ptr<HActTevEffectBase> after(CreateHActEffectOfType(5, d));
    ASSERT_NE(after, nullptr);
    EXPECT_NE(typeid(*before), typeid(*after));

    actions->DestroyAll();
    delete actions;
    g_pActionManager = nullptr;
    ResetEffectTypes();
}

}  // namespace manager_wiring
}  // namespace
