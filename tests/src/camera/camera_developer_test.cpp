// The test (fly) camera, its camera dump file and the clipboard copy of its view.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/library_context.h"
#include "platform/os/clipboard.h"
#include "platform/os/known_folder.h"
#include "src/action/action_fighter_manager.h"
#include "src/camera/camera_dump.h"
#include "src/fighter/fighter_spawn_record.h"
#include "src/fighter/name_key.h"
#include "src/camera/camera_test.h"
#include "src/cse/font.h"
#include "src/input_device_manager.h"
#include "engine/system/file_util.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_id_names.h"
#include "tests/src/camera/camera_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

// Drives the registered test camera through faked pad states and redirects dump files into a
// temporary folder. Tests place the view, call Step with button bits and read the camera,
// listener, file or clipboard state back.
class FlyCamera : public camtest::CameraTest {
protected:
    void SetUp() override {
        // The pad table must be in the library context before the device manager is created, and
        // the manager must exist before the base SetUp, because the cameras set up there hold
        // listeners tied to its slots. TearDown undoes this in reverse.
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = states;
        c->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
        camtest::CameraTest::SetUp();
        // The cast gives null when the id finds no camera or one of another type, so the assertion
        // below stops the test before any helper dereferences it.
        camera = dynamic_cast<CCameraTest*>(cameras->FindCamera(static_cast<int32_t>(cameras->GetTestCameraId())));
        ASSERT_NE(camera, nullptr);
        CameraDumpSetOutputRoot(dir.path().c_str());
        plat::os::clipboard_reset();
    }
    void TearDown() override {
        camtest::CameraTest::TearDown();  // the cameras detach their listeners before the slots go
        delete g_pInputDeviceManager;
        vqd::library_context* c = vqd::g_library_context;
        // The table pointer refers to this fixture's own states array, so it must be cleared
        // before the fixture is destroyed.
        c->input_device_table = nullptr;
        c->input_device_count = 0;
        // Null drops the override and brings back the default output folder.
        CameraDumpSetOutputRoot(nullptr);
        plat::os::clipboard_reset();
    }
    PadButtonState& Pad() { return g_pInputDeviceManager->GetSlot(0)->m_state; }
    // One camera update with these buttons held and pressed (pressed buttons count as just pressed).
    void Step(uint32_t held, uint32_t pressed = 0) {
        PadButtonState& pad = Pad();
        // A pressed button is also held, as on a real pad, so a chord such as Step(0x1, 0x8) gives
        // held 0x9 and pressed 0x8.
        pad.held = held | pressed;
        pad.pressed = pressed;
        // The per-button counter is 1 on the first frame of a press. With pressed 0x8 only
        // frames[3] becomes 1; buttons that are merely held keep 0 and so do not look newly
        // pressed.
        for (int bit = 0; bit < 32; ++bit) pad.frames[bit] = (pressed >> bit) & 1u ? 1u : 0u;
        camera->Update();
        // Clearing the pad keeps one step's buttons from leaking into a later Step or a direct
        // Update call.
        pad.held = pad.pressed = 0;
    }
    // Copies 16 bytes each, so both arrays must hold four floats even though only the first three
    // are coordinates.
    void Place(const float* eye, const float* target) {
        std::memcpy(camera->m_eye, eye, 16);
        std::memcpy(camera->m_target, target, 16);
    }
    // Creates a live stage action with the id and area name that the dump path is built from.
    // Returns null when the created action is not a stage, so callers assert on the result.
    CActionStage* MakeStage(int32_t stageId, const char* area) {
        auto* stage = dynamic_cast<CActionStage*>(CreateAction(7, nullptr));
        if (stage == nullptr) return nullptr;
        stage->m_stageId = stageId;
        std::strncpy(stage->m_currentAreaName, area, sizeof stage->m_currentAreaName - 1);
        return stage;
    }

    // The library context keeps a raw pointer to this array, so it has to outlive the device
    // manager.
    vqd::PadState states[vqd::kPadStateCount] = {};
    zelk_test::TempDir dir;
    CCameraTest* camera = nullptr;
};

TEST_F(FlyCamera, EnteringKeepsTheViewAndDoesNotFlyUntilSwitchedOn) {
    const float eye[4] = {1, 2, 3, 0}, target[4] = {1, 2, -3, 0};
    Place(eye, target);
    camera->Enter();
    Step(0x10);  // move the eye forward: ignored while flying is off
    EXPECT_FLOAT_EQ(camera->m_eye[2], 3.0f);
    // Compares the whole flag word, so entering may leave no other mode bit set either.
    EXPECT_EQ(camera->m_modeFlags, kCameraTestFlyingOff);
    Step(0x1, 0x8);  // switch flying on
    EXPECT_EQ(camera->m_modeFlags & kCameraTestFlyingOff, 0u);
    EXPECT_EQ(camera->m_listener->m_active, 1);
    Step(0x10);
    // The eye looks along -z from z = 3, and one step covers 6.0 * 0.02 = 0.12, which leaves it at
    // 2.88.
    EXPECT_NEAR(camera->m_eye[2], 3.0f - 6.0f * 0.02f, 1e-5f);
}

TEST_F(FlyCamera, FlyingKeepsEyeAndLookAtApartAndBoundsTheFieldOfView) {
    const float eye[4] = {0, 0, 0.15f, 0}, target[4] = {0, 0, 0, 0};
    Place(eye, target);
    // Zero clears the flying-off bit directly, so the steps below fly without the switching chord.
    camera->m_modeFlags = 0;
    for (int i = 0; i < 200; ++i) Step(0x10);
    const float dz = camera->m_eye[2] - camera->m_target[2];
    // The eye starts 0.15 from the look-at point, and 200 forward steps may close that only to
    // 0.1. Without this floor the eye would reach or pass the target and the view direction would
    // be lost or flipped.
    EXPECT_NEAR(dz, 0.1f, 1e-5f);
    for (int i = 0; i < 400; ++i) Step(0x2000);
    // Angles use 65536 units per turn, so the upper bound 20480 is 112.5 degrees and the lower
    // bound 256 is about 1.4 degrees. The second loop crosses the whole range, which shows 400
    // steps are enough to reach a bound.
    EXPECT_EQ(camera->GetFovAngle16(), 20480);
    for (int i = 0; i < 400; ++i) Step(0x1000);
    EXPECT_EQ(camera->GetFovAngle16(), 256);
}

TEST_F(FlyCamera, OrbitRefusesToLookStraightUpOrDown) {
    float point[4] = {0, 0, -5, 0};
    const float pivot[4] = {0, 0, 0, 0};
    // The point is rewritten in place around the pivot. A yaw of 0x4000, a quarter turn, carries
    // (0, 0, -5) to x = -5.
    EXPECT_TRUE(camera->OrbitPoint(point, pivot, 0x4000, 0));
    EXPECT_NEAR(point[0], -5.0f, 1e-3f);  // a quarter turn keeps the distance
    EXPECT_NEAR(std::sqrt(point[0] * point[0] + point[2] * point[2]), 5.0f, 1e-3f);
    float straight[4] = {0, 0, -5, 0};
    // A quarter turn of pitch would put the point straight above or below the pivot, where the
    // heading is undefined. The call returns false and the point stays where it was.
    EXPECT_FALSE(camera->OrbitPoint(straight, pivot, 0, 0x4000));
    EXPECT_FLOAT_EQ(straight[2], -5.0f);
}

TEST_F(FlyCamera, HidesTheFlyingButtonsFromLowerListenersWhileFlown) {
    camera->m_listener->m_active = 1;
    InputClaimPair shared;
    Pad().claim = &shared;
    camera->m_listener->SetupMasks();
    // A set bit means the button is still available to lower listeners, and claiming it clears the
    // bit. Without roll, 0x0CF0 is taken while 0xF000 is left alone.
    EXPECT_EQ(shared.buttons & 0x0CF0, 0);
    EXPECT_EQ(shared.buttons & 0xF000, 0xF000);
    EXPECT_EQ(shared.axes & 0xFu, 0u);
    // With roll on, the 0xF000 group is claimed as well, giving 0xFCF0.
    camera->m_listener->m_roll = 1;
    // Masks are only cleared by a claim, so a fresh pair is needed to show that this second call
    // claims every expected bit itself.
    shared = InputClaimPair{};
    camera->m_listener->SetupMasks();
    EXPECT_EQ(shared.buttons & 0xFCF0, 0);
    // The pair is a local variable while the pad slot lives until TearDown, so the pointer must be
    // removed before the test returns.
    Pad().claim = nullptr;
}

TEST_F(FlyCamera, DumpMenuWritesOneFileUnderTheStageFolderAndWrapsTheNumber) {
    ASSERT_NE(MakeStage(0, "area1"), nullptr);
    const float eye[4] = {1.5f, 2, 3, 0}, target[4] = {4, 5, 6.25f, 0};
    Place(eye, target);
    Step(0x1, 0x4);  // open the menu (it builds the path in the same frame)
    EXPECT_NE(camera->m_modeFlags & kCameraTestDumpMenu, 0u);
    Step(0, 0x4000);  // 0 wraps to 99 ...
    EXPECT_EQ(camera->m_fileNumber, 99);
    Step(0, 0x8000);  // ... and 99 to 0
    EXPECT_EQ(camera->m_fileNumber, 0);
    const std::string stage = StageIdNameTable[0];
    // The stage name appears twice, as the folder and again inside the file name after the area,
    // followed by the number padded to two digits.
    const std::string relative = "middle_file/stage/" + stage + "/area1" + stage + "00.ocm";
    EXPECT_STREQ(camera->m_dumpPath, relative.c_str());
    Step(0, 0x2);  // decide: write
    EXPECT_EQ(camera->m_dumpsWritten, 1);
    const std::string text = dir.read(relative);
    char fov[32];
    std::snprintf(fov, sizeof fov, "pers=%f\r\n", double(camera->GetFovDegrees()));
    // The text is compared whole, so the key order, the CRLF line ends and the six decimals are
    // all fixed. The p values are the eye and the i values the look-at point; the fourth component
    // is not written.
    EXPECT_EQ(text, std::string("id=00\r\nname=pan\r\ncam=0\r\n") + fov +
                        "px=1.500000\r\npy=2.000000\r\npz=3.000000\r\nix=4.000000\r\niy=5.000000\r\niz=6.250000\r\n");
    // No temporary file may remain beside the finished dump.
    EXPECT_FALSE(vqd::path_exists((dir.path() + "/" + relative + ".tmp").c_str()));
    Step(0, 0x1);  // cancel closes the menu and stops flying
    // Masking both bits checks in one comparison that the menu bit is clear and the flying-off bit
    // is set.
    EXPECT_EQ(camera->m_modeFlags & (kCameraTestDumpMenu | kCameraTestFlyingOff), kCameraTestFlyingOff);
}

// While the menu is open each frame shows the overlay: the help line, the path, and the overwrite warning
// once the file exists; a closed menu shows nothing.
TEST_F(FlyCamera, TheOpenDumpMenuShowsItsPathAndWarnsBeforeAnOverwrite) {
    CFont font;
    CFont* savedFont = g_pFont;
    // The global font points at a local object from here on, so the saved pointer has to be put
    // back before the test ends.
    g_pFont = &font;
    ASSERT_NE(MakeStage(0, "area1"), nullptr);
    Step(0x1, 0x4);  // open the menu
    Step(0);         // the path built by the opening frame is shown
    struct Frame {
        uint32_t pressed;
        int32_t prints;
        // The rows run in order on the same camera. The idle frame finds no file, 0x2 writes it
        // and the warning shows in that same frame, and 0x1 closes the menu so nothing is printed.
        const char* last;  // null: the warning
    } frames[] = {{0, 3, "\n"}, {0x2, 3, nullptr}, {0x1, 0, ""}};
    for (const Frame& f : frames) {
        const int32_t before = font.m_prints;
        // Wiping the last text keeps a string printed in an earlier frame from satisfying this
        // frame's check.
        std::memset(font.m_lastText, 0, sizeof font.m_lastText);
        Step(0, f.pressed);
        EXPECT_EQ(font.m_prints - before, f.prints) << f.pressed;
        if (f.prints == 0) continue;
        // The recent prints form a ring of eight indexed by the running count. If 6 prints came
        // before, the help line is entry 6, the path entry 7 and the third print entry 0.
        const CFont::PrintRecord& help = font.m_recent[before % 8];
        EXPECT_EQ(help.colour, 0xff40ff40u) << f.pressed;
        EXPECT_EQ(help.x, 100) << f.pressed;
        EXPECT_EQ(help.y, 120) << f.pressed;
        // The path takes the help line's colour in the frame that writes the file and is white
        // otherwise.
        EXPECT_EQ(font.m_recent[(before + 1) % 8].colour, (f.pressed & 0x2u) ? 0xff40ff40u : 0xffffffffu) << f.pressed;
        if (f.last != nullptr) {
            EXPECT_STREQ(font.m_lastText, f.last) << f.pressed;
        } else {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test and the rest of the warning stays free.
            EXPECT_EQ(std::string(font.m_lastText).rfind("※出力先のファイルは既にあります", 0), 0u) << font.m_lastText;
        }
    }
    g_pFont = savedFont;
}

// Unless another folder is chosen, dumps go to the developer-output folder in the user's local data
// folder, never to the working folder.
TEST_F(FlyCamera, ByDefaultTheDumpGoesToTheDeveloperOutputFolderOfTheUsersData) {
    zelk_test::TempDir home;
    plat::os::set_known_folder_root(home.path());
    // SetUp has already chosen a folder, so that choice must be dropped before the default can be
    // seen.
    CameraDumpSetOutputRoot(nullptr);
    const std::string root = home.path() + "/data/zelk4/developer_output";
    EXPECT_EQ(std::string(CameraDumpOutputRoot()), root);
    ASSERT_NE(MakeStage(0, "area1"), nullptr);
    Step(0x1, 0x4);  // open the menu
    Step(0, 0x2);    // write
    EXPECT_EQ(camera->m_dumpsWritten, 1);
    const std::string relative = std::string(camera->m_dumpPath);
    EXPECT_TRUE(vqd::path_exists((root + "/" + relative).c_str())) << relative;
    EXPECT_FALSE(vqd::path_exists(relative.c_str())) << "nothing in the working folder";
    // The existence check takes the relative path and resolves it against the output root, not the
    // working folder.
    EXPECT_EQ(CameraDumpExists(relative.c_str()), 1);
    // The folder root outlives this test, so it is reset before the temporary home goes away.
    plat::os::set_known_folder_root("");
}

TEST_F(FlyCamera, WithoutAStageNothingIsWritten) {
    CActionStage* stage = MakeStage(0, "area1");
    ASSERT_NE(stage, nullptr);
    Step(0x1, 0x4);  // the path is built while the stage exists
    ASSERT_NE(camera->m_dumpPath[0], '\0');
    // The path stays filled in after the stage is gone. Writing must therefore depend on a live
    // stage and not on a path being present.
    stage->DestroyNow();
    Step(0, 0x2);
    EXPECT_EQ(camera->m_dumpsWritten, 0);
    // Not even the top folder may be created by the refused write.
    EXPECT_FALSE(vqd::path_exists((dir.path() + "/middle_file").c_str()));
}

TEST(CameraDump, PathsWithSeparatorsOrParentStepsAreRefused) {
    char path[kCameraDumpPathSize];
    struct Case {
        const char* stage;
        const char* area;
        int32_t number;
        bool ok;
    } cases[] = {
        {"st_a", "area", 7, true},   {"st/a", "area", 0, false}, {"st_a", "ar\\ea", 0, false},
        {"..", "area", 0, false},    {"st_a", "a..b", 0, false}, {"st_a", "c:x", 0, false},
        {"st_a", "", 0, false},      {nullptr, "area", 0, false}, {"st_a", "area", 100, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CameraDumpFormatPath(path, sizeof path, c.stage, c.area, c.number), c.ok) << (c.stage ? c.stage : "null");
        if (!c.ok) {
            // A refusal also empties the buffer, so the valid path written by the first case
            // cannot survive into a later one and be used by mistake.
            EXPECT_EQ(path[0], '\0');
        }
    }
    // The last case emptied the buffer, so the accepted path is built again before its text is
    // compared.
    ASSERT_TRUE(CameraDumpFormatPath(path, sizeof path, "st_a", "area", 7));
    EXPECT_STREQ(path, "middle_file/stage/st_a/areast_a07.ocm");
    // A name that does not fit is refused rather than cut.
    const std::string longName(300, 'x');
    EXPECT_FALSE(CameraDumpFormatPath(path, sizeof path, longName.c_str(), "a", 0));
    CameraDumpRecord record;
    record.viewCount = 1;
    // The writer checks paths itself, so a parent step or an absolute path is refused even when it
    // did not come from the formatter.
    EXPECT_FALSE(CameraDumpWrite("../escape.ocm", record));
    EXPECT_FALSE(CameraDumpWrite("/abs.ocm", record));
    record.viewCount = 5;
    char text[64];
    EXPECT_EQ(CameraDumpFormat(text, sizeof text, record), 0u);
}

// The six dump types are the view types 15 to 20; the text must fit the buffer whole, terminator included,
// and a record of more views than it holds is refused.
TEST(CameraDump, TypesBoundsAndTheTextThatMustFitWhole) {
    struct Type {
        int32_t viewType;
        const char* name;
    };
    // Types 14 and 21 sit just outside the range and must give null, while 15 and 20 are its two
    // ends.
    for (const Type t : {Type{14, nullptr}, Type{15, "pan"}, Type{17, "path"}, Type{20, "square"}, Type{21, nullptr}}) {
        const char* name = CameraDumpTypeName(t.viewType);
        if (t.name == nullptr) {
            EXPECT_EQ(name, nullptr) << t.viewType;
        } else {
            EXPECT_STREQ(name, t.name) << t.viewType;
        }
    }
    CameraDumpRecord record;
    record.viewType = 16;
    record.fileNumber = 3;
    record.viewCount = 1;
    char text[1024];
    const size_t length = CameraDumpFormat(text, sizeof text, record);
    ASSERT_GT(length, 0u);
    EXPECT_EQ(std::strlen(text), length);
    // The returned length leaves out the terminator, so length + 1 is the smallest buffer that
    // works.
    std::vector<char> exact(length + 1);
    EXPECT_EQ(CameraDumpFormat(exact.data(), exact.size(), record), length);
    std::vector<char> cut(length);  // no room for the terminator
    EXPECT_EQ(CameraDumpFormat(cut.data(), cut.size(), record), 0u);
    EXPECT_EQ(cut[0], '\0');
    record.viewCount = kCameraDumpMaxViews;
    EXPECT_GT(CameraDumpFormat(text, sizeof text, record), 0u);
    record.viewCount = kCameraDumpMaxViews + 1;
    EXPECT_EQ(CameraDumpFormat(text, sizeof text, record), 0u);
}

TEST_F(FlyCamera, CopiesTheViewToTheClipboardAndKeepsNoBlockOnFailure) {
    const float eye[4] = {1, 2, 3, 0}, target[4] = {-4, 5.5f, 6, 0};
    Place(eye, target);
    camera->SetFovDegrees(45.0f);
    ASSERT_TRUE(camera->CopyViewToClipboard());
    // The order is eye, look-at point, then field of view in degrees, each with two decimals.
    EXPECT_EQ(plat::os::clipboard_text(), "1.00,2.00,3.00,-4.00,5.50,6.00,45.00");
    EXPECT_EQ(plat::os::clipboard_loose_blocks(), 0u);
    // Each fault breaks a different step of the copy. A block that was allocated but never handed
    // to the clipboard still belongs to the copier, so it must be freed on every one of these
    // paths.
    for (plat::os::ClipboardFault fault : {plat::os::ClipboardFault::Alloc, plat::os::ClipboardFault::Lock,
                                           plat::os::ClipboardFault::Open, plat::os::ClipboardFault::Set}) {
        plat::os::clipboard_set_faults(static_cast<uint32_t>(fault));
        EXPECT_FALSE(camera->CopyViewToClipboard());
        EXPECT_EQ(plat::os::clipboard_loose_blocks(), 0u);
    }
    plat::os::clipboard_set_faults(0);
}

TEST_F(FlyCamera, FollowsAnEntityUntilItIsGone) {
    const float eye[4] = {0, 1, 5, 0}, target[4] = {0, 1, 0, 0};
    Place(eye, target);
    camera->m_following = 1;
    camera->m_followedId = 12345;  // no such entity: following ends
    camera->Update();
    EXPECT_EQ(camera->m_following, 0);
    // Losing the followed entity ends following without moving the eye.
    EXPECT_FLOAT_EQ(camera->m_eye[2], 5.0f);
}

// Warping with 0x2 under 0x4: the player goes to the look-at point; without one, a developer mission in play
// (kinds above 9999) gets a plain fighter requested there.
TEST_F(FlyCamera, WarpMovesThePlayerOrBringsAFighterInADeveloperMission) {
    auto* fighters = dynamic_cast<CActionFighterManager*>(CreateAction(kFighterManagerActionId, nullptr));
    ASSERT_NE(fighters, nullptr);
    const float eye[4] = {0, 2, 5, 0}, look[4] = {3, 1, -2, 0};
    Place(eye, look);
    struct Case {
        bool withMission;
        int32_t kind;
        int32_t finishing;
        bool requested;
    } cases[] = {
        {false, 0, 0, false},     // no mission
        {true, 9999, 0, false},   // a story mission
        {true, 10000, 1, false},  // not in play
        {true, 10000, 0, true},
    };
    for (const Case& c : cases) {
        mission.m_kind = c.kind;
        CurrentMissionStandIn = c.withMission ? &mission : nullptr;
        MissionFinishingStandIn = c.finishing;
        Step(0x4u, 0x2u);
        EXPECT_EQ(fighters->pendingMask != 0, c.requested) << c.kind << " " << c.finishing;
        if (fighters->pendingMask == 0) continue;
        // Slots count from the top bit of the mask, so the number of leading zeros is the slot:
        // 0x20000000 gives slot 2.
        const int32_t slot = std::countl_zero(fighters->pendingMask);
        // While a slot is pending its entry points at a spawn record instead of a fighter, so this
        // cast holds only for slots found in pendingMask.
        const auto* record = static_cast<const FighterSpawnRecord*>(fighters->fighters[slot]);
        EXPECT_STREQ(record->displayName, "\x96\xbc\x96\xb3\x82\xb5");
        uint8_t key[32];
        MakeNameKey(key, "c_em_default");
        EXPECT_EQ(std::memcmp(record->modelKey, key, 32), 0);
        EXPECT_STREQ(record->eventMotionName, "eMID_NONE");
        EXPECT_EQ(record->baseValueA, 300);
        EXPECT_EQ(record->role, kRolePlayer);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(record->position[i], look[i]) << i;
        // The request is withdrawn so the check below for an empty pendingMask does not see this
        // one.
        fighters->RequestRemoval(slot);
    }
    // With a player the player is moved, and nothing is requested.
    Fighter player;
    // The last row left a developer mission in play, where a missing player would bring a request.
    // An empty pendingMask therefore shows that an existing player takes precedence.
    fighterSlots.SetPlayer(&player);
    Step(0x4u, 0x2u);
    EXPECT_EQ(fighters->pendingMask, 0u);
    EntityVec4 q;
    player.GetPosition(&q);
    EXPECT_FLOAT_EQ(q.x, 3.0f);
    EXPECT_FLOAT_EQ(q.z, -2.0f);
}

}  // namespace
