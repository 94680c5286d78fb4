#include "tests/FileErrorCheck.h"

#include <exception>

#include "wordbase/SystemError.h"

namespace mirtal::test {
namespace {

const char* kindName(FileError::Kind kind) { return kind == FileError::Kind::Open ? "Open" : "Create"; }

}  // namespace

std::string fileErrorText(FileError::Kind kind, int errorNumber, const std::filesystem::path& path) {
  const char* start = kind == FileError::Kind::Open ? "Cannot open file \"" : "Cannot create file \"";
  return start + pathText(std::filesystem::absolute(path).lexically_normal()) + "\". " + systemReason(errorNumber);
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
    return isFileError(e, kind, errorNumber, path);
  } catch (const std::exception& e) {
    return ::testing::AssertionFailure() << "threw another exception: " << e.what();
  }
  return ::testing::AssertionFailure() << "threw nothing; expected " << fileErrorText(kind, errorNumber, path);
}

::testing::AssertionResult showsFileError(const std::string& report, FileError::Kind kind, int errorNumber,
                                          const std::filesystem::path& path) {
  const std::string expected = fileErrorText(kind, errorNumber, path);
  if (report.starts_with(expected)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the report says\n  " << report << "\nexpected it to begin with\n  "
                                       << expected;
}

}  // namespace mirtal::test
