/*
 * Holds the state of the running game as one byte image, cut into sections by kSectionInfo, and
 * gives typed access to the protagonists, inventory, counters and tallies inside it. The accessors
 * read and write the image in place, so a change made through a record or entry pointer is already
 * part of the next save. The play time is the exception: it runs in m_playTime, is put into the
 * image just before WriteSlot writes it, and is read back after a load. Snapshots copy the whole
 * image aside; a new play-through resets the live image and then takes chosen sections and flags
 * back from the copy. After the image is replaced, the code outside it that follows the data
 * (weapon models, story timers) has to be brought into line, which AfterLoad and the restore
 * functions see to.
 */
#include "src/save_data/save_data.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "src/action/player_loadout.h"
#include "src/action/act_arms_dispose.h"
#include "src/action/action_manager.h"
#include "src/fighter/player.h"
#include "src/file/file_ability.h"
#include "src/file/file_item.h"
#include "src/item_inventory.h"
#include "src/menu/action_ability.h"
#include "src/action/gallery_scene_list.h"
#include "src/hud/money_board.h"
#include "src/menu/action_item.h"
#include "src/menu/storage_share.h"
#include "src/minigame/02CabaIkusei/cabaiku_names.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_manager.h"
#include "src/msg/message_refresh.h"
#include "src/msg/scenario_state.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/kind_resource.h"
#include "src/reactive_object/reactive_object.h"
#include "src/reactive_object/reactive_object_manager.h"
#include "src/save_data/protagonist_record.h"
#include "src/save_data/system_data.h"
#include "platform/store/store.h"

namespace game_data {

// The columns are offset, size and version, as ResetGameData uses them. Section 3, for example,
// starts at 22464 and is 176 bytes long, so it ends at 22640, where section 4 starts; sections 3
// to 6 are the records of protagonists 0 to 3. Slot files are raw copies of the image, so changing
// an offset or a size makes existing saves read wrongly unless kFormatVersion changes too.
const SectionInfo kSectionInfo[kSections] = {
    {4, 148, 1},         {152, 22036, 2},     {22192, 272, 1},     {22464, 176, 1},     {22640, 176, 1},
    {22816, 176, 1},     {22992, 176, 1},     {23168, 10312, 1},   {33480, 424, 2},     {33904, 1284, 2},
    {35188, 4304, 3},    {39492, 868, 1},     {40360, 8340, 2},    {48700, 4112, 4},    {52812, 724, 1},
    {53536, 1032, 1},    {54568, 1512, 1},    {56080, 1896, 1},    {57976, 1044, 1},    {59020, 1140, 3},
    {60160, 1048, 1},    {61208, 1116, 1},    {62324, 1044, 1},    {63368, 1036, 1},    {64404, 1052, 1},
    {65456, 1040, 1},    {66496, 1032, 1},    {67528, 1036, 1},    {68564, 1036, 1},    {69600, 1028, 1},
    {70628, 1024, 1},    {71652, 1028, 1},    {72680, 1044, 2},    {73724, 28, 1},      {73752, 1092, 1},
    {74844, 1032, 1},    {75876, 792, 1},     {76668, 1032, 1},    {77700, 1024, 1},    {78724, 772, 1},
    {79496, 28, 1},      {79524, 1036, 1},    {80560, 328, 4},     {80888, 3676, 3},    {84564, 4112, 4},
    {88676, 32772, 2},
};

}  // namespace game_data

namespace save_data_record {

using namespace game_data;

// The copy through memcpy allows odd addresses, such as the 16-bit value at 121 + 192 * g that
// ResetMinigames writes.
void Put16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }
void Put32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
// Takes 64-bit values so that a caller can add two large 32-bit numbers first and limit the sum
// afterwards. Both limits must fit in 32 bits, because the result is cut to int32_t.
int32_t Clamp(int64_t v, int64_t lo, int64_t hi) { return int32_t(v < lo ? lo : v > hi ? hi : v); }
// Only 4 is translated. Other numbers come back unchanged, even those outside 0-3, so callers
// check the range of the result themselves.
int32_t Protagonist(int32_t p) { return p == 4 ? GetCurrentProtagonist() : p; }

// Sections 13 and 44: the arena record block's starting values.
void ResetArenaBlock(uint8_t* s) {
    // Expects a section that is already zeroed and writes just the bytes that do not start at
    // zero.
    s[3976] = 2;
    std::memset(s + 3992, 5, 50);
}

// Runs after ResetGameData has zeroed the sections and written their versions, since it fills in
// little more than the values that differ from zero. Calling it on a used record would leave the
// old scores and progress between these bytes.
void ResetMinigames(CSaveData& d) {
    uint8_t* cabaret = d.Section(16);
    for (uint32_t i = 0; i < 10; ++i) {
        uint8_t* e = cabaret + 8 + 72 * i;
        Put16(e, 0x2800);
        Put16(e + 40, 0xFF00);
        Put32(e + 64, 0x00FF0000u);
    }
    uint8_t* training = d.Section(17);
    Put16(training + 1888, 1);
    // Four blocks lie 192 bytes apart, so block 3 has its first marker at 106 + 576 = 682. The
    // name written at 712 follows the same spacing: 136 + 192 * 3.
    for (uint32_t g = 0; g < 4; ++g) {
        for (uint32_t at : {106u, 112u, 114u, 119u, 124u}) training[at + 192 * g] = 255;
        Put16(training + 116 + 192 * g, 0xFFFF);
        Put16(training + 121 + 192 * g, 0xFFFF);
    }
    for (uint32_t at : {946u, 1098u, 1250u, 1402u, 1554u, 1706u, 1858u, 817u}) training[at] = 255;
    // The fourth hostess starts under her built-in name, held in her record's name field (32 bytes).
    std::snprintf(reinterpret_cast<char*>(training + 712), 32, "%s", CabaikuGirlDefaultName(3));
    // A new game's hostesses wear their default make-up colours from the start, as a loaded game does.
    ApplyDefaultDressColours(training);
    Put32(d.Section(19) + 232, 0xFFFFFFFFu);
    static const uint8_t kSongs[10] = {7, 5, 8, 6, 1, 4, 2, 0, 9, 10};
    static const uint16_t kScores[10] = {970, 950, 930, 900, 880, 850, 820, 800, 760, 720};
    uint8_t* karaoke = d.Section(21);
    // Builds ten four-byte ranking rows, best score first: a byte counting up from 18, the song,
    // then the 16-bit score. Row 2 fills bytes 56 to 59 with 20, song 8 and score 930.
    for (uint32_t i = 0; i < 10; ++i) {
        karaoke[48 + 4 * i] = uint8_t(18 + i);
        karaoke[49 + 4 * i] = kSongs[i];
        Put16(karaoke + 50 + 4 * i, kScores[i]);
    }
    uint8_t* mahjong = d.Section(32);
    for (uint32_t at : {4u, 7u, 8u, 9u, 10u}) mahjong[at] = 1;
    for (uint32_t at : {52u, 56u, 60u, 64u}) Put32(mahjong + at, 29);
    // Four lists of 30 two-byte entries, 60 bytes per list. Each entry starts as its own position,
    // 0 to 29, with a zero second byte.
    for (uint32_t list = 0; list < 4; ++list)
        for (uint32_t j = 0; j < 30; ++j) {
            mahjong[68 + 60 * list + 2 * j] = uint8_t(j);
            mahjong[69 + 60 * list + 2 * j] = 0;
        }
    // Byte 58 is the last entry of a list (2 * 29). Lists 1, 2 and 3 end in 30, 31 and 32 instead
    // of 29, while list 0 keeps 29. This has to follow the loop above, which would otherwise write
    // 29 over them.
    for (uint32_t list = 1; list < 4; ++list) mahjong[68 + 60 * list + 58] = uint8_t(29 + list);
    uint8_t* golf = d.Section(34);
    Put32(golf, 1);  // the golf block's version
    Put32(golf + 8, 99);
    Put32(golf + 40, 0xFFFFFFFFu);
}

// Health and heat by level: value 0 the level-1 maximum, value n the increase for reaching level n + 1.
const uint16_t kHealthRows[4][21] = {
    {1000, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 0},
    {500, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 0},
    {750, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 0},
    {440, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 0},
};
// Uses the same numbering as kHealthRows: n = 0 gives the level-1 maximum and n the gain for
// reaching level n + 1. For p = 1 and n = 5 the level reached is 6, which is in the list, so the
// gain is 1200; for n = 4 it is 0. The zeros that fill up the shorter lists are skipped.
uint16_t HeatRow(uint32_t p, uint32_t n) {
    static const uint8_t kLevels[4][8] = {
        {4, 8, 12, 16, 20}, {2, 6, 10, 14, 18}, {10, 20}, {2, 5, 8, 11, 14, 17, 20}};
    if (n == 0) return p == 2 ? 12000 : 8000;
    for (uint8_t level : kLevels[p])
        if (level != 0 && level == n + 1) return 1200;
    return 0;
}

// Indexed by counter number. AddCounter and MergeCounters limit their sums with it, and
// SetCounterFor does not, so a caller of the latter has to apply the cap itself.
const int32_t kCounterCaps[kCounterKinds] = {999999999, 99999999,  99999999,  99999999, 99999999, 99999000,
                                             99999999,  999999999, 999999999, 99999999, 99999999, 99999999,
                                             99999999,  99999999,  99999999,  99999999};
// Rows are difficulties 0 to 3, columns the protagonists. ResetGameData takes row 1 because it
// also sets the difficulty to 1; SetStartMoney picks the row again from the stored difficulty.
const int32_t kStartMoney[4][4] = {
    {60000, 100000, 30000, 60000}, {40000, 60000, 15000, 40000}, {20000, 30000, 10000, 25000}, {10000, 20000, 1000, 10000}};

// Null when the item table is not loaded, so each caller needs an answer for a missing text.
const char* ItemText(uint32_t column, uint16_t item) {
    return g_pFileItem != nullptr ? g_pFileItem->GetText(column, item) : nullptr;
}

}  // namespace save_data_record

using namespace save_data_record;

// ---- save-slot files

namespace {
constexpr size_t kSlotNameChars = 48;
// The named flag whose group holds the one-play flags a load clears.
constexpr int32_t kLoadClearedFlag = 597;

bool SlotInRange(int32_t slot) { return slot >= 0 && slot < CSaveData::kSlotLimit; }
uint32_t ReadU32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Truncation needs no check with the 48-byte buffers used here: 19 letters, at most 11 characters
// of number, 4 of extension and the terminator make 35.
bool CompanionFileName(int32_t slot, char* out, size_t size) {
    return SlotInRange(slot) && std::snprintf(out, size, "ScenarioStateString%d.bin", slot) > 0;
}
}  // namespace

// Works on g_pSaveData and does nothing without it. The snapshots come after the reset, so
// restoring area 0 or 1 before anything else is stored there gives a fresh game, not an empty
// image.
void CSaveData::InitStorage() {
    CSaveData* d = g_pSaveData;
    if (d == nullptr) return;
    for (int32_t i = 0; i < kSections; ++i) d->m_sectionTable[i] = int32_t(kSectionInfo[i].offset + kSectionTableBias);
    d->ResetGameData();
    d->TakeSnapshot(1);
    d->TakeSnapshot(0);
}

// ---- snapshots

void CSaveData::TakeSnapshot(int32_t area) {
    if (area < 0 || area >= kSnapshotAreas) return;
    Snapshot& s = m_snapshots[area];
    // Each area is storage of its own: nothing else (such as the boot logo's images) lives in it.
    if (!s.image) s.image = std::make_unique<uint8_t[]>(kImageSize);
    // The copy covers kImageSize, not just the kRecordSize bytes that go to a slot file, so the
    // stores kept behind the record travel with the snapshot. The play time is copied on its own
    // because its running value is outside the image.
    std::memcpy(s.image.get(), m_image, kImageSize);
    s.playTime = m_playTime;
}

// An area that was never filled has no image and is left alone, so the live data stays as it is.
// The timers are linked again last, because they follow the scenario data that has just been
// replaced.
void CSaveData::RestoreSnapshot(int32_t area) {
    if (area < 0 || area >= kSnapshotAreas || !m_snapshots[area].image) return;
    std::memcpy(m_image, m_snapshots[area].image.get(), kImageSize);
    m_playTime = m_snapshots[area].playTime;
    RelinkStoryTimers(this);
}

// Copies one section back and leaves the rest of the live image alone. Two sections have state
// outside the image: section 0 brings back the running play time, and section 1 needs the story
// timers linked again.
void CSaveData::RestoreSection(int32_t area, int32_t section) {
    if (area < 0 || area >= kSnapshotAreas || !m_snapshots[area].image || section < 0 || section >= kSections) return;
    const uint32_t at = kSectionInfo[section].offset;
    std::memcpy(m_image + at, m_snapshots[area].image.get() + at, kSectionInfo[section].size);
    if (section == 0) m_playTime = m_snapshots[area].playTime;
    if (section == 1) RelinkStoryTimers(this);
}

// Null for a bad area or one not filled yet. The buffer is allocated once and reused, so the
// pointer stays good, but the next TakeSnapshot of the same area overwrites what it shows.
uint8_t* CSaveData::SnapshotRecord(int32_t area) {
    return area >= 0 && area < kSnapshotAreas ? m_snapshots[area].image.get() : nullptr;
}

int32_t CSaveData::GetCurrentProtagonistMaxHealth() {
    const CProtagonistRecord* r = GetProtagonistRecord(4);
    return r != nullptr ? r->maxHealth : 0;
}

int32_t CSaveData::GetCurrentProtagonistMaxHeat() {
    const CProtagonistRecord* r = GetProtagonistRecord(4);
    return r != nullptr ? int32_t(r->maxHeat) : 0;
}

// Kind 0 with slot 3 gives "savegame3.sav"; any other kind gives "savegame3.clr". A name that does
// not fit in the buffer is reported as a failure, so a shortened name cannot reach another file.
bool CSaveData::SlotFileName(int32_t kind, int32_t slot, char* out, size_t size) {
    if (!SlotInRange(slot) || out == nullptr || size == 0) return false;
    const int n = std::snprintf(out, size, "savegame%d.%s", slot, kind == 0 ? "sav" : "clr");
    return n > 0 && size_t(n) < size;
}

int32_t CSaveData::WriteSlot(int32_t kind, int32_t slot) {
    // The count and the kind are recorded before anything can fail, so they tell of attempts,
    // including those that return -1.
    ++m_slotWriteCount;
    m_lastSlotWriteKind = kind;
    // The range comes first, and the old file is not deleted beforehand: a write that fails keeps it.
    char name[kSlotNameChars];
    if (!SlotFileName(kind, slot, name, sizeof(name))) return -1;
    plat::store::RemoteStorage* storage = plat::store::remote_storage();
    if (storage == nullptr) return -1;
    // Has to be asked before the write, because afterwards the file exists in either case and a
    // replaced save could not be told from a new one.
    const bool replacing = storage->file_exists(name);
    // The gallery outside a game offers the movie scenes this play-through has opened.
    RecordViewedScenes();
    // A level-up notice still on screen hands the rest of its award to the protagonist being played.
    if (auto* ability = dynamic_cast<CActionAbility*>(GetActionById(kAbilityActionId))) {
        if (ability->m_pointsAwarded < 3)
            if (CProtagonistRecord* r = GetProtagonistRecord(4)) r->AddAbilityPoints(3 - ability->m_pointsAwarded);
        // Setting the count to 3 keeps the award from being paid twice: a notice that had given 1
        // point hands over 2 here, and a second save with the notice still open finds nothing
        // left. It must happen before the write, or the file would lack the points.
        ability->m_pointsAwarded = 3;
    }
    // The version word and the play time are put into the image at the last moment. LoadSlot
    // refuses a file without the right version, and m_playTime has been running apart from the
    // copy in the record.
    Put32(m_image, kFormatVersion);
    Put32(m_image + kPlayTimeAt, m_playTime);
    if (!storage->file_write(name, m_image, int32_t(kRecordSize))) return -1;
    // The slot's companion file belonged to the save just replaced.
    char companion[kSlotNameChars];
    if (replacing && CompanionFileName(slot, companion, sizeof(companion)) && storage->file_exists(companion))
        storage->file_delete(companion);
    CSystemData::Write(g_pSystemData);
    return 0;
}

// A slot file that is already gone does not stop the deletion of the companion file, so calling
// this twice does no harm. The companion goes only with a kind 0 save.
void CSaveData::DeleteSlot(int32_t kind, int32_t slot) {
    char name[kSlotNameChars];
    plat::store::RemoteStorage* storage = plat::store::remote_storage();
    if (storage == nullptr || !SlotFileName(kind, slot, name, sizeof(name))) return;
    if (storage->file_exists(name)) storage->file_delete(name);
    char companion[kSlotNameChars];
    if (kind == 0 && CompanionFileName(slot, companion, sizeof(companion)) && storage->file_exists(companion))
        storage->file_delete(companion);
}

// Tests a slot without changing the game data. It returns -1 when there is no such file, -2 when
// the size is wrong or the read falls short, and 0 for one complete record. The format version is
// not looked at, so LoadSlot can still refuse a file that gets 0 here.
int32_t CSaveData::ReadSlotFile(int32_t kind, int32_t /*flag*/, int32_t slot) const {
    char name[kSlotNameChars];
    const plat::store::RemoteStorage* storage = plat::store::remote_storage();
    if (storage == nullptr || !SlotFileName(kind, slot, name, sizeof(name)) || !storage->file_exists(name))
        return -1;
    const int32_t size = storage->file_size(name);
    if (size <= 0 || size > int32_t(kRecordSize)) return -2;
    // Never more than one record is read, whatever the file claims.
    std::vector<uint8_t> scratch(kRecordSize);
    return storage->file_read(name, scratch.data(), size) == size && size == int32_t(kRecordSize) ? 0 : -2;
}

int64_t CSaveData::GetSlotTimestamp(int32_t kind, int32_t slot) const {
    char name[kSlotNameChars];
    const plat::store::RemoteStorage* storage = plat::store::remote_storage();
    if (storage == nullptr || !SlotFileName(kind, slot, name, sizeof(name)) || !storage->file_exists(name))
        return -1;
    return storage->file_timestamp(name);
}

int32_t CSaveData::LoadSlot(int32_t kind, int32_t /*flag*/, int32_t slot) {
    char name[kSlotNameChars];
    const plat::store::RemoteStorage* storage = plat::store::remote_storage();
    if (storage == nullptr || !SlotFileName(kind, slot, name, sizeof(name)) || !storage->file_exists(name))
        return -1;
    // Set as soon as a file is found, before its content is checked, so a damaged save also counts
    // as seen.
    s_saveFileSeen = true;
    // Only a file that holds exactly one record of the current format is applied; anything else leaves the
    // game data as it was and is reported as a failure.
    if (storage->file_size(name) != int32_t(kRecordSize)) return -1;
    // Reading goes through a buffer of its own, because a short read or a wrong version must not
    // leave the live image half replaced.
    std::vector<uint8_t> buffer(kRecordSize);
    if (storage->file_read(name, buffer.data(), int32_t(kRecordSize)) != int32_t(kRecordSize)) return -1;
    if (ReadU32(buffer.data()) != kFormatVersion) return -1;
    // Replaces the record alone; the stores behind kRecordSize are not in the file and keep their
    // values. The play time must be taken over next, or the next save would write the old running
    // value over the loaded one.
    std::memcpy(m_image, buffer.data(), kRecordSize);
    m_playTime = ReadU32(m_image + kPlayTimeAt);
    AfterLoad();
    return 0;
}

// Brings everything that depends on the record into line after the image was replaced. It needs
// the loaded bytes in place, since the weapon models, the ability check and the timers all work
// from them.
void CSaveData::AfterLoad() {
    RefreshWeaponModels();
    // The one-play flags of the load-cleared group start clear in every loaded game.
    if (CScenarioState* state = CScenarioState::Get(); state != nullptr && CScenarioState::IsReady()) {
        // The named flag serves just to find its group; the loop then clears that whole group, not
        // the one flag.
        const ScenarioFlagRef ref = CScenarioState::GetNamedFlag(kLoadClearedFlag);
        if (const ScenarioGroupEntry* group = ref.group >= 0 ? state->Group(uint32_t(ref.group)) : nullptr)
            for (uint32_t bit = 0; bit < group->flagCount; ++bit) CScenarioState::SetFlag(ref.group, int32_t(bit), 0);
    }
    ApplyDefaultDressColours(Section(17));
    GuaranteeAbilityPoints();
    // The story timers that were running when the slot was saved run on.
    RelinkStoryTimers(this);
}

// Makes sure that each protagonist above level 1 can still afford every unlearned ability by level
// 20, and adds the missing points. The ability table works for one selected protagonist at a time,
// so the selection is remembered first and put back at the end; leaving early from the loop would
// leave the table on the wrong protagonist.
void CSaveData::GuaranteeAbilityPoints() {
    CFileAbility* table = g_pFileAbility;
    if (table == nullptr) return;
    const int32_t selected = table->current;
    for (int32_t p = 0; p < 4; ++p) {
        CProtagonistRecord* r = GetProtagonistRecord(p);
        if (r == nullptr || r->level <= 1) continue;
        // The price of every ability not learned yet: kind k costs k points.
        table->SetProtagonist(p);
        int64_t price = 0;
        for (uint32_t kind = 1; kind <= 4; ++kind)
            for (uint32_t j = 0, n = table->GetListCount(kind); j < n; ++j)
                if (table->TestCondition7At(kind, j) == 0) price += kind;
        // Each level above 1 earns 3 points, 57 up to level 20.
        const int64_t toCome = 57 - 3 * (int64_t(r->level) - 1);
        const int64_t points = r->abilityPoints;
        // At level 10 there are 57 - 27 = 30 points to come. With 12 points in hand and 50 needed,
        // 12 + 30 is 8 short, so 8 are added. When nothing is missing, no points are taken away.
        if (points + toCome < price) r->AddAbilityPoints(int32_t(price - points - toCome > 99 ? 99 : price - points - toCome));
    }
    table->SetProtagonist(selected);
}

// ---- the record

void CSaveData::RelinkStoryTimers(const CSaveData* loaded) {
    // The timers belong to the scenario state of the running game, so a restore made on another
    // CSaveData object must not touch them.
    if (loaded == g_pSaveData) CScenarioState::RelinkCounting();
}

// Builds a new game in steps that depend on one another: everything is zeroed, the versions go
// into the first word of each section, and then the blocks with other starting values are filled.
// A filler moved ahead of the clearing would lose its values.
void CSaveData::ResetGameData() {
    // The stores kept beside the record in the image start fresh with it.
    std::memset(m_image + kRecordSize, 0, kImageSize - kRecordSize);
    for (int32_t i = 0; i < kSections; ++i) std::memset(Section(i), 0, kSectionInfo[i].size);
    // The play time counts in a copy the next save writes over the record's: it starts again with the record.
    m_playTime = 0;
    for (int32_t i = 0; i < kSections; ++i) Put32(Section(i), kSectionInfo[i].version);
    // The numbers must be set before the Reset calls below. After the clearing, all four records
    // carry index 0 and would get the health and heat of protagonist 0.
    for (int32_t k = 0; k < 4; ++k) GetProtagonistRecord(k)->SetIndex(uint8_t(k));
    m_image[kDifficultyAt] = 1;
    m_image[kStartDifficultyAt] = 1;
    // The scenario state is reset here only when it works on this image. CarryOverForNewGame
    // handles the case where it is attached to another record.
    if (CScenarioState* state = CScenarioState::Get(); state != nullptr && CScenarioState::IsReady() &&
                                                      state->Record() == m_image)
        state->Reset();
    for (int32_t k = 0; k < 4; ++k) GetProtagonistRecord(k)->Reset();
    // Inventory: the empty-slot entry, every slot pointing at it, empty hands.
    *Bag(kEmptySlotEntry) = InventoryEntry{0, 255, 0, 1};
    // A zeroed slot would name bag entry 0, so the first item put there would appear to be worn in
    // every slot of every protagonist.
    for (int32_t k = 0; k < 4; ++k)
        for (int32_t s = 0; s < 6; ++s) SetEquipSlot(s, Bag(kEmptySlotEntry), k);
    WriteS32(kInventoryAt + kHeldMaskAt, kHeldEmpty);
    WriteS32(kInventoryAt + kEquipModeAt, 25);
    // Counters: the normal starting money.
    for (int32_t c = 0; c < 4; ++c) WriteS32(kCountersAt + kCounterValuesAt + 4 * c, kStartMoney[1][c]);
    ResetArenaBlock(Section(13));
    ResetChaseRecords(Section(9));
    std::memset(Section(10) + small_state::kCostumeAt, 255, small_state::kCostumeSlots);
    ResetMinigames(*this);
    ResetRankingRecords(Section(42));
    ResetTrainingRecord(Section(43));
    ResetArenaBlock(Section(44));
    std::memset(Section(45) + 4, 0, 2048);
}

// The version is the first word of the section and is wiped with the rest, so it has to be written
// again.
void CSaveData::ResetMailboxBlock() {
    constexpr int32_t kMailSection = 12;
    std::memset(Section(kMailSection), 0, kSectionInfo[kMailSection].size);
    Put32(Section(kMailSection), kSectionInfo[kMailSection].version);
}

// The pointer leads straight into the image, and writing through it changes the save data. It
// stays valid across loads and restores, which copy new bytes into the same place. Protagonist 4
// is resolved at the time of the call, so a kept pointer does not follow a change of character.
CProtagonistRecord* CSaveData::GetProtagonistRecord(int32_t protagonist) {
    const int32_t p = Protagonist(protagonist);
    if (p < 0 || p > 3) return nullptr;
    return reinterpret_cast<CProtagonistRecord*>(m_image + kProtagonistAt + kProtagonistBytes * uint32_t(p));
}

// ---- protagonist records

void CProtagonistRecord::Reset() {
    // The index picks the table rows below, so a value outside 0-3 is replaced before it can read
    // past them.
    if (index >= 4) index = uint8_t(GetCurrentProtagonist() & 3);
    health = maxHealth = kHealthRows[index][0];
    heat = 0.0f;
    heatBonusBits = 0;
    maxHeat = float(HeatRow(index, 0));
    level = 1;
    experience = levelExperience = 0;
    meter = 0;
    byte38 = 0;
    byte39 = index == 0 ? 2 : 0;
    abilityPoints = 0;
}

// Builds both maxima anew from the level-1 values instead of adding to the present ones, so levels
// can be set in any order. For protagonist 0 at level 5, health is 1000 + 4 * 25 = 1100 and heat
// 8000 + 1200 = 9200, as level 4 is the one heat step up to there. Levels outside 1-20 are moved
// to the nearest end, and the experience is left alone.
void CProtagonistRecord::SetLevel(int32_t n) {
    n = n < 1 ? 1 : n > kLevelMax ? kLevelMax : n;
    level = uint8_t(n);
    const uint32_t p = index & 3u;
    float heatMax = float(HeatRow(p, 0));
    uint16_t healthMax = kHealthRows[p][0];
    for (int32_t l = 2; l <= n; ++l) {
        heatMax += float(HeatRow(p, uint32_t(l - 1)));
        healthMax = uint16_t(healthMax + kHealthRows[p][l - 1]);
    }
    // The bonuses from AddHeatBonus are not in the level tables. Their bits are read here, or a
    // level-up would take them away again.
    for (uint32_t b = 0; b < 5; ++b)
        if ((heatBonusBits >> b) & 1u) heatMax += kHeatBonus;
    maxHeat = heatMax;
    if (heat > maxHeat) heat = maxHeat;
    // A higher maximum raises the health by the same amount: 300 of 1075 becomes 325 of 1100. When
    // the maximum stays the same or falls, the health is set to the full new maximum.
    if (healthMax > maxHealth)
        health = uint16_t(health + (healthMax - maxHealth));
    else
        health = healthMax;
    maxHealth = healthMax;
    if (index == 0) byte39 = 2;
    if (auto* player = dynamic_cast<Player*>(GetPlayerFighter())) player->FlagStatusChanged();
}

// SetLevel only lowers heat that is too high, so the bar is filled separately, after the new
// maximum is known.
void CProtagonistRecord::SetMaxLevel() {
    SetLevel(kLevelMax);
    heat = maxHeat;
}

// While named flag 5 or 627 is set, no experience is gained. Otherwise both totals grow together,
// and each stops at 248,000; raising the level is left to the caller.
void CProtagonistRecord::AddPoints(uint32_t amount) {
    if (CScenarioState::TestNamedFlag(5, 1) != 0 || CScenarioState::TestNamedFlag(627, 1) != 0) return;
    experience = uint32_t(Clamp(int64_t(experience) + amount, 0, kExperienceCap));
    levelExperience = uint32_t(Clamp(int64_t(levelExperience) + amount, 0, kExperienceCap));
}

int32_t CProtagonistRecord::AddAbilityPoints(int32_t amount) {
    abilityPoints = uint8_t(Clamp(int64_t(abilityPoints) + amount, 0, 99));
    return abilityPoints;
}

int32_t CProtagonistRecord::AddMeter(int32_t amount) {
    meter = uint16_t(Clamp(int64_t(meter) + amount, 0, 1000));
    return meter;
}

// The direction picks the limit to test, and the amount carries its own sign. With a meter of 950,
// direction 1 and amount 50, the sum is exactly 1000 and the answer is already false; with 40 it
// is true. Direction 0 passes every amount.
bool CProtagonistRecord::CanAddMeter(int32_t direction, int32_t amount) const {
    const int64_t v = int64_t(meter) + amount;
    if (direction > 0 && v >= 1000) return false;
    if (direction < 0 && v <= 0) return false;
    return true;
}

void CProtagonistRecord::AddHeatBonus(uint32_t bit) {
    // Each of the five bits pays out once, so the bonuses can add 6000 at most. The bit is kept in
    // the record for SetLevel to count in later.
    if (bit >= 5 || ((heatBonusBits >> bit) & 1u) != 0) return;
    maxHeat += kHeatBonus;
    heatBonusBits |= 1u << bit;
}

// ---- inventory

bool InventoryEntry::AddCount(int32_t amount) {
    // False means that nothing was added because the entry is full. A partly fitting amount still
    // succeeds: 98 plus 5 gives 99, and the other 4 are dropped.
    if (count >= 99 && amount > 0) return false;
    count = uint16_t(Clamp(int64_t(count) + amount, 0, 99));
    if (count == 0) {
        // A slot wearing the entry lets go while its item is still known, so the player's model part goes
        // with it; then the entry empties.
        if (g_pSaveData != nullptr) g_pSaveData->UnequipEntrySlots(this);
        *this = InventoryEntry{};
        if (g_pSaveData != nullptr) g_pSaveData->OnInventoryEntryChanged(this);
    }
    return true;
}

void InventoryEntry::TakeOne() {
    if (count <= 1)
        *this = InventoryEntry{};
    else
        --count;
}

// Unlike AddCount, reaching 0 here leaves the item id in the entry and the equipment slots as they
// are.
void InventoryEntry::SetCount(int32_t n) { count = uint16_t(Clamp(n, 0, 99)); }

// Resolves a list and an index to an entry in the image, or null. Shared storage is one list of
// 800 (4 * 200), and the kind list is common to all protagonists; the other lists are split into
// one stretch per protagonist. An empty equipment slot does not give null but the shared empty
// entry, so callers test the item for 0.
InventoryEntry* CSaveData::GetInventoryEntry(int32_t kind, uint32_t index, int32_t, int32_t protagonist) {
    const int32_t p = Protagonist(protagonist);
    if (kind == kInventoryStorage && IsStorageShared())
        return index < 800 ? reinterpret_cast<InventoryEntry*>(m_image + kInventoryAt + kStorageAt) + index : nullptr;
    if (kind == kInventoryKindList)
        return index < kKindListEntries
                   ? reinterpret_cast<InventoryEntry*>(m_image + kInventoryAt + kKindListAt) + index
                   : nullptr;
    static const uint32_t kCapacity[3] = {20, 6, 200};
    if (kind < 0 || kind > 2 || p < 0 || p > 3) return nullptr;
    // The position is worked out in 64 bits, so a huge index cannot wrap back into the list.
    // Protagonist 1 with bag index 25 would be at 45, beyond the stretch 20-39, and gets null
    // instead of an entry of protagonist 2.
    const uint64_t at = uint64_t(index) + uint64_t(kCapacity[kind]) * uint32_t(p);
    if (at >= uint64_t(kCapacity[kind]) * uint32_t(p + 1)) return nullptr;
    if (kind == kInventoryBag) return Bag(uint32_t(at));
    if (kind == kInventoryStorage) return reinterpret_cast<InventoryEntry*>(m_image + kInventoryAt + kStorageAt) + at;
    // An equipment slot names its bag entry; a loaded record's index is trusted only within the bag.
    const int32_t bag = ReadS32(kInventoryAt + kEquipSlotsAt + 4 * uint32_t(at));
    return bag >= 0 && bag <= int32_t(kEmptySlotEntry) ? Bag(uint32_t(bag)) : nullptr;
}

int32_t CSaveData::GetInventoryCapacity(int32_t kind, int32_t allProtagonists, int32_t perProtagonistStorage) {
    switch (kind) {
        case kInventoryBag: return allProtagonists != 0 ? 80 : 20;
        case kInventoryEquip: return 6;
        case kInventoryStorage:
            return allProtagonists != 0 || (perProtagonistStorage == 0 && IsStorageShared()) ? 800 : 200;
        case kInventoryKindList: return int32_t(kKindListEntries);
        default: return 0;
    }
}

// The reverse of GetInventoryEntry. Entry 405 of the split storage is index 5 for protagonist 2
// (405 - 400), or 405 again when the absolute index is asked for. The entry must belong to the
// named list, as the subtraction does not check that.
int32_t CSaveData::GetInventoryEntryIndex(int32_t kind, const InventoryEntry* entry, int32_t absolute,
                                          int32_t protagonist) {
    const int32_t p = Protagonist(protagonist);
    if (entry == nullptr || p < 0 || p > 3) return -1;
    static const uint32_t kLists[4] = {kBagAt, kBagAt, kStorageAt, kKindListAt};
    static const int32_t kStride[4] = {20, 6, 200, 0};
    if (kind < 0 || kind > 3) return -1;
    const InventoryEntry* base = reinterpret_cast<const InventoryEntry*>(m_image + kInventoryAt + kLists[kind]);
    int32_t i = int32_t(entry - base);
    if (kind == kInventoryEquip) {
        // Slots hold references to bag entries, so they are searched instead of computed. Empty
        // slots share one entry, and asking for it gives the lowest empty slot.
        for (int32_t s = 0; s < 6; ++s)
            if (GetInventoryEntry(kInventoryEquip, uint32_t(s), 0, p) == entry) return absolute != 0 ? s + 6 * p : s;
        return -1;
    }
    const bool shared = kind == kInventoryStorage && IsStorageShared();
    if (!shared && kStride[kind] != 0) i -= kStride[kind] * p;
    if (absolute != 0 && !shared) i += kStride[kind] * p;
    return i;
}

InventoryEntry* CSaveData::GetProtagonistEquip(int32_t slot, int32_t protagonist) {
    if (slot < 0 || slot > 5) return nullptr;
    return GetInventoryEntry(kInventoryEquip, uint32_t(slot), 0, protagonist);
}

// Stores the position in the bag, not an address, so the value still holds in a saved file.
// Entries from storage are refused with 0, since a slot can only name the bag or the shared empty
// entry.
int32_t CSaveData::SetEquipSlot(int32_t slot, const InventoryEntry* entry, int32_t protagonist) {
    const int32_t p = Protagonist(protagonist);
    if (entry == nullptr || entry < Bag(0) || entry > Bag(kEmptySlotEntry) || slot < 0 || slot > 5 || p < 0 || p > 3)
        return 0;
    WriteS32(kInventoryAt + kEquipSlotsAt + 4 * uint32_t(slot + 6 * p), int32_t(entry - Bag(0)));
    RefreshWeaponModels();
    return 1;
}

bool CSaveData::IsItemEquipped(uint16_t itemId) {
    // Without this, item 0 would match any empty slot.
    if (itemId == 0) return false;
    for (int32_t s = 0; s < 6; ++s) {
        const InventoryEntry* e = GetProtagonistEquip(s, 4);
        if (e != nullptr && e->item == itemId) return true;
    }
    return false;
}

// Sets flags to 1 and leaves the others untouched, so the caller has to clear the array
// beforehand.
void CSaveData::FlagEquippedItems(int32_t count, const uint16_t* ids, int32_t* flags) {
    for (int32_t i = 0; ids != nullptr && flags != nullptr && i < count; ++i)
        if (IsItemEquipped(ids[i])) flags[i] = 1;
}

// Compares addresses, not items, so a second stack of the same item in the bag does not count as
// worn.
bool CSaveData::IsEquippedEntry(const InventoryEntry* entry) {
    for (int32_t s = 0; entry != nullptr && s < 6; ++s)
        if (GetProtagonistEquip(s, 4) == entry) return true;
    return false;
}

void CSaveData::ConsumeEquippedItem(uint16_t itemId) {
    if (itemId == 0) return;
    for (int32_t s = 0; s < 6; ++s) {
        InventoryEntry* e = GetProtagonistEquip(s, 4);
        if (e != nullptr && e->item == itemId) {
            // Going through AddCount matters when the last one is used: it takes the item off the
            // player and empties the entry. Only the first slot with the item is charged.
            e->AddCount(-1);
            return;
        }
    }
}

int32_t CSaveData::GetEquipDurability(int32_t slot) {
    const InventoryEntry* e = GetProtagonistEquip(slot, 4);
    return e != nullptr ? e->durability : 0;
}
int32_t CSaveData::GetEquipValue(int32_t slot) {
    const InventoryEntry* e = GetProtagonistEquip(slot, 4);
    return e != nullptr ? e->value : 0;
}
int32_t CSaveData::AddEquipDurability(int32_t slot, int32_t amount) {
    InventoryEntry* e = GetProtagonistEquip(slot, 4);
    if (e == nullptr) return 0;
    // An entry with 0xFFFF does not wear and keeps that value; clamping it would turn it into an
    // ordinary 10,000. AddEquipValue spares 0xFFFE and 0xFFFF in the same way.
    if (e->durability != 0xFFFF) e->durability = uint16_t(Clamp(int64_t(e->durability) + amount, 0, 10000));
    return e->durability;
}
int32_t CSaveData::AddEquipValue(int32_t slot, int32_t amount) {
    InventoryEntry* e = GetProtagonistEquip(slot, 4);
    if (e == nullptr) return 0;
    if (e->value <= 0xFFFD) e->value = uint16_t(Clamp(int64_t(e->value) + amount, 0, 10000));
    return e->value;
}
void CSaveData::SetEquipDurability(int32_t slot, int32_t v) {
    InventoryEntry* e = GetProtagonistEquip(slot, 4);
    if (e != nullptr && e->durability != 0xFFFF) e->durability = uint16_t(v);
}
void CSaveData::SetEquipValue(int32_t slot, int32_t v) {
    InventoryEntry* e = GetProtagonistEquip(slot, 4);
    if (e != nullptr && e->value <= 0xFFFD) e->value = uint16_t(v);
}

// Answers an empty string where there is no entry or no text, so callers test the first character
// and not the pointer.
const char* CSaveData::GetEquipModelName(int32_t slot) {
    const InventoryEntry* e = GetProtagonistEquip(slot, 4);
    const char* name = e != nullptr ? ItemText(28, e->item) : nullptr;
    return name != nullptr ? name : "";
}

bool CSaveData::IsEquipSlotFilled(int32_t slot) {
    const InventoryEntry* e = GetProtagonistEquip(slot, 4);
    return e == nullptr || e->item != 0;
}

bool IsEntryBroken(const InventoryEntry* entry) { return entry != nullptr && entry->durability == 0; }

namespace save_data_record {
// Gives -1 for empty hands and for any value that is not one of the three weapon slots.
// GetProtagonistEquip turns that -1 into null.
int32_t HeldSlot(int32_t held) {
    return held == kHeldSlot0 ? 0 : held == kHeldSlot1 ? 1 : held == kHeldSlot2 ? 2 : -1;
}
}  // namespace save_data_record

bool CSaveData::CanHoldSlot(int32_t held) {
    const int32_t s = HeldSlot(held);
    if (s < 0) return true;
    const InventoryEntry* e = GetProtagonistEquip(s, 4);
    return e == nullptr || e->item != 0;
}

bool CSaveData::CanSwitchHeld(int32_t held) {
    const int32_t s = HeldSlot(held);
    const InventoryEntry* e = s >= 0 ? GetProtagonistEquip(s, 4) : nullptr;
    if (e != nullptr && e->durability == 0) return false;
    // The scenario's weapon restrictions: parameter 48 = 1 restricts everything, parameter 49 by bits (1 slot
    // 0, 2 slot 1, 4 slot 2, 8 empty hands). Under a restriction only staying empty-handed is allowed.
    bool restricted = false;
    if (g_pScenarioManager != nullptr) {
        const int32_t all = g_pScenarioManager->GetCurrentScenarioParamInt(48, 0);
        const int32_t bits = g_pScenarioManager->GetCurrentScenarioParamInt(49, 0);
        // Each target has one bit. Parameter 49 = 5 (1 + 4) bars slots 0 and 2 and leaves slot 1
        // free; 9 bars slot 0 and also letting go of a weapon already in hand.
        const int32_t bit = s == 0 ? 1 : s == 1 ? 2 : s == 2 ? 4 : held == kHeldEmpty ? 8 : 0;
        restricted = all == 1 || (bits > 0 && (bits & bit) != 0);
    }
    if (restricted) return held == kHeldEmpty && GetHeldMask() == kHeldEmpty;
    if (s < 0) return true;
    return e == nullptr || e->item != 0;
}

// Checks, records the choice, then puts the object into the hand. A refused switch changes nothing
// and is not reported, so a caller that needs to know asks CanSwitchHeld first.
void CSaveData::SwitchHeld(int32_t held) {
    if (!CanSwitchHeld(held)) return;
    ApplyHeld(held);
    SpawnHeldWeapon(held);
}

void CSaveData::ApplyHeld(int32_t held) {
    if (Fighter* fighter = GetPlayerFighter()) {
        // The item effects follow the hand: the old held item's go off, the new one's on.
        const InventoryEntry* was = GetProtagonistEquip(HeldSlot(GetHeldMask()), 4);
        const InventoryEntry* now = GetProtagonistEquip(HeldSlot(held), 4);
        if (was != nullptr) fighter->ApplyEquipment(was->item, 0);
        if (now != nullptr) fighter->ApplyEquipment(now->item, 1);
    }
    // Written after the effects are switched, because the old mask is needed above to find the
    // item whose effects go off. It is stored even without a fighter.
    WriteS32(kInventoryAt + kHeldMaskAt, held);
    ShowHeldItemIcon(held);
}

// Makes the object that matches the slot and gives it to the player. When the entry, the model
// name or the new object is missing, it returns early and the fighter keeps what is in the hand.
void CSaveData::SpawnHeldWeapon(int32_t held) {
    Fighter* fighter = GetPlayerFighter();
    if (fighter == nullptr) return;
    if (held == kHeldEmpty) {
        fighter->HoldObject(nullptr, 3, 1);
        return;
    }
    const int32_t slot = HeldSlot(held);
    CActArmsDispose* arms = slot >= 0 ? GetArmsDispose() : nullptr;
    const InventoryEntry* entry = arms != nullptr ? GetProtagonistEquip(slot, 4) : nullptr;
    if (entry == nullptr) return;
    const char* name = GetEquipModelName(slot);
    if (name[0] == '\0') return;
    uint8_t key[16];
    MakeUpperNameKey16(name, key);
    uint32_t id = kEntityNoId;
    reactive_object* object = arms->SpawnObjectDefault(key, 4, 1, 1, &id);
    if (object == nullptr) return;
    // The object learns its slot, durability and remaining uses from the bag entry before it is
    // handed over, so a used weapon does not come back as new.
    object->SetEquipSlot(slot);
    object->SetDurability(entry->durability, nullptr);
    // A fixed second value (above 0xFFFD) never runs out.
    object->SetUses(entry->value > 0xFFFD ? -1 : int32_t(entry->value));
    fighter->HoldObject(object, 3, 1);
}

// A held value of 0 keeps the present mask. This changes the stored numbers alone; effects and the
// object in the hand are the business of SwitchHeld.
void CSaveData::SetEquipMode(int32_t mode, int32_t held) {
    if (held != 0) WriteS32(kInventoryAt + kHeldMaskAt, held);
    WriteS32(kInventoryAt + kEquipModeAt, mode);
}

void CSaveData::SetInventoryEntry(InventoryEntry* entry, uint16_t itemId, uint16_t durability, uint16_t value) {
    if (entry == nullptr) return;
    // The item is marked as obtained for good, one bit per id: item 77 is bit 5 of byte 9.
    // Emptying the entry later does not clear the bit. Ids beyond the table are stored in the
    // entry without a mark.
    if (itemId < kObtainedIds) m_image[kInventoryAt + kObtainedBitsAt + itemId / 8] |= uint8_t(1u << (itemId % 8));
    *entry = InventoryEntry{itemId, durability, value, 1};
    OnInventoryEntryChanged(entry);
}

bool CSaveData::IsItemObtained(uint32_t itemId) const {
    if (itemId >= kObtainedIds) return false;
    return (m_image[kInventoryAt + kObtainedBitsAt + itemId / 8] >> (itemId % 8)) & 1u;
}

void CSaveData::UnequipEntrySlots(const InventoryEntry* entry) {
    // The shared empty entry is left out, because it is in every empty slot and the loop would
    // then unequip all of those.
    if (entry == nullptr || entry == Bag(kEmptySlotEntry)) return;
    for (int32_t s = 0; s < 6; ++s)
        if (GetProtagonistEquip(s, 4) == entry) UnequipPlayerItem(s, 4);
}

// Looks for slots of the protagonist being played whose bag entry has lost its item, and unequips
// them. Changes outside the bag are ignored, since a slot cannot refer to them.
void CSaveData::OnInventoryEntryChanged(const InventoryEntry* entry) {
    if (entry == nullptr || entry < Bag(0) || entry >= Bag(kBagEntries)) return;
    for (int32_t s = 0; s < 6; ++s) {
        const InventoryEntry* e = GetProtagonistEquip(s, 4);
        if (e != nullptr && e != Bag(kEmptySlotEntry) && e->item == 0) UnequipPlayerItem(s, 4);
    }
}

namespace save_data_record {
// The key is 16 bytes, upper case and padded with zeros. A name of 16 or more characters fills it
// without a terminator, so it must not be used as a string.
void ModelKey(const char* name, uint8_t (&key)[16]) {
    std::memset(key, 0, sizeof(key));
    for (size_t i = 0; i < sizeof(key) && name[i] != '\0'; ++i) key[i] = uint8_t(std::toupper(uint8_t(name[i])));
}
}  // namespace save_data_record

// Keeps one resource request per weapon slot in step with the equipped items. m_weaponModels
// remembers the names asked for, so repeated calls with unchanged equipment do nothing, and each
// request is released once, under the name it was made with. The old model is released before its
// stored name is overwritten, as the key is built from that name.
void CSaveData::RefreshWeaponModels() {
    for (int32_t s = 0; s < 3; ++s) {
        const char* name = GetEquipModelName(s);
        char* stored = m_weaponModels[s];
        uint8_t key[16];
        if (name[0] != '\0' && std::strncmp(name, stored, 16) != 0) {
            if (stored[0] != '\0') {
                ModelKey(stored, key);
                ReleaseReactiveObjectResource(key, 0, 0);
            }
            std::strncpy(stored, name, 16);
            stored[16] = '\0';
            ModelKey(stored, key);
            RequestReactiveObjectResource(key, 0);
        } else if (name[0] == '\0' && stored[0] != '\0') {
            ModelKey(stored, key);
            ReleaseReactiveObjectResource(key, 0, 0);
            stored[0] = '\0';
        }
    }
}

// Slots without a stored name are skipped, so a player with no weapons counts as ready at once.
bool CSaveData::AreWeaponModelsReady() const {
    for (const char* stored : m_weaponModels) {
        if (stored[0] == '\0') continue;
        uint8_t key[16];
        ModelKey(stored, key);
        if (IsReactiveObjectResourceReady(key) != kReactiveResourceReady) return false;
    }
    return true;
}

// Adds up one stat over the three accessory slots, 3 to 5. Each item brings its own value (column
// 31 + stat), and a set value (column 38 + stat) when the two other slots hold the items it names
// in columns 36 and 37. Missing texts count as 0.
int32_t CSaveData::GetAccessoryBonus(int32_t stat) {
    if (stat < 0 || stat > 4 || g_pFileItem == nullptr) return 0;
    uint16_t items[3];
    for (int32_t i = 0; i < 3; ++i) {
        const InventoryEntry* e = GetProtagonistEquip(3 + i, 4);
        items[i] = e != nullptr ? e->item : 0;
    }
    auto number = [](const char* text) { return text != nullptr ? int32_t(std::strtol(text, nullptr, 10)) : 0; };
    auto text = [](const char* t) { return t != nullptr ? t : ""; };
    int32_t total = 0;
    for (uint16_t item : items) total += number(ItemText(uint32_t(31 + stat), item));
    for (int32_t x = 0; x < 3; ++x) {
        const char* second = ItemText(37, items[x]);
        // When one of the two names is missing, "ABC" stands in for the first. Empty names could
        // otherwise equal the empty name of a bare slot and grant a set bonus for nothing.
        const char* first = second != nullptr && ItemText(36, items[x]) != nullptr ? ItemText(36, items[x]) : "ABC";
        second = text(second);
        // The two other slots are taken in both orders, so it does not matter where the partners
        // are worn: for x = 0 the pairs are (1, 2) and (2, 1).
        const int32_t a = (x + 1) % 3, b = (x + 2) % 3;
        for (int32_t order = 0; order < 2; ++order) {
            const int32_t one = order == 0 ? a : b, other = order == 0 ? b : a;
            if (std::strcmp(first, text(ItemText(0, items[one]))) == 0 &&
                std::strcmp(second, text(ItemText(0, items[other]))) == 0)
                total += number(ItemText(uint32_t(38 + stat), items[x]));
        }
    }
    return total;
}

// Equipment is left out because an empty slot shows the shared empty entry; treating that as free
// space would lead to writing an item into it. Returns -1 when the list is full.
int32_t CSaveData::FindEmptyInventorySlot(int32_t list) {
    const int32_t capacity = GetInventoryCapacity(list, 0, 0);
    for (int32_t i = 0; list != kInventoryEquip && i < capacity; ++i) {
        const InventoryEntry* e = GetInventoryEntry(list, uint32_t(i), 0, 4);
        if (e != nullptr && e->item == 0) return i;
    }
    return -1;
}

void CSaveData::AddInventoryItem(int32_t list, int32_t slot, uint16_t item, uint16_t a, uint16_t b, int32_t count,
                                 int32_t protagonist) {
    if (list == kInventoryEquip || slot < 0 || item == 0) return;
    InventoryEntry* e = GetInventoryEntry(list, uint32_t(slot), 0, protagonist);
    if (e == nullptr) return;
    // SetInventoryEntry puts the count to 1, so the real count has to be set after it. What was in
    // the entry before is replaced.
    SetInventoryEntry(e, item, a, b);
    e->SetCount(count);
}

// ---- counters

int32_t CSaveData::CounterColumn(int32_t protagonist) const {
    // Once the counters are merged, everyone uses column 0, whichever protagonist is asked for.
    if (m_image[kCountersAt + kSingleSwitchAt] == 1) return 0;
    return Protagonist(protagonist);
}

int32_t CSaveData::GetCounterFor(int32_t n, int32_t protagonist) const {
    const int32_t c = CounterColumn(protagonist);
    if (n < 0 || n >= kCounterKinds || c < 0 || c > 3) return 0;
    // A counter takes 16 bytes, four columns of 4. Counter 1 of protagonist 2 is therefore at 16 +
    // 8 = 24 from the start of the values.
    return ReadS32(kCountersAt + kCounterValuesAt + 16 * uint32_t(n) + 4 * uint32_t(c));
}

// Stores the value as given, without a cap, and returns the column used, or -1 when nothing was
// written.
int32_t CSaveData::SetCounterFor(int32_t n, int32_t value, int32_t protagonist) {
    const int32_t c = CounterColumn(protagonist);
    if (n < 0 || n >= kCounterKinds || c < 0 || c > 3) return -1;
    WriteS32(kCountersAt + kCounterValuesAt + 16 * uint32_t(n) + 4 * uint32_t(c), value);
    return c;
}

int32_t CSaveData::GetCounterCap(int32_t n) { return n >= 0 && n < kCounterKinds ? kCounterCaps[n] : 0; }

// Adds to a counter and takes care of what hangs on it: the money board, the income counters, the
// message window and the trophies. In the flags, 0x80000000 leaves out the board notice,
// 0x40000000 and 0x20000000 change its two switches, and 0x10000000 counts a gain as income. The
// result is the new value, held between 0 and the counter's cap.
int32_t CSaveData::AddCounter(int32_t n, int32_t amount, uint32_t flags, int32_t noticeArg, int32_t protagonist) {
    if (n < 0 || n >= kCounterKinds) return 0;
    if ((flags & 0x80000000u) == 0)
        NotifyMoneyBoard(n, amount, (flags & 0x40000000u) == 0 ? 1 : 0, noticeArg, (flags & 0x20000000u) != 0 ? 1 : 0);
    // The sum is taken in 64 bits, so a large amount on a large counter cannot wrap before the clamp.
    int64_t sum = int64_t(GetCounterFor(n, protagonist)) + amount;
    const int32_t value = sum < 1 ? 0 : Clamp(sum, 0, kCounterCaps[n]);
    SetCounterFor(n, value, protagonist);
    // Income counters just grow: spending does not lower them, and gains without the flag are not
    // counted. Counter 8 collects counter 0 while protagonist 1 is played, and counter 9 collects
    // counter 1.
    if ((flags & 0x10000000u) != 0 && amount > 0) {
        if (n == 0 && GetCurrentProtagonist() == 1) {
            const int32_t income = Clamp(int64_t(GetCounterFor(8, protagonist)) + amount, 0, kCounterCaps[8]);
            SetCounterFor(8, income, protagonist);
            if (income >= 1000000) UnlockTrophy(41);
        } else if (n == 1) {
            SetCounterFor(9, Clamp(int64_t(GetCounterFor(9, protagonist)) + amount, 0, kCounterCaps[9]), protagonist);
            if (GetCurrentProtagonist() == 3) {
                uint16_t tally;
                uint8_t* at = m_image + kCompletionAt + kChipIncomeTallyAt;
                std::memcpy(&tally, at, 2);
                // The tally saturates instead of wrapping back below the trophy's threshold.
                tally = uint16_t(Clamp(int64_t(tally) + amount, 0, 0xFFFF));
                std::memcpy(at, &tally, 2);
                if (tally >= 3000) UnlockTrophy(43);
            }
        }
    }
    // Every change asks the open message window to refresh; money also checks its trophy.
    RefreshOpenMessageWindow();
    if (n == 0 && GetCounterFor(0, protagonist) >= 10000000) UnlockTrophy(38);
    return value;
}

void CSaveData::ResetCounter(int32_t n) {
    if (n < 0 || n >= kCounterKinds) return;
    const int32_t columns = m_image[kCountersAt + kSingleSwitchAt] == 1 ? 1 : 4;
    for (int32_t c = 0; c < columns; ++c) WriteS32(kCountersAt + kCounterValuesAt + 16 * uint32_t(n) + 4 * uint32_t(c), 0);
}

// Adds the four columns into column 0, so the normal starting money becomes 40000 + 60000 + 15000
// + 40000 = 155000. Columns 1 to 3 keep their old values, and the switch is what stops a second
// call from adding them again.
void CSaveData::MergeCounters() {
    uint8_t& single = m_image[kCountersAt + kSingleSwitchAt];
    if (single != 1) {
        for (int32_t n = 0; n < kCounterKinds; ++n) {
            const uint32_t at = kCountersAt + kCounterValuesAt + 16 * uint32_t(n);
            int32_t v = ReadS32(at);
            for (uint32_t c = 1; c < 4; ++c) v = Clamp(int64_t(v) + ReadS32(at + 4 * c), 0, kCounterCaps[n]);
            WriteS32(at, v);
        }
        single = 1;
        // Read after the switch is on, so protagonist 4 now means column 0 and the merged sum.
        const int32_t money = Clamp(GetCounterFor(0, 4), 0, kCounterCaps[0]);
        SetCounterFor(0, money, 4);
        if (money >= 10000000) UnlockTrophy(38);
    }
    single = 1;
}

void CSaveData::SetStartMoney() {
    const uint8_t difficulty = m_image[kDifficultyAt];
    // A stored difficulty above 3 falls back to row 1 instead of reading past the table. The money
    // is set, not added.
    const int32_t row = difficulty <= 3 ? difficulty : 1;
    for (uint32_t c = 0; c < 4; ++c) WriteS32(kCountersAt + kCounterValuesAt + 4 * c, kStartMoney[row][c]);
}

int32_t CSaveData::AddRecordValue(int32_t index, uint32_t amount) {
    if (index < 0 || index >= kRecordValueCount) return 0;
    const uint32_t at = kCountersAt + kRecordValuesAt + 4 * uint32_t(index);
    // The amount is unsigned and widened first, so it can only raise the value, even above the
    // 31-bit range.
    const int32_t v = Clamp(int64_t(ReadS32(at)) + int64_t(amount), 0, kRecordValueMax);
    WriteS32(at, v);
    return v;
}

void CSaveData::ClearRecordValue(int32_t index) {
    if (index >= 0 && index < kRecordValueCount) WriteS32(kCountersAt + kRecordValuesAt + 4 * uint32_t(index), 0);
}

int32_t CSaveData::GetRecordValue(int32_t index) const {
    return index >= 0 && index < kRecordValueCount ? ReadS32(kCountersAt + kRecordValuesAt + 4 * uint32_t(index)) : 0;
}

namespace save_data_record {
// Stops at 100 and then returns 100 on every further call. A caller that acts on reaching 100 has
// to look at the old value first, as CountPlayerCollision does.
int32_t Tally(uint8_t* at) {
    if (*at < 100) ++*at;
    return *at;
}
}  // namespace save_data_record

// The leading :: reaches the free function; the plain name would find this member again.
int32_t CSaveData::GetTally(int32_t i) const { return ::GetTally(m_image + kTallySectionAt, i); }

void CSaveData::CountTally(int32_t i) { ::CountTally(m_image + kTallySectionAt, i); }

void CSaveData::CountHeatFinish() {
    const int32_t p = GetCurrentProtagonist();
    if (p < 0 || p >= 4) return;
    uint8_t& n = m_image[kProtagonistAt + kProtagonistBytes * uint32_t(p) + kHeatFinishByte];
    if (n < kHeatFinishMax) ++n;
}

int32_t CSaveData::GetHeatFinishes() const {
    const int32_t p = GetCurrentProtagonist();
    return p >= 0 && p < 4 ? m_image[kProtagonistAt + kProtagonistBytes * uint32_t(p) + kHeatFinishByte] : 0;
}

int32_t CSaveData::CountPlayerCollision() {
    uint8_t* at = m_image + kCompletionAt + kCollisionTallyAt;
    // Leaving here when the tally is full means the trophy is asked for once, on the step from 99
    // to 100.
    if (*at >= 100) return *at;
    if (Tally(at) == 100) UnlockTrophy(40);
    return *at;
}
int32_t CSaveData::CountFlaggedObject() { return Tally(m_image + kCompletionAt + kFlaggedObjectTallyAt); }
int32_t CSaveData::CountFighterEvent() { return Tally(m_image + kCompletionAt + kFighterEventTallyAt); }
int32_t CSaveData::CountFlaggedObjectFirst() {
    // Only protagonist 0 adds to this tally; for the others it is just read.
    if (GetCurrentProtagonist() != 0) return m_image[kCompletionAt + kFlaggedObjectFirstTallyAt];
    uint8_t* at = m_image + kCompletionAt + kFlaggedObjectFirstTallyAt;
    if (*at >= 100) return *at;
    if (Tally(at) == 100) UnlockTrophy(44);
    return *at;
}

// ---- carry-over into a new play-through and free play after the story

namespace save_data_carry {

// The flag names the carry-over looks up (code-page-932 bytes).
#define ZELK_SEALED(n) "VACT_\x95\x95\x88\xF3\x97p_" n
const char* const kSealedFlags[] = {
    ZELK_SEALED("1415"), ZELK_SEALED("1420"), ZELK_SEALED("1440"), ZELK_SEALED("1445"), ZELK_SEALED("1450"),
    ZELK_SEALED("1455"), ZELK_SEALED("1465"), ZELK_SEALED("1550"), ZELK_SEALED("1630"), ZELK_SEALED("2000"),
    ZELK_SEALED("2650"), ZELK_SEALED("2680"), ZELK_SEALED("2690"),
};
#undef ZELK_SEALED
// The literals are split before each A because a hexadecimal escape takes in every hex digit that
// follows: "\x83A" in one piece would be read as a single, too large character.
#define ZELK_PREMIUM(time) "COMMON_\x83v\x83\x8C\x83~\x83" "A\x83\x80\x83" "A\x83h\x83x\x83\x93\x83`\x83\x83\x81[" time
// The order matters, as PreparePremiumAdventure clears all three and then queues the first.
const char* const kPremiumFlags[3] = {ZELK_PREMIUM("\x92\x8B"), ZELK_PREMIUM("\x96\xE9"), ZELK_PREMIUM("\x97[")};
#undef ZELK_PREMIUM
// The named flags whose whole groups carry over, in order.
constexpr int32_t kCarriedGroups[] = {1415, 1412, 1413, 1414, 1677, 1674, 1675, 1676, 1681, 1680,
                                      1678, 1679, 1685, 1682, 1683, 1684, 1687, 1686, 1550};
constexpr uint32_t kCompletedCategoriesAt = 744;
// Covers bytes 784 to 815 and byte 818 of section 17. Bytes 816 and 817 between them are not
// carried.
constexpr uint32_t kTrainingBytesAt = 784, kTrainingBytes = 32, kTrainingByteAt = 818;

// Sets a flag in the live record when it is set in the previous play-through (snapshot area 1).
void CarryFlag(CScenarioState* state, uint8_t* previous, int32_t group, int32_t bit) {
    // Points the scenario state at the old record for the test alone. The switch must be off again
    // before SetFlag, so that the flag lands in the live record. A flag that is clear in the old
    // record does not clear the live one.
    state->SetAlternateRecord(previous);
    state->useAlternate = 1;
    const bool set = CScenarioState::TestFlag(group, bit, 1) != 0;
    state->useAlternate = 0;
    if (set) CScenarioState::SetFlag(group, bit, 1);
}
void CarryNamed(CScenarioState* state, uint8_t* previous, int32_t n) {
    const ScenarioFlagRef ref = CScenarioState::GetNamedFlag(n);
    if (ref.group >= 0) CarryFlag(state, previous, ref.group, ref.bit);
}
// Carries the whole group that the named flag belongs to, one flag at a time, so live flags
// already set stay set.
void CarryGroupOf(CScenarioState* state, uint8_t* previous, int32_t n) {
    const ScenarioFlagRef ref = CScenarioState::GetNamedFlag(n);
    const ScenarioGroupEntry* group = ref.group >= 0 ? state->Group(uint32_t(ref.group)) : nullptr;
    if (group == nullptr) return;
    for (uint32_t bit = 0; bit < group->flagCount; ++bit) CarryFlag(state, previous, ref.group, int32_t(bit));
}
void SetByName(const char* name, int32_t value) {
    int32_t group = 0, bit = 0;
    if (CScenarioState::FindFlagByName(name, &group, &bit)) CScenarioState::SetFlag(group, bit, value);
}
// The live scenario state over the live record, or null (nothing is carried without it).
CScenarioState* LiveState() {
    CScenarioState* state = CScenarioState::Get();
    return state != nullptr && CScenarioState::IsReady() ? state : nullptr;
}
void CopyTrainingBytes(uint8_t* live, const uint8_t* previous) {
    std::memcpy(live + kTrainingBytesAt, previous + kTrainingBytesAt, kTrainingBytes);
    live[kTrainingByteAt] = previous[kTrainingByteAt];
}
// Full health, no heat and an empty meter.
void Refill(CProtagonistRecord* r) {
    r->health = r->maxHealth;
    r->heat = 0.0f;
    r->meter = 0;
}

}  // namespace save_data_carry

// Starts a new play-through that keeps part of the old one: snapshot, full reset, then selected
// sections, counters and flags come back from the copy. The previous pointer shows snapshot area
// 1, so nothing in between may take a new snapshot of that area.
void CSaveData::CarryOverForNewGame() {
    using namespace save_data_carry;
    // Flags still waiting in the queue are applied first, so that the snapshot contains them.
    CScenarioState::FlushQueuedFlags();
    TakeSnapshot(1);
    uint8_t* previous = SnapshotRecord(1);
    // Both values are read before the reset wipes them, and put back later by hand.
    const int32_t counter = CScenarioState::GetNamedCounter(1);
    const int32_t flag0 = CScenarioState::TestNamedFlag(0, 1);
    ResetGameData();
    if (CScenarioState* state = LiveState(); state != nullptr && state->Record() != m_image) state->Reset();
    // The call adds, so the difference is passed: with 7 before and 0 after the reset, 7 is added.
    CScenarioState::AddNamedCounter(1, counter - CScenarioState::GetNamedCounter(1));
    m_playTime = m_snapshots[1].playTime;
    std::memcpy(m_image + kPlayTimeAt, previous + kPlayTimeAt, 4);
    for (int32_t k = 3; k <= 6; ++k) {
        RestoreSection(1, k);
        Refill(GetProtagonistRecord(k - 3));
    }
    RestoreSection(1, 8);
    // The whole section has just come back, so the value that should start over is cleared after
    // the restore. The two continue counts and the kind list below follow the same order.
    WriteS32(kCountersAt + kRecordValuesAt, 0);
    RestoreSection(1, 9);
    WriteS32(kSectionInfo[9].offset + chase_records::kContinuesAt, 0);
    WriteS32(kSectionInfo[9].offset + chase_records::kEasyContinuesAt, 0);
    RestoreSection(1, 7);
    std::memset(m_image + kInventoryAt + kKindListAt, 0, kKindListEntries * sizeof(InventoryEntry));
    CScenarioState::SetNamedFlag(8, 1);
    std::memcpy(Section(11) + kCompletedCategoriesAt, previous + kSectionInfo[11].offset + kCompletedCategoriesAt, 4);
    CopyTrainingBytes(Section(17), previous + kSectionInfo[17].offset);
    if (CScenarioState* state = LiveState()) {
        for (int32_t n = 753; n <= 762; ++n) CarryNamed(state, previous, n);
        for (const char* name : kSealedFlags) {
            int32_t group = 0, bit = 0;
            if (CScenarioState::FindFlagByName(name, &group, &bit)) CarryFlag(state, previous, group, bit);
        }
        for (int32_t n : kCarriedGroups) CarryGroupOf(state, previous, n);
    }
    CScenarioState::SetNamedFlag(0, flag0);
    for (int32_t n : {1, 2, 13}) CScenarioState::SetNamedFlag(n, 1);
}

// Turns the present game into free play without a reset, so protagonists, items and counters stay.
// The snapshot holds the state from before the scenario start, and with keepExtras false the
// training bytes and a few named flags are taken from it afterwards.
void CSaveData::PreparePremiumAdventure(bool keepExtras) {
    using namespace save_data_carry;
    CScenarioState::FlushQueuedFlags();
    TakeSnapshot(1);
    uint8_t* previous = SnapshotRecord(1);
    const int32_t flag0 = CScenarioState::TestNamedFlag(0, 1);
    for (int32_t k = 0; k < 4; ++k) Refill(GetProtagonistRecord(k));
    m_image[kDifficultyAt] = 1;
    m_image[kStartDifficultyAt] = 1;
    for (int32_t n : {3, 1, 13, 8}) CScenarioState::SetNamedFlag(n, 1);
    // All three time flags go off before the first is queued, so that no other one stays on beside
    // it.
    for (const char* name : kPremiumFlags) SetByName(name, 0);
    if (int32_t group = 0, bit = 0; CScenarioState::FindFlagByName(kPremiumFlags[0], &group, &bit))
        CScenarioState::QueueFlag(group, bit, 1);
    // The scenario the queued day flag triggers becomes current without running the flag reactions a
    // second time; the mission stack takes its id.
    if (const int32_t scenario = CScenarioState::FindQueuedScenarioTrigger(); scenario != -1 && g_pScenarioManager != nullptr) {
        CScenarioState* live = LiveState();
        if (live != nullptr) live->hooksEnabled = 0;
        g_pScenarioManager->ApplyScenarioStart(uint32_t(scenario));
        if (live != nullptr) live->hooksEnabled = 1;
        CMissionStack::SetScenarioId(uint32_t(scenario));
    }
    if (!keepExtras) {
        CopyTrainingBytes(Section(17), previous + kSectionInfo[17].offset);
        if (CScenarioState* state = LiveState()) {
            for (int32_t n = 753; n <= 762; ++n) CarryNamed(state, previous, n);
            CarryNamed(state, previous, 888);
            CarryNamed(state, previous, 650);
        }
        CScenarioState::SetNamedFlag(0, flag0);
    }
    // From here on the four protagonists share one set of counters. A game that was already merged
    // keeps its sums.
    MergeCounters();
    RestoreItemStock();
    uint8_t* small = Section(10);
    for (int32_t slot = 0; slot < 4; ++slot) SetCostumeChoice(small, slot, 255);
    WriteS32(kSectionInfo[10].offset + small_state::kPeriodAt, 0);
    SetCostumeChoice(small, 4, 255);
    if (g_pScenarioManager != nullptr && g_pScenarioManager->AreFilesReady()) g_pScenarioManager->SetPeriodFlags(0);
}
