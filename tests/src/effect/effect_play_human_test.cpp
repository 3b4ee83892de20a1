// The human-draw elements: the face-hit overlay's weight over its window and its slot, the per-type drawing
// values (flag words, colour fade, mode byte, event positions, part controller drive), that nothing happens
// outside the owner's effect update, and the texture change's picture and its swap.
#include "src/effect/effect_play_human.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/gs/display_manager.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/gs_init.h"
#include "engine/gs/texture.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "platform/gpu/control.h"
#include "src/human_draw.h"
#include "tests/engine/gs/gs_small_config.h"
#include "tests/support/effect_element_writer.h"
#include "tests/support/effect_tex_change_writer.h"
#include "tests/support/layout_tex_writer.h"

namespace {
namespace effect_play_human_test {

using zelk_test::effect_cmn_element;
using zelk_test::effect_f32;
using zelk_test::write_effect_elements;

// Owns one element's bytes and the player made from them. The bytes are declared first so that
// they exist when the player is created, and the destructor takes the player down before they go.
struct Made {
    std::vector<uint8_t> bytes;
    CEffectPlayBase* player = nullptr;
    explicit Made(const zelk_test::effect_element& e, CHumanDraw* draw = nullptr)
        : bytes(write_effect_elements({e})), player(CreateEffectPlay(bytes.data())) {
        // A null player or one of another class fails the cast and gets no draw, so tests check
        // the player themselves.
        if (auto* cmn = dynamic_cast<CEffectPlayCmn*>(player)) cmn->SetHumanDraw(draw);
    }
    ~Made() { DestroyEffectPlay(player); }
    int32_t Update(float t) const { return player->Update(t, nullptr, nullptr, 0, nullptr, 1); }
};

class HumanDrawElement : public ::testing::Test {
protected:
    // This flag marks that the owner's effect update is running. Without it the elements change
    // nothing, so each draw that a test makes for itself needs it too.
    void SetUp() override { draw.m_flags |= CHumanDraw::kFlagKeepChannelSpeeds; }
    CHumanDraw draw;
};

// Kind words of a face-hit element: slot, fade-in, fade-out, face-hit flag, draw-flag switch, pattern.
std::vector<uint32_t> FaceHit(int32_t slot, uint32_t fadeIn, uint32_t fadeOut, uint32_t pattern = 0,
                              uint32_t drawFlag = 0) {
    // The order of the words differs from that of the arguments: the draw-flag switch comes before
    // the pattern, and the face-hit flag between them is fixed at 0. A slot of -1 wraps to
    // 0xFFFFFFFF.
    return {uint32_t(slot), fadeIn, fadeOut, 0, drawFlag, pattern};
}

TEST_F(HumanDrawElement, AFaceHitOverlayFadesInAndOutOverItsWindow) {
    Made m(effect_cmn_element(1013, 100, 160, FaceHit(13, 10, 10)), &draw);
    ASSERT_NE(m.player, nullptr);
    // The window is 100 to 160 with fades of 10: at 105 the weight is 5 / 10 = 0.5, and at 155 it
    // is (160 - 155) / 10 = 0.5. From 110 to 150 it is full.
    const struct {
        float t, weight;
    } steps[] = {{105, 0.5f}, {110, 1.0f}, {130, 1.0f}, {150, 1.0f}, {155, 0.5f}, {159, 0.1f}};
    for (const auto& s : steps) {
        ASSERT_TRUE(m.player->IsActive(s.t));
        m.Update(s.t);
        EXPECT_FLOAT_EQ(draw.m_face.values[13], s.weight) << s.t;
    }
    // A value the element would not produce itself, so that any write outside the window would
    // show.
    draw.m_face.values[13] = 0.25f;
    m.Update(170.0f);  // outside its window nothing changes
    EXPECT_FLOAT_EQ(draw.m_face.values[13], 0.25f);
    // The element stays active past its end; it is Update that tests the window.
    EXPECT_TRUE(m.player->IsActive(170.0f));
}

TEST_F(HumanDrawElement, AFaceHitTakesItsSlotFromTwelveToSixteenAndRefusesLargePatterns) {
    // Slots 12 to 16 are taken as given and others fall back to 16, -1 included. Pattern 24 is the
    // last one accepted; 25 stops the whole element.
    const struct {
        int32_t slot;
        uint32_t pattern;
        int32_t used;  // -1: nothing set
    } cases[] = {{12, 0, 12}, {16, 24, 16}, {11, 3, 16}, {17, 3, 16}, {-1, 3, 16}, {14, 25, -1}};
    for (const auto& c : cases) {
        // A new draw for each case, so that the channels start at 0 and bit 14 is clear.
        CHumanDraw target;
        target.m_flags |= CHumanDraw::kFlagKeepChannelSpeeds;
        Made m(effect_cmn_element(1013, 0, 10, FaceHit(c.slot, 0, 0, c.pattern, 1)), &target);
        ASSERT_NE(m.player, nullptr);
        // Both fades are 0 here, so the weight must be full at once, with no division by a fade
        // length.
        m.Update(5.0f);
        for (int32_t s = 0; s < kFaceChannels; ++s)
            EXPECT_FLOAT_EQ(target.m_face.values[s], s == c.used ? 1.0f : 0.0f) << c.slot << " slot " << s;
        // The switch word is 1 in these cases, so bit 14 follows whether the element was applied;
        // a refused pattern must leave it clear as well.
        EXPECT_EQ((target.m_flags & (1u << 14)) != 0, c.used >= 0) << c.slot;
    }
}

TEST_F(HumanDrawElement, NothingChangesOutsideTheOwnersEffectUpdateOrWithoutADraw) {
    // Takes away what SetUp put in, to stand for a call outside the owner's effect update.
    draw.m_flags &= ~CHumanDraw::kFlagKeepChannelSpeeds;
    Made m(effect_cmn_element(1018, 0, 10, {effect_f32(0.75f)}), &draw);
    m.Update(1.0f);
    EXPECT_FLOAT_EQ(draw.m_effectFloat, 0.0f);
    // No draw is attached, so the update has nothing to write to and must simply return.
    Made alone(effect_cmn_element(1018, 0, 10, {effect_f32(0.75f)}));
    alone.Update(1.0f);
    draw.m_flags |= CHumanDraw::kFlagKeepChannelSpeeds;
    // The same element now writes its value, so the flag alone held it back before.
    m.Update(1.0f);
    EXPECT_FLOAT_EQ(draw.m_effectFloat, 0.75f);
}

TEST_F(HumanDrawElement, EachTypeSetsItsDrawingValue) {
    {
        Made m(effect_cmn_element(1021, 0, 10, {0x1234}), &draw);
        m.Update(1.0f);
        EXPECT_EQ(draw.m_effectWord, 0x1234u);
    }
    {
        Made m(effect_cmn_element(1025, 0, 10, {}), &draw);
        m.Update(1.0f);
        EXPECT_EQ(draw.m_effectValue16, 0xFF00);
    }
    {
        // Both bits are set beforehand so that clearing them shows. The second and third values
        // decide: 0 and -2 clear the bits, 0.5 and 2 set them. The three values are also stored as
        // they are, negative ones included.
        draw.m_flags |= 1u << 21 | 1u << 22;
        Made m(effect_cmn_element(1029, 0, 10, {effect_f32(-1.0f), effect_f32(0.0f), effect_f32(-2.0f)}), &draw);
        m.Update(1.0f);
        EXPECT_EQ(draw.m_flags & (1u << 21 | 1u << 22), 0u);
        Made n(effect_cmn_element(1029, 0, 10, {effect_f32(-1.0f), effect_f32(0.5f), effect_f32(2.0f)}), &draw);
        n.Update(1.0f);
        EXPECT_EQ(draw.m_flags & (1u << 21 | 1u << 22), 1u << 21 | 1u << 22);
        EXPECT_FLOAT_EQ(draw.m_effectParams[0], -1.0f);
        EXPECT_FLOAT_EQ(draw.m_effectParams[1], 0.5f);
        EXPECT_FLOAT_EQ(draw.m_effectParams[2], 2.0f);
    }
    {
        Made m(effect_cmn_element(1067, 0, 10, {0x1A7}), &draw);
        m.Update(1.0f);
        // Just the low byte is kept: 0x1A7 becomes 0xA7.
        EXPECT_EQ(draw.m_modeByte, 0xA7);
    }
}

TEST_F(HumanDrawElement, TheFlagWordTakesOrAddsOneOfFiveBits) {
    // The first word n picks bit 30 - n, so n = 2 gives 0x10000000. The second word chooses how: 0
    // replaces the whole word, which drops the old 0x80000000, and 1 adds the bit to it. With n =
    // 5 the word is left alone even where it would be replaced.
    const struct {
        uint32_t n, m, before, after;
    } cases[] = {
        {2, 0, 0x80000000u, 0x10000000u},
        {2, 1, 0x80000000u, 0x90000000u},
        {0, 1, 0x1u, 0x40000001u},
        {4, 0, 0x1u, 0x04000000u},
        {5, 0, 0x1u, 0x1u},  // no flag beyond the fifth
    };
    for (const auto& c : cases) {
        draw.m_effectFlagWord = c.before;
        Made m(effect_cmn_element(1053, 0, 10, {c.n, c.m}), &draw);
        m.Update(1.0f);
        EXPECT_EQ(draw.m_effectFlagWord, c.after) << c.n << "," << c.m;
    }
}

TEST_F(HumanDrawElement, TheColourFadesBetweenItsTwoColoursAfterTheFadeIn) {
    std::vector<uint32_t> kind;
    // Two colours of four floats, from (0, 0, 0, 1) to (1, 0.5, 0.25, 1).
    for (float v : {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.5f, 0.25f, 1.0f}) kind.push_back(effect_f32(v));
    kind.push_back(effect_f32(10.0f));  // fade-in
    kind.push_back(effect_f32(10.0f));  // fade-out
    Made m(effect_cmn_element(1030, 0, 40, kind), &draw);
    // The blend runs between the fades, from 10 to 40 - 10 = 30, so at 20 red is (20 - 10) / 20 =
    // 0.5. Before that span the first colour holds, after it the second.
    const struct {
        float t, red;
    } steps[] = {{5.0f, 0.0f}, {10.0f, 0.0f}, {20.0f, 0.5f}, {30.0f, 1.0f}, {35.0f, 1.0f}};
    for (const auto& s : steps) {
        m.Update(s.t);
        EXPECT_FLOAT_EQ(draw.m_effectColour[0], s.red) << s.t;
    }
    EXPECT_FLOAT_EQ(draw.m_effectColour[1], 0.5f);
    // Fades that fill the whole window leave no span to divide by: the colour stands at its end.
    kind[8] = effect_f32(20.0f);
    kind[9] = effect_f32(20.0f);
    // The span is 40 - 20 - 20 = 0 here.
    Made whole(effect_cmn_element(1030, 0, 40, kind), &draw);
    whole.Update(20.0f);
    EXPECT_FLOAT_EQ(draw.m_effectColour[0], 1.0f);
}

TEST_F(HumanDrawElement, AnEventPositionIsTheTopMatrixTranslation) {
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    ASSERT_NE(stack, nullptr);
    stack->load_identity();
    // Entries 12 to 14 hold the translation of the matrix. Three different values would reveal a
    // mixed-up axis.
    stack->top[12] = 1.0f;
    stack->top[13] = 2.0f;
    stack->top[14] = 3.0f;
    Made m(effect_cmn_element(1066, 0, 10, {0x105}), &draw);
    m.Update(1.0f);
    // The index word 0x105 lands in entry 5, so its higher bits are ignored. The fourth component
    // is set to 1.
    EXPECT_FLOAT_EQ(g_EffectEventPositions[5][0], 1.0f);
    EXPECT_FLOAT_EQ(g_EffectEventPositions[5][2], 3.0f);
    EXPECT_FLOAT_EQ(g_EffectEventPositions[5][3], 1.0f);
    // The stack belongs to the thread and outlives this test, so it is put back to identity.
    stack->load_identity();
}

// Stands in for a part controller and records the drives it is given. It has three parts, and part
// 2 is the one with the kind that the element is tested on.
class Parts : public CHumanPartController {
public:
    uint32_t PartCount() const override { return 3; }
    int32_t PartKind(uint32_t part) const override { return part == 2 ? 11 : 0; }
    void Drive(uint32_t part, const HumanPartDrive& drive, bool withExtra) override {
        driven.push_back({part, drive.drive, withExtra});
    }
    struct Call {
        uint32_t part;
        float drive;
        bool extra;
    };
    std::vector<Call> driven;
};

TEST_F(HumanDrawElement, APartControllerIsDrivenByTheCurveOrTheDefault) {
    Parts parts;
    draw.m_partController = &parts;
    // The kind words begin 4 bytes into the parameter block, so word 15 lies at 4 + 15 * 4 = 64
    // and word 18 at 76.
    std::vector<uint32_t> kind(23, 0);
    kind[15] = 2;                    // part index at 64
    kind[18] = effect_f32(0.25f);    // default drive at 76
    // Extra data: the head with the curve flag and a 5-byte curve 0, 64, 128, 191, 255.
    const std::vector<uint32_t> extra = {0, 0, kEffectExtraCurveFlag, 5, 0, 0, 0xBF804000u, 0xFFu};
    // The curve bytes are packed lowest byte first: 0xBF804000 reads as 0, 64, 128, 191, and the
    // next word gives 255.
    Made curve(effect_cmn_element(1055, 0, 40, kind, extra), &draw);
    Made plain(effect_cmn_element(1055, 0, 40, kind), &draw);
    kind[15] = 3;  // past the controller's parts
    // With three parts the valid indexes are 0 to 2, so this element must drive nothing.
    Made outside(effect_cmn_element(1055, 0, 40, kind), &draw);
    ASSERT_TRUE(curve.player->IsActive(50.0f));
    curve.Update(20.0f);
    plain.Update(20.0f);
    outside.Update(20.0f);
    curve.Update(40.0f);  // outside the window
    // Four updates but two drives: the part past the end and the update at 40 are dropped, as the
    // end of the window is outside it.
    ASSERT_EQ(parts.driven.size(), 2u);
    EXPECT_EQ(parts.driven[0].part, 2u);
    EXPECT_TRUE(parts.driven[0].extra);
    // Time 20 is the middle of the window and falls on the third of five points, 128. The byte is
    // scaled from 0..255 to -1..1, which gives about 0.004.
    EXPECT_NEAR(parts.driven[0].drive, 128.0f / 255.0f * 2.0f - 1.0f, 1e-6);
    EXPECT_FLOAT_EQ(parts.driven[1].drive, 0.25f);
    // The controller is a local while the draw belongs to the fixture and outlives it, so the
    // pointer is cleared before the test returns.
    draw.m_partController = nullptr;
}

TEST_F(HumanDrawElement, TheWindowTestsFollowTheType) {
    // Types that are active before the window test it inside Update. The texture change, 1012,
    // needs those calls outside the window to take its swap back.
    const struct {
        int32_t type;
        bool before, inside;
    } cases[] = {{1013, true, true}, {1030, true, true}, {1055, true, true},
                 {1018, false, true}, {1053, false, true}, {1012, true, true}};
    for (const auto& c : cases) {
        Made m(effect_cmn_element(c.type, 10, 20, {0}), &draw);
        ASSERT_NE(m.player, nullptr) << c.type;
        EXPECT_EQ(m.player->IsActive(5.0f), c.before) << c.type;
        EXPECT_EQ(m.player->IsActive(15.0f), c.inside) << c.type;
    }
}

// Adds a running graphics system to the draw fixture, since the element's picture becomes a real
// texture.
class TextureChange : public HumanDrawElement {
protected:
    void SetUp() override {
        // The base SetUp sets the flag without which the updates below would change nothing.
        HumanDrawElement::SetUp();
        plat::gpu::control().reset();
        get_display_info().reset();
        get_display_info().current_mode() = {};
        config = gs_test::small_config();
        ASSERT_GE(vqd::gs_init(&config), 0);
    }
    void TearDown() override {
        vqd::gs_shutdown();
        plat::gpu::control().reset();
    }
    vqd::gs_config config;
};

TEST_F(TextureChange, TheElementsPictureBecomesATextureNamedAfterTheNewTexture) {
    zelk_test::tex_change_extra extra{"face_old", "face_new", zelk_test::small_dds(3)};
    Made m(effect_cmn_element(1012, 0, 10, {0}, zelk_test::write_tex_change_extra(extra)), &draw);
    auto* change = dynamic_cast<CEffectPlayHumanTexChange*>(m.player);
    ASSERT_NE(change, nullptr);
    // The texture is made when the element is created, before any update; -1 means there is none.
    ASSERT_NE(change->Texture(), -1);
    const uint32_t h = vqd::cgs_texture_find(vqd::cgs_texture_path_key("face_new.dds"), 4u << 28);
    EXPECT_NE(h, 0u);
    // A successful find takes a hold on the texture that the test has to give back; 0 means not
    // found and must not be released.
    if (h != 0) vqd::cgs_texture_release(h);
    // The swap follows the window in both directions: it is undone at 12, made again at 5, and
    // undone at 10 because the end is outside.
    const struct {
        float t;
        bool applied;
    } steps[] = {{1.0f, true}, {12.0f, false}, {5.0f, true}, {10.0f, false}};
    for (const auto& s : steps) {
        m.Update(s.t);
        EXPECT_EQ(change->Applied(), s.applied) << s.t;
    }
}

TEST_F(TextureChange, ExtraDataThatCannotHoldThePictureMakesNoSwap) {
    zelk_test::tex_change_extra past{"a", "b", zelk_test::small_dds(1)};
    // Claims a picture of 100000 bytes, far more than the block holds, so the size must be checked
    // against the data present.
    past.picture_size_override = 100000;
    zelk_test::tex_change_extra empty{"a", "b", ""};
    // Three ways to fail: a picture size past the end, a picture of no bytes, and three words that
    // are too short to describe one.
    const std::vector<std::vector<uint32_t>> extras = {
        zelk_test::write_tex_change_extra(past), zelk_test::write_tex_change_extra(empty), {1, 2, 3}};
    for (const auto& e : extras) {
        Made m(effect_cmn_element(1012, 0, 10, {0}, e), &draw);
        auto* change = dynamic_cast<CEffectPlayHumanTexChange*>(m.player);
        // The element itself is still made; it just has no texture to swap in.
        ASSERT_NE(change, nullptr);
        EXPECT_EQ(change->Texture(), -1);
        m.Update(1.0f);
        EXPECT_FALSE(change->Applied());
    }
}

}  // namespace effect_play_human_test
}  // namespace
