// The quiz's root screen, alive for the whole quiz: the frame, the fade overlay, the finger pointer, the
// second-chance and fight banners, the name plates and the long-lived panels; and the simple screens
// (background, confidence, quick press, operation guide).
#pragma once

#include <cstdint>

#include "src/minigame/15Quelbo/quelbo_2d_base.h"
#include "src/minigame/15Quelbo/quelbo_result_2d.h"

class CFileTexture;

namespace mng_quelbo {

class CQuizCommon2D;
class CMainTimer2D;
class CQuizResult2D;
class CNamePlateB2D;

constexpr const char* kFrameProject = "q2_quiz_frame";
constexpr const char* kSecondChanceProject = "q2_quiz_2ndchance";
constexpr const char* kNamePlateProject = "q2_nameplateb";
constexpr const char* kFightProject = "q2_quiz_fight";
constexpr const char* kGuideProject = "q2_operationguid";
constexpr const char* kConfidentProject = "q2_quiz_zishin";
constexpr const char* kHayaoshiProject = "q2_quiz_hayaoshi";
constexpr const char* kBackgroundProject = "q2_quiz_background";
constexpr const char* kFingerPicture = "data/2d/picture/q2_finger.dds";

// A full-screen colour over the quiz.
struct FadeOverlay {
    void FadeIn(float seconds);
    void FadeOut(float seconds);
    void Step();
    uint32_t Colour = 0;
    float Alpha = 0.0f;
    float Speed = 0.0f;
};

// The pointing hand that glides to what the player is to choose.
struct FingerPointer {
    FingerPointer();
    ~FingerPointer();
    FingerPointer(const FingerPointer&) = delete;
    FingerPointer& operator=(const FingerPointer&) = delete;
    bool IsLoaded();
    void Show() { Shown = 1; }
    void Hide() { Shown = 0; }
    void JumpTo(float x, float y);
    void MoveTo(float x, float y);
    void Update();
    // True when it queued its sprite.
    bool Draw();
    CFileTexture* Picture = nullptr;
    float X = 0.0f, Y = 0.0f;
    float TargetX = 0.0f, TargetY = 0.0f;
    float Alpha = 0.0f;
    uint8_t Loaded = 0;
    uint8_t Shown = 0;
};

// A screen of one layout that is ready once the layout is built, its objects then given one priority.
class CSimple2D : public CQuelbo2DBase {
public:
    CSimple2D(const char* project, int32_t priority);
    ~CSimple2D() override;
    CSimple2D(const CSimple2D&) = delete;
    CSimple2D& operator=(const CSimple2D&) = delete;
    bool IsReady() override;
    CSEObj* Obj(int32_t i) const;
    CCSEObjAll* Layout = nullptr;

private:
    int32_t Priority;  // -1: left as the layout has it
};

class CBackground2D : public CSimple2D {
public:
    CBackground2D() : CSimple2D(kBackgroundProject, 0xFFFF) {}
    void Open(int32_t index, int32_t screenFit);
    void Close();
    int32_t ShownObject = 0;
    uint8_t Shown = 0;
};

class CConfident2D : public CSimple2D {
public:
    CConfident2D() : CSimple2D(kConfidentProject, 0x9000) {}
    void Show(int32_t index);
};

class CHayaoshi2D : public CSimple2D {
public:
    CHayaoshi2D() : CSimple2D(kHayaoshiProject, -1) {}
    void Open();
    void Close();
    uint8_t Shown = 0;
};

class COperationGuide2D : public CSimple2D {
public:
    COperationGuide2D() : CSimple2D(kGuideProject, 0x7000) {}
    void Open(int32_t hint);
    void Close();
    CSEObj* OpenObject = nullptr;
};

class CQuelbo2D : public CQuelbo2DBase {
public:
    CQuelbo2D();
    ~CQuelbo2D() override;
    CQuelbo2D(const CQuelbo2D&) = delete;
    CQuelbo2D& operator=(const CQuelbo2D&) = delete;

    bool IsReady() override;
    void Update();
    void Draw();
    void ShowSecondChance(int32_t contestant);
    void ShowFight();
    void OpenNamePlates();
    void CloseNamePlates();
    void SetNamePlateArea(int32_t plate, const char* text);
    void SetNamePlateVenue(int32_t plate, const char* text);
    void SetNamePlateRank(int32_t plate, int32_t value);
    void PlaceNamePlates(float dx, float dy);

    FadeOverlay* Fade = nullptr;
    CCSEObjAll* FrameLayout = nullptr;
    CCSEObjAll* SecondChanceLayout = nullptr;
    CCSEObjAll* NamePlateLayout = nullptr;
    CCSEObjAll* FightLayout = nullptr;
    FingerPointer* Finger = nullptr;
    CQuizCommon2D* Common = nullptr;
    CMainTimer2D* Timer = nullptr;
    COperationGuide2D* Guide = nullptr;
    CQuizResult2D* QuizResult = nullptr;
    CConfident2D* Confident = nullptr;
    CResult2D* Result = nullptr;
    CNamePlateB2D* NamePlates[2] = {};
    // Sprites queued by the last Draw (the fade and the finger).
    int32_t SpritesDrawn = 0;
    int32_t Draws = 0;
};

}  // namespace mng_quelbo
