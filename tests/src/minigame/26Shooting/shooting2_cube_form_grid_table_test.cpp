// The second gallery's shape table: which shapes it lists, their classes, and how a choice is made from
// the scores a level gives.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "src/minigame/26Shooting/shooting2_cube_form_grid_table.h"

using namespace MGShooting;

namespace {

using Table = MGShooting2CubeFormGridTable;

// Scores entry i by the i-th value given (beyond them: rejected); remembers how often it was asked.
class ScriptedScores final : public Table::SelectInterface {
public:
    ScriptedScores(const Table& table, std::vector<int64_t> scores) : table_(table), scores_(std::move(scores)) {}
    int64_t Score(const Table::Entry& e) const override {
        ++asked;
        const size_t i = size_t(&e - table_.m_entries);
        return i < scores_.size() ? scores_[i] : -1;
    }
    mutable int32_t asked = 0;

private:
    const Table& table_;
    std::vector<int64_t> scores_;
};

}  // namespace

TEST(Shooting2CubeFormGridTable, ListsEveryOddWidthFactorisationFrom12To216) {
    auto t = std::make_unique<Table>();
    t->Build();
    ASSERT_GT(t->m_count, 0u);
    ASSERT_LE(t->m_count, Table::kEntries);
    EXPECT_EQ(t->m_entries[0].first, 3);
    EXPECT_EQ(t->m_entries[0].second, 2);
    EXPECT_EQ(t->m_entries[0].third, 2);
    int32_t last = 0;
    int32_t with216 = 0;
    for (uint32_t i = 0; i < t->m_count; ++i) {
        const Table::Entry& e = t->m_entries[i];
        const int32_t cells = e.first * e.second * e.third;
        EXPECT_EQ(e.first % 2, 1) << i;
        EXPECT_GE(e.first, 3);
        EXPECT_GE(e.second, 2);
        EXPECT_GE(e.third, 2);
        EXPECT_GE(cells, last) << i;  // totals ascend
        EXPECT_LE(cells, 216);
        EXPECT_EQ(e.uses, 0);
        EXPECT_EQ(e.shapeClass, Table::ShapeClass(e.first, e.second, e.third));
        last = cells;
        with216 += cells == 216;
    }
    // 216 = 3 x 72 and 27 x 8 spread over (m, n) pairs: (3; 36x2, 2x36, 18x4, 4x18, 12x6, 6x12, 9x8, 8x9,
    // 24x3, 3x24), (9; 12x2, 2x12, 6x4, 4x6, 8x3, 3x8), (27; 4x2, 2x4).
    EXPECT_EQ(with216, 18);
    EXPECT_EQ(t->m_classCounts[0], 0u);
}

TEST(Shooting2CubeFormGridTable, ShapeClassesByProportion) {
    struct Case {
        int32_t a, b, c, want;
    };
    constexpr Case kCases[] = {
        {3, 2, 2, 12}, {3, 3, 3, 12}, {9, 3, 3, 9}, {3, 6, 3, 10}, {3, 2, 6, 11}, {5, 2, 4, 7},
        {9, 3, 6, 3},  {9, 9, 3, 8},  {9, 6, 3, 5},  {3, 9, 3, 10}, {3, 9, 6, 1}, {3, 6, 6, 6},  {6, 3, 9, 2},
    };
    for (const Case& c : kCases) EXPECT_EQ(Table::ShapeClass(c.a, c.b, c.c), c.want) << c.a << "x" << c.b << "x" << c.c;
}

TEST(Shooting2CubeFormGridTable, ChoiceTakesAZeroAtOnceElseTheSmallestPositive) {
    struct Case {
        std::vector<int64_t> scores;
        int32_t taken;  // index, -1 for none
        int32_t asked;
    };
    const Case kCases[] = {
        {{5, 3, 0, 0, 1}, 2, 3},     // the first 0, nothing after it asked
        {{5, 3, 7, 3, 9}, 1, -1},    // the first of the smallest
        {{-1, -5, 4, -2}, 2, -1},    // rejected ones never win
        {{-1, -1, -1}, -1, -1},      // every entry rejected: no choice
    };
    for (const Case& c : kCases) {
        auto t = std::make_unique<Table>();
        t->Build();
        ScriptedScores scores(*t, c.scores);
        const Table::Entry* e = t->Select(scores);
        if (c.asked >= 0) { EXPECT_EQ(scores.asked, c.asked); }
        if (c.taken < 0) {
            EXPECT_EQ(e, nullptr);
            for (uint32_t k : t->m_classCounts) EXPECT_EQ(k, 0u);
            continue;
        }
        ASSERT_EQ(e, &t->m_entries[c.taken]);
        EXPECT_EQ(e->uses, 1);
        EXPECT_EQ(t->m_classCounts[e->shapeClass], 1u);
        t->Select(scores);
        EXPECT_EQ(e->uses, 2);
        t->ResetUseCounts();
        EXPECT_EQ(e->uses, 0);
        EXPECT_EQ(t->m_classCounts[e->shapeClass], 2u);  // the class counters stay
    }
}

TEST(Shooting2CubeFormGridTable, CountersStopAtTheirCeiling) {
    auto t = std::make_unique<Table>();
    t->Build();
    t->m_entries[0].uses = int32_t(0xFFFFFFFFu);
    t->m_classCounts[t->m_entries[0].shapeClass] = 0xFFFFFFFFu;
    ScriptedScores scores(*t, {0});
    t->Select(scores);
    EXPECT_EQ(uint32_t(t->m_entries[0].uses), 0xFFFFFFFFu);
    EXPECT_EQ(t->m_classCounts[t->m_entries[0].shapeClass], 0xFFFFFFFFu);
}
