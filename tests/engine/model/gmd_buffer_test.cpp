/*
 * Loads model files from a temporary folder through the running file system, both as raw buffers
 * and as whole models, and checks that they come out prepared whatever their byte order. The
 * fixture starts the handle table, time, file system and graphics layer in that order and stops
 * them again after the background loads have ended. Background results reach the test through
 * on_model, which appends them to a locked list that the test polls.
 */
#include "engine/model/gmd_buffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "engine/gs/gs_context.h"
#include "engine/model/gmd_format.h"
#include "engine/model/model_async.h"
#include "engine/model/model_instance.h"
#include "engine/system/csl_buffer.h"
#include "tests/engine/gs/gs_fixture.h"
#include "tests/support/file_system_fixture.h"
#include "tests/support/gmd_writer.h"
#include "tests/support/temp_dir.h"

namespace {
namespace gmd_buffer_test_detail {

using namespace vqd;

// A graphics layer over a running file system: model files are read from a temporary folder.
class GmdBuffer : public ::testing::Test {
protected:
    void SetUp() override {
        // The GPU controls and display info are global, so values set by an earlier test are
        // cleared before anything starts.
        plat::gpu::control().reset();
        get_display_info().reset();
        get_display_info().current_mode() = {};
        ASSERT_EQ(handle_table_init(4096), 0u);
        ASSERT_EQ(time_init(), 0u);
        ASSERT_EQ(file_system_start(128, 0), 0u);
        gs_config c = gs_test::small_config();
        ASSERT_GE(gs_init(&c), 0);
    }
    void TearDown() override {
        // Background loads use the file system and graphics layer, so their live count must fall
        // to zero before either is stopped.
        EXPECT_TRUE(zelk_test::eventually([] { return cgs_async_resource_mesh_live() == 0; }));
        gs_shutdown();
        file_system_stop();
        handle_table_release();
        plat::gpu::control().reset();
    }
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
        // Building the string from iterators keeps zero bytes, which a C string would end at.
        return dir_.write(name, std::string(bytes.begin(), bytes.end()));
    }
    // A member outlives TearDown, so the folder object still exists while the file system stops.
    zelk_test::TempDir dir_;
};

zelk_test::gmd_spec sample(const char* name = "crate") {
    zelk_test::gmd_spec s;
    s.name = name;
    s.version = 0x40002;
    s.meshes = 2;
    s.indices = {0, 1, 2};
    return s;
}

TEST_F(GmdBuffer, FilesArePreparedAsTheyAreRead) {
    const std::vector<uint8_t> prepared = zelk_test::gmd_build(sample());
    const std::string big = write("big.gmd", zelk_test::gmd_build_file_big(sample()));
    csl_buffer* b = cgs_gmd_buffer_load(big.c_str(), 0, nullptr);
    ASSERT_NE(b, nullptr);
    // gmd_build gives the prepared form directly, so a byte comparison covers the swapping and the
    // offsets at once.
    EXPECT_EQ(std::vector<uint8_t>(b->data, b->data + b->size), prepared);
    EXPECT_EQ(cgs_gmd_buffer_prepare(b), 1);  // already prepared
    csl_buffer_release(b);

    // Not a model file, a refused one, a missing one.
    const std::string text = dir_.write("notes.gmd", std::string(300, 'x'));
    EXPECT_EQ(cgs_gmd_buffer_load(text.c_str(), 0, nullptr), nullptr);
    std::vector<uint8_t> old = zelk_test::gmd_build_file(sample());
    // Little-endian bytes 07 00 01 00, one below 0x10008, the lowest version that is accepted.
    old[8] = 7, old[9] = 0, old[10] = 1, old[11] = 0;  // version 0x10007
    const std::string refused = write("old.gmd", old);
    EXPECT_EQ(cgs_gmd_buffer_load(refused.c_str(), 0, nullptr), nullptr);
    EXPECT_EQ(cgs_gmd_buffer_load((dir_.path() + "/none.gmd").c_str(), 0, nullptr), nullptr);
}

struct seen {
    // Guards results, which the loader may append to on its own thread while the test reads them.
    std::mutex lock;
    std::vector<int32_t> results;
};

void on_model(int32_t result, cgs_model*, void* argument) {
    auto* s = static_cast<seen*>(argument);
    std::lock_guard g(s->lock);
    // Results are appended, not overwritten, so a second callback for the same load would show up
    // as a second entry.
    s->results.push_back(result);
}

TEST_F(GmdBuffer, ModelsLoadFromFilesOfEitherByteOrder) {
    const std::string little = write("little.gmd", zelk_test::gmd_build_file(sample()));
    const std::string big = write("big.gmd", zelk_test::gmd_build_file_big(sample("barrel")));
    cgs_model* a = cgs_model_load(little.c_str(), nullptr, kModelNoTextures);
    cgs_model* b = cgs_model_load(big.c_str(), nullptr, kModelNoTextures | kModelPrepare);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->mesh_count, 2u);
    EXPECT_EQ(b->mesh_count, 2u);
    EXPECT_EQ(cgs_model_release(a), 0u);
    EXPECT_EQ(cgs_model_release(b), 0u);

    // The background load prepares the file before the instance is built from it.
    seen s;
    cgs_model* c = cgs_model_load(big.c_str(), nullptr, kModelNoTextures | kModelAsync, on_model, &s);
    ASSERT_NE(c, nullptr);
    // Both conditions are needed: the callback may have run while the load's own object is still
    // live, and s must outlast the load.
    ASSERT_TRUE(zelk_test::eventually([&] {
        std::lock_guard g(s.lock);
        return !s.results.empty() && cgs_async_resource_mesh_live() == 0;
    }));
    EXPECT_EQ(s.results, std::vector<int32_t>{1});
    EXPECT_EQ(c->mesh_count, 2u);
    EXPECT_EQ(cgs_model_release(c), 0u);

    // A file that cannot be prepared fails the load once.
    std::vector<uint8_t> broken = zelk_test::gmd_build_file_big(sample("broken"));
    // The first byte of a big-endian word is its highest, so the offset becomes 0x7F000000 or
    // more.
    broken[48] = 0x7F;  // node table offset far past the end (big-endian word)
    const std::string bad = write("bad.gmd", broken);
    EXPECT_EQ(cgs_model_load(bad.c_str(), nullptr, kModelNoTextures), nullptr);
    seen failed;
    cgs_model* d = cgs_model_load(bad.c_str(), nullptr, kModelNoTextures | kModelAsync, on_model, &failed);
    // Unlike the direct load above, a background load returns a model before the file is read. The
    // failure arrives later as -1, and the caller must still release the model.
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(zelk_test::eventually([&] {
        std::lock_guard g(failed.lock);
        return !failed.results.empty() && cgs_async_resource_mesh_live() == 0;
    }));
    EXPECT_EQ(failed.results, std::vector<int32_t>{-1});
    // The state is written by the loading side, so it is read atomically.
    EXPECT_EQ(std::atomic_ref<uint32_t>(d->async_state).load(), kModelFailed);
    cgs_model_release(d);
}

}  // namespace gmd_buffer_test_detail
}  // namespace
