/*
 * Reports whether AVX2 is usable: TESK_NO_AVX2=1 forces no, x86 asks the CPU, other targets no.
 */
#include "platform/rtl/Processor.h"

#include <cstdlib>
#include <cstring>

bool ProcessorDetail::AskAvx2() {
    const char* off = std::getenv("TESK_NO_AVX2");
    if (off && std::strcmp(off, "1") == 0) return false;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}
