// The CPU customers' profiles, one row each.
// Minimal for now: the row count is set from outside; the file comes with the CPU table.
#pragma once

#include <cstdint>

namespace mng_bakara {

class CBakaraCpuRows {
public:
    bool IsReady() const { return true; }
    int32_t RowCount() const { return rows; }
    int32_t rows = 0;
};

}  // namespace mng_bakara
