#include "src/file/db_registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "src/action/action_manager.h"
#include "tests/src/file/file_fixture.h"
#include "tests/support/db_table_writer.h"
#include "tests/support/par_writer.h"

namespace {

using zelk_test::db_cells;
using zelk_test::db_put;
using zelk_test::DbFileWriter;
using zelk_test::DbTableSpec;

// A small msg-like file: a verified row-major root whose column 1 holds a nested table.
std::string MsgFile(const char* text) {
    DbFileWriter w;
    DbTableSpec inner;
    inner.row_count = 1;
    inner.strings = {text};
    zelk_test::DbColumnMajor c;
    c.code = kDbColU32;
    c.cells = db_cells<uint32_t>({0});
    inner.columns = {c};
    const uint32_t innerAt = w.add_table(inner);
    DbTableSpec t;
    t.row_major = true;
    t.table_id = db::eID_MSG;
    t.row_count = 1;
    t.row_names = {"first"};
    t.fields = {{kDbRowU32, 8, 0}, {kDbRowNested, 0, 0}};
    std::string record;
    db_put<uint64_t>(record, 0, innerAt);
    db_put<uint32_t>(record, 8, 99);
    t.records = {record};
    w.set_root(w.add_table(t));
    return w.bytes;
}

class DbRegistryTest : public file_test::Loaders {
protected:
    void SetUp() override {
        Loaders::SetUp();
        manager = new CActionManager();
        g_pActionManager = manager;
    }
    void TearDown() override {
        manager->DestroyAll();
        delete manager;
        g_pActionManager = nullptr;
        Loaders::TearDown();
    }
    // Mounts the language folder of the database files from a pack held in memory.
    void MountDb(const std::vector<zelk_test::ParMember>& members) {
        pack = zelk_test::write_par(members);
        ASSERT_NE(MountInMemory("data/db.vosk", pack), 0u);
    }
    CActionDB* MakeDb() { return static_cast<CActionDB*>(CreateAction(kActionIdDb, nullptr)); }

    CActionManager* manager = nullptr;
    std::string pack;
};

TEST_F(DbRegistryTest, NamesAndPaths) {
    EXPECT_STREQ(DbTableName(14), "msg");
    EXPECT_STREQ(DbTableName(4), "msg_replacer");
    EXPECT_STREQ(DbTableName(32), "middle_file_scenario_message_csv_01_qar_master_comment");
    EXPECT_STREQ(DbTableName(41), "middle_file_scenario_message_csv_05_zem_self_comment");
    EXPECT_STREQ(DbTableName(296), "middle_file_hact_subtitle_d0390");
    EXPECT_STREQ(DbTableName(297), "");
    EXPECT_STREQ(DbTableName(-1), "");
    char path[260];
    DbTablePath(path, 14);
    EXPECT_STREQ(path, "data/db.vosk/en/msg.bin");  // the language is "other" here
    EXPECT_EQ(GetDbTable(297), nullptr);  // no action yet
    EXPECT_TRUE(PuidIsTableLoaded(5));
}

TEST_F(DbRegistryTest, RequestsCountAndTheLastReleaseDestroysTheLoader) {
    MountDb({{"en/msg.bin", MsgFile("hello")}});
    CActionDB* db = MakeDb();
    ASSERT_NE(db, nullptr);
    DbInitTables();
    EXPECT_EQ(db->References(14), 1u);
    static int calls;
    calls = 0;
    DbRequestTable(14, vqd::cfunctor_function{[](int32_t, void*) { ++calls; }}, nullptr, 2);
    EXPECT_EQ(db->References(14), 2u);  // one loader, two requests
    EXPECT_FALSE(DbIsTableLoaded(14));
    EXPECT_EQ(GetDbTable(14), nullptr);
    Pump();
    EXPECT_TRUE(DbIsTableLoaded(14));
    EXPECT_TRUE(db->IsReady(14));
    EXPECT_TRUE(db->AllLoaded());
    EXPECT_EQ(calls, 0);  // the first request's callback is the one that runs: the string-table hook
    const DbTable msg = DbGetTableRef(14);
    ASSERT_NE(msg.header, nullptr);
    uint32_t flags = 0;
    std::memcpy(&flags, &msg.header->flags, 4);
    EXPECT_NE(flags & kDbFlagVerified, 0u);
    EXPECT_EQ(DbTableGetU32(msg, 0, 0), 99u);
    EXPECT_STREQ(DbTableGetText(DbTableGetNested(msg, 0, 1), 0, 0), "hello");
    DbReleaseTable(14);
    EXPECT_NE(GetDbTable(14), nullptr);
    DbReleaseTable(14);
    EXPECT_EQ(GetDbTable(14), nullptr);
    EXPECT_EQ(db->References(14), 0u);
    DbReleaseTable(14);  // nothing left to release
    // The tables the boot asked for that are missing failed silently and answer null.
    EXPECT_TRUE(DbIsTableLoaded(4));
    EXPECT_EQ(GetDbTable(4), nullptr);
    EXPECT_FALSE(db->IsReady(4));
}

TEST_F(DbRegistryTest, TheCallbackRunsOnceAfterThePreparation) {
    MountDb({{"en/msg.bin", MsgFile("x")}});
    CActionDB* db = MakeDb();
    db->Resize(kDbTableCount);
    struct Seen {
        int calls = 0;
        int32_t id = -1;
        void* user = reinterpret_cast<void*>(1);
        bool handedOutYet = true;
    };
    static Seen seen;
    seen = {};
    DbRequestTable(14, vqd::cfunctor_function{[](int32_t id, void* user) {
                       ++seen.calls;
                       seen.id = id;
                       seen.user = user;
                       seen.handedOutYet = GetDbTable(id) != nullptr;  // ready only once the callback returned
                   }},
                   nullptr, 2);
    Pump();
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.id, 14);
    EXPECT_EQ(seen.user, nullptr);
    EXPECT_FALSE(seen.handedOutYet);
    EXPECT_NE(GetDbTable(14), nullptr);
}

TEST_F(DbRegistryTest, SchemasKeepTheFirstAndIdsOutsideAreIgnored) {
    CActionDB* db = MakeDb();
    db->Resize(10);
    DbSetSchemaCheck(3, &DbSchemaMsg);
    DbSetSchemaCheck(3, &DbSchemaMsgReplacer);
    EXPECT_EQ(DbGetSchemaCheck(3), &DbSchemaMsg);
    DbSetSchemaCheck(10, &DbSchemaMsg);
    EXPECT_EQ(DbGetSchemaCheck(10), nullptr);
    DbRequestTable(10, vqd::cfunctor_function{}, nullptr, 2);
    EXPECT_EQ(db->References(10), 0u);
    EXPECT_TRUE(db->IsLoaded(10));  // outside the registry: loaded
    EXPECT_FALSE(db->IsLoaded(3));  // never requested
    db->Resize(4);                  // a smaller size only lowers the count
    EXPECT_EQ(DbGetSchemaCheck(3), &DbSchemaMsg);
    db->Resize(8);                  // growing again keeps the entries below the old count
    EXPECT_EQ(DbGetSchemaCheck(3), &DbSchemaMsg);
}

TEST_F(DbRegistryTest, ABrokenFileIsNeverHandedOut) {
    std::string broken = MsgFile("y");
    broken[16] = static_cast<char>(0xF0);  // the root header lies past the end
    MountDb({{"en/msg.bin", broken}});
    MakeDb();
    DbInitTables();
    Pump();
    EXPECT_TRUE(DbIsTableLoaded(14));
    EXPECT_EQ(GetDbTable(14), nullptr);
    EXPECT_EQ(DbGetTableRef(14).header, nullptr);
}

TEST_F(DbRegistryTest, PuidTablesAndTheDbNameLookup) {
    DbFileWriter w;
    DbTableSpec t;
    t.row_count = 2;
    t.row_names = {"msg", "trophy"};
    t.row_lookup_default = 0;
    w.set_root(w.add_table(t));
    std::string puid = zelk_test::write_par({{"db.bin", w.bytes}, {".bin", "unnamed"}});
    ASSERT_NE(MountInMemory("data/puid.vosk", puid), 0u);
    auto* p = static_cast<CActionPUID*>(CreateAction(kActionIdPuid, nullptr));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(PuidLookupDbName("trophy"), 0u);  // no table yet
    PuidInitTables();
    PuidRequestTable(6);  // an unnamed id reads ".bin"
    EXPECT_FALSE(PuidIsTableLoaded(5));
    EXPECT_FALSE(PuidIsTableLoaded(700));  // outside the registry: not loaded
    Pump();
    EXPECT_TRUE(PuidIsTableLoaded(5));
    EXPECT_EQ(PuidLookupDbName("trophy"), 1u);
    EXPECT_EQ(PuidLookupDbName("nothing"), 0u);
    EXPECT_TRUE(PuidIsTableLoaded(6));
    EXPECT_EQ(GetPuidTable(6), nullptr);  // not a table: refused
    EXPECT_TRUE(p->AllLoaded());
    PuidReleaseTable(5);
    EXPECT_EQ(GetPuidTable(5), nullptr);
}

// A PUID table is checked but read as it arrived: its row-major string field keeps its index and its header
// is not marked prepared, while the name lookup still finds its rows. A file that does not hold together is
// still refused.
TEST_F(DbRegistryTest, PuidTablesAreCheckedButNotPrepared) {
    DbFileWriter w;
    DbTableSpec t;
    t.row_major = true;
    t.row_count = 2;
    t.row_names = {"msg", "trophy"};
    t.strings = {"first", "second"};
    t.fields = {{kDbRowString, 0, 0}};
    std::string a, b;
    db_put<uint64_t>(a, 0, 1);
    db_put<uint64_t>(b, 0, 0);
    t.records = {a, b};
    w.set_root(w.add_table(t));
    std::string broken = w.bytes;
    broken.resize(broken.size() - 4);  // the last record's field runs past the end
    std::string puid = zelk_test::write_par({{"db.bin", w.bytes}, {"broken.bin", broken}});
    ASSERT_NE(MountInMemory("data/puid.vosk", puid), 0u);
    ASSERT_NE(CreateAction(kActionIdPuid, nullptr), nullptr);
    PuidInitTables();
    PuidRequestTablePath(7, "data/puid.vosk/%s.bin", "broken");
    Pump();
    const auto* image = static_cast<const uint8_t*>(GetPuidTable(5));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(std::memcmp(image, w.bytes.data(), w.bytes.size()), 0);  // nothing rewritten, flags included
    EXPECT_EQ(PuidLookupDbName("trophy"), 1u);
    EXPECT_EQ(GetPuidTable(7), nullptr);
}

TEST_F(DbRegistryTest, PuidRequestTablePathFormatsItsPathIntoABoundedBuffer) {
    DbFileWriter w;
    DbTableSpec t;
    t.row_count = 1;
    t.row_names = {"one"};
    w.set_root(w.add_table(t));
    std::string par = zelk_test::write_par({{"extra.bin", w.bytes}});
    ASSERT_NE(MountInMemory("data/puid.vosk", par), 0u);
    ASSERT_NE(CreateAction(kActionIdPuid, nullptr), nullptr);
    PuidInitTables();
    PuidRequestTablePath(9, "data/puid.%s/%s.bin", kDbProductWord, "extra");
    const std::string longName(4000, 'x');
    PuidRequestTablePath(10, "data/puid.vosk/%s.bin", longName.c_str());  // cut to the path buffer, no overrun
    Pump();
    EXPECT_NE(GetPuidTable(9), nullptr);
    EXPECT_EQ(GetPuidTable(10), nullptr);
    PuidReleaseTable(9);
    EXPECT_EQ(GetPuidTable(9), nullptr);
}

TEST_F(DbRegistryTest, DestroyingTheActionDestroysItsLoaders) {
    MountDb({{"en/msg.bin", MsgFile("z")}});
    CActionDB* db = MakeDb();
    DbInitTables();
    files->m_loadingMode = 0;
    files->Update();
    db->DestroyNow();  // loaders still loading are cancelled and waited for
    EXPECT_EQ(GetActionById(kActionIdDb), nullptr);
    Pump();
}

}  // namespace
