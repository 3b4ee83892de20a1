#include "src/sixaxis_slot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/library_context.h"
#include "src/action/action_manager.h"
#include "src/input_device_manager.h"
#include "src/main/system_state.h"
#include "src/otl/delegate_store.h"

namespace {

std::vector<std::string> g_log;

// A listener that logs its polls, frames and attaches, and claims the buttons it is given.
class Probe : public CSIXAXISListener {
public:
    explicit Probe(std::string name, uint32_t claim = 0) : m_name(std::move(name)), m_take(claim) {}
    void Poll() override {
        g_log.push_back("P" + m_name);
        CSIXAXISListener::Poll();
    }
    void SetupMasks() override {
        if (m_take == 0) return;
        PadButtonState* state = GetInputState();
        state->claim->buttons &= ~static_cast<int32_t>(m_take);
    }
    void OnFrame() override { g_log.push_back("F" + m_name); }
    void OnAttach() override {
        ++m_attaches;
        CSIXAXISListener::OnAttach();
    }
    std::string m_name;
    uint32_t m_take;
    int m_attaches = 0;
};

class Listeners : public ::testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        // The hold and repeat counts are frames at 60 per second unless a test says otherwise.
        savedRatio = g_FrameRateRatio;
        g_FrameRateRatio = 1.0f;
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = m_states;
        c->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
        m_slot = g_pInputDeviceManager->GetSlot(0);
    }
    void TearDown() override {
        delete g_pInputDeviceManager;
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = nullptr;
        c->input_device_count = 0;
        ClearSystemState();
        g_FrameRateRatio = savedRatio;
    }
    void Frame() {
        g_pInputDeviceManager->PreUpdate();
        g_pInputDeviceManager->PostUpdate();
    }
    // Takes a listener out and deletes it (the slots delete the ones still attached).
    static void Drop(CInputDeviceListener* l) { delete l; }

    vqd::PadState m_states[vqd::kPadStateCount] = {};
    CSIXAXISSlot* m_slot = nullptr;
    float savedRatio = 1.0f;
};

TEST_F(Listeners, TheLastAttachedOfARowClaimsFirstAndLowerRowsOutrankHigherOnes) {
    auto* a = new Probe("A");
    auto* b = new Probe("B", vqd::ePadCross);
    CActInputDeviceManager::AttachListener(0, a, 7);
    CActInputDeviceManager::AttachListener(0, b, 7);
    m_states[0].held = m_states[0].pressed = vqd::ePadCross | vqd::ePadCircle;
    g_log.clear();
    Frame();
    EXPECT_EQ(g_log, (std::vector<std::string>{"PB", "PA", "FB", "FA"}));
    EXPECT_EQ(b->m_claim.buttons & 1, 1);
    EXPECT_EQ(a->m_claim.buttons & 1, 0);
    EXPECT_EQ(b->GetInputState()->GetRepeat(vqd::ePadCross, 10, 5), vqd::ePadCross);
    EXPECT_EQ(a->GetInputState()->GetRepeat(vqd::ePadCross | vqd::ePadCircle, 10, 5), vqd::ePadCircle);
    // Row 0 comes first whatever the order of attaching.
    auto* c = new Probe("C", vqd::ePadCircle);
    CActInputDeviceManager::AttachListener(0, c, 0);
    g_log.clear();
    Frame();
    EXPECT_EQ(g_log[0], "PC");
    EXPECT_EQ(b->m_claim.buttons & 2, 0);
    EXPECT_EQ(PadTestButtons(c->GetInputState(), vqd::ePadCircle), vqd::ePadCircle);
    EXPECT_EQ(PadTestButtons(a->GetInputState(), vqd::ePadCircle), 0u);
}

TEST_F(Listeners, RowChangesWaitForTheNextFrameAndOnlyTheLatestCounts) {
    auto* a = new Probe("A");
    CActInputDeviceManager::AttachListener(0, a, 7);
    EXPECT_EQ(a->m_attaches, 1);
    a->SetPriority(3);
    a->SetPriority(5);
    EXPECT_EQ(a->m_row, 7);
    EXPECT_EQ(m_slot->PendingCount(), 1);
    Frame();
    EXPECT_EQ(a->m_row, 5);
    EXPECT_EQ(a->m_attaches, 2);
    EXPECT_EQ(m_slot->RowCount(7), 0);
    EXPECT_EQ(m_slot->RowCount(5), 1);
    // A request for the current row does not cancel one queued before it.
    a->SetPriority(3);
    a->SetPriority(5);
    Frame();
    EXPECT_EQ(a->m_row, 3);
    // Detaching drops the queued change.
    a->SetPriority(6);
    CActInputDeviceManager::DetachListener(a);
    EXPECT_EQ(m_slot->PendingCount(), 0);
    EXPECT_EQ(a->m_slot, nullptr);
    EXPECT_EQ(a->m_row, 3);
    CActInputDeviceManager::DetachListener(a);  // detached already: nothing
    delete a;
}

TEST_F(Listeners, AParkedListenerIsNeitherPolledNorToldTheFrameEnds) {
    auto* a = new Probe("A");
    CActInputDeviceManager::AttachListener(0, a, 7);
    a->SetPriority(8);
    EXPECT_EQ(a->m_claim.buttons, 0);
    EXPECT_EQ(a->m_claim.axes & 0xFFu, 0u);
    g_log.clear();
    Frame();
    EXPECT_TRUE(g_log.empty());
    EXPECT_EQ(a->m_claim.buttons, -1);  // the attach on moving restores the pair
    EXPECT_EQ(a->m_claim.axes & 0xFFu, 0xFFu);
}

// The ring keeps 64 changes; the 65th is dropped. Changes cancelled in the middle of a ring that has
// wrapped round keep the others in their order.
TEST_F(Listeners, TheChangeRingKeepsItsOrderAcrossItsEnd) {
    std::vector<Probe*> probes;
    for (int i = 0; i < 65; ++i) {
        probes.push_back(new Probe(std::to_string(i)));
        CActInputDeviceManager::AttachListener(1, probes.back(), i < 33 ? 1 : 2);
    }
    CInputDeviceSlot* slot = g_pInputDeviceManager->GetSlot(1);
    for (int i = 0; i < 65; ++i) probes[i]->SetPriority(4);
    EXPECT_EQ(slot->PendingCount(), 64);
    Frame();
    EXPECT_EQ(probes[64]->m_row, 2);  // dropped
    for (int i = 0; i < 64; ++i) ASSERT_EQ(slot->RowAt(4, i), probes[i]) << i;
    // The ring's head now stands at its end: the next changes wrap round.
    for (int i = 0; i < 10; ++i) probes[i]->SetPriority(5);
    probes[4]->SetPriority(4);  // the current row: cancels nothing
    CActInputDeviceManager::DetachListener(probes[3]);
    probes[6]->SetPriority(6);  // moves to the end of the ring
    EXPECT_EQ(slot->PendingCount(), 9);
    Frame();
    const std::vector<int> want = {0, 1, 2, 4, 5, 7, 8, 9};
    ASSERT_EQ(slot->RowCount(5), 8);
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(slot->RowAt(5, static_cast<int32_t>(i)), probes[want[i]]) << i;
    EXPECT_EQ(probes[6]->m_row, 6);
    delete probes[3];
}

TEST_F(Listeners, FrameCountersStopAtSixThousandAndResetOnRelease) {
    auto* a = new Probe("A");
    CActInputDeviceManager::AttachListener(0, a, 7);
    m_states[0].held = vqd::ePadSquare;
    for (int i = 0; i < 7000; ++i) g_pInputDeviceManager->PreUpdate();
    EXPECT_EQ(a->GetInputState()->frames[2], 6000u);
    EXPECT_EQ(a->GetInputState()->GetRepeat(vqd::ePadSquare, 30, 10), vqd::ePadSquare);
    EXPECT_EQ(a->GetInputState()->GetRepeat(vqd::ePadSquare, 30, 7), 0u);  // 5970 is no multiple of 7
    m_states[0].held = 0;
    g_pInputDeviceManager->PreUpdate();
    EXPECT_EQ(a->GetInputState()->frames[2], 0u);
}

// Delay and interval are frames at 60 per second: at a slower step they are scaled down, never below 1.
TEST_F(Listeners, RepeatDelayAndIntervalFollowTheFrameRate) {
    auto* a = new Probe("A");
    CActInputDeviceManager::AttachListener(0, a, 7);
    struct Case {
        float ratio;
        int32_t delay, interval;
        std::vector<uint32_t> firing;  // hold counters 1..40 at which the button fires
    };
    std::vector<uint32_t> from15;
    for (uint32_t f = 15; f <= 40; ++f) from15.push_back(f);
    from15.insert(from15.begin(), 1);
    const Case cases[] = {
        {1.0f, 30, 4, {1, 30, 34, 38}},
        {0.5f, 30, 4, {1, 15, 17, 19, 21, 23, 25, 27, 29, 31, 33, 35, 37, 39}},
        {0.01f, 30, 4, {}},  // both scale to 0 and are raised to 1: every frame
        // The menus' delay 30, interval 2: frame 1, then 30, 32, 34 ...; at half rate every frame from 15.
        {1.0f, 30, 2, {1, 30, 32, 34, 36, 38, 40}},
        {0.5f, 30, 2, from15},
        {0.5f, 30, 1, from15},  // interval 0.5 truncates to 0 and is raised to 1
    };
    for (const Case& c : cases) {
        g_FrameRateRatio = c.ratio;
        m_states[0].held = 0;
        g_pInputDeviceManager->PreUpdate();
        std::vector<uint32_t> fired;
        for (uint32_t frame = 1; frame <= 40; ++frame) {
            m_states[0].held = vqd::ePadSquare;
            m_states[0].pressed = frame == 1 ? uint32_t(vqd::ePadSquare) : 0u;
            g_pInputDeviceManager->PreUpdate();
            if (a->GetInputState()->GetRepeat(vqd::ePadSquare | vqd::ePadCross, c.delay, c.interval) == vqd::ePadSquare)
                fired.push_back(frame);
        }
        if (c.firing.empty()) {
            EXPECT_EQ(fired.size(), 40u) << c.ratio;
        }
        else EXPECT_EQ(fired, c.firing) << c.ratio;
    }
    g_FrameRateRatio = 1.0f;
}

// A first frame counts only when the button is in the pressed word too.
TEST_F(Listeners, AFirstHeldFrameRepeatsOnlyWhenPressed) {
    auto* a = new Probe("A");
    CActInputDeviceManager::AttachListener(0, a, 7);
    m_states[0].held = vqd::ePadSquare;
    m_states[0].pressed = 0;
    g_pInputDeviceManager->PreUpdate();
    EXPECT_EQ(a->GetInputState()->frames[2], 1u);
    EXPECT_EQ(a->GetInputState()->GetRepeat(vqd::ePadSquare, 1, 1), 0u);
}

TEST_F(Listeners, APausedSystemRefreshesAndPollsNothing) {
    auto* a = new Probe("A");
    CActInputDeviceManager::AttachListener(0, a, 7);
    a->SetPriority(2);
    m_states[0].held = vqd::ePadStart;
    SetSystemStateBits(0x2, true);
    g_log.clear();
    Frame();
    EXPECT_TRUE(g_log.empty());
    EXPECT_EQ(a->m_row, 7);
    EXPECT_EQ(m_slot->m_state.held, 0u);
    SetSystemStateBits(0x2, false);
    Frame();
    EXPECT_EQ(a->m_row, 2);
    EXPECT_EQ(m_slot->m_state.held, vqd::ePadStart);
}

TEST_F(Listeners, SlotsShowTheirOwnPadStateAndDeleteTheirListenersOnce) {
    m_states[8].held = vqd::ePadR1;
    Frame();
    EXPECT_EQ(g_pInputDeviceManager->GetSlot(8)->m_state.held, vqd::ePadR1);
    EXPECT_EQ(g_pInputDeviceManager->GetSlot(0)->m_state.held, 0u);
    // Listeners still attached at teardown go with their slot.
    CActInputDeviceManager::AttachListener(3, new Probe("X"), 7);
    CActInputDeviceManager::AttachListener(3, new Probe("Y"), 8);
    auto* holder = new otl::delegate();
    g_pInputDeviceManager->GetSystemListener()->SetCallback(1, holder);
    EXPECT_EQ(g_pInputDeviceManager->GetSystemListener()->GetCallback(1), holder);
}

TEST(SixaxisSlotFetch, TheFetchCallbackIsABodyOfTheDelegateStoreWhileOneIsPublished) {
    ASSERT_TRUE(otl::delegate_store_create());
    {
        CSIXAXISSlot slot;
        EXPECT_EQ(otl::delegate_store_free_count(), otl::kDelegateStoreNodes - 1);
        slot.Update();  // the fetch runs through the store's body
    }
    EXPECT_EQ(otl::delegate_store_free_count(), otl::kDelegateStoreNodes);  // given back with the slot
    otl::delegate_store_destroy();
}

}  // namespace
