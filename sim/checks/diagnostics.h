// Things a plugin did that the game would not survive or that show a wrong binding: calls of
// virtual slots the game does not offer, casts from the wrong source type, frees of unknown blocks.
// Tests and the scenario dump expect this list to stay empty.
#pragma once

#include <string>
#include <vector>

namespace rmf::sim {

void RecordDiagnostic(std::string text);
std::vector<std::string> Diagnostics();
void ClearDiagnostics();  // notes too

// Things a plugin did that rest on an assumption no known fact of the game settles (see
// docs/shared-assumptions.md): reported so that they stay visible, never a failure. Only the first
// kMaxNotes are kept; NoteCount() counts them all.
inline constexpr std::size_t kMaxNotes = 200;
void RecordNote(std::string text);
std::vector<std::string> Notes();
std::size_t NoteCount();

}  // namespace rmf::sim
