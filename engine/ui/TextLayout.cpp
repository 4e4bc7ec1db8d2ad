/*
 * Cuts the text at newlines first, then fills each paragraph's lines greedily, word by word,
 * appending everything to one list. Each paragraph adds at least one line, so the result is never
 * empty and Text can take the line count minus one without wrapping below zero.
 */
#include "engine/ui/TextLayout.h"

namespace engine {
namespace {

void WrapParagraph(std::string_view paragraph, float maxWidth, const std::function<float(std::string_view)>& measure,
                   std::vector<std::string>& lines) {
  std::string line;
  std::size_t pos = 0;
  while (pos < paragraph.size()) {
    const std::size_t wordStart = paragraph.find_first_not_of(' ', pos);
    if (wordStart == std::string_view::npos) break;
    std::size_t wordEnd = paragraph.find(' ', wordStart);
    if (wordEnd == std::string_view::npos) wordEnd = paragraph.size();
    const std::string_view word = paragraph.substr(wordStart, wordEnd - wordStart);
    if (line.empty()) {
      line.assign(word);
    } else {
      std::string candidate = line;
      // Starts at the end of the previous word, so the whole candidate is measured with its gaps.
      // On a break only the word is carried over, which drops them.
      candidate.append(paragraph.substr(pos, wordEnd - pos));  // keeps the spaces between the words
      if (maxWidth > 0.0f && measure(candidate) > maxWidth) {
        lines.push_back(std::move(line));
        line.assign(word);
      } else {
        line = std::move(candidate);
      }
    }
    pos = wordEnd;
  }
  // Also runs for a blank paragraph, whose empty line keeps its height in the block.
  lines.push_back(std::move(line));
}

}  // namespace

std::vector<std::string> WrapText(std::string_view text, float maxWidth,
                                  const std::function<float(std::string_view)>& measure) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    const std::string_view paragraph = text.substr(start, end == std::string_view::npos ? text.npos : end - start);
    if (maxWidth > 0.0f && measure) {
      WrapParagraph(paragraph, maxWidth, measure, lines);
    } else {
      lines.emplace_back(paragraph);
    }
    if (end == std::string_view::npos) break;
    // After a final '\n' this equals the text's length, still valid for substr, and yields one
    // last empty line.
    start = end + 1;
  }
  return lines;
}

}  // namespace engine
