// The window started in a folder holding the starter base, as every package
// sets it up: the count says how many words it brings, the first letters of
// everyday words bring them into the slots, and closing writes nothing.

#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "app/tests/WindowTest.h"
#include "tests/TempDir.h"
#include "tests/TestText.h"
#include "wordbase/FileIo.h"

namespace mirtal::test {
namespace {

std::size_t lineCount(const std::string& bytes) {
  return static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
}

TEST_F(WindowTest, TheStarterBaseHelpsFromTheFirstWord) {
  const std::string starter = fileBytes(MIRTAL_STARTER_BASE_FILE);
  ASSERT_GT(lineCount(starter), 100000u) << MIRTAL_STARTER_BASE_FILE;
  writeFile("bd.txt", starter);
  FileIdentity before;
  ASSERT_TRUE(identityOf("bd.txt", before));
  open();
  EXPECT_EQ(utf8(form->Label1->text()), "колличество слов в базе " + std::to_string(lineCount(starter)));

  struct Case {
    const char* typed;
    const char* offered;
  } cases[] = {{"здравс", "здравствуйте"},
               {"кто-", "кто-то"},
               {"из-з", "из-за"},
               {"спасиб", "спасибо"},
               {"пожалуй", "пожалуйста"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    click("Button3");  // "Очистить"
    type(c.typed);
    const std::vector<std::string> offered = slotTexts();
    EXPECT_NE(std::find(offered.begin(), offered.end(), c.offered), offered.end())
        << "slots: " << ::testing::PrintToString(offered);
  }
  // Nothing was learned: the close leaves the very file alone (a rewrite
  // with the same bytes would be a new file), not merely its bytes.
  click("Button3");
  ASSERT_TRUE(close());
  FileIdentity after;
  ASSERT_TRUE(identityOf("bd.txt", after));
  EXPECT_EQ(after, before) << "the close wrote bd.txt";
  EXPECT_EQ(fileBytes("bd.txt"), starter);
}

}  // namespace
}  // namespace mirtal::test
