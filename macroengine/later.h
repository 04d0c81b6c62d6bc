// Entry points of the statements and built-in functions that the engine's
// later modules carry out: files (files.cpp), user dialogs (dialogs.cpp),
// Windows services (services.cpp), keys and IME (keys.cpp), waits, key
// queries and profiles (waits.cpp), dates, environment, clipboard and memory
// (datetime.cpp), popup menus (popupmenu.cpp).
//
// A statement executor gets the cursor after its code byte and returns the
// cursor after the statement, or null to end the run (after an error).  A
// function is entered with the evaluator's cursor after its code byte.
#pragma once

#include <cstdint>

uint8_t* ExecFileStatement(uint8_t code, uint8_t* p);
intptr_t CallFileFunction(uint8_t code, int16_t* type);
uint8_t* ExecPrintToFile(uint8_t* p);
uint8_t* ExecDialogStatement(uint8_t code, uint8_t* p);
intptr_t CallDialogFunction(uint8_t code, int16_t* type);
intptr_t CallServiceFunction(uint8_t code, int16_t* type);
uint8_t* ExecKeyStatement(uint8_t code, uint8_t* p);
intptr_t CallKeyFunction(uint8_t code, int16_t* type);
uint8_t* ExecWaitStatement(uint8_t code, uint8_t* p);
intptr_t CallWaitFunction(uint8_t code, int16_t* type);
uint8_t* ExecMiscStatement(uint8_t code, uint8_t* p);
intptr_t CallMiscFunction(uint8_t code, int16_t* type);
intptr_t CallPopupFunction(uint8_t code, int16_t* type);
// The abort poll: nonzero asks the run to stop.
int AbortPoll(int ask);
// The keyword of a code, for messages.
const char* KeywordName(int code);
