#include "setup/directive_parser.h"

#include <string>

#include "assets/asset_path.h"
#include "host/literals.h"

namespace rmf {
namespace {

constexpr std::string_view kOpen = "[##";
constexpr std::string_view kClose = "##]";
constexpr std::size_t kDelimiterLength = 3;
constexpr char kFieldSeparator = '|';
constexpr char kIdTerminator = ',';

bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Takes the text up to the first "|" and drops it and the "|" from `rest`; with no "|" left the
// whole rest is the field and stays in place, so every later field sees the same text.
std::string_view TakeField(std::string_view& rest) {
  const std::size_t bar = rest.find(kFieldSeparator);
  if (bar == std::string_view::npos) return rest;
  const std::string_view field = rest.substr(0, bar);
  rest.remove_prefix(bar + 1);
  return field;
}

// Tells the observer, when there is one and it listens for this; costs one test otherwise.
template <class Member, class... Args>
void Tell(const DirectiveObserver* observer, Member member, const Args&... args) {
  if (observer != nullptr && observer->*member) (observer->*member)(args...);
}

std::string FolderFromField(std::string_view field, Sex sex, const DirectiveObserver* observer) {
  if (!field.empty() && !EscapesBaseFolder(field)) return std::string(field);
  Tell(observer, &DirectiveObserver::folderReplaced, sex, field);
  return std::string(kPlaceholderFolder);
}

// A fallback names a group that exists at this moment, else the default group for good.
RaceGroup* ResolveFallback(std::string_view name, RaceGroupMap& groups, RaceGroup* defaultGroup, Sex sex,
                           const DirectiveObserver* observer) {
  const auto it = groups.find(std::string(name));
  if (it != groups.end()) return &it->second;
  Tell(observer, &DirectiveObserver::fallbackUnresolved, sex, name);
  return defaultGroup;
}

void ParseBlock(std::string_view inner, std::uint8_t loadIndex, const RaceLookup& lookup, RaceGroupMap& groups,
                RaceGroup* defaultGroup, const DirectiveObserver* observer) {
  Tell(observer, &DirectiveObserver::block, inner);
  std::string_view rest = inner;
  RaceGroup group;
  group.name = std::string(TakeField(rest));
  group.maleFolder = FolderFromField(TakeField(rest), kMale, observer);
  group.femaleFolder = FolderFromField(TakeField(rest), kFemale, observer);
  group.maleFallback = ResolveFallback(TakeField(rest), groups, defaultGroup, kMale, observer);
  group.femaleFallback = ResolveFallback(TakeField(rest), groups, defaultGroup, kFemale, observer);

  // Only ids followed by "," count; whatever follows the last "," is ignored.
  for (std::size_t comma = rest.find(kIdTerminator); comma != std::string_view::npos;
       comma = rest.find(kIdTerminator)) {
    const std::string_view text = rest.substr(0, comma);
    const std::optional<std::int32_t> id = ParseRaceId(text);
    rest.remove_prefix(comma + 1);
    if (!id) {  // no digit or out of range: this id alone is skipped
      Tell(observer, &DirectiveObserver::idUnparsed, text);
      continue;
    }
    const std::uint32_t formId = (std::uint32_t{loadIndex} << 24) | static_cast<std::uint32_t>(*id);
    if (host::RaceForm* race = lookup ? lookup(formId) : nullptr) {
      group.races.push_back(race);
      Tell(observer, &DirectiveObserver::race, text, formId);
    } else {
      Tell(observer, &DirectiveObserver::idNotRace, text, formId);
    }
  }

  // Overwrite in place: the node keeps its address, so earlier fallbacks see the new contents.
  RaceGroup& entry = groups[group.name];
  entry = std::move(group);
  Tell(observer, &DirectiveObserver::stored, entry);
}

}  // namespace

RaceGroup& SeedDefaultGroup(RaceGroupMap& groups) {
  std::string name = DescrambleLiteral(lit::kDefaultGroup);
  const auto [it, inserted] = groups.try_emplace(name);
  if (inserted) it->second.name = std::move(name);
  return it->second;
}

bool IsDirectiveMod(std::string_view fileName) {
  const std::string lowered = LowerAscii(std::string(fileName));
  if (lowered == LowerAscii(DescrambleLiteral(lit::kRaceCompanion))) return true;
  const std::string prefix = DescrambleLiteral(lit::kFamilyPrefix);
  return lowered.size() >= prefix.size() && lowered.compare(0, prefix.size(), prefix) == 0;
}

std::optional<std::int32_t> ParseRaceId(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsCSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
      HexDigitValue(text[i + 2]) >= 0)
    i += 2;

  constexpr std::uint64_t kMagnitudeLimit = std::uint64_t{1} << 31;  // |INT32_MIN|
  std::uint64_t magnitude = 0;
  bool anyDigit = false;
  bool tooLarge = false;
  for (; i < text.size(); ++i) {
    const int digit = HexDigitValue(text[i]);
    if (digit < 0) break;
    anyDigit = true;
    if (!tooLarge) {
      magnitude = magnitude * 16 + static_cast<std::uint64_t>(digit);
      tooLarge = magnitude > kMagnitudeLimit;
    }
  }
  if (!anyDigit || tooLarge) return std::nullopt;
  if (negative) return static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude));
  if (magnitude == kMagnitudeLimit) return std::nullopt;
  return static_cast<std::int32_t>(magnitude);
}

void ForEachDirectiveBlock(std::string_view description, const std::function<void(std::string_view)>& onBlock,
                           const std::function<void(std::string_view)>& onUnterminated) {
  constexpr std::size_t npos = std::string_view::npos;
  // The working copy is `kept` followed by description[restStart..]. Cuts only ever start at the
  // first "[##", so `kept` never holds a whole "[##" and a new delimiter can only form across its
  // last two characters: searches start there instead of at the front, which keeps this linear.
  std::string kept;
  std::size_t restStart = 0;
  bool keptHoldsClose = false;  // a stray "##]" before every later opener

  const auto workingSize = [&] { return kept.size() + (description.size() - restStart); };
  const auto at = [&](std::size_t i) { return i < kept.size() ? kept[i] : description[restStart + (i - kept.size())]; };
  const auto find = [&](std::string_view delimiter, std::size_t from) -> std::size_t {
    std::size_t i = from;
    for (; i < kept.size(); ++i) {
      if (i + kDelimiterLength > workingSize()) return npos;
      if (at(i) == delimiter[0] && at(i + 1) == delimiter[1] && at(i + 2) == delimiter[2]) return i;
    }
    const std::size_t found = description.find(delimiter, restStart + (i - kept.size()));
    return found == npos ? npos : kept.size() + (found - restStart);
  };

  for (;;) {
    const std::size_t junction = kept.size() >= 2 ? kept.size() - 2 : 0;
    const std::size_t open = find(kOpen, junction);
    if (open == npos) return;
    const auto unterminated = [&] {
      if (onUnterminated) onUnterminated(description.substr(restStart + (open > kept.size() ? open - kept.size() : 0)));
    };
    std::size_t close = open;  // with a stray "##]" kept, the first one lies before the opener
    if (!keptHoldsClose) {
      close = find(kClose, junction);
      if (close == npos) return unterminated();
    }
    if (close < open + kDelimiterLength) {
      close = find(kClose, open + kDelimiterLength);
      if (close == npos) return unterminated();
    }

    const std::size_t innerStart = open + kDelimiterLength;  // always past `kept`
    onBlock(description.substr(restStart + (innerStart - kept.size()), close - innerStart));

    const std::size_t nextRestStart = restStart + (close + kDelimiterLength - kept.size());
    if (open <= kept.size()) {
      kept.resize(open);  // drops at most a "[" or "[#": cannot remove a whole "##]"
    } else {
      const std::size_t oldSize = kept.size();
      kept.append(description.substr(restStart, open - oldSize));
      if (!keptHoldsClose) keptHoldsClose = kept.find(kClose, oldSize >= 2 ? oldSize - 2 : 0) != std::string::npos;
    }
    restStart = nextRestStart;
  }
}

void ParseDirectiveText(std::string_view description, std::uint8_t loadIndex, const RaceLookup& lookup,
                        RaceGroupMap& groups, const DirectiveObserver* observer) {
  RaceGroup* const defaultGroup = &SeedDefaultGroup(groups);
  ForEachDirectiveBlock(
      description,
      [&](std::string_view inner) { ParseBlock(inner, loadIndex, lookup, groups, defaultGroup, observer); },
      observer != nullptr ? observer->unterminated : std::function<void(std::string_view)>());
}

void ParseModDescriptions(const std::vector<ModDescription>& mods, const RaceLookup& lookup, RaceGroupMap& groups,
                          const DirectiveObserver* observer) {
  SeedDefaultGroup(groups);
  for (const ModDescription& mod : mods) {
    if (!IsDirectiveMod(mod.fileName)) {
      Tell(observer, &DirectiveObserver::modNotRead, mod);
      continue;
    }
    Tell(observer, &DirectiveObserver::modRead, mod);
    ParseDirectiveText(mod.description != nullptr ? std::string_view(mod.description) : std::string_view(),
                       mod.loadIndex, lookup, groups, observer);
  }
}

}  // namespace rmf
