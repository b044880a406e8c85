#pragma once
// What the processor offers the text searches beyond plain x86-64.

namespace ProcessorDetail {
bool AskAvx2();
}  // namespace ProcessorDetail

// Whether the processor runs AVX2, asked once on first use (which may come
// before main); inline, as a search asks it on every call. TESK_NO_AVX2=1 in
// the environment says no, so that the plain searches, which a processor
// without AVX2 takes, are tested on any machine.
inline bool ProcessorHasAvx2() {
    static const bool has = ProcessorDetail::AskAvx2();
    return has;
}
