#include "engine/system/debug_output.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Captures what the forms write to the debugger output (standard error).
class DebugOutput : public testing::Test {
protected:
    void SetUp() override {
        vqd::debug_set_enabled(1);
        vqd::debug_set_thread_flags(0);
    }
    void TearDown() override {
        vqd::debug_set_enabled(1);
        vqd::debug_set_thread_flags(0);
    }
    template <typename F>
    static std::string captured(F&& f) {
        testing::internal::CaptureStderr();
        f();
        return testing::internal::GetCapturedStderr();
    }
};

TEST_F(DebugOutput, PrintConvertsToShiftJis) {
    int32_t n = 0;
    // U+3042 in UTF-8 and as a Shift-JIS format: both come out as Shift-JIS 82 A0.
    EXPECT_EQ(captured([&] { n = vqd::debug_print("%s=%d\n", "\xE3\x81\x82", 5); }), "\x82\xA0=5\n");
    EXPECT_EQ(n, 5);
    EXPECT_EQ(captured([&] { vqd::debug_print("\x82\xA0%d", 7); }), "\x82\xA0" "7");
    EXPECT_EQ(captured([&] { vqd::debug_printf_utf8("%s", "\xE3\x81\x82" "a"); }), "\x82\xA0" "a");
}

TEST_F(DebugOutput, RawFormIsUnconverted) {
    int32_t n = 0;
    EXPECT_EQ(captured([&] { n = vqd::debug_printf_raw("%s|%x", "\xE3\x81\x82", 255); }), "\xE3\x81\x82|ff");
    EXPECT_EQ(n, 6);
}

TEST_F(DebugOutput, WideForm) {
    int32_t n = 0;
    EXPECT_EQ(captured([&] { n = vqd::debug_wprintf(u"%s %d", u"\u3042\u00E9", 3); }), "\x82\xA0? 3");
    EXPECT_EQ(n, 4);
}

TEST_F(DebugOutput, LongTextIsCut) {
    const std::string long_text(5000, 'a');
    EXPECT_EQ(captured([&] { vqd::debug_print("%s", long_text.c_str()); }).size(), 1023u);
    EXPECT_EQ(captured([&] { vqd::debug_printf_raw("%s", long_text.c_str()); }).size(), 1023u);
    const std::u16string wide(5000, u'b');
    EXPECT_EQ(captured([&] { vqd::debug_wprintf(u"%s", wide.c_str()); }).size(), 1023u);
}

TEST_F(DebugOutput, ClearFlagSilencesEveryForm) {
    vqd::debug_set_enabled(0);
    const std::string out = captured([] {
        EXPECT_EQ(vqd::debug_print("x%d", 1), 0);
        EXPECT_EQ(vqd::debug_printf_utf8("x"), 0);
        EXPECT_EQ(vqd::debug_printf_raw("x"), 0);
        EXPECT_EQ(vqd::debug_wprintf(u"x"), 0);
    });
    EXPECT_EQ(out, "");
    // The setters act while the flag is clear.
    EXPECT_EQ(vqd::debug_set_thread_flags(4), 0u);
    EXPECT_EQ(vqd::debug_set_thread_flags(0), 4u);
    vqd::debug_set_enabled(1);
    EXPECT_EQ(captured([] { vqd::debug_print("on"); }), "on");
}

// A silenced thread still formats (the result counts) but writes nothing; other threads still write.
TEST_F(DebugOutput, SilencedThreadWritesNothing) {
    EXPECT_EQ(vqd::debug_set_thread_flags(vqd::kDebugThreadSilent), 0u);
    int32_t n = 0;
    EXPECT_EQ(captured([&] { n = vqd::debug_printf_raw("quiet %d", 1); }), "");
    EXPECT_EQ(n, 7);
    EXPECT_EQ(captured([&] { std::thread([] { vqd::debug_printf_raw("loud"); }).join(); }), "loud");
    EXPECT_EQ(vqd::debug_set_thread_flags(0), vqd::kDebugThreadSilent);
}

// Every text that reaches the output counts once, whichever form and thread wrote it; texts that were
// not written (flag clear, thread silenced, nothing to write) do not.
TEST_F(DebugOutput, CountsTheTextsWritten) {
    struct Case {
        const char* what;
        std::function<void()> write;
        uint64_t counted;
    };
    const Case kCases[] = {
        {"print", [] { vqd::debug_print("a %d\n", 1); }, 1},
        {"utf-8, raw and wide", [] { vqd::debug_printf_utf8("b"), vqd::debug_printf_raw("c"), vqd::debug_wprintf(u"d"); }, 3},
        {"another thread", [] { std::thread([] { vqd::debug_print("e"); }).join(); }, 1},
        {"empty", [] { vqd::debug_print("%s", ""); }, 0},
        {"flag clear", [] { vqd::debug_set_enabled(0), vqd::debug_print("f"), vqd::debug_set_enabled(1); }, 0},
        {"silenced", [] {
             vqd::debug_set_thread_flags(vqd::kDebugThreadSilent);
             vqd::debug_print("g");
             vqd::debug_set_thread_flags(0);
         }, 0},
    };
    for (const Case& c : kCases) {
        const uint64_t before = vqd::debug_texts_written();
        captured(c.write);
        EXPECT_EQ(vqd::debug_texts_written() - before, c.counted) << c.what;
    }
}

// Many threads print while the flag is toggled; every text arrives whole.
TEST_F(DebugOutput, PrintsFromManyThreads) {
    const std::string out = captured([] {
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t) {
            threads.emplace_back([t] {
                for (int i = 0; i < 200; ++i) vqd::debug_print("[%d:%03d]", t, i);
            });
        }
        for (int i = 0; i < 100; ++i) vqd::debug_set_enabled(1);
        for (std::thread& th : threads) th.join();
    });
    EXPECT_EQ(out.size(), 8u * 200u * 7u);
    for (size_t i = 0; i < out.size(); i += 7) EXPECT_EQ(out[i], '[') << i;
}

}  // namespace
