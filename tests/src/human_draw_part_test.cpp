#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "src/fighter/model_body_class.h"
#include "src/fighter/name_key.h"
#include "src/human.h"
#include "src/human_draw.h"
#include "src/human_draw_object.h"
#include "src/human_draw_registry.h"
#include "src/human_info.h"
#include "src/mesh_human.h"
#include "tests/support/body_class_scope.h"
#include "tests/support/human_data_writer.h"

namespace {
namespace human_draw_part_test {

// Names of the global table (index: name).
const std::vector<std::string> kNames = {"c_am_man",        "c_ft_man",        "c_bt_man",
                                         "c_fm_blk_glassA", "c_fm_blk_glassB", "c_fm_glassB_lens",
                                         "c_fm_blk_glassC", "c_em_default"};

class HumanDrawPart : public ::testing::Test {
protected:
    void SetUp() override {
        names_ = zelk_test::write_name_key_list(kNames, true);
        SwapNameKeyList(names_.data(), uint32_t(names_.size()));
        g_HumanNameList.buffer = names_.data();
        g_HumanNameList.size = uint32_t(names_.size());
        // Every name is an element with one colour.
        std::vector<zelk_test::ColourListEntry> elements;
        for (uint16_t i = 0; i < kNames.size(); ++i) elements.push_back({i, 1, 0});
        const std::string colours = zelk_test::write_colour_list(elements, true);
        void* block = std::malloc(colours.size());
        std::memcpy(block, colours.data(), colours.size());
        ASSERT_TRUE(CreateColorList(block, uint32_t(colours.size())));
        BuildElementLists();
        // c_am_man: face c_ft_man, body c_bt_man. The B glasses have an info whose part is the lens model.
        zelk_test::HumanInfoRecord man;
        man.name_index = 0;
        man.value2 = 1;
        man.value4 = 2;
        zelk_test::HumanInfoRecord glassB;
        glassB.name_index = 4;
        glassB.value2 = 5;
        glassB.value4 = 0xFFFF;
        zelk_test::HumanInfoRecord def;
        def.name_index = 7;
        def.value2 = 0xFFFF;
        def.value4 = 0xFFFF;
        info_ = zelk_test::write_human_info({man, glassB, def}, kNames, false);
        ASSERT_NE(ParseHumanInfoFile(info_.data(), uint32_t(info_.size())), nullptr);
        HumanDrawRegistry::Create();
    }
    void TearDown() override {
        HumanDrawRegistry::Destroy();
        ReleaseHumanInfoFile(info_.data());
        ReleaseElementLists();
        g_HumanNameList = {};
        HumanCachesCollect();
    }
    static std::vector<std::string> PartNames(const CHumanDraw& d) {
        std::vector<std::string> out;
        for (const human_draw::CDrawObject* o = d.m_first; o != nullptr; o = o->next)
            out.emplace_back(reinterpret_cast<const char*>(o->nameKey + 2));
        return out;
    }
    std::string names_;
    std::string info_;
};

TEST_F(HumanDrawPart, GlassesOfTheVariantTakeTheFacePartsPlaceAndMask) {
    struct Case {
        int32_t character;
        int32_t variant;
        const char* face;  // the face part afterwards (name keys are lower case)
        uint32_t flags;    // the state flags afterwards (0x30084 before)
    } cases[] = {
        {41, 0, "c_fm_blk_glassa", 0x4},
        {13, 1, "c_fm_glassb_lens", 0x4},  // found through its info, whose part it is
        {41, 2, "c_fm_blk_glassc", 0x4},
        {41, 7, "c_fm_blk_glassa", 0x4},
        {12, 1, "c_ft_man", 0x30084},  // nobody else wears them
    };
    for (const Case& c : cases) {
        zelk_test::BodyClassScope body("c_am_man", c.character);  // taken by the draw's build step
        CHumanDraw d("c_am_man", 0, 0, 5, 0, nullptr, 0);
        ASSERT_EQ(PartNames(d), (std::vector<std::string>{"c_ft_man", "c_bt_man"}));
        d.m_first->value = 0x40000000u;
        d.m_variantValue = c.variant;
        d.m_flags = 0x30084u;
        d.PutOnGlasses();
        EXPECT_EQ(PartNames(d), (std::vector<std::string>{c.face, "c_bt_man"})) << c.character << "/" << c.variant;
        EXPECT_EQ(d.m_objectCount, 2u);
        EXPECT_EQ(d.m_first->value, 0x40000000u);
        EXPECT_EQ(d.m_first->prev, nullptr);
        EXPECT_EQ(d.m_last, d.m_first->next);
        EXPECT_EQ(d.m_last->prev, d.m_first);
        EXPECT_EQ(d.m_flags, c.flags);
    }
}

// A person's face record is the name key of its info's first part (its face model); a person whose info
// names no part, or who has no info, has none.
TEST_F(HumanDrawPart, TheFaceRecordIsTheNameKeyOfTheInfosFirstPart) {
    const struct {
        const char* model;
        const char* face;  // null: no face record
    } cases[] = {{"c_am_man", "c_ft_man"}, {"c_fm_blk_glassB", "c_fm_glassB_lens"}, {"c_em_default", nullptr}};
    for (const auto& c : cases) {
        CHumanDraw d(c.model, 0, 0, 5, 0, nullptr, 0);
        ASSERT_NE(d.m_info, nullptr) << c.model;
        const uint8_t* face = d.GetFaceRecord();
        if (c.face == nullptr) {
            EXPECT_EQ(face, nullptr) << c.model;
            continue;
        }
        ASSERT_NE(face, nullptr) << c.model;
        uint8_t key[32];
        MakeNameKey(key, c.face);
        EXPECT_EQ(std::memcmp(face, key, 32), 0) << c.model;
    }
    CHumanDraw bare;
    EXPECT_EQ(bare.GetFaceRecord(), nullptr);
}

TEST_F(HumanDrawPart, AChangedPersonLoadsAgainAndAnUnknownPartChangesNothing) {
    CHumanDraw d("c_am_man", 0, 0, 5, 0, nullptr, 0);
    d.m_loadMode = 2;  // bare interfaces: ready once started
    CHumanDraw::UpdateDrawObjects(&d);
    ASSERT_EQ(CHumanDraw::UpdateLoadState(&d), CHumanDraw::kReady);  // a model outside the class table: 41
    // With a load setting the load state is refreshed at once (bare parts are ready when made); without
    // one the person waits for its next load step.
    d.PutOnGlasses();
    EXPECT_EQ(d.m_state, CHumanDraw::kReady);
    d.m_loadMode = 0;
    d.m_variantValue = 2;
    d.PutOnGlasses();
    EXPECT_EQ(d.m_state, 0);
    EXPECT_EQ(PartNames(d), (std::vector<std::string>{"c_fm_blk_glassc", "c_bt_man"}));
    d.m_loadMode = 2;
    d.m_variantValue = 0;
    d.PutOnGlasses();
    ASSERT_EQ(d.m_state, CHumanDraw::kReady);

    uint8_t unknown[32];
    MakeNameKey(unknown, "c_fm_nothing");
    EXPECT_FALSE(d.ChangePartByKey(unknown, 0, -1));
    EXPECT_EQ(PartNames(d), (std::vector<std::string>{"c_fm_blk_glassa", "c_bt_man"}));
    EXPECT_EQ(d.m_state, CHumanDraw::kReady);
    // A kind the person lacks is added at the end under the default mask.
    uint8_t extra[32];
    MakeNameKey(extra, "c_am_man");
    EXPECT_TRUE(d.ChangePartByKey(extra, 0, -1));
    EXPECT_EQ(PartNames(d), (std::vector<std::string>{"c_fm_blk_glassa", "c_bt_man", "c_am_man"}));
    EXPECT_EQ(d.m_last->value, 0x80000000u);
}

Motion::HumanMotion* g_partMotion = nullptr;
CHumanMesh* g_partModel = nullptr;
void RecordPartModel(Motion::HumanMotion* motion, CHumanMesh* model) {
    g_partMotion = motion;
    g_partModel = model;
}

// A part swapped for another takes its model along: the person's motion is told it has none until the draw
// is ready again.
TEST_F(HumanDrawPart, ASwappedPartTakesItsModelFromThePersonsMotion) {
    const HumanMotionServices saved = g_HumanMotionServices;
    g_HumanMotionServices.setDrawModel = RecordPartModel;
    Human h;
    int32_t motionStandIn = 0;
    h.m_motion = reinterpret_cast<Motion::HumanMotion*>(&motionStandIn);
    CHumanDraw d("c_am_man", 0, 0, 5, 0, &h, 0);
    d.m_loadMode = 2;
    CHumanDraw::UpdateDrawObjects(&d);
    ASSERT_EQ(CHumanDraw::UpdateLoadState(&d), CHumanDraw::kReady);
    g_partMotion = nullptr;
    g_partModel = reinterpret_cast<CHumanMesh*>(&motionStandIn);
    d.m_variantValue = 2;
    d.PutOnGlasses();  // the face part is replaced
    EXPECT_EQ(PartNames(d), (std::vector<std::string>{"c_fm_blk_glassc", "c_bt_man"}));
    EXPECT_EQ(g_partMotion, h.m_motion);
    EXPECT_EQ(g_partModel, nullptr);
    h.m_motion = nullptr;
    g_HumanMotionServices = saved;
}

}  // namespace human_draw_part_test
}  // namespace

// A model's body class comes from its name's code, the characters before the second underscore, matched in
// table order: an "a" and a letter, one letter ("t" counts as 20, "m" is the male skeleton 41, "w" the female
// one 51), or "d" and two digits; 41 without a code.
TEST(HumanDrawBodyClass, TheModelNamesCodeGivesTheBodyClass) {
    struct Case {
        const char* name;
        int32_t bodyClass;
    } const cases[] = {
        {"c_am_man", 13},  {"c_at_man", 20},  {"h_b_girl", 30},     {"h_t_girl", 20},  {"h_w_girl", 51},
        {"c_em_default", 41}, {"e_d05_man", 62}, {"e_d29_man", 86}, {"c_dummy_x", 0}, {"noscore", 41},
        {"one_score", 41},
    };
    for (const Case& c : cases) EXPECT_EQ(GetModelBodyClass(c.name), c.bodyClass) << c.name;
}
