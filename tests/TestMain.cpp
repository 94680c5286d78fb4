// The main() of the test programs that need nothing around their cases.
#include <gtest/gtest.h>

#include "TestRun.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return mirtal::test::runAllTests();
}
