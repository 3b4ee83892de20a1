// Gives a heat-action manager a table written by the test: the bytes stand in for what the table loader
// delivered (converted by the loader's own data hook), then the names are resolved as the first frame does.
// Header-only: only tests that link the heat-action area include it.
#pragma once

#include <cstring>
#include <string>

#include "engine/base/heap.h"
#include "src/file/file_hact.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_table.h"

namespace zelk_test {

// Installs `bytes` (kept alive by the caller) as the table of `resources`; true when the loader accepted it.
inline bool InstallHActTable(HACT::ResourceManager* resources, std::string& bytes) {
    if (resources == nullptr || resources->table == nullptr) return false;
    CFileHActCsv* t = resources->table;
    // The table's own read is settled first: marked loaded while it is still queued, the file manager
    // would later complete it on a loader that may be gone by then.
    t->CancelLoad();
    t->WaitLoaded();
    if (!t->externalBuffer && t->buffer != nullptr) vqd::heap_free(t->buffer);
    t->buffer = nullptr;
    t->externalBuffer = true;
    t->buffer = bytes.data();
    t->size = uint32_t(bytes.size());
    t->result = 1;
    t->loaded = true;
    t->data = nullptr;
    t->header = nullptr;
    t->OnLoaded(t->size, 1, 0);
    return t->data != nullptr;
}

// The same for a manager, followed by its first-frame set-up (names resolved, played bits allocated).
inline bool InstallHActTable(CActionHActManager* manager, std::string& bytes) {
    if (manager == nullptr || !InstallHActTable(manager->GetResources(), bytes)) return false;
    manager->OnFirstFrame();
    return true;
}

}  // namespace zelk_test
