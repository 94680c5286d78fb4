#pragma once
// The system's error codes and reasons, one implementation per platform: errno
// and strerror on POSIX, GetLastError codes and FormatMessageW on Windows.

#include <filesystem>
#include <string>

namespace mirtal {

/// The code of the last failed system call on this thread (errno, or
/// GetLastError()).
int lastSystemError();

/// The system's own words for an error code, in the user's language where the
/// system has them, UTF-8, without a trailing line end or full stop added.
/// Every message of the core takes its reason from here.
std::string systemReason(int code);

/// The codes for the refusals the core makes itself, and for the ones its
/// callers check for, in the system's own numbering so that systemReason()
/// words them. Where the system has no words that say what is wrong (a
/// folder, on Windows), the code is one of the program's own, outside the
/// system's codes, and systemReason() words it in the user's language.
int errorIsFolder();      // a folder stands where a file was expected
int errorNotPlainFile();  // a device or a pipe stands where a file was expected
int errorAccessDenied();  // a read-only file
int errorNoSuchFile();    // nothing at the path

/// A path as UTF-8 text, whatever the system's own form of it.
std::string pathText(const std::filesystem::path& path);

}  // namespace mirtal
