#include "src/human_draw_hostess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "src/fighter/name_key.h"
#include "src/human_draw.h"
#include "src/human_draw_object.h"

namespace {
namespace human_draw_hostess_test {

std::string KeyOf(const char* name) {
    uint8_t k[32];
    MakeNameKey(k, name);
    return std::string(reinterpret_cast<char*>(k), 32);
}
const uint8_t* K(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

TEST(Hostess, FacesResolveWithOrWithoutTheirEnding) {
    const std::string face = GetHostessFaceName(8);
    EXPECT_EQ(CHumanDraw::GetHostessIndex(K(KeyOf(face.c_str()))), 8);
    EXPECT_EQ(CHumanDraw::GetHostessIndex(K(KeyOf((face + "_up").c_str()))), 8);
    EXPECT_EQ(CHumanDraw::GetHostessIndex(K(KeyOf((face + "_mm").c_str()))), 8);
    EXPECT_EQ(CHumanDraw::GetHostessIndex(K(KeyOf("c_ft_cpu"))), 0);
    EXPECT_EQ(CHumanDraw::GetHostessIndex(K(KeyOf("c_ft_nobody"))), 11);
    EXPECT_EQ(CHumanDraw::GetHostessIndex(K(KeyOf("c_bt_cpu"))), 11);
}

TEST(Hostess, DressAndHairNames) {
    EXPECT_STREQ(GetHostessDressName(8, 8), "c_bt_cd_hold_05");
    EXPECT_EQ(std::string(GetHostessDressName(3, 255)).rfind("c_bt_", 0), 0u);
    EXPECT_EQ(std::string(GetHostessDressName(8, 255)).rfind("c_bt_cd_", 0), 0u);
    EXPECT_EQ(GetHostessDressName(8, 23), nullptr);
    EXPECT_STREQ(GetHostessHairName(2, 15), "c_ft_ch_midium_02");
    EXPECT_EQ(GetHostessHairName(2, 16), nullptr);
    EXPECT_EQ(GetHostessHairName(2, 0), nullptr);
    EXPECT_EQ(std::string(GetHostessHairName(9, 0)).rfind("c_ft_ch_", 0), 0u);
}

TEST(Hostess, DressRecordFillsTheEntriesAndRefusesBadBytes) {
    uint8_t r[128] = {};
    const int16_t half = 8192;
    std::memcpy(r + 2 * 5, &half, 2);  // colour 1, value 1
    r[96] = 3;
    r[98] = 8;
    r[99] = 2;
    r[100] = 7;
    r[114] = 4;  // stored as -4
    const uint64_t word = 0xFFFFFFFFFFFFFFFFull;
    std::memcpy(r + 120, &word, 8);
    float colours[11][4] = {};
    CHumanDraw::LoadHostessDress(8, r, colours, true);
    EXPECT_FLOAT_EQ(colours[1][1], 0.5f);
    // Editing: the edit entry gets the selections and the flag word, her own entry the hair and dress.
    EXPECT_EQ(GetHostessParam(11).selections[0], 7);
    EXPECT_EQ(GetHostessParam(11).selections[5], uint8_t(-4));
    EXPECT_EQ(GetHostessParam(11).flags, ~uint64_t(0xBFF3FFFFu));
    EXPECT_EQ(GetHostessParam(8).hair, 3);
    EXPECT_EQ(GetHostessParam(8).dress, 8);
    EXPECT_EQ(GetHostessParam(8).dressColour, 2);
    r[96] = 16;
    r[98] = 23;
    CHumanDraw::LoadHostessDress(8, r, colours, false);
    EXPECT_EQ(GetHostessParam(8).hair, 0);
    EXPECT_EQ(GetHostessParam(8).dress, 255);
    CHumanDraw::LoadHostessDress(11, r, colours, false);  // no hostess: nothing
    CHumanDraw::LoadHostessDress(-1, r, colours, false);
}

TEST(Hostess, FlagWordsMergeByGroupAndSelectionsAddBits) {
    const uint64_t saved = (uint64_t(1) << 41) | (uint64_t(1) << 45) | (uint64_t(1) << 57) | 1;
    const uint64_t merged = CHumanDraw::MergeDrawFlagWords(saved, uint64_t(1) << 42);
    EXPECT_EQ(merged, (uint64_t(1) << 42) | (uint64_t(1) << 57) | 1);
    EXPECT_EQ(CHumanDraw::MergeDrawFlagWords(saved, 0), saved);

    const std::string face = KeyOf(GetHostessFaceName(2));
    HostessParam& p = GetHostessParam(2);
    std::memset(p.selections, 255, sizeof p.selections);
    p.selections[0] = 1;
    p.selections[1] = 1;  // adds nothing
    p.selections[9] = 0;
    p.flags = uint64_t(1) << 40;
    EXPECT_EQ(CHumanDraw::GetHostessDrawFlags(K(face), 0xFFFFFFFFu, false),
              0x8013FFFFull | (uint64_t(1) << 40) | (uint64_t(1) << 21) | (uint64_t(1) << 29));
    EXPECT_EQ(CHumanDraw::GetHostessDrawFlags(K(KeyOf("c_am_man")), 0xFFFFFFFFu, false), 0x8013FFFFull);
}

TEST(Hostess, DefaultColoursAndTheEmptyTest) {
    float c[11][4] = {};
    EXPECT_TRUE(CHumanDraw::AreDressColoursEmpty(c));
    CHumanDraw::SetDefaultDressColours(10, c);
    EXPECT_FALSE(CHumanDraw::AreDressColoursEmpty(c));
    EXPECT_FLOAT_EQ(c[0][1], 0.0f);
    EXPECT_FLOAT_EQ(c[10][0], 40.0f / 360);
    CHumanDraw::SetDefaultDressColours(3, c);
    EXPECT_FLOAT_EQ(c[0][1], 0.4f);
    EXPECT_FLOAT_EQ(c[10][1], 0.15f);
}

TEST(Hostess, PartOrderBodiesFacesAccessoriesHairThenTheRest) {
    const char* names[] = {"c_ft_ch_long_01", "b0_x", "c_ct_cd_accessory", "c_ft_cf_x", "c_bt_cd_hold_01"};
    uint32_t out[16];
    ASSERT_EQ(OrderHostessParts(names, 5, out), 5u);
    const uint32_t want[5] = {4, 3, 2, 0, 1};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(out[i], want[i]) << i;
}

// A hostess's draw hands its parts to the passes in that order, whatever bytes the names' key sums have
// (these three sum to multiples of 256, so their keys start with a zero byte); anyone else gets none.
TEST(Hostess, TheDrawOrdersAHostesssPartsForThePasses) {
    const char* const names[] = {"c_ft_ch_hair7", "c_ft_facev", "b0_x", "c_bt_bodygzz"};
    struct Case {
        uint32_t flags;
        int32_t hostess;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {CHumanDraw::kFlagHostess, 7, {"c_bt_bodygzz", "c_ft_facev", "c_ft_ch_hair7", "b0_x"}},
        {0, 7, {}},
        {CHumanDraw::kFlagHostess, CHumanDraw::kNoHostess, {}},
    };
    for (const Case& c : cases) {
        CHumanDraw draw;
        for (const char* n : names) {
            auto* o = new human_draw::CDrawObject();  // the draw deletes its parts
            MakeNameKey(o->nameKey, n);
            o->prev = draw.m_last;
            (draw.m_last != nullptr ? draw.m_last->next : draw.m_first) = o;
            draw.m_last = o;
        }
        draw.m_flags |= c.flags;
        draw.m_hostess = c.hostess;
        std::vector<std::string> got;
        for (human_draw::CDrawObject* const* p = draw.GetHostessPartOrder(); *p != nullptr; ++p)
            got.emplace_back(reinterpret_cast<const char*>((*p)->nameKey + 2));
        EXPECT_EQ(got, c.want) << std::hex << c.flags << " " << c.hostess;
    }
}

}  // namespace human_draw_hostess_test
}  // namespace
