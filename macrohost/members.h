// What the member handlers of the macro host share: how a handler is bound
// to its row by name, the answers of string reads, and the reading of
// method arguments from the engine's code cursor.
#pragma once

#include <cstdint>

#include "macroengine/macroapi.h"
#include "macrohost/host.h"
#include "textstore/document.h"

typedef intptr_t (*MemberHandler)(int16_t set);

// One member served by a handler: data, when given, is what a handler of a
// family of alike members finds its member's details by.
struct MemberBinding {
    const char* Name;
    MemberHandler Handler;
    const void* Data;
};

// How a module binds its members to their rows: the table calls each
// module's Bind function with this once, as it is built.
typedef void (*MemberBinder)(const char* name, MemberHandler handler, const void* data);
inline void BindMemberList(MemberBinder bind, const MemberBinding* list)
{
    for (; list->Name; list++) bind(list->Name, list->Handler, list->Data);
}
void BindDocumentMembers(MemberBinder bind);
void BindDocumentSettingMembers(MemberBinder bind);
void BindEditorSettingMembers(MemberBinder bind);
void BindOtherMembers(MemberBinder bind);
void BindEventMembers(MemberBinder bind);
void BindToolBarMembers(MemberBinder bind);

// The data of the member being served (its binding's Data), set by the
// callback before the handler runs.
extern const void* MacroMemberData;

inline constexpr int PROPERTY_TEXT_SIZE = 261;
// The shared text of string answers.
extern char PropertyText[PROPERTY_TEXT_SIZE];

// The answer of a string read: the text (not copied), or a copy of it in
// PropertyText (cut at 260 bytes without splitting a double-byte
// character), or a path copied with '/' turned into '\'.
intptr_t AnswerText(const char* text, int length);
intptr_t AnswerCopy(const char* text);
intptr_t AnswerPath(const char* path);
inline intptr_t AnswerBool(int on) { return on ? -1 : 0; }

// The text of a string write.
inline const char* MacroWriteText()
{
    const char* text = reinterpret_cast<const char*>(MacroWriteValue);
    return text ? text : "";
}

// A string index or argument.
const char* MacroStringText(const MacroString* s, uint16_t* length);
void ReleaseMacroString(MacroString* s);
// Copies the string index of the member (at most size - 1 bytes, not
// splitting a double-byte character) and releases it.
void TakeStringIndex(char* out, int size);

// One argument at the cursor, evaluated by the engine.  A failed evaluation
// (the cursor becomes null) stops the run without another error; a value of
// the other type raises error 9.  Failures give null or 0x7FFFFFFF, and set
// *failed.
MacroString* ParseMacroStringArg(uint8_t** cursor, bool* failed = nullptr);
int32_t ParseMacroIntArg(uint8_t** cursor, bool* failed = nullptr);

// Method arguments: a copy of the engine's cursor, evaluated argument by
// argument; Finish stores the advanced copy back so that the engine goes
// on behind the arguments.  Strings taken are released by the destructor.
struct MethodArguments {
    uint8_t** Where;
    uint8_t* Cursor;
    MacroString* Strings[12];
    int StringCount;

    MethodArguments();
    ~MethodArguments();
    // An integer or string argument; false when the engine reported an
    // error (the run stops) or the type is wrong (error 9).
    bool Int(int32_t* value);
    bool Text(const char** text, uint16_t* length);
    // A ',' follows (skipped).
    bool Comma();
    // A required ',' follows, else error 14.
    bool NeedComma();
    // The line goes on with another argument: not ':', the line end or ','.
    bool More() const;
    void Finish();
};

// Raises error 16 when value lies outside min..max; true when it does.
bool OutOfRange(intptr_t value, int32_t minimum, int32_t maximum);
// Copies a written text into a setting of `size` bytes; error 18 (and
// false) when it does not fit.
bool StoreSettingText(char* setting, int size, const char* text);

// The events in which document members skip their repaint work.
inline bool InAutoOpen() { return MacroEvent == 3; }
