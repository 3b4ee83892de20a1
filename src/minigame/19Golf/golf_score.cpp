#include "src/minigame/19Golf/golf_score.h"

#include <cstring>

namespace mng_golf {

void CGolfScore::SetPlayerName(const char* name) {
    if (name == nullptr) name = "";
    const size_t n = strnlen(name, kGolfPlayerNameBytes - 1);
    std::memcpy(m_playerName, name, n);
    m_playerName[n] = '\0';
}

}  // namespace mng_golf
