// The street fight's heat action of the generated data tree, read through the table loader's data hook: the
// row that the run plays, with its two actors and its two effects; a row whose actor count runs past the
// table gives no actors instead of reading past it.
#include <gtest/gtest.h>

#include <string>

#include "src/action/action_manager.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_table.h"
#include "src/hact/hact_template_effects_defs.h"
#include "tests/support/boot_data_heat_action.h"
#include "tests/support/hact_csv_writer.h"
#include "tests/support/hact_table_fixture.h"

namespace {
namespace street_heat_data {

struct Rig {
    CActionManager* saved = g_pActionManager;
    CActionManager actions;
    CActionHActManager* manager = nullptr;
    std::string bytes;
    explicit Rig(std::string table) : bytes(std::move(table)) {
        g_pActionManager = &actions;
        manager = new CActionHActManager(112, 0, 0, kActionNoParent);
    }
    ~Rig() {
        delete manager;
        g_pActionManager = saved;
    }
};

TEST(StreetHeatData, TheTablesRowLoadsWithItsActorsAndEffects) {
    Rig rig(zelk_test::heat_action_table());
    ASSERT_TRUE(zelk_test::InstallHActTable(rig.manager, rig.bytes));
    const HACT::ResourceManager* res = rig.manager->GetResources();
    const HActTableView view = res->GetTableView();
    ASSERT_EQ(view.GetEntryCount(), 1u);
    EXPECT_EQ(rig.manager->GetArchiveNoByName(zelk_test::kHeatActionName), zelk_test::kHeatActionArchive);
    const HActEntry* e = view.GetEntry(0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->kind, 0);
    uint32_t actors = 0;
    const HActActorReq* reqs = view.GetActorReqs(e, &actors);
    ASSERT_NE(reqs, nullptr);
    ASSERT_EQ(actors, 2u);
    EXPECT_STREQ(view.Text(&reqs[0].actorName), "player");
    EXPECT_STREQ(view.Text(&reqs[1].actorName), "enemy");
    uint32_t effects = 0;
    const HActEffectDef* defs = view.GetEffectDefs(e, &effects);
    ASSERT_NE(defs, nullptr);
    ASSERT_EQ(effects, 2u);
    const HActEffectDefFields blow = EffectDefFieldsOf(&defs[0]);
    const HActEffectDefFields cost = EffectDefFieldsOf(&defs[1]);
    EXPECT_STREQ(blow.name, "blow");
    EXPECT_EQ(blow.type, 0);
    EXPECT_EQ(blow.ParamInt(1), zelk_test::kHeatActionDamage);
    EXPECT_STREQ(cost.name, "cost");
    EXPECT_EQ(cost.type, 2);
    EXPECT_EQ(cost.ParamInt(1), -zelk_test::kHeatActionHeatCost);
}

TEST(StreetHeatData, AnActorCountPastTheTableGivesNoActors) {
    zelk_test::HActCsvLayout layout;
    std::string bytes = zelk_test::heat_action_table(&layout);
    zelk_test::hact_table_put(bytes, layout.entries + 68, 100000);
    Rig rig(bytes);
    if (!zelk_test::InstallHActTable(rig.manager, rig.bytes)) return;  // refused whole: nothing to read
    const HActTableView view = rig.manager->GetResources()->GetTableView();
    const HActEntry* e = view.GetEntry(0);
    ASSERT_NE(e, nullptr);
    uint32_t actors = 0;
    EXPECT_EQ(view.GetActorReqs(e, &actors), nullptr);
}

}  // namespace street_heat_data
}  // namespace
