// The command line, the program and start directories and the paths of
// the main profile and the mode file.
#pragma once

#include <cstdint>

inline constexpr int SHELL_PATH_SIZE = 256;

// The arguments as the program got them (argument 0 is the program file).
void SetProgramArguments(int argc, char** argv);
int ProgramArgumentCount();
const char* ProgramArgument(int index);

// Whether an argument is an option: '-' and a letter, or '/' and a letter
// when the argument holds no other '/' and names no existing file (on this
// system an absolute path also begins with '/').
int IsOptionArgument(const char* argument);
void ParseCommandLine();
void SetupDirectories();
void SetupProfilePaths();
// Puts every option back to its default (tests run start-up many times).
void ResetCommandLineOptions();

extern char StartDirectory[512];
extern char ProfilePath[SHELL_PATH_SIZE];
extern char ModeFilePath[SHELL_PATH_SIZE];
extern char KeyFileOption[SHELL_PATH_SIZE];
extern int KeyFileOptionGiven;
extern char MacroSpecOption[SHELL_PATH_SIZE];
extern int FrameIconOption;
extern int ClipboardStartOption, ReadOnlyOption, ResidentStartOption, ResidentSaveOption;
extern int ImeOption;      // -1 none, 1 atok10, 0 !atok10
extern int VerboseStart;
extern int IndependentOption;  // -Q
extern int32_t JumpLineOption; // -J, -1 none
