// The program's reading of compiled terminfo entries set against the
// terminfo library's: every capability of every installed entry, and the
// folders searched.

#include "terminal/terminfo_entry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "installed_entries.h"
#include "tests/support/files.h"
#include "tests/support/scoped_variable.h"

// Last of all: its capability macros would rename ordinary words after it.
#include <term.h>

namespace quimbrel::testing {
namespace {

namespace fs = std::filesystem;

// The library answers a null pointer for a capability the entry lacks and the pointer value -1 for
// a name that is no string capability. Both become an empty string here, so an absent string and
// an empty one compare as equal.
std::string libraryString(const char* text) {
  return text == nullptr || text == reinterpret_cast<const char*>(-1) ? std::string() : std::string(text);
}

TEST(TerminfoEntry, EveryInstalledEntryReadsAsTheTerminfoLibraryReadsIt) {
  const std::set<std::string> entries = installedEntries();
  ASSERT_TRUE(entries.count("xterm-256color") && entries.count("linux") && entries.count("tmux-256color"));
  int extendedSeen = 0;
  for (const std::string& name : entries) {
    const std::optional<TerminfoEntry> entry = TerminfoEntry::load(name);
    ASSERT_TRUE(entry) << name;
    int status = 0;
    ASSERT_EQ(setupterm(name.c_str(), -1, &status), 0) << name;
    for (int i = 0; strnames[i] != nullptr; ++i) {
      EXPECT_EQ(std::string(entry->string(i)), libraryString(tigetstr(strnames[i]))) << name << " " << strnames[i];
    }
    for (int i = 0; numnames[i] != nullptr; ++i) {
      const int number = tigetnum(numnames[i]);
      // The library's lines and cols are LINES and COLUMNS where they are set.
      if (std::string(numnames[i]) == "lines" || std::string(numnames[i]) == "cols") continue;
      EXPECT_EQ(entry->number(static_cast<terminfo::Number>(i)), number) << name << " " << numnames[i];
    }
    for (int i = 0; boolnames[i] != nullptr; ++i) {
      EXPECT_EQ(entry->flag(static_cast<terminfo::Flag>(i)), tigetflag(boolnames[i]) > 0)
          << name << " " << boolnames[i];
    }
    const TERMTYPE& type = *reinterpret_cast<TERMTYPE*>(cur_term);
    for (int k = 0; k < type.ext_Strings; ++k) {
      const char* extendedName = type.ext_Names[type.ext_Booleans + type.ext_Numbers + k];
      EXPECT_EQ(std::string(entry->extendedString(extendedName)), libraryString(tigetstr(extendedName)))
          << name << " " << extendedName;
      ++extendedSeen;
    }
    del_curterm(set_curterm(nullptr));
  }
  EXPECT_GT(extendedSeen, 100);
}

// A scratch folder, and the variables of the search as they were.
// The search with none of its variables set, in a scratch folder of its own.
class TerminfoSearch : public ::testing::Test {
 protected:
  // The vt100 entry under another name, in `folder` below the scratch one.
  void place(const std::string& folder, const std::string& letter, const std::string& name,
             const char* source = "/lib/terminfo/v/vt100") {
    fs::create_directories(folder_ / folder / letter);
    fs::copy_file(source, folder_ / folder / letter / name);
  }
  std::string in(const std::string& folder) const { return (folder_ / folder).string(); }

  const ScopedVariable terminfo_{"TERMINFO", nullptr};
  const ScopedVariable terminfoDirs_{"TERMINFO_DIRS", nullptr};
  const ScopedVariable home_{"HOME", nullptr};
  const TempDir scratch_{"terminfo-search"};
  const fs::path folder_{scratch_.path()};
};

TEST_F(TerminfoSearch, EachFolderInTurnThenTheSystems) {
  place("own", "z", "zz-own");
  place("home/.terminfo", "z", "zz-home");
  place("list1", "z", "zz-listed");
  place("list2", "7a", "zz-hex");  // the folder by the letter's hex digits
  // Nothing points at the scratch folder yet, so the finds below are due to the variables.
  EXPECT_FALSE(TerminfoEntry::load("zz-own"));
  setenv("TERMINFO", in("own").c_str(), 1);
  setenv("HOME", in("home").c_str(), 1);
  // The empty item between the two colons stands for the system's folders; zz-hex lies behind it,
  // so the search must go on past them.
  setenv("TERMINFO_DIRS", (in("list1") + "::" + in("list2")).c_str(), 1);
  for (const char* name : {"zz-own", "zz-home", "zz-listed", "zz-hex", "xterm-256color"}) {
    const std::optional<TerminfoEntry> entry = TerminfoEntry::load(name);
    ASSERT_TRUE(entry) << name;
    EXPECT_FALSE(entry->string(terminfo::cursorAddress).empty()) << name;
  }
  // The first folder that has it wins.
  place("home/.terminfo", "x", "xterm-256color", "/lib/terminfo/v/vt100");
  // The vt100 copy has no colours, hence -1; the system's entry would give a positive number.
  EXPECT_EQ(TerminfoEntry::load("xterm-256color")->number(terminfo::maxColors), -1);
}

TEST_F(TerminfoSearch, NamesThatAreNoEntryAndFilesThatAreNone) {
  place("own", "z", "zz-good");
  fs::create_directories(folder_ / "own" / "z");
  std::ofstream(folder_ / "own" / "z" / "zz-text") << "not a compiled entry";
  std::string truncated = readFile("/lib/terminfo/v/vt100");
  truncated.resize(truncated.size() / 2);
  writeFile(folder_ / "own" / "z" / "zz-cut", truncated);
  // A FIFO without a writer would hold an open that waits for one.
  ASSERT_EQ(mkfifo((folder_ / "own" / "z" / "zz-fifo").c_str(), 0644), 0);
  fs::create_directories(folder_ / "own" / "z" / "zz-folder");
  fs::create_symlink("/dev/zero", folder_ / "own" / "z" / "zz-device");
  setenv("TERMINFO", in("own").c_str(), 1);
  EXPECT_TRUE(TerminfoEntry::load("zz-good"));
  for (const char* name :
       {"zz-text", "zz-cut", "zz-fifo", "zz-folder", "zz-device", "zz-missing", "", ".", "..", "z/zz-good"}) {
    EXPECT_FALSE(TerminfoEntry::load(name)) << name;
  }
}

}  // namespace
}  // namespace quimbrel::testing
