// The platform's calls as the system code sees them.  Each part of the layer
// has its header under win/; this one brings in all of them.
#pragma once

#include "win/types.h"
#include "win/messages.h"
#if __has_include("win/kernel.h")
#include "win/kernel.h"
#endif
#if __has_include("win/user.h")
#include "win/user.h"
#endif
#if __has_include("win/gdi.h")
#include "win/gdi.h"
#endif
#if __has_include("win/resource.h")
#include "win/resource.h"
#endif
#if __has_include("win/dialog.h")
#include "win/dialog.h"
#endif
#if __has_include("win/commdlg.h")
#include "win/commdlg.h"
#endif
#if __has_include("win/shell.h")
#include "win/shell.h"
#endif
#if __has_include("win/toolhelp.h")
#include "win/toolhelp.h"
#endif
#if __has_include("win/mmsystem.h")
#include "win/mmsystem.h"
#endif
#if __has_include("win/winnls.h")
#include "win/winnls.h"
#endif
