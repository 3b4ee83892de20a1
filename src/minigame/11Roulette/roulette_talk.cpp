// The dealer's talk.
#include "src/minigame/11Roulette/roulette_talk.h"

#include "src/msg/ccc.h"

namespace mng_roulette {

CRouletteTaskTalk::CRouletteTaskTalk() : CRouletteTask(0, kRouletteTaskPrecedence) { ResetHandlers(); }

void CRouletteTaskTalk::Start(uint8_t talkKind) {
    kind = talkKind;
    ResetHandlers();
    SetState(&CRouletteTaskTalk::RequestDealerTalk);
    m_idle = 0;
}

void CRouletteTaskTalk::RequestDealerTalk() {
    // Another talk, a heat action or a caption holds talks back: ask again next frame.
    CCCC* talk = GetCCCC();
    if (talk == nullptr) {
        // No talk system on this stage: nobody could ever speak, so the table does not wait for the dealer.
        Finish();
        return;
    }
    if (!talk->CanStartTalk()) return;
    talk->RequestTalk(kRouletteDealerSpeaker, kind, kRouletteDealerTalkGroup, kRouletteDealerSpeaker, 0);
    SetState(&CRouletteTaskTalk::WaitDealerTalk);
}

void CRouletteTaskTalk::WaitDealerTalk() {
    const CCCC* talk = GetCCCC();
    if (talk != nullptr && (!talk->CanStartTalk() || talk->talkPlayer != nullptr)) return;
    Finish();
}

void CRouletteTaskTalk::Finish() {
    Unbind(mng_billiard::kBindState);
    m_idle = 1;
}

}  // namespace mng_roulette
