#include "src/msg/search_point.h"

#include <gtest/gtest.h>

#include <set>

#include "src/mission/mt_random.h"
#include "src/onigokko/survival_tag.h"
#include "tests/src/entity/entity_fixture.h"
#include "tests/support/fighter_slots.h"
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
    CSearchPoint* Add(int32_t category, float x = 0.0f, float y = 1.0f, float z = 2.0f) {
        const auto bytes = zelk_test::write_search_point_record(x, y, z, 0x100, category);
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

// The player stands at the origin; the survival-tag game, when a test starts it, gives its pursuit value.
class SearchPointPursuitTest : public SearchPointTest {
protected:
    void SetUp() override {
        SearchPointTest::SetUp();
        player.m_position = EntityVec4{0, 0, 0, 0};
        slots.SetPlayer(&player);
    }
    void TearDown() override {
        slots.Reset();
        SearchPointTest::TearDown();
    }
    void StartTag(uint32_t pursuit) {
        tag = new CActionSurvivalTagManager(kSurvivalTagActionId, 20, 2, kActionNoParent);
        ASSERT_NE(tag->GetManager(), nullptr);
        tag->GetManager()->clearedInRound = pursuit;
        ASSERT_EQ(tag->GetManager()->GetClearedOrderTotal(), pursuit);
    }
    zelk_test::TestFighterSlots slots;
    Fighter player;
    CActionSurvivalTagManager* tag = nullptr;
};

TEST_F(SearchPointPursuitTest, TheNearestFreePointIsStrictlyTheClosestWithinTheStartingDistance) {
    // Each row places points (category, x) along the x axis; the player is at the origin and the points sit at
    // y = z = 0. `want` is the index of the answer among the row's points, -1 for none.
    struct Pt { int32_t category; float x; };
    struct Case { const char* what; std::vector<Pt> pts; int hold; int want; };
    const Case kCases[] = {
        {"closest wins across categories", {{4, 30}, {1, -5}, {6, 8}}, -1, 1},
        {"a tie keeps the first in category order", {{3, 7}, {2, -7}, {5, 7}}, -1, 1},
        {"a tie inside one category keeps the earlier", {{2, 7}, {2, -7}}, -1, 0},
        {"a point held by another searcher is skipped", {{0, 1}, {0, 2}}, 0, 1},
        {"points beyond 9999 are never chosen", {{0, 10000}, {3, -12000}}, -1, -1},
        {"just inside 9999 still counts", {{0, 10000}, {3, 9998}}, -1, 1},
    };
    for (const Case& c : kCases) {
        points->DeleteAllEntities();
        std::vector<CSearchPoint*> made;
        for (const Pt& pt : c.pts) made.push_back(Add(pt.category, pt.x, 0.0f, 0.0f));
        const int32_t me = points->AllocSearcher();
        int32_t other = -1;
        if (c.hold >= 0) {
            other = points->AllocSearcher();
            made[size_t(c.hold)]->taken = 1;  // as a pick by `other` would leave it
        }
        CSearchPoint* got = points->FindNearestSearchPoint(me);
        EXPECT_EQ(got, c.want < 0 ? nullptr : made[size_t(c.want)]) << c.what;
        EXPECT_EQ(points->CurrentPoint(me), nullptr) << c.what << ": the search changes nothing";
        for (CSearchPoint* p : made) p->taken = 0;
        points->ReleaseSearcher(me);
        if (other >= 0) points->ReleaseSearcher(other);
    }
}

TEST_F(SearchPointPursuitTest, TheNearestSkipsTheSearchersOwnRecentPointsAndNeedsAPlayer) {
    CSearchPoint* near = Add(0, 1, 0, 0);
    CSearchPoint* mid = Add(5, 3, 0, 0);
    const int32_t s = points->AllocSearcher();
    EXPECT_EQ(points->FindNearestSearchPoint(s), near);
    points->searchers[s].recent[4] = near;  // held a few points ago
    EXPECT_EQ(points->FindNearestSearchPoint(s), mid);
    slots.Reset();
    EXPECT_EQ(GetPlayerFighter(), nullptr);
    EXPECT_EQ(points->FindNearestSearchPoint(s), nullptr);
}

// One point near the player among fifty far ones in category 0, far ones in the other categories: a random
// candidate is almost never the near point, so every pick by a fresh searcher shows whether it was replaced.
TEST_F(SearchPointPursuitTest, PursuitDecidesWhetherAPickTurnsToTheNearestPoint) {
    struct Case { bool tag; uint32_t pursuit; bool alwaysNear; };
    constexpr Case kCases[] = {
        {false, 0, false},  // no game: never replaced
        {true, 0, false},   // pursuit 0: never replaced
        {true, 18, true},   // 18: every draw mod 18 is below it
        {true, 40, true},
    };
    for (const Case& c : kCases) {
        points->DeleteAllEntities();
        if (c.tag) StartTag(c.pursuit);
        CSearchPoint* near = Add(0, 2, 0, 0);
        for (int i = 0; i < 50; ++i) Add(0, 500.0f + float(i), 0, 0);
        for (int32_t cat = 1; cat < 7; ++cat)
            for (int i = 0; i < 3; ++i) Add(cat, 100.0f * float(cat) + float(i), 0, 0);
        int nearPicks = 0;
        constexpr int kRounds = 200;
        for (int round = 0; round < kRounds; ++round) {
            const int32_t s = points->AllocSearcher();
            CSearchPoint* got = points->PickSearchPoint(s);
            ASSERT_NE(got, nullptr);
            nearPicks += got == near;
            EXPECT_EQ(points->CurrentPoint(s), got);
            EXPECT_EQ(got->taken, 1);
            points->ReleaseSearcher(s);
        }
        if (c.alwaysNear) {
            EXPECT_EQ(nearPicks, kRounds) << c.pursuit;
        } else {
            // A draw lands on it about once in 350 picks (at most twice in these rounds); a replacement on draws of 0 mod 18 would be every 18th.
            EXPECT_LE(nearPicks, 4) << "never replaced, pursuit " << c.pursuit;
        }
        if (tag != nullptr) {
            tag->DestroyNow();
            tag = nullptr;
        }
    }
}

TEST_F(SearchPointPursuitTest, WithFullPursuitThePickKeepsItsCandidateWhenNoPointIsNearEnough) {
    StartTag(18);
    // Every point lies beyond the starting distance: the nearest search finds none and the random candidate stays.
    for (int32_t cat = 0; cat < 7; ++cat) Add(cat, 20000.0f + float(cat), 0, 0);
    std::set<CSearchPoint*> seen;
    for (int round = 0; round < 30; ++round) {
        const int32_t s = points->AllocSearcher();
        CSearchPoint* got = points->PickSearchPoint(s);
        ASSERT_NE(got, nullptr);
        seen.insert(got);
        points->ReleaseSearcher(s);
    }
    EXPECT_GT(seen.size(), 2u);
    tag->DestroyNow();
    tag = nullptr;
}

}  // namespace
