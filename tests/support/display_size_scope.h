// Keeps the display a test sets: the display size, its aspect and the render size that setting the display
// also sets are put back as they were when the scope ends. Header-only: the tests that use it link the port
// layer.
#pragma once

#include <cstring>

#include "engine/gs/render_globals.h"
#include "port/display_info_request.h"

namespace zelk_test {

class DisplaySizeScope {
public:
    DisplaySizeScope() : size_(Brix::display_size), aspect_(Brix::display_aspect), renderAspect_(vqd::g_render.render_aspect) {
        std::memcpy(renderSize_, vqd::g_render.render_size, sizeof renderSize_);
    }
    ~DisplaySizeScope() {
        Brix::display_size = size_;
        Brix::display_aspect = aspect_;
        std::memcpy(vqd::g_render.render_size, renderSize_, sizeof renderSize_);
        vqd::g_render.render_aspect = renderAspect_;
    }
    DisplaySizeScope(const DisplaySizeScope&) = delete;
    DisplaySizeScope& operator=(const DisplaySizeScope&) = delete;

private:
    Brix::display_size_values size_;
    float aspect_;
    float renderSize_[4];
    float renderAspect_;
};

}  // namespace zelk_test
