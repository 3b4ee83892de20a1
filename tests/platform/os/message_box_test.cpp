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
