#include "terminal/parameter_strings.h"

#include <array>
#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>

namespace quimbrel {
namespace {

constexpr int parameterCount = 9;
constexpr std::size_t stackSize = 20;
// The terminfo library's bound on a width or a precision; beyond it the
// conversion's flags are dropped.
constexpr int widestField = 10000;

struct Expansion {
  std::string_view text;
  std::size_t at = 0;  // the next character of `text`
  std::array<int, parameterCount> parameters{};
  bool incremented = false;  // %i counts once, as in the terminfo library
  std::array<int, stackSize> stack{};
  std::size_t depth = 0;
  std::array<int, 26> lowerVariables{};
  std::array<int, 26> upperVariables{};
  std::string out;
  bool refused = false;

  // Past the end of the text: nothing.
  char take() { return at < text.size() ? text[at++] : '\0'; }
  void push(int value) {
    if (depth < stack.size()) stack[depth++] = value;
  }
  // An empty stack gives 0.
  int pop() { return depth > 0 ? stack[--depth] : 0; }
};

// Two's complement arithmetic, defined for every value a string computes.
int wrapped(unsigned value) { return static_cast<int>(value); }
int sum(int a, int b) { return wrapped(static_cast<unsigned>(a) + static_cast<unsigned>(b)); }
int difference(int a, int b) { return wrapped(static_cast<unsigned>(a) - static_cast<unsigned>(b)); }
int product(int a, int b) { return wrapped(static_cast<unsigned>(a) * static_cast<unsigned>(b)); }
bool dividable(int a, int b) { return b != 0 && !(a == INT_MIN && b == -1); }

// Past the end of the else part (at `%e`) or the whole conditional (at
// `%;`) that the cursor is in, nested ones skipped.
void skipPast(Expansion& e, bool elseEnds) {
  int level = 0;
  while (e.at < e.text.size()) {
    if (e.take() != '%') continue;
    const char code = e.take();
    if (code == '?') {
      ++level;
    } else if (code == ';') {
      if (level == 0) return;
      --level;
    } else if (code == 'e' && elseEnds && level == 0) {
      return;
    }
  }
}

// The printf flags, width and precision before a conversion (none for
// most codes), read as the terminfo library reads them: ':' lets a '-' be
// a flag, and a width or precision over widestField, or a second '.',
// drops them all.
struct FormatFlags {
  bool alternate = false, space = false, leftAligned = false, zeroPadded = false;
  int width = 0;
  int precision = -1;  // none
  bool plain() const { return !alternate && !space && !leftAligned && !zeroPadded && width == 0 && precision < 0; }
};

FormatFlags formatFlags(Expansion& e) {
  FormatFlags flags;
  bool minusAllowed = false, dot = false, dropped = false;
  int value = 0;
  for (; e.at < e.text.size(); ++e.at) {
    const char c = e.text[e.at];
    if (c >= '0' && c <= '9') {
      flags.zeroPadded = flags.zeroPadded || (c == '0' && value == 0 && !dot);
      value = value * 10 + (c - '0');
      dropped = dropped || value > widestField;
      value = std::min(value, widestField + 1);
    } else if (c == '.') {
      dropped = dropped || dot;
      dot = true;
      flags.width = value;
      value = 0;
    } else if (c == '#' || c == ' ' || c == ':' || (c == '-' && minusAllowed)) {
      flags.alternate = flags.alternate || c == '#';
      flags.space = flags.space || c == ' ';
      flags.leftAligned = flags.leftAligned || c == '-';
      minusAllowed = minusAllowed || c == ':';
    } else {
      break;
    }
  }
  if (dropped) return {};
  (dot ? flags.precision : flags.width) = value;
  return flags;
}

// Writes `number` into `text` at `length`; the length after it.
std::size_t appendNumber(std::array<char, 24>& text, std::size_t length, int number) {
  return static_cast<std::size_t>(std::to_chars(text.data() + length, text.data() + text.size(), number).ptr -
                                  text.data());
}

// A number, at most widestField and a sign wide.
void print(Expansion& e, const FormatFlags& flags, char conversion, int value) {
  std::array<char, 24> format{'%'};
  std::size_t length = 1;
  for (const auto& [set, mark] : {std::pair{flags.alternate, '#'}, std::pair{flags.space, ' '},
                                  std::pair{flags.leftAligned, '-'}, std::pair{flags.zeroPadded, '0'}}) {
    if (set) format[length++] = mark;
  }
  if (flags.width > 0) length = appendNumber(format, length, flags.width);
  if (flags.precision >= 0) {
    format[length++] = '.';
    length = appendNumber(format, length, flags.precision);
  }
  format[length++] = conversion;
  format[length] = '\0';
  std::array<char, 64> printed;
  const int size = std::snprintf(printed.data(), printed.size(), format.data(), value);
  if (size <= 0) return;
  const auto count = static_cast<std::size_t>(size);
  if (count < printed.size()) {
    e.out.append(printed.data(), count);
    return;
  }
  const std::size_t start = e.out.size();
  e.out.resize(start + count + 1);
  std::snprintf(e.out.data() + start, count + 1, format.data(), value);
  e.out.resize(start + count);
}

void printNumber(Expansion& e, const FormatFlags& flags, char conversion, int value) {
  if (flags.plain() && conversion == 'd') {
    std::array<char, 16> digits;
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    e.out.append(digits.data(), end);
    return;
  }
  print(e, flags, conversion, value);
}

int binary(char operation, int first, int second) {
  switch (operation) {
    case '+': return sum(first, second);
    case '-': return difference(first, second);
    case '*': return product(first, second);
    case '/': return dividable(first, second) ? first / second : 0;
    case 'm': return dividable(first, second) ? first % second : 0;
    case '&': return first & second;
    case '|': return first | second;
    case '^': return first ^ second;
    case '=': return first == second;
    case '<': return first < second;
    case '>': return first > second;
    case 'A': return first && second;
    default: return first || second;  // 'O'
  }
}

int* variable(Expansion& e, char name) {
  if (name >= 'a' && name <= 'z') return &e.lowerVariables[static_cast<std::size_t>(name - 'a')];
  if (name >= 'A' && name <= 'Z') return &e.upperVariables[static_cast<std::size_t>(name - 'A')];
  return nullptr;
}

void constant(Expansion& e) {
  unsigned number = 0;
  while (e.at < e.text.size() && e.text[e.at] >= '0' && e.text[e.at] <= '9') {
    number = number * 10 + static_cast<unsigned>(e.take() - '0');
  }
  e.take();  // the closing brace
  e.push(wrapped(number));
}

void incrementFirstTwo(Expansion& e) {
  if (e.incremented) return;
  e.incremented = true;
  e.parameters[0] = sum(e.parameters[0], 1);
  e.parameters[1] = sum(e.parameters[1], 1);
}

// One % code, its % already taken.
void code(Expansion& e) {
  const FormatFlags flags = formatFlags(e);
  const char c = e.take();
  switch (c) {
    case '%': e.out += '%'; break;
    case 'd':
    case 'o':
    case 'x':
    case 'X': printNumber(e, flags, c, e.pop()); break;
    // A NUL would end the string where terminals take C strings: 0200 in its place.
    case 'c': {
      const auto character = static_cast<char>(e.pop());
      e.out += character == '\0' ? '\200' : character;
      break;
    }
    // A string parameter, where the program gives only numbers.
    case 's':
    case 'l': e.refused = true; break;
    case 'p': {
      const char digit = e.take();
      if (digit >= '1' && digit <= '9') e.push(e.parameters[static_cast<std::size_t>(digit - '1')]);
      break;
    }
    // clang-format off
    case 'P': if (int* v = variable(e, e.take())) *v = e.pop(); break;
    case 'g': if (int* v = variable(e, e.take())) e.push(*v); break;
    case '\'': e.push(static_cast<unsigned char>(e.take())); e.take(); break;
    // clang-format on
    case '{': constant(e); break;
    case '!': e.push(!e.pop()); break;
    case '~': e.push(~e.pop()); break;
    case 'i': incrementFirstTwo(e); break;
    case 't':
      if (e.pop() == 0) skipPast(e, true);
      break;
    case 'e': skipPast(e, false); break;
    case '?':
    case ';': break;
    default:
      if (c != '\0' && std::string_view("+-*/m&|^=<>AO").find(c) != std::string_view::npos) {
        const int second = e.pop();
        const int first = e.pop();
        e.push(binary(c, first, second));
      }
      break;
  }
}

// Termcap's strings take their parameters from the stack, the first on top;
// its %i counts them from 1 before any is taken.
void pushForTermcap(Expansion& e, std::size_t count) {
  if (e.text.find("%i") != std::string_view::npos) incrementFirstTwo(e);
  for (std::size_t i = count; i > 0; --i) e.push(e.parameters[i - 1]);
}

}  // namespace

std::optional<std::string> withParameters(std::string_view capability, std::span<const int> parameters) {
  Expansion e;
  e.text = capability;
  const std::size_t count = std::min(parameters.size(), e.parameters.size());
  std::copy_n(parameters.begin(), count, e.parameters.begin());
  if (capability.find("%p") == std::string_view::npos) pushForTermcap(e, count);
  while (e.at < e.text.size() && !e.refused) {
    const char c = e.take();
    if (c == '%') {
      code(e);
    } else {
      e.out += c;
    }
    e.refused = e.refused || e.out.size() > longestExpansion;
  }
  if (e.refused) return std::nullopt;
  return std::move(e.out);
}

std::size_t fewestExpandedBytes(std::string_view capability) {
  if (capability.find("$<") != std::string_view::npos) return 0;
  std::size_t bytes = 0;
  for (std::size_t at = 0; at < capability.size(); ++at) {
    if (capability[at] != '%') {
      ++bytes;
      continue;
    }
    const std::string_view code = capability.substr(at + 1, 2);
    if (code.starts_with('d')) {
      ++bytes;
    } else if (code.size() == 2 && code[0] == 'p' && code[1] >= '1' && code[1] <= '9') {
      ++at;
    } else if (!code.starts_with('i')) {
      return 0;
    }
    ++at;
  }
  return bytes;
}

}  // namespace quimbrel
