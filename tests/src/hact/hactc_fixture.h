// Small event-file images for the sets' tests, in the converted (native, self-relative) form: the 16-byte
// preamble, the 128-byte header whose word 0 leads to the one node record (384 bytes), the node's element
// records (336 bytes each) and their file names; and a play data wired to a test clock.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "src/hact/hact_play_data.h"

namespace hactc_fixture {

struct Element {
    int32_t type = 5;
    float start = 0.0f;
    float end = 10.0f;
    float speed = 1.0f;
    uint32_t motionNo = 0;
    std::vector<std::pair<uint32_t, float>> floats;  // extra f32 fields (offset, value)
    std::vector<std::pair<uint32_t, int32_t>> words;  // extra i32 fields
    std::string fileName;                              // the +4 motion file name, none when empty
};

inline void PutF(std::vector<uint8_t>& b, size_t at, float v) { std::memcpy(b.data() + at, &v, 4); }
inline void PutI(std::vector<uint8_t>& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }

// A node (id, kind, subkind, extra node fields) with its element records and, after them, the file names.
constexpr size_t kNodeAt = 144;

struct NodeImage {
    std::vector<uint8_t> bytes;
    const uint8_t* node() const { return bytes.data() + kNodeAt; }
    const uint8_t* file() const { return bytes.data(); }
    uint32_t size() const { return uint32_t(bytes.size()); }
};

inline NodeImage MakeNode(uint32_t id, int32_t kind, int32_t subKind, const std::vector<Element>& elements,
                          const std::vector<std::pair<uint32_t, float>>& nodeFloats = {}) {
    NodeImage img;
    const size_t n = kNodeAt;
    const size_t recordsAt = n + 384;
    size_t namesAt = recordsAt + elements.size() * 336;
    size_t total = namesAt;
    for (const Element& e : elements) total += e.fileName.size() + 1;
    img.bytes.assign(total + 4, 0);
    auto& b = img.bytes;
    PutI(b, 16, int32_t(n - 16));            // header word 0: the node array
    PutI(b, 20, 1);                          // header word 1: one node
    PutI(b, 16 + 44, int32_t(total - n));    // header word 11: the bytes of the node area
    PutI(b, n + 0, int32_t(id));
    PutI(b, n + 20, kind);
    PutI(b, n + 24, subKind);
    for (auto& f : nodeFloats) PutF(b, n + f.first, f.second);
    if (!elements.empty()) PutI(b, n + 356, int32_t(recordsAt - (n + 356)));
    PutI(b, n + 360, int32_t(elements.size()));
    for (size_t i = 0; i < elements.size(); ++i) {
        const Element& e = elements[i];
        const size_t r = recordsAt + i * 336;
        PutI(b, r + 8, e.type);
        PutF(b, r + 272, e.start);
        PutF(b, r + 276, e.end);
        PutF(b, r + 280, e.speed);
        PutI(b, r + 284, int32_t(e.motionNo));
        for (auto& f : e.floats) PutF(b, r + f.first, f.second);
        for (auto& w : e.words) PutI(b, r + w.first, w.second);
        if (!e.fileName.empty()) {
            PutI(b, r + 4, int32_t(namesAt - (r + 4)));
            std::memcpy(b.data() + namesAt, e.fileName.c_str(), e.fileName.size() + 1);
            namesAt += e.fileName.size() + 1;
        }
    }
    return img;
}

// A play data on a test clock (current, previous) with no manager.
struct ClockedPlayData {
    float current = 0.0f;
    float next = 0.0f;
    float previous = -1.1920929e-7f;
    int32_t wholeFrame = 0;
    uint32_t flags = 0, conditions = 0, pending = 0;
    int32_t active = 1;
    std::unique_ptr<CHActPlayData> playData;

    explicit ClockedPlayData(const NodeImage& image) {
        playData = std::make_unique<CHActPlayData>(0, nullptr, nullptr);
        HActClockRef clock;
        clock.current = &current;
        clock.next = &next;
        clock.previous = &previous;
        clock.wholeFrame = &wholeFrame;
        clock.flags = &flags;
        clock.conditionFlags = &conditions;
        clock.pendingConditions = &pending;
        clock.active = &active;
        playData->SetClock(clock);
        playData->SetEventData(image.file(), image.size());
    }
    // Moves the clock to frame f (the previous frame becomes the old current one).
    void StepTo(float f) {
        previous = current;
        current = f;
    }
};

}  // namespace hactc_fixture
