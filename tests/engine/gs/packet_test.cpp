/*
 * Checks how packets are recorded into a command buffer, chained by byte offsets, closed by a
 * terminate and executed. A small probe packet is registered as its own kind, and its handler logs
 * a number, so the order and stopping point of a run can be read from g_ran. The fixture gives a
 * render context two local buffers and rewinds the shared sequence counter. A typical test records
 * probes, terminates the list, may damage or fail one packet, then runs the list and compares the
 * log and the corruption report.
 */
#include "engine/gs/packet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/gs/render_context.h"
#include "engine/gs/render_globals.h"

namespace {

// A packet that logs its number when it runs, and fails when asked to: 1 by its result, 2 by raising.
struct probe_packet {
    // The header has to come first: the handler receives a cpacket pointer and casts it to the
    // probe, so both must start at the same address.
    vqd::cpacket header;
    uint32_t number;
    uint32_t fail;
};
// A 24-byte header plus two 4-byte fields. The offsets expected below, such as 32 between probes,
// follow from this size.
static_assert(sizeof(probe_packet) == 32);

std::vector<uint32_t> g_ran;

int32_t run_probe(vqd::cgs_device_context*, vqd::cpacket* p) {
    auto* probe = reinterpret_cast<probe_packet*>(p);
    // Logged before the failure is decided, so a failing or raising packet still appears in g_ran.
    g_ran.push_back(probe->number);
    if (probe->fail == 2) throw std::runtime_error("probe raised");
    return probe->fail != 0 ? -1 : 0;
}

const vqd::gs_packet_class kProbeClass = {"probe", sizeof(probe_packet), 0, run_probe};

uint32_t probe_kind() {
    // The static local registers the kind on the first call and returns the same number
    // afterwards, so repeated set-ups don't register it again. The class table keeps the address
    // it is given, which is why kProbeClass lives at namespace scope.
    static const uint32_t kind = vqd::gs_packet_register_kind(&kProbeClass);
    return kind;
}

// A render context over a buffer of this test.
class Packets : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(probe_kind(), 0u);
        g_ran.clear();
        vqd::gs_context_reset(&context_);
        set_room(sizeof buffer_);
        // The counter lives in the global g_render and outlasts a test; zeroing it makes the first
        // probe's sequence 0.
        vqd::g_render.packet_counter.store(0);
    }
    // Rewinds the context to an empty list at the start of buffer_. The limit applies to packets
    // alone; the data buffer keeps its full size.
    void set_room(uint32_t bytes) {
        context_.cursor = context_.command_buffer = context_.list_head = buffer_;
        context_.command_buffer_size = bytes;
        context_.data_cursor = context_.data_buffer = data_;
        context_.data_buffer_size = sizeof data_;
    }
    probe_packet* probe(uint32_t number, bool fail = false) { return probe_failing(number, fail ? 1 : 0); }
    probe_packet* probe_failing(uint32_t number, uint32_t how) {
        // Recording fills in the header and returns null when it refuses, so the payload is
        // written only after the check and callers can test for the refusal.
        auto* p = reinterpret_cast<probe_packet*>(vqd::gs_record_packet_on(&context_, probe_kind()));
        if (p != nullptr) {
            p->number = number;
            p->fail = how;
        }
        return p;
    }
    bool run(void* first) {
        // The bounds are the whole of buffer_ even after set_room has lowered the recording limit.
        // A null device context is enough because the probe handler ignores it.
        return vqd::gs_execute_packet_range(nullptr, static_cast<vqd::cpacket*>(first), buffer_, buffer_ + sizeof buffer_);
    }
    std::string last_report() {
        char text[128];
        vqd::gs_last_corrupt_packet_report(text, sizeof text);
        return text;
    }

    vqd::render_context context_;
    alignas(64) uint8_t buffer_[4096];
    alignas(64) uint8_t data_[4096];
};

TEST_F(Packets, RecordingWritesTheHeaderAndChainsByOffset) {
    probe_packet* a = probe(1);
    probe_packet* b = probe(2);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->header.class_word, uint64_t{vqd::kPacketClassMagic} << 32 | probe_kind());
    EXPECT_EQ(a->header.state_mask, 0u);
    EXPECT_EQ(a->header.sequence, 0u);  // the first packet after a hand-over's reset
    EXPECT_EQ(b->header.sequence, 1u);
    EXPECT_EQ(a->header.next_offset, 32u);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(b), reinterpret_cast<uint8_t*>(a) + a->header.next_offset);
    EXPECT_EQ(context_.last_packet_size, 32u);
    vqd::cpacket* t = vqd::gs_terminate_list_on(&context_);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->next_offset, 0u);
    // Two probes of 32 bytes and a terminate of 24: 32 + 32 + 24 = 88.
    EXPECT_EQ(context_.cursor, buffer_ + 88);
}

TEST_F(Packets, ATerminateOnlyListRunsNothing) {
    vqd::cpacket* t = vqd::gs_terminate_list_on(&context_);
    EXPECT_TRUE(run(t));
    EXPECT_TRUE(g_ran.empty());
}

TEST_F(Packets, APacketAfterTheTerminateStartsTheNextList) {
    probe(1);
    vqd::gs_terminate_list_on(&context_);
    // Recording goes on right behind the terminate, at offset 32 + 24 = 56. Running from buffer_
    // must stop before it, and it can serve as the start of a run of its own.
    probe_packet* next = probe(2);
    vqd::gs_terminate_list_on(&context_);
    EXPECT_TRUE(run(buffer_));
    EXPECT_EQ(g_ran, std::vector<uint32_t>{1});
    EXPECT_TRUE(run(next));
    EXPECT_EQ(g_ran, (std::vector<uint32_t>{1, 2}));
}

TEST_F(Packets, AFailingThirdPacketReportsTwoAndTheSecondPacketsAddress) {
    probe(1);
    probe_packet* second = probe(2);
    probe(3, true);
    probe(4);
    vqd::gs_terminate_list_on(&context_);
    // The count carries over from earlier tests in the same process, so the check is on the
    // increase by one.
    const uint32_t failures = vqd::gs_corrupt_packet_count();
    EXPECT_FALSE(run(buffer_));
    // The third packet did run, but the report counts completed packets: 2, with the address of
    // the last one that succeeded.
    EXPECT_EQ(g_ran, (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(vqd::gs_corrupt_packet_count(), failures + 1);
    char want[64];
    std::snprintf(want, sizeof want, "*** Corrupted packet 2 - %llx!\n",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(second)));
    EXPECT_EQ(last_report(), want);
}

// A packet that raises is caught and reported like one that fails: the rest of its list is dropped, the
// caller carries on, and the next list runs from its first packet.
TEST_F(Packets, ARaisingThirdPacketIsCaughtReportedAndEndsOnlyItsList) {
    probe(1);
    probe_packet* second = probe(2);
    probe_failing(3, 2);
    probe(4);
    vqd::gs_terminate_list_on(&context_);
    probe_packet* next = probe(5);
    vqd::gs_terminate_list_on(&context_);
    const uint32_t failures = vqd::gs_corrupt_packet_count();
    EXPECT_FALSE(run(buffer_));
    EXPECT_EQ(g_ran, (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(vqd::gs_corrupt_packet_count(), failures + 1);
    char want[64];
    std::snprintf(want, sizeof want, "*** Corrupted packet 2 - %llx!\n",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(second)));
    EXPECT_EQ(last_report(), want);
    EXPECT_TRUE(run(next));
    EXPECT_EQ(g_ran, (std::vector<uint32_t>{1, 2, 3, 5}));
}

// With no completed packet before the failure, both the count and the address in the report are 0.
TEST_F(Packets, AFailingFirstPacketReportsZeroAndNoAddress) {
    probe(1, true);
    probe(2);
    vqd::gs_terminate_list_on(&context_);
    EXPECT_FALSE(run(buffer_));
    EXPECT_EQ(g_ran, std::vector<uint32_t>{1});
    EXPECT_EQ(last_report(), "*** Corrupted packet 0 - 0!\n");
}

// Damaged packets are refused before they run; nothing relies on catching a fault.
TEST_F(Packets, DamagedPacketsEndTheListBeforeTheyRun) {
    struct Case {
        const char* what;
        void (*damage)(probe_packet* p);
    };
    // Each entry breaks one header field of the second probe, whose correct offset is 32. 24 and
    // 40 are still multiples of 8, so they test the match with the kind's size, while 33 tests
    // alignment as well.
    const Case kCases[] = {
        {"magic", [](probe_packet* p) { p->header.class_word ^= uint64_t{1} << 40; }},
        {"unknown kind", [](probe_packet* p) { p->header.class_word = uint64_t{vqd::kPacketClassMagic} << 32 | 77; }},
        {"kind past the table", [](probe_packet* p) { p->header.class_word = uint64_t{vqd::kPacketClassMagic} << 32 | 5000; }},
        {"offset shorter than the kind", [](probe_packet* p) { p->header.next_offset = 24; }},
        {"offset longer than the kind", [](probe_packet* p) { p->header.next_offset = 40; }},
        {"no next packet", [](probe_packet* p) { p->header.next_offset = 0; }},
        {"offset past the buffer", [](probe_packet* p) { p->header.next_offset = 1u << 30; }},
        {"misaligned offset", [](probe_packet* p) { p->header.next_offset = 33; }},
    };
    for (const Case& c : kCases) {
        // Called again by hand so that each case starts with an empty log and a rewound buffer;
        // recording then overwrites the header damaged by the previous case.
        SetUp();
        probe(1);
        probe_packet* victim = probe(2);
        probe(3);
        vqd::gs_terminate_list_on(&context_);
        c.damage(victim);
        EXPECT_FALSE(run(buffer_)) << c.what;
        // A log of just 1 shows that the header was checked before the victim's handler was
        // called, and that the third probe was not reached.
        EXPECT_EQ(g_ran, std::vector<uint32_t>{1}) << c.what;
    }
}

TEST_F(Packets, AListThatRunsOffItsBufferIsRefused) {
    probe(1);
    probe(2);  // no terminate: the next "packet" is zeroed memory
    // Clears the space behind the second probe so that the executor meets a zero class word there,
    // not leftover bytes that might pass for a packet.
    std::memset(context_.cursor, 0, 64);
    EXPECT_FALSE(run(buffer_));
    EXPECT_EQ(g_ran, (std::vector<uint32_t>{1, 2}));
    // A first packet outside the area is refused as well.
    EXPECT_FALSE(vqd::gs_execute_packet_range(nullptr, reinterpret_cast<vqd::cpacket*>(buffer_ + 4088), buffer_,
                                              buffer_ + sizeof buffer_));
}

TEST_F(Packets, AFullBufferRefusesPacketsButStillClosesItsList) {
    // 120 bytes: three probes fill 96 and leave exactly the 24 a terminate needs. A fourth probe
    // would end at 128.
    set_room(32 * 3 + 24);
    EXPECT_NE(probe(1), nullptr);
    EXPECT_NE(probe(2), nullptr);
    EXPECT_NE(probe(3), nullptr);
    EXPECT_EQ(probe(4), nullptr);  // the last 24 bytes are kept for the terminate
    EXPECT_EQ(context_.refused, 1u);
    vqd::cpacket* t = vqd::gs_terminate_list_on(&context_);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(t), buffer_ + 96);
    EXPECT_TRUE(run(buffer_));
    EXPECT_EQ(g_ran, (std::vector<uint32_t>{1, 2, 3}));
    // An empty list closed on the full buffer ends at the terminate before it.
    context_.list_head = context_.cursor;
    // The terminate used the last 24 bytes, so the cursor is at the end and a second one has no
    // room. The earlier terminate is returned instead and list_head moves back to it, which leaves
    // a valid empty list.
    EXPECT_EQ(vqd::gs_terminate_list_on(&context_), t);
    EXPECT_EQ(context_.list_head, reinterpret_cast<uint8_t*>(t));
}

TEST_F(Packets, NothingIsRecordedWithoutAFullContext) {
    EXPECT_EQ(vqd::gs_record_packet_on(nullptr, probe_kind()), nullptr);
    context_.context_kind = 1;  // a context lent for state computations only
    // Any context_kind other than the full one's 0 would do for the reader, but 1 is the value
    // checked: the probe is refused although the buffer has room.
    EXPECT_EQ(probe(1), nullptr);
    context_.context_kind = 0;
    EXPECT_EQ(vqd::gs_record_packet_on(&context_, 90), nullptr);  // a kind without a row
}

TEST_F(Packets, FrameDataIsAlignedAndBounded) {
    void* a = vqd::gs_frame_alloc_on(&context_, 10);
    void* b = vqd::gs_frame_alloc_on(&context_, 10);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 64, 0u);
    EXPECT_EQ(static_cast<uint8_t*>(b) - static_cast<uint8_t*>(a), 64);
    EXPECT_EQ(vqd::gs_frame_alloc_on(&context_, 4096), nullptr);
    // Two 10-byte blocks, each starting on a 64-byte boundary, take up 128 bytes, so the remaining
    // 3968 fit exactly. This also shows that the refused request before it used up no space.
    EXPECT_NE(vqd::gs_frame_alloc_on(&context_, 4096 - 128), nullptr);
}

TEST(PacketKinds, RunTimeKindsComeAndGo) {
    // 20 bytes can't even hold the 24-byte header. Failed registration returns 0, which is
    // therefore never a usable kind.
    const vqd::gs_packet_class bad = {"bad", 20, 0, nullptr};
    EXPECT_EQ(vqd::gs_packet_register_kind(&bad), 0u);
    EXPECT_EQ(vqd::gs_packet_register_kind(nullptr), 0u);
    const vqd::gs_packet_class good = {"good", 40, 0, nullptr};
    const uint32_t kind = vqd::gs_packet_register_kind(&good);
    ASSERT_GE(kind, uint32_t{vqd::kPacketFirstDynamicKind});
    // The table hands back the very pointer that was registered, so a class must stay alive until
    // its kind is unregistered.
    EXPECT_EQ(vqd::gs_packet_class_of(kind), &good);
    vqd::gs_packet_unregister_kind(kind);
    EXPECT_EQ(vqd::gs_packet_class_of(kind), nullptr);
    // The built-in rows.
    EXPECT_STREQ(vqd::gs_packet_class_of(vqd::kPacketTerminate)->name, "cpacket_terminate");
    EXPECT_EQ(vqd::gs_packet_class_of(vqd::kPacketDrawContext)->size, 32u);
    EXPECT_EQ(vqd::gs_packet_class_of(vqd::kPacketDeferred)->size, 48u);
    EXPECT_EQ(vqd::gs_packet_class_of(vqd::kPacketNone), nullptr);
}

// A list that plays itself again from inside one of its packets ends at the depth limit instead of
// exhausting the stack.
uint8_t* g_self_buffer = nullptr;
int32_t run_self(vqd::cgs_device_context* dc, vqd::cpacket*) {
    // At the depth limit the innermost call returns false. That becomes -1 here, which fails the
    // list one level up, and so on until the outermost run returns false too.
    return vqd::gs_execute_packet_range(dc, reinterpret_cast<vqd::cpacket*>(g_self_buffer), g_self_buffer,
                                        g_self_buffer + 4096)
               ? 0
               : -1;
}

TEST_F(Packets, SubListsNestOnlySoDeep) {
    static const vqd::gs_packet_class kSelf = {"self", 24, 0, run_self};
    const uint32_t kind = vqd::gs_packet_register_kind(&kSelf);
    ASSERT_NE(kind, 0u);
    // Must be set before the run, because the handler finds the list to replay through this
    // global. The packet is a bare 24-byte header and has no room for a pointer.
    g_self_buffer = buffer_;
    vqd::gs_record_packet_on(&context_, kind);
    vqd::gs_terminate_list_on(&context_);
    EXPECT_FALSE(run(buffer_));
    vqd::gs_packet_unregister_kind(kind);
}

}  // namespace
