// Multimedia services the system uses: the millisecond clock and sounds.
#pragma once

#include "win/types.h"

DWORD timeGetTime();       // the same clock as GetTickCount

#define SND_SYNC 0x0000
#define SND_ASYNC 0x0001
#define SND_NODEFAULT 0x0002
#define SND_MEMORY 0x0004
#define SND_LOOP 0x0008
#define SND_NOSTOP 0x0010

// Plays a PCM WAVE file, or the file that WIN.INI's [sounds] section names
// for the name, on the default sound device (ALSA); SND_ASYNC plays it on a
// thread of its own and returns at once.  FALSE when the file is not a PCM
// WAVE file or there is no device.  The headless backend plays nothing and
// keeps the request (plat::HeadlessSounds).
BOOL sndPlaySound(LPCSTR sound, UINT flags);
