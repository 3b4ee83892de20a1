// Start-up shared by the fuzz targets that need a running graphics layer: a small headless device and
// handle table that live for the whole run and are stopped at exit, so that the leak check at the end
// sees only what the inputs left behind.
#pragma once

#include <cstdlib>

#include "engine/gs/display_manager.h"
#include "engine/gs/gs_init.h"
#include "engine/system/handle.h"
#include "platform/gpu/control.h"
#include "tests/engine/gs/gs_small_config.h"

namespace zelk_fuzz {

inline int start_graphics() {
    static vqd::gs_config config = gs_test::small_config();
    plat::gpu::control().reset();
    get_display_info().reset();
    get_display_info().current_mode() = {};
    vqd::handle_table_init(256);
    if (vqd::gs_init(&config) < 0) return 1;
    std::atexit([] {
        vqd::gs_shutdown();
        vqd::handle_table_release();
    });
    return 0;
}

}  // namespace zelk_fuzz
