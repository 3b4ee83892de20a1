#include "port/input_guide/text_entry_field.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "engine/input/input_keyboard.h"
#include "platform/sound/kit.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_cue/voice.h"
#include "tests/support/sound_core_fixture.h"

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

// The owner may write the capacity straight into the field: whatever it holds, the texts stay within their
// 1,024 bytes and terminated.
TEST_F(TextEntryFieldTest, ACapacityWrittenByTheOwnerIsClampedWhereItBoundsTheText) {
    const struct {
        int32_t capacity, length;
    } cases[] = {{2000, TextEntryField::kTextSize - 1}, {INT32_MAX, TextEntryField::kTextSize - 1},
                 {TextEntryField::kTextSize, TextEntryField::kTextSize - 1}, {0, 0}, {INT32_MIN, 0}, {5, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capacity);
        auto f = std::make_unique<TextEntryField>();
        f->capacity = c.capacity;
        f->state = TextEntryField::kBegin;
        f->Update(nullptr);
        for (int i = 0; i < 1100; ++i) Type(*f, 'x');
        EXPECT_EQ(f->length, c.length);
        EXPECT_EQ(std::strlen(f->text), size_t(c.length));
        EXPECT_EQ(f->text[TextEntryField::kTextSize - 1], '\0');
        EXPECT_EQ(f->shownText[TextEntryField::kTextSize - 1], '\0');
        EXPECT_EQ(f->savedText[0], '\0');  // nothing ran over into the saved text
    }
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

// A confirm keeps the text; a cancel after further edits brings back the text and length of the last
// confirm, and an empty text before any.
TEST_F(TextEntryFieldTest, CancelRestoresTheLastConfirmedText) {
    auto f = std::make_unique<TextEntryField>();
    f->SetCapacity(13);
    f->state = TextEntryField::kBegin;
    f->Update(nullptr);
    Type(*f, 'a');
    Type(*f, TextEntryField::kCodeCancel);
    EXPECT_EQ(f->state, TextEntryField::kCancelled);
    EXPECT_STREQ(f->text, "");
    EXPECT_EQ(f->length, 0);
    f->state = TextEntryField::kBegin;
    f->Update(nullptr);
    for (const char c : std::string("ab")) Type(*f, uint16_t(c));
    Type(*f, TextEntryField::kCodeConfirm);
    EXPECT_EQ(f->state, TextEntryField::kConfirmed);
    f->state = TextEntryField::kBegin;
    f->Update(nullptr);
    EXPECT_STREQ(f->shownText, "ab");  // the previous text, shown and selected for replacement
    Type(*f, 'x');
    EXPECT_STREQ(f->text, "x");
    Type(*f, 'y');
    Type(*f, TextEntryField::kCodeCancel);
    EXPECT_STREQ(f->text, "ab");
    EXPECT_EQ(f->length, 2);
    f->state = TextEntryField::kBegin;
    f->Update(nullptr);
    Type(*f, TextEntryField::kCodeBackspace);  // the first backspace clears the whole text
    EXPECT_STREQ(f->text, "");
    EXPECT_EQ(f->length, 0);
}

// Each accepted key plays its cue through the sound layer; a refused character plays nothing.
class TextEntryFieldCues : public zelk_test::SoundCoreTest {
protected:
    static constexpr uint32_t kSystemSheet = 1;
    void SetUp() override {
        SoundCoreTest::SetUp();
        WriteSheet("system_cues", zelk_test::numbered_cues(4, 0, 0));
        InstallTable({{kSystemSheet, "system_cues"}});
        ASSERT_EQ(snd_cue::LoadSheet(kSystemSheet, nullptr, 0, 0), 1);
        ASSERT_TRUE(StepUntilReady(kSystemSheet));
        saved_ = g_pInputKeyboard.exchange(&keyboard_);
        keyboard_.SetActiveDevice(kInputDeviceKeyboardMouse);
    }
    void TearDown() override {
        g_pInputKeyboard.store(saved_);
        SoundCoreTest::TearDown();
    }
    static int32_t VoicesOf(uint32_t cue) {
        int32_t n = 0;
        for (const snd_sys_cue::voice* v = snd_sys_cue::ActiveVoices().head; v != nullptr; v = v->m_next)
            n += v->m_cueId == cue;
        return n;
    }
    InputKeyboard keyboard_{0};
    InputKeyboard* saved_ = nullptr;
};

TEST_F(TextEntryFieldCues, EachKeyPlaysItsCueAndARefusedOneNone) {
    struct Case {
        const char* typed;  // before the key, after the entry begins
        uint16_t key;
        uint32_t cue;  // 0: none
    };
    constexpr Case kCases[] = {
        {"", 'a', 0x10001},           {"ab", TextEntryField::kCodeBackspace, 0x10001},
        {"ab", TextEntryField::kCodeConfirm, 0x10003}, {"ab", TextEntryField::kCodeCancel, 0x10000},
        {"", '@', 0},                 {"abcdefghijkl", 'm', 0},  // the thirteenth is silent
    };
    for (const Case& c : kCases) {
        auto f = std::make_unique<TextEntryField>();
        f->SetCapacity(13);
        f->state = TextEntryField::kBegin;
        f->Update(nullptr);
        for (const char* t = c.typed; *t != '\0'; ++t) {
            keyboard_.m_lastCharacter = uint16_t(*t);
            f->Update(nullptr);
        }
        for (int i = 0; i < 3; ++i) snd_cue::Update();  // a cue just played may play again
        const int32_t before = snd_sys_cue::ActiveVoices().count;
        const int32_t sameBefore = c.cue != 0 ? VoicesOf(c.cue) : 0;
        const std::string text = f->text;
        keyboard_.m_lastCharacter = c.key;
        f->Update(nullptr);
        EXPECT_EQ(snd_sys_cue::ActiveVoices().count - before, c.cue != 0 ? 1 : 0) << c.typed << " " << c.key;
        if (c.cue != 0) { EXPECT_EQ(VoicesOf(c.cue) - sameBefore, 1) << c.typed << " " << c.key; }
        if (c.cue == 0) { EXPECT_EQ(std::string(f->text), text) << c.key; }
        snd_cue::StopEverything();
        Frames(2);
    }
}

// The window's thread may store the next character while the entry is still acting on the one it took. Here
// it lands inside the typed character's cue: the system sheet lacks that cue, and the sound kit's report of
// the missing cue stands in for the window's thread. The late character is kept for the next frame.
class TextEntryFieldLateCharacter : public zelk_test::SoundCoreTest {
protected:
    void SetUp() override {
        SoundCoreTest::SetUp();
        WriteSheet("system_cues", {{0, "cancel", 0, 0, {}}, {3, "confirm", 0, 0, {}}});
        InstallTable({{1, "system_cues"}});
        ASSERT_EQ(snd_cue::LoadSheet(1, nullptr, 0, 0), 1);
        ASSERT_TRUE(StepUntilReady(1));
        saved_ = g_pInputKeyboard.exchange(&keyboard_);
        keyboard_.SetActiveDevice(kInputDeviceKeyboardMouse);
        plat::sound::set_error_callback(&TextEntryFieldLateCharacter::TypeDuringCue, this);
    }
    void TearDown() override {
        plat::sound::set_error_callback(nullptr, nullptr);
        g_pInputKeyboard.store(saved_);
        SoundCoreTest::TearDown();
    }
    static void TypeDuringCue(const char*, uint32_t, void* user) {
        auto* self = static_cast<TextEntryFieldLateCharacter*>(user);
        if (self->late_ == 0) return;
        self->keyboard_.m_lastCharacter.store(self->late_);
        self->late_ = 0;
    }
    InputKeyboard keyboard_{0};
    InputKeyboard* saved_ = nullptr;
    uint16_t late_ = 0;
};

TEST_F(TextEntryFieldLateCharacter, ACharacterTypedDuringTheUpdateIsTakenTheNextFrame) {
    auto f = std::make_unique<TextEntryField>();
    f->SetCapacity(13);
    f->state = TextEntryField::kBegin;
    f->Update(nullptr);
    keyboard_.m_lastCharacter.store('a');
    late_ = 'b';
    f->Update(nullptr);
    ASSERT_EQ(late_, 0) << "the typed character's cue ran";
    EXPECT_STREQ(f->text, "a");
    EXPECT_EQ(keyboard_.m_lastCharacter.load(), uint16_t('b')) << "still waiting";
    f->Update(nullptr);
    EXPECT_STREQ(f->text, "ab");
    EXPECT_EQ(keyboard_.m_lastCharacter.load(), 0);
    f->Update(nullptr);
    EXPECT_STREQ(f->text, "ab") << "each character is taken once";
}

}  // namespace
