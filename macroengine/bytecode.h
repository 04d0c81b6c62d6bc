// The byte code of a compiled macro file: token bytes, statement codes, the
// records inside the code and the data segment, and the little-endian field
// access that every reader of the segments uses.
//
// Offsets are u16 from the start of their segment; u16 and i32 operands are
// stored least significant byte first.  A string value in the data segment
// is a u16 length word followed by a native text pointer (STRING_VALUE_SIZE
// bytes), the same bytes as a MacroString after its kind byte.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

// Segment sizes: allocated, and the limit the compiler keeps.
constexpr uint16_t SEGMENT_ALLOC = 21480;
constexpr uint16_t SEGMENT_LIMIT = 20480;

// Tokens.
enum : uint8_t {
    TK_END = 0x00,
    TK_SMALL = 0x10,  // 0x10-0x1A: 0..10
    TK_INT8 = 0x1C,
    TK_INT16 = 0x1D,
    TK_INT32 = 0x1E,
    TK_WORD = 0x1F,
    TK_LONG = 0x80,
    TK_LONG_ARRAY = 0x81,
    TK_STRING = 0x82,
    TK_STRING_ARRAY = 0x83,
    TK_PROC = 0x84,
    TK_NE = 0x86,
    TK_GE = 0x87,
    TK_LE = 0x88,
    TK_OR = 0x89,
    TK_AND = 0x8A,
    TK_NOT = 0x8B,
    TK_MOD = 0x90,
    TK_XOR = 0x91,
    TK_IMP = 0x92,
    TK_EQV = 0x93,
    TK_SHR = 0x94,
    TK_SHL = 0x95,
    TK_INT = 0x96,
    TK_INT_ARRAY = 0x97,
    TK_FIXED = 0x98,
    TK_TYPE_CLEAR = 0x99,
    TK_MEMBER_LONG = 0x9A,
    TK_MEMBER_LONG_ARRAY = 0x9B,
    TK_MEMBER_INT = 0x9C,
    TK_MEMBER_INT_ARRAY = 0x9D,
    TK_MEMBER_FIXED = 0x9E,
    TK_DLL_CALL = 0xE1,
    TK_TYPE_REF = 0xE2,
    TK_MEMBER = 0xE3,
    TK_GLOBAL_MEMBER = 0xE4,
};

// Data record kinds (the same bytes as the variable tokens).
enum : uint8_t {
    REC_LONG = 0x80,
    REC_LONG_ARRAY = 0x81,
    REC_STRING = 0x82,
    REC_STRING_ARRAY = 0x83,
    REC_PROC = 0x84,
    REC_CALLED_PROC = 0x85,  // symbol kind only: called before defined
    REC_CONST = 0x8D,
    REC_INT = 0x96,
    REC_INT_ARRAY = 0x97,
    REC_FIXED = 0x98,
    REC_TYPE = 0x99,
};

// Statement and clause codes after TK_WORD.
enum : uint8_t {
    W_DIM = 0x01, W_SUB = 0x02, W_FOR = 0x03, W_NEXT = 0x04, W_IF = 0x05,
    W_ELSEIF = 0x06, W_ELSE = 0x07, W_END = 0x08, W_END_IF = 0x09, W_END_SUB = 0x0A,
    W_PRINT = 0x0B, W_TO = 0x0C, W_THEN = 0x0D, W_STEP = 0x0E, W_CONST = 0x0F,
    W_DO = 0x10, W_UNTIL = 0x11, W_DO_UNTIL = 0x12, W_WHILE = 0x13, W_DO_WHILE = 0x14,
    W_LOOP = 0x15, W_LOOP_UNTIL = 0x16, W_LOOP_WHILE = 0x17, W_EXIT = 0x18,
    W_EXIT_FOR = 0x19, W_EXIT_DO = 0x1A, W_FUNCTION = 0x1C, W_END_FUNCTION = 0x1D,
    W_TYPE = 0x1E, W_DLLNAME = 0x1F, W_CDECLARE = 0x20, W_STATIC = 0x21,
    W_BEEP = 0x22, W_DPRINT = 0x24, W_CDECLAREA = 0x2A, W_AS = 0x2F,
    W_DOEVENTS2 = 0x35, W_POKE = 0x3E,
};

constexpr int TEXT_PTR_SIZE = sizeof(char*);
constexpr int STRING_VALUE_SIZE = 2 + TEXT_PTR_SIZE;  // length word + text
constexpr int PROC_RECORD_SIZE = 25;
constexpr int FOR_RECORD_SIZE = 20;
constexpr int IF_RECORD_SIZE = 6;
constexpr int DO_RECORD_SIZE = 2;
constexpr int MAX_STRING_LENGTH = 10000;

constexpr uint16_t LW_OWNED = 0x4000;
constexpr uint16_t LW_TEMP = 0xC000;
constexpr uint16_t LW_LENGTH = 0x3FFF;

// ForRecord field offsets.
enum { FOR_EXIT = 0, FOR_BODY = 2, FOR_START = 4, FOR_LIMIT = 8, FOR_STEP = 12, FOR_VAR = 16, FOR_KIND = 18 };
// ProcRecord field offsets (within the payload).
enum { PROC_KIND = 0, PROC_ENTRY = 1, PROC_RESULT = 3, PROC_PARAMS = 5 };

// On a little-endian machine the bytes are the value's own: one load or
// store each.
constexpr bool NativeLittleEndian = std::endian::native == std::endian::little;
inline uint16_t GetU16(const uint8_t* p) {
    if constexpr (NativeLittleEndian) {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    return (uint16_t)(p[0] | (p[1] << 8));
}
inline void PutU16(uint8_t* p, uint16_t v) {
    if constexpr (NativeLittleEndian) {
        std::memcpy(p, &v, 2);
        return;
    }
    p[0] = (uint8_t)v; p[1] = (uint8_t)(v >> 8);
}
inline int32_t GetI32(const uint8_t* p) {
    if constexpr (NativeLittleEndian) {
        int32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    return (int32_t)((uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24));
}
inline void PutI32(uint8_t* p, int32_t v) {
    if constexpr (NativeLittleEndian) {
        std::memcpy(p, &v, 4);
        return;
    }
    uint32_t u = (uint32_t)v;
    p[0] = (uint8_t)u; p[1] = (uint8_t)(u >> 8); p[2] = (uint8_t)(u >> 16); p[3] = (uint8_t)(u >> 24);
}
inline char* GetPtr(const uint8_t* p) { char* q; std::memcpy(&q, p, sizeof q); return q; }
inline void PutPtr(uint8_t* p, const char* q) { std::memcpy(p, &q, sizeof q); }

// A string value: u16 length word, then the text pointer.
inline uint16_t ValueLength(const uint8_t* v) { return GetU16(v) & LW_LENGTH; }
inline char* ValueText(const uint8_t* v) { return GetPtr(v + 2); }
inline void SetValue(uint8_t* v, uint16_t lengthWord, const char* text) { PutU16(v, lengthWord); PutPtr(v + 2, text); }
