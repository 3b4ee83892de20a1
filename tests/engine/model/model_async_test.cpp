#include "engine/model/model_async.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gs/texture.h"
#include "engine/model/model_instance.h"
#include "tests/engine/gs/gs_fixture.h"
#include "tests/support/gmd_writer.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace vqd;

struct outcome {
    std::vector<int32_t> results;
    std::vector<cgs_model*> models;
};

void record(int32_t result, cgs_model* model, void* argument) {
    auto* o = static_cast<outcome*>(argument);
    o->results.push_back(result);
    o->models.push_back(model);
}

class ModelAsync : public gs_test::Graphics {
protected:
    std::string write_model(const std::string& file, const zelk_test::gmd_spec& spec) {
        const std::vector<uint8_t> data = zelk_test::gmd_build(spec);
        return dir_.write(file, std::string(data.begin(), data.end()));
    }
    zelk_test::TempDir dir_;
};

TEST_F(ModelAsync, LoadSettlesOnceAndSharesTheInstanceByPath) {
    zelk_test::gmd_spec spec;
    spec.textures = {"skin"};
    const std::string path = write_model("chara/body.gmd", spec);
    dir_.write("tex/skin.tga", zelk_test::tga_2x2());
    const std::string folder = dir_.path() + "/tex/";

    outcome first;
    cgs_model* m = cgs_model_load(path.c_str(), folder.c_str(), kModelAsync, record, &first);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(first.results, std::vector<int32_t>{1});
    EXPECT_EQ(first.models, std::vector<cgs_model*>{m});
    EXPECT_EQ(m->async_state, kModelReady);
    EXPECT_EQ(m->async_resource, nullptr);
    EXPECT_TRUE(m->flags & kModelAsync);
    EXPECT_EQ(m->mesh_count, 1u);
    ASSERT_EQ(m->texture_count, 1u);
    EXPECT_NE(m->texture_handles[0], kErrorTextureHandle);  // read from the given folder
    // Registered under the key of its path, not the data's own name.
    EXPECT_EQ(gs_model_from_handle(m->handle), m);
    cgs_model* by_path = cgs_model_find(gs_make_name_key(path.c_str()), 0);
    EXPECT_EQ(by_path, m);
    cgs_model_release(by_path);

    outcome second;
    EXPECT_EQ(cgs_model_load(path.c_str(), folder.c_str(), kModelAsync, record, &second), m);
    EXPECT_EQ(second.results, std::vector<int32_t>{1});  // settled already: told at once
    EXPECT_EQ(m->reference_count, 2);
    cgs_model_release(m);
    EXPECT_EQ(cgs_model_release(m), 0u);
    EXPECT_EQ(first.results.size(), 1u);
}

TEST_F(ModelAsync, MissingFileLeavesAFailedEmptyInstance) {
    outcome o;
    const std::string path = dir_.file("none.gmd");
    cgs_model* m = cgs_model_load(path.c_str(), nullptr, kModelAsync, record, &o);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(o.results, std::vector<int32_t>{-1});
    EXPECT_EQ(m->async_state, kModelFailed);
    EXPECT_EQ(m->mesh_count, 0u);
    EXPECT_NE(m->handle, 0);

    // Asking again reports the failure at once.
    outcome again;
    EXPECT_EQ(cgs_model_find_or_create_async(gs_make_name_key(path.c_str()), path.c_str(), nullptr, kModelAsync,
                                             record, &again),
              m);
    EXPECT_EQ(again.results, std::vector<int32_t>{-1});
    cgs_model_release(m);

    // The completion's build fills the kept instance; its slot and key stay.
    zelk_test::gmd_spec spec;
    spec.name = "data's own name";
    const std::vector<uint8_t> data = zelk_test::gmd_build(spec);
    const uint16_t handle = m->handle;
    EXPECT_EQ(cgs_model::build_from_buffer(m, data.data(), data.size(), m->flags), 0);
    EXPECT_EQ(m->handle, handle);
    EXPECT_EQ(m->mesh_count, 1u);
    EXPECT_TRUE(m->name == gs_make_name_key(path.c_str()));
    std::vector<uint8_t> bad = data;
    bad[10] = 0;  // version below the oldest
    EXPECT_EQ(cgs_model::build_from_buffer(m, data.data(), data.size(), m->flags), 0);  // built again
    EXPECT_EQ(cgs_model::build_from_buffer(m, bad.data(), bad.size(), m->flags), kGsFail);
    EXPECT_EQ(cgs_model_release(m), 0u);
    EXPECT_EQ(gs_model_from_handle(handle), nullptr);
}

TEST_F(ModelAsync, BadModelFileFailsAndGivesEverythingBack) {
    zelk_test::gmd_spec spec;
    spec.mesh_list.resize(1);
    spec.mesh_list[0].vertex_buffer = 3;
    const std::string path = write_model("bad.gmd", spec);
    const int64_t live = plat::gpu::control().live_objects();
    outcome o;
    cgs_model* m = cgs_model_load(path.c_str(), nullptr, kModelAsync, record, &o);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(o.results, std::vector<int32_t>{-1});
    EXPECT_EQ(m->async_state, kModelFailed);
    EXPECT_EQ(m->vertex_buffer_count, 0u);
    EXPECT_EQ(plat::gpu::control().live_objects(), live);
    EXPECT_EQ(cgs_model_release(m), 0u);
}

}  // namespace
