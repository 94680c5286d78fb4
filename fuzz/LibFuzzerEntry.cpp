// The libFuzzer entry of one target, named by MIRTAL_FUZZ_TARGET at build time.

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const mirtal::fuzz::Target& target = mirtal::fuzz::targetNamed(MIRTAL_FUZZ_TARGET);
  try {
    target.check({data, size});
  } catch (const std::exception& e) {
    // A finding: libFuzzer keeps the input that led here.
    std::fprintf(stderr, "%s: %s\n", MIRTAL_FUZZ_TARGET, e.what());
    std::abort();
  }
  return 0;
}
