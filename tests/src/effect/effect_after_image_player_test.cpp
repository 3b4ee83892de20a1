/*
 * Follows an after-image event from its raw block to a trail on a character. The block tests write
 * a block, read it into parameters and check defaults, field positions and the conditions a
 * fighter must meet. The player tests give such blocks to an event player, directly or through an
 * effect timeline element, and read the outcome from the character's draw object. Trails belong to
 * that draw object and outlast the player's hold on them, so one event's trail is still there for
 * the next event's keep count to act on.
 */
#include "src/effect/effect_after_image_player.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "src/effect/effect_play_cmn.h"
#include "src/effect/effect_play_event.h"
#include "src/fighter/fighter_records.h"
#include "src/fighter/fighter.h"
#include "tests/src/effect/effect_heap_scope.h"
#include "tests/src/stage/afterimg_fixture.h"
#include "tests/support/after_image_block_writer.h"
#include "tests/support/effect_element_writer.h"
#include "tests/support/fighter_slots.h"

namespace {
namespace effect_after_image_player_test {

// Writes a block and reads it back. A failed read is reported but does not stop the test, which
// then goes on with whatever the parameters hold. The bytes are gone on return, so callers work
// from the parameters alone.
AfterImageParams Read(const zelk_test::after_image_block& b) {
    const std::vector<uint8_t> bytes = zelk_test::after_image_kind(b, false);
    AfterImageParams p;
    EXPECT_TRUE(CompleteAfterImageParams(&p, bytes.data(), bytes.size()));
    return p;
}

TEST(AfterImageBlock, MissingExtensionsTakeTheirDefaultsAndEveryLaterOnesToo) {
    zelk_test::after_image_block b;
    b.extensions = 0;
    AfterImageParams p = Read(b);
    EXPECT_EQ(p.extensions, 0);
    // The block has no extensions, so every value checked below that an extension would supply has
    // to be a default.
    const AfterImageDesc d = MakeAfterImageRequest(p, nullptr);
    EXPECT_EQ(d.kind, 0u) << "direct";
    EXPECT_EQ(d.recordingFrames, -1);
    EXPECT_FLOAT_EQ(d.holdFraction, 0.5f);
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(d.colourA[k], 1.0f);
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(d.colourB[k], 0.0f) << "no glow";
    EXPECT_FLOAT_EQ(d.opacity, 1.0f);
    EXPECT_EQ(d.compositeMode, 1u);
    EXPECT_EQ(p.keep, 256) << "no keep limit";
    EXPECT_FLOAT_EQ(d.interval, 30.0f) << "0.5 seconds are 30 frames";
    EXPECT_FLOAT_EQ(d.length, 15.0f);
    // An extension whose tag is wrong ends the block there.
    b.extensions = 5;
    // The tag is off by one. All five extensions are written, but reading stops at the first bad
    // tag, so none counts.
    b.tag = 0x20071006u;
    EXPECT_EQ(Read(b).extensions, 0);
    b.tag = 0x20071005u;
    struct Case {
        int32_t written;
        float opacity;
        int32_t blend;
        int32_t keep;
    };
    // The second extension brings the opacity and the fourth has brought the blend mode. Keep
    // reads 256 in every row, whether written or defaulted; the next test writes 9 to tell the two
    // apart.
    for (const Case& c : {Case{1, 1.0f, 1, 256}, Case{2, 0.75f, 1, 256}, Case{4, 0.75f, 2, 256},
                          Case{5, 0.75f, 2, 256}}) {
        b.extensions = c.written;
        p = Read(b);
        EXPECT_EQ(p.extensions, c.written);
        EXPECT_FLOAT_EQ(p.opacity, c.opacity) << c.written;
        EXPECT_EQ(p.blendMode, c.blend) << c.written;
        EXPECT_EQ(p.keep, c.keep) << c.written;
    }
    // An extension cut short by the block's end is missing.
    std::vector<uint8_t> bytes = zelk_test::after_image_kind(b, false);
    // The block still has five extensions from the last case, and 100 bytes cut into the fifth.
    bytes.resize(100);
    EXPECT_TRUE(CompleteAfterImageParams(&p, bytes.data(), bytes.size()));
    EXPECT_EQ(p.extensions, 4);
    // Each extension needs all of its bytes: one word short of its end, it is missing.
    bytes = zelk_test::after_image_kind(b, false);
    // The second extension ends at byte 60 and the fifth at byte 108. Four bytes less, at 56 and
    // 104, leave one and four extensions, while the call itself still succeeds.
    for (const auto& [size, extensions] : {std::pair<size_t, int32_t>{56, 1}, {60, 2}, {104, 4}, {108, 5}}) {
        ASSERT_TRUE(CompleteAfterImageParams(&p, bytes.data(), size)) << size;
        EXPECT_EQ(p.extensions, extensions) << size;
    }
    // Too few bytes for the part before the extensions fails the call as a whole instead of
    // falling back to defaults.
    EXPECT_FALSE(CompleteAfterImageParams(&p, bytes.data(), 15));
}

TEST(AfterImageBlock, EveryFieldOfTheExtensionsComesFromItsOwnWord) {
    zelk_test::after_image_block b;
    b.kind = 3;
    b.condition = 6;
    // 9 differs from the default of 256, so a fifth extension that was not read would show.
    b.keep = 9;
    const AfterImageParams p = Read(b);
    ASSERT_EQ(p.extensions, 5);
    EXPECT_EQ(p.kind, 3);
    EXPECT_FLOAT_EQ(p.fadeStart, b.fade_start);
    EXPECT_FLOAT_EQ(p.fadeWidth, b.fade_width);
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(p.colour[k], b.colour[k]) << k;
    EXPECT_EQ(p.blurPasses, b.blur_passes);
    EXPECT_FLOAT_EQ(p.blurWidth, b.blur_width);
    EXPECT_FLOAT_EQ(p.opacity, b.opacity);
    EXPECT_EQ(p.condition, 6);
    EXPECT_EQ(p.blendMode, b.blend_mode);
    EXPECT_FLOAT_EQ(p.colourAlpha, b.colour_alpha);
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(p.glow[k], b.glow[k]) << k;
    EXPECT_EQ(p.keep, 9);
}

// A fighter with the answers the conditions read.
class GatedFighter : public Fighter {
public:
    // Skills 0 to 63 are bits of one mask. Skill 64 does not fit into it and has its own field,
    // and any other number answers 0.
    int32_t HasSkill(int32_t skill) const override {
        return skill >= 0 && skill < 64 ? int32_t((skills >> skill) & 1) : (skill == 64 ? skill64 : 0);
    }
    int32_t GetStyleValue() const override { return style; }
    int32_t TestPlayerStateBit() const override { return playerBit; }
    uint64_t skills = 0;
    int32_t skill64 = 0;
    int32_t style = 0;
    int32_t playerBit = 0;
};

TEST(AfterImageBlock, ConditionsGateOnSkillsStylesAndThePlayerBit) {
    GatedFighter f;
    struct Case {
        int32_t condition;
        uint64_t skills;
        int32_t skill64, style, playerBit;
        bool met, metWithoutFighter;
    };
    // Condition 1 needs skill 50 without skill 51, and condition 6 needs skill 64 with the player
    // bit clear. Condition 7 is met when skill 64 is absent, so it also holds with no fighter, as
    // condition 0 does. Numbers outside the list are never met.
    const Case cases[] = {
        {0, 0, 0, 5, 0, true, true},
        {1, 1ull << 50, 0, 0, 0, true, false},
        {1, (1ull << 50) | (1ull << 51), 0, 0, 0, false, false},
        {2, 1ull << 51, 0, 0, 0, true, false},
        {3, 0, 0, 1, 0, true, false},
        {3, 0, 0, 0, 0, false, false},
        {4, 0, 0, 0, 0, true, false},
        {5, 0, 0, 2, 0, true, false},
        {6, 0, 1, 0, 0, true, false},
        {6, 0, 1, 0, 1, false, false},
        {7, 0, 1, 0, 0, false, true},
        {7, 0, 0, 0, 0, true, true},
        {8, 0, 0, 0, 0, false, false},  // no such condition
        {-1, 0, 0, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        // One fighter serves all rows, so each row sets all four answers and nothing carries over
        // from the row before.
        f.skills = c.skills;
        f.skill64 = c.skill64;
        f.style = c.style;
        f.playerBit = c.playerBit;
        EXPECT_EQ(EvaluateAfterImageCondition(c.condition, &f), c.met) << c.condition;
        EXPECT_EQ(EvaluateAfterImageCondition(c.condition, nullptr), c.metWithoutFighter) << c.condition;
    }
}

// The trail is an effect object: it lives on the effect heap whatever category its creator has current, and
// the creator's category is current again afterwards.
TEST(AfterImageTrailHeap, TheTrailIsMadeOnTheEffectHeap) {
    // The outcomes are kept in plain flags and checked after the heap scope has closed; the trail
    // itself is deleted while its heap still exists.
    bool made = false, onEffect = false, categoryBack = false;
    {
        effect_heap_test::GameHeapScope heap;
        ASSERT_TRUE(heap.ok);
        AfterImageTrail* t = AfterImageTrail::Create(nullptr, nullptr, nullptr, 0);
        made = t != nullptr;
        onEffect = effect_heap_test::GameHeapScope::In(t, vqd::eHEAP_CATEGORY_EFFECT);
        categoryBack = vqd::heap_current_category() == vqd::eHEAP_CATEGORY_INSTANCE;
        delete t;
    }
    EXPECT_TRUE(made);
    EXPECT_TRUE(onEffect);
    EXPECT_TRUE(categoryBack);
}

class AfterImagePlayerTest : public AfterImageTest {
protected:
    // Points the fixture's single element at the caller's bytes without copying them. The vector
    // must therefore stay alive while the parameters are in use, and a later call redirects
    // parameters returned earlier, since they share the element.
    EffectEventParams Params(const std::vector<uint8_t>& kind) {
        element.kind = const_cast<uint8_t*>(kind.data());
        element.kindSize = uint32_t(kind.size());
        EffectEventParams p;
        p.element = &element;
        p.humanDraw = &character.draw;
        return p;
    }
    // Returns null while the draw has no after-image list yet, and also when the trail at index 0
    // is of another type.
    AfterImageOption* Newest() {
        if (character.draw.m_afterImages == nullptr) return nullptr;
        return dynamic_cast<AfterImageOption*>(character.draw.m_afterImages->TrailAt(0));
    }
    AfterImageCharacter character{4};
    EffectCmnData element;
};

TEST_F(AfterImagePlayerTest, BeginStartsTheTrailAndEndStopsIt) {
    zelk_test::after_image_block b;
    b.kind = 0;
    const std::vector<uint8_t> kind = zelk_test::after_image_kind(b);
    EffectAfterImageEventPlayer player;
    ASSERT_TRUE(player.Begin(Params(kind)));
    ASSERT_NE(player.trail, nullptr);
    EXPECT_EQ(player.trail->state, 1);
    AfterImageOption* t = Newest();
    ASSERT_NE(t, nullptr);
    EXPECT_FLOAT_EQ(t->m_interval, 30.0f);
    EXPECT_FLOAT_EQ(t->m_opacity, 0.75f);
    EXPECT_EQ(t->m_blurPasses, 2u);
    EXPECT_FLOAT_EQ(t->m_colourA[0], 0.2f);
    EXPECT_FLOAT_EQ(t->m_colourB[2], 0.3f);
    // The player's trail object refers to the option in the draw's list through a link, which can
    // become empty while the object itself remains.
    EXPECT_EQ(player.trail->link.Get(), t);
    player.End();
    EXPECT_EQ(player.trail, nullptr);
    EXPECT_EQ(character.draw.m_afterImages->TrailCount(), 1u) << "the stopped trail fades out by itself";
    // A request the draw refuses (kind 2) leaves the trail off.
    b.kind = 2;
    const std::vector<uint8_t> refused = zelk_test::after_image_kind(b);
    // Begin still returns true for a refused request: the event is done, only the trail's state
    // stays 0. False is kept for the case below, where it has to be tried again.
    ASSERT_TRUE(player.Begin(Params(refused)));
    EXPECT_EQ(player.trail->state, 0);
    // Without a draw object Begin waits.
    EffectEventParams none = Params(refused);
    none.humanDraw = nullptr;
    EXPECT_FALSE(player.Begin(none));
}

TEST_F(AfterImagePlayerTest, KeepCountZeroDeletesEveryEarlierTrailAndNegativeCountsAreZero) {
    zelk_test::after_image_block b;
    b.kind = 0;
    // 256 sets no limit, so starting the second trail leaves the first alone.
    b.keep = 256;
    const std::vector<uint8_t> plain = zelk_test::after_image_kind(b);
    EffectAfterImageEventPlayer first, second;
    ASSERT_TRUE(first.Begin(Params(plain)));
    ASSERT_TRUE(second.Begin(Params(plain)));
    EXPECT_EQ(character.draw.m_afterImages->TrailCount(), 2u);
    // Keep 0 removes all the trails already there before adding the new one, so the count is 1 in
    // both rounds, and -5 behaves the same.
    for (int32_t keep : {0, -5}) {
        b.keep = keep;
        const std::vector<uint8_t> kept = zelk_test::after_image_kind(b);
        EffectAfterImageEventPlayer third;
        ASSERT_TRUE(third.Begin(Params(kept)));
        EXPECT_EQ(character.draw.m_afterImages->TrailCount(), 1u) << keep;
        EXPECT_EQ(third.trail->state, 1);
        // The first player still has its trail object, but the link in it no longer leads to
        // anything.
        EXPECT_EQ(first.trail->link.Get(), nullptr) << "the earlier trails went";
    }
}

// The event's fighter decides before anything starts, as the effect timeline plays the event: a fighter on its
// way out (state bit 22) takes the event as done and never gets a trail; one not visible this frame leaves the
// event waiting, and it starts on the first later time at which the fighter is seen.
TEST_F(AfterImagePlayerTest, TheEventsFighterBlocksOrDelaysTheTrail) {
    zelk_test::after_image_block b;
    b.kind = 0;
    const std::vector<uint8_t> kind = zelk_test::after_image_kind(b);
    // The element writer takes 32-bit words, so the size is rounded up, for example 108 bytes to
    // 27 words and 109 to 28. The zero fill keeps any padding defined.
    std::vector<uint32_t> words((kind.size() + 3) / 4, 0);
    std::memcpy(words.data(), kind.data(), kind.size());
    const std::vector<uint8_t> bytes =
        zelk_test::write_effect_elements({zelk_test::effect_cmn_element(1032, 0.0f, 10.0f, words)});
    struct Case {
        const char* name;
        bool blocked;
        bool visible;
        int32_t state;  // after the first time
        uint32_t trails;
    };
    // Being on the way out wins over not being seen: the event then counts as running with no
    // trail and is not tried again. Only the unseen fighter leaves it armed.
    const Case cases[] = {
        {"seen", false, true, kEffectEventRunning, 1},
        {"leaving", true, true, kEffectEventRunning, 0},
        {"leaving and unseen", true, false, kEffectEventRunning, 0},
        {"unseen", false, false, kEffectEventArmed, 0},
    };
    constexpr int32_t kSlot = 3;
    for (const Case& c : cases) {
        AfterImageCharacter target{4};
        Fighter fighter;
        zelk_test::TestFighterSlots slots;
        slots.Place(kSlot, &fighter);
        fighter.stateFlags = c.blocked ? kStateFlagLeaving : 0u;
        fighter.m_passFlags = c.visible ? 3 : 4;
        CEffectPlayBase* play = CreateEffectPlay(bytes.data());
        auto* element = dynamic_cast<CEffectPlayEffectEventPlayer*>(play);
        ASSERT_NE(element, nullptr);
        EffectAttachParams attach;
        MakeDefaultEffectAttachParams(&attach);
        // The second attach byte names the fighter's slot. The fighter is found through it, while
        // the trail goes to the draw object set separately below.
        attach.bytes[1] = uint8_t(kSlot);
        element->SetAttachParams(&attach);
        element->SetHumanDraw(&target.draw);
        auto frame = [&](float t) {
            if (play->IsActive(t)) play->Update(t, nullptr, nullptr, 0, nullptr, 1);
        };
        auto trails = [&] {
            return target.draw.m_afterImages != nullptr ? target.draw.m_afterImages->TrailCount() : 0u;
        };
        frame(1.0f);
        EXPECT_EQ(element->Player()->state, c.state) << c.name;
        EXPECT_EQ(trails(), c.trails) << c.name;
        // The fighter becomes visible for all cases, so from here on only the blocked ones may
        // remain without a trail.
        fighter.m_passFlags = 3;
        frame(1.0f);  // the same time again asks nothing
        EXPECT_EQ(trails(), c.trails) << c.name;
        frame(2.0f);
        EXPECT_EQ(element->Player()->state, kEffectEventRunning) << c.name;
        // The cases that already had a trail must still have exactly one; a later update does not
        // start another.
        EXPECT_EQ(trails(), c.blocked ? 0u : 1u) << c.name << ": seen at last";
        // The play object goes first, while the draw object and the fighter it was given still
        // exist.
        DestroyEffectPlay(play);
    }
}

}  // namespace effect_after_image_player_test
}  // namespace
