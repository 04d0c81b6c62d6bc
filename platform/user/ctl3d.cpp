// The 3-D control library's calls, as a library that does nothing: the layer
// draws its controls in the flat look, so registration reports 3-D controls
// as off and the program keeps the plain look.  Built both into the platform
// and as libctl3dv2.so, the library LoadLibrary("CTL3DV2.DLL") finds.
#include "win/types.h"

extern "C" {

VJ_EXPORT BOOL CTL3DREGISTER(HINSTANCE) { return FALSE; }
VJ_EXPORT BOOL CTL3DUNREGISTER(HINSTANCE) { return TRUE; }
VJ_EXPORT BOOL CTL3DAUTOSUBCLASS(HINSTANCE) { return FALSE; }
VJ_EXPORT BOOL CTL3DENABLED() { return FALSE; }
VJ_EXPORT BOOL CTL3DSUBCLASSDLG(HWND, WORD) { return FALSE; }
VJ_EXPORT BOOL CTL3DSUBCLASSCTL(HWND) { return FALSE; }
VJ_EXPORT BOOL CTL3DCOLORCHANGE() { return TRUE; }
VJ_EXPORT WORD CTL3DGETVER() { return 0; }

}
