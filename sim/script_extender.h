// The script extender as a plugin meets it, and the order in which the game starts around it: the
// extender loads every plugin (Query, then Load) before the game's WinMain runs, then sends
// PostLoad and PostPostLoad; the game fills its menu manager and form factory cells some time
// later; the extender sends InputLoaded right after it has seen the menu manager, and DataLoaded
// once the forms are loaded. Every message goes out on the thread that loaded the plugin. What the
// platform's published source gives is in ../shared/platform-facts.md; when the game fills its
// cells it does not say, so each possible order can be chosen.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rmf::sim {

// When the game fills the menu manager cell and the two form factory cells.
enum class CellsFilled {
  BeforePluginLoads,  // as soon as a game is made: every cell is there when Load runs
  AfterPluginLoad,    // in the game's start, after Load and PostPostLoad, before InputLoaded
  Never,              // not even at DataLoaded (the extender then sends no InputLoaded)
};
std::optional<CellsFilled> CellsFilledNamed(std::string_view name);
const char* CellsFilledName(CellsFilled when);
// Kept across games, like the model path mode; a game that has not started takes it at once.
void SetCellsFilled(CellsFilled when);
CellsFilled GetCellsFilled();

// Whether QueryInterface hands out the messaging interface; kept across games.
void SetMessagingOffered(bool offered);
bool MessagingOffered();

namespace extender {
inline constexpr std::uint32_t kMessagingInterfaceId = 5;
inline constexpr std::uint32_t kMessagingVersion = 2;
inline constexpr std::uint32_t kInvalidHandle = 0xFFFFFFFF;
inline constexpr char kSender[] = "SKSE";
inline constexpr std::uint32_t kPostLoad = 0;
inline constexpr std::uint32_t kPostPostLoad = 1;
inline constexpr std::uint32_t kInputLoaded = 6;
inline constexpr std::uint32_t kDataLoaded = 8;
}  // namespace extender
const char* MessageName(std::uint32_t type);

// The record Query and Load receive. Every function is a plain cdecl function.
struct InterfaceRecord {
  std::uint32_t extenderVersion;              // +0x00
  std::uint32_t runtimeVersion;               // +0x04
  std::uint32_t editorVersion;                // +0x08
  std::uint32_t isEditor;                     // +0x0C
  void* (*queryInterface)(std::uint32_t id);  // +0x10
  std::uint32_t (*getPluginHandle)();         // +0x14 valid only during Query and Load
  std::uint32_t (*getReleaseIndex)();         // +0x18
};

using MessageCallback = void (*)(void* message);
struct MessagingInterface {
  std::uint32_t version;                                                                         // +0x00
  bool (*registerListener)(std::uint32_t handle, const char* sender, MessageCallback callback);  // +0x04
  bool (*dispatch)(std::uint32_t handle, std::uint32_t type, void* data, std::uint32_t length,
                   const char* receiver);         // +0x08
  void* (*getEventDispatcher)(std::uint32_t id);  // +0x0C
};

struct Message {
  const char* sender;    // +0x00
  std::uint32_t type;    // +0x04
  std::uint32_t length;  // +0x08
  void* data;            // +0x0C
};

InterfaceRecord* NewInterfaceRecord(std::uint32_t runtimeVersion, std::uint32_t editorFlag);

// GetPluginHandle answers `handle` while one lives: the extender's Query and Load of that plugin.
class PluginCallScope {
 public:
  explicit PluginCallScope(std::uint32_t handle);
  ~PluginCallScope();
  PluginCallScope(const PluginCallScope&) = delete;
  PluginCallScope& operator=(const PluginCallScope&) = delete;
};
// A new handle for each plugin copy that is loaded.
std::uint32_t NextPluginHandle();

struct Listener {
  std::uint32_t handle;
  std::string sender;
};
std::vector<Listener> Listeners();

struct SentMessage {
  std::uint32_t type;
  std::uint32_t listeners;   // callbacks called
  std::uint32_t callStatus;  // checked-call status bits of every callback, or-ed
};
std::vector<SentMessage> SentMessages();

// One of the extender's messages to its listeners of "SKSE", on the calling thread.
void SendExtenderMessage(std::uint32_t type);
// The game's start, once per game: PostLoad, PostPostLoad, the cells unless they came before the
// plugin loaded (or never come), InputLoaded when the menu manager cell is filled, DataLoaded.
void StartGame();
bool GameStarted();

// A fresh extender for a fresh game: no listeners, no messages sent, not started, and the cells
// filled or empty as the order says.
void NewScriptExtender();

}  // namespace rmf::sim
