// The element framework: frame tests, the four-phase update loop with its motion stop, the drawn object's
// visibility and draw modes, and element creation from records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/base/heap.h"
#include "src/file/file_hact.h"
#include "src/hact/hact_effect.h"
#include "src/hact/hact_element.h"
#include "src/hact/hact_play_data.h"
#include "src/human_render.h"
#include "tests/support/hact_tev_writer.h"

namespace {
namespace hactb_element_test {

using zelk_test::TevElementSpec;
using zelk_test::TevNodeSpec;
using zelk_test::TevSpec;

// Builds small event files in memory, attaches a drawn-object set to their node and drives it with
// a clock that the test moves by hand. LoadTev writes and prepares the file, and Rig joins it to
// the clock and the play data, which reads both through pointers. The frame tests move the clock
// first and call Update after it, because the set takes its current and previous frame from there.
// Results are read back from a call log, the visibility or the element entries.
struct Clock {
    float current = 0.0f, next = 0.0f, previous = -kHActFrameEpsilon;
    int32_t whole = 0;
    uint32_t flags = 0, conditions = 0, pending = 0;
    int32_t active = 1;
    HActClockRef Ref() {
        HActClockRef r;
        r.current = &current;
        r.next = &next;
        r.previous = &previous;
        r.wholeFrame = &whole;
        r.flags = &flags;
        r.conditionFlags = &conditions;
        r.pendingConditions = &pending;
        r.active = &active;
        return r;
    }
    // The first Step(0) replaces the previous frame just below zero, leaving both at 0. A start at
    // frame 0 is still reported then, as the standing-clock test shows.
    void Step(float to) {
        previous = current;
        current = to;
    }
};

struct Event {
    std::vector<uint32_t> words;
    uint32_t size = 0;
};
Event LoadTev(const TevSpec& spec) {
    const std::string file = zelk_test::write_tev(spec);
    Event e;
    e.size = uint32_t(file.size());
    // Words rather than bytes give the file four-byte alignment. The two extra words cover the
    // rounding down and leave zeros behind the data: 10 bytes take 4 words, or 16 bytes.
    e.words.assign(file.size() / 4 + 2, 0);
    std::memcpy(e.words.data(), file.data(), file.size());
    EXPECT_TRUE(HactTevPrepare(e.words.data(), e.size));
    return e;
}

// A motion element that records what the loop asked of it.
struct Calls {
    std::string log;
};
class CountingMotion : public HActMotionBase {
public:
    explicit CountingMotion(Calls* calls, char tag) : m_calls(calls), m_tag(tag) {}
    void OnStart() override { m_calls->log += std::string("S") + m_tag; }
    void Update() override { m_calls->log += std::string("U") + m_tag; }
    void OnEnd() override { m_calls->log += std::string("E") + m_tag; }
    Calls* m_calls;
    char m_tag;
};

// A set makes elements only for the types in its list. The length 4 is passed separately to the
// constructors below and must change with this array.
const int32_t kObjectKinds[] = {kHActElemObjectMotion, kHActElemShow, kHActElemHide, kHActElemEffect};
class CountingSet : public HActDrawObjectBase {
public:
    explicit CountingSet(Calls* calls) : HActDrawObjectBase(4, kObjectKinds), m_calls(calls) {}
    // Only object motions become counting elements; other types take the base factory. Tags follow
    // creation order, so the first motion record logs as A. Bind ties the element to its record,
    // where its frame range comes from.
    HActElementBase* CreateElement(int32_t type, const uint8_t* record) override {
        if (type != kHActElemObjectMotion) return HActDrawObjectBase::CreateElement(type, record);
        auto* e = new CountingMotion(m_calls, char('A' + m_made++));
        Bind(e, m_playData, m_node, record);
        return e;
    }
    Calls* m_calls;
    int m_made = 0;
};

TevElementSpec Range(int32_t type, float start, float end) {
    TevElementSpec e;
    e.type = type;
    e.start = start;
    e.end = end;
    return e;
}

TevSpec OneNode(std::vector<TevElementSpec> elements) {
    TevSpec s;
    TevNodeSpec n;
    n.id = 7;
    n.kind = kHActNodeCustomObj;
    n.elements = std::move(elements);
    s.nodes = {n};
    return s;
}

struct FrameCase {
    float f, p, x;
    bool crossed;
};
// The expected values follow p < x and x <= f. As the previous frame is excluded, x = 10 is
// crossed by the step from 9 to 10 but not again by the step from 10 to 11.
constexpr FrameCase kFrameCases[] = {
    {10.0f, 9.0f, 10.0f, true},   // reached exactly
    {10.5f, 9.5f, 10.0f, true},   // passed between two frames
    {9.5f, 9.0f, 10.0f, false},   // not yet
    {11.0f, 10.0f, 10.0f, false}, // already behind
    {0.0f, -kHActFrameEpsilon, 0.0f, true},
    {20.0f, 5.0f, 12.0f, true},   // a jump over x still crosses it
};

TEST(HActElementFrames, CrossedTable) {
    for (const FrameCase& c : kFrameCases)
        EXPECT_EQ(HActFrameCrossed(c.f, c.p, c.x), c.crossed) << c.f << " " << c.p << " " << c.x;
}

// Member order matters: play keeps pointers to the clock and the event words, so it is declared
// last and destroyed first. A copied Rig would still point into the one it was copied from.
struct Rig {
    Clock clock;
    Event event;
    CHActPlayData play{0, nullptr, nullptr};
    explicit Rig(const TevSpec& spec) : event(LoadTev(spec)) {
        play.SetClock(clock.Ref());
        play.SetEventData(reinterpret_cast<const uint8_t*>(event.words.data()), event.size);
    }
    const uint8_t* Node(uint32_t i) const { return play.GetTev().GetNode(i); }
};

TEST(HActElementFramework, OverlappingMotionsRunOneAtATime) {
    Rig rig(OneNode({Range(kHActElemObjectMotion, 0, 10), Range(kHActElemObjectMotion, 5, 15)}));
    Calls calls;
    CountingSet set(&calls);
    set.Attach(&rig.play, rig.Node(0));
    ASSERT_EQ(set.GetElementCount(), 2u);
    EXPECT_EQ(set.CountOf(kHActElemObjectMotion), 2);
    // Frame 16 lies past both ranges and adds only its bar, so nothing is called after B has
    // ended. B has no S in the log although it runs from frame 10.
    for (float f = 0; f <= 16.0f; f += 1.0f) {
        rig.clock.Step(f);
        calls.log += "|";
        set.Update();
    }
    // Frame 0 starts A; 1-9 run A only (B's start at 5 is swallowed by the stop); at 10 A ends and B, in range,
    // runs; 15 ends B.
    EXPECT_EQ(calls.log, "|SA|UA|UA|UA|UA|UA|UA|UA|UA|UA|EAUB|UB|UB|UB|UB|EB|");
}

TEST(HActElementFramework, StartIsReportedAtFrameZeroOnlyWhenTheClockMovesLater) {
    Rig rig(OneNode({Range(kHActElemObjectMotion, 0, 3)}));
    Calls calls;
    CountingSet set(&calls);
    set.Attach(&rig.play, rig.Node(0));
    rig.clock.current = 0.0f;
    rig.clock.previous = 0.0f;  // clock standing at 0: still a start
    set.Update();
    rig.clock.Step(1.0f);
    rig.clock.previous = 1.0f;  // standing at 1: in range, no start
    set.Update();
    EXPECT_EQ(calls.log, "SAUA");
}

TEST(HActElementFramework, HideRangeHidesExactlyItsFrames) {
    Rig rig(OneNode({Range(kHActElemShow, 0, 4), Range(kHActElemHide, 4, 8)}));
    HActDrawObjectBase set(4, kObjectKinds);
    set.Attach(&rig.play, rig.Node(0));
    std::string seen;
    // Frame 4 ends the show range and begins the hide range, and it already counts as hidden.
    // Frames 8 and 9 lie past both ranges.
    for (float f = 0; f <= 9.0f; f += 1.0f) {
        rig.clock.Step(f);
        set.Update();
        seen += set.IsVisible() ? 'v' : '-';
    }
    EXPECT_EQ(seen, "vvvv------");  // outside every motion range the object is hidden
}

// A set whose factory notes the heap category its elements are made under.
class HeapProbeSet : public HActDrawObjectBase {
public:
    HeapProbeSet() : HActDrawObjectBase(4, kObjectKinds) {}
    HActElementBase* CreateElement(int32_t type, const uint8_t* record) override {
        categories.push_back(vqd::heap_current_category());
        return HActDrawObjectBase::CreateElement(type, record);
    }
    std::vector<int32_t> categories;
};

TEST(HActElementFramework, ElementsAreMadeOnTheTemporaryHeap) {
    Rig rig(OneNode({Range(kHActElemShow, 0, 4), Range(kHActElemHide, 4, 8)}));
    HeapProbeSet set;
    const int32_t before = vqd::heap_current_category();
    set.Attach(&rig.play, rig.Node(0));
    EXPECT_EQ(set.categories, (std::vector<int32_t>{vqd::eHEAP_CATEGORY_TEMP, vqd::eHEAP_CATEGORY_TEMP}));
    EXPECT_EQ(vqd::heap_current_category(), before);  // popped again
}

TEST(HActElementFramework, NodeWithoutRecordsBuildsNothing) {
    Rig rig(OneNode({}));
    HActDrawObjectBase set(4, kObjectKinds);
    set.Attach(&rig.play, rig.Node(0));
    EXPECT_EQ(set.GetElementCount(), 0u);
    set.Update();
    EXPECT_FALSE(set.IsVisible());
}

TEST(HActElementFramework, AttachingAgainRebuildsTheElements) {
    Rig rig(OneNode({Range(kHActElemShow, 0, 4), Range(kHActElemHide, 4, 8)}));
    HActDrawObjectBase set(4, kObjectKinds);
    set.Attach(&rig.play, rig.Node(0));
    HActElementBase* first = set.GetElement(0);
    set.Attach(&rig.play, rig.Node(0));  // the old elements are destroyed, not leaked
    EXPECT_EQ(set.GetElementCount(), 2u);
    EXPECT_NE(set.GetElement(0), nullptr);
    EXPECT_EQ(set.CountOf(kHActElemShow), 1);
    (void)first;
}

TEST(HActElementFramework, UnlistedTypesLeaveEmptyEntries) {
    // The path motion is a type the set could make but does not list.
    Rig rig(OneNode({Range(kHActElemCameraMotion, 0, 5), Range(kHActElemShow, 0, 5), Range(42, 0, 5),
                     Range(kHActElemPathMotion, 0, 5)}));
    HActDrawObjectBase set(4, kObjectKinds);
    set.Attach(&rig.play, rig.Node(0));
    // Entries keep the order and number of the records. A type that is not made leaves null in its
    // place, so callers of GetElement have to check for it.
    ASSERT_EQ(set.GetElementCount(), 4u);
    EXPECT_EQ(set.GetElement(0), nullptr);
    EXPECT_NE(set.GetElement(1), nullptr);
    EXPECT_EQ(set.GetElement(2), nullptr);
    EXPECT_EQ(set.GetElement(3), nullptr);
    rig.clock.Step(1.0f);
    set.Update();  // empty entries are skipped
}

// A tested kind within 0 to 15 sets bit 1 << kind of the 16-bit request word, so 9 gives 0x200.
// Kinds 16 and -1 fall outside it and request nothing. Kinds 3 and 9 also raise the shared bit in
// HumanRenderFlags.
struct DrawModeCase {
    int32_t kind;
    uint16_t mask;
    bool global;
};
constexpr DrawModeCase kDrawModes[] = {{0, 0x1, false}, {3, 0x8, true}, {9, 0x200, true}, {15, 0x8000, false},
                                       {16, 0, false},  {-1, 0, false}};

TEST(HActElementFramework, DrawModeRequests) {
    for (const DrawModeCase& c : kDrawModes) {
        // The flag word is global, so without this reset the bit raised by kind 9 would still be
        // set when kind 15 is checked.
        HumanRenderFlags = 0;
        HActDrawObjectBase set;
        set.RequestDrawMode(c.kind);
        EXPECT_EQ(set.m_drawModeRequests, c.mask) << c.kind;
        EXPECT_EQ((HumanRenderFlags & kHActHumanDrawStateBit) != 0, c.global) << c.kind;
    }
    HumanRenderFlags = 0;
}

TEST(HActElementFramework, MotionTimeAndPath) {
    TevElementSpec e = Range(kHActElemShow, 10, 40);
    e.speed = 2.0f;
    e.fileName = "mot.gmt";
    Rig rig(OneNode({e}));
    HActDrawObjectBase set(4, kObjectKinds);
    set.Attach(&rig.play, rig.Node(0));
    HActElementBase* el = set.GetElement(0);
    ASSERT_NE(el, nullptr);
    rig.clock.Step(25.0f);
    // 15 frames past the start at double speed are 30 motion frames, which at 30 frames a second
    // make 1.0 second.
    EXPECT_FLOAT_EQ(el->GetMotionTime(), 15.0f * 2.0f / 30.0f);
    rig.clock.Step(5.0f);
    // Frame 5 comes before the start at 10; the time is held at 0 instead of going to -0.33.
    EXPECT_FLOAT_EQ(el->GetMotionTime(), 0.0f);
    char path[64];
    EXPECT_TRUE(el->BuildMotionPath(path, sizeof path));
    EXPECT_STREQ(path, "data/hact/hact_all/0000/mot.gmt");
    char tiny[12];
    EXPECT_FALSE(el->BuildMotionPath(tiny, sizeof tiny));
    // A path that does not fit leaves an empty string, so a caller that ignores the result cannot
    // pick up a truncated name.
    EXPECT_STREQ(tiny, "");
    // The 31-character path needs 32 bytes with its terminator: one fewer would cut its last letter.
    for (uint32_t size : {31u, 32u}) {
        char exact[32];
        const bool built = el->BuildMotionPath(exact, size);
        EXPECT_EQ(built, size == 32u) << size;
        EXPECT_STREQ(exact, built ? "data/hact/hact_all/0000/mot.gmt" : "") << size;
    }
}

TEST(HActElementFramework, WholeFrameFlagFloorsTheFrame) {
    Rig rig(OneNode({Range(kHActElemShow, 0, 5)}));
    rig.clock.current = 3.8f;
    EXPECT_FLOAT_EQ(rig.play.GetCurrentFrame(), 3.8f);
    rig.clock.whole = 1;
    // This is not a plain floor: 3.8 goes up to 4 while 3.7 goes down to 3, so the switch lies
    // somewhere between these fractions.
    EXPECT_FLOAT_EQ(rig.play.GetCurrentFrame(), 4.0f);
    rig.clock.current = 3.7f;
    EXPECT_FLOAT_EQ(rig.play.GetCurrentFrame(), 3.0f);
}

}  // namespace hactb_element_test
}  // namespace
