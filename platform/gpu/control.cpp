// The control side: display profile, failure knobs, validation errors and counters.
#include "platform/gpu/control.h"

#include <atomic>
#include <cassert>
#include <cstdio>
#include <mutex>
#include <set>
#include <utility>

#include "platform/gpu/gpu_internal.h"
#include "platform/gpu/interface_library.h"

namespace plat::gpu {
namespace {

// Orders (call, message) pairs, and finds a pair of views among them without making strings of them.
struct text_pair_less {
    using is_transparent = void;
    // Both sides are viewed as string_view pairs, so a stored pair of strings and a looked-up pair
    // of views compare alike: by call first, then by message. The is_transparent member is what
    // lets std::set::find accept the views.
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
        return std::pair<std::string_view, std::string_view>(a.first, a.second) <
               std::pair<std::string_view, std::string_view>(b.first, b.second);
    }
};

// The process-wide state behind gpu_control. The plain members (profile, errors, error_total,
// printed, unsupported, extension_app_name) are touched under lock; the atomics are read and
// written without it, so checking a knob or counting a draw never waits for the mutex.
struct control_data {
    mutable std::mutex lock;
    display_profile profile = default_display_profile();
    std::vector<validation_error> errors;  // the first kMaxKeptErrors reports
    size_t error_total = 0;                 // every report since the last reset
    std::set<std::pair<std::string, std::string>, text_pair_less> printed;  // (call, message) pairs already printed
    std::vector<bool> unsupported = std::vector<bool>(kFormatCount, false);
    std::string extension_app_name;
    // For the result knobs, ok means that no failure is set.
    std::atomic<result> device_failure{ok};
    std::atomic<result> swap_chain_failure{ok};
    std::atomic<result> present_failure{ok};
    std::atomic<int> map_failures{0};
    // Signed and 64 bits wide, so the largest uint32_t count still fits as a positive number.
    std::atomic<int64_t> device_failures_left{0};
    std::atomic<result> next_device_failure{ok};
    std::atomic<int64_t> query_creations_before_failure{-1};  // -1: none planned
    std::atomic<result> query_creation_failure{ok};
    std::atomic<bool> mode_list_fails{false};
    std::atomic<bool> query_never{false};
    std::atomic<uint32_t> query_latency{0};
    std::atomic<uint32_t> extension_vendor{0};
    std::atomic<bool> extension_fails{false};
    std::atomic<uint32_t> quality_levels{1};
#ifdef NDEBUG
    std::atomic<bool> break_on_error{false};
#else
    std::atomic<bool> break_on_error{true};
#endif
    std::atomic<uint64_t> presents{0};
    std::atomic<void (*)(uint64_t)> present_observer{nullptr};
    std::atomic<void (*)(context&)> draw_observer{nullptr};
    std::atomic<void (*)(context&)> dispatch_observer{nullptr};
    std::atomic<uint64_t> devices{0};
    std::atomic<int64_t> objects{0};
};

// Built on the first call, so it can be used from another static's constructor; the language makes
// that first call thread-safe.
control_data& data() {
    static control_data d;
    return d;
}

struct size_wh {
    uint32_t w, h;
};
constexpr size_wh kUsualSizes[] = {
    {640, 480},   {720, 480},   {800, 600},   {1024, 768},  {1152, 864},  {1280, 720},  {1280, 768},
    {1280, 800},  {1280, 960},  {1280, 1024}, {1360, 768},  {1366, 768},  {1440, 900},  {1600, 900},
    {1600, 1024}, {1680, 1050}, {1920, 1080}, {1920, 1200}, {2560, 1440}, {3840, 2160},
};

}  // namespace

// Gives two modes for each size that fits, 60000/1001 before 60/1, in the order of the table. For
// 1920 x 1080, 17 sizes fit, which makes 34 modes.
std::vector<mode_desc> usual_modes(uint32_t width, uint32_t height) {
    std::vector<mode_desc> modes;
    for (const size_wh& s : kUsualSizes) {
        // Both sides must fit: 1920 x 1200 is left out for a 1920 x 1080 desktop because of its
        // height alone.
        if (s.w > width || s.h > height) continue;
        for (rational r : {rational{60000, 1001}, rational{60, 1}}) {
            mode_desc m;
            m.width = s.w;
            m.height = s.h;
            m.refresh_rate = r;
            m.format = format::b8g8r8a8_unorm;
            modes.push_back(m);
        }
    }
    return modes;
}

display_profile default_display_profile() {
    display_profile p;
    adapter_profile a;
    output_profile o;
    o.modes = usual_modes(1920, 1080);
    a.outputs.push_back(o);
    p.adapters.push_back(a);
    return p;
}

void gpu_control::reset() {
    control_data& d = data();
    {
        // The block ends the lock before reset_interface_libraries() runs, so nothing called from
        // there can meet this mutex still held by the same thread.
        std::lock_guard<std::mutex> g(d.lock);
        d.profile = default_display_profile();
        d.errors.clear();
        d.error_total = 0;
        d.printed.clear();
        d.unsupported.assign(kFormatCount, false);
        d.extension_app_name.clear();
    }
    reset_interface_libraries();
    // The atomics are stored one after another, not as one step. A thread that creates or presents
    // meanwhile can see some knobs reset and others still set, so call this while the device is
    // idle.
    d.device_failure = ok;
    d.swap_chain_failure = ok;
    d.present_failure = ok;
    d.map_failures = 0;
    d.device_failures_left = 0;
    d.next_device_failure = ok;
    d.query_creations_before_failure = -1;
    d.query_creation_failure = ok;
    d.mode_list_fails = false;
    d.query_never = false;
    d.query_latency = 0;
    d.extension_vendor = 0;
    d.extension_fails = false;
    d.quality_levels = 1;
#ifdef NDEBUG
    d.break_on_error = false;
#else
    d.break_on_error = true;
#endif
    d.presents = 0;
    d.present_observer = nullptr;
    d.draw_observer = nullptr;
    d.dispatch_observer = nullptr;
    // The live object count is not touched: objects that outlive the reset are still counted down
    // later, and a zero here would send the count below zero.
    d.devices = 0;
}

void gpu_control::set_profile(const display_profile& profile) {
    std::lock_guard<std::mutex> g(data().lock);
    data().profile = profile;
}

// Returns a copy made under the lock, so a later set_profile() or reset() does not change what the
// caller holds.
display_profile gpu_control::profile() const {
    std::lock_guard<std::mutex> g(data().lock);
    return data().profile;
}

// Switching a knob off stores ok whatever code is passed along.
void gpu_control::fail_device_creation(bool on, result code) { data().device_failure = on ? code : ok; }
void gpu_control::fail_swap_chain_creation(bool on, result code) { data().swap_chain_failure = on ? code : ok; }
void gpu_control::fail_presents(bool on, result code) { data().present_failure = on ? code : ok; }
// Adds to the pending failures: two calls make the next two maps fail.
void gpu_control::fail_next_map() { data().map_failures.fetch_add(1); }
void gpu_control::set_format_unsupported(format fmt, bool unsupported) {
    const uint32_t i = static_cast<uint32_t>(fmt);
    if (i >= kFormatCount) return;
    // vector<bool> packs its flags into shared words, so even writes to different formats need the
    // lock.
    std::lock_guard<std::mutex> g(data().lock);
    data().unsupported[i] = unsupported;
}
void gpu_control::fail_mode_list(bool on) { data().mode_list_fails = on; }
void gpu_control::set_query_never_completes(bool on) { data().query_never = on; }
void gpu_control::set_query_latency(uint32_t polls) { data().query_latency = polls; }

result gpu_control::device_creation_failure() const { return data().device_failure; }
void gpu_control::fail_next_device_creations(uint32_t count, result code) {
    // The code is stored before the count, so a creation that sees the new count also finds its
    // code.
    data().next_device_failure = code;
    data().device_failures_left = count;
}
// Takes one planned failure if any is left. The compare-exchange reloads n when another thread got
// there first, so a count of 2 fails exactly two creations, however many threads create at once,
// and never drops below zero.
result gpu_control::take_device_creation_failure() {
    int64_t n = data().device_failures_left.load();
    while (n > 0)
        if (data().device_failures_left.compare_exchange_weak(n, n - 1)) return data().next_device_failure.load();
    return ok;
}
result gpu_control::swap_chain_creation_failure() const { return data().swap_chain_failure; }
result gpu_control::present_failure() const { return data().present_failure; }
void gpu_control::fail_query_creation_after(uint32_t made, result code) {
    // The code goes in before the countdown that makes it count.
    data().query_creation_failure = code;
    data().query_creations_before_failure = made;
}
// Counts down through zero to -1. With made = 2 the calls see 2 and 1 and return ok, the third
// sees 0 and returns the code, and the counter then rests at -1, where the loop is skipped and
// creations succeed again.
result gpu_control::take_query_creation_failure() {
    int64_t n = data().query_creations_before_failure.load();
    while (n >= 0)
        if (data().query_creations_before_failure.compare_exchange_weak(n, n - 1))
            return n == 0 ? data().query_creation_failure.load() : ok;
    return ok;
}
bool gpu_control::take_map_failure() {
    int n = data().map_failures.load();
    while (n > 0)
        if (data().map_failures.compare_exchange_weak(n, n - 1)) return true;
    return false;
}
bool gpu_control::format_unsupported(format fmt) const {
    const uint32_t i = static_cast<uint32_t>(fmt);
    // A format outside the table counts as unsupported, which also keeps the index below in range.
    if (i >= kFormatCount) return true;
    std::lock_guard<std::mutex> g(data().lock);
    return data().unsupported[i];
}
bool gpu_control::mode_list_fails() const { return data().mode_list_fails; }
bool gpu_control::query_never_completes() const { return data().query_never; }
uint32_t gpu_control::query_latency() const { return data().query_latency; }

void gpu_control::set_extension_vendor(uint32_t vendor_id) { data().extension_vendor = vendor_id; }
uint32_t gpu_control::extension_vendor() const { return data().extension_vendor; }
void gpu_control::fail_extension_device_creation(bool on) { data().extension_fails = on; }
bool gpu_control::extension_device_creation_fails() const { return data().extension_fails; }
void gpu_control::set_multisample_quality_levels(uint32_t levels) { data().quality_levels = levels; }
uint32_t gpu_control::multisample_quality_levels() const { return data().quality_levels; }
std::string gpu_control::extension_app_name() const {
    std::lock_guard<std::mutex> g(data().lock);
    return data().extension_app_name;
}
void gpu_control::set_extension_app_name(const std::string& name) {
    std::lock_guard<std::mutex> g(data().lock);
    data().extension_app_name = name;
}

// A run that repeats one faulty draw every frame must neither grow without bound nor flood the log: the
// first reports are kept, every report is counted, and each kind of report is printed once.
constexpr size_t kMaxKeptErrors = 4096;

void gpu_control::report_error(const char* call, std::string_view message) {
    // A null call name becomes an empty one, since a string_view must not be built from null.
    const std::string_view name = call ? call : "";
    bool print = false;
    {
        // A report seen before makes no strings once the kept list is full.
        std::lock_guard<std::mutex> g(data().lock);
        ++data().error_total;
        if (data().errors.size() < kMaxKeptErrors) data().errors.push_back({std::string(name), std::string(message)});
        // Kept apart from errors, so a report that no longer fits in the full list is still
        // printed the first time it appears.
        if (data().printed.find(std::pair(name, message)) == data().printed.end()) {
            data().printed.emplace(std::string(name), std::string(message));
            print = true;
        }
    }
    // Printed after the lock is released, so slow output does not hold up other threads, and
    // before the assertion, so the message is out when the program stops.
    if (print)
        std::fprintf(stderr, "gpu: %.*s: %.*s (printed once)\n", int(name.size()), name.data(), int(message.size()),
                     message.data());
    if (data().break_on_error.load()) assert(!"graphics validation error");
}
std::vector<validation_error> gpu_control::errors() const {
    std::lock_guard<std::mutex> g(data().lock);
    return data().errors;
}
size_t gpu_control::error_count() const {
    std::lock_guard<std::mutex> g(data().lock);
    return data().error_total;
}
// Searches the kept reports only, by case-sensitive substring of the message or the call. A report
// past the first 4,096 is counted but not found here.
bool gpu_control::has_error(const std::string& fragment) const {
    std::lock_guard<std::mutex> g(data().lock);
    for (const validation_error& e : data().errors)
        if (e.message.find(fragment) != std::string::npos || e.call.find(fragment) != std::string::npos)
            return true;
    return false;
}
void gpu_control::clear_errors() {
    std::lock_guard<std::mutex> g(data().lock);
    // The printed set stays: a report already printed is recorded again after this but stays
    // silent until reset().
    data().errors.clear();
    data().error_total = 0;
}
void gpu_control::set_break_on_error(bool on) { data().break_on_error = on; }

uint64_t gpu_control::presents() const { return data().presents; }
void gpu_control::count_present() {
    // fetch_add returns the old value, so the added 1 gives this present's own number; two threads
    // presenting at once get different numbers.
    const uint64_t n = data().presents.fetch_add(1) + 1;
    // The pointer is loaded once, so clearing the observer between the test and the call cannot
    // lead to a call through null.
    if (auto* observer = data().present_observer.load(std::memory_order_acquire)) observer(n);
}
void gpu_control::set_present_observer(void (*observer)(uint64_t)) {
    // Release here pairs with acquire at the load: whatever the caller set up before registering
    // is visible to the observer.
    data().present_observer.store(observer, std::memory_order_release);
}
void gpu_control::set_draw_observer(void (*observer)(context&)) {
    data().draw_observer.store(observer, std::memory_order_release);
}
void gpu_control::observe_draw(context& c) {
    if (auto* observer = data().draw_observer.load(std::memory_order_acquire)) observer(c);
}
void gpu_control::set_dispatch_observer(void (*observer)(context&)) {
    data().dispatch_observer.store(observer, std::memory_order_release);
}
void gpu_control::observe_dispatch(context& c) {
    if (auto* observer = data().dispatch_observer.load(std::memory_order_acquire)) observer(c);
}
uint64_t gpu_control::devices_created() const { return data().devices; }
void gpu_control::count_device() { data().devices.fetch_add(1); }
int64_t gpu_control::live_objects() const { return data().objects; }
// Takes a signed delta, so one function serves both creation and destruction. Relaxed order is
// enough because the count guards no other data.
void gpu_control::count_object(int delta) { data().objects.fetch_add(delta, std::memory_order_relaxed); }

gpu_control& control() {
    static gpu_control c;
    return c;
}

namespace detail {
void report(const char* call, std::string_view message) { control().report_error(call, message); }
}  // namespace detail

}  // namespace plat::gpu
