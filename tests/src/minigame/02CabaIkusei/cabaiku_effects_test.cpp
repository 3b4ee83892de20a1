/*
 * Checks three parts of the club-training screen: the hostess's dress options packed as bits in
 * the save record, the info box that shows one text for the whole program, and the sparkle effect
 * with its placement. The code under test works through globals (save data, action manager, font,
 * shared random state), so the fixtures point these at their own members and clear the pointers
 * afterwards. Box tests run first without a layout, where closing is immediate, then on a built
 * one, where the text outlives the close request by an animation.
 */
#include "src/minigame/02CabaIkusei/cabaiku_effects.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "src/action/action_manager.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/minigame/02CabaIkusei/cabaiku_game_data.h"
#include "src/ptc/ptc_manager.h"
#include "src/save_data/save_data.h"
#include "src/wanderer/random15.h"
#include "tests/support/csb_writer.h"
#include "tests/support/cse_projects.h"

namespace {

class CabaikuDressBits : public ::testing::Test {
protected:
    void SetUp() override { g_pSaveData = &save; }
    void TearDown() override { g_pSaveData = nullptr; }
    // Copies the eight bytes out with memcpy, because the field lies at a byte offset in a raw
    // record and need not be aligned for a direct 64-bit read.
    static uint64_t Bits() {
        uint64_t bits;
        std::memcpy(&bits, cabaiku_data::Hostess() + cabaiku_data::kDressBitsAt, 8);
        return bits;
    }
    static void PutBits(uint64_t bits) { std::memcpy(cabaiku_data::Hostess() + cabaiku_data::kDressBitsAt, &bits, 8); }
    CSaveData save;
};

// Option n of group 2 is bit 32 + n here: option 4 sets bit 36, then option 8 clears it and sets
// bit 40. Bit 51 belongs to group 1, so option -1 there clears it, while bit 5 belongs to no group
// and survives every call.
TEST_F(CabaikuDressBits, AnOptionReplacesTheOthersOfItsGroupOnly) {
    PutBits(uint64_t(1) << 51 | uint64_t(1) << 5);
    SetCabaikuDressOption(2, 4);
    EXPECT_EQ(Bits(), uint64_t(1) << 51 | uint64_t(1) << 5 | uint64_t(1) << 36);
    SetCabaikuDressOption(2, 8);
    EXPECT_EQ(GetCabaikuDressOption(2), 8);
    EXPECT_EQ(Bits() & (uint64_t(1) << 36), 0u);
    SetCabaikuDressOption(1, -1);
    EXPECT_EQ(GetCabaikuDressOption(1), -1);
    EXPECT_EQ(Bits(), uint64_t(1) << 5 | uint64_t(1) << 40) << "bits outside every group stay";
}

TEST_F(CabaikuDressBits, SeveralOptionsSetReadAsTheLowest) {
    struct Case {
        int32_t group;
        uint64_t bits;
        int32_t option;
    };
    // Lowest means the option number, not the bit position: in group 5, bit 63 is option 0 and bit
    // 19 is option 2, so with both set the answer is 0. Group 7 has no bit set and reads -1, and
    // group 8 reads -1 even with all bits set.
    const Case cases[] = {{0, uint64_t(1) << 53 | uint64_t(1) << 55, 1}, {5, uint64_t(1) << 19 | uint64_t(1) << 63, 0},
                          {5, uint64_t(1) << 19, 2}, {7, 0, -1}, {8, ~uint64_t(0), -1}};
    for (const Case& c : cases) {
        PutBits(c.bits);
        EXPECT_EQ(GetCabaikuDressOption(c.group), c.option) << c.group;
    }
    // The saved record still has every bit set from the last case, so the 2 expected below has to
    // come from this separate record, where bit 62 alone is set.
    uint8_t other[192] = {};
    const uint64_t bits = uint64_t(1) << 62;
    std::memcpy(other + cabaiku_data::kDressBitsAt, &bits, 8);
    EXPECT_EQ(GetCabaikuDressOption(4, other), 2) << "a given record is read instead";
}

TEST(CabaikuInfoBox, TextIsCutAt127BytesOnACharacterBoundary) {
    CCabaikuInfo info(nullptr);
    EXPECT_FALSE(CCabaikuInfo::IsInfoShown());
    CCabaikuInfo::ShowInfo(std::string(300, 'a').c_str());
    EXPECT_EQ(std::strlen(CCabaikuInfo::Text()), 127u);
    std::string kana;
    for (int i = 0; i < 50; ++i) kana += "あ";  // three bytes each
    CCabaikuInfo::ShowInfo(kana.c_str());
    // The 50 characters take 150 bytes. 42 of them fill 126, and the one byte left before the
    // limit of 127 cannot hold a three-byte character.
    EXPECT_EQ(std::strlen(CCabaikuInfo::Text()), 126u);
    CCabaikuInfo::ShowInfo("");
    EXPECT_FALSE(CCabaikuInfo::IsInfoShown());
}

// The box is one for the program: a box that goes takes its layout along, so a later text never reaches
// the layout of an editor that is gone.
TEST(CabaikuInfoBox, ABoxThatGoesForgetsItsLayoutAndText) {
    {
        // Never dereferenced while the box lives: ShowInfo is not called on it.
        CCabaikuInfo gone(reinterpret_cast<CCSEObjAll*>(uintptr_t(0x10)));
    }
    CCabaikuInfo::ShowInfo("after");  // would reach the dead layout
    EXPECT_STREQ(CCabaikuInfo::Text(), "after");
    CCabaikuInfo::CloseInfo();
    EXPECT_FALSE(CCabaikuInfo::IsInfoShown());
}

class CabaikuSparkles : public ::testing::Test {
protected:
    void SetUp() override {
        g_pActionManager = &actions;
        // A fixed state lets a test tell from the state alone whether a placement was drawn.
        g_Random15State = 0;
    }
    void TearDown() override {
        actions.DestroyAll();
        g_pActionManager = nullptr;
    }
    CActionManager actions;
};

TEST_F(CabaikuSparkles, WithoutTheParticleManagerOnlyTheVariantIsKept) {
    CCabaikuEditEffect effect;
    effect.Play(10, 2);
    EXPECT_EQ(effect.m_variant, 2);
    effect.Play(10, -1);
    EXPECT_EQ(effect.m_variant, 2);
    EXPECT_EQ(g_Random15State, 0u) << "no placement was drawn";
}

// One effect plays all the cases, so their order matters: -1 keeps the variant before it. The
// height starts at 1.65, variant 1 lowers it by 0.012, the following -1 stays at 1.638, and
// variant 2 raises it to 1.662.
TEST_F(CabaikuSparkles, TypeTenMovesWithItsVariant) {
    ASSERT_NE(CreateAction(kActionIdPtcMan, nullptr), nullptr);
    CCabaikuEditEffect effect;
    struct Case {
        int32_t variant;
        float y;
    };
    for (const Case c : {Case{-1, 1.65f}, Case{1, 1.638f}, Case{-1, 1.638f}, Case{2, 1.662f}}) {
        effect.Play(10, c.variant);
        EXPECT_NEAR(effect.m_lastPlacement[13], c.y, 1e-5f) << c.variant;
        EXPECT_NEAR(effect.m_lastPlacement[12], 0.1f, 1e-5f);
        EXPECT_NEAR(effect.m_lastPlacement[14], -25.02f, 1e-4f);
    }
    const uint32_t before = g_Random15State;
    effect.Play(20, -1);
    EXPECT_EQ(g_Random15State, before) << "a type outside 0-19 plays nothing";
}

// A box on a layout keeps its text through its closing animation, so a screen holding on the text waits for
// the box to go; the text goes when the box stops.
class CabaikuInfoBoxLayout : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(zelk_test::CseProjects::Build(layout));
        g_pFont = &font;
    }
    void TearDown() override {
        // The text is shared by the program and would otherwise carry over into the next test.
        CCabaikuInfo::CloseInfo();
        g_pFont = nullptr;
    }
    bool Printed(const char* text) const {
        for (const auto& r : font.m_recent)
            if (std::strcmp(r.text, text) == 0) return true;
        return false;
    }
    // Declared before the layout, so the project data exists when the layout is constructed and is
    // destroyed after it.
    zelk_test::CseProjects projects{{{"pjs_kyabaikusei_edit", zelk_test::simple_csb(51, 3, 10)}}};
    CCSEObjAll layout{"pjs_kyabaikusei_edit", 0};
    CFont font;
};

TEST_F(CabaikuInfoBoxLayout, TheTextStaysWhileTheBoxClosesAndGoesWhenItStops) {
    CCabaikuInfo info(&layout);
    CCabaikuInfo::ShowInfo("Tester note");
    zelk_test::CseProjects::Frames(12);
    info.Draw();
    EXPECT_TRUE(Printed("Tester note")) << "the open box shows its text past its opening";
    CCabaikuInfo::CloseInfo();
    EXPECT_TRUE(CCabaikuInfo::IsInfoShown()) << "a screen holding on the text waits";
    EXPECT_TRUE(CCabaikuInfo::IsInfoClosing());
    zelk_test::CseProjects::Frames(4);
    // The print count is compared because Printed() searches recent prints and could still find
    // the text from the earlier draw.
    const int32_t before = font.m_prints;
    info.Draw();
    EXPECT_GT(font.m_prints, before) << "the closing box still shows the text";
    // With the 4 frames above, this makes 16 since the close request, enough for the closing
    // animation to end.
    zelk_test::CseProjects::Frames(12);
    info.Draw();
    EXPECT_FALSE(CCabaikuInfo::IsInfoShown()) << "the text goes with the box";
    CCabaikuInfo::ShowInfo("Tester again");
    EXPECT_FALSE(CCabaikuInfo::IsInfoClosing()) << "a new text reopens the box";
    EXPECT_TRUE(CCabaikuInfo::IsInfoShown());
}

}  // namespace
