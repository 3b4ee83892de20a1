// The costume table of the costume change: the model of each person (0-3 the protagonists, 4 the girl) in
// each of the four costumes, costume 0 being the person's own clothes.
#pragma once

#include <cstdint>

constexpr int32_t kCostumePersons = 5;
constexpr int32_t kCostumesPerPerson = 4;

// The model name of a person's costume; null outside the table.
const char* GetCostumeTableEntry(int32_t person, int32_t costume);

// The costume chosen for each person in the save data: byte kCostumeChoiceAt + person of game data section
// kCostumeChoiceSection; kCostumeDefault wears the person's own clothes.
constexpr int32_t kCostumeChoiceSection = 10;
constexpr uint32_t kCostumeChoiceAt = 68;
constexpr uint8_t kCostumeDefault = 255;
// The model of the costume chosen for the person (0-4), or null for the default, without save data, or for a
// chosen index past the table's costumes, which is reset to the default.
const char* GetSavedCostumeModel(int32_t person);
// Stores the person's choice (kCostumeDefault for the own clothes); nothing without save data.
void SetSavedCostume(int32_t person, uint8_t index);
