/*
 * Checks how the display text of a reactive object is found from its parameter row. Rows written
 * by a test go into an in-memory pack and are loaded through the database action as table 13; the
 * row's name key is then looked up there, once by the free function and once through an object's
 * own method. The fixture starts the handle table and the file system if the library context has
 * none yet. A test that needs the table calls Load before its first query.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/system/file_system.h"
#include "engine/system/handle.h"
#include "engine/system/par_archive.h"
#include "engine/system/time.h"
#include "src/action/action_manager.h"
#include "src/file/db_registry.h"
#include "src/file/db_table.h"
#include "src/file/file_manager.h"
#include "src/reactive_object/file_arms_parameter.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "tests/src/reactive_object/robj_name_table.h"
#include "tests/support/db_table_writer.h"
#include "tests/support/file_system_fixture.h"
#include "tests/support/par_writer.h"

namespace {
namespace robj_display_name_test {

using robj_test::NameRow;

// Loads table 13 through the database action from an in-memory pack.
class DisplayName : public ::testing::Test {
protected:
    void SetUp() override {
        g_pActionManager = &actions;
        vqd::library_context& c = *vqd::g_library_context;
        // Both subsystems hang on a process-wide context, so something earlier may have started
        // them. An own flag turns true just when the start made here returned 0, and TearDown
        // stops nothing else.
        if (c.handle_slots == nullptr) {
            ownHandles = vqd::handle_table_init(4096) == 0;
            vqd::time_init();
        }
        if (c.file_object_block == nullptr) ownFileSystem = vqd::file_system_start(64, 0) == 0;
        savedFiles = g_pFileManager;
        files = new CFileManager(16);
        files->m_loadingMode = 1;
        files->m_stepsPerFrame = kFileManagerNoStepLimit;
        g_pFileManager = files;
        db = static_cast<CActionDB*>(CreateAction(kActionIdDb, nullptr));
        // When this fails the test body is skipped but TearDown still runs, so the pointers and
        // flags it reads begin as null or false.
        ASSERT_NE(db, nullptr);
        db->Resize(kDbTableCount);
    }
    void TearDown() override {
        // The table is released while the database action still exists; the file system and the
        // handle table go last, after the archive and the file manager that were set up on top of
        // them.
        if (loaded) DbReleaseTable(13);
        actions.DestroyAll();
        if (archive != 0) vqd::archive_unmount(archive);
        g_pFileManager = savedFiles;
        delete files;
        if (ownFileSystem) vqd::file_system_stop();
        if (ownHandles) vqd::handle_table_release();
        g_pActionManager = nullptr;
    }
    void Load(const std::vector<NameRow>& rows, bool withText = true) {
        archive = robj_test::LoadNameTable13(files, pack, rows, withText);
        ASSERT_NE(archive, 0u);
        // Set before the header is checked, so that TearDown releases the table even when that
        // check fails.
        loaded = true;
        ASSERT_NE(DbGetTableRef(13).header, nullptr);
    }
    // Fills in the name key alone and leaves the rest of the row zero, so a text that is found can
    // have come from nothing but the key.
    static ArmsParameter Row(const char* name) {
        ArmsParameter row{};
        MakeUpperNameKey16(name, row.name_key);
        return row;
    }

    CActionManager actions;
    CActionDB* db = nullptr;
    CFileManager* files = nullptr;
    CFileManager* savedFiles = nullptr;
    bool ownHandles = false, ownFileSystem = false, loaded = false;
    std::string pack;
    uint32_t archive = 0;
};

TEST_F(DisplayName, TheFirstPresentRowWithTheKindsKeyGivesTheText) {
    // Rows r0 to r2 share one key: the search has to pass r0 and stop at r1. The key of r3 is cut
    // to WEPEZ0002_LONGE, which the second case asks for.
    Load({{"r0", "wepez0001", "Hidden", false},
          {"r1", "wepez0001", "Steel Pipe"},
          {"r2", "wepez0001", "Second"},
          {"r3", "WEPEZ0002_LONGER_NAME", "Long"},
          {"r4", "reaaa0003", "Chair"}});
    struct Case {
        const char* kind;
        const char* want;
    };
    const Case cases[] = {
        {"WEPEZ0001", "Steel Pipe"},       // matched case-blind; the absent row is skipped
        {"WEPEZ0002_LONGE", "Long"},       // keys hold 15 characters
        {"reaaa0003", "Chair"},
        {"WEPEZ9999", ""},                 // no row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const ArmsParameter row = Row(c.kind);
        EXPECT_STREQ(GetReactiveObjectDisplayName(&row), c.want);
        reactive_object object;
        object.param = &row;
        EXPECT_STREQ(object.GetDisplayName(), c.want);
    }
    // A null row is accepted and gives an empty string, not a null pointer.
    EXPECT_STREQ(GetReactiveObjectDisplayName(nullptr), "");
}

TEST_F(DisplayName, WithoutATextColumnTheRowsOwnNameIsShown) {
    Load({{"Generic Pipe", "wepez0001", "unused"}}, false);
    const ArmsParameter row = Row("WEPEZ0001");
    EXPECT_STREQ(GetReactiveObjectDisplayName(&row), "Generic Pipe");
}

TEST_F(DisplayName, NoTableGivesTheEmptyText) {
    const ArmsParameter row = Row("WEPEZ0001");
    EXPECT_STREQ(GetReactiveObjectDisplayName(&row), "");
}

}  // namespace robj_display_name_test
}  // namespace
