// External commands: the ten command records, the [Command] settings, the
// start of a command with its place-holders and the notice of its end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "textstore/profile.h"
#include "win.h"

#include "textstore/document.h"
#include "shell/services.h"

inline constexpr int EXTERNAL_COMMAND_COUNT = 10;
inline constexpr int ARGUMENT_SIZE = 192;
inline constexpr int COMMAND_PATH_SIZE = 512;
// Longest command with its "<>" arguments, line after the place-holders,
// and run directory after "%d".
inline constexpr size_t MAX_ARGUMENT_LINE = 125;
inline constexpr size_t MAX_EXPANDED_LINE = 200;
inline constexpr size_t MAX_RUN_DIRECTORY = 256;

struct ExternalCommand {
    char Command[128];
    char Comment[64];
    char Dir[64];       // may hold "%d", the current document's directory
    uint16_t Save;      // 0 nothing, 1 every changed document, 2 the current one
    uint16_t GetDos;    // capture the output into CAPOUT.LOG
    HTASK Task;         // of the running command, 0 none
    uint16_t Shell;     // run the line through the shell
    char* CaptureDir;   // run directory of a running capturing command, owned
};

// The record of command n (0..9), null before the section was read.
ExternalCommand* GetExternalCommand(int n);
// The settings dialog changed a command: the section is written at exit.
void MarkExternalCommandsChanged();

// [Command] of VJW.INI; 0 when the block cannot be had.
int LoadExternalCommands(Profile* profile);
void SaveExternalCommands(Profile* profile);
void FreeExternalCommands();
const char* ExternalCommandComment(int n);

enum CommandLineResult {
    LINE_OK,
    LINE_UNTITLED,  // a place-holder on an untitled document
    LINE_STOPPED,   // no current document, or a value made the line too long
    LINE_TOO_LONG,  // the finished line is too long
    LINE_UNBALANCED,    // a quote or group of a shell line is left open
    LINE_UNSAFE_VALUE,  // a value a second shell might read as commands
};
// What a command runs: without the shell its words, each passed whole (the
// program first); with it the one line for the shell, which refers to each
// inserted value as ${VJ_PATH}, ${VJ_DIR}, ${VJ_FILE}, ${VJ_NAME} or
// ${VJ_EXT} quoted for the place it stands in, and the environment entries
// that hold the values.  In the program text of "sh -c" or "eval" the
// reference is written for that second shell to expand; where it cannot be
// told what reads a value again, a value holding a character a shell acts
// on is refused.
struct CommandLine {
    bool shell;
    std::vector<std::string> words;
    std::vector<std::string> environment;
};
// Puts the current document's names into a command.  A command of the form
// "COMMAND.COM /c line" runs its line through the shell.
CommandLineResult ExpandCommandLine(const char* command, bool shell, const Document* doc, CommandLine* line);
// The command as the trace and the messages show it.
std::string ProgramLine(const CommandLine& line);

// Runs command n: 0 started, 1 not started (error shown, undefined, too
// long), 2 cancelled or stopped.  Leaves the run directory current.
int RunExternalCommand(int n);
// The same, making the start directory current again afterwards.
int ExecExternalCommand(int n);
void UnregisterTaskNotify();
// The end of a started external command.
void OnExternalCommandExited(HTASK task);
// Starts the file manager of FileManName; the result of the first
// successful start (32 or more), else 0.
int RunFileManager();
// Brings the program of a command line's first word to the front when one
// of its windows is open; 1 when found.
int ActivateRunningProgram(const char* line);
