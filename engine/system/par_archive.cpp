// Minimal for now: no archive can be mounted yet, so no path lies in an archive.
#include "engine/system/par_archive.h"

namespace vqd {

uint32_t archive_list_at(const char*, archive_handle_array*) { return 0; }

uint32_t archive_dir_open(uint32_t, const char*) { return 0; }

uint32_t archive_dir_read(uint32_t, archive_dir_entry* entry) {
    if (entry != nullptr) *entry = archive_dir_entry{};
    return kArchiveFail;
}

uint32_t archive_dir_close(uint32_t) { return 0; }

int64_t isl_archive::read_stream(uint32_t, uint32_t) { return -1; }

uint32_t archive_file_entry(uint32_t, uint32_t, par_file_entry* entry) {
    if (entry != nullptr) *entry = par_file_entry{};
    return kArchiveFail;
}

}  // namespace vqd
