// The material ids a preview gives a model's meshes for one draw, and their return.
#include "src/scene/preview_render_state.h"

#include <gtest/gtest.h>

#include "engine/model/model_instance.h"

namespace {

TEST(PreviewMeshMaterials, TheIdTakesTheHighBitsOfEveryMeshAndTheOldEntriesComeBack) {
    vqd::cgs_model_mesh entries[3] = {};
    entries[0].value = 0x00000005u;
    entries[1].value = 0xABCD0007u;
    entries[2].value = 0x0001FFFFu;
    vqd::cgs_model model{};
    model.meshes = entries;
    model.mesh_count = 3;
    {
        PreviewMeshMaterials meshes;
        meshes.Apply(&model, 0x0042);
        meshes.Apply(&model, 0x0043);  // a second look on the same model keeps the first saved entries
        meshes.Apply(nullptr, 1);
        EXPECT_EQ(meshes.AppliedModels(), 1u);
        EXPECT_EQ(entries[0].value, 0x00430005u);  // the mesh's attribute stays in the low bits
        EXPECT_EQ(entries[1].value, 0x00430007u);
        EXPECT_EQ(entries[2].value, 0x0043FFFFu);
        meshes.Restore();
        EXPECT_EQ(entries[1].value, 0xABCD0007u);
        meshes.Apply(&model, 0x0001);
    }  // the destructor restores what is still applied
    EXPECT_EQ(entries[0].value, 0x00000005u);
    EXPECT_EQ(entries[1].value, 0xABCD0007u);
    EXPECT_EQ(entries[2].value, 0x0001FFFFu);
}

}  // namespace
