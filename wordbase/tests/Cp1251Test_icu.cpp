/*
 * Checks the Windows-1251 table, the conversions built around it, lowercasing and the punctuation
 * test, with ICU as the independent authority. Decoding, lowercasing and punctuation are compared
 * for all 256 byte values, so a wrong entry shows up with its byte in the trace. The remaining
 * tests cover the round trip through UTF-16, characters the code page lacks, and lowercasing of a
 * whole text.
 */
#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>

#include <memory>

#include "tests/TestText.h"
#include "wordbase/Cp1251.h"
#include "wordbase/Learning.h"
#include "wordbase/Lowercase.h"

using namespace mirtal;

namespace {

// Lets unique_ptr release the converter: what ucnv_open gives must go back through ucnv_close, not
// delete.
struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};

// ICU's own windows-1251 converter, independent of our table.
std::unique_ptr<UConverter, ConverterCloser> icuConverter() {
  // ICU functions do nothing when the status passed in already holds a failure, so it has to start
  // as U_ZERO_ERROR.
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, ConverterCloser> c(ucnv_open("windows-1251", &status));
  // U_FAILURE is true for errors but not for warnings, with which the converter is still usable.
  if (U_FAILURE(status)) return nullptr;
  return c;
}

}  // namespace

TEST(Cp1251Codec, EveryByteDecodesAsIcuDecodesIt) {
  auto conv = icuConverter();
  ASSERT_NE(conv, nullptr);
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const char byte = static_cast<char>(b);
    UChar out[4];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = ucnv_toUChars(conv.get(), out, 4, &byte, 1, &status);
    ASSERT_TRUE(U_SUCCESS(status));
    ASSERT_EQ(n, 1);
    // The byte is passed over just when ICU gives its replacement character; should ICU decode it
    // to something else, the comparison below still runs.
    if (b == 0x98 && out[0] == 0xFFFD) continue;  // unassigned in the code page; we keep U+0098
    EXPECT_EQ(cp1251::table()[b], static_cast<char16_t>(out[0]));
  }
}

TEST(Cp1251Codec, EveryByteSurvivesARoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  // This holds only if the 256 bytes decode to 256 different units, 0x98 and the NUL byte among
  // them.
  EXPECT_EQ(cp1251::fromUtf16(cp1251::toUtf16(all)), all);
}

TEST(Cp1251Codec, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  // Chinese, an emoji as a surrogate pair, Greek; around letters that fit.
  const std::u16string text = u"a\u4E2D\U0001F600\u03B1\u0416";
  // The surrogate pair is two units but gives one question mark, so the three foreign characters
  // become three.
  EXPECT_EQ(cp1251::fromUtf16(text), std::string("a???") + '\xC6');
  EXPECT_FALSE(cp1251::canEncode(u'\u4E2D'));
  EXPECT_TRUE(cp1251::canEncode(u'\u2116'));  // №
}

TEST(Lowercase, EveryByteLowercasesAsIcuLowercasesIt) {
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const char16_t unit = cp1251::table()[b];
    const UChar32 lower = u_tolower(unit);
    // A byte stays as it is when the lowercase of its character has no place in the code page.
    const char expected = cp1251::canEncode(static_cast<char16_t>(lower))
                              ? cp1251::fromUnit(static_cast<char16_t>(lower))
                              : static_cast<char>(b);
    EXPECT_EQ(static_cast<unsigned char>(lowerChar(static_cast<char>(b))), static_cast<unsigned char>(expected));
  }
}

TEST(Lowercase, KeepsLengthAndEverythingButCapitals) {
  const std::string text = test::w("ПрИвЕт, ЁЛКА! Ґ Ї Ў ABC-z\t5");
  const std::string low = lowercase(text);
  EXPECT_EQ(low.size(), text.size());
  EXPECT_EQ(test::u8(low), "привет, ёлка! ґ ї ў abc-z\t5");
}

// Learning strips punctuation from the ends of a word: the bytes it takes for
// punctuation are those whose characters Unicode files under punctuation.
TEST(Cp1251Codec, LearningsPunctuationIsUnicodesPunctuationOfEveryByte) {
  const auto& codes = cp1251::table();
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    EXPECT_EQ(isPunctuation(static_cast<char>(b)), static_cast<bool>(u_ispunct(codes[static_cast<std::size_t>(b)])))
        << "U+" << std::hex << static_cast<int>(codes[static_cast<std::size_t>(b)]);
  }
}
