#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/base/heap.h"
#include "engine/base/library_context.h"
#include "engine/system/debug_output.h"
#include "engine/gs/display_manager.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/gs_init.h"
#include "engine/gs/texture.h"
#include "engine/gs/texture_handle.h"
#include "platform/gpu/control.h"
#include "src/cse/csb_format.h"
#include "src/cse/texture_bank.h"
#include "src/file/file_archive_tex.h"
#include "src/file/file_cse.h"
#include "src/file/file_texture.h"
#include "tests/engine/gs/gs_small_config.h"
#include "tests/src/file/file_fixture.h"
#include "tests/support/csb_writer.h"
#include "tests/support/layout_tex_writer.h"

namespace {

using zelk_test::LayoutTexArchive;
using zelk_test::layout_texture_list;
using zelk_test::small_dds;
using zelk_test::write_layout_tex_archive;

// Loaders on a started file system and a started graphics layer.
class TextureLoaders : public file_test::Loaders, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        Loaders::SetUp();
        plat::gpu::control().reset();
        get_display_info().reset();
        get_display_info().current_mode() = {};
        config = gs_test::small_config();
        ASSERT_GE(vqd::gs_init(&config), 0);
    }
    void TearDown() override {
        // The banks release the textures bound to them.
        for (uint32_t b = 0; b < kCseTextureBankCount; ++b) CseReleaseTextureBank(b);
        Loaders::TearDown();
        vqd::gs_shutdown();
        plat::gpu::control().reset();
    }
    // The name key a texture was created under, or "" for a handle that names none.
    static bool Exists(int32_t handle) { return handle >= 0 && vqd::cgs_texture_get(static_cast<uint32_t>(handle) + 1) != nullptr; }
    std::string Pack(const std::string& name, LayoutTexArchive a) {
        a.big_endian = GetParam();
        return dir.write(name, write_layout_tex_archive(a));
    }
    // A prepared project record, as the layout toolkit makes for a slot (a heap block the pack frees).
    static void* Project() {
        const std::string bytes = zelk_test::write_csb(zelk_test::simple_csb(1));
        return CsePrepareProject(bytes.data(), bytes.size(), nullptr, 0);
    }
    // Textures of a pack bound to no bank (it had no project): the tests let them go themselves.
    static void ReleaseHandles(const CFileArchiveCSETex& cse) {
        for (uint32_t i = 0; i < cse.texture_count; ++i) vqd::gs_release_texture(cse.texture_handles[i]);
    }
    vqd::gs_config config;
};

TEST_P(TextureLoaders, TextureLoadersCreateTheirTextureAndLetTheBytesGo) {
    const std::string path = dir.write("one.dds", small_dds(3));
    CFileTexture created(path.c_str(), 2, 0, true, 0, 0, 0, false);
    CFileTexture kept(path.c_str(), 2, 0, false, 0, 0, 0, false);
    CFileDFTexture named(path.c_str(), "name_of_exactly_31_characters_x", 2, 0, true, 0, 0, 0);
    CFileDFTexture namedKept(path.c_str(), "kept", 2, 0, false, 0, 0, 0);
    CFileDFTexture missing(dir.file("none.dds").c_str(), "missing", 2, 0, true, 0, 0, 0);
    Pump();
    EXPECT_TRUE(Exists(created.texture));
    EXPECT_EQ(created.buffer, nullptr);
    EXPECT_EQ(kept.texture, -1);
    EXPECT_NE(kept.buffer, nullptr);
    EXPECT_STREQ(named.texture_name, "name_of_exactly_31_characters_x");
    ASSERT_TRUE(Exists(named.texture));
    const uint32_t found = vqd::cgs_texture_find(vqd::gs_make_name_key("name_of_exactly_31_characters_x"), 0);
    EXPECT_EQ(found, static_cast<uint32_t>(named.texture) + 1);
    vqd::cgs_texture_release(found);  // the lookup took a reference
    EXPECT_EQ(namedKept.texture, -1);
    EXPECT_NE(namedKept.buffer, nullptr);
    EXPECT_EQ(missing.texture, -1);
    EXPECT_EQ(missing.buffer, nullptr);
}

TEST_P(TextureLoaders, ATexturePackMakesOneTexturePerMember) {
    LayoutTexArchive a;
    a.list_member.clear();
    a.textures = {"a.dds", "sub/b.dds"};
    const std::string path = Pack("tex.par", a);
    CFileArchiveTex whole(path.c_str(), 2, 0, dir.file("whole").c_str(), 0, false, true);
    Pump();
    std::vector<int32_t> handles;
    for (ArchiveTextureNode* n = whole.first; n != nullptr; n = n->next) handles.push_back(n->texture);
    ASSERT_EQ(handles.size(), 2u);
    EXPECT_TRUE(Exists(handles[0]));
    EXPECT_TRUE(Exists(handles[1]));
    EXPECT_EQ(whole.buffer, nullptr);  // the pack's bytes go after the walk
    EXPECT_EQ(whole.mountHandle, 0u);
    // Members are found again by the name key of their base name, in any case; other names find nothing.
    // (The walk offers the sub-folder's member first.)
    EXPECT_EQ(whole.FindTexture("a"), handles[1]);
    EXPECT_EQ(whole.FindTexture("B"), handles[0]);
    EXPECT_EQ(whole.FindTexture("c"), -1);
    EXPECT_EQ(whole.FindTexture(""), -1);
}

TEST_P(TextureLoaders, AnIndexOnlyTexturePackLoadsEachMemberThroughItsOwnLoader) {
    LayoutTexArchive a;
    a.list_member.clear();
    a.textures = {"x.dds"};
    zelk_test::ParOptions options;
    options.big_endian = GetParam();
    // The pack lies in a pack mounted under a lower-case path, so that member paths map back to it.
    std::string outer = zelk_test::write_par({{"tex/idx.par", write_layout_tex_archive(a)}}, options);
    ASSERT_NE(MountInMemory("data/texture_test", outer), 0u);
    CFileArchiveTex index("data/texture_test/tex/idx.par", 2, 0, "data/texture_test/idx", 0, true, true);
    Pump();
    ASSERT_NE(index.first, nullptr);
    EXPECT_EQ(index.first->texture, -1);
    ASSERT_NE(index.first->loader, nullptr);
    EXPECT_TRUE(index.first->loader->IsLoaded());
    EXPECT_STREQ(index.first->loader->path, "data/texture_test/idx/x.dds");
    EXPECT_TRUE(Exists(index.first->loader->texture));
    EXPECT_NE(index.mountHandle, 0u);
}

TEST_P(TextureLoaders, TheLayoutListOrdersTheTextures) {
    LayoutTexArchive a;
    a.list_member = "0/list.txt";  // folders are walked first: the list comes before the textures
    a.list = layout_texture_list({"a.dds", "b.dds", "c.dds"});
    a.textures = {"1/b.dds", "a.dds", "c.dds"};
    const std::string path = Pack("cse.par", a);
    void* project = Project();
    CFileArchiveCSETex cse(path.c_str(), 10, 7, 3, project);
    Pump();
    ASSERT_EQ(cse.texture_count, 3u);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_TRUE(Exists(cse.texture_handles[i])) << i;
    const uint32_t b = vqd::cgs_texture_find(vqd::cgs_texture_path_key((dir.file("cse") + "/1/b.dds").c_str()), 7u << 28);
    EXPECT_EQ(static_cast<uint32_t>(cse.texture_handles[1]) + 1, b);
    vqd::cgs_texture_release(b);  // the lookup took a reference
    EXPECT_STREQ(cse.texture_names[2], "c.dds");
    const CseTextureBank& bank = g_CseTextureBanks[3];
    EXPECT_EQ(bank.project, project);
    EXPECT_EQ(bank.handles, (std::vector<int32_t>{cse.texture_handles[0], cse.texture_handles[1], cse.texture_handles[2]}));
    EXPECT_EQ(cse.buffer, nullptr);
    cse.ReleaseProject();
    EXPECT_EQ(cse.project, nullptr);
    cse.BindBank();  // nothing to bind without the project
    EXPECT_EQ(bank.binds, 1);
}

// A second list in the pack replaces the first: the textures the first one had recorded are given back, not
// left holding references nobody will release.
TEST_P(TextureLoaders, ASecondLayoutListReleasesTheFirstListsTextures) {
    LayoutTexArchive a;
    a.list_member = "0/list.txt";
    a.list = layout_texture_list({"a.dds"});
    a.textures = {"1/a.dds", "2/list.txt"};  // walked in this order after the first list
    const std::string path = Pack("two.par", a);
    CFileArchiveCSETex cse(path.c_str(), 10, 7, 2, nullptr);
    Pump();
    EXPECT_EQ(cse.texture_count, 0u);  // the second list names no texture
    const auto key = vqd::cgs_texture_path_key((dir.file("two") + "/1/a.dds").c_str());
    const uint32_t found = vqd::cgs_texture_find(key, 7u << 28);
    EXPECT_EQ(found, 0u);
    if (found != 0) {
        vqd::cgs_texture_release(found);
        vqd::cgs_texture_release(found);
    }
}

TEST_P(TextureLoaders, LayoutNameMatching) {
    struct Case {
        std::vector<std::string> lines;
        std::string eol;
        bool finalBreak;
        std::vector<std::string> textures;
        std::vector<bool> filled;  // per list slot
        uint32_t count;
    };
    const Case cases[] = {
        // An upper-case member path matches a lower-case name; an upper-case name matches nothing.
        {{"up.dds", "LOW.dds"}, "\n", true, {"UP.dds", "low.dds"}, {true, false}, 2},
        // a.dds listed first claims the member ending in ba.dds.
        {{"a.dds", "ba.dds"}, "\r\n", true, {"xba.dds"}, {true, false}, 2},
        // The last line without a break is no line.
        {{"a.dds", "b.dds"}, "\r", false, {"a.dds", "b.dds"}, {true}, 1},
        // A line without ".dds" between two texture lines keeps their indexes.
        {{"a.dds", "note", "b.dds"}, "\r\n", true, {"b.dds"}, {false, true}, 2},
    };
    int n = 0;
    for (const Case& c : cases) {
        LayoutTexArchive a;
        a.list_member = "0/list.txt";
        a.list = layout_texture_list(c.lines, c.eol, c.finalBreak);
        a.textures = c.textures;
        const std::string path = Pack("m" + std::to_string(n++) + ".par", a);
        CFileArchiveCSETex cse(path.c_str(), 10, 7, 1, nullptr);
        Pump();
        ASSERT_EQ(cse.texture_count, c.count) << n;
        for (size_t i = 0; i < c.filled.size(); ++i) EXPECT_EQ(cse.texture_handles[i] != -1, c.filled[i]) << n << " " << i;
        ReleaseHandles(cse);
    }
}

TEST_P(TextureLoaders, ListLinesThatNameNoTextureAreReported) {
    struct Case {
        std::vector<std::string> lines;
        uint32_t count;
        size_t reports;
    };
    const Case cases[] = {
        {{"a.dds", "note", "b.dds"}, 2, 1},
        // A list with no texture line at all is read just the same: every line is reported.
        {{"note", "other"}, 0, 2},
    };
    const uint32_t savedFlag = vqd::g_library_context->debug_flag;
    vqd::debug_set_enabled(1);
    int n = 0;
    for (const Case& c : cases) {
        LayoutTexArchive a;
        a.list_member = "0/list.txt";
        a.list = layout_texture_list(c.lines);
        a.textures = {};
        const std::string path = Pack("r" + std::to_string(n++) + ".par", a);
        testing::internal::CaptureStderr();
        CFileArchiveCSETex cse(path.c_str(), 10, 7, 4, nullptr);
        Pump();
        const std::string out = testing::internal::GetCapturedStderr();
        EXPECT_EQ(cse.texture_count, c.count) << n;
        const std::string message = "CFileArchiveCSETex::LoadProjectArcStart data error!! bank:4 ";
        size_t reports = 0;
        for (size_t at = out.find(message); at != std::string::npos; at = out.find(message, at + 1)) ++reports;
        EXPECT_EQ(reports, c.reports) << n << "\n" << out;
        ReleaseHandles(cse);
    }
    vqd::debug_set_enabled(savedFlag);
}

TEST_P(TextureLoaders, NoListBindsAnEmptyBankAndAFailedPackBindsNothing) {
    LayoutTexArchive a;
    a.list_member.clear();
    a.textures = {"a.dds"};
    const std::string path = Pack("nolist.par", a);
    CFileArchiveCSETex cse(path.c_str(), 10, 7, 5, Project());
    CFileArchiveCSETex failed(dir.file("none.par").c_str(), 10, 7, 6, Project());
    Pump();
    EXPECT_EQ(cse.texture_count, 0u);
    EXPECT_EQ(g_CseTextureBanks[5].binds, 1);
    EXPECT_EQ(g_CseTextureBanks[5].handles, std::vector<int32_t>{0});
    EXPECT_EQ(g_CseTextureBanks[6].binds, 0);
    cse.ReleaseProject();
    failed.ReleaseProject();
}

INSTANTIATE_TEST_SUITE_P(ByteOrder, TextureLoaders, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "BigEndian" : "LittleEndian"; });

}  // namespace
