// Three small pieces of the dress-up editor: the sparkle particles when a piece is put on, the one-line hint
// box, and the dress bits of the current hostess's outfit grouped into eight option groups.
#pragma once

#include <cstdint>

#include "src/ptc/ptc_instance.h"

class CCSEObjAll;

constexpr int32_t kCabaikuEffectTypes = 20;

class CCabaikuEditEffect {
public:
    CCabaikuEditEffect() = default;
    virtual ~CCabaikuEditEffect();
    // Places and plays the type's particle (a pair for types 3-5); variant -1 keeps the stored one.
    void Play(int32_t type, int32_t variant);

    PtcLink m_particleA;
    PtcLink m_particleB;
    int32_t m_variant = 0;
    // The placement last given to the matrix stack (for the second particle of a pair, its own), and the
    // type last played (-1 before the first).
    float m_lastPlacement[16] = {};
    int32_t m_lastType = -1;

private:
    void KillParticles();
};

// The hint box: item 50 of the editor's layout, its text at node 4. One box in the program.
class CCabaikuInfo {
public:
    static constexpr uint32_t kTextBytes = 128;
    explicit CCabaikuInfo(CCSEObjAll* layout);
    // The box forgets the layout it was made on (the layout goes with its owner), and its text.
    virtual ~CCabaikuInfo();
    virtual void Update() {}
    virtual void Draw();
    // Copies the text (cut at 127 bytes, on a character boundary) and restarts the box.
    static void ShowInfo(const char* text);
    static void CloseInfo();
    static bool IsInfoShown() { return s_text[0] != '\0'; }
    static bool IsInfoClosing();
    static const char* Text() { return s_text; }

private:
    CCSEObjAll* m_layout = nullptr;
    static inline CCSEObjAll* s_layout = nullptr;
    static inline char s_text[kTextBytes] = {};
};

constexpr int32_t kCabaikuDressGroups = 8;
// The first option of the group set in the dress bits (the current hostess's when record is null), or -1.
int32_t GetCabaikuDressOption(int32_t group, const uint8_t* record = nullptr);
// Clears the group's options from the current hostess's dress bits and sets option (none for -1).
void SetCabaikuDressOption(int32_t group, int32_t option);
// Every mask of a group ORed together (0 outside 0-7).
uint64_t CabaikuDressGroupMask(int32_t group);
