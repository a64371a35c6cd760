#include "terminal/counted_strings.h"

#include "terminal/control_sequences.h"
#include "terminal/terminal_capabilities.h"

namespace quimbrel {

const std::string& ByCount::operator()(int count) {
  if (count < 0 || count > screenColumns) {
    other_ = make_(count);
    return other_;
  }
  std::uint8_t& slot = slots_[static_cast<std::size_t>(count)];
  if (slot == 0) {
    made_.push_back(make_(count));
    slot = static_cast<std::uint8_t>(made_.size());
  }
  return made_[slot - 1u];
}

// The one-cell form is filled in once, not for every count.
std::function<std::string(int)> countedString(const std::string& withCount, const std::string* once) {
  return [&withCount, single = once != nullptr ? expanded(*once) : std::string()](int count) {
    std::string best = count == 1 ? withDefaultCount(expanded(withCount, count)) : expanded(withCount, count);
    if (!single.empty() && (best.empty() || single.size() * static_cast<std::size_t>(count) < best.size())) {
      best.clear();
      for (int i = 0; i < count; ++i) best += single;
    }
    return best;
  };
}

std::function<std::string(int)> filledIn(const std::string& capability) {
  return [&capability](int parameter) { return expanded(capability, parameter); };
}

}  // namespace quimbrel
