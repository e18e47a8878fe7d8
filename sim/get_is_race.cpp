/*
 * Answers the condition as the unpatched game does, and evaluates it through the game's address,
 * where a patch may answer instead. The call counter, compared before and after, tells which of
 * the two ran, so evaluations must not overlap.
 */
#include "sim/get_is_race.h"

#include <atomic>
#include <thread>

#include "sim/addresses.h"
#include "sim/checks/checked_call.h"
#include "sim/forms.h"
#include "sim/thread_flag.h"

namespace rmf::sim {
namespace {
std::atomic<std::uint32_t> g_originalCalls{0};
}  // namespace

extern "C" bool __cdecl SimGameGetIsRace(ConditionSubject* subject, RaceForm* race, std::uint32_t, double* result) {
  ++g_originalCalls;
  if (result == nullptr) return false;
  // The type is checked before the race is read: a plain reference ends at 0x54, well short of the
  // race at 0x130.
  const bool actor = subject != nullptr && subject->ref.formType == addr::kActorFormType;
  *result = actor && subject->race == race ? 1.0 : 0.0;
  return true;
}

std::uint32_t OriginalGetIsRaceCalls() { return g_originalCalls.load(); }
void ResetGetIsRace() { g_originalCalls = 0; }

GetIsRaceOutcome EvaluateGetIsRace(RaceForm* subjectRace, RaceForm* race, bool reportFlag, EvaluationThread thread) {
  return EvaluateGetIsRaceOn(CreateConditionSubject(subjectRace), race, reportFlag, thread);
}

GetIsRaceOutcome EvaluateGetIsRaceOn(ConditionSubject* subject, RaceForm* race, bool reportFlag,
                                     EvaluationThread thread) {
  GetIsRaceOutcome outcome;
  auto evaluate = [&] {
    // Set inside the lambda, so that it happens on the thread that makes the call.
    SetReportFlag(reportFlag);
    // Neither possible answer, so a slot left unwritten shows.
    double slot = -1.0;
    const std::uint32_t before = OriginalGetIsRaceCalls();
    CheckedCall call = CdeclCall(addr::kGetIsRace, {Word(subject), Word(race), 0x0BADF00Du, Word(&slot)});
    const std::uint32_t eax = CallChecked(call);
    outcome.result = slot;
    // A bool comes back in the low byte only; 0x12345600 counts as false.
    outcome.returned = (eax & 0xFF) != 0;
    outcome.callStatus = call.status;
    outcome.ranOriginal = OriginalGetIsRaceCalls() != before;
    SetReportFlag(false);
  };
  if (thread == EvaluationThread::Main) {
    evaluate();
  } else {
    std::thread worker(evaluate);
    worker.join();
  }
  return outcome;
}

}  // namespace rmf::sim
