// Shift-JIS <-> JIS X 0208 for one character, by arithmetic on the row and
// cell (no table): Shift-JIS packs two JIS rows into one lead byte.
#include "common/wjis.h"

[[maybe_unused]] static const char Version[] = "@(#)wjis.cpp version=1";

uint16_t SjisToJis(uint8_t lead, uint8_t trail)
{
    unsigned row = lead <= 0x9F ? lead - 0x71u : lead - 0xB1u;
    unsigned t = trail < 0x80 ? trail + 0x62u : trail + 0x61u;
    unsigned carry = 0;
    if (t < 0x100) {
        t -= 0xA2;
    } else {
        t -= 0x100;
        carry = 1;
    }
    return uint16_t(((row * 2 + carry) * 256 + t) + 0x0121);
}

uint16_t JisToSjis(uint8_t high, uint8_t low)
{
    unsigned t;
    if (high & 1) {
        t = low + 0x1Fu;
        if (t >= 0x7F) t++;
    } else {
        t = low + 0x7Eu;
    }
    t &= 0xFF;
    unsigned sum = high + 0xE1u;
    unsigned lead = (sum & 0xFF) / 2;
    if (sum > 0xFF) lead |= 0x80;
    if (lead >= 0xA0) lead += 0x40;
    return uint16_t(((lead & 0xFF) << 8) | t);
}
