/*
 * Loads database and PUID tables on request and hands out their images by id. A request goes
 * through DbRequestTable or PuidRequestTablePath to Acquire, whose first call for an id creates a
 * loader. The loader's OnLoaded checks the delivered file, runs the callback and then sets ready,
 * and from that point GetData answers the image. Each registry's entries are guarded by its own
 * reader/writer lock, held for the lookup or count change and not while a caller uses the image.
 * Resize has to run before any request, because ids past the count are dropped.
 */
#include "src/file/db_registry.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/allocator.h"
#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/system/lock_word.h"
#include "src/action/action_manager.h"
#include "src/msg/language_index.h"
#include "src/scene/draw_node.h"
#include "src/string_tbl/string_tbl_hooks.h"

namespace {
namespace db_registry {

// The action is looked up again on each call, so the entry points below cope with it being absent.
CActionDB* Db() { return static_cast<CActionDB*>(GetActionById(kActionIdDb)); }
CActionPUID* Puid() { return static_cast<CActionPUID*>(GetActionById(kActionIdPuid)); }

// The schema of a table id as the database action has it registered (for the preparation).
DbSchemaCallback SchemaOf(uint32_t tableId) {
    // The id comes from the flags word of the table header, not from the request. GetSchemaCheck
    // takes the registry's read lock, and this runs from within OnLoaded.
    CActionDB* db = Db();
    return db != nullptr ? db->GetSchemaCheck(static_cast<int32_t>(tableId)) : nullptr;
}

// The word is copied out with memcpy, so the image needs no particular alignment. The caller must
// already know that the image reaches past this word.
uint32_t RootOffset(const void* image) {
    uint32_t root = 0;
    std::memcpy(&root, static_cast<const uint8_t*>(image) + kDbRootOffsetWord, sizeof root);
    return root;
}

// Checks and prepares a delivered image: true when it may be read.
bool PrepareImage(void* image, uint32_t size, DbSchemaLookup schemas) {
    // The size test comes first because RootOffset reads four bytes at kDbRootOffsetWord. A
    // shorter file is refused before that read.
    if (image == nullptr || size < kDbRootOffsetWord + 4) return false;
    return DbTablePrepare(image, size, RootOffset(image), schemas);
}

// Checks a delivered image that is read as it arrived: true when it may be read.
bool CheckImage(const void* image, uint32_t size) {
    // The same minimum size applies as in PrepareImage, but DbTableCheck writes nothing into the
    // image.
    if (image == nullptr || size < kDbRootOffsetWord + 4) return false;
    return DbTableCheck(image, size, RootOffset(image));
}

// Holds the lock for the enclosing scope, so every early return in the registry methods gives it
// back.
struct ReadGuard {
    explicit ReadGuard(uint32_t* lock) : lock_(lock) { vqd::rw_lock_read(lock_); }
    ~ReadGuard() { vqd::spin_unlock_read(lock_); }
    uint32_t* lock_;
};
// The exclusive counterpart of ReadGuard, used wherever an entry, a count or the array itself
// changes.
struct WriteGuard {
    explicit WriteGuard(uint32_t* lock) : lock_(lock) { vqd::rw_lock_write(lock_); }
    ~WriteGuard() { vqd::rw_unlock_write(lock_); }
    uint32_t* lock_;
};

// The two trailing fields are left at zero, so DbTableCheckSchema expects a descriptor whose extra
// word is 0.
void AddColumn(DbSchemaList* list, uint32_t column, uint32_t type, uint32_t offset) {
    list->Append({column, type, offset, 0, 0});
}

}  // namespace db_registry
}  // namespace

// ---- loaders

cdb_file::cdb_file(const char* path, int32_t id, vqd::cfunctor_function cb, void* userData, uint32_t category)
    : CFileBase(path, category, kFileLoadAlloc, 0), tableId(id), callback(cb), user(userData) {}

// The arguments are not used; the outcome is taken from the loader's own result, buffer and size.
// A failed load leaves ready false, so GetData keeps answering null for the id.
void cdb_file::OnLoaded(uint32_t, int32_t, uint32_t) {
    if (result != 1 || buffer == nullptr) return;
    // Each category push here is matched by a pop on the same path. The callback runs under the
    // request's own category, nested inside INSTANCE.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    // A file that does not hold together is never handed out.
    if (db_registry::PrepareImage(buffer, size, &db_registry::SchemaOf)) {
        if (callback.IsSet()) {
            vqd::heap_push_category(static_cast<int32_t>(heapCategory), 0);
            callback.Call(tableId, user);
            vqd::heap_pop_category();
        }
        // Set last: until the callback has returned, GetData still answers null for this table. A
        // table without a callback becomes ready as soon as it is prepared.
        ready = true;
    }
    vqd::heap_pop_category();
}

// There is no category argument as in cdb_file: both the file and the callback use INSTANCE.
cpuid_file::cpuid_file(const char* path, int32_t id, vqd::cfunctor_function cb, void* userData)
    : CFileBase(path, vqd::eHEAP_CATEGORY_INSTANCE, kFileLoadAlloc, 0), tableId(id), callback(cb), user(userData) {}

// Follows the same steps as cdb_file::OnLoaded, with a check in place of the preparation. No
// prepared flag is set, so the readers refuse row-major string and nested fields in such an image.
void cpuid_file::OnLoaded(uint32_t, int32_t, uint32_t) {
    if (result != 1 || buffer == nullptr) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    // PUID images are read as they arrived (nothing is relocated); the name lookup reads their row names,
    // so the file is checked like a database file first.
    if (db_registry::CheckImage(buffer, size)) {
        if (callback.IsSet()) {
            vqd::heap_push_category(static_cast<int32_t>(heapCategory), 0);
            callback.Call(tableId, user);
            vqd::heap_pop_category();
        }
        ready = true;
    }
    vqd::heap_pop_category();
}

// ---- the registry array

template <typename Entry>
CTableRegistry<Entry>::~CTableRegistry() {
    // Frees the array alone. The loaders it points to are deleted by the action's destructor,
    // whose body runs before its m_registry member is destroyed.
    if (m_entries != nullptr) vqd::mem_free(m_entries);
}

// Entries are moved with memcpy and cleared with memset, so an entry type must stay plain data
// whose all-zero state means an unrequested id.
template <typename Entry>
void CTableRegistry<Entry>::Resize(uint32_t n) {
    db_registry::WriteGuard guard(&m_lock);
    if (n > m_capacity) {
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
        auto* grown = static_cast<Entry*>(vqd::mem_alloc(sizeof(Entry) * n, 8));
        vqd::heap_pop_category();
        // When the allocation fails the old array, count and capacity stay as they were, and ids
        // past the old count are still refused.
        if (grown == nullptr) return;
        if (m_entries != nullptr) {
            std::memcpy(grown, m_entries, sizeof(Entry) * m_count);
            vqd::mem_free(m_entries);
        }
        m_entries = grown;
        m_capacity = n;
    }
    // Going from 0 to 297 entries clears all 297. The clearing also covers slots reused within the
    // existing capacity, because Acquire takes zero references as the sign that a loader must be
    // created.
    if (n > m_count) std::memset(static_cast<void*>(m_entries + m_count), 0, sizeof(Entry) * (n - m_count));
    m_count = n;
}

// The template's members are defined in this source file, so each entry type needs its explicit
// instantiation here for other sources to link against them.
template class CTableRegistry<DbRegistryEntry>;
template class CTableRegistry<PuidRegistryEntry>;

// ---- CActionDB

CActionDB::~CActionDB() {
    // Loaders go regardless of the references still counted, so no table pointer may be used after
    // the action is destroyed.
    for (uint32_t i = 0; i < m_registry.m_count; ++i) {
        delete m_registry.m_entries[i].loader;
        m_registry.m_entries[i].loader = nullptr;
    }
}

void CActionDB::CreateDrawNode() {
    auto* visible = new CVisibleBase(this, 1);
    new CDrawBase(this, visible, kDbPassMask, 1);
}

void CActionDB::Resize(uint32_t n) { m_registry.Resize(n); }

// The whole step runs under the write lock, so two first requests for one id cannot both create a
// loader. Path, callback, user data and category matter for the creating request; a later one just
// raises the count and its callback is not called.
void CActionDB::Acquire(int32_t id, const char* path, vqd::cfunctor_function callback, void* user, uint32_t heapCategory) {
    db_registry::WriteGuard guard(&m_registry.m_lock);
    if (id < 0 || static_cast<uint32_t>(id) >= m_registry.m_count) return;
    DbRegistryEntry& e = m_registry.m_entries[id];
    if (e.references == 0) {
        // The loader object itself is allocated under INSTANCE, while heapCategory goes to the
        // loader for its file and its callback.
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
        e.loader = new cdb_file(path, id, callback, user, heapCategory);
        vqd::heap_pop_category();
    }
    ++e.references;
}

// Null covers an id out of range, one not requested, one still loading and one whose file was
// refused. The lock ends with the return, so a caller must hold its request for as long as it
// reads the image.
void* CActionDB::GetData(int32_t id) {
    db_registry::ReadGuard guard(&m_registry.m_lock);
    if (id < 0 || static_cast<uint32_t>(id) >= m_registry.m_count) return nullptr;
    const cdb_file* loader = m_registry.m_entries[id].loader;
    return loader != nullptr && loader->ready ? loader->buffer : nullptr;
}

void CActionDB::SetSchemaCheck(int32_t id, DbSchemaCallback callback) {
    db_registry::WriteGuard guard(&m_registry.m_lock);
    if (id < 0 || static_cast<uint32_t>(id) >= m_registry.m_count) return;
    // The first callback registered for an id stays; later calls change nothing. Release does not
    // clear it either, so a table requested again is verified by the same callback.
    if (m_registry.m_entries[id].schema == nullptr) m_registry.m_entries[id].schema = callback;
}

DbSchemaCallback CActionDB::GetSchemaCheck(int32_t id) {
    db_registry::ReadGuard guard(&m_registry.m_lock);
    if (id < 0 || static_cast<uint32_t>(id) >= m_registry.m_count) return nullptr;
    return m_registry.m_entries[id].schema;
}

bool CActionDB::IsLoaded(int32_t id) {
    db_registry::ReadGuard guard(&m_registry.m_lock);
    // An id outside the registry counts as loaded, so code waiting on it does not wait for ever. A
    // valid id that nobody requested answers false.
    if (id < 0 || static_cast<uint32_t>(id) >= m_registry.m_count) return true;
    const cdb_file* loader = m_registry.m_entries[id].loader;
    return loader != nullptr && loader->IsLoaded();
}

bool CActionDB::IsReady(int32_t id) {
    // IsLoaded takes and drops the lock itself, so it is called before the guard here. The entry
    // is then looked up afresh, since a Release in between may have removed the loader.
    if (!IsLoaded(id)) return false;
    db_registry::ReadGuard guard(&m_registry.m_lock);
    if (id < 0 || static_cast<uint32_t>(id) >= m_registry.m_count) return true;
    const cdb_file* loader = m_registry.m_entries[id].loader;
    return loader == nullptr || loader->ready;
}

bool CActionDB::AllLoaded() {
    db_registry::ReadGuard guard(&m_registry.m_lock);
    for (uint32_t i = 0; i < m_registry.m_count; ++i) {
        const cdb_file* loader = m_registry.m_entries[i].loader;
        // Ids without a loader do not hold up the answer, so an empty registry counts as fully
        // loaded.
        if (loader != nullptr && !loader->IsLoaded()) return false;
    }
    return true;
}

// Undoes one Acquire. After two requests the first Release lowers the count from 2 to 1 and keeps
// the table; the second reaches 0 and deletes the loader. A call with no reference left does
// nothing, so the count cannot wrap below zero.
void CActionDB::Release(int32_t id) {
    // The pointer is carried out of the locked block because OnLoaded may need the read lock for
    // SchemaOf; waiting for the load under the write lock would block it.
    cdb_file* gone = nullptr;
    {
        db_registry::WriteGuard guard(&m_registry.m_lock);
        if (id < 0 || static_cast<uint32_t>(id) >= m_registry.m_count) return;
        DbRegistryEntry& e = m_registry.m_entries[id];
        if (e.references == 0) return;
        if (--e.references == 0) {
            gone = e.loader;
            e.loader = nullptr;
        }
    }
    // Destroyed outside the lock: a loader still loading waits for its request to end.
    delete gone;
}

uint32_t CActionDB::References(int32_t id) {
    db_registry::ReadGuard guard(&m_registry.m_lock);
    if (id < 0 || static_cast<uint32_t>(id) >= m_registry.m_count) return 0;
    return m_registry.m_entries[id].references;
}

// ---- CActionPUID

CActionPUID::~CActionPUID() {
    for (uint32_t i = 0; i < m_registry.m_count; ++i) {
        delete m_registry.m_entries[i].loader;
        m_registry.m_entries[i].loader = nullptr;
    }
}

void CActionPUID::CreateDrawNode() {
    auto* visible = new CVisibleBase(this, 1);
    new CDrawBase(this, visible, kDbPassMask, 1);
}

void CActionPUID::Resize(uint32_t n) { m_registry.Resize(n); }

// Works as CActionDB::Acquire does, without a choice of heap category.
void CActionPUID::Acquire(int32_t id, const char* path, vqd::cfunctor_function callback, void* user) {
    db_registry::WriteGuard guard(&m_registry.m_lock);
    if (id < 0 || static_cast<uint32_t>(id) >= m_registry.m_count) return;
    PuidRegistryEntry& e = m_registry.m_entries[id];
    if (e.references == 0) {
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
        e.loader = new cpuid_file(path, id, callback, user);
        vqd::heap_pop_category();
    }
    ++e.references;
}

void* CActionPUID::GetData(int32_t id) {
    db_registry::ReadGuard guard(&m_registry.m_lock);
    if (id < 0 || static_cast<uint32_t>(id) >= m_registry.m_count) return nullptr;
    const cpuid_file* loader = m_registry.m_entries[id].loader;
    return loader != nullptr && loader->ready ? loader->buffer : nullptr;
}

bool CActionPUID::IsLoaded(int32_t id) {
    db_registry::ReadGuard guard(&m_registry.m_lock);
    // Unlike in CActionDB, an id out of range answers false here. IsReady depends on it: it
    // indexes the array without a range test of its own.
    if (id < 0 || static_cast<uint32_t>(id) >= m_registry.m_count) return false;
    const cpuid_file* loader = m_registry.m_entries[id].loader;
    return loader != nullptr && loader->IsLoaded();
}

bool CActionPUID::IsReady(int32_t id) {
    if (!IsLoaded(id)) return false;
    db_registry::ReadGuard guard(&m_registry.m_lock);
    const cpuid_file* loader = m_registry.m_entries[id].loader;
    return loader == nullptr || loader->ready;
}

bool CActionPUID::AllLoaded() {
    db_registry::ReadGuard guard(&m_registry.m_lock);
    for (uint32_t i = 0; i < m_registry.m_count; ++i) {
        const cpuid_file* loader = m_registry.m_entries[i].loader;
        if (loader != nullptr && !loader->IsLoaded()) return false;
    }
    return true;
}

// Counts down like CActionDB::Release and also deletes the loader after the lock is given back.
void CActionPUID::Release(int32_t id) {
    cpuid_file* gone = nullptr;
    {
        db_registry::WriteGuard guard(&m_registry.m_lock);
        if (id < 0 || static_cast<uint32_t>(id) >= m_registry.m_count) return;
        PuidRegistryEntry& e = m_registry.m_entries[id];
        if (e.references == 0) return;
        if (--e.references == 0) {
            gone = e.loader;
            e.loader = nullptr;
        }
    }
    delete gone;
}

uint32_t CActionPUID::References(int32_t id) {
    db_registry::ReadGuard guard(&m_registry.m_lock);
    if (id < 0 || static_cast<uint32_t>(id) >= m_registry.m_count) return 0;
    return m_registry.m_entries[id].references;
}

// ---- database entry points

void* GetDbTable(int32_t id) {
    CActionDB* db = db_registry::Db();
    return db != nullptr ? db->GetData(id) : nullptr;
}

// Answers an empty DbTable while the table is not ready, which the readers treat as having no
// cells. The root offset needs no test here because the preparation checked it before the image
// became available.
DbTable DbGetTableRef(int32_t id) {
    void* image = GetDbTable(id);
    if (image == nullptr) return {};
    uint32_t root = 0;
    std::memcpy(&root, static_cast<const uint8_t*>(image) + kDbRootOffsetWord, sizeof root);
    DbTable t;
    t.base = static_cast<const uint8_t*>(image);
    t.header = reinterpret_cast<const DbTableHeader*>(t.base + root);
    return t;
}

void DbTablePath(char* out, int32_t id) {
    const char* suffix = GetLanguageSuffix();
    // The first character of the suffix is skipped, so a suffix of the form "_xx" gives the
    // directory "xx". An empty suffix gives an empty directory name. The buffer behind out must
    // hold kPathChars characters.
    std::snprintf(out, vqd::kPathChars, "data/db.%s/%s/%s.bin", kDbProductWord, suffix[0] != '\0' ? suffix + 1 : "",
                  DbTableName(id));
}

void DbRequestTable(int32_t id, vqd::cfunctor_function callback, void* user, uint32_t heapCategory) {
    CActionDB* db = db_registry::Db();
    if (db == nullptr) return;
    char path[vqd::kPathChars];
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    DbTablePath(path, id);
    db->Acquire(id, path, callback, user, heapCategory);
    vqd::heap_pop_category();
}

void DbSetSchemaCheck(int32_t id, DbSchemaCallback callback) {
    if (CActionDB* db = db_registry::Db()) db->SetSchemaCheck(id, callback);
}

DbSchemaCallback DbGetSchemaCheck(int32_t id) {
    CActionDB* db = db_registry::Db();
    return db != nullptr ? db->GetSchemaCheck(id) : nullptr;
}

bool DbIsTableLoaded(int32_t id) {
    CActionDB* db = db_registry::Db();
    // Without the database action the answer is false, whereas an id out of range answers true
    // through IsLoaded.
    return db != nullptr && db->IsLoaded(id);
}

void DbReleaseTable(int32_t id) {
    if (CActionDB* db = db_registry::Db()) db->Release(id);
}

void DbInitTables() {
    CActionDB* db = db_registry::Db();
    if (db == nullptr) return;
    // The array must have its size before the boot tables are asked for: SetSchemaCheck and
    // Acquire ignore ids at or past the count, which starts at 0.
    db->Resize(kDbTableCount);
    DbLoadBootTables();
}

// Column 1 is expected as a 32-bit value at record offset 0 and column 2 as a 16-bit value right
// behind it at offset 4. Columns not listed are not compared.
void DbSchemaUnitTest(DbSchemaList* list) {
    db_registry::AddColumn(list, 1, kDbRowU32, 0);
    db_registry::AddColumn(list, 2, kDbRowU16, 4);
}
void DbSchemaReactiveObjName(DbSchemaList* list) { db_registry::AddColumn(list, 1, kDbRowString, 0); }
void DbSchemaMsg(DbSchemaList* list) { db_registry::AddColumn(list, 1, kDbRowNested, 0); }
void DbSchemaMsgReplacer(DbSchemaList* list) { db_registry::AddColumn(list, 1, kDbRowNested, 0); }

// Each schema is registered before its table is requested, because the preparation looks it up
// when the file arrives. A table prepared without one is still readable but does not get the
// verified flag.
void DbLoadBootTables() {
    const vqd::cfunctor_function none{};
    DbSetSchemaCheck(db::eID_DB_UNITTEST_TEST, &DbSchemaUnitTest);
    DbRequestTable(db::eID_DB_UNITTEST_TEST, none, nullptr, vqd::eHEAP_CATEGORY_INSTANCE);
    DbSetSchemaCheck(db::eID_MIDDLE_FILE_REACTIVE_OBJ_NAME, &DbSchemaReactiveObjName);
    DbRequestTable(db::eID_MIDDLE_FILE_REACTIVE_OBJ_NAME, none, nullptr, vqd::eHEAP_CATEGORY_INSTANCE);
    DbSetSchemaCheck(db::eID_MSG, &DbSchemaMsg);
    const vqd::cfunctor_function strings(&StringTblOnDbLoaded);
    DbRequestTable(db::eID_MSG, strings, nullptr, vqd::eHEAP_CATEGORY_INSTANCE);
    DbSetSchemaCheck(db::eID_MSG_REPLACER, &DbSchemaMsgReplacer);
    DbRequestTable(db::eID_MSG_REPLACER, none, nullptr, vqd::eHEAP_CATEGORY_INSTANCE);
}

// Answers 0 while the PUID table is not ready. For a name that is not in the table the result is
// the default row stored in its header, so a caller cannot tell a miss from a hit on that row.
uint32_t PuidLookupDbName(const char* name) {
    void* image = GetPuidTable(kPuidDbTableId);
    if (image == nullptr) return 0;
    uint32_t root = 0;
    std::memcpy(&root, static_cast<const uint8_t*>(image) + kDbRootOffsetWord, sizeof root);
    DbTable t;
    t.base = static_cast<const uint8_t*>(image);
    t.header = reinterpret_cast<const DbTableHeader*>(t.base + root);
    return DbTableFindRow(t, name);
}

// ---- PUID entry points

void* GetPuidTable(int32_t id) {
    CActionPUID* puid = db_registry::Puid();
    return puid != nullptr ? puid->GetData(id) : nullptr;
}

void PuidInitTables() {
    CActionPUID* puid = db_registry::Puid();
    if (puid == nullptr) return;
    puid->Resize(kPuidTableCount);
    PuidRequestTable(kPuidDbTableId);
}

// For kPuidDbTableId the path comes out as data/puid.vosk/db.bin.
void PuidRequestTable(int32_t id) { PuidRequestTablePath(id, "data/puid.%s/%s.bin", kDbProductWord, id == kPuidDbTableId ? "db" : ""); }

void PuidRequestTablePath(int32_t id, const char* format, ...) {
    CActionPUID* puid = db_registry::Puid();
    if (puid == nullptr || format == nullptr) return;
    char path[vqd::kPathChars];
    va_list args;
    va_start(args, format);
    // A path too long for the buffer is cut off and still terminated. The request carries an empty
    // callback, so OnLoaded goes straight from the check to setting ready.
    std::vsnprintf(path, sizeof path, format, args);
    va_end(args);
    puid->Acquire(id, path, vqd::cfunctor_function{}, nullptr);
}

bool PuidIsTableLoaded(int32_t id) {
    CActionPUID* puid = db_registry::Puid();
    // Without the PUID action the answer is true, the opposite of DbIsTableLoaded.
    return puid == nullptr || puid->IsLoaded(id);
}

void PuidReleaseTable(int32_t id) {
    if (CActionPUID* puid = db_registry::Puid()) puid->Release(id);
}
