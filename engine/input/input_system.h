// The engine's input system as the engine facade drives it: start with the binding data and the pad
// records, the per-frame update, stop, and the vibration output of one pad.
// Minimal for now: one record of what start, update and stop were given, the pad records in the
// library context, and a vibration output that only keeps its bytes and time in the pad record.
#pragma once

#include <chrono>
#include <cstdint>

#include "engine/base/allocator.h"
#include "engine/base/library_context.h"
#include "engine/system/pad_motor.h"

namespace vqd {

constexpr int32_t kInputStartFailed = -1;
constexpr int64_t kPadOutputHoldNs = 100'000'000;  // a command runs at least 100 ms

// What the input system was given, and a control side for tests.
struct input_system_state {
    bool started;
    const void* binding_data;
    uint32_t pad_count;
    void* instance;
    void* window;
    uint8_t flag;
    uint32_t update_count;
    uint32_t last_update_argument;
    uint32_t output_calls;     // pad_output calls, with or without a command
    uint32_t output_commands;  // those that carried a command
    bool fail_next_start;      // control: the next start fails to initialise its devices
};

inline input_system_state& input_system() {
    static input_system_state state{};
    return state;
}

inline void input_stop() {
    library_context* c = g_library_context;
    if (c->input_device_table != nullptr) mem_free(c->input_device_table);
    c->input_device_table = nullptr;
    c->input_device_count = 0;
    input_system().started = false;
    input_system().pad_count = 0;
}

// 0, or a negative result with no pad records left behind.
inline int32_t input_start(const void* binding_data, uint32_t pad_count, void* instance, void* window,
                           uint32_t /*reserved*/, uint8_t flag) {
    input_system_state& s = input_system();
    if (s.started) input_stop();
    library_context* c = g_library_context;
    auto* pads = pad_count != 0 ? static_cast<pad_state*>(mem_alloc_zeroed(sizeof(pad_state) * pad_count, 16))
                                : nullptr;
    if (pad_count != 0 && pads == nullptr) return kInputStartFailed;
    c->input_device_table = pads;
    c->input_device_count = pad_count;
    s.binding_data = binding_data;
    s.instance = instance;
    s.window = window;
    s.flag = flag;
    if (s.fail_next_start) {
        s.fail_next_start = false;
        input_stop();
        return kInputStartFailed;
    }
    for (uint32_t i = 0; i < pad_count; ++i) pads[i].output_bound = 1;
    s.pad_count = pad_count;
    s.started = true;
    return 0;
}

inline void input_update(uint32_t argument) {
    ++input_system().update_count;
    input_system().last_update_argument = argument;
}

// command: strength, then 0xFF on or 0x00 off; null changes nothing and ends a running command once it
// has run 100 ms.
inline void pad_output(pad_state* pad, const uint8_t* command) {
    input_system_state& s = input_system();
    ++s.output_calls;
    if (command != nullptr) ++s.output_commands;
    if (pad == nullptr || pad->output_bound == 0) return;
    const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    if (command != nullptr) {
        pad->output_strength = command[0];
        pad->output_on = command[1];
        pad->vibrating = 1;
        pad->output_time = now;
    } else if (pad->vibrating != 0 && now - pad->output_time >= kPadOutputHoldNs) {
        pad->output_strength = 0;
        pad->output_on = 0;
        pad->vibrating = 0;
    }
}

}  // namespace vqd
