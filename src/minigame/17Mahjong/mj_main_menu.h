// The table's main menu. Minimal for now: the menu task ends at once and the match starts with the saved rules.
#pragma once

// Minimal for now: a child task of `parent` that ends in its first update.
void* MjStartMainMenuTask(void* parent);
