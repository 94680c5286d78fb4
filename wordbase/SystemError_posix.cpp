#include <cerrno>
#include <cstring>

#include "wordbase/SystemError.h"

namespace mirtal {

int lastSystemError() { return errno; }

std::string systemReason(int code) { return std::strerror(code); }

int errorIsFolder() { return EISDIR; }
int errorNotPlainFile() { return EINVAL; }
int errorAccessDenied() { return EACCES; }
int errorNoSuchFile() { return ENOENT; }

// A POSIX path is bytes; the user's locale is UTF-8 here.
std::string pathText(const std::filesystem::path& path) { return path.string(); }

}  // namespace mirtal
