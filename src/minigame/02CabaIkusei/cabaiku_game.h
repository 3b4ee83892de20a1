// The club-training lesson screen: a menu of up to seven lessons; the chosen lesson changes the current
// hostess's statistics at once and three talks play it out. The lesson effects come from
// "data/minigame/cabaiku/cabaiku_training_param.bin".
#pragma once

#include <cstdint>

#include "src/file/file_csv.h"

class CCabaikuEditCse;
class CCameraCabaiku;
class CCSEObjAll;
class CFileCabaikuTrainingParam;
class CSIXAXISListener;

constexpr int32_t kCabaikuLessons = 7;
constexpr int32_t kCabaikuBasicLessons = 4;
constexpr const char* kCabaikuTrainingParamPath = "data/minigame/cabaiku/cabaiku_training_param.bin";

// The five changes of one outcome: motivation, stress, looks, intelligence, talk skill.
struct CabaikuLessonEffect {
    int16_t a[5];
    int16_t b[5];
};

// The lesson names (the row keys of the parameter file) and talk bases, in menu order.
const char* CabaikuLessonName(int32_t lesson);
int32_t CabaikuLessonTalkBase(int32_t lesson);

// Fills the 4 x 7 entries from the lesson table: for hostess h and lesson j the table's values of level h and
// the lesson's name, columns 3 to 7 for outcome A and 8 to 12 for outcome B; a lesson the table lacks, or a
// table that did not load, gives zeros.
void CabaikuReadTrainingEffects(const CFileCabaikuTrainingParam& param, CabaikuLessonEffect out[4][kCabaikuLessons]);

// The statistics a lesson reads and changes.
struct CabaikuLessonStats {
    int16_t motivation, stress, looks, intelligence, talk, luck;
};

// What applying a lesson decided.
struct CabaikuLessonResult {
    bool outcomeB = false;
    bool throughEntry = false;  // the lesson changed the statistics through its entry (all but 3 and 5)
};

// Applies lesson j with the effects of the hostess (entry row for her, 7 lessons), her statistics, the last
// lesson taken (updated to j) and the club clock's modifiers and stress (EX). Lessons above 6 change nothing
// but are still recorded as the last lesson.
CabaikuLessonResult CabaikuApplyLesson(int32_t lesson, const CabaikuLessonEffect* effects, CabaikuLessonStats* stats,
                                       uint8_t* lastLesson);

// The talk number of the n-th talk (0, 1, 2) of a lesson, with the screen's flags after the choice.
int32_t CabaikuLessonTalkNumber(int32_t lesson, int32_t n, uint32_t flags);

// Screen flags.
enum : uint32_t {
    kCabTrainFirstTalk = 0x1,
    kCabTrainThirdTalk = 0x2,
    kCabTrainChosen = 0x4,
    kCabTrainHeldAtEnd = 0x8,
    kCabTrainSecondTalk = 0x10,
    kCabTrainFadeStarted = 0x100,
    kCabTrainFinished = 0x200,
    kCabTrainOutcomeB = 0x10000,
    kCabTrainThroughEntry = 0x20000,
    kCabTrainTableRead = 0x40000,
    kCabTrainCancelled = 0x80000,
};

constexpr uint32_t kCabaikuHostessEntities[4] = {0xEE0023, 0xEE04C6, 0xEE04C8, 0xEE04B0};
constexpr uint32_t kCabaikuTalkPartner = 0xEE04C5;

// The lesson screen, owned and driven by the club-training game's controller.
class CCabaikuTraining {
public:
    CCabaikuTraining(CCameraCabaiku* camera, CCSEObjAll* layout, const void* menuData);
    virtual ~CCabaikuTraining();
    virtual void Update();
    virtual void Draw();

    // Applies lesson j to the current hostess's record and the club clock.
    void ApplyLesson(int32_t lesson);
    int32_t LessonCount() const;

    CSIXAXISListener* m_listener = nullptr;
    int32_t m_cursor = 0;
    uint32_t m_flags = 0;
    int32_t m_inputWait = 4;
    int32_t m_talkDelay = 0;
    int32_t m_closeDelay = 0;
    int32_t m_talkTimer = 0;
    CCameraCabaiku* m_camera;
    CCabaikuEditCse* m_menu;
    CFileCabaikuTrainingParam* m_param;
    CabaikuLessonEffect m_effects[4][kCabaikuLessons] = {};

private:
    void RequestNextTalk();
    void ShowHostesses();
    void Fade(int32_t frames, float target);
    void MoveCursor(int32_t step);
    // The cursor on a lesson (wrapped into the menu): a short input pause, the menu's cursor follows, a cue.
    void SetCursor(int32_t lesson);
    // The mouse over the lesson rows; true when it moved the cursor.
    bool MouseCursor();
};
