#pragma once
// The argv/envp form of a list of strings for exec: pointers into the
// strings, ended by a null pointer. The strings must outlive the pointers.

#include <string>
#include <vector>

namespace quimbrel::testing {

inline std::vector<char*> execPointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace quimbrel::testing
