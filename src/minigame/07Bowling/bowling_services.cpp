#include "src/minigame/07Bowling/bowling_services.h"

#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/mission/mt_random.h"

namespace {
namespace bowling_services {

constexpr int32_t kAnimShow = 0;
constexpr int32_t kAnimLeave = 2;
constexpr uint32_t kNumberNode = 11;
constexpr uint32_t kPlacementNode = 0x200;

}  // namespace bowling_services
}  // namespace

void ShuffleList(uint32_t* list, uint32_t count, uint32_t swaps, CMtRandom* random) {
    if (list == nullptr || count < 2 || random == nullptr) return;
    for (uint32_t s = 0; s < swaps; ++s) {
        uint32_t a = 0, b = 0;
        do {
            a = random->Next() % count;
            b = random->Next() % count;
        } while (a == b);
        const uint32_t t = list[a];
        list[a] = list[b];
        list[b] = t;
    }
}

CNetRankingCounter::CNetRankingCounter() { layout = new CCSEObjAll("pjs_mg_net_ranking", 0); }

int32_t CNetRankingCounter::IsReady() {
    if (layout == nullptr) return 0;
    if (bound == 0) {
        layout->Setup(0);
        if (!layout->IsBuilt()) return 0;
        bound = 1;
        for (int32_t i = 0; i < kObjects; ++i)
            if (CSEObj* o = layout->GetObj(i)) o->SetAnim(bowling_services::kAnimLeave, 0);
    }
    return 1;
}

void CNetRankingCounter::Show() {
    if (bound == 0) return;
    for (int32_t i = 0; i < kObjects; ++i)
        if (CSEObj* o = layout->GetObj(i)) {
            o->SetHidden(0);
            o->SetAnim(bowling_services::kAnimShow, 0);
        }
}

void CNetRankingCounter::Leave() {
    if (bound == 0 || IsLeaving() != 0) return;
    for (int32_t i = 0; i < kObjects; ++i)
        if (CSEObj* o = layout->GetObj(i)) o->SetAnim(bowling_services::kAnimLeave, 0);
}

int32_t CNetRankingCounter::IsLeaving() const {
    const CSEObj* o = bound != 0 ? layout->GetObj(0) : nullptr;
    return o == nullptr || o->m_animId == bowling_services::kAnimLeave ? 1 : 0;
}

void CNetRankingCounter::Place(int32_t p) { placement = p; }

void CNetRankingCounter::Draw() {
    if (bound == 0 || g_pFont == nullptr) return;
    float at[2] = {0.0f, 0.0f};
    CSEObj* anchor = layout->GetObj(kObjects - 1);
    if (placement == 1 && anchor != nullptr) {
        anchor->AttachNodePosition(bowling_services::kPlacementNode, at, 1);
        anchor->Evaluate();
    }
    for (int32_t i = 0; i < kObjects - 1; ++i) {
        CSEObj* o = layout->GetObj(i);
        if (o == nullptr || o->IsHidden()) continue;
        if (placement == 1) o->SetPosition(at[0], at[1]);
        o->SetupFontFromNode(bowling_services::kNumberNode, 0);
        g_pFont->Printf("%d", int32_t(value));
    }
}

void CNetRankingCounter::Release() {
    delete layout;
    layout = nullptr;
    bound = 0;
}
