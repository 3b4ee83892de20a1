// A text the pause pages keep wrapped from frame to frame: the kept lines follow a changed text, width,
// font size or scale, and equal what a fresh wrap gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/cse/font.h"
#include "src/pause/pause_layout.h"

namespace {
namespace wrapped_text_test {

std::string FreshWrap(CFont& font, const char* text, int32_t width) {
    std::vector<char> out(CFont::kWrapCapacity);
    font.WordWrap(out.data(), text, width, "\n", CFont::kWrapCapacity);
    return out.data();
}

class WrappedText : public ::testing::Test {
protected:
    void SetUp() override { g_pFont = &font; }
    void TearDown() override { g_pFont = nullptr; }
    CFont font;
};

TEST_F(WrappedText, TheKeptLinesFollowEveryChangeOfTextWidthSizeAndScale) {
    const std::string longText = "one two three four five six seven eight nine ten eleven twelve";
    std::string changed = longText;
    changed[0] = 'O';  // the same length and address of a buffer, other contents
    struct Step {
        const char* label;
        const char* text;
        int32_t width;
        int32_t size;
        float scale;
    };
    const Step steps[] = {
        {"first wrap", longText.c_str(), 300, 24, 1.0f},
        {"the same again", longText.c_str(), 300, 24, 1.0f},
        {"a narrower width", longText.c_str(), 150, 24, 1.0f},
        {"a larger size", longText.c_str(), 150, 40, 1.0f},
        {"a wider scale", longText.c_str(), 150, 40, 2.0f},
        {"another text", "short", 150, 40, 2.0f},
        {"the first text back", longText.c_str(), 300, 24, 1.0f},
    };
    PauseWrappedText kept(CFont::kWrapCapacity);
    bool broke = false;
    for (const Step& s : steps) {
        font.SetSize(s.size);
        font.m_scaleX = s.scale;
        const std::string expected = FreshWrap(font, s.text, s.width);
        EXPECT_EQ(kept.Get(s.text, s.width), expected) << s.label;
        broke = broke || expected.find('\n') != std::string::npos;
    }
    ASSERT_TRUE(broke) << "the widths must break the text somewhere";
    // A text changed in place behind the same pointer is wrapped again.
    std::string buffer = longText;
    font.SetSize(24);
    font.m_scaleX = 1.0f;
    EXPECT_EQ(kept.Get(buffer.c_str(), 300), FreshWrap(font, longText.c_str(), 300));
    buffer = changed;
    EXPECT_EQ(kept.Get(buffer.c_str(), 300), FreshWrap(font, changed.c_str(), 300));
}

TEST_F(WrappedText, NoFontOrNoTextGivesAnEmptyText) {
    PauseWrappedText kept(CFont::kWrapCapacity);
    EXPECT_STREQ(kept.Get(nullptr, 300), "");
    g_pFont = nullptr;
    EXPECT_STREQ(kept.Get("text", 300), "");
}

}  // namespace wrapped_text_test
}  // namespace
