// The second gallery's table of usable block shapes: every width x height x depth of 12 to 216 cells with
// an odd width of at least 3, each with a use counter and a shape class, from which a level picks the
// shape that fits its target best and has been used least.
#pragma once

#include <cstdint>

namespace MGShooting {

class MGShooting2CubeFormGridTable {
public:
    static constexpr uint32_t kEntries = 2490;
    static constexpr uint32_t kClasses = 13;

    struct Entry {
        int32_t first = 0, second = 0, third = 0;  // width (odd, >= 3), height, depth (>= 2)
        int32_t uses = 0;                           // counted as unsigned, stops at 0xFFFFFFFF
        int32_t shapeClass = 0;                     // 0-12
    };

    // What a choice scores an entry by; negative rejects it, 0 takes it at once.
    class SelectInterface {
    public:
        virtual ~SelectInterface() = default;
        virtual int64_t Score(const Entry& entry) const = 0;
    };

    void Build();
    void Add(int32_t first, int32_t second, int32_t third);
    // The first entry scoring 0, else the smallest positive score (the first of equal ones); its use
    // counter and its class's counter go up. Null when every entry is rejected.
    const Entry* Select(const SelectInterface& choice);
    void ResetUseCounts();
    static int32_t ShapeClass(int32_t a, int32_t b, int32_t c);

    uint32_t m_count = 0;
    uint32_t m_classCounts[kClasses] = {};
    Entry m_entries[kEntries];
};

}  // namespace MGShooting
