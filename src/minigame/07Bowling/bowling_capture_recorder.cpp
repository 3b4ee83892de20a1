/*
 * Samples the pose of the ball and pins frame by frame, and puts stored poses back on the bodies
 * for replay. The throw recorder holds the common timeline and shifts each of its frames by the
 * ball's or the pins' start frame; the two child recorders pass the result to their active capture
 * objects, which find a sample and apply it. Playback needs PreparePlayback, which binds bodies
 * and tracks, and then BeginPlayback. Update does not advance a replay: it applies the pose at the
 * current position, which Seek, StepForward and StepBack move.
 */
#include "src/minigame/07Bowling/bowling_capture_recorder.h"

#include <cmath>
#include <cstring>
#include <new>

#include "src/minigame/07Bowling/bowling_ball.h"
#include "src/minigame/07Bowling/bowling_object.h"
#include "src/minigame/07Bowling/bowling_pin.h"

namespace mng_bowling {
namespace capture {

namespace {

constexpr uint32_t kScratchBytes = 64;

// Runs f on every value of a list, in list order.
template <typename T, uint32_t N, typename F>
void EachOf(const shtl::List<T, N>& list, F f) {
    // Null entries are skipped, so the callbacks may use their pointer unchecked.
    for (uint32_t i = 0; i < list.Count(); ++i)
        if (T* v = list.At(i)) f(v);
}

Float4 ToFloat4(const float v[4]) { return {v[0], v[1], v[2], v[3]}; }

void FromFloat4(float out[4], Float4 v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
    out[3] = v.w;
}

}  // namespace

const CCaptureSample* FindSample(const CCaptureSample* samples, uint32_t count, uint32_t f) {
    if (samples == nullptr || count == 0) return nullptr;
    // The scan relies on samples being in ascending frame order. With samples at frames 0, 4 and
    // 9, f = 6 stops at 9 and returns the sample of frame 4, while f = 20 runs off the end and
    // returns that of frame 9.
    for (uint32_t i = 0; i < count; ++i) {
        if (samples[i].frame == f) return &samples[i];
        if (samples[i].frame > f) return i == 0 ? &samples[0] : &samples[i - 1];
    }
    return &samples[count - 1];
}

// ---- capture objects

int32_t CCaptureObject::AllocateBuffer() {
    // Releasing first lets the call be repeated without a leak. If one of the two allocations
    // fails, the other is kept until FreeBuffer runs.
    FreeBuffer();
    scratch = new (std::nothrow) uint8_t[kScratchBytes]();
    samples = new (std::nothrow) CCaptureSample[kMaxRecordedFrames]();
    return scratch != nullptr && samples != nullptr ? 1 : 0;
}

void CCaptureObject::FreeBuffer() {
    delete[] scratch;
    delete[] samples;
    scratch = nullptr;
    samples = nullptr;
}

bool CCaptureObject::MovedAtLeast(float metres) {
    // Distance is measured from the last stored position, not from the previous frame, so slow
    // drift adds up: at 0.002 per frame a 0.005 threshold is passed on the third frame. Rotation
    // in place does not count. The caller must have checked target.
    const Float4 d = target->GetPosition() - lastRecorded;
    return std::sqrt(Dot3(d, d)) >= metres;
}

void CCaptureObject::RecordSample(int32_t lane, uint32_t frame) {
    if (target == nullptr || samples == nullptr || sampleCount >= kMaxRecordedFrames) return;
    // The first sample is stored even for a body at rest, so that a replay has a starting pose.
    // Later frames without enough movement are left out, and FindSample fills those gaps with the
    // sample before them.
    if (ShouldRecord() == 0 && sampleCount > 0) return;
    lastRecorded = target->GetPosition();
    CCaptureSample& s = samples[sampleCount++];
    s = CCaptureSample{};
    s.frame = frame;
    // Storing the offset from the lane's origin lets the same samples be replayed on another lane;
    // Apply adds that lane's origin back.
    FromFloat4(s.position, lastRecorded - GetLanePosition(lane));
    FromFloat4(s.angularVelocity, target->GetAngularVelocity());
    FromFloat4(s.orientation, target->GetOrientation());
}

void CCaptureObject::PlayOwnSample(int32_t lane, uint32_t frame) {
    if (samples == nullptr || sampleCount == 0) return;
    bool reached = false;
    // Past the last sample nothing is applied and the body keeps its pose. With samples at frames
    // 0, 4 and 9, frame 6 applies the sample of frame 4, but frame 10 applies none.
    for (uint32_t i = 0; i < sampleCount && !reached; ++i) reached = samples[i].frame >= frame;
    if (!reached) return;
    if (const CCaptureSample* s = FindSample(samples, sampleCount, frame)) Apply(lane, *s);
}

void CCaptureObject::PlayTrackSample(int32_t lane, uint32_t f) {
    if (track == nullptr || f > track->lastFrame) return;
    if (const CCaptureSample* s = FindSample(track->samples, track->SampleCount(), f)) Apply(lane, *s);
}

void CCaptureObject::Apply(int32_t lane, const CCaptureSample& s) {
    if (target == nullptr) return;
    target->SetPosition(GetLanePosition(lane) + ToFloat4(s.position));
    target->SetAngularVelocity(ToFloat4(s.angularVelocity));
    target->SetOrientation(ToFloat4(s.orientation));
}

void CCaptureBowl::SetTarget(CObject* body) {
    CCaptureObject::SetTarget(body);
    // The cast gives null for a body of another type. Poses still reach it through target, but the
    // recorder's geometry switching skips it.
    ball = dynamic_cast<CBowlingBowl*>(body);
}

int32_t CCaptureBowl::ShouldRecord() { return target != nullptr && MovedAtLeast(0.005f) ? 1 : 0; }

void CCapturePin::SetTarget(CObject* body) {
    CCaptureObject::SetTarget(body);
    pin = dynamic_cast<CBowlingPin*>(body);
}

int32_t CCapturePin::ShouldRecord() { return target != nullptr && MovedAtLeast(0.01f) ? 1 : 0; }

void CCapturePin::Apply(int32_t lane, const CCaptureSample& s) {
    if (target == nullptr) return;
    target->position = GetLanePosition(lane) + ToFloat4(s.position);
    target->SetAngularVelocity(ToFloat4(s.angularVelocity));
    target->SetOrientation(ToFloat4(s.orientation));
}

// ---- the ball recorder

int32_t CBowlActionRecorder::CreateObjects(int32_t src) {
    source = src;
    delete[] objects;
    objects = new CCaptureBowl[1];
    // Sample buffers are made just for source 0, which replays its own recording. With other
    // sources samples stays null, so RecordSample returns at once.
    if (src == 0) objects[0].AllocateBuffer();
    return 1;
}

void CBowlActionRecorder::Clear() {
    frameCount = 0;
    position = 0;
    active.Clear();
    if (objects != nullptr) {
        // This resets the sample count and keeps the buffer for the next recording.
        objects[0].ClearSamples();
        objects[0].SetTarget(nullptr);
    }
}

// Objects are appended to active without emptying it first, so Clear has to come before this, as
// in SetBallRecording.
void CBowlActionRecorder::BeginRecording() {
    mode = kModeRecording;
    status = kRunning;
    if (ballSet == nullptr || objects == nullptr) return;
    uint32_t i = 0;
    EachOf(ballSet->inPlay, [&](CBowlingBowl* b) {
        if (i++ != 0) return;  // one capture object: a second ball in play is not recorded
        objects[0].SetTarget(b);
        active.PushBack(&objects[0]);
    });
}

void CBowlActionRecorder::PreparePlayback() {
    position = 0;
    EachOf(active, [](CCaptureBowl* o) {
        if (o->ball != nullptr) o->ball->SetGeometryEnabled(1);
    });
}

// Unlike Halt, which just freezes the recorder, this also hides the ball.
void CBowlActionRecorder::Stop() {
    status = kHalted;
    EachOf(active, [](CCaptureBowl* o) {
        if (o->ball != nullptr) o->ball->SetGeometryEnabled(0);
    });
}

void CBowlActionRecorder::Update() {
    if (status != kRunning) return;
    if (mode == kModeRecording) {
        EachOf(active, [&](CCaptureBowl* o) { o->RecordSample(lane, frameCount); });
        // The count rises after the sample is taken, so the first one carries frame 0 and the last
        // possible one frame 1999.
        if (++frameCount >= kMaxRecordedFrames) status = kHalted;
    } else if (mode == kModePlaying) {
        EachOf(active, [&](CCaptureBowl* o) {
            if (source == 0) {
                o->PlayOwnSample(lane, position);
            } else {
                o->PlayCapturedSample(lane, position);
            }
        });
    }
}

void CBowlActionRecorder::AttachSection(const CCaptureSection* s) {
    // The section's frame count becomes the limit for Seek; a null section gives 0, so every seek
    // is refused. Attach the section before the ball or pins, since their tracks are looked up in
    // it.
    frameCount = s != nullptr ? s->FrameCount() : 0;
    section = s;
}

void CBowlActionRecorder::AttachBall(int32_t i) {
    active.Clear();
    if (objects == nullptr || i != 0 || ballSet == nullptr) return;
    objects[0].SetTarget(ballSet->GetBall(0));
    active.PushBack(&objects[0]);
    // SetTrack also overwrites sampleCount, so calling it for source 0 would discard the count of
    // the object's own recorded samples.
    if (source == 1)
        objects[0].SetTrack(section != nullptr && uint32_t(i) < section->TrackCount() ? &section->tracks[i] : nullptr);
}

// ---- the pin recorder

int32_t CPinActionRecorder::CreateObjects(int32_t src) {
    source = src;
    delete[] objects;
    objects = new CCapturePin[CBowlingPinSet::kPins];
    if (src == 0)
        for (int32_t i = 0; i < CBowlingPinSet::kPins; ++i) objects[i].AllocateBuffer();
    return 1;
}

void CPinActionRecorder::Clear() {
    frameCount = 0;
    position = 0;
    active.Clear();
    if (objects == nullptr) return;
    for (int32_t i = 0; i < CBowlingPinSet::kPins; ++i) {
        objects[i].ClearSamples();
        objects[i].SetTarget(nullptr);
    }
}

void CPinActionRecorder::BeginRecording() {
    mode = kModeRecording;
    status = kRunning;
    if (pinSet == nullptr || objects == nullptr) return;
    EachOf(pinSet->inPlay, [&](CBowlingPin* p) {
        // The pin's index picks its capture object, so it must lie within the array; other pins
        // are not recorded.
        if (p->index < 0 || p->index >= CBowlingPinSet::kPins) return;
        objects[p->index].SetTarget(p);
        active.PushBack(&objects[p->index]);
    });
}

void CPinActionRecorder::PreparePlayback() {
    position = 0;
    EachOf(active, [](CCapturePin* o) {
        if (o->pin != nullptr) o->pin->SetGeometryEnabled(1);
    });
}

void CPinActionRecorder::Update() {
    if (status != kRunning) return;
    if (mode == kModeRecording) {
        EachOf(active, [&](CCapturePin* o) { o->RecordSample(lane, frameCount); });
        if (++frameCount >= kMaxRecordedFrames) status = kHalted;
    } else if (mode == kModePlaying) {
        EachOf(active, [&](CCapturePin* o) {
            if (source == 0) {
                o->PlayOwnSample(lane, position);
            } else {
                o->PlayCapturedSample(lane, position);
            }
        });
    }
}

void CPinActionRecorder::AttachSection(const CCaptureSection* s) {
    frameCount = s != nullptr ? s->FrameCount() : 0;
    section = s;
}

void CPinActionRecorder::AttachPins(uint32_t mask) {
    active.Clear();
    if (pinSet == nullptr || objects == nullptr) return;
    // Only the mask changes: the standing pins keep the pose the setter gave them until their tracks move
    // them, and a pin the capture has no track for stays where it stands.
    pinSet->standingMask = mask;
    for (int32_t i = 0; i < CBowlingPinSet::kPins; ++i) {
        CBowlingPin* pin = pinSet->pins[i];
        // Bit i of the mask stands for slot i of the set: mask 5 (binary 101) attaches pins[0] and
        // pins[2]. The capture object is chosen by the pin's own index instead.
        if ((mask >> i & 1u) == 0 || pin == nullptr || pin->index < 0 || pin->index >= CBowlingPinSet::kPins) continue;
        pin->SetActive(1);
        CCapturePin& o = objects[pin->index];
        o.SetTarget(pin);
        active.PushBack(&o);
        if (source != 1) continue;
        // A pin the capture has no track for keeps none: it must not replay an earlier capture's track.
        const CCaptureTrack* track = nullptr;
        // Tracks are matched by id, so their order in the section does not matter; the first match
        // wins.
        for (uint32_t t = 0; section != nullptr && t < section->TrackCount() && track == nullptr; ++t)
            if (section->tracks[t].Id() == uint32_t(pin->index)) track = &section->tracks[t];
        o.SetTrack(track);
    }
    pinSet->HideFallenPins();
}

// ---- the throw recorder

CThrowActionRecorder::~CThrowActionRecorder() {
    delete pins;
    delete ball;
}

// New recorders start with the default lane and no ball or pin set, so SetLane, SetBallSet and
// SetPinSet must be called after this, not before.
int32_t CThrowActionRecorder::CreateRecorders(int32_t src) {
    source = src;
    delete pins;
    delete ball;
    pins = new CPinActionRecorder;
    pins->CreateObjects(src);
    ball = new (std::nothrow) CBowlActionRecorder;
    if (ball == nullptr) return 0;
    return ball->CreateObjects(src);
}

void CThrowActionRecorder::SetLane(int32_t i) {
    lane = i;
    if (pins != nullptr) pins->lane = i;
    if (ball != nullptr) ball->lane = i;
}

void CThrowActionRecorder::SetBallSet(CBowlingBallSet* set) {
    if (ball != nullptr) ball->ballSet = set;
}

void CThrowActionRecorder::SetPinSet(CBowlingPinSet* set) {
    if (pins != nullptr) pins->pinSet = set;
}

void CThrowActionRecorder::SetPinRecording(int32_t flag) {
    pinRecording = flag;
    if (pins == nullptr) return;
    if (flag == 1) {
        // The throw's current frame becomes the pins' frame 0, because Clear restarts their own
        // count. If recording starts at throw frame 120, the pin sample of frame 30 belongs to
        // throw frame 150.
        pinStartFrame = frameCount;
        pins->Clear();
        pins->BeginRecording();
    } else if (flag == 0) {
        pins->Halt();
    }
}

void CThrowActionRecorder::SetBallRecording(int32_t flag) {
    ballRecording = flag;
    if (ball == nullptr) return;
    if (flag == 1) {
        ballStartFrame = frameCount;
        ball->Clear();
        ball->BeginRecording();
    } else if (flag == 0) {
        ball->Halt();
    }
}

void CThrowActionRecorder::Clear() {
    status = kReady;
    position = 0;
    deckFrame = pinStartFrame = ballStartFrame = 0;
    if (pins != nullptr) pins->Clear();
    if (ball != nullptr) ball->Clear();
}

// Keeps the mask of pins standing before the throw, so that PreparePlayback can attach the same
// pins. The child recorders are started separately, through SetBallRecording and SetPinRecording.
void CThrowActionRecorder::BeginRecording() {
    mode = kModeRecording;
    status = kRunning;
    startMask = pins != nullptr && pins->pinSet != nullptr ? pins->pinSet->standingMask : 0;
}

void CThrowActionRecorder::PreparePlayback() {
    position = 0;
    status = kReady;
    if (pins == nullptr || ball == nullptr) return;
    uint32_t m = startMask;
    // An attached capture replaces the timeline and masks. Otherwise the values left by this
    // recorder's own recording are used.
    if (source == 1 && captureData != nullptr) {
        frameCount = captureData->FrameCount();
        ballStartFrame = 0;
        pinStartFrame = captureData->PinStartFrame();
        deckFrame = captureData->DeckFrameField() + 2u;
        startMask = captureData->StartMask();
        endMask = captureData->EndMask();
        ball->AttachSection(captureData->ballSection);
        ball->AttachBall(0);
        ball->PreparePlayback();
        pins->AttachSection(captureData->pinSection);
        m = captureData->StartMask();
    } else {
        ball->AttachBall(0);
        ball->PreparePlayback();
    }
    pins->AttachPins(m);
    pins->PreparePlayback();
}

void CThrowActionRecorder::BeginPlayback() {
    mode = kModePlaying;
    status = kRunning;
    if (ball != nullptr) ball->BeginPlayback();
    if (pins != nullptr) pins->BeginPlayback();
}

// The ball is hidden, while the pins stay in the last pose applied.
void CThrowActionRecorder::Stop() {
    status = kHalted;
    if (ball != nullptr) ball->Stop();
    if (pins != nullptr) pins->Stop();
}

void CThrowActionRecorder::StepForward(uint32_t n) {
    // With no frames, frameCount - 1 would wrap to a huge limit.
    if (frameCount == 0) return;
    // The 64-bit sum cannot wrap for a large n. With 100 frames, position 95 and n = 10, the sum
    // 105 is cut to 99, the last frame.
    const uint64_t p = uint64_t(position) + n;
    position = uint32_t(p < frameCount - 1u ? p : frameCount - 1u);
    Seek(position);
}

void CThrowActionRecorder::StepBack(uint32_t n) {
    // The comparison keeps the unsigned subtraction from wrapping: position 3 and n = 5 give 0.
    position = position > n ? position - n : 0;
    Seek(position);
}

void CThrowActionRecorder::Seek(uint32_t frame) {
    if (mode != kModePlaying || frame >= frameCount) return;
    // With pinStartFrame 90, throw frame 120 puts the pins at their frame 30, while frame 60
    // leaves their position as it was. The child also refuses a frame beyond its own count, so a
    // shorter section holds its last accepted position.
    if (pins != nullptr && frame >= pinStartFrame) pins->Seek(frame - pinStartFrame);
    if (ball != nullptr && frame >= ballStartFrame) ball->Seek(frame - ballStartFrame);
}

void CThrowActionRecorder::Update() {
    if (status != kRunning) return;
    if (mode == kModeRecording) {
        if (pinRecording != 0 && pins != nullptr) pins->Update();
        if (ballRecording != 0 && ball != nullptr) ball->Update();
        // Counting after the children have sampled keeps the clocks aligned: a child started at
        // this frame takes its frame 0 now.
        ++frameCount;
    } else {
        if (pins != nullptr) pins->Update();
        if (ball != nullptr) ball->Update();
    }
}

void CThrowActionRecorder::Reset() {
    // The idle mode and status set here, and in both children below, make Seek and Update do
    // nothing until recording or playback begins again.
    CRecorder::Reset();
    pinStartFrame = ballStartFrame = 0;
    pinRecording = ballRecording = 0;
    deckFrame = startMask = endMask = 0;
    if (ball != nullptr) ball->Reset();
    if (pins != nullptr) pins->Reset();
}

}  // namespace capture
}  // namespace mng_bowling
