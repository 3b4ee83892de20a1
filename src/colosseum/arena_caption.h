// The versus caption that opens every arena match (action 205): the two sides slide in with their
// pictures, country flags, names and profile lines, the tournament's title is shown before a final, and an
// outro plays before the caption removes itself. The announcer brings in the sides and the banner; the
// caption sequencer, stepped by the match intro's timeline, shows the base objects and the title and starts
// the outro; the caption hides the sides itself 127 frames after the opponent side came in.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

class CCSEObjAll;
class CSEObj;
class CFileTexture;
class CFileTougijyo;
class CFileTougijyoTag;
class CFileTougijyoAllStar;
class CFileTougijyoAllStarTag;

constexpr int32_t kTougijyoCaptionActionId = 205;
constexpr int32_t kCaptionLayoutObjects = 17;
constexpr int32_t kCaptionSidesFrames = 127;
constexpr uint32_t kCaptionPathChars = 260;

// The caption sequencer's step, a process-wide byte the enemy placement of a match sets back to 0.
inline uint8_t ArenaCaptionStep = 0;
// One step of the caption sequencer; nothing without the action manager or the caption.
void StepArenaCaption();

// The title picture of a tournament kind ("2d_mn_col_....dds").
const char* ArenaTitlePictureName(int32_t kind, bool allStar);
// The flag picture of a nationality code into out (bounded; "?" and its full-width form give the
// question-mark flag). False, with out empty, for a code that cannot name a file.
bool ArenaFlagPicturePath(char* out, uint32_t size, const char* code);

class CActionTougijyoCaption final : public CActionBase {
public:
    enum OutroState : int32_t { kIdle = 0, kOutroPlaying = 1, kOutroPause = 2, kExitPlaying = 3 };

    CActionTougijyoCaption(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionTougijyoCaption() override;
    void Update() override;
    // Prints the texts of the sides shown.
    void Draw() override;
    void CreateDrawNode() override;

    // Stores the round (kinds 13-27 and the title match always the final) and starts loading the pictures.
    void Setup(int32_t round);
    void ShowPlayerSide(bool tag);
    void ShowOpponentSide(int32_t row, bool tag);
    void ShowAnnounceBanner();
    void ShowBaseObjects();
    void ShowTitle();
    void HideTitle();
    void StartOutro();
    void IdleStep() {}
    void HideSides(bool tag);

    bool IsLayoutBuilt() const { return layoutBuilt != 0; }
    CSEObj* Object(int32_t n) const { return n >= 0 && n < kCaptionLayoutObjects ? objects[n] : nullptr; }

    CCSEObjAll* layout = nullptr;
    int32_t objectsFetched = 0;
    int32_t outroDelay = 0;
    int32_t opponentRow = 0;
    CFileTougijyo* singleTable = nullptr;
    CFileTougijyoTag* tagTable = nullptr;
    CFileTougijyoAllStar* allStarTable = nullptr;
    CFileTougijyoAllStarTag* allStarTagTable = nullptr;
    int32_t outroState = kIdle;
    CSEObj* objects[kCaptionLayoutObjects] = {};
    int32_t textsPending = 0;
    int32_t tag = 0;
    int32_t round = 0;
    int32_t picturesBound = 0;
    CFileTexture* playerPicture = nullptr;
    CFileTexture* opponentPicture = nullptr;
    CFileTexture* partnerPicture = nullptr;
    CFileTexture* opponentTagPicture1 = nullptr;
    CFileTexture* opponentTagPicture2 = nullptr;
    CFileTexture* opponentFlag = nullptr;
    CFileTexture* homeFlag = nullptr;
    CFileTexture* titlePicture = nullptr;
    CFileTexture* titleUnderlay = nullptr;
    int32_t layoutBuilt = 0;
    int32_t sidesTimerOn = 0;
    int32_t sidesFrames = 0;

private:
    bool TablesReady() const;
    bool PicturesReady();
    void LoadOpponentFlag();
    void StepOutro();
    void Show(int32_t n);
    void PlayAnim(int32_t n, int32_t anim, uint32_t flags);
    void Bind(int32_t n, uint32_t node, const CFileTexture* picture);
};
