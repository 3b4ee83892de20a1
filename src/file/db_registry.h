// The typed database tables and the PUID tables by id: CActionDB (action 250) and CActionPUID (action 249)
// each keep a registry of one loader per requested id with a count of the requests that hold it, and, for
// database tables, a schema callback that verifies a table's row layout when it arrives. The first request
// of an id creates its loader; the table is checked and prepared in the loader's data hook; later requests
// only count. Readers take the tables through GetDbTable and the readers of db_table.h.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/file/db_table.h"
#include "src/file/file_base.h"

constexpr int32_t kActionIdPuid = 249;
constexpr int32_t kActionIdDb = 250;
constexpr int32_t kDbTableCount = 297;    // db::e_id 0-296
constexpr int32_t kPuidTableCount = 595;  // PUID ids 0-594
constexpr int32_t kPuidDbTableId = 5;
constexpr uint32_t kDbPassMask = 0x400;
constexpr const char* kDbProductWord = "vosk";

namespace db {
// The database table ids the program names.
enum e_id : int32_t {
    eID_NONE = 0,
    eID_MSG_REPLACER = 4,
    eID_DB_UNITTEST_TEST = 8,
    eID_MIDDLE_FILE_REACTIVE_OBJ_NAME = 13,
    eID_MSG = 14,
};
}  // namespace db

namespace vqd {
// The load callback of a table request, copied whole into the loader: four words (its table, the function
// and two words the callback may use). Its one operation calls the function with (table id, user data)
// once the table has been prepared; an object without a function is no callback.
class cfunctor_function {
public:
    using Function = void (*)(int32_t tableId, void* user);
    cfunctor_function(Function f = nullptr) : function(f) {}
    virtual void Call(int32_t tableId, void* user) const {
        if (function != nullptr) function(tableId, user);
    }
    bool IsSet() const { return function != nullptr; }

    Function function;
    uint64_t words[2] = {};
};
static_assert(sizeof(cfunctor_function) == 32);
}  // namespace vqd

// The loader of one database table: loads, checks and prepares the file, then calls the request's callback.
class cdb_file : public CFileBase {
public:
    cdb_file(const char* path, int32_t tableId, vqd::cfunctor_function callback, void* user, uint32_t heapCategory);
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;

    int32_t tableId;
    bool ready = false;  // the table was prepared and the callback has run
    vqd::cfunctor_function callback;
    void* user;
};

// The loader of one PUID table (heap category INSTANCE).
class cpuid_file : public CFileBase {
public:
    cpuid_file(const char* path, int32_t tableId, vqd::cfunctor_function callback, void* user);
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;

    int32_t tableId;
    bool ready = false;
    vqd::cfunctor_function callback;
    void* user;
};

struct DbRegistryEntry {
    DbSchemaCallback schema;
    cdb_file* loader;
    uint32_t references;
};

struct PuidRegistryEntry {
    cpuid_file* loader;
    uint32_t references;
};

// The shared part of the two registries: the entry array and its reader/writer lock.
template <typename Entry>
class CTableRegistry {
public:
    CTableRegistry() = default;
    ~CTableRegistry();
    CTableRegistry(const CTableRegistry&) = delete;
    CTableRegistry& operator=(const CTableRegistry&) = delete;

    // Grows the array to exactly n entries (new entries zeroed); a smaller n only lowers the count.
    void Resize(uint32_t n);
    uint32_t Count() const { return m_count; }

    Entry* m_entries = nullptr;
    uint32_t m_capacity = 0;
    uint32_t m_count = 0;
    uint32_t m_lock = 0;
};

class CActionDB : public CActionBase {
public:
    using CActionBase::CActionBase;
    ~CActionDB() override;
    void CreateDrawNode() override;

    void Resize(uint32_t n);
    void Acquire(int32_t id, const char* path, vqd::cfunctor_function callback, void* user, uint32_t heapCategory);
    // The table's file image once it is ready, else null.
    void* GetData(int32_t id);
    void SetSchemaCheck(int32_t id, DbSchemaCallback callback);
    DbSchemaCallback GetSchemaCheck(int32_t id);
    bool IsLoaded(int32_t id);
    bool IsReady(int32_t id);
    bool AllLoaded();
    void Release(int32_t id);
    uint32_t References(int32_t id);

private:
    CTableRegistry<DbRegistryEntry> m_registry;
};

class CActionPUID : public CActionBase {
public:
    using CActionBase::CActionBase;
    ~CActionPUID() override;
    void CreateDrawNode() override;

    void Resize(uint32_t n);
    void Acquire(int32_t id, const char* path, vqd::cfunctor_function callback, void* user);
    void* GetData(int32_t id);
    bool IsLoaded(int32_t id);
    bool IsReady(int32_t id);
    bool AllLoaded();
    void Release(int32_t id);
    uint32_t References(int32_t id);

private:
    CTableRegistry<PuidRegistryEntry> m_registry;
};

// ---- database entry points (each does nothing or answers null while CActionDB does not exist)
void* GetDbTable(int32_t id);
DbTable DbGetTableRef(int32_t id);
void DbRequestTable(int32_t id, vqd::cfunctor_function callback, void* user, uint32_t heapCategory);
void DbSetSchemaCheck(int32_t id, DbSchemaCallback callback);
DbSchemaCallback DbGetSchemaCheck(int32_t id);
bool DbIsTableLoaded(int32_t id);
void DbReleaseTable(int32_t id);
void DbInitTables();
void DbLoadBootTables();
// The table's name; ids outside 0-296 have the name of id 0 (empty).
const char* DbTableName(int32_t id);
// Formats the path of a database table in the current language into out (260 characters).
void DbTablePath(char* out, int32_t id);
uint32_t PuidLookupDbName(const char* name);

// The schema callbacks of the boot tables.
void DbSchemaUnitTest(DbSchemaList* list);
void DbSchemaReactiveObjName(DbSchemaList* list);
void DbSchemaMsg(DbSchemaList* list);
void DbSchemaMsgReplacer(DbSchemaList* list);

// ---- PUID entry points
void* GetPuidTable(int32_t id);
void PuidInitTables();
void PuidRequestTable(int32_t id);
// The same with a path formatted from the format and its arguments.
void PuidRequestTablePath(int32_t id, const char* format, ...);
bool PuidIsTableLoaded(int32_t id);
void PuidReleaseTable(int32_t id);
