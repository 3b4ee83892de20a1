// The game's teardown as a mission-owned action sees it: the missions give back their actions while the
// action tree and the scenario manager still exist, and by then every voice has stopped and the focus
// pause holds no voice any more.
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/os/known_folder.h"
#include "platform/sound/control.h"
#include "src/action/action_base.h"
#include "src/action/action_manager.h"
#include "src/app/startup.h"
#include "src/mission/mission.h"
#include "src/mission/mission_manager.h"
#include "src/mission/scenario_manager.h"
#include "src/save_data/save_data.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_cue/voice.h"
#include "tests/support/sound_core_fixture.h"

namespace {

constexpr int32_t kContinueActionId = 62;  // a mission-owned action with a child of its own below
constexpr int32_t kProbeActionId = 97;
constexpr uint32_t kSheet = 500;
constexpr uint32_t kCue = kSheet << 16 | 1;

// What the probe saw when the teardown destroyed it (the child process's own copy).
struct ProbeView {
    int destroyed = 0;
    bool scenarios = false;
    bool root = false;
    int32_t focusHeld = -1;
    int32_t voiceStatus = -1;
};
ProbeView g_seen;
uint32_t g_handle = snd_cue::kNoHandle;

// A child of the mission's action: it notes what its teardown can still reach.
class TeardownProbe final : public CActionBase {
public:
    TeardownProbe() : CActionBase(kProbeActionId, 26, 2, kContinueActionId) {}
    ~TeardownProbe() override {
        ++g_seen.destroyed;
        g_seen.scenarios = g_pScenarioManager != nullptr;
        g_seen.root = GetActionById(0) != nullptr;
        g_seen.focusHeld = snd_cue::GetFocusPauseCount();
        if (snd_sys_cue::voice* v = snd_sys_cue::GetVoice(static_cast<int32_t>(g_handle & 0xFF)))
            g_seen.voiceStatus = plat::sound::control().player_state(v->m_player).status;
    }
};

// A started sound core with one sheet loaded; the game objects are made by the test (in its own process).
class TeardownGame : public zelk_test::SoundCoreTest {
public:
    void Start() {
        SoundCoreTest::SetUp();
        WriteSheet("other_cues", zelk_test::numbered_cues(4, 0, 0));  // play until stopped
        InstallTable({{kSheet, "other_cues"}});
        ASSERT_EQ(snd_cue::LoadSheet(kSheet, nullptr, 0, 0), 1);
        ASSERT_TRUE(StepUntilReady(kSheet));
        StartActions();
    }
    void TestBody() override {}
};

// Runs body in a forked child (the teardown ends the child's globals, not this program's) and returns its
// exit code.
int RunTeardownInChild(const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

TEST(GameTeardown, MissionActionsGoWhileTheTreeStandsAndAfterTheVoicesStopped) {
    zelk_test::TempDir home;
    const int code = RunTeardownInChild([&] {
        plat::os::set_known_folder_root(home.path());
        TeardownGame game;
        game.Start();
        if (::testing::Test::HasFatalFailure() || g_pActionManager == nullptr) return 101;
        g_pScenarioManager = new CScenarioManager();
        g_pSaveData = new CSaveData();
        CreateMissionManager();
        if (g_pMissionManager == nullptr || g_pMissionManager->m_mainMission == nullptr) return 102;
        g_pMissionManager->m_mainMission->RequestAction(kContinueActionId, kNoActionId);
        if (GetActionById(kContinueActionId) == nullptr) return 103;
        new TeardownProbe();
        if (GetActionById(kProbeActionId) == nullptr) return 104;
        // A voice that plays and that the window's focus loss paused.
        if (snd_cue::Play(kCue, &g_handle, 0, 18) != 1) return 105;
        snd_cue::PauseForFocus(1);
        if (snd_cue::GetFocusPauseCount() != 1) return 106;

        GameTeardown();

        if (g_seen.destroyed != 1) return 110;
        if (!g_seen.scenarios) return 111;  // the mission's action went after the scenario manager
        if (!g_seen.root) return 112;       // ... or together with the whole tree
        if (g_seen.focusHeld != 0) return 113;
        if (g_seen.voiceStatus != plat::sound::kStopped) return 114;
        if (g_pMissionManager != nullptr || g_pActionManager != nullptr) return 115;
        return 0;
    });
    EXPECT_EQ(code, 0);
}

}  // namespace
