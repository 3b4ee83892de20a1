/*
 * Checks the big screens of the arena: which picture and caption a tournament gets, when the disco
 * balls light, when the subtitle shows and how the layout's texture reaches the stage. A screen
 * action is given its round and kind, then waits for its layout and picture; the Update that finds
 * both ready binds them and sets layoutBound. The tests pump the layout in, mark the picture as
 * loaded by hand and call Update once to get there. Action manager, font, language and tournament
 * kind are globals, so a test that changes the font or language puts it back.
 */
#include "src/colosseum/arena_cse_tex.h"

#include <gtest/gtest.h>

#include <cstring>

#include "src/action/action_manager.h"
#include "src/cse/font.h"
#include "src/msg/language_index.h"
#include "src/effect/effect_discoball.h"
#include "src/file/file_texture.h"
#include "src/render_target/render_target.h"
#include "src/stage/stage_action.h"
#include "src/string_tbl/text_tables.h"
#include "tests/src/colosseum/arena_fixture.h"
#include "tests/support/csb_writer.h"
#include "tests/support/cse_projects.h"

namespace {

class ArenaScreens : public ArenaTest {
protected:
    void SetUp() override {
        ArenaTest::SetUp();
        g_pActionManager = &manager;
        ArenaModeActive = 1;
    }
    // The screens are destroyed while g_pActionManager still points at their manager, and before
    // the base fixture takes down what it set up.
    void TearDown() override {
        manager.DestroyAll();
        g_pActionManager = nullptr;
        ArenaTest::TearDown();
    }
    // The round goes in first because both the light and the caption depend on it. Picture and
    // caption are settled when this returns, with no Update needed. A gtest ASSERT cannot be used
    // in a function that returns a value, hence the EXPECT.
    CActionTougijyoCseTex* Make(int32_t round, int32_t kind) {
        auto* t = dynamic_cast<CActionTougijyoCseTex*>(CreateAction(kTougijyoCseTexActionId, nullptr));
        EXPECT_NE(t, nullptr);
        t->SetRound(round);
        t->SetDiscoBall();
        ArenaTournamentKind = kind;
        t->SetTournament(kind);
        return t;
    }
    CActionManager manager;
};

TEST_F(ArenaScreens, TheTournamentNamesItsPictureAndCaption) {
    // The names are the built-in texts a table without these entries leaves: kinds 1-12 by kind, 0 the title
    // match. The round names are shared with the result screen, which spells the final "決　勝"; the caption's
    // own table spells it "決勝".
    ScopedArenaText round2(ArenaRoundTexts[2], "決勝");
    // Kinds 0 and 29 are title matches and read as the final whatever the round: kind 0 in round 0
    // still gives "決勝". Kinds 13 and 28 share the picture and name of kind 12, while 30 and 31
    // have their own.
    struct Case {
        int32_t kind, round;
        const char* picture;
        const char* caption;
    } cases[] = {
        {1, 0, "2d_mn_col_maximam.dds", "マキシマムGP\n一回戦"},
        {12, 1, "2d_mn_col_exisivision.dds", "エキシビションT\n準決勝"},
        {0, 0, "2d_mn_col_titlematch.dds", "タイトルマッチ\n決勝"},
        {13, 0, "2d_mn_col_exisivision.dds", "エキシビションT\n一回戦"},
        {28, 1, "2d_mn_col_exisivision.dds", "エキシビションT\n準決勝"},
        {29, 1, "2d_mn_col_titlematch.dds", "タイトルマッチ\n決勝"},
        {30, 2, "2d_mn_col_dlc_allstar.dds", "オールスターＴ．\n決勝"},
        {31, 0, "2d_mn_col_dlc_allstartag.dds", "オールスタータッグＴ．\n一回戦"},
    };
    for (const Case& c : cases) {
        auto* t = Make(c.round, c.kind);
        ASSERT_NE(t->picture, nullptr);
        EXPECT_NE(std::strstr(t->picture->path, c.picture), nullptr) << t->picture->path;
        EXPECT_STREQ(t->caption, c.caption) << c.kind;
        // The flag must agree with the picture in both directions: set for kinds 0 and 29, clear
        // for the other rows.
        EXPECT_EQ(t->titleMatch, std::strcmp(c.picture, "2d_mn_col_titlematch.dds") == 0) << c.kind;
        t->DestroyNow();
    }
}

TEST_F(ArenaScreens, TheDiscoBallsLightOnlyForTheFinalAndGoDarkWhenDisabled) {
    bool any = false;
    auto* t = Make(0, 2);
    EXPECT_FLOAT_EQ(DiscoballFactorProduct(&any), 0.0f);
    t->DestroyNow();
    t = Make(2, 2);
    EXPECT_FLOAT_EQ(DiscoballFactorProduct(&any), 1.0f);
    EXPECT_TRUE(any);
    t->SetDiscoBall();  // replaced, not added
    // Had the second SetDiscoBall added a ball, the first would stay lit after this call and any
    // would still come back true.
    t->DisableDiscoBall();
    DiscoballFactorProduct(&any);
    EXPECT_FALSE(any);
    t->DestroyNow();
    DiscoballFactorProduct(&any);
    EXPECT_FALSE(any);
}

TEST_F(ArenaScreens, TheSubtitleShowsOnlyForItsLanguagesAndWindows) {
    zelk_test::CseProjects projects({{"pjs_tougijyou_csetex", zelk_test::simple_csb(3, 1, 4)}});
    // In an ordinary tournament round 0 shows the subtitle at 2 but round 2 does not; round 2
    // shows it at 10. A title match shows it at 10 in round 0 and not in round 1. Languages 0 and
    // 3 get none even inside the window.
    struct Case {
        int32_t kind, round;
        float clock;
        int32_t language;
        bool shown;
    } cases[] = {
        {2, 0, 2.0f, 1, true},  {2, 0, 2.0f, 2, true},   {2, 0, 2.0f, 0, false}, {2, 0, 2.0f, 3, false},
        {2, 1, 4.0f, 1, false}, {2, 2, 10.0f, 1, true},  {2, 2, 2.0f, 1, false}, {0, 0, 10.0f, 2, true},
        {0, 1, 10.0f, 2, false}, {0, 0, 2.0f, 2, false},
    };
    for (const Case& c : cases) {
        auto* t = Make(c.round, c.kind);
        // The layout must have arrived before Update, or there is nothing to bind and layoutBound
        // stays false.
        zelk_test::CseProjects::Pump();
        t->picture->loaded = true;
        t->picture->result = 1;
        t->Update();
        ASSERT_TRUE(t->layoutBound);
        // Written after Update, so the row's time is exactly what CaptionShown sees.
        t->clock = c.clock;
        EXPECT_EQ(t->CaptionShown(c.language), c.shown) << c.kind << " " << c.round << " " << c.clock << " " << c.language;
        t->DestroyNow();
    }
}

TEST_F(ArenaScreens, TheBoundLayoutLeavesTheScreenForItsOwnTexture) {
    zelk_test::CseProjects projects({{"pjs_tougijyou_csetex", zelk_test::simple_csb(3, 1, 4)}});
    auto* t = Make(2, 2);
    zelk_test::CseProjects::Pump();
    t->picture->loaded = true;
    t->picture->result = 1;
    t->Update();
    ASSERT_TRUE(t->layoutBound);
    // The screens show the layout's own texture; its objects are drawn only into it.
    EXPECT_EQ(t->screen, t->layout->GetRenderTexture());
    ASSERT_NE(t->screen, nullptr);
    for (int32_t n = 0; n < 3; ++n) {
        ASSERT_NE(t->layout->GetObj(n), nullptr);
        EXPECT_TRUE(t->layout->GetObj(n)->IsDrawnToTexture()) << n;
    }
    t->DrawScreens();  // no render context here: nothing to record, and no fault
    t->DestroyNow();
}

TEST_F(ArenaScreens, APictureThatFailsLeavesTheStageScreensAlone) {
    auto* t = Make(1, 3);
    t->picture->loaded = true;
    // Loaded with result 0 is a read that finished and failed. Several updates show that the
    // screen does not bind later either, so it never has a texture to give the stage.
    t->picture->result = 0;
    for (int32_t i = 0; i < 3; ++i) t->Update();
    EXPECT_FALSE(t->layoutBound);
    EXPECT_EQ(t->screen, nullptr);
}

// The subtitle reaches the screen through its own draw node, first in the 2-D order, and only while it is shown.
TEST_F(ArenaScreens, TheSubtitleNodeDrawsTheCaptionWhileItIsShown) {
    zelk_test::CseProjects projects({{"pjs_tougijyou_csetex", zelk_test::simple_csb(3, 1, 4)}});
    CFont font;
    g_pFont = &font;
    const int savedLanguage = g_LanguageIndex;
    auto* t = Make(0, 2);
    zelk_test::CseProjects::Pump();
    t->picture->loaded = true;
    t->picture->result = 1;
    t->Update();
    ASSERT_TRUE(t->layoutBound);
    t->CreateDrawNode();
    CDrawTougijyoCseTex* node = nullptr;
    int32_t nodes = 0;
    // The walk ends at a null link or at one without an owner, so it also stops if the list leads
    // back to its own head.
    for (otl::link<CDrawBase>* l = t->DrawList().next_link(); l != nullptr && l->owner() != nullptr; l = l->next_link()) {
        ++nodes;
        if (auto* n = dynamic_cast<CDrawTougijyoCseTex*>(l->owner())) node = n;
    }
    EXPECT_EQ(nodes, 2);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->m_sortKey2D, 0);
    // For round 0 the clock value 5 lies past the subtitle's window, so the last row draws nothing
    // although its language is a shown one.
    struct Case {
        int32_t language;
        float clock;
        bool drawn;
    } cases[] = {{1, 2.0f, true}, {2, 2.0f, true}, {0, 2.0f, false}, {1, 5.0f, false}};
    for (const Case& c : cases) {
        g_LanguageIndex = c.language;
        t->clock = c.clock;
        // Cleared for each row so the count covers this draw alone. The text is compared only for
        // rows that draw, as an undrawn row prints nothing to compare.
        font.m_prints = 0;
        node->Draw();
        EXPECT_EQ(font.m_prints, c.drawn ? 1 : 0) << c.language << " " << c.clock;
        if (c.drawn) {
            EXPECT_STREQ(font.m_lastText, t->caption);
        }
    }
    g_LanguageIndex = savedLanguage;
    // The font is a local of this test, so the global must not outlive it.
    g_pFont = nullptr;
}

// Each screen object as the arena's layout numbers it: nodes 1 and 2 in top-level sibling 0, and 513 and 514
// (numbers 1 and 2 in sibling 2).
zelk_test::CsbProjectSpec ScreenProject() {
    zelk_test::CsbProjectSpec project = zelk_test::simple_csb(3, 1, 4);
    zelk_test::CsbObjectSpec object = zelk_test::csb_tree({1, 2});
    // csb_tree supplies top-level sibling 0, so these two groups become siblings 1 and 2. The
    // first stays empty and is there just to push the second to position 2.
    for (int32_t g = 0; g < 2; ++g) {
        zelk_test::CsbNodeSpec group;
        group.kind = kCsbNodeGroup;
        object.nodes.push_back(group);
    }
    // A parent is given as an index into the object's node list; right after the loop the last
    // entry is the second group.
    const int16_t sibling2 = int16_t(object.nodes.size() - 1);
    for (uint8_t n : {uint8_t(1), uint8_t(2)}) {
        zelk_test::CsbNodeSpec node;
        node.parent = sibling2;
        // The numbers repeat those of sibling 0; the sibling tells them apart when looked up: 2 *
        // 256 + 1 = 513 and 2 * 256 + 2 = 514.
        node.number = n;
        object.nodes.push_back(node);
    }
    project.objects.assign(3, object);
    return project;
}

// The stage screens show the layout: the stage meshes take its texture, the title picture goes onto the
// round's objects, the title plate of object 0 holds the kind's frame, and the meshes get their own textures
// back when the screens go.
TEST_F(ArenaScreens, TheStageScreensShowThePictureOnTheRoundsObjects) {
    zelk_test::CseProjects projects({{"pjs_tougijyou_csetex", ScreenProject()}});
    auto* stage = dynamic_cast<CActionStage*>(CreateAction(7, nullptr));
    ASSERT_NE(stage, nullptr);
    constexpr int32_t kPicture = 4242;
    // Round 0 puts the picture on object 2, round 1 on object 1 and round 2 on both. The plate
    // frame depends on the kind instead: 8, 9 and 10 give 3, 1 and 2, and kind 2 gives 0.
    const struct {
        int32_t round, kind;
        bool object1, object2;
        float plateFrame;
    } kCases[] = {
        {0, 8, false, true, 3.0f},
        {1, 9, true, false, 1.0f},
        {2, 10, true, true, 2.0f},
        {0, 2, false, true, 0.0f},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "round " << c.round << " kind " << c.kind);
        auto* t = Make(c.round, c.kind);
        zelk_test::CseProjects::Pump();
        t->picture->loaded = true;
        t->picture->result = 1;
        // Set before Update, since binding is what writes this id to the nodes.
        t->picture->texture = kPicture;
        // The stage lives through the whole loop and its counter keeps growing, so each case
        // compares against its own starting value.
        const int32_t resets = stage->m_overrideResets;
        t->Update();
        ASSERT_TRUE(t->layoutBound);
        ASSERT_NE(t->screen, nullptr);
        EXPECT_EQ(stage->m_textureOverrides[0], t->screen->m_colourId);
        for (int32_t n = 1; n <= 2; ++n) {
            const bool bound = n == 1 ? c.object1 : c.object2;
            for (uint32_t node : {1u, 2u, 513u, 514u}) {
                CSENodeRecord* r = t->layout->GetObj(n)->FindNode(node);
                ASSERT_NE(r, nullptr) << n << " " << node;
                // The object that the round leaves out must keep -1, no texture, on all four
                // nodes.
                EXPECT_EQ(r->texture, bound ? kPicture : -1) << "object " << n << " node " << node;
            }
        }
        CSENodeRecord* plate = t->layout->GetObj(0)->FindNode(1);
        ASSERT_NE(plate, nullptr);
        // Frozen, so the plate stays on the kind's frame instead of playing on.
        EXPECT_NE(plate->flags & kCseNodeFrozen, 0u);
        EXPECT_FLOAT_EQ(plate->frame, c.plateFrame);
        // The picture is never put on the plate's object.
        EXPECT_EQ(t->layout->GetObj(0)->FindNode(513)->texture, -1);
        t->DestroyNow();
        // Destroying the screens resets the stage exactly once, and -1 means that the mesh is back
        // on its own texture.
        EXPECT_EQ(stage->m_overrideResets - resets, 1);
        EXPECT_EQ(stage->m_textureOverrides[0], -1);
    }
}

}  // namespace
