// The settings menu.
#pragma once

#include <cstdint>

struct Program;

// Shows the settings screen and carries out selections until Q.
void RunMenu(Program& program);

// Draws the whole settings screen from the settings and returns one key,
// a..z made upper case.
uint8_t ShowMenu(Program& program);

// Asks for the custom message and makes it the active character set.
void PromptCustomMessage(Program& program);
