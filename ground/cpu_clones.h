// KORVA_CPU_CLONES marks a hot function that the build compiles twice
// where the toolchain can pick between copies when the program is loaded
// (GCC or Clang on x86-64 ELF): once for the x86-64 processors of the last
// decade (AVX2, BMI1/2: a bit search and a bit clear are one instruction
// each), once for any x86-64. Elsewhere it marks nothing.
#ifndef KORVA_GROUND_CPU_CLONES_H_
#define KORVA_GROUND_CPU_CLONES_H_

#if defined(__x86_64__) && defined(__ELF__) && (defined(__GNUC__) || defined(__clang__))
#define KORVA_CPU_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define KORVA_CPU_CLONES
#endif

// KORVA_CLONES_CALLER marks a function whose only work is to call one
// marked KORVA_CPU_CLONES, so that its callers see a plain function: GCC
// takes the loader's pick between the copies for a function that throws
// nothing, and a caller with cleanups gets no unwind entry for the call
// (a failure inside then ends the program). No analysis looks through a
// function GCC may not analyse (noipa).
#if defined(__GNUC__) && !defined(__clang__)
#define KORVA_CLONES_CALLER __attribute__((noipa))
#else
#define KORVA_CLONES_CALLER
#endif

#endif  // KORVA_GROUND_CPU_CLONES_H_
