// The table of the 244 action sequences, built once into one fixed step array.
#include "src/enemy/enemy_sequences.h"

#include <cstddef>
#include <initializer_list>

#include "src/enemy/enemy_control.h"

namespace {
namespace enemy_sequence_table {

// Room for every step of the table (the sum is checked when the table is built).
constexpr size_t kStepCapacity = 4096;

// Packs the steps of all sequences back to back into one array: start[id] is the index of a
// sequence's first step, and an op-0 step marks its end. Build fills the table through Writer on
// the first lookup, and GetEnemySequence then hands out pointers into steps. The 16-bit start
// index is wide enough because kStepCapacity is 4096. The object has to live in static storage,
// since that is what zeroes begun, which has no initializer of its own.
struct Table {
    EnemySequenceStep steps[kStepCapacity];
    uint16_t start[244];
    // Tells an id that Begin has opened from one whose start is just the zeroed default, because
    // index 0 is also the real start of sequence 0.
    bool begun[244];
    size_t used = 0;
    // Set once a step did not fit. From then on GetEnemySequence answers null for every id, since
    // a sequence may have lost its end step.
    bool overflow = false;
};

// Appends steps to the sequence being written.
class Writer {
public:
    explicit Writer(Table& t) : m_t(t) {}
    // Opens sequence id at the current end of the array. The sequence before it must already be
    // closed with End, or a reader would run on into this one. The id is not checked here, so
    // callers keep it below 244.
    void Begin(uint32_t id) {
        m_t.start[id] = uint16_t(m_t.used);
        m_t.begun[id] = true;
    }
    Writer& Press(uint32_t buttons, uint32_t dir = 0) { return Add(buttons, dir, kEnemyOpPress); }
    Writer& Wait() { return Add(0, 0, kEnemyOpWait); }
    // The frame count travels in the buttons word, so n is a number of frames here and not a
    // button mask. Keep stores its count the same way.
    Writer& Rel(uint32_t n) { return Add(n, 0, kEnemyOpRelease); }
    Writer& Keep(uint32_t n) { return Add(n, 0, kEnemyOpKeep); }
    // Presses `buttons`, then for every release count: release, press again.
    Writer& Chain(uint32_t buttons, std::initializer_list<uint32_t> releases) {
        Press(buttons);
        // Chain(0x01, {35, 10}) gives press, release 35, press, release 10, press: five steps that
        // end on a press, so a caller can still add Keep or Rel before End.
        for (uint32_t r : releases) Rel(r).Press(buttons);
        return *this;
    }
    // Presses `buttons`, then (wait, press `next`) `times` times.
    Writer& Combo(uint32_t buttons, uint32_t next, int32_t times) {
        Press(buttons);
        // With times 0 the loop adds nothing and the opening press stands alone; with times 3 the
        // result is 1 + 2 * 3 = 7 steps before the end step.
        for (int32_t i = 0; i < times; ++i) Wait().Press(next);
        return *this;
    }
    void End() { Add(0, 0, kEnemyOpEnd); }

private:
    // Every step goes through here, so this is the one place that guards the array bound. A step
    // that does not fit is dropped and flagged, and the chain of calls carries on without writing.
    Writer& Add(uint32_t buttons, uint32_t dir, uint32_t op) {
        if (m_t.used >= kStepCapacity) {
            m_t.overflow = true;
            return *this;
        }
        m_t.steps[m_t.used++] = EnemySequenceStep{buttons, dir, op};
        return *this;
    }
    Table& m_t;
};

// Writes the sequences one after another. The order of the statements decides where the steps lie
// in the array, but lookups go through start, so ids need not be written in ascending order.
void Build(Table& t) {
    Writer w(t);
    // Returns the one shared writer and not a writer per id, so a sequence has to be finished with
    // End before the next call to seq.
    auto seq = [&](uint32_t id) -> Writer& {
        w.Begin(id);
        return w;
    };
    // Attack strings chained through the combo window.
    for (uint32_t id = 0; id <= 9; ++id) seq(id).Combo(0x01, 0x01, int32_t(id)).End();
    // The id encodes the length: id 10 is the 0x101 press alone, id 14 adds four waits and four
    // 0x01 presses. The loops around this one follow the same scheme with other opening words.
    for (uint32_t id = 10; id <= 14; ++id) seq(id).Combo(0x101, 0x01, int32_t(id - 10)).End();
    for (uint32_t id = 15; id <= 27; ++id) seq(id).Combo(0x201, 0x01, int32_t(id - 15)).End();
    for (uint32_t id = 28; id <= 35; ++id) seq(id).Combo(0x801, 0x01, int32_t(id - 28)).End();
    for (uint32_t id = 36; id <= 43; ++id) seq(id).Combo(0x401, 0x01, int32_t(id - 36)).End();
    // Held attacks.
    const uint32_t longKeeps[4] = {120, 240, 360, 480};
    // Keep repeats the input of the step before it, so the button stays down for the listed
    // frames. Ids 44 to 47 differ in the length of the hold alone.
    for (uint32_t i = 0; i < 4; ++i) seq(44 + i).Press(0x01).Keep(longKeeps[i]).End();
    seq(48).Press(0x101).Wait().Press(0x201).Rel(9).End();
    seq(49).Press(0x201).Wait().Press(0x101).Rel(9).End();
    seq(50).Press(0x21).End();
    seq(51).Combo(0x21, 0x01, 3).End();
    seq(52).Combo(0x21, 0x01, 4).End();
    seq(53).Press(0x221).Wait().Press(0x01).End();
    seq(54).Press(0x121).Wait().Press(0x01).End();
    seq(55).Press(0x421).Wait().Press(0x01).End();
    seq(56).Press(0x21).Wait().Press(0x01).End();
    seq(57).Chain(0x01, {20}).End();
    seq(58).Chain(0x201, {20}).End();
    seq(59).Press(0x401).Wait().Press(0x401).Rel(20).Press(0x401).End();
    seq(60).Press(0x201).Wait().Press(0x201).Rel(5).Press(0x201).Rel(5).Press(0x201).Rel(20).Press(0x201).End();
    // Heavy attacks.
    seq(61).Press(0x02, 1).End();
    // Starts with a wait, so even the first press is held back until the combo window of the
    // motion that is already running.
    seq(62).Wait().Press(0x02, 1).Wait().Press(0x02, 1).End();
    seq(63).Wait().Press(0x02, 1).Wait().Press(0x02, 1).Wait().Press(0x02, 1).End();
    seq(64).Press(0x102).End();
    seq(65).Press(0x102).Rel(15).Press(0x02).End();
    seq(66).Press(0x102).Rel(15).Press(0x02).Rel(5).Press(0x02).End();
    const uint32_t heavies[5] = {0x202, 0x902, 0x502, 0x802, 0x402};
    // Fills ids 67 to 71 in array order, so 67 presses 0x202 and 70 presses 0x802. Reordering the
    // array would change what those ids mean in the choice lists and in the kinds' think code.
    for (uint32_t i = 0; i < 5; ++i) seq(67 + i).Press(heavies[i]).End();
    seq(72).Press(0x402).Wait().Press(0x02).End();
    const uint32_t heavyKeeps[5] = {60, 120, 240, 360, 480};
    for (uint32_t i = 0; i < 5; ++i) seq(73 + i).Press(0x02).Keep(heavyKeeps[i]).End();
    const uint32_t runHeavies[4] = {0x22, 0x122, 0x222, 0x22};
    for (uint32_t i = 0; i < 4; ++i) seq(78 + i).Press(runHeavies[i]).End();
    seq(82).Press(0x12).End();
    seq(83).Press(0x12).Wait().Press(0x12).End();
    // Stance with the stick forward.
    const uint32_t stanceKeeps[6] = {120, 60, 30, 15, 7, 3};
    for (uint32_t i = 0; i < 6; ++i) seq(84 + i).Press(0x10, 1).Keep(stanceKeeps[i]).End();
    // Pushes the stick forward before bit 0x10 goes down, whereas ids 84 to 89 give both in the
    // same step.
    seq(90).Press(0, 1).Keep(1).Press(0x10, 1).Keep(60).End();
    // Guard.
    seq(91).Press(0x40).End();
    const uint32_t guardKeeps[5] = {60, 120, 180, 1, 255};
    // Fills ids 92 to 96; the hold lengths are not in ascending order, so 95 holds for 1 frame and
    // 96 for 255.
    for (uint32_t i = 0; i < 5; ++i) seq(92 + i).Press(0x40).Keep(guardKeeps[i]).End();
    const uint32_t guards[17] = {0x140, 0x240, 0x440, 0x840, 0xC0,   0x1C0,  0x2C0,  0x4C0, 0x8C0,
                                 0x1040, 0x1140, 0x1240, 0x1440, 0x1840, 0x10C0, 0x11C0, 0x12C0};
    // Fills ids 97 to 113, so 97 presses 0x140 and 98 presses 0x240. Each of these words contains
    // bit 0x40 together with further bits.
    for (uint32_t i = 0; i < 17; ++i) seq(97 + i).Press(guards[i]).End();
    // Standing still and walking.
    const uint32_t stillKeeps[6] = {60, 25, 20, 15, 10, 5};
    // Press(0) comes first because Keep repeats whatever was input before; without it the previous
    // sequence's input would be held instead of a neutral pad.
    for (uint32_t i = 0; i < 6; ++i) seq(114 + i).Press(0).Keep(stillKeeps[i]).End();
    seq(120).Press(0, 1).Keep(15).End();
    seq(121).Press(0, 1).Keep(60).End();
    // Heavy attacks with the stick forward.
    seq(122).Press(0x02, 1).Press(0, 1).Keep(5).End();
    seq(123).Press(0x02, 1).Wait().Press(0x02, 1).Press(0, 1).Keep(5).End();
    seq(124).Press(0x02, 1).Rel(5).Press(0x02, 1).Press(0, 1).Keep(5).End();
    seq(125).Press(0x102, 1).Press(0, 1).Keep(5).End();
    seq(126).Press(0, 1).Keep(8).Press(0x02, 1).End();
    seq(127).Press(0, 9).Keep(30).End();
    // Running.
    seq(128).Press(0x20).Keep(120).End();
    const uint32_t runDirs[7] = {2, 3, 1, 4, 1, 19, 20};
    const uint32_t runKeeps[7] = {120, 120, 60, 60, 15, 30, 30};
    // Fills ids 129 to 135, pairing both arrays by index: 131 takes direction 1 and 60 frames,
    // which is the forward run that kind 38 uses to close in.
    for (uint32_t i = 0; i < 7; ++i) seq(129 + i).Press(0x20, runDirs[i]).Keep(runKeeps[i]).End();
    // Each row keeps one angle while the stick eases back. Codes 2, 14, 10 and 6 all give angle
    // 0x4000, with magnitudes 1.0, 0.75, 0.5 and 0.25001.
    const uint32_t turnRuns[3][4] = {{2, 14, 10, 6}, {3, 15, 11, 7}, {4, 16, 12, 8}};
    for (uint32_t i = 0; i < 3; ++i) {
        Writer& s = seq(136 + i);
        for (uint32_t d : turnRuns[i]) s.Press(0x20, d).Keep(15);
        s.End();
    }
    const uint32_t tiltDirs[12] = {14, 15, 13, 16, 10, 11, 9, 12, 6, 7, 5, 8};
    const uint32_t tiltKeeps[12] = {120, 120, 30, 30, 120, 120, 30, 30, 120, 120, 30, 30};
    // Fills ids 139 to 150 in three groups of four, at magnitudes 0.75, 0.5 and 0.25001. Id 145 is
    // entry 6, direction 9: half tilt straight ahead for 30 frames.
    for (uint32_t i = 0; i < 12; ++i) seq(139 + i).Press(0x20, tiltDirs[i]).Keep(tiltKeeps[i]).End();
    seq(151).Press(0x20).Keep(1).End();
    seq(152).Press(0x20, 1).Keep(8).End();
    // Quicksteps.
    seq(153).Press(0x08).End();
    const uint32_t stepDirs[6] = {2, 3, 4, 1, 19, 20};
    // Bit 0x08 is down for the first step alone, while 0x20 and the stick carry over into the
    // second. Id 157 takes entry 3, direction 1, so it is the step straight ahead that kinds 38
    // and 40 use to close the distance.
    for (uint32_t i = 0; i < 6; ++i) seq(154 + i).Press(0x28, stepDirs[i]).Press(0x20, stepDirs[i]).Rel(20).End();
    const uint32_t doubleDirs[4] = {2, 3, 4, 1};
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t d = doubleDirs[i];
        // The middle step without bit 0x08 is what makes the second 0x28 a new press; without it
        // the bit would simply stay down.
        seq(160 + i).Press(0x28, d).Press(0x20, d).Press(0x28, d).Rel(20).End();
    }
    const uint32_t stepHeavyDirs[4] = {2, 3, 1, 4};
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t d = stepHeavyDirs[i];
        // Waits for the combo window after the quickstep, then adds bit 0x02 with 0x20 and the
        // same direction still held.
        seq(164 + i).Press(0x28, d).Press(0x20, d).Wait().Press(0x22, d).End();
    }
    // Grabs and the heat-action press.
    seq(168).Press(0x04).End();
    seq(169).Press(0x104).End();
    seq(170).Press(0x24).End();
    seq(171).Press(0x602).End();
    // Guard, stance and run combinations.
    seq(172).Press(0x50).Rel(1).End();
    seq(173).Press(0x44).Rel(1).End();
    // 0x42 is 0x40 with bit 0x02 added, so the guard input stays down while the other button goes
    // in.
    seq(174).Press(0x40).Keep(24).Press(0x42).Rel(2).End();
    seq(175).Press(0x40).Keep(12).Press(0x42).Rel(12).Press(0x42).Rel(1).End();
    seq(176).Press(0x40).Keep(12).Press(0x42).Rel(12).Press(0x42).Rel(12).Press(0x42).Rel(1).End();
    // Bit 0x20 is present in all the steps, so the run input never drops while 0x02 and later 0x01
    // are tapped on top of it.
    seq(177).Press(0x20).Keep(1).Press(0x22).Keep(1).Press(0x20).Keep(19).Press(0x21).Keep(1).Press(0x20).Keep(19).End();
    seq(178).Press(0x20).Keep(1).Press(0x22).Keep(1).Press(0x20).Keep(29).End();
    seq(179).Press(0x20).Keep(1).Press(0x21).Keep(1).Press(0x20).Keep(29).End();
    seq(180).Press(0x40).Keep(30).Press(0x42).Keep(1).Press(0x40).Keep(18).Press(0x41).Keep(1).End();
    seq(181).Press(0x42).Keep(1).Press(0x40).Keep(18).End();
    seq(182).Press(0x40).Keep(30).End();
    seq(183).Press(0x40).Keep(20).Press(0x41).Keep(1).Press(0x40).Keep(45).End();
    const uint32_t runHeavyDirs[6] = {5, 8, 10, 11, 1, 4};
    for (uint32_t i = 0; i < 6; ++i) {
        const uint32_t d = runHeavyDirs[i];
        // Both steps use the same direction, so just bit 0x02 is let go after the first frames and
        // the run goes on the same way for 29 more.
        seq(184 + i).Press(0x22, d).Keep(1).Press(0x20, d).Keep(29).End();
    }
    // Timed strings of presses and releases.
    seq(190).Press(0x101).Wait().Press(0x01).Wait().Press(0x01).Rel(10).Press(0x04).End();
    seq(191).Press(0x21, 1).End();
    seq(192).Press(0x21, 1).Wait().Press(0x21, 1).End();
    seq(193).Press(0x01).Wait().Press(0x01).Wait().Press(0x201).End();
    seq(194).Press(0x121).End();
    seq(195).Press(0x121).Wait().Press(0x01).End();
    seq(196).Press(0x221).End();
    seq(197).Press(0x221).Wait().Press(0x01).End();
    seq(198).Chain(0x01, {35, 10}).End();
    seq(199).Chain(0x01, {35}).End();
    seq(200).Chain(0x01, {1, 1, 15, 1, 30}).End();
    seq(201).Chain(0x201, {1, 1, 30}).End();
    seq(202).Chain(0x101, {1, 1, 1, 30}).End();
    seq(203).Chain(0x401, {1, 10}).End();
    seq(204).Chain(0x01, {1, 1}).End();
    seq(205).Chain(0x01, {1, 1, 15, 1}).End();
    seq(206).Chain(0x01, {1, 1, 15}).End();
    // Has the same steps as id 200, but they are stored separately, so a change to one of the two
    // ids does not reach the other.
    seq(207).Chain(0x01, {1, 1, 15, 1, 30}).End();
    seq(208).Chain(0x201, {1, 1}).End();
    seq(209).Chain(0x201, {1, 1, 30}).End();
    seq(210).Chain(0x101, {1, 1}).End();
    seq(211).Chain(0x101, {1, 1, 1}).End();
    seq(212).Chain(0x101, {1, 1, 1, 30}).End();
    seq(213).Chain(0x401, {1}).End();
    seq(214).Chain(0x401, {1, 10}).End();
    seq(215).Chain(0x401, {1, 15}).End();
    seq(216).Chain(0x201, {1, 8}).End();
    seq(217).Chain(0x201, {1, 8, 8, 1, 8}).End();
    seq(218).Chain(0x201, {1, 8, 8, 1, 8, 1, 1}).End();
    seq(219).Chain(0x201, {1, 8, 8, 1, 8, 1, 1, 8, 15}).End();
    seq(220).Chain(0x201, {1, 8, 8, 1, 8, 1, 1, 8, 15, 15}).End();
    seq(221).Chain(0x401, {8, 8}).End();
    // The trailing Rel makes the sequence last 8 more frames with nothing held, so what follows it
    // in the queue starts later than after id 213's kind of ending on a press.
    seq(222).Chain(0x801, {1}).Rel(8).End();
    seq(223).Chain(0x801, {1, 8, 8}).Rel(1).End();
    seq(224).Chain(0x01, {1}).Rel(1).Press(0x20).End();
    seq(225).Chain(0x401, {1, 1}).Rel(1).Press(0x20).End();
    seq(226).Chain(0x801, {1}).Rel(1).Press(0x20).End();
    seq(227).Chain(0x801, {1, 1, 8}).Rel(1).Press(0x20).End();
    seq(228).Chain(0x101, {1, 1}).Rel(8).Press(0x20).End();
    seq(229).Chain(0x101, {1, 8, 8, 8}).Rel(1).Press(0x20).End();
    seq(230).Chain(0x201, {1, 1}).Rel(8).Press(0x20).End();
    seq(231).Chain(0x201, {1, 8, 8, 8, 8}).Rel(1).Press(0x20).End();
    seq(232).Chain(0x04, {60}).Rel(30).End();
    seq(233).Press(0x02).Rel(30).End();
    seq(234).Chain(0x01, {1, 30}).Rel(30).End();
    seq(235).Chain(0x04, {60}).End();
    seq(236).Press(0x04).Rel(60).Press(0x01).Rel(30).Press(0x01).Rel(30).Press(0x01).Rel(30).End();
    seq(237).Press(0x04).Rel(60).Press(0x02).Rel(30).End();
    seq(238).Chain(0x201, {1, 1, 15, 10, 10}).End();
    seq(239).Chain(0x101, {1, 10, 15}).End();
    // Keep comes right after the chain's last press, so it is the third 0x801 press that is held
    // for 15 frames before the release and the final press.
    seq(240).Chain(0x801, {1, 10}).Keep(15).Rel(1).Press(0x801).End();
    seq(241).Chain(0x401, {1, 5}).End();
    seq(242).Chain(0x21, {1}).Keep(15).Rel(15).Press(0x21).End();
    seq(243).Chain(0x01, {1}).End();
}

// The local static pointer is initialized once, on the first call, and C++ guards that against
// concurrent callers. The table is itself a static, so the big array never sits on the stack and
// the steps stay valid until the program ends.
const Table& Get() {
    static const Table* table = [] {
        static Table t;
        Build(t);
        return &t;
    }();
    return *table;
}

}  // namespace enemy_sequence_table
}  // namespace

const EnemySequenceStep* GetEnemySequence(uint32_t id) {
    if (id >= 244) return nullptr;
    const auto& t = enemy_sequence_table::Get();
    if (t.overflow || !t.begun[id]) return nullptr;
    // Points into the shared array with no length attached; the caller walks forward until it
    // meets the op-0 step.
    return &t.steps[t.start[id]];
}

// Codes 1 to 20 form five bands of four. Code 7 gives (7 - 1) / 4 = 1 and (7 - 1) % 4 = 2, so
// magnitude 0.25001 at angle 0xC000; code 20 gives band 4, index 3, so a full tilt at 0xA000.
EnemyStick GetEnemyStick(uint32_t code) {
    static constexpr uint16_t kAngles[4] = {0, 0x4000, 0xC000, 0x8000};
    static constexpr uint16_t kDiagonals[4] = {0x2000, 0xE000, 0x6000, 0xA000};
    // Code 0 has to leave here because code - 1 would wrap around in unsigned arithmetic.
    if (code == 0 || code > 20) return EnemyStick{0.0f, 0};
    const uint32_t band = (code - 1) / 4;
    const uint32_t index = (code - 1) % 4;
    switch (band) {
        case 0: return EnemyStick{1.0f, kAngles[index]};
        case 1: return EnemyStick{0.25001f, kAngles[index]};  // just above the pad's dead zone of 0.25
        case 2: return EnemyStick{0.5f, kAngles[index]};
        case 3: return EnemyStick{0.75f, kAngles[index]};
        default: return EnemyStick{1.0f, kDiagonals[index]};
    }
}

// ---- The kinds' weighted choice lists ----


namespace {
namespace enemy_choice_table {

// One slot is reserved for the end pair, so a list holds at most 15 real choices.
constexpr int32_t kPairsPerList = 16;

struct ChoiceTable {
    EnemyWeightedEntry lists[kEnemyChoiceListCount][kPairsPerList];
};

// Overwrites a list from its start, drops pairs beyond the fifteenth and closes it with the end
// pair. Slots behind that pair keep their old contents: list 18 gets one pair and an end in slot
// 1, while pairs of the generic fill remain in slots 2 and 3. Readers must therefore stop at the
// first end pair.
void SetList(ChoiceTable& t, int32_t index, std::initializer_list<EnemyWeightedEntry> pairs) {
    int32_t n = 0;
    for (const EnemyWeightedEntry& p : pairs)
        if (n < kPairsPerList - 1) t.lists[index][n++] = p;
    t.lists[index][n] = EnemyWeightedEntry{0, kEnemySequenceNone};
}

// The most used attack ids; the tuning rows mix them.
constexpr uint32_t kCommonIds[10] = {61, 64, 2, 71, 12, 67, 1, 0, 70, 17};

const ChoiceTable& Get() {
    static const ChoiceTable table = [] {
        // Zeroed slots read as weight 0 for sequence 0, which is a real id, so zeroing alone does
        // not end a list; the pair written by SetList does.
        ChoiceTable t{};
        for (int32_t i = 0; i < kEnemyChoiceListCount; ++i) {
            const uint32_t a = kCommonIds[i % 10];
            // For list 12 the three indexes are 2, (1 + 12 + 3) % 10 = 6 and (84 + 5) % 10 = 9,
            // giving ids 2, 1 and 17. Ids may repeat within a list: for list 3 both b and c are 1.
            const uint32_t b = kCommonIds[(i / 10 + i + 3) % 10];
            const uint32_t c = kCommonIds[(i * 7 + 5) % 10];
            SetList(t, i, {{40, a}, {30, b}, {20, c}, {10, 4}});
        }
        // The explicit lists have to come after the loop, since they replace what it wrote for the
        // same index.
        SetList(t, 0, {{20, 4}, {20, 17}, {20, 12}, {20, 62}, {20, 64}});
        SetList(t, 1, {{10, 61}, {10, 70}, {10, 64}, {10, 0}, {30, 11}, {10, 17}, {20, 80}});
        SetList(t, 2, {{20, 61}, {20, 70}, {20, 64}, {20, 0}, {20, 17}});
        SetList(t, 5, {{50, 78}, {50, 79}});
        SetList(t, 18, {{100, 67}});
        // Weights are stored as given and not normalized: these add up to 60, those of list 18 to
        // 100.
        SetList(t, 80, {{20, 221}, {20, 222}, {15, 216}, {5, 217}});
        // The installed lists of the seven shared profiles (first list L + 3 x variant).
        const std::initializer_list<EnemyWeightedEntry> a01 = {{10, 61}, {10, 64}, {10, 67}, {10, 71}, {10, 70},
                                                               {10, 2},  {10, 13}, {10, 16}, {10, 37}, {10, 29}};
        SetList(t, 204, a01);
        SetList(t, 207, a01);
        SetList(t, 210, {{16, 1}, {16, 13}, {16, 16}, {16, 64}, {16, 71}, {16, 61}});
        SetList(t, 213, {{30, 1}, {30, 67}, {20, 61}, {20, 64}});
        SetList(t, 149, {{10, 2}, {10, 12}, {10, 17}, {10, 38}, {10, 29}, {10, 61}, {15, 64}, {15, 71}});
        SetList(t, 152, {{15, 2}, {15, 12}, {15, 17}, {15, 37}, {15, 29}, {10, 61}, {15, 64}});
        SetList(t, 155, {{15, 2}, {25, 17}, {20, 29}, {20, 61}, {20, 64}});
        SetList(t, 194, {{20, 2}, {10, 1}, {15, 12}, {5, 11}, {15, 61}, {15, 64}, {10, 67}, {10, 71}});
        SetList(t, 197, {{20, 70}, {20, 16}, {10, 67}, {10, 71}, {15, 64}, {5, 0}, {15, 11}, {5, 10}});
        SetList(t, 200, {{10, 61}, {10, 67}, {10, 0}, {10, 17}, {10, 29}, {10, 11}, {10, 37}, {10, 71}, {10, 70},
                         {10, 64}});
        SetList(t, 161, {{15, 13}, {15, 31}, {15, 17}, {15, 38}, {10, 0}, {5, 61}, {5, 64}, {5, 71}});
        SetList(t, 164, {{10, 13}, {10, 31}, {10, 17}, {10, 38}, {5, 0}, {15, 61}, {20, 64}, {20, 71}});
        SetList(t, 167, {{25, 13}, {25, 17}, {20, 2}, {15, 64}, {15, 67}});
        SetList(t, 140, {{10, 16}, {15, 12}, {15, 39}, {15, 29}, {15, 67}, {10, 2}, {10, 64}, {5, 48}, {5, 49}});
        SetList(t, 143, {{15, 2}, {15, 12}, {15, 16}, {15, 39}, {20, 64}, {20, 67}});
        SetList(t, 146, {{30, 2}, {30, 13}, {40, 67}});
        SetList(t, 182, {{30, 71}, {40, 67}, {30, 64}});
        SetList(t, 185, {{30, 71}, {40, 67}, {30, 64}});
        SetList(t, 173, {{5, 1}, {10, 0}, {5, 12}, {10, 11}, {5, 36}, {5, 28}, {5, 15}, {10, 66}, {5, 65}, {5, 64},
                         {15, 67}, {10, 71}, {10, 70}});
        SetList(t, 176, {{20, 64}, {20, 61}, {15, 2}, {15, 17}, {15, 37}, {15, 12}});
        SetList(t, 179, {{20, 2}, {20, 15}, {15, 10}, {15, 64}, {15, 61}, {15, 70}});
        return t;
    }();
    return table;
}

}  // namespace enemy_choice_table
}  // namespace

const EnemyWeightedEntry* GetEnemyChoiceList(int32_t index) {
    // The index is signed, so negative values need their own test before it is used on the array.
    if (index < 0 || index >= kEnemyChoiceListCount) return nullptr;
    return enemy_choice_table::Get().lists[index];
}
