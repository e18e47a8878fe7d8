/*
 * Counts nested scopes per thread, so leaving an inner one keeps InGameCode() true.
 */
#include "sim/checks/game_code.h"

namespace rmf::sim {
namespace {
thread_local int t_depth = 0;
}  // namespace

GameCodeScope::GameCodeScope() { ++t_depth; }
GameCodeScope::~GameCodeScope() { --t_depth; }
bool InGameCode() { return t_depth > 0; }

}  // namespace rmf::sim
