#include "src/action/action_signal_manager.h"

#include <cstring>
#include <new>

#include "src/fighter/name_key.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_manager.h"
#include "src/snd_sys_cue/snd_cue.h"

namespace {
namespace signal_cycle {

// Car cycle: clearing up to 180, go up to 1380, caution up to 1620, stop up to 1740.
constexpr uint32_t kCarGoEnd = 1380;
constexpr uint32_t kCarCautionEnd = 1620;
constexpr uint32_t kCarStopEnd = 1740;
// Pedestrian cycle: clearing up to 180, walk up to 1260, blinking up to 1500, stop up to 1620.
constexpr uint32_t kClearEnd = 180;
constexpr uint32_t kWalkEnd = 1260;
constexpr uint32_t kBlinkEnd = 1500;
constexpr uint32_t kPedStopEnd = 1620;
constexpr uint32_t kChimeStart = 240;
constexpr uint32_t kStoppedCounter = 5940;

bool EscapeOrPursuit() { return IsEscapeMissionActive() != 0 || IsPursuitMissionActive() != 0; }

// The stop step shared by both signals: turn to stop once, and restart a partner that already stopped.
void TurnToStop(CSignalBase& s) {
    if (s.colour == kSignalStop) return;
    s.colour = kSignalStop;
    if (s.partner != nullptr && s.partner->colour == kSignalStop) s.partner->Restart();
}

}  // namespace signal_cycle
}  // namespace

bool IsSignalScene() {
    if (IsMissionFlagBit29() == 0 || g_pScenarioManager == nullptr) return false;
    const char* text = g_pScenarioManager->GetScenarioParamText(g_pScenarioManager->GetCurrentScenario(), 12, 0);
    uint8_t a[32], b[32];
    MakeNameKey(a, text != nullptr ? text : "");
    MakeNameKey(b, kSignalSceneName);
    return std::memcmp(a, b, sizeof a) == 0;
}

void CSignalCar::Update() {
    using namespace signal_cycle;
    if (EscapeOrPursuit() && counter < kCarGoEnd) counter = kCarGoEnd;
    if (IsSignalScene() && counter >= kClearEnd + 1 && counter <= kCarGoEnd - 1) return;
    counter += 1;
    if (counter <= kClearEnd)
        colour = kSignalClearing;
    else if (counter <= kCarGoEnd)
        colour = kSignalGo;
    else if (counter <= kCarCautionEnd)
        colour = kSignalCaution;
    else if (counter <= kCarStopEnd)
        TurnToStop(*this);
}

void CSignalHuman::Update() {
    using namespace signal_cycle;
    if (EscapeOrPursuit() && counter >= kClearEnd + 1 && counter <= kWalkEnd - 1) return;
    if (IsSignalScene() && counter < kWalkEnd) counter = kWalkEnd;
    if (counter == kChimeStart) {
        if (chimeOn) snd_cue::Stop(chimeCue, 0);
        chimeOn = 1;
    } else if (counter == kBlinkEnd && chimeOn) {
        snd_cue::Stop(chimeCue, 0);
    }
    counter += 1;
    if (counter <= kClearEnd)
        colour = kSignalClearing;
    else if (counter <= kWalkEnd)
        colour = kSignalGo;
    else if (counter <= kBlinkEnd)
        colour = kSignalCaution;
    else if (counter <= kPedStopEnd)
        TurnToStop(*this);
    PedestrianSignalColour = colour;
}

CActionSignalManager::CActionSignalManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId),
      m_car(new (std::nothrow) CSignalCar),
      m_pedestrian(new (std::nothrow) CSignalHuman) {
    if (m_car == nullptr || m_pedestrian == nullptr) return;
    m_car->partner = m_pedestrian;
    m_pedestrian->partner = m_car;
    m_car->counter = signal_cycle::kClearEnd;
    m_car->colour = kSignalGo;
}

CActionSignalManager::~CActionSignalManager() {
    PedestrianSignalColour = 0;
    delete m_car;
    delete m_pedestrian;
}

void CActionSignalManager::Update() {
    if (m_car != nullptr) m_car->Update();
    if (m_pedestrian != nullptr) m_pedestrian->Update();
}

void CActionSignalManager::KeepCarsGoing() {
    if (m_car == nullptr || m_pedestrian == nullptr) return;
    if (m_pedestrian->colour == kSignalClearing) {
        m_car->counter = signal_cycle::kClearEnd;
        m_car->colour = kSignalGo;
        return;
    }
    m_pedestrian->colour = kSignalStop;
    m_pedestrian->counter = signal_cycle::kStoppedCounter;
    if (m_car->counter > signal_cycle::kCarStopEnd) {
        // A car counter past the end of its stop phase is never moved by the car's own update (only a
        // pedestrian restart would, and the pedestrians are held at stop here): restart the go phase, or
        // the cars would stay stopped for ever.
        m_car->counter = signal_cycle::kClearEnd;
        m_car->colour = kSignalGo;
    } else {
        m_car->colour = kSignalClearing;  // the car's own update recomputes it from its counter
    }
}
