/*
 * Collects regions, claims and steps while only reading the data, then carries them out in Apply.
 * Regions must be added first, because claims and steps are looked up in them. One failed call
 * sets refused_ for good, and Apply then changes nothing.
 */
#include "src/file/file_fixup.h"

#include <algorithm>

namespace file_fixup {

Plan::Plan(const uint8_t* data, uint32_t size) : data_(data), size_(data != nullptr ? size : 0) {}

bool Plan::AddWordRegion(uint32_t start, uint32_t bytes) {
    bool ok = (start & 3) == 0 && (bytes & 3) == 0 && Fits(start, bytes, size_);
    for (const Region& r : regions_)
        if (start < r.end && r.start < start + bytes) ok = false;
    if (!ok) {
        refused_ = true;
        return false;
    }
    regions_.push_back({start, start + bytes, std::vector<uint8_t>(bytes / 4, 0)});
    return true;
}

const Plan::Region* Plan::Find(uint64_t pos, uint64_t bytes) const {
    if ((pos & 3) != 0) return nullptr;
    for (const Region& r : regions_)
        if (pos >= r.start && Fits(pos - r.start, bytes, r.end - r.start)) return &r;
    return nullptr;
}

bool Plan::InRegion(uint64_t pos, uint64_t bytes) const { return Find(pos, bytes) != nullptr; }

bool Plan::Claim(uint32_t pos, uint32_t bytes) {
    Region* r = const_cast<Region*>(Find(pos, bytes));
    bool ok = r != nullptr && (bytes & 3) == 0;
    // One flag stands for one word: in a region starting at 16, a claim of 8 bytes at 24 tests
    // flags 2 and 3. Flags are set only after all were found free.
    for (uint32_t i = 0; ok && i < bytes / 4; ++i) ok = r->taken[(pos - r->start) / 4 + i] == 0;
    if (!ok) {
        refused_ = true;
        return false;
    }
    std::fill_n(r->taken.begin() + (pos - r->start) / 4, bytes / 4, uint8_t(1));
    return true;
}

bool Plan::AddOffset(uint32_t pos, OffsetRule rule) {
    if (!InRegion(pos, 4)) {
        refused_ = true;
        return false;
    }
    const uint32_t v = Word(pos);
    const bool none = v == 0 || (rule == OffsetRule::kMinusOneIsNone && v == 0xFFFFFFFFu);
    if (!none && v >= size_) {
        refused_ = true;
        return false;
    }
    // Fields without a target get a step too, so that a stored -1 becomes 0 in Apply.
    steps_.push_back({pos, 0, rule});
    return true;
}

bool Plan::AddBackSwap(uint32_t pos, uint32_t words) {
    if (!InRegion(pos, uint64_t(words) * 4)) {
        refused_ = true;
        return false;
    }
    steps_.push_back({pos, words, OffsetRule::kPlain});
    return true;
}

void Plan::Apply(uint8_t* data) const {
    if (refused_ || data == nullptr) return;
    // The regions are swapped first because offset steps read native words; a back swap simply
    // swaps its words a second time.
    for (const Region& r : regions_)
        for (uint32_t p = r.start; p < r.end; p += 4) Swap32At(data + p);
    for (const Step& s : steps_) {
        if (s.words != 0) {
            for (uint32_t i = 0; i < s.words; ++i) Swap32At(data + s.pos + i * 4);
            continue;
        }
        const uint32_t v = Load32(data + s.pos);
        if (v == 0 || (s.rule == OffsetRule::kMinusOneIsNone && v == 0xFFFFFFFFu)) {
            Store32(data + s.pos, 0);
        } else {
            // A field at 40 holding offset 100 becomes 60; a field at 100 pointing to 40 becomes
            // -60, stored as 0xFFFFFFC4.
            Store32(data + s.pos, v - s.pos);  // the signed distance, in two's complement
        }
    }
}

}  // namespace file_fixup
