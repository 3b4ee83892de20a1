// The billiards match run two ways for its tests: over a bare table with a recorded pad and the CPU, and in a
// running scene's task list, pass by pass as the action runs them.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "port/button_assignment.h"
#include "src/minigame/05Billiard/billiard_camera.h"
#include "src/minigame/05Billiard/billiard_entities.h"
#include "src/minigame/05Billiard/billiard_game_tasks.h"
#include "src/minigame/05Billiard/billiard_input.h"
#include "src/minigame/05Billiard/billiard_model.h"
#include "src/minigame/05Billiard/billiard_players.h"
#include "src/minigame/05Billiard/billiard_table_geometry.h"
#include "src/minigame/05Billiard/billiard_task_table.h"
#include "src/minigame/05Billiard/billiard_scene.h"
#include "src/minigame/05Billiard/billiard_screen_helpers.h"
#include "src/minigame/05Billiard/billiard_shot_eval.h"
#include "src/minigame/05Billiard/billiard_window.h"
#include "src/minigame/05Billiard/billiard_tutorial_task.h"
#include "src/mission/mt_random.h"
#include "tests/src/minigame/05Billiard/billiard_hall_fixture.h"
#include "src/hact/hact_manager.h"
#include "tests/support/hact_csv_writer.h"
#include "tests/support/hact_table_fixture.h"
#include "tests/support/recording_context.h"

namespace billiard_match_test {

using namespace mng_billiard;

// A match over a real table: player 0 plays with a recorded input, player 1 is the CPU.
class BilliardMatchTurns : public ::testing::Test {
protected:
    void SetUp() override {
        model = std::make_unique<CBilliardModel>(0);
        tasks = std::make_unique<CBilliardTaskList>();
        cameraView = std::make_unique<CBilliardCamera>();
        camera = new CBilliardTaskCamera(cameraView.get());
        tasks->Add(camera);
        tasks->Add(new CBilliardTaskLive);
        tasks->Add(new CBilliardTaskRule);
        table.Attach(model.get(), tasks.get(), &random);
        table.AttachInput(&input);
    }
    // One frame as the task list runs it: a task whose wait timer runs skips its state for the frame.
    template <class Task>
    static void Step(Task& task) {
        if (task.m_waitTimer > 0) {
            --task.m_waitTimer;
            return;
        }
        task.Update();
    }
    void Frame(uint32_t buttons, float ry) {
        input.Record(buttons, 0, 0, 0, ry);
        Step(*match);
        Step(cpu);
        table.Update();
        camera->Update();  // the view blends on as the table asked
    }
    // Starts a game and plays the frames of its introduction until the first turn has begun.
    void StartGame(uint32_t ruleSet, int32_t firstPlayer) {
        match->Start(ruleSet, 0, firstPlayer);
        Frame(0, 0.0f);
        for (int32_t k = 0; k < 200 && match->IsInState(&CBilliardTaskMatch::WaitBreakIntro); ++k) Frame(0, 0.0f);
        ASSERT_FALSE(match->IsInState(&CBilliardTaskMatch::WaitBreakIntro));
    }
    // Frames with the pad untouched until the shot count reaches n; the frames played.
    int32_t PlayUntilShots(int32_t n, int32_t limit) {
        int32_t frames = 0;
        while (match->m_shotsPlayed < n && !match->IsIdle() && frames < limit) {
            Frame(0, 0.0f);
            ++frames;
        }
        return frames;
    }

    CMtRandom random;
    CBilliardInput input;
    std::unique_ptr<CBilliardModel> model;
    std::unique_ptr<CBilliardTaskList> tasks;
    std::unique_ptr<CBilliardCamera> cameraView;
    CBilliardTaskCamera* camera = nullptr;  // owned by the task list
    CBilliardTaskTable table;
    CBilliardTaskCpu cpu{&table};
    std::unique_ptr<CBilliardTaskMatch> match = std::make_unique<CBilliardTaskMatch>(&table, &cpu);
};

// A match in a running scene: the table, the CPU and the match in the scene's task list, run pass by pass
// as the action runs them.
class BilliardMatchPhases : public BilliardHallTest {
protected:
    void SetUp() override {
        BilliardHallTest::SetUp();
        scene = std::make_unique<CBilliardScene>(0);
        model = std::make_unique<CBilliardModel>(0);
        table = new CBilliardTaskTable;
        table->Attach(model.get(), scene->m_tasks);
        ASSERT_TRUE(scene->m_tasks->Add(table));
        cpu = new CBilliardTaskCpu(table);
        ASSERT_TRUE(scene->m_tasks->Add(cpu));
        match = new CBilliardTaskMatch(table, cpu);
        ASSERT_TRUE(scene->m_tasks->Add(match));
        voice = new CBilliardTaskPlayVoice;
        ASSERT_TRUE(scene->m_tasks->Add(voice));
        cameraView = std::make_unique<CBilliardCamera>();
        ASSERT_TRUE(scene->m_tasks->Add(new CBilliardTaskCamera(cameraView.get())));
        ASSERT_TRUE(scene->m_tasks->Add(new CBilliardTaskLive));
        ASSERT_TRUE(scene->m_tasks->Add(new CBilliardTaskInput));
    }
    void TearDown() override {
        scene.reset();
        BilliardHallTest::TearDown();
    }
    void Frame() {
        scene->m_tasks->Update();
        scene->m_tasks->PostUpdate();
        scene->m_tasks->LateUpdate();
    }
    // Frames until the predicate holds; false when the limit ran out first.
    template <class Pred>
    bool RunUntil(Pred pred, int32_t limit) {
        for (int32_t f = 0; f < limit; ++f) {
            if (pred()) return true;
            Frame();
        }
        return pred();
    }
    BilliardMatchSettings& Settings() { return scene->m_matchSettings; }
    bool InTurn() const { return match->m_turnStarted != 0; }

    std::unique_ptr<CBilliardScene> scene;
    std::unique_ptr<CBilliardModel> model;
    std::unique_ptr<CBilliardCamera> cameraView;
    CBilliardTaskTable* table = nullptr;
    CBilliardTaskCpu* cpu = nullptr;
    CBilliardTaskMatch* match = nullptr;
    CBilliardTaskPlayVoice* voice = nullptr;
};

}  // namespace billiard_match_test
