// NTRIP without a network: heads, chunks, requests, source tables, what answers mean, positions and accounts.
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <fstream>

#include "apps/velagnss/input/live/PositionFeed.h"
#include "apps/velagnss/net/Credentials.h"
#include "apps/velagnss/net/ntrip/Answer.h"
#include "apps/velagnss/net/ntrip/ChunkDecoder.h"
#include "apps/velagnss/net/ntrip/HttpHead.h"
#include "apps/velagnss/net/ntrip/NtripAddress.h"
#include "apps/velagnss/net/ntrip/Request.h"
#include "apps/velagnss/net/ntrip/SourceTable.h"
#include "tests/Cases.h"

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using Host::C_HeadParser;
using Host::S_HttpHead;
using testing::HasSubstr;
using eAnswer = Host::S_NtripAnswer::eKind;

std::span<const unsigned char> Bytes(std::string_view text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// What a parser makes of an answer, in one line: "kind code fields|body", with "?" when it waits, "!error" when bad.
std::string Shown(const C_HeadParser& parser) {
  constexpr const char* kKinds[] = {"http", "icy", "table", "error", "request", "source", "page"};
  if (parser.State() == C_HeadParser::eState::Bad) return "!" + parser.Error();
  if (parser.State() == C_HeadParser::eState::Incomplete) return parser.MayEndHere() ? "??" : "?";
  std::string shown = kKinds[static_cast<std::size_t>(parser.Head().kind)];
  if (parser.Head().code != 0) shown += " " + std::to_string(parser.Head().code);
  for (const auto& [name, value] : parser.Head().fields) shown += " " + name + "=" + value;
  return shown + "|" + std::string(parser.Body());
}

struct S_HeadCase {
  const char* name;
  std::string text;
  std::string shown;
};
// clang-format off
const S_HeadCase kHeads[] = {
    {"Icy",              "ICY 200 OK\r\n\r\n\xD3 data",                          "icy 200|\xD3 data"},
    {"IcyAlone",         "ICY 200 OK\r\n",                                       "??"},
    {"IcyData",          "ICY 200 OK\r\n\xD3\x00\x13"s,                          "icy 200|\xD3\x00\x13"s},
    {"IcySentence",      "ICY 200 OK\r\n$GPGGA,",                                "icy 200|$GPGGA,"},
    {"IcyFields",        "ICY 200 OK\r\nServer: a b\r\nDate:x\r\n\r\n!",         "icy 200 server=a b date=x|!"},
    {"IcyLineFeed",      "ICY 200 OK\n\n\n",                                     "icy 200|\n"},
    {"IcyFieldThenData", "ICY 200 OK\r\nServer: x\r\n\xD3",                      "icy 200 server=x|\xD3"},
    {"IcyText",          "ICY 200 OK\r\nno field",                               "icy 200|no field"},
    {"IcyUndecided",     "ICY 200 OK\r\nServe",                                  "??"},
    {"IcyLongName",      "ICY 200 OK\r\n" + std::string(40, 'n') + ":",          "icy 200|" + std::string(40, 'n') + ":"},
    {"IcyBinaryField",   "ICY 200 OK\r\na:\x01",                                 "icy 200|a:\x01"},
    {"IcyCr",            "ICY 200 OK\r\n\r",                                     "??"},
    {"IcyOtherCode",     "icy  401   no\r\n\r\n",                                "icy 401|"},
    {"Ok",               "OK\r\n\r\n",                                           "icy 200|"},
    {"Http",             "HTTP/1.1 200 OK\r\nA: b\r\n\r\nbody",                  "http 200 a=b|body"},
    {"HttpWaits",        "HTTP/1.1 200 OK\r\nA: b\r\n",                          "?"},
    {"HttpLoose",        "http/1.0\t404\nX-ODD:v \nno colon\n: e\n\n",           "http 404 x-odd=v =e|"},
    {"HttpInterim",      "HTTP/1.1 100 Continue\r\nA: b\r\n\r\nHTTP/1.1 200 OK\r\n\r\n.", "http 200|."},
    {"Table",            "SOURCETABLE 200 OK\r\nA: b\r\n\r\nSTR;",               "table 200 a=b|STR;"},
    {"TableAtOnce",      "SOURCETABLE 200 OK\r\nSTR;M;\r\n",                     "table 200|STR;M;\r\n"},
    {"TableEmpty",       "SOURCETABLE 200 OK\r\nENDSOURCETABLE\r\n",             "table 200|ENDSOURCETABLE\r\n"},
    {"Error",            "ERROR - Bad Password\r\n",                             "error|"},
    {"Page",             "<!DOCTYPE html>",                                      "page|<!DOCTYPE html>"},
    {"Request",          "GET /M HTTP/1.1\r\nHost: h\r\n\r\n",                   "request host=h|"},
    {"Source",           "SOURCE pw /M\r\nSource-Agent: NTRIP x\r\n",            "??"},
    {"SourceEnds",       "SOURCE pw M\r\n\r\n\xD3",                              "source|\xD3"},
    {"Tls",              "\x15\x03\x01",                                         "!the other side speaks TLS: use ntrips://"},
    {"Stream",           "\xD3\x00",                                             "!data without an answer, not a caster: perhaps tcp://"},
    {"Sentences",        "$GNGGA,",                                              "!data without an answer, not a caster: perhaps tcp://"},
    {"Nul",              "HTTP/1.1 200 OK\0\r\n"s,                               "!not a caster: its answer has control characters in it"},
    {"Escape",           "HTTP/1.1 200 OK\r\nA: \x1B[2J",                        "!not a caster: its answer has control characters in it"},
    {"Other",            "SSH-2.0-\xE4 server\r\n",                              "!not a caster: it answers 'SSH-2.0-\\xe4 server'"},
    {"NoCode",           "HTTP/1.1 2000 OK\r\n",                                 "!not a caster: it answers 'HTTP/1.1 2000 OK'"},
    {"EmptyLine",        "HTTP/1.1\r\n",                                         "!not a caster: it answers 'HTTP/1.1'"},
    {"LongLine",         "HTTP/1.1 200 OK\r\nA: " + std::string(8192, 'a'),      "!a line of its answer is longer than 8 KiB"},
    {"LongFirstLine",    std::string(8193, 'a'),                                 "!a line of its answer is longer than 8 KiB"},
    {"Nothing",          "",                                                     "?"},
};
// clang-format on

// Whole, and in two pieces cut anywhere, and byte by byte.
TEST_ROWS(Heads, AreReadInAnyPieces, kHeads, row) {
  for (std::size_t cut = 0; cut <= std::min<std::size_t>(row.text.size(), 200); ++cut) {
    C_HeadParser parser;
    parser.Take(Bytes(row.text.substr(0, cut)));
    parser.Take(Bytes(row.text.substr(cut)));
    ASSERT_EQ(Shown(parser), row.shown) << "cut at " << cut;
  }
  C_HeadParser parser;
  for (const char c : row.text) parser.Take(Bytes({&c, 1}));
  EXPECT_EQ(Shown(parser), row.shown);
}

TEST(HeadLimits, LinesAndBytes) {
  const auto read = [](int lines, std::size_t length) {
    std::string text = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; i < lines; ++i) text += "A: " + std::string(length, 'v') + "\r\n";
    C_HeadParser parser;
    parser.Take(Bytes(text + "\r\n"));
    return Shown(parser).substr(0, 50);
  };
  EXPECT_THAT(read(98, 10), testing::StartsWith("http 200"));
  EXPECT_EQ(read(99, 10), "!the head of its answer has more than 100 lines");
  EXPECT_EQ(read(3, 6000), "!the head of its answer is longer than 16 KiB");
}

TEST(HeadEnd, AfterSilence) {
  C_HeadParser parser;
  parser.Take(Bytes("ICY 200 OK\r\nServ"));
  parser.EndHere();
  EXPECT_EQ(Shown(parser), "icy 200|Serv");
}

struct S_ChunkCase {
  const char* name;
  std::string text;
  std::string shown;  // data, then "." at the end or "!" after a failure
};
// clang-format off
const S_ChunkCase kChunks[] = {
    {"Two",        "3\r\nabc\r\n2\r\nde\r\n",          "abcde"},
    {"End",        "1\r\na\r\n0\r\n\r\nmore",          "a."},
    {"Trailer",    "1\r\na\r\n0\r\nX: y\r\n\r\n",      "a."},
    {"TrailerOn",  "1\r\na\r\n0\r\nX: y\r\n",          "a"},
    {"Extension",  "00003;name=\"v\"\r\nabc\r\n",      "abc"},
    {"Blank",      "3 \r\nabc\r\n",                    "abc"},
    {"UpperCase",  "A\r\n0123456789\r\nb\r\n0123456789a\r\n", "01234567890123456789a"},
    {"LineFeeds",  "1\na\n1\nb\n0\n\n",                "ab."},
    {"Cut",        "5\r\nab",                          "ab"},
    {"LineEnds",   "4\r\n\r\n\r\n\r\n0\r\n\r\n",       "\r\n\r\n."},
    {"NotHex",     "1\r\na\r\nxyz\r\n",                "a!"},
    {"NoSize",     "\r\n",                             "!"},
    {"TooLong",    "1\r\nab\r\n",                      "a!"},
    {"Large",      "1000001\r\n",                      "!"},
    {"Greatest",   "1000000\r\nab",                    "ab"},
    {"Overflow",   std::string(40, 'f') + "\r\n",      "!"},
    {"Endless",    "1;" + std::string(5000, 'x'),      "!"},
    {"Zeros",      std::string(5000, '0'),             "!"},
    {"Stream",     "\xD3\x00\x13"s,                    "!"},
};
// clang-format on

TEST_ROWS(Chunks, AreDecodedInAnyPieces, kChunks, row) {
  for (std::size_t size = 1; size <= row.text.size(); ++size) {
    Host::C_ChunkDecoder decoder;
    std::vector<unsigned char> data;
    for (std::size_t at = 0; at < row.text.size(); at += size) decoder.Decode(Bytes(row.text.substr(at, size)), data);
    std::string shown(data.begin(), data.end());
    shown += decoder.HasEnded() ? "." : decoder.HasFailed() ? "!" : "";
    ASSERT_EQ(shown, row.shown) << "pieces of " << size;
  }
}

// Credentials of RFC 7617, section 2.
TEST(Requests, Heads) {
  const Host::S_NtripRequest request = {2, "[::1]:2101", "M", "Aladdin", "open sesame"};
  EXPECT_EQ(
      Host::ReaderHead(request, "$GPGGA,1*00"),
      "GET /M HTTP/1.1\r\nHost: [::1]:2101\r\nNtrip-Version: Ntrip/2.0\r\nUser-Agent: NTRIP velagnss/" VELAGNSS_VERSION
      "\r\nAuthorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\nNtrip-GGA: $GPGGA,1*00\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(Host::ReaderHead({1, "h:2101", "", "", ""}, "$GPGGA,1*00"),
            "GET / HTTP/1.0\r\nHost: h:2101\r\nUser-Agent: NTRIP velagnss/" VELAGNSS_VERSION
            "\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(Host::PusherHead({1, "h:1", "M", "user", "pw"}, "STR;M"),
            "SOURCE pw M\r\nSource-Agent: NTRIP velagnss/" VELAGNSS_VERSION "\r\nSTR: STR;M\r\n\r\n");
  EXPECT_EQ(Host::PusherHead({2, "h:1", "M", "u", "p"}, ""),
            "POST /M HTTP/1.1\r\nHost: h:1\r\nNtrip-Version: Ntrip/2.0\r\nUser-Agent: NTRIP velagnss/" VELAGNSS_VERSION
            "\r\nAuthorization: Basic dTpw\r\nContent-Type: gnss/data\r\nTransfer-Encoding: chunked\r\n"
            "Connection: close\r\n\r\n");
}

TEST(Requests, RefuseWhatWouldChangeThem) {
  EXPECT_EQ(Host::CheckMount("MOUNT_1-a.b"), "");
  for (const char* mount : {"a b", "a\r\nb", "a\tb", "a?b", "a#b", "\xE4"})
    EXPECT_NE(Host::CheckMount(mount), "") << mount;
  EXPECT_NE(Host::CheckMount(std::string(101, 'm')), "");
  EXPECT_EQ(Host::CheckAccount("u", "p:q r"), "");
  EXPECT_NE(Host::CheckAccount("u:v", "p"), "");
  EXPECT_NE(Host::CheckAccount("u", "p\r\nX: y"), "");
  EXPECT_NE(Host::CheckPusherPassword("a b"), "");
}

struct S_AnswerCase {
  const char* name;
  std::string head;
  eAnswer kind;
  std::string text;  // part of it
  int retryAfter;    // s; -1 for none
};
// clang-format off
const S_AnswerCase kAnswers[] = {
    {"Icy",          "ICY 200 OK\r\n\r\n",                                  eAnswer::Good,    "", -1},
    {"Data",         "HTTP/1.1 200 OK\r\nContent-Type: gnss/data\r\n\r\n",  eAnswer::Good,    "", -1},
    {"NoType",       "HTTP/1.0 200 OK\r\n\r\n",                             eAnswer::Good,    "", -1},
    {"Table",        "SOURCETABLE 200 OK\r\n\r\n",                          eAnswer::Table,   "", -1},
    {"TableHttp",    "HTTP/1.1 200 OK\r\nContent-Type: GNSS/SourceTable; charset=x\r\n\r\n", eAnswer::Table, "", -1},
    {"Page",         "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n",  eAnswer::Page,    "", -1},
    {"PageNoHead",   "<html>",                                              eAnswer::Page,    "", -1},
    {"Moved",        "HTTP/1.1 302 Found\r\nLocation: /x\r\n\r\n",          eAnswer::Moved,   "/x", -1},
    {"Account",      "HTTP/1.0 401 Unauthorized\r\n\r\n",                   eAnswer::Refused, "user name or password (401)", 600},
    {"IcyAccount",   "ICY 401 Unauthorized\r\n\r\n",                        eAnswer::Refused, "user name or password (401)", 600},
    {"Forbidden",    "HTTP/1.1 403 x\r\n\r\n",                              eAnswer::Refused, "banned (403)", 600},
    {"NotFound",     "HTTP/1.1 404 x\r\n\r\n",                              eAnswer::Refused, "no such mount", 30},
    {"Taken",        "HTTP/1.1 409 x\r\n\r\n",                              eAnswer::Refused, "taken", 30},
    {"TooMany",      "HTTP/1.1 429 x\r\nRetry-After: 90\r\n\r\n",           eAnswer::Refused, "too many", 90},
    {"TooManySoon",  "HTTP/1.1 429 x\r\nRetry-After: 1\r\n\r\n",            eAnswer::Refused, "too many", 30},
    {"BadRequest",   "HTTP/1.1 400 x\r\n\r\n",                              eAnswer::Refused, "(400)", 30},
    {"Trouble",      "HTTP/1.1 500 x\r\n\r\n",                              eAnswer::Lost,    "(500)", -1},
    {"Away",         "HTTP/1.1 503 x\r\nRetry-After: Sun, 06 Nov 1994 08:50:37 GMT\r\n\r\n", eAnswer::Lost, "(503)", 60},
    {"AwayForYears", "HTTP/1.1 503 x\r\nRetry-After: 99999999999\r\n\r\n",  eAnswer::Lost,    "(503)", 86400},
    {"AwayNegative", "HTTP/1.1 503 x\r\nRetry-After: -5\r\n\r\n",           eAnswer::Lost,    "(503)", -1},
    {"Odd",          "HTTP/1.1 999 x\r\n\r\n",                              eAnswer::Refused, "(999)", 30},
    {"BadPassword",  "ERROR - Bad Password\r\n",                            eAnswer::Refused, "'ERROR - Bad Password'", 600},
    {"MountTaken",   "ERROR - Mount Point Taken or Invalid\r\n",            eAnswer::Refused, "Taken", 30},
    {"Request",      "GET / HTTP/1.1\r\n\r\n",                              eAnswer::Refused, "not a caster", 30},
};
// clang-format on

TEST_ROWS(Answers, HaveAMeaning, kAnswers, row) {
  C_HeadParser parser;
  ASSERT_EQ(parser.Take(Bytes(row.head)), C_HeadParser::eState::Complete);
  const std::chrono::system_clock::time_point now = std::chrono::sys_days(1994y / 11 / 6) + 8h + 49min + 37s;
  const Host::S_NtripAnswer answer = Host::MeaningOf(parser.Head(), now);
  EXPECT_EQ(answer.kind, row.kind);
  EXPECT_THAT(answer.text, HasSubstr(row.text));
  EXPECT_EQ(answer.retryAfter.value_or(-1s).count(), row.retryAfter);
}

TEST(Bodies, ByTheirFirstBytes) {
  using eBody = Host::eNtripBody;
  const std::pair<const char*, eBody> kBodies[] = {
      {"STR;A", eBody::Table}, {"CAS;", eBody::Table}, {"EN", eBody::Undecided}, {"<!", eBody::Page},
      {"\xD3", eBody::Data},   {"", eBody::Undecided}, {"$GP", eBody::Data},     {"STROM", eBody::Data}};
  for (const auto& [text, body] : kBodies) EXPECT_EQ(Host::BodyOf(text), body) << text;
  EXPECT_EQ(Host::TitleOf("<HTML><Title lang=x>\r\n You are\x1B[2J banned </title>"), "You are\\x1b[2J banned");
  for (const char* page : {"", "<title", "<title>", "<title> </title>", "<b>x</b>"}) EXPECT_EQ(Host::TitleOf(page), "");
}

constexpr char kTable[] =
    "CAS;caster.example;2101;Name;Op;1;AUT;48.2;16.3;0.0.0.0;0;x;surplus\r\n"
    "NET;Net;Op;B;N;http://a\r\n"
    "\r\n"
    "STR;BASE1;M\xFCnchen;RTCM 3.3;1005(10),1077(1);2;GPS+GLO;Net;DEU;48.14;371.58;1;0;gen;none;B;N;9600;none\r\n"
    "STR;SHORT;Town;RAW\n"
    "STR;ODD;5\" disk;x;;;;;;north;;\n"
    "garbage\x01\n";

TEST(SourceTables, OddForms) {
  const Host::S_SourceTable table = Host::ReadSourceTable(kTable);
  ASSERT_EQ(table.rows.size(), 5U);
  EXPECT_FALSE(table.isComplete);
  EXPECT_EQ(table.rows[0]["misc"], "x;surplus");
  EXPECT_EQ(table.rows[1]["web_network"], "http://a");
  const Host::S_TableRow& base = *table.Find("BASE1");
  EXPECT_EQ(base["identifier"], "M\xFCnchen");
  EXPECT_DOUBLE_EQ(base.Number("latitude_deg"), 48.14);
  EXPECT_NEAR(base.Number("longitude_deg"), 11.58, 1e-9);
  EXPECT_EQ(base["bit_rate"], "9600");
  EXPECT_EQ((*table.Find("SHORT"))["misc"], "");
  EXPECT_TRUE(std::isnan(table.Find("ODD")->Number("latitude_deg")));
  EXPECT_EQ((*table.Find("ODD"))["identifier"], "5\" disk");
  EXPECT_EQ(table.Find("base1"), nullptr);
  EXPECT_TRUE(Host::ReadSourceTable("STR;A\r\nENDSOURCETABLE\r\nSTR;B").isComplete);
  EXPECT_EQ(Host::ReadSourceTable("STR;A\r\nENDSOURCETABLE\r\nSTR;B").rows.size(), 1U);
}

TEST(SourceTables, HaveALimit) {
  std::string text;
  while (text.size() < Host::kMaxSourceTable) text += "STR;\n";
  const Host::S_SourceTable table = Host::ReadSourceTable(text + "ENDSOURCETABLE");
  EXPECT_EQ(table.rows.size(), Host::kMaxTableRows);
  EXPECT_FALSE(table.isComplete);
}

TEST(SourceTables, Quotes) {
  const Host::S_SourceTable table = Host::ReadSourceTable("STR;Q;a\";\"b;RAW\nSTR;R;\";RAW");
  EXPECT_EQ(table.rows[0]["identifier"], "a;b");
  EXPECT_EQ(table.rows[1]["identifier"], "\"");
  EXPECT_EQ(table.rows[1]["format"], "RAW");
}

TEST(SourceTables, End) {
  EXPECT_TRUE(Host::EndsSourceTable("STR;A\nENDSOURCETABLE\r\n\r\n"));
  EXPECT_TRUE(Host::EndsSourceTable("ENDSOURCETABLE"));
  EXPECT_FALSE(Host::EndsSourceTable("STR;ENDSOURCETABLE"));
  EXPECT_FALSE(Host::EndsSourceTable(""));
}

TEST(SourceTables, SimilarMounts) {
  const Host::S_SourceTable table = Host::ReadSourceTable(kTable);
  EXPECT_THAT(Host::SimilarMounts(table, "base1"), testing::ElementsAre("BASE1"));
  EXPECT_THAT(Host::SimilarMounts(table, "BASE"), testing::ElementsAre("BASE1"));
  EXPECT_THAT(Host::SimilarMounts(table, "ELSEWHERE"), testing::IsEmpty());
  EXPECT_THAT(Host::WhyTable(table, "BASE1"), HasSubstr("idle"));
  EXPECT_EQ(Host::WhyTable(table, "BAS1"), "the caster has no mount 'BAS1'; similar: BASE1");
  EXPECT_EQ(Host::WhyTable(Host::ReadSourceTable("STR;BA\x1B;"), "BA\x07"),
            "the caster has no mount 'BA\\x07'; similar: BA\\x1b");
}

struct S_MoveCase {
  const char* name;
  const char* from;
  const char* location;
  const char* result;  // what is shown of the new address, or part of the error
};
constexpr S_MoveCase kMoves[] = {
    {"Path", "ntrip://u:p@h/A", "/B", "ntrip://h:2101/B"},
    {"SameServer", "ntrip://u:p@h:80/A", "http://H/B", "ntrip://H:80/B"},
    {"OtherServer", "ntrip://h/A", "http://i:2102/B", "ntrip://i:2102/B"},
    {"NtripWords", "ntrips://h/A", "ntrips://i/B", "ntrips://i:2101/B"},
    {"WithAccount", "ntrip://u:p@h/A", "http://i:2101/B", "does not get the password"},
    {"OtherPort", "ntrip://u@h/A", "http://h:2102/B", "does not get the password"},
    {"ToClear", "ntrips://h/A", "http://h:2101/B", "another scheme"},
    {"ToTls", "ntrip://h/A", "https://h:2101/B", "another scheme"},
    {"File", "ntrip://h/A", "file:///etc/passwd", "another scheme"},
    {"NoAddress", "ntrip://h/A", "B", "not an address"},
    {"TwoSlashes", "ntrip://u@h/A", "//i/B", "not an address"},
    {"Nothing", "ntrip://h/A", "", "not an address"},
    {"NoHost", "ntrip://h/A", "http:///B", "not an address"},  // would be this machine
};

TEST_ROWS(Moves, FollowOnlyWhatIsSafe, kMoves, row) {
  Host::S_Address from, to;
  ASSERT_EQ(Host::ReadAddress(row.from, from), "");
  const std::string error = Host::Redirect(Host::WithNtripPort(from), row.location, to);
  EXPECT_THAT(error.empty() ? to.Shown() : error, HasSubstr(row.result));
  EXPECT_EQ(to.password, from.password);
}

struct S_GgaCase {
  const char* name;
  const char* sentence;
  const char* gga;  // empty: none
};
// The checksums are from another program.
constexpr S_GgaCase kGgas[] = {
    {"Gps", "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47",
     "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47"},
    {"OtherTalker", "$GNGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*59",
     "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47"},
    {"BadSum", "$GNGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47", ""},
    {"NoFix", "$GPGGA,123519,4807.038,N,01131.000,E,0,08,0.9,545.4,M,46.9,M,,*46", ""},
    {"Empty", "$GPGGA,,,,,,0,,,,,,,,*66", ""},
    {"Other", "$GPGLL,4916.45,N,12311.12,W,225444,A,*1D", ""},
    {"Short", "$GPGGA", ""},
};

TEST_ROWS(Ggas, BecomeThoseOfGps, kGgas, row) {
  EXPECT_EQ(Host::AsGpsGga(row.sentence).value_or(""), row.gga);
  Host::C_PositionFeed feed;
  Host::C_PositionScanner scanner("a", &feed);
  scanner.Take(Bytes("\xD3$GNGGA,$" + std::string(500, 'x') + row.sentence + "\r"));
  const auto now = Host::C_PositionFeed::t_Clock::now();
  EXPECT_EQ(feed.Latest("b", now).value_or(""), row.gga);
  EXPECT_EQ(feed.Latest("a", now), std::nullopt) << "its own position";
  EXPECT_EQ(feed.Latest("b", now + 61s), std::nullopt) << "old";
}

TEST(FixedPositions, AsGga) {
  const std::chrono::system_clock::time_point now = std::chrono::sys_days(2026y / 11 / 22) + 12h + 5min + 9s + 999ms;
  const auto gga = [now](const char* text) { return Host::FixedGga(Host::ReadFixedPosition(text).value(), now); };
  EXPECT_THAT(gga("48.5,-11.25,560.5"),
              testing::StartsWith("$GPGGA,120509.00,4830.00000,N,01115.00000,W,1,12,1.0,560.500,M,0.0,M,,*"));
  EXPECT_THAT(gga("-0.9999999999,179.9999999999,0"), HasSubstr(",0100.00000,S,18000.00000,E,"));
  EXPECT_TRUE(Host::AsGpsGga(gga("-33.9,151.2,20")));
  for (const char* text : {"", "1,2", "91,0,0", "0,181,0", "1,2,3,4", "a,b,c", "nan,0,0", "1;2;3"})
    EXPECT_FALSE(Host::ReadFixedPosition(text)) << text;
}

class Accounts : public testing::Test {
 protected:
  void SetUp() override {
    ::unsetenv("VELAGNSS_NTRIP_USER");
    ::unsetenv("VELAGNSS_NTRIP_PASSWORD");
    std::ofstream(m_file)
        << "# comment\n\nother u v\nCaster.example:2102 me at the port\ncaster.example  me  pass word \r\n"
           "caster.example you yours\n[::1]:2101 v6 six\n";
    ::chmod(m_file.c_str(), 0600);
  }
  void TearDown() override { std::remove(m_file.c_str()); }

  std::string Account(const char* name) {
    Host::S_Address address;
    EXPECT_EQ(Host::ReadAddress(name, address), "");
    const std::string error = Host::FillAccount(address = Host::WithNtripPort(address), m_file);
    return error.empty() ? address.user + "|" + address.password : error;
  }

  const std::string m_file = testing::TempDir() + "velagnss-credentials-" + std::to_string(::getpid());
};

TEST_F(Accounts, FromTheFileThenTheEnvironment) {
  EXPECT_EQ(Account("ntrip://caster.example/M"), "me|pass word ");
  EXPECT_EQ(Account("ntrip://caster.example:2102/M"), "me|at the port");
  EXPECT_EQ(Account("ntrip://you@CASTER.example/M"), "you|yours");
  EXPECT_EQ(Account("ntrip://him:his@caster.example/M"), "him|his");
  EXPECT_EQ(Account("ntrip://[::1]/M"), "v6|six");
  EXPECT_EQ(Account("ntrip://elsewhere/M"), "|");
  ::setenv("VELAGNSS_NTRIP_USER", "env", 1);
  ::setenv("VELAGNSS_NTRIP_PASSWORD", "secret", 1);
  EXPECT_EQ(Account("ntrip://elsewhere/M"), "env|secret");
  EXPECT_EQ(Account("ntrip://env@elsewhere/M"), "env|secret");
  EXPECT_EQ(Account("ntrip://him@elsewhere/M"), "him|") << "the password of another user";
}

TEST_F(Accounts, RefuseBadFiles) {
  ::chmod(m_file.c_str(), 0644);
  EXPECT_THAT(Account("ntrip://h/M"), HasSubstr("chmod 600"));
  ::chmod(m_file.c_str(), 0600);
  std::ofstream(m_file) << "host user secret\nhost secret\n";
  EXPECT_THAT(Host::CheckCredentials(m_file), testing::EndsWith("line 2 is not HOST[:PORT] USER PASSWORD"));
  EXPECT_THAT(Host::CheckCredentials(testing::TempDir()), HasSubstr("not a regular file"));
  EXPECT_THAT(Host::CheckCredentials(m_file + "-none"), HasSubstr("No such file"));
}

}  // namespace
