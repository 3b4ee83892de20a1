// Heat-action effects: the factory by sub-kind, name and definition type, the condition masks, when the
// templates act (once at the start, every later frame of the range, at the end of the heat action), branches,
// and the registry through which effect classes plug in.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "src/file/file_hact.h"
#include "src/hact/hact_effect.h"
#include "src/hact/hact_play_data.h"
#include "src/hact/hact_table.h"
#include "tests/support/hact_csv_writer.h"
#include "tests/support/hact_tev_writer.h"

namespace {
namespace hactb_effect_test {

using zelk_test::TevElementSpec;
using zelk_test::TevNodeSpec;
using zelk_test::TevSpec;

// Backs file bytes with 32-bit words so that the buffer starts on a four-byte boundary, which the
// data of a std::string does not promise. The vector is longer than the file, so size keeps the
// real byte count and is what callers must pass on.
struct Words {
    std::vector<uint32_t> w;
    uint32_t size = 0;
    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(w.data()); }
};
Words Aligned(const std::string& file) {
    Words a;
    a.size = uint32_t(file.size());
    // Rounds up and leaves zeros behind the data: a 10-byte file gets 10 / 4 + 2 = 4 words, 16
    // bytes, the last 6 of them zero. At least five zero bytes follow the file whatever its
    // length.
    a.w.assign(file.size() / 4 + 2, 0);
    std::memcpy(a.w.data(), file.data(), file.size());
    return a;
}

// A table with one entry whose effect definitions are given as (name, type, required, excluded).
struct DefSpec {
    // The name is what a timeline element looks its definition up by, so two definitions may share
    // one; the factory test relies on that.
    std::string name;
    int32_t type;
    uint32_t required = 0, excluded = 0;
};

// Stands in for the manager's clock around a play data object. The play data works on the
// addresses of these members, so a test changes what effects see by assigning to them, and a
// copied rig would still be tied to the clock of the first one.
struct EffectRig {
    float current = 0.0f, next = 0.0f, previous = -kHActFrameEpsilon;
    int32_t whole = 0, active = 1;
    uint32_t flags = 0, conditions = 0, pending = 0;
    Words table, event;
    const HActEntry* entry = nullptr;
    CHActPlayData play{0, nullptr, nullptr};

    EffectRig(const std::vector<DefSpec>& defs, const TevSpec& tev) {
        zelk_test::HActCsvSpec spec;
        zelk_test::HActCsvEntry e;
        e.name = "effects";
        for (const DefSpec& d : defs) {
            zelk_test::HActCsvEffect fx;
            fx.name = d.name;
            fx.type = d.type;
            e.effects.push_back(fx);
        }
        spec.entries.push_back(e);
        zelk_test::HActCsvLayout layout;
        std::string file = zelk_test::write_hact_table(spec, &layout);
        // The spec above is given only name and type, so the masks are written into the finished
        // file: records are 80 bytes apart, required at +8 and excluded at +12. Definition 1
        // therefore has its masks at effectPool + 88 and + 92. This must come before Aligned
        // copies the string, or the table would not get them.
        for (size_t i = 0; i < defs.size(); ++i) {
            zelk_test::hact_table_put(file, uint32_t(layout.effectPool + i * 80 + 8), defs[i].required);
            zelk_test::hact_table_put(file, uint32_t(layout.effectPool + i * 80 + 12), defs[i].excluded);
        }
        table = Aligned(file);
        EXPECT_TRUE(HactCsvPrepare(table.bytes(), table.size));
        HactCsvResolveNames(table.bytes(), table.size);
        const HActTableView view(table.bytes(), table.size);
        entry = view.GetEntry(0);
        EXPECT_NE(entry, nullptr);
        event = Aligned(zelk_test::write_tev(tev));
        EXPECT_TRUE(HactTevPrepare(event.bytes(), event.size));

        // The reference struct is a local, but the addresses in it are those of the rig's own
        // members and stay valid as long as the rig does.
        HActClockRef r{&current, &next, &previous, &whole, &flags, &conditions, &pending, &active};
        play.SetClock(r);
        play.SetTable(table.bytes(), table.size, entry);
        play.SetEventData(event.bytes(), event.size);
    }
    // Moves the clock on by one update: the old current frame becomes the previous one, and
    // effects judge their start by that pair. The next frame and the conditions are left alone, so
    // a requested jump can still be read afterwards and a test's conditions last over several
    // steps.
    void Step(float to) {
        previous = current;
        current = to;
        flags = 0;
    }
};

// An element that carries no effect type of its own, only a name; the type and masks come from the
// table definition of that name.
TevElementSpec Named(const std::string& name, float start, float end) {
    TevElementSpec e;
    e.type = kHActElemEffect;
    e.subKind = kHActEffectNamed;
    e.effectName = name;
    e.start = start;
    e.end = end;
    return e;
}

TevSpec OneNode(std::vector<TevElementSpec> elements, int32_t kind = kHActNodeCustomObj) {
    TevSpec s;
    TevNodeSpec n;
    n.id = 11;
    n.kind = kind;
    n.elements = std::move(elements);
    s.nodes = {n};
    return s;
}

// The one element type the sets below are built for; the count of 1 passed beside it must match
// this array's length.
const int32_t kEffectOnly[] = {kHActElemEffect};

struct ConditionCase {
    uint32_t c, required, excluded;
    bool enabled;
};
// One shared bit is enough for the required mask: 0x4 passes 0x6, while 0x1 shares none and fails.
// A required mask of zero asks for nothing. An excluded bit wins over a met requirement, as 0xC
// against required 0x4 and excluded 0x8 shows.
constexpr ConditionCase kConditions[] = {
    {0x0, 0x0, 0x0, true},   {0x5, 0x0, 0x0, true},  {0x1, 0x6, 0x0, false}, {0x4, 0x6, 0x0, true},
    {0x4, 0x0, 0x4, false},  {0x4, 0x4, 0x8, true},  {0xC, 0x4, 0x8, false},
};

TEST(HActEffectConditions, MaskTable) {
    for (const ConditionCase& k : kConditions)
        EXPECT_EQ(HActTestConditionFlags(k.c, k.required, k.excluded), k.enabled)
            << k.c << " " << k.required << " " << k.excluded;
}

// Counts the apply operations of the types a test registers.
int g_applies = 0;
int g_lastApplies = 0;
// The second template argument picks the timing: with 1 the effect applies once, on the frame that
// crosses its start; with 0, as in the next class, it applies on the later frames of its range.
class CountingOnce : public HActEffectSimple<1, 1> {
public:
    using HActEffectSimple<1, 1>::HActEffectSimple;
    void Apply() override { ++g_applies; }
};
class CountingEveryFrame : public HActEffectSimple<36, 0> {
public:
    using HActEffectSimple<36, 0>::HActEffectSimple;
    void Apply() override { ++g_applies; }
};
// Overrides ApplyAtEnd instead of Apply, and has its own counter, so a test can tell the deferred
// call from one made during the range.
class CountingLast : public HActEffectLastT<16> {
public:
    using HActEffectLastT<16>::HActEffectLastT;
    void ApplyAtEnd() override { ++g_lastApplies; }
};
int g_jumps = 0;
class CountingBranch : public HActEffectBranchT<7> {
public:
    using HActEffectBranchT<7>::HActEffectBranchT;
    void Jump() override {
        ++g_jumps;
        // The target of 50 lies outside the ranges used in the tests, so finding it in the rig's
        // next frame proves that the request came from here.
        GetPlayData()->RequestClockJump(50.0f);
    }
};

// Registers the counting classes for the life of a test, restoring the defaults after.
struct Registered {
    // The counters are globals that outlive a test, so they start again from zero here. Create
    // this before a set is attached, so that the effects it builds come from these makers.
    Registered() {
        g_applies = g_lastApplies = g_jumps = 0;
        RegisterHActEffectType(1, [](const HActEffectDef* d) -> HActTevEffectBase* { return new CountingOnce(d); });
        RegisterHActEffectType(36,
                               [](const HActEffectDef* d) -> HActTevEffectBase* { return new CountingEveryFrame(d); });
        RegisterHActEffectType(16, [](const HActEffectDef* d) -> HActTevEffectBase* { return new CountingLast(d); });
        RegisterHActEffectType(7, [](const HActEffectDef* d) -> HActTevEffectBase* { return new CountingBranch(d); });
    }
    ~Registered() {
        // A null maker brings back the built-in class. The list has to name each type registered
        // above, or a counting class would stay in place for later tests in the same process.
        for (int t : {1, 36, 16, 7}) RegisterHActEffectType(t, nullptr);
    }
};

TEST(HActEffectFactory, ClassesByTypeNameAndSubKind) {
    EffectRig rig({{"heat", 0}, {"dummy3", 3}, {"start", 40}, {"last", 16}, {"branch", 7}, {"before", 9},
                   {"arms", 24}, {"wild", 99}, {"neg", -4}, {"dup", 1}, {"dup", 2}},
                  OneNode({}));
    struct Row {
        const char* name;
        bool (*is)(HActTevEffectBase*);
    };
    // The casts accept derived classes too, so each row checks for "is a" rather than for the
    // exact class. Types with no class of their own (3), types outside the table (99 and -4) and a
    // name without a definition all have to give the dummy, not null.
    const Row rows[] = {
        {"heat", [](HActTevEffectBase* e) { return dynamic_cast<HActFighterEffect<0, 1>*>(e) != nullptr; }},
        {"dummy3", [](HActTevEffectBase* e) { return dynamic_cast<HActTevEffectDummy*>(e) != nullptr; }},
        {"start", [](HActTevEffectBase* e) { return dynamic_cast<HActEffectStartFrame*>(e) != nullptr; }},
        {"last", [](HActTevEffectBase* e) { return dynamic_cast<HActEffectLastT<16>*>(e) != nullptr; }},
        {"branch", [](HActTevEffectBase* e) { return dynamic_cast<HActEffectBranchT<7>*>(e) != nullptr; }},
        {"before", [](HActTevEffectBase* e) { return dynamic_cast<HActEffectBranchBefore*>(e) != nullptr; }},
        {"arms", [](HActTevEffectBase* e) { return dynamic_cast<HActEffectArmsControl*>(e) != nullptr; }},
        {"wild", [](HActTevEffectBase* e) { return dynamic_cast<HActTevEffectDummy*>(e) != nullptr; }},
        {"neg", [](HActTevEffectBase* e) { return dynamic_cast<HActTevEffectDummy*>(e) != nullptr; }},
        {"nobody", [](HActTevEffectBase* e) { return dynamic_cast<HActTevEffectDummy*>(e) != nullptr; }},
        // Two definitions of one name: the first in the array.
        {"dup", [](HActTevEffectBase* e) { return dynamic_cast<HActEffectSimple<1, 1>*>(e) != nullptr; }},
    };
    for (const Row& r : rows) {
        // A raw element record with the type at byte 8, the sub-kind at 16 and the name from 20.
        // It is zeroed for each row, which also ends the name; memcpy is used because a byte array
        // need not be aligned for an int32_t.
        uint8_t record[kHActElementRecordBytes] = {};
        const int32_t named = kHActEffectNamed, type = kHActElemEffect;
        std::memcpy(record + 8, &type, 4);
        std::memcpy(record + 16, &named, 4);
        std::strcpy(reinterpret_cast<char*>(record + 20), r.name);
        HActElementBase* e = CreateTevEffect(nullptr, &rig.play, nullptr, record);
        auto* effect = dynamic_cast<HActTevEffectBase*>(e);
        ASSERT_NE(effect, nullptr) << r.name;
        EXPECT_TRUE(r.is(effect)) << r.name;
        EXPECT_EQ(effect->m_phase, kHActPhaseEffect) << r.name;
        delete e;
    }
    // Sub-kinds other than the four make the plain effect; an unterminated name is no name.
    uint8_t record[kHActElementRecordBytes] = {};
    const int32_t plain = 1234;
    std::memcpy(record + 16, &plain, 4);
    HActElementBase* e = CreateTevEffect(nullptr, &rig.play, nullptr, record);
    EXPECT_NE(dynamic_cast<CHActTevEffectSet*>(e), nullptr);
    EXPECT_EQ(dynamic_cast<HActEffectBase*>(e), nullptr);
    delete e;
    const int32_t named = kHActEffectNamed;
    std::memcpy(record + 16, &named, 4);
    // Fills the whole name field and leaves no terminator. The sub-kind has to be the named one
    // here, or the name would play no part in the result.
    std::memset(record + 20, 'h', kHActEffectNameBytes);
    e = CreateTevEffect(nullptr, &rig.play, nullptr, record);
    EXPECT_NE(dynamic_cast<HActTevEffectDummy*>(e), nullptr);
    delete e;
}

TEST(HActEffectFactory, RegistryRefusesTypesOutsideTheTable) {
    auto maker = [](const HActEffectDef*) -> HActTevEffectBase* { return new HActTevEffectDummy(); };
    EXPECT_FALSE(RegisterHActEffectType(-1, maker));
    EXPECT_FALSE(RegisterHActEffectType(53, maker));
    // The refusal is due to the number, not to the null maker: the next line passes null for a
    // sub-kind in range and is accepted.
    EXPECT_FALSE(RegisterHActSubKindEffect(1019, nullptr));
    EXPECT_TRUE(RegisterHActSubKindEffect(kHActEffectDrawOff, nullptr));
}

TEST(HActEffectTiming, OnceAtTheStartAndEveryLaterFrame) {
    Registered reg;
    EffectRig rig({{"once", 1}, {"each", 36}}, OneNode({Named("once", 2, 6), Named("each", 2, 6)}));
    HActDrawObjectBase set(1, kEffectOnly);
    set.Attach(&rig.play, rig.play.GetTev().GetRoot());
    std::vector<int> perFrame;
    for (float f = 0; f <= 7.0f; f += 1.0f) {
        rig.Step(f);
        // Counts per frame instead of in total, so a late or doubled apply shows up where it
        // happens. The end is exclusive: with the range 2 to 6 nothing acts on frame 6.
        const int before = g_applies;
        set.Update();
        perFrame.push_back(g_applies - before);
    }
    // Frame 2: the once-effect acts (start); the every-frame one starts without acting. 3-5: every frame.
    EXPECT_EQ(perFrame, (std::vector<int>{0, 0, 1, 1, 1, 1, 0, 0}));
}

TEST(HActEffectTiming, AJumpOverTheStartSkipsTheOnceEffectOnly) {
    Registered reg;
    EffectRig rig({{"once", 1}, {"each", 36}}, OneNode({Named("once", 5, 20), Named("each", 5, 20)}));
    HActDrawObjectBase set(1, kEffectOnly);
    set.Attach(&rig.play, rig.play.GetTev().GetRoot());
    rig.Step(1.0f);
    set.Update();
    // The manager lands a jump on 10 with the previous frame just before it.
    rig.current = 10.0f;
    // Set by hand because Step would make 1 the previous frame, and the start at 5 would then lie
    // between 1 and 10. With about 9.9997 as the previous frame the start is already past, while
    // 10 is still inside 5 to 20.
    rig.previous = 10.0f - 1.0f / 3000.0f;
    set.Update();
    EXPECT_EQ(g_applies, 1);  // the every-frame effect only
}

TEST(HActEffectTiming, ConditionsGateTheApply) {
    Registered reg;
    EffectRig rig({{"once", 1, 0x2, 0x0}}, OneNode({Named("once", 1, 6), Named("once", 3, 6)}));
    HActDrawObjectBase set(1, kEffectOnly);
    set.Attach(&rig.play, rig.play.GetTev().GetRoot());
    rig.Step(1.0f);
    set.Update();
    EXPECT_EQ(g_applies, 0);
    // The first element's start went by at frame 1 with the condition unmet, and it does not catch
    // up once the bit is set. Only the second, starting at 3, acts, hence a count of 1 and not 2.
    rig.conditions = 0x2;
    rig.Step(3.0f);
    set.Update();
    EXPECT_EQ(g_applies, 1);
}

TEST(HActEffectTiming, DeferredEffectActsAtTheEndWhateverTheConditionsThen) {
    Registered reg;
    EffectRig rig({{"last", 16, 0x1, 0x0}}, OneNode({Named("last", 2, 4)}));
    HActDrawObjectBase set(1, kEffectOnly);
    set.Attach(&rig.play, rig.play.GetTev().GetRoot());
    rig.conditions = 0x1;
    rig.Step(2.0f);
    set.Update();
    EXPECT_EQ(g_lastApplies, 0);
    EXPECT_EQ(rig.play.registeredEffects.size(), 1u);
    // The conditions were tested when the effect started at frame 2 and was registered; clearing
    // them now must not cancel the call made on release.
    rig.conditions = 0;
    rig.play.ReleaseRegisteredEffects();
    EXPECT_EQ(g_lastApplies, 1);
    EXPECT_TRUE(rig.play.registeredEffects.empty());
}

TEST(HActEffectTiming, FirstBranchOfTheFrameWins) {
    Registered reg;
    EffectRig rig({{"b", 7}}, OneNode({Named("b", 3, 9), Named("b", 3, 9)}));
    HActDrawObjectBase set(1, kEffectOnly);
    set.Attach(&rig.play, rig.play.GetTev().GetRoot());
    rig.Step(3.0f);
    set.Update();
    // Both elements start on frame 3 with the same definition, so without the first one's claim on
    // the frame the count would be 2.
    EXPECT_EQ(g_jumps, 1);
    EXPECT_FLOAT_EQ(rig.next, 50.0f);
}

TEST(HActEffectTiming, FighterEffectWithoutAnActorSetDoesNothing) {
    // A fighter effect under a camera node: no human set has that node, so there is no target.
    EffectRig rig({{"heat", 0}}, OneNode({Named("heat", 0, 5)}, kHActNodeCamera));
    HActEventBase set(1, kEffectOnly);
    set.Attach(&rig.play, rig.play.GetTev().GetRoot());
    auto* effect = dynamic_cast<HActEffectBase*>(set.GetElement(0));
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->FindTargetFighter(), nullptr);
    EXPECT_EQ(effect->FindTargetHuman(), nullptr);
    rig.Step(0.0f);
    // No expectation follows: the check is that an update with a null target gets through without
    // dereferencing it.
    set.Update();  // acts on nobody
}

TEST(HActEffectTiming, StartFrameEffectGivesTheJumpFrame) {
    EffectRig rig({{"s1", 40}, {"s2", 40}}, OneNode({Named("s1", 12, 13), Named("s2", 30, 31)}, kHActNodeCamera));
    HActEventBase set(1, kEffectOnly);
    set.Attach(&rig.play, rig.play.GetTev().GetRoot());
    // The frame is known straight after attaching, with no update run. Of the starts 12 and 30 the
    // result is 30, which is the later in time and also the last in the list; a set without
    // elements gives 0.
    EXPECT_FLOAT_EQ(GetEffectsStartJumpFrame(&set), 30.0f);
    HActEventBase empty;
    EXPECT_FLOAT_EQ(GetEffectsStartJumpFrame(&empty), 0.0f);
}

}  // namespace hactb_effect_test
}  // namespace
