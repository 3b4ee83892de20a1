#include "src/human_draw_hostess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "src/fighter/name_key.h"
#include "src/human_draw.h"
#include "src/human_draw_object.h"
#include "src/human_info.h"
#include "src/mesh_human.h"
#include "src/minigame/club_hostess.h"
#include "src/mission/mission_globals.h"
#include "src/save_data/save_data.h"
#include "tests/support/human_data_writer.h"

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

// People built by their name whose first part is a hostess's face: hostess 10 ("c_am_h10"), hostess 8
// ("c_am_h8") and hostess 9 ("c_am_h9"), none with a second part, so each gets its hair, dress and
// accessory parts. Every hair, dress and body part they may take is a known element with three colours.
class HostessBuild : public ::testing::Test {
protected:
    void SetUp() override {
        names_ = {"c_am_h10", "c_am_h8", "c_am_h9", GetHostessFaceName(10), GetHostessFaceName(8),
                  GetHostessFaceName(9), "c_ct_cd_accessory"};
        for (int32_t h : {8, 9, 10}) {
            names_.emplace_back(GetHostessDressName(h, 255));
            names_.emplace_back(GetHostessHairName(h, 0));
        }
        for (uint8_t row : {uint8_t(2), uint8_t(5)}) names_.emplace_back(GetHostessHairName(8, row));
        for (uint8_t row : {uint8_t(3), uint8_t(8), uint8_t(12)}) names_.emplace_back(GetHostessDressName(8, row));
        keys_ = zelk_test::write_name_key_list(names_, true);
        SwapNameKeyList(keys_.data(), uint32_t(keys_.size()));
        g_HumanNameList.buffer = keys_.data();
        g_HumanNameList.size = uint32_t(keys_.size());
        std::vector<zelk_test::ColourListEntry> elements;
        for (size_t i = 3; i < names_.size(); ++i) elements.push_back({uint16_t(i), 3, 0});
        const std::string colours = zelk_test::write_colour_list(elements, true);
        void* block = std::malloc(colours.size());
        std::memcpy(block, colours.data(), colours.size());
        ASSERT_TRUE(CreateColorList(block, uint32_t(colours.size())));
        BuildElementLists();
        std::vector<zelk_test::HumanInfoRecord> people;
        for (uint16_t i = 0; i < 3; ++i) {
            zelk_test::HumanInfoRecord r;
            r.name_index = i;
            r.value2 = uint16_t(3 + i);  // the face
            r.value4 = 0xFFFF;           // no second part
            people.push_back(r);
        }
        info_ = zelk_test::write_human_info(people, names_, true);
        ASSERT_NE(ParseHumanInfoFile(info_.data(), uint32_t(info_.size())), nullptr);
        for (int32_t e = 0; e <= kHostessEditEntry; ++e) savedEntries_[e] = GetHostessParam(e);
        savedSave_ = g_pSaveData;
        g_pSaveData = nullptr;  // the plain club records answer
    }
    void TearDown() override {
        for (int32_t e = 0; e <= kHostessEditEntry; ++e) GetHostessParam(e) = savedEntries_[e];
        for (ClubHostessOverride& o : ClubHostessOverrides) o = ClubHostessOverride{};
        std::memset(ClubSavedDress, 0, sizeof ClubSavedDress);
        std::memset(ClubEditorRecord, 0, sizeof ClubEditorRecord);
        ClubEditorOpen = false;
        g_MissionGlobals.specialFlag = 0;
        g_pSaveData = savedSave_;
        ReleaseHumanInfoFile(info_.data());
        ReleaseElementLists();
        g_HumanNameList = {};
        HumanCachesCollect();
    }
    // A club dress record: hair, dress and dress colour, no selection but selection 0 (value 1), a flag word.
    static void Record(uint8_t* r, uint8_t hair, uint8_t dress, uint8_t colour, uint64_t word) {
        std::memset(r, 0, kClubDressRecordBytes);
        for (int32_t at : {100, 102, 104, 106, 108, 109, 111, 113, 116}) r[at] = 255;
        r[100] = 1;
        r[114] = 1;  // selection 5: -1, which is 255, none
        r[96] = hair;
        r[98] = dress;
        r[99] = colour;
        std::memcpy(r + 120, &word, 8);
    }
    static std::vector<std::string> Parts(const CHumanDraw& d) {
        std::vector<std::string> out;
        for (const human_draw::CDrawObject* o = d.m_first; o != nullptr; o = o->next)
            out.emplace_back(reinterpret_cast<const char*>(o->nameKey + 2));
        return out;
    }
    // The colour index the part `name` of the draw took (-1 without that part or a colour set).
    static int32_t ColourOf(const CHumanDraw& d, const char* name) {
        for (const human_draw::CDrawObject* o = d.m_first; o != nullptr; o = o->next) {
            if (std::strcmp(reinterpret_cast<const char*>(o->nameKey + 2), name) != 0 || o->colour == nullptr) continue;
            for (int32_t c = 0; c < 3; ++c) {
                uint8_t want[32];
                HumanColorCacheKey(o->nameKey, c, want);
                if (std::memcmp(o->colour->cacheKey, want, 32) == 0) return c;
            }
        }
        return -1;
    }
    std::vector<std::string> names_;
    std::string keys_;
    std::string info_;
    HostessParam savedEntries_[kHostessEditEntry + 1];
    CSaveData* savedSave_ = nullptr;
};

constexpr uint64_t Bit(int32_t b) { return uint64_t(1) << b; }

// Hostess 10 wears her saved dress and flag word, but while the mission's special flag is up always dress 8
// with the flag word 0x20000000000, whatever the record and the club's overrides say.
TEST_F(HostessBuild, HostessTenWearsDressEightWhileTheMissionSpecialFlagIsUp) {
    const uint64_t saved = Bit(18) | Bit(45);
    Record(ClubSavedDress[3], 2, 12, 1, saved);
    struct Case {
        uint32_t special;
        const char* dress;
        uint8_t dressRow;
        uint64_t word;
    };
    const Case cases[] = {{0, "c_bt_cd_mini_01", 12, saved}, {1, "c_bt_cd_hold_05", 8, 0x20000000000ull}};
    for (const Case& c : cases) {
        g_MissionGlobals.specialFlag = c.special;
        ClubHostessOverrides[10] = ClubHostessOverride{};
        if (c.special != 0) ClubHostessOverrides[10].dress = 3;  // an override the special flag also beats
        CHumanDraw d("c_am_h10", 0, 0, -1, 0, nullptr, 0);
        ASSERT_EQ(d.m_hostess, 10) << c.special;
        EXPECT_NE(d.m_flags & CHumanDraw::kFlagHostessDress, 0u);
        EXPECT_EQ(d.m_flags & CHumanDraw::kFlagEditHostess, 0u);
        const HostessParam& p = GetHostessParam(10);
        EXPECT_EQ(p.dress, c.dressRow) << c.special;
        EXPECT_EQ(p.flags, c.word) << c.special;
        EXPECT_EQ(Parts(d), (std::vector<std::string>{GetHostessFaceName(10), "c_ft_ch_pony_01", c.dress,
                                                      "c_ct_cd_accessory"}))
            << c.special;
        // The word and selection 0 are the optional groups shown.
        EXPECT_EQ(d.m_materialMask & ~uint64_t(0xFF), c.word | Bit(21)) << c.special;
    }
}

// While the club-training editor is open, hostess 8 is drawn from the editor's record through the edit entry:
// the entry starts as a copy of hers (every field, her number and face names included), then takes the
// record's selections and flag word and the draw's hair, dress and colour; her own entry takes the record's
// hair, dress and dress colour.
TEST_F(HostessBuild, TheEditorDrawsHostessEightThroughTheEditEntry) {
    Record(ClubSavedDress[1], 5, 3, 0, Bit(19));
    Record(ClubEditorRecord, 2, 12, 2, Bit(30) | Bit(50) | Bit(5));
    ClubEditorOpen = true;
    CHumanDraw d("c_am_h8", 0, 0, -1, 0, nullptr, 0);
    ASSERT_EQ(d.m_hostess, 8);
    EXPECT_NE(d.m_flags & CHumanDraw::kFlagEditHostess, 0u);
    const HostessParam& edit = GetHostessParam(kHostessEditEntry);
    const HostessParam& own = GetHostessParam(8);
    EXPECT_EQ(edit.index, 8);
    EXPECT_EQ(std::memcmp(edit.face, own.face, 32), 0);
    EXPECT_EQ(std::memcmp(edit.textures, own.textures, sizeof edit.textures), 0);
    EXPECT_EQ(edit.flags, Bit(30) | Bit(50) | Bit(5));
    EXPECT_EQ(edit.selections[0], 1);
    EXPECT_EQ(edit.hair, 2);
    EXPECT_EQ(edit.dress, 12);
    EXPECT_EQ(edit.dressColour, 2);
    EXPECT_EQ(own.hair, 2);
    EXPECT_EQ(own.dress, 12);
    EXPECT_EQ(own.dressColour, 2);
    EXPECT_EQ(Parts(d), (std::vector<std::string>{GetHostessFaceName(8), "c_ft_ch_pony_01", "c_bt_cd_mini_01",
                                                  "c_ct_cd_accessory"}));
    EXPECT_EQ(ColourOf(d, "c_bt_cd_mini_01"), 2);
    // The record's colours are all 0: the defaults, hair colour included.
    ASSERT_NE(d.m_dressColours, nullptr);
    EXPECT_FLOAT_EQ(d.m_dressColours[0][1], 0.4f);
    EXPECT_FLOAT_EQ(d.m_dressColours[10][1], 0.15f);
    // The edit entry's word and selection, not her saved one.
    EXPECT_EQ(d.m_materialMask & ~uint64_t(0xFF), Bit(30) | Bit(50) | Bit(21));
}

// The club's overrides beat the saved record: a hair or dress override stays, and an override word replaces
// the saved word's bits of each group it touches ({41-46} here) while the saved word's other bits stay.
TEST_F(HostessBuild, TheClubsOverridesMergeWithTheSavedRecord) {
    const uint64_t saved = Bit(41) | Bit(45) | Bit(57) | Bit(18);
    Record(ClubSavedDress[2], 2, 12, 1, saved);
    struct Case {
        ClubHostessOverride o;
        const char* hair;
        const char* dress;
        uint8_t colour;
        uint64_t word;
    };
    ClubHostessOverride all;
    all.hair = 5;
    all.dress = 8;
    all.dressColour = 2;
    all.flags = Bit(42);
    const Case cases[] = {
        {ClubHostessOverride{}, "c_ft_ch_pony_01", "c_bt_cd_mini_01", 1, saved},
        {all, "c_ft_ch_up_02", "c_bt_cd_hold_05", 2, Bit(42) | Bit(57) | Bit(18)},
    };
    for (const Case& c : cases) {
        ClubHostessOverrides[9] = c.o;
        CHumanDraw d("c_am_h9", 0, 0, -1, 0, nullptr, 0);
        ASSERT_EQ(d.m_hostess, 9);
        EXPECT_EQ(GetHostessParam(9).flags, c.word) << c.hair;
        EXPECT_EQ(Parts(d), (std::vector<std::string>{GetHostessFaceName(9), c.hair, c.dress, "c_ct_cd_accessory"}));
        EXPECT_EQ(ColourOf(d, c.dress), c.colour) << c.hair;
    }
}

}  // namespace human_draw_hostess_test
}  // namespace
