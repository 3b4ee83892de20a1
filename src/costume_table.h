// The costume table of the costume change: the model of each person (0-3 the protagonists, 4 the girl) in
// each of the four costumes, costume 0 being the person's own clothes.
#pragma once

#include <cstdint>

constexpr int32_t kCostumePersons = 5;
constexpr int32_t kCostumesPerPerson = 4;

// The model name of a person's costume; null outside the table.
const char* GetCostumeTableEntry(int32_t person, int32_t costume);
