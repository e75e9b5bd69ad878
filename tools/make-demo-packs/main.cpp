// make-demo-packs: synthesises the packaged preset folders and pad samples as MP3 files.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pack_generator.h"
#include "tempo_set.h"

namespace {

void Usage() {
  std::fprintf(stderr,
               "usage: make-demo-packs [--out] DIR [--tiny] [--packs N] [--jobs N]\n"
               "  writes DIR/Snd/preset4 ... DIR/Snd/preset15 (six tracks each) and DIR/Snd/Oneshots\n"
               "  --tiny     four-second tracks (same names and counts), for tests\n"
               "  --packs N  only the first N preset folders (0-12)\n"
               "  --jobs N   worker threads (default: one per usable core)\n"
               "  --tempo-set N  instead, N tracks at known tempi as WAV files with truth.tsv in DIR\n");
}

// Accepts a whole decimal number from 0 to 1024 and leaves `value` untouched on failure. "12x"
// fails because parsing stops at the x, and an empty text because nothing was consumed.
bool ParseCount(const char* text, int& value) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < 0 || v > 1024) return false;
  value = static_cast<int>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  demo_packs::GeneratorOptions options;
  int tempoSet = 0;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // An option that needs a value but comes last matches none of its branches and ends in the
    // usage error.
    bool hasValue = i + 1 < argc;
    if (arg == "--out" && hasValue) {
      options.outDir = argv[++i];
    } else if (arg == "--tiny") {
      options.tiny = true;
    } else if (arg == "--packs" && hasValue) {
      if (!ParseCount(argv[++i], options.packs)) return Usage(), 2;
    } else if (arg == "--jobs" && hasValue) {
      if (!ParseCount(argv[++i], options.jobs)) return Usage(), 2;
    } else if (arg == "--tempo-set" && hasValue) {
      // Zero is refused here because it stands for "no tempo set" below.
      if (!ParseCount(argv[++i], tempoSet) || tempoSet == 0) return Usage(), 2;
    } else if (arg == "--help" || arg == "-h") {
      Usage();
      // Requested help counts as success, whereas bad arguments exit with 2.
      return 0;
    } else if (!arg.empty() && arg[0] != '-' && options.outDir.empty()) {
      // A bare argument is taken only while no folder is set, so a second one is an error.
      options.outDir = arg;
    } else {
      Usage();
      return 2;
    }
  }
  if (options.outDir.empty()) {
    Usage();
    return 2;
  }
  // The tempo set replaces the packs entirely; the --tiny and --packs settings are not passed on
  // to it.
  if (tempoSet > 0) return demo_packs::WriteTempoSet({options.outDir, tempoSet, options.jobs});
  return demo_packs::PackGenerator(options).Run();
}
