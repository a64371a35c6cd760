#pragma once
// The symbol sets a PCL 5 printer may print the job's bytes in. The job
// selects none, so the printer uses its own default: PC-8, whose glyphs are
// those of code page 437 that the person typed, or Roman-8, the default of
// many printers, which gives other characters for the bytes above 127.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quimbrel::pcl {

enum class SymbolSet { Pc8, Roman8 };

struct SymbolSetName {
  SymbolSet set;
  std::string_view name;   // as the virtual printer's --symbol-set takes it
  std::string_view title;  // as a reader calls it
};

inline constexpr std::array<SymbolSetName, 2> symbolSetNames = {{
    {SymbolSet::Pc8, "pc8", "PC-8"},
    {SymbolSet::Roman8, "roman8", "Roman-8"},
}};

std::optional<SymbolSet> symbolSetNamed(std::string_view name);
std::string_view symbolSetTitle(SymbolSet set);
// The names --symbol-set takes, for a usage text: "pc8|roman8".
std::string symbolSetOptionNames();

// The character a text byte (20 hex and up) prints as in `set`; nullopt
// where the set has none, and the printer prints nothing and does not move.
std::optional<char32_t> characterOf(SymbolSet set, std::uint8_t byte);

}  // namespace quimbrel::pcl
