// The question kinds' tests: a match with its root screen loaded, two contestants with pads the test
// presses, and a question built with chosen right and wrong answers.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/input/pad_state.h"
#include "port/button_assignment.h"
#include "src/input_device_manager.h"
#include "src/minigame/15Quelbo/quelbo_2d.h"
#include "src/minigame/15Quelbo/quelbo_app.h"
#include "src/minigame/15Quelbo/quelbo_contestant_set.h"
#include "src/minigame/15Quelbo/quelbo_player_base.h"
#include "src/minigame/15Quelbo/quelbo_question_sequence.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_listener.h"
#include "tests/src/minigame/15Quelbo/quelbo_screen_fixture.h"

namespace quelbo_test {

using namespace mng_quelbo;

// Answers "R0".. right and "W0".. wrong, in that order; answer i has Order i.
inline void BuildQuestion(mng_quelbo::CQuizQuestion& q, int32_t right, int32_t wrong) {
    q.Reset();
    q.SetText("Q");
    q.SetAnswerCount(right + wrong);
    for (int32_t i = 0; i < right + wrong; ++i) {
        const bool r = i < right;
        q.Answers[i].SetText(((r ? "R" : "W") + std::to_string(r ? i : i - right)).c_str());
        q.Answers[i].Flags = r ? mng_quelbo::kAnswerCorrect : 0u;
        q.Answers[i].Order = i;
    }
}

class QuelboKinds : public QuelboScreens {
protected:
    void SetUp() override {
        QuelboScreens::SetUp();
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = pads;
        c->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
        save = std::make_unique<CSaveData>();
        save->ResetGameData();
        g_pSaveData = save.get();
        app = new CQuelboApp;
        g_pQuelboApp = app;
        app->Contestants = new CContestantSet;
        for (int32_t i = 0; i < 2; ++i) app->Players[i] = new CPlayerBase(&app->Contestants->Models[i]);
        g_pQuelbo2D = new CQuelbo2D;
        ASSERT_TRUE(Load(*g_pQuelbo2D));
        app->Target = 40;
        app->PointsRight = 10;
        app->QuestionNo = 2;
        for (uint32_t i = 0; i < 2; ++i) COwnedSIXAXISListener::Attach(&app->Pads[i], i, 7);
    }
    void TearDown() override {
        delete app;  // takes the root screen and the pads with it
        g_pQuelboApp = nullptr;
        g_pSaveData = nullptr;
        delete g_pInputDeviceManager;
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = nullptr;
        c->input_device_count = 0;
        QuelboScreens::TearDown();
    }
    static uint32_t Confirm() { return 1u << (ConfirmButtonIndex & 31); }
    // One frame of the sequence (and the layouts' pass) with the buttons the two pads press in it.
    void Frame(mng_quelbo::CQuestionSequenceBase& seq, uint32_t pad0 = 0, uint32_t pad1 = 0) {
        pads[0].pressed = pads[0].held = pad0;
        pads[1].pressed = pads[1].held = pad1;
        pads[0].device_index = pads[1].device_index = -1;
        g_pInputDeviceManager->PreUpdate();
        ++manager.m_frameCounter;
        seq.Update();
        zelk_test::CseProjects::Frames(1);
        PumpFiles();
        g_pInputDeviceManager->PostUpdate();
        pads[0].pressed = pads[0].held = pads[1].pressed = pads[1].held = 0;
    }
    // Frames until the condition holds; false past the budget.
    bool RunUntil(mng_quelbo::CQuestionSequenceBase& seq, const std::function<bool()>& done, int budget = 5000) {
        for (int i = 0; i < budget; ++i) {
            if (done()) return true;
            Frame(seq);
        }
        return done();
    }
    int16_t Score(int32_t i) const { return app->Players[i]->Record.score; }

    vqd::PadState pads[vqd::kPadStateCount] = {};
    std::unique_ptr<CSaveData> save;
    CQuelboApp* app = nullptr;
};

}  // namespace quelbo_test
