// The dictionary library "VJDIC16.DLL" (libvjdic16.so): the request record
// that the editor fills for every look-up and the five entry points, shared
// by the editor and the library so that both see one layout.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win.h"

inline constexpr int DICTIONARY_COUNT = 5;
// The most a look-up writes into the caller's result area.
inline constexpr int DICTIONARY_RESULT_LIMIT = 0x7C00;
inline constexpr int DICTIONARY_VERSION = 500;

struct DictionaryRequest {
    HWND Owner;
    char* FileNames[DICTIONARY_COUNT];  // the settings' own strings
    int16_t EnglishForms[DICTIONARY_COUNT];
    int16_t UseFlags[DICTIONARY_COUNT];
    uint32_t TextColor;
    uint32_t BackColor;
    int16_t Usable;  // written by the library: 0 when no dictionary could be used
    int16_t Idiom;
    HFONT Font;
    int16_t Shown;   // written by the library in a pop-up look-up
    int16_t Fuzzy;
    int16_t WordList;
};
static_assert(offsetof(DictionaryRequest, FileNames) == 8);
static_assert(offsetof(DictionaryRequest, EnglishForms) == 48);
static_assert(offsetof(DictionaryRequest, UseFlags) == 58);
static_assert(offsetof(DictionaryRequest, TextColor) == 68);
static_assert(offsetof(DictionaryRequest, Usable) == 76);
static_assert(offsetof(DictionaryRequest, Font) == 80);
static_assert(offsetof(DictionaryRequest, WordList) == 86);
static_assert(sizeof(DictionaryRequest) == 88);

typedef HWND (*INITDICTIONARYPROC)();
typedef void (*ENDDICTIONARYPROC)();
typedef int16_t (*DICVERSIONPROC)(char* text);
typedef int16_t (*DICSTARTPROC)(const char* word, const char* context, int16_t x, int16_t y, int16_t popup,
                                int16_t limit, char* result, DictionaryRequest* request);
typedef int16_t (*DICMAKEINDEXPROC)(HWND owner, const char* source, const char* index, int16_t format);
