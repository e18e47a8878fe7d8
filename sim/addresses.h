// Every fixed address of the game that the simulated game provides: functions it jumps to its own
// implementations, cells it fills, and run-time type descriptors it recognises in the dynamic cast.
// No other file of the simulator spells an address. This is a second description of the game,
// written apart from the plugin's (host/host.h) on purpose; tests/wine/descriptions_agree_test.cpp
// compares the two by name. The simulator never includes the plugin's headers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rmf::sim::addr {

// Functions (the simulator writes a 5-byte jump at each).
inline constexpr std::uintptr_t kLookupFormById = 0x451a30;        // cdecl (formId) -> form
inline constexpr std::uintptr_t kGetIsRace = 0x508560;             // cdecl (subject, race, unused, double*) -> bool
inline constexpr std::uintptr_t kSettingLookup = 0x5263E0;         // thiscall collection (name, Setting**) -> u8
inline constexpr std::uintptr_t kAddEventSink = 0x6e3e30;          // thiscall source (sink)
inline constexpr std::uintptr_t kConsolePrint = 0x8486f0;          // thiscall console (format, va_list)
inline constexpr std::uintptr_t kHeapFree = 0xa487b0;              // thiscall heap (block, 0)
inline constexpr std::uintptr_t kHeapAllocate = 0xa48d60;          // thiscall heap (size, 0, 0) -> block
inline constexpr std::uintptr_t kFixedStringConstruct = 0xa511c0;  // thiscall slot (text) -> slot
inline constexpr std::uintptr_t kDynamicCast = 0xf51dae;           // cdecl (obj, 0, src, target, 0) -> obj

inline constexpr std::uintptr_t kFunctions[] = {kLookupFormById, kGetIsRace, kSettingLookup, kAddEventSink,
                                                kConsolePrint,   kHeapFree,  kHeapAllocate,  kFixedStringConstruct,
                                                kDynamicCast};

// Cells (32-bit words holding pointers or an index).
inline constexpr std::uintptr_t kDataHandlerCell = 0x12e2cb8;
inline constexpr std::uintptr_t kMenuManagerCell = 0x12e3548;  // object whose +4 is the menu event source
inline constexpr std::uintptr_t kListFactoryCell = 0x12e591c;
inline constexpr std::uintptr_t kAddonFactoryCell = 0x12e5948;
inline constexpr std::uintptr_t kConsoleCell = 0x1b10b58;
inline constexpr std::uintptr_t kSecondSettingsCell = 0x1B8FAF8;  // asked second
inline constexpr std::uintptr_t kFirstSettingsCell = 0x1B97F14;   // asked first
inline constexpr std::uintptr_t kThreadLocalIndexCell = 0x1bbeb54;

// The heap object itself lies at this address (not a pointer to it).
inline constexpr std::uintptr_t kHeapObject = 0x1b418b0;

// Run-time type descriptors.
inline constexpr std::uintptr_t kGenericFormType = 0x123b000;
inline constexpr std::uintptr_t kKeywordHolderType = 0x123b0f4;
inline constexpr std::uintptr_t kListFormType = 0x123ba64;
inline constexpr std::uintptr_t kKeywordFormType = 0x123d1b4;
inline constexpr std::uintptr_t kRaceFormType = 0x123fba0;
inline constexpr std::uintptr_t kArmorAddonFormType = 0x1242ea4;

// Offset of the report flag inside the game's thread-local block.
inline constexpr std::uint32_t kReportFlagOffset = 0x2F8;

// Form types (the byte at +0x12 of a form) of the references a condition may be evaluated on.
inline constexpr std::uint8_t kPlainReferenceFormType = 0x3D;
inline constexpr std::uint8_t kActorFormType = 0x3E;

// The runtime version the game reports to plugins (1.9.32.0).
inline constexpr std::uint32_t kRuntimeVersion = 0x09200000;

}  // namespace rmf::sim::addr

// Virtual slots of the game objects the simulator lays out, counted in the game's (MSVC) layout.
namespace rmf::sim::slot {
inline constexpr std::size_t kFactoryCreate = 1;    // a form factory's
inline constexpr std::size_t kAddonInitialise = 1;  // an armor addon's
inline constexpr std::size_t kCopySpellList = 3;    // a race's spell list's
inline constexpr std::size_t kModelGetPath = 4;     // a model record's
inline constexpr std::size_t kModelSetPath = 5;
inline constexpr std::size_t kSinkHandleEvent = 1;  // an event sink's: the event method
}  // namespace rmf::sim::slot
