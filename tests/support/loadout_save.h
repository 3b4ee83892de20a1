// A reset save data made the live one for a test, with helpers that equip items the way the game does:
// the item goes into a bag entry of the protagonist and the equipment slot points at it. Puts the previous
// live save data back when it goes.
#pragma once

#include <cstdint>
#include <memory>

#include "src/mission/mission_flags.h"
#include "src/save_data/save_data.h"

namespace zelk_test {

class LoadoutSave {
public:
    LoadoutSave() : m_data(std::make_unique<CSaveData>()), m_previous(g_pSaveData) {
        m_data->ResetGameData();
        g_pSaveData = m_data.get();
    }
    ~LoadoutSave() { g_pSaveData = m_previous; }
    LoadoutSave(const LoadoutSave&) = delete;
    LoadoutSave& operator=(const LoadoutSave&) = delete;

    CSaveData& Data() { return *m_data; }
    // Bag entry n (0-19) of a protagonist (4 the one being played).
    InventoryEntry* BagEntry(int32_t n, int32_t protagonist = 4) {
        return m_data->GetInventoryEntry(kInventoryBag, uint32_t(n), 0, protagonist);
    }
    // Puts the item into the protagonist's bag entry `slot` (one bag entry per slot) and equips it there.
    InventoryEntry* Equip(int32_t slot, uint16_t item, uint16_t durability = 0xFFFF, uint16_t value = 0xFFFF,
                          int32_t protagonist = 4) {
        InventoryEntry* e = BagEntry(slot, protagonist);
        *e = InventoryEntry{item, durability, value, 1};
        m_data->SetEquipSlot(slot, e, protagonist);
        return e;
    }
    // The battle style the game is in (the held mask), set without the checks of a switch.
    void SetStyle(uint32_t style) {
        m_data->WriteS32(game_data::kInventoryAt + game_data::kHeldMaskAt, int32_t(style));
    }

private:
    std::unique_ptr<CSaveData> m_data;
    CSaveData* m_previous;
};

}  // namespace zelk_test
