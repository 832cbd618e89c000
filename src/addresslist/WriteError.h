#pragma once

#include "platform/Failure.h"

// The failure of a list save that could not write everything: the system's
// "Stream write error", and why, so that a user whose disk is full is told so.
Failure writeError(int errorNumber);
