// Makes the starter bd.txt of a list of words, in the program's own order and
// form: the word base itself reads the list and writes the file, as the
// program does for a Russian user.
//
//   mirtal_make_starter_base WORDS OUT

#include <cstdio>
#include <exception>
#include <filesystem>

#include "wordbase/WordBase.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s WORDS OUT\n", argv[0]);
    return 2;
  }
  try {
    mirtal::WordBase base("ru_RU");
    base.load(argv[1]);
    // A save merges what the file holds; the old output must not add to it.
    std::filesystem::remove(argv[2]);
    base.save(argv[2]);
    std::printf("%s: %zu words\n", argv[2], base.count());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
