// Reads back what the 2-D code drew: the quads in the frame's batched 2-D list in the order the list draws
// them (back to front), and the quads drawn at once into a recording context. Each quad gives its four
// corners (top-left, bottom-left, bottom-right, top-right), their colours, the texture and its rectangle.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/gs/immediate_draw.h"
#include "port/display_info_request.h"
#include "tests/support/recording_context.h"

namespace zelk_test {

struct DrawnQuad {
    float x[4], y[4];
    uint32_t colour[4];
    int32_t texture;  // 0-based handle, -1 none
    float uv[4];      // left, top, right, bottom
    uint16_t priority;
    uint32_t blendSelector;
    bool fourCorners = false;  // a batched record given four corners (not a rectangle from two)

    float left() const;
    float top() const;
    float right() const;
    float bottom() const;
    float width() const { return right() - left(); }
    float height() const { return bottom() - top(); }
    float centreX() const { return (left() + right()) * 0.5f; }
    float centreY() const { return (top() + bottom()) * 0.5f; }
};

// The global batched 2-D list for one test: created (2,560 records) and destroyed again; while it lives the
// display is 16:9, so layout coordinates reach the list unmapped. Header-only: the tests that use it link the
// port layer.
class ScopedBatchList {
public:
    ScopedBatchList() : size_(Brix::display_size), aspect_(Brix::display_aspect) {
        vqd::gs_create_batch_list(vqd::kBatchListRecords);
        Brix::display_size = {1920.0f, 1080.0f, 1.0f / 1920.0f, 1.0f / 1080.0f};
        Brix::display_aspect = 1920.0f / 1080.0f;
    }
    ~ScopedBatchList() {
        vqd::gs_destroy_batch_list();
        Brix::display_size = size_;
        Brix::display_aspect = aspect_;
    }
    ScopedBatchList(const ScopedBatchList&) = delete;
    ScopedBatchList& operator=(const ScopedBatchList&) = delete;
    // Empties the list.
    void clear() { vqd::gs_reset_batch_list(); }

private:
    Brix::display_size_values size_;
    float aspect_;
};

// The batched list's quads in drawing order (descending key, equal keys in the order they were added).
std::vector<DrawnQuad> batched_quads();
// The one-UV, one-colour quads a recording context recorded.
std::vector<DrawnQuad> immediate_quads(const recording_context& context);

}  // namespace zelk_test
