// SkyrimSim.exe rmf_preview.dll GAME_FOLDER [--plugins FILE | --profile DIR | --load-order FILE] [--ini FILE]
//                                [--json FILE] [--html FILE] [--since OLD.json] [--watch]
//                                [--plugin path\to\RaceMeshForge.dll]
// Runs the real plugin against a real game folder inside the simulated game and reports what it
// made: text on stdout, JSON and HTML on request, progress on stderr; with --since, what changed
// since an earlier JSON report first; with --watch, again whenever a file it read changes, until
// Ctrl-C, each round's changes on stdout. The exit codes (of the last round) are the report's
// verdict (preview/verdict.h); 2 is wrong input, said in one line.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iostream>
#include <optional>
#include <string_view>

#include "assets/mod_archives.h"
#include "mod_files/data_folder.h"
#include "mod_files/game_folder.h"
#include "mod_files/utf8.h"
#include "preview/files_read.h"
#include "preview/report_changes.h"
#include "preview/report_json.h"
#include "preview/report_page.h"
#include "preview/report_page_changes.h"
#include "preview/verdict.h"
#include "preview_program/preview_game.h"
#include "scenario/sim_entry.h"
#include "sim/game.h"

namespace {

using namespace rmf::preview;
using namespace rmf::preview_program;
namespace mod_files = rmf::mod_files;
namespace fs = std::filesystem;

constexpr int kNothingReported = kExitWrongInput;

constexpr char kUsage[] =
    "usage: SkyrimSim rmf_preview.dll GAME_FOLDER [--plugins FILE | --profile DIR | --load-order FILE] "
    "[--ini FILE] [--json FILE] [--html FILE] [--since OLD.json] [--watch] [--plugin RaceMeshForge.dll]";

constexpr char kHelp[] =
    "Previews what RaceMeshForge makes of a game folder (the one that holds Data), without the game.\n"
    "  --plugins FILE     the player's plugins.txt (active mod files, in load order)\n"
    "  --profile DIR      a mod manager's profile folder (its plugins.txt and Skyrim.ini)\n"
    "  --load-order FILE  a tools' loadorder.txt (every file it names previewed as active)\n"
    "  --ini FILE         the Skyrim.ini whose [Archive] sResourceArchiveList names the base archives\n"
    "  --json FILE        the report as JSON\n"
    "  --html FILE        the report as one web page\n"
    "  --since OLD.json   what changed since a report written before with --json, first\n"
    "  --watch            preview again whenever a file the preview read changes, until Ctrl-C\n"
    "  --plugin FILE      another build of the plugin than RaceMeshForge.dll beside SkyrimSim.exe\n"
    "  --help             this text\n"
    "The text report goes to stdout, progress to stderr; nothing is written into the game folder.\n";

struct Options {
  bool help = false;
  std::string typedGameFolder;                                  // as the user wrote it, for messages and the report
  std::vector<std::pair<std::string, std::string>> typedPaths;  // absolute, and as typed (see NoteTyped)
  fs::path gameFolder;
  mod_files::SetupFiles setup;
  std::optional<fs::path> json;
  std::optional<fs::path> html;
  std::optional<fs::path> plugin;  // the default one when none is given
  std::optional<fs::path> since;   // an earlier JSON report
  bool watch = false;
  std::string shownGameFolder, shownPlugin;  // as the report names them
};

std::string Utf8(const std::wstring& wide) { return mod_files::PathText(fs::path(wide)); }

// The arguments as Windows holds them (UTF-16), so that a path in any script reaches the preview
// whole; the narrow arguments pass through the process's code page, which cannot hold every name.
std::vector<std::wstring> WideArguments() {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::wstring> result;
  // The first two are SkyrimSim.exe and this DLL.
  for (int i = 2; arguments != nullptr && i < count; ++i) result.emplace_back(arguments[i]);
  LocalFree(arguments);
  return result;
}

// Absolute, and without a trailing separator, so that a folder's name is its last component.
fs::path Absolute(const std::wstring& path) {
  std::error_code error;
  fs::path absolute = fs::absolute(fs::path(path), error);
  if (error) return fs::path(path);
  absolute = absolute.lexically_normal();
  if (!absolute.has_filename() && absolute.has_relative_path()) absolute = absolute.parent_path();
  return absolute;
}

// Where the value of an option goes; null for an option the preview does not know.
std::optional<fs::path>* OptionValue(Options& options, std::wstring_view name) {
  if (name == L"--plugins") return &options.setup.plugins;
  if (name == L"--load-order") return &options.setup.loadOrder;
  if (name == L"--profile") return &options.setup.profile;
  if (name == L"--ini") return &options.setup.ini;
  if (name == L"--json") return &options.json;
  if (name == L"--html") return &options.html;
  if (name == L"--plugin") return &options.plugin;
  if (name == L"--since") return &options.since;
  return nullptr;
}

// A path typed as a Unix one ("/some/folder", under Wine) is shown as typed: Windows would name it
// through a drive letter the user never typed.
void NoteTyped(Options& options, const fs::path& absolute, const std::wstring& typed) {
  if (typed.empty() || typed.front() != L'/') return;
  options.typedPaths.emplace_back(mod_files::PathText(absolute), Utf8(typed));
  // The longest first, so that a file inside the game folder is not shown half typed.
  std::stable_sort(options.typedPaths.begin(), options.typedPaths.end(),
                   [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
}

// A text with every option's path shown as it was typed, not as the absolute path the preview
// opens (under Wine "/some/folder" would come back as "Z:\some\folder").
std::string AsTyped(const Options& options, std::string text) {
  for (const auto& [absolute, typed] : options.typedPaths) {
    for (std::size_t at = text.find(absolute); at != std::string::npos; at = text.find(absolute, at + typed.size()))
      text.replace(at, absolute.size(), typed);
  }
  return text;
}

void ShowAsTyped(const Options& options, std::vector<std::string>& texts) {
  for (std::string& text : texts) text = AsTyped(options, std::move(text));
}

// Returns the message for a wrong command line, or nothing.
std::optional<std::string> ParseOptions(const std::vector<std::wstring>& arguments, Options& options) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::wstring& arg = arguments[i];
    if (arg == L"--help" || arg == L"-h" || arg == L"/?") {
      options.help = true;
      return std::nullopt;
    }
    const bool option = arg.rfind(L"--", 0) == 0;
    if (!option) {
      if (!options.typedGameFolder.empty()) return "one game folder only; '" + Utf8(arg) + "' is a second";
      options.typedGameFolder = Utf8(arg);
      options.gameFolder = Absolute(arg);
      NoteTyped(options, options.gameFolder, arg);
      continue;
    }
    if (arg == L"--watch") {
      options.watch = true;
      continue;
    }
    // Every other option takes a value; an unknown one is named as such, whatever follows it.
    std::optional<fs::path>* value = OptionValue(options, arg);
    if (value == nullptr) return "unknown option " + Utf8(arg);
    if (i + 1 >= arguments.size()) return Utf8(arg) + " needs a value";
    *value = Absolute(arguments[++i]);
    NoteTyped(options, **value, arguments[i]);
  }
  if (options.typedGameFolder.empty()) return "no game folder given";
  const int lists =
      options.setup.plugins.has_value() + options.setup.loadOrder.has_value() + options.setup.profile.has_value();
  if (lists > 1) return "give one of --plugins, --profile and --load-order";
  if (!options.plugin) options.plugin = rmf::sim::DefaultPluginPath();
  options.shownGameFolder = AsTyped(options, mod_files::PathText(options.gameFolder));
  options.shownPlugin = AsTyped(options, mod_files::PathText(*options.plugin));
  return std::nullopt;
}

// Why a report file cannot be written, checked before the work: its folder must exist, and the file
// must open for writing (a file made only for the check is removed again).
std::optional<std::string> CheckWritable(const std::optional<fs::path>& path, const char* option) {
  if (!path) return std::nullopt;
  std::error_code error;
  const bool existed = fs::exists(*path, error);
  if (!fs::is_directory(path->parent_path(), error))
    return std::string(option) + " " + mod_files::PathText(*path) + ": no such folder " +
           mod_files::PathText(path->parent_path());
  if (fs::is_directory(*path, error)) return std::string(option) + " " + mod_files::PathText(*path) + " is a folder";
  bool opened = false;
  {
    std::ofstream probe(*path, std::ios::binary | std::ios::app);
    opened = probe.is_open();
  }
  if (!existed) fs::remove(*path, error);
  if (!opened) return std::string(option) + " " + mod_files::PathText(*path) + " cannot be written";
  return std::nullopt;
}

std::optional<fs::path> KnownFolder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  std::optional<fs::path> folder;
  if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path))) folder = fs::path(path);
  CoTaskMemFree(path);
  return folder;
}

// One line on stderr as each long step ends, with the time it took.
class Progress {
 public:
  void Done(const char* step) {
    const auto now = std::chrono::steady_clock::now();
    std::cerr << step << " (" << std::chrono::duration_cast<std::chrono::milliseconds>(now - start_).count()
              << " ms)\n";
    start_ = now;
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Each report is written to its file as it is made: a large load order's are hundreds of MB. A
// watch writes the file beside and puts it in place whole, so a page reloading meanwhile never
// shows half of one.
template <class Writer>
void WriteFile(const fs::path& path, bool whole, const Writer& write) {
  const fs::path target = whole ? fs::path(path.native() + L".part") : path;
  {
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    write(out);
    if (!out) throw rmf::sim::scenario::ScenarioError("cannot write " + mod_files::PathText(target));
  }
  if (whole) fs::rename(target, path);
}

// "1.2.3.4" from the DLL's version resource; none when it has none.
std::optional<std::string> FileVersion(const fs::path& file) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
  if (size == 0) return std::nullopt;
  std::vector<char> data(size);
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  if (!GetFileVersionInfoW(file.c_str(), 0, size, data.data()) ||
      !VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &length) || info == nullptr ||
      length < sizeof(VS_FIXEDFILEINFO))
    return std::nullopt;
  return std::to_string(HIWORD(info->dwFileVersionMS)) + "." + std::to_string(LOWORD(info->dwFileVersionMS)) + "." +
         std::to_string(HIWORD(info->dwFileVersionLS)) + "." + std::to_string(LOWORD(info->dwFileVersionLS));
}

// The wrong-input checks, each one line; nothing but the game folder itself is read before they pass.
std::optional<std::string> CheckInputs(const Options& options, const mod_files::GameFolderContents& gameFolder) {
  if (std::optional<std::string> wrong = mod_files::CheckGameFolder(gameFolder, options.typedGameFolder)) return wrong;
  if (options.setup.profile && !fs::is_directory(*options.setup.profile))
    return AsTyped(options, "--profile " + mod_files::PathText(*options.setup.profile) + ": no such folder");
  for (const auto& [option, path] :
       {std::pair("--plugins", &options.setup.plugins), std::pair("--load-order", &options.setup.loadOrder),
        std::pair("--ini", &options.setup.ini)}) {
    if (*path && fs::is_directory(**path)) {
      return AsTyped(options,
                     std::string(option) + " " + mod_files::PathText(**path) + " is a folder, not a file" +
                         (std::string_view(option) == "--ini"
                              ? ""
                              : "; for a mod manager's profile folder give --profile " + mod_files::PathText(**path)));
    }
  }
  std::optional<std::string> wrong = CheckWritable(options.json, "--json");
  if (!wrong) wrong = CheckWritable(options.html, "--html");
  return wrong ? std::optional(AsTyped(options, *wrong)) : std::nullopt;
}

// Every plugin list and INI file the game could read for this folder, whether it is there or not:
// the watch reruns when one appears, changes or goes away.
std::vector<fs::path> SetupFilesOf(const Options& options, const mod_files::StandardFolders& folders) {
  std::vector<fs::path> files;
  for (const std::optional<fs::path>& given : {options.setup.plugins, options.setup.loadOrder, options.setup.ini})
    if (given) files.push_back(*given);
  if (options.setup.profile) {
    files.push_back(*options.setup.profile / "plugins.txt");
    files.push_back(*options.setup.profile / "Skyrim.ini");
  }
  for (const char* name : {"plugins.txt", "Skyrim.ini", "Skyrim_default.ini"})
    files.push_back(options.gameFolder / name);
  if (folders.localAppData) files.push_back(*folders.localAppData / "Skyrim" / "plugins.txt");
  if (folders.documents) files.push_back(*folders.documents / "My Games" / "Skyrim" / "Skyrim.ini");
  return files;
}

// The reader's texts with every option's path shown as it was typed.
void ShowAsTyped(const Options& options, mod_files::LoadOrderChoice& loadOrder,
                 mod_files::ArchiveListChoice& archiveList) {
  loadOrder.source = AsTyped(options, loadOrder.source);
  ShowAsTyped(options, loadOrder.problems);
  archiveList.source = AsTyped(options, archiveList.source);
  ShowAsTyped(options, archiveList.problems);
  for (mod_files::OtherArchiveList& list : archiveList.otherLists) list.source = AsTyped(options, list.source);
}

// What the explanation is told besides the run: the reader's choices, with the paths as typed.
ReportSources SourcesOf(const Options& options, const mod_files::StandardFolders& folders,
                        const mod_files::GameFolderContents& gameFolder, const mod_files::LoadOrderChoice& loadOrder,
                        const mod_files::ArchiveListChoice& archiveList) {
  return ReportSources{.gameFolder = options.gameFolder,
                       .shownGameFolder = options.shownGameFolder,
                       .shownPlugin = options.shownPlugin,
                       .pluginVersion = FileVersion(*options.plugin),
                       .loadOrder = loadOrder,
                       .archiveList = archiveList,
                       .data = gameFolder.data,
                       .setupFiles = SetupFilesOf(options, folders)};
}

// One preview of a game folder that passed its check: the report, or none with the one line that
// says why nothing could be reported. `progress` (none in a watch's later rounds) hears of each
// file read and each step.
std::optional<Report> PreviewFolder(const Options& options, const mod_files::GameFolderContents& gameFolder,
                                    const mod_files::StandardFolders& folders, Progress* progress, std::string& wrong) {
  mod_files::LoadOrderChoice loadOrder = mod_files::ChooseLoadOrder(gameFolder, options.setup, folders, wrong);
  mod_files::ArchiveListChoice archiveList =
      wrong.empty() ? mod_files::ChooseArchiveList(gameFolder, options.setup, folders, wrong)
                    : mod_files::ArchiveListChoice{};
  if (!wrong.empty()) {
    wrong = AsTyped(options, wrong);
    return std::nullopt;
  }
  ShowAsTyped(options, loadOrder, archiveList);

  std::vector<mod_files::DataFile> files;
  for (const mod_files::LoadOrderEntry& entry : loadOrder.files) files.push_back(entry.file);
  const mod_files::LoadOrderContents contents =
      mod_files::ReadLoadOrder(files, mod_files::ReadScope::kNeededGroups, [&](std::size_t i, const std::string&) {
        if (progress) std::cerr << "reading " << i + 1 << "/" << files.size() << " " << files[i].name.Shown() << "\n";
      });
  if (progress) progress->Done("read the load order");
  const std::optional<std::string> archiveListBytes =
      archiveList.value ? std::optional(archiveList.value->Bytes()) : std::nullopt;
  const ReportSources sources = SourcesOf(options, folders, gameFolder, loadOrder, archiveList);
  const GameRun run =
      RunPluginInGame(ScenarioFromLoadOrder(contents, archiveListBytes), options.gameFolder, *options.plugin);
  if (progress) progress->Done("ran the plugin in the simulated game");
  // In the game folder, which the run entered: the archives are looked for there.
  std::vector<std::string> names;
  for (const mod_files::DataFile& file : files) names.push_back(file.name.Bytes());
  Report report = ExplainGameFolder(contents, rmf::ArchiveSearchOrder(archiveListBytes, names), run, sources);
  if (progress) progress->Done("explained the result");
  return report;
}

// A watch's later round: the folder is read again, and may have turned wrong meanwhile.
std::optional<Report> PreviewAgain(const Options& options, const mod_files::StandardFolders& folders,
                                   std::string& wrong) {
  const mod_files::GameFolderContents gameFolder = mod_files::ReadGameFolder(options.gameFolder);
  if (std::optional<std::string> check = mod_files::CheckGameFolder(gameFolder, options.typedGameFolder)) {
    wrong = *check;
    return std::nullopt;
  }
  return PreviewFolder(options, gameFolder, folders, nullptr, wrong);
}

int StatusOf(const Report& report) { return report.verdict.exitCode; }

// The JSON and the page as asked for, and the text on stdout when `text`. One after the other:
// written by three threads at once, the 340 MB master's reports took 29 s instead of 9 s (measured
// once; likely their many small allocations meeting in the C runtime's heap, not looked into). A
// watch's page reloads itself.
void WriteReports(const Options& options, const Report& report, bool text) {
  if (options.json) WriteFile(*options.json, options.watch, [&](std::ostream& out) { WriteReportJson(out, report); });
  if (options.html)
    WriteFile(*options.html, options.watch, [&](std::ostream& out) { WriteReportHtml(out, report, options.watch); });
  if (text) {
    WriteReportText(std::cout, report);
    std::cout.flush();
  }
}

// Set by Ctrl-C (or the console closing), which ends a watch after its round.
std::atomic<bool> g_stopWatching{false};

BOOL WINAPI StopWatching(DWORD) {
  g_stopWatching = true;
  return TRUE;
}

// How often a watch looks at the files' stamps, and how many lines of each kind a round prints.
constexpr DWORD kWatchPollMilliseconds = 200;
constexpr std::size_t kWatchScreenRows = 5;

// Waits for a file the last round read to change, then until the files hold still for one more
// look (an editor or a copy may write a file in several steps). False when the watch is stopped.
bool WaitForChange(const fs::path& gameFolder, const std::vector<fs::path>& setupFiles,
                   const std::vector<rmf::preview::GroupDefinition>& groups, const std::vector<InputFile>& stamps) {
  std::vector<InputFile> now = stamps;
  while (!g_stopWatching && now == stamps) {
    Sleep(kWatchPollMilliseconds);
    now = StampFilesRead(gameFolder, setupFiles, groups);
  }
  while (!g_stopWatching) {
    Sleep(kWatchPollMilliseconds);
    std::vector<InputFile> again = StampFilesRead(gameFolder, setupFiles, groups);
    if (again == now) break;
    now = std::move(again);
  }
  return !g_stopWatching;
}

// Previews again whenever a file that the last round read changes, until Ctrl-C. Each round
// rewrites the JSON and the page and prints what changed since the round before. Returns the
// last round's status. Only what the next round compares is kept of a round's report: a large load
// order's report is hundreds of MB.
int Watch(const Options& options, const mod_files::StandardFolders& folders, Report first, int status) {
  SetConsoleCtrlHandler(StopWatching, TRUE);
  const std::vector<fs::path> setupFiles = SetupFilesOf(options, folders);
  ReportFacts before = FactsOf(first);
  std::vector<InputFile> stamps = std::move(first.filesRead);
  std::vector<rmf::preview::GroupDefinition> groups = std::move(first.directives.groups);
  first = Report{};
  std::cerr << "watch: waiting for one of " << stamps.size() << " files to change; Ctrl-C stops\n";
  for (int round = 2; WaitForChange(options.gameFolder, setupFiles, groups, stamps); ++round) {
    const auto start = std::chrono::steady_clock::now();
    std::string wrong;
    std::optional<Report> report = PreviewAgain(options, folders, wrong);
    ReportFacts now;
    if (report) {
      now = FactsOf(*report);
      report->changes = CompareReports(before, now, "the previous round");
      WriteReports(options, *report, false);
    }
    // From the files holding still to the reports written.
    std::cout << "== round " << round << " ("
              << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count()
              << " ms)\n";
    if (report) {
      WriteChangesText(std::cout, *report->changes, kWatchScreenRows);
      before = std::move(now);
      stamps = report->filesRead;
      groups = report->directives.groups;
      status = StatusOf(*report);
    } else {
      // Nothing to compare: the next round that reports is compared with the last one that did.
      std::cout << "nothing reported: " << wrong << "\n";
      stamps = StampFilesRead(options.gameFolder, setupFiles, groups);
      status = kNothingReported;
    }
    std::cout.flush();
    std::cerr << "watch: round " << round << " written; waiting for a change\n";
  }
  std::cerr << "watch: stopped\n";
  return status;
}

int Run(const Options& options) {
  const mod_files::GameFolderContents gameFolder = mod_files::ReadGameFolder(options.gameFolder);
  if (std::optional<std::string> wrong = CheckInputs(options, gameFolder)) {
    std::cerr << "preview: " << *wrong << "\n";
    return kNothingReported;
  }
  std::optional<ReportFacts> since;
  if (options.since) {
    std::string error;
    since = ReadReportFacts(*options.since, error);
    if (!since) {
      std::cerr << "preview: --since " << mod_files::PathText(*options.since) << " " << error << "\n";
      return kNothingReported;
    }
  }
  Progress progress;
  const mod_files::StandardFolders folders{KnownFolder(FOLDERID_LocalAppData), KnownFolder(FOLDERID_Documents)};
  std::string wrong;
  std::optional<Report> report = PreviewFolder(options, gameFolder, folders, &progress, wrong);
  if (!report) {
    std::cerr << "preview: " << wrong << "\n";
    return kNothingReported;
  }
  if (since) {
    report->changes = CompareReports(*since, FactsOf(*report), mod_files::PathText(*options.since));
    since.reset();
  }
  WriteReports(options, *report, true);
  progress.Done("wrote the report");
  const int status = StatusOf(*report);
  return options.watch ? Watch(options, folders, std::move(*report), status) : status;
}

}  // namespace

extern "C" __declspec(dllexport) int SimMain(int, char**) {
  // The report is UTF-8; a console shows it as such.
  SetConsoleOutputCP(CP_UTF8);
  Options options;
  if (const std::optional<std::string> wrong = ParseOptions(WideArguments(), options)) {
    std::cerr << "preview: " << *wrong << "\n" << kUsage << "\n";
    return kNothingReported;
  }
  if (options.help) {
    std::cout << kUsage << "\n" << kHelp << kExitCodeHelp;
    return 0;
  }
  rmf::sim::RunGameAndExit("preview of " + options.typedGameFolder, [&] { return Run(options); });
}
