// The name of a roll on the tintiro table's result layout, on a layout built as the table builds it.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "src/cse/layout.h"
#include "src/minigame/08Tintiro/tintiro_result.h"
#include "tests/support/cse_projects.h"

namespace {

class TintiroResult : public ::testing::Test {
protected:
    void SetUp() override {
        projects = std::make_unique<zelk_test::CseProjects>(
            std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>>{{"pjs_mg_chin02", zelk_test::simple_csb(9)}});
        layout = std::make_unique<CCSEObjAll>("pjs_mg_chin02", 0);
        for (int32_t i = 0; i < 20 && !layout->IsBuilt(); ++i) {
            zelk_test::CseProjects::Pump();
            layout->Setup(0);
        }
        ASSERT_TRUE(layout->IsBuilt());
        ASSERT_EQ(layout->GetObjCount(), 9);
        HideAll();
    }
    void TearDown() override {
        layout.reset();
        projects.reset();
    }
    void HideAll() {
        for (int32_t n = 0; n < 9; ++n) layout->GetObj(n)->SetHidden(1);
    }
    std::set<int32_t> Shown() const {
        std::set<int32_t> shown;
        for (int32_t n = 0; n < 9; ++n)
            if (!layout->GetObj(n)->IsHidden()) shown.insert(n);
        return shown;
    }
    std::unique_ptr<zelk_test::CseProjects> projects;
    std::unique_ptr<CCSEObjAll> layout;
};

// While the result stands, the banner and the object of the code's kind show; points and triples add the value.
TEST_F(TintiroResult, TheResultStatesNameTheThrowersCode) {
    struct Case { int32_t state, code; std::set<int32_t> want; };
    const Case kCases[] = {
        {13, 0, {0, 4}},  {17, 1, {0, 5}},  {13, 21, {0, 1}},    {13, 27, {0, 3}}, {17, 28, {0, 2}},
        {13, 11, {0, 7, 8}}, {17, 16, {0, 7, 8}}, {13, 22, {0, 6, 8}}, {17, 26, {0, 6, 8}},
        {12, 27, {}},  // before the result stands nothing is shown
    };
    for (const Case& c : kCases) {
        HideAll();
        tintiro::DrawResult(layout.get(), c.state, c.code);
        EXPECT_EQ(Shown(), c.want) << c.state << "/" << c.code;
    }
}

// The next throw's states clear all nine objects; others leave them as they are.
TEST_F(TintiroResult, TheNextThrowClearsTheName) {
    for (int32_t state : {14, 18, 20, 23, 15, 24}) {
        tintiro::DrawResult(layout.get(), 13, 27);
        ASSERT_FALSE(Shown().empty());
        tintiro::DrawResult(layout.get(), state, 27);
        const bool clears = state == 14 || (state >= 18 && state <= 23);
        EXPECT_EQ(Shown().empty(), clears) << state;
    }
}

}  // namespace
