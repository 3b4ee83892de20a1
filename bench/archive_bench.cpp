// Reading a member of a mounted par archive against reading the same bytes as a loose file, a packed
// member against decoding its stream alone, and KVLZ version 1 and 2 decoding against zlib inflating
// the same data.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/system/file_request.h"
#include "engine/system/file_system.h"
#include "engine/system/handle.h"
#include "engine/system/kvlz.h"
#include "engine/system/par_archive.h"
#include "engine/system/time.h"

namespace {

// Shared by every buffer and byte count here: each packed form must unpack to exactly this many
// bytes, so the rates of all the benchmarks compare directly.
constexpr uint32_t kMemberSize = 1u << 20;

// Text-like bytes that compress to about a third.
std::vector<uint8_t> sample(size_t n) {
    std::vector<uint8_t> s(n);
    // The fixed seed gives the same bytes on every call, so the archive benchmarks and the decode
    // benchmarks work on identical data.
    uint32_t x = 12345;
    static const char words[][8] = {"stage", "enemy", "heat", "map", "camera", "motion", "talk", "sound"};
    size_t i = 0;
    while (i < n) {
        // Unsigned arithmetic, so the overflow wraps by definition. Bits 16 to 18 then pick one of
        // the eight words, and bits 8 to 11 pick the separator after it.
        x = x * 1103515245u + 12345u;
        const char* w = words[(x >> 16) & 7];
        // The bound on i cuts the last word short where needed, so exactly n bytes are written.
        for (size_t k = 0; w[k] != '\0' && i < n; ++k) s[i++] = static_cast<uint8_t>(w[k]);
        // One of sixteen characters from the space (32) to the slash (47).
        if (i < n) s[i++] = static_cast<uint8_t>(' ' + ((x >> 8) & 15));
    }
    return s;
}

void put32(std::string& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }

// An archive with one member "data.bin" at a sector boundary: plain, or a KVLZ stream of `unpacked` bytes.
std::string archive_of(const std::vector<uint8_t>& member, uint32_t unpacked, bool compressed) {
    // The tables fit in the first 2048 bytes and the member's data follows. The zero fill also
    // ends both names and leaves every field not set below at 0.
    std::string b(2048 + member.size(), '\0');
    std::memcpy(&b[0], "PARC", 4);
    put32(b, 16, 1);
    // The directory table begins after the 32-byte header and two 64-byte name slots, at 160; its
    // single 32-byte record puts the file table at 192.
    put32(b, 20, 32 + 128);
    put32(b, 24, 1);
    put32(b, 28, 32 + 128 + 32);
    b[32] = '.';
    std::memcpy(&b[96], "data.bin", 8);
    put32(b, 160 + 8, 1);  // root: one file, the first
    // The top bit marks a packed member. The two sizes that follow, unpacked and stored, are equal
    // for a plain member.
    put32(b, 192, compressed ? 0x80000000u : 0u);
    put32(b, 192 + 4, unpacked);
    put32(b, 192 + 8, static_cast<uint32_t>(member.size()));
    put32(b, 192 + 12, 2048);
    std::memcpy(&b[2048], member.data(), member.size());
    return b;
}

void write_file(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

struct Files {
    std::string dir;
    std::string loose;
    std::string member;
    std::string packed_member;
    uint32_t archive = 0;
    uint32_t packed_archive = 0;
    Files() {
        // A writable array, because mkdtemp replaces the X's in place.
        char name[] = "/tmp/archive_bench_XXXXXX";
        dir = mkdtemp(name);
        vqd::handle_table_init(4096);
        vqd::time_init();
        vqd::file_system_start(128, 0);
        const std::vector<uint8_t> bytes = sample(kMemberSize);
        loose = dir + "/loose.bin";
        write_file(loose, std::string(bytes.begin(), bytes.end()));
        write_file(dir + "/pack.par", archive_of(bytes, kMemberSize, false));
        archive = vqd::archive_load_sync((dir + "/pack.par").c_str(), 0, nullptr, nullptr);
        // The member's path goes through the archive's name without its extension, so read_whole
        // opens loose files and members in the same way.
        member = dir + "/pack/data.bin";
        std::vector<uint8_t> stream(kMemberSize);
        const int32_t n = vqd::kvlz_compress_into(stream.data(), kMemberSize, bytes.data(), kMemberSize, 2);
        // A result of zero or less leaves an empty stream.
        stream.resize(n > 0 ? size_t(n) : 0);
        write_file(dir + "/packed.par", archive_of(stream, kMemberSize, true));
        packed_archive = vqd::archive_load_sync((dir + "/packed.par").c_str(), 0, nullptr, nullptr);
        packed_member = dir + "/packed/data.bin";
    }
    // Takes things down in the reverse order of the constructor: archives, file system, handle
    // table. The files go before the directory, since rmdir removes only an empty one.
    ~Files() {
        vqd::archive_unmount(archive);
        vqd::archive_unmount(packed_archive);
        vqd::file_system_stop();
        vqd::handle_table_release();
        for (const char* f : {"/loose.bin", "/pack.par", "/packed.par"}) std::remove((dir + f).c_str());
        rmdir(dir.c_str());
    }
};

// Built on first use, and the callers ask for it before their timed loop starts, so the set-up is
// not measured.
Files& files() {
    static Files f;
    return f;
}

// Opening and closing are part of each timed iteration, not only the read.
void read_whole(benchmark::State& state, const std::string& path) {
    std::vector<uint8_t> out(kMemberSize);
    for (auto _ : state) {
        const uint32_t f = vqd::file_open_read(path.c_str());
        const int64_t got = vqd::file_read(f, out.data(), kMemberSize);
        vqd::file_close(f);
        if (got != kMemberSize) state.SkipWithError("short read");
        benchmark::DoNotOptimize(out.data());
    }
    // Counts unpacked bytes, so a packed member's rate can be set beside a loose file's.
    state.SetBytesProcessed(int64_t(state.iterations()) * kMemberSize);
}

void BM_ReadArchiveMember(benchmark::State& state) { read_whole(state, files().member); }
void BM_ReadLooseFile(benchmark::State& state) { read_whole(state, files().loose); }
// A KVLZ version-2 member of the same bytes, read and decoded while its pieces arrive: compare with
// BM_KvlzV2Decode, the decode alone.
void BM_ReadPackedArchiveMember(benchmark::State& state) { read_whole(state, files().packed_member); }
// Rated by wall clock: the default, the calling thread's processor time, would leave out time
// spent waiting for a read.
BENCHMARK(BM_ReadArchiveMember)->UseRealTime();
BENCHMARK(BM_ReadLooseFile)->UseRealTime();
BENCHMARK(BM_ReadPackedArchiveMember)->UseRealTime();

struct Streams {
    // Filled by its initializer before the constructor body runs, which compresses from it.
    std::vector<uint8_t> plain = sample(kMemberSize);
    std::vector<uint8_t> v1, v2, zlib;
    Streams() {
        for (uint32_t version : {1u, 2u}) {
            std::vector<uint8_t>& out = version == 1 ? v1 : v2;
            out.resize(plain.size());
            const int32_t n = vqd::kvlz_compress_into(out.data(), uint32_t(out.size()), plain.data(), uint32_t(plain.size()), version);
            out.resize(n > 0 ? size_t(n) : 0);
        }
        // n goes in as the worst-case capacity and comes back as the real length, hence the second
        // resize.
        uLongf n = compressBound(plain.size());
        zlib.resize(n);
        compress2(zlib.data(), &n, plain.data(), plain.size(), 9);
        zlib.resize(n);
    }
};

const Streams& streams() {
    static const Streams s;
    return s;
}

void decode(benchmark::State& state, const std::vector<uint8_t>& stream) {
    std::vector<uint8_t> out(kMemberSize);
    for (auto _ : state) {
        if (vqd::kvlz_decompress(out.data(), kMemberSize, stream.data(), uint32_t(stream.size())) < 0)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kMemberSize);
    // The compressed size, shown so that speed can be weighed against compression.
    state.counters["stored"] = double(stream.size());
}

void BM_KvlzV1Decode(benchmark::State& state) { decode(state, streams().v1); }
void BM_KvlzV2Decode(benchmark::State& state) { decode(state, streams().v2); }
void BM_ZlibInflate(benchmark::State& state) {
    const Streams& s = streams();
    std::vector<uint8_t> out(kMemberSize);
    for (auto _ : state) {
        // Set again for every iteration, because uncompress overwrites it with the length it
        // produced.
        uLongf n = kMemberSize;
        if (uncompress(out.data(), &n, s.zlib.data(), s.zlib.size()) != Z_OK) state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kMemberSize);
    state.counters["stored"] = double(s.zlib.size());
}
// zlib inflating the very chunk streams of the KVLZ version-2 stream, each with zlib's own one-call
// inflate: the same deflate data as BM_KvlzV2Decode (whose 4 KB-window chunks inflate more slowly than the
// 32 KB-window stream of BM_ZlibInflate).
void BM_ZlibInflateKvlzChunks(benchmark::State& state) {
    const std::vector<uint8_t>& v2 = streams().v2;
    std::vector<uint8_t> out(kMemberSize);
    for (auto _ : state) {
        size_t at = vqd::kKvlzHeaderSize, produced = 0;
        // A chunk begins with a five-byte header, so the walk goes on only while a whole header is
        // left and output is still due.
        while (at + 5 <= v2.size() && produced < kMemberSize) {
            const uint8_t* h = v2.data() + at;
            // A 23-bit big-endian size that includes the header: bytes 00 01 2C give 300, of which
            // 295 are payload. The top bit of the first byte is a flag and is masked off.
            const uint32_t size = uint32_t(h[0] & 0x7F) << 16 | uint32_t(h[1]) << 8 | h[2];
            // Stored less one, so 16 bits cover 1 to 65536: bytes 0F FF give 4096.
            const uint32_t raw = (uint32_t(h[3]) << 8 | h[4]) + 1;
            uLongf n = raw;
            // The flag marks a chunk kept uncompressed, which is copied as it is.
            if (h[0] & 0x80) {
                std::memcpy(out.data() + produced, h + 5, raw);
            } else if (uncompress(out.data() + produced, &n, h + 5, size - 5) != Z_OK || n != raw) {
                state.SkipWithError("inflate failed");
                break;
            }
            produced += raw;
            at += size;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kMemberSize);
}
BENCHMARK(BM_KvlzV1Decode);
BENCHMARK(BM_KvlzV2Decode);
BENCHMARK(BM_ZlibInflate);
BENCHMARK(BM_ZlibInflateKvlzChunks);

}  // namespace
