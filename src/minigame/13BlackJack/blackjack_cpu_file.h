// The CPU players' strategy tables (hard totals, soft totals, pairs) read from three data files.
// Minimal for now: nothing is read; every lookup answers 'S' (stand), as a missing table does.
#pragma once

#include <cstdint>

namespace mng_blackjack {

class CCPUFile {
public:
    CCPUFile(const char* head, const char* soft, const char* split, int32_t heapCategory) {
        (void)head;
        (void)soft;
        (void)split;
        (void)heapCategory;
    }
    char Lookup(int32_t table, int32_t row, int32_t column) const {
        (void)table;
        (void)row;
        (void)column;
        return 'S';
    }
};

}  // namespace mng_blackjack
