#include "src/msg/search_point.h"

#include <gtest/gtest.h>

#include <set>

#include "src/mission/mt_random.h"
#include "src/onigokko/survival_tag.h"
#include "tests/src/entity/entity_fixture.h"
#include "tests/support/search_point_record_writer.h"

namespace {

class SearchPointTest : public EntityWorldTest {
protected:
    void SetUp() override {
        EntityWorldTest::SetUp();
        savedRandom = g_pMtRandom;
        random.Seed(77);
        g_pMtRandom = &random;
        points = new CSearchPointManager(kSearchPointManagerActionId, 11, 2, kActionNoParent);
    }
    void TearDown() override {
        g_pMtRandom = savedRandom;
        EntityWorldTest::TearDown();
    }
    CSearchPoint* Add(int32_t category, float x = 0.0f) {
        const auto bytes = zelk_test::write_search_point_record(x, 1.0f, 2.0f, 0x100, category);
        return points->CreateFromPayload(bytes.data(), bytes.size());
    }
    CMtRandom random;
    CMtRandom* savedRandom = nullptr;
    CSearchPointManager* points = nullptr;
};

TEST_F(SearchPointTest, RecordsBecomePointsInTheirCategories) {
    AddRecord(0x2C000001, ePlacementCreatePending, zelk_test::write_search_point_record(4, 5, 6, 0x1234, 3));
    points->Update();
    ASSERT_EQ(points->pointCount, 1);
    CSearchPoint* p = points->categories[3].points[0];
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->GetName(), "CSearchPoint");
    EXPECT_EQ(p->category, 3);
    EXPECT_EQ(p->GetAngle(), 0x1234);
    EntityVec4 at{};
    p->GetPosition(&at);
    EXPECT_EQ(at.y, 5.0f);
    // A bad category or a short record makes nothing.
    EXPECT_EQ(Add(7), nullptr);
    EXPECT_EQ(Add(-1), nullptr);
    const auto bytes = zelk_test::write_search_point_record(0, 0, 0, 0, 1);
    EXPECT_EQ(points->CreateFromPayload(bytes.data(), 19), nullptr);
    // A category refuses its 52nd point.
    for (int i = 0; i < 51; ++i) ASSERT_NE(Add(5), nullptr) << i;
    EXPECT_EQ(Add(5), nullptr);
    EXPECT_EQ(points->categories[5].count, 51u);
}

TEST_F(SearchPointTest, SearchersAvoidTheirRecentPointsAndEachOther) {
    for (int i = 0; i < 14; ++i) Add(i % 7);
    const int32_t a = points->AllocSearcher(), b = points->AllocSearcher();
    ASSERT_EQ(a, 0);
    ASSERT_EQ(b, 1);
    std::vector<CSearchPoint*> history;
    for (int round = 0; round < 60; ++round) {
        CSearchPoint* pa = points->PickSearchPoint(a);
        CSearchPoint* pb = points->PickSearchPoint(b);
        ASSERT_NE(pa, nullptr);
        ASSERT_NE(pb, nullptr);
        EXPECT_NE(pa, pb);
        // Not among the searcher's previous nine points (the ten-point history includes the new one).
        for (size_t k = history.size() >= 9 ? history.size() - 9 : 0; k < history.size(); ++k)
            EXPECT_NE(pa, history[k]) << round;
        history.push_back(pa);
    }
    int taken = 0;
    for (const auto& c : points->categories)
        for (uint32_t i = 0; i < c.count; ++i) taken += c.points[i]->taken;
    EXPECT_EQ(taken, 2);
    CSearchPoint* held = points->CurrentPoint(a);
    points->ReleaseSearcher(a);
    EXPECT_EQ(held->taken, 0);
    EXPECT_EQ(points->CurrentPoint(a), nullptr);
}

TEST_F(SearchPointTest, SlotsRunOutAtFifteenAndTheFallbackFindsTheLastFreePoint) {
    for (int i = 0; i < kSearchers; ++i) EXPECT_EQ(points->AllocSearcher(), i);
    EXPECT_EQ(points->AllocSearcher(), -1);
    EXPECT_EQ(points->PickSearchPoint(-1), nullptr);
    points->ReleaseSearcher(-1);
    // One point in category 6: the random categories almost never hit it, the fallback does.
    CSearchPoint* only = Add(6);
    EXPECT_EQ(points->PickSearchPoint(0), only);
    EXPECT_EQ(points->PickSearchPoint(1), nullptr);  // held by searcher 0
    EXPECT_EQ(points->PickSearchPoint(0), nullptr);  // in its own history
}

TEST_F(SearchPointTest, ADeletedPointLeavesItsCategoryAndEveryHistory) {
    CSearchPoint* p = Add(2);
    Add(2);
    const int32_t s = points->AllocSearcher();
    CSearchPoint* first = points->PickSearchPoint(s);
    ASSERT_NE(first, nullptr);
    points->DeleteEntity(first);
    EXPECT_EQ(points->pointCount, 1);
    EXPECT_EQ(points->categories[2].count, 1u);
    EXPECT_NE(points->categories[2].points[0], first);
    for (CSearchPoint* r : points->searchers[s].recent) EXPECT_NE(r, first);
    (void)p;
    EXPECT_EQ(points->DeleteAllEntities(), 1);
    EXPECT_EQ(points->categories[2].count, 0u);
}

TEST_F(SearchPointTest, DeletingASearchersCurrentPointLeavesItWithoutOneAndAnotherSearchersPointHeld) {
    // Only category 6: every pick comes from its points, whatever the draws.
    CSearchPoint* older = Add(6);
    const int32_t a = points->AllocSearcher(), b = points->AllocSearcher(), c = points->AllocSearcher();
    ASSERT_EQ(points->PickSearchPoint(a), older);
    CSearchPoint* current = Add(6);
    ASSERT_EQ(points->PickSearchPoint(a), current);  // older is now in a's history, free for others
    ASSERT_EQ(points->PickSearchPoint(b), older);
    points->DeleteEntity(current);
    EXPECT_EQ(points->CurrentPoint(a), nullptr) << "the older point does not become a's current point";
    EXPECT_EQ(points->CurrentPoint(b), older);
    points->ReleaseSearcher(a);
    EXPECT_EQ(older->taken, 1) << "b still holds its point";
    EXPECT_EQ(points->PickSearchPoint(c), nullptr) << "no second searcher gets b's point";
    // The deleted point also left the history behind the current entry.
    const int32_t d = points->AllocSearcher();
    CSearchPoint* next = Add(6);
    ASSERT_EQ(points->PickSearchPoint(d), next);
    CSearchPoint* last = Add(6);
    ASSERT_EQ(points->PickSearchPoint(d), last);
    points->DeleteEntity(next);
    EXPECT_EQ(points->CurrentPoint(d), last);
    for (int32_t i = 1; i < kSearcherHistory; ++i) EXPECT_EQ(points->searchers[d].recent[i], nullptr) << i;
}

}  // namespace
