#include "src/file/file_arrow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/model/model_instance.h"
#include "tests/src/file/human_fixture.h"

namespace {
namespace arrow_test {

class ArrowSet : public file_test::HumanData {
protected:
    // The boot pack with every arrow model but the one of kind `missing`, model i named "arrow<i>".
    void MountBoot(uint32_t missing) {
        std::vector<zelk_test::ParMember> members;
        for (uint32_t kind = 0; kind < kArrowKinds; ++kind) {
            if (kind == missing) continue;
            const std::string path = kArrowModelPaths[kind];
            members.push_back({path.substr(path.rfind('/') + 1), Model("arrow" + std::to_string(kind))});
        }
        boot = zelk_test::write_par(members);
        ASSERT_NE(MountInMemory("data/boot", boot), 0u);
    }
    std::string boot;
};

TEST_F(ArrowSet, LoadsEveryArrowAndAFailedOneLeavesTheOthers) {
    MountBoot(4);
    CFileArrow arrows;
    ASSERT_NE(arrows.meshes, nullptr);
    for (uint32_t kind = 0; kind < kArrowKinds; ++kind) {
        ASSERT_NE(arrows.meshes[kind], nullptr) << kind;
        EXPECT_STREQ(arrows.meshes[kind]->textureDirectory, "data/boot/") << kind;  // the model's own directory
        EXPECT_EQ(arrows.meshes[kind]->heapCategory, 2u);
        EXPECT_EQ(arrows.meshes[kind]->creationFlags, 16u);
    }
    Pump();
    for (uint32_t kind = 0; kind < kArrowKinds; ++kind) {
        CFileMeshT<CMesh>* m = arrows.meshes[kind];
        ASSERT_TRUE(m->IsLoaded()) << kind;
        if (kind == 4) {
            EXPECT_EQ(m->result, 0);
            EXPECT_EQ(m->GetMesh(), nullptr);
            continue;
        }
        ASSERT_NE(m->GetMesh(), nullptr) << kind;
        EXPECT_EQ(m->GetMesh()->model->name, vqd::gs_make_name_key(("arrow" + std::to_string(kind)).c_str())) << kind;
        EXPECT_EQ(m->buffer, nullptr) << kind;  // the file goes once the mesh is built
    }
}

TEST_F(ArrowSet, DestroyingTheSetWhileLoadingCancelsTheLoads) {
    MountBoot(kArrowKinds);
    auto* arrows = new CFileArrow();
    files->Update();  // some loads may be under way
    delete arrows;  // a completion for a deleted loader would be a use after free (the sanitizer run sees it)
    Pump();
    EXPECT_FALSE(files->HasPendingRequests());
}

TEST(MeshLoaderDirectories, AGivenDirectoryEndsInASlash) {
    CFileMeshT<CMesh> given("data/x/model.gmd", 2, 7, "data/tex", 1, 1, 0, 0, 16, "data/second/");
    EXPECT_STREQ(given.textureDirectory, "data/tex/");
    EXPECT_STREQ(given.secondDirectory, "data/second/");
}

}  // namespace arrow_test
}  // namespace
