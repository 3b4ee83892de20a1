// The quiz's layout projects for the tests, and its finger picture. Every object has a picture node numbered
// 0 in top-level sibling 0 and another in sibling 1 (the anchors' nodes 0x0000 and 0x0100), and animations
// 0-39 of 200 frames in which animation a turns node 0 to 1000 a + the frame: a stamp leaves its animation
// and frame readable in the node's evaluated rotation.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "src/cse/layout.h"
#include "src/minigame/15Quelbo/quelbo_2d.h"
#include "src/minigame/15Quelbo/quelbo_main_title_2d.h"
#include "tests/support/csb_writer.h"
#include "tests/support/cse_projects.h"
#include "tests/support/layout_tex_writer.h"
#include "tests/support/par_writer.h"

namespace quelbo_test {

constexpr int kLayoutAnims = 40;
constexpr uint16_t kLayoutAnimFrames = 200;

inline zelk_test::CsbProjectSpec QuizLayout(int objects) {
    zelk_test::CsbProjectSpec p;
    p.textures = {{CsbRect{0.0f, 0.0f, 0.5f, 0.5f}, CsbRect{0.5f, 0.0f, 1.0f, 0.5f}}};
    for (int o = 0; o < objects; ++o) {
        zelk_test::CsbObjectSpec object;
        for (int s = 0; s < 2; ++s) {
            zelk_test::CsbNodeSpec node;
            node.x = 100.0f + 40.0f * float(s);
            node.y = 200.0f + 10.0f * float(o);
            object.nodes.push_back(node);
        }
        for (int a = 0; a < kLayoutAnims; ++a) {
            zelk_test::CsbAnimSpec anim;
            anim.id = uint8_t(a);
            anim.end = kLayoutAnimFrames;
            anim.tracks.push_back(zelk_test::CsbTrackSpec{
                0, kCsbChannelRotation, kCsbLinear,
                {{0.0f, 1000.0f * float(a)}, {float(kLayoutAnimFrames), 1000.0f * float(a) + kLayoutAnimFrames}}});
            object.anims.push_back(anim);
        }
        p.objects.push_back(object);
    }
    return p;
}

// Frames over which a fading object's animation 1 takes its node 0 from opaque to clear.
constexpr float kLayoutFadeFrames = 20.0f;

// The objects' animation 1 (their leave) also fades node 0 out, as a board does when it closes.
inline zelk_test::CsbProjectSpec WithFadingLeave(zelk_test::CsbProjectSpec p, std::initializer_list<int> objects) {
    for (int o : objects)
        p.objects[size_t(o)].anims[1].tracks.push_back(zelk_test::CsbTrackSpec{
            0, kCsbChannelAlpha, kCsbLinear, {{0.0f, 255.0f}, {kLayoutFadeFrames, 0.0f}, {float(kLayoutAnimFrames), 0.0f}}});
    return p;
}

// Children of node 0 numbered 8, 9, 10 and 14, 15, 16 (a counter's ones, tens and hundreds digits, two
// nodes each) whose picture pattern runs with the frame in every animation: a node frozen at a frame shows
// that frame as its pattern, so a digit set on it is readable in the node's evaluated pattern.
inline zelk_test::CsbProjectSpec WithDigitNodes(zelk_test::CsbProjectSpec p) {
    for (zelk_test::CsbObjectSpec& object : p.objects)
        for (uint8_t number : {8, 9, 10, 14, 15, 16}) {
            zelk_test::CsbNodeSpec node;
            node.parent = 0;
            node.number = number;
            const auto index = uint16_t(object.nodes.size());
            object.nodes.push_back(node);
            for (zelk_test::CsbAnimSpec& anim : object.anims)
                anim.tracks.push_back(zelk_test::CsbTrackSpec{
                    index, kCsbChannelPattern, kCsbLinear, {{0.0f, 0.0f}, {float(kLayoutAnimFrames), float(kLayoutAnimFrames)}}});
        }
    return p;
}

// A child of node 0 numbered 1 whose picture pattern runs with the frame: an answer character's node frozen at
// its digit shows that digit as its pattern.
inline zelk_test::CsbProjectSpec WithCharacterNode(zelk_test::CsbProjectSpec p, int objectIndex) {
    zelk_test::CsbObjectSpec& object = p.objects[size_t(objectIndex)];
    zelk_test::CsbNodeSpec node;
    node.parent = 0;
    node.number = 1;
    const auto index = uint16_t(object.nodes.size());
    object.nodes.push_back(node);
    for (zelk_test::CsbAnimSpec& anim : object.anims)
        anim.tracks.push_back(zelk_test::CsbTrackSpec{
            index, kCsbChannelPattern, kCsbLinear, {{0.0f, 0.0f}, {float(kLayoutAnimFrames), float(kLayoutAnimFrames)}}});
    return p;
}

// Further top-level nodes of an object (siblings 2, 3, ... numbered 0: nodes 0x0200, 0x0300, ...), each at
// its own x.
inline zelk_test::CsbProjectSpec WithAnchors(zelk_test::CsbProjectSpec p, int objectIndex, std::initializer_list<float> xs) {
    for (float x : xs) {
        zelk_test::CsbNodeSpec node;
        node.x = x;
        node.y = 150.0f;
        p.objects[size_t(objectIndex)].nodes.push_back(node);
    }
    return p;
}

inline std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>> QuizLayouts() {
    using namespace mng_quelbo;
    return {{kFrameProject, QuizLayout(1)},          {kSecondChanceProject, QuizLayout(2)},
            {kNamePlateProject, QuizLayout(4)},      {kFightProject, QuizLayout(1)},
            {"q2_quiz_common", QuizLayout(28)},      {"q2_quiz_timer", QuizLayout(5)},
            {kGuideProject, QuizLayout(9)},          {"q2_quiz_result", WithDigitNodes(QuizLayout(28))},
            {kConfidentProject, QuizLayout(2)},      {kHayaoshiProject, QuizLayout(1)},
            {kBackgroundProject, QuizLayout(2)},     {kMainTitleProject, QuizLayout(1)},
            {"q2_quiz_4taku", QuizLayout(4)},        {"q2_quiz_hayaoshicommon", QuizLayout(10)},
            {"q2_quiz_rensouhayaoshi", QuizLayout(7)}, {"q2_quiz_typing_d", QuizLayout(14)},
            {"q2_result", QuizLayout(10)},           {"q2_tennaivs", QuizLayout(11)},
            {"q2_tennaivs_round", QuizLayout(10)},   {"q2_tennai_total_result", QuizLayout(2)},
            {"q2_storefighting_roundend", QuizLayout(2)},
            {"q2_quiz_chikin", WithCharacterNode(WithFadingLeave(QuizLayout(15), {0, 5}), 14)},      {"q2_quiz_junbaninfla2", WithAnchors(QuizLayout(13), 12, {300.0f, 620.0f, 860.0f})},
            {"q2_quiz_tatou", QuizLayout(14)},       {"q2_quiz_tumikasane", QuizLayout(19)},
            {"q2_quiz_textindication", QuizLayout(4)}};
}

// The finger picture's member, for a mount of "data/2d/picture".
inline zelk_test::ParMember FingerPictureMember() {
    return zelk_test::ParMember{"q2_finger.dds", zelk_test::small_dds(), 0, -1};
}

// The animation and frame the last evaluation left on an object's node 0 (1000 a + frame); -1 unevaluated.
inline float StampOf(const CSEPlayState* o) {
    return o == nullptr || o->Nodes().empty() ? -1.0f : o->Nodes()[0].rotation;
}

// The animation id an object plays now.
inline int AnimOf(const CSEPlayState* o) { return mng_quelbo::CurrentAnimId(o); }
inline int QueuedOf(const CSEPlayState* o) {
    return o == nullptr || o->m_nextAnim < 0 || o->m_record == nullptr ? -1 : o->m_record->GetAnimId(o->m_nextAnim);
}
inline bool ShownNow(const CSEPlayState* o) { return o != nullptr && !o->IsHidden() && (o->m_flags & kCseHeld) == 0; }

}  // namespace quelbo_test
