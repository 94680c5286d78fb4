#pragma once
// One check for the core's file errors: the kind, the system's reason and
// the whole text the user is shown, path included.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "wordbase/FileError.h"

namespace mirtal::test {

/// The text of a FileError: "Не удаётся открыть файл "<full path>". <reason>"
/// or "Не удаётся создать файл ...", the reason being the system's words for
/// errorNumber in the locale of the moment.
std::string fileErrorText(FileError::Kind kind, int errorNumber, const std::filesystem::path& path);

/// fileErrorText() with the reason given in words.
std::string fileErrorText(FileError::Kind kind, const std::string& reason, const std::filesystem::path& path);

/// The words a user reads when a folder stands where a file should be, in
/// the language the messages of the moment are in (Russian, else English):
/// written out here, not asked of the system, so that a check with them
/// fails when the program would say anything else ("access denied", say).
std::string folderReason();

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

/// showsFileError() with the reason given in words.
::testing::AssertionResult showsFileError(const std::string& report, FileError::Kind kind, const std::string& reason,
                                          const std::filesystem::path& path);

}  // namespace mirtal::test

/// Expects `statement` to throw a FileError of that kind, reason and path.
#define EXPECT_FILE_ERROR(statement, kind, errorNumber, path) \
  EXPECT_TRUE(::mirtal::test::throwsFileError([&] { statement; }, kind, errorNumber, path))
