// Minimal for now: no archive serves any path.
#include "engine/system/archive_file_access.h"

#include "engine/base/allocator.h"

namespace vqd {

void* csl_file_access_archive::operator new(size_t size) { return mem_alloc(size, 16); }
void csl_file_access_archive::operator delete(void* block) { mem_free(block); }
bool csl_file_access_archive::open_read(const char*, uint32_t) { return false; }
bool csl_file_access_archive::open_write(const char*, uint32_t) { return false; }
bool csl_file_access_archive::remove(const char*) { return false; }
bool csl_file_access_archive::close(uint32_t) { return true; }
bool csl_file_access_archive::exists(const char*) { return false; }
int64_t csl_file_access_archive::read(uint32_t, void*, uint32_t) { return -1; }
int64_t csl_file_access_archive::write(uint32_t, const void*, uint32_t) { return -1; }
int64_t csl_file_access_archive::size(uint32_t) { return -1; }
int64_t csl_file_access_archive::seek(uint32_t, int64_t, uint32_t) { return -1; }
int64_t csl_file_access_archive::read_at(uint32_t file, void* buffer, uint32_t count, uint64_t offset) {
    seek(file, static_cast<int64_t>(offset), 0);
    return read(file, buffer, count);
}

}  // namespace vqd
