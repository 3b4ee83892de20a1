// Reading a 64 MiB file through the engine's asynchronous readers (one request, served by reader 0 in
// 64 KB pieces) against a plain read() loop over the same file in 64 KB reads. The page cache is warmed
// before either runs, so the figure is the readers' overhead, not the disk's speed.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/system/engine_start.h"
#include "engine/system/file_request.h"

namespace {

constexpr size_t kFileBytes = size_t{64} << 20;
constexpr size_t kChunk = 0x10000;

// The test file, written once and removed at exit; started engine around it.
struct Setup {
    std::string path;
    std::vector<char> buffer;

    Setup() : buffer(kFileBytes) {
        char name[] = "/tmp/zelk_file_read_bench_XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0) std::abort();
        path = name;
        for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<char>(i * 131 + (i >> 12));
        size_t written = 0;
        while (written < kFileBytes) {
            const ssize_t n = write(fd, buffer.data() + written, kFileBytes - written);
            if (n <= 0) std::abort();
            written += static_cast<size_t>(n);
        }
        close(fd);
        vqd::engine_start(0x400000);
        warm();
    }
    ~Setup() {
        vqd::engine_stop();
        unlink(path.c_str());
    }
    void warm() {
        const int fd = open(path.c_str(), O_RDONLY);
        while (read(fd, buffer.data(), kChunk) > 0) {
        }
        close(fd);
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

void BM_EngineReaders(benchmark::State& state) {
    Setup& s = setup();
    for (auto _ : state) {
        const uint32_t file = vqd::file_open_read(s.path.c_str());
        const int64_t got = vqd::file_read(file, s.buffer.data(), static_cast<uint32_t>(kFileBytes));
        vqd::file_close(file);
        if (got != static_cast<int64_t>(kFileBytes)) state.SkipWithError("short read");
        benchmark::DoNotOptimize(s.buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileBytes));
}
BENCHMARK(BM_EngineReaders)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainReadLoop(benchmark::State& state) {
    Setup& s = setup();
    for (auto _ : state) {
        const int fd = open(s.path.c_str(), O_RDONLY);
        size_t done = 0;
        ssize_t n;
        while (done < kFileBytes && (n = read(fd, s.buffer.data() + done, std::min(kChunk, kFileBytes - done))) > 0)
            done += static_cast<size_t>(n);
        close(fd);
        if (done != kFileBytes) state.SkipWithError("short read");
        benchmark::DoNotOptimize(s.buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileBytes));
}
BENCHMARK(BM_PlainReadLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
