// The integer iterators, the cushion-pattern table and the legal target balls.
#include "src/minigame/05Billiard/billiard_ball_iterator.h"

#include <cstdio>
#include <cstring>

#include "src/minigame/05Billiard/billiard_game_tasks.h"

namespace mng_billiard {

// Two kinds of work sit here: iterators over small integers, and the choice of which balls may be
// hit. CPermutator drives its members through the CIntIterator interface as an odometer, so one
// loop walks every combination of their values. CMirrorPatternIterator never scans for admitted
// patterns: it stops at the first one that is too long, which works only while this table stays
// sorted by length. MakeTargetBallList and AppendTargetBalls ask the task table which balls remain
// and fill a ball list by game kind.
const char* const MirrorPatterns[kMirrorPatternCount] = {
    "", "U", "D", "L", "R",
    "UD", "DU", "DL", "DR", "UL", "LU", "LD", "LR", "UR", "RU", "RD", "RL",
    "ULD", "DLU", "DLR", "ULR", "DRU", "DRL", "UDL", "URD", "LUD", "LUR", "URL", "LDU", "LDR", "UDR", "LRU",
    "LRD", "LRL", "UDU", "DUD", "RUD", "RUL", "DUL", "RDU", "RDL", "DUR", "RLU", "RLD", "RLR",
    "DLRL", "UDLR", "UDUL", "DRUD", "DRUL", "URDU", "DRLU", "DRLR", "URDL", "UDRU", "URLD", "LUDU", "LUDR",
    "URLR", "LURD", "LURL", "UDRL", "UDUR", "LDUD", "LDUR", "UDUD", "LDRU", "LDRL", "DUDU", "DUDL", "LRUD",
    "LRUL", "DUDR", "LRDU", "LRDL", "ULDU", "LRLU", "LRLD", "LRLR", "DULD", "DULR", "ULDR", "RUDU", "RUDL",
    "DURD", "RULD", "RULR", "DURL", "UDLU", "RDUD", "RDUL", "ULRD", "RDLU", "RDLR", "DLUD", "DLUR", "RLUD",
    "RLUR", "ULRL", "RLDU", "RLDR", "DLRU", "RLRU", "RLRD", "RLRL",
};

CBallNumberIterator& CBallNumberIterator::operator=(const CBallNumberIterator& other) {
    if (this == &other) return *this;
    m_index = other.m_index;
    m_count = other.m_count;
    std::memcpy(m_values, other.m_items, sizeof(m_values));
    // m_items has to point at this object's own array. A copied pointer would keep reading the
    // source list and dangle once that is gone. The copy constructor relies on this too.
    m_items = m_values;
    return *this;
}

bool CBallNumberIterator::Add(uint32_t value) {
    if (m_count >= kCapacity) {
        std::fprintf(stderr, "billiards: ball list full, %u not added\n", value);
        return false;
    }
    m_items[m_count++] = value;
    return true;
}

bool CBallNumberIterator::Contains(uint32_t value) const {
    for (uint64_t i = 0; i < m_count; ++i)
        if (m_items[i] == value) return true;
    return false;
}

bool CMirrorPatternIterator::IsValid() const {
    // The index test comes first because it guards the table read. With m_maxCushions 2 the walk
    // ends at "ULD", the first entry of length 3.
    return m_index < kMirrorPatternCount && std::strlen(MirrorPatterns[m_index]) <= m_maxCushions;
}

uint32_t CMirrorPatternIterator::GetCount() const {
    uint32_t n = 0;
    while (n < kMirrorPatternCount && std::strlen(MirrorPatterns[n]) <= m_maxCushions) ++n;
    return n;
}

CPermutator::~CPermutator() {
    // Members are released with delete, so each must come from new and belong to one permutator
    // only.
    for (uint64_t i = 0; i < m_count; ++i) delete m_items[i];
    m_count = 0;
}

bool CPermutator::Add(CIntIterator* member) {
    if (member == nullptr) return false;
    if (m_count >= kCapacity) {
        std::fprintf(stderr, "billiards: permutator full, member dropped\n");
        // Ownership passes even on refusal, so the caller must not touch the member after a false.
        delete member;
        return false;
    }
    m_items[m_count++] = member;
    return true;
}

// Testing the last member is enough: Next resets the others as they run out, and only the last one
// is left past its end.
bool CPermutator::IsValid() const { return m_count == 0 || m_items[m_count - 1]->IsValid(); }

void CPermutator::Next() {
    // With members of 2 and 3 values the index pairs run (0,0), (1,0), (0,1), (1,1), (0,2), (1,2),
    // and the next step ends the walk. That is the 6 GetCount returns.
    for (uint64_t i = 0; i < m_count; ++i) {
        CIntIterator* member = m_items[i];
        member->Next();
        if (member->IsValid()) return;
        if (i + 1 == m_count) return;  // the last member runs out: the enumeration ends
        // This member rolled over, so it starts again and the loop carries into the next one.
        member->Reset();
    }
}

void CPermutator::Reset() {
    for (uint64_t i = 0; i < m_count; ++i) m_items[i]->Reset();
}

uint32_t CPermutator::GetCount() const {
    uint32_t product = 1;
    for (uint64_t i = 0; i < m_count; ++i) product *= m_items[i]->GetCount();
    return product;
}

namespace {

// Adds the eight-ball group (or every ball but 8 on an open table) that is on the table.
void AddEightBallGroup(CBallNumberIterator& list, const CBilliardTaskTable& table, bool openTable, bool stripes) {
    uint32_t first = 1, last = 15;
    if (!openTable) {
        first = stripes ? 9 : 1;
        last = stripes ? 15 : 7;
    }
    // On an open table the range is 1 to 15 and stripes has no effect. The test for 8 matters only
    // there, since neither group's range contains it.
    for (uint32_t b = first; b <= last; ++b)
        if (b != 8 && table.IsBallOnTable(b)) list.Add(b);
}

void AddCaromTargets(CBallNumberIterator& list, uint32_t cueBall) {
    if (cueBall == 0) list.Add(1);
    else if (cueBall == 1) list.Add(0);
    list.Add(2);
    list.Add(3);
}

}  // namespace

void MakeTargetBallList(CBallNumberIterator& list, const CBilliardTaskTable& table, int32_t kind, bool openTable,
                        bool stripes, uint32_t cueBall) {
    list.Clear();
    switch (kind) {
    case kGameNineBall:
    case kGameRotation:
        list.Add(table.GetLowestObjectBall());
        break;
    case kGameEightBall:
        // With the 8 gone no group ball is listed, and the fallback at the end supplies 0.
        if (!table.IsBallOnTable(8)) break;
        AddEightBallGroup(list, table, openTable, stripes);
        // The 8 becomes the target once the player's group is cleared; an open table has no group yet.
        if (!openTable && list.m_count == 0) list.Add(8);
        break;
    case kGameFourBall:
        AddCaromTargets(list, cueBall);
        break;
    default:
        break;
    }
    // The list therefore leaves with at least one entry, whatever the kind.
    if (list.m_count == 0) list.Add(0);
}

void AppendTargetBalls(CBallNumberIterator& list, const CBilliardTaskTable& table, int32_t kind, bool openTable,
                       bool stripes, uint32_t cueBall) {
    switch (kind) {
    case kGameNineBall:
    case kGameRotation:
        list.Add(table.GetLowestObjectBall());
        break;
    case kGameEightBall:
        AddEightBallGroup(list, table, openTable, stripes);
        // Entries from before the call count here as well, so the 8 joins only a list that is
        // still wholly empty. Unlike MakeTargetBallList, this also applies on an open table, and
        // group balls are listed even when the 8 is gone.
        if (list.m_count == 0 && table.IsBallOnTable(8)) list.Add(8);
        if (list.m_count == 0) list.Add(0);
        break;
    case kGameFourBall:
        AddCaromTargets(list, cueBall);
        break;
    default:
        break;
    }
}

const char* CBilliardTaskTable::GetMirrorPattern(uint32_t n) const {
    return n < kMirrorPatternCount ? MirrorPatterns[n] : "";
}

uint32_t CBilliardTaskTable::GetMirrorPatternCount() const { return kMirrorPatternCount; }

}  // namespace mng_billiard
