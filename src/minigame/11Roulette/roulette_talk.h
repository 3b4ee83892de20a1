// The dealer's talk: a greeting or a farewell of the talk system, requested as soon as talks are allowed and
// waited for until it is over.
#pragma once

#include <cstdint>

#include "src/minigame/11Roulette/roulette_task.h"

namespace mng_roulette {

constexpr int32_t kRouletteDealerSpeaker = 0x01A60001;
constexpr int32_t kRouletteDealerTalkGroup = 17;
// Frames the dealer's talk keeps asking while the stage has no talk system at all, before the table goes on
// without it.
constexpr int32_t kRouletteTalkSystemWait = 60;

// The dealer's conversations.
enum RouletteTalkKind : uint8_t {
    kRouletteTalkGreeting = 0,
    kRouletteTalkGreetingEvent = 1,
    kRouletteTalkFarewell = 2,
    kRouletteTalkFarewellNoChips = 3,
};

class CRouletteTaskTalk final : public CRouletteTask<CRouletteTaskTalk> {
public:
    CRouletteTaskTalk();

    void Start(uint8_t talkKind);

    void RequestDealerTalk();
    void WaitDealerTalk();

    uint8_t kind = 0;
    // Frames in a row the talk system was missing.
    int32_t framesWithoutTalkSystem = 0;

private:
    void Finish();
    void GiveUpWithoutTalkSystem();
};

}  // namespace mng_roulette
