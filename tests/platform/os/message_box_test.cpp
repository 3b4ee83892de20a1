#include "platform/os/message_box.h"

#include <gtest/gtest.h>

using namespace plat::os;

TEST(MessageBox, AnswersTheFirstButtonByDefault) {
    struct Case { uint32_t type; int want; };
    constexpr Case kCases[] = {
        {kMbOk | kMbIconError, kIdOk},
        {kMbOkCancel, kIdOk},
        {kMbAbortRetryIgnore, kIdAbort},
        {kMbYesNoCancel, kIdYes},
        {kMbYesNo | kMbIconWarning, kIdYes},
        {kMbRetryCancel, kIdRetry},
    };
    message_box_control().clear();
    for (const Case& c : kCases) EXPECT_EQ(message_box("text", "caption", c.type), c.want) << c.type;
}

TEST(MessageBox, RecordsCallsAndReturnsTheConfiguredAnswer) {
    MessageBoxControl& control = message_box_control();
    control.clear();
    control.set_answer(kIdNo);
    EXPECT_EQ(message_box("Another instance is already running.", "Error", kMbYesNo), kIdNo);
    auto calls = control.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "Another instance is already running.");
    EXPECT_EQ(calls[0].caption, "Error");
    EXPECT_EQ(calls[0].type, kMbYesNo);
    control.clear();
    EXPECT_TRUE(control.calls().empty());
    EXPECT_EQ(message_box("t", "c", kMbYesNo), kIdYes);
}

TEST(MessageBox, RunsWhatTheUserDoesWhileTheNextBoxIsShownOnce) {
    MessageBoxControl& control = message_box_control();
    control.clear();
    int runs = 0;
    control.while_next_shown([&] {
        ++runs;
        EXPECT_EQ(control.calls().size(), 1u) << "the box is shown first";
        EXPECT_EQ(message_box("inner", "c", kMbOk), kIdOk);  // a box of its own meanwhile
    });
    EXPECT_EQ(message_box("outer", "c", kMbYesNo), kIdYes);
    EXPECT_EQ(message_box("later", "c", kMbOk), kIdOk);
    EXPECT_EQ(runs, 1);
    const auto calls = control.calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].text, "inner");
    control.while_next_shown([&] { ++runs; });
    control.clear();
    message_box("t", "c", kMbOk);
    EXPECT_EQ(runs, 1) << "clear drops it";
    control.clear();
}
