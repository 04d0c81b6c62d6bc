// Calls of library functions with a signature known only at run time: the
// arguments are 16-bit or 32-bit integers or pointers, in order, passed by
// the platform's C calling convention through libffi.
#include "win.h"
#include "plat/kernel.h"

#include <ffi.h>

#include <cstdint>

namespace plat {

bool ForeignCall(FARPROC function, const uint8_t* kinds, const intptr_t* values, int count, uint8_t resultKind,
                 int64_t* result) {
    if (!function || count < 0 || count > kForeignMaxArguments) return false;
    ffi_type* types[kForeignMaxArguments];
    void* pointers[kForeignMaxArguments];
    int16_t shorts[kForeignMaxArguments];
    int32_t longs[kForeignMaxArguments];
    void* addresses[kForeignMaxArguments];
    for (int i = 0; i < count; i++) {
        switch (kinds[i]) {
        case FOREIGN_I16:
            shorts[i] = (int16_t)values[i];
            types[i] = &ffi_type_sint16;
            pointers[i] = &shorts[i];
            break;
        case FOREIGN_I32:
            longs[i] = (int32_t)values[i];
            types[i] = &ffi_type_sint32;
            pointers[i] = &longs[i];
            break;
        case FOREIGN_POINTER:
            addresses[i] = (void*)values[i];
            types[i] = &ffi_type_pointer;
            pointers[i] = &addresses[i];
            break;
        default:
            return false;
        }
    }
    ffi_type* answer = resultKind == FOREIGN_I16 ? &ffi_type_sint16
                       : resultKind == FOREIGN_I32 ? &ffi_type_sint32
                       : resultKind == FOREIGN_POINTER ? &ffi_type_pointer
                                                      : &ffi_type_void;
    ffi_cif cif;
    if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, (unsigned)count, answer, types) != FFI_OK) return false;
    ffi_arg value = 0;  // at least a register wide, as libffi wants
    ffi_call(&cif, FFI_FN(function), &value, pointers);
    int64_t r = 0;
    if (resultKind == FOREIGN_I16) r = (int16_t)value;
    else if (resultKind == FOREIGN_I32) r = (int32_t)value;
    else if (resultKind == FOREIGN_POINTER) r = (int64_t)value;
    if (result) *result = r;
    return true;
}

}  // namespace plat
