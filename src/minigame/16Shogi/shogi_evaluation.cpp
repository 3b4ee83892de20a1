// The engine's evaluation: placement values by strategy, style and side.
#include "src/minigame/16Shogi/shogi_kyokumen.h"

namespace mng_shogi {

// Minimal for now: the evaluation's placement table is not built yet, so every placement value stays 0 and
// the score is material only.
void CKyokumen::BuildPieceSquareTable(int32_t, int32_t, int32_t) {}

}  // namespace mng_shogi
