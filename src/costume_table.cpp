/*
 * Names the model for a person and costume, and keeps each person's choice as one byte in the save
 * data. Reading and storing a choice both go through CostumeChoice, so the same range and null
 * checks cover them.
 */
#include "src/costume_table.h"

#include "src/save_data/save_data.h"

namespace {

const char* const kCostumeTable[kCostumePersons][kCostumesPerPerson] = {
    {"c_cm_hodan", "c_cm_hodan_mohuku", "c_cm_hodan_o", "c_cm_hodan_mask"},
    {"c_cm_sekimon", "c_cm_sekimon_mohuku", "c_cm_sekimon_homeless", "c_cm_sekimon_narikin"},
    {"c_cm_torigai", "c_cm_torigai_mofuku", "c_cm_torigai_p", "c_cm_torigai_mask"},
    {"c_cm_minegawa", "c_cm_minegawa_mohuku", "c_cm_minegawa_kungfuA", "c_cm_minegawa_kungfuB"},
    {"c_ck_tamsel13_fuyu", "c_ck_tamsel13", "c_ck_tamsel12_k", "c_ck_tamsel13_ex"},
};

}  // namespace

const char* GetCostumeTableEntry(int32_t person, int32_t costume) {
    if (person < 0 || person >= kCostumePersons || costume < 0 || costume >= kCostumesPerPerson) return nullptr;
    return kCostumeTable[person][costume];
}

namespace {
// The pointer leads into the save section itself, so a write through it changes the save data;
// person 2 is byte 70.
uint8_t* CostumeChoice(int32_t person) {
    // Costume slot p is byte 68 + p of the section; the table's persons are slots 0-4 (4 the partner).
    if (g_pSaveData == nullptr || person < 0 || person >= kCostumePersons) return nullptr;
    uint8_t* section = g_pSaveData->Section(kCostumeChoiceSection);
    return section != nullptr ? section + kCostumeChoiceAt + uint32_t(person) : nullptr;
}
}  // namespace

const char* GetSavedCostumeModel(int32_t person) {
    uint8_t* choice = CostumeChoice(person);
    if (choice == nullptr || *choice == kCostumeDefault) return nullptr;
    // Reading can write: a stored 4 to 254 is replaced by 255 in the save data, and later calls
    // see the default.
    if (*choice >= kCostumesPerPerson) {
        *choice = kCostumeDefault;
        return nullptr;
    }
    return GetCostumeTableEntry(person, *choice);
}

void SetSavedCostume(int32_t person, uint8_t index) {
    if (uint8_t* choice = CostumeChoice(person)) *choice = index;
}
