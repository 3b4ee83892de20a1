// The quick press's tests: the quiz's screens with the quick press's own layouts, a match with two
// contestants and the root screen, the typing tables, and a pad script for both pads.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "port/button_assignment.h"
#include "src/minigame/15Quelbo/quelbo_2d.h"
#include "src/minigame/15Quelbo/quelbo_app.h"
#include "src/minigame/15Quelbo/quelbo_camera.h"
#include "src/minigame/15Quelbo/quelbo_contestant_set.h"
#include "src/minigame/15Quelbo/quelbo_player_base.h"
#include "src/minigame/15Quelbo/quelbo_seq_hayaoshi.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_slot.h"
#include "src/wanderer/random15.h"
#include "tests/src/minigame/15Quelbo/quelbo_screen_fixture.h"
#include "tests/src/minigame/15Quelbo/quelbo_typing_tables.h"

namespace quelbo_test {

// A node of a test layout: a child of top-level node `parent` numbered `number`, or top-level sibling
// `parent` when `topLevel` is set.
struct QpNode {
    int object;
    int parent;
    uint8_t number;
    float x, y;
    bool topLevel = false;
};

inline zelk_test::CsbProjectSpec QpLayout(int objects, const std::vector<QpNode>& nodes) {
    zelk_test::CsbProjectSpec p = QuizLayout(objects);
    for (const QpNode& n : nodes) {
        zelk_test::CsbNodeSpec node;
        node.parent = n.topLevel ? -1 : int16_t(n.parent);
        node.number = n.number;
        node.x = n.x;
        node.y = n.y;
        p.objects[size_t(n.object)].nodes.push_back(node);
    }
    return p;
}

inline std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>> QuickPressLayouts() {
    std::vector<QpNode> anchors;
    for (int i = 2; i < 9; ++i) anchors.push_back({3, i, 0, 100.0f + 50.0f * float(i), 400.0f, true});
    std::vector<QpNode> buttons;
    for (int o = 1; o <= 4; ++o) buttons.push_back({o, 0, 8, 100.0f * float(o), 500.0f});
    const std::pair<std::string, zelk_test::CsbProjectSpec> own[] = {
        // The rows' text anchor (node 17) sits 30 units right of the row's picture.
        {"q2_quiz_4taku", QpLayout(4, {{2, 0, 17, 130.0f, 200.0f}})},
        {"q2_quiz_hayaoshicommon", QpLayout(10, {{6, 2, 0, 300.0f, 50.0f, true}, {6, 3, 0, 340.0f, 50.0f, true}})},
        {"q2_quiz_rensouhayaoshi", QpLayout(7, anchors)},
        {"q2_quiz_typing_d", QpLayout(14, buttons)},
        // The plate's text anchors: name, area and venue under top-level node 1.
        {mng_quelbo::kNamePlateProject,
         QpLayout(4, {{0, 1, 2, 150.0f, 210.0f}, {0, 1, 3, 150.0f, 230.0f}, {0, 1, 4, 150.0f, 250.0f}})}};
    auto all = QuizLayouts();
    for (const auto& [name, spec] : own) {
        bool replaced = false;
        for (auto& entry : all)
            if (entry.first == name) {
                entry.second = spec;
                replaced = true;
            }
        if (!replaced) all.push_back({name, spec});
    }
    return all;
}

class QuickPressScreens : public QuelboScreens {
protected:
    void SetUp() override {
        QuelboScreens::SetUp();
        layouts.reset();
        layouts = std::make_unique<zelk_test::CseProjects>(QuickPressLayouts());
    }
};

// A sequence whose pads are the test's.
class ScriptedHayaoshi final : public mng_quelbo::CQuestionSeqHayaoshi {
public:
    using CQuestionSeqHayaoshi::CQuestionSeqHayaoshi;
    const PadButtonState* ReadPad(int32_t i) override { return &pads[i & 1]; }
    PadButtonState pads[2] = {};
};

class QuickPressMatch : public QuickPressScreens {
protected:
    void SetUp() override {
        QuickPressScreens::SetUp();
        savedRandom15 = g_Random15State;
        save = std::make_unique<CSaveData>();
        save->ResetGameData();
        g_pSaveData = save.get();
        app = new mng_quelbo::CQuelboApp;
        mng_quelbo::g_pQuelboApp = app;
        app->Contestants = new mng_quelbo::CContestantSet;
        for (int32_t i = 0; i < 2; ++i)
            app->Players[i] = new mng_quelbo::CPlayerBase(&app->Contestants->Models[i]);
        mng_quelbo::g_pQuelbo2D = new mng_quelbo::CQuelbo2D;
        ASSERT_TRUE(Load(*mng_quelbo::g_pQuelbo2D));
        app->Target = 40;
        app->PointsRight = 10;
        app->PointsWrong = -10;
        app->QuestionNo = 2;
    }
    void TearDown() override {
        delete app;  // takes the root screen with it
        mng_quelbo::g_pQuelboApp = nullptr;
        g_pSaveData = nullptr;
        g_Random15State = savedRandom15;
        QuickPressScreens::TearDown();
    }
    // The typing tables, mounted where the game reads them.
    void MountTypingTables(const std::vector<std::string>& answers, const std::vector<std::string>& lookAlikes) {
        Mount("data/minigame/quelbo/misc", {zelk_test::ParMember{"easytyping_d_anslist.txt", WriteTypingTable(answers), 0, -1},
                                            zelk_test::ParMember{"easytyping_d_duplicatetbl.txt",
                                                                 WriteTypingTable(lookAlikes), 0, -1}});
    }
    // One frame of the sequence with the pads as given (pressed this frame only).
    void Frame(ScriptedHayaoshi& seq, uint32_t pad0 = 0, uint32_t pad1 = 0) {
        seq.pads[0].pressed = seq.pads[0].held = pad0;
        seq.pads[1].pressed = seq.pads[1].held = pad1;
        seq.Update();
        // The camera manager runs the quiz camera every frame: a test that made one sees what it shows.
        if (mng_quelbo::g_pQuelboCamera != nullptr) mng_quelbo::g_pQuelboCamera->Update();
        PumpFiles();
        seq.pads[0].pressed = seq.pads[1].pressed = 0;
    }
    static uint32_t Confirm() { return 1u << (ConfirmButtonIndex & 31); }
    bool At(ScriptedHayaoshi& seq, void (mng_quelbo::CQuestionSeqHayaoshi::*step)()) const {
        return seq.Steps.pending != 0 ? seq.Steps.next == step : seq.Steps.current == step;
    }
    // Frames until the sequence has chosen (or runs) the step; false past the budget.
    bool RunUntil(ScriptedHayaoshi& seq, void (mng_quelbo::CQuestionSeqHayaoshi::*step)(), int budget = 3000) {
        for (int i = 0; i < budget; ++i) {
            if (At(seq, step)) return true;
            Frame(seq);
        }
        return At(seq, step);
    }
    int RunToEnd(ScriptedHayaoshi& seq, int budget = 5000) {
        int frames = 0;
        while (seq.Finished == 0 && frames < budget) {
            Frame(seq);
            ++frames;
        }
        return frames;
    }
    bool LoadSequence(ScriptedHayaoshi& seq) {
        for (int i = 0; i < 300; ++i) {
            PumpFiles();
            if (seq.IsReady()) return true;
        }
        return false;
    }
    mng_quelbo::CPlayerBase& P(int i) { return *app->Players[i]; }

    std::unique_ptr<CSaveData> save;
    mng_quelbo::CQuelboApp* app = nullptr;
    uint32_t savedRandom15 = 0;  // the shared 15-bit generator, as the test found it
};

}  // namespace quelbo_test
