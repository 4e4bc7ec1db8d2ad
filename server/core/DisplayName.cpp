/*
 * Turns a submitted name into the form that is kept, or into an InvalidName error with a sentence
 * to show. The bytes go from UTF-8 to UTF-16, which ICU works on, are composed, trimmed, checked
 * one code point at a time and written back as UTF-8. One ICU status runs through all the
 * conversions, and a failure in any of them ends in the same error.
 */
#include "server/core/DisplayName.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <vector>

namespace server {
namespace {

bool Printable(UChar32 c) {
  if (c == 0x200D) return true;  // the zero-width joiner inside emoji sequences
  switch (u_charType(c)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:  // bidirectional marks, overrides and isolates among them
    case U_PRIVATE_USE_CHAR:
    case U_SURROGATE:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
      return false;
    default:
      return true;
  }
}

}  // namespace

Result<std::string> DisplayName::Normalize(std::string_view utf8) {
  const auto invalid = [](const char* why) { return MakeError(ErrorCode::InvalidName, why); };
  // Counts bytes, not characters: a cheap bound on the work below, well above the 80 bytes that 20
  // code points take at four bytes each.
  if (utf8.size() > 400) return invalid("A name has at most 20 characters.");

  UErrorCode status = U_ZERO_ERROR;
  std::vector<UChar> wide(utf8.size() + 1);
  int32_t wideLength = 0;
  u_strFromUTF8(wide.data(), static_cast<int32_t>(wide.size()), &wideLength, utf8.data(),
                static_cast<int32_t>(utf8.size()), &status);
  if (U_FAILURE(status)) return invalid("A name must be valid UTF-8 text.");

  const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
  // Composition can lengthen UTF-16 text, at most threefold.
  std::vector<UChar> composed(static_cast<std::size_t>(wideLength) * 3 + 1);
  const int32_t composedLength = unorm2_normalize(nfc, wide.data(), wideLength, composed.data(),
                                                  static_cast<int32_t>(composed.size()), &status);
  if (U_FAILURE(status)) return invalid("A name must be valid UTF-8 text.");

  // Trim white space at both ends, then check every character.
  int32_t begin = 0;
  int32_t end = composedLength;
  while (begin < end) {
    UChar32 c;
    int32_t next = begin;
    U16_NEXT(composed.data(), next, end, c);
    if (!u_isUWhiteSpace(c)) break;
    begin = next;
  }
  while (end > begin) {
    UChar32 c;
    int32_t previous = end;
    U16_PREV(composed.data(), begin, previous, c);
    if (!u_isUWhiteSpace(c)) break;
    end = previous;
  }
  if (begin == end) return invalid("A name needs at least one character besides spaces.");

  // Counted after composing and trimming, so "e" followed by U+0301 is one character.
  int count = 0;
  for (int32_t i = begin; i < end;) {
    UChar32 c;
    U16_NEXT(composed.data(), i, end, c);
    if (!Printable(c)) return invalid("A name may hold only printable characters.");
    // The no-break space, for one, ends here; a tab is a control character and has already failed
    // above.
    if (u_isUWhiteSpace(c) && c != 0x20) return invalid("A name may hold only plain spaces between words.");
    ++count;
  }
  if (count > MaxLength) return invalid("A name has at most 20 characters.");

  // One UTF-16 unit takes at most three UTF-8 bytes; a surrogate pair takes four for its two
  // units.
  std::string out(static_cast<std::size_t>(end - begin) * 3 + 1, '\0');
  int32_t outLength = 0;
  u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &outLength, composed.data() + begin, end - begin, &status);
  if (U_FAILURE(status)) return invalid("A name must be valid UTF-8 text.");
  out.resize(static_cast<std::size_t>(outLength));
  return out;
}

}  // namespace server
