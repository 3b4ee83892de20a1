/*
 * Tests the system requirements check when it passes and when it is made to fail. The switches and
 * call records are reached through shared control objects, so the fixture resets them around each
 * test. The tests call check(), then look at its result, the recorded requirements or the message
 * boxes.
 */
#include "platform/sysreq/sysreq.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/os/message_box.h"

namespace {

class Sysreq : public ::testing::Test {
protected:
    void SetUp() override {
        ::unsetenv("ZELK_SYSREQ_FAIL");
        // reset() picks up ZELK_SYSREQ_FAIL, so the variable has to be gone before this call.
        plat::sysreq::control().reset();
        plat::os::message_box_control().clear();
    }
    void TearDown() override { plat::sysreq::control().reset(); }
};

TEST_F(Sysreq, PassesSilentlyByDefault) {
    EXPECT_EQ(plat::sysreq::check(nullptr, nullptr, "-neo_mode", 1), 0);
    EXPECT_EQ(plat::sysreq::show_msg(u"(DirectX 11)"), 0);
    EXPECT_TRUE(plat::os::message_box_control().calls().empty());
    EXPECT_EQ(plat::sysreq::control().check_calls(), 1);
    ASSERT_EQ(plat::sysreq::control().requirements_shown().size(), 1u);
    EXPECT_EQ(plat::sysreq::control().requirements_shown()[0], u"(DirectX 11)");
}

TEST_F(Sysreq, TheFailureKnobFailsTheCheckAndShowsTheMissingRequirement) {
    plat::sysreq::control().set_failing(true);
    EXPECT_EQ(plat::sysreq::check(nullptr, nullptr, "", 1), 1);
    EXPECT_NE(plat::sysreq::show_msg(u"(DirectX 11)"), 0);
    auto calls = plat::os::message_box_control().calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].text.find("(DirectX 11)"), std::string::npos);
    EXPECT_EQ(calls[0].type & plat::os::kMbIconError, plat::os::kMbIconError);
}

TEST_F(Sysreq, TheEnvironmentCanMakeItFail) {
    ::setenv("ZELK_SYSREQ_FAIL", "1", 1);
    // The variable takes effect here, not in check(): it is removed before the check runs, and the
    // failure still holds.
    plat::sysreq::control().reset();
    ::unsetenv("ZELK_SYSREQ_FAIL");
    EXPECT_TRUE(plat::sysreq::control().failing());
    EXPECT_EQ(plat::sysreq::check(nullptr, nullptr, nullptr, 0), 1);
}

}  // namespace
