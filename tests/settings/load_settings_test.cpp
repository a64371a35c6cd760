#include "settings/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>

#include "errors/fatal_error.h"
#include "settings/settings_file.h"
#include "tests/support/files.h"

namespace quimbrel {
namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

void expectLoadFails(std::uint8_t code, Step step) {
  try {
    loadSettings();
    ADD_FAILURE() << "the settings loaded";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.code, code);
    EXPECT_EQ(error.step, step);
  }
}

long openDescriptorCount() { return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()); }

// Each test runs in a fresh current directory of its own.
class LoadSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    original_ = fs::current_path();
    // Open to all, for the test that reads as an unprivileged user.
    fs::permissions(directory_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::group_read |
                                    fs::perms::others_exec | fs::perms::others_read);
    fs::current_path(directory_);
  }
  void TearDown() override { fs::current_path(original_); }

  fs::path original_;
  const quimbrel::testing::TempDir temp_{"quimbrel-settings"};
  const fs::path directory_{temp_.path()};
};

TEST_F(LoadSettings, ReadsUpperCasesAndClosesTheFile) {
  writeFile("env.dat", "proportional\r\n3\r\n10\r\n");
  const long descriptors = openDescriptorCount();
  const Settings settings = loadSettings();
  EXPECT_EQ(settings.fontMode, "PROPORTIONAL");
  EXPECT_EQ(settings.topLines, 3);
  EXPECT_EQ(settings.leftMargin, 10);
  EXPECT_EQ(openDescriptorCount(), descriptors);
}

// Several buffers' worth of text; only a to z change case; the file ends at
// the 0x1A.
TEST_F(LoadSettings, ReadsALongQuotedTextAcrossBuffersUpToCtrlZ) {
  std::string text;
  while (text.size() < 1500)
    text +=
        "cg times, \x81"
        "a\xA4 {x} ";
  std::string upper;
  // clang-format off
  while (upper.size() < 1500) upper += "CG TIMES, \x81" "A\xA4 {X} ";
  writeFile("env.dat", "\"" + text + "\"\r\n3.7\r\n-2\x1A" "99\r\n");
  // clang-format on
  const Settings settings = loadSettings();
  EXPECT_EQ(settings.fontMode, upper);
  EXPECT_EQ(settings.topLines, 3.7f);
  EXPECT_EQ(settings.leftMargin, -2);
}

// What the user is told about each file that does not load: the words of
// the failure with the text read last, or the folder.
TEST_F(LoadSettings, EachFailureNamesItsCause) {
  struct Case {
    const char* name;
    std::optional<std::string> bytes;  // nullopt: no env.dat at all
    Failure failure;
    std::string subject;  // "{dir}" stands for the current folder
  };
  // The subject is the field as collected: with LF line ends the whole file becomes one text
  // without its line feeds, "PROPORTIONAL310". The text of 40000 bytes goes beyond the 32767 that
  // a field may collect, and its subject is empty.
  const Case cases[] = {
      {"missing", std::nullopt, Failure::SettingsMissing, "{dir}"},
      {"empty", "", Failure::SettingsEmpty, ""},
      {"blanks only", "   \x1A", Failure::SettingsEmpty, ""},
      {"LF line ends", "PROPORTIONAL\n3\n10\n", Failure::SettingsEndedAfterLineFeeds, "PROPORTIONAL310"},
      {"two fields", "PROPORTIONAL\r\n3\r\n", Failure::SettingsEnded, "3"},
      {"one field", "COURIER", Failure::SettingsEnded, "COURIER"},
      {"too large", "X,1E39,2", Failure::SettingsNumberTooLarge, "1E39"},
      {"radix too large", "X,3,&H1FFFFFFFF", Failure::SettingsNumberTooLarge, "&H1FFFFFFFF"},
      {"type mark", "X,2.5%,2", Failure::SettingsTypeMark, "2.5%"},
      {"text too long", "\"" + std::string(40000, 'a'), Failure::SettingsTextTooLong, ""},
  };
  for (const Case& c : cases) {
    // Clears what the preceding case wrote, so that "missing" really finds nothing. Removing a
    // file that does not exist is no error here.
    fs::remove("env.dat");
    if (c.bytes) writeFile("env.dat", *c.bytes);
    try {
      loadSettings();
      ADD_FAILURE() << c.name << ": the settings loaded";
    } catch (const FatalError& error) {
      // Has to be fatal, because the next lines dereference the cause.
      ASSERT_TRUE(error.cause) << c.name;
      EXPECT_EQ(error.cause->failure, c.failure) << c.name;
      EXPECT_EQ(error.cause->subject, c.subject == "{dir}" ? directory_.string() : c.subject) << c.name;
    }
  }
}

TEST_F(LoadSettings, MissingFileIsFileNotFoundAtTheOpen) { expectLoadFails(code::fileNotFound, Step::OpenSettings); }

TEST_F(LoadSettings, ShortFileFailsAtItsFieldAndClosesTheFile) {
  writeFile("env.dat", "PROPORTIONAL\r\n3\r\n");
  const long descriptors = openDescriptorCount();
  expectLoadFails(code::inputPastEnd, Step::ReadLeftMargin);
  EXPECT_EQ(openDescriptorCount(), descriptors);
}

TEST_F(LoadSettings, MatchesTheNameRegardlessOfCaseOnlyWhenUnambiguous) {
  struct CaseVariant {
    const char* name;
    std::map<std::string, std::string> files;
    const char* fontMode;  // nullptr: File not found
  };
  // Without an exact name a single variant in other case is taken, but two are refused rather than
  // one being picked. Names that are longer or shorter than env.dat do not count as variants.
  const CaseVariant cases[] = {
      {"upper-case copy alone", {{"ENV.DAT", "upper,1,2"}}, "UPPER"},
      {"mixed-case copy alone", {{"Env.Dat", "mixed,1,2"}}, "MIXED"},
      {"exact name wins", {{"env.dat", "exact,1,2"}, {"ENV.DAT", "upper,1,2"}}, "EXACT"},
      {"two variants, no exact name", {{"ENV.DAT", "upper,1,2"}, {"Env.Dat", "mixed,1,2"}}, nullptr},
      {"near misses", {{"env.dat.bak", "a,1,2"}, {"xENV.DAT", "b,1,2"}, {"env.da", "c,1,2"}}, nullptr},
  };
  for (const CaseVariant& c : cases) {
    SCOPED_TRACE(c.name);
    // Built from directory_ and not from the current directory, which is still the folder of the
    // preceding case.
    const fs::path directory = directory_ / c.name;
    fs::create_directory(directory);
    for (const auto& [name, bytes] : c.files) writeFile(directory / name, bytes);
    fs::current_path(directory);
    if (c.fontMode) {
      EXPECT_EQ(loadSettings().fontMode, c.fontMode);
    } else {
      expectLoadFails(code::fileNotFound, Step::OpenSettings);
    }
  }
}

TEST_F(LoadSettings, RemovedCurrentDirectoryIsDeviceUnavailable) {
  fs::create_directory("gone");
  fs::current_path("gone");
  // Linux lets a process stay in a directory that has been removed; the load then starts from a
  // place that no longer has a name.
  fs::remove(directory_ / "gone");
  expectLoadFails(code::deviceUnavailable, Step::OpenSettings);
}

// The absolute name is longer than the host accepts.
TEST_F(LoadSettings, OverlongPathIsPathNotFound) {
  // 25 levels of 200 letters and a slash make 5025 characters, more than the 4096 of PATH_MAX on
  // Linux.
  const std::string longName(200, 'd');
  constexpr int depth = 25;
  for (int i = 0; i < depth; ++i) {
    fs::create_directory(longName);
    // Goes down one level at a time by relative name, since the full path would be refused here as
    // well.
    fs::current_path(longName);
  }
  // The file does exist, so the failure comes from the length of its path and not from its
  // absence.
  writeFile("env.dat", "X,1,2");
  expectLoadFails(code::pathNotFound, Step::OpenSettings);
  fs::remove("env.dat");
  // Climbs back out and removes each level by its short name, from the innermost to the outermost.
  for (int i = 0; i < depth; ++i) {
    fs::current_path("..");
    fs::remove(longName);
  }
}

// Another program holds env.dat, opened with `openFlags`, in the way `hold`
// sets up while `body` runs; a process's own locks and leases never conflict
// with its reads.
void withFileHeldByChild(int openFlags, bool (*hold)(int descriptor), const std::function<void()>& body) {
  // The child reports through `ready` whether it holds the file, and the parent ends the hold
  // through `release`. Without the first pipe the body could run before the lock is in place.
  int ready[2];
  int release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Opened and locked after the fork, because record locks belong to the process that takes them
    // and are not inherited.
    const int descriptor = ::open("env.dat", openFlags);
    const char held = descriptor >= 0 && hold(descriptor) ? 'y' : 'n';
    char ignored;
    // Blocks with the file still held until the parent writes its byte; exiting would drop the
    // lock or lease.
    if (::write(ready[1], &held, 1) == 1) (void)!::read(release[0], &ignored, 1);
    ::_exit(0);
  }
  // Starts as 'n' so that a failed read does not let the body run as if the file were held.
  char held = 'n';
  EXPECT_EQ(::read(ready[0], &held, 1), 1);
  EXPECT_EQ(held, 'y');
  if (held == 'y') body();
  // Sent even when the hold failed, since the child waits for it in both cases and waitpid would
  // otherwise not return.
  EXPECT_EQ(::write(release[1], "x", 1), 1);
  ::waitpid(child, nullptr, 0);
  for (const int descriptor : {ready[0], ready[1], release[0], release[1]}) ::close(descriptor);
}

// The lock type is a template argument because `hold` is a plain function pointer, which cannot
// carry a captured value.
template <short type>
bool recordLock(int descriptor) {
  // The zeroed start and length, counted from SEEK_SET, cover the whole file: a length of 0 means
  // up to its end, however far it grows.
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  return ::fcntl(descriptor, F_SETLK, &lock) == 0;
}

// The holder is told of a reader by SIGIO, which would end it.
bool writeLease(int descriptor) {
  std::signal(SIGIO, SIG_IGN);
  // The kernel grants a write lease only while the file is not open anywhere else, so it must be
  // taken before the body tries to load.
  return ::fcntl(descriptor, F_SETLEASE, F_WRLCK) == 0;
}

// A write lock needs a descriptor open for writing and a read lock one open for reading, hence the
// different flags.
void withLockHeldByChild(short type, const std::function<void()>& body) {
  withFileHeldByChild(type == F_WRLCK ? O_RDWR : O_RDONLY, type == F_WRLCK ? recordLock<F_WRLCK> : recordLock<F_RDLCK>,
                      body);
}

TEST_F(LoadSettings, WriteLockOfAnotherProgramIsPermissionDeniedAndAReadLockIsNot) {
  writeFile("env.dat", "X,1,2");
  withLockHeldByChild(F_WRLCK, [] {
    // Counted inside the body, while the pipe ends are open, so that both counts include them.
    const long descriptors = openDescriptorCount();
    expectLoadFails(code::permissionDenied, Step::OpenSettings);
    EXPECT_EQ(openDescriptorCount(), descriptors);
  });
  withLockHeldByChild(F_RDLCK, [] { EXPECT_EQ(loadSettings().leftMargin, 2); });
}

// A lease holder would hold a waiting open until it let go: the open does
// not wait, and the file counts as shared by another program.
TEST_F(LoadSettings, LeaseOfAnotherProgramIsPermissionDeniedAtOnce) {
  writeFile("env.dat", "X,1,2");
  withFileHeldByChild(O_RDONLY, writeLease, [] {
    const long descriptors = openDescriptorCount();
    expectLoadFails(code::permissionDenied, Step::OpenSettings);
    EXPECT_EQ(openDescriptorCount(), descriptors);
  });
}

// Only a regular file is read, directly or through a link. A FIFO holds a
// blocking open until a writer comes; a device can be endless or act on
// being opened; neither is opened at all.
TEST_F(LoadSettings, AnythingButARegularFileIsAccessDenied) {
  struct KindCase {
    const char* name;
    std::function<void()> make;
  };
  const KindCase refused[] = {
      {"directory", [] { fs::create_directory("env.dat"); }},
      {"FIFO without a writer", [] { ASSERT_EQ(::mkfifo("env.dat", 0644), 0); }},
      {"link to /dev/zero", [] { fs::create_symlink("/dev/zero", "env.dat"); }},
      {"link to /dev/null", [] { fs::create_symlink("/dev/null", "env.dat"); }},
      {"link to a directory", [] { fs::create_directory_symlink("/", "env.dat"); }},
  };
  for (const KindCase& c : refused) {
    SCOPED_TRACE(c.name);
    // An ASSERT inside `make` leaves only that lambda, not the test.
    c.make();
    const long descriptors = openDescriptorCount();
    expectLoadFails(code::pathFileAccessError, Step::OpenSettings);
    EXPECT_EQ(openDescriptorCount(), descriptors);
    // Removes the link itself and not its target, so /dev/zero and the root folder are untouched.
    fs::remove("env.dat");
  }
  writeFile("settings", "X,1,2");
  fs::create_symlink("settings", "env.dat");
  EXPECT_EQ(loadSettings().leftMargin, 2);
}

// Root reads any file, so the load runs in a child that has given up root.
TEST_F(LoadSettings, UnreadableFileIsAccessDenied) {
  writeFile("env.dat", "X,1,2");
  fs::permissions("env.dat", fs::perms::none);
  // Both marks travel in the child's exit status alongside the error codes, so they must differ
  // from the code expected at the end.
  constexpr int cannotDropRoot = 200;
  constexpr int otherOutcome = 201;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    constexpr uid_t nobody = 65534;
    const bool root = ::geteuid() == 0;
    // The groups and the group id go first: once the user id is no longer root, the process may
    // not change them. A user other than root skips this, as the removed permissions already bind
    // the owner.
    if (root && (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)) {
      ::_exit(cannotDropRoot);
    }
    try {
      loadSettings();
    } catch (const FatalError& error) {
      ::_exit(error.step == Step::OpenSettings ? error.code : otherOutcome);
    }
    ::_exit(otherOutcome);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // A load that ran as root would prove nothing, so the test is skipped, not failed.
  if (WEXITSTATUS(status) == cannotDropRoot) GTEST_SKIP() << "cannot give up root";
  EXPECT_EQ(WEXITSTATUS(status), code::pathFileAccessError);
}

TEST(HostErrors, MapToTheCodesOfTheSettingsFile) {
  const std::pair<int, std::uint8_t> cases[] = {
      {ENOENT, code::fileNotFound},        {ENOTDIR, code::pathNotFound},
      {EACCES, code::pathFileAccessError}, {EISDIR, code::pathFileAccessError},
      {EAGAIN, code::permissionDenied},    {ENXIO, code::deviceUnavailable},
      {ENOMEDIUM, code::diskNotReady},     {EMEDIUMTYPE, code::diskMediaError},
      {EIO, code::deviceIoError},          {EOVERFLOW, 99},
  };
  for (const auto& [errorNumber, expected] : cases) {
    EXPECT_EQ(errorCodeForHostError(errorNumber, 99), expected) << "errno " << errorNumber;
  }
}

TEST(ToUpperAscii, ChangesOnlyTheLettersAToZ) {
  using namespace std::string_literals;
  EXPECT_EQ(toUpperAscii("proportional"), "PROPORTIONAL");
  // The characters `, {, @ and [ are the direct neighbours of a, z, A and Z, so a range that is
  // off by one shows up. The q behind the NUL must change too, which proves that the text is not
  // cut there.
  EXPECT_EQ(toUpperAscii("aZz`{@[ 09\x81\x82\xA4\xE1\0q"s), "AZZ`{@[ 09\x81\x82\xA4\xE1\0Q"s);
  EXPECT_EQ(toUpperAscii(""), "");
}

}  // namespace
}  // namespace quimbrel
