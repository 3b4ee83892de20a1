// The program-wide request that forces letterbox bars (the talks of some scenes ask for them).
#pragma once

#include <atomic>

namespace Brix {

inline std::atomic<bool> g_letterboxRequest{false};
inline void set_letterbox_request() { g_letterboxRequest.store(true); }
inline void clear_letterbox_request() { g_letterboxRequest.store(false); }
inline bool is_letterbox_requested() { return g_letterboxRequest.load(); }

}  // namespace Brix
