// Conversion of one double-byte character between Shift-JIS and JIS X 0208.
// Neither direction checks its input: codes outside the valid ranges give
// codes outside the other side's ranges, and callers check ranges.
#pragma once

#include <cstdint>

// JIS X 0208 code (row byte high, cell byte low) of a Shift-JIS character.
uint16_t SjisToJis(uint8_t lead, uint8_t trail);
// Shift-JIS code (lead byte high) of a JIS X 0208 character.
uint16_t JisToSjis(uint8_t high, uint8_t low);
