// Feeds arbitrary bytes to the game data record as a loaded save would hold them (repeated or cut to the
// record's size): every operation that follows an index stored in the record (equipment slots, the held
// slot, protagonist records, counters, mail counts, record names, histories and current disciples) runs
// over it. A read or write outside the record is a finding.
#include <cstdint>
#include <cstring>

#include "engine/system/debug_output.h"
#include "src/mission/mission_flags.h"
#include "src/save_data/protagonist_record.h"
#include "src/save_data/save_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CSaveData* save = [] {
        vqd::debug_set_enabled(0);  // a full chase record reports on every input
        return new CSaveData();
    }();
    g_pSaveData = save;
    // The input is repeated over the whole record, so that a short input reaches every section.
    std::memset(save->m_image, 0, game_data::kRecordSize);
    for (size_t at = 0; size != 0 && at < game_data::kRecordSize; at += size)
        std::memcpy(save->m_image + at, data, size < game_data::kRecordSize - at ? size : game_data::kRecordSize - at);
    uint32_t sink = 0;
    for (int32_t p = 0; p < 5; ++p) {
        for (int32_t s = 0; s < 6; ++s) {
            if (InventoryEntry* e = save->GetProtagonistEquip(s, p)) sink += e->item;
            sink += uint32_t(save->GetEquipDurability(s)) + uint32_t(save->AddEquipValue(s, 3));
        }
        if (CProtagonistRecord* r = save->GetProtagonistRecord(p)) {
            r->SetLevel(r->level);
            r->AddPoints(5);
            r->AddMeter(-3);
            r->AddHeatBonus(r->heatBonusBits & 7);
        }
        for (int32_t n = 0; n < 16; ++n) sink += uint32_t(save->GetCounterFor(n, p));
    }
    sink += uint32_t(save->GetAccessoryBonus(int32_t(sink & 3)));
    sink += save->CanSwitchHeld(save->GetHeldMask()) ? 1 : 0;
    sink += save->IsItemEquipped(uint16_t(sink)) ? 1 : 0;
    save->AddCounter(0, 100, 0x90000000u, 0, 4);
    save->MergeCounters();
    save->RefreshWeaponModels();
    // The records that keep counts, names and indices of their own.
    for (int32_t p = 0; p < 4; ++p) {
        ProtagonistStandIn = p;
        sink += uint32_t(save->GetMailCount()) + save->FindProtagonistValue(sink);
        save->AddProtagonistValue(sink, p == 1 ? CSaveData::kSharedMail : 0);
        save->ChangeMailFlagsById(sink, 1, true);
        save->ChangeMailFlags(int32_t(sink & 0x1FF), 2, true);
        sink += uint32_t(save->TestProtagonistFlag(int32_t(sink & 0x3FF), 4));
        sink += uint32_t(save->GetChaseRecordTime("empty", 1));
        save->RecordChaseTime("fuzz", int32_t(sink & 0xFFFF));
        save->AddArenaRunCount();
        save->AddArenaWaitCount(save->GetArenaLastPicked());
    }
    ProtagonistStandIn = 0;
    for (int32_t n = 0; n < 32; ++n) sink += uint32_t(std::strlen(GetStoredName(n)));
    uint8_t* darts = save->Section(19);
    sink += uint32_t(GetDartsRating(darts)) + uint32_t(std::strlen(GetDartsEntryName(darts, int32_t(sink & 3))));
    PushDartsGame(darts, 1);
    RecordKaraokeResult(save->Section(21), int32_t(sink % 11), int32_t(sink & 31), int32_t(sink & 2047));
    uint8_t* training = save->Section(43);
    for (int32_t d = 0; d < 6; ++d) sink += uint32_t(ComputeRating(training, d));
    sink += uint32_t(ComputeFame(training)) + uint32_t(ComputeOverallScore(training));
    ApplyDecline(training);
    AddWin(training, int32_t(sink % 16), 5);
    ApplyDefaultDressColours(save->Section(17));
    (void)sink;
    return 0;
}
