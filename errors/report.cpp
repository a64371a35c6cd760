#include "errors/report.h"

#include <cstdio>

namespace quimbrel {
namespace {

std::string hex4(std::uint16_t value) {
  char digits[5];
  std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(value));
  return digits;
}

}  // namespace

std::string reportText(const FatalError& error) {
  const ErrorAddress address = addressOf(error.step);
  std::string text = "\r\n";
  text += errorMessage(error.code);
  text += " in ";
  text += "module ";
  text += moduleName;
  text += " at address ";
  text += hex4(address.segment) + ":" + hex4(address.offset);
  text += "\r\n";
  return text;
}

}  // namespace quimbrel
