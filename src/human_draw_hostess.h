// The club hostesses' parameters: one entry per hostess (face, makeup textures, hair, dress, dress colour,
// selections, optional material flag word) plus the editor's working entry, the name tables of their hair,
// bodies and dresses, and the rules that turn club data into parts and material groups.
#pragma once

#include <cstdint>

constexpr int32_t kHostessCount = 11;
constexpr int32_t kHostessEditEntry = 11;
constexpr int32_t kHostessHairRows = 16;
constexpr int32_t kHostessDressRows = 23;
constexpr int32_t kHostessColours = 11;

struct HostessParam {
    int32_t index = 0;
    uint8_t face[32] = {};
    uint8_t textures[10][32] = {};
    uint8_t spareKey[32] = {};
    int32_t spareValues[11] = {};
    uint8_t hair = 0;
    uint8_t spareByte = 0;
    uint8_t dress = 255;
    uint8_t dressColour = 0;
    uint8_t selections[10] = {};
    uint64_t flags = 0;
};

// Entries 0-10 and the edit entry 11, built on first use.
HostessParam& GetHostessParam(int32_t entry);
// The hostess of a part name (0-10), or 11.
int32_t GetHostessIndex(const uint8_t partKey[32]);
// Fills the entries from a club dress record (128 bytes). A hair or dress byte outside its table is
// refused (hair 0, dress 255: the hostess's own look) and reported. Colours go to colours[11][4].
void LoadHostessDress(int32_t h, const uint8_t* record, float (*colours)[4], bool edit);
uint64_t GetHostessDrawFlags(const uint8_t partKey[32], uint64_t word, bool edit);
uint64_t MergeDrawFlagWords(uint64_t a, uint64_t b);
bool AreDressColoursEmpty(const float (*colours)[4]);
void SetDefaultDressColours(int32_t h, float (*colours)[4]);
void SetDefaultHairColour(int32_t h, float (*colours)[4]);
// Part names: the hair part of a hostess with a parameter entry's hair (null for none or a row outside the
// table), the dress or own body part (null for a dress outside the table).
const char* GetHostessHairName(int32_t h, uint8_t hair);
const char* GetHostessDressName(int32_t h, uint8_t dress);
const char* GetHostessFaceName(int32_t h);
// The part order of a hostess: indexes into names (at most 16 taken), bodies, faces, accessories, hair,
// then the rest; returns how many were written.
uint32_t OrderHostessParts(const char* const* names, uint32_t count, uint32_t* out);
