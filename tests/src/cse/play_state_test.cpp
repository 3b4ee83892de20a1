// Play states on projects written in code: the flag word, the end of an animation, holding and pausing,
// manual update, node addressing, node overrides, receivers and the font set from a text node.
#include <gtest/gtest.h>

#include <cstring>

#include "src/cse/font.h"
#include "tests/src/cse/cse_test_fixture.h"

namespace {
namespace play_state_test {

using zelk_test::CsbAnimSpec;
using zelk_test::CsbNodeSpec;
using zelk_test::CsbObjectSpec;
using zelk_test::CsbProjectSpec;
using zelk_test::CsbTrackSpec;

// One object: a picture node numbered 1 moving x from 0 to 100 over animation 0 (10 frames), and
// animations 1 (id 1, 20 frames, x 500 to 600) and 2 (id 9, 0 frames).
CsbProjectSpec Mover() {
    CsbProjectSpec p = zelk_test::simple_csb(0);
    CsbObjectSpec o;
    CsbNodeSpec n;
    n.number = 1;
    n.width = 10.0f;
    n.height = 10.0f;
    o.nodes = {n};
    o.anims = {CsbAnimSpec{0, 0, 10, {CsbTrackSpec{0, kCsbChannelX, kCsbLinear, {{0.0f, 0.0f}, {10.0f, 100.0f}}}}},
               CsbAnimSpec{1, 0, 20, {CsbTrackSpec{0, kCsbChannelX, kCsbLinear, {{0.0f, 500.0f}, {20.0f, 600.0f}}}}},
               CsbAnimSpec{9, 0, 0, {}}};
    p.objects.push_back(o);
    return p;
}

class PlayState : public CseTest {
protected:
    CSEObj* Obj() { return layout->GetObj(0); }
    float NodeX() {
        float at[2] = {-1.0f, -1.0f};
        Obj()->AttachNodePosition(CseNodeId(0, 0, 1), at, 1);
        Obj()->Evaluate();
        return at[0];
    }
};

TEST_F(PlayState, AnAnimationEndsByStoppingStandingAtItsEndOrHandingOn) {
    Load(Mover());
    CSEObj* o = Obj();
    EXPECT_EQ(o->m_flags, kCsePlaying | kCseRunPaused);  // built shown: animation 0 playing
    // Stop at the end: the playing bit goes, the time stays at the end.
    ASSERT_EQ(o->SetAnim(0, kCseAnimStopAtEnd), 0);
    Frames(9);
    EXPECT_TRUE(o->IsPlaying());
    Frames(1);
    EXPECT_FALSE(o->IsPlaying());
    EXPECT_FALSE(o->HasReachedEnd());
    EXPECT_EQ(o->m_time, 10.0f);
    EXPECT_FLOAT_EQ(NodeX(), 100.0f);
    // No successor: it stands at its end with flag 0x10, still playing.
    o->SetAnim(0, 0);
    Frames(12);
    EXPECT_TRUE(o->IsPlaying());
    EXPECT_TRUE(o->HasReachedEnd());
    EXPECT_EQ(o->m_time, 10.0f);
    EXPECT_EQ(o->m_timePastEnd, 2.0f);  // the frames it has stood there add up
    // A queued animation follows at the end, with its own options.
    o->SetAnim(0, 0);
    EXPECT_EQ(o->m_timePastEnd, 0.0f);
    ASSERT_EQ(o->SetNextAnim(1, kCseAnimStopAtEnd), 0);
    Frames(10);
    EXPECT_EQ(o->m_animId, 1);
    EXPECT_EQ(o->m_animOptions, kCseAnimStopAtEnd);
    EXPECT_EQ(o->m_time, 0.0f);
    EXPECT_FALSE(o->HasReachedEnd());
    Frames(20);
    EXPECT_FALSE(o->IsPlaying());
    EXPECT_FLOAT_EQ(NodeX(), 600.0f);
    // Nothing can be queued behind a stopped state; an unknown animation changes nothing.
    EXPECT_EQ(o->SetNextAnim(0, 0), kCseNoSuchAnim);
    EXPECT_EQ(o->SetAnim(5, 0), kCseNoSuchAnim);
    EXPECT_EQ(o->m_animId, 1);
    EXPECT_EQ(o->SetAnim(2, kCseAnimRawIndex), 0);  // index 2 is id 9
    EXPECT_EQ(o->m_animId, 9);
    // Index 3 is one past the last animation.
    EXPECT_EQ(o->SetNextAnim(3, kCseAnimRawIndex), kCseNoSuchAnim);
    EXPECT_EQ(o->m_nextAnim, -1);
    EXPECT_EQ(o->SetAnim(3, kCseAnimRawIndex), kCseNoSuchAnim);
    EXPECT_EQ(o->m_animId, 9);
}

TEST_F(PlayState, SetAnimRestartsTheTimeUnlessAskedToKeepIt) {
    Load(Mover());
    CSEObj* o = Obj();
    Frames(4);
    o->SetAnim(1, kCseAnimKeepTime);
    EXPECT_EQ(o->m_time, 4.0f);
    EXPECT_FLOAT_EQ(NodeX(), 520.0f);
    o->SetAnim(1, 0);
    EXPECT_EQ(o->m_time, 0.0f);
    o->Stop();
    EXPECT_EQ(o->m_flags, 0u);
    EXPECT_FALSE(o->m_active);
}

TEST_F(PlayState, HeldAndPausedStatesStandStillButStillDraw) {
    struct Case {
        const char* what;
        uint32_t setFlags, clearFlags;
        uint32_t gameSpeed;
        float wantTime;
    };
    const Case cases[] = {
        {"running", 0, 0, 1, 3.0f},
        {"held", kCseHeld, 0, 1, 0.0f},
        {"game paused", 0, kCseRunPaused, 0, 0.0f},
        {"runs while paused", 0, 0, 0, 3.0f},
    };
    // An update draws the time it found, then advances: the third shows the time before the last step.
    for (const Case& c : cases) {
        Load(Mover());
        CSEObj* o = Obj();
        o->SetAnim(1, 0);
        o->m_flags = (o->m_flags | c.setFlags) & ~c.clearFlags;
        manager.m_gameSpeed = c.gameSpeed;
        Frames(3);
        manager.m_gameSpeed = 1;
        EXPECT_EQ(o->m_time, c.wantTime) << c.what;
        const std::vector<zelk_test::DrawnQuad> quads = Drawn();
        ASSERT_EQ(quads.size(), 1u) << c.what;
        const float drawnTime = c.wantTime > 0.0f ? c.wantTime - 1.0f : 0.0f;
        EXPECT_FLOAT_EQ(quads[0].centreX(), 500.0f + 5.0f * drawnTime) << c.what;
    }
}

TEST_F(PlayState, HiddenAndManualStatesAreLeftAloneByThePass) {
    Load(Mover());
    CSEObj* o = Obj();
    o->SetHidden(1);
    Frames(3);
    EXPECT_EQ(o->m_time, 0.0f);
    EXPECT_TRUE(Drawn().empty());
    o->SetHidden(0);
    o->SetManualUpdate(1);
    Frames(3);
    EXPECT_EQ(o->m_time, 0.0f);
    EXPECT_TRUE(Drawn().empty());
    // Its owner updates it: evaluated, queued and advanced.
    o->Update();
    EXPECT_EQ(o->m_time, 1.0f);
    ASSERT_EQ(Drawn().size(), 1u);
    o->SetManualUpdate(0);
    Frames(1);
    EXPECT_EQ(o->m_time, 2.0f);
}

// An object with two top-level groups (siblings 0 and 1), each with a picture numbered 4; sibling 1's
// picture has a child numbered 5. Animation 0 moves both pictures' x from 0 to 10 over 10 frames.
CsbProjectSpec Siblings() {
    CsbProjectSpec p = zelk_test::simple_csb(0);
    CsbObjectSpec o;
    CsbNodeSpec group;
    group.kind = kCsbNodeGroup;
    CsbNodeSpec a;
    a.parent = 0;
    a.number = 4;
    CsbNodeSpec b = a;
    b.parent = 2;
    b.y = 50.0f;
    CsbNodeSpec child;
    child.parent = 3;
    child.number = 5;
    child.x = 7.0f;
    o.nodes = {group, a, group, b, child};
    o.nodes[2].x = 300.0f;
    const std::vector<std::pair<float, float>> keys = {{0.0f, 0.0f}, {10.0f, 10.0f}};
    o.anims = {CsbAnimSpec{0, 0, 10, {CsbTrackSpec{1, kCsbChannelX, kCsbLinear, keys}, CsbTrackSpec{3, kCsbChannelX, kCsbLinear, keys}}}};
    p.objects.push_back(o);
    return p;
}

TEST_F(PlayState, NodesAreFoundBySiblingAndNumberAndFrozenNodesIgnoreThePlayTime) {
    Load(Siblings());
    CSEObj* o = Obj();
    ASSERT_NE(o->FindNode(CseNodeId(0, 1, 4)), nullptr);
    EXPECT_EQ(o->FindNode(CseNodeId(0, 2, 4)), nullptr);
    EXPECT_EQ(o->FindNode(CseNodeId(0, 0, 5)), nullptr);  // 5 lies under sibling 1 only
    // The object part of the id is not used: the state's own object answers.
    EXPECT_EQ(o->FindNode(CseNodeId(7, 1, 5)), o->FindNode(CseNodeId(0, 1, 5)));
    o->SetNodeTime(CseNodeId(0, 1, 4), 2.5f);
    EXPECT_NE(o->FindNode(CseNodeId(0, 1, 4))->flags & kCseNodeFrozen, 0u);
    Frames(6);
    float a[2], b[2], c[2];
    o->AttachNodePosition(CseNodeId(0, 0, 4), a, 1);
    o->AttachNodePosition(CseNodeId(0, 1, 4), b, 1);
    o->AttachNodePosition(CseNodeId(0, 1, 5), c, 1);
    o->Evaluate();
    EXPECT_FLOAT_EQ(a[0], 6.0f);             // its sibling animates
    EXPECT_FLOAT_EQ(b[0], 300.0f + 2.5f);    // frozen at frame 2.5 under its group
    EXPECT_FLOAT_EQ(b[1], 50.0f);
    EXPECT_FLOAT_EQ(c[0], 300.0f + 2.5f + 7.0f);  // children follow their parent
}

TEST_F(PlayState, ReceiversFillOnceOrEveryTimeAndAMissingNodeLeavesThemAlone) {
    Load(Mover());
    CSEObj* o = Obj();
    float once[2] = {-1.0f, -1.0f}, every[2] = {-1.0f, -1.0f}, missing[2] = {-7.0f, -7.0f}, size[2] = {};
    CSENodeState state{};
    o->AttachNodePosition(CseNodeId(0, 0, 1), once, 1);
    o->AttachNodePosition(CseNodeId(0, 0, 1), every, 0);
    o->AttachNodePosition(CseNodeId(0, 0, 2), missing, 1);
    o->AttachNodeSize(CseNodeId(0, 0, 1), size, 1);
    o->AttachNodeState(CseNodeId(0, 0, 1), &state, 1);
    o->SetAlpha(0.5f);
    Frames(2);  // the pass evaluates at frames 0 and 1
    EXPECT_FLOAT_EQ(once[0], 0.0f);
    EXPECT_FLOAT_EQ(every[0], 10.0f);
    EXPECT_EQ(missing[0], -7.0f);
    EXPECT_FLOAT_EQ(size[0], 10.0f);
    uint8_t colour[4];
    std::memcpy(colour, reinterpret_cast<const uint8_t*>(&state) + 48, 4);
    EXPECT_EQ(colour[0], 128);  // alpha (255 x 0.5), then red, green, blue
    EXPECT_EQ(colour[1], 255);
}

// A picture (1) under a group (0), a second picture (2) taking the object's texture override, and a text
// node (3) with palette colour 2, alignment 18 and size 30, at (40, 60) and half transparent red.
CsbProjectSpec Overrides() {
    CsbProjectSpec p = zelk_test::simple_csb(0);
    CsbObjectSpec o;
    CsbNodeSpec group;
    group.kind = kCsbNodeGroup;
    group.number = 7;
    CsbNodeSpec pic;
    pic.parent = 0;
    pic.number = 1;
    pic.priority = 0x20;
    pic.colour = 0xFF804020u;
    CsbNodeSpec over = pic;
    over.number = 2;
    over.flags = kCsbNodeTakesOverride;
    over.sprite = 1;
    CsbNodeSpec text;
    text.parent = 0;
    text.number = 3;
    text.kind = kCsbNodeText;
    text.x = 40.0f;
    text.y = 60.0f;
    text.colour = 0x80FF0000u;
    text.paletteColour = 2;
    text.anchor = 18;
    text.textSize = 30.0f;
    o.nodes = {group, pic, over, text};
    o.anims = {CsbAnimSpec{}};
    p.objects.push_back(o);
    return p;
}

TEST_F(PlayState, NodeOverridesAndTheTintShapeTheQuadsAndStayThroughStop) {
    Load(Overrides());
    CSEObj* o = Obj();
    o->m_priority = 0xFFF0;  // base + node priority is clamped
    o->SetTextureOverride(33);
    o->SetNodeOffset(CseNodeId(0, 0, 1), 5.0f, 0.0f);
    o->SetTintRgb(0x00FF80);
    o->Stop();
    Frames(1);  // a stopped state is still evaluated and drawn
    std::vector<zelk_test::DrawnQuad> quads = Drawn();
    ASSERT_EQ(quads.size(), 2u);
    const zelk_test::DrawnQuad& own = quads[0].texture == 33 ? quads[1] : quads[0];
    const zelk_test::DrawnQuad& over = quads[0].texture == 33 ? quads[0] : quads[1];
    EXPECT_EQ(own.priority, 0xFFFFu);
    EXPECT_FLOAT_EQ(own.centreX(), 5.0f);
    EXPECT_EQ(own.texture, -1);  // the slot's bank has no textures (no pack)
    EXPECT_EQ(own.colour[0], 0xFF004010u);  // (0x80, 0x40, 0x20) tinted by (0x00, 0xFF, 0x80)
    EXPECT_EQ(over.texture, 33);
    EXPECT_EQ(over.uv[0], 0.5f);  // rectangle 1 of texture 0
    // Hiding the group hides its subtree; the override outlives Stop and SetAnim.
    o->SetNodeHidden(CseNodeId(0, 0, 7), 1);
    o->SetAnim(0, 0);
    Frames(1);
    EXPECT_TRUE(Drawn().empty());
    o->SetNodeHidden(CseNodeId(0, 0, 7), 0);
    o->SetNodeTexture(CseNodeId(0, 0, 2), 44);
    o->SetAlpha(0.0f);
    o->SetNodeAlwaysDraw(CseNodeId(0, 0, 1), 1);
    Frames(1);
    quads = Drawn();
    ASSERT_EQ(quads.size(), 1u);  // transparent: only the node that is always drawn
    EXPECT_EQ(quads[0].colour[0] >> 24, 0u);
    float rect[4];
    EXPECT_EQ(o->GetNodePicture(rect, CseNodeId(0, 0, 2)), 44);
    EXPECT_EQ(rect[0], 0.5f);
    EXPECT_EQ(o->GetNodePicture(rect, CseNodeId(0, 0, 3)), -1);  // a text node
    EXPECT_EQ(o->GetSprite(rect, 1), -1);                          // no texture bound
    EXPECT_EQ(rect[2], 1.0f);
}

TEST_F(PlayState, ATransformScalesAboutThePivotAndRestartPlaysAgain) {
    CsbProjectSpec p = Mover();
    p.objects[0].pivotX = 100.0f;
    Load(p);
    CSEObj* o = Obj();
    o->SetAnim(1, 0);  // the node at x 500
    o->SetTransform(10.0f, 20.0f, 2.0f, 2.0f);
    EXPECT_FLOAT_EQ(NodeX(), 500.0f);  // stored only
    o->ApplyTransform();
    EXPECT_FLOAT_EQ(NodeX(), 100.0f + (500.0f - 100.0f) * 2.0f + 10.0f);
    EXPECT_EQ(o->m_x, 10.0f);
    Frames(5);
    o->Stop();
    o->SetHidden(1);
    o->Restart(1);
    EXPECT_FALSE(o->IsHidden());
    EXPECT_TRUE(o->IsPlaying());
    EXPECT_EQ(o->m_animId, 1);
    EXPECT_EQ(o->m_time, 0.0f);
    o->Restart(0);
    EXPECT_EQ(o->m_animIndex, 0);
}

TEST_F(PlayState, TheFontTakesATextNodesStateButKeepsItsPriority) {
    Load(Overrides());
    CFont font;
    g_pFont = &font;
    font.m_z = 45056.0f;
    font.m_style = 2;
    const float x = Obj()->SetupFontFromNode(CseNodeId(0, 0, 3), 0);
    EXPECT_EQ(x, 40.0f);
    EXPECT_EQ(font.m_x, 40);
    EXPECT_EQ(font.m_y, 60);
    EXPECT_EQ(font.m_z, 45056.0f);
    EXPECT_EQ(font.m_style, 0);  // the rest is reset
    EXPECT_EQ(font.m_align, 18);
    EXPECT_EQ(font.m_size, 30);
    EXPECT_EQ(font.m_colour, 0x80808080u);  // palette 2 (grey) at the node's alpha
    Obj()->SetupFontFromNode(CseNodeId(0, 0, 3), 1);
    EXPECT_EQ(font.m_colour, 0x80FF0000u);  // the node's own colour
    font.m_x = 1;
    EXPECT_EQ(Obj()->SetupFontFromNode(CseNodeId(0, 0, 9), 0), 0.0f);  // no such node: untouched
    EXPECT_EQ(font.m_x, 1);
    g_pFont = nullptr;
}

}  // namespace play_state_test
}  // namespace
