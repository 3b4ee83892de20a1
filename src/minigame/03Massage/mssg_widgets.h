// The massage play's smaller widgets: the score, the point effects of each beat, the finish gauge the sticks
// fill, the finish timer, the outcome pictures and the result panel.
#pragma once

#include <cstdint>

class CSEObj;
class CSIXAXISListener;

constexpr int32_t kMssgScoreMax = 99999;
constexpr int32_t kMssgFinishFull = 20000;

class CMssgScore {
public:
    virtual ~CMssgScore() = default;
    void Start();
    void ShowFinishItem();
    // pointsPerBeat is the course's value 0; a beat adds it, capped at 99999.
    void Step(bool beat, int32_t pointsPerBeat);
    int32_t GetPoints() const { return m_points; }
    void FadeOut();
    void FadeStep();

    int32_t m_points = 0;
    float m_alpha = 0.0f;
    int32_t m_fadeMode = 0;
};

class CMssgPointEff {
public:
    virtual ~CMssgPointEff();
    void Setup();
    void Fire();

    int32_t m_next = 0;
    CSEObj* m_clones[2][4] = {};

private:
    void DestroyClones();
};

class CMssgFinishGauge {
public:
    struct Stick {
        int32_t side = -1;
        int32_t anchor = -1;
        int32_t hold = 0;
    };
    virtual ~CMssgFinishGauge();
    void Start();
    void Stop();
    // Course values 3-5 are the satisfaction thresholds of stroke strengths 3, 6 and 10.
    void SetStrength(int32_t points, const int32_t thresholds[3]);
    void Step(CSIXAXISListener* listener);
    // One stick's frame of the stroke rule (exposed for the listener-free path of the keyboard).
    void StepStick(int32_t index, float x, float y);
    bool IsFull() const { return m_progress > kMssgFinishFull - 1; }
    void Draw();

    uint32_t m_idle = 3;
    int32_t m_progress = 0;
    int32_t m_speed = 0;
    Stick m_sticks[2];
    uint32_t m_rubSound = 0xFFFFFFFFu;
    int32_t m_strokeStrength = 0;
    uint8_t m_promptsOn = 0;
    float m_promptAlpha = 0.0f;
    uint8_t m_promptRising = 1;
    float m_promptHold = 0.0f;
    int32_t m_protagonist = 0;

private:
    void StopRubbing();
    // The prompts of the protagonist's prompt item: the four keys while the keyboard is active, else the two
    // sticks and their pictures.
    void DrawPrompts(uint32_t promptItem);
    // Updates the gauge item by hand and draws the fill up to the progress, with a soft edge on top.
    void DrawFill(CSEObj* gauge, int32_t lookupItem, uint32_t fillSprite, uint32_t topNode, uint32_t bottomNode);
};

class CMssgFinishTimer {
public:
    virtual ~CMssgFinishTimer() = default;
    void Start(int32_t course, int32_t seconds);
    void Step();
    int32_t GetRemainingSeconds() const { return m_remaining / 60; }
    int32_t GetRemainingFrames() const { return m_remaining; }
    void FadeOut();
    void FadeStep();

    int32_t m_remaining = 0;
    float m_alpha = 0.0f;
    int32_t m_fadeMode = 0;
    int32_t m_lastShown = -1;
    int32_t m_course = 0;
    // The digits last frozen: tens of seconds, seconds, tenths, hundredths.
    int32_t m_digits[4] = {};
};

class CMssgPic {
public:
    virtual ~CMssgPic() = default;
    void Show(int32_t index, float alpha);
};

// The evaluation of a visit: 0 unless the finish succeeded, else the highest n of 3..0 whose threshold
// (course values 6 + n) the total reaches.
int32_t MssgEvaluate(int32_t total, bool success, const int32_t thresholds[4]);

class CMssgResult {
public:
    virtual ~CMssgResult() = default;
    // Stores the evaluation as the course's best when higher.
    void Set(int32_t points, int32_t bonus, bool success, bool newBest);
    void Show();
    void Step(CSIXAXISListener* listener);
    bool IsConfirmed() const { return (m_flags & 1u) != 0; }
    void Draw();

    uint32_t m_flags = 0;
    int32_t m_points = 0;
    int32_t m_bonus = 0;
    int32_t m_evaluation = 0;
    int32_t m_frames = 0;
};

