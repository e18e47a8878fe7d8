/*
 * Plays the script extender's part around a game: it hands plugins their interface and messaging
 * records, keeps the listeners they register, and sends the start messages, with the filling of
 * the game's cells among them. One Extender object behind a mutex holds the state, and the lock is
 * released before a listener is called or a cell is published. NewScriptExtender prepares a game,
 * PluginCallScope surrounds a plugin's entry calls, and StartGame then runs the start once until
 * the next NewScriptExtender.
 */
#include "sim/script_extender.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "sim/addresses.h"
#include "sim/checks/checked_call.h"
#include "sim/checks/diagnostics.h"
#include "sim/form_factories.h"
#include "sim/menu_events.h"
#include "sim/object_registry.h"

namespace rmf::sim {
namespace {

struct RegisteredListener {
  Listener listener;
  MessageCallback callback;
};

// The cellsFilled and messagingOffered settings outlive a game; NewScriptExtender clears started,
// listeners, sent and messaging. The handle follows PluginCallScope instead.
struct Extender {
  std::mutex mutex;
  CellsFilled cellsFilled = CellsFilled::AfterPluginLoad;
  bool messagingOffered = true;
  bool started = false;
  // One handle for the whole process, not one per thread: any thread that asks during a plugin's
  // call gets that plugin's handle.
  std::uint32_t currentHandle = extender::kInvalidHandle;
  std::vector<RegisteredListener> listeners;
  std::vector<SentMessage> sent;
  MessagingInterface* messaging = nullptr;
};

Extender& State() {
  static auto* state = new Extender();  // never destroyed: a plugin's thread may outlive main
  return *state;
}

void PublishCells(bool filled) {
  PublishMenuManager(filled);
  PublishFormFactories(filled);
}

// The platform's source gives no release index for its simulated twin; any fixed value serves.
inline constexpr std::uint32_t kReleaseIndex = 0;

std::uint32_t GetPluginHandle() {
  Extender& e = State();
  std::lock_guard lock(e.mutex);
  return e.currentHandle;
}

std::uint32_t GetReleaseIndex() { return kReleaseIndex; }

// A handle the extender gave out: zero and the invalid handle never are.
bool IsPluginHandle(std::uint32_t handle) { return handle != extender::kInvalidHandle && handle != 0; }

// Bad handles and null callbacks are reported, but an unknown sender is refused silently. The
// comparison is case-sensitive, so "skse" is refused. Registering the same callback twice keeps
// two entries, and each message then calls it twice.
bool RegisterListener(std::uint32_t handle, const char* sender, MessageCallback callback) {
  if (!IsPluginHandle(handle)) {
    RecordDiagnostic("messaging: RegisterListener called with an invalid plugin handle");
    return false;
  }
  if (callback == nullptr) {
    RecordDiagnostic("messaging: RegisterListener called with a null callback");
    return false;
  }
  // The simulated extender loads no other plugin, so only its own messages can be listened to.
  if (sender == nullptr || std::strcmp(sender, extender::kSender) != 0) return false;
  Extender& e = State();
  std::lock_guard lock(e.mutex);
  // Listener holds the sender as a std::string, so the plugin's text need not outlive this call.
  e.listeners.push_back(RegisteredListener{Listener{handle, sender}, callback});
  return true;
}

// No other plugin listens to this one here: a dispatch reaches nobody.
bool Dispatch(std::uint32_t handle, std::uint32_t, void*, std::uint32_t, const char*) {
  if (!IsPluginHandle(handle)) {
    RecordDiagnostic("messaging: Dispatch called with an invalid plugin handle");
    return false;
  }
  // Success follows from the handle alone; type, data, length and receiver go unread.
  return true;
}

// The simulated extender has no event dispatchers.
void* GetEventDispatcher(std::uint32_t) { return nullptr; }

MessagingInterface* Messaging() {
  Extender& e = State();
  std::lock_guard lock(e.mutex);
  // The first request in a game makes the record and later ones get the same pointer.
  if (e.messaging == nullptr) {
    e.messaging = static_cast<MessagingInterface*>(NewGameObject(sizeof(MessagingInterface)));
    *e.messaging = MessagingInterface{extender::kMessagingVersion, &RegisterListener, &Dispatch, &GetEventDispatcher};
  }
  return e.messaging;
}

void* QueryInterface(std::uint32_t id) {
  // MessagingOffered and Messaging each take the state's mutex, which is not recursive, so this
  // function must not hold it while calling them.
  if (id != extender::kMessagingInterfaceId || !MessagingOffered()) return nullptr;
  return Messaging();
}

}  // namespace

std::optional<CellsFilled> CellsFilledNamed(std::string_view name) {
  // Names are compared with what CellsFilledName returns, so the two directions agree. A new order
  // must be added to this list as well, or its name will not be recognised.
  for (CellsFilled when : {CellsFilled::BeforePluginLoads, CellsFilled::AfterPluginLoad, CellsFilled::Never})
    if (name == CellsFilledName(when)) return when;
  return std::nullopt;
}

const char* CellsFilledName(CellsFilled when) {
  switch (when) {
    case CellsFilled::BeforePluginLoads:
      return "beforePluginLoads";
    case CellsFilled::AfterPluginLoad:
      return "afterPluginLoad";
    case CellsFilled::Never:
      return "never";
  }
  return "?";
}

void SetCellsFilled(CellsFilled when) {
  Extender& e = State();
  bool started = false;
  {
    std::lock_guard lock(e.mutex);
    e.cellsFilled = when;
    started = e.started;
  }
  // Before the start, choosing any order but BeforePluginLoads empties the cells at once. After it
  // the cells stay as they are, and the choice takes effect with the next NewScriptExtender.
  if (!started) PublishCells(when == CellsFilled::BeforePluginLoads);
}

CellsFilled GetCellsFilled() {
  Extender& e = State();
  std::lock_guard lock(e.mutex);
  return e.cellsFilled;
}

void SetMessagingOffered(bool offered) {
  Extender& e = State();
  std::lock_guard lock(e.mutex);
  e.messagingOffered = offered;
}

bool MessagingOffered() {
  Extender& e = State();
  std::lock_guard lock(e.mutex);
  return e.messagingOffered;
}

const char* MessageName(std::uint32_t type) {
  switch (type) {
    case extender::kPostLoad:
      return "PostLoad";
    case extender::kPostPostLoad:
      return "PostPostLoad";
    case extender::kInputLoaded:
      return "InputLoaded";
    case extender::kDataLoaded:
      return "DataLoaded";
    default:
      return "other";
  }
}

InterfaceRecord* NewInterfaceRecord(std::uint32_t runtimeVersion, std::uint32_t editorFlag) {
  auto* record = static_cast<InterfaceRecord*>(NewGameObject(sizeof(InterfaceRecord)));
  *record =
      InterfaceRecord{0x01070030, runtimeVersion, 0, editorFlag, &QueryInterface, &GetPluginHandle, &GetReleaseIndex};
  return record;
}

PluginCallScope::PluginCallScope(std::uint32_t handle) {
  Extender& e = State();
  std::lock_guard lock(e.mutex);
  e.currentHandle = handle;
}

PluginCallScope::~PluginCallScope() {
  Extender& e = State();
  std::lock_guard lock(e.mutex);
  // The handle goes back to invalid, not to an earlier scope's value, so scopes must not nest or
  // overlap across threads.
  e.currentHandle = extender::kInvalidHandle;
}

std::uint32_t NextPluginHandle() {
  // Not reset with a new game, so plugin copies loaded in different games of one process still get
  // different handles: 1, 2, 3 and so on.
  static std::atomic<std::uint32_t> next{1};  // 0 stands for the extender itself
  return next++;
}

std::vector<Listener> Listeners() {
  Extender& e = State();
  std::lock_guard lock(e.mutex);
  std::vector<Listener> listeners;
  for (const RegisteredListener& registered : e.listeners) listeners.push_back(registered.listener);
  return listeners;
}

std::vector<SentMessage> SentMessages() {
  Extender& e = State();
  std::lock_guard lock(e.mutex);
  return e.sent;
}

void SendExtenderMessage(std::uint32_t type) {
  Extender& e = State();
  std::vector<RegisteredListener> listeners;
  {
    std::lock_guard lock(e.mutex);
    // Callbacks run on this copy with the lock released, so one may call RegisterListener without
    // deadlocking. A listener added that way gets its first message with the next send.
    listeners = e.listeners;
  }
  SentMessage sent{type, 0, 0};
  for (const RegisteredListener& registered : listeners) {
    // A record of its own for each listener: one that writes into it must not change the next one's.
    auto* message = static_cast<Message*>(NewGameObject(sizeof(Message)));
    *message = Message{extender::kSender, type, 0, nullptr};
    CheckedCall call = CdeclCall(reinterpret_cast<std::uintptr_t>(registered.callback), {Word(message)});
    CallChecked(call);
    ++sent.listeners;
    // Statuses are or-ed, so one callback's bits survive a later callback that returns 0: 0x1 and
    // then 0x4 are kept as 0x5.
    sent.callStatus |= call.status;
  }
  std::lock_guard lock(e.mutex);
  // Recorded after the callbacks return, and also when there were none. A callback that reads
  // SentMessages does not find the message it is handling.
  e.sent.push_back(sent);
}

void StartGame() {
  Extender& e = State();
  CellsFilled when;
  {
    std::lock_guard lock(e.mutex);
    if (e.started) return;
    // Set under the same lock as the test and before any message goes out, so a second caller, or
    // a callback that calls StartGame, returns at once instead of starting the game again.
    e.started = true;
    // Read once here: a callback that changes the order does not alter a start already under way.
    when = e.cellsFilled;
  }
  SendExtenderMessage(extender::kPostLoad);
  SendExtenderMessage(extender::kPostPostLoad);
  // With BeforePluginLoads the cells were filled when the game was made; with Never they stay
  // empty, and the test below then skips InputLoaded.
  if (when == CellsFilled::AfterPluginLoad) PublishCells(true);  // the game's part of its start
  // The extender looks at the menu manager cell before it sends InputLoaded.
  if (*reinterpret_cast<void* const*>(addr::kMenuManagerCell) != nullptr) SendExtenderMessage(extender::kInputLoaded);
  SendExtenderMessage(extender::kDataLoaded);
}

bool GameStarted() {
  Extender& e = State();
  std::lock_guard lock(e.mutex);
  // True from the moment StartGame begins, so it does not say that DataLoaded has gone out.
  return e.started;
}

void NewScriptExtender() {
  Extender& e = State();
  CellsFilled when;
  {
    std::lock_guard lock(e.mutex);
    e.started = false;
    e.listeners.clear();
    e.sent.clear();
    e.messaging = nullptr;  // made again in this game: the last game's objects may be gone
    when = e.cellsFilled;
  }
  // Publishing false matters as much as true: it empties the cells that an earlier game filled, so
  // that the next plugin does not find them set too early.
  PublishCells(when == CellsFilled::BeforePluginLoads);
}

}  // namespace rmf::sim
