// The caster and the pusher, against clients and casters that are played here.
#include <fmt/core.h>
#include <gmock/gmock.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "apps/velagnss/sinks/live/Casters.h"
#include "apps/velagnss/sinks/live/Sinks.h"
#include "tests/Cases.h"
#include "tests/SinkSockets.h"

namespace {

using Host::C_FileDescriptor;
using testing::HasSubstr;
using testing::StartsWith;
using namespace std::chrono_literals;
using namespace Test;

class Caster : public testing::Test {
 protected:
  Caster() {
    std::signal(SIGPIPE, SIG_IGN);
    std::ofstream(m_users) << "# accounts\nrover:open:sesame\n";
  }
  ~Caster() override {
    m_thread.Stop();
    std::filesystem::remove(m_users);
  }

  void Open(const std::string& destination) {
    ASSERT_EQ(Host::CheckDestination(destination), "");
    m_sinks.push_back(Host::MakeSink(destination, {false, m_thread, m_casters, {}}));
    ASSERT_TRUE(m_sinks.back()->Open());
  }
  void OpenCaster() {
    Open(fmt::format("ntrip-caster://127.0.0.1:{}/OPEN?name=Town&latitude=50.1", m_port));
    Open(fmt::format("ntrip-caster://127.0.0.1:{}/CLOSED?users={}", m_port, m_users));
  }
  C_FileDescriptor Ask(std::string_view request) const {
    C_FileDescriptor client = ConnectTo(m_port);
    WriteTo(client, request);
    return client;
  }
  void Put(std::string_view lines) { m_sinks[0]->Put(PieceOf(lines)); }
  void Finish() {
    for (const auto& sink : m_sinks) sink->Finish();
    const auto areFinished = [this] {
      return std::all_of(m_sinks.begin(), m_sinks.end(), [](const auto& sink) { return sink->IsFinished(); });
    };
    EXPECT_TRUE(m_thread.WaitFor(areFinished, std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatience)));
  }

  const std::string m_users = std::filesystem::temp_directory_path() / fmt::format("velagnss-users-{}", ::getpid());
  const int m_port = FreePort();
  Host::C_SinkThread m_thread;
  Host::C_Casters m_casters{m_thread, 1s};
  std::vector<std::unique_ptr<Host::C_Sink>> m_sinks;
};

constexpr const char* kTable =
    "STR;CLOSED;CLOSED;RTCM 3;;2;GNSS;none;;0.00;0.00;0;0;velagnss " VELAGNSS_VERSION
    ";none;B;N;0;none\r\nSTR;OPEN;Town;RTCM 3;;2;GNSS;none;;50.1;0.00;0;0;velagnss " VELAGNSS_VERSION
    ";none;N;N;0;none\r\nENDSOURCETABLE\r\n";
constexpr const char* kAgent = "User-Agent: NTRIP test/1\r\n";
constexpr const char* kV2 = "Ntrip-Version: Ntrip/2.0\r\n";

struct S_Answer {
  const char* name;
  std::string request;
  const char* begins;
  const char* contains;
};
const S_Answer kAnswers[] = {
    {"TableV1", fmt::format("GET / HTTP/1.0\r\n{}\r\n", kAgent), "SOURCETABLE 200 OK\r\n", kTable},
    {"TableV2", fmt::format("GET / HTTP/1.1\r\n{}{}\r\n", kAgent, kV2), "HTTP/1.1 200 OK\r\n", "gnss/sourcetable"},
    {"Browser", "GET /OPEN HTTP/1.1\r\nUser-Agent: Browser/5\r\n\r\n", "HTTP/1.1 200 OK\r\n", "text/plain"},
    {"UnknownMountV1", fmt::format("GET /open HTTP/1.0\r\n{}\r\n", kAgent), "SOURCETABLE 200 OK\r\n", kTable},
    {"UnknownMountV2", fmt::format("GET /X HTTP/1.1\r\n{}{}\r\n", kAgent, kV2), "HTTP/1.1 404 ", ""},
    {"NoAccount", fmt::format("GET /CLOSED HTTP/1.0\r\n{}\r\n", kAgent), "HTTP/1.1 401 ", "realm=\"/CLOSED\""},
    {"WrongPassword",  // rover:sesame
     fmt::format("GET /CLOSED HTTP/1.1\r\n{}{}Authorization: Basic cm92ZXI6c2VzYW1l\r\n\r\n", kAgent, kV2),
     "HTTP/1.1 401 ", "realm=\"/CLOSED\""},
    {"Delete", fmt::format("DELETE /OPEN HTTP/1.1\r\n{}\r\n", kAgent), "HTTP/1.1 501 ", ""},
    {"PusherV1", "SOURCE secret OPEN\r\n", "ERROR - ", ""},
    {"PusherV2", fmt::format("POST /OPEN HTTP/1.1\r\n{}{}\r\n", kAgent, kV2), "HTTP/1.1 501 ", ""},
    {"NoRequest", "hello\r\n\r\n", "HTTP/1.1 400 ", ""},
    {"EndlessLine", "GET /" + std::string(20'000, 'A'), "HTTP/1.1 400 ", ""},
    {"EndlessHead", "GET / HTTP/1.1\r\n" + std::string(20'000, 'A'), "HTTP/1.1 400 ", ""},
    {"ControlCharacter", fmt::format("GET /OP\x1b[31m HTTP/1.1\r\n{}\r\n", kAgent), "HTTP/1.1 400 ", ""},
    {"Binary", "\xD3\x01\x02\x03", "HTTP/1.1 400 ", ""},
    {"SlowHead", "GET /OPEN HTTP/1.1\r\nUser-Agent: NTRIP slow", "", ""},
};

TEST_ROWS_F(CasterAnswers, Request, Caster, kAnswers, row) {
  OpenCaster();
  const std::string answer = ReadToEnd(Ask(row.request));
  EXPECT_THAT(answer, StartsWith(row.begins));
  EXPECT_THAT(answer, HasSubstr(row.contains));
  EXPECT_EQ(answer.empty(), *row.begins == '\0') << answer;
  Finish();
}

// The data of chunks, "|" after each. Anything else is shown.
std::string Chunks(std::string_view body) {
  std::string chunks;
  while (!body.empty()) {
    const std::size_t end = body.find("\r\n");
    const std::size_t size = std::stoul(std::string(body.substr(0, end)), nullptr, 16);
    chunks.append(body.substr(end + 2, size)).append("|");
    body.remove_prefix(std::min(body.size(), end + 2 + size));
    if (!body.starts_with("\r\n")) return chunks.append("?");
    body.remove_prefix(2);
  }
  return chunks;
}

struct S_Reading {
  const char* name;
  std::string request;
  const char* begins;
  bool isChunked;
};
const S_Reading kReadings[] = {
    {"V1", fmt::format("GET /OPEN HTTP/1.0\r\n{}\r\n", kAgent), "ICY 200 OK\r\n\r\n", false},
    {"V2", fmt::format("GET /OPEN?x=1 HTTP/1.1\r\n{}{}\r\n$GPGGA,1*00\r\n", kAgent, kV2), "HTTP/1.1 200 OK\r\n", true},
    {"V2ByHttp10", fmt::format("GET /OPEN HTTP/1.0\r\n{}{}\r\n", kAgent, kV2), "HTTP/1.1 200 OK\r\n", false},
};

TEST_ROWS_F(CasterReaders, GetWholeUnits, Caster, kReadings, row) {
  OpenCaster();
  const C_FileDescriptor client = Ask(row.request);
  ASSERT_TRUE(
      m_thread.WaitFor([this] { return m_sinks[0]->Totals().accepted == 1; }, std::chrono::steady_clock::now() + 20s));
  WriteTo(client, std::string(100'000, 'g'));  // positions, which are not wanted
  Put("one\ntwo\n");
  std::string all;
  while (all.find("two\n") == std::string::npos && !testing::Test::HasFailure()) all += ReadFrom(client, 1);
  Put("three\n");
  Finish();
  all += ReadToEnd(client);
  EXPECT_THAT(all, StartsWith(row.begins));
  const std::string body = all.substr(all.find("\r\n\r\n") + 4);
  EXPECT_EQ(row.isChunked ? Chunks(body) : body, row.isChunked ? "one\ntwo\n|three\n||" : "one\ntwo\nthree\n");
}

TEST_F(Caster, LetsThoseInWhoHaveAnAccount) {
  OpenCaster();
  const C_FileDescriptor client =  // rover:open:sesame
      Ask(fmt::format("GET /CLOSED HTTP/1.0\r\n{}Authorization: basic cm92ZXI6b3BlbjpzZXNhbWU=\r\n\r\n", kAgent));
  EXPECT_EQ(ReadFrom(client, 14), "ICY 200 OK\r\n\r\n");
  m_sinks[1]->Put(PieceOf("data\n"));
  EXPECT_EQ(ReadFrom(client, 5), "data\n");
  Finish();
}

struct S_Push {
  const char* name;
  const char* options;
  const char* head;
  const char* answer;
  const char* body;
};
constexpr S_Push kPushes[] = {
    {"V1", "?version=1", "SOURCE secret MOUNT\r\n", "ICY 200 OK\r\n", "one\ntwo\n"},
    {"V1Ok", "?version=1", "SOURCE secret MOUNT\r\n", "OK\r\n", "one\ntwo\n"},
    {"V2", "", "POST /MOUNT HTTP/1.1\r\n", "HTTP/1.1 200 OK\r\n\r\n", "8\r\none\ntwo\n\r\n0\r\n\r\n"},
    {"V2Icy", "?version=2", "POST /MOUNT HTTP/1.1\r\n", "ICY 200 OK\r\n\r\n", "8\r\none\ntwo\n\r\n0\r\n\r\n"},
};

std::string ReadHead(const C_FileDescriptor& client) {
  std::string head;
  while (!head.ends_with("\r\n\r\n") && !testing::Test::HasFailure()) head += ReadFrom(client, 1);
  return head;
}

// A push without data counts as a failure at public casters: it connects with the first unit.
TEST_ROWS_F(Pushes, Stream, Caster, kPushes, row) {
  const Bound server(SOCK_STREAM);
  Open(fmt::format("ntrip-push://me:secret@127.0.0.1:{}/MOUNT{}", server.port, row.options));
  pollfd waiting{server.socket.Get(), POLLIN, 0};
  EXPECT_EQ(::poll(&waiting, 1, 50), 0);
  Put("one\ntwo\n");
  const C_FileDescriptor client = server.Accept();
  EXPECT_THAT(ReadHead(client), StartsWith(row.head));
  WriteTo(client, row.answer);
  ASSERT_TRUE(
      m_thread.WaitFor([this] { return m_sinks[0]->Totals().units == 2; }, std::chrono::steady_clock::now() + 20s));
  Finish();
  EXPECT_EQ(ReadToEnd(client), row.body);
}

// After a refusal there is no second try for a while, and nothing of the stream has left.
TEST_F(Caster, PushTakesANo) {
  const Bound server(SOCK_STREAM);
  Open(fmt::format("ntrip-push://me:secret@127.0.0.1:{}/MOUNT", server.port));
  Put("one\n");
  C_FileDescriptor client = server.Accept();
  ReadHead(client);
  WriteTo(client, "HTTP/1.1 409 Conflict\r\n\r\n");
  EXPECT_EQ(ReadToEnd(client), "");
  pollfd waiting{server.socket.Get(), POLLIN, 0};
  EXPECT_EQ(::poll(&waiting, 1, 1'000), 0);
  EXPECT_EQ(m_sinks[0]->Totals().units, 0U);
}

}  // namespace
