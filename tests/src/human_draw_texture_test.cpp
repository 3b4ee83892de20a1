// The texture each slot of a person's part takes once the part has loaded: the skin tone's substitute, a
// hostess's chosen makeup, or the texture variation of the part's variation number.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "src/file/file_human_common.h"
#include "src/file/file_human_mesh.h"
#include "src/human_draw.h"
#include "src/human_draw_hostess.h"
#include "src/human_draw_object.h"
#include "src/mesh.h"
#include "src/mesh_human.h"
#include "tests/src/file/human_fixture.h"

namespace {
namespace human_draw_texture_test {

// The model's texture slots, in order.
const std::vector<std::string> kSlots = {"c_am_com_body_di", "c_aw_com_body_di", "c_ab_hair", "c_ab_plain"};

class HumanDrawTexture : public file_test::HumanData {
protected:
    void SetUp() override {
        HumanData::SetUp();
        if (HasFatalFailure()) return;
        // The hostess 7's first makeup texture and her selection for it, restored afterwards.
        hostess_ = &GetHostessParam(7);
        saved_ = *hostess_;
        char makeup[31] = {};
        std::memcpy(makeup, hostess_->textures[0] + 2, 30);
        makeup_ = makeup;
        ASSERT_FALSE(makeup_.empty());
        // The common textures: every slot's own texture, the skin tones' substitutes (the female body has no
        // black one), the hair's variations 1-2 and its direct variation 55, the makeup's choice 3.
        std::vector<zelk_test::ParMember> members;
        uint32_t seed = 1;
        for (const std::string& n :
             {std::string("c_am_com_body_di"), std::string("c_am_com_body_white_di"),
              std::string("c_am_com_body_black_di"), std::string("c_aw_com_body_di"), std::string("c_ab_hair"),
              std::string("c_ab_hair_01"), std::string("c_ab_hair_02"), std::string("c_ab_hair_55"),
              std::string("c_ab_plain"), makeup_, makeup_ + "_03"})
            members.push_back({n + ".dds", zelk_test::small_dds(seed++)});
        common_ = new CFileHumanCommonTex(Pack("common.par", members).c_str(), 5);
        before_ = g_HumanCommonFiles.commonTex;
        g_HumanCommonFiles.commonTex = common_;
        Pump();
    }
    void TearDown() override {
        if (hostess_ != nullptr) *hostess_ = saved_;
        objects_.clear();
        HumanCachesCollect();
        g_HumanCommonFiles.commonTex = before_;
        delete common_;
        HumanData::TearDown();
    }
    // A part of its own name whose model has the slots, loaded through bare interfaces up to its textures.
    human_draw::CDrawObject* LoadPart(CHumanDraw* draw, const std::string& name, uint8_t variation, bool slotsOnly = false) {
        zelk_test::gmd_spec spec;
        spec.name = name;
        spec.textures = slotsOnly ? std::vector<std::string>{makeup_} : kSlots;
        const std::vector<uint8_t> file = zelk_test::gmd_build_file(spec);
        const int32_t handle = LoadModelFile(file.data(), file.size(), nullptr, 8, -1, 0);
        EXPECT_GT(handle, 0);
        if (handle <= 0) return nullptr;
        auto* mesh = new CHumanMesh(handle);  // the part's container keeps it
        ReleaseModelHandle(handle);
        uint8_t key[32];
        MakeNameKey(key, name.c_str());
        objects_.emplace_back(human_draw::CDrawObject::Create(2, key, nullptr, 0, 1, variation, 2, 0x80000000u));
        human_draw::CDrawObject* o = objects_.back().get();
        EXPECT_NE(o->model, nullptr);
        EXPECT_NE(o->colour, nullptr);
        if (o->model == nullptr || o->colour == nullptr) return nullptr;
        o->model->StartLoad(2);
        o->model->loader->mesh = mesh;
        for (int i = 0; i < 4 && o->loadState < 2; ++i) o->StepLoad(draw);
        EXPECT_GE(o->loadState, 2);
        return o;
    }
    // The handle a slot should end with: the texture of that name.
    static uint32_t Handle(const std::string& name) {
        const int32_t id = Texture(name.c_str());
        EXPECT_GE(id, 0) << name;
        return uint32_t(id) + 1;
    }

    HostessParam* hostess_ = nullptr;
    HostessParam saved_;
    std::string makeup_;
    CFileHumanCommonTex* common_ = nullptr;
    CFileHumanCommonTex* before_ = nullptr;
    std::vector<std::unique_ptr<human_draw::CDrawObject>> objects_;
};

TEST_F(HumanDrawTexture, SkinToneAndVariationChooseEachSlotsTexture) {
    struct Case {
        const char* label;
        uint32_t toneBits;  // the draw's flag bits 10-11
        int32_t hostess;
        uint8_t variation;
        std::vector<std::string> want;  // per slot
    };
    const std::vector<Case> cases = {
        {"tone 0 never substitutes; 9 mod 3 is 0", 0, CHumanDraw::kNoHostess, 9,
         {"c_am_com_body_di", "c_aw_com_body_di", "c_ab_hair", "c_ab_plain"}},
        {"white tone; 7 mod 3 names variation 1", 2, CHumanDraw::kNoHostess, 7,
         {"c_am_com_body_white_di", "c_aw_com_body_di", "c_ab_hair_01", "c_ab_plain"}},
        {"black tone has no female body entry; 55 is named directly", 3, CHumanDraw::kNoHostess, 55,
         {"c_am_com_body_black_di", "c_aw_com_body_di", "c_ab_hair_55", "c_ab_plain"}},
        {"hostess 7 is always the white tone and takes no variation", 0, 7, 7,
         {"c_am_com_body_white_di", "c_aw_com_body_di", "c_ab_hair", "c_ab_plain"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        CHumanDraw draw;
        draw.m_flags = c.toneBits << 10;
        draw.m_hostess = c.hostess;
        human_draw::CDrawObject* o = LoadPart(&draw, "c_ab_part" + std::to_string(n++), c.variation);
        ASSERT_NE(o, nullptr) << c.label;
        ASSERT_EQ(o->textureCount, kSlots.size()) << c.label;
        for (size_t i = 0; i < kSlots.size(); ++i) EXPECT_EQ(o->TextureOf(uint32_t(i)), Handle(c.want[i])) << c.label << " " << kSlots[i];
    }
}

TEST_F(HumanDrawTexture, AHostessTakesHerChosenMakeupUnlessTheChoiceIsNone) {
    struct Case {
        uint8_t selection;
        std::string want;
    };
    int n = 0;
    for (const Case& c : {Case{3, makeup_ + "_03"}, Case{255, makeup_}}) {
        hostess_->selections[0] = c.selection;
        CHumanDraw draw;
        draw.m_hostess = 7;
        human_draw::CDrawObject* o = LoadPart(&draw, "c_ft_part" + std::to_string(n++), 0, true);
        ASSERT_NE(o, nullptr);
        ASSERT_EQ(o->textureCount, 1u);
        EXPECT_EQ(o->TextureOf(0), Handle(c.want)) << int(c.selection);
    }
}

}  // namespace human_draw_texture_test
}  // namespace
