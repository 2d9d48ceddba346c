// The two pages of command-line help shown for "-h".
#pragma once

#include "console/console.h"

void ShowUsage(Console& console);
