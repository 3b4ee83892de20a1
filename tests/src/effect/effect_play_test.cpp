// Effect-play elements: the factory by type id, records whose sizes lie, the common element's window, private
// copies and curves, the kinds it plays itself, particle readiness and the scene-tree walks.
#include "src/stage_parts/stage_parts_car.h"
#include "src/effect/effect_play.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/gs/gs_model_draw.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "src/action/action_event.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/effect/effect_play_cmn.h"
#include "src/effect/effect_play_parent.h"
#include "src/effect/effect_play_caption.h"
#include "src/effect/effect_play_event.h"
#include "src/effect/effect_play_human.h"
#include "src/effect/effect_play_light.h"
#include "src/effect/effect_play_ptc.h"
#include "src/effect/effect_play_scene_state.h"
#include "src/effect/effect_play_screen.h"
#include "src/effect/effect_play_track.h"
#include "src/effect/effect_play_voice.h"
#include "src/entity/entity_detail_flag.h"
#include "src/hact/hact_effect_list.h"
#include "src/human_light_tint.h"
#include "src/mission/camera_target.h"
#include "src/msg/ccc.h"
#include "src/ptc/ptc_manager.h"
#include "src/scene/culling.h"
#include "src/scene/occlusion.h"
#include "src/scene/water_plane.h"
#include "src/stage/stage_wind.h"
#include "tests/support/effect_element_writer.h"
#include "tests/support/ptc_test_bodies.h"
#include "tests/support/bare_conversation.h"

namespace {
namespace effect_play_test {

using zelk_test::effect_cmn_element;
using zelk_test::effect_element;
using zelk_test::effect_f32;
using zelk_test::write_effect_elements;

// One record and its player, made the way the owners make them.
struct Made {
    std::vector<uint8_t> bytes;
    CEffectPlayBase* player = nullptr;
    explicit Made(const effect_element& e) : bytes(write_effect_elements({e})), player(CreateEffectPlay(bytes.data())) {}
    ~Made() { DestroyEffectPlay(player); }
    CEffectPlayCmn* cmn() const { return dynamic_cast<CEffectPlayCmn*>(player); }
};

class RecordingParent : public CEffectPlayParentBase {
public:
    void SetSortDepthBias(float b) override { bias = b; }
    void SetShaderVector(const float* v) override { std::memcpy(vector, v, sizeof vector); }
    void RequestDrawFlag(uint16_t f) override { flag = f; }
    void Hide() override { ++hides; }
    float bias = 0.0f;
    float vector[4] = {};
    int32_t flag = -1;
    int32_t hides = 0;
};

const float kSceneViewIdentity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

class Probe : public CActionBase {
public:
    using CActionBase::CActionBase;
};

class EffectPlay : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_pActionManager;
        actions = new CActionManager();
        g_pActionManager = actions;
    }
    void TearDown() override {
        actions->DestroyAll();
        delete actions;
        g_pActionManager = saved;
    }
    CActionManager* actions = nullptr;
    CActionManager* saved = nullptr;
};

TEST_F(EffectPlay, TheFactoryMakesTheCommonFamilyAndNothingOutsideTheTable) {
    // Each row: the type id and the exact class its player is made of (null: none is made). A type id of the
    // family that the table does not name gets the plain common element.
    struct Case {
        int32_t type;
        const std::type_info* made;
    };
    const Case cases[] = {
        {1000, &typeid(CEffectPlayTrack)},
        {1089, &typeid(CEffectPlayEffectEventPlayer)},
        {1004, &typeid(CEffectPlayCmn)},
        {1050, &typeid(CEffectPlayEventPlay)},
        {1001, &typeid(CEffectPlayScreenEffect)},
        {1028, &typeid(CEffectPlayScreenEffect)},
        {1002, &typeid(CEffectPlayPtc)},
        {1003, &typeid(CEffectPlayBlood)},
        {1012, &typeid(CEffectPlayHumanTexChange)},
        {1013, &typeid(CEffectPlayUseHumanDraw)},
        {1067, &typeid(CEffectPlayUseHumanDraw)},
        {1014, &typeid(CEffectPlayLight)},
        {1075, &typeid(CEffectPlayLight)},
        {1016, &typeid(CEffectPlayEffectEventPlayer)},
        {1022, &typeid(CEffectPlayStgShadowOff)},
        {1034, &typeid(CEffectPlayRipple)},
        {1042, &typeid(CEffectPlayStgObjFlag)},
        {1048, &typeid(CEffectPlayVibration)},
        {1062, &typeid(CEffectPlayDrawFarShadow)},
        {1064, &typeid(CEffectPlayIntroduction)},
        {1068, &typeid(CEffectPlayMssg)},
        {1074, &typeid(CEffectPlayRain)},
        {1088, &typeid(CEffectPlayRain)},
        {1085, &typeid(CEffectPlayBoat)},
        {1087, &typeid(CEffectPlayCabaikuBeforeAfterCse)},
        {1007, &typeid(CEffectPlayCmn)},
        {1084, &typeid(CEffectPlayCmn)},
        {1090, nullptr},
        {999, nullptr},
        {1, nullptr},
        {21, nullptr},
        {-1, nullptr},
        {0x7FFFFFFF, nullptr},
    };
    for (const Case& c : cases) {
        Made m(effect_cmn_element(c.type, 0.0f, 10.0f));
        ASSERT_EQ(m.player != nullptr, c.made != nullptr) << c.type;
        if (m.player != nullptr) {
            EXPECT_EQ(m.player->GetTypeId(), c.type);
            EXPECT_NE(m.cmn(), nullptr) << c.type;
            EXPECT_EQ(typeid(*m.player), *c.made) << c.type << " made a " << typeid(*m.player).name();
        }
    }
}

TEST_F(EffectPlay, ABlockWhoseDataSizesLeaveItMakesNoPlayer) {
    struct Case {
        uint32_t kindBytes, extraBytes;  // as stated in the block head
        bool made;
    };
    // The block holds the 16-byte head, 4 bytes of kind data and 8 bytes of extra data.
    const Case cases[] = {{4, 8, true}, {4, 12, false}, {12, 0, true}, {13, 0, false}, {0xFFFFFFFCu, 8, false},
                          {4, 0xFFFFFFFFu, false}};
    for (const Case& c : cases) {
        effect_element e = effect_cmn_element(1007, 0.0f, 10.0f, {}, {7, 8});
        e.block[2] = c.kindBytes;
        e.block[3] = c.extraBytes;
        Made m(e);
        EXPECT_EQ(m.player != nullptr, c.made) << c.kindBytes << " " << c.extraBytes;
    }
    // A block shorter than its head.
    effect_element shortBlock;
    shortBlock.type = 1007;
    shortBlock.block = {effect_f32(0.0f), effect_f32(1.0f), 0};
    Made m(shortBlock);
    EXPECT_EQ(m.player, nullptr);
}

TEST_F(EffectPlay, ListWalksStopAtEndWordsAndAtRecordsThatLeaveTheBytes) {
    effect_element empty;
    empty.type = 1007;  // a parameter block of 0 bytes: the next head follows at once
    const std::vector<uint8_t> list =
        write_effect_elements({empty, effect_cmn_element(1004, 0, 1), effect_cmn_element(1007, 2, 3)});
    auto types = [&](const std::vector<uint8_t>& bytes, size_t size, bool* whole) {
        std::vector<int32_t> seen;
        *whole = ForEachEffectElement(bytes.data(), size, [&](const uint8_t*, const EffectElementHead& h) {
            seen.push_back(h.type);
            return true;
        });
        return seen;
    };
    bool whole = false;
    EXPECT_EQ(types(list, list.size(), &whole), (std::vector<int32_t>{1007, 1004, 1007}));
    EXPECT_TRUE(whole);
    // Cut inside the third record's block: the first two are visited and the walk reports the cut.
    EXPECT_EQ(types(list, list.size() - 40, &whole), (std::vector<int32_t>{1007, 1004}));
    EXPECT_FALSE(whole);
    // An end word in any of the four identifier words ends the list.
    for (int w = 0; w < 4; ++w) {
        effect_element marked = effect_cmn_element(1007, 0, 1);
        marked.id[w] = 0xFFFFFFFFu;
        const std::vector<uint8_t> b = write_effect_elements({marked, effect_cmn_element(1004, 0, 1)});
        EXPECT_TRUE(types(b, b.size(), &whole).empty()) << w;
    }
}

TEST_F(EffectPlay, ARecordThatMakesNoPlayerMakesNoListEntry) {
    effect_element lying = effect_cmn_element(1007, 0.0f, 5.0f, {1});
    lying.block[2] = 400;  // kind data past its block
    const std::vector<uint8_t> bytes = write_effect_elements({effect_cmn_element(1004, 0.0f, 5.0f),
                                                              effect_cmn_element(999, 0.0f, 5.0f), lying,
                                                              effect_cmn_element(1007, 1.0f, 2.0f)});
    TVEffectListBase<16> list;
    EXPECT_TRUE(list.AddElements(bytes.data(), uint32_t(bytes.size()), 0));
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.items[0].player->GetTypeId(), 1004);
    EXPECT_EQ(list.items[1].player->GetTypeId(), 1007);
    EXPECT_EQ(list.items[1].player->GetTimes()[0], 1.0f);
    // Every entry plays: none holds a null player.
    EXPECT_EQ(list.Update(1.5f, nullptr, nullptr, 0, nullptr, 1), 0);
}

TEST_F(EffectPlay, TheCommonElementPlaysItsWindowFromPrivateCopies) {
    effect_element e = effect_cmn_element(1007, 10.0f, 20.0f, {5, 6}, {9});
    Made m(e);
    ASSERT_NE(m.cmn(), nullptr);
    std::memset(m.bytes.data(), 0, m.bytes.size());  // the record may go: the element keeps its own copies
    struct Case {
        float t;
        bool active;
    };
    const Case cases[] = {{9.99f, false}, {10.0f, true}, {19.99f, true}, {20.0f, false}, {NAN, false}};
    for (const Case& c : cases) EXPECT_EQ(m.player->IsActive(c.t), c.active) << c.t;
    const EffectCmnData& d = m.cmn()->Data();
    EXPECT_EQ(d.kindSize, 12u);
    EXPECT_EQ(m.cmn()->KindInt(0), 1007);
    EXPECT_EQ(m.cmn()->KindInt(8), 6);
    EXPECT_EQ(m.cmn()->KindInt(12), 0) << "past the kind data";
    ASSERT_NE(d.extra, nullptr);
    EXPECT_EQ(d.extra[0], 9);
    EXPECT_EQ(m.player->GetTimes()[1], 20.0f);
    m.player->Stop();
    EXPECT_EQ(d.kind, nullptr);
    EXPECT_EQ(d.kindSize, 0u);
    EXPECT_FALSE(m.player->IsActive(15.0f)) << "without kind data it never plays";
    // A second stop (the destructor's) finds nothing to free.
}

TEST_F(EffectPlay, CurvesAfterTheScreenEffectParametersAreBroughtToHostOrder) {
    // Extra data: fade in, fade out, flags, curve bytes, two words, the kind's parameters, the curves.
    auto extra = [](uint32_t flags, uint32_t curveBytes, uint32_t parameterBytes, uint32_t curveWords) {
        std::vector<uint32_t> x = {0, 0, flags, curveBytes, 0, 0};
        x.insert(x.end(), parameterBytes / 4, 0x11111111u);
        for (uint32_t i = 0; i < curveWords; ++i) x.push_back(0x01020304u + i);
        return x;
    };
    auto word = [](const CEffectPlayCmn* c, uint32_t at) {
        uint32_t v = 0;
        std::memcpy(&v, c->Data().extra + at, 4);
        return v;
    };
    {  // 1005: 76 parameter bytes, a curve of two words and a second curve of one.
        Made m(effect_cmn_element(1005, 0, 1, {}, extra(3, 8, 76, 3)));
        ASSERT_NE(m.cmn(), nullptr);
        EXPECT_EQ(word(m.cmn(), 100), 0x04030201u);
        EXPECT_EQ(word(m.cmn(), 104), 0x05030201u);
        EXPECT_EQ(word(m.cmn(), 108), 0x06030201u) << "the second curve";
        EXPECT_EQ(word(m.cmn(), 96), 0x11111111u) << "parameters stay";
    }
    {  // Without the flag nothing is swapped.
        Made m(effect_cmn_element(1005, 0, 1, {}, extra(0, 8, 76, 2)));
        EXPECT_EQ(word(m.cmn(), 100), 0x01020304u);
    }
    {  // 1008 has no second curve: only the first is swapped.
        Made m(effect_cmn_element(1008, 0, 1, {}, extra(3, 4, 16, 2)));
        EXPECT_EQ(word(m.cmn(), 40), 0x04030201u);
        EXPECT_EQ(word(m.cmn(), 44), 0x01020305u);
    }
    {  // A curve block that does not fit is dropped, not walked.
        Made m(effect_cmn_element(1005, 0, 1, {}, extra(3, 4096, 76, 2)));
        ASSERT_NE(m.cmn(), nullptr);
        EXPECT_EQ(word(m.cmn(), 8) & 3u, 0u) << "both curve flags";
        EXPECT_EQ(word(m.cmn(), 12), 0u);
        EXPECT_EQ(word(m.cmn(), 100), 0x01020304u);
    }
    {  // Other kinds keep their extra data as it is.
        Made m(effect_cmn_element(1007, 0, 1, {}, extra(1, 8, 76, 2)));
        EXPECT_EQ(word(m.cmn(), 100), 0x01020304u);
    }
    // Each kind's curve starts right after its own parameters.
    const std::pair<int32_t, uint32_t> kinds[] = {{1001, 320}, {1005, 76}, {1006, 52}, {1008, 16}, {1010, 344}, {1011, 76}};
    for (const auto& [type, parameterBytes] : kinds) {
        Made m(effect_cmn_element(type, 0, 1, {}, extra(1, 4, parameterBytes, 1)));
        ASSERT_NE(m.cmn(), nullptr) << type;
        EXPECT_EQ(word(m.cmn(), 24 + parameterBytes - 4), 0x11111111u) << type;
        EXPECT_EQ(word(m.cmn(), 24 + parameterBytes), 0x04030201u) << type;
    }
}

TEST_F(EffectPlay, KindsThatTalkToTheOwnerSetItsValuesEachFrame) {
    RecordingParent parent;
    {
        Made m(effect_cmn_element(1027, 0, 10, {effect_f32(2.5f)}));
        m.player->Update(1.0f, nullptr, nullptr, 0, &parent, 1);
        EXPECT_EQ(parent.bias, 2.5f);
    }
    {
        Made m(effect_cmn_element(1043, 0, 10, {effect_f32(1), effect_f32(2), effect_f32(3), effect_f32(4)}));
        m.player->Update(1.0f, nullptr, nullptr, 0, &parent, 1);
        EXPECT_EQ(parent.vector[3], 4.0f);
    }
    {
        Made m(effect_cmn_element(1049, 0, 10));
        m.player->Update(1.0f, nullptr, nullptr, 0, &parent, 1);
        m.player->Update(2.0f, nullptr, nullptr, 0, nullptr, 1);  // no owner: nothing to hide
        EXPECT_EQ(parent.hides, 1);
    }
    {  // Draw flag 11 also tints the lit humans.
        Made m(effect_cmn_element(1026, 0, 10, {11, effect_f32(0.5f), 0, 0, 0, 0, effect_f32(0.25f)}));
        m.player->Update(1.0f, nullptr, nullptr, 0, &parent, 1);
        EXPECT_EQ(parent.flag, 11);
        EXPECT_EQ(HumanLightScale[0], 0.5f);
        EXPECT_EQ(HumanLightOffset[2], 0.25f);
        EXPECT_EQ(HumanLightOffset[3], 0.0f);
        // Another draw flag leaves the tint alone.
        Made other(effect_cmn_element(1026, 0, 10, {3, effect_f32(9.0f), 0, 0, 0, 0, 0}));
        other.player->Update(1.0f, nullptr, nullptr, 0, &parent, 1);
        EXPECT_EQ(parent.flag, 3);
        EXPECT_EQ(HumanLightScale[0], 0.5f);
    }
    {  // A short 1043 (no vector) does nothing.
        RecordingParent other;
        Made m(effect_cmn_element(1043, 0, 10, {effect_f32(9)}));
        m.player->Update(1.0f, nullptr, nullptr, 0, &other, 1);
        EXPECT_EQ(other.vector[0], 0.0f);
    }
}

TEST_F(EffectPlay, TheProgramFloatKindStopsAndHidesTheStreetTraffic) {
    struct Case {
        float value;
        int32_t hidden;
    };
    constexpr Case kCases[] = {{1.0f, 1}, {0.0f, 0}, {2.75f, 2}, {0.5f, 0}, {-1.0f, -1}};
    for (const Case& c : kCases) {
        SetStreetCarsHidden(c.value == 0.0f ? 1 : 0);
        Made program(effect_cmn_element(1056, 0, 10, {effect_f32(c.value)}));
        program.player->Update(4.0f, nullptr, nullptr, 0, nullptr, 1);
        EXPECT_EQ(g_StreetTraffic.hidden, c.hidden) << c.value;
    }
    SetStreetCarsHidden(0);
}

TEST_F(EffectPlay, TheShaderScalarKindSetsItOnlyOnTheFrameOfItsStart) {
    g_EffectCmnProgramFloat = 0.0f;
    Made program(effect_cmn_element(1056, 0, 10, {effect_f32(3.5f)}));
    program.player->Update(4.0f, nullptr, nullptr, 0, nullptr, 1);
    EXPECT_EQ(g_EffectCmnProgramFloat, 3.5f);

    Made scalar(effect_cmn_element(1058, 5.0f, 10, {effect_f32(7.0f)}));
    vqd::gs_set_shader_scalar(0.0f);
    scalar.player->Update(5.5f, nullptr, nullptr, 0, nullptr, 1);  // a time that skipped the start
    EXPECT_EQ(vqd::gs_set_shader_scalar(0.0f), 0.0f);
    scalar.player->Update(5.0f, nullptr, nullptr, 0, nullptr, 1);
    EXPECT_EQ(vqd::gs_set_shader_scalar(0.0f), 7.0f);
}

TEST_F(EffectPlay, TheStageWindIsSavedOnceAndGivenBackOnceWhenTheWindowIsLeft) {
    CStageWind wind;
    CStageWind* before = g_pStageWind;
    g_pStageWind = &wind;
    const float start[4] = {1, 0, 0, 0};
    wind.dir.SetDirection(start);
    wind.power.SetRange(0.2f, 0.6f);
    wind.SetPeriod(4.0f);
    {
        Made m(effect_cmn_element(1037, 0, 10,
                                  {effect_f32(0), effect_f32(0), effect_f32(2), effect_f32(-1), effect_f32(3),
                                   effect_f32(8)}));
        ASSERT_TRUE(m.player->IsActive(1.0f));
        m.player->Update(1.0f, nullptr, nullptr, 0, nullptr, 1);
        EXPECT_EQ(wind.dir.baseDir[2], 1.0f) << "normalised";
        EXPECT_EQ(wind.power.minimum, 0.0f) << "raised to 0";
        EXPECT_EQ(wind.power.maxStrength, 3.0f);
        EXPECT_EQ(wind.power.period, 8.0f);
        m.player->Update(2.0f, nullptr, nullptr, 0, nullptr, 1);  // the second frame saves nothing new
        EXPECT_FALSE(m.player->IsActive(10.0f));
        EXPECT_EQ(wind.dir.baseDir[0], 1.0f);
        EXPECT_FLOAT_EQ(wind.power.minimum, 0.2f);
        EXPECT_FLOAT_EQ(wind.power.maxStrength, 0.6f);
        EXPECT_EQ(wind.power.period, 4.0f);
        // Leaving again gives nothing back: a wind changed since stays.
        wind.SetPeriod(6.0f);
        EXPECT_FALSE(m.player->IsActive(11.0f));
        EXPECT_EQ(wind.power.period, 6.0f);
        // A saved direction with a zero component is given back too.
        m.player->Update(3.0f, nullptr, nullptr, 0, nullptr, 1);
        m.player->Stop();
        EXPECT_EQ(wind.dir.baseDir[0], 1.0f);
        EXPECT_EQ(wind.dir.baseDir[1], 0.0f);
    }
    g_pStageWind = before;
}

// The scene-view kind sets the occluder near distance and rebuilds the occluders at once: a wall 2 units
// away is packed at the default 0.1 and left out at 3. Only the cut-scene game mode keeps the distance.
TEST_F(EffectPlay, TheSceneViewKindRebuildsTheOccludersWithItsNearDistance) {
    CCullingFOV fov;
    fov.SetPerspective(0x4000, 1.0f, 1000.0f, 1.0f);
    CCullingFOV* const savedFov = g_pCullingFOV;
    g_pCullingFOV = &fov;
    OccluderSet::Create();
    Occluder wall{};
    const float c[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int k = 0; k < 4; ++k) {
        wall.corners[k].world[0] = c[k][0];
        wall.corners[k].world[1] = c[k][1];
        wall.corners[k].world[2] = -2.0f;
        wall.corners[k].world[3] = 1.0f;
    }
    wall.ComputeBounds();
    Occluder* list[1] = {&wall};
    OccluderSet::Install(list, 1);
    ASSERT_EQ(g_pPackedView->count, 1);

    const struct {
        uint32_t gameMode;
        uint32_t nearBits;
        int32_t packed;
        float nearAfter;
    } cases[] = {
        {19, effect_f32(3.0f), 0, 3.0f},
        {0, effect_f32(3.0f), 0, 0.1f},
        {0, effect_f32(-1.0f), 1, 0.1f},  // no distance: nothing is rebuilt, the last pack stands
    };
    for (const auto& k : cases) {
        OccluderSet::Rebuild(kSceneViewIdentity);
        ASSERT_EQ(g_pPackedView->count, 1);
        actions->m_gameMode = k.gameMode;
        Made view(effect_cmn_element(1061, 0, 10, {k.nearBits}));
        ASSERT_TRUE(view.player->IsActive(1.0f));
        view.player->Update(1.0f, nullptr, nullptr, 0, nullptr, 1);
        EXPECT_EQ(g_pPackedView->count, k.packed) << k.gameMode;
        EXPECT_FLOAT_EQ(g_pOccluderSet->nearDistance, k.nearAfter) << k.gameMode;
        g_pOccluderSet->nearDistance = 0.1f;
    }
    actions->m_gameMode = 0;
    OccluderSet::Destroy();
    g_pCullingFOV = savedFov;
}

TEST_F(EffectPlay, KindsThatSetGameStateReachTheirReceivers) {
    // Water plane: the point and the normal go through the current matrix.
    WaterPlaneObject plane;
    WaterPlaneObject::Instance() = &plane;
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    ASSERT_NE(stack, nullptr);
    stack->load_identity();
    stack->top[13] = 2.0f;  // lifted by 2
    Made water(effect_cmn_element(1038, 0, 10, {0, effect_f32(4), 0, 0, effect_f32(1), 0}));
    water.player->Update(1.0f, nullptr, nullptr, 0, nullptr, 1);
    EXPECT_EQ(plane.m_plane[1], 1.0f);
    EXPECT_EQ(plane.m_plane[3], -3.0f);
    WaterPlaneObject::Instance() = nullptr;
    stack->load_identity();

    // Particle override and camera focus.
    auto* particles = new CActionPtcMan(kActionIdPtcMan, 21, 0, kActionNoParent);
    Made override(effect_cmn_element(1041, 0, 10, {effect_f32(0.5f), effect_f32(2.0f)}));
    override.player->Update(1.0f, nullptr, nullptr, 0, nullptr, 1);
    EXPECT_TRUE(particles->m_overrideSet);
    EXPECT_EQ(particles->m_overridePair[1], 2.0f);
    Made focus(effect_cmn_element(1083, 0, 10, {1, effect_f32(4), effect_f32(5), effect_f32(6)}));
    focus.player->Update(1.0f, nullptr, nullptr, 0, nullptr, 1);
    EXPECT_EQ(CameraTargetObject::Get().m_focus[2], 6.0f);
    // A flagged focus without its point sets nothing; without the flag the focus is camera 1's eye.
    Made shortFocus(effect_cmn_element(1083, 0, 10, {1}));
    shortFocus.player->Update(1.0f, nullptr, nullptr, 0, nullptr, 1);
    EXPECT_EQ(CameraTargetObject::Get().m_focus[2], 6.0f);
    Made eyeFocus(effect_cmn_element(1083, 0, 10, {0}));
    eyeFocus.player->Update(1.0f, nullptr, nullptr, 0, nullptr, 1);
    EXPECT_EQ(CameraTargetObject::Get().m_focus[2], 6.0f) << "no camera manager";
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    ASSERT_NE(cameras->CameraAt(1), nullptr);
    const float eye[4] = {7.0f, 8.0f, 9.0f, 0.0f};
    std::memcpy(cameras->CameraAt(1)->m_eye, eye, sizeof eye);  // the fly camera keeps its own eye
    eyeFocus.player->Update(2.0f, nullptr, nullptr, 0, nullptr, 1);
    EXPECT_EQ(CameraTargetObject::Get().m_focus[0], 7.0f);
    EXPECT_EQ(CameraTargetObject::Get().m_focus[2], 9.0f);

    // The detail flag needs the stage, and its stop clears it.
    EntityDetailFlag = 0;
    {
        Made detail(effect_cmn_element(1059, 0, 10, {1}));
        detail.player->Update(1.0f, nullptr, nullptr, 0, nullptr, 1);
        EXPECT_EQ(EntityDetailFlag, 0) << "no stage";
        new Probe(7, 0, 0, kActionNoParent);
        detail.player->Update(1.0f, nullptr, nullptr, 0, nullptr, 1);
        EXPECT_EQ(EntityDetailFlag, 1);
    }
    EXPECT_EQ(EntityDetailFlag, 0);
}

TEST_F(EffectPlay, AReducedRateElementRenewsTheCutSceneRequestEachFrame) {
    Made m(effect_cmn_element(1047, 0, 10));
    m.player->Update(1.0f, nullptr, nullptr, 0, nullptr, 1);  // no cut-scene: nothing to ask
    auto* event = dynamic_cast<CActionEvent*>(CreateAction(kActionIdEvent, nullptr));
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->reducedRateRequest, 0);
    m.player->Update(2.0f, nullptr, nullptr, 0, nullptr, 1);
    EXPECT_EQ(event->reducedRateRequest, 1);
}

TEST_F(EffectPlay, ARefusedTalkIsAskedOnceMoreFromTheSecondTable) {
    auto* talk = zelk_test::BareConversation([&] { return new CCCC(kCCCCActionId, 0, 0, kActionNoParent); });
    Made m(effect_cmn_element(1004, 0, 10, {12, 34}));
    // Without talk data the request on the first table is refused, and the second is asked at once.
    m.player->Update(1.0f, nullptr, nullptr, 0, nullptr, 1);
    EXPECT_EQ(talk->m_talkRequests, 2);
    EXPECT_EQ(talk->m_requestResets, 1);
    EXPECT_EQ(talk->m_lastTalk.number, 17);
    EXPECT_EQ(talk->m_lastTalk.speaker, 12);
    EXPECT_EQ(talk->m_lastTalk.partner, 34);
}

TEST_F(EffectPlay, OnlyAParticleWhoseSourceStillLoadsIsNotReady) {
    std::vector<uint32_t> kind = {0, 0, 0, 0};  // the particle id at kind byte 4 (block byte 20)
    kind[0] = 4242;
    const std::vector<uint8_t> particle = write_effect_elements({effect_cmn_element(1002, 0, 10, kind)});
    const std::vector<uint8_t> other = write_effect_elements({effect_cmn_element(1003, 0, 10, kind)});
    EXPECT_TRUE(IsEffectPlayReady(particle.data())) << "no particle manager";
    auto* particles = new CActionPtcMan(kActionIdPtcMan, 21, 0, kActionNoParent);
    EXPECT_TRUE(IsEffectPlayReady(particle.data()));
    ASSERT_NE(zelk_test::add_loading_ptc_body(*particles, 4242), nullptr);
    EXPECT_FALSE(IsEffectPlayReady(particle.data()));
    EXPECT_TRUE(IsEffectPlayReady(other.data()));
}

}  // namespace effect_play_test
}  // namespace
