// The rows are built from the tables' layout rules; a row whose sheet id is not known here holds 0 (no
// voice), so its cues answer 0 until its sheet id is entered.
#include "src/snd_sys_cue/voice_kind_tables.h"

#include <array>
#include <cstddef>

namespace snd_cue {

namespace {
namespace voice_kind_tables {

constexpr uint32_t kNone = 0xFFFFu;  // a slot without a cue
constexpr uint32_t kKindCueSheet = 11;

struct CharacterRow {
    uint32_t cues[kCharacterVoiceSlots + 1];  // slot cue ids, then the sheet id
};
struct TalkRow {
    uint32_t cues[kTalkVoiceSlots + 1];
};

// Cue numbers of the usual character layout, slot by slot.
constexpr uint32_t kStandardCharacterLayout[kCharacterVoiceSlots] = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 14, 13, 15, 16, 17, 18, 19, kNone, kNone, 10, 20, 21, 22};

struct CharacterSpec {
    int32_t kind;
    uint32_t sheet;
    int32_t slots;                                // slots filled from the layout (0 when own numbers are given)
    uint32_t own[kCharacterVoiceSlots];            // cue numbers of a row that numbers its own slots
};

constexpr CharacterSpec kCharacterSpecs[] = {
    {9, 9, 14, {}},
    {13, 1120, kCharacterVoiceSlots, {}},
    {51, 1299, 0, {24, 25, kNone, kNone, 26, 27, 28, 29, 30, 31, 32, 33, 35, 34, kNone, kNone, kNone, kNone, kNone,
                   kNone, kNone, kNone, kNone, kNone, kNone}},
    {66, 1331, 0, {kNone, kNone, kNone, kNone, 15, kNone, 16, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone,
                   kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone}},
    {71, 716, 0, {25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 38, 37, kNone, kNone, 39, kNone, kNone, kNone, kNone,
                  kNone, kNone, kNone, kNone}},
};

struct TalkSpec {
    int32_t kind;
    uint32_t sheet;
    int32_t slots;
};
constexpr TalkSpec kTalkSpecs[] = {
    {9, 1417, kTalkVoiceSlots},
    {72, 1569, kTalkVoiceSlots - 1},
};

constexpr uint32_t Cue(uint32_t sheet, uint32_t number) { return number == kNone ? 0 : sheet << 16 | number; }

constexpr std::array<CharacterRow, kVoiceKindCount> BuildCharacterRows() {
    std::array<CharacterRow, kVoiceKindCount> rows{};
    for (const CharacterSpec& s : kCharacterSpecs) {
        CharacterRow& r = rows[static_cast<size_t>(s.kind)];
        for (int32_t slot = 0; slot < kCharacterVoiceSlots; ++slot) {
            const uint32_t n = s.slots > 0 ? (slot < s.slots ? kStandardCharacterLayout[slot] : kNone) : s.own[slot];
            r.cues[slot] = Cue(s.sheet, n);
        }
        r.cues[kCharacterVoiceSlots] = s.sheet;
    }
    return rows;
}

constexpr std::array<TalkRow, kVoiceKindCount> BuildTalkRows() {
    std::array<TalkRow, kVoiceKindCount> rows{};
    for (const TalkSpec& s : kTalkSpecs) {
        TalkRow& r = rows[static_cast<size_t>(s.kind)];
        for (int32_t slot = 0; slot < kTalkVoiceSlots; ++slot)
            r.cues[slot] = slot < s.slots ? Cue(s.sheet, static_cast<uint32_t>(slot)) : 0;
        r.cues[kTalkVoiceSlots] = s.sheet;
    }
    return rows;
}

// Kind cues: cues 22 and 23 of the kind's talk sheet; kinds 38-49, 13-37 and 90-97 instead hold
// consecutive pairs of sheet 11, numbered from 0, 24 and 78 (kind 26's pair is cue 0x33 twice); kinds
// 72 and 99-102 have none.
constexpr std::array<uint32_t, kVoiceKindCount * 2> BuildKindCues() {
    std::array<uint32_t, kVoiceKindCount * 2> cues{};
    for (const TalkSpec& s : kTalkSpecs) {
        if (s.kind == 72) continue;
        cues[size_t(s.kind) * 2] = Cue(s.sheet, 22);
        cues[size_t(s.kind) * 2 + 1] = Cue(s.sheet, 23);
    }
    for (int32_t k = 13; k <= 97; ++k) {
        uint32_t first = kNone;
        if (k <= 37) first = 24 + 2 * uint32_t(k - 13);
        else if (k <= 49) first = 2 * uint32_t(k - 38);
        else if (k >= 90) first = 78 + 2 * uint32_t(k - 90);
        if (first == kNone) continue;
        cues[size_t(k) * 2] = Cue(kKindCueSheet, first);
        cues[size_t(k) * 2 + 1] = Cue(kKindCueSheet, first + 1);
    }
    cues[26 * 2] = cues[26 * 2 + 1] = Cue(kKindCueSheet, 0x33);
    return cues;
}

constexpr std::array<CharacterRow, kVoiceKindCount> kCharacterRows = BuildCharacterRows();
constexpr std::array<TalkRow, kVoiceKindCount> kTalkRows = BuildTalkRows();
constexpr std::array<uint32_t, kVoiceKindCount * 2> kKindCues = BuildKindCues();
// Voice classes (0, 1, 3, 4 or 5): no kind's class is known here beyond class 0.
constexpr std::array<uint32_t, kVoiceKindCount> kVoiceClasses{};

bool KindInRange(int32_t kind) { return kind >= 0 && kind < kVoiceKindCount; }

}  // namespace voice_kind_tables
}  // namespace

uint32_t GetCharacterVoiceCue(int32_t slot, int32_t kind) {
    if (slot < 0 || slot >= kCharacterVoiceSlots || !voice_kind_tables::KindInRange(kind)) return 0;
    return voice_kind_tables::kCharacterRows[size_t(kind)].cues[slot];
}

uint32_t GetCharacterVoiceSheet(int32_t kind) {
    if (!voice_kind_tables::KindInRange(kind)) return 0;
    return voice_kind_tables::kCharacterRows[size_t(kind)].cues[kCharacterVoiceSlots];
}

uint32_t GetTalkVoiceCue(int32_t slot, int32_t kind) {
    if (slot < 0 || slot >= kTalkVoiceSlots || !voice_kind_tables::KindInRange(kind)) return 0;
    return voice_kind_tables::kTalkRows[size_t(kind)].cues[slot];
}

uint32_t GetTalkVoiceSheet(int32_t kind) {
    if (!voice_kind_tables::KindInRange(kind)) return 0;
    return voice_kind_tables::kTalkRows[size_t(kind)].cues[kTalkVoiceSlots];
}

uint32_t GetKindCueA(int32_t kind) {
    return voice_kind_tables::KindInRange(kind) ? voice_kind_tables::kKindCues[size_t(kind) * 2] : 0;
}
uint32_t GetKindCueB(int32_t kind) {
    return voice_kind_tables::KindInRange(kind) ? voice_kind_tables::kKindCues[size_t(kind) * 2 + 1] : 0;
}
uint32_t GetVoiceClass(int32_t kind) {
    return voice_kind_tables::KindInRange(kind) ? voice_kind_tables::kVoiceClasses[size_t(kind)] : 0;
}

}  // namespace snd_cue
