#include "src/action/sound_area_managers.h"

#include <gtest/gtest.h>

#include "src/snd_stream_port_adx2/snd_stream.h"

#include "tests/support/fighter_slots.h"

#include "src/action/screen_fade.h"
#include "src/entity/sound_area.h"
#include "src/fighter/fighter.h"
#include "src/mission/mission_flags.h"
#include "src/action/action_sound_bgm_manager.h"
#include "src/snd_sys_cue/voice.h"
#include "src/snd_sys_port/cuesheet_port.h"
#include "src/sound/sound_cue.h"
#include "src/stage/stage_action.h"
#include "platform/sound/control.h"
#include "tests/support/sound_core_fixture.h"
#include "tests/src/entity/entity_fixture.h"
#include "tests/support/bare_conversation.h"

namespace {

std::vector<uint8_t> MurmurPayload(float x, float z, int32_t setIndex, float half) {
    return PayloadWriter()
        .place(x, 0, z, 0)
        .put(setIndex)
        .put(uint32_t(7))
        .put(uint32_t(9))
        .put(-half)  // signs ignored
        .put(half)
        .put(half)
        .put(0.0f)
        .bytes;
}

std::vector<uint8_t> StreamPayload(float x, float z, int32_t first, int32_t second, float halfY) {
    return PayloadWriter()
        .place(x, 0, z, 0)
        .pad_to(44)
        .put(int32_t(4))  // the block follows the offset field
        .put(first)
        .put(second)
        .put(-5.0f)
        .put(halfY)
        .put(5.0f)
        .put(0.0f)
        .bytes;
}

std::vector<uint8_t> SpherePayloadAt(float x, float y, float z, uint32_t cue, float radius = 10.0f,
                                     uint32_t timeMask = 0, uint32_t weatherMask = 0) {
    // Offsets at 36 and 44 point past the 48-byte payload: mask block at 48, radius at 60.
    return PayloadWriter()
        .place(x, y, z, 0)
        .pad_to(36)
        .put(int32_t(12))
        .pad_to(44)
        .put(int32_t(16))
        .put(timeMask)
        .put(cue)
        .put(weatherMask)
        .put(radius)
        .bytes;
}

std::vector<uint8_t> SpherePayload(uint32_t cue) { return SpherePayloadAt(0, 0, 0, cue); }

// The mission attribute word, the player's place and fighter, the environment pair and the stream
// system's state are reset around every test.
class SoundAreaTest : public EntityWorldTest {
protected:
    zelk_test::TestFighterSlots fighterSlots;
    void SetUp() override {
        EntityWorldTest::SetUp();
        // The stream system runs in its normal configuration.
        snd_stream::State().state = snd_stream::kInitialized;
        snd_stream::State().currentConfig = snd_stream::kConfigNormal;
        savedEnvironment = g_pEnvironmentIndices;
        g_pEnvironmentIndices = &environment;
    }
    void TearDown() override {
        EntityWorldTest::TearDown();
        MissionAttributeStandIn = 0xFFFFFFFFu;
        SetPlayer(0, 0, 0);
        fighterSlots.Reset();
        g_pEnvironmentIndices = savedEnvironment;
        snd_stream::State().state = snd_stream::kUninitialized;
        snd_stream::State().currentConfig = 0;
    }
    static void SetPlayer(float x, float y, float z) {
        PlayerPositionStandIn[0] = x;
        PlayerPositionStandIn[1] = y;
        PlayerPositionStandIn[2] = z;
    }
    EnvironmentIndices environment{eWeatherClear, eTimeDay};
    EnvironmentIndices* savedEnvironment = nullptr;
    Fighter player;
};

TEST_F(SoundAreaTest, MurmurChoicePrefersTheGreaterSetIndexAndKeepsTheEarlierOnTies) {
    auto* mgr = new CActSndGayaRangeManager(120, 20, 2, kActionNoParent);
    AddRecord(0x30000001, ePlacementCreatePending, MurmurPayload(0, 0, 2, 5));
    AddRecord(0x30000002, ePlacementCreatePending, MurmurPayload(1, 0, 4, 5));
    AddRecord(0x30000003, ePlacementCreatePending, MurmurPayload(2, 0, 4, 5));
    AddRecord(0x30000004, ePlacementCreatePending, MurmurPayload(50, 0, 9, 1));
    // Without a mission manager the update stands still; create the ranges directly.
    mgr->Update();
    EXPECT_EQ(mgr->GetRangeCount(), 0u);
    mgr->CreatePending(48);
    ASSERT_EQ(mgr->GetRangeCount(), 4u);
    EXPECT_EQ(mgr->ChooseRange({0, 0, 0, 0}), g_pEntityManager->FindById(0x30000002));
    MurmurValues v{};
    ASSERT_EQ(mgr->GetCurrentValues(&v), 1);
    EXPECT_EQ(v.setIndex, 4);
    EXPECT_EQ(v.flags, 7u);
    EXPECT_EQ(v.secondValue, 9u);
    EXPECT_EQ(mgr->ChooseRange({50, 0, 0, 0}), g_pEntityManager->FindById(0x30000004));
    EXPECT_EQ(mgr->ChooseRange({80, 0, 0, 0}), nullptr);
    EXPECT_EQ(mgr->DeleteAllEntities(), 4);
}

TEST_F(SoundAreaTest, StreamRangesAre40HighOffTheTallStagesAndApplyOnce) {
    auto* bgm = new CActionSoundBGMManager(kBgmManagerActionId, 20, 2, kActionNoParent);
    bgm->m_started = 1;
    auto* mgr = new CActSndstreamRangeManager(119, 20, 2, kActionNoParent);
    AddRecord(0x1D000001, ePlacementCreatePending, StreamPayload(0, 0, 70, 30, 1.0f));
    mgr->Update();
    ASSERT_EQ(mgr->GetRangeCount(), 1u);
    auto* range = static_cast<CSndStreamRange*>(g_pEntityManager->FindById(0x1D000001));
    EXPECT_TRUE(range->ContainsPoint({0, 19.9f, 0, 0}));
    EXPECT_FALSE(range->ContainsPoint({0, 20.1f, 0, 0}));
    EXPECT_EQ(mgr->GetCurrentRange(), range);
    int32_t first, second;
    mgr->GetVolumes(&first, &second);
    EXPECT_EQ(first, 70);
    EXPECT_EQ(second, 30);
    mgr->SetEnabled(0, 0);
    mgr->GetVolumes(&first, &second);
    EXPECT_EQ(first, 100);
    EXPECT_EQ(second, 50);
    bgm->m_adxBattleMusic = 1;
    mgr->GetVolumes(&first, &second);
    EXPECT_EQ(second, 100);
}

TEST_F(SoundAreaTest, StreamBlockOffsetsOutsideTheRecordAreRefused) {
    auto* mgr = new CActSndstreamRangeManager(119, 20, 2, kActionNoParent);
    std::vector<uint8_t> bad = PayloadWriter().place(0, 0, 0, 0).pad_to(44).put(int32_t(-1000)).bytes;
    TestRecord& r = AddRecord(0x1D000002, ePlacementCreatePending, bad);
    mgr->Update();
    EXPECT_EQ(mgr->GetRangeCount(), 0u);
    EXPECT_EQ(r.record.linkA.ListNumber(), uint32_t(ePlacementCreatePending));
}

TEST_F(SoundAreaTest, SpheresBeyondThe128SlotsExistWithoutSound) {
    auto* mgr = new CActionSoundSphereManager(167, 20, 2, kActionNoParent);
    for (uint32_t i = 0; i < 129; ++i) AddRecord(0x1A000000 + i, ePlacementCreatePending, SpherePayload(0x10001));
    mgr->CreatePending(26);
    EXPECT_EQ(mgr->ActiveSlotCount(), 128u);
    EXPECT_EQ(mgr->FreeSlotCount(), 0u);
    ASSERT_NE(g_pEntityManager->FindById(0x1A000080), nullptr);
    EXPECT_EQ(mgr->FindSlot(0x1A000080), nullptr);
    CActionSoundSphereManager::Slot* s = mgr->FindSlot(0x1A000001);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->timeMask, 7u);
    EXPECT_EQ(s->weatherMask, 3u);
    EXPECT_EQ(s->radiusSquared, 100.0f);
    EXPECT_EQ(s->cueId, 0x10001u);
    EXPECT_EQ(mgr->DeleteEntityById(0x1A000001), 1);
    EXPECT_EQ(mgr->FreeSlotCount(), 1u);
    EXPECT_EQ(mgr->DeleteAllEntities(), 127);
    EXPECT_EQ(g_pEntityManager->FindById(0x1A000002), nullptr);
    mgr->DeleteEntityById(0x1A000080);  // the silent one has no slot and goes through the base
    EXPECT_EQ(g_pEntityManager->FindById(0x1A000080), nullptr);
}

TEST_F(SoundAreaTest, MurmurUpdateFollowsThePlayerWhileBit30IsClearAndTheBgmGatesAreOpen) {
    auto* bgm = new CActionSoundBGMManager(kBgmManagerActionId, 20, 2, kActionNoParent);
    auto* mgr = new CActSndGayaRangeManager(120, 20, 2, kActionNoParent);
    AddRecord(0x30000001, ePlacementCreatePending, MurmurPayload(0, 0, 2, 5));
    AddRecord(0x30000002, ePlacementCreatePending, MurmurPayload(20, 0, 3, 5));

    // The ranges follow the player while the field ambience has started and no music is requested.
    struct Gate {
        uint32_t attribute;
        uint8_t started, requested;
    };
    const Gate closed[] = {{0xFFFFFFFFu, 1, 0}, {0x40000000u, 1, 0}, {0, 0, 0}, {0, 1, 1}};
    for (const Gate& g : closed) {
        MissionAttributeStandIn = g.attribute;
        bgm->m_started = g.started;
        bgm->m_musicRequested = g.requested;
        mgr->Update();
        EXPECT_EQ(mgr->GetRangeCount(), 0u) << std::hex << g.attribute << " " << int(g.started) << int(g.requested);
    }

    MissionAttributeStandIn = 0xBFFFFFFFu;  // every bit but 30
    bgm->m_started = 1;
    bgm->m_musicRequested = 0;
    mgr->Update();
    ASSERT_EQ(mgr->GetRangeCount(), 2u);
    auto* a = static_cast<CSndGayaRange*>(g_pEntityManager->FindById(0x30000001));
    auto* b = static_cast<CSndGayaRange*>(g_pEntityManager->FindById(0x30000002));
    EXPECT_EQ(mgr->GetCurrentRange(), a);
    EXPECT_EQ(a->m_current, 1);

    SetPlayer(20, 0, 1);
    mgr->Update();
    EXPECT_EQ(mgr->GetCurrentRange(), b);
    EXPECT_EQ(a->m_current, 0);
    EXPECT_EQ(b->m_current, 1);

    SetPlayer(60, 0, 0);
    mgr->Update();
    EXPECT_EQ(mgr->GetCurrentRange(), nullptr);
    EXPECT_EQ(b->m_current, 0);
}

TEST_F(SoundAreaTest, StreamUpdateWaitsForBit31AndRestoresTheDefaultsOnceOnLeaving) {
    auto* bgm = new CActionSoundBGMManager(kBgmManagerActionId, 20, 2, kActionNoParent);
    auto* mgr = new CActSndstreamRangeManager(119, 20, 2, kActionNoParent);
    AddRecord(0x1D000001, ePlacementCreatePending, StreamPayload(0, 0, 70, 30, 1.0f));
    MissionAttributeStandIn = 0x7FFFFFFFu;
    mgr->Update();
    EXPECT_EQ(mgr->GetRangeCount(), 0u);

    MissionAttributeStandIn = 0xFFFFFFFFu;
    bgm->m_started = 1;
    // Nothing either while the stream system is down or plays its TENKEI configuration.
    snd_stream::State().state = snd_stream::kFinalizing;
    mgr->Update();
    EXPECT_EQ(mgr->GetRangeCount(), 0u);
    snd_stream::State().state = snd_stream::kInitialized;
    snd_stream::State().currentConfig = snd_stream::kConfigTenkei;
    mgr->Update();
    EXPECT_EQ(mgr->GetRangeCount(), 0u);
    snd_stream::State().currentConfig = snd_stream::kConfigNormal;
    bgm->m_duckingApplies = 1;
    bgm->m_duckFactor = 0.5f;
    mgr->Update();
    ASSERT_NE(mgr->GetCurrentRange(), nullptr);

    SetPlayer(30, 0, 0);
    mgr->Update();
    EXPECT_EQ(mgr->GetCurrentRange(), nullptr);
    mgr->Update();
    EXPECT_EQ(mgr->GetCurrentRange(), nullptr);
}

// The spheres against a started sound core: their cues are those of sheet 500 (group OTHER), read through the
// game's file manager; the entity world, the player and the gates are set as in the tests above.
class SoundSphereTest : public zelk_test::SoundCoreTest {
protected:
    static constexpr uint32_t kSheet = 500;
    static constexpr uint32_t Cue(uint32_t n) { return kSheet << 16 | n; }
    static constexpr uint32_t kEndingCue = 5;  // ends after 100 ms; the others play until stopped

    void SetUp() override {
        SoundCoreTest::SetUp();
        std::vector<zelk_test::TestCue> cues = zelk_test::numbered_cues(8, 0, 0);
        cues[kEndingCue].length_ms = 100;
        WriteSheet("sphere_cues", cues);
        InstallTable({{kSheet, "sphere_cues"}});
        manager_ = new CActionManager();
        g_pActionManager = manager_;
        new IActEntityManager(kEntityRegistryActionId, 11, 2, kActionNoParent);
        auto* cccc = zelk_test::BareConversation([&] { return new CCCC(kCCCCActionId, 10, 11, kActionNoParent); });
        cccc->m_placementActive = 1;
        cccc->m_placementSet = &set;
        bgm = new CActionSoundBGMManager(kBgmManagerActionId, 20, 2, kActionNoParent);
        bgm->m_started = 1;  // the field ambience runs
        mgr = new CActionSoundSphereManager(167, 20, 2, kActionNoParent);
        savedEnvironment = g_pEnvironmentIndices;
        g_pEnvironmentIndices = &environment;
        MissionAttributeStandIn = 0;
        fighterSlots.SetPlayer(&player);
    }
    void TearDown() override {
        MissionAttributeStandIn = 0xFFFFFFFFu;
        SetPlayer(0, 0, 0);
        fighterSlots.Reset();
        g_pEnvironmentIndices = savedEnvironment;
        SoundCoreTest::TearDown();
    }
    // Moves the player fighter; the mission's idea of the player position (the stand-in) stays at the
    // origin, since the spheres listen from the fighter's root.
    void SetPlayer(float x, float y, float z) {
        player.m_position = EntityVec4{x, y, z, 0};
    }
    void AddSphere(uint32_t id, const std::vector<uint8_t>& payload) {
        records.push_back(std::make_unique<TestRecord>(id, payload, uint8_t(0)));
        set.Append(ePlacementCreatePending, &records.back()->record.linkA);
    }
    // The loads the sound core holds for the sheet (0 once its slot is given back).
    static uint32_t Loads(uint32_t sheet) {
        for (const snd_sys_port::cuesheet_port* s = snd_sys_port::ActiveSlots().head; s != nullptr; s = s->m_next)
            if (s->m_sheetId == sheet) return s->m_refCount;
        return 0;
    }
    int32_t State(uint32_t id) { return mgr->FindSlot(id)->state; }
    const snd_sys_cue::voice* VoiceOf(uint32_t id) {
        return snd_sys_cue::GetVoice(int32_t(uint32_t(mgr->FindSlot(id)->handle) & 0xFF));
    }

    PlacementSet set;
    std::vector<std::unique_ptr<TestRecord>> records;
    zelk_test::TestFighterSlots fighterSlots;
    Fighter player;
    EnvironmentIndices environment{eWeatherClear, eTimeDay};
    EnvironmentIndices* savedEnvironment = nullptr;
    CActionSoundBGMManager* bgm = nullptr;
    CActionSoundSphereManager* mgr = nullptr;
};

TEST_F(SoundSphereTest, TheUpdateStandsStillBehindItsGates) {
    AddSphere(0x1A000001, SpherePayloadAt(1, 0, 0, Cue(1)));
    MissionAttributeStandIn = 1u << 30;  // no mission allows it
    mgr->Update();
    EXPECT_EQ(mgr->ActiveSlotCount(), 0u);
    MissionAttributeStandIn = 0;
    bgm->m_started = 0;  // no field ambience yet
    mgr->Update();
    EXPECT_EQ(mgr->ActiveSlotCount(), 0u);
    bgm->m_started = 1;
    mgr->SetPaused(1);
    mgr->Update();
    EXPECT_EQ(mgr->ActiveSlotCount(), 0u);
    mgr->SetPaused(0);

    fighterSlots.Reset();  // created, but no player to hear it
    mgr->Update();
    ASSERT_EQ(mgr->ActiveSlotCount(), 1u);
    EXPECT_EQ(Loads(kSheet), 0u);
    fighterSlots.SetPlayer(&player);
    mgr->Update();
    EXPECT_EQ(Loads(kSheet), 1u);
    EXPECT_EQ(State(0x1A000001), 1);
}

TEST_F(SoundSphereTest, TheThreeNearestLoadThenPlayWhereTheyAreAndFollowTheirSounds) {
    // Created farthest first; one lies beyond its radius.
    const float distance[] = {5, 4, 3, 2, 1, 12};
    for (uint32_t i = 0; i < 6; ++i) AddSphere(0x1A000001 + i, SpherePayloadAt(distance[i], 0, 0, Cue(kEndingCue - 4 + i)));
    const uint32_t nearest = 0x1A000005;  // distance 1, the ending cue

    mgr->Update();
    EXPECT_EQ(Loads(kSheet), 3u);
    EXPECT_EQ(State(nearest), 1);
    EXPECT_EQ(State(0x1A000004), 1);
    EXPECT_EQ(State(0x1A000003), 1);
    EXPECT_EQ(State(0x1A000002), 0);  // fourth nearest: not this frame
    EXPECT_EQ(State(0x1A000001), 0);
    EXPECT_EQ(State(0x1A000006), 0);  // outside
    EXPECT_EQ(mgr->FindSlot(nearest)->distanceSquared, 1.0f);

    // The sheet arrives: the same update plays the three where they stand at the depth-rule volume.
    ASSERT_TRUE(StepUntilReady(kSheet));
    SetPlayer(0, -4, 0);
    mgr->Update();
    EXPECT_EQ(snd_sys_cue::ActiveVoices().count, 3);
    EXPECT_EQ(State(0x1A000002), 0);  // admitted slots count whether or not they load
    for (uint32_t id : {nearest, 0x1A000004u, 0x1A000003u}) {
        ASSERT_EQ(State(id), 3) << std::hex << id;
        const snd_sys_cue::voice* v = VoiceOf(id);
        EXPECT_EQ(v->m_cueId, Cue(kEndingCue - 4 + (id - 0x1A000001))) << std::hex << id;
        // Played where the sphere stands, then heard from the player rather than the core's listener.
        EXPECT_EQ(v->m_position[0], distance[id - 0x1A000001]);
        EXPECT_EQ(v->m_position[1], 0.0f);
        EXPECT_EQ(v->m_flags & snd_sys_cue::kVoicePositioned, 0u);
        EXPECT_EQ(v->m_volume, 0.5f) << std::hex << id;
    }

    // An ended sound makes its slot ready again, and the next update plays it again.
    const int32_t firstHandle = mgr->FindSlot(nearest)->handle;
    Frames(12);
    EXPECT_EQ(snd_sys_cue::ActiveVoices().count, 2);
    mgr->Update();
    EXPECT_EQ(State(nearest), 2);
    EXPECT_EQ(State(0x1A000004), 3);
    mgr->Update();
    EXPECT_EQ(State(nearest), 3);
    EXPECT_NE(mgr->FindSlot(nearest)->handle, firstHandle);
    EXPECT_EQ(Loads(kSheet), 3u);

    // Playing spheres the player walks out of are stopped and give their sheet back.
    SetPlayer(100, 0, 0);
    mgr->Update();
    for (uint32_t id : {nearest, 0x1A000004u, 0x1A000003u}) {
        EXPECT_EQ(State(id), 0) << std::hex << id;
        EXPECT_EQ(mgr->FindSlot(id)->handle, -1);
    }
    EXPECT_EQ(Loads(kSheet), 0u);
    Frames(2);
    EXPECT_EQ(snd_sys_cue::ActiveVoices().count, 0);
}

TEST_F(SoundSphereTest, APlayingSphereFadesOverItsRadiusFromThePlayerCountingHeightOnlyOnTheMonitorStage) {
    AddSphere(0x1A000001, SpherePayloadAt(0, 0, 0, Cue(1), 10.0f));
    auto* stage = new CActionStage(7, 12, 4, kActionNoParent);
    mgr->Update();
    ASSERT_TRUE(StepUntilReady(kSheet));
    mgr->Update();
    ASSERT_EQ(State(0x1A000001), 3);
    // The sound core's listener stays at the origin; only the player moves.
    struct Case {
        int32_t stageId;
        float x, y, z;
        float panVolume;  // 1 - distance / radius
        float volume;     // the depth rule
    };
    const Case cases[] = {
        {0, 3, 4, 0, 0.7f, 1.0f},                  // height left out: 3 of 10
        {kStageMonitor, 3, 4, 0, 0.5f, 1.0f},      // height counted: 5 of 10
        {kStageFinance, 3, 4, 0, 0.7f, 1.0f},      // a tall stage, yet height is left out
        {kStageMonitor, 0, -3, 4, 0.5f, 0.625f},   // below ground the depth rule lowers the volume
        {kStageFinanceB, 0, -3, 4, 0.6f, 0.625f},
    };
    for (const Case& c : cases) {
        stage->m_stageId = c.stageId;
        SetPlayer(c.x, c.y, c.z);
        mgr->Update();
        ASSERT_EQ(State(0x1A000001), 3) << c.stageId;
        const snd_sys_cue::voice* v = VoiceOf(0x1A000001);
        EXPECT_NEAR(plat::sound::control().player_state(v->m_player).pan_volume, c.panVolume, 1e-5f)
            << c.stageId << " " << c.x << " " << c.y << " " << c.z;
        EXPECT_FLOAT_EQ(v->m_volume, c.volume) << c.stageId;
        // The core's frame step does not place the voice again from its own listener.
        Frames(1);
        EXPECT_NEAR(plat::sound::control().player_state(v->m_player).pan_volume, c.panVolume, 1e-5f) << c.stageId;
    }
}

// With no player fighter nothing is measured, yet the spheres still follow their sounds and the
// environment from where the player was last heard.
TEST_F(SoundSphereTest, WithoutAPlayerFighterPlayingSpheresStillFollowTheirSoundsAndTheWeather) {
    struct Case {
        const char* what;
        bool endTheSound;
        uint32_t weather;
        int32_t state;
    };
    const Case cases[] = {
        {"nothing changes", false, eWeatherClear, 3},
        {"the sound ends", true, eWeatherClear, 2},
        {"the weather turns wet", false, eWeatherWet, 0},
    };
    uint32_t id = 0x1A000200;
    for (const Case& c : cases) {
        fighterSlots.SetPlayer(&player);
        environment = {eWeatherClear, eTimeDay};
        AddSphere(++id, SpherePayloadAt(1, 0, 0, Cue(kEndingCue)));
        mgr->Update();
        ASSERT_TRUE(StepUntilReady(kSheet)) << c.what;
        mgr->Update();
        ASSERT_EQ(State(id), 3) << c.what;

        fighterSlots.Reset();
        if (c.endTheSound) Frames(12);
        environment = {c.weather, eTimeDay};
        mgr->Update();
        EXPECT_EQ(State(id), c.state) << c.what;
        mgr->DeleteAllEntities();
        Frames(2);
    }
    // A sphere created while there is no player has never been measured: it stays silent.
    AddSphere(++id, SpherePayloadAt(1, 0, 0, Cue(1)));
    mgr->Update();
    EXPECT_EQ(State(id), 0);
    EXPECT_EQ(Loads(kSheet), 0u);
}

TEST_F(SoundSphereTest, ASphereLeftWhileItsSheetLoadsGivesItsRequestUp) {
    AddSphere(0x1A000001, SpherePayloadAt(1, 0, 0, Cue(1)));
    mgr->Update();
    ASSERT_EQ(State(0x1A000001), 1);
    ASSERT_EQ(Loads(kSheet), 1u);
    SetPlayer(100, 0, 0);
    mgr->Update();
    EXPECT_EQ(State(0x1A000001), 0);
    EXPECT_EQ(snd_cue::IsSheetInSlots(kSheet), 0);
}

TEST_F(SoundSphereTest, SpheresLoadOnlyAtTheirTimesOfDayAndWeathers) {
    struct Case {
        uint32_t timeMask, weatherMask;
        uint32_t time, weather;
        int32_t state;
    };
    const Case cases[] = {
        {0, 0, eTimeNight, eWeatherClear, 1},    // 0 masks mean every time and both weathers
        {0, 0, eTimeSpecial, eWeatherClear, 0},  // the special time of day allows nothing
        {0, 0, eTimeDay, eWeatherWet, 0},        // nor does wet weather
        {2, 0, eTimeDay, eWeatherRain, 1},
        {2, 0, eTimeEvening, eWeatherRain, 0},
        {7, 1, eTimeDay, eWeatherRain, 0},
        {7, 2, eTimeDay, eWeatherRain, 1},
        {0xFFFFFFFF, 0, eTimeSpecial, eWeatherClear, 0},  // whatever bits the masks hold
        {0, 0xFFFFFFFF, eTimeDay, eWeatherWet, 0},
    };
    uint32_t id = 0x1A000100;
    for (const Case& c : cases) {
        AddSphere(++id, SpherePayloadAt(1, 0, 0, Cue(1), 10, c.timeMask, c.weatherMask));
        environment = {c.weather, c.time};
        mgr->Update();
        EXPECT_EQ(State(id), c.state) << std::hex << id;
        EXPECT_EQ(Loads(kSheet), uint32_t(c.state)) << std::hex << id;
        mgr->DeleteAllEntities();
        EXPECT_EQ(Loads(kSheet), 0u) << std::hex << id;
    }
}

TEST_F(SoundAreaTest, ASpecialSphereGoesWithItsPartner) {
    (new CActionSoundBGMManager(kBgmManagerActionId, 20, 2, kActionNoParent))->m_started = 1;  // field ambience runs
    auto* mgr = new CActionSoundSphereManager(167, 20, 2, kActionNoParent);
    TestRecord& partnerRecord = AddRecord(0x009100E0, ePlacementPresent);
    PendingPlacementRecord = &partnerRecord.record;
    auto* partner = new Entity;
    PendingPlacementRecord = nullptr;
    partner->SetNameAndRegister("partner");
    AddRecord(0x1A630086, ePlacementCreatePending, SpherePayloadAt(1, 0, 0, 0x10001));
    MissionAttributeStandIn = 0;
    fighterSlots.SetPlayer(&player);

    mgr->Update();
    ASSERT_NE(mgr->FindSlot(0x1A630086), nullptr);
    EXPECT_EQ(mgr->SpecialPartner(1), partner);
    mgr->Update();
    EXPECT_NE(g_pEntityManager->FindById(0x1A630086), nullptr);

    g_pEntityManager->RemoveActive(partner);
    delete partner;
    EXPECT_EQ(mgr->SpecialPartner(1), nullptr);
    mgr->Update();
    EXPECT_EQ(g_pEntityManager->FindById(0x1A630086), nullptr);
    EXPECT_EQ(mgr->FindSlot(0x1A630086), nullptr);
    EXPECT_EQ(mgr->ActiveSlotCount(), 0u);
}

TEST(SoundSphereDepth, VolumeFallsBelowGround) {
    EXPECT_EQ(SoundSphereDepthVolume(-4, 0), 0.5f);
    EXPECT_EQ(SoundSphereDepthVolume(-8, 0), 0.0f);
    EXPECT_EQ(SoundSphereDepthVolume(-12, 0), 0.0f);
    EXPECT_EQ(SoundSphereDepthVolume(-4, -2), 1.0f);
    EXPECT_EQ(SoundSphereDepthVolume(1, 0), 1.0f);
}

// Every field a manager reads lies inside the record: a murmur payload that ends before its fourth half-extent
// value, and a sphere whose radius offset points past the record's end, make nothing and stay pending.
TEST_F(SoundAreaTest, PayloadsThatEndBeforeTheFieldsTheyHoldMakeNothing) {
    auto* murmurs = new CActSndGayaRangeManager(120, 20, 2, kActionNoParent);
    auto* spheres = new CActionSoundSphereManager(167, 20, 2, kActionNoParent);
    std::vector<uint8_t> murmur = MurmurPayload(0, 0, 1, 5);
    ASSERT_EQ(murmur.size(), 44u);
    murmur.resize(43);
    std::vector<uint8_t> sphere = SpherePayload(0x10001);
    ASSERT_EQ(sphere.size(), 64u);
    sphere.resize(63);  // the radius at 60 is cut
    TestRecord& shortMurmur = AddRecord(0x30000011, ePlacementCreatePending, murmur);
    TestRecord& shortSphere = AddRecord(0x1A000011, ePlacementCreatePending, sphere);
    murmurs->CreatePending(48);
    spheres->CreatePending(26);
    EXPECT_EQ(murmurs->GetRangeCount(), 0u);
    EXPECT_EQ(spheres->ActiveSlotCount(), 0u);
    EXPECT_EQ(g_pEntityManager->FindById(0x1A000011), nullptr);
    EXPECT_EQ(shortMurmur.record.linkA.ListNumber(), uint32_t(ePlacementCreatePending));
    EXPECT_EQ(shortSphere.record.linkA.ListNumber(), uint32_t(ePlacementCreatePending));
}

// The stream range nearest the player is applied; of two at the same distance the earlier one stays.
TEST_F(SoundAreaTest, TheNearestStreamRangeIsChosenAndTheEarlierOneOnATie) {
    auto* mgr = new CActSndstreamRangeManager(119, 20, 2, kActionNoParent);
    AddRecord(0x1D000021, ePlacementCreatePending, StreamPayload(-1, 0, 70, 30, 1.0f));
    AddRecord(0x1D000022, ePlacementCreatePending, StreamPayload(1, 0, 40, 20, 1.0f));
    mgr->CreatePending(29);
    ASSERT_EQ(mgr->GetRangeCount(), 2u);
    struct Case {
        float x;
        uint32_t id;
    };
    const Case cases[] = {{-0.5f, 0x1D000021}, {0.5f, 0x1D000022}, {0.0f, 0x1D000021}};
    for (const Case& c : cases)
        EXPECT_EQ(mgr->ChooseRange({c.x, 0, 0, 0}), g_pEntityManager->FindById(c.id)) << c.x;
}

}  // namespace
