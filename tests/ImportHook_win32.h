#pragma once
// Puts a function of the test in place of a system function that the test
// program's own code calls, for as long as the hook lives: the calls of the
// core, linked into the program, go through the program's import table.
// Calls from inside system libraries are not seen.

#include <string>

namespace mirtal::test {

class ImportHook {
 public:
  /// Replaces `function` of `library` ("kernel32.dll") in the program's
  /// import table; throws std::runtime_error when the program does not
  /// import it from there.
  ImportHook(const char* library, const char* function, void* replacement);
  ~ImportHook();
  ImportHook(const ImportHook&) = delete;
  ImportHook& operator=(const ImportHook&) = delete;

  /// The system's function, for the replacement to go on to.
  template <typename Function>
  Function original() const {
    return reinterpret_cast<Function>(m_original);
  }

 private:
  void** m_slot = nullptr;
  void* m_original = nullptr;
};

}  // namespace mirtal::test
