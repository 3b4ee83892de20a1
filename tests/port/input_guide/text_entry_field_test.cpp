#include "port/input_guide/text_entry_field.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/input/input_keyboard.h"

namespace {

class TextEntryFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_pInputKeyboard.exchange(&keyboard);
        keyboard.SetActiveDevice(kInputDeviceKeyboardMouse);
    }
    void TearDown() override { g_pInputKeyboard.store(saved); }
    void Type(TextEntryField& f, uint16_t c) {
        keyboard.m_lastCharacter = c;
        f.Update(nullptr);
    }
    InputKeyboard keyboard{0};
    InputKeyboard* saved = nullptr;
};

// A capacity past the texts' size bounds them at their size: the text fills up to 1,023 characters and
// stays terminated; a capacity below 1 holds nothing.
TEST_F(TextEntryFieldTest, ACapacityOutsideTheTextsIsClampedToThem) {
    auto f = std::make_unique<TextEntryField>();
    f->SetCapacity(2000);
    f->state = TextEntryField::kBegin;
    f->Update(nullptr);
    for (int i = 0; i < 1100; ++i) Type(*f, 'x');
    EXPECT_EQ(f->length, TextEntryField::kTextSize - 1);
    EXPECT_EQ(f->text[TextEntryField::kTextSize - 1], '\0');
    EXPECT_EQ(std::strlen(f->shownText), size_t(TextEntryField::kTextSize - 1));
    auto g = std::make_unique<TextEntryField>();
    g->SetCapacity(-5);
    g->state = TextEntryField::kBegin;
    g->Update(nullptr);
    Type(*g, 'x');  // the replace flag is set, yet there is no room
    EXPECT_EQ(g->length, 0);
    EXPECT_STREQ(g->text, "");
}

// While editing with room left the cursor shows 15 frames of "_" and 15 of a space, in turn; a full text
// shows none.
TEST_F(TextEntryFieldTest, TheCursorBlinksFifteenFramesEachWayAndIsGoneWhenFull) {
    auto f = std::make_unique<TextEntryField>();
    f->SetCapacity(3);
    f->state = TextEntryField::kBegin;
    f->Update(nullptr);
    Type(*f, 'a');
    std::string phases;
    phases += f->shownText[1];
    for (int i = 0; i < 44; ++i) {
        f->Update(nullptr);
        phases += f->shownText[1];
    }
    EXPECT_EQ(phases, std::string(15, '_') + std::string(15, ' ') + std::string(15, '_'));
    Type(*f, 'b');
    EXPECT_STREQ(f->shownText, "ab");
}

}  // namespace
