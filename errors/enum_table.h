#pragma once
// Tables with one row for each value of an enum, the rows in the enum's
// order so that a value's row is found by the value itself. Checked when
// the program compiles: a value added without its row, or a row out of
// place, is an error there rather than a row read for another value.

#include <cstddef>

namespace quimbrel {

// Row i of `rows` is for the value i of the enum that `key` names, and
// there is a row for each of the `count` values.
template <typename Row, std::size_t rowCount, typename Key>
constexpr bool oneRowPerValueInOrder(const Row (&rows)[rowCount], Key Row::*key, std::size_t count) {
  if (rowCount != count) return false;
  for (std::size_t i = 0; i < rowCount; ++i) {
    if (rows[i].*key != static_cast<Key>(i)) return false;
  }
  return true;
}

}  // namespace quimbrel
