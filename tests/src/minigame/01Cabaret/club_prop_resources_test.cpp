// The club-visit manager holds one use of every prop kind's reactive-object files for the whole visit.
#include <gtest/gtest.h>

#include <memory>

#include "src/minigame/01Cabaret/cabaret_manager.h"
#include "src/reactive_object/file_arms_parameter.h"
#include "src/save_data/save_data.h"
#include "tests/src/reactive_object/robj_layer_fixture.h"

namespace {

class ClubPropResources : public robj_test::World {
protected:
    void SetUp() override {
        World::SetUp();
        savedData = g_pSaveData;
        data = std::make_unique<CSaveData>();
        data->ResetGameData();
        g_pSaveData = data.get();
    }
    void TearDown() override {
        World::TearDown();
        g_pSaveData = savedData;
    }
    std::unique_ptr<CSaveData> data;
    CSaveData* savedData = nullptr;
};

}  // namespace

TEST_F(ClubPropResources, EveryPropKindIsRequestedAtTheStartAndReleasedAtTheEnd) {
    zelk_test::RopSpec spec;
    // The glasses of kinds 20-22 share a kind name (model 1); every other prop kind uses model 0.
    for (const char* name : {"ACYAM7004", "ACYAM7005", "ACYAM7006", "ACYAM7105", "ACYAM7007", "ACQEB7008",
                             "ACYAM7009", "ACYAM7110", "ACYAM7111", "ACYAM7112", "ACYAM7011", "ACYAM7012",
                             "ACYAM7013", "ACYAM7014", "ACYAM7015", "ACYAM7019", "ACYAM7106"})
        spec.rows.push_back(zelk_test::rop_row(name, 0));
    spec.rows.push_back(zelk_test::rop_row("ACYAM7016", 1));
    spec.models = {robj_test::NamedModel("prop"), robj_test::NamedModel("glass")};
    Start(spec, false, {"prop", "glass"});
    FileArmsParameter* f = GetArmsParameterFile();
    ASSERT_NE(f, nullptr);
    CActionBase* club = CreateAction(kCabaretManagerActionId, nullptr);
    ASSERT_NE(club, nullptr);
    EXPECT_EQ(f->ModelRequests(0), 20);
    EXPECT_EQ(f->ModelRequests(1), 3);
    club->DestroyNow();
    EXPECT_EQ(f->ModelRequests(0), 0);
    EXPECT_EQ(f->ModelRequests(1), 0);
}
