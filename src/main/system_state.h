// The system-state record of the game loop: a current and a pending 32-bit state word, the quit request,
// the request bits under their lock, the alternate mode and the busy count. Kept inline so that the
// action framework below the shell can test the flags without linking the shell.
#pragma once

#include <cstdint>
#include <cstring>
#include <mutex>

#include "engine/system/time.h"

constexpr uint32_t kQuitBlockingStateMask = 0x3E;
constexpr uint32_t kSystemPauseMask = 0x1FE;
constexpr uint32_t kSystemPauseMaskAlternate = 0x17E;
constexpr uint32_t kSoundPauseStateBits = 0x480;
constexpr uint32_t kAlternateDroppedBit = 0x80;
constexpr uint32_t kSaveRequestKind0 = 0x1;
constexpr uint32_t kSaveRequestKind1 = 0x2;
constexpr uint32_t kMessageRequestBits = 0xC;
constexpr uint32_t kBusyWaitRequestBit = 0x40;
constexpr uint32_t kBusyStateBit = 0x40;
constexpr size_t kSystemMessageCapacity = 256;

struct SystemStateRecord {
    uint32_t current = 0;
    uint32_t pending = 0;
    uint32_t quitRequest = 0;
    uint32_t requestBits = 0;
    uint32_t alternateMode = 0;
    uint32_t busyCount = 0;
    char messageText[kSystemMessageCapacity] = {};
    int32_t messageValue = 0;
    std::mutex requestLock;
};

inline SystemStateRecord g_SystemState;

inline void ClearSystemState() {
    g_SystemState.current = 0;
    g_SystemState.pending = 0;
}

inline uint32_t TestSystemStateFlags(uint32_t mask) {
    if (g_SystemState.alternateMode != 0) mask &= ~kAlternateDroppedBit;
    return g_SystemState.current & mask;
}

inline bool IsQuitReady() {
    return g_SystemState.quitRequest != 0 && (g_SystemState.current & kQuitBlockingStateMask) == 0;
}
inline bool IsQuitRequested() { return g_SystemState.quitRequest != 0; }
inline void RequestQuit() { g_SystemState.quitRequest = 1; }

inline void SetSystemStateBits(uint32_t bits, bool on) {
    if (on) {
        g_SystemState.current |= bits;
        g_SystemState.pending |= bits;
    } else {
        g_SystemState.current &= ~bits;
        g_SystemState.pending &= ~bits;
    }
}
inline void SetPendingSystemStateBits(uint32_t bits, bool on) {
    if (on)
        g_SystemState.pending |= bits;
    else
        g_SystemState.pending &= ~bits;
}
inline void SetSystemRequestBits(uint32_t bits, bool on) {
    std::lock_guard<std::mutex> guard(g_SystemState.requestLock);
    if (on)
        g_SystemState.requestBits |= bits;
    else
        g_SystemState.requestBits &= ~bits;
}
inline uint32_t GetSystemRequestBits(uint32_t mask) {
    std::lock_guard<std::mutex> guard(g_SystemState.requestLock);
    return g_SystemState.requestBits & mask;
}
inline void WaitSystemRequestBitsClear(uint32_t mask) {
    while (GetSystemRequestBits(mask) != 0) vqd::sleep(1);
}
inline void RequestSystemBusyWait(uint32_t count) {
    std::lock_guard<std::mutex> guard(g_SystemState.requestLock);
    g_SystemState.busyCount = count;
    g_SystemState.requestBits |= kBusyWaitRequestBit;
}
inline void WaitSystemBusy() {
    while (g_SystemState.busyCount != 0 || (g_SystemState.current & kBusyStateBit) != 0) vqd::sleep(1);
}
inline void PostSystemMessage(const char* text, int32_t value) {
    SetSystemRequestBits(0x4, true);
    SetSystemRequestBits(0x8, true);
    std::strncpy(g_SystemState.messageText, text != nullptr ? text : "", kSystemMessageCapacity - 1);
    g_SystemState.messageText[kSystemMessageCapacity - 1] = '\0';
    g_SystemState.messageValue = value;
}
inline void SetSystemAlternateMode(uint32_t flag) { g_SystemState.alternateMode = flag; }

// The gamepad-text-input flag, refreshed by the action manager's pause query.
inline uint32_t g_GamepadTextInputFlag = 0;
// 1 only while the common popup (id 244) exists, answers 0 to its query, waits for its text (state 22) and
// the store reports big-picture mode; else 0.
void RefreshGamepadTextInputFlag();

// The shell's storage state word; 4 once the storage operation has finished.
inline int32_t g_StorageState = 0;
inline int32_t GetStorageState() { return g_StorageState; }
