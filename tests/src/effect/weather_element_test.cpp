// Timeline rain and snow elements against the weather managers they feed: every manager's frame takes the
// whole parameter block of the element (its last words too), a third rain element picks the particles its
// drops play, and an element starts and stops its manager the way a timeline rain does (a stage-owned one
// outlives it).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "src/effect/effect_play.h"
#include "src/effect/weather_managers.h"
#include "src/ptc/ptc_manager.h"
#include "tests/src/effect/weather_fixture.h"
#include "tests/support/effect_element_writer.h"
#include "tests/support/ptc_test_bodies.h"
#include "tests/support/weather_record_writer.h"

namespace {
namespace weather_element_test {

using zelk_test::WeatherWord;

// Copies a parameter block into 32-bit words so a test can change single words before building an
// element. The byte count must be a multiple of four: the vector gets bytes / 4 words, while the
// copy takes all the bytes.
std::vector<uint32_t> BlockWords(const void* block, size_t bytes) {
    std::vector<uint32_t> w(bytes / 4);
    std::memcpy(w.data(), block, bytes);
    return w;
}

// One timeline element of `type` whose kind data (after the type id) is `block`, destroyed at the end.
struct Element {
    // Declared before the player because members initialise in this order and the player is
    // created from this buffer. The buffer also stays alive until the destructor body has
    // destroyed the player.
    std::vector<uint8_t> bytes;
    CEffectPlayBase* player = nullptr;
    Element(int32_t type, const std::vector<uint32_t>& block)
        : bytes(zelk_test::write_effect_elements({zelk_test::effect_cmn_element(type, 0.0f, 10.0f, block)})),
          player(CreateEffectPlay(bytes.data())) {}
    // Creation may have given null, which the tests assert on only after construction, so the
    // destructor has to accept it.
    ~Element() {
        if (player != nullptr) DestroyEffectPlay(player);
    }
};

class WeatherElement : public weather_fixture::WeatherTest {};

// Changes only the last word of each default block and looks for it in the manager, so a manager
// that stopped short of the block's end would not show the new value.
TEST_F(WeatherElement, EachManagerTakesTheWholeBlockOfItsElement) {
    // Snow parameters live in one global rather than in the manager, so they are set to the
    // defaults before the test and put back after it. Otherwise values from one test would carry
    // over into another.
    GlobalSnowParams() = kSnowDefaults;
    struct Case {
        int32_t type;
        int32_t id;
        std::vector<uint32_t> block;
        uint32_t lastWord;  // the block's last word, set in the element
        // A plain function pointer, which the captureless lambdas below convert to. Integer fields
        // are cast to float so that one signature serves all four types; the snow reader ignores
        // its argument and reads the global.
        float (*read)(const CActionBase*);
    };
    const Case cases[] = {
        {1074, kActionIdRain2Manager, BlockWords(&kRain2Defaults, sizeof kRain2Defaults), WeatherWord(0.125f),
         [](const CActionBase* a) { return dynamic_cast<const CActRain2Manager*>(a)->m_params.glareD; }},
        {1077, kActionIdFrontRainManager, BlockWords(&kFrontRainDefaults, sizeof kFrontRainDefaults), WeatherWord(-20.0f),
         [](const CActionBase* a) { return dynamic_cast<const CActFrontRainManager*>(a)->m_params.minElevation; }},
        {1086, kActionIdRain3Manager, BlockWords(&kRain3Defaults, sizeof kRain3Defaults), WeatherWord(4),
         [](const CActionBase* a) { return float(dynamic_cast<const CActRain3Manager*>(a)->m_params.particleKind); }},
        {1088, kActionIdSnowManager, BlockWords(&kSnowDefaults, sizeof kSnowDefaults), WeatherWord(7.5f),
         [](const CActionBase*) { return GlobalSnowParams().groundLifetime; }},
    };
    // Paired with the cases by index, so both lists must keep the same order. For type 1086 the
    // word is the integer 4, which the reader returns as 4.0f.
    const float expected[] = {0.125f, -20.0f, 4.0f, 7.5f};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        std::vector<uint32_t> block = c.block;
        block.back() = c.lastWord;
        // Lives for one pass of the loop: the player is destroyed before the next type is tried.
        Element e(c.type, block);
        ASSERT_NE(e.player, nullptr) << c.type;
        CActionBase* manager = GetActionById(c.id);
        ASSERT_NE(manager, nullptr) << c.type << ": the element starts its manager";
        ASSERT_TRUE(e.player->IsActive(1.0f)) << c.type;
        // The manager already exists once the element is built, but its parameters are checked
        // only after the element was asked about time 1.0 and the manager has run one frame.
        manager->PostUpdate();
        EXPECT_FLOAT_EQ(c.read(manager), expected[i]) << c.type;
    }
    GlobalSnowParams() = kSnowDefaults;
}

// Kind data written for a shorter block (the last word missing): each manager takes the words it holds and
// keeps its default for the rest.
TEST_F(WeatherElement, AManagerTakesTheWordsOfAShortBlockAndKeepsItsDefaultsAfterThem) {
    GlobalSnowParams() = kSnowDefaults;
    struct Case {
        int32_t type;
        int32_t id;
        std::vector<uint32_t> block;
        uint32_t firstWord;  // set in the element
        // For type 1074, boxSize[0] must read 3.0 from the element while glareD still equals
        // kRain2Defaults.glareD. The first word of type 1077 is an integer, 32, read back as
        // 32.0f.
        float first, last;   // what the manager then holds: the element's first word, its own last
        float (*readFirst)(const CActionBase*);
        float (*readLast)(const CActionBase*);
    };
    const Case cases[] = {
        {1074, kActionIdRain2Manager, BlockWords(&kRain2Defaults, sizeof kRain2Defaults), WeatherWord(3.0f), 3.0f,
         kRain2Defaults.glareD,
         [](const CActionBase* a) { return dynamic_cast<const CActRain2Manager*>(a)->m_params.boxSize[0]; },
         [](const CActionBase* a) { return dynamic_cast<const CActRain2Manager*>(a)->m_params.glareD; }},
        {1077, kActionIdFrontRainManager, BlockWords(&kFrontRainDefaults, sizeof kFrontRainDefaults), WeatherWord(32),
         32.0f, kFrontRainDefaults.minElevation,
         [](const CActionBase* a) { return float(dynamic_cast<const CActFrontRainManager*>(a)->m_params.divisor); },
         [](const CActionBase* a) { return dynamic_cast<const CActFrontRainManager*>(a)->m_params.minElevation; }},
        {1086, kActionIdRain3Manager, BlockWords(&kRain3Defaults, sizeof kRain3Defaults), WeatherWord(3.0f), 3.0f,
         float(kRain3Defaults.particleKind),
         [](const CActionBase* a) { return dynamic_cast<const CActRain3Manager*>(a)->m_params.boxSize[0]; },
         [](const CActionBase* a) { return float(dynamic_cast<const CActRain3Manager*>(a)->m_params.particleKind); }},
        {1088, kActionIdSnowManager, BlockWords(&kSnowDefaults, sizeof kSnowDefaults), WeatherWord(3.0f), 3.0f,
         kSnowDefaults.groundLifetime, [](const CActionBase*) { return GlobalSnowParams().boxSize[0]; },
         [](const CActionBase*) { return GlobalSnowParams().groundLifetime; }},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> block = c.block;
        block.front() = c.firstWord;
        // Leaves the block one word short. A manager that copied its full structure regardless
        // would take the last field from beyond the element's words instead of keeping its
        // default.
        block.pop_back();
        Element e(c.type, block);
        ASSERT_NE(e.player, nullptr) << c.type;
        CActionBase* manager = GetActionById(c.id);
        ASSERT_NE(manager, nullptr) << c.type;
        ASSERT_TRUE(e.player->IsActive(1.0f)) << c.type;
        manager->PostUpdate();
        EXPECT_FLOAT_EQ(c.readFirst(manager), c.first) << c.type;
        EXPECT_FLOAT_EQ(c.readLast(manager), c.last) << c.type;
    }
    GlobalSnowParams() = kSnowDefaults;
}

TEST_F(WeatherElement, AThirdRainElementGivesEveryDropTheParticleKindItNames) {
    auto* ptc = dynamic_cast<CActionPtcMan*>(CreateAction(kActionIdPtcMan, nullptr));
    ASSERT_NE(ptc, nullptr);
    // Only the body for kind 4 is registered here, the same number that goes into the block below.
    zelk_test::add_ptc_bodies(*ptc, {int32_t(kRain3ParticleBase) + 4});
    std::vector<uint32_t> block = BlockWords(&kRain3Defaults, sizeof kRain3Defaults);
    // Word 19 holds particleKind, so the drops should play kRain3ParticleBase + 4.
    block[19] = 4;
    Element e(1086, block);
    auto* rain = dynamic_cast<CActRain3Manager*>(GetActionById(kActionIdRain3Manager));
    ASSERT_NE(rain, nullptr);
    ASSERT_TRUE(e.player->IsActive(1.0f));
    rain->PostUpdate();
    // One frame is enough for every drop to have its live particle.
    EXPECT_EQ(ptc->CountLive(kRain3ParticleBase + 4), CActRain3Manager::kDrops);
    // Stopped by hand while the element is still in scope, so the effect can be checked before the
    // destructor runs. The rain pointer must not be used after this, as the action is gone at once
    // and its particles with it.
    e.player->Stop();
    EXPECT_EQ(GetActionById(kActionIdRain3Manager), nullptr) << "the last element's stop ends the rain";
    EXPECT_EQ(ptc->LiveCount(), 0u);
}

TEST_F(WeatherElement, AnElementStartsItsRainAsATimelineRainAndLeavesAStageOwnedOne) {
    struct Case {
        int32_t type;
        int32_t id;
        void (*startFromStage)();
        void (*stopFromStage)();
    };
    const Case cases[] = {{1074, kActionIdRain2Manager, &StartRain2FromStage, &StopRain2FromStage},
                          {1077, kActionIdFrontRainManager, &StartFrontRainFromStage, &StopFrontRainFromStage}};
    for (const Case& c : cases) {
        // The stage starts the rain first, so the element meets a manager that already exists.
        c.startFromStage();
        auto* rain = dynamic_cast<CActWeatherRequestManager*>(GetActionById(c.id));
        ASSERT_NE(rain, nullptr) << c.type;
        // Hidden by hand, so that the zero expected below can only come from the element's start.
        rain->m_hide = 1;
        {
            // An empty block is enough, since this test checks only starting and stopping. The
            // inner scope ends the element before the checks that follow it.
            Element e(c.type, {});
            EXPECT_EQ(GetActionById(c.id), rain) << c.type << ": one action at most";
            EXPECT_EQ(rain->m_hide, 0) << c.type << ": a timeline rain shows";
        }
        // Comparing with the earlier pointer shows that the same action survived, not that a new
        // one was made under the same id.
        EXPECT_EQ(GetActionById(c.id), rain) << c.type << ": the stage's rain outlives the element";
        EXPECT_EQ(rain->m_stay, 1) << c.type;
        // The stage's own stop is what finally removes the action, and it does so immediately.
        c.stopFromStage();
        EXPECT_EQ(GetActionById(c.id), nullptr) << c.type;
    }
}

}  // namespace weather_element_test
}  // namespace
