// The tintiro table: four seats round one bowl, a rotating banker, and the choice of every throw's faces before
// the dice move.
#pragma once

#include <cstdint>
#include <memory>

#include "src/minigame/08Tintiro/tintiro_dice.h"
#include "src/minigame/08Tintiro/tintiro_dice_entity.h"
#include "src/minigame/08Tintiro/tintiro_entity.h"
#include "src/minigame/08Tintiro/tintiro_message.h"
#include "src/minigame/08Tintiro/tintiro_sound.h"

class CCSEObjAll;
class CSIXAXISListener;

class CTintiroManager {
public:
    static constexpr int32_t kPlanSlots = 12;
    static constexpr int32_t kPlayerSeat = 0;

    // Builds the table: dice, talk, sounds, input, camera, dice entities, seats and layouts.
    CTintiroManager();
    virtual ~CTintiroManager();
    CTintiroManager(const CTintiroManager&) = delete;
    CTintiroManager& operator=(const CTintiroManager&) = delete;
    // One frame of the table.
    virtual void Update();
    // The table's 3-D pass: the result display.
    virtual void Draw();
    // The seats' panels' texts.
    void DrawPanels();
    // The throw whose number the panels show: 1-3, or -1 for none.
    int32_t PanelThrowNumber() const;

    CSIXAXISListener* listener = nullptr;
    uint32_t roundFlags = 0;
    uint32_t itemFlags = 0;
    uint32_t cameraId = 0;
    int32_t cameraHold = 0;
    CCameraTintiro* camera = nullptr;
    int32_t ambience = -1;
    CTintiroDice dice;
    CDiceEntity* diceEntities[3] = {};
    // The stage meshes of the ordinary dice, the triple-ones dice and the four-five-six dice (null: not found).
    IStagePartMesh* diceModels[3] = {};
    // The seats the table owns; player and opponents point at them unless a caller seats others.
    std::unique_ptr<CTintiroHodan> ownedPlayer;
    std::unique_ptr<CTintiroEnemy> ownedOpponents[3];
    CTintiroEntity* player = nullptr;
    CTintiroEntity* opponents[3] = {};
    CTintiroEntity* banker = nullptr;
    CTintiroEntity* players[3] = {};
    int32_t throws = 0;
    float bankerTarget = 0.0f;
    float playerTargets[3] = {};
    int32_t bankerColour = 0;
    int32_t playerColours[3] = {};
    int32_t throwerPlan[kPlanSlots] = {};
    int32_t planRead = 0;
    int32_t planFill = 0;
    int32_t chosenFaces[3] = {1, 1, 1};
    CTintiroMessage message;
    CTintiroSoundSet sound;
    int32_t firstBanker = 0;
    int32_t currentPlayer = 0;
    int32_t payoutIndex = 0;
    int32_t payoutWaits = 0;
    float timer = 0.0f;
    uint32_t tickCue = 0x950020;
    int32_t state = 0;
    int32_t holdingsAtStart = 0;
    float payoutRate = 1.0f;
    float countAroundTimer = 0.0f;
    CCSEObjAll* layouts[2] = {};
    bool layoutsBuilt[2] = {};
    float resultDelay = 1.0f;
    int32_t returnState = 0;
    uint32_t savedPingPong = 0;
    float reactionStep = 0.8f;
    int32_t reactionIndex = -1;
    float reactionGap = 0.8f;
    // The round's throw prompt, the CPU thrower's call and the ring's fill state.
    static constexpr uint32_t kRoundPrompt = 0x40000000u;
    static constexpr uint32_t kRoundCallPlayed = 0x10000000u;
    static constexpr uint32_t kRoundRingFull = 0x04000000u;
    static constexpr int32_t kStateStart = 0;
    static constexpr int32_t kStateLeaving = 29;
    static constexpr int32_t kStateFadingOut = 30;
    static constexpr int32_t kStateWait = 32;
    static constexpr int32_t kStateLeft = 36;
    static constexpr int32_t kReactionsDone = 555;
    // The throw-result framing: follow the dice or go back to the bowl's rest view.
    static constexpr int32_t kCameraFollow = 0;
    static constexpr int32_t kCameraReset = 1;

    // States in which the table refuses the pause: the bet window and the go-on-or-leave choice.
    static constexpr int32_t kStateBetting = 8;
    static constexpr int32_t kStateGoOnOrLeave = 26;
    static constexpr int32_t kStateCpuThrow = 14;
    static constexpr int32_t kStatePlayerThrow = 18;
    static constexpr int32_t kStatePayout = 22;
    static constexpr int32_t kStateBankPasses = 25;
    static constexpr int32_t kStateBroke = 31;
    static constexpr int32_t kPauseBlocked = 2;
    static constexpr int32_t kPauseAllowed = 10;

    // The seat with the given id (0 the player, 1-3 the opponents), or null.
    CTintiroEntity* FindEntity(int32_t seatId) const;
    // Sets the visit up from the save data, the named flags and the seats.
    void SetupVisit();
    void UpdateBankerDraw();
    void UpdateBetting();
    void UpdateCpuThrow(CTintiroEntity* thrower);
    void UpdateThrowResult();
    void UpdatePlayerThrow();
    // Plans the coming throwers: the player's draw throw, the first banker, then runs of at most three.
    void FillThrowerPlan();
    // Every frame once the recorded throws have loaded: one ring slot is filled for the next planned thrower,
    // or, while the ring is held, the recordings are freed again once it runs low.
    void PrepareThrows();
    // Frames the dice for the state's throw or result; reset goes back to the rest view. 1 once done.
    int32_t UpdateDiceCamera(int32_t mode);
    // The view the table asks of its camera (kept here too, so the framing runs with no camera at all).
    float cameraEye[3] = {0.0f, 4.9f, -2.0f};
    float cameraTarget[3] = {};
    float cameraUp[3] = {0.0f, 1.0f, 0.0f};
    float cameraTimer = 0.0f;
    int32_t closeUpShown = -1;
    int32_t closeUpDie = -1;
    void SetCameraView(const float* eye, const float* target);
    void SetCameraUp(const float* up);
    void ResetCameraView();
    // The seats' panels back to rest.
    void ResetPanels();
    // All three dice wear the model.
    void SetDiceModel(TintiroDiceModel model);
    // In the first state: what the table loads has failed, so its error shows and the visit ends; 1 if so.
    int32_t LeaveIfLoadFailed();
    void RunState();
    bool throwsPrepared = false;
    // The next gap between two seats' reactions to a result.
    static float DrawReactionGap();

    int32_t GetThrowCode() const;
    int32_t GetChosenCode() const;
    void ChooseFaces(int32_t thrower, int32_t next);
    void ApplyItem(int32_t value);
    void ComputePayout();
    // One frame of moving the chips to their targets; skip books them at once. 1 when done.
    int32_t UpdatePayout(bool skip);
    // Takes the next planned thrower off the plan, starts the dice on the next ring slot and chooses the faces
    // the seat's throw will show.
    void PrepareThrow(CTintiroEntity* seat);
    // After a player's result: the next player throws, or once all three have, the round is settled.
    void NextPlayer();
    // The first player becomes banker and the old banker throws last.
    void PassBank();
    // Ends the round's items and decides whether the table goes broke, passes the bank or asks to go on.
    void EndRound();
    int32_t GetPauseAnswer() const;
    // Asks for the story goal this visit serves, read from the named flags that the mission set.
    void ReadStoryGoal();
    // Answers the visit's story goal from the player's holdings now.
    void RecordStoryGoal(int32_t holdings) const;
    // The rate of the player's winnings, from the visits played and how far the story has come.
    static float ChoosePayoutRate(int32_t playCount);
    // Takes the seat at the plan's read cursor off the plan.
    int32_t PopPlannedThrower();
    // Starts the next planned throw from the ring, filling its slot at once when the ring has run dry.
    void StartPlannedThrow();

    void SetChosen(int32_t a, int32_t b, int32_t c);

private:
    void StartLeaving();
    void FinishResult(bool bankersResult);
    void StartPlayersThrow(CTintiroEntity* seat);
    void ResetPanelsAfterPass();
    void RollChosen();
    void RollChosenUntil(int32_t code);
    void RollChosenUntilScoring();
    void SkipPlayersPlannedThrows();
    void SetSeatsFromTargets();
};
