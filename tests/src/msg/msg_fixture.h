// Shared set-up of the message-player tests: an action manager with the conversation action and the talk
// window, one pad slot the tests press buttons on, the font, and players whose script arrives as the file
// manager's completion would deliver it.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/library_context.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/cse/font.h"
#include "src/file/file_manager.h"
#include "src/input_device_manager.h"
#include "src/main/system_state.h"
#include "src/mission/scenario_state.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_play.h"
#include "src/save_data/save_data.h"
#include "src/action/action_message.h"
#include "src/wanderer/random15.h"
#include "tests/support/file_system_fixture.h"
#include "tests/support/scenario_tables_scope.h"
#include "src/mission/mission_flags.h"
#include "tests/support/msg_script_writer.h"
#include "tests/support/temp_dir.h"

namespace msg_test {

class MsgWorld : public zelk_test::FileSystemTest {
protected:
    void SetUp() override {
        FileSystemTest::SetUp();
        // A test that plays in another kind of mission leaves the next one in the kind it found.
        savedMissionAttributes = MissionAttributeStandIn;
        files = new CFileManager(64);
        files->m_loadingMode = 1;
        files->m_stepsPerFrame = kFileManagerNoStepLimit;
        g_pFileManager = files;
        // The player opens its script by its data path: run from the folder that holds "data".
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        savedCwd = cwd;
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        g_pActionManager = &manager;
        g_pSaveData = &save;
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = pads;
        c->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
        g_pFont = &font;
        conversation = dynamic_cast<CCCC*>(CreateAction(kCCCCActionId, nullptr));
        window = dynamic_cast<CActionMessage*>(CreateAction(kMessageActionId, nullptr));
        ASSERT_NE(conversation, nullptr);
        conversation->state = kCCCCStateReady;  // the area is up: talks run
        ASSERT_NE(window, nullptr);
        // Every talk starts from the story tables of a fresh process (named flags included) and leaves them
        // as it found them.
        tables.emplace(true);
    }
    void TearDown() override {
        manager.DestroyAll();
        delete g_pInputDeviceManager;
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = nullptr;
        c->input_device_count = 0;
        ClearSystemState();
        g_pActionManager = nullptr;
        g_pSaveData = nullptr;
        g_pFont = nullptr;
        CScenarioState::s_queued = 0;
        EXPECT_EQ(chdir(savedCwd.c_str()), 0);
        delete files;
        g_pFileManager = nullptr;
        FileSystemTest::TearDown();
        tables.reset();
        MissionAttributeStandIn = savedMissionAttributes;
    }
    uint32_t savedMissionAttributes = 0;

    // Writes the script of a uid where the game reads it.
    void WriteScript(uint32_t uid, const std::string& bytes) {
        char path[256];
        BuildMsgScriptPath(path, sizeof path, uid);
        dir.write(path, bytes);
    }
    // A player of one talk of the image, made the current player; its script is loaded in its first frames.
    CMsgPlay* Start(const zelk_test::MsgImageSpec& spec, uint32_t uid = 0x123, uint16_t talk = 0) {
        WriteScript(uid, zelk_test::write_msg_image(spec));
        return StartUid(uid, talk);
    }
    CMsgPlay* StartUid(uint32_t uid, uint16_t talk = 0) {
        auto* p = new CMsgPlay(uid, talk);
        conversation->talkPlayer = p;
        return p;
    }
    // The file manager's frame step. Every read asked for before this frame completes now, however busy
    // the machine is: the tests count frames, not time.
    void FileFrame() {
        files->WaitAll();
        files->Update();
    }
    // One frame: the file manager, input, then the conversation action's update and draw.
    void Frame() {
        FileFrame();
        g_pInputDeviceManager->PreUpdate();
        g_pInputDeviceManager->PostUpdate();
        conversation->Update();
        conversation->Draw();
    }
    // A frame with the buttons of `mask` pressed.
    void Press(uint32_t mask) {
        pads[0].held = pads[0].pressed = mask;
        Frame();
        pads[0].held = pads[0].pressed = 0;
        pads[0].previous = mask;
    }
    void Confirm() { Press(1u << ConfirmButtonIndex); }
    // Frames until the player is in the state (or gone); false after `limit` frames.
    bool RunUntil(CMsgPlay* p, int32_t wanted, int32_t limit = 600) {
        for (int32_t i = 0; i < limit; ++i) {
            if (conversation->talkPlayer != p || p->state == wanted) return true;
            Frame();
        }
        return false;
    }
    bool Finished(const CMsgPlay* p) const { return conversation->talkPlayer != p; }

    CActionManager manager;
    CSaveData save;
    CFont font;
    vqd::PadState pads[vqd::kPadStateCount] = {};
    CCCC* conversation = nullptr;
    CActionMessage* window = nullptr;
    CFileManager* files = nullptr;
    zelk_test::TempDir dir;
    std::string savedCwd;
    std::optional<zelk_test::ScenarioTablesScope> tables;
};

}  // namespace msg_test
