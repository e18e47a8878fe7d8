/*
 * Recovers the text of a scrambled literal: ScrambleByte is its own inverse when each index
 * matches.
 */
#include "host/literals.h"

namespace rmf {

std::string DescrambleLiteral(const char* scrambled, std::size_t length) {
  if (length == 0) return {};
  std::string text(scrambled, length);
  for (std::size_t i = 0; i < length; ++i) text[i] = ScrambleByte(text[i], i);
  return text;
}

}  // namespace rmf
