// The roulette sound sets' cue tables.
#include "src/minigame/11Roulette/roulette_sound.h"

namespace mng_roulette {
namespace {

// Holds the cue tables of the two roulette sound sets and shows each play, stop and volume request
// to one observer before the billiards base set handles it. The observer and its user pointer are
// shared by both sets, so setting a new one replaces the old for all of them.
constexpr uint16_t kHodanSheets[4] = {151, 1370, 1347, 1348};

// Packs the sheet above the low 16 bits: sheet 147 with cue 3 gives 9633795. A cue beyond 16 bits
// would spill into the sheet.
uint32_t SheetCue(uint16_t sheet, uint32_t cue) { return uint32_t(sheet) << 16 | cue; }

RouletteCueObserver g_observer = nullptr;
void* g_observerUser = nullptr;

void Show(const mng_billiard::CBilliardSEBase* set, RouletteCueRequest::Kind kind, int32_t index, float value) {
    if (g_observer != nullptr) g_observer(g_observerUser, set, RouletteCueRequest{kind, index, value});
}

}  // namespace

void SetRouletteCueObserver(RouletteCueObserver observer, void* user) {
    g_observer = observer;
    g_observerUser = user;
}

void CRouletteSEObserved::PlayCue(int32_t index, int32_t stopFirst) {
    Show(this, RouletteCueRequest::kPlay, index, float(stopFirst));
    CBilliardSEBase::PlayCue(index, stopFirst);
}

void CRouletteSEObserved::StopCue(int32_t index) {
    Show(this, RouletteCueRequest::kStop, index, 0.0f);
    CBilliardSEBase::StopCue(index);
}

void CRouletteSEObserved::SetCueVolume(int32_t index, float volume) {
    Show(this, RouletteCueRequest::kVolume, index, volume);
    CBilliardSEBase::SetCueVolume(index, volume);
}

uint16_t RouletteHodanSheet(int32_t protagonist) {
    return protagonist >= 0 && protagonist < 4 ? kHodanSheets[protagonist] : 0;
}

CRouletteSECommon::CRouletteSECommon() : CRouletteSEObserved(kRouletteCommonSheet, m_table, kRouletteCommonCues) {
    for (int32_t i = 0; i < kRouletteCommonCues; ++i) m_table[i] = SheetCue(kRouletteCommonSheet, uint32_t(i));
}

CRouletteSECommon::~CRouletteSECommon() = default;

// Outside 0 to 3 the sheet is 0 and the base is given a count of 0, although the table is still
// filled.
CRouletteSEHodan::CRouletteSEHodan(int32_t protagonist)
    : CRouletteSEObserved(RouletteHodanSheet(protagonist), m_table, RouletteHodanSheet(protagonist) != 0 ? kRouletteHodanCues : 0) {
    const uint16_t sheet = RouletteHodanSheet(protagonist);
    for (int32_t i = 0; i < 10; ++i) m_table[i] = SheetCue(sheet, uint32_t(i));
    const bool first = protagonist == 0;
    // Protagonist 1, for example, gets cue 11 of sheet 1370 as entry 10 and cue 10 as entry 11.
    m_table[10] = SheetCue(sheet, first ? 10u : 11u);
    m_table[11] = SheetCue(sheet, first ? 11u : 10u);
}

CRouletteSEHodan::~CRouletteSEHodan() = default;

}  // namespace mng_roulette
