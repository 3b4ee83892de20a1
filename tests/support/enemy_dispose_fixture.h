// A disposition parsed from bytes the enemy-disposition writer made, as its loader parses a file it read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "src/file/file_base.h"
#include "src/file/file_enemy_dispose.h"
#include "tests/support/enemy_dispose_writer.h"

namespace zelk_test {

// A loaded disposition holding the records `spec` describes (the caller owns it, or hands it to the placement manager).
inline CFileEnemyDispose* load_enemy_dispose(const DisposeFileSpec& spec,
                                             const char* path = "data/enemy_dispose/ene_test_0001.bin") {
    const std::string bytes = write_enemy_dispose(spec);
    auto* file = new CFileEnemyDispose(path, 2, 1, 0, kFileLoadAlloc, 0);
    file->externalBuffer = true;
    file->buffer = const_cast<char*>(bytes.data());
    CFileBase::OnLoadComplete(file, uint32_t(bytes.size()), 1, 0);
    file->buffer = nullptr;
    return file;
}

// A loaded pack of dispositions, one member per description in order, as a pack read from memory leaves it (the
// caller owns it, or hands it to the placement manager).
// A generated pack picks the member nearest a place; another always its first.
inline CFileArchiveEnemyDispose* load_enemy_dispose_pack(const std::vector<DisposeFileSpec>& specs, int32_t generated = 0,
                                                         const char* path = "data/enemy_dispose/ene_test.par") {
    auto* pack = new CFileArchiveEnemyDispose(path, 2, 1, generated, kFileLoadAlloc);
    CFileArchiveEnemyDispose::Node* last = pack->members;
    for (const DisposeFileSpec& spec : specs) {
        last->loader = load_enemy_dispose(spec);
        last->next = new CFileArchiveEnemyDispose::Node{nullptr, nullptr};
        last = last->next;
        ++pack->memberCount;
    }
    CFileBase::OnLoadComplete(pack, 0, 1, 0);  // no bytes: the members are already in
    return pack;
}

}  // namespace zelk_test
