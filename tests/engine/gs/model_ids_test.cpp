#include "engine/gs/model_ids.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/gs/gs_context.h"
#include "engine/gs/name_table.h"
#include "engine/gs/gs_resources.h"
#include "engine/gs/release_queue.h"
#include "engine/gs/render_release_queue.h"
#include "engine/gs/texture.h"
#include "engine/gs/texture_handle.h"
#include "engine/model/model_instance.h"
#include "tests/engine/gs/gs_fixture.h"
#include "tests/support/gmd_writer.h"
#include "tests/support/temp_dir.h"

namespace {
namespace model_ids_test {

class ModelIds : public gs_test::Graphics {
protected:
    void SetUp() override {
        Graphics::SetUp();
        vqd::render_release_queue_reset();
        // The drops the render side makes act at once here (no hand-on to the graphics layer's own
        // release thread), so the test sees when the references go.
        vqd::gs_deferred_release_enable(false);
        // The model library's release (other tests of this program swap it for counters of their own).
        vqd::gs_set_model_release(
            [](void* model) { return vqd::cgs_model_release(static_cast<vqd::cgs_model*>(model)); });
    }
    void TearDown() override {
        vqd::render_release_queue_reset();
        Graphics::TearDown();
    }
    // Builds a model of that name in kind 2: its id.
    int32_t Create(const char* name) {
        zelk_test::gmd_spec spec;
        spec.name = name;
        const std::vector<uint8_t> file = zelk_test::gmd_build_file(spec);
        return vqd::gs_model_create("", file.data(), file.size(), 0, 2);
    }
    // Runs the render thread's side of the frame: the queued releases are processed.
    static void ExecuteFrame() {
        vqd::render_release_queue_hand_over();
        vqd::gs_process_deferred_releases();
    }
};

TEST_F(ModelIds, IdsFindGetAndReleaseThroughTheFramesReleaseQueue) {
    const int32_t id = Create("crate");
    ASSERT_GE(id, 0);
    vqd::cgs_model* m = vqd::gs_model_get(id);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(int32_t(m->handle) - 1, id);
    EXPECT_EQ(m->reference_count, 2);
    EXPECT_EQ(vqd::gs_model_addref(id), 3);

    // Found in its kind's tree without a reference; another kind or a key that differs only in its last
    // byte finds nothing.
    vqd::gs_name_key key = vqd::gs_make_name_key("crate");
    EXPECT_EQ(vqd::gs_model_find(key, 2), id);
    EXPECT_EQ(m->reference_count, 3);
    EXPECT_EQ(vqd::gs_model_find(key, 3), vqd::kGsModelNone);
    key.bytes[31] ^= 1;
    EXPECT_EQ(vqd::gs_model_find(key, 2), vqd::kGsModelNone);

    // Two releases stay queued until the frame has executed.
    vqd::gs_model_release(id);
    vqd::gs_model_release_object(m);
    EXPECT_EQ(vqd::render_release_queue_count(), 2u);
    EXPECT_EQ(m->reference_count, 3);
    ExecuteFrame();
    EXPECT_EQ(m->reference_count, 1);
    vqd::gs_model_release(id);
    ExecuteFrame();
    EXPECT_EQ(vqd::gs_model_from_handle(uint32_t(id + 1)), nullptr);  // the creation's reference was the last
}

TEST_F(ModelIds, IdsWhoseLow16BitsAre0xFFFFNameNoModel) {
    const int32_t id = Create("barrel");
    ASSERT_GE(id, 0);
    for (int32_t none : {-1, int32_t(0x0001FFFF), int32_t(0x7FFFFFFF)}) {
        EXPECT_EQ(vqd::gs_model_addref(none), 0) << none;
        EXPECT_EQ(vqd::gs_model_get(none), nullptr) << none;
        vqd::gs_model_release(none);
    }
    EXPECT_EQ(vqd::render_release_queue_count(), 0u);
    // The low 16 bits are what counts.
    vqd::cgs_model* m = vqd::gs_model_get(id | 0x10000);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(int32_t(m->handle) - 1, id);
    vqd::cgs_model_release(m);
    vqd::gs_model_release(id);
    ExecuteFrame();
}

TEST_F(ModelIds, ClearTexturesPutsTheErrorTextureInTheSelectedEntries) {
    zelk_test::gmd_spec spec;
    spec.name = "lamp";
    spec.textures = {"glass", "metal", "wire"};
    const std::vector<uint8_t> file = zelk_test::gmd_build_file(spec);
    const int32_t id = vqd::gs_model_create("", file.data(), file.size(), vqd::kModelNoTextures, 2);
    ASSERT_GE(id, 0);
    vqd::cgs_model* m = vqd::gs_model_get(id);
    ASSERT_NE(m, nullptr);
    const int32_t texture = vqd::gs_create_texture_2d(4, 4, 0x8110ED57, 1, nullptr, 0, 0, "swatch");
    ASSERT_GE(texture, 0);
    const uint32_t handle = uint32_t(texture) + 1;
    m->set_texture(0, handle);
    m->set_texture(1, handle);
    m->set_texture(2, 0);  // an entry that names no texture stays empty
    const int32_t refs = vqd::cgs_texture_get(handle)->reference_count;

    vqd::gs_model_clear_textures(m, 1);
    EXPECT_EQ(m->texture_handles[0], handle);
    EXPECT_EQ(m->texture_handles[1], vqd::kErrorTextureHandle);
    EXPECT_EQ(vqd::cgs_texture_get(handle)->reference_count, refs - 1);
    vqd::gs_model_clear_textures(m, 7);  // past the table: nothing
    EXPECT_EQ(m->texture_handles[0], handle);
    vqd::gs_model_clear_textures(m, -1);
    EXPECT_EQ(m->texture_handles[0], vqd::kErrorTextureHandle);
    EXPECT_EQ(m->texture_handles[2], 0u);
    EXPECT_EQ(vqd::cgs_texture_get(handle)->reference_count, refs - 2);

    vqd::gs_release_texture(texture);
    vqd::cgs_model_release(m);
    vqd::gs_model_release(id);
    ExecuteFrame();
}

// A load gives the model's textures the sampler word of their files again (a setter may have changed a
// shared texture's word since); load flag 8 keeps the words, and the engine's own ids 0-26 are not touched.
TEST_F(ModelIds, LoadingGivesTheModelsTexturesTheirFilesSamplerWordsUnlessFlag8) {
    zelk_test::gmd_spec spec;
    spec.name = "lantern";
    spec.textures = {"paper", "frame"};
    const std::vector<uint8_t> file = zelk_test::gmd_build_file(spec);
    zelk_test::TempDir dir;
    const std::string path = dir.write("lantern.gmd", std::string(file.begin(), file.end()));
    const int32_t id = vqd::gs_model_load(path.c_str(), nullptr, vqd::kGsModelLoadKeepSamplerWords, 2);
    ASSERT_GE(id, 0);
    vqd::cgs_model* m = vqd::gs_model_get(id);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->texture_count, 2u);

    // One texture among the engine's ids and one past them.
    std::vector<int32_t> made;
    int32_t low = -1, high = -1;
    while (high < 0 && made.size() < 64) {
        const int32_t t = vqd::gs_create_texture_2d(4, 4, 0x8110ED57, 1, nullptr, 0, 0, "swatch");
        ASSERT_GE(t, 0);
        made.push_back(t);
        (t <= 26 ? low : high) = t;
    }
    ASSERT_GT(high, 26);
    m->set_texture(0, uint32_t(high) + 1);
    if (low >= 0) m->set_texture(1, uint32_t(low) + 1);
    const uint16_t changed = 0x46DF;
    for (int32_t t : made) vqd::gs_set_texture_sampler_word(t, changed);

    struct Case {
        uint32_t flags;
        uint16_t high_word;
    };
    const Case cases[] = {{vqd::kGsModelLoadKeepSamplerWords, changed}, {0, vqd::kTextureSamplerWordDefault}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(vqd::gs_model_load(path.c_str(), nullptr, c.flags, 2), id);  // the loaded model of the path
        EXPECT_EQ(vqd::gs_texture_sampler_word(high), c.high_word);
        if (low >= 0) {
            EXPECT_EQ(vqd::gs_texture_sampler_word(low), changed);
        }
        vqd::gs_model_release(id);
    }

    vqd::gs_model_clear_textures(m, -1);
    for (int32_t t : made) vqd::gs_release_texture(t);
    vqd::cgs_model_release(m);  // the look-up's reference
    vqd::gs_model_release(id);
    ExecuteFrame();
}

}  // namespace model_ids_test
}  // namespace
