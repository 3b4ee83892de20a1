#include "engine/system/facade.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <iterator>
#include <string>

#include "engine/base/library_context.h"
#include "engine/input/input_system.h"
#include "engine/input/pad_slot.h"
#include "engine/system/file_object.h"
#include "engine/system/pad_motor.h"
#include "engine/system/par_archive.h"
#include "engine/system/shell_hooks.h"
#include "tests/support/file_system_fixture.h"
#include "tests/support/par_writer.h"
#include "tests/support/temp_dir.h"

namespace {

class Facade : public zelk_test::FileSystemTest {
protected:
    zelk_test::TempDir dir;
};

struct Probe {
    std::atomic<int> calls{0};
    std::atomic<int64_t> size{0};
    std::atomic<uint32_t> completion{0};
};

void on_probe(uint32_t completion, int64_t size, uint64_t user) {
    auto* p = reinterpret_cast<Probe*>(user);
    p->completion = completion;
    p->size = size;
    p->calls.fetch_add(1);
}

TEST_F(Facade, ProbeReportsTheHeaderSizeAfterClosingTheFile) {
    zelk_test::ParLayout layout;
    const std::string good = dir.write("good.par", zelk_test::write_par({{"a/b", "1"}, {"c", "2"}}, {}, &layout));
    const std::string bad = dir.write("bad.par", "NOPE and more than thirty-two bytes of text");
    const std::string tiny = dir.write("tiny.par", "PARC");
    struct Case {
        const std::string* path;
        int64_t size;
    };
    const int64_t header = layout.header_size;
    const Case cases[] = {{&good, header}, {&bad, -1}, {&tiny, -1}};
    for (const Case& c : cases) {
        Probe p;
        ASSERT_EQ(vqd::par_header_probe(c.path->c_str(), &on_probe, reinterpret_cast<uint64_t>(&p)), 0u);
        ASSERT_TRUE(zelk_test::eventually([&] { return p.calls.load() == 1; }));
        EXPECT_EQ(p.size.load(), c.size) << *c.path;
        EXPECT_EQ(vqd::file_status_command(p.completion), vqd::kFileCmdClose);
    }
    Probe missing;
    ASSERT_EQ(vqd::par_header_probe(dir.file("none.par").c_str(), &on_probe, reinterpret_cast<uint64_t>(&missing)), 0u);
    ASSERT_TRUE(zelk_test::eventually([&] { return missing.calls.load() == 1; }));
    EXPECT_EQ(missing.size.load(), -1);
}

TEST_F(Facade, ProbeBelowAnArchiveThatLacksThePathFailsAtOnce) {
    const std::string par = dir.write("pack.par", zelk_test::write_par({{"inner.par", zelk_test::write_par({{"x", "1"}})}}));
    const uint32_t archive = vqd::archive_load_sync(par.c_str(), 0, nullptr, nullptr);
    ASSERT_NE(archive, 0u);
    Probe absent;
    EXPECT_EQ(vqd::par_header_probe(dir.file("pack/absent.par").c_str(), &on_probe, reinterpret_cast<uint64_t>(&absent)),
              vqd::kFacadeFail);
    EXPECT_EQ(absent.calls.load(), 1);
    EXPECT_EQ(absent.size.load(), -1);
    // A member that is an archive is probed like a file.
    Probe member;
    ASSERT_EQ(vqd::par_header_probe(dir.file("pack/inner.par").c_str(), &on_probe, reinterpret_cast<uint64_t>(&member)), 0u);
    ASSERT_TRUE(zelk_test::eventually([&] { return member.calls.load() == 1; }));
    EXPECT_EQ(member.size.load(), 32 + 96 * 2);
    vqd::archive_unmount(archive);
}

TEST_F(Facade, ArchiveQueriesNameTheServingArchiveAndItsRecords) {
    zelk_test::ParLayout layout;
    const std::string bytes = zelk_test::write_par({{"d/one", "first"}, {"two", "second!"}}, {}, &layout);
    const std::string par = dir.write("q.par", bytes);
    for (uint32_t kind : {0u, vqd::kArchiveOnMemory}) {
        const uint32_t archive = vqd::archive_load_sync(par.c_str(), kind, nullptr, nullptr);
        ASSERT_NE(archive, 0u);
        EXPECT_EQ(vqd::vfs_archive_of(dir.file("q/d/one").c_str()), archive);
        EXPECT_EQ(vqd::vfs_archive_of(dir.file("q/d/missing").c_str()), 0u);
        EXPECT_EQ(vqd::vfs_archive_of(dir.file("elsewhere").c_str()), 0u);
        const int index = zelk_test::par_file_index(layout, "two");
        const void* data = reinterpret_cast<const void*>(1);
        const vqd::par_file_entry* record = vqd::archive_member_record(archive, static_cast<uint32_t>(index), &data);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->unpacked_size, 7u);
        if (kind == vqd::kArchiveOnMemory) {
            ASSERT_NE(data, nullptr);
            EXPECT_EQ(std::memcmp(data, "second!", 7), 0);
        } else {
            EXPECT_EQ(data, nullptr);
        }
        EXPECT_EQ(vqd::archive_member_record(archive, layout.file_count, &data), nullptr);
        vqd::archive_unmount(archive);
        EXPECT_EQ(vqd::archive_member_record(archive, 0, &data), nullptr);
    }
}

// ---- input system and pad vibration

class InputFacade : public ::testing::Test {
protected:
    void SetUp() override {
        saved_instance = ProgramInstanceHandle;
        saved_window = MainWindowHandle;
        ProgramInstanceHandle = &program_instance;
        MainWindowHandle = &main_window;
        vqd::input_system() = {};
    }
    void TearDown() override {
        vqd::input_system_stop();
        ProgramInstanceHandle = saved_instance;
        MainWindowHandle = saved_window;
    }
    int program_instance = 0, main_window = 0, own_instance = 0, own_window = 0;
    void* saved_instance = nullptr;
    void* saved_window = nullptr;
};

TEST_F(InputFacade, StartStoresThePadCountAndStandsTheProgramsHandlesInForMissingOnes) {
    struct Case {
        bool give_instance, give_window;
    };
    constexpr Case kCases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    const char binding[] = "bindings";
    for (const Case& c : kCases) {
        void* instance = c.give_instance ? &own_instance : nullptr;
        void* window = c.give_window ? &own_window : nullptr;
        ASSERT_EQ(vqd::input_system_start(binding, 4, instance, window, 0x5A), 0);
        const vqd::input_system_state& s = vqd::input_system();
        EXPECT_EQ(s.instance, c.give_instance ? static_cast<void*>(&own_instance) : &program_instance);
        EXPECT_EQ(s.window, c.give_window ? static_cast<void*>(&own_window) : &main_window);
        EXPECT_EQ(s.binding_data, binding);
        EXPECT_EQ(s.flag, 0x5A);
        EXPECT_EQ(vqd::g_input_pad_count, 4u);
        EXPECT_EQ(vqd::g_library_context->input_device_count, 4u);
        ASSERT_NE(vqd::g_library_context->input_device_table, nullptr);
        // The game's vibration writes land in the records the input system holds.
        EXPECT_EQ(vqd::input_pad_state(3), static_cast<vqd::pad_state*>(vqd::g_library_context->input_device_table) + 3);
        vqd::input_system_stop();
        EXPECT_EQ(vqd::g_library_context->input_device_table, nullptr);
        EXPECT_EQ(vqd::g_library_context->input_device_count, 0u);
        EXPECT_NE(vqd::input_pad_state(3), nullptr);
    }
}

TEST_F(InputFacade, RefreshSendsACommandOnlyWhenTheFlagOrStrengthChanged) {
    // Each row sets the pad's wish, refreshes, and says what reached the output (no command: -1).
    struct Step {
        int on, strength;
        int command_strength, command_on;
    };
    constexpr Step kSteps[] = {
        {0, 0, -1, -1},       // nothing asked: a turn without command
        {1, 0, 0, 0xFF},      // on
        {1, 0, -1, -1},       // unchanged
        {1, 128, 128, 0xFF},  // stronger
        {1, 128, -1, -1},
        {0, 128, 128, 0x00},  // off, strength kept
        {0, 0, 0, 0x00},      // strength cleared
        {0, 0, -1, -1},
    };
    vqd::pad_state pad{};
    pad.output_bound = 1;
    for (size_t i = 0; i < std::size(kSteps); ++i) {
        const Step& st = kSteps[i];
        if (st.on) vqd::pad_vibration_on(&pad);
        else vqd::pad_vibration_off(&pad);
        if (st.strength) vqd::pad_vibration_set_strength(&pad, static_cast<uint8_t>(st.strength));
        else vqd::pad_vibration_clear_strength(&pad, 99);
        pad.output_strength = 0x11;
        pad.output_on = 0x22;
        const vqd::input_system_state before = vqd::input_system();
        vqd::pad_output_refresh(&pad);
        const vqd::input_system_state& after = vqd::input_system();
        EXPECT_EQ(after.output_calls, before.output_calls + 1) << i;
        if (st.command_strength < 0) {
            EXPECT_EQ(after.output_commands, before.output_commands) << i;
        } else {
            EXPECT_EQ(after.output_commands, before.output_commands + 1) << i;
            EXPECT_EQ(pad.output_strength, st.command_strength) << i;
            EXPECT_EQ(pad.output_on, st.command_on) << i;
        }
        EXPECT_EQ(pad.sent_on, st.on) << i;
        EXPECT_EQ(pad.sent_strength, st.strength) << i;
    }
}

TEST_F(InputFacade, UpdateRunsTheInputUpdateThenRefreshesEveryPad) {
    ASSERT_EQ(vqd::input_system_start(nullptr, 3, nullptr, nullptr, 0), 0);
    vqd::pad_motor_a_on(vqd::input_pad_state(1));
    vqd::pad_motor_b_set(vqd::input_pad_state(1), 200);
    vqd::input_system_update(77);
    EXPECT_EQ(vqd::input_system().update_count, 1u);
    EXPECT_EQ(vqd::input_system().last_update_argument, 77u);
    EXPECT_EQ(vqd::input_system().output_calls, 3u);
    EXPECT_EQ(vqd::input_system().output_commands, 1u);
    const vqd::pad_state* pad = vqd::input_pad_state(1);
    EXPECT_EQ(pad->vibrating, 1);
    EXPECT_EQ(pad->output_strength, 200);
    EXPECT_EQ(pad->output_on, 0xFF);
    // Settings unchanged between two updates: every pad gets a call without command.
    vqd::input_system_update(78);
    EXPECT_EQ(vqd::input_system().output_calls, 6u);
    EXPECT_EQ(vqd::input_system().output_commands, 1u);
}

TEST_F(InputFacade, UpdateAfterAFailedStartSendsToNoPad) {
    vqd::input_system().fail_next_start = true;
    EXPECT_LT(vqd::input_system_start(nullptr, 4, nullptr, nullptr, 0), 0);
    EXPECT_EQ(vqd::g_input_pad_count, 4u);
    EXPECT_EQ(vqd::g_library_context->input_device_table, nullptr);
    EXPECT_EQ(vqd::g_library_context->input_device_count, 0u);
    vqd::input_system_update(1);
    EXPECT_EQ(vqd::input_system().update_count, 1u);
    EXPECT_EQ(vqd::input_system().output_calls, 0u);
}

}  // namespace
