// A protagonist figure whose squeeze motion is scripted: the test sets its frame and end, and reads what the
// figure asked of it.
#pragma once

#include <vector>

#include "src/human_draw.h"
#include "src/minigame/30Bakara/bakara_human.h"

namespace bakara_figure_test {

class ScriptedFigure final : public mng_bakara::CBakaraHuman {
public:
    explicit ScriptedFigure(int32_t protagonist = 0) : CBakaraHuman(protagonist) {}
    float MotionFrameNow() const override { return frame; }
    float MotionEndFrame() const override { return endFrame; }
    void WriteMotionFrame(float f) override {
        frame = f;
        written.push_back(f);
    }
    void StartMotion(int32_t id, bool keepCloth) override {
        started.push_back(id);
        keptCloth = keepCloth;
        frame = 0.0f;
    }
    bool DrawReady() const override { return drawReady; }
    void RootPlacement(float p[3], int32_t* heading) override {
        p[0] = root[0];
        p[1] = root[1];
        p[2] = root[2];
        *heading = rootHeading;
    }

    float frame = 0.0f;
    float endFrame = 130.0f;
    bool drawReady = true;
    bool keptCloth = false;
    std::vector<float> written;
    std::vector<int32_t> started;
    float root[3] = {};
    int32_t rootHeading = 0;
};

}  // namespace bakara_figure_test
