// Editor members: the properties, methods and commands of the editor's
// member table, read inside expressions and set or called at the start of a
// statement, all through the editor's callback.
#include "macroengine/engine.h"

// Checks a member's flags in the editor's table, then makes one callback for the read, the call or
// the write. GetEditorProperty serves expressions and ExecEditorPropertyStatement serves
// statements. Both take the optional index through ReadMemberIndex, which works at the evaluator's
// shared cursor, so the statement side lends that cursor its own position and puts the old one
// back.
[[maybe_unused]] static const char Version[] = "@(#)members.cpp version=1";

// Bit 15 is masked off before the row is picked, so id 0x8005 reads row 5. The low byte alone is
// kept, which drops the PROP_IN_ and PROP_NOT_IN_ bits.
static uint16_t MemberFlags(uint16_t id) {
    const MacroPropertyEntry* table = MacroPropertyTable();
    return table ? (uint16_t)(table[id & 0x7FFF].Flags & 0xFF) : 0;
}

// The index in parentheses that a member takes, read at the evaluator's
// cursor; false after an error (raised or in the evaluator's code).
static bool ReadMemberIndex(uint16_t flags, intptr_t* index) {
    *index = 0;
    if (!(flags & (PROP_INT_INDEX | PROP_STR_INDEX))) return true;
    uint8_t*& cursor = EvalCursor();
    if (*cursor != '(') {
        RaiseRuntimeError(20, '(');
        return false;
    }
    cursor++;
    int16_t type;
    intptr_t v = EvalArgument(&type);
    if (CalcError()) return false;
    bool wantString = (flags & PROP_STR_INDEX) != 0;
    // A string of the wrong kind never reaches the editor, so it is released here.
    if ((type == TYPE_STRING) != wantString) {
        if (type == TYPE_STRING) ReleaseString((MacroString*)v);
        SetCalcError(9);
        return false;
    }
    if (*cursor != ')') {
        if (type == TYPE_STRING) ReleaseString((MacroString*)v);
        RaiseRuntimeError(20, ')');
        return false;
    }
    cursor++;
    // A string index is handed to the editor, which releases it.
    *index = wantString ? v : ((int32_t)v < 0 ? 0 : (int32_t)v);
    return true;
}

intptr_t GetEditorProperty(uint16_t id, int16_t* type) {
    uint16_t flags = MemberFlags(id);
    MACROFUNC callback = MacroCallback();
    *type = TYPE_INT;
    if (!callback || !(flags & (PROP_GET_INT | PROP_GET_STR))) {
        SetCalcError(25);
        return 0;
    }
    intptr_t index;
    if (!ReadMemberIndex(flags, &index)) return 0;
    intptr_t answer = callback((int16_t)id, 0, 0, index);
    // A row with both read flags answers as an integer, because this test comes first.
    if (flags & PROP_GET_INT) return (int32_t)answer;
    // After a stop the answer must not be followed as a pointer. Code -1 marks the failure unless
    // an error is already set.
    if (StopFlag()) {
        if (!CalcError()) SetCalcError(-1);
        return 0;
    }
    const PropertyString* text = (const PropertyString*)answer;
    uint8_t* value = text ? MakeTempStringFromText(text->Text, text->Length) : MakeTempStringFromText("", 0);
    if (!value) return 0;
    *type = TYPE_STRING;
    // The value starts at its kind byte, one byte before the address that came back.
    return (intptr_t)(value - 1);
}

uint8_t* ExecEditorPropertyStatement(uint16_t id, uint8_t* cursor) {
    uint16_t flags = MemberFlags(id);
    MACROFUNC callback = MacroCallback();
    if (callback && (flags & PROP_METHOD)) {
        uint8_t* at = cursor;
        // The method gets the address of a cursor copy, and the statement goes on from wherever it
        // leaves that copy.
        callback((int16_t)id, 0, 0, (intptr_t)&at);
        return StopFlag() ? nullptr : at;
    }
    if (!callback || !(flags & (PROP_SET_INT | PROP_SET_STR))) {
        RaiseRuntimeError(27);
        return nullptr;
    }
    uint8_t* saved = EvalCursor();
    EvalCursor() = cursor;
    SetCalcError(0);
    intptr_t index;
    bool ok = ReadMemberIndex(flags, &index);
    cursor = EvalCursor();
    EvalCursor() = saved;
    if (!ok) {
        RaiseRuntimeErrorCode(CalcError());
        return nullptr;
    }
    if (*cursor != '=') {
        // Until the callback gets it, a string index belongs to this function, so the error exits
        // from here on release it.
        if (flags & PROP_STR_INDEX) ReleaseString((MacroString*)index);
        RaiseRuntimeError(20, '=');
        return nullptr;
    }
    cursor++;
    int16_t type;
    intptr_t v = EvalExpression(&cursor, &type);
    if (!cursor) {
        if (flags & PROP_STR_INDEX) ReleaseString((MacroString*)index);
        return nullptr;
    }
    bool fits = type == TYPE_STRING ? (flags & PROP_SET_STR) != 0 : (flags & PROP_SET_INT) != 0;
    if (!fits) {
        if (type == TYPE_STRING) ReleaseString((MacroString*)v);
        if (flags & PROP_STR_INDEX) ReleaseString((MacroString*)index);
        RaiseRuntimeError(9);
        return nullptr;
    }
    if (type == TYPE_STRING) {
        MacroString* s = (MacroString*)v;
        // The text is released right after the call, so the callback can use the pointer only
        // while it runs.
        callback((int16_t)id, 1, (intptr_t)s->Text, index);
        ReleaseString(s);
    } else {
        callback((int16_t)id, 1, (int32_t)v, index);
    }
    return StopFlag() ? nullptr : cursor;
}
