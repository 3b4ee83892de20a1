// The whole program's loop, headless, on the generated data tree: time to the game loop's first frame
// (and to the device's first present, made while the device starts), CPU time of every thread per frame
// once the loop is steady, the peak resident memory, and the share of the run's CPU that the headless
// graphics device takes. Each run is a child process of its own (the program's globals are its own
// there), started in a fresh folder with the tree written into it.
//
// The device's share is sampled: every thread's instruction pointer is read every 0.1 ms of its CPU time
// in user mode, and a sample counts for the device when it lies in one of the device's functions (or in a
// template made for its types). Each device sample stands for one period of CPU, set against the run's
// whole CPU time (user and system). Time the device spends inside the C library (copies, fills,
// allocation) counts as the library's, so the share is a lower bound of what a call-graph profile shows.
#include <benchmark/benchmark.h>

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <linux/perf_event.h>
#include <sys/syscall.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/gpu/control.h"
#include "platform/os/known_folder.h"
#include "platform/window/control.h"
#include "src/app/startup.h"
#include "tests/support/boot_data_tree.h"

namespace {

constexpr uint64_t kRunFrames = 600;
constexpr uint64_t kSteadyFrom = 60;  // frames of the game loop before this one belong to the start-up
constexpr uint64_t kSamplePeriodNs = 100000;  // one device-share sample per 0.1 ms of a thread's CPU

uint64_t WallNs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return uint64_t(t.tv_sec) * 1000000000u + uint64_t(t.tv_nsec);
}

uint64_t ProcessCpuNs() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return uint64_t(t.tv_sec) * 1000000000u + uint64_t(t.tv_nsec);
}

// What the child measures, handed to the parent through a pipe.
struct RunFigures {
    int exit_code = -1;
    uint64_t frames = 0;
    double first_present_ms = 0;  // the device's first present (start-up presents during device creation)
    double first_frame_ms = 0;    // the game loop's first frame
    double cpu_ms_per_frame = 0;
    double wall_ms_per_frame = 0;
    double peak_rss_mb = 0;
    bool sampled = false;  // false where the system offers no sampling events to this process
    uint64_t samples = 0, device_samples = 0;
    double run_cpu_ms = 0;
};

// ---- the presents: time and CPU at the first, at the start of the steady part and at the last

uint64_t g_start_wall = 0;
uint64_t g_first_present_wall = 0, g_first_frame_wall = 0;
uint64_t g_loop_frames = 0;  // presents made while the game loop runs
uint64_t g_steady_cpu = 0, g_steady_wall = 0;
uint64_t g_last_cpu = 0, g_last_wall = 0, g_last_frame = 0;

void OnPresent(uint64_t n) {
    if (n == 1) g_first_present_wall = WallNs();
    if (g_LoopRunning.load() == 0) return;
    const uint64_t frame = ++g_loop_frames;
    if (frame == 1) g_first_frame_wall = WallNs();
    if (frame == kSteadyFrom) {
        g_steady_cpu = ProcessCpuNs();
        g_steady_wall = WallNs();
    }
    if (frame > kSteadyFrom) {
        g_last_cpu = ProcessCpuNs();
        g_last_wall = WallNs();
        g_last_frame = frame;
    }
}

// ---- the device's code: address ranges of its functions, from the program's own symbol table

struct Range {
    uintptr_t lo, hi;
};
std::vector<Range> g_device_code;

uintptr_t g_load_bias = 0;
int FindBias(dl_phdr_info* info, size_t, void*) {
    g_load_bias = info->dlpi_addr;  // the first object is the program itself
    return 1;
}

bool StartsWith(const char* s, const char* prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

// A function of the device (namespace plat::gpu, mangled "4plat3gpu"), one local to such a function, or
// a standard-library template made for the device's types. Game and engine functions that only take the
// device's types as arguments are not the device's.
bool DeviceSymbol(const char* name) {
    for (const char* own : {"_ZN4plat3gpu", "_ZNK4plat3gpu", "_ZZN4plat3gpu", "_ZZNK4plat3gpu"})
        if (StartsWith(name, own)) return true;
    for (const char* library : {"_ZNSt", "_ZNKSt", "_ZSt", "_ZN9__gnu_cxx", "_ZNK9__gnu_cxx"})
        if (StartsWith(name, library)) return std::strstr(name, "4plat3gpu") != nullptr;
    return false;
}

bool LoadDeviceRanges() {
    dl_iterate_phdr(FindBias, nullptr);
    const int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        close(fd);
        return false;
    }
    void* map = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (map == MAP_FAILED) return false;
    const auto* base = static_cast<const uint8_t*>(map);
    const size_t size = size_t(st.st_size);
    const auto* eh = reinterpret_cast<const Elf64_Ehdr*>(base);
    const bool fits = size >= sizeof(Elf64_Ehdr) && std::memcmp(eh->e_ident, ELFMAG, SELFMAG) == 0 &&
                      eh->e_shoff + uint64_t(eh->e_shnum) * sizeof(Elf64_Shdr) <= size;
    if (fits) {
        const auto* sh = reinterpret_cast<const Elf64_Shdr*>(base + eh->e_shoff);
        for (uint32_t i = 0; i < eh->e_shnum; ++i) {
            if (sh[i].sh_type != SHT_SYMTAB || sh[i].sh_link >= eh->e_shnum) continue;
            const Elf64_Shdr& strs = sh[sh[i].sh_link];
            if (sh[i].sh_offset + sh[i].sh_size > size || strs.sh_offset + strs.sh_size > size) continue;
            const auto* syms = reinterpret_cast<const Elf64_Sym*>(base + sh[i].sh_offset);
            const size_t count = sh[i].sh_size / sizeof(Elf64_Sym);
            const char* names = reinterpret_cast<const char*>(base + strs.sh_offset);
            for (size_t k = 0; k < count; ++k) {
                const Elf64_Sym& s = syms[k];
                if (ELF64_ST_TYPE(s.st_info) != STT_FUNC || s.st_size == 0 || s.st_name >= strs.sh_size) continue;
                if (!DeviceSymbol(names + s.st_name)) continue;
                g_device_code.push_back({uintptr_t(s.st_value) + g_load_bias, uintptr_t(s.st_value + s.st_size) + g_load_bias});
            }
        }
    }
    munmap(map, size);
    std::sort(g_device_code.begin(), g_device_code.end(), [](const Range& a, const Range& b) { return a.lo < b.lo; });
    return !g_device_code.empty();
}

// Samples the instruction pointer of every thread of the process every kSamplePeriodNs of its CPU time
// (user mode), one sampling event per processor, read from their ring buffers by a thread of its own.
class IpSampler {
public:
    bool Start() {
        perf_event_attr a{};
        a.size = sizeof a;
        a.type = PERF_TYPE_SOFTWARE;
        a.config = PERF_COUNT_SW_TASK_CLOCK;
        a.sample_period = kSamplePeriodNs;
        a.sample_type = PERF_SAMPLE_IP;
        a.inherit = 1;  // threads started later are sampled too
        a.exclude_kernel = 1;
        a.exclude_hv = 1;
        const long cpus = sysconf(_SC_NPROCESSORS_ONLN);
        page_ = size_t(sysconf(_SC_PAGESIZE));
        for (long c = 0; c < cpus; ++c) {
            const int fd = int(syscall(SYS_perf_event_open, &a, 0, int(c), -1, 0));
            if (fd < 0) continue;
            void* m = mmap(nullptr, (kRingPages + 1) * page_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (m == MAP_FAILED) {
                close(fd);
                continue;
            }
            rings_.push_back({fd, m, 0});
        }
        if (rings_.empty()) return false;
        reader_ = std::thread([this] {
            while (!stop_.load()) {
                Drain();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            Drain();
        });
        return true;
    }
    void Stop() {
        if (!reader_.joinable()) return;
        stop_.store(true);
        reader_.join();
        for (Ring& r : rings_) {
            munmap(r.map, (kRingPages + 1) * page_);
            close(r.fd);
        }
        rings_.clear();
    }
    uint64_t samples() const { return samples_; }
    uint64_t device_samples() const { return device_samples_; }

private:
    static constexpr size_t kRingPages = 64;
    struct Ring {
        int fd;
        void* map;
        uint64_t tail;
    };

    void Drain() {
        const size_t size = kRingPages * page_;
        for (Ring& r : rings_) {
            auto* meta = static_cast<perf_event_mmap_page*>(r.map);
            const char* data = static_cast<const char*>(r.map) + page_;
            const uint64_t head = __atomic_load_n(&meta->data_head, __ATOMIC_ACQUIRE);
            while (r.tail < head) {
                perf_event_header h;
                Copy(data, size, r.tail, &h, sizeof h);
                if (h.size == 0) break;
                if (h.type == PERF_RECORD_SAMPLE && h.size >= sizeof h + 8) {
                    uint64_t ip = 0;
                    Copy(data, size, r.tail + sizeof h, &ip, 8);
                    ++samples_;
                    if (InDevice(uintptr_t(ip))) ++device_samples_;
                }
                r.tail += h.size;
            }
            __atomic_store_n(&meta->data_tail, r.tail, __ATOMIC_RELEASE);
        }
    }
    static void Copy(const char* data, size_t size, uint64_t at, void* out, size_t n) {
        const size_t off = size_t(at % size);
        const size_t first = std::min(n, size - off);
        std::memcpy(out, data + off, first);
        std::memcpy(static_cast<char*>(out) + first, data, n - first);
    }
    static bool InDevice(uintptr_t pc) {
        auto it = std::upper_bound(g_device_code.begin(), g_device_code.end(), pc,
                                   [](uintptr_t v, const Range& r) { return v < r.hi; });
        return it != g_device_code.end() && it->lo <= pc;
    }

    size_t page_ = 4096;
    std::vector<Ring> rings_;
    std::thread reader_;
    std::atomic<bool> stop_{false};
    uint64_t samples_ = 0, device_samples_ = 0;
};

// ---- one run in a child

RunFigures RunChild(const std::string& folder) {
    RunFigures f;
    setenv("HOME", folder.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder + "/.local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (folder + "/.cache").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (folder + "/Documents").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (folder + "/run").c_str(), 1);
    plat::os::set_known_folder_root(folder);
    if (chdir(folder.c_str()) != 0) return f;
    if (std::freopen((folder + "/stderr.txt").c_str(), "w", stderr) == nullptr) return f;
    plat::window::control().set_headless_frames(int64_t(kRunFrames));
    plat::gpu::control().set_present_observer(OnPresent);
    IpSampler sampler;
    const bool sampling = LoadDeviceRanges() && sampler.Start();
    const uint64_t cpu_before = ProcessCpuNs();
    g_start_wall = WallNs();
    f.exit_code = WinMain(nullptr, nullptr, "-Dupli", 1);
    f.run_cpu_ms = double(ProcessCpuNs() - cpu_before) / 1e6;
    if (sampling) sampler.Stop();
    plat::gpu::control().set_present_observer(nullptr);
    f.sampled = sampling;
    f.samples = sampler.samples();
    f.device_samples = sampler.device_samples();
    f.frames = plat::window::control().frames_presented();
    f.first_present_ms = g_first_present_wall ? double(g_first_present_wall - g_start_wall) / 1e6 : 0;
    f.first_frame_ms = g_first_frame_wall ? double(g_first_frame_wall - g_start_wall) / 1e6 : 0;
    const uint64_t steady = g_last_frame > kSteadyFrom ? g_last_frame - kSteadyFrom : 0;
    if (steady) {
        f.cpu_ms_per_frame = double(g_last_cpu - g_steady_cpu) / 1e6 / double(steady);
        f.wall_ms_per_frame = double(g_last_wall - g_steady_wall) / 1e6 / double(steady);
    }
    rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    f.peak_rss_mb = double(ru.ru_maxrss) / 1024.0;
    return f;
}

bool RunOnce(RunFigures* out, std::string* why) {
    char tmpl[] = "/tmp/zelk_program_loop_XXXXXX";
    if (mkdtemp(tmpl) == nullptr) {
        *why = "no temporary folder";
        return false;
    }
    const std::string folder = tmpl;
    if (zelk_test::write_boot_data_tree(folder, why).empty()) return false;
    int fds[2];
    if (pipe(fds) != 0) {
        *why = "no pipe";
        return false;
    }
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const RunFigures f = RunChild(folder);
        const ssize_t put = write(fds[1], &f, sizeof f);
        std::fflush(nullptr);
        _exit(put == ssize_t(sizeof f) ? 0 : 1);
    }
    close(fds[1]);
    RunFigures f;
    const ssize_t got = read(fds[0], &f, sizeof f);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (got != ssize_t(sizeof f) || f.exit_code != 0 || f.frames < kRunFrames) {
        *why = "the run did not finish its frames; its error output is in " + folder + "/stderr.txt";
        return false;
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    *out = f;
    return true;
}

void BM_ProgramLoop(benchmark::State& state) {
    RunFigures f;
    for (auto _ : state) {
        std::string why;
        if (!RunOnce(&f, &why)) {
            state.SkipWithError(why.c_str());
            return;
        }
        state.SetIterationTime(double(f.frames) * f.wall_ms_per_frame / 1e3);
    }
    state.counters["first_present_ms"] = f.first_present_ms;
    state.counters["first_frame_ms"] = f.first_frame_ms;
    state.counters["cpu_ms_per_frame"] = f.cpu_ms_per_frame;
    state.counters["wall_ms_per_frame"] = f.wall_ms_per_frame;
    state.counters["peak_rss_mb"] = f.peak_rss_mb;
    if (!f.sampled) {
        state.SetLabel("device share not sampled: no perf events for this process");
        return;
    }
    // The device's samples, each standing for one sample period of CPU, against all the run's CPU time
    // (user and system).
    const double device_ms = double(f.device_samples) * double(kSamplePeriodNs) / 1e6;
    state.counters["device_cpu_pct"] = f.run_cpu_ms > 0 ? 100.0 * device_ms / f.run_cpu_ms : 0;
    state.counters["device_sample_pct"] = f.samples ? 100.0 * double(f.device_samples) / double(f.samples) : 0;
    state.counters["cpu_samples"] = double(f.samples);
}
BENCHMARK(BM_ProgramLoop)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
