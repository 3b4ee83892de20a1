/*
 * One atomic word serves the whole process, so a caller may get back flags another thread set.
 */
#include "platform/os/power.h"

#include <atomic>

namespace plat::os {
namespace {
std::atomic<uint32_t> g_state{kEsContinuous};
}

uint32_t set_thread_execution_state(uint32_t flags) { return g_state.exchange(flags); }
uint32_t current_execution_state() { return g_state.load(); }

}  // namespace plat::os
