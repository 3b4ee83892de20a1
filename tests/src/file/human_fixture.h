// Shared set-up of the character data tests: loaders on a started file system and graphics layer, the
// human caches empty before and after, and helpers that write packs and models.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gs/display_manager.h"
#include "engine/gs/gs_init.h"
#include "engine/gs/texture.h"
#include "engine/gs/texture_handle.h"
#include "platform/gpu/control.h"
#include "src/fighter/name_key.h"
#include "src/mesh.h"
#include "src/mesh_human.h"
#include "src/mission/mission_flags.h"
#include "tests/engine/gs/gs_small_config.h"
#include "tests/src/file/file_fixture.h"
#include "tests/support/gmd_writer.h"
#include "tests/support/gmt_writer.h"
#include "tests/support/layout_tex_writer.h"
#include "tests/support/par_writer.h"

namespace file_test {

class HumanData : public Loaders {
protected:
    void SetUp() override {
        Loaders::SetUp();
        plat::gpu::control().reset();
        get_display_info().reset();
        get_display_info().current_mode() = {};
        config = gs_test::small_config();
        ASSERT_GE(vqd::gs_init(&config), 0);
        MissionAttributeStandIn = 0;  // human members read under CHARA
        g_HumanCacheFlags = HumanCacheFlags{};
        ASSERT_EQ(HumanMeshContainerCount(), 0u);
        ASSERT_EQ(HumanColorCount(), 0u);
    }
    void TearDown() override {
        // A bone pack builds the shared skeleton meshes, which outlive the pack; their model references go
        // while the graphics layer still runs, or the models would be left behind.
        ReleaseSharedMeshes();
        EXPECT_EQ(HumanMeshContainerCount(), 0u) << "a test left containers behind";
        EXPECT_EQ(HumanColorCount(), 0u) << "a test left colours behind";
        g_HumanCacheFlags = HumanCacheFlags{};
        MissionAttributeStandIn = 0xFFFFFFFFu;
        Loaders::TearDown();
        vqd::gs_shutdown();
        plat::gpu::control().reset();
    }
    std::string Pack(const std::string& name, const std::vector<zelk_test::ParMember>& members, bool big = false) {
        zelk_test::ParOptions options;
        options.big_endian = big;
        return dir.write(name, zelk_test::write_par(members, options));
    }
    static std::string Model(const std::string& name = "model") {
        zelk_test::gmd_spec spec;
        spec.name = name;
        const std::vector<uint8_t> bytes = zelk_test::gmd_build_file(spec);
        return std::string(bytes.begin(), bytes.end());
    }
    // A one-motion "GSGT" file: one node with one translation track of two keys.
    static std::string Motion(const std::string& name = "motion") {
        zelk_test::gmt_motion m;
        m.name = "m";
        m.length = 10;
        m.key_times = {{0, 10}};
        m.nodes = {{"root", {zelk_test::gmt_track{1, 0, 6, 0, zelk_test::gmt_floats({0, 0, 0, 1, 2, 3})}}}};
        zelk_test::gmt_spec spec;
        spec.name = name;
        spec.motions = {m};
        const std::vector<uint8_t> bytes = zelk_test::gmt_build(spec);
        return std::string(bytes.begin(), bytes.end());
    }
    static std::vector<uint8_t> Key(const char* name) {
        std::vector<uint8_t> key(32);
        MakeNameKey(key.data(), name);
        return key;
    }
    // The texture registered (registry 4) under a name, or -1.
    static int32_t Texture(const char* name) {
        return vqd::gs_find_resource_by_key(Key(name).data(), 4);
    }
    vqd::gs_config config;
};

}  // namespace file_test
