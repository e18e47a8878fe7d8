/*
 * Marks temporary files with the process that made them, and deletes those whose process is gone.
 * The tag joins process ID and creation time; cleanup parses both back out of each file name and
 * asks Windows whether that same process still runs. Names that do not parse are left alone.
 */
#include "sim/checks/temp_leftovers.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace rmf::sim {
namespace {

std::uint64_t CreationTime(HANDLE process) {
  FILETIME created{}, exited{}, kernel{}, user{};
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
  return (std::uint64_t{created.dwHighDateTime} << 32) | created.dwLowDateTime;
}

// A tag is "<pid>-<creation time, hexadecimal>".
bool RunHasEnded(unsigned long pid, std::uint64_t created) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  // Other failures, such as access denied, count as still running, so the files stay.
  if (process == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;  // no such process
  DWORD code = 0;
  // A different creation time means the ID now belongs to a later process. The exit code covers a
  // process that has ended but is kept open by someone's handle.
  const bool ended = CreationTime(process) != created || (GetExitCodeProcess(process, &code) && code != STILL_ACTIVE);
  CloseHandle(process);
  return ended;
}

}  // namespace

std::string RunTag() {
  char tag[32];
  std::snprintf(tag, sizeof tag, "%lu-%llx", static_cast<unsigned long>(GetCurrentProcessId()),
                static_cast<unsigned long long>(CreationTime(GetCurrentProcess())));
  return tag;
}

std::string TempFolder() {
  char folder[MAX_PATH] = {};
  if (GetTempPathA(MAX_PATH, folder) == 0) return ".\\";
  return folder;
}

void RemoveLeftoversOfEndedRuns(const std::string& prefix) {
  const std::string folder = TempFolder();
  WIN32_FIND_DATAA found{};
  HANDLE search = FindFirstFileA((folder + prefix + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = found.cFileName;
    const char* tag = name.c_str() + prefix.size();
    char* dash = nullptr;
    char* end = nullptr;
    const unsigned long pid = std::strtoul(tag, &dash, 10);
    if (dash == tag || *dash != '-') continue;
    const std::uint64_t created = std::strtoull(dash + 1, &end, 16);
    // For "420-1d9f_x" after the prefix, pid is 420, created is 0x1d9f and end stops at the
    // underscore.
    if (end == dash + 1 || *end != '_' || !RunHasEnded(pid, created)) continue;
    std::error_code error;
    std::filesystem::remove_all(folder + name, error);  // a copy still loaded somewhere refuses: fine
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

}  // namespace rmf::sim
