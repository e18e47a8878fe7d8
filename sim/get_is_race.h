// The game's own GetIsRace condition function (what runs until a plugin patches it) and a way to
// evaluate the condition through the game's address, as the game does, on a chosen thread with a
// chosen report flag.
#pragma once

#include <cstdint>

#include "sim/layouts.h"

namespace rmf::sim {

// cdecl (subject, race, unused, double* result) -> bool: 1.0 when the subject is an actor whose
// race is the race.
extern "C" bool __cdecl SimGameGetIsRace(ConditionSubject* subject, RaceForm* race, std::uint32_t unused,
                                         double* result);

std::uint32_t OriginalGetIsRaceCalls();
void ResetGetIsRace();

enum class EvaluationThread { Main, New };

struct GetIsRaceOutcome {
  double result = 0;             // the result slot after the call (starts at -1)
  bool returned = false;         // the function's return value
  std::uint32_t callStatus = 0;  // checked-call status bits: 0 when the calling form was kept
  bool ranOriginal = false;      // the game's own function answered (no patch in place)
};

// Calls the function at the game's address with a subject of `subjectRace`.
GetIsRaceOutcome EvaluateGetIsRace(RaceForm* subjectRace, RaceForm* race, bool reportFlag,
                                   EvaluationThread thread = EvaluationThread::Main);
// The same with the subject given, which may be null (a condition run without a subject) or any
// reference (a plain reference is no ConditionSubject: pass it cast).
GetIsRaceOutcome EvaluateGetIsRaceOn(ConditionSubject* subject, RaceForm* race, bool reportFlag,
                                     EvaluationThread thread = EvaluationThread::Main);

}  // namespace rmf::sim
