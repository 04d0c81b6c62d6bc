// A tiny library that the module tests load as "VJKTEST.DLL".
extern "C" {

__attribute__((visibility("default"))) int KernelTestAnswer() { return 42; }

static int* wepSeen;
__attribute__((visibility("default"))) void KernelTestWatchWep(int* flag) { wepSeen = flag; }

// Called by the last FreeLibrary, as the original's exit procedure.
__attribute__((visibility("default"))) int WEP(int reason) {
    if (wepSeen) *wepSeen = reason;
    return 1;
}

__attribute__((visibility("default"))) int ORDINAL_90() { return 90; }

}
