/* The interface headers compile as C, with their layout checks. */
#include "zephcore.h"
#include "zephwmf.h"

int zeph_abi_c_check(void) {
    FltInfoRequest request;
    request.Resolution = 0;
    return (int)sizeof(HostBitmap) + request.Resolution;
}
