// Layout projects in their slots: loading and building once, failures, the texture pack and the bank, the
// 40 slots, instances outliving their layout, the layers and priorities of the drawn quads, and the frame's
// 2-D step that plays them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/heap.h"
#include "engine/gs/texture_handle.h"
#include "src/cse/cse_resident.h"
#include "src/cse/texture_bank.h"
#include "tests/src/cse/cse_test_fixture.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/layout_tex_writer.h"

namespace {
namespace layout_test {

using zelk_test::CsbAnimSpec;
using zelk_test::CsbNodeSpec;
using zelk_test::CsbObjectSpec;
using zelk_test::CsbProjectSpec;
using zelk_test::CsbTrackSpec;

using Layouts = CseTest;

TEST_F(Layouts, AProjectLoadsAndBuildsItsObjectsExactlyOnce) {
    for (const int32_t show : {1, 0}) {
        projects.reset();
        projects = std::make_unique<zelk_test::CseProjects>(
            std::vector<std::pair<std::string, CsbProjectSpec>>{{"pjs_three", zelk_test::simple_csb(3, 2, 5)}});
        CCSEObjAll l("pjs_three", 7);
        EXPECT_EQ(l.GetFlag(), 7);
        EXPECT_EQ(l.Setup(show), 0);  // not loaded yet
        EXPECT_EQ(l.GetObj(0), nullptr);
        zelk_test::CseProjects::Pump();
        EXPECT_EQ(l.Setup(show), 1);
        EXPECT_EQ(l.Setup(show), 0);
        EXPECT_TRUE(l.IsBuilt());
        ASSERT_EQ(l.GetObjCount(), 3);
        EXPECT_EQ(l.GetObj(3), nullptr);
        EXPECT_EQ(CseGetSlotObjectCount(l.GetSlot()), 3);
        for (int32_t i = 0; i < 3; ++i) {
            const CSEObj* o = l.GetObj(i);
            EXPECT_EQ(o->GetIndex(), i);
            EXPECT_EQ(o->m_animIndex, 0);
            EXPECT_EQ(o->IsHidden(), show == 0) << show;
            EXPECT_EQ((o->m_flags & kCseHeld) != 0, show == 0) << show;
            EXPECT_TRUE(o->IsPlaying());
            EXPECT_EQ(o->m_priority, kCseDefaultPriority);
        }
    }
}

TEST_F(Layouts, AMissingShortOrInconsistentProjectFailsWithAClearError) {
    std::string truncated = zelk_test::write_csb(zelk_test::simple_csb(2));
    truncated.resize(truncated.size() - 3);
    CsbProjectSpec inconsistent = zelk_test::simple_csb(1);
    inconsistent.objects[0].nodes[0].parent = 0;
    projects = std::make_unique<zelk_test::CseProjects>(
        std::vector<std::pair<std::string, CsbProjectSpec>>{{"pjs_bad", inconsistent}},
        std::vector<zelk_test::ParMember>{{"pjs_short.csb", truncated, 0, -1}});
    struct Case {
        const char* name;
        const char* reason;
    };
    const Case cases[] = {
        {"pjs_none", "could not be read"},
        {"pjs_short", "data/2d/cse/pjs_short.csb: the header says"},
        {"pjs_bad", "parent 0 is not an earlier node"},
    };
    for (const Case& c : cases) {
        CCSEObjAll l(c.name, 0);
        zelk_test::CseProjects::Pump();
        for (int i = 0; i < 3; ++i) EXPECT_EQ(l.Setup(1), 0) << c.name;
        EXPECT_TRUE(l.HasFailed()) << c.name;
        EXPECT_EQ(CseGetSlotProject(l.GetSlot()), nullptr);
        const std::string error = CseGetLayoutSlot(l.GetSlot()).error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
    // A name of 64 characters has no room for its terminator: it is refused, not cut short and looked for.
    {
        CCSEObjAll l(std::string(64, 'a').c_str(), 0);
        EXPECT_TRUE(l.HasFailed());
        EXPECT_NE(std::string(CseGetLayoutSlot(l.GetSlot()).error).find("too long"), std::string::npos);
    }
    EXPECT_EQ(CseLayoutSlotsInUse(), 0);
}

TEST_F(Layouts, FortySlotsAreTakenThenRefusedUntilOneIsFreed) {
    projects = std::make_unique<zelk_test::CseProjects>(
        std::vector<std::pair<std::string, CsbProjectSpec>>{{"pjs_a", zelk_test::simple_csb(1)}});
    std::vector<std::unique_ptr<CCSEObjAll>> all;
    for (int i = 0; i < kCseLayoutSlotCount; ++i) all.push_back(std::make_unique<CCSEObjAll>("pjs_a", 0));
    EXPECT_EQ(CseLayoutSlotsInUse(), kCseLayoutSlotCount);
    CCSEObjAll extra("pjs_a", 0);
    EXPECT_EQ(extra.GetSlot(), -1);
    EXPECT_TRUE(extra.HasFailed());
    zelk_test::CseProjects::Pump();
    EXPECT_EQ(extra.Setup(1), 0);
    EXPECT_EQ(all[39]->Setup(1), 1);
    const int32_t freed = all[5]->GetSlot();
    all[5].reset();
    CCSEObjAll again("pjs_a", 0);
    EXPECT_EQ(again.GetSlot(), freed);
    all.clear();
}

TEST_F(Layouts, FurtherInstancesPlayOnTheirOwnAndLetGoWhenTheLayoutGoes) {
    Load(zelk_test::simple_csb(2, 2, 10));
    auto badge = std::make_unique<CSEObj>(layout->GetSlot(), 1, 0);
    EXPECT_TRUE(badge->IsHidden());
    EXPECT_NE(badge->m_flags & kCseHeld, 0u);
    badge->SetHidden(0);
    badge->m_flags &= ~kCseHeld;
    badge->SetAnim(1, 0);
    badge->SetPosition(1000.0f, 0.0f);
    Frames(4);
    EXPECT_EQ(badge->m_time, 4.0f);
    EXPECT_EQ(layout->GetObj(1)->m_animIndex, 0);  // the layout's own object is untouched
    EXPECT_EQ(Drawn().size(), 3u);
    // An instance out of range, and an instance of a slot whose layout is gone, play nothing.
    CSEObj none(layout->GetSlot(), 2, 1);
    EXPECT_EQ(none.SetAnim(0, 0), kCseNoSuchAnim);
    layout.reset();
    EXPECT_EQ(badge->SetAnim(0, 0), kCseNoSuchAnim);
    Frames(2);
    EXPECT_TRUE(Drawn().empty());
    badge.reset();
}

// Two objects of a normal layout, told apart by their colours: object 0's node at priority 0x10 and
// object 1's at 0x08 (in front), object 1 drawn from texture 0's rectangle 1.
CsbProjectSpec TwoPriorities() {
    CsbProjectSpec p = zelk_test::simple_csb(2);
    p.objects[0].nodes[0].priority = 0x10;
    p.objects[0].nodes[0].colour = 0xFFFF0000u;
    p.objects[1].nodes[0].priority = 0x08;
    p.objects[1].nodes[0].colour = 0xFF00FF00u;
    p.objects[1].nodes[0].sprite = 1;
    return p;
}

TEST_F(Layouts, LayersQueueTheirKindsAndQuadsComeBackToFrontInPriority) {
    CsbProjectSpec background = zelk_test::simple_csb(1), excluded = zelk_test::simple_csb(1);
    background.kind = kCsbKindBackground;
    background.objects[0].nodes[0].colour = 0xFF0000FFu;
    excluded.kind = kCsbKindExcluded;
    Load({{"pjs_fg", TwoPriorities()}, {"pjs_bg", background}, {"pjs_excluded", excluded}});
    CCSEObjAll bg("pjs_bg", 0), ex("pjs_excluded", 0);
    zelk_test::CseProjects::Pump();
    ASSERT_EQ(bg.Setup(1), 1);
    ASSERT_EQ(ex.Setup(1), 1);
    Frames(1);

    std::vector<zelk_test::DrawnQuad> quads = Drawn(1);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].colour[0], 0xFF0000FFu);
    quads = Drawn(0);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].colour[0], 0xFFFF0000u);  // behind: 0xC010
    EXPECT_EQ(quads[0].priority, 0xC010u);
    EXPECT_EQ(quads[1].colour[0], 0xFF00FF00u);
    EXPECT_EQ(quads[1].priority, 0xC008u);
    EXPECT_EQ(quads[1].uv[0], 0.5f);
    EXPECT_EQ(quads[1].uv[3], 0.5f);
    // The quad: 32 x 16 around the node at (110, 200).
    EXPECT_EQ(quads[1].left(), 94.0f);
    EXPECT_EQ(quads[1].top(), 192.0f);
    EXPECT_EQ(quads[1].right(), 126.0f);
    EXPECT_EQ(quads[1].bottom(), 208.0f);
    // Layer 0 ends the frame's list: nothing more until the next update.
    EXPECT_TRUE(Drawn(0).empty());
}

// Quads of one 2-D priority are drawn in queue order: the layout of the larger layout priority first (behind),
// then within a layout the play state of the smaller order value first; equal keys keep the update order.
TEST_F(Layouts, EqualPriorityQuadsAreDrawnByLayoutPriorityThenByOrderValue) {
    CsbProjectSpec low = zelk_test::simple_csb(2), high = zelk_test::simple_csb(1);
    low.priority = 1;
    low.objects[0].nodes[0].colour = 0xFF000001u;
    low.objects[1].nodes[0].colour = 0xFF000002u;
    high.priority = 5;
    high.objects[0].nodes[0].colour = 0xFF000003u;
    Load({{"pjs_low", low}, {"pjs_high", high}});
    CCSEObjAll other("pjs_high", 0);
    zelk_test::CseProjects::Pump();
    ASSERT_EQ(other.Setup(1), 1);
    const auto colours = [this] {
        Frames(1);
        std::vector<uint32_t> out;
        for (const zelk_test::DrawnQuad& q : Drawn(0)) out.push_back(q.colour[0]);
        return out;
    };
    EXPECT_EQ(colours(), (std::vector<uint32_t>{0xFF000003u, 0xFF000001u, 0xFF000002u}));
    layout->GetObj(0)->m_order = 1;
    EXPECT_EQ(colours(), (std::vector<uint32_t>{0xFF000003u, 0xFF000002u, 0xFF000001u}));
}

// A layout whose node moves from x 100 to 300 and fades in over 20 frames, scaled to double height.
CsbProjectSpec FadeIn() {
    CsbProjectSpec p = zelk_test::simple_csb(0);
    p.textures = {{CsbRect{0.0f, 0.0f, 0.25f, 1.0f}}};
    CsbObjectSpec o;
    CsbNodeSpec n;
    n.number = 3;
    n.y = 360.0f;
    n.width = 64.0f;
    n.height = 32.0f;
    n.scaleY = 2.0f;
    n.priority = 0x100;
    o.nodes = {n};
    o.anims = {CsbAnimSpec{}, CsbAnimSpec{4, 0, 20,
                                          {CsbTrackSpec{0, kCsbChannelX, kCsbLinear, {{0.0f, 100.0f}, {20.0f, 300.0f}}},
                                           CsbTrackSpec{0, kCsbChannelAlpha, kCsbLinear, {{0.0f, 0.0f}, {20.0f, 255.0f}}}}}};
    p.objects.push_back(o);
    return p;
}

TEST_F(Layouts, AnAnimationPlaysToItsEndFrameAndDrawsTheQuadsOfEachFrame) {
    Load(FadeIn());
    CSEObj* o = layout->GetObj(0);
    ASSERT_EQ(o->SetAnim(4, kCseAnimStopAtEnd), 0);
    Frames(11);  // the eleventh update draws frame 10
    std::vector<zelk_test::DrawnQuad> quads = Drawn();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_FLOAT_EQ(quads[0].centreX(), 200.0f);
    EXPECT_EQ(quads[0].colour[0], 0x80FFFFFFu);  // alpha 127.5 rounds up
    Frames(10);
    EXPECT_FALSE(o->IsPlaying());
    EXPECT_EQ(o->m_time, 20.0f);
    Frames(1);  // stopped at its end frame: drawn there from now on
    quads = Drawn();
    ASSERT_EQ(quads.size(), 1u);
    const zelk_test::DrawnQuad& q = quads[0];
    EXPECT_FLOAT_EQ(q.centreX(), 300.0f);
    EXPECT_FLOAT_EQ(q.centreY(), 360.0f);
    EXPECT_FLOAT_EQ(q.width(), 64.0f);
    EXPECT_FLOAT_EQ(q.height(), 64.0f);
    EXPECT_EQ(q.colour[0], 0xFFFFFFFFu);
    EXPECT_EQ(q.priority, 0xC100u);
    EXPECT_EQ(q.texture, -1);  // the project has no texture pack
    EXPECT_EQ(q.uv[2], 0.25f);
}

TEST_F(Layouts, TheFramesTwoDStepPlaysTheLayouts) {
    Load(FadeIn());
    CSEObj* o = layout->GetObj(0);
    o->SetAnim(4, 0);
    for (int i = 0; i < 3; ++i) manager.RunFrame();
    EXPECT_EQ(o->m_time, 3.0f);
}

TEST_F(Layouts, ATexturePackBindsTheSlotsBankAndItsTexturesDrawUntilTheSlotIsUnloaded) {
    zelk_test::ScopedGraphics graphics;
    zelk_test::LayoutTexArchive pack;
    pack.list = zelk_test::layout_texture_list({"one.dds", "two.dds"});
    pack.textures = {"two.dds", "one.dds"};
    CsbProjectSpec p = zelk_test::simple_csb(1);
    p.textures.push_back({CsbRect{0.0f, 0.0f, 1.0f, 1.0f}});
    p.objects[0].nodes[0].sprite = 0x10000;  // texture 1
    projects = std::make_unique<zelk_test::CseProjects>(
        std::vector<std::pair<std::string, CsbProjectSpec>>{{"pjs_tex", p}},
        std::vector<zelk_test::ParMember>{{"pjs_tex.par", zelk_test::write_layout_tex_archive(pack), 0, -1}});
    layout = std::make_unique<CCSEObjAll>("pjs_tex", 0);
    const int32_t slot = layout->GetSlot();
    ASSERT_TRUE(zelk_test::CseProjects::Build(*layout));
    const CseTextureBank& bank = g_CseTextureBanks[slot];
    EXPECT_EQ(bank.project, CseGetSlotProject(slot));
    ASSERT_EQ(bank.count, 2u);
    const int32_t two = bank.handles[1];
    EXPECT_GE(two, 0);
    Frames(1);
    const std::vector<zelk_test::DrawnQuad> quads = Drawn();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].texture, two);
    float rect[4];
    EXPECT_EQ(layout->GetObj(0)->GetSprite(rect, 0x10000), two);
    // Unloading frees the record through the pack and the bank lets its textures go.
    layout.reset();
    EXPECT_EQ(bank.project, nullptr);
    EXPECT_EQ(bank.count, 0u);
    EXPECT_EQ(CseLayoutSlotsInUse(), 0);
    projects.reset();  // before the graphics layer and its handle table go
}

TEST_F(Layouts, TheBankTakesOnlyPreparedProjectsAndKeepsItsOwnCopy) {
    int32_t handles[2] = {-1, -1};
    int32_t unprepared[4] = {};
    EXPECT_EQ(CSEBindTextureBank(3, unprepared, handles, 2), kCseBindFail);
    EXPECT_EQ(CSEBindTextureBank(3, nullptr, handles, 2), kCseBindFail);
    const std::string bytes = zelk_test::write_csb(zelk_test::simple_csb(1));
    CseProjectRecord* record = CsePrepareProject(bytes.data(), bytes.size(), nullptr, 0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(CSEBindTextureBank(kCseTextureBankCount, record, handles, 2), kCseBindFail);
    EXPECT_EQ(CSEBindTextureBank(3, record, handles, 2), 0u);
    handles[0] = 5;  // the caller's array is its own
    EXPECT_EQ(CseBankTexture(3, 0), -1);
    EXPECT_EQ(CseBankTexture(3, 2), -1);
    EXPECT_EQ(CSEBindTextureBank(3, record, nullptr, 0), 0u);
    EXPECT_EQ(g_CseTextureBanks[3].handles, std::vector<int32_t>{0});  // one zeroed word
    EXPECT_EQ(CseBankTexture(3, 0), -1);
    CseReleaseTextureBank(3);
    vqd::heap_free(record);
}

// Binding a bank again releases the textures it held except those it is given again; releasing the bank
// lets go of the rest.
TEST_F(Layouts, ABankBoundAgainKeepsTheTexturesItIsGivenAndReleasesTheOthers) {
    zelk_test::ScopedGraphics graphics;
    const std::string dds = zelk_test::sized_dds(4, 4);
    int32_t made[3];
    for (int32_t& t : made) {
        t = vqd::gs_create_texture_from_memory(dds.data(), dds.size(), nullptr, -1, 0);
        ASSERT_GE(t, 0);
    }
    const std::string bytes = zelk_test::write_csb(zelk_test::simple_csb(1));
    CseProjectRecord* record = CsePrepareProject(bytes.data(), bytes.size(), nullptr, 0);
    ASSERT_NE(record, nullptr);
    const int32_t first[2] = {made[0], made[1]}, second[2] = {made[1], made[2]};
    ASSERT_EQ(CSEBindTextureBank(3, record, first, 2), 0u);
    ASSERT_EQ(CSEBindTextureBank(3, record, second, 2), 0u);
    EXPECT_FALSE(vqd::gs_texture_is_ready(made[0]));
    EXPECT_TRUE(vqd::gs_texture_is_ready(made[1]));
    EXPECT_TRUE(vqd::gs_texture_is_ready(made[2]));
    EXPECT_EQ(CseBankTexture(3, 0), made[1]);
    CseReleaseTextureBank(3);
    EXPECT_FALSE(vqd::gs_texture_is_ready(made[1]));
    EXPECT_FALSE(vqd::gs_texture_is_ready(made[2]));
    vqd::heap_free(record);
}

TEST_F(Layouts, PlayListSizeAndHeapCategorySettings) {
    CseReservePlayList(512);
    EXPECT_EQ(CseGetPlayListCapacity(), 1024);
    CseResetPlayTable(256);
    EXPECT_EQ(CseGetPlayListCapacity(), 512);
    CseSetHeapCategory(5);
    EXPECT_EQ(CseGetHeapCategory(), 5);
    CseResetHeapCategory();
    EXPECT_EQ(CseGetHeapCategory(), 10);
    // A full list refuses the states past it for the frame.
    CseResetPlayTable(1);
    Load(zelk_test::simple_csb(3));
    Frames(1);
    EXPECT_EQ(Drawn().size(), 2u);
    CseResetPlayTable(256);
}

TEST_F(Layouts, TheLayoutValueReachesEveryObjectOfABuiltLayout) {
    Load(zelk_test::simple_csb(2));
    SetCseLayoutValue(nullptr, layout.get(), 12);
    EXPECT_EQ(layout->GetObj(1)->m_textureOverride, 12);
    EXPECT_EQ(SetCseObjValue(nullptr, nullptr, 3), nullptr);
    EXPECT_EQ(SetCseObjValue(nullptr, layout->GetObj(0), -1), layout->GetObj(0));
    EXPECT_EQ(layout->GetObj(0)->m_textureOverride, -1);
    CCSEObjAll unbuilt("pjs_test", 0);
    SetCseLayoutValue(nullptr, &unbuilt, 4);  // nothing to hand it to
}

TEST_F(Layouts, TheHudIconSetIsTheSelectedProtagonistsLayoutAndNeverBlocksWhenMissing) {
    EXPECT_FALSE(IsProtagonistHudLoaded());  // none selected
    projects = std::make_unique<zelk_test::CseProjects>(
        std::vector<std::pair<std::string, CsbProjectSpec>>{{"pjs_hud_icon01", zelk_test::simple_csb(2)}});
    SelectHudIconSet(1);
    CCSEObjAll* first = GetHudIconLayout();
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->GetName(), "pjs_hud_icon01");
    zelk_test::CseProjects::Pump();
    EXPECT_TRUE(IsProtagonistHudLoaded());
    EXPECT_TRUE(first->IsBuilt());
    EXPECT_TRUE(first->GetObj(0)->IsHidden());
    SelectHudIconSet(1);  // already this protagonist's
    EXPECT_EQ(GetHudIconLayout(), first);
    SelectHudIconSet(2);  // no such project: settles as failed
    zelk_test::CseProjects::Pump();
    EXPECT_TRUE(IsProtagonistHudLoaded());
    EXPECT_FALSE(GetHudIconLayout()->IsBuilt());
    EXPECT_EQ(CseLayoutSlotsInUse(), 1);
    ReleaseHudIconSet();
    EXPECT_FALSE(IsProtagonistHudLoaded());
    EXPECT_EQ(CseLayoutSlotsInUse(), 0);
}

}  // namespace layout_test
}  // namespace
