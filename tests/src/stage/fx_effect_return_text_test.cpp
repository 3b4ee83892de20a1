/*
 * Checks the draw node, the printed text and the font state of the action made for
 * kEffectReturnActionId. The fixture puts its own action manager and font into the globals, so the
 * action draws with that font, and the tests then read the font's recorded fields back.
 */
#include "src/stage/effect_return_text.h"

#include <gtest/gtest.h>

#include <cstring>

#include "src/action/action_manager.h"
#include "src/cse/font.h"
#include "src/scene/draw_node.h"

namespace {
namespace fx_effect_return_text {

class FxEffectReturnTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = g_pActionManager;
        manager = new CActionManager();
        g_pActionManager = manager;
        savedFont = g_pFont;
        g_pFont = &font;
    }
    void TearDown() override {
        manager->DestroyAll();
        // The manager is deleted before the saved one returns to the global, so its actions are
        // destroyed while the global still points at it.
        delete manager;
        g_pActionManager = previous;
        g_pFont = savedFont;
    }
    CActionManager* manager = nullptr;
    CActionManager* previous = nullptr;
    CFont font;
    CFont* savedFont = nullptr;
};

TEST_F(FxEffectReturnTextTest, WritesItsTextInTheMiddleWithAFreshDrawState) {
    auto* action = dynamic_cast<CActionEffectReturn*>(CreateAction(kEffectReturnActionId, nullptr));
    ASSERT_NE(action, nullptr);
    action->CreateDrawNode();
    CDrawBase* node = action->DrawList().next_owner();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetPassMask(), 1u << 22);
    EXPECT_EQ(node->GetVisible(), nullptr);

    // Two rounds, each starting from a dirtied font: the second proves that the state is set on
    // every draw and not just the first.
    for (int frame = 0; frame < 2; ++frame) {
        // Another action's settings from before.
        font.m_colour = 0xFF00FF00u;
        font.m_scaleX = 3.0f;
        font.m_style = 4;
        font.m_linePitch = 70;
        action->Update();
        action->Draw();
        EXPECT_STREQ(font.m_lastText, "\x82\xC4\x82\xB7\x82\xC6") << frame;
        EXPECT_EQ(font.m_lastX, 640);
        EXPECT_EQ(font.m_lastY, 360);
        EXPECT_EQ(font.m_align, 9);
        EXPECT_EQ(font.m_size, 48);
        EXPECT_EQ(font.m_colour, 0xFFFFFFFFu);
        EXPECT_EQ(font.m_lastScaleX, 1.0f);
        EXPECT_EQ(font.m_style, 0);
        // One print for each Draw: the count is 1 after round 0 and 2 after round 1.
        EXPECT_EQ(font.m_prints, frame + 1);
    }
}

TEST_F(FxEffectReturnTextTest, DrawsNothingBeforeTheFontExists) {
    g_pFont = nullptr;
    CActionBase* action = CreateAction(kEffectReturnActionId, nullptr);
    ASSERT_NE(action, nullptr);
    action->Draw();
    EXPECT_EQ(font.m_prints, 0);
}

}  // namespace fx_effect_return_text
}  // namespace
