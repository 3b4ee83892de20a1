// The kinds' name table (database table 13) as the database loader reads it, and a loader for it: a pack
// mounted at "data/db.vosk" with the table written from rows, requested through the database action and
// stepped until it has arrived.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/system/par_archive.h"
#include "src/action/action_manager.h"
#include "src/file/db_registry.h"
#include "src/file/db_table.h"
#include "src/file/file_manager.h"
#include "tests/support/db_table_writer.h"
#include "tests/support/file_system_fixture.h"
#include "tests/support/par_writer.h"

namespace robj_test {

// One row of the kinds' name table: its row name, name cell, text cell and whether it is present.
struct NameRow {
    std::string rowName;
    std::string name;
    std::string text;
    bool present = true;
};

// Database table 13, row-major: the text column (1) first in each record, then the name column (0); with
// withText false the text column's descriptor is marked absent.
inline std::string WriteNameTable13(const std::vector<NameRow>& rows, bool withText = true) {
    zelk_test::DbFileWriter w;
    zelk_test::DbTableSpec t;
    t.row_major = true;
    t.table_id = 13;
    t.row_count = uint32_t(rows.size());
    t.strings = {""};
    t.fields = {{kDbRowString, 8, 0}, {kDbRowString, withText ? 0u : 0xFFFFFFFFu, 0}};
    t.presence_bits.assign((rows.size() + 31) / 32, 0);
    for (size_t r = 0; r < rows.size(); ++r) {
        std::string record(16, '\0');
        zelk_test::db_put<uint64_t>(record, 0, t.strings.size());
        t.strings.push_back(rows[r].text);
        zelk_test::db_put<uint64_t>(record, 8, t.strings.size());
        t.strings.push_back(rows[r].name);
        t.records.push_back(record);
        t.row_names.push_back(rows[r].rowName);
        if (rows[r].present) t.presence_bits[r / 32] |= 1u << (r % 32);
    }
    w.set_root(w.add_table(t));
    return w.bytes;
}

// The pack member that holds table 13, relative to the "data/db.vosk" mount.
inline std::string NameTableMember() {
    char path[260];
    DbTablePath(path, 13);
    const std::string prefix = "data/db.vosk/";
    std::string member = path;
    if (member.rfind(prefix, 0) == 0) member = member.substr(prefix.size());
    return member;
}

// Mounts `pack` (kept by the caller) holding table 13 at "data/db.vosk", requests the table and steps `files`
// until it has arrived. Needs the database action to exist. Answers the mount handle (0 on failure).
inline uint32_t LoadNameTable13(CFileManager* files, std::string& pack, const std::vector<NameRow>& rows,
                                bool withText = true) {
    pack = zelk_test::write_par({{NameTableMember(), WriteNameTable13(rows, withText)}});
    const uint32_t archive =
        vqd::archive_mount("data/db.vosk", pack.data(), pack.size(), 0, vqd::kArchiveOnMemory);
    if (archive == 0) return 0;
    DbRequestTable(13, vqd::cfunctor_function{}, nullptr, 2);
    EXPECT_TRUE(zelk_test::eventually([files] {
        files->Update();
        return !files->HasPendingRequests();
    }));
    return archive;
}

}  // namespace robj_test
