// Inside the platform: raw look-up of resource entries for the dialog
// manager, menus, icons, cursors and bitmaps.
#pragma once

#include "plat/restable.h"
#include "win.h"
#include "win/resource.h"

namespace plat {

const ResourceEntry* ResourceEntryOf(HRSRC resource);
const ResourceEntry* FindResourceEntry(HINSTANCE instance, LPCSTR name, WORD type);

}  // namespace plat
