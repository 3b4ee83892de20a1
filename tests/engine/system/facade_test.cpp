/*
 * Exercises the facade over a running file system and a simulated pad: header probes of archives,
 * the look-up of the archive that serves a path, member records, and vibration output. A probe
 * reports through a callback that gets the address of a Probe as its user value, so the test waits
 * for the call count before it reads the results. The vibration test moves a clock of its own and
 * counts the commands that reach the pad.
 */
#include "engine/system/facade.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <iterator>
#include <string>

#include "engine/base/library_context.h"
#include "engine/system/file_object.h"
#include "engine/system/pad_motor.h"
#include "engine/system/par_archive.h"
#include "engine/system/shell_hooks.h"
#include "tests/support/file_system_fixture.h"
#include "tests/support/par_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/engine/input/input_fixture.h"

namespace {

class Facade : public zelk_test::FileSystemTest {
protected:
    zelk_test::TempDir dir;
};

// The members are atomic because the callback can run on another thread than the test. A Probe
// lives on the test's stack, so the test must see the call before it leaves the scope.
struct Probe {
    std::atomic<int> calls{0};
    std::atomic<int64_t> size{0};
    std::atomic<uint32_t> completion{0};
};

void on_probe(uint32_t completion, int64_t size, uint64_t user) {
    auto* p = reinterpret_cast<Probe*>(user);
    p->completion = completion;
    p->size = size;
    // The count goes up last: a waiter that sees 1 then also sees the size and the completion
    // stored before it.
    p->calls.fetch_add(1);
}

TEST_F(Facade, ProbeReportsTheHeaderSizeAfterClosingTheFile) {
    zelk_test::ParLayout layout;
    const std::string good = dir.write("good.par", zelk_test::write_par({{"a/b", "1"}, {"c", "2"}}, {}, &layout));
    // This text is long enough to be read as a header and fails by its contents, while the next
    // file fails by its length of four bytes.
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
        // The completion handed to the callback is that of the close, so the file is no longer
        // open when the size is reported.
        EXPECT_EQ(vqd::file_status_command(p.completion), vqd::kFileCmdClose);
    }
    Probe missing;
    // A missing plain file is still accepted with 0; the failure arrives later through the
    // callback as size -1.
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
    // No wait is needed here: the callback has already run once when the call returns its failure.
    // Callers get both signals and must not handle the error twice.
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
    // Both kinds of mount must answer the same queries; they differ only in whether a pointer to
    // the member's data is given.
    for (uint32_t kind : {0u, vqd::kArchiveOnMemory}) {
        const uint32_t archive = vqd::archive_load_sync(par.c_str(), kind, nullptr, nullptr);
        ASSERT_NE(archive, 0u);
        // The archive q.par serves the paths below q, its own path without the extension. A path
        // below it that names no member gives 0 and not the archive.
        EXPECT_EQ(vqd::vfs_archive_of(dir.file("q/d/one").c_str()), archive);
        EXPECT_EQ(vqd::vfs_archive_of(dir.file("q/d/missing").c_str()), 0u);
        EXPECT_EQ(vqd::vfs_archive_of(dir.file("elsewhere").c_str()), 0u);
        const int index = zelk_test::par_file_index(layout, "two");
        // The pointer starts as a non-null value, so finding null later proves that the call wrote
        // it and did not just leave it alone.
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
        // Valid indexes run from 0 to file_count - 1, so this is the first one past the end.
        EXPECT_EQ(vqd::archive_member_record(archive, layout.file_count, &data), nullptr);
        vqd::archive_unmount(archive);
        // The archive handle is dead after the unmount, and even index 0 gives no record.
        EXPECT_EQ(vqd::archive_member_record(archive, 0, &data), nullptr);
    }
}

// The input update gives every pad's vibration wish to its output: a changed wish as a command, an
// unchanged one as a turn without command (which ends a vibration that has been held long enough).
using FacadeInput = input_test::InputTest;

TEST_F(FacadeInput, TheUpdateSendsAPadsVibrationOnlyWhenItChanges) {
    namespace pad = plat::pad;
    pad::control().plug_gamepad(0);
    ASSERT_GE(vqd::input_system_start(input_test::kFolders, 10, nullptr, input_test::g_window, 1), 0);
    EXPECT_EQ(vqd::g_input_pad_count, 10u);
    pad::Gamepad press;
    press.buttons = pad::kPadA;
    // The button press makes pad 0 the active pad, which the check of m_activePadState relies on.
    pad::control().set_gamepad(0, press);
    input_test::g_now += 16667;
    vqd::input_system_update(0);
    ASSERT_EQ(Status().m_activePadState, 0);
    vqd::PadState& first = State(0);

    vqd::pad_vibration_on(&first);
    vqd::pad_vibration_set_strength(&first, 90);
    // The two calls above only store a wish in the pad's state; the command goes out with the next
    // update, which also notes what it sent in the sent_ fields for later comparison.
    vqd::input_system_update(0);
    EXPECT_EQ(pad::control().gamepad_vibration_calls(0), 1u);
    EXPECT_EQ(pad::control().gamepad_vibration(0).left_speed, 0xFFFF);
    EXPECT_EQ(first.sent_on, 1);
    EXPECT_EQ(first.sent_strength, 90);

    // Unchanged: no new command while the vibration is held, then the turn without command ends it.
    input_test::g_now += 50000;
    vqd::input_system_update(0);
    EXPECT_EQ(pad::control().gamepad_vibration_calls(0), 1u);
    EXPECT_EQ(first.vibrating, 1);
    input_test::g_now += 60000;
    vqd::input_system_update(0);
    EXPECT_EQ(first.vibrating, 0);
    EXPECT_EQ(pad::control().gamepad_vibration(0).left_speed, 0);
    // The count is taken anew because ending the vibration may itself have called the pad.
    const uint32_t stopped = pad::control().gamepad_vibration_calls(0);

    // A changed strength is sent again.
    vqd::pad_vibration_set_strength(&first, 40);
    vqd::input_system_update(0);
    EXPECT_EQ(pad::control().gamepad_vibration_calls(0), stopped + 1);
    EXPECT_EQ(first.vibrating, 1);
    EXPECT_EQ(first.sent_strength, 40);
    vqd::input_system_stop();
}

}  // namespace
