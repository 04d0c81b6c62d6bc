// Macro list dialogs and the macro commands around them: the list of the
// macro files of the macro directory and of the macros of the macro-menu
// files, each with its one-line description and documentation, run, edited
// or picked into a field; the documentation of macro commands; running
// main of the macro file being edited; the engine's version and vocabulary
// for other Parts.
#include "macrohost/services.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/wstr.h"
#include "display/services.h"
#include "editing/commands.h"
#include "editing/insert.h"
#include "editing/services.h"
#include "macrohost/engine.h"
#include "macrohost/host.h"
#include "macrohost/macrocmds.h"
#include "macrohost/macrofile.h"
#include "macrohost/macrolist.rh"
#include "shell/messages.h"
#include "shell/services.h"
#include "textstore/dialogrun.h"
#include "textstore/errorlog.h"
#include "textstore/msgbox.h"
#include "textstore/opendoc.h"
#include "textstore/save.h"
#include "textstore/scratch.h"
#include "textstore/winutil.h"

// Builds a temporary table of macro files and macro-menu lines, lets the user choose from it in a
// dialog, and turns the choice into a path, a procedure and an action. ChooseMacroFromList fills
// the table, runs the list dialog, which may open the procedure dialog on top, and frees the table
// again. The dialogs hand their results back through static variables, so only one list can be
// open at a time. The same header reading and documentation search serve macro commands by id,
// without the table. The last functions run the one open .mac document and pass on what the engine
// reports about itself.
[[maybe_unused]] static const char Version[] = "@(#)macrolist.cpp version=3";

// The table is allocated once at this size and shared by both kinds of entry. Files are collected
// first, so 300 files leave no room for menu lines.
inline constexpr int MACRO_LIST_LIMIT = 300;
inline constexpr int DESCRIPTION_SIZE = 90;
// 305 bytes and the NUL; the procedure dialog uses the same size for a name.
inline constexpr int HEADER_LINE_SIZE = 306;

enum : int { LIST_PICK = 0, LIST_RUN = 1 };
// The help kinds open through WinHelp, at the contents or by a key search; DOC_TEXT is opened as a
// document in the editor.
enum : int { DOC_HELP_CONTENTS = 1, DOC_HELP_SEARCH = 2, DOC_TEXT = 3, DOC_NONE = 4 };

struct MacroListEntry {
    char* Name;  // a *.mac file, or "$" and the "file,proc" of a macro-menu line
    char Description[DESCRIPTION_SIZE];
    char* DocReference;
};

static MacroListEntry* Entries;
static int EntryCount;
static int ListMode;
// Heap copy of the name picked in dialog 267. It outlives that dialog and is freed by
// ChooseMacroFromList, or replaced by the next pick.
static char* ChosenProcedure;
// Tells MacroList, after the dialogs have closed, whether action 1 means inserting the reference
// or running the macro.
static int InsertChosen;
// Kept between calls, so that the list opens again at the position where it was left.
static int ListTop, ListSelection;
static DialogRect ListRect;
// The entry whose procedures dialog 267 lists.
static int ProcedureEntry;

static bool IsMenuEntry(const MacroListEntry& e) { return e.Name[0] == '$'; }

static bool HasNameExtension(const char* name, const char* extension)
{
    const char* dot = name ? strrchr(name, '.') : nullptr;
    // A dot before a path separator belongs to a directory: "C:\a.mac\run" has no extension here.
    return dot && !strpbrk(dot, "/\\") && strcasecmp(dot + 1, extension) == 0;
}

static bool FileExists(const char* path) { return MacroFileReadable(path) != 0; }

static bool IsDirectory(const char* path)
{
    find_t found{};
    // The search attributes let directories in but do not shut plain files out, so the attribute
    // found must be tested too.
    const bool directory = _dos_findfirst(path, _A_SUBDIR | _A_HIDDEN | _A_SYSTEM, &found) == 0 && (found.attrib & _A_SUBDIR);
    _dos_findclose(&found);
    return directory;
}

// Copies a path into out (256 bytes); false, reported, when it does not fit.
static bool CopyMacroPath(const char* path, char* out)
{
    // snprintf returns the length the whole text needs, so 256 or more means it was cut. The
    // output is then emptied, so that no shortened path can name another file.
    const int n = snprintf(out, MACRO_PATH_SIZE, "%s", path);
    if (n >= 0 && n < MACRO_PATH_SIZE) return true;
    ReportMacroProblem("マクロのパスが長すぎます", path);
    out[0] = 0;
    return false;
}

// Joins the macro directory and a name into out (256 bytes); false,
// reported, when it does not fit.
static bool JoinMacroDirectory(const char* name, char* out)
{
    char dir[MACRO_PATH_SIZE];
    GetMacroDirectory(dir);
    const int n = snprintf(out, MACRO_PATH_SIZE, "%s%s", dir, name);
    if (n >= 0 && n < MACRO_PATH_SIZE) return true;
    ReportMacroProblem("マクロのパスが長すぎます", name);
    out[0] = 0;
    return false;
}

// The first two lines of a macro file, each cut to 305 bytes and at its
// first control character; false when the file cannot be read.
static bool ReadHeaderLines(const char* path, char* first, char* second)
{
    first[0] = second[0] = 0;
    char* text = ReadMacroTextFile(path, 2 * HEADER_LINE_SIZE + 4);
    if (!text) return false;
    char* cursor = text;
    char* lines[2] = {first, second};
    for (char* out : lines) {
        const char* line = NextMacroTextLine(&cursor);
        if (!line) break;
        // The comparison is made on uint8_t because double-byte characters have bytes above 0x7F,
        // which would be negative in a signed char and end the copy early. A tab ends it as well.
        int n = 0;
        while (n < HEADER_LINE_SIZE - 1 && uint8_t(line[n]) >= 0x20) n++;
        memcpy(out, line, size_t(n));
        out[n] = 0;
    }
    free(text);
    return true;
}

// The documentation reference of line 2 ("'*" and a file name), upper-cased.
static char* TakeReference(const char* line)
{
    // At least one character must follow the "'*", so a reference is never an empty string. The
    // caller frees the result.
    if (line[0] != '\'' || line[1] != '*' || !line[2]) return nullptr;
    char* reference = strdup(line + 2);
    if (!reference) return nullptr;
    for (char* p = reference; *p; p++) {
        // The second byte of a double-byte character can have the value of a lower-case letter;
        // changing it would turn it into another character, so both bytes are stepped over.
        if (IsLeadByte(uint8_t(*p)) && p[1]) {
            p++;
            continue;
        }
        if (*p >= 'a' && *p <= 'z') *p = char(*p - 32);
    }
    return reference;
}

// The description and documentation reference of a macro file's first two
// lines; false when the file cannot be opened.
static bool ReadMacroHeader(const char* path, char* description, char** reference)
{
    description[0] = 0;
    *reference = nullptr;
    char first[HEADER_LINE_SIZE], second[HEADER_LINE_SIZE];
    if (!ReadHeaderLines(path, first, second)) return false;
    if (first[0] == '\'') {
        // 80 bytes with the quote.
        char cut[81];
        StrCopyNDbcs(cut, first, sizeof cut);
        // Drops the quote, which leaves at most 79 bytes of text.
        snprintf(description, DESCRIPTION_SIZE, "%s", cut + 1);
        *reference = TakeReference(second);
    }
    return true;
}

// Where a macro's documentation is (the table of results above).
static int FindMacroDocumentation(const char* reference, const char* file, char* path)
{
    path[0] = 0;
    // A reference takes precedence over files named like the macro, and its file is not checked
    // for existence here. The ".HLP" test relies on the upper-casing in TakeReference:
    // "'*guide.hlp" arrives as "GUIDE.HLP" and gives DOC_HELP_SEARCH.
    if (reference) {
        if (!JoinMacroDirectory(reference, path)) return DOC_NONE;
        return strstr(reference, ".HLP") ? DOC_HELP_SEARCH : DOC_TEXT;
    }
    if (!HasNameExtension(file, "mac")) return DOC_NONE;
    char twin[MACRO_PATH_SIZE];
    snprintf(twin, sizeof twin, "%s", file);
    char* dot = strrchr(twin, '.');
    // The four bytes include the NUL, and the extensions are equally long, so the name is changed
    // in place: "SORT.mac" becomes "SORT.hlp", and "SORT.txt" if that does not exist.
    memcpy(dot + 1, "hlp", 4);
    if (FileExists(twin)) {
        snprintf(path, MACRO_PATH_SIZE, "%s", twin);
        return DOC_HELP_CONTENTS;
    }
    memcpy(dot + 1, "txt", 4);
    if (FileExists(twin)) {
        snprintf(path, MACRO_PATH_SIZE, "%s", twin);
        return DOC_TEXT;
    }
    return DOC_NONE;
}

// The full path of an entry's macro file into path.
static bool EntryFilePath(const MacroListEntry& e, char* path)
{
    if (!IsMenuEntry(e)) return JoinMacroDirectory(e.Name, path);
    // Skips the '$' and cuts at the comma: "$tools.mac,Sort" gives "tools.mac" in the macro
    // directory, while "$C:\m\tools.mac,Sort" holds a separator and is taken as the path itself.
    char file[MACRO_SPEC_SIZE];
    snprintf(file, sizeof file, "%s", e.Name + 1);
    if (char* comma = strchr(file, ',')) *comma = 0;
    if (strpbrk(file, ":/\\")) return CopyMacroPath(file, path);
    return JoinMacroDirectory(file, path);
}

static int EntryDocumentation(const MacroListEntry& e, char* path)
{
    char file[MACRO_PATH_SIZE];
    if (!EntryFilePath(e, file)) return DOC_NONE;
    return FindMacroDocumentation(e.DocReference, file, path);
}

static void FreeEntries()
{
    for (int i = 0; i < EntryCount; i++) {
        free(Entries[i].Name);
        free(Entries[i].DocReference);
    }
    free(Entries);
    Entries = nullptr;
    // CollectEntries appends at EntryCount, so the count must be back at 0 before the next table
    // is filled.
    EntryCount = 0;
}

static int CompareEntries(const void* a, const void* b)
{
    const MacroListEntry* x = static_cast<const MacroListEntry*>(a);
    const MacroListEntry* y = static_cast<const MacroListEntry*>(b);
    // Files sort before macro-menu lines; within each kind the names are compared without regard
    // to case.
    if (IsMenuEntry(*x) != IsMenuEntry(*y)) return IsMenuEntry(*x) ? 1 : -1;
    return strcasecmp(x->Name, y->Name);
}

// Reads the macro directory and the macro-menu lines into the entries.
static void CollectEntries()
{
    char pattern[MACRO_PATH_SIZE];
    if (!JoinMacroDirectory("*.mac", pattern)) return;
    find_t found{};
    for (unsigned r = _dos_findfirst(pattern, _A_NORMAL | _A_RDONLY | _A_HIDDEN | _A_SYSTEM | _A_ARCH, &found);
         r == 0 && EntryCount < MACRO_LIST_LIMIT; r = _dos_findnext(&found)) {
        // A directory may be called "x.mac" too and must not be listed as a macro.
        if (found.attrib & (_A_SUBDIR | _A_VOLID)) continue;
        MacroListEntry& e = Entries[EntryCount];
        e = MacroListEntry{};
        e.Name = strdup(found.name);
        if (!e.Name) {
            LOG_ERROR0();
            break;
        }
        char path[MACRO_PATH_SIZE];
        // A file whose header cannot be read is still listed, with an empty description.
        if (JoinMacroDirectory(found.name, path)) ReadMacroHeader(path, e.Description, &e.DocReference);
        EntryCount++;
    }
    _dos_findclose(&found);
    for (int i = 0; i < MacroAttributeCount() && EntryCount < MACRO_LIST_LIMIT; i++) {
        MacroListEntry& e = Entries[EntryCount];
        e = MacroListEntry{};
        const char* spec = MacroAttributeSpec(i);
        // Room for the text, the leading '$' and the NUL.
        e.Name = static_cast<char*>(malloc(strlen(spec) + 2));
        if (!e.Name) {
            LOG_ERROR0();
            break;
        }
        e.Name[0] = '$';
        strcpy(e.Name + 1, spec);
        // 85 bytes of the description.
        StrCopyNDbcs(e.Description, MacroAttributeDescription(i), 86);
        EntryCount++;
    }
}

// ---------------------------------------------------------------------------
// Dialog 267: the procedures of a macro file

// The procedures of a macro file: lines whose first word begins with "proc"
// or "sub" (the same keyword), in file order.
static int ListProcedures(const char* path, HWND list)
{
    // Procedures that start beyond the first 1 MiB of the file are not listed. The result -1 means
    // the file could not be read, unlike 0 for a file without procedures.
    char* text = ReadMacroTextFile(path, 1u << 20);
    if (!text) return -1;
    int count = 0;
    char* cursor = text;
    for (char* p; (p = NextMacroTextLine(&cursor));) {
        while (*p == ' ' || *p == '\t') p++;
        const int keyword = strncasecmp(p, "proc", 4) == 0 ? 4 : strncasecmp(p, "sub", 3) == 0 ? 3 : 0;
        if (!keyword) continue;
        p += keyword;
        // A blank must follow the keyword directly: "proc Sort" is listed, "procedure Sort" is
        // not.
        if (*p != ' ' && *p != '\t') continue;
        while (*p == ' ' || *p == '\t') p++;
        const uint8_t first = uint8_t(*p);
        if (!(first == '_' || first == '$' || (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z') ||
              IsLeadByte(first)))
            continue;
        // Finds the end of the name, taking double-byte characters as two bytes, so "proc Sort(a)"
        // gives "Sort". The NUL may be written into the line because the cursor already stands
        // behind it.
        char* end = p;
        for (;;) {
            const uint8_t c = uint8_t(*end);
            if (IsLeadByte(c) && end[1]) end += 2;
            else if (c == '_' || c == '$' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
                end++;
            else break;
        }
        *end = 0;
        SendMessage(list, LB_ADDSTRING, 0, LPARAM(p));
        count++;
    }
    free(text);
    return count;
}

static BOOL ProcedureListDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND list = GetDlgItem(dialog, IDC_PROCEDURE_LIST);
    switch (message) {
    case WM_INITDIALOG: {
        SetProductCaption(dialog);
        SetItemFixedFont(dialog, IDC_PROCEDURE_LIST);
        const MacroListEntry& e = Entries[ProcedureEntry];
        SetDlgItemText(dialog, IDC_PROCEDURE_FILE, e.Name);
        char path[MACRO_PATH_SIZE];
        // An entry without a usable path is treated like an unreadable file. Both close the dialog
        // with -1, which leaves the macro list below it open.
        const int count = EntryFilePath(e, path) ? ListProcedures(path, list) : -1;
        if (count < 0) {
            EndDialog(dialog, -1);
            return TRUE;
        }
        if (count == 0) {
            MessageBox(GetParent(dialog) ? GetParent(dialog) : dialog, "proc が１つもありません", "マクロ",
                       MB_OK | MB_ICONINFORMATION);
            EndDialog(dialog, -1);
            return TRUE;
        }
        SendMessage(list, LB_SETCURSEL, 0, 0);
        // Picking for a field only needs the name, so the run and help buttons go and the insert
        // button remains.
        if (ListMode == LIST_PICK) {
            ShowWindow(GetDlgItem(dialog, IDC_LIST_HELP), SW_HIDE);
            ShowWindow(GetDlgItem(dialog, IDOK), SW_HIDE);
        }
        if (!ActiveDocumentWindow) EnableWindow(GetDlgItem(dialog, IDC_PROCEDURE_INSERT), FALSE);
        SetFocus(list);
        // FALSE tells the dialog manager to keep the focus that was just set on the list.
        return FALSE;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        LastDialogCloseId = id;
        if (id == IDOK || id == IDC_PROCEDURE_INSERT || (id == IDC_PROCEDURE_LIST && HIWORD(lParam) == LBN_DBLCLK)) {
            const int sel = int(SendMessage(list, LB_GETCURSEL, 0, 0));
            if (sel < 0) return TRUE;
            char name[HEADER_LINE_SIZE] = "";
            SendMessage(list, LB_GETTEXT, WPARAM(sel), LPARAM(name));
            // Frees an earlier pick: the user may have been in this dialog before during the same
            // macro list.
            free(ChosenProcedure);
            ChosenProcedure = strdup(name);
            if (!ChosenProcedure) LOG_ERROR0();
            if (id == IDC_PROCEDURE_INSERT) InsertChosen = 1;
            EndDialog(dialog, 1);
            return TRUE;
        }
        if (id == IDCANCEL) {
            EndDialog(dialog, -1);
            return TRUE;
        }
        if (id == IDC_LIST_HELP) {
            OpenContextHelp(IDD_PROCEDURE_LIST);
            return TRUE;
        }
        return FALSE;
    }
    case WM_QUERY_CANCEL: SetWindowLong(dialog, DWL_USER, 1); return TRUE;
    }
    return FALSE;
}

// ---------------------------------------------------------------------------
// Dialog 266: the macro list

static void UpdateListButtons(HWND dialog)
{
    const int sel = int(SendDlgItemMessage(dialog, IDC_MACRO_LIST, LB_GETCURSEL, 0, 0));
    if (sel < 0 || sel >= EntryCount) return;
    const MacroListEntry& e = Entries[sel];
    char path[MACRO_PATH_SIZE];
    // Uses the same search as the button itself, so the button is enabled just when that search
    // gives a kind other than DOC_NONE.
    EnableWindow(GetDlgItem(dialog, IDC_MACRO_DOCUMENT), EntryDocumentation(e, path) != DOC_NONE);
    const bool menuEntry = IsMenuEntry(e);
    // A menu line already names its procedure, so in run mode OK runs it at once. For a file, OK
    // leads to the procedure list first.
    if (menuEntry && ListMode == LIST_RUN) {
        EnableWindow(GetDlgItem(dialog, IDC_MACRO_MAIN), FALSE);
        EnableWindow(GetDlgItem(dialog, IDC_MACRO_EDIT), FALSE);
        SetDlgItemText(dialog, IDOK, "実行");
        return;
    }
    EnableWindow(GetDlgItem(dialog, IDC_MACRO_MAIN), TRUE);
    EnableWindow(GetDlgItem(dialog, IDC_MACRO_EDIT), TRUE);
    SetDlgItemText(dialog, IDOK, menuEntry ? "挿入" : "ﾌﾟﾛｼｰｼﾞｬ一覧");
}

// What the closed list asks for: 0 on cancel, 1 for a chosen procedure, otherwise the id of the
// main, edit or documentation button.
static int ChosenAction;

static BOOL MacroListDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND list = GetDlgItem(dialog, IDC_MACRO_LIST);
    if (message == WM_SIZE || message == WM_GETMINMAXINFO || message == WM_MOVE)
        return BOOL(HandleDialogSizing(dialog, message, wParam, lParam, IDC_MACRO_LIST, &ListRect));
    switch (message) {
    case WM_INITDIALOG: {
        SetProductCaption(dialog);
        SetItemFixedFont(dialog, IDC_MACRO_LIST);
        HandleDialogSizing(dialog, message, wParam, lParam, IDC_MACRO_LIST, &ListRect);
        // List positions serve as indexes into Entries, so the lines must keep the order of the
        // sorted table.
        for (int i = 0; i < EntryCount; i++) {
            char line[MACRO_SPEC_SIZE + DESCRIPTION_SIZE + 4];
            snprintf(line, sizeof line, IsMenuEntry(Entries[i]) ? "%-40s:%s" : "%-15s:%s", Entries[i].Name,
                     Entries[i].Description);
            SendMessage(list, LB_ADDSTRING, 0, LPARAM(line));
        }
        SendMessage(list, LB_SETTOPINDEX, WPARAM(ListTop), 0);
        // The remembered position may lie beyond a list that has become shorter; the first entry
        // is selected then.
        SendMessage(list, LB_SETCURSEL, WPARAM(ListSelection >= 0 && ListSelection < EntryCount ? ListSelection : 0), 0);
        UpdateListButtons(dialog);
        if (ListMode == LIST_PICK)
            for (int id : {IDC_MACRO_MAIN, IDC_MACRO_EDIT, IDC_LIST_HELP, IDC_MACRO_DOCUMENT})
                ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
        SetFocus(list);
        return FALSE;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        // Noted on every command, cancelling included, and before the dialog can close, since the
        // list box is gone afterwards.
        ListTop = int(SendMessage(list, LB_GETTOPINDEX, 0, 0));
        const int sel = int(SendMessage(list, LB_GETCURSEL, 0, 0));
        ListSelection = sel;
        if (id == IDC_MACRO_LIST && HIWORD(wParam) == LBN_SELCHANGE) {
            UpdateListButtons(dialog);
            return TRUE;
        }
        // Every way of closing this dialog goes through here. The dialog result is the entry's
        // index, or -1 on cancel, and the action travels separately in ChosenAction.
        auto finish = [&](int action, int result) {
            ChosenAction = action;
            LastDialogCloseId = id;
            SetWindowLong(dialog, DWL_USER, 1);
            EndDialog(dialog, result);
            return TRUE;
        };
        if (id == IDOK || (id == IDC_MACRO_LIST && HIWORD(lParam) == LBN_DBLCLK)) {
            if (sel < 0 || sel >= EntryCount) return TRUE;
            if (!IsMenuEntry(Entries[sel])) {
                ProcedureEntry = sel;
                // Any result but 1 means no procedure was picked, and the user is back in the
                // macro list.
                if (RunDialog(ProcedureListDlgProc, IDD_PROCEDURE_LIST, dialog) != 1) return TRUE;
            }
            return finish(1, sel);
        }
        if (id == IDC_MACRO_MAIN || id == IDC_MACRO_EDIT) return sel < 0 ? TRUE : finish(id, sel);
        if (id == IDC_MACRO_DOCUMENT) {
            if (sel < 0 || sel >= EntryCount) return TRUE;
            char path[MACRO_PATH_SIZE];
            const int kind = EntryDocumentation(Entries[sel], path);
            // Help windows open while the list stays up. A text is opened as a document instead,
            // so the list closes and MacroList does the opening.
            if (kind == DOC_HELP_CONTENTS) WinHelp(dialog, path, HELP_CONTENTS, 0);
            else if (kind == DOC_HELP_SEARCH) WinHelp(dialog, path, HELP_PARTIALKEY, ULONG_PTR(Entries[sel].Name));
            else if (kind == DOC_TEXT) return finish(id, sel);
            return TRUE;
        }
        if (id == IDCANCEL) return finish(0, -1);
        if (id == IDC_LIST_HELP) {
            OpenContextHelp(IDD_MACRO_LIST);
            return TRUE;
        }
        return FALSE;
    }
    case WM_QUERY_CANCEL: SetWindowLong(dialog, DWL_USER, 1); return TRUE;
    }
    return FALSE;
}

// The list in the given mode; 1 with path and procedure (256 bytes each)
// filled and the action in *action when an entry was chosen.
static int ChooseMacroFromList(HWND owner, int mode, char* path, char* procedure, int* action)
{
    // Both dialog procedures read the mode, so it is set before either can run.
    ListMode = mode;
    path[0] = procedure[0] = 0;
    *action = 0;
    if (!MacroEngineLoaded()) {
        ReportMacroEngineMissing();
        return 0;
    }
    char pattern[MACRO_PATH_SIZE];
    find_t found{};
    // The list opens only if at least one name matches *.mac; macro-menu lines alone do not open
    // it.
    const bool any = JoinMacroDirectory("*.mac", pattern) &&
                     _dos_findfirst(pattern, _A_NORMAL | _A_RDONLY | _A_HIDDEN | _A_SYSTEM | _A_ARCH, &found) == 0;
    _dos_findclose(&found);
    if (!any) {
        SetStatusMessage("マクロは１つもありません");
        BeepUnlessMuted();
        return 0;
    }
    Entries = static_cast<MacroListEntry*>(calloc(MACRO_LIST_LIMIT, sizeof(MacroListEntry)));
    if (!Entries) {
        LOG_ERROR0();
        return 0;
    }
    // Collecting opens and reads every macro file listed, which can take a while.
    HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
    CollectEntries();
    SetCursor(old);
    if (!EntryCount) {
        FreeEntries();
        return 0;
    }
    // Must come before the dialog, whose result is an index into the sorted table.
    qsort(Entries, size_t(EntryCount), sizeof(MacroListEntry), CompareEntries);
    Document* doc = ActiveDocumentWindow ? DocumentFromWindow(ActiveDocumentWindow) : nullptr;
    // The input method is closed while the dialog runs and opened again afterwards only if it was
    // open before.
    const int imeWasOpen = doc ? SetDocumentImeOpen(doc, 0) : 0;
    // Results of an earlier list must not survive: a leftover InsertChosen would insert the
    // reference where the macro should run.
    InsertChosen = 0;
    free(ChosenProcedure);
    ChosenProcedure = nullptr;
    ChosenAction = 0;
    const int chosen = RunDialog(MacroListDlgProc, IDD_MACRO_LIST, owner);
    if (imeWasOpen && doc) SetDocumentImeOpen(doc, 1);
    int result = 0;
    if (chosen >= 0 && chosen < EntryCount) {
        const MacroListEntry& e = Entries[chosen];
        *action = ChosenAction;
        if (EntryFilePath(e, path)) {
            if (IsMenuEntry(e)) {
                // "$tools.mac,Sort" gives the procedure "Sort". Without a comma the procedure
                // stays empty and becomes "main" below.
                const char* comma = strchr(e.Name, ',');
                if (comma) snprintf(procedure, MACRO_PATH_SIZE, "%s", comma + 1);
                *action = 1;
            }
            if (*action == 1 && ChosenProcedure) snprintf(procedure, MACRO_PATH_SIZE, "%s", ChosenProcedure);
            // Replaces the macro's path by that of its documentation, which is what the caller
            // then opens.
            if (*action == IDC_MACRO_DOCUMENT) EntryDocumentation(e, path);
            result = 1;
        }
    }
    free(ChosenProcedure);
    ChosenProcedure = nullptr;
    if (!procedure[0]) snprintf(procedure, MACRO_PATH_SIZE, "%s", "main");
    // Comes last because e refers into the table.
    FreeEntries();
    return result;
}

// The path relative to the macro directory, ",", and the procedure; false,
// reported, when that does not fit into a macro spec.
static bool RelativeReference(const char* path, const char* procedure, char* out)
{
    char dir[MACRO_PATH_SIZE];
    GetMacroDirectory(dir);
    const size_t n = strlen(dir);
    // With the directory "C:\M\", "C:\M\SORT.MAC" and "main" give "SORT.MAC,main". A path outside
    // the directory is kept whole. The comparison is case-sensitive.
    const char* name = strncmp(path, dir, n) == 0 ? path + n : path;
    const int length = snprintf(out, MACRO_SPEC_SIZE, "%.255s,%.255s", name, procedure);
    if (length >= 0 && length < MACRO_SPEC_SIZE) return true;
    ReportMacroProblem("マクロの指定が長すぎます", name);
    out[0] = 0;
    return false;
}

void MacroList(Document*)
{
    char path[MACRO_PATH_SIZE], procedure[MACRO_PATH_SIZE];
    int action = 0;
    if (!ChooseMacroFromList(FrameWindow, LIST_RUN, path, procedure, &action)) return;
    CanonicalizePath(path);
    switch (action) {
    case 1:
        // Action 1 covers both the run and the insert button; only InsertChosen tells them apart.
        if (!InsertChosen) {
            RunMacroFile(path, procedure);
            break;
        }
        if (ActiveDocumentWindow) {
            char reference[MACRO_SPEC_SIZE];
            if (!RelativeReference(path, procedure, reference)) break;
            ExecuteInput(ActiveDocumentWindow, 0, INPUT_SELECT_AND_CLAMP);
            if (CurrentDocument) InsertString(CurrentDocument, reference, int16_t(strlen(reference)));
            ExecuteInput(ActiveDocumentWindow, 0, INPUT_AFTER_CHANGE);
        }
        break;
    case IDC_MACRO_MAIN: RunMacroFile(path, nullptr); break;
    case IDC_MACRO_DOCUMENT:
        if (HasNameExtension(path, "mac")) {
            char twin[MACRO_PATH_SIZE];
            snprintf(twin, sizeof twin, "%s", path);
            memcpy(strrchr(twin, '.') + 1, "txt", 4);
            if (FileExists(twin)) snprintf(path, sizeof path, "%s", twin);
        }
        OpenDocument(path, OPEN_AS_SJIS, -1);
        break;
    case IDC_MACRO_EDIT: OpenDocument(path, OPEN_AS_SJIS, -1); break;
    default: break;
    }
}

void PickMacroIntoField(HWND owner, HWND field)
{
    char path[MACRO_PATH_SIZE], procedure[MACRO_PATH_SIZE];
    int action = 0;
    // The field keeps its text on cancel and for any action but 1.
    if (!ChooseMacroFromList(owner, LIST_PICK, path, procedure, &action) || action != 1 || !field) return;
    char reference[MACRO_SPEC_SIZE];
    if (!RelativeReference(path, procedure, reference)) return;
    SetWindowText(field, reference);
}

// ---------------------------------------------------------------------------
// Documentation of macro commands

static int MacroCommandHelp(unsigned id, int show)
{
    // With show 0 the same search runs without opening anything, so the query and the display
    // follow the same rules.
    const char* spec = MacroCommandSpec(id);
    if (!spec || !spec[0]) return 0;
    char file[MACRO_PATH_SIZE];
    char part[MACRO_SPEC_SIZE];
    snprintf(part, sizeof part, "%s", spec);
    if (char* comma = strchr(part, ',')) *comma = 0;
    StrTrim(part);
    // The path rule of EntryFilePath: a name with a drive or separator stands for itself, others
    // belong to the macro directory.
    if (strpbrk(part, ":\\/") ? !CopyMacroPath(part, file) : !JoinMacroDirectory(part, file)) return 0;
    char first[HEADER_LINE_SIZE], second[HEADER_LINE_SIZE];
    if (!ReadHeaderLines(file, first, second)) return 0;
    char* reference = TakeReference(second);
    char path[MACRO_PATH_SIZE];
    const int kind = FindMacroDocumentation(reference, file, path);
    free(reference);
    switch (kind) {
    case DOC_HELP_CONTENTS:
        if (show) WinHelp(FrameWindow, path, HELP_CONTENTS, 0);
        return 1;
    case DOC_HELP_SEARCH: {
        if (show) {
            const char* slash = strrchr(file, '/');
            const char* back = strrchr(file, '\\');
            // The key is the bare file name: "C:\M\SORT.MAC" searches for "SORT.MAC".
            const char* name = back > slash ? back + 1 : slash ? slash + 1 : file;
            WinHelp(FrameWindow, path, HELP_PARTIALKEY, ULONG_PTR(name));
        }
        return 1;
    }
    case DOC_TEXT: {
        int found = 1;
        // A referenced text has not been checked until now. If it is missing or a directory, the
        // macro's .txt twin takes its place, and failing that the macro file itself; this last
        // case opens the macro when showing but still answers 0.
        if (!FileExists(path) || IsDirectory(path)) {
            found = 0;
            snprintf(path, sizeof path, "%s", file);
            if (HasNameExtension(file, "mac")) {
                char twin[MACRO_PATH_SIZE];
                snprintf(twin, sizeof twin, "%s", file);
                memcpy(strrchr(twin, '.') + 1, "txt", 4);
                if (FileExists(twin)) {
                    snprintf(path, sizeof path, "%s", twin);
                    found = 1;
                }
            }
        }
        if (show) OpenDocument(path, OPEN_AS_SJIS, -1);
        return found;
    }
    default: return 0;
    }
}

int HasMacroCommandHelp(unsigned id) { return MacroCommandHelp(id, 0); }
void ShowMacroCommandHelp(unsigned id) { MacroCommandHelp(id, 1); }

// ---------------------------------------------------------------------------
// The engine and main of the macro file being edited

int32_t MacroEngineVersion(char* buffer)
{
    // Emptied before the engine test, so the caller gets a valid string even when no engine is
    // bound.
    if (buffer) buffer[0] = 0;
    if (!MacroEngineBound) return 0;
    return int32_t(Engine.MacroFunction(6, buffer, nullptr));
}

static bool HasMacExtension(const char* path)
{
    const char* dot = path ? strrchr(path, '.') : nullptr;
    return dot && !strchr(dot, '/') && strcasecmp(dot, ".MAC") == 0;
}

void MacroExecMain(Document*)
{
    if (!MacroEngineLoaded()) return ReportMacroEngineMissing();
    Document* found = nullptr;
    int count = 0;
    for (int slot = 0; slot < MAX_DOCUMENTS; slot++) {
        Document* doc = &DocumentTable[slot];
        // Passes over slots without a window and hidden buffers, so only documents shown in a
        // window count.
        if (!doc->Window || doc->Window == BUFFER_WINDOW_HIDDEN || !HasMacExtension(doc->Pathname)) continue;
        found = doc;
        count++;
    }
    // With several candidates there is no telling which one is meant, so nothing is run unless
    // exactly one was found.
    if (count != 1) {
        MessageDialogPrintf("マクロ main実行", MD_OK | MD_ESCAPE | MD_ICON, 0, "%s",
                            count ? "拡張子が MAC のファイルを複数編集しています"
                                  : "拡張子が MAC のファイルを１つも編集していません");
        return;
    }
    // The macro is run by its path, so changes held only in the editor have to reach the file
    // first. Any save result but 1 gives up the run.
    if (found->Modified || found->ConvertOnSave) {
        const int saved = SaveDocument(found, found->Pathname);
        if (saved != 1) return;
    }
    char path[PATH_BUFFER_SIZE];
    strncpy(path, found->Pathname, sizeof path - 1);
    // strncpy writes no NUL when the name fills the buffer.
    path[sizeof path - 1] = 0;
    RunMacroFile(path, nullptr);
}

int MacroVocabularyLists(const MacroKeywordRow** keywords, int* keywordCount, const MacroConstantRow** constants,
                         int* constantCount, const MacroPropertyEntry** members)
{
    // On 0 the caller's output variables are left untouched.
    if (!MacroEngineBound || !Engine.MacroFunction) return 0;
    // The engine writes 16-bit counts.
    uint16_t keywordsIn = 0, constantsIn = 0;
    *keywords = reinterpret_cast<const MacroKeywordRow*>(Engine.MacroFunction(2, &keywordsIn, nullptr));
    *constants = reinterpret_cast<const MacroConstantRow*>(Engine.MacroFunction(3, &constantsIn, nullptr));
    *keywordCount = keywordsIn;
    *constantCount = constantsIn;
    *members = MacroPropertyTable();
    return 1;
}
