/*
 * Builds the game's data handler behind its fixed cell: a linked list of mods, an array of the
 * same records, and arrays of forms. NewDataHandler must run first, since the other functions
 * write through the cell without checking it.
 */
#include "sim/data_handler.h"

#include <atomic>
#include <cstring>

#include "sim/addresses.h"
#include "sim/game_array.h"
#include "sim/object_registry.h"

namespace rmf::sim {
namespace {

DataHandler*& Cell() { return *reinterpret_cast<DataHandler**>(addr::kDataHandlerCell); }

// The node after which the next mod goes; null while the inline first node is unused.
ModNode* g_lastNode = nullptr;

// The first node lies inside the handler itself, so only the second and later mods allocate one.
void AppendNode(ModRecord* record) {
  DataHandler* handler = Cell();
  if (g_lastNode == nullptr) {
    handler->firstMod.record = record;
    handler->firstMod.next = nullptr;
    g_lastNode = &handler->firstMod;
    return;
  }
  auto* node = static_cast<ModNode*>(NewGameObject(sizeof(ModNode)));
  node->record = record;
  g_lastNode->next = node;
  g_lastNode = node;
}

}  // namespace

DataHandler* CurrentDataHandler() { return Cell(); }

void NewDataHandler() {
  Cell() = static_cast<DataHandler*>(NewGameObject(sizeof(DataHandler)));
  // The old tail belongs to the previous handler; kept, it would receive the new handler's mods.
  g_lastNode = nullptr;
}

ModRecord* AddMod(const std::string& fileName, const std::optional<std::string>& description,
                  std::optional<std::uint8_t> loadIndex, ModPlacement placement) {
  DataHandler* handler = Cell();
  auto* record = static_cast<ModRecord*>(NewGameObject(sizeof(ModRecord)));
  std::strncpy(record->fileName, fileName.c_str(), sizeof record->fileName - 1);
  // Taken before the count grows, so the third mod in the array gets 2. A given `loadIndex`
  // overrides it.
  const std::uint8_t position = placement.inArray ? static_cast<std::uint8_t>(handler->modCount) : 0xFF;
  record->loadIndex = loadIndex.value_or(position);
  if (description) {
    auto* text = static_cast<char*>(NewGameObject(description->size() + 1));
    std::memcpy(text, description->c_str(), description->size() + 1);
    record->description = text;
  }
  if (placement.inList) AppendNode(record);
  // The array stops at 255 records, indices 0 to 254; a further mod can still join the list.
  if (placement.inArray && handler->modCount < 255) {
    handler->mods[handler->modCount] = record;
    handler->modCount = handler->modCount + 1;
  }
  return record;
}

// On an empty list this uses up the inline node, so the next mod goes into a second one.
void AddNullModNode() { AppendNode(nullptr); }

void AddToFormArray(void* form) { GameArrayAppend(Cell()->forms, form); }

void AddToArmorArray(ArmorForm* armor) { GameArrayAppend(Cell()->armors, armor); }

}  // namespace rmf::sim
