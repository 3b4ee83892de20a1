// A render context that records into memory of its own, for tests of drawing code that runs without the
// render backend started: while it lives it is the calling thread's context, and the draws it recorded
// can be read back packet by packet.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace vqd {
struct render_context;
struct cpacket;
}  // namespace vqd

namespace zelk_test {

// One frame-memory draw as recorded: primitive kind, stride, vertex count, the vertex bytes and the
// per-draw flags it was recorded with (vqd::kDrawFlag bits).
struct recorded_draw {
    uint32_t kind;
    uint32_t stride;
    uint32_t count;
    std::vector<uint8_t> vertices;
    uint8_t flags = 0;
};

class recording_context {
public:
    recording_context();
    ~recording_context();
    recording_context(const recording_context&) = delete;
    recording_context& operator=(const recording_context&) = delete;

    vqd::render_context* context() { return context_; }
    // Packets recorded so far, in order.
    std::vector<const vqd::cpacket*> packets() const;
    // The frame-memory draws (draw-up packets) recorded so far.
    std::vector<recorded_draw> draws() const;
    // Forgets what was recorded.
    void clear();

private:
    vqd::render_context* context_;
    vqd::render_context* previous_;
    uint8_t* previous_base_;
    std::unique_ptr<uint8_t[]> commands_;
    std::unique_ptr<uint8_t[]> data_;
};

}  // namespace zelk_test
