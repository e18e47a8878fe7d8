// The plugin's own names, kept scrambled in the built DLL and turned into text only where used.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace rmf {

inline constexpr char kScrambleKey[21] = "Vq3#kP9x!Lm2^Zr7@Tb5";
static_assert(sizeof(kScrambleKey) - 1 == 20, "the scramble key has 20 characters");

// Byte i of a stored literal is plain[i] XOR NOT key[i mod 20]; applying it twice gives the input back.
constexpr char ScrambleByte(char c, std::size_t i) {
  return static_cast<char>(static_cast<unsigned char>(c) ^
                           static_cast<unsigned char>(~static_cast<unsigned char>(kScrambleKey[i % 20])));
}

template <std::size_t N>
struct ScrambledLiteral {
  std::array<char, N> bytes;
};

// Only ever evaluated at compile time (the results below are constexpr), so the plain text is not emitted.
template <std::size_t N>
constexpr ScrambledLiteral<N> Scramble(const char (&plain)[N + 1]) {
  ScrambledLiteral<N> out{};
  for (std::size_t i = 0; i < N; ++i) out.bytes[i] = ScrambleByte(plain[i], i);
  return out;
}

std::string DescrambleLiteral(const char* scrambled, std::size_t length);

template <std::size_t N>
std::string DescrambleLiteral(const ScrambledLiteral<N>& literal) {
  return DescrambleLiteral(literal.bytes.data(), N);
}

// Whether `text` is the literal, compared in its scrambled form: no plain copy is made.
template <std::size_t N>
bool EqualsLiteral(std::string_view text, const ScrambledLiteral<N>& literal) {
  if (text.size() != N) return false;
  for (std::size_t i = 0; i < N; ++i)
    if (ScrambleByte(text[i], i) != literal.bytes[i]) return false;
  return true;
}

constexpr bool IsLowerAsciiOnly(const char* s) {
  for (; *s; ++s)
    if (*s >= 'A' && *s <= 'Z') return false;
  return true;
}

#define RMF_LITERAL(name, length, text)                                                   \
  static_assert(sizeof(text) - 1 == (length), #name " must have " #length " characters"); \
  inline constexpr ScrambledLiteral<length> name = Scramble<length>(text)

namespace lit {
RMF_LITERAL(kPluginName, 13, "RaceMeshForge");
RMF_LITERAL(kWatchedMenu, 9, "Main Menu");
RMF_LITERAL(kAddonCompanion, 10, RMF_ADDON_COMPANION);
RMF_LITERAL(kKeywordCompanion, 21, RMF_KEYWORD_COMPANION);
RMF_LITERAL(kRaceCompanion, 11, RMF_RACE_COMPANION);
RMF_LITERAL(kFamilyPrefix, 3, RMF_FAMILY_PREFIX);
static_assert(IsLowerAsciiOnly(RMF_FAMILY_PREFIX), "the family prefix is compared with lower-cased names");
RMF_LITERAL(kDefaultGroup, 7, "Default");
RMF_LITERAL(kMeshFolder, 6, "meshes");
RMF_LITERAL(kDataFolder, 4, "Data");
RMF_LITERAL(kMeshExtension, 4, ".nif");
RMF_LITERAL(kArchiveExtension, 4, ".bsa");
RMF_LITERAL(kArchiveListSetting, 20, "sResourceArchiveList");
RMF_LITERAL(kArchiveListSettingWithSection, 28, "sResourceArchiveList:Archive");
}  // namespace lit

}  // namespace rmf
