/*
 * Drives the input recorder one Step at a time and checks the files it writes and the state it
 * restores from them. A request such as StartRecording or LoadForPlayback is noted when called and
 * applied by the following Step, so a test steps before it checks the new state. While recording,
 * Step takes an input block in and stores it with the player's position and angle in a ring of
 * 18000 records; while playing, it writes the block out and moves the player. A file is the save
 * data snapshot followed by the whole ring, oldest record first. Loading also needs the file
 * manager to run between two Steps, which LoadSteps arranges.
 */
#include "src/input_recorder.h"

#include <gtest/gtest.h>

#include "tests/support/fighter_slots.h"
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/input/input_clock.h"
#include "engine/input/input_device.h"
#include "engine/input/pad_update.h"
#include "platform/os/known_folder.h"
#include "platform/pad/control.h"
#include "platform/window/control.h"
#include "platform/window/window.h"
#include "src/fighter/fighter.h"
#include "src/motion/human_motion.h"
#include "src/file/file_base.h"
#include "src/file/file_manager.h"
#include "src/save_data/save_data.h"
#include "tests/support/file_system_fixture.h"
#include "tests/support/input_files.h"
#include "tests/support/temp_dir.h"

namespace {

// Time as the input layer sees it. The pad test moves it by hand, 16667 a frame, so pad updates
// are timed by the script and not by the machine.
int64_t g_now = 0;
int64_t Clock() { return g_now; }

// The recorder in a temporary working folder with the engine's file system, a live save data object and a
// player fighter.
class Recorder : public zelk_test::FileSystemTest {
protected:
    zelk_test::TestFighterSlots fighterSlots;
    // The folder changes before the recorder is used because its paths, such as save/record_data,
    // are relative and ReadFile looks for them under m_dir. The save data, the player and the file
    // manager are in place before InputRecorderCreate, so they exist from the recorder's first
    // Step.
    void SetUp() override {
        FileSystemTest::SetUp();
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
        m_cwd = cwd;
        ASSERT_EQ(chdir(m_dir.path().c_str()), 0);
        // The filler differs from a zeroed snapshot and from the 0x11, 0x22 and 0x33 used further
        // down, so one byte of the image tells which source it came from.
        std::memset(m_live.m_image, 0x5A, sizeof(m_live.m_image));
        g_pSaveData = &m_live;
        fighterSlots.SetPlayer(&m_player);
        m_files = new CFileManager(16);
        m_files->m_loadingMode = 1;
        m_files->m_stepsPerFrame = kFileManagerNoStepLimit;
        g_pFileManager = m_files;
        InputRecorderCreate();
        m_recorder = GetInputRecorder();
        ASSERT_NE(m_recorder, nullptr);
    }
    // The recorder goes first, while the file manager it loads through and the save data still
    // exist. The old working folder is entered again here because m_dir, a member, is destroyed
    // after this method.
    void TearDown() override {
        InputRecorderDestroy();
        delete m_files;
        g_pFileManager = nullptr;
        fighterSlots.Reset();
        g_pSaveData = nullptr;
        EXPECT_EQ(chdir(m_cwd.c_str()), 0);
        FileSystemTest::TearDown();
    }
    // A file that cannot be opened gives an empty string, so the size check that follows each call
    // also catches a recording that was never written.
    std::string ReadFile(const std::string& name) const {
        std::ifstream in(m_dir.path() + "/" + name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Applies the playback request, lets the file manager deliver the file, takes it in the next step and
    // applies the state that follows in the one after.
    void LoadSteps(InputRecorder* recorder) {
        recorder->Step(nullptr);
        EXPECT_FALSE(recorder->m_loader->IsLoaded());  // the file arrives through the file manager's step
        // Update is repeated until nothing is pending, since one call need not finish the
        // delivery. A failed assertion ends this helper alone and not the test, so the callers
        // check the load result themselves.
        ASSERT_TRUE(zelk_test::eventually([this] {
            m_files->Update();
            return !m_files->HasPendingRequests();
        }));
        recorder->Step(nullptr);
        recorder->Step(nullptr);
    }
    // Byte i of frame f is f * 7 + i, cut to eight bits, so both a shifted frame and a shifted
    // byte show up. Frame 100 starts with 700 mod 256 = 188. The first byte repeats after 256
    // frames.
    static std::vector<uint8_t> Input(uint32_t frame) {
        std::vector<uint8_t> in(kRecorderInputSize);
        for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<uint8_t>(frame * 7 + i);
        return in;
    }
    // Gives the first input byte of a record, not a frame number: for blocks made by Input it is
    // frame * 7 mod 256. The cast keeps bytes from 128 up from turning negative where char is
    // signed.
    static uint32_t FrameOfRecord(const std::string& file, size_t record) {
        return static_cast<uint8_t>(file[kRecorderSnapshotSize + record * kRecorderRecordSize]);
    }

    zelk_test::TempDir m_dir;
    std::string m_cwd;
    CSaveData m_live;
    Fighter m_player;
    InputRecorder* m_recorder = nullptr;
    CFileManager* m_files = nullptr;
};

TEST_F(Recorder, AFullRingWritesOneFileInRecordedOrderAndTheNextGetsTheNextNumber) {
    m_recorder->StartRecording("run");
    EXPECT_STREQ(m_recorder->GetStatusText(), "記録中");  // the request shows before the step
    // Exactly one ring's worth of steps: the first one applies the request and already records
    // frame 0, and the last one fills the ring and writes the file without a call to Stop.
    for (uint32_t f = 0; f < kRecorderFrames; ++f) {
        std::vector<uint8_t> in = Input(f);
        m_player.m_angle = static_cast<int32_t>(f);
        m_recorder->Step(in.data());
    }
    const std::string first = ReadFile("save/record_data/run_00000000.rec");
    ASSERT_EQ(first.size(), kRecorderSnapshotSize + kRecorderFrames * kRecorderRecordSize);
    EXPECT_EQ(static_cast<uint8_t>(first[0]), 0);  // the snapshot held before recording
    // The first two records and the last are sampled. The angle, stored at byte 64 of a record,
    // equals the frame number itself, so it settles what the input byte cannot: record 17999
    // starts with 125993 mod 256 = 41, as other frames do too.
    for (size_t r : {size_t{0}, size_t{1}, size_t{17999}}) {
        EXPECT_EQ(FrameOfRecord(first, r), static_cast<uint8_t>(r * 7)) << r;
        int32_t angle;
        std::memcpy(&angle, first.data() + kRecorderSnapshotSize + r * kRecorderRecordSize + 64, 4);
        EXPECT_EQ(angle, static_cast<int32_t>(r)) << r;
    }
    // Writing the full ring moved the file number from 0 to 1 and put the write position back at
    // the start, so recording carries on into a second file under the same name.
    EXPECT_EQ(m_recorder->m_sequence, 1u);
    EXPECT_EQ(m_recorder->m_index, 0u);
    std::vector<uint8_t> in = Input(1);
    m_recorder->Step(in.data());
    // Stop writes the file at once, with no further Step. One new frame is enough for a file of
    // full size, because the whole ring is written whatever part of it is new.
    m_recorder->Stop();
    const std::string second = ReadFile("save/record_data/run_00000001.rec");
    ASSERT_EQ(second.size(), first.size());
    EXPECT_EQ(static_cast<uint8_t>(second[0]), 0x5A);  // the live save data when the first file was written
}

TEST_F(Recorder, StoppingEarlyWritesTheUnrecordedSlotsFirst) {
    m_recorder->StartRecording("short");
    for (uint32_t f = 0; f < 100; ++f) {
        // Counting from 1 keeps the first recorded byte at 7, so it can be told from the zero of a
        // slot that was never filled.
        std::vector<uint8_t> in = Input(f + 1);
        m_recorder->Step(in.data());
    }
    m_recorder->Stop();
    // The file exists after Stop, but the state turns idle with this step.
    m_recorder->Step(nullptr);
    EXPECT_EQ(m_recorder->m_state, eRecorderIdle);
    const std::string file = ReadFile("save/record_data/short_00000000.rec");
    ASSERT_EQ(file.size(), kRecorderSnapshotSize + kRecorderFrames * kRecorderRecordSize);
    // With 100 frames in a ring of 18000, slots 0 to 17899 of the file are the unfilled ones.
    // Record 17900 is the first frame, byte 7, and record 17999 the last, 700 mod 256 = 188.
    EXPECT_EQ(FrameOfRecord(file, 0), 0u);
    EXPECT_EQ(FrameOfRecord(file, 17899), 0u);
    EXPECT_EQ(FrameOfRecord(file, 17900), 7u);
    EXPECT_EQ(FrameOfRecord(file, 17999), static_cast<uint8_t>(100 * 7));
}

// The recording's path follows the path rule of every file the program names: "%%" becomes "%", and no other
// part of the name is read as a format.
TEST_F(Recorder, TheFileNameFollowsThePathRule) {
    m_recorder->StartRecording("Tester%%1%d");
    std::vector<uint8_t> in = Input(3);
    m_recorder->Step(in.data());
    m_recorder->Stop();
    const std::string file = ReadFile("save/record_data/Tester%1%d_00000000.rec");
    ASSERT_EQ(file.size(), kRecorderSnapshotSize + kRecorderFrames * kRecorderRecordSize);
    // The single recorded frame is the newest, so it sits in the last record; Input(3) starts with
    // 3 * 7 = 21.
    EXPECT_EQ(FrameOfRecord(file, 17999), 21u);
}

TEST_F(Recorder, RequestsTakeEffectAtTheNextStep) {
    EXPECT_STREQ(m_recorder->GetStatusText(), "なし");
    // An empty name is turned down on the spot: no request is left for the next Step.
    m_recorder->PrepareRecording("");
    EXPECT_FALSE(m_recorder->HasPendingChange());
    m_recorder->PrepareRecording("p");
    m_recorder->Step(nullptr);
    EXPECT_TRUE(m_recorder->IsPrepared());
    m_recorder->BeginPreparedRecording();
    m_recorder->Step(nullptr);
    EXPECT_TRUE(m_recorder->IsRecording());
    // Pause returns the state still in force at the call, which is recording, because the pause
    // itself waits for the next Step.
    EXPECT_EQ(m_recorder->Pause(), eRecorderRecording);
    m_recorder->Step(nullptr);
    EXPECT_STREQ(m_recorder->GetStatusText(), "一時中断");
    m_recorder->Resume();
    m_recorder->Step(nullptr);
    EXPECT_TRUE(m_recorder->IsRecording());
    // While a recording name is set, nothing is loaded for playback.
    m_recorder->LoadForPlayback("save/record_data/p_00000000.rec");
    // The name given to PrepareRecording is still set after the resume, and that alone keeps the
    // request from becoming a read.
    EXPECT_NE(m_recorder->m_request, eRecorderReading);
}

// A file shorter than the snapshot, or none, is refused and leaves the live save data alone; a longer one
// gives its whole records (a torn last record is left out).
TEST_F(Recorder, ShortRecordingsAreRefusedAndLongerOnesGiveTheirWholeRecords) {
    std::vector<zelk_test::RecordingRecord> records(3);
    // The marks 0x40, 0x41 and 0x42 identify the records, and 0x11 fills the snapshot in front of
    // them.
    for (size_t i = 0; i < records.size(); ++i) records[i].input[0] = static_cast<uint8_t>(0x40 + i);
    const std::string whole = zelk_test::recording_bytes(0x11, records);
    struct Case {
        const char* name;
        std::string bytes;
        bool taken;
        uint32_t records;
    };
    // The cases sit on the edges of the size rule. One byte less than a snapshot is refused,
    // exactly a snapshot is taken with no records, and three records less 5 bytes count as two.
    // The missing file is the case with empty bytes, which is not written to disk.
    const Case kCases[] = {
        {"short.rec", whole.substr(0, kRecorderSnapshotSize - 1), false, 0},
        {"missing.rec", std::string(), false, 0},
        {"header_only.rec", whole.substr(0, kRecorderSnapshotSize), true, 0},
        {"torn.rec", whole.substr(0, whole.size() - 5), true, 2},
    };
    for (const Case& c : kCases) {
        std::memset(m_live.m_image, 0x5A, sizeof(m_live.m_image));
        if (!c.bytes.empty()) m_dir.write(c.name, c.bytes);
        m_recorder->LoadForPlayback(c.name);
        // Even a missing file gets as far as a read request; the refusal comes later, when the
        // steps find nothing usable.
        EXPECT_EQ(m_recorder->m_request, eRecorderReading) << c.name;
        LoadSteps(m_recorder);
        EXPECT_EQ(m_recorder->m_loader, nullptr) << c.name;
        EXPECT_EQ(m_recorder->IsLoadComplete(), c.taken) << c.name;
        EXPECT_EQ(m_recorder->m_state, c.taken ? eRecorderLoaded : eRecorderIdle) << c.name;
        const uint8_t live = c.taken ? 0x11 : 0x5A;
        EXPECT_EQ(m_live.m_image[0], live) << c.name;
        // The last byte is checked with the first, so a snapshot copied in part would fail as
        // well.
        EXPECT_EQ(m_live.m_image[CSaveData::kImageSize - 1], live) << c.name;
        if (!c.taken) continue;
        EXPECT_EQ(m_recorder->m_playbackRecords, c.records) << c.name;
        for (uint32_t r = 0; r < c.records; ++r) EXPECT_EQ(m_recorder->m_records[r * kRecorderRecordSize], 0x40 + r);
        // A taken file leaves the recorder loaded. Starting playback and then requesting idle
        // brings it back to where the next case has to begin; a refused file already left it idle.
        m_recorder->BeginPlayback();
        m_recorder->Step(nullptr);
        m_recorder->SetRequest(eRecorderIdle);
        m_recorder->Step(nullptr);
    }
}

TEST_F(Recorder, ALongerRecordingGivesAtMostTheRingsFrames) {
    std::vector<zelk_test::RecordingRecord> records(kRecorderFrames + 5);
    for (size_t i = 0; i < records.size(); ++i) records[i].input[0] = static_cast<uint8_t>(i % 251);
    m_dir.write("long.rec", zelk_test::recording_bytes(0x22, records));
    m_recorder->LoadForPlayback("long.rec");
    LoadSteps(m_recorder);
    ASSERT_TRUE(m_recorder->IsLoadComplete());
    // The file holds 18005 records and the ring 18000, so the count stops at the ring's size and
    // the five left over are not counted.
    EXPECT_EQ(m_recorder->m_playbackRecords, kRecorderFrames);
    EXPECT_EQ(m_live.m_image[100], 0x22);
}

// Scripted pad input recorded from the input layer's first pad state plays back the same states, with the
// fighter following the recorded positions.
TEST_F(Recorder, PlaybackGivesBackTheRecordedPadStatesFrameByFrame) {
    plat::window::control().reset();
    plat::pad::control().reset();
    plat::os::set_known_folder_root(m_dir.path());
    plat::window::WindowClass cls;
    cls.proc = [](plat::window::Window w, uint32_t m, uintptr_t wp, intptr_t lp) {
        return plat::window::default_window_proc(w, m, wp, lp);
    };
    cls.class_name = "RECORDER_TEST";
    plat::window::register_class(cls);
    plat::window::Window window = plat::window::create_window(0, "RECORDER_TEST", "", plat::window::kWsPopup, 0, 0,
                                                              640, 480, nullptr, nullptr, nullptr, nullptr);
    plat::window::control().activate(window);
    vqd::input_set_clock(&Clock);
    const char* const folders[2] = {"Orvo", "Varnel4"};
    ASSERT_GE(vqd::input_create(folders, 10, nullptr, window, 0, 1), 0);
    plat::pad::control().plug_gamepad(0);

    std::vector<plat::pad::PadControl::Step> script;
    for (int f = 0; f < 40; ++f)
        script.push_back([f](plat::pad::PadControl& c) {
            plat::pad::Gamepad g;
            // A is held on frames divisible by 3 and X on those divisible by 5, so both are down
            // on 0, 15 and 30 and the pattern has no short repeat. The stick reaches 39 * 800 =
            // 31200 at most, which still fits 16 bits.
            g.buttons = static_cast<uint16_t>((f % 3 == 0 ? plat::pad::kPadA : 0) | (f % 5 == 0 ? plat::pad::kPadX : 0));
            g.left_x = static_cast<int16_t>(f * 800);
            c.set_gamepad(0, g);
        });
    plat::pad::control().script(script);

    std::vector<std::vector<uint8_t>> recorded;
    m_recorder->StartRecording("pads");
    // Each pass follows the order of a game frame: the script sets the pad, the clock moves, the
    // input layer reads the pad, and its newest state goes to the recorder. The loop ends when the
    // 40 scripted steps are used up.
    while (plat::pad::control().next_frame()) {
        g_now += 16667;
        vqd::pad_update(0);
        std::vector<uint8_t> in(kRecorderInputSize);
        std::memcpy(in.data(), vqd::pad_state_at(0), kRecorderInputSize);
        // The frame number serves as the position, taken before the push so that the first frame
        // is 0.
        m_player.m_position.x = static_cast<float>(recorded.size());
        m_recorder->Step(in.data());
        recorded.push_back(in);
    }
    m_recorder->Stop();
    m_recorder->Step(nullptr);
    // The input layer is shut down before playback, so the states that come back below can only be
    // from the file.
    vqd::input_destroy();
    vqd::input_set_clock(nullptr);
    plat::pad::control().reset();
    plat::window::control().reset();
    plat::os::set_known_folder_root("");

    // A new recorder (no name set) plays the file back.
    InputRecorderDestroy();
    InputRecorderCreate();
    // m_recorder still holds the pointer from before the exchange, so the rest of the test goes
    // through player.
    InputRecorder* player = GetInputRecorder();
    std::memset(m_live.m_image, 0x33, sizeof(m_live.m_image));
    player->LoadForPlayback("save/record_data/pads_00000000.rec");
    LoadSteps(player);
    ASSERT_TRUE(player->IsLoadComplete());
    EXPECT_EQ(m_live.m_image[0], 0);  // the recording's snapshot is the live save data again
    player->BeginPlayback();
    player->Step(nullptr);
    // The ring was written oldest first: the recorded frames are its last 40 records.
    player->m_index = kRecorderFrames - static_cast<uint32_t>(recorded.size());
    for (size_t f = 0; f < recorded.size(); ++f) {
        std::vector<uint8_t> out(kRecorderInputSize);
        player->Step(out.data());
        ASSERT_EQ(out, recorded[f]) << f;
        EXPECT_EQ(m_player.m_position.x, static_cast<float>(f)) << f;
    }
    EXPECT_TRUE(player->IsPlaybackAtEnd());
    // Two steps past the last record bring the recorder back to idle without a request from the
    // test.
    player->Step(nullptr);
    player->Step(nullptr);
    EXPECT_EQ(player->m_state, eRecorderIdle);
}

}  // namespace

// A player whose motion holds his placement: playing back the position he was recorded at leaves the motion
// as it is (a move under way keeps its target), and a recorded position that differs from his still places him.
TEST_F(Recorder, PlaybackPlacesThePlayerWithoutDisturbingHisMotion) {
    Motion::HumanMotion motion(&m_player, -1);
    motion.collision.SetNoGravity(true);
    m_player.m_motion = &motion;
    m_player.m_placementMirrored = true;
    m_player.m_position = EntityVec4{1.5f, 0.0f, -2.0f, 1.0f};
    // The mirror is cleared so that it differs from the position when SyncPlacement compares them,
    // and the motion starts from where the player was put.
    m_player.m_placementMirror = EntityVec4{};
    m_player.SyncPlacement();
    const EntityVec4 there{1.5f, 0.0f, -2.0f, 1.0f}, elsewhere{4.0f, 0.0f, 3.0f, 1.0f};
    struct Case {
        const char* what;
        EntityVec4 recorded;
        bool targetKept;
    };
    const Case kCases[] = {{"where he stands", there, true}, {"somewhere else", elsewhere, false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        m_player.m_position = there;
        m_player.m_placementMirror = EntityVec4{};
        m_player.SyncPlacement();
        motion.stateFlags2 |= Motion::kHumanTargetSet;  // a move toward a target is under way
        // The record is put straight into the ring, without a file: the position takes 16 bytes
        // from byte 48, the angle 4 bytes from byte 64. The angle is the player's own, so the
        // position is the one thing that can differ.
        std::memcpy(m_recorder->m_records + 48, &c.recorded, 16);
        const int32_t angle = m_player.GetAngle();
        std::memcpy(m_recorder->m_records + 64, &angle, 4);
        m_recorder->m_playbackRecords = 1;
        m_recorder->m_index = 0;
        m_recorder->SetRequest(eRecorderPlaying);
        // This one step both applies the playing request and plays record 0.
        m_recorder->Step(nullptr);
        m_player.SyncPlacement();
        EntityVec4 at;
        m_player.GetPosition(&at);
        EXPECT_EQ(at.x, c.recorded.x);
        EXPECT_EQ(at.z, c.recorded.z);
        // The target flag stands for the move under way: it must survive a placement on the same
        // spot and be dropped when the player is put elsewhere.
        EXPECT_EQ((motion.stateFlags2 & Motion::kHumanTargetSet) != 0, c.targetKept);
        m_recorder->SetRequest(eRecorderIdle);
        m_recorder->Step(nullptr);
    }
    // The motion is local to this test while the player lives on in the fixture, so the pointer is
    // cleared before the motion goes out of scope.
    m_player.m_motion = nullptr;
    m_player.m_placementMirrored = false;
}
