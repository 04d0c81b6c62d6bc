// A library that macros of the tests declare and call (VJMTEST.DLL ->
// libvjmtest.so): a function of every argument and result kind.
#include <cstdint>
#include <cstring>

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT int16_t AddInts(int16_t a, int16_t b) { return (int16_t)(a + b); }

EXPORT int32_t AddLongs(int32_t a, int32_t b) { return a + b; }

// Arguments of mixed kinds keep their order and widths.
EXPORT int32_t Mix(int16_t a, int32_t b, const char* s, int16_t c) {
    return a * 100000 + b * 10 + (int32_t)std::strlen(s) * 1000 + c;
}

// Writes a shorter text into the caller's string; answers its old length.
EXPORT int16_t Shorten(char* s) {
    int16_t n = (int16_t)std::strlen(s);
    if (n > 2) s[2] = 0;
    return n;
}

EXPORT int16_t IsNull(const char* s) { return s == nullptr ? 1 : 0; }

// A macro's variables are packed bytes: their addresses need not be aligned.
EXPORT void SetLong(int32_t* p) {
    int32_t v = 123456;
    std::memcpy(p, &v, sizeof v);
}

EXPORT void SetInt(int16_t* p) {
    int16_t v = -7;
    std::memcpy(p, &v, sizeof v);
}

struct __attribute__((packed)) Point {
    int16_t X;
    int32_t Y;
};

EXPORT void FillPoint(Point* p) {
    p->X = 3;
    p->Y = 70000;
}

// An answer wider than 16 bits, for a function declared INT.
EXPORT int32_t Wide() { return 0x12348001; }

EXPORT int16_t Sum12(int16_t a, int16_t b, int16_t c, int16_t d, int16_t e, int16_t f, int16_t g, int16_t h,
                     int16_t i, int16_t j, int16_t k, int16_t l) {
    return (int16_t)(a + b + c + d + e + f + g + h + i + j + k + l);
}
