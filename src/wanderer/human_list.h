// The list head that carries humans for the wanderer manager's questions: circular through the head, whose
// first and last stand in a link's next and previous. The links are the humans' own (src/list_link.h).
#pragma once

#include <cstdint>

#include "src/list_link.h"

struct HumanList {
    HumanListLink* first;
    HumanListLink* last;
    uint64_t count;
    HumanList() { Clear(); }
    // The head seen as a link: only its next and previous (first and last) are ever touched.
    HumanListLink* Head() { return reinterpret_cast<HumanListLink*>(this); }
    void Clear() {
        first = last = Head();
        count = 0;
    }
    void Append(HumanListLink* link);
    void Remove(HumanListLink* link);
    // Unlinks every link (next and previous null) and makes the list empty.
    void Empty();
};
