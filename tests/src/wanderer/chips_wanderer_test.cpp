#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "src/msg/placement_set.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/wanderer.h"

namespace {

// A payload whose tenth word points (self-relative) at three parameter words, with the option mask at 43
// and the first optional word at 76.
std::vector<uint8_t> WandererTestPayload(int32_t arrayOffset, uint8_t optionMask) {
    std::vector<uint8_t> p(96, 0);
    std::memcpy(p.data() + 36, &arrayOffset, 4);
    const uint32_t words[3] = {7, 0x3F800000u /* 1.0f */, 9};
    if (arrayOffset > 0 && size_t(36 + arrayOffset) + 12 <= p.size()) std::memcpy(p.data() + 36 + arrayOffset, words, 12);
    p[43] = optionMask;
    const int8_t offset[4] = {50, -25, 0, 100};
    std::memcpy(p.data() + 76, offset, 4);
    return p;
}

TEST(ChipsWanderer, ParameterWordsAreReadOnlyInsideThePayload) {
    struct Case {
        int32_t arrayOffset;
        uint32_t index;
        size_t size;
        bool ok;
        uint32_t want;
    };
    const Case kCases[] = {
        {44, 0, 96, true, 7},   {44, 2, 96, true, 9},      {44, 4, 96, false, 0},  // past the end
        {0, 0, 96, false, 0},   {-100, 0, 96, false, 0},  {44, 0, 30, false, 0},  // no array, before, short
        {44, 0, 83, false, 0},  {-36, 0, 38, false, 0},   // a word one byte short; an array word cut short
    };
    for (const Case& c : kCases) {
        std::vector<uint8_t> p = WandererTestPayload(c.arrayOffset, 0);
        uint32_t w = 0;
        EXPECT_EQ(ReadPlacementParameterWord(p.data(), c.size, c.index, &w), c.ok) << c.arrayOffset << " " << c.index;
        if (c.ok) {
            EXPECT_EQ(w, c.want);
        }
    }
    std::vector<uint8_t> p = WandererTestPayload(44, 0);
    float f = 0;
    ASSERT_TRUE(ReadPlacementParameterFloat(p.data(), p.size(), 1, &f));
    EXPECT_FLOAT_EQ(f, 1.0f);
    EXPECT_FALSE(ReadPlacementParameterWord(nullptr, 96, 0, nullptr));
}

// A placement text is read only when its offset is not 0, lies inside the payload and leads to a text that
// ends inside it.
TEST(ChipsWanderer, PlacementTextsAreReadOnlyWhenTheyEndInsideThePayload) {
    std::vector<uint8_t> p(64, 'x');
    const int32_t toName = 40 - 16, none = 0, back = -12;
    std::memcpy(p.data(), "ab", 3);
    std::memcpy(p.data() + 12, &back, 4);
    std::memcpy(p.data() + 16, &toName, 4);
    std::memcpy(p.data() + 20, &none, 4);
    std::memcpy(p.data() + 40, "model", 6);
    struct Case {
        const char* what;
        size_t field, size;
        const char* want;
    };
    const Case cases[] = {
        {"a text inside", 16, 64, "model"},
        {"offset 0", 20, 64, nullptr},
        {"a text before its field", 12, 64, "ab"},
        {"the field past the payload's end", 12, 14, nullptr},
        {"a text without its end inside", 16, 44, nullptr},
    };
    for (const Case& c : cases) {
        const char* got = ReadPlacementText(p.data(), c.size, c.field);
        if (c.want == nullptr) {
            EXPECT_EQ(got, nullptr) << c.what;
        } else {
            ASSERT_NE(got, nullptr) << c.what;
            EXPECT_STREQ(got, c.want) << c.what;
        }
    }
}

TEST(ChipsWanderer, TheCollisionOffsetNeedsItsMaskBitAndItsWord) {
    float out[4];
    std::vector<uint8_t> p = WandererTestPayload(0, 1);
    ReadPlacementCollisionOffset(p.data(), p.size(), out);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[1], -0.5f);
    EXPECT_FLOAT_EQ(out[3], 2.0f);
    p[43] = 2;  // another optional word only
    ReadPlacementCollisionOffset(p.data(), p.size(), out);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    p[43] = 1;
    ReadPlacementCollisionOffset(p.data(), 78, out);  // the word does not fit
    EXPECT_FLOAT_EQ(out[0], 0.0f);
}

TEST(ChipsWanderer, OnlyPlacedWanderersWithTheFlagUseFootsteps) {
    Wanderer walker;
    walker.m_placementFlags = kPlacementFootsteps;
    EXPECT_EQ(walker.UsesFootstepCues(), 0);  // no placement record
    std::vector<uint8_t> data(16 + 48, 0);
    const uint32_t at = 8;
    std::memcpy(data.data() + 8, &at, 4);
    PlacementRecord record;
    record.header = data.data();
    record.extent = data.size();
    PendingPlacementRecord = &record;
    Wanderer placed;
    EXPECT_EQ(placed.UsesFootstepCues(), 0);
    placed.m_placementFlags = kPlacementFootsteps;
    EXPECT_EQ(placed.UsesFootstepCues(), 1);
    EXPECT_NE(placed.GetFlags() & kEntityFlagWanderer, 0u);
}

TEST(ChipsWanderer, AWandererWithChipsReleasesThemWhenDeleted) {
    const bool poolWasUp = AIChipPool::Capacity() != 0;
    auto* w = new Wanderer();
    w->SetTranslator(w->CreateTranslator());
    const uint32_t before = (AIChipPool::Init(kAIChipPoolBlocks, kAIChipPoolName), AIChipPool::FreeCount());
    w->StartAIChip(new AIChip);
    EXPECT_EQ(AIChipPool::FreeCount(), before - 1);
    delete w;
    EXPECT_EQ(AIChipPool::FreeCount(), before);
    EXPECT_EQ(AIChipRunner::CurrentOwner(), nullptr);
    // A pool this test made goes again; it can only when every chip has come home.
    if (!poolWasUp) { EXPECT_TRUE(AIChipPool::Release()); }
}

}  // namespace
