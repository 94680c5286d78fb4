#pragma once
// One check for the core's file errors: the kind, the system's reason and
// the whole text the user is shown, path included.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "wordbase/FileError.h"

namespace mirtal::test {

/// The text of a FileError: "Cannot open file "<full path>". <reason>" or
/// "Cannot create file ...", the reason being the system's words for errorNumber.
std::string fileErrorText(FileError::Kind kind, int errorNumber, const std::filesystem::path& path);

/// Success when `error` has this kind and reason and says exactly
/// fileErrorText(); otherwise what differs, the actual text among it.
::testing::AssertionResult isFileError(const FileError& error, FileError::Kind kind, int errorNumber,
                                       const std::filesystem::path& path);

/// Runs `call`: success when it throws a FileError that isFileError()
/// accepts; otherwise what it did instead.
::testing::AssertionResult throwsFileError(const std::function<void()>& call, FileError::Kind kind, int errorNumber,
                                           const std::filesystem::path& path);

/// Success when the text of an error report begins with fileErrorText()
/// (the window may say more after it); otherwise the report's text.
::testing::AssertionResult showsFileError(const std::string& report, FileError::Kind kind, int errorNumber,
                                          const std::filesystem::path& path);

}  // namespace mirtal::test

/// Expects `statement` to throw a FileError of that kind, reason and path.
#define EXPECT_FILE_ERROR(statement, kind, errorNumber, path) \
  EXPECT_TRUE(::mirtal::test::throwsFileError([&] { statement; }, kind, errorNumber, path))
