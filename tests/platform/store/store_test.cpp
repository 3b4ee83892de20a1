/*
 * Checks the store from two sides: the calls a game makes through init, the interface pointers and
 * run_callbacks, and the control side that sets the store's state, posts events and makes
 * operations fail. Answers to requests are queued as events and reach the callbacks registered for
 * their id when run_callbacks is called. The fixture resets the control around each test and
 * points it at a temporary folder, where remote files and achievements outlast a restart within
 * the test.
 */
#include "platform/store/store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "tests/support/temp_dir.h"

namespace ps = plat::store;

namespace {

// Keeps a copy of each event's bytes in order of arrival, so a test can look at them long after
// run has returned.
struct Recorder : ps::Callback {
    std::vector<std::vector<uint8_t>> events;
    void run(const void* data, size_t size) override {
        const auto* p = static_cast<const uint8_t*>(data);
        events.emplace_back(p, p + size);
    }
    // The bytes are copied into a T because a byte vector promises no alignment for it. T must be
    // trivially copyable and no longer than the event; a missing index throws, so the tests assert
    // the event count first.
    template <typename T>
    T at(size_t i) const {
        T value;
        std::memcpy(&value, events.at(i).data(), sizeof(T));
        return value;
    }
};

class Store : public ::testing::Test {
protected:
    void SetUp() override {
        ::unsetenv("ZELK_STORE_NOT_RUNNING");
        ::unsetenv("ZELK_STORE_LANGUAGE");
        // The reset reads the environment variables, so they have to be cleared before it or a
        // setting from the caller's shell would get into the test.
        ps::control().reset();
        ps::control().set_folder(dir_.path());
    }
    void TearDown() override { ps::control().reset(); }
    zelk_test::TempDir dir_;
};

TEST_F(Store, NotRunningLeavesEveryInterfaceNull) {
    // With the store not running, init fails and the interface pointers stay null, so a caller has
    // to test them before use.
    ps::control().set_running(false);
    EXPECT_FALSE(ps::init());
    EXPECT_FALSE(ps::is_running());
    EXPECT_EQ(ps::apps(), nullptr);
    EXPECT_EQ(ps::user(), nullptr);
    EXPECT_EQ(ps::utils(), nullptr);
    EXPECT_EQ(ps::controller(), nullptr);
    EXPECT_EQ(ps::remote_storage(), nullptr);
    EXPECT_EQ(ps::user_stats(), nullptr);
    ps::run_callbacks();  // harmless
}

TEST_F(Store, NotRunningFromTheEnvironment) {
    ::setenv("ZELK_STORE_NOT_RUNNING", "1", 1);
    // The variable counts at this reset and not at init: it is gone again by the time init runs,
    // and init still fails.
    ps::control().reset();
    ::unsetenv("ZELK_STORE_NOT_RUNNING");
    EXPECT_FALSE(ps::init());
    EXPECT_EQ(ps::apps(), nullptr);
}

TEST_F(Store, InterfacesExistOnlyBetweenInitAndShutdown) {
    EXPECT_EQ(ps::apps(), nullptr);
    // The pointers are null before init as well as after shutdown, so one fetched too early cannot
    // be kept for later.
    ASSERT_TRUE(ps::init());
    EXPECT_NE(ps::apps(), nullptr);
    EXPECT_NE(ps::user_stats(), nullptr);
    ps::shutdown();
    EXPECT_EQ(ps::apps(), nullptr);
}

TEST_F(Store, LanguageComesFromTheSetting) {
    ASSERT_TRUE(ps::init());
    EXPECT_STREQ(ps::apps()->current_game_language(), "english");
    ::setenv("ZELK_STORE_LANGUAGE", "koreana", 1);
    ps::control().reset();
    ::unsetenv("ZELK_STORE_LANGUAGE");
    ASSERT_TRUE(ps::init());
    EXPECT_STREQ(ps::apps()->current_game_language(), "koreana");
    // A language set on the control side shows at once in the running store, with no new init.
    ps::control().set_language("tchinese");
    EXPECT_STREQ(ps::apps()->current_game_language(), "tchinese");
    // An empty setting is no language: the default stands.
    ::setenv("ZELK_STORE_LANGUAGE", "", 1);
    ps::control().reset();
    ::unsetenv("ZELK_STORE_LANGUAGE");
    ASSERT_TRUE(ps::init());
    EXPECT_STREQ(ps::apps()->current_game_language(), "english");
}

TEST_F(Store, UserAppAndBigPictureFlag) {
    ps::control().set_user_id(76);
    ps::control().set_app_id(4242);
    ASSERT_TRUE(ps::init());
    EXPECT_EQ(ps::user()->user_id(), 76u);
    EXPECT_TRUE(ps::user()->logged_on());
    EXPECT_EQ(ps::utils()->app_id(), 4242u);
    EXPECT_FALSE(ps::utils()->big_picture_mode());
    // The flag is looked up at each call, so a change after init is seen.
    ps::control().set_big_picture_mode(true);
    EXPECT_TRUE(ps::utils()->big_picture_mode());
}

TEST_F(Store, CallbacksRunOnlyWhenAskedAndOnlyForTheirId) {
    ASSERT_TRUE(ps::init());
    Recorder a, b;
    ps::register_callback(&a, 700);
    ps::register_callback(&b, 701);
    const uint32_t one = 1, two = 2;
    ps::control().post_callback(700, &one, sizeof one);
    ps::control().post_callback(701, &two, sizeof two);
    ps::control().post_callback(700, &two, sizeof two);
    EXPECT_TRUE(a.events.empty());
    // The queue holds 700 with 1, 701 with 2 and 700 with 2. One call hands out all three: a gets
    // 1 and then 2, in the order of posting, and b gets its single event.
    ps::run_callbacks();
    ASSERT_EQ(a.events.size(), 2u);
    EXPECT_EQ(a.at<uint32_t>(0), 1u);
    EXPECT_EQ(a.at<uint32_t>(1), 2u);
    ASSERT_EQ(b.events.size(), 1u);
    ps::unregister_callback(&a);
    EXPECT_EQ(ps::control().callbacks_registered(), 1u);
    // Nobody is registered for 700 any more, so this event reaches no one and a stays at two
    // events.
    ps::control().post_callback(700, &one, sizeof one);
    ps::run_callbacks();
    EXPECT_EQ(a.events.size(), 2u);
    // The recorder is a local variable, so it comes off the list before it goes out of scope.
    ps::unregister_callback(&b);
}

// A callback that takes another one off the list when it runs, as an owner's destructor would.
struct Unregisterer : ps::Callback {
    ps::Callback* other = nullptr;
    int runs = 0;
    void run(const void*, size_t) override {
        ++runs;
        // This runs in the middle of handing out an event, so the list of callbacks changes while
        // the store is working through it.
        ps::unregister_callback(other);
    }
};

TEST_F(Store, ACallbackUnregisteredWhileAnEventIsHandedOutIsNotRun) {
    ASSERT_TRUE(ps::init());
    Unregisterer first;
    Recorder second;
    first.other = &second;
    // The order of registration matters: first has to run before second, or second would have
    // recorded the event before being taken off.
    ps::register_callback(&first, 700);
    ps::register_callback(&second, 700);
    const uint32_t one = 1;
    ps::control().post_callback(700, &one, sizeof one);
    ps::run_callbacks();
    EXPECT_EQ(first.runs, 1);
    // Going through a copy of the list without looking again would still call second; with an
    // owner's destructor doing the removal, that would be a call into a destroyed object.
    EXPECT_TRUE(second.events.empty());
    ps::unregister_callback(&first);
}

TEST_F(Store, EventsReachNoCallbackWhileTheStoreIsDown) {
    Recorder a;
    // Registering works before init; only the handing out of events waits for the store to be up.
    ps::register_callback(&a, 700);
    const uint32_t one = 1;
    ps::control().post_callback(700, &one, sizeof one);
    ps::run_callbacks();  // not started
    EXPECT_TRUE(a.events.empty());

    ASSERT_TRUE(ps::init());
    ps::run_callbacks();
    // Whether the event posted before init arrives now is left open; clearing the list makes the
    // check below look only at the event queued before the shutdown.
    a.events.clear();
    // What was queued before a shutdown belongs to that run and is dropped with it.
    ps::control().post_callback(700, &one, sizeof one);
    ps::shutdown();
    ASSERT_TRUE(ps::init());
    ps::run_callbacks();
    EXPECT_TRUE(a.events.empty());
    ps::unregister_callback(&a);
}

TEST_F(Store, RemoteStorageRoundTripsFilesOnDisk) {
    ASSERT_TRUE(ps::init());
    ps::RemoteStorage* rs = ps::remote_storage();
    std::vector<uint8_t> data(121456);
    // Since 7 is odd, the bytes take all 256 values before they repeat (index 37 gives 259, stored
    // as 3), so data shifted by a few bytes would not compare equal.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
    EXPECT_FALSE(rs->file_exists("savegame3.sav"));
    // A missing file has size 0 and timestamp 0. An empty file also has no bytes, so file_exists
    // is the way to tell the two apart.
    EXPECT_EQ(rs->file_size("savegame3.sav"), 0);
    EXPECT_EQ(rs->file_timestamp("savegame3.sav"), 0);
    ASSERT_TRUE(rs->file_write("savegame3.sav", data.data(), static_cast<int32_t>(data.size())));
    EXPECT_TRUE(rs->file_exists("savegame3.sav"));
    EXPECT_EQ(rs->file_size("savegame3.sav"), 121456);
    EXPECT_GT(rs->file_timestamp("savegame3.sav"), 1600000000);
    std::vector<uint8_t> back(data.size() + 10);
    // The buffer is 10 bytes longer than the file: the result is the number of bytes read, not the
    // number asked for.
    EXPECT_EQ(rs->file_read("savegame3.sav", back.data(), static_cast<int32_t>(back.size())), 121456);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), back.begin()));
    EXPECT_EQ(rs->file_read("savegame3.sav", back.data(), 100), 100);  // at most what was asked
    // The files are really in the folder, and stay across a restart.
    ps::shutdown();
    ASSERT_TRUE(ps::init());
    EXPECT_EQ(ps::remote_storage()->file_size("savegame3.sav"), 121456);
    EXPECT_TRUE(rs->file_delete("savegame3.sav"));
    EXPECT_FALSE(rs->file_exists("savegame3.sav"));
    // The file is already gone, and deleting a file that is not there reports false.
    EXPECT_FALSE(rs->file_delete("savegame3.sav"));
}

TEST_F(Store, RemoteStorageRefusesNamesOutsideItAndAFullStore) {
    ASSERT_TRUE(ps::init());
    ps::RemoteStorage* rs = ps::remote_storage();
    const char byte = 'x';
    // A name is refused when it is empty, absolute, has an empty, "." or ".." part, ends in a
    // slash or holds a backslash. "a/../../b.sav" starts inside a folder but climbs out again.
    // Looking such a name up gives false as well.
    for (const char* name : {"", "..", "../escape.sav", "a/../../b.sav", "/abs.sav", "a//b.sav", "a/", "./a.sav",
                             "a\\b.sav"}) {
        EXPECT_FALSE(rs->file_write(name, &byte, 1)) << name;
        EXPECT_FALSE(rs->file_exists(name)) << name;
    }
    EXPECT_FALSE(rs->file_write(nullptr, &byte, 1));
    // Null data is refused here because one byte is asked for; with size 0, further down, it is
    // accepted and makes an empty file.
    EXPECT_FALSE(rs->file_write("ok.sav", nullptr, 1));
    EXPECT_FALSE(rs->file_write("ok.sav", &byte, -1));
    ps::control().set_remote_storage_full(true);
    EXPECT_FALSE(rs->file_write("ok.sav", &byte, 1));
    // A write refused for lack of room leaves no file behind, not even an empty one.
    EXPECT_FALSE(rs->file_exists("ok.sav"));
    ps::control().set_remote_storage_full(false);
    // The same call now succeeds, so the earlier refusals came from the bad arguments and the full
    // store, not from the name.
    EXPECT_TRUE(rs->file_write("ok.sav", &byte, 1));
    EXPECT_TRUE(rs->file_write("empty.sav", nullptr, 0));
    EXPECT_TRUE(rs->file_exists("empty.sav"));
}

TEST_F(Store, RemoteStorageKeepsAFileInsideAFolder) {
    ASSERT_TRUE(ps::init());
    ps::RemoteStorage* rs = ps::remote_storage();
    const std::vector<uint8_t> data = {1, 2, 3, 4, 5};
    // Nothing has made the folder "save" before this, so the write has to create it.
    ASSERT_TRUE(rs->file_write("save/system.sys", data.data(), int32_t(data.size())));
    EXPECT_TRUE(rs->file_exists("save/system.sys"));
    // The folder is part of the name: the bare file name finds nothing.
    EXPECT_FALSE(rs->file_exists("system.sys"));
    EXPECT_EQ(rs->file_size("save/system.sys"), 5);
    std::vector<uint8_t> back(5);
    EXPECT_EQ(rs->file_read("save/system.sys", back.data(), 5), 5);
    EXPECT_EQ(back, data);
    EXPECT_TRUE(std::filesystem::is_regular_file(ps::control().folder() + "/remote/save/system.sys"));
    EXPECT_TRUE(rs->file_delete("save/system.sys"));
    EXPECT_FALSE(rs->file_exists("save/system.sys"));
}

TEST_F(Store, ShortReadsAndTheFileClockFollowTheControlSide) {
    ASSERT_TRUE(ps::init());
    ps::RemoteStorage* rs = ps::remote_storage();
    const std::vector<uint8_t> data(64, 0x3C);
    ps::control().set_file_clock(500);
    ASSERT_TRUE(rs->file_write("a.sav", data.data(), int32_t(data.size())));
    ASSERT_TRUE(rs->file_write("b.sav", data.data(), int32_t(data.size())));
    // The stamp is that of the last write: a.sav first takes 500, b.sav 501, and this second write
    // moves a.sav to 502.
    ASSERT_TRUE(rs->file_write("a.sav", data.data(), int32_t(data.size())));
    // Each write is a second later than the one before, so that a list sorted by date has an order.
    EXPECT_EQ(rs->file_timestamp("b.sav"), 501);
    EXPECT_EQ(rs->file_timestamp("a.sav"), 502);
    // Minus one gives the file clock up again, so the next write takes a present-day time and not
    // 503. Files already written keep their stamps.
    ps::control().set_file_clock(-1);
    ASSERT_TRUE(rs->file_write("a.sav", data.data(), int32_t(data.size())));
    EXPECT_GT(rs->file_timestamp("a.sav"), 1600000000);
    EXPECT_EQ(rs->file_timestamp("b.sav"), 501);

    std::vector<uint8_t> back(data.size());
    // Reads now stop after 10 of the 64 bytes though the file is whole, so a reader has to compare
    // the count returned with the size it expects. Minus one lifts the limit.
    ps::control().set_short_read(10);
    EXPECT_EQ(rs->file_read("a.sav", back.data(), int32_t(back.size())), 10);
    ps::control().set_short_read(-1);
    EXPECT_EQ(rs->file_read("a.sav", back.data(), int32_t(back.size())), int32_t(data.size()));
}

TEST_F(Store, AchievementsArriveAfterTheRequestAndPersistInTheFile) {
    ASSERT_TRUE(ps::init());
    Recorder received, stored, achievement;
    ps::register_callback(&received, ps::kUserStatsReceived);
    ps::register_callback(&stored, ps::kUserStatsStored);
    ps::register_callback(&achievement, ps::kUserAchievementStored);
    ps::UserStats* stats = ps::user_stats();
    // Starts as true so that the false found later must have been written by get_achievement.
    bool achieved = true;
    EXPECT_FALSE(stats->get_achievement("ACHIEVEMENT_1", &achieved));  // not received yet
    EXPECT_FALSE(stats->set_achievement("ACHIEVEMENT_1"));
    // A true result means only that the request was taken; how it went is in the event that
    // run_callbacks delivers.
    ASSERT_TRUE(stats->request_current_stats());
    ps::run_callbacks();
    ASSERT_EQ(received.events.size(), 1u);
    EXPECT_EQ(received.at<ps::UserStatsReceived>(0).result, ps::kResultOk);
    EXPECT_EQ(received.at<ps::UserStatsReceived>(0).game_id, ps::utils()->app_id());
    ASSERT_TRUE(stats->get_achievement("ACHIEVEMENT_1", &achieved));
    EXPECT_FALSE(achieved);
    EXPECT_TRUE(stats->set_achievement("ACHIEVEMENT_1"));
    EXPECT_TRUE(stats->set_achievement("ACHIEVEMENT_2"));
    EXPECT_TRUE(stats->store_stats());
    ps::run_callbacks();
    ASSERT_EQ(stored.events.size(), 1u);
    EXPECT_EQ(stored.at<ps::UserStatsStored>(0).result, ps::kResultOk);
    // One call to store_stats gives a single stored event, plus one achievement event for each
    // newly set achievement, in the order they were set.
    ASSERT_EQ(achievement.events.size(), 2u);
    EXPECT_STREQ(achievement.at<ps::UserAchievementStored>(0).name, "ACHIEVEMENT_1");
    EXPECT_TRUE(stats->store_stats());  // nothing new: no achievement event
    ps::run_callbacks();
    EXPECT_EQ(achievement.events.size(), 2u);

    // A new run reads them back.
    ps::control().reset();
    // The folder is the same as before the reset, so the achievements now come from the file that
    // store_stats wrote.
    ps::control().set_folder(dir_.path());
    ASSERT_TRUE(ps::init());
    ps::user_stats()->request_current_stats();
    // No run_callbacks comes between the request and this read: the values are ready once the
    // request returns, and the event only announces them.
    ASSERT_TRUE(ps::user_stats()->get_achievement("ACHIEVEMENT_2", &achieved));
    EXPECT_TRUE(achieved);
    // An achievement that was not set still gives a true result, with achieved false; a false
    // result means the achievements are not available.
    ASSERT_TRUE(ps::user_stats()->get_achievement("ACHIEVEMENT_3", &achieved));
    EXPECT_FALSE(achieved);
    // With no attribute set, the display name falls back to the achievement's own name.
    EXPECT_STREQ(ps::user_stats()->achievement_display_attribute("ACHIEVEMENT_2", "name"), "ACHIEVEMENT_2");
    ps::control().set_achievement_attribute("ACHIEVEMENT_2", "desc", "Two");
    EXPECT_STREQ(ps::user_stats()->achievement_display_attribute("ACHIEVEMENT_2", "desc"), "Two");
}

TEST_F(Store, AStoreThatCannotWriteAnnouncesNoAchievementAndTheNextOneDoes) {
    ASSERT_TRUE(ps::init());
    Recorder stored, achievement;
    ps::register_callback(&stored, ps::kUserStatsStored);
    ps::register_callback(&achievement, ps::kUserAchievementStored);
    ps::UserStats* stats = ps::user_stats();
    ASSERT_TRUE(stats->request_current_stats());
    ps::run_callbacks();
    ASSERT_TRUE(stats->set_achievement("ACHIEVEMENT_7"));

    // The folder lies below a plain file, so the achievements file cannot be written.
    const std::string blocker = dir_.write("blocker", "x");
    ps::control().set_folder(blocker + "/store");
    // The call returns true although the file cannot be written; the failure shows only in the
    // result of the stored event.
    EXPECT_TRUE(stats->store_stats());
    ps::run_callbacks();
    ASSERT_EQ(stored.events.size(), 1u);
    EXPECT_EQ(stored.at<ps::UserStatsStored>(0).result, ps::kResultFail);
    EXPECT_TRUE(achievement.events.empty());

    ps::control().set_folder(dir_.path());
    // ACHIEVEMENT_7 is not set again: the failed attempt left it waiting, so this store writes and
    // announces it, once.
    EXPECT_TRUE(stats->store_stats());
    ps::run_callbacks();
    ASSERT_EQ(stored.events.size(), 2u);
    EXPECT_EQ(stored.at<ps::UserStatsStored>(1).result, ps::kResultOk);
    ASSERT_EQ(achievement.events.size(), 1u);
    EXPECT_STREQ(achievement.at<ps::UserAchievementStored>(0).name, "ACHIEVEMENT_7");
    ps::unregister_callback(&stored);
    ps::unregister_callback(&achievement);
}

TEST_F(Store, TheAchievementsFileReadsWithWindowsLineEndsAndDescriptionsDefaultEmpty) {
    ASSERT_TRUE(ps::init());
    // An output stream creates files but no folders, so the folder has to exist first.
    std::filesystem::create_directories(dir_.path());
    {
        // Binary mode keeps the line ends exactly as written here, and the inner block closes the
        // stream before the request reads the file.
        std::ofstream out(ps::control().achievements_path(), std::ios::binary);
        out << "ACHIEVEMENT_4\r\nACHIEVEMENT_5\r\n";
    }
    ps::UserStats* stats = ps::user_stats();
    ASSERT_TRUE(stats->request_current_stats());
    for (const char* name : {"ACHIEVEMENT_4", "ACHIEVEMENT_5"}) {
        bool achieved = false;
        ASSERT_TRUE(stats->get_achievement(name, &achieved)) << name;
        // A reader that kept the carriage return would know only "ACHIEVEMENT_4\r", and this would
        // be false.
        EXPECT_TRUE(achieved) << name;
    }
    EXPECT_STREQ(stats->achievement_display_attribute("ACHIEVEMENT_4", "name"), "ACHIEVEMENT_4");
    EXPECT_STREQ(stats->achievement_display_attribute("ACHIEVEMENT_4", "desc"), "");
}

TEST_F(Store, AFailedStatsRequestLeavesAchievementsUnavailable) {
    ASSERT_TRUE(ps::init());
    Recorder received;
    ps::register_callback(&received, ps::kUserStatsReceived);
    // The failure travels the same way as a success, as a received event, this time with
    // kResultFail; get_achievement goes on refusing as it does before any request.
    ps::control().fail_stats_request(true);
    ps::user_stats()->request_current_stats();
    ps::run_callbacks();
    ASSERT_EQ(received.events.size(), 1u);
    EXPECT_EQ(received.at<ps::UserStatsReceived>(0).result, ps::kResultFail);
    bool achieved = false;
    EXPECT_FALSE(ps::user_stats()->get_achievement("ACHIEVEMENT_1", &achieved));
    // With nobody logged on, the return value itself says no, so a caller has to look at both that
    // and the event.
    ps::control().set_logged_on(false);
    EXPECT_FALSE(ps::user_stats()->request_current_stats());
    ps::unregister_callback(&received);
}

TEST_F(Store, ControllersAfterInit) {
    ASSERT_TRUE(ps::init());
    ps::control().connect_controller(1, 0x55, 4);
    // The controller interface has its own init besides the store's; until then even a connected
    // controller is reported as handle 0, which means none.
    EXPECT_EQ(ps::controller()->controller_for_gamepad_index(1), 0u);  // not initialised yet
    EXPECT_TRUE(ps::controller()->init());
    EXPECT_TRUE(ps::control().controller_initialised());
    EXPECT_EQ(ps::controller()->controller_for_gamepad_index(0), 0u);
    EXPECT_EQ(ps::controller()->controller_for_gamepad_index(1), 0x55u);
    EXPECT_EQ(ps::controller()->input_type_for_handle(0x55), 4);
    // An unknown handle has input type 0, so a caller can ask without checking the handle first.
    EXPECT_EQ(ps::controller()->input_type_for_handle(0x56), 0);
    EXPECT_TRUE(ps::controller()->shutdown());
    EXPECT_FALSE(ps::control().controller_initialised());
}

TEST_F(Store, GamepadTextInputOnlyInBigPictureMode) {
    ASSERT_TRUE(ps::init());
    Recorder dismissed;
    ps::register_callback(&dismissed, ps::kGamepadTextInputDismissed);
    // A false result means no entry was opened, so a caller must not wait for a dismissed event.
    EXPECT_FALSE(ps::utils()->show_gamepad_text_input(0, 0, "Name", 12, ""));
    ps::control().set_big_picture_mode(true);
    ASSERT_TRUE(ps::utils()->show_gamepad_text_input(0, 0, "Name", 12, ""));
    EXPECT_TRUE(ps::control().gamepad_text_input_open());
    ps::control().dismiss_gamepad_text_input(true, "Taro1");
    ps::run_callbacks();
    ASSERT_EQ(dismissed.events.size(), 1u);
    EXPECT_TRUE(dismissed.at<ps::GamepadTextInputDismissed>(0).submitted);
    // The length counts the terminating zero: "Taro1" has 5 characters, so 6. A buffer of 5 is
    // refused and the text is not cut short.
    EXPECT_EQ(ps::utils()->entered_gamepad_text_length(), 6u);
    char text[6];
    EXPECT_FALSE(ps::utils()->entered_gamepad_text(text, 5));
    ASSERT_TRUE(ps::utils()->entered_gamepad_text(text, 6));
    EXPECT_STREQ(text, "Taro1");

    // One entry at a time; a cancelled one hands back no text.
    ASSERT_TRUE(ps::utils()->show_gamepad_text_input(0, 0, "Name", 12, "Taro1"));
    // The first entry is still open, so a second one is refused until it has been dismissed.
    EXPECT_FALSE(ps::utils()->show_gamepad_text_input(0, 0, "Name", 12, ""));
    ps::control().dismiss_gamepad_text_input(false, "typed then cancelled");
    ps::run_callbacks();
    ASSERT_EQ(dismissed.events.size(), 2u);
    EXPECT_FALSE(dismissed.at<ps::GamepadTextInputDismissed>(1).submitted);
    // The text typed before cancelling is dropped. The length of 1 is the terminating zero alone,
    // the same in the event and in the query.
    EXPECT_EQ(dismissed.at<ps::GamepadTextInputDismissed>(1).length, 1u);
    EXPECT_EQ(ps::utils()->entered_gamepad_text_length(), 1u);
    // The buffer still holds "Taro1" from the first entry, so finding it empty shows that the call
    // wrote the terminating zero.
    ASSERT_TRUE(ps::utils()->entered_gamepad_text(text, 6));
    EXPECT_STREQ(text, "");
    ps::unregister_callback(&dismissed);
}

}  // namespace
