#include "src/minigame/19Golf/golf_play.h"

#include "src/mission/mission_flags.h"

namespace mng_golf {

CGolfPlay::CGolfPlay(CSIXAXISListener* listener) : m_listener(listener) {
    m_protagonist = GetCurrentProtagonist();
    m_course.ShowStartArea();
}

}  // namespace mng_golf
