// Input listeners: screens, minigames, cameras and fighters own one, attach it to an input slot of the input
// device manager at a priority row, and read their slot's pad state through it. Each polled listener takes
// the buttons and stick axes that higher-priority listeners left unclaimed and may claim some for itself.
#pragma once

#include <cstdint>

class CInputDeviceSlot;
struct PadButtonState;

constexpr int32_t kInputListenerRows = 9;
constexpr int32_t kInputParkedRow = 8;

// What a listener may read: a button mask (-1: every button) and the axis claims (low eight bits: left stick
// X and Y, right stick X and Y, and four further axes claimed in pairs 4|5 and 6|7).
struct InputClaimPair {
    int32_t buttons = -1;
    uint32_t axes = 0xFF;
};

class CInputDeviceListener {
public:
    // A listener is given its name (the operation that made it, for debugging) at construction; the text
    // must outlive the listener (a literal).
    explicit CInputDeviceListener(const char* name = nullptr) : m_name(name) {}
    // Detaches the listener from its slot.
    virtual ~CInputDeviceListener();
    CInputDeviceListener(const CInputDeviceListener&) = delete;
    CInputDeviceListener& operator=(const CInputDeviceListener&) = delete;

    virtual void OnInput() {}
    virtual void Poll() {}
    virtual void OnFrame() {}
    // Asks for a move to another row at the next pre-update; row 8 parks the listener.
    virtual void SetPriority(int32_t row);
    virtual void OnAttach() {}
    virtual void OnDetach() {}

    // Makes this listener the reader of its slot and returns the slot's state (null when detached).
    PadButtonState* GetInputState();

    int32_t m_row = kInputParkedRow;
    CInputDeviceSlot* m_slot = nullptr;
    const char* m_name = nullptr;

protected:
    InputClaimPair* m_claimPair = nullptr;  // the pair this listener reads with, when it has one
};

class CSIXAXISListener : public CInputDeviceListener {
public:
    explicit CSIXAXISListener(const char* name = nullptr) : CInputDeviceListener(name) { m_claimPair = &m_claim; }

    void OnInput() override { SetupMasks(); }
    // Copies the pair the slot's listeners share, then claims.
    void Poll() override;
    // Screens clear bits in the shared pair (or point the reader at their own pair) here.
    virtual void SetupMasks() {}
    void OnAttach() override;
    void SetPriority(int32_t row) override;

    InputClaimPair m_claim;
};

// A listener an object keeps in one of its members. The input slot deletes the listeners still attached
// when it goes first; this one then clears its owner's member, which would otherwise delete it a second
// time. Attach makes and attaches it into the member (nothing when the member already holds one); Release
// detaches and deletes it (nothing when the slot already did).
class COwnedSIXAXISListener final : public CSIXAXISListener {
public:
    static void Attach(CSIXAXISListener** member, uint32_t slot, uint32_t row);
    static void Release(CSIXAXISListener** member);

private:
    explicit COwnedSIXAXISListener(CSIXAXISListener** owner) : m_owner(owner) {}
    ~COwnedSIXAXISListener() override {
        if (m_owner != nullptr) *m_owner = nullptr;
    }
    CSIXAXISListener** m_owner;
};

class Fighter;

// Fighter command bits (bit i of a fighter input record's pressed and held words) from pad bits: the pad bit of
// entry i sets command bit i. Entry 13 is 0, so command bit 13 is never set.
constexpr uint32_t kFighterPadBits[14] = {0x0004, 0x0008, 0x0002, 0x0001, 0x0040, 0x0080, 0x0020,
                                          0x0010, 0x1000, 0x2000, 0x4000, 0x8000, 0x0800, 0};
// Maps a pad word to command bits through kFighterPadBits.
uint16_t MapPadToFighterCommands(uint32_t padWord);
// Stick magnitude capped at 1.0, and the stick's 16-bit screen angle (atan2 of -x, -y).
float FighterStickMagnitude(float x, float y);
uint16_t FighterStickScreenAngle(float x, float y);

// The pad listener of a fighter that a person controls (input modes 2 and 3): once a poll it turns its input
// slot's stick and buttons into the fighter's input record. Its operations live with the fighter code.
class FighterController : public CSIXAXISListener {
public:
    explicit FighterController(Fighter* fighter) : m_fighter(fighter) {}
    ~FighterController() override;
    // Takes the slot's shared claims as every pad listener does, then fills the fighter's record.
    void Poll() override;
    void OnInput() override;

    Fighter* m_fighter = nullptr;
};
