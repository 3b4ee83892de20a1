// The effect-file table: paths by row and column with the language folders, requests without reference
// counts, kinds and their getters, failed files, archives that hand their members to the rows (in both byte
// orders), the kept entries and the per-frame release of loaded archives.
#include "src/effect/effect_file_manager.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/gs/display_manager.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/gs_init.h"
#include "engine/gs/texture.h"
#include "platform/gpu/control.h"
#include "src/action/action_manager.h"
#include "src/effect/effect_play.h"
#include "src/effect/track_data_table.h"
#include "src/mission/mission_flags.h"
#include "src/msg/language_index.h"
#include "tests/engine/gs/gs_small_config.h"
#include "tests/src/file/file_fixture.h"
#include "tests/support/effect_element_writer.h"
#include "tests/support/layout_tex_writer.h"
#include "tests/support/par_writer.h"
#include "tests/support/track_data_writer.h"

namespace {
namespace effect_file_manager_test {

using zelk_test::ParMember;

class EffectFiles : public file_test::Loaders, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        Loaders::SetUp();
        plat::gpu::control().reset();
        get_display_info().reset();
        get_display_info().current_mode() = {};
        config = gs_test::small_config();
        ASSERT_GE(vqd::gs_init(&config), 0);
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        savedActions = g_pActionManager;
        g_pActionManager = &actions;
        LanguageIndexStandIn = 3;
        MissionAttributeStandIn = 0;
    }
    void TearDown() override {
        DestroyEffectFileManager();
        if (manager != nullptr) EffectFileManagerSlot() = nullptr;
        delete manager;
        manager = nullptr;
        actions.DestroyAll();
        g_pActionManager = savedActions;
        LanguageIndexStandIn = 3;
        MissionAttributeStandIn = 0xFFFFFFFFu;
        ASSERT_EQ(chdir(cwd), 0);
        Loaders::TearDown();
        vqd::gs_shutdown();
        plat::gpu::control().reset();
    }
    CEffectFileManager* Make() {
        manager = new CEffectFileManager();
        EffectFileManagerSlot() = manager;
        return manager;
    }
    std::string Path(int32_t row, int32_t column, bool middle = false) {
        char out[260];
        return manager->BuildPath(out, sizeof out, row, column, middle) ? std::string(out) : std::string("-");
    }
    std::string Pack(const std::string& name, const std::vector<ParMember>& members) {
        zelk_test::ParOptions options;
        options.big_endian = GetParam();
        return dir.write(name, zelk_test::write_par(members, options));
    }
    static bool InRegistry(const char* name, uint32_t registry) {
        const uint32_t h = vqd::cgs_texture_find(vqd::cgs_texture_path_key(name), registry << 28);
        if (h != 0) vqd::cgs_texture_release(h);
        return h != 0;
    }

    vqd::gs_config config;
    char cwd[4096] = {};
    CActionManager actions;
    CActionManager* savedActions = nullptr;
    CEffectFileManager* manager = nullptr;
};

TEST_P(EffectFiles, PathsComeFromTheRowsFolderAndTheColumnsName) {
    Make();
    SetEffectCaptionName(4, "hero");
    struct Case {
        int32_t row, column;
        const char* path;
    };
    const Case cases[] = {
        {0, 37, "data/effect/track/tex/trc37.dds"},
        {3, 5, "data/effect/track/tex/trc05ea.dds"},
        {6, 0, "data/effect/track/track_data.bin"},
        {7, 0, "-"},  // blood column without a file
        {7, 6, "data/effect/blood/tex/e_j_0062_chiato_i.dds"},
        {8, 7, "-"},
        {11, 23, "data/effect/weather/rain23.bin"},
        {13, 0, "data/effect/lens_flare/tex/lens_flare1_64.dds"},
        {15, 19, "data/effect/event/Skill_Ao_no_kigurai.mep"},
        {15, 32, "data/effect/event/versus_boss.mep"},
        {15, 33, "-"},
        {18, 5, "data/effect/2d/2d05.dds"},  // before the first request of the row
        {19, 3, "-"},                         // filled by archives only
        {21, 0, "-"},
        {23, 4, "data/effect/introduction/ifc_jimaku_hero.dds"},
        {23, 5, "-"},  // no name given
        {24, 0, "data/effect/effect_always.par"},
        {25, 0, "data/effect/track.par"},
        {26, 0, "-"},
        {-1, 0, "-"},
        {0, 100, "-"},
        {0, -1, "-"},
    };
    for (const Case& c : cases) EXPECT_EQ(Path(c.row, c.column), c.path) << c.row << "," << c.column;
    EXPECT_EQ(Path(9, 0, true), "middle_file/test/hls_image.dds");
    // A path that fills the buffer with no room for its end is no path: a cut one would name another file.
    const std::string full = "data/effect/track/tex/trc37.dds";
    char out[64];
    EXPECT_FALSE(manager->BuildPath(out, full.size(), 0, 37, false));
    ASSERT_TRUE(manager->BuildPath(out, full.size() + 1, 0, 37, false));
    EXPECT_EQ(std::string(out), full);
    // Only the blood rows and the caption row have columns without a file.
    struct Named {
        int32_t row, column;
        bool named;
    };
    const Named named[] = {{7, 0, false}, {7, 1, true}, {8, 7, false}, {20, 0, false}, {20, 6, true},
                           {23, 4, true}, {23, 5, false}, {21, 0, true}, {19, 31, true}};
    for (const Named& n : named) EXPECT_EQ(HasEffectFileName(n.row, n.column), n.named) << n.row << "," << n.column;
    SetEffectCaptionName(4, "");
}

TEST_P(EffectFiles, TheLanguageFoldersSwitchAtEachRequestOfTheirRow) {
    Make();
    LanguageIndexStandIn = 2;
    manager->Request(18, 5, false, false);
    EXPECT_EQ(Path(18, 5), "data/effect/2d_ko/2d05.dds");
    EXPECT_TRUE(manager->Exists(18, 5));
    LanguageIndexStandIn = 0;
    EXPECT_EQ(Path(18, 6), "data/effect/2d_ko/2d06.dds") << "not before the next request";
    manager->Request(18, 5, false, false);  // a live entry: only the folder changes
    EXPECT_EQ(Path(18, 6), "data/effect/2d_ja/2d06.dds");
    struct Case {
        int32_t language;
        const char* folder2d;
        const char* folderCaption;
    };
    const Case cases[] = {{0, "effect/2d_ja/", "effect/introduction/"},
                          {1, "effect/2d_zh/", "effect/introduction/"},
                          {2, "effect/2d_ko/", "effect/introduction/"},
                          {3, "effect/2d_en/", "effect/introduction_en/"}};
    for (const Case& c : cases) {
        LanguageIndexStandIn = c.language;
        manager->Request(18, 0, false, false);
        manager->Request(23, 0, false, false);
        EXPECT_STREQ(manager->RowFolder(18), c.folder2d);
        EXPECT_STREQ(manager->RowFolder(23), c.folderCaption);
    }
}

TEST_P(EffectFiles, OneReleaseEndsAnEntryHoweverOftenItWasRequested) {
    Make();
    dir.write("data/effect/event/test_effect.mep", zelk_test::write_effect_mep({zelk_test::effect_cmn_element(1007, 0, 5)}));
    manager->Request(15, 31, false, false);
    manager->Request(15, 31, true, false);  // a live entry: nothing changes, not even its keep flag
    EXPECT_FALSE(manager->IsKept(15, 31));
    Pump();
    ASSERT_TRUE(manager->IsLoaded(15, 31));
    ASSERT_NE(manager->GetMepData(15, 31), nullptr);
    EXPECT_EQ(manager->GetMepDataSize(15, 31), size_t(32 + 20 + 32));
    int32_t type = 0;
    std::memcpy(&type, static_cast<const uint8_t*>(manager->GetMepData(15, 31)) + 16, 4);
    EXPECT_EQ(type, 1007) << "host order";
    manager->Release(15, 31);
    EXPECT_TRUE(manager->IsAbsent(15, 31));
    // A column without a file, or out of range, makes no entry.
    manager->Request(7, 0, false, false);
    manager->Request(15, 33, false, false);
    manager->Request(19, 0, false, false);
    EXPECT_FALSE(manager->Exists(7, 0));
    EXPECT_FALSE(manager->Exists(15, 33));
    EXPECT_FALSE(manager->Exists(19, 0));
}

TEST_P(EffectFiles, EachKindAnswersOnlyItsOwnGetter) {
    Make();
    dir.write("data/effect/weather/rain05.bin", std::string(80, 'r'));
    dir.write("data/effect/lens_flare/tex/lens_flare2_64.dds", zelk_test::small_dds(3));
    const std::vector<uint8_t> trackData = zelk_test::track_data_file({{}, {}}, {{"a", true, 1, {}}});
    dir.write("data/effect/track/track_data.bin", std::string(trackData.begin(), trackData.end()));
    manager->Request(11, 5, false, false);
    manager->Request(13, 1, false, false);
    manager->Request(6, 0, false, false);
    EXPECT_FALSE(manager->IsLoaded(11, 5)) << "still loading";
    EXPECT_EQ(manager->GetData(11, 5), nullptr);
    Pump();
    ASSERT_TRUE(manager->IsLoaded(11, 5));
    EXPECT_NE(manager->GetData(11, 5), nullptr);
    EXPECT_EQ(manager->GetDataSize(11, 5), 80u);
    EXPECT_EQ(manager->GetResourceId(11, 5), -1);
    ASSERT_TRUE(manager->IsLoaded(13, 1));
    EXPECT_GE(manager->GetResourceId(13, 1), 0);
    EXPECT_EQ(manager->GetData(13, 1), nullptr);
    EXPECT_TRUE(InRegistry("data/effect/lens_flare/tex/lens_flare2_64.dds", 3));
    // The track data is parsed on first use and the loader goes.
    EXPECT_TRUE(manager->HasLoader(6, 0));
    TrackDataTable* table = manager->GetTrackData(6, 0);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->sharedCount, 2u);
    EXPECT_EQ(table->nameCount, 1u);
    EXPECT_FALSE(manager->HasLoader(6, 0));
    EXPECT_EQ(manager->GetTrackData(6, 0), table);
    EXPECT_EQ(manager->GetTrackData(11, 5), nullptr);
    EXPECT_EQ(manager->ReleaseRow(13), 4);
    EXPECT_TRUE(manager->IsAbsent(13, 1));
}

TEST_P(EffectFiles, AFileThatFailsStaysUnloadedAndCountsAsFailed) {
    Make();
    dir.write("data/effect/lens_flare/tex/lens_flare1_64.dds", "not a texture");
    manager->Request(12, 3, false, false);  // no such file
    manager->Request(13, 0, false, false);  // a texture that cannot be made
    Pump();
    for (int32_t row : {12, 13}) {
        const int32_t column = row == 12 ? 3 : 0;
        EXPECT_TRUE(manager->Exists(row, column)) << row;
        EXPECT_FALSE(manager->IsLoaded(row, column)) << row;
        EXPECT_TRUE(manager->HasFailed(row, column)) << row;
    }
    EXPECT_EQ(manager->GetData(12, 3), nullptr);
    EXPECT_EQ(manager->GetDataSize(12, 3), 0u);
    EXPECT_EQ(manager->GetResourceId(13, 0), -1);
    EXPECT_FALSE(manager->IsRowLoaded(13));
}

TEST_P(EffectFiles, AnArchiveHandsItsMembersToTheRowsItsFoldersName) {
    const std::string mep = zelk_test::write_effect_mep({zelk_test::effect_cmn_element(1004, 0, 9, {1, 2})});
    // Without an end record the data's last word is a kind word, whose order shows.
    const std::vector<zelk_test::effect_element> open = {zelk_test::effect_cmn_element(1056, 0, 4, {0x01020304u})};
    const std::string openMep = zelk_test::write_effect_mep(open, false);
    Pack("data/effect/effect_always.par",
         {{"tex13/lens_flare3_64.dds", zelk_test::small_dds(5)},
          {"tex12/lens_flare3_64.dds", zelk_test::small_dds(6)},  // no column of row 12 has the name
          {"ev15/IF7_blackout.mep", mep},
          {"ev15/IF7_anytime.mep", openMep},
          {"ev15/thunder07.mep", std::string(12, 'x')},  // shorter than a header: refused
          {"w11/rain04.bin", std::string(80, 'w')},
          {"w11/rain99.bin", std::string(80, 'w')},  // digits past the row's columns
          {"b7/e_j_0050_chiato_c.dds", zelk_test::small_dds(7)},  // "b7": not two digits
          {"99/rain04.bin", std::string(8, 'q')},
          {"dl20/e_j_0054_chiato_e_dspl.dds", zelk_test::small_dds(8)}});
    CreateEffectFileManager();
    manager = nullptr;
    CEffectFileManager* m = GetEffectFileManager();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->Exists(24, 0));
    EXPECT_TRUE(m->IsKept(24, 0));
    m->ReleaseLoadedArchives();
    EXPECT_TRUE(m->Exists(24, 0)) << "still loading: the frame step leaves it";
    Pump();
    EXPECT_TRUE(m->IsLoaded(13, 2));
    EXPECT_TRUE(m->HasTexture(13, 2));
    EXPECT_TRUE(m->IsKept(13, 2));
    for (int32_t c = 0; c < 24; ++c) EXPECT_FALSE(m->Exists(12, c)) << c;
    ASSERT_TRUE(m->IsLoaded(15, 29));
    EXPECT_TRUE(m->HasDataBlock(15, 29));
    int32_t type = 0;
    std::memcpy(&type, static_cast<const uint8_t*>(m->GetMepData(15, 29)) + 16, 4);
    EXPECT_EQ(type, 1004);
    EXPECT_EQ(m->GetMepDataSize(15, 29), mep.size() - 16);
    const std::vector<uint8_t> host = zelk_test::write_effect_elements(open, false);
    ASSERT_EQ(m->GetMepDataSize(15, 28), host.size());
    EXPECT_EQ(std::memcmp(m->GetMepData(15, 28), host.data(), host.size()), 0) << "every word in host order";
    EXPECT_FALSE(m->Exists(15, 7));
    ASSERT_TRUE(m->IsLoaded(11, 4));
    EXPECT_EQ(m->GetDataSize(11, 4), 80u);
    EXPECT_FALSE(m->Exists(7, 2));
    EXPECT_TRUE(m->IsLoaded(20, 4));
    // The archive itself goes at the next frame step; its members stay.
    EXPECT_TRUE(m->Exists(24, 0));
    actions.RunFrame();
    EXPECT_FALSE(m->Exists(24, 0));
    EXPECT_TRUE(m->IsLoaded(13, 2));
    // Kept members survive the release of the unkept ones; a later plain request does not.
    dir.write("data/effect/lens_flare/tex/lens_flare1_64.dds", zelk_test::small_dds(9));
    m->Request(13, 0, false, false);
    Pump();
    EXPECT_EQ(m->ReleaseUnkept(13), 4);
    EXPECT_TRUE(m->Exists(13, 2));
    EXPECT_FALSE(m->Exists(13, 0));
}

TEST_P(EffectFiles, TexturesGoToTheSecondRegistryOnlyForTheDisplayRowUnderMissionBit29) {
    Make();
    const std::string dds = zelk_test::small_dds(11);
    MissionAttributeStandIn = 1u << 29;
    manager->StoreData(18, 1, dds.data(), uint32_t(dds.size()), "data/effect/2d_ja/2d01.dds", false);
    manager->StoreData(13, 1, dds.data(), uint32_t(dds.size()), "data/effect/lens_flare/tex/lens_flare2_64.dds", false);
    MissionAttributeStandIn = 0;
    manager->StoreData(18, 2, dds.data(), uint32_t(dds.size()), "data/effect/2d_ja/2d02.dds", false);
    EXPECT_TRUE(InRegistry("data/effect/2d_ja/2d01.dds", 2));
    EXPECT_TRUE(InRegistry("data/effect/lens_flare/tex/lens_flare2_64.dds", 3));
    EXPECT_TRUE(InRegistry("data/effect/2d_ja/2d02.dds", 3));
    // A second store of a live cell changes nothing.
    manager->StoreData(18, 1, "xx", 2, "data/effect/2d_ja/2d01.dds", true);
    EXPECT_FALSE(manager->IsKept(18, 1));
    EXPECT_TRUE(manager->IsLoaded(18, 1));
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, EffectFiles, ::testing::Bool());

// The scene-tree walks request and wait for the files of one element type under and after a node.
class EffectSceneWalks : public EffectFiles {};

TEST_F(EffectSceneWalks, TheWalksRequestAndWaitForTheFilesOfTheirTypeWithinTheLimit) {
    using zelk_test::effect_cmn_element;
    using zelk_test::effect_scene_node;
    Make();
    // A particle-file element names its 2-D display column at extra byte 24; rain and haze at kind byte 4.
    auto particleFile = [](float start, int32_t column) {
        return effect_cmn_element(1011, start, start + 10.0f, {}, {0, 0, 0, 0, 0, 0, uint32_t(column)});
    };
    effect_scene_node inner;  // under a node without an element list
    inner.elements = {particleFile(30.0f, 7), effect_cmn_element(1023, 0.0f, 5.0f, {4})};
    effect_scene_node bare;
    bare.has_list = false;
    bare.children = {inner};
    effect_scene_node first;
    first.elements = {particleFile(50.0f, 3), particleFile(2000000.0f, 9)};  // the second starts past the limit
    first.children = {bare};
    effect_scene_node second;
    second.elements = {particleFile(0.0f, -1), particleFile(10.0f, 12), effect_cmn_element(1024, 0.0f, 5.0f, {6})};
    const std::vector<uint8_t> scene = zelk_test::write_effect_scene({first, second});
    const EffectSceneData data{scene.data(), scene.size()};

    dir.write("data/effect/2d_en/2d03.dds", zelk_test::small_dds(1));
    dir.write("data/effect/2d_en/2d07.dds", zelk_test::small_dds(2));
    // 2d12 has no file: its load fails, and a failed file is not waited for.
    RequestElementResources(data, scene.data(), 1011, 100000.0f);
    struct Case {
        int32_t row, column;
        bool requested;
    };
    const Case cases[] = {{18, 3, true}, {18, 7, true}, {18, 12, true}, {18, 9, false}, {11, 4, false}, {12, 6, false}};
    for (const Case& c : cases) EXPECT_EQ(manager->Exists(c.row, c.column), c.requested) << c.row << "," << c.column;
    EXPECT_FALSE(AreElementResourcesReady(data, scene.data(), 1011, 100000.0f)) << "still loading";
    EXPECT_TRUE(AreElementResourcesReady(data, scene.data(), 1023, 100000.0f)) << "never asked for: nothing to wait on";
    Pump();
    EXPECT_TRUE(manager->HasFailed(18, 12));
    EXPECT_TRUE(AreElementResourcesReady(data, scene.data(), 1011, 100000.0f));
    // A limit below an element's start / 10 leaves it alone; the type filter keeps to its own elements.
    RequestElementResources(data, scene.data(), 1024, 0.0f);
    EXPECT_TRUE(manager->Exists(12, 6));
    EXPECT_FALSE(manager->Exists(11, 4)) << "another type";
    manager->ReleaseRow(18);
    RequestElementResources(data, scene.data(), 1011, 2.0f);
    EXPECT_FALSE(manager->Exists(18, 3)) << "starts at 50: past a limit of 2";
    EXPECT_TRUE(manager->Exists(18, 12));
}

// A record whose sizes do not hold the word that names its file asks for no file, whatever lies after it.
TEST_F(EffectSceneWalks, ARecordTooShortForItsColumnWordAsksForNoFile) {
    using zelk_test::effect_cmn_element;
    Make();
    zelk_test::effect_element kindOverrun = effect_cmn_element(1023, 0.0f, 5.0f, {3});
    kindOverrun.block[2] = 0x108;  // kind data past the end of the block
    zelk_test::effect_element next = effect_cmn_element(1007, 0.0f, 5.0f);
    next.id[0] = 5;  // the word after a 24-byte extra block
    struct Case {
        const char* what;
        std::vector<zelk_test::effect_element> elements;
        int32_t type, row, column;
    };
    const Case cases[] = {
        {"kind data past the block", {kindOverrun}, 1023, 11, 3},
        {"kind data of the type id only", {effect_cmn_element(1023, 0.0f, 5.0f, {}, {2})}, 1023, 11, 2},
        {"extra data one word short", {effect_cmn_element(1011, 0.0f, 5.0f, {}, {0, 0, 0, 0, 0, 0}), next}, 1011, 18, 5},
    };
    for (const Case& c : cases) {
        zelk_test::effect_scene_node node;
        node.elements = c.elements;
        const std::vector<uint8_t> scene = zelk_test::write_effect_scene({node});
        const EffectSceneData data{scene.data(), scene.size()};
        RequestElementResources(data, scene.data(), c.type, 100000.0f);
        EXPECT_FALSE(manager->Exists(c.row, c.column)) << c.what;
        EXPECT_TRUE(AreElementResourcesReady(data, scene.data(), c.type, 100000.0f)) << c.what;
    }
}

TEST_F(EffectSceneWalks, AWalkOverALoopingOrCutTreeEnds) {
    Make();
    zelk_test::effect_scene_node node;
    node.elements = {zelk_test::effect_cmn_element(1023, 0.0f, 5.0f, {2})};
    std::vector<uint8_t> scene = zelk_test::write_effect_scene({node});
    // The node is its own first child and its own next sibling.
    for (uint32_t field : {108u, 112u}) {
        const int32_t self = -int32_t(field);
        std::memcpy(&scene[field], &self, 4);
    }
    const EffectSceneData data{scene.data(), scene.size()};
    RequestElementResources(data, scene.data(), 1023, 100000.0f);
    EXPECT_TRUE(manager->Exists(11, 2));
    EXPECT_FALSE(AreElementResourcesReady(data, scene.data(), 1023, 100000.0f));
    // Offsets out of the buffer and a node cut short are not followed.
    manager->ReleaseRow(11);
    for (uint32_t field : {104u, 108u, 112u}) {
        const int32_t away = 0x40000000;
        std::memcpy(&scene[field], &away, 4);
    }
    RequestElementResources(data, scene.data(), 1023, 100000.0f);
    EXPECT_FALSE(manager->Exists(11, 2));
    const EffectSceneData cut{scene.data(), 100};
    EXPECT_TRUE(AreElementResourcesReady(cut, scene.data(), 1023, 100000.0f));
}

}  // namespace effect_file_manager_test
}  // namespace
