// The copies of a hot loop for the processor at hand. Where the toolchain
// can target a processor by function (GCC or Clang on x86-64 ELF), the
// loop is built twice: once for the x86-64 processors of the last decade
// (x86-64-v3: AVX2, BMI1/2, so that a bit search and a bit clear are one
// instruction each and 32 bytes are compared at once), once for any
// processor the build targets; RunOnThisCpu picks one when called.
// Elsewhere there is the one copy.
//
// Each copy is handed a kind of processor, a type whose BytesUpTo gives
// the mask of the bytes at most a bound among 64 bytes, computed as that
// processor does it best and inline, its constants in registers.
#ifndef KORVA_GROUND_CPU_CLONES_H_
#define KORVA_GROUND_CPU_CLONES_H_

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#else
#include "ground/byte_words.h"
#endif

namespace korva {

// Any processor the build targets: SSE2 on x86-64, which every one has;
// elsewhere a machine word at a time.
struct BaselineCpu {
  // Bit i set when at[i], of the 64 bytes at `at`, is at most `bound`
  // (below 0x80).
  static std::uint64_t BytesUpTo(const char* at, unsigned char bound) {
#if defined(__x86_64__) || defined(_M_X64)
    // The bytes that the unsigned maximum with the bound leaves at the bound.
    const __m128i top = _mm_set1_epi8(static_cast<char>(bound));
    std::uint64_t mask = 0;
    for (int part = 0; part < 4; ++part) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * part));
      const auto low = static_cast<std::uint32_t>(
          _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(chunk, top), top)));
      mask |= std::uint64_t{low} << (16 * part);
    }
    return mask;
#else
    std::uint64_t mask = 0;
    for (int word = 0; word < 8; ++word) {
      const std::uint64_t low = BytesBelow(LoadWord(at + 8 * word), static_cast<unsigned char>(bound + 1));
      mask |= std::uint64_t{GatherHighBits(low)} << (8 * word);
    }
    return mask;
#endif
  }
};

#if defined(__x86_64__) && defined(__ELF__) && (defined(__GNUC__) || defined(__clang__))

// What the x86-64-v3 copy is built for, and the test that the processor
// running has it. GCC names the level; Clang names features only, so its
// copy is built for those it can test.
#if defined(__clang__)
#define KORVA_V3_TARGET "avx2,bmi,bmi2,fma,popcnt"
inline bool CpuIsV3() {
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
         __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("fma") &&
         __builtin_cpu_supports("popcnt");
}
#else
#define KORVA_V3_TARGET "arch=x86-64-v3"
inline bool CpuIsV3() { return __builtin_cpu_supports("x86-64-v3"); }
#endif

// An x86-64-v3 processor. Not forced inline: the compiler inlines it once
// the copy that calls it is built for this processor (RunOnV3).
struct V3Cpu {
  __attribute__((target(KORVA_V3_TARGET))) static std::uint64_t BytesUpTo(const char* at,
                                                                          unsigned char bound) {
    const __m256i top = _mm256_set1_epi8(static_cast<char>(bound));
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32));
    const auto low_mask = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(low, top), top)));
    const auto high_mask = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(high, top), top)));
    return low_mask | std::uint64_t{high_mask} << 32;
  }
};

// `job`, a callable taking the kind of processor, forced inline (so that
// it is built here, for this processor), run for an x86-64-v3 one.
template <typename Job>
__attribute__((target(KORVA_V3_TARGET))) void RunOnV3(Job& job) {
  job(V3Cpu{});
}

template <typename Job>
void RunOnThisCpu(Job&& job) {
  if (CpuIsV3()) {
    RunOnV3(job);
  } else {
    job(BaselineCpu{});
  }
}

#else

template <typename Job>
void RunOnThisCpu(Job&& job) {
  job(BaselineCpu{});
}

#endif

}  // namespace korva

#endif  // KORVA_GROUND_CPU_CLONES_H_
