// The framework's public pieces build and link together: a model-array part over the fixture mesh.
#include <gtest/gtest.h>

#include "src/stage_parts/stage_parts_base.h"
#include "src/stage_parts/stage_parts_registration.h"
#include "tests/src/stage_parts/parts_fixture.h"

namespace {

using PartsContractPart = CStagePartsBase<CStagePartsSimpleDrawModel>;
using PartsContractSinglePart = CStagePartsBaseSingleAttribute<CStagePartsSimpleDrawModel>;

// Two part templates over the same draw model are set up from one layout record, whose id 7 is
// also the id the world's mesh look-up answers. SetupFromRecord must leave a geometry behind in
// both. The parts are made directly, not by the factory, so the test releases them itself while
// the world still stands.
TEST(StagePartsContract, ModelArrayPartBuildsFromARecord) {
    parts_test::PartsWorld world;
    world.AddMesh(7, parts_test::PartsTestMesh::WithMaterials({0x01}));
    zelk_test::PrglayLayoutSpec spec;
    spec.records.push_back(zelk_test::PrglayRecordSpec::Of("AutoDoor", 7, 2));
    CFileStagePgl* layout = world.Layout(spec);
    ASSERT_NE(layout->data, nullptr);
    StagePartRecord* record = GetPartRecord(layout->data, 0);
    PartsContractPart part;
    part.SetupFromRecord(record->id, record);
    ASSERT_NE(part.GetGeometry(), nullptr);
    // The record was written with 2 points, and the model array holds one entry for each.
    EXPECT_EQ(part.GetGeometry()->Count(), 2u);
    PartsContractSinglePart single;
    single.SetupFromRecord(record->id, record);
    EXPECT_NE(single.GetGeometry(), nullptr);
    part.ReleaseAttachments();
    single.ReleaseAttachments();
}

}  // namespace
