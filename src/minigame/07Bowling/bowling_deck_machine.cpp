/*
 * Drives the rake that sweeps the deck and the setter that lifts and places the pins. SetDeckMode
 * queues a table of steps, each naming a preset move, flag or wait; Update then advances the
 * script as marks end, and Finish runs through what is left at once. The presets hold absolute
 * positions and pointers into their machine, so BuildPresets must run before a mode is set. The
 * setter's placing and holding flags are turned into pin positions by PlaceAndHold.
 */
#include "src/minigame/07Bowling/bowling_deck_machine.h"

#include "engine/base/angle.h"
#include "src/minigame/07Bowling/bowling_pin.h"

namespace mng_bowling {

namespace {

using Step = int32_t[2];  // request kind, preset index
// Short names that keep the step tables readable: {M, 4} is move preset 4 and {W, 4} is wait
// preset 4. The rake and the setter number their presets separately.
constexpr int32_t M = CRequestMarkQueue::kMove, F = CRequestMarkQueue::kSwitch, W = CRequestMarkQueue::kWait;

// Sweep after a first ball: down, wait, board active, sweep into the pit, back, board inactive, wait, up.
constexpr Step kRakeSweepLater[] = {{M, 0}, {W, 3}, {F, 1}, {M, 4}, {M, 5}, {F, 2}, {W, 4}, {M, 1}};
// The same sweep without the opening wait of 85 frames.
constexpr Step kRakeSweepNow[] = {{M, 0}, {F, 1}, {M, 4}, {M, 5}, {F, 2}, {W, 4}, {M, 1}};
// Lowers the rake in 20 frames, waits 120 and raises it in 30, without ever making the board
// active.
constexpr Step kRakeGuard[] = {{M, 2}, {W, 4}, {M, 3}};
constexpr Step kRakeStayDown[] = {{M, 2}};
// Lift the standing pins, hold them up while the rake sweeps, set them back.
constexpr Step kSetterLift[] = {{W, 2}, {M, 1}, {F, 1}, {M, 4}, {W, 2}, {M, 3}, {F, 2}, {M, 2}};
// Placing is raised and dropped again to rack the pins, then after 35 frames they are held while
// the setter goes down. Holding ends before it rises, so the pins stay on the deck.
constexpr Step kSetterRackNow[] = {{F, 3}, {F, 4}, {W, 1}, {F, 1}, {M, 1}, {F, 2}, {M, 2}};
// Here the wait of 85 frames comes before the racking, and the descent follows without a further
// wait.
constexpr Step kSetterRackLater[] = {{W, 3}, {F, 3}, {F, 4}, {F, 1}, {M, 1}, {F, 2}, {M, 2}};

template <int32_t N>
constexpr int32_t Count(const Step (&)[N]) {
    return N;
}

Float4 Up(Float4 a, float dx, float dy) { return a + Float4{dx, dy, 0, 0}; }

}  // namespace

// ---- rake

CBowlingRake::CBowlingRake() : CGeometryObject(kModelId, kBowlingMaterialFixed) {
    // The board is a rectangle 0.2 high and 1.3 wide, given relative to the rake's position.
    localCorners[0] = {0.02f, 0.1f, 0.65f, 0};
    localCorners[1] = {0.02f, -0.1f, 0.65f, 0};
    localCorners[2] = {0.02f, -0.1f, -0.65f, 0};
    localCorners[3] = {0.02f, 0.1f, -0.65f, 0};
    CCollision::InitQuad(board, kShapeQuad, localCorners[0], localCorners[1], localCorners[2], localCorners[3]);
    script.requests.Create();
}

void CBowlingRake::Deactivate() {
    deckMode = 0;
    ResetMotion();
    position = home;
    active = 0;
}

void CBowlingRake::Integrate(float dt) {
    CObject::Integrate(dt);
    // The board follows the rake only while active; otherwise its corners keep their last place.
    if (active == 1)
        CCollision::SetQuadCorners(board, localCorners[0] + position, localCorners[1] + position,
                                   localCorners[2] + position, localCorners[3] + position);
}

void CBowlingRake::BuildPresets(Float4 rest) {
    home = rest;
    const Float4 down = Up(rest, 0, -0.51f);
    // Moves 4 and 5 are the sweep: 1.625 forward along x at the lowered height in 30 frames, then
    // back in 20. With a rest height of 0.7 the lowered height is 0.19.
    const Float4 targets[6] = {down, rest, down, rest, Up(rest, 1.625f, -0.51f), down};
    const int32_t frames[6] = {30, 50, 20, 30, 30, 20};
    for (int32_t i = 0; i < 6; ++i) script.moves[i] = {this, 0.01f, targets[i], frames[i]};
    script.flags[0] = {nullptr, 0};
    script.flags[1] = {&active, 1};
    script.flags[2] = {&active, 0};
    const int32_t waits[5] = {0, 30, 50, 85, 120};
    for (int32_t i = 0; i < 5; ++i) script.waits[i].frames = waits[i];
}

void CBowlingRake::SetDeckMode(int32_t mode) {
    script.requests.Clear();
    script.currentMark = nullptr;
    Deactivate();
    // Set after Deactivate, which resets the mode to 0.
    deckMode = mode;
    switch (mode) {
    case 1: script.Queue(kRakeSweepLater, Count(kRakeSweepLater)); break;
    case 3: script.Queue(kRakeSweepNow, Count(kRakeSweepNow)); break;
    case 2: script.Queue(kRakeGuard, Count(kRakeGuard)); break;
    case 4: script.Queue(kRakeStayDown, Count(kRakeStayDown)); break;
    default: break;
    }
    if (!script.StartNext(true)) deckMode = 0;
}

void CBowlingRake::Update() {
    if (deckMode == 0) return;
    if (script.currentMark != nullptr) {
        // A result of 0 means the mark is still running, so nothing new starts in this call.
        if (script.currentMark->Update() == 0) return;
        script.currentMark->End();
        script.currentMark = nullptr;
    }
    if (!script.StartNext(true)) deckMode = 0;
}

void CBowlingRake::Finish() {
    for (;;) {
        if (script.currentMark == nullptr) {
            if (!script.StartNext(true)) {
                deckMode = 0;
                active = 0;
                return;
            }
            if (script.currentMark == nullptr) continue;
        }
        // Each remaining mark gets one update and is then ended, whatever that update returns. The
        // rake is integrated afterwards so that its position and board can follow.
        script.currentMark->Update();
        script.currentMark->End();
        script.currentMark = nullptr;
        Integrate(1.0f);
    }
}

// ---- setter

Float4 CBowlingSetter::LocalPinSpot(int32_t pin) {
    if (pin < 0 || pin > 9) return Float4{};
    // 30 degrees from the engine's angle table, as the rest of the deck geometry uses it.
    const float c = vqd::angle16_sin(10923), s = vqd::angle16_sin(5461);
    // Steps from a pin to its two neighbours in the next row. Each is 0.3048 long, about 0.264
    // along x and 0.152 to either side, which forms the triangle. Pin index 4 is one e and one f
    // from the head pin, so it lies on the centre line at x of about 0.248.
    const Float4 e = Float4{c, 0, -s, 0} * 0.3048f, f = Float4{c, 0, s, 0} * 0.3048f;
    Float4 p[10];
    p[0] = {-0.28f, -0.1f, 0, 0};
    p[1] = p[0] + e;
    p[2] = p[0] + f;
    p[3] = p[1] + e;
    p[4] = p[1] + f;
    p[5] = p[2] + f;
    p[6] = p[3] + e;
    p[7] = p[3] + f;
    p[8] = p[4] + f;
    p[9] = p[5] + f;
    return p[pin];
}

CBowlingSetter::CBowlingSetter() : CGeometryObject(kModelId, kBowlingMaterialMarks) {
    for (int32_t i = 0; i < 10; ++i) spots[i] = localSpots[i] = LocalPinSpot(i);
    script.requests.Create();
}

void CBowlingSetter::Deactivate() {
    deckMode = 0;
    ResetMotion();
    position = home;
    holding = placing = 0;
    pinMask = 1023;
    // The position was written directly, so this call brings the spots back in line with it. It
    // also adds 1 to integratedFrames.
    Integrate(1.0f);
}

void CBowlingSetter::Integrate(float dt) {
    CObject::Integrate(dt);
    integratedFrames += dt;
    for (int32_t i = 0; i < 10; ++i) spots[i] = localSpots[i] + position;
}

void CBowlingSetter::SetPosition(Float4 p) {
    CGeometryObject::SetPosition(p);
    // The spots are absolute and must follow each change of position, or pins would be put where
    // the setter was before.
    for (int32_t i = 0; i < 10; ++i) spots[i] = localSpots[i] + position;
}

void CBowlingSetter::BuildPresets(Float4 rest) {
    home = rest;
    const Float4 down = Up(rest, 0, -0.415f);
    // Move 1 lowers the setter to the deck, and move 4 lifts the pins to 0.05 below rest, where
    // they stay during the sweep. Move 3 sets them down again. A rest height of 0.5 gives a
    // lowered height of 0.085.
    const Float4 targets[5] = {rest, down, rest, down, Up(rest, 0, -0.05f)};
    const int32_t frames[5] = {1, 40, 40, 30, 30};
    for (int32_t i = 0; i < 5; ++i) script.moves[i] = {this, 0.01f, targets[i], frames[i]};
    script.flags[0] = {nullptr, 0};
    script.flags[1] = {&holding, 1};
    script.flags[2] = {&holding, 0};
    script.flags[3] = {&placing, 1};
    script.flags[4] = {&placing, 0};
    const int32_t waits[4] = {0, 35, 50, 85};
    for (int32_t i = 0; i < 4; ++i) script.waits[i].frames = waits[i];
}

void CBowlingSetter::SetDeckMode(int32_t mode, uint32_t mask) {
    script.requests.Clear();
    script.currentMark = nullptr;
    carried.Clear();
    Deactivate();
    // Both values must follow Deactivate, which sets the mask to 1023, all ten pins, and the mode
    // to 0.
    pinMask = mask;
    deckMode = mode;
    switch (mode) {
    case 1:
        script.Queue(kSetterLift, Count(kSetterLift));
        // The pins to lift are chosen now, from the standing mask: a mask of 9 selects indexes 0
        // and 3. Pins that fall later stay in the list.
        if (pinSet != nullptr)
            for (int32_t i = 0; i < CBowlingPinSet::kPins; ++i)
                if (CBowlingPin* pin = pinSet->pins[i]; pin != nullptr && (pinSet->standingMask & (1u << i))) {
                    pin->pinFlags |= kPinFlagCarried;
                    carried.PushBack(pin);
                }
        break;
    case 2: script.Queue(kSetterRackNow, Count(kSetterRackNow)); break;
    case 3: script.Queue(kSetterRackLater, Count(kSetterRackLater)); break;
    default: break;
    }
    if (!script.StartNext(false)) {
        deckMode = 0;
        script.currentMark = nullptr;
    }
}

void CBowlingSetter::PlaceAndHold() {
    // Racking takes each pin that exists, whatever pinMask says; the mask goes to the pin set as
    // its new standing mask.
    if (placing == 1) {
        carried.Clear();
        if (pinSet != nullptr) {
            pinSet->SetStandingMask(pinMask);
            for (int32_t i = 0; i < CBowlingPinSet::kPins; ++i) {
                CBowlingPin* pin = pinSet->pins[i];
                if (pin == nullptr) continue;
                pin->pinFlags |= kPinFlagCarried;
                carried.PushBack(pin);
                pin->SetPosition(spots[i]);
            }
        }
    }
    // Held pins are put on their spots in each call and lose their motion, so they travel with the
    // setter and build up no speed.
    if (holding == 1) {
        for (uint32_t k = 0; k < carried.Count(); ++k) {
            CBowlingPin* pin = carried.At(k);
            if (pin == nullptr || pin->index < 0 || pin->index > 9) continue;
            pin->ResetMotion();
            pin->SetPosition(spots[pin->index]);
        }
    }
}

void CBowlingSetter::Update() {
    if (deckMode != 0) {
        bool advance = script.currentMark == nullptr;
        if (!advance && script.currentMark->Update() != 0) {
            script.currentMark->End();
            advance = true;
        }
        if (advance && !script.StartNext(false)) {
            deckMode = 0;
            script.currentMark = nullptr;
        }
    }
    // Runs after the script has advanced, so a flag that is still set acts in the same call.
    PlaceAndHold();
}

void CBowlingSetter::Finish() {
    for (;;) {
        if (script.currentMark == nullptr) {
            if (!script.StartNext(false)) {
                Deactivate();
                return;
            }
            if (script.currentMark == nullptr) {
                // A step that leaves no mark, such as a flag, still gets this call, so that a
                // short placing pulse is not lost when the script is rushed through.
                PlaceAndHold();
                continue;
            }
        }
        script.currentMark->Update();
        script.currentMark->End();
        script.currentMark = nullptr;
        Integrate(1.0f);
        PlaceAndHold();
    }
}

void PlaceDeckMachines(CBowlingRake& rake, CBowlingSetter& setter, CBowlingPinSet* pins, Float4 laneOrigin) {
    // The rake rests 0.475 nearer than the setter along x. The presets keep these absolute homes,
    // so a changed lane origin needs this function to run again.
    const Float4 rakeHome = laneOrigin + Float4{18.09778f, 0.7f, 0, 0};
    const Float4 setterHome = laneOrigin + Float4{18.57278f, 0.5f, 0, 0};
    rake.SetPosition(rakeHome);
    rake.BuildPresets(rakeHome);
    setter.SetPosition(setterHome);
    setter.BuildPresets(setterHome);
    setter.pinSet = pins;
}

}  // namespace mng_bowling
