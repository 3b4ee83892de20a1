// Bowling's helpers that other minigames share: the list shuffle of the managers' draw lists and the number
// counter on the net-ranking layout. Minimal for now: the bowling screens that own them are not built; the
// survival tag game uses them.
#pragma once

#include <cstdint>

class CCSEObjAll;
class CMtRandom;

// Exchanges two elements picked from the generator, `swaps` times; lists of fewer than 2 elements (or no
// generator) stay as they are.
void ShuffleList(uint32_t* list, uint32_t count, uint32_t swaps, CMtRandom* random);

// The number counter on "pjs_mg_net_ranking": three objects and a value.
class CNetRankingCounter {
public:
    static constexpr int32_t kObjects = 3;
    CNetRankingCounter();
    ~CNetRankingCounter() { Release(); }
    CNetRankingCounter(const CNetRankingCounter&) = delete;
    CNetRankingCounter& operator=(const CNetRankingCounter&) = delete;

    // Binds the objects once the layout is built.
    int32_t IsReady();
    void Show();
    // Animation 2, when shown.
    void Leave();
    int32_t IsLeaving() const;
    // Placement 1 moves the number to node 0x200 of the third object; others leave it where it is.
    void Place(int32_t placement);
    void SetValue(uint32_t v) { value = v; }
    // The value with "%d" at node 11 of each shown number object.
    void Draw();
    void Release();

    CCSEObjAll* layout = nullptr;
    int32_t bound = 0;
    int32_t placement = 0;
    uint32_t value = 0;
};
