// Asks the conversation action to re-evaluate its talks and refresh the open message window's counters:
// called after item, money, counter and story-flag changes (and when the time of day or weather changes).
#pragma once

void MarkMsgWindowDirty();

inline void RefreshOpenMessageWindow() { MarkMsgWindowDirty(); }
