#pragma once
// The hot signal loops are built twice: for the baseline x86-64 every Debian machine runs, and
// for processors with AVX2 and FMA, picked once at start-up. Sanitizer builds and other
// compilers get the baseline only.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__) && \
    !defined(__SANITIZE_THREAD__)
#define AUDIO_DSP_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define AUDIO_DSP_CLONES
#endif
