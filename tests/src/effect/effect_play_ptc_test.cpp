// Particle, blood and weather elements: a particle spawns once per entry with its age and follows the
// element's matrix; blood goes where the ground allows it and moves with the element; rain and snow
// elements queue the frame's requests and let go only of their own manager.
#include "src/effect/effect_play_ptc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "src/action/action_manager.h"
#include "src/effect/blood_manager.h"
#include "src/effect/effect_play_parent.h"
#include "src/effect/weather_managers.h"
#include "src/fighter/fighter.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"
#include "src/ptc/ptc_manager.h"
#include "tests/support/effect_element_writer.h"
#include "tests/support/fighter_slots.h"
#include "tests/support/pcd_writer.h"
#include "tests/support/ptc_test_bodies.h"

namespace {
namespace effect_play_ptc_test {

using zelk_test::effect_cmn_element;
using zelk_test::effect_f32;
using zelk_test::write_effect_elements;

// A player made from one record, stopped and deleted at the end.
struct Made {
    std::vector<uint8_t> bytes;
    CEffectPlayBase* player = nullptr;
    explicit Made(const zelk_test::effect_element& e)
        : bytes(write_effect_elements({e})), player(CreateEffectPlay(bytes.data())) {}
    ~Made() {
        if (player != nullptr) DestroyEffectPlay(player);
    }
    bool Frame(float t, CEffectPlayParentBase* parent = nullptr, int32_t flag = 1) const {
        const bool active = player->IsActive(t);
        if (active) player->Update(t, nullptr, nullptr, 0, parent, flag);
        return active;
    }
};

// Particle kind words after the type id (byte 4 on): id, flags, then zeros up to byte 96; the direction at
// 64 and the scale factors at 84.
std::vector<uint32_t> PtcKind(uint32_t id, uint32_t flags, const float direction[3] = nullptr) {
    std::vector<uint32_t> w(23, 0);
    w[0] = id;
    w[1] = flags;
    if (direction != nullptr)
        for (int i = 0; i < 3; ++i) w[15 + i] = effect_f32(direction[i]);
    for (int i = 0; i < 3; ++i) w[20 + i] = effect_f32(1.0f);
    return w;
}

// The calling thread's current matrix for a test: a pushed copy of the top, popped again at the end.
struct ScopedTop {
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    float* top = nullptr;
    ScopedTop() {
        stack->push();
        stack->load_identity();
        top = stack->top;
    }
    ~ScopedTop() { stack->pop(); }
};

class Actions : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_pActionManager;
        g_pActionManager = &actions;
        savedMission = MissionAttributeStandIn;
        MissionAttributeStandIn = 0;
    }
    void TearDown() override {
        actions.DestroyAll();
        g_pActionManager = saved;
        MissionAttributeStandIn = savedMission;
    }
    CActionManager actions;
    CActionManager* saved = nullptr;
    uint32_t savedMission = 0;
};

class ParticleElement : public Actions {
protected:
    void SetUp() override {
        Actions::SetUp();
        ptc = dynamic_cast<CActionPtcMan*>(CreateAction(kActionIdPtcMan, nullptr));
        if (ptc != nullptr) zelk_test::add_ptc_bodies(*ptc, {9, 44, 700, 121680000, 128439999, 128440000, 121679999});
        ASSERT_NE(ptc, nullptr);
    }
    CActionPtcMan* ptc = nullptr;
};

class HumanEventParent final : public CEffectPlayParentBase {
public:
    int32_t GetKindId() override { return int32_t(kEffectHumanEventPlayKind); }
    float GetEffectFactor() override { return 0.25f; }
};

TEST_F(ParticleElement, SpawnsOncePerEntryWithItsAgeOnlyWhenTheOwnerAllowsIt) {
    Made quiet(effect_cmn_element(1002, 10.0f, 20.0f, PtcKind(700, 0)));
    EXPECT_TRUE(quiet.Frame(12.0f, nullptr, 0));
    EXPECT_EQ(ptc->LiveCount(), 0u);

    Made e(effect_cmn_element(1002, 10.0f, 20.0f, PtcKind(700, 0)));
    auto* p = dynamic_cast<CEffectPlayPtc*>(e.player);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(e.Frame(5.0f));
    EXPECT_EQ(p->Instance(), nullptr);
    EXPECT_TRUE(e.Frame(13.5f));  // entered late: the emitters start 3.5 frames on
    ASSERT_NE(p->Instance(), nullptr);
    EXPECT_EQ(p->Instance()->m_effectId, 700u);
    EXPECT_FLOAT_EQ(p->Instance()->m_age, 3.5f);
    EXPECT_TRUE(e.Frame(14.0f));
    EXPECT_EQ(ptc->m_played.size(), 1u);
    EXPECT_EQ(p->Instance()->m_kindUpdates, 1);
    // Leaving the window keeps an instance that still emits, and kills one that has stopped.
    EXPECT_FALSE(e.Frame(25.0f));
    ASSERT_NE(p->Instance(), nullptr);
    p->Instance()->m_stoppedEmitting = true;
    EXPECT_FALSE(e.Frame(26.0f));
    EXPECT_EQ(p->Instance(), nullptr);
    EXPECT_EQ(ptc->m_kills, 1);
    EXPECT_TRUE(p->IsFinished());
    // Re-entering spawns again; Stop kills what it holds.
    EXPECT_TRUE(e.Frame(11.0f));
    EXPECT_EQ(ptc->LiveCount(), 1u);
    e.player->Stop();
    EXPECT_EQ(ptc->LiveCount(), 0u);
}

TEST_F(ParticleElement, FollowsTheDirectionAndTheParentsFactor) {
    const float along_x[3] = {2.0f, 0.0f, 0.0f};
    Made e(effect_cmn_element(1002, 0.0f, 30.0f, PtcKind(9, kEffectPtcDirection | kEffectPtcOrient, along_x)));
    auto* p = dynamic_cast<CEffectPlayPtc*>(e.player);
    HumanEventParent parent;
    {
        ScopedTop current;
        current.top[12] = 5.0f;
        EXPECT_TRUE(e.Frame(1.0f, &parent));
    }
    ASSERT_NE(p->Instance(), nullptr);
    // The particle's z axis turns onto the direction; the element's position is kept.
    const float* m = p->Instance()->m_matrix;
    EXPECT_NEAR(m[8], 1.0f, 1e-5f);
    EXPECT_NEAR(m[9], 0.0f, 1e-5f);
    EXPECT_NEAR(m[10], 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(m[12], 5.0f);
    EXPECT_FLOAT_EQ(p->Instance()->m_factor, 0.25f);
    // A human's event play keeps its particles active at every time.
    EXPECT_TRUE(p->IsActive(500.0f));
}

TEST_F(ParticleElement, ASourceStillLoadingHoldsTheElementUntilItHasLoaded) {
    CPtcBody* loading = zelk_test::add_loading_ptc_body(*ptc, 44);
    ASSERT_NE(loading, nullptr);
    Made e(effect_cmn_element(1002, 0.0f, 5.0f, PtcKind(44, 0)));
    auto* p = dynamic_cast<CEffectPlayPtc*>(e.player);
    EXPECT_NE(p->State() & CEffectPlayPtc::kSourceLoading, 0u);
    EXPECT_FALSE(p->IsFinished());
    e.Frame(9.0f);
    EXPECT_FALSE(p->IsFinished());
    loading->file->loaded = true;  // loaded late: the element can run its course
    EXPECT_TRUE(p->IsFinished());
}

TEST_F(ParticleElement, ShortKindDataNeverPlays) {
    Made e(effect_cmn_element(1002, 0.0f, 5.0f, {700, 0, 0}));
    auto* p = dynamic_cast<CEffectPlayPtc*>(e.player);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(e.Frame(1.0f));
    EXPECT_NE(p->State() & CEffectPlayPtc::kNoKindData, 0u);
    p->Update(1.0f, nullptr, nullptr, 0, nullptr, 1);
    EXPECT_EQ(ptc->LiveCount(), 0u);
}

class Bystander final : public Fighter {
public:
    int32_t IsNpc() const override { return 1; }
};

TEST_F(ParticleElement, GuardedParticlesStayOffBystandersWhileTheMissionGuardsThem) {
    zelk_test::TestFighterSlots slots;
    auto owner = std::make_unique<Bystander>();
    slots.Place(5, owner.get(), kRoleEnemy);
    EffectAttachParams attach;
    MakeDefaultEffectAttachParams(&attach);
    attach.bytes[1] = 5;
    MissionAttributeStandIn = 1u << 30;
    struct Case {
        uint32_t id;
        bool spawns;
    } cases[] = {{121680000u, false}, {128439999u, false}, {128440000u, true}, {121679999u, true}};
    for (const Case& c : cases) {
        Made e(effect_cmn_element(1002, 0.0f, 5.0f, PtcKind(c.id, 0)));
        static_cast<CEffectPlayCmn*>(e.player)->SetAttachParams(&attach);
        e.Frame(1.0f);
        EXPECT_EQ(dynamic_cast<CEffectPlayPtc*>(e.player)->Instance() != nullptr, c.spawns) << c.id;
    }
}

// A selection id of the timeline resolves for the element's owner fighter: a fighter of kind 2 plays the
// second effect of the kind row, one of kind 1 the first; without an owner the id resolves to nothing.
TEST_F(ParticleElement, ASelectionIdResolvesForTheOwnerFighter) {
    constexpr int32_t kByKind = kPtcSelectionFirst + 6;
    zelk_test::PcdTables t;
    t.sections[6].push_back({kByKind, 600, 601});
    const std::string pcd = zelk_test::write_pcd(t);
    ptc->AddPcdData(pcd.data(), uint32_t(pcd.size()));
    zelk_test::add_ptc_bodies(*ptc, {600, 601});
    zelk_test::TestFighterSlots slots;
    auto owner = std::make_unique<Fighter>();
    slots.Place(5, owner.get(), kRoleEnemy);
    struct Case {
        uint8_t slot;
        int32_t kind;
        int32_t plays;  // -1: nothing
    } cases[] = {{5, 2, 601}, {5, 1, 600}, {kEffectNoFighterSlot, 2, -1}};
    for (const Case& c : cases) {
        owner->kind = c.kind;
        EffectAttachParams attach;
        MakeDefaultEffectAttachParams(&attach);
        attach.bytes[1] = c.slot;
        Made e(effect_cmn_element(1002, 0.0f, 5.0f, PtcKind(uint32_t(kByKind), 0)));
        static_cast<CEffectPlayCmn*>(e.player)->SetAttachParams(&attach);
        e.Frame(1.0f);
        CPtcInstance* p = dynamic_cast<CEffectPlayPtc*>(e.player)->Instance();
        EXPECT_EQ(p != nullptr ? p->GetEffectId() : -1, c.plays) << int(c.slot) << " kind " << c.kind;
        if (p != nullptr) {
            EXPECT_EQ(p->m_owner, static_cast<const void*>(static_cast<Human*>(owner.get())));
        }
    }
}

// ---- blood

TEST(BloodGround, AttributeBytesMapToTheirClasses) {
    struct Case {
        uint8_t attribute;
        int32_t cls;
    } cases[] = {{0, 0}, {47, 0}, {48, 3}, {49, 3}, {50, 0}, {148, 2}, {155, 1}, {251, 1}, {164, 3},
                 {165, 0}, {144, 3}, {147, 3}, {250, 3}, {255, 0}};
    for (const Case& c : cases) EXPECT_EQ(EffectBloodGroundClass(c.attribute), c.cls) << int(c.attribute);
}

class BloodElement : public Actions {
protected:
    void SetUp() override {
        Actions::SetUp();
        blood = dynamic_cast<CActBloodManager*>(CreateAction(kActionIdBloodManager, nullptr));
        ASSERT_NE(blood, nullptr);
    }
    static std::vector<uint32_t> Kind(uint32_t ground) {
        std::vector<uint32_t> w(17, 0);
        w[0] = 0xB100D;  // first word of the description
        w[16] = ground;  // byte 68
        return w;
    }
    CActBloodManager* blood = nullptr;
};

TEST_F(BloodElement, MakesOneBloodAndMovesItWithTheElement) {
    Made e(effect_cmn_element(1003, 0.0f, 10.0f, Kind(0)));
    auto* b = dynamic_cast<CEffectPlayBlood*>(e.player);
    ASSERT_NE(b, nullptr);
    ScopedTop current;
    current.top[12] = 3.0f;
    EXPECT_TRUE(e.Frame(1.0f));
    ASSERT_GE(b->Handle(), 0);
    ASSERT_FALSE(blood->IsSlotFree(b->Handle()));
    EXPECT_EQ(blood->splashes[b->Handle()]->texture, 0xB100D) << "the record's first word";
    current.top[12] = 4.0f;
    EXPECT_TRUE(e.Frame(2.0f));
    EXPECT_EQ(blood->splashCount, 1);
    EXPECT_FLOAT_EQ(blood->splashes[b->Handle()]->matrix[12], 4.0f);
}

TEST_F(BloodElement, PlainGroundRefusesBloodMeantForMarkedGroundAndTheSwitchTurnsItOff) {
    Made marked(effect_cmn_element(1003, 0.0f, 10.0f, Kind(0x10)));
    marked.Frame(1.0f);
    EXPECT_EQ(blood->splashCount, 0);
    CScenarioState::SetNamedFlag(1137, 1);
    Made plain(effect_cmn_element(1003, 0.0f, 10.0f, Kind(0)));
    plain.Frame(1.0f);
    EXPECT_EQ(blood->splashCount, 0);
    CScenarioState::SetNamedFlag(1137, 0);
    plain.Frame(2.0f);
    EXPECT_EQ(blood->splashCount, 1);
}

// ---- rain and snow

class RainElement : public Actions {
protected:
    template <class T>
    static T* Manager(int32_t id) {
        return dynamic_cast<T*>(GetActionById(id));
    }
    static std::vector<uint32_t> Kind(uint32_t words, uint32_t first) {
        std::vector<uint32_t> w(words, 0);
        if (!w.empty()) w[0] = first;
        return w;
    }
};

TEST_F(RainElement, OverlappingElementsQueueTheirRequestsUpToEight) {
    std::vector<std::unique_ptr<Made>> snow;
    for (int i = 0; i < 9; ++i) snow.push_back(std::make_unique<Made>(effect_cmn_element(1088, 0.0f, 10.0f, Kind(23, 100 + i))));
    auto* manager = Manager<CActSnowManager>(kActionIdSnowManager);
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(snow[0]->Frame(2.0f));
    EXPECT_TRUE(snow[1]->Frame(2.0f));
    ASSERT_EQ(manager->RequestCount(), 2);
    // A request: the snow's whole 92-byte block from byte 4 of the kind data, then start and end.
    EXPECT_EQ(manager->RequestBytesAt(1), 100u);
    uint32_t word = 0;
    float end = 0.0f;
    std::memcpy(&word, manager->RequestAt(1), 4);
    std::memcpy(&end, manager->RequestAt(1) + 96, 4);
    EXPECT_EQ(word, 101u);
    EXPECT_FLOAT_EQ(end, 10.0f);
    for (int i = 2; i < 9; ++i) EXPECT_TRUE(snow[size_t(i)]->Frame(2.0f));
    EXPECT_EQ(manager->RequestCount(), 8);
    EXPECT_FALSE(snow[0]->Frame(10.0f));
}

TEST_F(RainElement, StoppingAnElementEndsOnlyItsOwnManagerOnceNoElementUsesIt) {
    Made rain(effect_cmn_element(1074, 0.0f, 10.0f, Kind(29, 1)));
    auto snowA = std::make_unique<Made>(effect_cmn_element(1088, 0.0f, 10.0f, Kind(23, 2)));
    auto snowB = std::make_unique<Made>(effect_cmn_element(1088, 0.0f, 10.0f, Kind(23, 3)));
    ASSERT_NE(Manager<CActRain2Manager>(kActionIdRain2Manager), nullptr);
    ASSERT_NE(Manager<CActSnowManager>(kActionIdSnowManager), nullptr);
    snowA.reset();
    EXPECT_NE(Manager<CActSnowManager>(kActionIdSnowManager), nullptr);  // the other snow element still uses it
    snowB.reset();
    EXPECT_EQ(Manager<CActSnowManager>(kActionIdSnowManager), nullptr);
    EXPECT_NE(Manager<CActRain2Manager>(kActionIdRain2Manager), nullptr);  // not the snow's to end
    // The stay flag keeps the second rain alive after its last element.
    Manager<CActRain2Manager>(kActionIdRain2Manager)->m_stay = 1;
    rain.player->Stop();
    EXPECT_NE(Manager<CActRain2Manager>(kActionIdRain2Manager), nullptr);
    EXPECT_EQ(EffectRainElementsOf(kActionIdRain2Manager), 0);
}

TEST_F(RainElement, KindDataShorterThanTheBlockSendsWhatItHoldsThenStartAndEnd) {
    Made front(effect_cmn_element(1077, 2.0f, 10.0f, Kind(10, 1)));  // 40 bytes; the block takes 44
    auto* manager = Manager<CActFrontRainManager>(kActionIdFrontRainManager);
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(front.Frame(3.0f));
    ASSERT_EQ(manager->RequestCount(), 1);
    ASSERT_EQ(manager->RequestBytesAt(0), 48u);
    uint32_t word = 0;
    float start = 0.0f, end = 0.0f;
    std::memcpy(&word, manager->RequestAt(0), 4);
    std::memcpy(&start, manager->RequestAt(0) + 40, 4);
    std::memcpy(&end, manager->RequestAt(0) + 44, 4);
    EXPECT_EQ(word, 1u);
    EXPECT_FLOAT_EQ(start, 2.0f);
    EXPECT_FLOAT_EQ(end, 10.0f);
}

// Kind data sends at most the manager's block, and whole words of it only, before start and end.
TEST_F(RainElement, KindDataLongerThanTheBlockOrEndingInAPartWordSendsWholeWordsOfTheBlockOnly) {
    zelk_test::effect_element longer = effect_cmn_element(1077, 2.0f, 10.0f, Kind(30, 1));  // 120 bytes
    zelk_test::effect_element ragged = effect_cmn_element(1077, 2.0f, 10.0f, Kind(10, 1));
    ragged.block[2] -= 2;  // 38 bytes after the type id
    struct Case {
        const char* what;
        zelk_test::effect_element element;
        uint32_t block;
    };
    const Case cases[] = {{"longer than the block", longer, 44}, {"ending in a part word", ragged, 36}};
    for (const Case& c : cases) {
        Made m(c.element);
        auto* manager = Manager<CActFrontRainManager>(kActionIdFrontRainManager);
        ASSERT_NE(manager, nullptr) << c.what;
        const int32_t before = manager->RequestCount();
        EXPECT_TRUE(m.Frame(3.0f)) << c.what;
        ASSERT_EQ(manager->RequestCount(), before + 1) << c.what;
        EXPECT_EQ(manager->RequestBytesAt(before), c.block + 8) << c.what;
        float start = 0.0f;
        std::memcpy(&start, manager->RequestAt(before) + c.block, 4);
        EXPECT_FLOAT_EQ(start, 2.0f) << c.what;
    }
}

}  // namespace effect_play_ptc_test
}  // namespace
