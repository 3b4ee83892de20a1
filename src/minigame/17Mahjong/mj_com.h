// The computer seats' play: one strategy object per target hand (can the hand still aim at it, which tile
// goes, and for the two sequence-pattern hands whether to call), the turn and claim decisions around them, a
// defence against riichi seats and the wanted tile of a lucky draw.
#pragma once

#include <cstdint>

#include "src/minigame/17Mahjong/mj_hand.h"
#include "src/minigame/17Mahjong/mj_table.h"

struct MjPlayer;

namespace mng_mahjong {
class MjCom {
public:
    virtual ~MjCom() = default;
    virtual bool CanAim(MjPlayer* player, MjSeatTiles* hand) = 0;
    virtual int32_t ChooseDiscard(MjPlayer* player, MjSeatTiles* hand) = 0;
    virtual void DecideCall(MjPlayer*, int32_t, int32_t) {}
    virtual int32_t Target() const = 0;
    virtual const char* Name() const = 0;
};

#define MJ_STRATEGY(Class, target) \
    class Class final : public MjCom { \
    public: \
        bool CanAim(MjPlayer* player, MjSeatTiles* hand) override; \
        int32_t ChooseDiscard(MjPlayer* player, MjSeatTiles* hand) override; \
        int32_t Target() const override { return target; } \
        const char* Name() const override { return #Class; } \
    };
MJ_STRATEGY(MjComDaisangen, 1)
MJ_STRATEGY(MjComDaisushi, 2)
MJ_STRATEGY(MjComTsuiso, 3)
MJ_STRATEGY(MjComKokushi, 4)
MJ_STRATEGY(MjComChinitsu, 5)
MJ_STRATEGY(MjComChitoitsu, 6)
MJ_STRATEGY(MjComToitoi, 7)
MJ_STRATEGY(MjComYakuhai, 8)
MJ_STRATEGY(MjComPinfu, 9)
MJ_STRATEGY(MjComTanyao, 10)
MJ_STRATEGY(MjComTenari, 13)
#undef MJ_STRATEGY

// The sequence-pattern hands plan which numbers they want (bit 31 - n of a suit's mask: number n).
class MjComPlanner : public MjCom {
public:
    bool CanAim(MjPlayer* player, MjSeatTiles* hand) override;
    int32_t ChooseDiscard(MjPlayer* player, MjSeatTiles* hand) override;
    void DecideCall(MjPlayer* player, int32_t claimBits, int32_t tile) override;
    // Fills the census (of the given lists) and wanted masks; answers the plan's score (feasible from 7). The
    // hand reading is left as it stands: the discard lists keep the target's own weights.
    virtual int32_t Plan(MjPlayer* player, const MjSeatTiles* hand) = 0;
    // Whether the chi option's two hand tiles and the called tile complete a wanted group.
    virtual bool CompletesWanted(int32_t a, int32_t b, int32_t tile) const = 0;
    bool Wanted(int32_t tile) const;
    // The first of the first `count` listed hand indexes whose tile the plan does not want or holds twice or
    // more; -1 when every one is needed.
    int32_t MjWantedFirstUnneeded(const MjSeatTiles* hand, const int32_t* list, int32_t count) const;
    MjKindCensus census[5] = {};
    uint32_t wanted[5] = {};
    int32_t planSuit = 0, planStart = 0;
};
class MjComIttsu final : public MjComPlanner {
public:
    int32_t Plan(MjPlayer* player, const MjSeatTiles* hand) override;
    bool CompletesWanted(int32_t a, int32_t b, int32_t tile) const override;
    int32_t Target() const override { return 12; }
    const char* Name() const override { return "MjComIttsu"; }
};
class MjComSanshoku final : public MjComPlanner {
public:
    int32_t Plan(MjPlayer* player, const MjSeatTiles* hand) override;
    bool CompletesWanted(int32_t a, int32_t b, int32_t tile) const override;
    int32_t Target() const override { return 11; }
    const char* Name() const override { return "MjComSanshoku"; }
};

// The strategy of a target (the visit's objects, or the program's own while no visit holds them).
MjCom* MjStrategyFor(int32_t target);
}  // namespace mng_mahjong

extern const MjGroupWeights kMjTargetWeights[15];

void MjChooseAimTarget(MjPlayer* player, MjSeatTiles* hand);
int32_t MjChooseDiscard(MjPlayer* player, MjSeatTiles* hand);
bool MjCpuShouldDefend(MjPlayer* player);
int32_t MjSafestDiscard(MjPlayer* player, const MjSeatTiles* hand);
void MjCpuOnTurn(MjPlayer* player, bool playSound);
void MjCpuOnDiscard(MjPlayer* player, int32_t claimBits, int32_t tile);
// A tile kind the hand would like; the wish bits name singles, pairs, edge, gap and two-sided partials
// (either the high-bit form or the five-bit form of the strategy profiles).
bool MjProposeWantedTile(MjPlayer* player, MjSeatTiles* hand, int32_t* suit, int32_t* number, uint32_t wish);
int32_t MjUnseenCopies(int32_t seat, int32_t suit, int32_t number);
bool MjIsTileVisible(int32_t seat, int32_t tile);
// Hand indexes of the current reading with the tag (and attribute filter: mode 1 equal, 2 different), from the
// last index down, shuffled with the shared generator and, at level 2, ordered by danger.
int32_t MjCollectByTag(MjPlayer* player, int32_t tag, int32_t* out, int32_t mask = 0, int32_t value = 0, int32_t mode = 0);
int32_t MjCountCompleteGroups(int32_t seat, MjSeatTiles* lists);
bool MjIsValueTile(int32_t seat, int32_t tile);
int32_t MjDangerScore(int32_t seat, int32_t tile);
// Sorts hand indexes by the danger score of their tiles, lowest first.
void MjOrderByDanger(const MjPlayer* player, const MjSeatTiles* hand, int32_t* indexes, int32_t n);
