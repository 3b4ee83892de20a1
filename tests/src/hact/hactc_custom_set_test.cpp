// The custom weapon and custom object sets: kind requests, model readiness, matrices and the pass plan.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "src/hact/hact_set_arms.h"
#include "src/hact/hact_set_camera.h"
#include "src/hact/hact_set_custom.h"
#include "src/hact/hact_set_human.h"
#include "src/hact/hact_set_register.h"
#include "src/hact/hact_weapon_effect.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/kind_resource.h"
#include "tests/src/hact/hactc_fixture.h"

namespace {
namespace hactc_custom_test {

// A node image whose 256-byte name field at +32 holds the name.
hactc_fixture::NodeImage NamedNode(const std::string& name, int32_t subKind, const std::vector<hactc_fixture::Element>& elements) {
    auto image = hactc_fixture::MakeNode(8, kHActNodeActor, subKind, elements);
    std::memcpy(image.bytes.data() + hactc_fixture::kNodeAt + 32, name.c_str(), std::min<size_t>(name.size() + 1, 256));
    return image;
}

// A custom-object node with a kind and a mesh name stored after the node's records.
hactc_fixture::NodeImage ObjectNode(const std::string& kind, const std::string& mesh,
                                    const std::vector<hactc_fixture::Element>& elements,
                                    std::vector<std::pair<uint32_t, int32_t>> options = {}) {
    auto image = hactc_fixture::MakeNode(11, kHActNodeCustomObj, 0, elements);
    auto& b = image.bytes;
    const size_t n = hactc_fixture::kNodeAt;
    const size_t kindAt = b.size();
    b.insert(b.end(), kind.begin(), kind.end());
    b.push_back(0);
    const size_t meshAt = b.size();
    b.insert(b.end(), mesh.begin(), mesh.end());
    b.push_back(0);
    if (!kind.empty()) hactc_fixture::PutI(b, n + 16, int32_t(kindAt - (n + 16)));
    if (!mesh.empty()) hactc_fixture::PutI(b, n + 12, int32_t(meshAt - (n + 12)));
    for (auto& o : options) hactc_fixture::PutI(b, n + o.first, o.second);
    return image;
}

ReactiveKindResource* Resource(const char* name) {
    uint8_t key[16];
    MakeUpperNameKey16(name, key);
    return FindReactiveObjectResource(key);
}

hactc_fixture::Element RangeOf(int32_t type, float start, float end) {
    hactc_fixture::Element e;
    e.type = type;
    e.start = start;
    e.end = end;
    return e;
}

}  // namespace hactc_custom_test
}  // namespace

TEST(HActcCustomArms, KindNameIsThePartBeforeTheHash) {
    struct Case {
        const char* field;
        bool ok;
        const char* kind;
    };
    const Case cases[] = {{"knife#2", true, "knife"}, {"bat#a#b", true, "bat"}, {"plain", false, ""}, {"#x", true, ""}};
    for (const Case& c : cases) {
        uint8_t field[256] = {};
        std::memcpy(field, c.field, std::strlen(c.field) + 1);
        char out[260];
        EXPECT_EQ(HActKindNameFromNodeName(field, out), c.ok) << c.field;
        if (c.ok) {
            EXPECT_STREQ(out, c.kind) << c.field;
        }
    }
    // A field without a terminator inside its 256 bytes is refused.
    uint8_t full[257];
    std::memset(full, 'a', sizeof full);
    full[10] = '#';
    full[256] = 0;
    char out[260];
    EXPECT_FALSE(HActKindNameFromNodeName(full, out));
}

TEST(HActcCustomArms, RequestsItsKindOnceAndReleasesItWithTheSet) {
    const auto image = hactc_custom_test::NamedNode("hactc_sword#1", kHActSubCustomArms,
                                                    {hactc_custom_test::RangeOf(kHActElemObjectMotion, 0, 5),
                                                     hactc_custom_test::RangeOf(kHActElemShow, 0, 5)});
    hactc_fixture::ClockedPlayData clock(image);
    {
        CHActCustomArmsSet set;
        set.m_node = image.node();
        set.RequestKindFromNodeName();
        set.RequestKindFromNodeName();
        ReactiveKindResource* r = hactc_custom_test::Resource("hactc_sword");
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->uses, 1);
        EXPECT_FALSE(set.IsKindReady());
        r->state = kReactiveResourceReady;
        r->nodeCount = 3;
        EXPECT_TRUE(set.IsKindReady());
        set.Attach(clock.playData.get(), image.node());
        EXPECT_EQ(set.m_matrixCount, 3u);
        EXPECT_EQ(set.GetElement(0), nullptr);  // a bone motion without a model is left out
        EXPECT_NE(set.GetElement(1), nullptr);
        for (int32_t pass : {1, 4, 10, 12}) set.Draw(pass);
        EXPECT_EQ(set.m_draws, 1);  // pass 10 only
    }
    EXPECT_EQ(hactc_custom_test::Resource("hactc_sword")->uses, 0);
}

TEST(HActcCustomArms, NodeNameWithoutHashRequestsNothing) {
    const auto image = hactc_custom_test::NamedNode("hactc_nohash", kHActSubCustomArms, {});
    CHActCustomArmsSet set;
    set.m_node = image.node();
    set.RequestKindFromNodeName();
    EXPECT_EQ(set.m_requested, 0);
    EXPECT_FALSE(set.IsKindReady());
    EXPECT_EQ(hactc_custom_test::Resource("hactc_nohash"), nullptr);
}

TEST(HActcCustomObj, OptionsComeFromTheNode) {
    const auto image = hactc_custom_test::ObjectNode(
        "", "", {}, {{32, 2}, {36, 7}, {40, 1}, {44, 1}, {48, 1}, {52, 9}, {56, 0}, {60, 3}, {64, 0}, {72, 1}, {76, 1}});
    HActCustomObjOptions o = ReadHActCustomObjOptions(image.node());
    EXPECT_EQ(o.shadowMode, 2);
    EXPECT_EQ(o.lightParameter, 7);
    EXPECT_EQ(o.keepLight, 1);
    EXPECT_EQ(o.invertedWord56, 1);
    EXPECT_EQ(o.lightState, 1);
    EXPECT_EQ(o.blend, 0);
    EXPECT_EQ(o.boxBounds, 1);
    EXPECT_EQ(o.skipPass4, 1);
    // Blending clears the keep-light flag.
    const auto blended = hactc_custom_test::ObjectNode("", "", {}, {{40, 1}, {64, 5}, {56, 3}});
    o = ReadHActCustomObjOptions(blended.node());
    EXPECT_EQ(o.blend, 1);
    EXPECT_EQ(o.keepLight, 0);
    EXPECT_EQ(o.invertedWord56, 0);
}

TEST(HActcCustomObj, PassPlanFollowsShadowModeSkipFlagAndGroupSix) {
    HActCustomObjOptions o;
    o.shadowMode = 2;
    EXPECT_EQ(PlanHActCustomObjPass(1, o).shadowMap, 2);
    EXPECT_TRUE(PlanHActCustomObjPass(1, o).computeMatrices);
    EXPECT_EQ(PlanHActCustomObjPass(2, o).groupCount, 0);
    EXPECT_EQ(PlanHActCustomObjPass(3, o).groupCount, 1);
    o.shadowMode = 1;
    EXPECT_EQ(PlanHActCustomObjPass(1, o).shadowMap, 1);
    EXPECT_EQ(PlanHActCustomObjPass(2, o).groupCount, 1);
    EXPECT_EQ(PlanHActCustomObjPass(3, o).groupCount, 0);
    o.shadowMode = 0;
    EXPECT_EQ(PlanHActCustomObjPass(1, o).shadowMap, 0);

    const HActCustomObjPassPlan four = PlanHActCustomObjPass(4, o);
    ASSERT_EQ(four.groupCount, 4);
    const uint32_t order[4] = {0x1, 0x10, 0x20, 0x2};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(four.groups[i], order[i]);
    o.skipPass4 = 1;
    EXPECT_EQ(PlanHActCustomObjPass(4, o).groupCount, 0);

    EXPECT_EQ(PlanHActCustomObjPass(6, o).groupCount, 0);
    o.group6 = 1;
    EXPECT_EQ(PlanHActCustomObjPass(6, o).groupCount, 2);
    struct Lit {
        int32_t pass;
        uint32_t group;
    };
    for (const Lit& l : {Lit{10, 0x11}, Lit{12, 0xEE}, Lit{13, 0xFF00}}) {
        const HActCustomObjPassPlan p = PlanHActCustomObjPass(l.pass, o);
        EXPECT_TRUE(p.lit);
        ASSERT_EQ(p.groupCount, 1);
        EXPECT_EQ(p.groups[0], l.group);
    }
    EXPECT_EQ(PlanHActCustomObjPass(5, o).groupCount, 0);
}

TEST(HActcCustomObj, KindBeatsMeshAndTheModelReadyMatricesFollowTheWorld) {
    const auto image = hactc_custom_test::ObjectNode("hactc_lamp", "lamp.gmd",
                                                     {hactc_custom_test::RangeOf(kHActElemShow, 0, 10)});
    hactc_fixture::ClockedPlayData clock(image);
    static const int kModelTag = 0;
    {
        CHActCustomObjSet set;
        set.Attach(clock.playData.get(), image.node());
        EXPECT_EQ(set.m_meshFile, nullptr);  // the kind is used; no mesh file is loaded
        ReactiveKindResource* r = hactc_custom_test::Resource("hactc_lamp");
        ASSERT_NE(r, nullptr);
        EXPECT_FALSE(set.IsModelReady());
        set.Draw(10);  // no model yet: nothing
        EXPECT_EQ(set.m_passesDrawn, 0);
        r->state = kReactiveResourceReady;
        r->model = &kModelTag;
        r->nodeCount = 2;
        ASSERT_TRUE(set.IsModelReady());
        set.ModelReady();
        ASSERT_EQ(set.m_matrixCount, 2u);
        set.m_pose[16 + 12] = 1.0f;  // node 1 sits 1 along x in model space

        vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
        ASSERT_TRUE(stack->push());
        stack->load_identity();
        stack->top[13] = 3.0f;
        set.Update();
        stack->pop();
        EXPECT_FLOAT_EQ(set.m_skin[16 + 12], 1.0f);
        EXPECT_FLOAT_EQ(set.m_skin[16 + 13], 3.0f);
        EXPECT_TRUE(set.IsVisible());
        set.Draw(10);
        EXPECT_EQ(set.m_passesDrawn, 1);
    }
    EXPECT_EQ(hactc_custom_test::Resource("hactc_lamp")->uses, 0);
}

TEST(HActcCustomObj, OnlyAHideRangeMeansNeverDrawn) {
    const auto image = hactc_custom_test::ObjectNode("hactc_vase", "", {hactc_custom_test::RangeOf(kHActElemHide, 0, 10)});
    hactc_fixture::ClockedPlayData clock(image);
    static const int kModelTag = 0;
    CHActCustomObjSet set;
    set.Attach(clock.playData.get(), image.node());
    ReactiveKindResource* r = hactc_custom_test::Resource("hactc_vase");
    ASSERT_NE(r, nullptr);
    r->state = kReactiveResourceReady;
    r->model = &kModelTag;
    r->nodeCount = 1;
    set.ModelReady();
    for (int32_t frame = 0; frame < 12; ++frame) {
        clock.StepTo(float(frame));
        set.Update();
        for (int32_t pass : {1, 4, 10, 12, 13}) set.Draw(pass);
    }
    EXPECT_EQ(set.m_passesDrawn, 0);
}

TEST(HActcCustomObj, NodeNamingNothingHasNoModel) {
    const auto image = hactc_custom_test::ObjectNode("", "", {});
    hactc_fixture::ClockedPlayData clock(image);
    CHActCustomObjSet set;
    set.Attach(clock.playData.get(), image.node());
    EXPECT_FALSE(set.IsModelReady());
    set.ModelReady();
    EXPECT_EQ(set.m_skin, nullptr);
    set.Update();
    set.Draw(10);
    EXPECT_EQ(set.m_passesDrawn, 0);
}

TEST(HActcSetRegistry, EverySetKindMakesItsOwnClass) {
    RegisterHActObjectSets();
    struct Case {
        HActSetKind kind;
        bool (*is)(HActEventBase*);
    };
    const Case cases[] = {
        {HActSetKind::kCamera, [](HActEventBase* s) { return dynamic_cast<CHActCameraSet*>(s) != nullptr; }},
        {HActSetKind::kHuman, [](HActEventBase* s) { return dynamic_cast<CHActHumanSet*>(s) != nullptr; }},
        {HActSetKind::kArms, [](HActEventBase* s) { return dynamic_cast<CHActArmsSet*>(s) != nullptr; }},
        {HActSetKind::kCustomArms, [](HActEventBase* s) { return dynamic_cast<CHActCustomArmsSet*>(s) != nullptr; }},
        {HActSetKind::kHotelDoor, [](HActEventBase* s) { return dynamic_cast<CHActHotelDoorSet*>(s) != nullptr; }},
        {HActSetKind::kCustomObj, [](HActEventBase* s) { return dynamic_cast<CHActCustomObjSet*>(s) != nullptr; }},
        {HActSetKind::kPath, [](HActEventBase* s) { return dynamic_cast<CHActPathSet*>(s) != nullptr; }},
    };
    for (const Case& c : cases) {
        std::unique_ptr<HActEventBase> set(CreateHActSet(c.kind));
        EXPECT_TRUE(c.is(set.get())) << int(c.kind);
    }
    std::unique_ptr<HActTevEffectBase> effect(CreateHActEffectOfType(kHActEffectBreakArms, nullptr));
    EXPECT_NE(dynamic_cast<HActEffectBreakArms*>(effect.get()), nullptr);
}

TEST(HActcCustomObj, PlaceAtBoneChecksTheBoneAgainstTheArray) {
    float bones[2 * 16] = {};
    for (int b = 0; b < 2; ++b) bones[b * 16] = bones[b * 16 + 5] = bones[b * 16 + 10] = bones[b * 16 + 15] = 1.0f;
    bones[16 + 12] = 2.0f;  // bone 1 at x = 2
    float base[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 5, 0, 1};
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    ASSERT_TRUE(stack->push());
    stack->load_identity();
    EXPECT_TRUE(HActPlaceAtBone(1, base, bones, 2, 0));
    EXPECT_FLOAT_EQ(stack->top[12], 2.0f);
    EXPECT_FLOAT_EQ(stack->top[13], 5.0f);
    EXPECT_TRUE(HActPlaceAtBone(1, base, bones, 2, 1));
    EXPECT_FLOAT_EQ(stack->top[13], 0.0f);
    stack->top[13] = 9.0f;
    for (int32_t bad : {2, -1, 100000}) EXPECT_FALSE(HActPlaceAtBone(bad, base, bones, 2, 0)) << bad;
    EXPECT_FALSE(HActPlaceAtBone(0, base, nullptr, 2, 1));
    EXPECT_FLOAT_EQ(stack->top[13], 9.0f);  // untouched
    stack->pop();
}
