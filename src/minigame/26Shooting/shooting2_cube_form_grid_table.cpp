/*
 * Fills a table of block shapes and hands out the best match for a caller's scoring, counting uses
 * per shape and per class. Build must run before Select, which finds nothing in an empty table.
 */
#include "src/minigame/26Shooting/shooting2_cube_form_grid_table.h"

#include <algorithm>

namespace MGShooting {

namespace {

uint32_t TableBump(uint32_t v) { return v == 0xFFFFFFFFu ? v : v + 1; }

}  // namespace

void MGShooting2CubeFormGridTable::Build() {
    m_count = 0;
    for (uint32_t& c : m_classCounts) c = 0;
    // Shapes are added by rising cell count, and Select keeps the first of equal scores, so
    // smaller blocks win ties. For t = 12 the sole entry is 3 x 2 x 2.
    for (int32_t t = 12; t <= 216; ++t)
        for (int32_t n = t; n >= 2; --n)
            for (int32_t m = t / n; m >= 2; --m) {
                int32_t k = t / (n * m);
                if ((k & 1) == 0) --k;
                for (; k >= 3; k -= 2)
                    if (k * m * n == t) Add(k, m, n);
            }
}

void MGShooting2CubeFormGridTable::Add(int32_t first, int32_t second, int32_t third) {
    if (m_count >= kEntries) return;
    m_entries[m_count++] = {first, second, third, 0, ShapeClass(first, second, third)};
}

int32_t MGShooting2CubeFormGridTable::ShapeClass(int32_t a, int32_t b, int32_t c) {
    const int32_t q = std::min({a, b, c});
    if (q <= 0) return 12;
    // Whole-number ratios to the smallest side, so near sizes merge: 3, 2, 2 becomes 1, 1, 1 and
    // falls in class 12, while 6, 2, 2 becomes 3, 1, 1 and gives class 9.
    const int32_t A = a / q, B = b / q, C = c / q, X = std::max({a, b, c}) / q;
    const int32_t g = A == 1 ? 1 : B == 1 ? 2 : 3;
    if (X == A) {
        if (g == 1) return 12;
        if (g == 2) return B == C ? 9 : C == A ? 7 : 3;
        return B == A ? 8 : 5;
    }
    if (X == B) {
        if (g == 1) return A == C ? 10 : C == B ? 6 : 1;
        if (g == 2) return 12;
        return 4;
    }
    if (g == 1) return A == B ? 11 : 0;
    if (g == 2) return B == A ? 11 : 2;
    return 12;
}

const MGShooting2CubeFormGridTable::Entry* MGShooting2CubeFormGridTable::Select(const SelectInterface& choice) {
    Entry* best = nullptr;
    int64_t bestScore = 0;
    for (uint32_t i = 0; i < m_count; ++i) {
        const int64_t s = choice.Score(m_entries[i]);
        if (s < 0) continue;
        if (s == 0) {
            best = &m_entries[i];
            break;
        }
        // The null test comes first because bestScore means nothing until an entry has been
        // accepted.
        if (best == nullptr || s < bestScore) best = &m_entries[i], bestScore = s;
    }
    if (best == nullptr) return nullptr;
    best->uses = int32_t(TableBump(uint32_t(best->uses)));
    if (best->shapeClass >= 0 && best->shapeClass < int32_t(kClasses))
        m_classCounts[best->shapeClass] = TableBump(m_classCounts[best->shapeClass]);
    return best;
}

// Clears the entries' counters alone; the class counts carry on until Build.
void MGShooting2CubeFormGridTable::ResetUseCounts() {
    for (uint32_t i = 0; i < m_count; ++i) m_entries[i].uses = 0;
}

}  // namespace MGShooting
