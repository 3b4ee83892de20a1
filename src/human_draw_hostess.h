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
// The hostess operations of a person's draw (the hostess index, the club dress, draw flags and default
// colours) are CHumanDraw's static members (src/human_draw.h).
// Part names: the hair part of a hostess with a parameter entry's hair (null for none or a row outside the
// table), the dress or own body part (null for a dress outside the table).
const char* GetHostessHairName(int32_t h, uint8_t hair);
const char* GetHostessDressName(int32_t h, uint8_t dress);
const char* GetHostessFaceName(int32_t h);
// The part order of a hostess: indexes into names (at most 16 taken), bodies, faces, accessories, hair,
// then the rest; returns how many were written.
uint32_t OrderHostessParts(const char* const* names, uint32_t count, uint32_t* out);
