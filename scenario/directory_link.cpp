#include "scenario/directory_link.h"

#include <windows.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace rmf::sim {
namespace {

namespace fs = std::filesystem;

// Wine's code page for Unix file names: the command line of a Unix program is turned back into
// Unix bytes with it.
constexpr UINT kUnixCodePage = 65010;
constexpr DWORD kUnixCommandTimeoutMs = 10000;

using UnixFileNameFunction = char*(CDECL*)(const wchar_t*);

// Exported by Wine's kernel32 only, so it also tells whether we run under Wine.
UnixFileNameFunction WineUnixFileName() {
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  if (kernel == nullptr) return nullptr;
  return reinterpret_cast<UnixFileNameFunction>(
      reinterpret_cast<void (*)()>(GetProcAddress(kernel, "wine_get_unix_file_name")));
}

// The Unix name of a Windows path whose folder exists (the last component may be missing).
std::string UnixName(UnixFileNameFunction unixFileName, const fs::path& path) {
  char* name = unixFileName(path.c_str());
  if (name == nullptr) throw std::runtime_error("no Unix name for " + path.string());
  std::string copy = name;
  HeapFree(GetProcessHeap(), 0, name);
  return copy;
}

std::wstring WideFromUnix(const std::string& text) {
  const int length = MultiByteToWideChar(kUnixCodePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(kUnixCodePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

// One argument as the command line parser of Windows (and Wine's, for Unix programs) reads it back.
std::wstring QuotedArgument(const std::wstring& argument) {
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

// Runs a Unix program with its arguments and waits for it; throws with its error output when it
// fails. The shell writes the exit status and the error output to a file in the Windows temporary
// folder, aside first and then renamed, so that the file appears whole.
void RunUnixProgram(UnixFileNameFunction unixFileName, const std::vector<std::string>& arguments) {
  static unsigned counter = 0;
  wchar_t temp[MAX_PATH] = {};
  if (GetTempPathW(MAX_PATH, temp) == 0) throw std::runtime_error("no temporary folder");
  const fs::path status = fs::path(temp) / ("rmf_unix_" + std::to_string(GetCurrentProcessId()) + "_" +
                                            std::to_string(++counter) + ".status");
  const std::wstring script =
      L"m=\"$1\"; shift; \"$@\" 2>\"$m.err\"; echo $? >\"$m.part\"; cat \"$m.err\" >>\"$m.part\"; "
      L"rm -f \"$m.err\"; mv -f \"$m.part\" \"$m\"";
  std::wstring commandLine =
      L"/bin/sh -c " + QuotedArgument(script) + L" sh " + QuotedArgument(WideFromUnix(UnixName(unixFileName, status)));
  for (const std::string& argument : arguments) commandLine += L" " + QuotedArgument(WideFromUnix(argument));

  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    throw std::runtime_error("cannot start /bin/sh");
  if (process.hProcess != nullptr) CloseHandle(process.hProcess);
  if (process.hThread != nullptr) CloseHandle(process.hThread);
  const DWORD start = GetTickCount();
  while (GetFileAttributesW(status.c_str()) == INVALID_FILE_ATTRIBUTES) {
    if (GetTickCount() - start > kUnixCommandTimeoutMs) throw std::runtime_error(arguments[0] + " did not finish");
    Sleep(1);
  }
  int exitStatus = -1;
  std::string errorOutput;
  {
    std::ifstream in(status, std::ios::binary);
    in >> exitStatus;
    errorOutput.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  DeleteFileW(status.c_str());
  if (exitStatus != 0) throw std::runtime_error(arguments[0] + " failed:" + errorOutput);
}

}  // namespace

void MakeDirectoryLink(const fs::path& link, const fs::path& target) {
  if (UnixFileNameFunction unixFileName = WineUnixFileName()) {
    RunUnixProgram(unixFileName,
                   {"ln", "-s", "-T", "--", UnixName(unixFileName, target), UnixName(unixFileName, link)});
    return;
  }
  if (!CreateSymbolicLinkW(link.c_str(), target.c_str(),
                           SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
    throw std::runtime_error("cannot make the link " + link.string() + " (Windows needs developer mode for it)");
  }
}

bool RemoveDirectoryLink(const fs::path& link) {
  try {
    if (UnixFileNameFunction unixFileName = WineUnixFileName()) {
      RunUnixProgram(unixFileName, {"rm", "-f", "--", UnixName(unixFileName, link)});
      return true;
    }
    return RemoveDirectoryW(link.c_str()) != 0;
  } catch (const std::exception&) {
    return false;
  }
}

namespace {

bool RemoveWindowsTree(const fs::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return GetLastError() == ERROR_FILE_NOT_FOUND;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return RemoveDirectoryW(path.c_str()) != 0;
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return DeleteFileW(path.c_str()) != 0;
  std::error_code error;
  std::vector<fs::path> children;
  for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error))
    children.push_back(it->path());
  if (error) return false;
  bool removed = true;
  for (const fs::path& child : children) removed = RemoveWindowsTree(child) && removed;
  return removed && RemoveDirectoryW(path.c_str()) != 0;
}

}  // namespace

bool RemoveFolderWithLinks(const fs::path& folder) {
  try {
    // Wine lists no link whose target is gone, so only the Unix side sees every entry; rm -r
    // removes a link as a link.
    if (UnixFileNameFunction unixFileName = WineUnixFileName()) {
      RunUnixProgram(unixFileName, {"rm", "-rf", "--", UnixName(unixFileName, fs::absolute(folder))});
      return true;
    }
    return RemoveWindowsTree(folder);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace rmf::sim
