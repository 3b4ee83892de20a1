// The cut-scene event action: loading a scene's packs through the file manager, its status, the playing
// frame (time, sections, cuts, speed, skip, end), the release, the draw nodes and the end-card action.
#include "src/action/action_event.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/heap.h"
#include "engine/base/library_context.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/matrix_stack_heap.h"
#include "src/action/action_event_draw.h"
#include "src/action/action_event_kan.h"
#include "src/action/action_manager.h"
#include "src/action/action_movie.h"
#include "src/action/snd_auth_sync_controler.h"
#include "src/auth_play_tracks.h"
#include "src/auth_res_base.h"
#include "src/effect/cutscene_switches.h"
#include "src/file/file_archive.h"
#include "src/file/file_stream_preload_list.h"
#include "src/file/file_texture.h"
#include "src/human_draw_registry.h"
#include "src/input_device_manager.h"
#include "src/light_manager/light_manager.h"
#include "src/action/action_common_popup.h"
#include "port/button_assignment.h"
#include "src/mission/mission_globals.h"
#include "src/mission/mission_flags.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_stream_port_adx2/stream_archive.h"
#include "src/snd_stream_port_adx2/stream_preload.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_range_check.h"
#include "tests/support/auth_writer.h"
#include "tests/support/cmt_writer.h"
#include "tests/support/drawn_quads.h"
#include "tests/support/effect_element_writer.h"
#include "tests/support/file_frames.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/layout_tex_writer.h"
#include "tests/support/light_file_writer.h"
#include "tests/support/par_writer.h"
#include "tests/support/sound_data_writer.h"
#include "tests/support/stream_fixture.h"
#include "src/action/screen_fade.h"

namespace {
namespace event_test {

using zelk_test::AuthDescriptionSpec;
using zelk_test::AuthNodeSpec;
using zelk_test::AuthSpan;

// What a scene pack holds besides its scene data.
struct ScenePack {
    std::string auth;                               // "Auth.bin" (none when empty)
    std::vector<std::string> sections;              // "Resource.bin" of each section pack
    std::string commonResources;                    // "Resource.bin" of the common resource pack
    std::vector<zelk_test::ParMember> unknown;      // members of the unknown pack
    bool lists = true;                              // the two preload lists
    std::vector<std::vector<zelk_test::ParMember>> sectionFiles;  // further members of each section pack
};

// A player that records what the event and the draw nodes ask of it.
class Recorder : public CAuthPlayBase {
public:
    explicit Recorder(std::vector<std::string>* log, const char* tag) : log_(log), tag_(tag) {}
    uint32_t Update(float time) override {
        lastTime = time;
        ++updates;
        return holdTime ? 1u : 0u;
    }
    void Draw(int32_t pass) override {
        if (log_ != nullptr) log_->push_back(tag_ + std::to_string(pass));
    }
    int32_t GetSortDepth(float* depth) override {
        *depth = depth_;
        return drawn;
    }
    void ResetSimulation() override { ++resets; }
    void Release() override {
        if (watched != nullptr && event != nullptr) sawResource = event->FindResource(watched) != nullptr;
    }
    std::vector<std::string>* log_;
    std::string tag_;
    float lastTime = -1.0f;
    int32_t updates = 0;
    int32_t resets = 0;
    bool holdTime = false;
    float depth_ = 7.5f;
    int32_t drawn = 1;
    const uint8_t* watched = nullptr;
    CActionEvent* event = nullptr;
    bool sawResource = false;
};

class EventTest : public zelk_test::StreamTest {
protected:
    void SetUp() override {
        StreamTest::SetUp();
        ASSERT_EQ(snd_stream::Start(snd_stream::kConfigNormal), 1);
        StartActions();
        manager = manager_;
        files = files_;
        vqd::gs_create_matrix_stacks(vqd::kMatrixStackDefaultCapacity);
    }
    void TearDown() override {
        manager_->DestroyAll();
        files_->WaitAll();
        vqd::gs_destroy_matrix_stacks();
        GetAuthSyncControler().Clear();
        CurrentMissionStandIn = nullptr;
        PopupPauseFlag = 0;
        // The screen fade is game-wide: a fade left running would hold the next test's fades and judges.
        ScreenFadeReset();
        StreamTest::TearDown();
    }

    // Writes the scene's outer pack under data/auth/<name>/.
    void WriteScene(const std::string& name, const ScenePack& scene) {
        std::vector<zelk_test::ParMember> common;
        if (!scene.auth.empty()) common.push_back({"Auth.bin", scene.auth});
        if (scene.lists) {
            common.push_back({"preload_list_bgm.bin", zelk_test::write_preload_list({})});
            common.push_back({"preload_list_voice.bin", zelk_test::write_preload_list({})});
        }
        std::vector<zelk_test::ParMember> outer;
        outer.push_back({name + "_cmn.par", zelk_test::write_par(common)});
        outer.push_back({name + "_unknown.par", zelk_test::write_par(scene.unknown)});
        std::vector<zelk_test::ParMember> res;
        if (!scene.commonResources.empty()) res.push_back({"Resource.bin", scene.commonResources});
        outer.push_back({name + "_res_cmn.par", zelk_test::write_par(res)});
        for (size_t i = 0; i < scene.sections.size(); ++i) {
            char suffix[32];
            std::snprintf(suffix, sizeof suffix, "_res_%03zu.par", i);
            std::vector<zelk_test::ParMember> members;
            if (!scene.sections[i].empty()) members.push_back({"Resource.bin", scene.sections[i]});
            if (i < scene.sectionFiles.size())
                members.insert(members.end(), scene.sectionFiles[i].begin(), scene.sectionFiles[i].end());
            outer.push_back({name + suffix, zelk_test::write_par(members)});
        }
        dir_.write("data/auth/" + name + "/" + name + ".par", zelk_test::write_par(outer));
    }

    CActionEvent* Begin(const char* name, uint32_t flags) {
        auto* event = dynamic_cast<CActionEvent*>(CreateAction(kActionIdEvent, nullptr));
        if (event != nullptr) event->Start(name, flags);
        return event;
    }
    // One game frame as far as the scene sees it: the file manager's step, then the event's update. Every
    // read asked for before the frame completes first, however busy the machine is: the tests count
    // frames, not time.
    void Frame(CActionEvent* event) {
        files_->WaitAll();
        files_->Update();
        StreamFrames(1);
        event->Update();
    }
    // Frames until the state is reached; false after the limit.
    bool RunTo(CActionEvent* event, int32_t state, int32_t limit = 2000) {
        for (int32_t i = 0; i < limit; ++i) {
            if (event->state == state) return true;
            Frame(event);
        }
        return event->state == state;
    }

    // A free-running scene with one section per span and the given cuts, loaded until it plays.
    CActionEvent* Playing(const std::vector<AuthSpan>& sections, const std::vector<AuthSpan>& cuts, float end,
                          uint32_t flags = 0) {
        AuthDescriptionSpec spec;
        spec.sections = sections;
        spec.cuts = cuts;
        spec.end_time = end;
        AuthNodeSpec node;
        node.kind = 5;
        spec.top = {node};
        ScenePack scene;
        scene.auth = zelk_test::write_auth_description(spec);
        scene.sections.assign(sections.size(), zelk_test::write_auth_resources({}));
        WriteScene("P0001", scene);
        CActionEvent* event = Begin("P0001", flags | kEventStartNoSoundSync | kEventStartNoCameraSwitch);
        if (event == nullptr || !RunTo(event, kEventStatePlaying)) return nullptr;
        return event;
    }

    CActionManager* manager = nullptr;
    CFileManager* files = nullptr;
};

// ---- status

TEST_F(EventTest, StatusFollowsTheStateAndAHeldSceneCountsAsRunningWhenReady) {
    struct Case {
        int32_t state;
        int32_t status;
    };
    constexpr Case kCases[] = {{0, 1},  {1, 2},  {2, 2},  {3, 2},  {4, 2},  {21, 2}, {22, 2}, {23, 2},
                               {24, 2}, {25, 2}, {26, 3}, {27, 4}, {28, 5}, {29, 4}};
    CActionEvent* event = Begin("X0000", 0);
    ASSERT_NE(event, nullptr);
    for (const Case& c : kCases) {
        event->state = c.state;
        EXPECT_EQ(event->GetStatus(), c.status) << c.state;
    }
    event->state = kEventStateReady;
    EXPECT_EQ(event->IsRunning(), 0);
    event->hold = 1;
    EXPECT_EQ(event->IsRunning(), 1);
    event->Resume();
    EXPECT_EQ(event->hold, 0);
    EXPECT_EQ(event->state, kEventStatePlaying);
    EXPECT_EQ(event->IsRunning(), 1);
}

TEST_F(EventTest, StartChoosesTheMotionHeapAndTheExtraActionByName) {
    struct Case {
        const char* name;
        int32_t heap;
        bool mask;
    };
    constexpr Case kCases[] = {{"B0150", 12, false}, {"D0330", 12, false}, {"D0340", 12, false},
                               {"C0190", 5, true},   {"A0010", 5, false}};
    for (const Case& c : kCases) {
        CActionEvent* event = Begin(c.name, kEventStartHold | kEventStartNoSoundSync);
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->motionHeap, c.heap) << c.name;
        EXPECT_EQ(GetActionById(182) != nullptr, c.mask) << c.name;
        EXPECT_EQ(event->hold, 1);
        EXPECT_EQ(event->soundSync, 0);
        EXPECT_EQ(event->state, 1);
        event->DestroyNow();
        EXPECT_EQ(GetActionById(182), nullptr) << c.name;  // the extra action goes with the scene
    }
}

// A scene's start restarts the running screen average of the people drawn, so that the scene's lighting does
// not blend in what the field showed.
TEST_F(EventTest, StartingASceneRestartsTheScreenAverageOfThePeopleDrawn) {
    const bool made = HumanDrawRegistry::Get() == nullptr;
    if (made) HumanDrawRegistry::Create();
    HumanDrawRegistry* registry = HumanDrawRegistry::Get();
    ASSERT_NE(registry, nullptr);
    registry->resetRequest = 0;
    CActionEvent* event = Begin("A0010", kEventStartHold | kEventStartNoSoundSync);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(registry->resetRequest, 1);
    event->DestroyNow();
    if (made) HumanDrawRegistry::Destroy();
}

// ---- loading

TEST_F(EventTest, LoadsTheScenePacksInOrderAndWaitsForTheStartWhenHeld) {
    AuthDescriptionSpec spec;
    spec.sections = {{0, 100}};
    spec.resources = {{2, 0x51}, {9, 0x52}};
    spec.end_time = 100;
    AuthNodeSpec camera;
    camera.kind = 1;
    AuthNodeSpec path;
    path.kind = 2;
    path.children = {camera};
    AuthNodeSpec odd;
    odd.kind = 9;  // no track of its own: still carries its children
    odd.children = {AuthNodeSpec{}};
    spec.top = {path, odd};
    ScenePack scene;
    scene.auth = zelk_test::write_auth_description(spec);
    zelk_test::AuthResourceSpec res;
    res.records = {{}};
    res.record_ids = {0x51};
    scene.commonResources = zelk_test::write_auth_resources(res);
    scene.sections = {zelk_test::write_auth_resources({})};
    WriteScene("A0100", scene);

    CActionEvent* event = Begin("A0100", kEventStartHold | kEventStartNoSoundSync);
    ASSERT_NE(event, nullptr);
    ASSERT_TRUE(RunTo(event, kEventStateReady));
    EXPECT_EQ(event->GetStatus(), kEventStatusReady);
    ASSERT_NE(event->sceneData, nullptr);
    EXPECT_EQ(event->commonPack, nullptr);    // let go once the scene data was in
    EXPECT_EQ(event->unknownPack, nullptr);   // let go once loaded
    EXPECT_EQ(event->resourcePack, nullptr);  // the common resources reported loaded
    EXPECT_STREQ(event->commonFolder, "data/auth/A0100/A0100/A0100_cmn/");
    ASSERT_EQ(event->resourceCount, 2u);
    EXPECT_EQ(event->resources[0]->GetKind(), kAuthResModel);
    EXPECT_EQ(event->resources[1]->GetKind(), 0u);
    EXPECT_EQ(event->FindResource(reinterpret_cast<const uint8_t*>(zelk_test::auth_id(0x52).data())), event->resources[1]);
    EXPECT_EQ(event->FindResource(reinterpret_cast<const uint8_t*>(zelk_test::auth_id(0x53).data())), nullptr);
    EXPECT_EQ(event->boundSection, 0);
    // The tree keeps the scene's shape and order.
    CAuthPlayBase* first = event->playerTree;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetKind(), int32_t(kAuthNodePath));
    ASSERT_NE(first->firstChild, nullptr);
    EXPECT_EQ(first->firstChild->GetKind(), int32_t(kAuthNodeMainCamera));
    ASSERT_NE(first->nextSibling, nullptr);
    EXPECT_EQ(first->nextSibling->GetKind(), 0);
    EXPECT_NE(first->nextSibling->firstChild, nullptr);
    EXPECT_NE(first->visible, nullptr);
    EXPECT_NE(first->sortDraw, nullptr);
    // Held: it stays ready until resumed, and plays from then on.
    for (int i = 0; i < 5; ++i) Frame(event);
    EXPECT_EQ(event->state, kEventStateReady);
    event->Resume();
    Frame(event);
    EXPECT_EQ(event->state, kEventStatePlaying);
    EXPECT_FLOAT_EQ(event->time, 0.5f);
}

TEST_F(EventTest, AResumeWhileLoadingLetsTheSceneFinishLoadingBeforeItPlays) {
    AuthDescriptionSpec spec;
    spec.sections = {{0, 100}};
    spec.end_time = 100;
    AuthNodeSpec node;
    node.kind = 5;
    spec.top = {node};
    ScenePack scene;
    scene.auth = zelk_test::write_auth_description(spec);
    scene.sections = {zelk_test::write_auth_resources({})};
    WriteScene("R0001", scene);
    CActionEvent* event = Begin("R0001", kEventStartHold | kEventStartNoSoundSync | kEventStartNoCameraSwitch);
    ASSERT_NE(event, nullptr);
    Frame(event);
    Frame(event);
    ASSERT_LT(event->state, kEventStateReady);
    event->Resume();
    EXPECT_EQ(event->hold, 0);
    EXPECT_LT(event->state, kEventStateReady);  // nothing to play yet
    ASSERT_TRUE(RunTo(event, kEventStatePlaying));
    EXPECT_NE(event->sceneData, nullptr);
    EXPECT_NE(event->playerTree, nullptr);
    EXPECT_EQ(event->boundSection, 0);
}

TEST_F(EventTest, AMissingPackEndsTheSceneInsteadOfStalling) {
    // With sound sync no stream is prepared for a scene without data, so the sound wait does not hold it.
    for (uint32_t sound : {kEventStartNoSoundSync, 0u}) {
        CActionEvent* event = Begin("N0404", sound | kEventStartNoCameraSwitch);
        ASSERT_NE(event, nullptr);
        ASSERT_TRUE(RunTo(event, kEventStateFinished, 100)) << event->state << " " << sound;
        EXPECT_EQ(event->sceneData, nullptr);
        EXPECT_EQ(event->playerTree, nullptr);
        EXPECT_EQ(event->resourceCount, 0u);
        EXPECT_EQ(event->GetStatus(), kEventStatusFinished);
        event->DestroyNow();
    }
}

TEST_F(EventTest, TheSoundWaitGivesUpAfterSixHundredFrames) {
    // A loaded scene with sound sync whose stream file is missing: the stream never plays.
    AuthDescriptionSpec spec;
    spec.sections = {{0, 100}};
    spec.end_time = 100;
    ScenePack scene;
    scene.auth = zelk_test::write_auth_description(spec);
    scene.sections = {zelk_test::write_auth_resources({})};
    scene.lists = false;
    WriteScene("S0001", scene);
    CActionEvent* event = Begin("S0001", kEventStartNoCameraSwitch);
    ASSERT_NE(event, nullptr);
    ASSERT_TRUE(RunTo(event, 21));
    ASSERT_NE(event->sceneData, nullptr);
    for (uint32_t i = 0; i < kEventSoundWaitFrames; ++i) event->Update();
    EXPECT_EQ(event->state, 21);
    event->Update();
    EXPECT_EQ(event->state, 22);
}

TEST_F(EventTest, TheUnknownPackHandsItsTimingTablesToTheScene) {
    auto table = [](std::vector<float> values, uint32_t claimed) {
        std::string s(32, '\0');
        s[16] = char(claimed >> 24);
        s[19] = char(claimed);
        for (float f : values) {
            uint32_t w;
            std::memcpy(&w, &f, 4);
            s += std::string{char(w >> 24), char(w >> 16), char(w >> 8), char(w)};
        }
        return s;
    };
    AuthDescriptionSpec spec;
    spec.end_time = 10;
    ScenePack scene;
    scene.auth = zelk_test::write_auth_description(spec);
    scene.unknown = {{"t.spd", table({0.0f, 2.0f, 4.0f}, 3)}, {"t.ind", table({12.0f}, 2)}, {"x.txt", "-"}};
    WriteScene("U0001", scene);
    CActionEvent* event = Begin("U0001", kEventStartHold | kEventStartNoSoundSync);
    ASSERT_NE(event, nullptr);
    ASSERT_TRUE(RunTo(event, kEventStateReady));
    ASSERT_EQ(event->speedCount, 3u);
    EXPECT_EQ(event->speedTable[2], 4.0f);
    EXPECT_EQ(event->GetIntroTableCount(), 0u);  // claims two values and holds one: taken as nothing
}

// ---- release

TEST_F(EventTest, ReleaseTakesOneFrameAndOneMoreForEachLoaderStillLoading) {
    for (uint32_t pending : {0u, 1u, 2u}) {
        CActionEvent* event = Playing({{0, 100}}, {}, 100);
        ASSERT_NE(event, nullptr) << pending;
        // Loaders whose requests the file manager has not reached yet, one request a frame.
        files->m_stepsPerFrame = 1;
        if (pending >= 1) {
            delete event->bgmListLoader;
            event->bgmListLoader = new CFileStreamPreloadList("data/none_a.bin", nullptr, 7, kFileLoadAlloc);
        }
        if (pending >= 2) {
            delete event->voiceListLoader;
            event->voiceListLoader = new CFileStreamPreloadList("data/none_b.bin", nullptr, 7, kFileLoadAlloc);
        }
        event->runtimeFlags |= kEventEndRequested;
        int32_t frames = 0;
        while (event->state != kEventStateFinished && frames < 10) {
            event->Update();
            // The request this frame's step finishes has done its reading, however busy the machine is.
            zelk_test::CompleteOldestRequest(*files);
            files->Update();
            ++frames;
        }
        EXPECT_EQ(frames, int32_t(pending) + 1) << pending;
        event->DestroyNow();
        files->m_stepsPerFrame = kFileManagerNoStepLimit;
    }
}

TEST_F(EventTest, ThePlayerTreeIsReleasedWhileTheResourcesStillExist) {
    CActionEvent* event = Playing({{0, 100}}, {}, 100);
    ASSERT_NE(event, nullptr);
    ASSERT_EQ(event->resourceCount, 0u);
    // One resource, and a player that looks it up as it is released.
    event->resources = static_cast<CAuthResBase**>(vqd::heap_alloc_any_thread(sizeof(CAuthResBase*)));
    event->resources[0] = new CAuthResBase();
    const std::string id = zelk_test::auth_id(0x77);
    event->resources[0]->SetId(reinterpret_cast<const uint8_t*>(id.data()));
    event->resourceCount = 1;
    struct Watch : Recorder {
        using Recorder::Recorder;
        void Release() override {
            Recorder::Release();
            *out = sawResource;
        }
        bool* out = nullptr;
    };
    bool saw = false;
    auto* watch = new Watch(nullptr, "w");
    watch->watched = reinterpret_cast<const uint8_t*>(id.data());
    watch->event = event;
    watch->out = &saw;
    watch->nextSibling = event->playerTree;
    event->playerTree = watch;
    event->DestroyNow();
    EXPECT_TRUE(saw);
}

// The archives bound for the scene (the BGM, voice and scene-voice archives) are let go when the scene's
// resources are released: the next scene starts from loose stream files again.
TEST_F(EventTest, ReleasingASceneUnbindsItsStreamArchives) {
    CActionEvent* event = Playing({{0, 100}}, {}, 100);
    ASSERT_NE(event, nullptr);
    ASSERT_EQ(BindMainSoundArchives("bin/sound/"), 1);
    ASSERT_EQ(BindAdvVoiceArchive("c07_Bar"), 1);
    event->DestroyNow();
    const StreamArchiveState& s = GetStreamArchiveState();
    for (int32_t archive = 0; archive < kStreamArchiveCount; ++archive) {
        EXPECT_EQ(s.bound[archive], 0) << archive;
        EXPECT_STREQ(s.path[archive], "") << archive;
    }
}

// ---- playing

TEST_F(EventTest, AnAdvanceThatEndsBesideTheNextCutIsRaisedToItsStart) {
    struct Case {
        float from;
        float want;
    };
    // Cut 0 ends at 100 and cut 1 starts at 100.
    constexpr Case kCases[] = {{99.0f, 100.0f}, {98.0f, 98.5f}, {100.0f, 100.5f}};
    for (const Case& c : kCases) {
        CActionEvent* event = Playing({{0, 1000}}, {{0, 100}, {100, 200}}, 1000);
        ASSERT_NE(event, nullptr);
        event->time = c.from;
        event->Update();
        EXPECT_FLOAT_EQ(event->time, c.want) << c.from;
        event->DestroyNow();
    }
}

TEST_F(EventTest, OnlyTheFirstSpeedFactorOfAFrameCounts) {
    CActionEvent* event = Playing({{0, 1000}}, {}, 1000);
    ASSERT_NE(event, nullptr);
    event->requestedSpeed = 1.0f;
    EXPECT_EQ(event->SetSpeedFactor(0.5f), 0);
    EXPECT_FLOAT_EQ(event->currentSpeed, 0.5f);
    for (int32_t g = 0; g < 4; ++g) EXPECT_FLOAT_EQ(manager->m_requestedGroupScale[g], 0.5f) << g;
    EXPECT_FLOAT_EQ(manager->m_requestedGroupScale[4], 1.0f);
    EXPECT_EQ(event->SetSpeedFactor(2.0f), 1);
    EXPECT_FLOAT_EQ(event->currentSpeed, 0.5f);
    EXPECT_FLOAT_EQ(manager->m_requestedGroupScale[0], 0.5f);
    // The next playing frame clears the latch and goes back to the requested speed.
    event->Update();
    EXPECT_EQ(event->speedLatch, 0);
    EXPECT_FLOAT_EQ(manager->m_requestedGroupScale[0], 1.0f);
    EXPECT_EQ(event->SetSpeedFactor(2.0f), 0);
}

TEST_F(EventTest, ALoopingSceneWrapsToZeroAndLoadsSectionZeroPastTheLast) {
    CActionEvent* event = Playing({{0, 5}, {5, 10}}, {}, 10, kEventStartLoop);
    ASSERT_NE(event, nullptr);
    event->time = 9.5f;
    event->Update();
    EXPECT_EQ(event->state, kEventStatePlaying);
    EXPECT_FLOAT_EQ(event->time, 0.0f);
    // A section past the last loads the pack of section 0 and commits under the index asked for.
    event->LoadSection(2);
    ASSERT_NE(event->resourcePack, nullptr);
    EXPECT_NE(std::strstr(event->resourcePack->path, "_res_000.par"), nullptr) << event->resourcePack->path;
    for (int i = 0; i < 20 && event->sectionState != kEventSectionIdle; ++i) {
        files->WaitAll();
        files->Update();
        event->LoadSection(2);
    }
    EXPECT_EQ(event->CommitSection(2), 1);
    EXPECT_EQ(event->boundSection, 2);
}

TEST_F(EventTest, ASceneWithoutTheLoopFlagEndsAtItsEndTime) {
    CActionEvent* event = Playing({{0, 5}, {5, 10}}, {}, 10);
    ASSERT_NE(event, nullptr);
    CMission mission;
    mission.m_kind = 1000;
    CurrentMissionStandIn = &mission;
    event->time = 9.5f;
    event->Update();
    EXPECT_EQ(event->state, kEventStateFinished);
    EXPECT_EQ(event->GetStatus(), kEventStatusFinished);
}

TEST_F(EventTest, ALateSectionHoldsTheFreeRunningTime) {
    CActionEvent* event = Playing({{0, 5}, {5, 10}}, {}, 10);
    ASSERT_NE(event, nullptr);
    // Section 1's pack has not come in: the time that would enter it stays where it was.
    event->LoadSection(1);
    ASSERT_NE(event->sectionState, kEventSectionIdle);
    event->time = 4.75f;
    event->Update();
    EXPECT_FLOAT_EQ(event->time, 4.75f);
    EXPECT_EQ(event->boundSection, 0);
    for (int i = 0; i < 20 && event->boundSection != 1; ++i) Frame(event);
    EXPECT_EQ(event->boundSection, 1);
    EXPECT_GE(event->time, 5.0f);
}

TEST_F(EventTest, ASoundSyncedScenePausesItsStreamForALateSectionAndResumesOnTheCommit) {
    AuthDescriptionSpec spec;
    spec.sections = {{0, 5}, {5, 1000}};
    spec.end_time = 1000;
    AuthNodeSpec node;
    node.kind = 5;
    spec.top = {node};
    ScenePack scene;
    scene.auth = zelk_test::write_auth_description(spec);
    scene.sections.assign(2, zelk_test::write_auth_resources({}));
    scene.lists = false;  // the stream carries the sound: no preload lists
    WriteScene("Q0001", scene);
    AddStream("data/auth/Q0001/Q0001.adx", 60000);  // the kit opens the stream under its own extension
    CActionEvent* event = Begin("Q0001", kEventStartNoCameraSwitch);
    ASSERT_NE(event, nullptr);
    ASSERT_TRUE(RunTo(event, kEventStatePlaying, 700));
    EXPECT_EQ(event->soundSync, 1);
    EXPECT_EQ(event->bgmListLoader, nullptr);
    EXPECT_EQ(event->voiceListLoader, nullptr);
    CSndAuthSyncControler& sync = GetAuthSyncControler();
    EXPECT_TRUE(sync.IsStarted());
    // Section 1's pack, asked for ahead of the time, is held back: the stream that runs into the section
    // pauses, and the time stands with it.
    auto withoutFiles = [&] {
        StreamFrames(1);
        event->Update();
    };
    for (int i = 0; i < 200 && event->soundStalled == 0; ++i) withoutFiles();
    ASSERT_EQ(event->soundStalled, 1);
    EXPECT_TRUE(sync.IsPaused());
    EXPECT_EQ(event->boundSection, 0);
    EXPECT_GE(event->time, 5.0f);  // the time came from the stream
    for (int i = 0; i < 10; ++i) withoutFiles();
    const float stalled = event->time;
    for (int i = 0; i < 10; ++i) withoutFiles();
    EXPECT_FLOAT_EQ(event->time, stalled);
    EXPECT_EQ(event->state, kEventStatePlaying);
    // The pack comes in: the section is committed and the stream goes on.
    for (int i = 0; i < 50 && event->boundSection != 1; ++i) Frame(event);
    EXPECT_EQ(event->boundSection, 1);
    EXPECT_EQ(event->soundStalled, 0);
    EXPECT_FALSE(sync.IsPaused());
    // A common popup that holds the game in its mode pauses the stream, and letting go resumes it.
    PopupPauseFlag = 1;
    CActionEvent::OnGameModeChange(0, 3);
    EXPECT_TRUE(sync.IsPaused());
    CActionEvent::OnGameModeChange(3, 0);
    EXPECT_FALSE(sync.IsPaused());
    // The same through the action manager's mode change, which reaches the scene by the callback it
    // registered when it was made.
    manager->PushModeRequest(3);
    manager->UpdateGameModes();
    EXPECT_TRUE(sync.IsPaused());
    manager->PushModeRequest(kModePop);
    manager->UpdateGameModes();
    EXPECT_FALSE(sync.IsPaused());
}

TEST_F(EventTest, FullDetailLastsOnlyForTheDetailElementsWindowWhileAStageExists) {
    CActionEvent* event = Playing({{0, 1000}}, {}, 1000);
    ASSERT_NE(event, nullptr);
    // A camera whose one element asks for full detail over [0, 10); it stays in the list afterwards.
    std::vector<uint8_t> node(256, 0);
    const uint32_t kind = kAuthNodeMainCamera;
    std::memcpy(node.data(), &kind, 4);
    auto* camera = new CAuthPlayCamera();
    camera->Setup(node.data(), nullptr);
    const std::vector<uint8_t> chain = zelk_test::write_effect_elements({zelk_test::effect_cmn_element(1059, 0, 10, {1})});
    ASSERT_TRUE(camera->effects.AddElements(chain.data(), uint32_t(chain.size()), 0));
    event->DestroyPlayerTree(event->playerTree);
    event->playerTree = camera;
    auto* stage = new CActionStage(7, 12, 4, kActionNoParent);
    struct Case {
        bool stage;
        float time;
        uint8_t before, after;
    };
    constexpr Case kCases[] = {
        {true, 5.0f, 0, 1},   // inside the window the element raises it again every frame
        {true, 5.5f, 1, 1},
        {true, 20.0f, 1, 0},  // past the window: cleared although the element was never stopped
        {false, 20.0f, 1, 1}, // without a stage nothing clears it (nor raises it)
        {false, 5.0f, 0, 0},
    };
    for (const Case& c : kCases) {
        if (!c.stage && stage != nullptr) {
            stage->DestroyNow();
            stage = nullptr;
        }
        EntityDetailFlag = c.before;
        event->time = c.time;
        event->Update();
        EXPECT_EQ(EntityDetailFlag, c.after) << c.stage << " " << c.time;
    }
    EntityDetailFlag = 0;
}

TEST_F(EventTest, EndingASceneRestoresTheLightsOfTheStagesLightRangesAndAFileThatArrivesLater) {
    auto dirFile = [](int32_t fileNo) {
        zelk_test::LightBinaryHeader h;
        h.kind = 0;
        h.file_no = fileNo;
        return zelk_test::light_binary_file(h, std::vector<SLightData>(3, zelk_test::light_record()));
    };
    auto scatterFile = [](int32_t fileNo) {
        std::vector<SLightData> r(2, zelk_test::light_record());
        r[0].lightKind = r[1].lightKind = 2;
        zelk_test::LightBinaryHeader h;
        h.kind = 2;
        h.file_no = fileNo;
        return zelk_test::light_binary_file(h, r);
    };
    auto bankFile = [](uint32_t number) {
        zelk_test::LightBankHeader h;
        h.bank = number;
        zelk_test::LightBankRecord r;
        r.id = number * 1000 + 1;
        r.radius = 2.0f;
        return zelk_test::light_bank_file(h, {r});
    };
    // The lights the stage's ranges name: character set 11, stage set 13, light files 6, scattering 4.
    struct Case {
        bool bankBefore;  // bank 6 is loaded before the scene ends, or only afterwards
    };
    constexpr Case kCases[] = {{true}, {false}};
    // The light files are read in the engine's work area.
    const bool madeScratch =
        vqd::g_library_context->scratch_block == nullptr && vqd::scratch_block_create(0x100000) == 0;
    for (const Case& c : kCases) {
        auto* stage = new CActionStage(7, 12, 4, kActionNoParent);
        auto* lights = new CActLightManager(kLightManagerActionId, 27, 2, kActionNoParent);
        ASSERT_EQ(GetLightManager(), lights);
        // Character light files go by their set number, stage light files by it plus 100000.
        std::vector<std::string> files = {dirFile(11),     dirFile(12),     dirFile(100012), dirFile(100013),
                                          scatterFile(3), scatterFile(4), bankFile(5),     bankFile(6)};
        lights->requestedFileNo = 3;
        lights->requestedBankNo = 5;
        for (int i = 0; i < 4; ++i) lights->LoadDirLightFile(files[i].data(), uint32_t(files[i].size()), "a.lgt");
        for (int i = 4; i < 6; ++i) lights->LoadScatterFile(files[i].data(), uint32_t(files[i].size()), "a.lsc");
        lights->LoadPointLightBank(files[6].data(), uint32_t(files[6].size()), "a.plb");
        if (c.bankBefore) lights->LoadPointLightBank(files[7].data(), uint32_t(files[7].size()), "b.plb");
        ASSERT_NE(lights->SwitchLightFiles(12, 12, 1), 0);
        ASSERT_EQ(lights->charaFileNo, 12);
        ASSERT_EQ(lights->stageFileNo, 12);
        ASSERT_EQ(lights->bankNo, 5);
        ASSERT_EQ(lights->scatterFileNo, 3);
        lights->eventLighting = 1;
        stage::SStageRangeItem items[5];
        const int32_t values[5] = {0, 11, 6, 13, 4};
        stage::SStageRangeWatcher* watcher = stage->rangeChecks->CameraWatcher();
        ASSERT_NE(watcher, nullptr);
        for (uint32_t slot = 1; slot <= 4; ++slot) {
            items[slot].kind = slot;
            items[slot].value = values[slot];
            watcher->bindings[slot] = &items[slot];
        }
        g_HumanDrawRebuildFlag = 0;
        CActionEvent* event = Begin("L0001", 0);
        ASSERT_NE(event, nullptr);
        event->DestroyNow();
        EXPECT_EQ(lights->charaFileNo, 11) << c.bankBefore;
        EXPECT_EQ(lights->stageFileNo, 13) << c.bankBefore;
        EXPECT_EQ(lights->scatterFileNo, 4) << c.bankBefore;
        EXPECT_EQ(lights->eventLighting, 0) << c.bankBefore;
        EXPECT_EQ(g_HumanDrawRebuildFlag, 1) << c.bankBefore;
        EXPECT_EQ(lights->bankNo, c.bankBefore ? 6 : 5);
        if (!c.bankBefore) {
            // The light files asked for apply when they come in.
            lights->LoadPointLightBank(files[7].data(), uint32_t(files[7].size()), "b.plb");
            EXPECT_EQ(lights->bankNo, 6);
        }
        lights->DestroyNow();
        stage->DestroyNow();
    }
    if (madeScratch) vqd::scratch_block_release();
}

TEST_F(EventTest, ASceneAfterAMovieRunsOnTheMoviesClockAtHalfSpeedAndEndsWhenTheMovieDoes) {
    AuthDescriptionSpec spec;
    spec.sections = {{0, 100}};
    spec.cuts = {{0, 100}};
    spec.end_time = 100;
    AuthNodeSpec node;
    node.kind = 5;
    spec.top = {node};
    ScenePack scene;
    scene.auth = zelk_test::write_auth_description(spec);
    scene.sections = {zelk_test::write_auth_resources({})};
    WriteScene("M0001", scene);
    auto* movie = dynamic_cast<CActionMovie*>(CreateAction(kMovieActionId, nullptr));
    ASSERT_NE(movie, nullptr);
    CActionEvent* event = Begin("M0001", kEventStartNoCameraSwitch);  // sound sync asked for, but a movie runs
    ASSERT_NE(event, nullptr);
    ASSERT_TRUE(RunTo(event, kEventStatePlaying));
    EXPECT_EQ(event->soundSync, 0);
    EXPECT_NE(event->runtimeFlags & kEventFollowsMovie, 0u);
    EXPECT_NE(event->bgmListLoader, nullptr);  // without sound sync the preload lists come along
    EXPECT_FLOAT_EQ(event->requestedSpeed, 0.5f);
    for (int32_t g = 0; g < 4; ++g) EXPECT_FLOAT_EQ(manager->m_requestedGroupScale[g], 0.5f) << g;
    // After a movie the section and cut queries answer 0, and the cut-scene camera is not asked.
    EXPECT_EQ(event->GetSectionAt(500.0f), 0);
    EXPECT_EQ(event->GetCutAt(500.0f), 0);
    AuthCameraRecord record{};
    EXPECT_EQ(event->EvaluateCameras(&record), 0);
    // The time is the movie's (a movie that has not started stands at 0); it never ends the scene itself.
    event->time = 150.0f;
    Frame(event);
    EXPECT_FLOAT_EQ(event->time, 0.0f);
    EXPECT_EQ(event->state, kEventStatePlaying);
    movie->m_state = kMovieStateFinished;
    Frame(event);
    EXPECT_EQ(event->state, kEventStateRelease);
    event->DestroyNow();
    movie->DestroyNow();
}

TEST_F(EventTest, CrossingACutResetsEveryPlayerOnce) {
    CActionEvent* event = Playing({{0, 1000}}, {{0, 10}, {10, 20}}, 1000);
    ASSERT_NE(event, nullptr);
    auto* a = new Recorder(nullptr, "a");
    auto* b = new Recorder(nullptr, "b");
    a->firstChild = b;
    event->DestroyPlayerTree(event->playerTree);
    event->playerTree = a;
    event->cutIndex = 0;
    event->time = 9.0f;
    event->Update();  // the players see cut 0; 9.5 lies beside cut 1 and is raised to its start
    EXPECT_FLOAT_EQ(event->time, 10.0f);
    EXPECT_EQ(a->resets, 0);
    event->Update();  // the players see cut 1
    EXPECT_EQ(a->resets, 1);
    EXPECT_EQ(b->resets, 1);
    EXPECT_EQ(event->cutIndex, 1);
    event->Update();
    EXPECT_EQ(a->resets, 1);
    EXPECT_EQ(b->updates, 3);
}

TEST_F(EventTest, APlayerThatHoldsTheTimeStopsTheClock) {
    CActionEvent* event = Playing({{0, 1000}}, {}, 1000);
    ASSERT_NE(event, nullptr);
    auto* p = new Recorder(nullptr, "p");
    p->holdTime = true;
    event->DestroyPlayerTree(event->playerTree);
    event->playerTree = p;
    event->time = 3.0f;
    event->Update();
    EXPECT_FLOAT_EQ(event->time, 3.0f);
    p->holdTime = false;
    event->Update();
    EXPECT_FLOAT_EQ(event->time, 3.5f);
}

TEST_F(EventTest, AReducedRateRequestRunsAtThreeTicksWithOneAndAHalfSpeedUntilNoLongerRenewed) {
    CActionEvent* event = Playing({{0, 1000}}, {{10, 1000}}, 1000);  // one cut: no gap to snap over
    ASSERT_NE(event, nullptr);
    // A player that renews the request during the walk, as a common effect element does.
    struct Requester : Recorder {
        Requester() : Recorder(nullptr, "r") {}
        uint32_t Update(float t) override {
            if (asking && event != nullptr) event->RequestReducedRate();
            return Recorder::Update(t);
        }
        bool asking = true;
    };
    auto* r = new Requester();
    r->event = event;
    event->DestroyPlayerTree(event->playerTree);
    event->playerTree = r;
    manager->m_gameSpeed = 2;
    manager->m_speedRequestCount = 0;
    event->time = 8.5f;
    event->Update();
    EXPECT_EQ(event->reducedRateActive, 1);
    ASSERT_EQ(manager->m_speedRequestCount, 1);
    EXPECT_EQ(manager->m_speedRequests[0], 3);
    EXPECT_FLOAT_EQ(event->currentSpeed, 1.5f);
    EXPECT_FLOAT_EQ(event->requestedSpeed, 1.5f);
    for (int32_t g = 0; g < 4; ++g) EXPECT_FLOAT_EQ(manager->m_requestedGroupScale[g], 1.5f) << g;
    // 8.5 + 0.75 lies within a frame of the cut's start: while the rate is reduced it is raised to it.
    EXPECT_FLOAT_EQ(event->time, 10.0f);
    event->Update();
    EXPECT_FLOAT_EQ(event->time, 10.75f);
    EXPECT_EQ(manager->m_speedRequestCount, 1);  // pushed once while it lasts
    // No longer renewed: the rate is popped, the speeds go back to 1 and the time to a whole frame.
    r->asking = false;
    event->Update();
    EXPECT_EQ(event->reducedRateActive, 0);
    ASSERT_EQ(manager->m_speedRequestCount, 2);
    EXPECT_EQ(manager->m_speedRequests[1], kSpeedPop);
    EXPECT_FLOAT_EQ(event->currentSpeed, 1.0f);
    EXPECT_FLOAT_EQ(event->requestedSpeed, 1.0f);
    EXPECT_FLOAT_EQ(event->time, 12.0f);  // 10.75 + 0.75 = 11.5, raised to 12
    manager->m_speedRequestCount = 0;
    manager->m_gameSpeed = 1;
}

TEST_F(EventTest, ASkipRequestFadesForSixtyFramesThenReleases) {
    CActionEvent* event = Playing({{0, 1000}}, {}, 1000);
    ASSERT_NE(event, nullptr);
    CMission mission;
    mission.m_state = 3;
    event->RequestSkip();
    event->Update();  // no mission in state 3: nothing
    EXPECT_EQ(event->skipStarted, 0);
    CurrentMissionStandIn = &mission;
    event->Update();
    EXPECT_EQ(event->skipStarted, 1);
    int32_t frames = 1;
    while (event->state == kEventStatePlaying && frames < 100) {
        event->Update();
        ++frames;
    }
    EXPECT_EQ(frames, kEventSkipFadeFrames);
    EXPECT_EQ(event->state, kEventStateRelease);
}

TEST_F(EventTest, HoldingTheSkipButtonOpensThePopupOnlyAfterTheHoldLimit) {
    vqd::library_context* context = vqd::g_library_context;
    ASSERT_NE(context, nullptr);
    vqd::PadState pads[vqd::kPadStateCount] = {};
    context->input_device_table = pads;
    context->input_device_count = vqd::kPadStateCount;
    struct Case {
        uint32_t special;  // the mission's special flag grants at the first held frame
        int32_t frames;    // held frames until the popup opens
    };
    constexpr Case kCases[] = {{0, int32_t(kEventSkipHoldFrames) + 1}, {1, 1}};
    for (const Case& c : kCases) {
        new CActInputDeviceManager();
        CMission mission;
        mission.m_state = 3;
        CurrentMissionStandIn = &mission;
        g_MissionGlobals.specialFlag = c.special;
        CActionEvent* event = Playing({{0, 1000}}, {}, 1000);
        ASSERT_NE(event, nullptr);
        auto frame = [&] {
            g_pInputDeviceManager->PreUpdate();
            event->Update();
            g_pInputDeviceManager->PostUpdate();
        };
        pads[0].held = kEventSkipPopupButton;
        int32_t frames = 0;
        while (event->skipPopup == nullptr && frames < 400) {
            frame();
            ++frames;
        }
        EXPECT_EQ(frames, c.frames) << c.special;
        auto* popup = dynamic_cast<CActionCommonPopup*>(event->skipPopup);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->m_kind, 3);
        EXPECT_EQ(popup->m_value, 1);
        EXPECT_EQ(popup->m_openFlags, 7);
        EXPECT_EQ(popup->GetCallback(), static_cast<CActionCommonPopupCallback*>(event));
        EXPECT_EQ(event->state, kEventStatePlaying);  // the question holds the skip
        // No: the scene goes on; letting go of the button starts the hold again.
        event->OnPopupResult(0);
        pads[0].held = 0;
        frame();
        EXPECT_EQ(event->skipHold, 0u);
        EXPECT_EQ(event->skipStarted, 0);
        EXPECT_EQ(event->state, kEventStatePlaying);
        event->DestroyNow();
        delete g_pInputDeviceManager;
        g_MissionGlobals.specialFlag = 0;
        CurrentMissionStandIn = nullptr;
    }
    context->input_device_table = nullptr;
    context->input_device_count = 0;
}

TEST_F(EventTest, AScenesEndLeavesASkipPopupThatIsAlreadyGoneAlone) {
    vqd::library_context* context = vqd::g_library_context;
    ASSERT_NE(context, nullptr);
    vqd::PadState pads[vqd::kPadStateCount] = {};
    context->input_device_table = pads;
    context->input_device_count = vqd::kPadStateCount;
    new CActInputDeviceManager();
    CMission mission;
    mission.m_state = 3;
    CurrentMissionStandIn = &mission;
    g_MissionGlobals.specialFlag = 1;  // the question opens at the first held frame
    CActionEvent* event = Playing({{0, 1000}}, {}, 1000);
    ASSERT_NE(event, nullptr);
    pads[0].held = kEventSkipPopupButton;
    g_pInputDeviceManager->PreUpdate();
    event->Update();
    g_pInputDeviceManager->PostUpdate();
    CActionBase* popup = event->skipPopup;
    ASSERT_NE(popup, nullptr);
    // The popup goes without answering (the scene still holds it), then the scene ends.
    popup->DestroyNow();
    EXPECT_EQ(GetActionById(kCommonPopupId), nullptr);
    event->DestroyNow();
    EXPECT_EQ(GetActionEvent(), nullptr);
    delete g_pInputDeviceManager;
    g_MissionGlobals.specialFlag = 0;
    CurrentMissionStandIn = nullptr;
    context->input_device_table = nullptr;
    context->input_device_count = 0;
}

// The cancel button during a replay skips the scene at once and makes it the replay's last: the replay ends
// after it. Outside a replay the button does nothing.
TEST_F(EventTest, TheCancelButtonDuringAReplaySkipsTheSceneAndEndsTheReplayAfterIt) {
    vqd::library_context* context = vqd::g_library_context;
    ASSERT_NE(context, nullptr);
    vqd::PadState pads[vqd::kPadStateCount] = {};
    context->input_device_table = pads;
    context->input_device_count = vqd::kPadStateCount;
    struct Case {
        bool replay;
        uint32_t indexAfter;
        int32_t skipStarted;
    };
    for (const Case c : {Case{true, 3, 1}, Case{false, 0, 0}}) {
        g_eventReplayList = EventReplayList{};
        for (int32_t i = 0; i < 4; ++i) ASSERT_TRUE(AppendEventReplay(0, i, 0x40000u + uint32_t(i)));
        new CActInputDeviceManager();
        CMission mission;
        mission.m_state = 3;
        CurrentMissionStandIn = &mission;
        g_MissionGlobals.specialFlag = c.replay ? 1 : 0;
        CActionEvent* event = Playing({{0, 1000}}, {}, 1000);
        ASSERT_NE(event, nullptr);
        pads[0].held = pads[0].pressed = 1u << (uint32_t(CancelButtonIndex) & 31);
        for (int32_t frame = 0; frame < 3; ++frame) {
            g_pInputDeviceManager->PreUpdate();
            event->Update();
            g_pInputDeviceManager->PostUpdate();
        }
        EXPECT_EQ(g_eventReplayList.currentIndex, c.indexAfter) << c.replay;
        EXPECT_EQ(event->skipStarted, c.skipStarted) << c.replay;
        EXPECT_EQ(event->skipPopup, nullptr) << "no question is asked";
        pads[0].held = pads[0].pressed = 0;
        event->DestroyNow();
        delete g_pInputDeviceManager;
        g_MissionGlobals.specialFlag = 0;
        g_eventReplayList = EventReplayList{};
        CurrentMissionStandIn = nullptr;
    }
    context->input_device_table = nullptr;
    context->input_device_count = 0;
}

TEST_F(EventTest, ThePopupAnswerDecidesTheSkip) {
    CActionEvent* event = Playing({{0, 1000}}, {}, 1000);
    ASSERT_NE(event, nullptr);
    event->skipStarted = 1;
    event->skipPopup = event;  // any open popup
    event->OnPopupResult(0);
    EXPECT_EQ(event->skipStarted, 0);
    EXPECT_EQ(event->skipPopup, nullptr);
    event->skipStarted = 1;
    event->skipPopup = event;
    event->skipHold = 50;
    event->OnPopupResult(1);
    EXPECT_EQ(event->skipPopup, nullptr);
    EXPECT_EQ(event->skipCountdown, kEventSkipFadeFrames);
    EXPECT_EQ(event->skipHold, 0u);
    EXPECT_EQ(event->skipStarted, 1);
}

TEST_F(EventTest, CamerasAreSampledBelowPathsThatCarryThem) {
    struct Camera : Recorder {
        Camera(int32_t kind, float x) : Recorder(nullptr, "c"), kind(kind), x(x) {}
        int32_t GetKind() const override { return kind; }
        int32_t EvaluateCamera(AuthCameraRecord* r, float) override {
            r->sample.eye[0] = x;
            const vqd::cmm_matrix_stack* s = vqd::gs_current_matrix_stack();
            depth = s != nullptr ? s->depth : 0;
            return 1;
        }
        int32_t kind;
        float x;
        uint32_t depth = 0;
    };
    struct Path : Recorder {
        explicit Path(uint32_t flags) : Recorder(nullptr, "p") {
            std::memset(record, 0, sizeof record);
            std::memcpy(record + kAuthNodePathFlagsField, &flags, 4);
            node = record;
        }
        int32_t GetKind() const override { return int32_t(kAuthNodePath); }
        uint8_t record[128];
    };
    struct Case {
        uint32_t flags;
        float want;  // 0: no camera found
    };
    constexpr Case kCases[] = {{0, 0.0f}, {kAuthPathCarriesMainCamera, 2.0f}, {kAuthPathCarriesRippleCamera, 0.0f}};
    for (const Case& c : kCases) {
        CActionEvent* event = Playing({{0, 1000}}, {}, 1000);
        ASSERT_NE(event, nullptr);
        event->DestroyPlayerTree(event->playerTree);
        auto* path = new Path(c.flags);
        auto* main = new Camera(1, 2.0f);
        path->firstChild = main;
        event->playerTree = path;
        AuthCameraRecord record{};
        const int32_t found = event->EvaluateCameras(&record);
        EXPECT_EQ(found, c.want != 0.0f ? 1 : 0) << c.flags;
        EXPECT_FLOAT_EQ(record.sample.eye[0], c.want) << c.flags;
        if (found != 0) {
            EXPECT_EQ(main->depth, 4u);  // the identity, the path's copy, the camera's copy
        }
        EXPECT_EQ(path->updates, c.flags != 0 ? 1 : 0);  // each pass that may descend updates the path first
        event->DestroyNow();
    }
}

TEST_F(EventTest, ASceneCameraSamplesTheCameraMotionItsSectionPackLoadedForTheClipsResource) {
    AuthDescriptionSpec spec;
    spec.sections = {{0, 1000}};
    spec.end_time = 1000;
    spec.resources = {{kAuthResCameraMotion, 0x61}};
    AuthNodeSpec camera;
    camera.kind = kAuthNodeMainCamera;
    camera.elements = {zelk_test::auth_clip(0, 0x61, 0.0f, 1000.0f)};
    spec.top = {camera};
    ScenePack scene;
    scene.auth = zelk_test::write_auth_description(spec);
    // The section's resource list names the camera-motion file of resource 0x61.
    zelk_test::AuthResourceSpec res;
    res.records = {{0}};
    res.record_ids = {0x61};
    res.text = std::string("cam.cmt", 8);
    scene.sections = {zelk_test::write_auth_resources(res)};
    // A look-at path at 30 frames a second: eye x 1 at key 0, 5 at key 1.
    zelk_test::cmt_spec cmt;
    zelk_test::cmt_path path;
    path.rate = 30.0f;
    path.flags = zelk_test::kCmtFlagLookAt;
    const float e0[3] = {1, 0, 0}, e1[3] = {5, 0, 0}, target[3] = {0, 0, 10};
    path.keys = {zelk_test::cmt_look_at_key(e0, 1.0f, target, 0), zelk_test::cmt_look_at_key(e1, 1.0f, target, 0)};
    cmt.paths = {path};
    const std::vector<uint8_t> bytes = zelk_test::cmt_build(cmt);
    scene.sectionFiles = {{{"cam.cmt", std::string(bytes.begin(), bytes.end())}}};
    WriteScene("E0061", scene);
    // Camera-motion clips register in the graphics context.
    vqd::gs_context context;
    const bool ownContext = vqd::g_gs_context == nullptr;
    if (ownContext) vqd::g_gs_context = &context;
    // The scene (and its clips) goes before the context.
    struct Restore {
        CActionManager* actions;
        bool own;
        ~Restore() {
            actions->DestroyAll();
            if (own) vqd::g_gs_context = nullptr;
        }
    } restore{manager_, ownContext};
    CActionEvent* event = Begin("E0061", kEventStartNoSoundSync | kEventStartNoCameraSwitch);
    ASSERT_NE(event, nullptr);
    ASSERT_TRUE(RunTo(event, kEventStatePlaying));
    ASSERT_NE(event->playerTree, nullptr);
    ASSERT_EQ(event->playerTree->GetKind(), int32_t(kAuthNodeMainCamera));
    auto* track = static_cast<CAuthPlayCamera*>(event->playerTree);
    ASSERT_NE(track->cameraClips, nullptr);
    EXPECT_NE(track->cameraClips->data, nullptr);  // bound again once the section's resources were committed
    AuthCameraRecord record{};
    ASSERT_EQ(event->EvaluateCameras(&record), 1);
    const float t = std::fmin(event->time, 1.0f);
    EXPECT_NEAR(record.sample.eye[0], 1.0f + 4.0f * t, 1e-3f) << event->time;
    EXPECT_NEAR(record.sample.target[2], 10.0f, 1e-3f);
}

TEST_F(EventTest, TheSeaFrameFollowsTheSceneTimeWhileTheSceneExists) {
    CActionEvent* event = Playing({{0, 1000}}, {}, 1000);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(EffectSeaFrameBase::Current(), &event->seaFrame);
    event->time = 12.0f;
    event->Update();
    EXPECT_FLOAT_EQ(EffectSeaFrameBase::Current()->GetFrame(), 12.5f);
    {
        EffectSeaFramePlay later;
        later.frame = 3.0f;
        EXPECT_EQ(EffectSeaFrameBase::Current(), &event->seaFrame);  // a source counts once it is pushed
        later.Push();
        EXPECT_EQ(EffectSeaFrameBase::Current(), &later);
    }
    EXPECT_EQ(EffectSeaFrameBase::Current(), &event->seaFrame);
    event->DestroyNow();
    EXPECT_EQ(EffectSeaFrameBase::Current(), nullptr);
}

// ---- draw nodes

TEST_F(EventTest, TheSceneMakesSevenWholeTreeNodesWithTheirPasses) {
    CActionEvent* event = Begin("D0001", kEventStartHold);
    ASSERT_NE(event, nullptr);
    event->CreateDrawNode();
    std::vector<uint32_t> masks;
    int32_t glareOrder = -1;
    for (CDrawBase* n = event->DrawList().next_owner(); n != nullptr; n = n->OwnerLink().next_owner()) {
        masks.push_back(n->GetPassMask());
        if (n->GetPassMask() == kAuthMaskGlare) {
            glareOrder = n->m_sortKeyOpaque;
        } else {
            EXPECT_EQ(n->m_sortKeyOpaque, 0);
        }
    }
    std::sort(masks.begin(), masks.end());
    EXPECT_EQ(masks, (std::vector<uint32_t>{0x2, 0x4, 0x8, 0x10, 0x40, 0x400, 0x2000}));
    EXPECT_EQ(glareOrder, kAuthGlareOpaqueOrder);
}

TEST_F(EventTest, WholeTreeNodesDrawEveryPlayerAndSortedNodesOnlyTheirsWhilePlaying) {
    CActionEvent* event = Begin("D0002", kEventStartHold);
    ASSERT_NE(event, nullptr);
    std::vector<std::string> log;
    auto* a = new Recorder(&log, "a");
    auto* b = new Recorder(&log, "b");
    auto* c = new Recorder(&log, "c");
    a->firstChild = b;
    a->nextSibling = c;
    event->playerTree = a;
    CAuthDrawOpaque opaque(event, nullptr);
    CAuthDrawGlare glare(event, nullptr);
    auto* visible = new CAuthVisibleSort(event);
    visible->player = b;
    auto* sort = new CAuthDrawSort(event, visible);
    sort->player = b;
    auto* lum = new CAuthDrawSortLuminanceMap(event, visible);
    lum->player = b;
    const vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack();
    ASSERT_NE(stack, nullptr);
    const uint32_t depth = stack->depth;
    opaque.Draw();
    glare.Draw();
    EXPECT_EQ(log, (std::vector<std::string>{"a0", "b0", "c0", "a10", "b10", "c10"}));
    log.clear();
    for (int32_t state : {25, kEventStateReady, kEventStateRelease}) {
        event->state = state;
        sort->Draw();
        lum->Draw();
    }
    EXPECT_TRUE(log.empty());
    event->state = kEventStatePlaying;
    sort->Draw();
    lum->Draw();
    EXPECT_EQ(log, (std::vector<std::string>{"b1", "b5"}));
    EXPECT_EQ(stack->depth, depth);
    // The depth is stored in both sorted nodes, also for a player that is not drawn.
    b->drawn = 0;
    b->depth_ = 4.25f;
    EXPECT_EQ(visible->UpdateVisibility(), 0);
    for (CDrawBase* n : {static_cast<CDrawBase*>(sort), static_cast<CDrawBase*>(lum)})
        EXPECT_FLOAT_EQ(n->m_cameraDepth[0], 4.25f);
    b->drawn = 1;
    EXPECT_EQ(visible->UpdateVisibility(), 1);
    delete sort;
    delete lum;
    delete visible;
    event->state = kEventStateIdle;
}

TEST_F(EventTest, ScenePassesOnSeveralThreadsDrawTheTreeAtOnce) {
    CActionEvent* event = Begin("D0004", kEventStartHold);
    ASSERT_NE(event, nullptr);
    struct Counting : CAuthPlayBase {
        void Draw(int32_t pass) override { draws[pass].fetch_add(1, std::memory_order_relaxed); }
        std::atomic<int32_t> draws[11] = {};
    };
    auto* a = new Counting();
    auto* b = new Counting();
    a->firstChild = b;
    event->playerTree = a;
    event->state = kEventStatePlaying;
    CAuthDrawOpaque opaque(event, nullptr);
    CAuthDrawShadowMapLayer0 shadow(event, nullptr);
    auto* visible = new CAuthVisibleSort(event);
    auto* sort = new CAuthDrawSort(event, visible);
    sort->player = b;
    constexpr int32_t kRounds = 2000;
    std::vector<std::thread> threads;
    for (CDrawBase* node : {static_cast<CDrawBase*>(&opaque), static_cast<CDrawBase*>(&shadow),
                            static_cast<CDrawBase*>(sort), static_cast<CDrawBase*>(&opaque)})
        threads.emplace_back([node] {
            for (int32_t i = 0; i < kRounds; ++i) node->Draw();
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(a->draws[kAuthPassOpaque].load(), 2 * kRounds);
    EXPECT_EQ(b->draws[kAuthPassOpaque].load(), 2 * kRounds);
    EXPECT_EQ(b->draws[kAuthPassShadowMapLayer0].load(), kRounds);
    EXPECT_EQ(b->draws[kAuthPassSort].load(), kRounds);
    EXPECT_EQ(a->draws[kAuthPassSort].load(), 0);
    delete sort;
    delete visible;
    event->state = kEventStateIdle;
}

TEST_F(EventTest, WithoutATreeTheWholeTreeNodesDrawNothing) {
    CActionEvent* event = Begin("D0003", kEventStartHold);
    ASSERT_NE(event, nullptr);
    CAuthDrawOpaque opaque(event, nullptr);
    opaque.Draw();
    CAuthDrawOpaque orphan(nullptr, nullptr);
    orphan.Draw();
    CAuthVisibleSort visible(event);
    EXPECT_EQ(visible.UpdateVisibility(), 0);
}

// ---- the end-card pictures

TEST_F(EventTest, EndCardPicturesFadeInTurnAndTheActionRemovesItself) {
    auto* kan = dynamic_cast<CActionEventKan*>(CreateAction(kActionIdEventKan, nullptr));
    ASSERT_NE(kan, nullptr);
    for (int i = 0; i < 20 && kan->state != 2; ++i) {
        files->WaitAll();
        files->Update();
        kan->Update();
    }
    ASSERT_EQ(kan->state, 2);
    struct Case {
        int32_t n;
        float a0, a1;
    };
    constexpr Case kCases[] = {{0, 0.0f, 0.0f},   {15, 0.5f, 0.0f},  {30, 1.0f, 0.0f},  {149, 1.0f, 0.0f},
                               {150, 1.0f, 1.0f}, {165, 0.5f, 1.0f}, {180, 0.0f, 1.0f}, {269, 0.0f, 1.0f},
                               {285, 0.0f, 0.5f}, {299, 0.0f, 1.0f / 30.0f}};
    for (const Case& c : kCases) {
        kan->frameCounter = c.n;
        kan->Update();
        EXPECT_NEAR(kan->alphas[0], c.a0, 1e-6f) << c.n;
        EXPECT_NEAR(kan->alphas[1], c.a1, 1e-6f) << c.n;
        EXPECT_EQ(kan->state, 2) << c.n;
    }
    kan->frameCounter = 300;
    kan->Update();
    EXPECT_EQ(kan->state, 3);
    EXPECT_NE(kan->GetFlags() & kActionFlagKilled, 0u);
}

TEST_F(EventTest, EndCardDrawsTheSecondPictureUnderTheFirstAndLeavesOutOneThatFailedToLoad) {
    zelk_test::ScopedGraphics graphics(false);  // on the file system fixture's handle table
    zelk_test::ScopedBatchList batch;            // a 16:9 display: layout coordinates reach the draw unmapped
    struct Case {
        bool firstExists;
        size_t quads;
    };
    constexpr Case kCases[] = {{true, 2}, {false, 1}};
    for (const Case& c : kCases) {
        dir_.write("data/2d/picture/kan_1.dds", zelk_test::small_dds(2));
        if (c.firstExists) dir_.write("data/2d/picture/kan_0.dds", zelk_test::small_dds(1));
        auto* kan = dynamic_cast<CActionEventKan*>(CreateAction(kActionIdEventKan, nullptr));
        ASSERT_NE(kan, nullptr);
        for (int i = 0; i < 20 && kan->state != 2; ++i) {
            files->WaitAll();
            files->Update();
            kan->Update();
        }
        ASSERT_EQ(kan->state, 2);
        ASSERT_GE(kan->pictures[1]->texture, 0);
        kan->frameCounter = 160;  // picture 0 fading out over picture 1
        kan->Update();
        zelk_test::recording_context recorder;
        kan->Draw();
        const std::vector<zelk_test::DrawnQuad> q = zelk_test::immediate_quads(recorder);
        ASSERT_EQ(q.size(), c.quads) << c.firstExists;
        // Picture 1 (fully shown) first, so that picture 0 lies on top.
        EXPECT_EQ(q[0].colour[0] >> 24, 255u);
        EXPECT_FLOAT_EQ(q[0].left(), 256.0f);
        EXPECT_FLOAT_EQ(q[0].width(), 1024.0f);
        EXPECT_FLOAT_EQ(q[0].height(), 512.0f);
        if (c.quads == 2) {
            EXPECT_EQ(q[1].colour[0] >> 24, uint32_t(255.0f * (1.0f - 10.0f / 30.0f)));
        }
        kan->DestroyNow();
        std::remove(dir_.file("data/2d/picture/kan_0.dds").c_str());
    }
}

// Sections and cuts hold the half-open spans [start, end): a time on a boundary belongs to the later one, and
// the end of the last to none. Cut n exists for n in 0..count-1 only; the last section is the one before the count.
TEST_F(EventTest, SectionAndCutQueriesTakeHalfOpenSpans) {
    CActionEvent* event = Playing({{0, 5}, {5, 10}}, {{0, 5}, {5, 10}}, 10);
    ASSERT_NE(event, nullptr);
    struct Case {
        float t;
        int32_t span;
    };
    const Case cases[] = {{0.0f, 0}, {4.5f, 0}, {5.0f, 1}, {9.5f, 1}, {10.0f, -1}, {-0.5f, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(event->GetSectionAt(c.t), c.span) << c.t;
        EXPECT_EQ(event->GetCutAt(c.t), c.span) << c.t;
    }
    EXPECT_NE(event->GetCut(1), nullptr);
    EXPECT_EQ(event->GetCut(2), nullptr);
    EXPECT_EQ(event->GetCut(-1), nullptr);
    EXPECT_EQ(event->IsLastSection(0), 0);
    EXPECT_EQ(event->IsLastSection(1), 1);
    EXPECT_EQ(event->IsLastSection(2), 0);
}

// With a speed table the scene time follows the stream through it: between entries by interpolation, and
// from the last entry on at the last value, never reading past the table.
TEST_F(EventTest, AStreamTimeAtTheSpeedTablesLastEntryTakesItsLastValue) {
    AuthDescriptionSpec spec;
    spec.sections = {{0, 1000}};
    spec.end_time = 1000;
    AuthNodeSpec node;
    node.kind = 5;
    spec.top = {node};
    auto word = [](float f) {
        uint32_t w;
        std::memcpy(&w, &f, 4);
        return std::string{char(w >> 24), char(w >> 16), char(w >> 8), char(w)};
    };
    std::string speeds(32, '\0');
    speeds[19] = 3;
    speeds += word(0.0f) + word(2.0f) + word(4.0f);
    ScenePack scene;
    scene.auth = zelk_test::write_auth_description(spec);
    scene.sections = {zelk_test::write_auth_resources({})};
    scene.unknown = {{"t.spd", speeds}};
    scene.lists = false;
    WriteScene("V0001", scene);
    AddStream("data/auth/V0001/V0001.adx", 60000);
    CActionEvent* event = Begin("V0001", kEventStartNoCameraSwitch);
    ASSERT_NE(event, nullptr);
    ASSERT_TRUE(RunTo(event, kEventStatePlaying, 700));
    ASSERT_EQ(event->speedCount, 3u);
    // The stream passes frames 2, 2.5 and 3 on its way: once the time has reached the last value it stays.
    bool reached = false;
    for (int i = 0; i < 20; ++i) {
        Frame(event);
        EXPECT_LE(event->time, 4.0f) << i;
        if (reached) {
            EXPECT_EQ(event->time, 4.0f) << i;
        }
        reached = reached || event->time == 4.0f;
    }
    EXPECT_TRUE(reached);
}

// A timing table that is shorter than its 32-byte header, or whose values do not all fit, is taken as no
// table; a later table of a kind replaces the earlier one, and a bad later one leaves none.
TEST_F(EventTest, TimingTablesThatDoNotHoldTheirValuesLeaveNoTable) {
    auto table = [](std::vector<float> values, uint32_t claimed, size_t size = 0) {
        std::string s(32, '\0');
        s[16] = char(claimed >> 24);
        s[19] = char(claimed);
        for (float f : values) {
            uint32_t w;
            std::memcpy(&w, &f, 4);
            s += std::string{char(w >> 24), char(w >> 16), char(w >> 8), char(w)};
        }
        if (size != 0) s.resize(size);
        return s;
    };
    struct Case {
        const char* scene;
        std::vector<zelk_test::ParMember> members;
        uint32_t speeds, intros;
    };
    const Case cases[] = {
        {"U0011", {{"t.spd", table({}, 1, 24)}}, 0, 0},
        {"U0013", {{"a.ind", table({12.0f}, 1)}, {"b.ind", table({7.0f, 8.0f}, 2)}}, 0, 2},
        {"U0014", {{"a.ind", table({12.0f}, 1)}, {"b.ind", table({}, 1, 24)}}, 0, 0},
    };
    for (const Case& c : cases) {
        AuthDescriptionSpec spec;
        spec.end_time = 10;
        ScenePack scene;
        scene.auth = zelk_test::write_auth_description(spec);
        scene.unknown = c.members;
        WriteScene(c.scene, scene);
        CActionEvent* event = Begin(c.scene, kEventStartHold | kEventStartNoSoundSync);
        ASSERT_NE(event, nullptr);
        ASSERT_TRUE(RunTo(event, kEventStateReady)) << c.scene;
        EXPECT_EQ(event->speedCount, c.speeds) << c.scene;
        EXPECT_EQ(event->GetIntroTableCount(), c.intros) << c.scene;
        if (c.intros == 2) {
            EXPECT_EQ(event->GetIntroTableValue(1), 8.0f);
        }
        event->DestroyNow();
    }
}

// A section's resource file may name descriptions without holding their array (its records offset 0): the
// section binds nothing of it and the scene plays on.
TEST_F(EventTest, ASectionResourceFileWithoutItsRecordArrayBindsNothing) {
    AuthDescriptionSpec spec;
    spec.sections = {{0, 100}};
    spec.resources = {{2, 0x51}};  // a resource the descriptions would be matched against
    spec.end_time = 100;
    AuthNodeSpec node;
    node.kind = 5;
    spec.top = {node};
    zelk_test::AuthResourceSpec resources;
    resources.records.resize(3);
    resources.no_record_array = true;
    ScenePack scene;
    scene.auth = zelk_test::write_auth_description(spec);
    scene.sections = {zelk_test::write_auth_resources(resources)};
    WriteScene("R0001", scene);
    CActionEvent* event = Begin("R0001", kEventStartNoSoundSync | kEventStartNoCameraSwitch);
    ASSERT_NE(event, nullptr);
    ASSERT_TRUE(RunTo(event, kEventStatePlaying));
    for (int i = 0; i < 4; ++i) Frame(event);
    EXPECT_EQ(event->state, kEventStatePlaying);
    EXPECT_EQ(event->boundSection, 0);
}

}  // namespace event_test
}  // namespace
