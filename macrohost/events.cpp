// Event macros: the entries of the event-macro file (keys, opening,
// closing, exit, start, input-method results), the numbered series of
// macro files run on opening and closing, and the macros registered per
// document for its closing and saving.  Every event keeps the event state
// of a macro it interrupts and starts nothing while a macro runs.
#include "macrohost/events.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editing/commands.h"
#include "macrohost/engine.h"
#include "macrohost/host.h"
#include "macrohost/macrofile.h"
#include "macrohost/members.h"
#include "textstore/winutil.h"

// Runs macros for events by setting MacroEvent and MacroEventDocument for the length of one run
// and putting the old values back afterwards. The key and input-method hooks pass their value
// through a static variable: the hook stores it, a member handler lets the macro read or change
// it, and the hook returns what is left there. Numbered series, registered macros and hook macros
// go through the spec runners instead of the resident entries. Registered specs hang on the
// document, are added by MemberRegister and are released by FreeRegisteredAutoMacros.
[[maybe_unused]] static const char Version[] = "@(#)events.cpp version=2";

int16_t AutoMacrosDisabled;
static uint16_t AutoKeyCode;
static uint16_t AutoVKeyCode;
// Counts the ending zero. RunAutoZKey may write this many bytes back, so its caller's buffer must
// have at least this room.
inline constexpr int IME_TEXT_SIZE = 256;
static char AutoZKeyText[IME_TEXT_SIZE];

enum : int16_t {
    EVENT_NONE, EVENT_KEY, EVENT_VKEY, EVENT_OPEN, EVENT_OPENED, EVENT_CLOSED, EVENT_EXIT, EVENT_ZKEY, EVENT_INIT,
    EVENT_SAVED
};

// The macros registered for a document: 10 for its closing, then 10 for
// its saving, each a macro spec; used in order up to the first null.
inline constexpr int REGISTERED_PER_LIST = 10;
// Allocated zeroed as one block, so a null place is a free one. Closing uses places 0 to 9 and
// saving 10 to 19.
struct RegisteredMacroLists {
    char* Specs[2 * REGISTERED_PER_LIST];
};

// The event state around one event: what a running macro had is put back
// afterwards.
struct EventScope {
    int16_t SavedEvent;
    Document* SavedDocument;
    // The initialiser list reads the old values before the body overwrites them.
    EventScope(int16_t event, Document* doc) : SavedEvent(MacroEvent), SavedDocument(MacroEventDocument)
    {
        MacroEvent = event;
        MacroEventDocument = doc;
    }
    // Being a destructor, this also runs on early returns, and nested scopes unwind from the
    // innermost outwards.
    ~EventScope()
    {
        MacroEvent = SavedEvent;
        MacroEventDocument = SavedDocument;
    }
};

// One entry of the event-macro file; nothing while a macro runs.
static int RunEvent(int16_t event, int entry, Document* doc)
{
    if (!MacroEngineBound || MacroRunning || !AutoMacroEntries[entry]) return 0;
    EventScope scope(event, doc);
    return RunAutoMacroEntry(&AutoMacroContext, AutoMacroEntries[entry]);
}

int RunAutoKey(int code)
{
    // RunEvent makes the same tests, but they must also come before the store below: otherwise a
    // key arriving during a run would change the @Key value that the running macro reads.
    if (!MacroEngineBound || MacroRunning || !AutoMacroEntries[AUTO_KEY]) return code;
    AutoKeyCode = uint16_t(code);
    RunEvent(EVENT_KEY, AUTO_KEY, nullptr);
    // The variable is unsigned, so a macro that sets @Key to -1 leaves 0xFFFF; it is turned back
    // into -1 here, while 65 comes back as 65.
    return AutoKeyCode == 0xFFFF ? -1 : AutoKeyCode;
}

int RunAutoVKey(int key)
{
    if (!MacroEngineBound || MacroRunning || !AutoMacroEntries[AUTO_VKEY]) return key;
    AutoVKeyCode = uint16_t(key);
    RunEvent(EVENT_VKEY, AUTO_VKEY, nullptr);
    return AutoVKeyCode == 0xFFFF ? -1 : AutoVKeyCode;
}

void RunAutoOpen(Document* doc) { RunEvent(EVENT_OPEN, AUTO_OPEN, doc); }
int RunAutoOpened() { return RunEvent(EVENT_OPENED, AUTO_OPENED, nullptr); }
int RunAutoClosed(Document* doc) { return RunEvent(EVENT_CLOSED, AUTO_CLOSED, doc); }
int RunAutoExit() { return RunEvent(EVENT_EXIT, AUTO_EXIT, nullptr); }
int RunAutoInit() { return RunEvent(EVENT_INIT, AUTO_INIT, nullptr); }

// Edits the caller's buffer in place and returns the same pointer; when there is no macro to run,
// the text is left untouched.
char* RunAutoZKey(char* buffer)
{
    if (!buffer || !MacroEngineBound || MacroRunning || !AutoMacroEntries[AUTO_ZKEY]) return buffer;
    StrCopyNDbcs(AutoZKeyText, buffer, IME_TEXT_SIZE - 1);
    RunEvent(EVENT_ZKEY, AUTO_ZKEY, nullptr);
    snprintf(buffer, IME_TEXT_SIZE, "%s", AutoZKeyText);
    return buffer;
}

// ---------------------------------------------------------------------------
// Series

// Runs (run 1) or counts the numbered macro files of an event; the number
// of files found.
static int RunAutoMacroSeries(const char* format, const char* suffix, int run)
{
    if (!MacroEngineBound) return 0;
    // With Shift and Ctrl down and a nonzero Alt state the files are still counted but none is
    // run.
    const bool held = GetKeyState(VK_SHIFT) < 0 && GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) != 0;
    int found = 0;
    for (int i = 1; i <= 10; i++) {
        char dir[MACRO_PATH_SIZE], name[32], path[MACRO_SPEC_SIZE];
        GetMacroDirectory(dir);
        snprintf(name, sizeof name, format, i);
        // The number has two digits, so i = 1 gives VAOPEN01.MAC and i = 10 gives VAOPEN10.MAC. A
        // gap in the numbering does not end the series, since a missing file is merely passed
        // over.
        if (snprintf(path, sizeof path, "%s%s", dir, name) >= int(sizeof path)) continue;
        if (!MacroFileReadable(path)) continue;
        found++;
        if (run != 1 || held || MacroRunning) continue;
        // The procedure is joined only after the readability test, which needs the bare path. A
        // 255-byte directory, a 12-byte name and the 11 bytes of ",AutoOpened" make 278, within
        // the 286 of the buffer.
        strncat(path, suffix, sizeof path - strlen(path) - 1);
        // Set around the single run only, so that it is 0 again for whatever runs between or after
        // the files.
        SeriesMacroRun = 1;
        RunMacroSpec(path);
        SeriesMacroRun = 0;
    }
    return found;
}

// A series run with its event set; while a macro runs the files are only
// counted.
static int RunSeries(int16_t event, Document* doc, const char* format, const char* suffix, int run)
{
    // Returns before the scope is made, so a mere count leaves the event state alone.
    if (run != 1 || MacroRunning) return RunAutoMacroSeries(format, suffix, 0);
    EventScope scope(event, doc);
    return RunAutoMacroSeries(format, suffix, 1);
}

int RunAutoOpenSeries(Document* doc, int run) { return RunSeries(EVENT_OPEN, doc, "VAOPEN%02d.MAC", ",AutoOpen", run); }
int RunAutoOpenedSeries(int run) { return RunSeries(EVENT_OPENED, nullptr, "VAOPND%02d.MAC", ",AutoOpened", run); }
int RunAutoClosedSeries(Document* doc, int run)
{
    return RunSeries(EVENT_CLOSED, doc, "VACLSD%02d.MAC", ",AutoClosed", run);
}

// ---------------------------------------------------------------------------
// Registered macros

void FreeRegisteredAutoMacros(Document* doc)
{
    RegisteredMacroLists* lists = doc->RegisteredAutoMacros;
    if (!lists) return;
    // Unused places are null, which free accepts.
    for (char* spec : lists->Specs) free(spec);
    free(lists);
    // Makes a second call return at the test above; doc itself must not be null.
    doc->RegisteredAutoMacros = nullptr;
}

int RunRegisteredAutoClosed(Document* doc)
{
    if (!doc) return 0;
    if (MacroEngineBound && doc->RegisteredAutoMacros && !MacroRunning) {
        EventScope scope(EVENT_CLOSED, doc);
        for (int i = 0; i < REGISTERED_PER_LIST; i++) {
            // Read again on each round because the macro just run may have changed the lists.
            RegisteredMacroLists* lists = doc->RegisteredAutoMacros;
            if (!lists || !lists->Specs[i]) break;
            char* spec = lists->Specs[i];
            RunMacroSpec(spec);
            lists->Specs[i] = nullptr;
            free(spec);
        }
    }
    // Done even when no macro could run, so closing a document drops both lists in any case.
    FreeRegisteredAutoMacros(doc);
    return 0;
}

// The specs stay registered and run again at the next saving, unlike those for closing, which are
// used up by one run.
void RunRegisteredAutoSaved(Document* doc)
{
    if (!MacroEngineBound || !doc || !doc->RegisteredAutoMacros || MacroRunning) return;
    EventScope scope(EVENT_SAVED, doc);
    for (int i = REGISTERED_PER_LIST; i < 2 * REGISTERED_PER_LIST; i++) {
        const RegisteredMacroLists* lists = doc->RegisteredAutoMacros;
        if (!lists || !lists->Specs[i]) break;
        // A copy: the macro may register more while it runs.
        char spec[MACRO_SPEC_SIZE];
        snprintf(spec, sizeof spec, "%s", lists->Specs[i]);
        RunMacroSpec(spec);
    }
}

static intptr_t MemberRegister(int16_t)
{
    Document* doc = MacroDocument;
    // RegisterAutoSaved is bound with a non-null mark and writes from place 10; RegisterAutoClosed
    // has none and writes from place 0.
    const int first = MacroMemberData ? REGISTERED_PER_LIST : 0;
    if (!doc->RegisteredAutoMacros) {
        doc->RegisteredAutoMacros = static_cast<RegisteredMacroLists*>(calloc(1, sizeof(RegisteredMacroLists)));
        if (!doc->RegisteredAutoMacros) return RaiseMacroError(12), 0;
    }
    char** list = doc->RegisteredAutoMacros->Specs + first;
    int free_ = -1;
    for (int i = 0; i < REGISTERED_PER_LIST && free_ < 0; i++)
        if (!list[i]) free_ = i;
    if (free_ < 0) return RaiseMacroError(12), 0;
    MethodArguments args;
    const char* text = nullptr;
    uint16_t length = 0;
    if (!args.Text(&text, &length)) return 0;
    args.Finish();
    // The longest spec accepted is 285 bytes, which with its ending zero just fills the copy that
    // RunRegisteredAutoSaved makes.
    if (length >= MACRO_SPEC_SIZE) return RaiseMacroError(16), 0;
    // A spec already in the same list is quietly ignored, so a macro that registers itself
    // repeatedly takes one place. The comparison is byte for byte, so a difference in case makes a
    // new spec.
    for (int i = 0; i < free_; i++)
        if (strlen(list[i]) == length && memcmp(list[i], text, length) == 0) return 0;
    char* copy = static_cast<char*>(malloc(length + 1u));
    if (!copy) return RaiseMacroError(12), 0;
    memcpy(copy, text, length);
    copy[length] = 0;
    list[free_] = copy;
    return 0;
}

// ---------------------------------------------------------------------------
// Members

static intptr_t MemberKey(int16_t set)
{
    // A reference, so that one handler serves both @Key and @VKey for reading and writing.
    uint16_t& code = MacroMemberData ? AutoVKeyCode : AutoKeyCode;
    if (set) code = uint16_t(MacroWriteValue);
    return code;
}

// Adds 1 for Shift, 2 for Ctrl and 4 for Alt, so Shift with Alt gives 5. The keys are read at the
// time of the call, not when the event began.
static intptr_t MemberShift(int16_t)
{
    return (GetKeyState(VK_SHIFT) < 0 ? 1 : 0) | (GetKeyState(VK_CONTROL) < 0 ? 2 : 0) |
           (GetKeyState(VK_MENU) < 0 ? 4 : 0);
}

static intptr_t MemberImeString(int16_t set)
{
    if (!set) return AnswerCopy(AutoZKeyText);
    StoreSettingText(AutoZKeyText, IME_TEXT_SIZE, MacroWriteText());
    return 0;
}

int DoubleClickHandled;

static intptr_t MemberMacroReturnStatus(int16_t set)
{
    if (set) {
        MacroReturnStatus = int32_t(MacroWriteValue);
        // The mouse code clears the flag before its double-click hook runs.
        DoubleClickHandled = MacroReturnStatus != 0;
    }
    return MacroReturnStatus;
}

// Only its address matters: it tells the second of two members sharing a handler from the first.
static const int Mark = 1;

// The null row ends the list and must stay last.
static const MemberBinding Members[] = {
    {"@Key", MemberKey, nullptr},
    {"@VKey", MemberKey, &Mark},
    {"@Shift", MemberShift, nullptr},
    {"@ImeString$", MemberImeString, nullptr},
    {"@MacroReturnStatus", MemberMacroReturnStatus, nullptr},
    {"RegisterAutoClosed", MemberRegister, nullptr},
    {"RegisterAutoSaved", MemberRegister, &Mark},
    {nullptr, nullptr, nullptr},
};

void BindEventMembers(MemberBinder bind) { BindMemberList(bind, Members); }

// ---------------------------------------------------------------------------
// Commands and hooks

void MacroDisableAuto(Document*)
{
    if (!MacroEngineLoaded()) return ReportMacroEngineMissing();
    AutoMacrosDisabled = 1;
}

void MacroEnableAuto(Document*)
{
    if (!MacroEngineLoaded()) return ReportMacroEngineMissing();
    AutoMacrosDisabled = 0;
}

// Clears MacroReturnStatus before the run, so a macro that sets no status yields 0 and not the
// result of an earlier one. The same 0 comes back when the hook is disabled or another macro is
// running.
int RunHookMacro(const char* spec, const char* argument)
{
    if (AutoMacrosDisabled || MacroRunning || !MacroEngineLoaded()) return 0;
    MacroReturnStatus = 0;
    if (argument) RunMacroWithArgument(spec, argument);
    else RunMacroSpecQuiet(spec);
    return MacroReturnStatus;
}

