// Shared pieces of the after-image tests: an action manager per test, a character draw with a palette
// whose matrices carry a frame value, and a recorder of the copies drawn.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "src/action/action_manager.h"
#include "src/circular_buffer.h"
#include "src/human_draw.h"
#include "src/render_target/render_target.h"
#include "src/stage/after_image.h"
#include "src/stage/after_image_trail.h"

struct AfterImageDrawCall {
    CHumanDraw* draw;
    const float (*palette)[12];
    float opacity;
    float frameValue;  // the x translation of the palette drawn
    int32_t target;    // the render target current while it was drawn
};

inline std::vector<AfterImageDrawCall>& AfterImageDrawLog() {
    static std::vector<AfterImageDrawCall> log;
    return log;
}

inline void RecordAfterImageDraw(CHumanDraw* draw, float opacity) {
    AfterImageDrawLog().push_back({draw, draw->m_palette, opacity, draw->m_palette[0][3], CRenderTarget::GetCurrent()});
}

// A character draw with `bones` palette matrices: identity rotation, every bone's x translation = the
// frame value, bone b's y translation = b.
class AfterImageCharacter {
public:
    explicit AfterImageCharacter(uint32_t bones) : m_palette(bones), m_bind(bones) {
        for (uint32_t b = 0; b < bones; ++b) {
            m_bind[b] = {static_cast<float>(b), 0.5f, 0.25f, 1.0f};
        }
        SetFrame(0.0f);
        draw.m_boneCount = bones;
        draw.m_palette = reinterpret_cast<const float(*)[12]>(m_palette.data());
        draw.m_boneBindVectors = reinterpret_cast<const float(*)[4]>(m_bind.data());
    }
    void SetFrame(float value) {
        for (size_t b = 0; b < m_palette.size(); ++b) {
            m_palette[b] = {1, 0, 0, value, 0, 1, 0, static_cast<float>(b), 0, 0, 1, 0};
        }
    }
    const float (*OwnPalette() const)[12] { return reinterpret_cast<const float(*)[12]>(m_palette.data()); }
    AfterImageDesc Desc(uint32_t kind = 0) {
        AfterImageDesc d;
        d.source = &draw;
        d.kind = kind;
        return d;
    }
    CHumanDraw draw;

private:
    std::vector<std::array<float, 12>> m_palette;
    std::vector<std::array<float, 4>> m_bind;
};

class AfterImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        AfterImageDrawLog().clear();
        g_HumanAfterImageDraw = RecordAfterImageDraw;
        manager = new CActionManager();
        g_pActionManager = manager;
        ring = std::make_unique<circular_buffer>(64 * 1024);
        circular_buffer::matrices() = ring.get();
    }
    void TearDown() override {
        manager->DestroyAll();
        delete manager;
        g_pActionManager = nullptr;
        circular_buffer::matrices() = nullptr;
        g_HumanAfterImageDraw = nullptr;
        AfterImageDrawLog().clear();
    }
    // One frame: the action's update, then `passes` runs of its scene pass.
    static void Frame(int passes = 1) {
        CActAfterImage* action = CActAfterImage::Instance();
        ASSERT_NE(action, nullptr);
        action->Update();
        for (int i = 0; i < passes; ++i) action->Draw();
    }
    CActionManager* manager = nullptr;
    std::unique_ptr<circular_buffer> ring;
};
