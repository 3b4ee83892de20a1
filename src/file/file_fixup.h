// In-place conversion of big-endian data files whose offsets count from the start of the file: a plan is
// made first from the untouched bytes (every structure, count and offset checked against the file, no two
// structures sharing a word, so that no word is converted twice), and only an accepted plan changes the
// buffer. A refused file is left as it was. Word order helpers for the loaders sit beside it.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace file_fixup {

inline uint32_t Load32(const void* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void Store32(void* p, uint32_t v) { std::memcpy(p, &v, 4); }
inline uint16_t Load16(const void* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline void Store16(void* p, uint16_t v) { std::memcpy(p, &v, 2); }
inline uint32_t LoadBe32(const void* p) { return __builtin_bswap32(Load32(p)); }
inline uint16_t LoadBe16(const void* p) { return __builtin_bswap16(Load16(p)); }
inline void Swap32At(void* p) { Store32(p, __builtin_bswap32(Load32(p))); }
inline void Swap16At(void* p) { Store16(p, __builtin_bswap16(Load16(p))); }

// True when [pos, pos + bytes) lies inside size bytes (no wrap-around).
inline bool Fits(uint64_t pos, uint64_t bytes, uint64_t size) { return pos <= size && bytes <= size - pos; }

// What happens to an offset field: a file offset (0 = none) becomes the distance from the field to its
// target; with kMinusOneIsNone a stored -1 also means none and becomes 0.
enum class OffsetRule : uint8_t { kPlain, kMinusOneIsNone };

class Plan {
public:
    Plan(const uint8_t* data, uint32_t size);

    uint32_t Size() const { return size_; }
    // The big-endian word at pos (the caller has checked that it lies in the file).
    uint32_t Word(uint32_t pos) const { return LoadBe32(data_ + pos); }

    // The words of [start, start + bytes) are byte-swapped first; later steps may only touch words of the
    // regions. False (and the plan refused) when the region does not lie in the file, is not word-aligned
    // or overlaps a region added before.
    bool AddWordRegion(uint32_t start, uint32_t bytes);
    // True when [pos, pos + bytes) lies word-aligned inside one region.
    bool InRegion(uint64_t pos, uint64_t bytes) const;

    // Takes [pos, pos + bytes) for one structure of the file: false (and the plan refused) when it does not
    // lie word-aligned in one region or shares a word with a structure taken before (a structure listed
    // twice, lists that loop, tables that overlap). Every step below works inside structures taken so.
    bool Claim(uint32_t pos, uint32_t bytes);
    // Converts the offset field at pos (a word of the regions) unless it holds a "none" value; its target
    // must lie in the file. False (and the plan refused) otherwise.
    bool AddOffset(uint32_t pos, OffsetRule rule = OffsetRule::kPlain);
    // Swaps `words` words at pos back to the file's order after the region swap (texts kept as written).
    bool AddBackSwap(uint32_t pos, uint32_t words);

    bool Refused() const { return refused_; }
    // Swaps the region and runs every planned step on data (the bytes the plan was made from).
    void Apply(uint8_t* data) const;

private:
    struct Region {
        uint32_t start;
        uint32_t end;
        std::vector<uint8_t> taken;  // one flag per word
    };
    const Region* Find(uint64_t pos, uint64_t bytes) const;
    struct Step {
        uint32_t pos;
        uint32_t words;  // 0: an offset field
        OffsetRule rule;
    };
    const uint8_t* data_;
    uint32_t size_;
    bool refused_ = false;
    std::vector<Region> regions_;
    std::vector<Step> steps_;
};

}  // namespace file_fixup
