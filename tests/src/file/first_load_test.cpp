/*
 * Creates the boot-load action through a real action manager and follows it from queued requests
 * to the finish and the unload. Making the action starts the load and publishes its tables and
 * shared objects in globals; Pump then carries out the file requests, and the next Update
 * completes the load. MissionCallbackDispatch(0) or destroying the action unloads, and
 * MissionCallbackDispatch(1) loads again in the same action. Because these globals outlive a
 * single test, the fixture sets up and takes down the manager, window and mission state around
 * each one. Several tests also change the working directory to read packs from a temporary folder.
 */
#include "src/file/first_load.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "engine/input/input_mouse.h"
#include "platform/window/control.h"
#include "platform/window/window.h"
#include "src/action/action_manager.h"
#include "src/action/player_loadout.h"
#include "src/action/screen_fade.h"
#include "src/cse/font.h"
#include "src/fighter/name_key.h"
#include "src/file/file_arrow.h"
#include "src/file/file_environment.h"
#include "src/file/file_complete.h"
#include "src/file/file_complete_heat.h"
#include "src/file/file_hitman.h"
#include "src/file/file_human_model.h"
#include "src/file/file_item.h"
#include "src/file/file_kiyaku.h"
#include "src/file/file_pause_item.h"
#include "src/file/file_plain.h"
#include "src/file/file_skill.h"
#include "src/file/file_tenkei_blog.h"
#include "src/file/file_wdraccessory.h"
#include "src/human_preload.h"
#include "src/mesh.h"
#include "src/mesh_human.h"
#include "src/mission/mission_callback.h"
#include "src/mission/mission_flags.h"
#include "src/msg/language_index.h"
#include "src/save_data/save_data.h"
#include "src/save_data/system_data.h"
#include "src/sound/file_sound_acf.h"
#include "src/string_tbl/file_string_tbl.h"
#include "src/cse/cse_resident.h"
#include "src/cse/layout.h"
#include "src/effect/effect_file_manager.h"
#include "src/effect/screen_effect_manager.h"
#include "src/effect/slash_trail.h"
#include "src/mission/scenario_state.h"
#include "src/reactive_object/reactive_object_manager.h"
#include "src/sound/sound_layer_state.h"
#include "engine/physics/actor_base.h"
#include "src/vosk_physics/physics_world.h"
#include "engine/system/file_request.h"
#include "src/file/file_archive.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/bin_table_writer.h"
#include "tests/support/par_writer.h"
#include "tests/src/file/file_fixture.h"

namespace {

// Window of the running test. It is a global so that the main_window callback, which captures
// nothing, can return it. SetUp fills it and TearDown clears it.
plat::window::Window g_bootWindow = nullptr;

// Adds what the boot load needs on top of the file loaders: an action manager reachable through
// its global, a window with a system menu, and known mission and language settings. With no
// mission set, a test starts without first-load pictures unless it chooses one.
class FirstLoad : public file_test::Loaders {
protected:
    void SetUp() override {
        Loaders::SetUp();
        g_pActionManager = &manager;
        CurrentMissionStandIn = nullptr;
        LanguageIndexStandIn = 0;
        plat::window::control().reset();
        plat::window::WindowClass cls;
        cls.proc = [](plat::window::Window w, uint32_t m, uintptr_t wp, intptr_t lp) {
            return plat::window::default_window_proc(w, m, wp, lp);
        };
        cls.class_name = "FIRST_LOAD_TEST";
        plat::window::register_class(cls);
        g_bootWindow = plat::window::create_window(0, "FIRST_LOAD_TEST", "", plat::window::kWsOverlappedWindow, 0, 0,
                                                   640, 480, nullptr, nullptr, nullptr, nullptr);
        // Gives the boot load the window whose close command it greys while loading.
        g_InputShellView.main_window = [] { return static_cast<void*>(g_bootWindow); };
    }
    void TearDown() override {
        // The actions go first because destroying the boot action runs its unload, which should
        // still find the manager global, the window and the file loaders in place.
        manager.DestroyAll();
        g_pActionManager = nullptr;
        CurrentMissionStandIn = nullptr;
        LanguageIndexStandIn = 3;
        g_InputShellView.main_window = nullptr;
        plat::window::destroy_window(g_bootWindow);
        g_bootWindow = nullptr;
        plat::window::control().reset();
        Loaders::TearDown();
    }
    CActionFirstLoad* Boot() {
        // The cast gives null if the id creates some other action. The check here is an EXPECT
        // because a gtest ASSERT cannot be used in a function that returns a value, so callers
        // test the pointer themselves.
        auto* boot = dynamic_cast<CActionFirstLoad*>(CreateAction(kFirstLoadActionId, nullptr));
        EXPECT_NE(boot, nullptr);
        return boot;
    }
    // Whether the close command is greyed (asks by setting it back to what it was).
    static bool CloseGreyed() {
        plat::window::Menu menu = plat::window::get_system_menu(g_bootWindow, false);
        // The call returns the previous state, so the query greys the item and then puts that
        // state back. The menu ends as it was found.
        const int previous = plat::window::enable_menu_item(menu, plat::window::kScClose, plat::window::kMfGrayed);
        plat::window::enable_menu_item(menu, plat::window::kScClose, static_cast<uint32_t>(previous));
        return previous == static_cast<int>(plat::window::kMfGrayed);
    }

    CActionManager manager;
};

TEST_F(FirstLoad, QueuesTheResidentDataThenFinishesOnceTheLastRequestIsDone) {
    CActionFirstLoad* boot = Boot();
    ASSERT_NE(boot, nullptr);
    // Creating the action is enough to start the load: the finish is pending, the close command is
    // greyed and the file manager has the boot time budget before the first Update.
    EXPECT_TRUE(boot->IsFinishPending());
    EXPECT_TRUE(boot->IsWaiting());
    EXPECT_TRUE(CloseGreyed());
    EXPECT_EQ(files->m_frameBudgetMs, kFirstLoadBudgetMs);
    EXPECT_EQ(boot->PictureCount(), 0);  // no current mission: no first-load pictures
    EXPECT_TRUE(boot->LanguageExtras().empty());
    ASSERT_NE(boot->FindResident("data/boot/environment.bin"), nullptr);
    EXPECT_EQ(g_pFileEnvironment, boot->FindResident("data/boot/environment.bin"));
    EXPECT_NE(g_pCuesheetTableLoader, nullptr);
    EXPECT_NE(g_pFont, nullptr);
    EXPECT_NE(dynamic_cast<CFileComplete*>(boot->FindResident("data/boot/complete_police.bin")), nullptr);
    EXPECT_NE(g_HumanCommonFiles.bones, nullptr);
    EXPECT_NE(g_HumanCommonFiles.info, nullptr);
    ASSERT_NE(g_pStageHumanPreload, nullptr);
    EXPECT_EQ(g_pStageHumanPreload->GetStage(), -1);  // made empty
    // The report is global, so it is cleared here to make the counts below belong to this finish
    // alone.
    g_FirstLoadReport = FirstLoadReport{};
    // The boot actions exist; those with the flag are suspended until the finish.
    for (const BootActionEntry& e : BootActionTable) {
        // Actions marked to suspend must not run before their data is there. The others in the
        // table are created running.
        CActionBase* a = GetActionById(e.id);
        ASSERT_NE(a, nullptr) << e.id;
        EXPECT_EQ((a->GetFlags() & kActionFlagSuspended) != 0, e.suspend) << e.id;
    }
    // An Update before Pump must not finish the load, since the requests are still queued.
    boot->Update();
    EXPECT_TRUE(boot->IsFinishPending());  // the load is still running

    Pump();  // the files are missing: every request ends, failed, without holding up the finish
    boot->Update();
    EXPECT_FALSE(boot->IsFinishPending());
    EXPECT_EQ(g_FirstLoadReport.finishes, 1);
    EXPECT_EQ(g_FirstLoadReport.finishesInRun, 1);
    EXPECT_EQ(g_FirstLoadReport.residentLoaded, 0);
    // With no files on disk, the missing count must equal the number of resident loaders. A failed
    // request thus counts as ended, and the first missing path tells which loader came first.
    EXPECT_EQ(g_FirstLoadReport.residentMissing, boot->ResidentLoaderCount());
    EXPECT_STREQ(g_FirstLoadReport.firstMissing, "data/boot/string_tbl.bin");
    EXPECT_EQ(g_FirstLoadReport.skippedBootActions, 0);
    EXPECT_FALSE(boot->IsWaiting());
    // The boot action suspends itself once it is done, while the actions it held back are resumed.
    // The close command and the normal file budget return in the same step.
    EXPECT_NE(boot->GetFlags() & kActionFlagSuspended, 0u);
    EXPECT_FALSE(CloseGreyed());
    EXPECT_EQ(files->m_frameBudgetMs, kFileManagerNormalBudgetMs);
    EXPECT_EQ(files->m_loadingMode, 0);
    for (const BootActionEntry& e : BootActionTable)
        EXPECT_EQ(GetActionById(e.id)->GetFlags() & kActionFlagSuspended, 0u) << e.id;
    // Resumed actions got their first-frame set-up at the finish.
    EXPECT_EQ(GetActionById(65)->GetFlags() & kActionFlagNew, 0u);

    // A marker budget: if a second finish ran its steps again, it would put the normal budget back
    // over the 5.
    files->m_frameBudgetMs = 5;
    CActionFirstLoad::FinishLoading(boot);  // a second finish does nothing
    EXPECT_EQ(files->m_frameBudgetMs, 5u);
}

TEST_F(FirstLoad, StartsFromDefaultSystemDataAndFreshGameData) {
    // Both objects live on the stack and are reached through globals, so the globals are cleared
    // at the end, after the actions that may use them are gone.
    CSystemData system;
    system.m_options[3] = 7;
    CSaveData save;
    save.SetFlagBit(5, 1, true);
    g_pSystemData = &system;
    g_pSaveData = &save;
    CActionFirstLoad* boot = Boot();
    ASSERT_NE(boot, nullptr);
    EXPECT_EQ(system.m_options[3], 100);  // back to its default when the boot load is made
    EXPECT_EQ(save.TestBit(5), 0);      // storage initialisation starts from fresh game data
    // The first reset happened when the action was created. Setting the bit again stands for play
    // state that appears during loading, which the finish must move into a snapshot before it
    // clears the live data.
    save.SetFlagBit(5, 1, true);        // what is live while the load runs
    Pump();
    boot->Update();
    EXPECT_FALSE(boot->IsFinishPending());
    EXPECT_EQ(save.TestBit(5), 0);  // fresh game data...
    // Restoring snapshot 0 brings back the bit set during the load, which proves that the copy was
    // taken before the second reset.
    save.RestoreSnapshot(0);
    EXPECT_EQ(save.TestBit(5), 1);  // ...with what was live kept in snapshot 0
    manager.DestroyAll();
    g_pSystemData = nullptr;
    g_pSaveData = nullptr;
}

TEST_F(FirstLoad, HoldsTheResidentPiecesOfOtherSubsystemsUntilItsUnload) {
    zelk_test::ScopedGraphics graphics(false);  // on the file system fixture's handle table
    // The counter keeps its value from earlier tests, so the check compares it with this starting
    // point and expects exactly one reset.
    const int32_t resetsBefore = g_MissionCallbackStateResets;
    CActionFirstLoad* boot = Boot();
    ASSERT_NE(boot, nullptr);
    EXPECT_TRUE(CseCommonTexturesRequested());
    EXPECT_TRUE(CseProtagonistTextureRequested());
    EXPECT_TRUE(GetColorAnimLayout() != nullptr);
    EXPECT_TRUE(g_ScenarioStateHeld);
    // The physics worlds and the actor grid stand from the boot load to its unload.
    for (uint32_t k = 0; k < ops::kPhysicsWorlds; ++k) EXPECT_NE(ops::physics_world(k)->block, nullptr) << k;
    EXPECT_NE(ops::physics_world(0)->triangle_pool, nullptr);
    EXPECT_NE(Grue3Physics::actor_grid(), nullptr);
    EXPECT_EQ(g_PlayerLoadoutLive, 1);
    // The weather and time-of-day pair that mission starts fill from the environment table: clear, day.
    ASSERT_NE(g_pEnvironmentIndices, nullptr);
    EXPECT_EQ(g_pEnvironmentIndices->weather, uint32_t(eWeatherClear));
    EXPECT_EQ(g_pEnvironmentIndices->timeOfDay, uint32_t(eTimeDay));
    EXPECT_NE(GetArmsParameterFile(), nullptr);  // the reactive-object layer is started
    ASSERT_NE(GetMenuBgLayout(), nullptr);
    ASSERT_NE(GetPauseRootLayout(), nullptr);
    EXPECT_STREQ(GetMenuBgLayout()->GetName(), "pjs_bg_menu");
    EXPECT_STREQ(GetPauseRootLayout()->GetName(), "pjs_pause");
    EXPECT_NE(g_pEffectSlashParamTable, nullptr);
    EXPECT_EQ(g_SoundLayer.state, 1);
    EXPECT_EQ(g_MissionCallbackStateResets, resetsBefore + 1);
    ASSERT_NE(GetEffectFileManager(), nullptr);
    ASSERT_NE(GetScreenEffectManager(), nullptr);
    const uint32_t roof = vqd::cgs_texture_find(vqd::gs_make_name_key("2d_mn_st_hills_roof"), 0);
    EXPECT_NE(roof, 0u);  // the named texture object exists for the screens that look it up
    // The find is paired with a release so that this test holds no reference of its own when the
    // unload is checked for having dropped the texture.
    if (roof != 0) vqd::cgs_texture_release(roof);

    const int32_t stopsBefore = g_SoundLayer.managerStops;
    // A character colour let go while release was deferred, its load not yet started, waits for the
    // registry's collection.
    uint8_t part[32];
    MakeNameKey(part, "c_body");
    // With release deferred, the colour stays in the registry after it is let go, so the count is
    // still 1. The unload has to collect it and clear both defer flags; otherwise the entry would
    // outlive the boot load.
    HumanCachesDeferRelease();
    HumanColorRelease(HumanColorCreate(part, 3, 7, 0, 2));
    ASSERT_EQ(HumanColorCount(), 1u);
    // From here the checks mirror those above: what the boot load set up must be gone, and the
    // counters must have moved by one.
    manager.DestroyAll();  // the destructor unloads
    EXPECT_EQ(HumanColorCount(), 0u);
    EXPECT_EQ(g_HumanCacheFlags.colourDefer, 0);
    EXPECT_EQ(g_HumanCacheFlags.containerDefer, 0);
    EXPECT_FALSE(CseCommonTexturesRequested());
    EXPECT_FALSE(CseProtagonistTextureRequested());
    EXPECT_FALSE(GetColorAnimLayout() != nullptr);
    EXPECT_FALSE(g_ScenarioStateHeld);
    for (uint32_t k = 0; k < ops::kPhysicsWorlds; ++k) EXPECT_EQ(ops::physics_world(k)->block, nullptr) << k;
    EXPECT_EQ(ops::physics_world(0)->triangle_pool, nullptr);
    EXPECT_EQ(Grue3Physics::actor_grid(), nullptr);
    EXPECT_EQ(g_PlayerLoadoutLive, 0);
    EXPECT_EQ(g_pEnvironmentIndices, nullptr);
    EXPECT_EQ(GetArmsParameterFile(), nullptr);
    EXPECT_EQ(GetMenuBgLayout(), nullptr);
    EXPECT_EQ(GetPauseRootLayout(), nullptr);
    EXPECT_EQ(g_pEffectSlashParamTable, nullptr);
    EXPECT_EQ(g_SoundLayer.state, 0);
    EXPECT_EQ(g_SoundLayer.managerStops, stopsBefore + 1);
    EXPECT_EQ(GetEffectFileManager(), nullptr);
    EXPECT_EQ(GetScreenEffectManager(), nullptr);
    EXPECT_EQ(vqd::cgs_texture_find(vqd::gs_make_name_key("2d_mn_st_hills_roof"), 0), 0u);
}

TEST_F(FirstLoad, LeavesEffectManagersItDidNotMakeToTheirOwners) {
    // These managers belong to the test and fill the slots before the boot load starts. The load
    // must use what it finds there and leave it in place at the unload, because deleting a stack
    // object would be an error.
    CEffectFileManager files;
    CScreenEffectManager screens;
    EffectFileManagerSlot() = &files;
    ScreenEffectManagerSlot() = &screens;
    ASSERT_NE(Boot(), nullptr);
    EXPECT_EQ(GetEffectFileManager(), &files);
    EXPECT_EQ(GetScreenEffectManager(), &screens);
    manager.DestroyAll();
    EXPECT_EQ(GetEffectFileManager(), &files);  // not deleted by the unload
    EXPECT_EQ(GetScreenEffectManager(), &screens);
    // The slots are emptied before the two local managers go out of scope, so that no later code
    // finds a dangling pointer.
    EffectFileManagerSlot() = nullptr;
    ScreenEffectManagerSlot() = nullptr;
}

TEST_F(FirstLoad, PicturesAndLanguageExtrasFollowTheMissionAndTheLanguage) {
    CMission mission;
    // Kind 12 with language index 3 takes the path with both pictures and language extras. Without
    // a Pump their requests have not run, so the pictures cannot be ready yet.
    mission.m_kind = 12;
    CurrentMissionStandIn = &mission;
    LanguageIndexStandIn = 3;
    CActionFirstLoad* boot = Boot();
    ASSERT_NE(boot, nullptr);
    EXPECT_EQ(boot->PictureCount(), kFirstLoadPictureCount);
    EXPECT_EQ(boot->LanguageExtras().size(), 4u);
    EXPECT_FALSE(boot->ArePicturesReady());
    boot->ReleasePictures();
    EXPECT_EQ(boot->PictureCount(), 0);
    // The first boot action is destroyed before the second is made, so the new one starts from the
    // changed mission and language.
    manager.DestroyAll();

    // A mission is still current here, so the missing pictures come from its kind and not from the
    // absence of a mission, which the first FirstLoad test covers.
    mission.m_kind = kFirstLoadPicturelessMission;
    LanguageIndexStandIn = 0;
    boot = Boot();
    ASSERT_NE(boot, nullptr);
    EXPECT_EQ(boot->PictureCount(), 0);
}

// Each resident table of another subsystem is made as its own kind and published in its slot; the unload
// clears the slot again.
TEST_F(FirstLoad, CreatesEachResidentKindInItsSlot) {
    // A row pairs a path with a type check and a function that reads the global slot. The slot is
    // read through a function because the globals have different types and must be read afresh
    // after the load and after the unload.
    struct Kind {
        const char* path;
        bool (*isKind)(CFileBase*);
        CFileBase* (*slot)();
    };
    // The path does not always tell the class: default.dds is made as CFilePauseItem and exp.bin
    // as CFileSkill.
    const Kind kinds[] = {
        {"data/boot/string_tbl.bin", [](CFileBase* f) { return dynamic_cast<CFileStringTbl*>(f) != nullptr; },
         []() -> CFileBase* { return g_pFileStringTbl; }},
        {"data/boot/item.bin", [](CFileBase* f) { return dynamic_cast<CFileItem*>(f) != nullptr; },
         []() -> CFileBase* { return g_pFileItem; }},
        {"data/boot/human_model.bin", [](CFileBase* f) { return dynamic_cast<CFileHumanModel*>(f) != nullptr; },
         []() -> CFileBase* { return g_pFileHumanModel; }},
        {"data/boot/wdraccessory.bin", [](CFileBase* f) { return dynamic_cast<CFileWdraccessory*>(f) != nullptr; },
         []() -> CFileBase* { return g_pFileWdraccessory; }},
        {"data/boot/default.dds", [](CFileBase* f) { return dynamic_cast<CFilePauseItem*>(f) != nullptr; },
         []() -> CFileBase* { return g_pFilePauseItem; }},
        {"data/boot/tenkei_blog.bin", [](CFileBase* f) { return dynamic_cast<CFileTenkeiBlog*>(f) != nullptr; },
         []() -> CFileBase* { return g_pFileTenkeiBlog; }},
        {"data/boot/exp.bin", [](CFileBase* f) { return dynamic_cast<CFileSkill*>(f) != nullptr; },
         []() -> CFileBase* { return g_pFileSkill; }},
        {"data/boot/kiyaku.bin", [](CFileBase* f) { return dynamic_cast<CFileKiyaku*>(f) != nullptr; },
         []() -> CFileBase* { return g_pFileKiyaku; }},
        {"data/snda2/global_setting.acf", [](CFileBase* f) { return dynamic_cast<CFileSoundAcf*>(f) != nullptr; },
         []() -> CFileBase* { return g_pFileSoundAcf; }},
    };
    CActionFirstLoad* boot = Boot();
    ASSERT_NE(boot, nullptr);
    for (const Kind& k : kinds) {
        CFileBase* f = boot->FindResident(k.path);
        ASSERT_NE(f, nullptr) << k.path;
        EXPECT_TRUE(k.isKind(f)) << k.path;
        // The slot must hold the very loader kept in the resident list, not a second copy of the
        // same file.
        EXPECT_EQ(k.slot(), f) << k.path;
    }
    Pump();
    boot->Update();
    ASSERT_FALSE(boot->IsFinishPending());
    // Dispatching 0 unloads the resident data while the boot action itself stays alive.
    MissionCallbackDispatch(0);
    for (const Kind& k : kinds) EXPECT_EQ(k.slot(), nullptr) << k.path;
}

// The guide arrows' seven models stay loaded from the boot load to its unload, reached through the arrow
// set's slot by kind.
TEST_F(FirstLoad, PublishesTheArrowSetUntilItsUnload) {
    CActionFirstLoad* boot = Boot();
    ASSERT_NE(boot, nullptr);
    ASSERT_NE(g_pFileArrow, nullptr);
    ASSERT_NE(g_pFileArrow->meshes, nullptr);
    for (uint32_t kind = 0; kind < kArrowKinds; ++kind) {
        // The array is indexed by arrow kind, so a model must sit at the same index as its path in
        // kArrowModelPaths. A changed order would show the wrong arrow.
        const CFileMeshT<CMesh>* mesh = g_pFileArrow->meshes[kind];
        ASSERT_NE(mesh, nullptr) << kind;
        EXPECT_STREQ(mesh->path, kArrowModelPaths[kind]) << kind;
    }
    Pump();
    boot->Update();
    ASSERT_FALSE(boot->IsFinishPending());
    // IsLoaded means that the request has ended. It holds here although the test writes no model
    // files.
    for (uint32_t kind = 0; kind < kArrowKinds; ++kind) EXPECT_TRUE(g_pFileArrow->meshes[kind]->IsLoaded()) << kind;
    MissionCallbackDispatch(0);
    EXPECT_EQ(g_pFileArrow, nullptr);
}

// The boot tables of the loaders' own Parts mark their buffers as long-lived (load mode 1); the others read
// plainly.
TEST_F(FirstLoad, BootTablesReadWithTheirLoadModes) {
    struct Case {
        const char* path;
        uint32_t mode;
    };
    // Most of these boot tables use the flagged mode, and the last two entries are the plain ones.
    // The mode is already set when the loader is made, so no Pump is needed before the check.
    const Case cases[] = {
        {"data/boot/string_tbl.bin", kFileLoadAllocFlagged},
        {"data/boot/environment.bin", kFileLoadAllocFlagged},
        {"data/boot/explanation.bin", kFileLoadAllocFlagged},
        {"data/boot/chase_base.bin", kFileLoadAllocFlagged},
        {"data/boot/chase_project_table.bin", kFileLoadAllocFlagged},
        {"data/boot/complete_heat.bin", kFileLoadAllocFlagged},
        {"data/boot/ability.bin", kFileLoadAllocFlagged},
        {"data/boot/substory.bin", kFileLoadAllocFlagged},
        {"data/boot/complete_acquaintance.bin", kFileLoadAllocFlagged},
        {"data/boot/complete_train_vidud.bin", kFileLoadAllocFlagged},
        {"data/enemy_dispose/enemy_name_tbl.bin", kFileLoadAlloc},
        {"data/snda2/sound_def.bin", kFileLoadAlloc},
    };
    CActionFirstLoad* boot = Boot();
    ASSERT_NE(boot, nullptr);
    for (const Case& c : cases) {
        const CFileBase* f = boot->FindResident(c.path);
        ASSERT_NE(f, nullptr) << c.path;
        EXPECT_EQ(f->loadMode, c.mode) << c.path;
    }
}

// The nine resident packs keep only their index in memory and read members from the open pack.
TEST_F(FirstLoad, ResidentPacksAreMountedFromTheirIndex) {
    // The packs are opened by relative path, so the test moves into the temporary folder and
    // remembers where it was.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // A member of 4096 bytes makes the pack clearly larger than its index, which gives the size
    // comparison below its meaning.
    const std::string member(4096, 'e');
    const std::string pack = zelk_test::write_par({{"fx/glow.bin", member}});
    dir.write("data/effect.par", pack);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    CActionFirstLoad* boot = Boot();
    Pump();
    // Pack 6 is the effect pack. Its state is copied into locals, and the checks on them wait
    // until the old directory is back, so that a failed check cannot leave later tests in the
    // wrong folder.
    const CFileArchiveBase* effect = boot != nullptr ? boot->GetPack(6) : nullptr;
    const bool mounted = effect != nullptr && effect->mountHandle != 0;
    const bool indexOnly = effect != nullptr && effect->indexOnly;
    const uint32_t held = effect != nullptr ? effect->size : 0;
    // The member exists inside the pack and not as a loose file, so finding it under this path
    // shows that the mount works.
    const bool readable = vqd::file_exists("data/effect/fx/glow.bin");
    for (int32_t i = 0; i < kFirstLoadPackCount; ++i)
        EXPECT_NE(dynamic_cast<const CFileArchiveHead*>(boot->GetPack(i)), nullptr) << i;
    // The action goes while its relative paths still lead to the temporary folder, and before the
    // directory is changed back.
    manager.DestroyAll();
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_TRUE(mounted);
    EXPECT_TRUE(indexOnly);
    EXPECT_LT(held, pack.size());  // the index, not the whole pack
    EXPECT_TRUE(readable);
}

// The completion tables are kept where the completion pages find them, each of its own kind, until the unload.
TEST_F(FirstLoad, PublishesTheCompletionTablesUntilItsUnload) {
    // The slot is held by address, so the same row gives the table after the load and null after
    // the unload.
    struct Case {
        const char* path;
        CFileComplete* const* slot;
    };
    const Case cases[] = {
        {"data/boot/complete_acquaintance.bin", &g_pFileCompleteAcquaintance},
        {"data/boot/complete_if7r.bin", &g_pFileCompleteIF7R},
        {"data/boot/complete_kaku_tsuku.bin", &g_pFileCompleteKakuTsuku},
        {"data/boot/complete_police.bin", &g_pFileCompletePolice},
        {"data/boot/complete_team_encount.bin", &g_pFileCompleteTeamEncount},
        {"data/boot/complete_train_thalmer.bin", &g_pFileCompleteTrainThalmer},
        {"data/boot/complete_train_divuva.bin", &g_pFileCompleteTrainDivuva},
        {"data/boot/complete_train_vidud.bin", &g_pFileCompleteTrainVidud},
    };
    CActionFirstLoad* boot = Boot();
    ASSERT_NE(boot, nullptr);
    for (const Case& c : cases) {
        ASSERT_NE(*c.slot, nullptr) << c.path;
        EXPECT_EQ(static_cast<CFileBase*>(*c.slot), boot->FindResident(c.path)) << c.path;
        // The heat table has its own class and its own global. This guards against making one of
        // the ordinary completion tables as that kind.
        EXPECT_EQ(dynamic_cast<CFileCompleteHeat*>(*c.slot), nullptr) << c.path;
        // These columns tell the completion code where to find the name, the condition and the
        // text, so these tables must share the same layout of 0, 1 and 2.
        EXPECT_EQ((*c.slot)->name_column, 0u) << c.path;
        EXPECT_EQ((*c.slot)->condition_column, 1u) << c.path;
        EXPECT_EQ((*c.slot)->text_column, 2u) << c.path;
    }
    ASSERT_NE(g_pFileCompleteHeat, nullptr);
    EXPECT_EQ(static_cast<CFileBase*>(g_pFileCompleteHeat), boot->FindResident("data/boot/complete_heat.bin"));
    Pump();
    boot->Update();
    MissionCallbackDispatch(0);
    for (const Case& c : cases) EXPECT_EQ(*c.slot, nullptr) << c.path;
    EXPECT_EQ(g_pFileCompleteHeat, nullptr);
}

// The hitman board builds its lists from the target table whenever it opens, long after the boot pack has
// gone: the load reads the table from the pack and keeps it in its global until the unload.
TEST_F(FirstLoad, KeepsTheHitmanTargetTableFromTheBootPack) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // Two rows of twelve columns. Column 0 is replaced by the integers 7 and 8, and column 1 holds
    // the names that are read back below.
    auto columns = zelk_test::bin_text_grid({{"", "Tester One", "", "here", "", "", "", "", "", "", "p1", ""},
                                             {"", "Tester Two", "", "there", "", "", "", "", "", "", "p2", "ON"}},
                                            12);
    columns[0] = zelk_test::bin_ints({7, 8});
    // The table is written as hitman.bin inside the boot pack, yet the resident is looked up as
    // data/boot/hitman.bin. No loose file of that name is written, so the rows have to come from
    // the pack.
    dir.write("data/bootpar/boot_ja.par", zelk_test::write_par({{"hitman.bin", zelk_test::write_bin_table(columns, 2)}}));
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    CActionFirstLoad* boot = Boot();
    Pump();
    if (boot != nullptr) boot->Update();
    CFileHitman* table = g_pFileHitman;
    const CFileBase* resident = boot != nullptr ? boot->FindResident("data/boot/hitman.bin") : nullptr;
    const bool finished = boot != nullptr && !boot->IsFinishPending();
    const uint32_t rows = table != nullptr ? table->GetRowCount() : 0;
    const char* cell = table != nullptr ? table->GetCell(1, 1) : nullptr;
    // The text is copied into a string because the cell pointer belongs to the table, which the
    // unload below takes away.
    const std::string second = cell != nullptr ? cell : "";
    // Building the list after the finish shows that the table can still be used then. The list is
    // freed before the unload so that it does not outlast its source.
    HitmanTargetList list;
    list.Init();
    const uint32_t listed = list.rowCount;
    list.Free();
    MissionCallbackDispatch(0);
    // The global is sampled after the unload and checked later, once the old directory has been
    // restored.
    CFileHitman* afterUnload = g_pFileHitman;
    ASSERT_EQ(chdir(cwd), 0);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(static_cast<const CFileBase*>(table), resident);
    EXPECT_TRUE(finished);
    EXPECT_EQ(rows, 2u);
    EXPECT_EQ(second, "Tester Two");
    EXPECT_EQ(listed, 2u);  // the board's lists see the table's rows
    EXPECT_EQ(afterUnload, nullptr);
}

// Runs load, unload and load again on one action object, since the mission system can ask for this
// without making a new boot action.
TEST_F(FirstLoad, TheMissionSystemCanUnloadAndLoadAgain) {
    CActionFirstLoad* boot = Boot();
    ASSERT_NE(boot, nullptr);
    Pump();
    boot->Update();
    ASSERT_FALSE(boot->IsFinishPending());
    ASSERT_NE(g_pStageHumanPreload, nullptr);
    // Puts a mesh into the shared slot by hand, as no bone pack is read here. Without it the null
    // check after the unload would prove nothing.
    SetSharedMesh(0, new CMesh(static_cast<vqd::cgs_model*>(nullptr)));  // as the bone pack would leave it
    MissionCallbackDispatch(0);
    EXPECT_EQ(GetSharedMesh(0), nullptr);  // the skeleton meshes go with the bone pack
    // After the unload the finish is pending again, ready for the next load. The resident list is
    // empty and the boot actions, such as 65, are gone.
    EXPECT_TRUE(boot->IsFinishPending());
    EXPECT_EQ(g_pStageHumanPreload, nullptr);  // the character preload goes with the common data
    EXPECT_EQ(boot->ResidentLoaderCount(), 0);
    EXPECT_EQ(g_pFileEnvironment, nullptr);
    EXPECT_EQ(GetActionById(65), nullptr);
    EXPECT_EQ(g_pFont, nullptr);
    EXPECT_EQ(g_HumanCommonFiles.bones, nullptr);
    MissionCallbackDispatch(1);
    // The first finish suspended the boot action, so loading again has to resume it. Left
    // suspended, it would not get the updates it needs to finish.
    EXPECT_EQ(boot->GetFlags() & kActionFlagSuspended, 0u);
    ASSERT_NE(g_pStageHumanPreload, nullptr);  // made again, empty
    EXPECT_EQ(g_pStageHumanPreload->GetStage(), -1);
    EXPECT_NE(GetActionById(65), nullptr);
    EXPECT_GT(boot->ResidentLoaderCount(), 0);
    Pump();
    boot->Update();
    EXPECT_FALSE(boot->IsFinishPending());
    // Shutdown takes it away.
    manager.DestroyAll();
    EXPECT_EQ(g_pStageHumanPreload, nullptr);
}

// Checks the validator for the boot action table, which returns the number of bad entries and
// writes a message about the first one.
TEST(BootActionTableCheck, RefusesUnknownRepeatedAndSelfEntries) {
    char error[160];
    // The real table must have no bad entries, and the message buffer must then hold an empty
    // string.
    EXPECT_EQ(CheckBootActionTable(BootActionTable, kBootActionCount, error, sizeof error), 0);
    EXPECT_STREQ(error, "");
    struct Case {
        std::vector<BootActionEntry> table;
        int32_t bad;
        const char* first;
    };
    // Entries are numbered from 0. In the first case 65 appears at 0 and 2, and only the repeat at
    // 2 is counted as bad. In the last case two unknown ids give 2, but the message describes
    // entry 0, the first of them.
    const Case cases[] = {
        {{{65, true}, {74, true}, {65, false}}, 1, "boot action table entry 2 (action 65) appears twice"},
        {{{74, true}, {kFirstLoadActionId, true}}, 1, "boot action table entry 1 (action 95) is the boot load itself"},
        {{{100000, true}, {65, true}, {-3, false}}, 2, "boot action table entry 0 (action 100000) names no known action"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckBootActionTable(c.table.data(), static_cast<int32_t>(c.table.size()), error, sizeof error), c.bad);
        EXPECT_STREQ(error, c.first);
    }
}

}  // namespace
