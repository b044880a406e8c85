#pragma once
// What the processor offers the text searches beyond plain x86-64.

namespace ProcessorDetail {
bool AskAvx2();
}  // namespace ProcessorDetail

// Whether the processor runs AVX2, asked once as the program starts; a
// search before then (from another file's start-up) is told no and takes
// the plain way, which finds the same. A plain load: a search asks on every
// call, and a guard for a first use would cost it more than the answer.
// TESK_NO_AVX2=1 in the environment says no, so that the plain searches,
// which a processor without AVX2 takes, are tested on any machine.
inline const bool kProcessorHasAvx2 = ProcessorDetail::AskAvx2();
inline bool ProcessorHasAvx2() { return kProcessorHasAvx2; }
