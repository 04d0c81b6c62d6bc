// What the clipboard's text lost on its way in from another program.
#pragma once

namespace plat {

// How many characters of the CF_TEXT taken in last from another program
// had no Shift-JIS counterpart and stand as the geta mark 〓 (0 for text
// this program put there itself).
int ClipboardTextReplaced();

}  // namespace plat
