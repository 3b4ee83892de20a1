/*
 * Checks stage texture pack requests, stage water and special props through their public calls,
 * with fakes in place of file loading and model lookup. The pack tests share a fixture whose
 * context starts with its conditions met, so a test breaks only the one it studies. A pack request
 * starts a load, a release holds it back, counting down makes it pending, and a later reload
 * update starts it again once an idle talk state exists. The water tests work on static water and
 * ripple state that outlives a test, so they undo what they set up. The prop tests compare the
 * model names asked for and the point returned for a position.
 */
#include "src/stage/stage_texture_pack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "src/file/file_stage_flag.h"
#include "src/action/action_manager.h"
#include "src/msg/ccc.h"
#include "src/msg/talk_busy.h"
#include "src/scene/water.h"
#include "src/stage/stage_prop_anim.h"
#include "src/stage/stage_prop_anim_extra.h"
#include "src/stage/stage_water.h"
#include "tests/support/bare_conversation.h"
#include "tests/support/stage_flag_writer.h"

namespace {
namespace stagedraw_texture_pack_test {

// Records the packs started and released.
class FakeIo : public IStageTexturePackIo {
public:
    // The path is stored before the count is read, so handles run 1, 2, 3 in start order and are
    // never null. That lets a test name a released pack by its number.
    void* Start(const char* path) override {
        started.push_back(path);
        return reinterpret_cast<void*>(uintptr_t(started.size()));
    }
    void Release(void* pack) override { released.push_back(uintptr_t(pack)); }
    // Handles grow with start order, so one number describes progress: with loadedUpTo at 1, pack
    // 1 is loaded and pack 2 is still loading. At 0 no started pack is loaded.
    bool IsLoaded(const void* pack) const override { return uintptr_t(pack) <= loadedUpTo; }
    std::vector<std::string> started;
    std::vector<uintptr_t> released;
    uintptr_t loadedUpTo = 0;  // the packs started so far that have finished loading
};

// Availability bits in a stage record. They do not follow the order of the time numbers: time 0 is
// answered by kNight, time 1 by kDay and time 3 by kSpecial.
constexpr uint32_t kDay = 1u << 8, kEve = 1u << 9, kNight = 1u << 10, kSpecial = 1u << 11;

class TexturePack : public ::testing::Test {
protected:
    void SetUp() override {
        // Eight records make stages 0 to 7 the known ones, so 8 is the first number beyond the
        // table.
        std::vector<zelk_test::StageFlagSpec> records(8);
        records[0].timeBits = kDay | kNight;  // ST_HAZURO: day and night data sets
        records[0].packStage = 0;
        records[1].timeBits = 0;               // one data set for every time
        records[1].packStage = 1;
        records[2].timeBits = kSpecial;
        records[3].packStage = -1;
        const std::string image = zelk_test::StageFlagFile(records);
        ASSERT_TRUE(flags.Parse(reinterpret_cast<const uint8_t*>(image.data()), image.size()));
        // The context points at the fixture's own flags. GoogleTest builds a new fixture for each
        // test, so changes to ctx, flags or io do not carry over.
        ctx.flags = &flags;
        ctx.stageId = 0;
        ctx.currentTime = 1;
        ctx.loaded = true;
        ctx.missionBit31 = true;
    }
    CFileStageFlag flags{nullptr, 2, 0, 0};
    StageTexturePackContext ctx;
    FakeIo io;
};

TEST_F(TexturePack, HasTimeOfDayMapsEachTimeToItsBit) {
    struct Case {
        int32_t stage, time, want;
    };
    // The answer is the matching bit itself, not a plain 1: stage 0 gives 1024 for time 0 and 256
    // for time 1. It gives 0 for a time it lacks and for the out-of-range times 4 and -1. Stage 1,
    // with no bits set, and stage 99, beyond the table, give 1.
    const Case cases[] = {{0, 0, int32_t(kNight)}, {0, 1, int32_t(kDay)}, {0, 2, 0}, {0, 3, 0}, {0, 4, 0},
                          {0, -1, 0},          {1, 0, 1},             {1, 3, 1}, {2, 3, int32_t(kSpecial)},
                          {2, 1, 0},          {99, 1, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(CStageTexturePacks::HasTimeOfDay(&flags, c.stage, c.time), c.want) << c.stage << "/" << c.time;
}

TEST_F(TexturePack, PackPathsUseTheLowerCaseStageNameAndTheTimeWord) {
    struct Case {
        int32_t stage, time;
        const char* want;
    };
    const Case cases[] = {
        {0, 0, "data/stage/st_hazuro/prep/ngt/st_hazuro_ngt_texcmn.par"},
        {0, 1, "data/stage/st_hazuro/prep/day/st_hazuro_day_texcmn.par"},
        {0, 2, "data/stage/st_hazuro/prep//st_hazuro__texcmn.par"},  // the stage lacks evening data
    };
    char path[kTexturePackPathSize];
    for (const Case& c : cases) {
        ASSERT_TRUE(CStageTexturePacks::BuildPackPath(path, sizeof path, &flags, c.stage, c.time));
        EXPECT_STREQ(path, c.want);
    }
    // A stage whose availability bits are all clear always uses the "all" pack.
    for (int32_t time : {0, 1, 2, 3}) {
        ASSERT_TRUE(CStageTexturePacks::BuildPackPath(path, sizeof path, &flags, 1, time));
        EXPECT_NE(std::string(path).find("/prep/all/"), std::string::npos) << path;
    }
    // Sixteen bytes cannot hold the path. The call fails and leaves an empty string, so a caller
    // that ignores the result does not see a cut-off path.
    char small[16];
    EXPECT_FALSE(CStageTexturePacks::BuildPackPath(small, sizeof small, &flags, 0, 1));
    EXPECT_STREQ(small, "");
    // The buffer is the full size here, so it is the stage number 152 that makes the call fail.
    EXPECT_FALSE(CStageTexturePacks::BuildPackPath(path, sizeof path, &flags, 152, 1));
}

TEST_F(TexturePack, ASecondRequestForTheLoadedPackDoesNothingAndAnotherTimeReplacesIt) {
    CStageTexturePacks packs(io);
    packs.RequestTexturePack(ctx, 0, 1);
    packs.RequestTexturePack(ctx, 0, 1);
    EXPECT_EQ(io.started.size(), 1u);
    // Same stage, other time: pack 2 is started and pack 1 is released, so stage and time together
    // decide whether a request is a repeat.
    packs.RequestTexturePack(ctx, 0, 0);
    EXPECT_EQ(io.started.size(), 2u);
    EXPECT_EQ(io.released, (std::vector<uintptr_t>{1}));
    EXPECT_EQ(packs.texturePackTime, 0);
    // Stage -1 asks for no pack. The held one is dropped and nothing new is started, so the start
    // count is still 2 afterwards.
    packs.RequestTexturePack(ctx, -1, 1);
    EXPECT_EQ(packs.texturePack, nullptr);
    EXPECT_EQ(packs.texturePackStage, -1);
    // Beyond the flag table: ignored.
    packs.RequestTexturePack(ctx, 8, 1);
    EXPECT_EQ(io.started.size(), 2u);
    EXPECT_EQ(packs.texturePackStage, -1);
}

TEST_F(TexturePack, TheCurrentTimeFormNeedsMissionBit31AndALoadedStage) {
    CStageTexturePacks packs(io);
    // Only one condition is off at a time: first the mission bit with the stage loaded, then the
    // reverse. Either one alone must stop the request.
    ctx.missionBit31 = false;
    packs.RequestTexturePack(ctx, 0, kTexturePackCurrentTime);
    EXPECT_TRUE(io.started.empty());
    ctx.missionBit31 = true;
    ctx.loaded = false;
    packs.RequestCurrentTexturePack(ctx);
    EXPECT_TRUE(io.started.empty());
    ctx.loaded = true;
    // The fixture starts at time 1, so the night path below shows that the time is read from the
    // context when the request is made.
    ctx.currentTime = 0;
    packs.RequestCurrentTexturePack(ctx);
    ASSERT_EQ(io.started.size(), 1u);
    EXPECT_EQ(io.started[0], "data/stage/st_hazuro/prep/ngt/st_hazuro_ngt_texcmn.par");
}

TEST_F(TexturePack, TwoReleasesNeedTwoCountDownsAndAnIdleTalkStateBeforeThePackComesBack) {
    CStageTexturePacks packs(io);
    packs.RequestTexturePack(ctx, 0, 1);
    packs.ReleaseEventFile();
    // The second release finds no pack but still counts, so suppression reaches 2. The stage
    // number stays recorded, because the later reload needs it.
    packs.ReleaseEventFile();
    EXPECT_EQ(packs.texturePack, nullptr);
    EXPECT_EQ(packs.texturePackStage, 0);
    EXPECT_EQ(packs.texturePackSuppress, 2);
    // The manager is a local, so the global that points at it has to be cleared before the test
    // ends.
    CActionManager manager;
    g_pActionManager = &manager;
    CCCC* talk = zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
    ASSERT_NE(talk, nullptr);
    // This takes the count from 2 to 1. The pack is still suppressed, so the update must start
    // nothing.
    packs.CountDownRestore();
    packs.UpdateReload(ctx);
    EXPECT_EQ(io.started.size(), 1u);
    // At 0 the remembered stage becomes the pending one. Counting down does not load by itself;
    // the next suitable update does.
    packs.CountDownRestore();
    EXPECT_EQ(packs.pendingTexturePackStage, 0);
    // A talk holds the reload back until the conversation action is idle again.
    talk->pauseRequestA = 1;
    packs.UpdateReload(ctx);
    EXPECT_EQ(io.started.size(), 1u);
    talk->pauseRequestA = 0;
    // The pack was first requested for time 1, but the reload uses the context's time, so the day
    // pack comes back as the night pack.
    ctx.currentTime = 0;  // the time of day current then
    packs.UpdateReload(ctx);
    ASSERT_EQ(io.started.size(), 2u);
    EXPECT_EQ(io.started[1], "data/stage/st_hazuro/prep/ngt/st_hazuro_ngt_texcmn.par");
    EXPECT_EQ(packs.pendingTexturePackStage, -1);
    // The talk action is torn down while the global still points at its manager, and only then is
    // the global cleared.
    manager.DestroyAll();
    manager.FlushDestroyQueue();
    g_pActionManager = nullptr;
    packs.CountDownRestore();  // not below 0
    EXPECT_EQ(packs.texturePackSuppress, 0);
}

// Without a talk state there is nothing to say that no talk is under way: the held-back pack waits.
TEST_F(TexturePack, AHeldBackPackWaitsForATalkStateToExist) {
    CStageTexturePacks packs(io);
    packs.RequestTexturePack(ctx, 0, 1);
    packs.ReleaseEventFile();
    // One release and one count down bring the count back to 0, so a talk state is the only
    // condition still unmet.
    packs.CountDownRestore();
    ASSERT_EQ(packs.pendingTexturePackStage, 0);
    packs.UpdateReload(ctx);
    EXPECT_EQ(io.started.size(), 1u);
    EXPECT_EQ(packs.pendingTexturePackStage, 0);
    CActionManager manager;
    g_pActionManager = &manager;
    ASSERT_NE(zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); }), nullptr);
    packs.UpdateReload(ctx);
    EXPECT_EQ(io.started.size(), 2u);
    EXPECT_EQ(packs.pendingTexturePackStage, -1);
    manager.DestroyAll();
    manager.FlushDestroyQueue();
    g_pActionManager = nullptr;
}

// The event file is waited for only while a requested pack is loading: none asked for, one held back by an
// event or one that has come in is nothing to wait for.
TEST_F(TexturePack, TheEventFileIsLoadedUnlessARequestedPackIsStillComingIn) {
    CStageTexturePacks packs(io);
    EXPECT_TRUE(packs.IsEventFileLoaded()) << "no pack";
    packs.RequestTexturePack(ctx, 0, 1);
    EXPECT_FALSE(packs.IsEventFileLoaded()) << "loading";
    // Marks pack 1 as loaded. The next request starts pack 2, which is above this number and so
    // counts as loading again.
    io.loadedUpTo = 1;
    EXPECT_TRUE(packs.IsEventFileLoaded()) << "loaded";
    packs.RequestTexturePack(ctx, 0, 0);
    EXPECT_FALSE(packs.IsEventFileLoaded()) << "another time's pack loading";
    // Pack 2 never finished loading, yet the answer turns true, because releasing it leaves no
    // pack to wait for.
    packs.ReleaseEventFile();
    EXPECT_TRUE(packs.IsEventFileLoaded()) << "held back";
}

TEST_F(TexturePack, ARequestWhileSuppressedRecordsStageAndTimeWithoutLoading) {
    CStageTexturePacks packs(io);
    // A release with no pack loaded still raises the suppression count, which is what holds back
    // the request that follows.
    packs.ReleaseEventFile();
    packs.RequestTexturePack(ctx, 1, 2);
    EXPECT_TRUE(io.started.empty());
    EXPECT_EQ(packs.texturePackStage, 1);
    EXPECT_EQ(packs.texturePackTime, 2);
    CActionManager manager;  // an idle talk state lets the pack come back
    g_pActionManager = &manager;
    ASSERT_NE(zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); }), nullptr);
    packs.CountDownRestore();
    packs.UpdateReload(ctx);
    ASSERT_EQ(io.started.size(), 1u);
    // The context's stage is 0, but the pack is stage 1's: the reload follows the recorded
    // request. Stage 1 has no availability bits, so its path uses "all" whatever the time.
    EXPECT_EQ(io.started[0], "data/stage/st_akarenga/prep/all/st_akarenga_all_texcmn.par");
    manager.DestroyAll();
    manager.FlushDestroyQueue();
    g_pActionManager = nullptr;
}

// ---- water

TEST(StageWater, EnableTwiceCreatesTheWaterOnceAndDisableWithoutWaterDoesNothing) {
    StageFlagRecord r;
    r.stageBits = kStageBitWater | kStageBitWaterLuminance;
    r.waterHeight = 2.5f;
    // Flow is divided by 60 to get the scroll: 60 becomes 1 and -30 becomes -0.5.
    r.waterFlowX = 60.0f;
    r.waterFlowZ = -30.0f;
    uint32_t flags = 0;
    StageDisableWater(&flags);
    EXPECT_EQ(flags, 0u);
    StageWaterOnLoad(&flags, r);
    EXPECT_EQ(flags, kStageStateWater | kStageStateWaterLuminance);
    CRippleManager* ripples = CRippleManager::Get();
    ASSERT_NE(ripples, nullptr);
    EXPECT_EQ(WaterState::GetWaterLevel(), 2.5f);
    EXPECT_FLOAT_EQ(WaterState::GetWaveScroll()[0], 1.0f);  // per frame
    EXPECT_FLOAT_EQ(WaterState::GetWaveScroll()[2], -0.5f);
    EXPECT_EQ(WaterState::IsWaveScrollOn(), 1);
    // Enabling again must keep the same ripple manager and flags. A second manager would change
    // the pointer compared below.
    StageEnableWater(&flags, r, 0);
    EXPECT_EQ(CRippleManager::Get(), ripples);
    EXPECT_EQ(flags, kStageStateWater | kStageStateWaterLuminance);
    StageDisableWater(&flags);
    EXPECT_EQ(flags, 0u);
    EXPECT_EQ(CRippleManager::Get(), nullptr);
    // Height and flow are still filled in, so this shows that the stage bits alone decide whether
    // loading brings water.
    r.stageBits = 0;
    StageWaterOnLoad(&flags, r);
    EXPECT_EQ(flags, 0u);
}

// A stage with water holds the reflection mirrored at its level; a cut-scene's ripple camera asks for the
// same reflection and hands it its camera, and the reflection lasts while either of them holds it.
TEST(StageWater, TheStageAndACutScenesRippleCameraShareTheReflection) {
    StageFlagRecord r;
    r.stageBits = kStageBitWater;
    r.waterHeight = 3.0f;
    uint32_t flags = 0;
    // The reflection is static state, so this makes sure that nothing is left from an earlier test
    // before holders are added.
    EXPECT_FALSE(WaterState::HasReflection());
    StageWaterOnLoad(&flags, r);
    ASSERT_TRUE(WaterState::HasReflection());
    float m[16];
    ASSERT_EQ(WaterState::GetReflectionMatrix(m), 1);
    // Height is scaled by m[5] and shifted by m[13]. Mirroring about y = 3 gives 2 * 3 - 5 = 1.
    EXPECT_FLOAT_EQ(5.0f * m[5] + m[13], 1.0f);  // height 5 mirrors to 1 about y = 3
    EXPECT_EQ(WaterState::GetReflectionCamera(nullptr), 0);

    uint32_t camera[16];
    // Each word differs, so finding 115 in the last one shows that the camera was handed over to
    // its end and in order.
    for (uint32_t i = 0; i < 16; ++i) camera[i] = 100 + i;
    CRippleManager::Request(1);
    CRippleManager::SetSecondaryView(camera);
    uint32_t seen[16] = {};
    ASSERT_EQ(WaterState::GetReflectionCamera(seen), 1);
    EXPECT_EQ(seen[15], 115u);
    // Passing null takes the camera away but not the cut-scene's hold on the reflection; that
    // needs the release below.
    CRippleManager::SetSecondaryView(nullptr);
    EXPECT_EQ(WaterState::GetReflectionCamera(nullptr), 0);
    CRippleManager::ReleaseSecondaryView(1);
    EXPECT_TRUE(WaterState::HasReflection()) << "the stage still holds it";
    StageDisableWater(&flags);
    EXPECT_FALSE(WaterState::HasReflection());

    // Without water the cut-scene's request alone makes the reflection, and its release ends it.
    CRippleManager::Request(1);
    EXPECT_TRUE(WaterState::HasReflection());
    CRippleManager::ReleaseSecondaryView(1);
    EXPECT_FALSE(WaterState::HasReflection());
    WaterState::Reset();
}

// Unloading the stage's water while a cut-scene holds the reflection keeps the reflection (and the camera the
// cut-scene gave it) for the cut-scene.
TEST(StageWater, ACutScenesReflectionOutlivesTheStagesWater) {
    StageFlagRecord r;
    r.stageBits = kStageBitWater;
    r.waterHeight = 3.0f;
    uint32_t flags = 0;
    StageWaterOnLoad(&flags, r);
    uint32_t camera[16];
    // The values start at 200, not at 100 as in the test before, so a camera left over from there
    // could not pass.
    for (uint32_t i = 0; i < 16; ++i) camera[i] = 200 + i;
    CRippleManager::Request(1);
    CRippleManager::SetSecondaryView(camera);
    // The stage lets go first here, the reverse of the order in the previous test. The reflection,
    // its camera and its mirror level must survive, while the surface and the ripple manager go
    // with the stage.
    StageDisableWater(&flags);
    ASSERT_TRUE(WaterState::HasReflection()) << "the cut-scene still holds it";
    uint32_t seen[16] = {};
    EXPECT_EQ(WaterState::GetReflectionCamera(seen), 1);
    EXPECT_EQ(seen[0], 200u);
    float m[16];
    ASSERT_EQ(WaterState::GetReflectionMatrix(m), 1);
    EXPECT_FLOAT_EQ(5.0f * m[5] + m[13], 1.0f) << "still mirrored about the level";
    EXPECT_FALSE(WaterState::HasSurfaceObject());
    EXPECT_EQ(CRippleManager::Get(), nullptr);
    CRippleManager::ReleaseSecondaryView(1);
    EXPECT_FALSE(WaterState::HasReflection());
    WaterState::Reset();
}

// The stage's water owns the water surface next to the ripples: the refraction copy is made only while a
// stage with water is loaded.
TEST(StageWater, TheStagesWaterBringsTheSurfaceAndTakesItAway) {
    StageFlagRecord r;
    r.stageBits = kStageBitWater;
    uint32_t flags = 0;
    ASSERT_FALSE(WaterState::HasSurfaceObject());
    StageWaterOnLoad(&flags, r);
    EXPECT_TRUE(WaterState::HasSurfaceObject());
    StageDisableWater(&flags);
    EXPECT_FALSE(WaterState::HasSurfaceObject());
    EXPECT_EQ(CRippleManager::Get(), nullptr);
}

// ---- special props and the suite trigger

std::vector<std::string> g_asked;
CStageAnimation* const kFound = reinterpret_cast<CStageAnimation*>(uintptr_t(0x40));
// Keeps the names in the order asked, since the test compares whole lists. The list is shared, so
// it has to be cleared before each case.
CStageAnimation* FindNamed(const char* name, void* ctx) {
    g_asked.push_back(name);
    const auto* present = static_cast<const std::vector<std::string>*>(ctx);
    for (const std::string& p : *present)
        if (p == name) return nullptr;  // found but without motion data: frozen as a no-op
    return nullptr;
}

TEST(StageSpecialProps, EachStageLooksUpItsOwnModelsAndStage5AtNightOrSpecialTime) {
    struct Case {
        int32_t stage, time;
        std::vector<std::string> want;
    };
    // Stage 5 picks its names by time: "_n_" at time 0, "_e_" at time 2 and none at time 3. Stage
    // 12 has no special props at all.
    const Case cases[] = {
        {0, 1, {"manhole_a_scx012_anm.gmd", "manhole_b_scx012_anm.gmd", "manhole_c_scx012_anm.gmd"}},
        {5, 0, {"st_merido_n_ajito_a_set_anm.gmd", "st_merido_n_ajito_b_set_anm.gmd"}},
        {5, 2, {"st_merido_e_ajito_a_set_anm.gmd", "st_merido_e_ajito_b_set_anm.gmd"}},
        {5, 3, {}},
        {54, 1, {"bed_anm.gmd"}},
        {58, 1, {"manhole_anm.gmd"}},
        {79, 1, {"manhole_futa_anm.gmd"}},
        {12, 1, {}},
    };
    std::vector<std::string> present;
    for (const Case& c : cases) {
        g_asked.clear();
        StageSpecialProps props;
        // A deliberately wrong start value: the call must overwrite it even when it asks for
        // nothing, as for stage 12, where the count has to become 0.
        props.count = 9;
        StageFindSpecialProps(&props, c.stage, c.time, &FindNamed, &present);
        EXPECT_EQ(g_asked, c.want) << c.stage << "/" << c.time;
        // The count is the number of names looked up, not of models found: stage 0 gives 3
        // although its slots are null.
        EXPECT_EQ(props.count, uint32_t(c.want.size())) << c.stage;
        for (CStageAnimation* s : props.slots) EXPECT_EQ(s, nullptr);
    }
    StageSpecialProps none;
    StageUpdateSpecialProp(none, 54, false);  // nothing found: nothing happens
}

TEST(StageSpecialProps, TheSuiteTriggerAnswersInsideOneAndAHalfUnitsOnStage54Only) {
    // Height is left out of the distance. In x and z this point is 0 and 1 away, so it is inside;
    // with the height of 7 it would be about 7.07 away.
    const float inside[4] = {-1.0f, 7.0f, 4.0f, 1.0f};  // 1.0 from (-1, 0, 3)
    // The x distance is 0.5 - (-1) = 1.5, and the answer is null, so the limit itself lies
    // outside.
    const float edge[4] = {0.5f, 0.0f, 3.0f, 1.0f};     // exactly 1.5
    const float* got = StageTestSuitePoint(54, false, inside);
    ASSERT_NE(got, nullptr);
    const float s = std::sin(0.004363323f);
    EXPECT_FLOAT_EQ(got[0], 0.0f);
    // The tested point's height of 7 leaves no trace in the answer either.
    EXPECT_FLOAT_EQ(got[1], 0.0f);
    EXPECT_FLOAT_EQ(got[2], 1.0f * s);
    EXPECT_EQ(StageTestSuitePoint(54, false, edge), nullptr);
    // Same stage and position as the hit above, so the second argument alone turns the trigger
    // off. The next check changes only the stage.
    EXPECT_EQ(StageTestSuitePoint(54, true, inside), nullptr);
    EXPECT_EQ(StageTestSuitePoint(53, false, inside), nullptr);
}

}  // namespace stagedraw_texture_pack_test
}  // namespace
