/*
 * Defines both menu button roles, starting with confirm on bit 1 and cancel on bit 0.
 */
#include "port/button_assignment.h"

int32_t ConfirmButtonIndex = 1;
int32_t CancelButtonIndex = 0;
