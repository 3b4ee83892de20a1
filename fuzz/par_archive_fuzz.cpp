// Mounts arbitrary bytes as a par archive, in memory and from a file, in all three kinds, and reads
// every member it names: any read or write outside the block or a member's buffer is a finding.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/system/file_request.h"
#include "engine/system/file_system.h"
#include "engine/system/handle.h"
#include "engine/system/par_archive.h"
#include "engine/system/time.h"

namespace {

constexpr uint32_t kMaxMember = 1u << 20;
constexpr uint32_t kMaxWalk = 256;

struct Engine {
    std::string file;
    Engine() {
        vqd::handle_table_init(4096);
        vqd::time_init();
        vqd::file_system_start(64, 0);
        char name[] = "/tmp/par_fuzz_XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) close(fd);
        file = name;
    }
    ~Engine() {
        vqd::file_system_stop();
        vqd::handle_table_release();
        std::remove(file.c_str());
    }
};

Engine& engine() {
    static Engine e;
    return e;
}

// Reads every file the archive's folders name, by index and through the enumeration.
void walk(vqd::csl_archive* a) {
    std::vector<uint8_t> out;
    char name[64];
    for (uint32_t folder = 0; folder < a->folder_total && folder < kMaxWalk; ++folder) {
        for (uint32_t i = 0; i < a->folder_count(folder) && i < kMaxWalk; ++i) a->child_folder_name(folder, i, name, sizeof name);
        for (uint32_t i = 0; i < a->file_count(folder) && i < kMaxWalk; ++i) {
            a->child_file_name(folder, i, name, sizeof name);
            uint32_t found = 0;
            a->find(name, &found);
            const uint32_t index = a->child_file(folder, i);
            const uint32_t size = a->file_size(index);
            if (size > kMaxMember) continue;
            out.assign(size, 0);
            if (a->flags & vqd::kArchiveOnMemory) a->read_file(index, out.data(), size);
        }
    }
}

void mount_in_memory(const uint8_t* data, size_t size, uint32_t kind) {
    // A block of exactly the input's size, so a read past its end is caught.
    void* block = std::malloc(size);
    if (block == nullptr) return;
    std::memcpy(block, data, size);
    const uint32_t h = vqd::archive_mount("fuzz/mem", block, size, 0, kind);
    if (h != 0) {
        vqd::csl_archive* a = vqd::archive_acquire(h);
        walk(a);
        a->release();
        vqd::archive_unmount(h);
    }
    std::free(block);
}

void mount_from_file(const uint8_t* data, size_t size, uint32_t kind) {
    const std::string& path = engine().file;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    const uint32_t h = vqd::archive_load_sync(path.c_str(), kind, nullptr, "/tmp/par_fuzz_mount");
    if (h == 0) return;
    vqd::csl_archive* a = vqd::archive_acquire(h);
    walk(a);
    // Every member through the engine's reads, as the game reads them.
    std::vector<uint8_t> out;
    char name[64];
    for (uint32_t i = 0; i < a->file_count(0) && i < kMaxWalk; ++i) {
        a->child_file_name(0, i, name, sizeof name);
        const uint32_t f2 = vqd::file_open_read((std::string("/tmp/par_fuzz_mount/") + name).c_str());
        if (f2 == 0) continue;
        const int64_t n = vqd::file_get_size(f2);
        if (n >= 0 && n <= kMaxMember) {
            out.assign(static_cast<size_t>(n) + 1, 0);
            vqd::file_read(f2, out.data(), static_cast<uint32_t>(out.size()));
        }
        vqd::file_close(f2);
    }
    a->release();
    vqd::archive_unmount(h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    engine();
    mount_in_memory(data, size, vqd::kArchiveOnMemory);
    for (uint32_t kind : {0u, vqd::kArchiveOnMemory, vqd::kArchiveCompact}) mount_from_file(data, size, kind);
    return 0;
}
