// The recorders that play a throw capture back on a lane (and can record a lane's ball and pins into
// their own buffers): a throw recorder drives a ball recorder and a pin recorder, which drive one capture
// object per body. No physics runs for a replayed body: it takes the pose of its sample for the frame.
#pragma once

#include <cstdint>

#include "src/minigame/07Bowling/bowling_capture_file.h"
#include "src/minigame/07Bowling/bowling_shapes.h"
#include "src/minigame/07Bowling/shtl_list.h"

namespace mng_bowling {

class CBowlingBallSet;
class CBowlingBowl;
class CBowlingPin;
class CBowlingPinSet;
class CObject;

// The origin of lane i (the zero vector above 15).
Float4 GetLanePosition(int32_t lane);

namespace capture {

constexpr uint32_t kMaxRecordedFrames = 2000;

enum ERecorderMode : int32_t { kModeRecording = 0, kModePlaying = 1, kModeIdle = 2 };
enum ERecorderStatus : int32_t { kRunning = 0, kHalted = 1, kReady = 3, kAttached = 4, kIdle = 5 };

// The sample for frame f: the one of that frame, else the last before the first later one; the first
// when all are later. Null for no samples.
const CCaptureSample* FindSample(const CCaptureSample* samples, uint32_t count, uint32_t f);

class CCaptureObject {
public:
    CCaptureObject() = default;
    virtual ~CCaptureObject() { FreeBuffer(); }
    CCaptureObject(const CCaptureObject&) = delete;
    CCaptureObject& operator=(const CCaptureObject&) = delete;

    virtual int32_t AllocateBuffer();
    virtual void FreeBuffer();
    virtual void RecordSample(int32_t lane, uint32_t frame);
    virtual void PlayOwnSample(int32_t lane, uint32_t frame);
    virtual void SetTarget(CObject* body) { target = body; }
    virtual void SetSampleCount(uint32_t n) { sampleCount = n; }
    virtual void ClearSamples() {
        sampleCount = 0;
        lastRecorded = Float4{};
    }
    virtual int32_t ShouldRecord() { return 1; }
    void SetTrack(const CCaptureTrack* t) {
        track = t;
        sampleCount = t != nullptr ? t->SampleCount() : 0;
    }
    // Plays the attached track's sample for frame f; nothing past the track's last frame.
    void PlayTrackSample(int32_t lane, uint32_t f);

    CObject* target = nullptr;
    const CCaptureTrack* track = nullptr;
    uint32_t sampleCount = 0;
    Float4 lastRecorded;
    uint8_t* scratch = nullptr;
    CCaptureSample* samples = nullptr;

protected:
    virtual void Apply(int32_t lane, const CCaptureSample& s);
    bool MovedAtLeast(float metres);
};

class CCaptureBowl : public CCaptureObject {
public:
    void SetTarget(CObject* body) override;
    int32_t ShouldRecord() override;
    void PlayCapturedSample(int32_t lane, uint32_t f) { PlayTrackSample(lane, f); }
    CBowlingBowl* ball = nullptr;
};

class CCapturePin : public CCaptureObject {
public:
    void SetTarget(CObject* body) override;
    void ClearSamples() override {
        CCaptureObject::ClearSamples();
        unused = 0;
    }
    int32_t ShouldRecord() override;
    virtual void PlayCapturedSample(int32_t lane, uint32_t f) { PlayTrackSample(lane, f); }
    CBowlingPin* pin = nullptr;
    int32_t unused = 0;

protected:
    // A pin's position field is written directly: the recorded position has no centre-of-mass offset.
    void Apply(int32_t lane, const CCaptureSample& s) override;
};

class CRecorder {
public:
    virtual ~CRecorder() = default;
    virtual void Clear() {}
    virtual void BeginRecording() {}
    virtual void Halt() {}
    virtual void PreparePlayback() {}
    virtual void BeginPlayback() {}
    virtual void Stop() {}
    virtual void StepForward(uint32_t) {}
    virtual void StepBack(uint32_t) {}
    virtual void Seek(uint32_t frame) {
        if (mode == kModePlaying && frame < frameCount) position = frame;
    }
    virtual void Update() {}
    virtual void Reset() {
        mode = kModeIdle;
        position = 0;
        status = kIdle;
    }
    bool IsAtEnd() const { return int64_t(position) >= int64_t(frameCount) - 1; }

    int32_t source = 0;
    int32_t mode = kModeIdle;
    int32_t status = kIdle;
    uint32_t frameCount = 0;
    uint32_t position = 0;
};

class CBowlActionRecorder : public CRecorder {
public:
    ~CBowlActionRecorder() override { delete[] objects; }
    int32_t CreateObjects(int32_t src);
    void Clear() override;
    void BeginRecording() override;
    void Halt() override { status = kHalted; }
    void PreparePlayback() override;
    void BeginPlayback() override {
        mode = kModePlaying;
        status = kRunning;
    }
    void Stop() override;
    void Update() override;
    void AttachSection(const CCaptureSection* s);
    void AttachBall(int32_t i);

    int32_t lane = 7;
    CCaptureBowl* objects = nullptr;  // one
    CBowlingBallSet* ballSet = nullptr;
    shtl::List<CCaptureBowl, 1> active;
    const CCaptureSection* section = nullptr;
};

class CPinActionRecorder : public CRecorder {
public:
    ~CPinActionRecorder() override { delete[] objects; }
    int32_t CreateObjects(int32_t src);
    void Clear() override;
    void BeginRecording() override;
    void Halt() override { status = kHalted; }
    void PreparePlayback() override;
    void BeginPlayback() override {
        mode = kModePlaying;
        status = kRunning;
    }
    void Stop() override { status = kHalted; }
    void Update() override;
    void AttachSection(const CCaptureSection* s);
    void AttachPins(uint32_t mask);

    int32_t lane = 7;
    CCapturePin* objects = nullptr;  // ten, by pin number
    CBowlingPinSet* pinSet = nullptr;
    shtl::List<CCapturePin, 10> active;
    const CCaptureSection* section = nullptr;
};

class CThrowActionRecorder : public CRecorder {
public:
    ~CThrowActionRecorder() override;
    int32_t CreateRecorders(int32_t src);
    void SetLane(int32_t i);
    void SetBallSet(CBowlingBallSet* set);
    void SetPinSet(CBowlingPinSet* set);
    void AttachCapture(const CCaptureThrowData* c) {
        captureData = c;
        status = kAttached;
    }
    void SetPinRecording(int32_t flag);
    void SetBallRecording(int32_t flag);

    void Clear() override;
    void BeginRecording() override;
    void Halt() override { status = kHalted; }
    void PreparePlayback() override;
    void BeginPlayback() override;
    void Stop() override;
    void StepForward(uint32_t n) override;
    void StepBack(uint32_t n) override;
    void Seek(uint32_t frame) override;
    void Update() override;
    void Reset() override;

    int32_t lane = 7;
    const CCaptureThrowData* captureData = nullptr;
    CPinActionRecorder* pins = nullptr;
    CBowlActionRecorder* ball = nullptr;
    uint32_t pinStartFrame = 0;
    int32_t pinRecording = 0;
    uint32_t ballStartFrame = 0;
    int32_t ballRecording = 0;
    uint32_t deckFrame = 0;
    uint32_t startMask = 0;
    uint32_t endMask = 0;
};

}  // namespace capture
}  // namespace mng_bowling
