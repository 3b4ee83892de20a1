// The roulette sound sets' cue tables.
#include "src/minigame/11Roulette/roulette_sound.h"

namespace mng_roulette {
namespace {

constexpr uint16_t kHodanSheets[4] = {151, 1370, 1347, 1348};

uint32_t SheetCue(uint16_t sheet, uint32_t cue) { return uint32_t(sheet) << 16 | cue; }

}  // namespace

uint16_t RouletteHodanSheet(int32_t protagonist) {
    return protagonist >= 0 && protagonist < 4 ? kHodanSheets[protagonist] : 0;
}

CRouletteSECommon::CRouletteSECommon() : CRouletteSERecorded(kRouletteCommonSheet, m_table, kRouletteCommonCues) {
    for (int32_t i = 0; i < kRouletteCommonCues; ++i) m_table[i] = SheetCue(kRouletteCommonSheet, uint32_t(i));
}

CRouletteSECommon::~CRouletteSECommon() = default;

CRouletteSEHodan::CRouletteSEHodan(int32_t protagonist)
    : CRouletteSERecorded(RouletteHodanSheet(protagonist), m_table, RouletteHodanSheet(protagonist) != 0 ? kRouletteHodanCues : 0),
      m_protagonist(protagonist) {
    const uint16_t sheet = RouletteHodanSheet(protagonist);
    for (int32_t i = 0; i < 10; ++i) m_table[i] = SheetCue(sheet, uint32_t(i));
    const bool first = protagonist == 0;
    m_table[10] = SheetCue(sheet, first ? 10u : 11u);
    m_table[11] = SheetCue(sheet, first ? 11u : 10u);
}

CRouletteSEHodan::~CRouletteSEHodan() = default;

}  // namespace mng_roulette
