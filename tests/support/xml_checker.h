#pragma once
// A small checker of well-formed XML, for the pictures the virtual printer
// draws: the declaration, elements, attributes, character data and the
// five predefined entity references. Anything else (a DTD, comments, CDATA,
// character references) is refused, since the pictures have no use for it.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quimbrel::testing {

struct XmlElement {
  std::string name;
  std::map<std::string, std::string> attributes;  // values with references resolved
  std::string text;                               // its own character data, resolved
};

// Every element in document order. Throws std::runtime_error, naming the
// offset, unless `document` is well-formed.
std::vector<XmlElement> parseXml(std::string_view document);

}  // namespace quimbrel::testing
