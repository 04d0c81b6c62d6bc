// External commands: up to ten program lines with a comment, a run
// directory and switches, started on request.  A line is split into words
// before the current document's names are put into it, so that a name is
// always one argument of its own; only a command that asks for the shell
// runs its line through it, and there a name is never text of the line: the
// line refers to it in the program's environment.  A capturing command's
// output goes to CAPOUT.LOG in its run directory, made by the editor and
// given to the program as its output, which the editor opens as a document
// once the command ended.
#include "shell/tools/extcmds.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "editing/commands.h"
#include "editing/services.h"
#include "plat/kernel.h"
#include "plat/unicode.h"
#include "shell/cmdline.h"
#include "shell/frame.h"
#include "shell/messages.h"
#include "shell/services.h"
#include "shell/tools/extcmds.rh"
#include "textstore/document.h"
#include "win/commdlg.h"
#include "win/shell.h"
#include "textstore/dialogrun.h"
#include "textstore/errorlog.h"
#include "textstore/filepath.h"
#include "textstore/msgbox.h"
#include "textstore/opendoc.h"
#include "textstore/save.h"
#include "textstore/scratch.h"
#include "textstore/settings.h"
#include "textstore/trace.h"
#include "textstore/winutil.h"
#include "win/toolhelp.h"

[[maybe_unused]] static const char Version[] = "@(#)extcmds.cpp version=1";

static ExternalCommand* ExternalCommands;
static int CommandsChanged;
static char CapturedOutput[COMMAND_PATH_SIZE];
static char ArgumentText[ARGUMENT_SIZE];
static bool NotifyRegistered;

static const char* const RUN_TITLE = "コマンドの実行";
static const char* const CAPTURE_LOG = "CAPOUT.LOG";

// A capturing command's log, held open from its start to its end notice.
static HFILE CaptureFiles[EXTERNAL_COMMAND_COUNT] = {HFILE_ERROR, HFILE_ERROR, HFILE_ERROR, HFILE_ERROR, HFILE_ERROR,
                                                      HFILE_ERROR, HFILE_ERROR, HFILE_ERROR, HFILE_ERROR, HFILE_ERROR};

static void CloseCaptureFile(int n)
{
    if (CaptureFiles[n] != HFILE_ERROR) _lclose(CaptureFiles[n]);
    CaptureFiles[n] = HFILE_ERROR;
}

ExternalCommand* GetExternalCommand(int n)
{
    return ExternalCommands && n >= 0 && n < EXTERNAL_COMMAND_COUNT ? &ExternalCommands[n] : nullptr;
}

void MarkExternalCommandsChanged() { CommandsChanged = 1; }

// ---------------------------------------------------------------------------
// [Command] of VJW.INI

static const char* Section(bool& first)
{
    const char* s = first ? "Command" : "";
    first = false;
    return s;
}

static int TrueText(const char* text) { return strcasecmp(text, "TRUE") == 0; }

int LoadExternalCommands(Profile* profile)
{
    FreeExternalCommands();
    ExternalCommands = static_cast<ExternalCommand*>(GlobalAllocLock(GMEM_ZEROINIT, sizeof(ExternalCommand) * EXTERNAL_COMMAND_COUNT));
    if (!ExternalCommands) {
        LogInternalError(Version, __LINE__, "no memory for the external commands");
        return 0;
    }
    if (!profile) return 1;
    bool first = true;
    char key[16], value[256];
    for (int i = 0; i < EXTERNAL_COMMAND_COUNT; i++) {
        ExternalCommand& c = ExternalCommands[i];
        auto get = [&](const char* name) {
            std::snprintf(key, sizeof key, "%s%d", name, i + 1);
            value[0] = 0;
            ProfileGetString(profile, Section(first), key, value, sizeof value);
            return value;
        };
        StrCopyNDbcs(c.Command, get("Command"), sizeof c.Command);
        StrCopyNDbcs(c.Comment, get("Comment"), sizeof c.Comment);
        StrCopyNDbcs(c.Dir, get("Dir"), sizeof c.Dir);
        int save = std::atoi(get("Save"));
        c.Save = uint16_t(save >= 0 && save <= 2 ? save : 0);
        c.GetDos = uint16_t(TrueText(get("GetDos")));
        c.Shell = uint16_t(TrueText(get("Shell")));
    }
    return 1;
}

void SaveExternalCommands(Profile* profile)
{
    if (!CommandsChanged || !ExternalCommands || !profile) return;
    bool first = true;
    char key[16], number[8];
    for (int i = 0; i < EXTERNAL_COMMAND_COUNT; i++) {
        const ExternalCommand& c = ExternalCommands[i];
        auto put = [&](const char* name, const char* value) {
            std::snprintf(key, sizeof key, "%s%d", name, i + 1);
            ProfileSetString(profile, Section(first), key, value);
        };
        put("Command", c.Command);
        put("Comment", c.Comment);
        put("Dir", c.Dir);
        std::snprintf(number, sizeof number, "%u", unsigned(c.Save));
        put("Save", number);
        put("GetDos", c.GetDos ? "TRUE" : "FALSE");
        put("Shell", c.Shell ? "TRUE" : "FALSE");
    }
}

void FreeExternalCommands()
{
    if (!ExternalCommands) return;
    for (int i = 0; i < EXTERNAL_COMMAND_COUNT; i++) {
        std::free(ExternalCommands[i].CaptureDir);
        CloseCaptureFile(i);
    }
    GlobalUnlockFree(ExternalCommands);
    ExternalCommands = nullptr;
}

int IsExternalCommandDefined(int n)
{
    const ExternalCommand* c = GetExternalCommand(n);
    return c && c->Command[0] && c->Comment[0];
}

const char* ExternalCommandComment(int n)
{
    const ExternalCommand* c = GetExternalCommand(n);
    return c ? c->Comment : "";
}

const char* CapturedOutputPath() { return CapturedOutput; }

// ---------------------------------------------------------------------------
// Building the command line

// The parts of the current document's path that the place-holders insert,
// and the environment entry that carries each into a shell line; false for
// a character that is no place-holder.
static bool PlaceHolderValue(const Document* doc, char which, std::string* value, const char** entry)
{
    const std::string path = doc->Pathname ? doc->Pathname : "";
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    switch (which) {
    case 'p': *entry = "VJ_PATH"; *value = path; return true;
    case 'd': *entry = "VJ_DIR"; *value = slash == std::string::npos ? "" : path.substr(0, slash); return true;
    case 'f': *entry = "VJ_FILE"; *value = name; return true;
    case 'n': *entry = "VJ_NAME"; *value = dot == std::string::npos ? name : name.substr(0, dot); return true;
    case 'e': *entry = "VJ_EXT"; *value = dot == std::string::npos ? "" : name.substr(dot); return true;
    }
    value->clear();
    return false;
}

// The quoting the shell is in at a point of a line, followed through the
// line's characters as far as quotes nest: single and double quotes, "$( )"
// and "( )", back-quotes, "${ }" and comments.  A value never enters the
// line itself, only a reference to its environment entry, written so that
// the shell expands it as one word in the quoting it stands in.
struct ShellQuoting {
    std::string open;      // the quotes and groups open, innermost last
    bool escaped = false;  // the next character follows a backslash
    bool dollar = false;   // the last character was an unescaped '$'
    bool comment = false;  // in a comment, up to the end of the line
    bool wordStart = true; // the next character would begin a word

    char Innermost() const { return open.empty() ? ' ' : open.back(); }
    // The quoting that decides how a word is read: a "${ }" takes that of
    // what it stands in.
    char Quoting() const
    {
        for (size_t i = open.size(); i-- > 0;)
            if (open[i] != '{') return open[i];
        return ' ';
    }
    void Close() { open.pop_back(); }

    void Follow(char c)
    {
        const bool started = wordStart;
        wordStart = false;
        if (comment) {
            comment = c != '\n';
            wordStart = !comment;
            return;
        }
        const char in = Innermost();
        if (in == '\'') {
            if (c == '\'') Close();
            return;
        }
        if (escaped) {
            escaped = false;
            dollar = false;
            return;
        }
        const bool afterDollar = dollar;
        dollar = false;
        const bool doubled = Quoting() == '"';
        if (!doubled && std::strchr(" \t\n;&|()", c)) wordStart = true;
        switch (c) {
        case '\\': escaped = true; break;
        case '$': dollar = true; break;
        case '#':
            if (started && !doubled && in != '{') comment = true;
            break;
        case '`':
            if (in == '`') Close();
            else open += '`';
            break;
        case '"':
            if (in == '"') Close();
            else open += '"';
            break;
        case '\'':
            if (!doubled) open += '\'';
            break;
        case '(':
            if (afterDollar || !doubled) open += '(';
            break;
        case ')':
            if (in == '(') Close();
            break;
        case '{':
            if (afterDollar) open += '{';
            break;
        case '}':
            if (in == '{') Close();
            break;
        }
    }

    std::string Reference(const char* entry)
    {
        const std::string ref = std::string("${") + entry + "}";
        std::string out;
        // A backslash before the place-holder would take the reference's
        // first character: a line continuation after it is dropped instead.
        if (escaped) out += '\n';
        const char q = Quoting();
        // "$" just before: closing and reopening keeps it a '$' of its own.
        if (dollar && q == '"') out += "\"\"";
        escaped = dollar = comment = wordStart = false;
        if (q == '"') return out + ref;
        if (q == '\'') return out + "'\"" + ref + "\"'";
        return out + '"' + ref + '"';
    }

    // What a character leaves in the word after the shell took its quotes
    // off, followed first: false when it expands into what cannot be known
    // here (a "$" or a back-quote).
    bool FollowLiteral(char c, std::string* literal)
    {
        const char in = Innermost();
        bool known = true;
        if (in == '\'') {
            if (c != '\'') *literal += c;
        } else if (escaped) {
            if (in != '"') {
                if (c != '\n') *literal += c;
            } else {
                if (!std::strchr("$`\"\\\n", c)) *literal += '\\';
                *literal += c;
            }
        } else if (c == '$' || c == '`') {
            known = false;
        } else if (c != '\\' && c != '"' && !(c == '\'' && in != '"')) {
            *literal += c;
        }
        Follow(c);
        return known;
    }
};

// Text written where the shell stands in the quoting q, which the shell
// hands on as it is.
static std::string QuotedFor(char q, const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (q == '"' && std::strchr("$`\"\\", c)) out += '\\';
        if (q != '"' && c == '\'') out += "'\\'";
        out += c;
    }
    return q == '"' || q == '\'' ? out : "'" + out + "'";
}

// The shells that run a text of their own as a program ("sh -c text"),
// besides the shell's "eval".
static bool IsShellProgram(const std::string& word)
{
    const size_t slash = word.rfind('/');
    const std::string name = slash == std::string::npos ? word : word.substr(slash + 1);
    for (const char* shell : {"sh", "bash", "dash", "ksh", "zsh"})
        if (name == shell) return true;
    return false;
}

// How many words of a line name a second shell, wherever they stand.
static int SecondShellMarks(const std::string& line)
{
    int marks = 0;
    std::string token;
    for (size_t i = 0; i <= line.size(); i++) {
        const uint8_t c = i < line.size() ? uint8_t(line[i]) : ' ';
        if (std::isalnum(c) || c >= 0x80 || std::strchr("_./-", char(c))) {
            token += char(c);
            if (IsDBCSLeadByte(c) && i + 1 < line.size()) token += line[++i];
            continue;
        }
        if (IsShellProgram(token) || token == "eval") marks++;
        token.clear();
    }
    return marks;
}

// Where a place-holder stands in a line that may hand text to a second
// shell.
enum PlaceRole {
    PLACE_PLAIN,    // an argument that no shell reads again
    PLACE_PROGRAM,  // in the program text of "sh -c" or of "eval"
    PLACE_CHECKED,  // no telling: a value a shell acts on is refused
};

// The words of the simple command read so far, each as the program gets it.
struct SimpleCommand {
    std::vector<std::string> words;

    // The role of the next word, which begins with `first`, in a line with
    // `marks` names of a second shell.  Only one "sh -c" or "eval" can be
    // followed; more, or one the command does not start with, leave it
    // untold.
    PlaceRole RoleOfNext(char first, int marks) const
    {
        if (marks == 0) return PLACE_PLAIN;
        size_t k = 0;
        while (k < words.size() && (words[k] == "exec" || words[k].find('=') != std::string::npos)) k++;
        if (marks > 1 || k == words.size()) return PLACE_CHECKED;
        if (words[k] == "eval") return PLACE_PROGRAM;
        if (!IsShellProgram(words[k])) return PLACE_CHECKED;
        bool text = false, optionsDone = false, optionArgument = false;
        int operands = 0;
        for (size_t i = k + 1; i < words.size(); i++) {
            const std::string& w = words[i];
            if (optionArgument) {
                optionArgument = false;
            } else if (!optionsDone && w == "--") {
                optionsDone = true;
            } else if (!optionsDone && w.size() > 1 && (w[0] == '-' || w[0] == '+')) {
                // A long option may take the next word: no telling then.
                if (w[1] == '-') return PLACE_CHECKED;
                text |= w[0] == '-' && w.find('c') != std::string::npos;
                optionArgument = w.back() == 'o';
            } else {
                optionsDone = true;
                operands++;
            }
        }
        if (optionArgument || (!optionsDone && (first == '-' || first == '+'))) return PLACE_CHECKED;
        if (text && operands == 0) return PLACE_PROGRAM;
        // A script's name, or an argument that the text reads as "$1".
        return PLACE_PLAIN;
    }
};

// Characters on which a shell acts.
static bool ShellActsOn(const std::string& value) { return value.find_first_of("$`;|&<>\n") != std::string::npos; }

CommandLineResult ExpandCommandLine(const char* command, bool shell, const Document* doc, CommandLine* line)
{
    // "COMMAND.COM /c line" asks for the shell whatever the switch says.
    std::string text = command;
    std::string rest;
    if (plat::DosShellLine(text, &rest)) {
        shell = true;
        text = rest;
    }
    // Without the shell the template is taken apart first and each value
    // becomes part of one word, passed whole; with it, the line refers to
    // the values, which the program gets in its environment.  In the
    // program text of a second shell the reference is written for that
    // shell to expand.
    line->shell = shell;
    line->words.clear();
    line->environment.clear();
    std::vector<std::string> pieces;
    if (shell) pieces.push_back(text);
    else pieces = plat::CommandLineWords(text);
    const int marks = SecondShellMarks(text);
    size_t expanded = pieces.empty() ? 0 : pieces.size() - 1;
    ShellQuoting quoting;  // of the line, with the shell
    ShellQuoting inner;    // of the program text of the second shell
    SimpleCommand simple;
    std::string current;   // the word being read, as the program gets it
    bool inWord = false, known = true;
    PlaceRole role = PLACE_PLAIN;
    // A word begins: its role comes from the words before it.
    auto begin = [&](char first) {
        const bool eval = role == PLACE_PROGRAM && !simple.words.empty() && simple.words[0] == "eval";
        inWord = true;
        current.clear();
        known = true;
        role = simple.RoleOfNext(first, marks);
        if (role != PLACE_PROGRAM) return;
        if (eval) inner.Follow(' ');
        else inner = ShellQuoting{};
    };
    // A word ends; false when the program text it was leaves a quote open.
    auto end = [&]() {
        if (!inWord) return true;
        inWord = false;
        simple.words.push_back(current);
        return role != PLACE_PROGRAM || !known || inner.open.empty() || simple.words[0] == "eval";
    };
    for (const std::string& piece : pieces) {
        std::string word;
        if (!shell) {
            simple.words.resize(&piece - pieces.data());
            begin(piece.empty() ? ' ' : piece[0]);
        }
        for (size_t i = 0; i < piece.size(); i++) {
            const char c = piece[i];
            const bool top = quoting.open.empty() || (quoting.open.size() == 1 && quoting.Innermost() == '"') ||
                             (quoting.open.size() == 1 && quoting.Innermost() == '\'');
            if (c != '%' || i + 1 >= piece.size() || piece[i + 1] == '%') {
                const bool dbcs = IsDBCSLeadByte(uint8_t(c)) && i + 1 < piece.size();
                const std::string bytes = piece.substr(i, dbcs ? 2 : 1);
                if (c == '%') i++;
                if (dbcs) i++;
                word += bytes;
                expanded += bytes.size();
                // A double-byte character is text, whatever its bytes.
                const char as = dbcs ? 'a' : c;
                if (!shell) {
                    current += bytes;
                    if (role == PLACE_PROGRAM)
                        for (char b : bytes) inner.Follow(dbcs ? 'a' : b);
                    continue;
                }
                if (quoting.open.empty() && !quoting.escaped && !quoting.comment && std::strchr(" \t\n;&|()<>", as)) {
                    if (!end()) return LINE_UNBALANCED;
                    if (std::strchr(";&|()\n", as)) simple.words.clear();
                    quoting.Follow(as);
                    continue;
                }
                if (quoting.comment) {
                    quoting.Follow(as);
                    if (as == '\n' && !end()) return LINE_UNBALANCED;
                    if (as == '\n') simple.words.clear();
                    continue;
                }
                if (!inWord) begin(c);
                std::string literal;
                if (!top) {
                    known = false;
                    quoting.Follow(as);
                } else {
                    known &= quoting.FollowLiteral(as, &literal);
                }
                if (dbcs) literal = bytes;
                current += literal;
                if (role == PLACE_PROGRAM)
                    for (char b : literal) inner.Follow(dbcs ? 'a' : b);
                continue;
            }
            const char which = piece[++i];
            if (!doc) return LINE_STOPPED;
            if (!doc->Pathname || std::strcmp(doc->Pathname, "(無題)") == 0) return LINE_UNTITLED;
            std::string value;
            const char* entry = nullptr;
            if (!PlaceHolderValue(doc, which, &value, &entry)) continue;
            expanded += value.size();
            if (expanded > MAX_EXPANDED_LINE) return LINE_STOPPED;
            if (shell && !inWord && !quoting.comment) begin('%');
            PlaceRole here = role;
            if (shell && (!top || !known || quoting.escaped || quoting.dollar)) here = marks ? PLACE_CHECKED : PLACE_PLAIN;
            if (here == PLACE_CHECKED && ShellActsOn(value)) return LINE_UNSAFE_VALUE;
            current += 'x';
            if (here == PLACE_PROGRAM) {
                const std::string reference = inner.Reference(entry);
                word += shell ? QuotedFor(quoting.Quoting(), reference) : reference;
            } else if (!shell) {
                word += value;
                continue;
            } else {
                word += quoting.Reference(entry);
            }
            const std::string setting = std::string(entry) + "=" + value;
            bool seen = false;
            for (const std::string& e : line->environment) seen |= e == setting;
            if (!seen) line->environment.push_back(setting);
        }
        if (!end()) return LINE_UNBALANCED;
        line->words.push_back(word);
    }
    if (shell && !quoting.open.empty()) return LINE_UNBALANCED;
    if (line->words.empty()) return LINE_TOO_LONG;
    if (expanded > MAX_EXPANDED_LINE) return LINE_TOO_LONG;
    return LINE_OK;
}

std::string ProgramLine(const CommandLine& line)
{
    if (line.shell) return "COMMAND.COM /c " + (line.words.empty() ? std::string() : line.words[0]);
    std::string text;
    for (const std::string& w : line.words) {
        if (!text.empty()) text += ' ';
        text += '"' + w + '"';
    }
    return text;
}

// ---------------------------------------------------------------------------
// The arguments dialog

static BOOL CALLBACK ArgumentsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        SetProductCaption(dialog);
        SetDlgItemText(dialog, IDC_ARGS_COMMAND, ArgumentText);
        SetDlgItemText(dialog, IDC_ARGS_DIR, reinterpret_cast<const char*>(lParam));
        SendDlgItemMessage(dialog, IDC_ARGS_FIELD, EM_LIMITTEXT, ARGUMENT_SIZE - 1, 0);
        SetDlgItemText(dialog, IDC_ARGS_FIELD, "");
        return TRUE;
    case WM_COMMAND:
        if (wParam == IDOK) {
            GetDlgItemText(dialog, IDC_ARGS_FIELD, ArgumentText, ARGUMENT_SIZE);
            EndDialog(dialog, 1);
            return TRUE;
        }
        if (wParam == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

// Asks for the "<>" arguments and puts them into the command; 0 when
// cancelled, -1 when the command grew too long.
static int AskArguments(ExternalCommand& c, std::string* command)
{
    const size_t at = command->find("<>");
    if (at == std::string::npos) return 1;
    std::string shown = *command;
    shown.replace(at, 2, "△");
    StrCopyNDbcs(ArgumentText, shown.c_str(), ARGUMENT_SIZE);
    const char* dir = c.Dir[0] ? c.Dir : StartDirectory;
    HWND owner = GetActiveWindow();
    if (RunDialogParam(ArgumentsDlgProc, IDD_ARGUMENTS, owner ? owner : FrameWindow, LPARAM(dir)) != 1) return 0;
    if (command->size() - 2 + std::strlen(ArgumentText) > MAX_ARGUMENT_LINE) return -1;
    command->replace(at, 2, ArgumentText);
    return 1;
}

// ---------------------------------------------------------------------------
// Running a command

static bool SaveBeforeRun(const ExternalCommand& c)
{
    if (c.Save == 1) {
        for (int i = 0; i < 20; i++) {
            Document* doc = &DocumentTable[i];
            if (!doc->Window || !doc->Modified) continue;
            if (SaveDocument(doc, nullptr)) return false;
        }
    } else if (c.Save == 2) {
        Document* doc = MakeActiveDocumentCurrent();
        if (doc && doc->BufferKind == 0 && doc->Modified && SaveDocument(doc, nullptr))
            return false;
    }
    return true;
}

// The run directory, made current; false when "%d" has no document or the
// directory grows too long.
static bool EnterRunDirectory(ExternalCommand& c, const Document* doc, bool capturing)
{
    char dir[COMMAND_PATH_SIZE];
    if (!c.Dir[0]) {
        StrCopyN(dir, StartDirectory, sizeof dir);
    } else if (const char* mark = std::strstr(c.Dir, "%d")) {
        if (!doc || !doc->Pathname) return false;
        std::string docDir = doc->Pathname;
        const size_t slash = docDir.rfind('/');
        docDir = slash == std::string::npos ? "" : docDir.substr(0, slash);
        if (docDir.size() == 2 && docDir[1] == ':' && std::strcmp(c.Dir, "%d") == 0) docDir += '/';
        if (docDir.empty() && std::strcmp(c.Dir, "%d") == 0) docDir = "/";
        const size_t head = size_t(mark - c.Dir);
        if (head + docDir.size() + std::strlen(mark + 2) > MAX_RUN_DIRECTORY) return false;
        std::snprintf(dir, sizeof dir, "%.*s%s%s", int(head), c.Dir, docDir.c_str(), mark + 2);
    } else {
        StrCopyN(dir, c.Dir, sizeof dir);
    }
    CanonicalizePath(dir);
    SetCurrentDir(dir);
    std::free(c.CaptureDir);
    c.CaptureDir = capturing ? strdup(dir) : nullptr;
    return true;
}

static void RegisterTaskNotify();

// The log of the capturing commands: CAPOUT.LOG in the run directory kept,
// or in the start directory.
static void CaptureLogPath(const char* dir, char* path)
{
    StrCopyN(path, dir ? dir : StartDirectory, COMMAND_PATH_SIZE - 16);
    AddTrailingSlash(path);
    std::strcat(path, CAPTURE_LOG);
    CanonicalizePath(path);
}

int RunExternalCommand(int n)
{
    ExternalCommand* c = GetExternalCommand(n);
    if (!c || !c->Command[0] || !c->Comment[0]) return 1;
    std::string command = c->Command;
    switch (AskArguments(*c, &command)) {
    case 0: return 2;
    case -1: return 1;
    }
    // A PIF file is started as it is; everything else that captures runs
    // with its output going into the log.
    const std::vector<std::string> templateWords = plat::CommandLineWords(command);
    std::string first = templateWords.empty() ? "" : templateWords[0];
    for (char& ch : first) ch = char(std::toupper(uint8_t(ch)));
    const bool capturing = c->GetDos != 0;
    const bool redirect = capturing && first.find(".PIF") == std::string::npos;

    if (!SaveBeforeRun(*c)) return 2;
    Document* doc = MakeActiveDocumentCurrent();
    if (!EnterRunDirectory(*c, doc, capturing)) return 2;

    CommandLine line;
    switch (ExpandCommandLine(command.c_str(), c->Shell != 0, doc, &line)) {
    case LINE_OK: break;
    case LINE_UNTITLED:
        MessageDialogPrintf(RUN_TITLE, MD_OK, 0, "%s", "コマンドを実行できません");
        return 1;
    case LINE_STOPPED: return 2;
    case LINE_TOO_LONG: return 1;
    case LINE_UNBALANCED:
        MessageDialogPrintf(RUN_TITLE, MD_OK, 0, "%s\n引用符か括弧が閉じていません\nコマンドを実行できません", command.c_str());
        return 1;
    case LINE_UNSAFE_VALUE:
        MessageDialogPrintf(RUN_TITLE, MD_OK, 0,
                            "%s\n%s\nファイル名にシェルが解釈する文字があるためコマンドを実行できません",
                            command.c_str(), doc && doc->Pathname ? doc->Pathname : "");
        return 1;
    }
    const std::string shown = ProgramLine(line);
    DebugPrintf("exec %s ", shown.c_str());

    // The output goes straight into the log, which the editor makes itself.
    CloseCaptureFile(n);
    HFILE log = HFILE_ERROR;
    if (redirect) {
        char path[COMMAND_PATH_SIZE];
        CaptureLogPath(c->CaptureDir, path);
        ExactNames exact;
        if (unsigned error = plat::CreateOwnFile(path, &log)) {
            std::free(c->CaptureDir);
            c->CaptureDir = nullptr;
            MessageDialogPrintf(RUN_TITLE, MD_OK, 0, "%s\nコマンドを実行できません(CODE=%d)", path, int(error));
            return 1;
        }
    }
    const plat::ProgramStart start{line.words, line.shell, line.environment, log};
    UINT result = plat::StartProgram(start);
    if (result >= 32) {
        CaptureFiles[n] = log;
        c->Task = FindTaskByInstance(HINSTANCE(result));
        RegisterTaskNotify();
        return 0;
    }
    if (log != HFILE_ERROR) _lclose(log);
    c->Task = 0;
    std::free(c->CaptureDir);
    c->CaptureDir = nullptr;
    // A program that runs only once is brought to the front instead.
    if (result == 16 && ActivateRunningProgram(shown.c_str())) return 0;
    MessageDialogPrintf(RUN_TITLE, MD_OK, 0, "%s\nコマンドを実行できません(CODE=%d)", shown.c_str(), int(result));
    return 1;
}

int ExecExternalCommand(int n)
{
    int result = RunExternalCommand(n);
    ResetCurrentDir();
    return result;
}

// ---------------------------------------------------------------------------
// The exit notice

// Runs inside the exit of another task: it only tells the frame.  It
// answers 0, so that every other listener hears of the exit too.
static BOOL NotifyCallbackProc(WORD id, DWORD)
{
    if (id == NFY_EXITTASK && FrameWindow) PostMessage(FrameWindow, WM_EXTERNAL_COMMAND_EXITED, WPARAM(GetCurrentTask()), 0);
    return FALSE;
}

static void RegisterTaskNotify()
{
    if (NotifyRegistered) return;
    NotifyRegistered = NotifyRegister(0, NotifyCallbackProc, NF_NORMAL) != 0;
}

void UnregisterTaskNotify()
{
    if (!NotifyRegistered) return;
    NotifyUnRegister(0);
    NotifyRegistered = false;
}

// The log is written by Linux programs in UTF-8; the editor reads it as
// Shift-JIS.  A log that is not UTF-8 (or has no Shift-JIS form) stays.  It
// is rewritten through the handle the command wrote to, never by its name.
static void ConvertCaptureLog(HFILE file)
{
    std::string text;
    char buffer[4096];
    if (_llseek(file, 0, FILE_BEGIN) != 0) return;
    for (UINT n; (n = _lread(file, buffer, sizeof buffer)) != 0 && n != UINT(HFILE_ERROR);) text.append(buffer, n);
    std::string sjis;
    if (!plat::Utf8ToSjis(text, &sjis) || sjis == text) return;
    if (_llseek(file, 0, FILE_BEGIN) != 0) return;
    if (_lwrite(file, sjis.data(), UINT(sjis.size())) != UINT(sjis.size())) return;
    _chsize(file, LONG(sjis.size()));
}

void OnExternalCommandExited(HTASK task)
{
    if (!ExternalCommands || !task) return;
    for (int i = 0; i < EXTERNAL_COMMAND_COUNT; i++) {
        ExternalCommand& c = ExternalCommands[i];
        if (c.Task != task) continue;
        c.Task = 0;
        const HFILE log = CaptureFiles[i];
        CaptureFiles[i] = HFILE_ERROR;
        if (!c.GetDos) {
            if (log != HFILE_ERROR) _lclose(log);
            return;
        }
        char path[COMMAND_PATH_SIZE];
        CaptureLogPath(c.CaptureDir, path);
        std::free(c.CaptureDir);
        c.CaptureDir = nullptr;
        StrCopyN(CapturedOutput, path, sizeof CapturedOutput);
        if (log != HFILE_ERROR) {
            ConvertCaptureLog(log);
            _lclose(log);
        }
        DebugPrintf("capout=[%s]", CapturedOutput);
        BeepUnlessMuted();
        return;
    }
}

// ---------------------------------------------------------------------------
// Finding a program that runs already

int ActivateRunningProgram(const char* line)
{
    const std::vector<std::string> words = plat::CommandLineWords(line ? line : "");
    if (words.empty()) return 0;
    std::string name = words[0];
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const size_t dot = name.find('.');
    if (dot != std::string::npos) name.erase(dot);
    if (name.empty()) return 0;
    HWND w = GetWindow(GetDesktopWindow(), GW_CHILD);
    for (int i = 0; w && i < 1001; i++, w = GetWindow(w, GW_HWNDNEXT)) {
        TASKENTRY entry{};
        entry.dwSize = sizeof entry;
        const HTASK task = GetWindowTask(w);
        if (!task || !TaskFindHandle(&entry, task)) continue;
        if (strcasecmp(entry.szModule, name.c_str()) != 0) continue;
        HWND popup = GetLastActivePopup(w);
        SetActiveWindow(popup ? popup : w);
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Choosing a file

static const char DEFAULT_FILTER[] = "実行ファイル(*.exe;*.com;*.bat)\0*.EXE;*.COM;*.BAT\0ﾌｧｲﾙ(*.*)\0*.*\0";

BOOL BrowseForFile(HWND owner, const char* directory, const char* file, const char* title, char* buffer,
                   const char* filter)
{
    StrCopyN(buffer, file ? file : "", COMMAND_FILE_SIZE);
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter ? filter : DEFAULT_FILTER;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = COMMAND_FILE_SIZE;
    ofn.lpstrInitialDir = directory && directory[0] ? directory : nullptr;
    ofn.lpstrTitle = title;
    ofn.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    const BOOL chosen = GetOpenFileName(&ofn);
    if (!chosen) buffer[0] = 0;
    return chosen;
}

// ---------------------------------------------------------------------------
// The command list and the command settings

static int ChosenCommand;

struct HelpLine {
    int Id;
    const char* Text;
};
static const HelpLine COMMAND_HELP[] = {
    {IDC_CMD_COMMENT, "コマンドについての説明を入力してください"},
    {IDC_CMD_COMMAND, "コマンド及び引数"},
    {IDC_CMD_DIR, "コマンド実行前に移動するディレクトリ(ドラッグ & ドロップ可能)"},
    {IDC_CMD_GETDOS, "DOS の画面出力を取り込む　DOSコマンドを実行するときのみ指定可能"},
    {IDC_CMD_SAVE_NONE, "コマンド実行前に何もしない"},
    {IDC_CMD_SAVE_ALL, "コマンド実行前に変更した文書を全部保存"},
    {IDC_CMD_SAVE_CURRENT, "コマンド実行前に編集中の文書を保存"},
    {IDC_CMD_SHELL, "シェル(command.com)を使用してコマンドを実行"},
};

static BOOL CALLBACK ExternalCommandDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    static HWND focus;
    ExternalCommand* c = GetExternalCommand(ChosenCommand);
    switch (message) {
    case WM_INITDIALOG:
        focus = 0;
        SetProductCaption(dialog);
        if (!c) return TRUE;
        SendDlgItemMessage(dialog, IDC_CMD_COMMENT, EM_LIMITTEXT, sizeof c->Comment - 1, 0);
        SendDlgItemMessage(dialog, IDC_CMD_COMMAND, EM_LIMITTEXT, sizeof c->Command - 1, 0);
        SendDlgItemMessage(dialog, IDC_CMD_DIR, EM_LIMITTEXT, sizeof c->Dir - 1, 0);
        SetDlgItemText(dialog, IDC_CMD_COMMENT, c->Comment);
        SetDlgItemText(dialog, IDC_CMD_COMMAND, c->Command);
        SetDlgItemText(dialog, IDC_CMD_DIR, c->Dir);
        DragAcceptFiles(GetDlgItem(dialog, IDC_CMD_DIR), TRUE);
        CheckDlgButton(dialog, IDC_CMD_GETDOS, c->GetDos ? 1 : 0);
        CheckDlgButton(dialog, IDC_CMD_SHELL, c->Shell ? 1 : 0);
        CheckRadioButton(dialog, IDC_CMD_SAVE_NONE, IDC_CMD_SAVE_CURRENT, IDC_CMD_SAVE_NONE + (c->Save <= 2 ? c->Save : 0));
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            if (c) {
                CommandsChanged = 1;
                GetDlgItemText(dialog, IDC_CMD_COMMENT, c->Comment, sizeof c->Comment);
                GetDlgItemText(dialog, IDC_CMD_COMMAND, c->Command, sizeof c->Command);
                GetDlgItemText(dialog, IDC_CMD_DIR, c->Dir, sizeof c->Dir);
                c->GetDos = uint16_t(IsDlgButtonChecked(dialog, IDC_CMD_GETDOS) ? 1 : 0);
                c->Shell = uint16_t(IsDlgButtonChecked(dialog, IDC_CMD_SHELL) ? 1 : 0);
                c->Save = IsDlgButtonChecked(dialog, IDC_CMD_SAVE_NONE)  ? 0
                          : IsDlgButtonChecked(dialog, IDC_CMD_SAVE_ALL) ? 1
                          : IsDlgButtonChecked(dialog, IDC_CMD_SAVE_CURRENT) ? 2
                                                                            : 0;
            }
            LastDialogCloseId = IDOK;
            EndDialog(dialog, 1);
            return TRUE;
        case IDCANCEL:
            LastDialogCloseId = IDCANCEL;
            EndDialog(dialog, -1);
            return TRUE;
        case IDC_CMD_BROWSE: {
            char file[COMMAND_FILE_SIZE];
            if (BrowseForFile(dialog, "", "", "ファイル名の参照", file, nullptr) && file[0])
                SetDlgItemText(dialog, IDC_CMD_COMMAND, file);
            return TRUE;
        }
        }
        break;
    case WM_DIALOG_IDLE: {
        const HWND before = focus;
        const int id = GetNewFocusId(dialog, &focus);
        if (focus == before) return TRUE;
        const char* text = "";
        for (const HelpLine& h : COMMAND_HELP)
            if (h.Id == id) text = h.Text;
        SetDlgItemText(dialog, IDC_DIALOG_STATUSBAR, text);
        return TRUE;
    }
    }
    return FALSE;
}

static void FillCommandList(HWND dialog)
{
    HWND list = GetDlgItem(dialog, IDC_CMD_LIST);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    char item[96];
    for (int i = 0; i < EXTERNAL_COMMAND_COUNT; i++) {
        std::snprintf(item, sizeof item, "%d:%s", (i + 1) % 10, ExternalCommandComment(i));
        SendMessage(list, LB_ADDSTRING, 0, LPARAM(item));
    }
    SendMessage(list, LB_SETCURSEL, WPARAM(ChosenCommand), 0);
    EnableDlgItem(dialog, IDC_CMD_RUN, IsExternalCommandDefined(ChosenCommand));
}

static int SelectedCommand(HWND dialog)
{
    const int i = int(SendDlgItemMessage(dialog, IDC_CMD_LIST, LB_GETCURSEL, 0, 0));
    return i >= 0 && i < EXTERNAL_COMMAND_COUNT ? i : 0;
}

static void SetUpCommand(HWND dialog)
{
    ChosenCommand = SelectedCommand(dialog);
    SetFocus(GetDlgItem(dialog, IDC_CMD_LIST));
    if (RunDialog(ExternalCommandDlgProc, IDD_COMMAND_SETTINGS, dialog) != 1) return;
    LabelCancelAsClose(dialog);
    FillCommandList(dialog);
}

static BOOL CALLBACK ExternalCommandListDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        SetProductCaption(dialog);
        ChosenCommand = 0;
        SubclassImeOffEdit(GetDlgItem(dialog, IDC_CMD_LIST));
        FillCommandList(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_CMD_LIST:
            if (HIWORD(lParam) == LBN_SELCHANGE) EnableDlgItem(dialog, IDC_CMD_RUN, IsExternalCommandDefined(SelectedCommand(dialog)));
            else if (HIWORD(lParam) == LBN_DBLCLK) SetUpCommand(dialog);
            return TRUE;
        case IDOK: SetUpCommand(dialog); return TRUE;
        case IDC_CMD_RUN: {
            const int n = SelectedCommand(dialog);
            switch (ExecExternalCommand(n)) {
            case 0:
                LastDialogCloseId = IDC_CMD_RUN;
                EndDialog(dialog, -1);
                break;
            case 1: SetUpCommand(dialog); break;
            }
            return TRUE;
        }
        case IDCANCEL:
            LastDialogCloseId = IDCANCEL;
            EndDialog(dialog, -1);
            return TRUE;
        }
        break;
    case WM_ENTERIDLE:
        // The frame tells a waiting dialog once, until it sees other input.
        if (FrameWindow) SendMessage(FrameWindow, WM_ENTERIDLE, wParam, lParam);
        return TRUE;
    }
    return FALSE;
}

void ExecCommandSet(Document*)
{
    Document* doc = ActiveDocumentWindow ? DocumentFromWindow(ActiveDocumentWindow) : nullptr;
    const int open = doc ? SetDocumentImeOpen(doc, 0) : 0;
    RunDialog(ExternalCommandListDlgProc, IDD_COMMAND_LIST, FrameWindow);
    if (doc && open) SetDocumentImeOpen(doc, 1);
}

// ---------------------------------------------------------------------------
// Command handlers

void ExecCommand1(Document*) { ExecExternalCommand(0); }
void ExecCommand2(Document*) { ExecExternalCommand(1); }
void ExecCommand3(Document*) { ExecExternalCommand(2); }
void ExecCommand4(Document*) { ExecExternalCommand(3); }
void ExecCommand5(Document*) { ExecExternalCommand(4); }
void ExecCommand6(Document*) { ExecExternalCommand(5); }
void ExecCommand7(Document*) { ExecExternalCommand(6); }
void ExecCommand8(Document*) { ExecExternalCommand(7); }
void ExecCommand9(Document*) { ExecExternalCommand(8); }
void ExecCommand10(Document*) { ExecExternalCommand(9); }

void ExecCommandGetDos(Document*)
{
    if (CapturedOutput[0]) OpenDocument(CapturedOutput, 6, 0);
}


int RunFileManager()
{
    char list[sizeof CommonSettings.FileManName + 1];
    StrCopyN(list, CommonSettings.FileManName, sizeof list);
    for (char* p = list; *p;) {
        char* end = std::strchr(p, ',');
        if (end) *end = 0;
        if (*p) {
            UINT result = WinExec(p, SW_SHOW);
            if (result >= 32) return int(result);
        }
        if (!end) break;
        p = end + 1;
    }
    return 0;
}

void ExecFileManager(Document*)
{
    if (RunFileManager() && CommonSettings.FileManIcon && FrameWindow) ShowWindow(FrameWindow, SW_MINIMIZE);
}
