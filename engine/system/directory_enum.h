// Directory enumeration: the entries of a folder that match a wildcard pattern, merging what the mounted
// archives hold with what the disk holds, behind one engine handle of type 7.
#pragma once

#include <cstdint>

#include "engine/system/par_archive.h"

namespace vqd {

using find_entry = archive_dir_entry;
struct find_search;

constexpr uint32_t kFindFail = 0x80004005;  // E_FAIL
constexpr char kFindTag[4] = {'H', 'F', 'N', 'F'};

// A search handle (type 7) whose current entry is the first match of path's wildcard file-name part,
// or 0 when nothing matches.
uint32_t find_open(const char* path);
// 0 with the current entry copied out, after which the search advances; kFindFail when there is no
// current entry or the handle is not a search.
uint32_t find_read(uint32_t handle, find_entry* out);
// Closes the disk search and the archive directory and frees the handle and the record.
void find_close(uint32_t handle);
// Advances the search to its next acceptable entry: 0, or the failure code when none is left.
uint32_t find_next(find_search* search);

}  // namespace vqd
