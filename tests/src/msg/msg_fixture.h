// Shared set-up of the message-player tests: an action manager with the conversation action and the talk
// window, one pad slot the tests press buttons on, the font, and players whose script arrives as the file
// manager's completion would deliver it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/library_context.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/cse/font.h"
#include "src/input_device_manager.h"
#include "src/main/system_state.h"
#include "src/mission/scenario_state.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_play.h"
#include "src/save_data/save_data.h"
#include "src/story/action_message.h"
#include "src/wanderer/random15.h"
#include "tests/support/msg_script_writer.h"

namespace msg_test {

class MsgWorld : public ::testing::Test {
protected:
    void SetUp() override {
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
        ASSERT_NE(window, nullptr);
        std::memset(CScenarioState::s_flags, 0, sizeof CScenarioState::s_flags);
        std::memset(CScenarioState::s_counters, 0, sizeof CScenarioState::s_counters);
        CScenarioState::s_queued = 0;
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
    }

    // A player of talk 0 of the image, made the current player, its file delivered.
    CMsgPlay* Start(const zelk_test::MsgImageSpec& spec, uint32_t uid = 0x123, uint16_t talk = 0) {
        images.push_back(std::make_unique<std::string>(zelk_test::write_msg_image(spec)));
        auto* p = new CMsgPlay(uid, talk);
        conversation->m_currentPlayer = p;
        Frame();  // state 0 → 1, the loader made
        Deliver(p, *images.back());
        return p;
    }
    static void Deliver(CMsgPlay* p, std::string& bytes) {
        ASSERT_NE(p->loader, nullptr);
        p->loader->buffer = bytes.data();
        p->loader->externalBuffer = true;
        CFileBase::OnLoadComplete(p->loader, uint32_t(bytes.size()), 1, 0);
    }
    // One frame: input, then the conversation action's update and draw.
    void Frame() {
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
            if (conversation->m_currentPlayer != p || p->state == wanted) return true;
            Frame();
        }
        return false;
    }
    bool Finished(const CMsgPlay* p) const { return conversation->m_currentPlayer != p; }

    CActionManager manager;
    CSaveData save;
    CFont font;
    vqd::PadState pads[vqd::kPadStateCount] = {};
    CCCC* conversation = nullptr;
    CActionMessage* window = nullptr;
    std::vector<std::unique_ptr<std::string>> images;
};

}  // namespace msg_test
