// Event windows: ahead, active and over per part as the frames move, point events, windows crossed by a
// jump, the next window, the changed flag, and the limits of the record (parts 0-33, four active windows,
// control-flag values up to 31).
#include "src/motion/event_windows.h"

#include <gtest/gtest.h>

#include <vector>

#include "src/motion/file_motion_property.h"

namespace {

using Motion::EventWindows;
using Motion::ListEntry;

ListEntry Window(uint16_t start, uint16_t end, uint16_t part, uint16_t value = 0) {
    ListEntry e{};
    e.start = start;
    e.end = end;
    e.kind = part;
    e.value = value;
    return e;
}

Motion::EntryList ListOf(const std::vector<ListEntry>& entries) {
    return {entries.data(), uint32_t(entries.size())};
}

TEST(EventWindows, StatesFollowTheFramesForPointsAndWindows) {
    struct Case {
        const char* what;
        ListEntry entry;
        std::vector<float> frames;  // the first is the previous frame of the first update
        std::vector<uint32_t> states;
    };
    const Case cases[] = {
        {"point at 10", Window(10, 10, 3), {8.0f, 9.0f, 10.0f, 11.0f}, {1, 2, 3}},
        {"window 10-12 crossed by a jump", Window(10, 12, 3), {8.0f, 20.0f, 21.0f}, {2, 3}},
        {"window 10-12 near its end", Window(10, 12, 3), {12.0f, 12.4f, 12.6f}, {2, 3}},
        {"window entered", Window(10, 12, 3), {9.0f, 9.5f, 10.0f, 11.0f}, {1, 2, 2}},
        {"window 10-12 half a frame past its end", Window(10, 12, 3), {12.0f, 12.5f, 13.0f}, {2, 3}},
        {"window 10-12 left from its first frame", Window(10, 12, 3), {10.0f, 13.0f}, {3}},
        {"point at 10 reached at its half frame", Window(10, 10, 3), {9.0f, 9.5f, 10.0f}, {2, 3}},
    };
    for (const Case& c : cases) {
        const std::vector<ListEntry> entries = {c.entry};
        const Motion::EntryList list = ListOf(entries);
        EventWindows w;
        w.Clear();
        for (size_t i = 1; i < c.frames.size(); ++i) {
            w.Update(&list, c.frames[i], c.frames[i - 1]);
            EXPECT_EQ(w.GetState(3), c.states[i - 1]) << c.what << " step " << i;
        }
    }
}

TEST(EventWindows, OverAndAheadTogetherAndTheNextWindowEndsFirst) {
    const std::vector<ListEntry> entries = {Window(2, 4, 7), Window(20, 30, 7), Window(15, 25, 7), Window(15, 25, 8)};
    const Motion::EntryList list = ListOf(entries);
    EventWindows w;
    w.Clear();
    w.Update(&list, 10.0f, 9.0f);
    EXPECT_EQ(w.GetState(7), Motion::kEventAheadAndOver);
    ASSERT_NE(w.GetNextEntry(7), nullptr);
    EXPECT_EQ(w.GetNextEntry(7), &entries[2]);  // ends at 25, before 30
    EXPECT_EQ(w.GetNextEntry(8), &entries[3]);
    EXPECT_FALSE(w.HasState(9));
    // A window is not over at its end frame: it is still the next one.
    w.Update(&list, 25.0f, 24.0f);
    EXPECT_EQ(w.GetNextEntry(7), &entries[2]);
    // An equal end: the later entry replaces the earlier.
    const std::vector<ListEntry> same = {Window(15, 25, 7), Window(16, 25, 7)};
    const Motion::EntryList sameList = ListOf(same);
    w.Update(&sameList, 10.0f, 9.0f);
    EXPECT_EQ(w.GetNextEntry(7), &same[1]);
}

TEST(EventWindows, ChangedFlagMarksTheFirstFrameOfActivityAndTheFirstAfter) {
    const std::vector<ListEntry> entries = {Window(10, 11, 0, 5)};
    const Motion::EntryList list = ListOf(entries);
    EventWindows w;
    w.Clear();
    const float frames[] = {8, 9, 10, 11, 12, 13};
    const bool changed[] = {false, true, false, true, false};
    for (int i = 1; i < 6; ++i) {
        w.Update(&list, frames[i], frames[i - 1]);
        EXPECT_EQ(w.HasChanged(0), changed[i - 1]) << frames[i];
    }
    w.Update(nullptr, 0.0f, 0.0f);  // a null list only saves and clears
    EXPECT_EQ(w.GetState(0), 0u);
}

TEST(EventWindows, ActiveEntriesValuesAndControlFlags) {
    const std::vector<ListEntry> entries = {Window(0, 50, 29, 0), Window(0, 50, 29, 3), Window(0, 50, 29, 31),
                                            Window(0, 50, 29, 40), Window(0, 50, 29, 6)};
    const Motion::EntryList list = ListOf(entries);
    EventWindows w;
    w.Clear();
    w.Update(&list, 5.0f, 4.0f);
    EXPECT_TRUE(w.IsActive(29));
    EXPECT_EQ(w.GetActiveCount(29), 4u);  // the fifth window finds no room
    EXPECT_EQ(w.GetFirstActiveEntry(29), &entries[0]);
    EXPECT_EQ(w.GetActiveEntry(29, 3), &entries[3]);
    EXPECT_EQ(w.GetActiveEntry(29, 4), nullptr);
    EXPECT_TRUE(w.HasActiveValue(29, 31));
    EXPECT_FALSE(w.HasActiveValue(29, 6));
    EXPECT_TRUE(w.IsActiveAs(29, true));
    EXPECT_FALSE(w.IsActiveAs(28, false));
    // Values above 31 have no bit.
    EXPECT_EQ(w.ControlFlags(), 0x80000000u | 0x10000000u | 0x1u);
}

TEST(EventWindows, PartsOutsideTheRecordAreIgnored) {
    const std::vector<ListEntry> entries = {Window(0, 50, 34), Window(0, 50, 0xFFFE), Window(0, 50, 33)};
    const Motion::EntryList list = ListOf(entries);
    EventWindows w;
    w.Clear();
    w.Update(&list, 5.0f, 4.0f);
    EXPECT_TRUE(w.IsActive(33));
    EXPECT_EQ(w.GetState(34), 0u);
    EXPECT_EQ(w.AddActive(34, &entries[0]), 0u);
    EXPECT_EQ(w.GetActiveCount(34), 0u);
}

TEST(EventWindows, HandSetters) {
    EventWindows w;
    w.Clear();
    w.SetUpcoming(4);
    EXPECT_EQ(w.GetState(4), 1u);
    w.SetPassed(4);
    EXPECT_EQ(w.GetState(4), 4u);
    w.SetPassed(5);
    w.SetUpcoming(5);
    EXPECT_EQ(w.GetState(5), 4u);
    const ListEntry e = Window(0, 1, 6);
    EXPECT_EQ(w.AddActive(6, &e), 0u);
    EXPECT_EQ(w.AddActive(6, &e), 1u);
    EXPECT_EQ(w.GetState(6), 2u);
}

// A human's motion changes from one event list to another each frame, and code drives parts by hand in
// between: every one of the 34 parts reads what the current list and the last frame make of it, the parts
// the old list used included.
TEST(EventWindows, EveryPartFollowsTheListOfTheFrameWhenTheListChanges) {
    const std::vector<ListEntry> first = {Window(0, 50, 3), Window(0, 50, 20, 2), Window(40, 50, 33)};
    const std::vector<ListEntry> second = {Window(0, 50, 5)};
    const Motion::EntryList a = ListOf(first), b = ListOf(second);
    const ListEntry byHand = Window(0, 1, 9);
    struct Expect {
        uint32_t part, state, active;
        bool changed, next;
    };
    struct Step {
        const char* what;
        const Motion::EntryList* list;
        bool activatePart9;  // by hand, before the update
        std::vector<Expect> parts;  // every other part reads all zero
    };
    const Step steps[] = {
        {"first list", &a, false, {{3, 2, 1, true, true}, {20, 2, 1, true, true}, {33, 1, 0, false, true}}},
        {"second list", &b, false, {{3, 0, 0, true, false}, {20, 0, 0, true, false}, {5, 2, 1, true, true}}},
        {"second list again", &b, false, {{5, 2, 1, false, true}}},
        {"a part set by hand", &b, true, {{5, 2, 1, false, true}, {9, 0, 0, true, false}}},
        {"second list after the hand", &b, false, {{5, 2, 1, false, true}}},
        {"first list back", &a, false, {{3, 2, 1, true, true}, {20, 2, 1, true, true}, {33, 1, 0, false, true}, {5, 0, 0, true, false}}},
    };
    EventWindows w;
    w.Clear();
    float frame = 4.0f;
    for (const Step& step : steps) {
        if (step.activatePart9) { ASSERT_EQ(w.AddActive(9, &byHand), 0u); }
        w.Update(step.list, frame + 1.0f, frame);
        frame += 1.0f;
        for (uint32_t part = 0; part < Motion::kEventParts; ++part) {
            Expect e{part, 0, 0, false, false};
            for (const Expect& x : step.parts)
                if (x.part == part) e = x;
            EXPECT_EQ(w.GetState(part), e.state) << step.what << ", part " << part;
            EXPECT_EQ(w.GetActiveCount(part), e.active) << step.what << ", part " << part;
            EXPECT_EQ(w.HasChanged(part), e.changed) << step.what << ", part " << part;
            EXPECT_EQ(w.GetNextEntry(part) != nullptr, e.next) << step.what << ", part " << part;
        }
    }
    EXPECT_EQ(w.ControlFlags(), 0u);
    w.Update(nullptr, frame + 1.0f, frame);  // no list: nothing is left of the last one
    for (uint32_t part = 0; part < Motion::kEventParts; ++part) {
        EXPECT_EQ(w.GetState(part), 0u) << part;
        EXPECT_EQ(w.GetNextEntry(part), nullptr) << part;
    }
}

}  // namespace
