// The movie action (id 61) under the name the shell includes it by.
#pragma once

#include "src/action/action_movie.h"
