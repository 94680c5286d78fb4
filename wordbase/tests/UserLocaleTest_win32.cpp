// The word base orders words by the rules of the user's own locale, as the
// window makes it (no locale named): under Czech rules "ch" is a letter of
// its own after "h", where the neutral order puts "chata" first. The Wine
// runner starts this program as a Czech user.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "tests/TempDir.h"
#include "wordbase/Collation.h"
#include "wordbase/WordBase.h"

using namespace mirtal;

TEST(UserLocale, TheWordBaseTakesTheUsersRules) {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  ASSERT_GT(::GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH), 0);
  const std::wstring user = name;
  if (user != L"cs-CZ" && user != L"sk-SK") GTEST_SKIP() << "the user's locale has no \"ch\" of its own";
  // Where the rules are not the user's, the order is the other one.
  ASSERT_LT(Collation("C").compare("chata", "hrad"), 0);

  EXPECT_GT(Collation().compare("chata", "hrad"), 0);
  test::TempDir dir;
  const auto file = dir.path() / "bd.txt";
  test::writeFile(file, "chata\r\nhrad\r\ncihla\r\n");
  WordBase base;
  base.load(file);
  base.add("dub");
  base.save(file);
  EXPECT_EQ(test::fileBytes(file), "cihla\r\ndub\r\nhrad\r\nchata\r\n");
}
