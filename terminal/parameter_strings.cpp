#include "terminal/parameter_strings.h"

#include <array>
#include <algorithm>
#include <charconv>
#include <cstdio>

namespace quimbrel {
namespace {

constexpr int parameterCount = 9;
constexpr std::size_t stackSize = 20;

struct Expansion {
  std::string_view text;
  std::size_t at = 0;  // the next character of `text`
  std::array<int, parameterCount> parameters{};
  std::array<int, stackSize> stack{};
  std::size_t depth = 0;
  std::array<int, 26> lowerVariables{};
  std::array<int, 26> upperVariables{};
  std::string out;

  // Past the end of the text: nothing.
  char take() { return at < text.size() ? text[at++] : '\0'; }
  void push(int value) {
    if (depth < stack.size()) stack[depth++] = value;
  }
  // An empty stack gives 0.
  int pop() { return depth > 0 ? stack[--depth] : 0; }
};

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

// The printf flags, width and precision before a conversion, as given
// (empty for most codes), with the ':' that lets a '-' be a flag dropped.
struct FormatFlags {
  std::array<char, 16> text{'%'};
  std::size_t length = 1;
  bool plain() const { return length == 1; }
};

FormatFlags formatFlags(Expansion& e) {
  FormatFlags flags;
  bool minusAllowed = false;
  bool tooLong = false;
  while (e.at < e.text.size()) {
    const char c = e.text[e.at];
    if (c == ':') {
      minusAllowed = true;
    } else if (c == '#' || c == ' ' || c == '.' || (c >= '0' && c <= '9') || (c == '-' && minusAllowed)) {
      tooLong = tooLong || flags.length + 2 >= flags.text.size();
      if (!tooLong) flags.text[flags.length++] = c;
    } else {
      break;
    }
    ++e.at;
  }
  // Beyond any width a terminal takes: the conversion prints nothing.
  if (tooLong) flags.length = 0;
  return flags;
}

// A number, or the empty string that stands for a string parameter.
template <typename Value>
void print(Expansion& e, FormatFlags flags, char conversion, Value value) {
  if (flags.length == 0) return;
  flags.text[flags.length++] = conversion;
  flags.text[flags.length] = '\0';
  std::array<char, 64> printed;
  // A width beyond the buffer is cut short rather than written past it.
  const int length = std::snprintf(printed.data(), printed.size(), flags.text.data(), value);
  if (length > 0) e.out.append(printed.data(), std::min(static_cast<std::size_t>(length), printed.size() - 1));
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

void binary(Expansion& e, char operation) {
  const int second = e.pop();
  const int first = e.pop();
  switch (operation) {
    case '+': e.push(first + second); break;
    case '-': e.push(first - second); break;
    case '*': e.push(first * second); break;
    case '/': e.push(second != 0 ? first / second : 0); break;
    case 'm': e.push(second != 0 ? first % second : 0); break;
    case '&': e.push(first & second); break;
    case '|': e.push(first | second); break;
    case '^': e.push(first ^ second); break;
    case '=': e.push(first == second); break;
    case '<': e.push(first < second); break;
    case '>': e.push(first > second); break;
    case 'A': e.push(first && second); break;
    case 'O': e.push(first || second); break;
  }
}

int* variable(Expansion& e, char name) {
  if (name >= 'a' && name <= 'z') return &e.lowerVariables[static_cast<std::size_t>(name - 'a')];
  if (name >= 'A' && name <= 'Z') return &e.upperVariables[static_cast<std::size_t>(name - 'A')];
  return nullptr;
}

void constant(Expansion& e) {
  int number = 0;
  while (e.at < e.text.size() && e.text[e.at] >= '0' && e.text[e.at] <= '9') number = number * 10 + (e.take() - '0');
  e.take();  // the closing brace
  e.push(number);
}

// One % code, its % already taken.
void code(Expansion& e) {
  const FormatFlags flags = formatFlags(e);
  const char c = e.take();
  switch (c) {
    case '%': e.out += '%'; break;
    case 'd': case 'o': case 'x': case 'X': printNumber(e, flags, c, e.pop()); break;
    // A NUL would end the string where terminals take C strings: 0200 in its place.
    case 'c': {
      const int character = e.pop();
      e.out += character == 0 ? '\200' : static_cast<char>(character);
      break;
    }
    case 's': e.pop(); print(e, flags, 's', ""); break;
    case 'l': e.pop(); e.push(0); break;
    case 'p': {
      const char digit = e.take();
      if (digit >= '1' && digit <= '9') e.push(e.parameters[static_cast<std::size_t>(digit - '1')]);
      break;
    }
    case 'P': if (int* v = variable(e, e.take())) *v = e.pop(); break;
    case 'g': if (int* v = variable(e, e.take())) e.push(*v); break;
    case '\'': e.push(static_cast<unsigned char>(e.take())); e.take(); break;
    case '{': constant(e); break;
    case '!': e.push(!e.pop()); break;
    case '~': e.push(~e.pop()); break;
    case 'i': ++e.parameters[0]; ++e.parameters[1]; break;
    case 't': if (e.pop() == 0) skipPast(e, true); break;
    case 'e': skipPast(e, false); break;
    case '?': case ';': break;
    default:
      if (c != '\0' && std::string_view("+-*/m&|^=<>AO").find(c) != std::string_view::npos) binary(e, c);
      break;
  }
}

}  // namespace

std::string withParameters(std::string_view capability, std::span<const int> parameters) {
  Expansion e;
  e.text = capability;
  std::size_t index = 0;
  for (const int parameter : parameters) {
    if (index < e.parameters.size()) e.parameters[index++] = parameter;
  }
  while (e.at < e.text.size()) {
    const char c = e.take();
    if (c == '%') {
      code(e);
    } else {
      e.out += c;
    }
  }
  return e.out;
}

}  // namespace quimbrel
