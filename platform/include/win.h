// The platform's calls as the system code sees them.  Each part of the layer
// has its header under win/; this one brings in all of them.
#pragma once

#include "win/types.h"
#include "win/messages.h"
#include "win/kernel.h"
#include "win/user.h"
#include "win/gdi.h"
#include "win/resource.h"
#include "win/dialog.h"
#include "win/commdlg.h"
#include "win/shell.h"
#include "win/toolhelp.h"
#include "win/mmsystem.h"
#include "win/winnls.h"
#include "win/print.h"
