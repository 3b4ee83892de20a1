/*
 * Keeps the 37 orders of the game and decides which one comes next. Setup sorts the order table
 * into one shuffled list per kind, and each list is then drawn from front to back, so an order
 * comes up at most once until Reset. The position in the round decides which kind is tried first.
 * Progress itself lives in scenario flags: an order counts as cleared by its second flag, and
 * Reset sets both flags of each order back to 0.
 */
#include "src/minigame/survival_tag/tag_orders.h"

#include "engine/base/heap.h"
#include "src/minigame/07Bowling/bowling_helpers.h"
#include "src/msg/scenario_state.h"

namespace survival_tag {

namespace {
namespace tag_orders {

constexpr uint32_t kShuffleSwaps = 100;
constexpr uint32_t kPickPasses = 11;

// order number, kind, message id, flag slot A, flag slot B
constexpr int32_t kOrderTable[kOrderCount][5] = {
    {0, 0, 108, 1476, 1477},  {1, 0, 109, 1478, 1479},  {2, 0, 110, 1480, 1481},  {3, 0, 112, 1484, 1485},
    {4, 0, 111, 1482, 1483},  {5, 0, 113, 1486, 1487},  {6, 0, 114, 1488, 1489},  {7, 0, 115, 1490, 1491},
    {8, 0, 116, 1492, 1493},  {9, 0, 117, 1496, 1497},  {10, 0, 118, 1498, 1499}, {11, 0, 119, 1500, 1501},
    {12, 0, 120, 1502, 1503}, {13, 0, 121, 1504, 1505}, {14, 0, 124, 1510, 1511}, {15, 0, 122, 1506, 1507},
    {16, 0, 123, 1508, 1509}, {17, 0, 125, 1512, 1513}, {18, 0, 126, 1514, 1515}, {19, 0, 127, 1516, 1517},
    {20, 0, 128, 1518, 1519}, {21, 0, 129, 1520, 1521}, {22, 0, 130, 1522, 1523}, {23, 0, 131, 1524, 1525},
    {24, 0, 145, 1576, 1577}, {25, 1, 102, 1538, 1539}, {26, 1, 106, 1546, 1547}, {27, 1, 105, 1544, 1545},
    {28, 1, 104, 1542, 1543}, {29, 1, 107, 1548, 1549}, {30, 1, 103, 1540, 1541}, {31, 2, 101, 1536, 1537},
    {32, 2, 100, 1534, 1535}, {33, 2, 99, 1532, 1533},  {34, 2, 98, 1530, 1531},  {35, 2, 97, 1528, 1529},
    {36, 2, 96, 1526, 1527},
};

void SetSlot(int32_t slot, int32_t value) { CScenarioState::SetNamedFlag(slot, value); }

// The minigames' shared shuffle, on the game's generator; the order numbers fit its signed values.
void Shuffle(uint32_t* list, uint32_t count) {
    mng_bowling::ShuffleInts(reinterpret_cast<int32_t*>(list), int32_t(count), int32_t(kShuffleSwaps));
}

}  // namespace tag_orders
}  // namespace

// Leaves *order untouched and returns false when the list is missing or used up. Taking only moves
// next on, so the list stays whole for Reset to reuse.
bool COrderManager::DrawList::Take(uint32_t* order) {
    if (list == nullptr || next >= count) return false;
    *order = list[next++];
    return true;
}

int32_t COrderManager::Setup() {
    using namespace tag_orders;
    for (uint32_t i = 0; i < kOrderCount; ++i) {
        const int32_t* r = kOrderTable[i];
        // The table's columns are rearranged here: row 3, {3, 0, 112, 1484, 1485}, becomes message
        // 112, flags 1484 and 1485, kind 0, order 3.
        entries[i] = OrderEntry{r[2], r[3], r[4], r[1], r[0]};
    }
    // Frees the lists of an earlier Setup before new ones are allocated.
    Release();
    for (int32_t k = 0; k < 3; ++k) {
        // Counts the entries filled above, so that loop must come first. The table gives 25 orders
        // of kind 0 and 6 each of kinds 1 and 2.
        lists[k].count = CountKind(k);
        lists[k].next = 0;
        lists[k].list = lists[k].count != 0
                            ? static_cast<uint32_t*>(vqd::heap_alloc_any_thread(sizeof(uint32_t) * lists[k].count))
                            : nullptr;
        // Without room the kind is left out of the draw.
        if (lists[k].list == nullptr) lists[k].count = 0;
    }
    // One write position per kind; the counts above make each list exactly long enough.
    uint32_t filled[3] = {};
    for (const OrderEntry& e : entries) {
        DrawList& l = lists[e.kind];
        if (l.list != nullptr) l.list[filled[e.kind]++] = uint32_t(e.order);
    }
    for (DrawList& l : lists) Shuffle(l.list, l.count);
    // Returns 1 even if a list could not be allocated; that kind then just yields no orders.
    return 1;
}

// n is how many orders this round has already given, 0 to 36. Its last digit picks the kind: 2 and
// 6 try a gauge order first, 4 and 8 a picture order, the rest go straight to the plain list. With
// n = 14, r is 4, so a picture order is taken, or a plain one if the pictures have run out.
uint32_t COrderManager::PickNext(uint32_t n) {
    if (n > 36) return kNoOrderPicked;
    uint32_t order = kNoOrderPicked;
    const uint32_t r = n % 10;
    for (uint32_t pass = 0; pass < tag_orders::kPickPasses; ++pass) {
        if (pass == 0) {
            if ((r == 2 || r == 6) && lists[kOrderGauge].Take(&order)) return order;
            if ((r == 4 || r == 8) && lists[kOrderPicture].Take(&order)) return order;
        } else if (lists[kOrderGauge].Take(&order)) {
            return order;
        }
        if (lists[kOrderPlain].Take(&order)) return order;
    }
    return kNoOrderPicked;
}

int32_t COrderManager::IsCurrentCleared() const {
    // Keeps the index inside the 37 entries; a number beyond them is never cleared.
    if (current > 36) return 0;
    return CScenarioState::TestNamedFlag(entries[current].flagB, 1);
}

void COrderManager::Reset() {
    for (const OrderEntry& e : entries) {
        // Without this an order cleared in the last round would read as cleared as soon as it was
        // given again.
        tag_orders::SetSlot(e.flagA, 0);
        tag_orders::SetSlot(e.flagB, 0);
    }
    for (DrawList& l : lists) {
        // Rewinding makes the whole list available again, and the shuffle changes its sequence.
        l.next = 0;
        tag_orders::Shuffle(l.list, l.count);
    }
}

uint32_t COrderManager::CountKind(int32_t kind) const {
    uint32_t n = 0;
    for (const OrderEntry& e : entries) n += e.kind == kind ? 1 : 0;
    return n;
}

void COrderManager::Release() {
    for (DrawList& l : lists) {
        vqd::heap_free_any_thread(l.list);
        // Take checks for null, so a draw after Release finds nothing instead of reading freed
        // memory.
        l.list = nullptr;
    }
}

}  // namespace survival_tag
