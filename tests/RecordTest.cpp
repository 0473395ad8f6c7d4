// Recordings: where files are cut, what they are called, and what is left of them whatever happens.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/resource.h>

#include <csignal>
#include <random>

#include "Cases.h"
#include "HostData.h"
#include "Recordings.h"
#include "Streams.h"
#include "apps/velagnss/input/SourceName.h"
#include "apps/velagnss/record/FileNames.h"

namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Pair;

// --- Names ---

struct S_NameCase {
  const char* name;
  const char* source;
  const char* safe;
};
// clang-format off
const S_NameCase kNames[] = {
    {"Device",    "/dev/ttyUSB0",                       "ttyUSB0"},
    {"Address",   "tcp://rx1.example:5015",             "rx1_example_5015"},
    {"Caster",    "ntrip://me:secret@host:2101/MOUNT",  "host_2101_MOUNT"},
    {"Climbing",  "tcp://h:1/../../etc/passwd",         "h_1_______etc_passwd"},
    {"Parent",    "..",                                 "__"},
    {"Hostile",   "a%n\n$(x);\xc3\xa4",                 "a_n___x____"},
    {"Directory", "rec/",                               "source"},
};
// clang-format on
TEST_ROWS(SourceName, IsAPlainWord, kNames, row) { EXPECT_EQ(Host::SafeSourceName(row.source), row.safe); }

struct S_PatternCase {
  const char* name;
  const char* pattern;
  Host::t_RecordTime time;
  const char* expanded;
};
// clang-format off
const S_PatternCase kPatterns[] = {
    {"Usual",     "%n_%Y%m%d_%H%M%SZ.bin", kNoon + 61s,       "rx_20260501_120101Z.bin"},
    {"DayOfYear", "/r/%Y/%j/%n-100%%",     kNoon + 244 * 24h, "/r/2026/365/rx-100%"},
};
// clang-format on
TEST_ROWS(Pattern, IsExpanded, kPatterns, row) {
  EXPECT_EQ(Host::CheckPattern(row.pattern), "");
  EXPECT_EQ(Host::ExpandPattern(row.pattern, "rx", row.time), row.expanded);
}

TEST(Patterns, IsRefusedWhereItCannotBeExpanded) {
  for (const char* pattern : {"", "a/", "%q.bin", "a%"}) EXPECT_NE(Host::CheckPattern(pattern), "") << pattern;
}

TEST(Patterns, NumbersGoBeforeTheEnding) {
  EXPECT_EQ(Host::NumberedName("a.b/c.bin.gz", 2), "a.b/c_2.bin.gz");
  EXPECT_EQ(Host::NumberedName("a.b/c", 12), "a.b/c_12");
}

// --- Where files are cut ---

std::string Gga(const char* time) { return Sentence(std::string("GPGGA,") + time + ",,,,,0,,,,M,,M,,"); }
std::string Zda(const char* time, const char* year = "2024") {
  return Sentence(std::string("GPZDA,") + time + ",18,05," + year + ",00,00");
}
const std::string kFrame = Sentence("GPTXT,01,01,02,on");

struct S_Step {
  std::chrono::microseconds at;  // since noon
  std::string bytes;
};
using t_Named = std::vector<std::pair<std::string, std::string>>;
struct S_CutCase {
  const char* name;
  std::vector<S_Step> steps;
  t_Named files;
  std::uint64_t maxSize = 0;
  std::chrono::seconds every = 1h;
  bool usesDataTime = false;
};
std::vector<S_Step> AtOnce(const std::string& bytes) { return {{0s, bytes}}; }
const std::string kTenDaysAhead = [] {
  std::string all;
  for (const char* second : {"13", "14", "15", "16", "17", "18", "19", "20", "21", "22"})
    all += Zda((std::string("1200") + second).c_str(), "2025");
  return all;
}();
const S_CutCase kCuts[] = {
    {"TimeExactlyHit", {{1h - 1us, kFrame}, {1h, kFrame}}, {{"rx_120000.bin", kFrame}, {"rx_130000.bin", kFrame}}},
    {"FrameOverTheBorder",
     {{59min, kFrame.substr(0, 9)}, {61min, kFrame.substr(9) + kFrame}},
     {{"rx_120000.bin", kFrame}, {"rx_130000.bin", kFrame}}},
    {"LineEndOverTheBorder",
     {{59min, kFrame.substr(0, kFrame.size() - 1)}, {61min, "\n" + kFrame}},
     {{"rx_120000.bin", kFrame}, {"rx_130000.bin", kFrame}}},
    {"SpansWithoutBytesHaveNoFile",
     {{1h, kFrame}, {5h, kFrame}},
     {{"rx_130000.bin", kFrame}, {"rx_170000.bin", kFrame}}},
    {"Midnight", {{12h - 1us, kFrame}, {12h, kFrame}}, {{"rx_000000.bin", kFrame}, {"rx_120000.bin", kFrame}}, 0, 12h},
    {"SizeExactlyHit",
     AtOnce(kFrame + kFrame + kFrame),
     {{"rx_120000.bin", kFrame + kFrame}, {"rx_120000_2.bin", kFrame}},
     2 * kFrame.size()},
    {"SizeReachedInAFrame",
     AtOnce(kFrame + kFrame + kFrame),
     {{"rx_120000.bin", kFrame + kFrame}, {"rx_120000_2.bin", kFrame}},
     kFrame.size() + 1},
    {"NoBorderForALongTime",
     {{0s, "\xD3"}, {2h, std::string(70'000, '\xD3')}, {3h, kFrame}},
     {{"rx_120000.bin", std::string(70'001, '\xD3')}, {"rx_150000.bin", kFrame}}},
    {"DataTimeExactlyHit",
     {{0s, Gga("125959")},
      {1s, Zda("125959.99") + kFrame + Gga("13000")},
      {2s, "nonsense" + Zda("130000") + Gga("125959")}},
     {{"rx_120000.bin", Gga("125959") + Zda("125959.99") + kFrame + Gga("13000") + "nonsense"},
      {"rx_130000.bin", Zda("130000") + Gga("125959")}},
     0,
     1h,
     true},
    {"DataTimeInPieces",
     {{0s, Zda("125959") + Zda("130000").substr(0, 12)}, {1s, Zda("130000").substr(12)}},
     {{"rx_120000.bin", Zda("125959")}, {"rx_130000.bin", Zda("130000")}},
     0,
     1h,
     true},
    {"DataTimeRefusesAJump",
     AtOnce(Zda("120000") + Zda("120000", "2025") + Zda("120001")),
     {{"rx_120000.bin", Zda("120000") + Zda("120000", "2025") + Zda("120001")}},
     0,
     1h,
     true},
    {"DataTimeFollowsManyFrames",
     AtOnce(Zda("120000") + kTenDaysAhead),
     {{"rx_120000.bin", Zda("120000") + kTenDaysAhead.substr(0, 9 * Zda("120013").size())},
      {"rx_120000_2.bin", kTenDaysAhead.substr(9 * Zda("120013").size())}},
     0,
     1h,
     true},
    {"DataWithoutADate", {{3h, Gga("010203")}}, {{"rx_150000.bin", Gga("010203")}}, 0, 1h, true},
};
TEST_ROWS_F(Cut, IsAtABorder, Recordings, kCuts, row) {
  Host::S_RecorderOptions options = Options();
  options.every = row.every;
  options.maxSize = row.maxSize;
  options.usesDataTime = row.usesDataTime;
  Begin(options);
  for (const S_Step& step : row.steps) {
    Pass(kNoon + step.at - m_now.utc);
    Send(step.bytes);
  }
  End();
  const auto contents = Contents();
  EXPECT_EQ(t_Named(contents.begin(), contents.end()), row.files);
}

TEST_F(Recordings, TimeClosesAFileWithoutBytes) {
  Host::S_RecorderOptions options = Options();
  options.every = 1h;
  Begin(options);
  Send(kFrame);
  EXPECT_THAT(Files(), ElementsAre(EndsWith(".part")));
  Pass(1h + 2s);
  m_recorder->BeforeWait();
  m_sync.Drain();
  EXPECT_THAT(Files(), ElementsAre(EndsWith("rx_120000.bin")));
}

// Set back by two hours, and forward from a time without a date.
TEST_F(Recordings, AClockThatIsSetIsNotedAndReopensNothing) {
  Host::S_RecorderOptions options = Options();
  options.every = 1h;
  Begin(options);
  Send(kFrame);
  Pass(30min);
  m_now.utc -= 2h;
  Send(kFrame);
  Pass(1s);
  Send(kFrame);
  End();
  EXPECT_THAT(Contents(), ElementsAre(Pair("rx_120000.bin", kFrame + kFrame + kFrame)));
  EXPECT_EQ(IndexText(m_directory / "rx_120000.bin.idx"), "D23 C D23 D23 E");
  const auto pieces = PiecesOf(m_directory / "rx_120000.bin");
  EXPECT_THAT((std::vector{pieces[0].at, pieces[1].at, pieces[2].at}), ElementsAre(0s, 30min, 30min + 1s));

  m_now.utc = Host::t_RecordTime(5h);
  Begin(Options());
  Send(kFrame);
  Pass(1s);
  m_now.utc = kNoon + 10h;
  Send(kFrame);
  End();
  EXPECT_THAT(Contents(), ElementsAre(Pair("rx_120000.bin", testing::_), Pair("rx_220000.bin", kFrame),
                                      Pair("unsynced-" + Host::BootId() + "_rx_050000.bin", kFrame)));
}

TEST_F(Recordings, ALostLinkCutsAFrameOffAndIsNoted) {
  Host::S_RecorderOptions options = Options();
  options.maxSize = 30;
  Begin(options);
  Send(kFrame.substr(0, 9));
  m_recorder->OnLink({.state = Host::S_LinkChange::eState::Lost, .text = {}, .at = {}});
  Pass(1s);
  m_recorder->OnLink({.state = Host::S_LinkChange::eState::Connected, .text = {}, .at = {}});
  Send(kFrame + kFrame);
  End();
  EXPECT_THAT(Contents(),
              ElementsAre(Pair("rx_120000.bin", kFrame.substr(0, 9) + kFrame), Pair("rx_120001.bin", kFrame)));
  EXPECT_EQ(IndexText(m_directory / "rx_120000.bin.idx"), "D9 R D23 E");
}

struct S_RotationCase {
  const char* name;
  std::chrono::seconds every;
  std::uint64_t maxSize;
  bool usesDataTime = false;
  bool isCompressed = false;
};
const S_RotationCase kRotations[] = {
    {"ByTime", 10min, 0},         {"BySize", 0s, 10'000},
    {"ByBoth", 15min, 20'000},    {"Compressed", 20min, 30'000, false, true},
    {"ByDataTime", 60s, 0, true}, {"ByDataTimeAndSize", 60s, 9'000, true, true},
};
TEST_ROWS_F(Session, IsTheSumOfItsFiles, Recordings, kRotations, row) {
  const std::string session = ReadHostFile("samples/session.bin");
  const std::vector<std::string> frames = FramesOf(session);
  for (unsigned int seed = 1; seed <= 3; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    Host::S_RecorderOptions options = Options(std::to_string(seed) + "/%n.bin" + (row.isCompressed ? ".gz" : ""));
    options.every = row.every;
    options.maxSize = row.maxSize;
    options.usesDataTime = row.usesDataTime;
    options.isCompressed = row.isCompressed;
    Begin(options);
    for (std::size_t at = 0; at < session.size();) {
      const std::size_t size = std::min<std::size_t>(1 + random() % 2500, session.size() - at);
      Send(std::string_view(session).substr(at, size));
      at += size;
      m_recorder->BeforeWait();
      Pass(std::chrono::milliseconds(20 + random() % 30'000));
    }
    End();
    std::map<Host::t_RecordTime, std::filesystem::path> files;  // by the time of the first piece
    for (const auto& entry : std::filesystem::directory_iterator(m_directory / std::to_string(seed)))
      if (entry.path().extension() != ".idx") files[*PiecesOf(entry.path())[0].arrival] = entry.path();
    EXPECT_GT(files.size(), 4u);
    std::string bytes;
    std::vector<std::string> framesOfFiles;
    for (const auto& [time, file] : files) {
      const std::string part = BytesOf(file);
      bytes += part;
      for (std::string& frame : FramesOf(part)) framesOfFiles.push_back(std::move(frame));
      EXPECT_THAT(IndexText(file.native() + ".idx"), EndsWith(" E"));
    }
    EXPECT_TRUE(bytes == session);
    EXPECT_TRUE(framesOfFiles == frames);
  }
}

// --- The index after a crash ---

struct S_RepairCase {
  const char* name;
  int indexChange;  // bytes cut off its end; negative: the byte so far from the end is changed
  std::size_t dataSize;
  const char* repaired;
};
// clang-format off
const S_RepairCase kRepairs[] = {
    {"Good",           0,   60, "D10 D20 D30 E"},
    {"DataLonger",     16,  67, "D10 D20 D30 U7"},
    {"TornRecord",     21,  60, "D10 D20 U30"},
    {"DamagedRecord",  -24, 60, "D10 D20 U30"},
    {"DamagedLength",  -40, 60, "D10 U50"},
    {"DataShorter",    16,  35, "D10 D20 U5"},
    {"NoData",         0,   0,  ""},
    {"OnlyAHead",      64,  60, "U60"},
    {"DamagedHead",    -70, 60, "none"},
};
// clang-format on
TEST_ROWS_F(Index, IsRepaired, Recordings, kRepairs, row) {
  using eKind = Host::S_IndexRecord::eKind;
  std::string index = Host::EncodeIndexHead({true, 12345});
  for (const std::uint32_t size : {10, 20, 30})
    index += Host::EncodeIndexRecord({kNoon + std::chrono::seconds(size), eKind::Data, size}, 12345);
  index += Host::EncodeIndexRecord({kNoon + 40s, eKind::End, 0}, 12345);
  const auto change = static_cast<std::size_t>(std::abs(row.indexChange));
  if (row.indexChange < 0)
    index[index.size() - change] ^= 1;
  else
    index.resize(index.size() - change);
  Write("x.idx", index);
  EXPECT_TRUE(Host::RepairIndex((m_directory / "x.idx").native(), row.dataSize));
  EXPECT_EQ(IndexText(m_directory / "x.idx"), row.repaired);
}

// The bytes of the format, so that other programs can read it. The checksums are those of Python's zlib.
TEST(IndexFormat, HasTheDocumentedBytes) {
  const std::string record = Host::EncodeIndexRecord(
      {Host::t_RecordTime(0x0102030405060708us), Host::S_IndexRecord::eKind::Gap, 0x0A0B0C0}, 0x11223344);
  EXPECT_EQ(record, std::string("\x08\x07\x06\x05\x04\x03\x02\x01\xC0\xB0\xA0\x10"
                                "\x2F\xC6\x58\xB4",
                                16));
  const std::string head = Host::EncodeIndexHead({false, 0x01020304, 5});
  EXPECT_EQ(head, "VGNSSIDX" + std::string("\1\0\1\0\4\3\2\1\5\0\0\0\0\0\0\0\0\0\0\0"
                                           "\xE1\x24\xF3\x83",
                                           24));
}

// --- Disks and signals ---

// A limit on the size of files in the place of a full disk.
TEST_F(Recordings, AFullDiskIsTriedAgain) {
  ::signal(SIGXFSZ, SIG_IGN);
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  const rlimit tight{50, before.rlim_max};
  for (const bool isCompressed : {false, true}) {
    Host::S_RecorderOptions options = Options(isCompressed ? "%n_%H%M%S.gz" : "%n_%H%M%S.bin");
    options.isCompressed = isCompressed;
    std::mt19937 random(1);
    std::string noise(40'000, '\0');
    std::generate(noise.begin(), noise.end(), [&random] { return static_cast<char>(random() % 0x20); });
    Begin(options);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    for (int i = 0; i < 30; ++i) {
      Send(noise);
      Pass(1s);
      m_recorder->BeforeWait();
    }
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &before), 0);
    Pass(30s);
    Send(kFrame);
    End();
    const std::uint64_t kept = isCompressed ? 0 : 50;
    EXPECT_EQ(m_recorder->BytesLost(), 30 * noise.size() - kept);
    const auto files = Files();
    EXPECT_EQ(BytesOf(files.back()), kFrame);
    EXPECT_EQ(IndexText(files.back().native() + ".idx"), "G" + std::to_string(30 * noise.size() - kept) + " D23 E");
    if (!isCompressed) {
      EXPECT_EQ(Slurp(files.front()), noise.substr(0, 50));
    }
    for (const auto& file : files) std::filesystem::remove(file);
  }
}

TEST_F(Recordings, TheProgramSaysWhatItCouldNotRecord) {
  const Outcome outcome = Run("ulimit -f 100; velagnss record -o x.bin $S");
  EXPECT_EQ(outcome.code, 4);
  EXPECT_THAT(outcome.messages, HasSubstr("x.bin: recording stops: File too large; the file is at its size limit"));
  EXPECT_THAT(outcome.messages, HasSubstr("269891 bytes could not be recorded"));
  EXPECT_EQ(Slurp(m_directory / "x.bin"), ReadHostFile("samples/session.bin").substr(0, 102'400));
}

TEST_F(Recordings, TeeRecordsBesideOtherCommandsAndOverwritesNothing) {
  EXPECT_EQ(
      Run("velagnss decode --frames $S > a; velagnss decode --frames --tee x.bin $S | cmp - a && cmp x.bin $S").code,
      0);
  Write("y.bin", "old");
  EXPECT_EQ(Run("velagnss stat --tee y.bin $S > /dev/null; cmp y_2.bin $S").code, 0);
  EXPECT_EQ(Slurp(m_directory / "y.bin"), "old");
  EXPECT_EQ(Run("velagnss stat --tee /dev/null $S").code, 2);
  EXPECT_EQ(
      Run("velagnss stat $S > a; ulimit -f 100; velagnss stat --tee z.bin $S | cmp - a; exit ${PIPESTATUS[0]}").code,
      4);
  EXPECT_EQ(Run("velagnss record -o x.bin $S $S").code, 2);
}

// The program with a pipe as its source.
class PipedProgram {
 public:
  PipedProgram(const std::filesystem::path& directory, std::vector<const char*> arguments) {
    int ends[2];
    EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    arguments.insert(arguments.begin(), "velagnss");
    arguments.push_back(nullptr);
    m_id = ::fork();
    if (m_id == 0) {
      ::dup2(ends[0], STDIN_FILENO);
      if (::chdir(directory.c_str()) == 0) ::execv(VELAGNSS_PROGRAM, const_cast<char**>(arguments.data()));
      ::_exit(127);
    }
    ::close(ends[0]);
    m_input = ends[1];
  }
  void Send(std::string_view bytes) const {
    EXPECT_EQ(::write(m_input, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void Signal(int signal) const { ::kill(m_id, signal); }
  void Hangup() { ::close(std::exchange(m_input, -1)); }
  int Wait() const {
    int status = 0;
    ::waitpid(m_id, &status, 0);
    return status;
  }

 private:
  pid_t m_id;
  int m_input;
};

template <class Condition>
bool Comes(const Condition& condition) {
  for (int i = 0; i < 2000 && !condition(); ++i) ::usleep(5000);
  return condition();
}

// What is still in the pipe, unread by the program, does not count as lost.
TEST_F(Recordings, AKilledProgramLeavesAGoodBeginning) {
  std::string session = ReadHostFile("samples/session.bin");
  session += session + session + session;  // compressed, what is less than 1 MiB old may be lost
  const std::vector<std::string> frames = FramesOf(session);
  std::mt19937 random(7);
  std::size_t all = 0;
  for (int round = 0; round < 8; ++round) {
    const bool isCompressed = round % 2 == 1;
    const char* const name = isCompressed ? "x.bin.gz" : "x.bin";
    const auto part = m_directory / (std::string(name) + ".part");
    PipedProgram program(m_directory, {"record", "-", "-o", name});
    const std::size_t end = random() % (session.size() / 4) + (isCompressed ? session.size() * 3 / 4 : 0);
    for (std::size_t at = 0, size = 0; at < end; at += size) {
      size = std::min<std::size_t>(1 + random() % 4000, end - at);
      program.Send(std::string_view(session).substr(at, size));
    }
    ::usleep(static_cast<useconds_t>(random() % 20'000));
    program.Signal(SIGKILL);
    program.Wait();
    Run(std::string("printf '$' | velagnss record - -o ") + name);  // adopts what is left
    EXPECT_FALSE(std::filesystem::exists(part));
    EXPECT_EQ(isCompressed ? Run("gzip -t x.bin.gz").code : 0, 0);
    const bool isNumbered = std::filesystem::exists(m_directory / Host::NumberedName(name, 2));
    const std::string kept = isNumbered ? BytesOf(m_directory / name) : "";
    EXPECT_TRUE(session.starts_with(kept));
    EXPECT_TRUE(!isCompressed || end <= kept.size() + (1 << 17) + (1 << 20)) << kept.size() << " of " << end;
    all += kept.size();
    const std::vector<std::string> framesKept = FramesOf(kept);
    EXPECT_TRUE(framesKept.size() <= frames.size() && std::equal(framesKept.begin(), framesKept.end(), frames.begin()));
    if (isNumbered) {
      Host::C_IndexReader index;
      ASSERT_TRUE(index.Open((m_directory / name).native() + ".idx"));
      while (index.Next()) {
      }
      EXPECT_EQ(index.DataSize(), kept.size());
    }
    for (const auto& file : std::filesystem::directory_iterator(m_directory)) std::filesystem::remove(file);
  }
  EXPECT_GT(all, 4u << 20);
}

TEST_F(Recordings, NothingThatWasReadIsLostByAKill) {
  const std::string session = ReadHostFile("samples/session.bin");
  PipedProgram program(m_directory, {"record", "-", "-o", "x.bin"});
  program.Send(session.substr(0, 50'000));
  EXPECT_TRUE(Comes([&] { return Slurp(m_directory / "x.bin.part").size() == 50'000; }));
  program.Signal(SIGKILL);
  program.Wait();
  EXPECT_EQ(Slurp(m_directory / "x.bin.part"), session.substr(0, 50'000));
}

TEST_F(Recordings, AFileThatIsBeingWrittenIsLeftToItsProgram) {
  PipedProgram program(m_directory, {"record", "-", "-o", "x.bin"});
  program.Send(kFrame);
  EXPECT_TRUE(Comes([&] { return Slurp(m_directory / "x.bin.part") == kFrame; }));
  Run("printf other | velagnss record - -o x.bin");
  program.Hangup();
  EXPECT_EQ(program.Wait(), 0);
  EXPECT_EQ(Slurp(m_directory / "x.bin"), kFrame);
  EXPECT_EQ(Slurp(m_directory / "x_2.bin"), "other");
}

// A link in the place of what an earlier run left may lead to any file of the user.
TEST_F(Recordings, LinksAreNotRepaired) {
  Write("mine", "not a recording");
  for (const char* link : {"x.bin.gz.part", "x_2.bin.gz.part.idx"})
    std::filesystem::create_symlink("mine", m_directory / link);
  EXPECT_EQ(Run("printf '$' | velagnss record - -o x.bin.gz").code, 0);
  EXPECT_EQ(Slurp(m_directory / "mine"), "not a recording");
}

TEST_F(Recordings, AHangupBeginsAnotherFile) {
  PipedProgram program(m_directory, {"record", "-", "-o", "x.bin"});
  program.Send(kFrame);
  EXPECT_TRUE(Comes([&] { return Slurp(m_directory / "x.bin.part") == kFrame; }));
  program.Signal(SIGHUP);
  EXPECT_TRUE(Comes([&] { return Slurp(m_directory / "x.bin") == kFrame; }));
  program.Send(kFrame + kFrame);
  program.Hangup();
  EXPECT_EQ(program.Wait(), 0);
  EXPECT_THAT(Contents(), ElementsAre(Pair("x.bin", kFrame), Pair("x_2.bin", kFrame + kFrame)));
}

}  // namespace
