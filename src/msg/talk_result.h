// The talk result flags of the message player. A: a talk was cancelled (the letterbox bars stay while it is
// set). B: set while one scene's talk plays and cleared by another's (the bars stay too). C: set by the story
// state when the letterbox flags change; a talk that ends with it set drops the letterbox request and
// clears B and C. The screens that end such scenes clear them.
#pragma once

#include <cstdint>

int32_t GetTalkResultFlagA();
void SetTalkResultFlagA();
void ClearTalkResultFlagA();
int32_t GetTalkResultFlagB();
void ClearTalkResultFlagB();
int32_t GetTalkResultFlagC();
void SetTalkResultFlagC();
void ClearTalkResultFlagC();
