/*
 * Builds the exact text a file error should carry and compares it with a caught exception or with
 * a report shown to the user. The overloads that take an error number get its words from
 * systemReason() and pass on to those that take words, so one function composes the sentence for
 * all checks. throwsFileError() runs the code under test and leaves a caught FileError to
 * isFileError(), which wants the whole text equal, while showsFileError() wants it only at the
 * start.
 */
#include "tests/FileErrorCheck.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <clocale>
#endif

#include <exception>
#include <string_view>

#include "wordbase/SystemError.h"

namespace mirtal::test {
namespace {

const char* kindName(FileError::Kind kind) { return kind == FileError::Kind::Open ? "Open" : "Create"; }

}  // namespace

std::string fileErrorText(FileError::Kind kind, int errorNumber, const std::filesystem::path& path) {
  return fileErrorText(kind, systemReason(errorNumber), path);
}

std::string fileErrorText(FileError::Kind kind, const std::string& reason, const std::filesystem::path& path) {
  const char* start = kind == FileError::Kind::Open ? "Не удаётся открыть файл \"" : "Не удаётся создать файл \"";
  // The path is made absolute against the current directory and loses its dot parts by text alone:
  // from /tmp, "a/../b.txt" is expected as "/tmp/b.txt".
  return start + pathText(std::filesystem::absolute(path).lexically_normal()) + "\". " + reason;
}

std::string folderReason() {
#ifdef _WIN32
  // The program's own words: the system's would be "access denied".
  if (PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_RUSSIAN) return "Это папка.";
  return "It is a folder.";
#else
  // The C library's words for EISDIR.
  const char* messages = std::setlocale(LC_MESSAGES, nullptr);
  // Called with null, setlocale() only reads the setting. A name such as "ru_RU.UTF-8" passes the
  // prefix test, while "C" or a null result leads to the English words.
  if (messages && std::string_view(messages).starts_with("ru")) return "Это каталог";
  return "Is a directory";
#endif
}

::testing::AssertionResult isFileError(const FileError& error, FileError::Kind kind, int errorNumber,
                                       const std::filesystem::path& path) {
  const std::string expected = fileErrorText(kind, errorNumber, path);
  if (error.kind() == kind && error.errorNumber() == errorNumber && error.what() == expected)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "a FileError of kind " << kindName(error.kind()) << ", errno "
                                       << error.errorNumber() << ", text\n  " << error.what() << "\nexpected kind "
                                       << kindName(kind) << ", errno " << errorNumber << ", text\n  " << expected;
}

::testing::AssertionResult throwsFileError(const std::function<void()>& call, FileError::Kind kind, int errorNumber,
                                           const std::filesystem::path& path) {
  try {
    call();
  } catch (const FileError& e) {
    // The expected text is composed only now, after the throw, so the locale and the current
    // directory must still be those the error was made under.
    return isFileError(e, kind, errorNumber, path);
  } catch (const std::exception& e) {
    return ::testing::AssertionFailure() << "threw another exception: " << e.what();
  }
  return ::testing::AssertionFailure() << "threw nothing; expected " << fileErrorText(kind, errorNumber, path);
}

::testing::AssertionResult showsFileError(const std::string& report, FileError::Kind kind, int errorNumber,
                                          const std::filesystem::path& path) {
  return showsFileError(report, kind, systemReason(errorNumber), path);
}

::testing::AssertionResult showsFileError(const std::string& report, FileError::Kind kind, const std::string& reason,
                                          const std::filesystem::path& path) {
  const std::string expected = fileErrorText(kind, reason, path);
  if (report.starts_with(expected)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the report says\n  " << report << "\nexpected it to begin with\n  "
                                       << expected;
}

}  // namespace mirtal::test
