// The chase manager starting its game by itself once every shared resource is there: the chase music playing
// from a stream file, the motion manager idle, its three cue sheets and the sea, both layouts, the caption
// picture and the chase's world object kind, all loaded through the action manager's frames; and staying in
// its loading state while any one of them is missing, then starting once one that can still come arrives.
// (A caption picture still on its way is not a row: its read comes before the layouts' texture packs on the
// one reader, so holding it holds them too.)
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/gs/display_manager.h"
#include "engine/gs/gs_init.h"
#include "engine/system/par_archive.h"
#include "platform/gpu/control.h"
#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/effect/effect_sea.h"
#include "src/minigame/32BoatChase/mgbc_game.h"
#include "src/minigame/32BoatChase/mgbc_manager.h"
#include "src/motion/motion_manager.h"
#include "src/motion/motion_tables.h"
#include "src/msg/scenario_state.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object_manager.h"
#include "tests/engine/gs/gs_small_config.h"
#include "tests/support/boat_chase_course_writer.h"
#include "tests/support/csb_writer.h"
#include "tests/support/gmd_writer.h"
#include "tests/support/layout_tex_writer.h"
#include "tests/support/par_writer.h"
#include "tests/support/rop_writer.h"
#include "tests/support/stream_fixture.h"

namespace {
namespace mgbc_manager_start_test {

// What one row leaves out of the chase's shared resources.
enum class Missing { Nothing, Music, MotionIdle, CueSheet, Sea, Layout, CaptionTexture, WorldObject };

// File access that keeps every read of the files under one path waiting until it is let go, so that their
// loads stay in flight while the other files arrive.
class HoldingAccess : public vqd::isl_file_access {
public:
    HoldingAccess(vqd::isl_file_access* inner, std::string prefix) : inner_(inner), prefix_(std::move(prefix)) {}
    bool open_read(const char* path, uint32_t file) override {
        if (!prefix_.empty() && std::string(path).rfind(prefix_, 0) == 0) {
            std::lock_guard<std::mutex> lock(mutex_);
            held_.insert(file);
        }
        return inner_->open_read(path, file);
    }
    bool open_write(const char* path, uint32_t file) override { return inner_->open_write(path, file); }
    bool remove(const char* path) override { return inner_->remove(path); }
    bool close(uint32_t file) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            held_.erase(file);
        }
        return inner_->close(file);
    }
    bool exists(const char* path) override { return inner_->exists(path); }
    int64_t read(uint32_t file, void* buffer, uint32_t count) override {
        Wait(file);
        return inner_->read(file, buffer, count);
    }
    int64_t write(uint32_t file, const void* buffer, uint32_t count) override { return inner_->write(file, buffer, count); }
    int64_t size(uint32_t file) override { return inner_->size(file); }
    int64_t seek(uint32_t file, int64_t offset, uint32_t origin) override { return inner_->seek(file, offset, origin); }
    int64_t read_at(uint32_t file, void* buffer, uint32_t count, uint64_t offset) override {
        Wait(file);
        return inner_->read_at(file, buffer, count, offset);
    }
    void Release() {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    void Wait(uint32_t file) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (held_.count(file) != 0) changed_.wait(lock, [this] { return released_; });
    }
    vqd::isl_file_access* inner_;
    std::string prefix_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::set<uint32_t> held_;
    bool released_ = false;
};

class MgBcManagerStart : public zelk_test::StreamTest {
protected:
    void SetUp() override {
        StreamTest::SetUp();
        plat::gpu::control().reset();
        get_display_info().reset();
        get_display_info().current_mode() = {};
        config = gs_test::small_config();
        ASSERT_GE(vqd::gs_init(&config), 0);
        StartActions();
        CScenarioState::SetNamedFlag(kBcAltCourseFlag, 0);

        std::vector<zelk_test::BoatChaseParamSpec> entries(4);
        zelk_test::BoatChaseRoutePointSpec start;
        const std::string course = zelk_test::WriteBoatChaseCourse({start}, 0);
        const std::string params = zelk_test::WriteBoatChaseParams(entries);
        coursePack = zelk_test::write_par({{"bc.par", zelk_test::write_par({{"00.bcd", course}, {"00.bin", params},
                                                                              {"01.bcd", course}, {"01.bin", params}})}});
        courseMount = vqd::archive_mount("data/minigame/bc", coursePack.data(), coursePack.size(), 0, vqd::kArchiveOnMemory);
        ASSERT_NE(courseMount, 0u);
    }
    void TearDown() override {
        if (holding != nullptr) {
            holding->Release();
            files_->WaitAll();
        }
        if (manager_ != nullptr) manager_->DestroyAll();
        sea.reset();
        ShutdownReactiveObjects();
        if (objectMount != 0) vqd::archive_unmount(objectMount);
        if (courseMount != 0) vqd::archive_unmount(courseMount);
        CScenarioState::SetNamedFlag(kBcAltCourseFlag, 0);
        ScreenFadeReset();
        if (holding != nullptr) vqd::file_access_set(access_);
        StreamTest::TearDown();
        holding.reset();
        vqd::gs_shutdown();
        plat::gpu::control().reset();
    }
    // Every shared resource of the chase made ready but the one left out.
    // The caption picture is written at `captionOnDisc`.
    void Provide(Missing missing, const char* captionOnDisc = kBcCaptionTexture) {
        if (missing != Missing::Music) AddStream("data/snda2/stream/btlbgm_chase_boat.adx", 0);  // endless
        ASSERT_EQ(snd_stream::Start(snd_stream::kConfigNormal), 1);
        std::vector<zelk_test::SoundDefSheet> sheets;
        const char* names[] = {"chase_effects", "chase_rival_voices", "chase_player_voices"};
        for (int i = 0; i < 3; ++i) {
            if (missing != Missing::CueSheet || i != 2) WriteSheet(names[i], zelk_test::numbered_cues(16, 0, 0));
            sheets.push_back({kBcCueSheets[i], names[i]});
        }
        InstallTable(sheets);
        if (missing != Missing::Sea) sea = std::make_unique<EffectSea>();  // the instance the chase looks for
        for (const char* name : {kBcHudLayout, kBcCaptionLayout})
            if (missing != Missing::Layout || name != kBcCaptionLayout)
                dir_.write(std::string("data/2d/cse/") + name + ".csb", zelk_test::write_csb(zelk_test::simple_csb(2)));
        dir_.write(captionOnDisc, zelk_test::small_dds());
        // The world object kind: its row and model in the parameter pack, asked for as the chase's spawns
        // would ask (no arms-dispose action runs here).
        zelk_test::RopSpec spec;
        spec.rows = {zelk_test::rop_row(kBcWorldObjectKind, 0)};
        zelk_test::RopModel model;
        model.name = "object/acyam2000.gmd";
        spec.models = {model};
        const std::vector<uint8_t> rop = zelk_test::rop_build(spec, false);
        std::vector<zelk_test::ParMember> members = {{"robj_parameter.rop", std::string(rop.begin(), rop.end())}};
        zelk_test::gmd_spec gmd;
        gmd.name = "acyam2000";
        const std::vector<uint8_t> bytes = zelk_test::gmd_build_file(gmd);
        members.push_back({"object/acyam2000.gmd", std::string(bytes.begin(), bytes.end())});
        objectPack = zelk_test::write_par(members);
        objectMount = vqd::archive_mount("data/reactive_obj", objectPack.data(), objectPack.size(), 0, vqd::kArchiveOnMemory);
        ASSERT_NE(objectMount, 0u);
        StartReactiveObjects();
        Pump();
        ASSERT_TRUE(IsReactiveObjectLayerReady());
        if (missing != Missing::WorldObject) RequestReactiveObjectByName(kBcWorldObjectKind, 0, 1);
        Pump();
        motions = new MotionManager(4, 2, 2, kActionNoParent);
        std::string held;
        if (missing == Missing::MotionIdle) held = OtherArchivePath();
        if (!held.empty()) {
            holding = std::make_unique<HoldingAccess>(access_, held);
            vqd::file_access_set(holding.get());
        }
    }
    // A motion archive other than the chase's, asked for once every file of the chase has arrived; its read
    // is held, so the motion manager stays busy with it.
    static std::string OtherArchivePath() {
        const char* name = Motion::ArchiveTableName(kOtherArchive);
        return std::string(Motion::kMotionFolder) + (name != nullptr ? name : std::to_string(kOtherArchive));
    }
    void RequestOtherArchive() {
        dir_.write(OtherArchivePath(), zelk_test::write_par({{"none.gmt", "x"}}));
        motions->RequestArchive(kOtherArchive, false, false);
    }
    static constexpr int32_t kOtherArchive = 25;
    // The shared resources that are not there yet, as the test sees them.
    std::vector<Missing> Missed(const CActionMgBcMan& manager) const {
        std::vector<Missing> out;
        if (!snd_stream::IsPlaying(manager.GetMusic())) out.push_back(Missing::Music);
        if (!motions->IsIdle()) out.push_back(Missing::MotionIdle);
        for (uint32_t sheet : kBcCueSheets)
            if (snd_cue::IsSheetReady(sheet) == 0) {
                out.push_back(Missing::CueSheet);
                break;
            }
        if (EffectSea::Instance() == nullptr) out.push_back(Missing::Sea);
        if (manager.GetLayout(0) == nullptr || manager.GetLayout(1) == nullptr) out.push_back(Missing::Layout);
        if (manager.GetCaptionTextureId() == -1) out.push_back(Missing::CaptionTexture);
        uint8_t key[16];
        MakeUpperNameKey16(kBcWorldObjectKind, key);
        if (IsReactiveObjectResourceReady(key) != 4) out.push_back(Missing::WorldObject);
        return out;
    }
    // What a row left out arrives, when it can.
    bool Supply(Missing missing) {
        switch (missing) {
            case Missing::MotionIdle:
                holding->Release();
                return true;
            case Missing::Sea:
                sea = std::make_unique<EffectSea>();
                return true;
            case Missing::WorldObject:
                RequestReactiveObjectByName(kBcWorldObjectKind, 0, 1);
                return true;
            default:
                return false;
        }
    }
    void Pump() {
        for (int i = 0; i < 50; ++i) {
            files_->WaitAll();
            files_->Update();
        }
    }
    // One frame of the whole action manager, the file manager, the sound core and the stream system.
    void Frame() {
        manager_->RunFrame();
        files_->Update();
        snd_cue::Update();
        StreamFrames(1);
    }
    // Frames until the manager has left its loading state, for at least that many frames and that long (a
    // frame whose file manager waits on a held read takes a while of its own).
    bool FramesUntilStarted(const CActionMgBcMan* manager, int frames, int milliseconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        for (int i = 0; i < frames || std::chrono::steady_clock::now() < end; ++i) {
            Frame();
            if (manager->GetState() != eBcManLoading) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    vqd::gs_config config{};
    std::string coursePack, objectPack;
    uint32_t courseMount = 0, objectMount = 0;
    std::unique_ptr<EffectSea> sea;
    MotionManager* motions = nullptr;
    std::unique_ptr<HoldingAccess> holding;
};

struct Row {
    const char* name;
    Missing missing;
};

class MgBcManagerStartRow : public MgBcManagerStart, public ::testing::WithParamInterface<Row> {};

TEST_P(MgBcManagerStartRow, TheGameStartsOnlyWhenEverySharedResourceHasLoaded) {
    const Missing missing = GetParam().missing;
    Provide(missing);
    ASSERT_NE(CreateAction(kActionIdMini32BoatChase, nullptr), nullptr);
    const auto* manager = dynamic_cast<CActionMgBcMan*>(GetActionById(kActionIdMgBcMan));
    const auto* game = dynamic_cast<CActionMgBcGame*>(GetActionById(kActionIdMgBcGame));
    ASSERT_TRUE(manager != nullptr && game != nullptr);
    if (missing == Missing::MotionIdle) {
        // The chase's own files arrive first (file and sound frames alone), then the other archive is asked for.
        ASSERT_TRUE(zelk_test::eventually([this] {
            files_->Update();
            snd_cue::Update();
            return !files_->HasPendingRequests();
        }));
        RequestOtherArchive();
    }
    if (missing == Missing::Nothing) {
        EXPECT_TRUE(FramesUntilStarted(manager, 1, 10000));
        EXPECT_EQ(manager->GetState(), eBcManRunning);
        EXPECT_NE(game->GetState(), eBcGameIdle) << "the game has begun";
        EXPECT_TRUE(Missed(*manager).empty());
        return;
    }
    // Long enough for every other file to arrive: the chase still waits.
    EXPECT_FALSE(FramesUntilStarted(manager, 5, 300));
    EXPECT_EQ(game->GetState(), eBcGameIdle);
    EXPECT_EQ(Missed(*manager), std::vector<Missing>{missing}) << "only the row's resource is missing";
    if (!Supply(missing)) return;
    EXPECT_TRUE(FramesUntilStarted(manager, 1, 10000)) << "the chase starts once it has arrived";
    EXPECT_EQ(manager->GetState(), eBcManRunning);
}

INSTANTIATE_TEST_SUITE_P(Rows, MgBcManagerStartRow,
                         ::testing::Values(Row{"EverythingLoaded", Missing::Nothing}, Row{"MusicNeverPlays", Missing::Music},
                                           Row{"MotionManagerStillLoading", Missing::MotionIdle},
                                           Row{"CueSheetNeverLoads", Missing::CueSheet}, Row{"NoSea", Missing::Sea},
                                           Row{"LayoutNeverBuilds", Missing::Layout},
                                           Row{"WorldObjectKindNotLoaded", Missing::WorldObject}),
                         [](const ::testing::TestParamInfo<Row>& info) { return info.param.name; });

// The chapter caption picture is the alternate course's own when named flag 5 is set: with only the course's
// picture on disc, the chase starts with a caption texture.
struct CaptionRow {
    const char* name;
    bool altCourse;
    const char* onDisc;
};

class MgBcManagerCaptionRow : public MgBcManagerStart, public ::testing::WithParamInterface<CaptionRow> {};

TEST_P(MgBcManagerCaptionRow, TheCaptionPictureFollowsTheCourse) {
    const CaptionRow& row = GetParam();
    CScenarioState::SetNamedFlag(kBcAltCourseFlag, row.altCourse ? 1 : 0);
    Provide(Missing::Nothing, row.onDisc);
    ASSERT_NE(CreateAction(kActionIdMini32BoatChase, nullptr), nullptr);
    const auto* manager = dynamic_cast<CActionMgBcMan*>(GetActionById(kActionIdMgBcMan));
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(FramesUntilStarted(manager, 1, 10000));
    EXPECT_NE(manager->GetCaptionTextureId(), -1) << "the course's picture was the one read";
}

INSTANTIATE_TEST_SUITE_P(Rows, MgBcManagerCaptionRow,
                         ::testing::Values(CaptionRow{"MainCourse", false, kBcCaptionTexture},
                                           CaptionRow{"AltCourse", true, kBcCaptionTextureAlt}),
                         [](const ::testing::TestParamInfo<CaptionRow>& info) { return info.param.name; });

}  // namespace mgbc_manager_start_test
}  // namespace
