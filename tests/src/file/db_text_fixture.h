// Db tables 4 (captions of a kind found by their look-up text) and 14 (texts by row and column) loaded
// through the database action from an in-memory pack, for tests of the code that shows their texts. Needs a
// current action manager; starts the handle table and the file system when the test has not, and gives back
// the file manager it found.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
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
#include "tests/support/db_table_writer.h"
#include "tests/support/file_system_fixture.h"
#include "tests/support/par_writer.h"

namespace zelk_test {

// One caption of db table 4: the kind (the table's row), its look-up text and the text shown.
struct DbCaption {
    uint32_t kind;
    std::string key;
    std::string message;
};
// Texts of db table 14 by (row, column).
using DbTextCells = std::map<std::pair<uint32_t, uint32_t>, std::string>;

// Db table 14: row-major, one string field per column up to the last one given; cells not given are "".
inline std::string WriteDbTextTable14(const DbTextCells& cells) {
    uint32_t rows = 1, columns = 1;
    for (const auto& [at, text] : cells) {
        rows = std::max(rows, at.first + 1);
        columns = std::max(columns, at.second + 1);
    }
    DbFileWriter w;
    DbTableSpec t;
    t.row_major = true;
    t.table_id = 14;
    t.row_count = rows;
    t.strings = {""};
    for (uint32_t c = 0; c < columns; ++c) t.fields.push_back({kDbRowString, 8 * c, 0});
    t.records.assign(rows, std::string(size_t(columns) * 8, '\0'));
    for (const auto& [at, text] : cells) {
        db_put<uint64_t>(t.records[at.first], size_t(at.second) * 8, t.strings.size());
        t.strings.push_back(text);
    }
    w.set_root(w.add_table(t));
    return w.bytes;
}

// Db table 4: one row per kind up to the last one given, in the layout the boot schema checks: column 0 a
// word at byte 8, column 1 (at byte 0) the table of the kind's captions, named by their look-up texts, with
// their texts in the column "message".
inline std::string WriteDbCaptionTable4(const std::vector<DbCaption>& captions) {
    uint32_t kinds = 1;
    for (const DbCaption& c : captions) kinds = std::max(kinds, c.kind + 1);
    DbFileWriter w;
    std::vector<uint64_t> nested(kinds, 0);
    for (uint32_t k = 0; k < kinds; ++k) {
        DbTableSpec inner;
        inner.row_major = true;
        inner.column_names = {"message"};
        inner.fields = {{kDbRowString, 0, 0}};
        for (const DbCaption& c : captions) {
            if (c.kind != k) continue;
            std::string record;
            db_put<uint64_t>(record, 0, inner.strings.size());
            inner.strings.push_back(c.message);
            inner.row_names.push_back(c.key);
            inner.records.push_back(record);
        }
        inner.row_count = uint32_t(inner.records.size());
        if (inner.row_count != 0) nested[k] = w.add_table(inner);
    }
    DbTableSpec t;
    t.row_major = true;
    t.table_id = 4;
    t.row_count = kinds;
    t.fields = {{kDbRowU32, 8, 0}, {kDbRowNested, 0, 0}};
    for (uint32_t k = 0; k < kinds; ++k) {
        std::string record(16, '\0');
        db_put<uint64_t>(record, 0, nested[k]);
        t.records.push_back(record);
    }
    w.set_root(w.add_table(t));
    return w.bytes;
}

class ScopedDbTextTables {
public:
    explicit ScopedDbTextTables(const DbTextCells& cells14, const std::vector<DbCaption>& captions4 = {}) {
        vqd::library_context& c = *vqd::g_library_context;
        if (c.handle_slots == nullptr) {
            ownHandles_ = vqd::handle_table_init(4096) == 0;
            vqd::time_init();
        }
        if (c.file_object_block == nullptr) ownFileSystem_ = vqd::file_system_start(64, 0) == 0;
        savedFiles_ = g_pFileManager;
        files_ = new CFileManager(16);
        files_->m_loadingMode = 1;
        files_->m_stepsPerFrame = kFileManagerNoStepLimit;
        g_pFileManager = files_;
        pack_ = write_par({{MemberPath(4), WriteDbCaptionTable4(captions4)}, {MemberPath(14), WriteDbTextTable14(cells14)}});
        archive_ = vqd::archive_mount("data/db.vosk", pack_.data(), pack_.size(), 0, vqd::kArchiveOnMemory);
        if (GetActionById(kActionIdDb) == nullptr) {
            db_ = static_cast<CActionDB*>(CreateAction(kActionIdDb, nullptr));
            if (db_ != nullptr) db_->Resize(kDbTableCount);
        }
        DbRequestTable(4, vqd::cfunctor_function{}, nullptr, 2);
        DbRequestTable(14, vqd::cfunctor_function{}, nullptr, 2);
        eventually([this] {
            files_->Update();
            return !files_->HasPendingRequests();
        });
    }
    ~ScopedDbTextTables() {
        DbReleaseTable(4);
        DbReleaseTable(14);
        if (db_ != nullptr) db_->DestroyNow();
        if (archive_ != 0) vqd::archive_unmount(archive_);
        g_pFileManager = savedFiles_;
        delete files_;
        if (ownFileSystem_) vqd::file_system_stop();
        if (ownHandles_) vqd::handle_table_release();
    }
    ScopedDbTextTables(const ScopedDbTextTables&) = delete;
    ScopedDbTextTables& operator=(const ScopedDbTextTables&) = delete;

    // Both tables are loaded and handed out.
    bool Ready() const { return DbGetTableRef(4).header != nullptr && DbGetTableRef(14).header != nullptr; }

private:
    static std::string MemberPath(int32_t id) {
        char path[260];
        DbTablePath(path, id);
        const std::string prefix = "data/db.vosk/";
        const std::string full = path;
        return full.rfind(prefix, 0) == 0 ? full.substr(prefix.size()) : full;
    }

    bool ownHandles_ = false, ownFileSystem_ = false;
    CFileManager* savedFiles_ = nullptr;
    CFileManager* files_ = nullptr;
    CActionDB* db_ = nullptr;
    std::string pack_;
    uint32_t archive_ = 0;
};

}  // namespace zelk_test
