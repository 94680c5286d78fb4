// The Windows launcher: an address goes whole to the handler the system has
// for its kind (the site link), and the banner's browser, found at its path,
// is started through the shell with the address as one argument, whatever
// spaces, quotes, backslashes or Cyrillic it holds.
//
// The test program stands in for the browser: started with "--echo <file>",
// it writes the arguments it received to that file, one a line, UTF-8.

#include <gtest/gtest.h>
#include <windows.h>
// shellapi.h needs windows.h before it.
#include <shellapi.h>

#include <QString>
#include <QStringList>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <utility>

#include "app/Launcher.h"
#include "tests/TestRun.h"

namespace fs = std::filesystem;

namespace {

std::string utf8(const std::wstring& text) { return QString::fromStdWString(text).toStdString(); }

int echoArguments() {
  int count = 0;
  wchar_t** args = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  const fs::path out(args[2]);
  std::string text;
  for (int i = 3; i < count; ++i) text += utf8(args[i]) + "\n";
  ::LocalFree(args);
  // Written aside and renamed, so the test never reads half of it.
  const fs::path part = out.string() + ".part";
  std::ofstream(part, std::ios::binary) << text;
  fs::rename(part, out);
  return 0;
}

// The file's text once it is there and can be read: just after its rename
// Wine may refuse to open it for a moment.
std::string waitForFile(const fs::path& file) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::string text;
  while (std::chrono::steady_clock::now() < until) {
    std::error_code ec;
    if (fs::exists(file, ec)) {
      std::ifstream in(file, std::ios::binary);
      text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      if (in && !text.empty()) return text;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return text;
}

TEST(WindowsLauncher, StartsTheProgramWithEachArgumentWhole) {
  wchar_t self[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  const fs::path out = fs::temp_directory_path() / ("mirtal-launch-" + std::to_string(std::random_device()()) + ".txt");
  const QStringList arguments = {
      QStringLiteral("--echo"),
      QString::fromStdWString(out.wstring()),
      QStringLiteral("https://ads.mirtal.example/click?a=1&b=2"),
      QStringLiteral("two words"),
      QStringLiteral("say \"hi\""),
      QStringLiteral("C:\\a folder\\"),
      QStringLiteral("back\\\\slashes\\\"quote"),
      QString::fromUtf8("Привет, мир"),
      QString(),
  };
  mirtal::Launcher().startProgram(QString::fromStdWString(self), arguments);
  const std::string got = waitForFile(out);
  std::error_code ec;
  fs::remove(out, ec);
  std::string expected;
  for (qsizetype i = 2; i < arguments.size(); ++i) expected += arguments[i].toStdString() + "\n";
  EXPECT_EQ(got, expected);
}

// The address is handed to the handler the user's system has for its kind,
// whole: here a handler of a kind of address of the test's own, registered
// for this user, which is this program echoing what it is given.
TEST(WindowsLauncher, OpensAnAddressWithTheHandlerOfItsKind) {
  wchar_t self[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  const std::wstring scheme = L"mirtal-test-" + std::to_wstring(std::random_device()());
  const fs::path out = fs::temp_directory_path() / (scheme + L".txt");
  const std::wstring command = L"\"" + std::wstring(self) + L"\" --echo \"" + out.wstring() + L"\" \"%1\"";
  // For this user, as a program installed without administrator rights
  // registers it; and in the merged view, where the shell of Wine looks
  // (an ordinary Windows user may not write there, and needs not).
  const std::pair<HKEY, std::wstring> places[] = {{HKEY_CURRENT_USER, L"Software\\Classes\\" + scheme},
                                                  {HKEY_CLASSES_ROOT, scheme}};
  bool registered = false;
  for (const auto& [root, key] : places) {
    const auto set = [root = root](const std::wstring& path, const wchar_t* name, const std::wstring& value) {
      return ::RegSetKeyValueW(root, path.c_str(), name, REG_SZ, value.c_str(),
                               static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    };
    registered |= set(key, nullptr, L"URL:Mirtal test") && set(key, L"URL Protocol", L"") &&
                  set(key + L"\\shell\\open\\command", nullptr, command);
  }
  ASSERT_TRUE(registered);

  const QString address = QString::fromStdWString(scheme) + QStringLiteral(":page?a=1&b=2");
  mirtal::Launcher().openAddress(address);
  const std::string got = waitForFile(out);
  for (const auto& [root, key] : places) ::RegDeleteTreeW(root, key.c_str());
  std::error_code ec;
  fs::remove(out, ec);
  EXPECT_EQ(got, address.toStdString() + "\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "--echo") return echoArguments();
  ::testing::InitGoogleTest(&argc, argv);
  return mirtal::test::runAllTests();
}
