// The capsule set a character cloth builds from a collider table: bone ids of the reference skeleton are
// carried over to the skeleton type the model's name gives.
#include "src/cloth_coli.h"

#include <gtest/gtest.h>

#include <memory>

#include "src/cloth_obj.h"

namespace {
namespace cloth_coli_test {

ClothSimParam Param() {
    ClothSimParam p;
    p.strands = 1;
    p.nodes = 3;
    p.alongSpacing = 0.1f;
    return p;
}

TEST(ClothColliders, BoneIdsFollowTheSkeletonTypeOfTheModelsName) {
    // Capsules: a sphere around bone 13, bones 14-15, the last two ids of the table, and the breast capsule
    // attached to the cloth itself (ids above 72).
    const ClothCapsuleDef defs[] = {
        {13, 13, 0.1f, {0, 0, 0, 1}, {0, 0, 0, 1}, 0},
        {14, 15, 0.1f, {0, 0, 0, 1}, {0, 0, 0, 1}, 0},
        {71, 72, 0.1f, {0, 0, 0, 1}, {0, 0, 0, 1}, 0},
        {107, 109, 0.05f, {0, 0, 0, 1}, {0, 0, 0, 1}, 7},
    };
    const ClothColliderTable table{defs, 4};
    struct Case {
        const char* model;
        int32_t ids[4][2];
    };
    const Case cases[] = {
        // Third letter 'a': the table of the body letter for ids below 72; 72 and the ids above it unchanged.
        {"c_as_man", {{21, 21}, {25, 28}, {116, 72}, {107, 109}}},
        {"c_ah_man", {{13, 13}, {17, 20}, {108, 72}, {107, 109}}},
        {"c_aw_man", {{13, 13}, {17, 20}, {110, 72}, {107, 109}}},
        // Body letter 't' alone: ids below 72 through the standard table.
        {"c_ct_man", {{13, 13}, {17, 20}, {110, 72}, {107, 109}}},
        // Any other name keeps the ids.
        {"c_cs_man", {{13, 13}, {14, 15}, {71, 72}, {107, 109}}},
        {"c_cw_man", {{13, 13}, {14, 15}, {71, 72}, {107, 109}}},
    };
    for (const Case& c : cases) {
        auto cloth = std::make_unique<CClothObjChara>(Param());
        int32_t bodyType = 0, category = 0;
        ClothBodyTypeFromName(c.model, &bodyType, &category);
        cloth->SetupColliders(&table, category, bodyType, c.model);
        CClothColiCap* set = cloth->GetColliders();
        ASSERT_NE(set, nullptr) << c.model;
        ASSERT_EQ(set->m_count, 4u) << c.model;
        for (uint32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(set->m_states[i].startBone, c.ids[i][0]) << c.model << " capsule " << i;
            EXPECT_EQ(set->m_states[i].endBone, c.ids[i][1]) << c.model << " capsule " << i;
            EXPECT_EQ(set->m_defs[i].radius, defs[i].radius) << c.model << " capsule " << i;
            EXPECT_EQ(set->m_defs[i].spare, defs[i].spare) << c.model << " capsule " << i;
        }
    }
}

TEST(ClothColliders, NoCapsulesOrABorrowingObjectBuildNothing) {
    const ClothCapsuleDef one[] = {{13, 13, 0.1f, {0, 0, 0, 1}, {0, 0, 0, 1}, 0}};
    const ClothColliderTable empty{one, 0};
    const ClothColliderTable missing{nullptr, 1};
    const ClothColliderTable full{one, 1};
    struct Case {
        const char* label;
        const ClothColliderTable* table;
        uint8_t secondary;
    };
    for (const Case& c : {Case{"no table", nullptr, 0}, Case{"zero capsules", &empty, 0},
                          Case{"no capsule array", &missing, 0}, Case{"secondary", &full, 1}}) {
        auto cloth = std::make_unique<CClothObjChara>(Param());
        cloth->m_secondary = c.secondary;
        cloth->SetupColliders(c.table, 0, 0, "c_cw_man");
        EXPECT_EQ(cloth->GetColliders(), nullptr) << c.label;
    }
}

}  // namespace cloth_coli_test
}  // namespace
