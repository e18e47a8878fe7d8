/*
 * Adds spans to a Text in call order, returning the Text so calls can be chained.
 */
#include "preview/page.h"

namespace rmf::preview {

Text& Text::Append(const Text& more) {
  spans_.insert(spans_.end(), more.spans_.begin(), more.spans_.end());
  return *this;
}

Text& Text::Link(std::string text, std::string anchor) {
  Push(Span::Kind::kLink, std::move(text));
  // Push has just put the link's span last, so back() is it.
  spans_.back().anchor = std::move(anchor);
  return *this;
}

Text& Text::Push(Span::Kind kind, std::string text) {
  spans_.push_back(Span{kind, std::move(text), {}});
  return *this;
}

}  // namespace rmf::preview
