// Help: the program's help file at its contents, a keyword or a context;
// the help files of the settings and of the document's mode; explanations
// from the keyword file; and the user help text files, whose sections are
// headed by a word in square brackets.
#include "shell/tools/help.h"
#include "shell/services.h"

#include <cstdio>
#include <cstring>

#include "display/services.h"
#include "editing/commands.h"
#include "editing/select.h"
#include "macrohost/macrocmds.h"
#include "search/wordsearch.h"
#include "shell/tools/help.rh"
#include "textstore/dialogrun.h"
#include "textstore/errorlog.h"
#include "textstore/linereader.h"
#include "textstore/scratch.h"
#include "textstore/settings.h"
#include "textstore/winutil.h"
#include "common/wstr.h"
#include "win.h"

// Serves help commands either by calling WinHelp or by looking a word up in a text file. The
// WinHelp commands pass through OpenProgramHelp for the program's own file and HelpWithFile for
// the configured ones. The text lookups first take a word from the document with HelpWord, then
// open the named file and read it line by line; the answer goes to the status bar or, for a longer
// section, to a modal dialog. An empty file name or the lack of a word ends a lookup silently,
// while an unreadable file or an unknown word is reported.
[[maybe_unused]] static const char Version[] = "@(#)help.cpp version=1";

static const char* const PROGRAM_HELP = "VJW.HLP";
inline constexpr int HELP_WORD_SIZE = 236;
inline constexpr int CURSOR_WORD_SIZE = 64;
// Larger than the longest entry can get: 19980 bytes, one more line of up to 511, and the closing
// line with its terminator (8) make 20499.
inline constexpr uint16_t ENTRY_BLOCK_SIZE = 20580;
inline constexpr size_t ENTRY_LIMIT = 19980;
inline constexpr int HELP_LINE_SIZE = 512;

// ---------------------------------------------------------------------------
// The program's help file

void OpenProgramHelp(UINT command, ULONG_PTR data)
{
    char previous[512];
    // If the old directory cannot be read, nothing is put back and the program directory stays
    // current after the call.
    const bool kept = GetCurrentDir(previous, sizeof previous) != nullptr;
    SetCurrentDir(GetProgramDirectory());
    WinHelp(FrameWindow, PROGRAM_HELP, command, data);
    if (kept) SetCurrentDir(previous);
}

void OpenContextHelp(uint16_t context)
{
    if (context) OpenProgramHelp(HELP_CONTEXT, context);
}

// Ids up to 6000 serve directly as context numbers of the help file; larger ones go to the macro
// command help. Id 0 does nothing.
void OpenCommandHelp(unsigned id)
{
    if (id == 0) return;
    if (id <= 6000) OpenProgramHelp(HELP_CONTEXT, id);
    else ShowMacroCommandHelp(id);
}

void OpenHelpKeyword(const char* keyword) { OpenProgramHelp(HELP_PARTIALKEY, ULONG_PTR(keyword)); }

void CloseProgramHelp() { WinHelp(FrameWindow, PROGRAM_HELP, HELP_QUIT, 0); }

void Help(Document*) { OpenProgramHelp(HELP_CONTENTS, 0); }
void HelpIndex(Document*) { OpenProgramHelp(HELP_CONTENTS, 0); }
void HelpKeyWord(Document*) { OpenHelpKeyword(""); }

// ---------------------------------------------------------------------------
// Help files of the mode and of the settings

// Help file index of the document's mode, or of the settings without a
// document: its contents, or a search for the word at the cursor.
static void HelpWithFile(Document* doc, int index, UINT command)
{
    // The order gives index its meaning: 0 to 4 for the commands numbered 1 to 5. Callers must
    // keep index in that range.
    const char* const common[] = {CommonSettings.Help0, CommonSettings.Help1, CommonSettings.Help2,
                                  CommonSettings.Help3, CommonSettings.Help4};
    const char* name = doc ? doc->HelpFileName[index] : common[index];
    if (!name || !name[0]) return;
    if (command == HELP_CONTENTS) {
        WinHelp(FrameWindow, name, HELP_CONTENTS, 0);
        return;
    }
    char word[CURSOR_WORD_SIZE];
    int16_t count = 0;
    // A keyword search needs a cursor, so without a document, or with no word at the cursor, the
    // help file is not opened at all.
    if (!doc || !GetWordAtCursor(doc, &count, word, sizeof word, 1)) return;
    WinHelp(FrameWindow, name, HELP_PARTIALKEY, ULONG_PTR(word));
}

void Help1(Document* doc) { if (doc) HelpWithFile(doc, 0, HELP_CONTENTS); }
void Help2(Document* doc) { if (doc) HelpWithFile(doc, 1, HELP_CONTENTS); }
void Help3(Document* doc) { if (doc) HelpWithFile(doc, 2, HELP_CONTENTS); }
void Help4(Document* doc) { if (doc) HelpWithFile(doc, 3, HELP_CONTENTS); }
void Help5(Document* doc) { if (doc) HelpWithFile(doc, 4, HELP_CONTENTS); }
void HelpOnCursor1(Document* doc) { if (doc) HelpWithFile(doc, 0, HELP_PARTIALKEY); }
void HelpOnCursor2(Document* doc) { if (doc) HelpWithFile(doc, 1, HELP_PARTIALKEY); }
void HelpOnCursor3(Document* doc) { if (doc) HelpWithFile(doc, 2, HELP_PARTIALKEY); }
void HelpOnCursor4(Document* doc) { if (doc) HelpWithFile(doc, 3, HELP_PARTIALKEY); }
void HelpOnCursor5(Document* doc) { if (doc) HelpWithFile(doc, 4, HELP_PARTIALKEY); }
// The HelpAll commands ignore the document they are given and pass null, which selects the
// settings' files even while a document with its own help files is open.
void HelpAll1(Document*) { HelpWithFile(nullptr, 0, HELP_CONTENTS); }
void HelpAll2(Document*) { HelpWithFile(nullptr, 1, HELP_CONTENTS); }
void HelpAll3(Document*) { HelpWithFile(nullptr, 2, HELP_CONTENTS); }
void HelpAll4(Document*) { HelpWithFile(nullptr, 3, HELP_CONTENTS); }
void HelpAll5(Document*) { HelpWithFile(nullptr, 4, HELP_CONTENTS); }

// ---------------------------------------------------------------------------
// The keyword file and the user help files

// The selected text of one line, else the word at the cursor.
static bool HelpWord(Document* doc, char* word)
{
    if (!doc) return false;
    // word must have room for HELP_WORD_SIZE bytes. The selection is tried first; the cursor word
    // is used only when it yields no text.
    if (GetSelectedLineText(doc, word, HELP_WORD_SIZE, 0) > 0) return true;
    int16_t count = 0;
    return GetWordAtCursor(doc, &count, word, HELP_WORD_SIZE, 0) != 0;
}

// Cuts text to max bytes without splitting a double-byte character, then
// at its first control character.
static void CutExplanation(char* text, int max)
{
    StrTruncateDbcs(text, uint16_t(max));
    for (char* p = text; *p; p++) {
        // A double-byte character is stepped over as a pair. A lead byte with nothing after it is
        // not, since that step would carry p past the terminator.
        if (IsLeadByte(uint8_t(*p)) && p[1]) {
            p++;
            continue;
        }
        if (uint8_t(*p) < 0x20) {
            *p = 0;
            break;
        }
    }
}

// The caller closes the handle. On HFILE_ERROR the user has already been told, so callers simply
// return.
static HFILE OpenHelpText(const char* name)
{
    HFILE file = _lopen(name, OF_READ);
    if (file == HFILE_ERROR) {
        BeepUnlessMuted();
        SetStatusMessageF("%s を使用できません", name);
    }
    return file;
}

void LookUpKeywordFile(Document* doc, const char* name)
{
    if (!name || !name[0]) return;
    char word[HELP_WORD_SIZE];
    if (!HelpWord(doc, word)) return;
    HFILE file = OpenHelpText(name);
    if (file == HFILE_ERROR) return;
    ResetLineReader();
    const size_t length = std::strlen(word);
    char line[HELP_LINE_SIZE];
    bool found = false;
    while (ReadTextLine(file, line, sizeof line) > 0) {
        // A tab must follow the word directly: looking up "open" accepts a line with "open" and a
        // tab, but not one starting with "openfile". Case matters and the first matching line
        // wins. Reading line[length] is in bounds because all length bytes before it matched.
        if (std::strncmp(line, word, length) != 0 || line[length] != '\t') continue;
        char* text = line + length;
        while (*text == ' ' || *text == '\t') text++;
        CutExplanation(text, 150);
        SetStatusMessageF("%s = %s", word, text);
        found = true;
        break;
    }
    _lclose(file);
    if (!found) SetStatusMessageF("%s が見つかりません", word);
}

void HelpKeywordFile(Document* doc)
{
    if (!doc) return;
    const char* const files[] = {CommonSettings.KeyWordFile, CommonSettings.KeyWordFile2, CommonSettings.KeyWordFile3};
    // A KeywordNum of 3 or more falls back to the first file, which keeps the index inside the
    // array.
    LookUpKeywordFile(doc, files[doc->KeywordNum < 3 ? doc->KeywordNum : 0]);
}

// What the dialog shows. Both strings are borrowed from LookUpUserHelp, which frees the text only
// after the dialog has closed.
struct UserHelpEntry {
    const char* Key;
    const char* Text;
};

static BOOL CALLBACK UserHelpDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        const UserHelpEntry* entry = reinterpret_cast<const UserHelpEntry*>(lParam);
        SetProductCaption(dialog);
        SetDlgItemText(dialog, IDC_USERHELP_KEY, entry->Key);
        SetItemFixedFontRedraw(dialog, IDC_USERHELP_TEXT);
        SetDlgItemText(dialog, IDC_USERHELP_TEXT, entry->Text);
        // An edit control that gets the focus as the dialog opens has its whole text selected, and
        // that happens after WM_INITDIALOG. Posting instead of sending makes this message arrive
        // later, so it clears the selection.
        PostMessage(GetDlgItem(dialog, IDC_USERHELP_TEXT), EM_SETSEL, 0, 0);
        return TRUE;
    }
    case WM_COMMAND:
        if (wParam == IDOK || wParam == IDCANCEL) {
            LastDialogCloseId = int(wParam);
            EndDialog(dialog, int(wParam));
            return TRUE;
        }
        break;
    }
    return FALSE;
}

// Finds the first line that starts with key. Text after the header on that line makes a one-line
// entry; otherwise the lines below are gathered up to the next header. With the lines "[a]", "[b]"
// and "text", either key yields "text". Both outputs are emptied first, so they are valid strings
// whatever the result.
int ReadUserHelpEntry(HFILE file, const char* key, char* block, int size, char* oneLine, int oneLineSize)
{
    const size_t keyLength = std::strlen(key);
    char line[HELP_LINE_SIZE];
    bool inEntry = false;
    size_t used = 0;
    block[0] = 0;
    oneLine[0] = 0;
    ResetLineReader();
    while (ReadTextLine(file, line, sizeof line) > 0) {
        if (!inEntry) {
            if (std::strncmp(line, key, keyLength) != 0) continue;
            const char* rest = line + keyLength;
            while (*rest == ' ' || *rest == '\t') rest++;
            // The cast makes a Japanese lead byte such as 0x82 count as text. As a signed char it
            // would be negative, and the one-line entry would be taken for the header of a longer
            // one.
            if (uint8_t(*rest) >= 33) {
                StrCopyN(oneLine, rest, oneLineSize);
                CutExplanation(oneLine, 80);
                return USER_HELP_ONE_LINE;
            }
            inEntry = true;
            continue;
        }
        if (line[0] == '[') {
            if (used) break;
            continue;  // headers sharing the text
        }
        const size_t n = std::strlen(line);
        // Only whole lines are added, each copied with its terminator, so block is a complete
        // string after every step.
        if (used + n + 1 >= size_t(size)) break;
        std::memcpy(block + used, line, n + 1);
        used += n;
        // The line that crosses the limit is kept and reading ends after it. With the 20564 bytes
        // LookUpUserHelp passes, this stops the loop before the size check can: 19980 + 511 + 1 is
        // 20492.
        if (used > ENTRY_LIMIT) break;
    }
    return inEntry ? USER_HELP_ENTRY : USER_HELP_NONE;
}

void LookUpUserHelp(Document* doc, const char* name)
{
    if (!name || !name[0]) return;
    char word[HELP_WORD_SIZE];
    if (!HelpWord(doc, word)) return;
    // Three extra bytes cover both brackets and the terminator. The closing bracket is part of the
    // key, so "[open]" does not match a header "[openfile]".
    char key[HELP_WORD_SIZE + 3];
    std::snprintf(key, sizeof key, "[%s]", word);
    HFILE file = OpenHelpText(name);
    if (file == HFILE_ERROR) return;
    char* block = static_cast<char*>(AllocZeroed(ENTRY_BLOCK_SIZE));
    if (!block) {
        LogInternalError(Version, __LINE__, "no memory for a user help entry");
        _lclose(file);
        return;
    }
    char oneLine[HELP_LINE_SIZE];
    // Room is kept for the closing line.
    switch (ReadUserHelpEntry(file, key, block, ENTRY_BLOCK_SIZE - 16, oneLine, 81)) {
    case USER_HELP_ONE_LINE:
        // The text comes from the file, so it is passed as an argument; used as the format, a
        // percent sign in it would be read as a conversion.
        SetStatusMessageF("%s", oneLine);
        break;
    case USER_HELP_ENTRY: {
        std::strcat(block, "- end -");
        UserHelpEntry entry = {key, block};
        RunDialogParam(UserHelpDlgProc, IDD_USER_HELP, FrameWindow, LPARAM(&entry));
        ClearStatusMessage();
        break;
    }
    default:
        SetStatusMessageF("%s が見つかりません", key);
    }
    // Every result of the lookup arrives here, so the file and the block are each released once.
    _lclose(file);
    FreeZeroed(block);
}

void HelpUser1(Document* doc) { LookUpUserHelp(doc, CommonSettings.UserHelp1); }
void HelpUser2(Document* doc) { LookUpUserHelp(doc, CommonSettings.UserHelp2); }
void HelpUser3(Document* doc) { LookUpUserHelp(doc, CommonSettings.UserHelp3); }
