// What a caster sends: heads, chunks and source tables give the same however they are cut, within their limits, and
// nothing of a head gets into a request.
#include "apps/velagnss/net/ntrip/Answer.h"
#include "apps/velagnss/net/ntrip/ChunkDecoder.h"
#include "apps/velagnss/net/ntrip/HttpHead.h"
#include "apps/velagnss/net/ntrip/NtripAddress.h"
#include "apps/velagnss/net/ntrip/Request.h"
#include "apps/velagnss/net/ntrip/SourceTable.h"
#include "fuzz/Fuzz.h"

namespace {

using Host::C_HeadParser;

// Calls `take` with the pieces of `bytes`; the sizes are from 1 to `largest`.
template <class Take>
void InPieces(const std::string& bytes, std::size_t largest, const Take& take) {
  for (std::size_t at = 0, size = 1; at < bytes.size(); at += size, size = size % largest + 1) {
    const std::string piece = bytes.substr(at, size);
    take(std::span(reinterpret_cast<const unsigned char*>(piece.data()), piece.size()));
  }
}

std::string ReadHead(const std::string& bytes, std::size_t largest, C_HeadParser& parser) {
  std::string body;
  InPieces(bytes, largest, [&](std::span<const unsigned char> piece) {
    if (parser.State() == C_HeadParser::eState::Complete)
      body.append(piece.begin(), piece.end());
    else
      parser.Take(piece);
  });
  if (parser.State() == C_HeadParser::eState::Bad) return "bad: " + parser.Error();
  if (parser.State() == C_HeadParser::eState::Incomplete) return parser.MayEndHere() ? "open" : "incomplete";
  std::string text = parser.Head().firstLine;
  for (const auto& [name, value] : parser.Head().fields) text += '\n' + name + ':' + value;
  return text + "\n\n" + std::string(parser.Body()) + body;
}

void CheckHead(const std::string& bytes, std::size_t largest) {
  C_HeadParser parser, whole;
  const std::string result = ReadHead(bytes, largest, parser);
  Fuzz::Require(result == ReadHead(bytes, bytes.size() + 1, whole), "a head is the same however it is cut");
  if (parser.State() != C_HeadParser::eState::Complete) return;
  const auto isControl = [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\t'; };
  Fuzz::Require(parser.Head().fields.size() <= Host::kMaxHeadLines, "a head has few lines");
  for (const auto& [name, value] : parser.Head().fields)
    Fuzz::Require(std::none_of(value.begin(), value.end(), isControl), "a field is text");
  const Host::S_NtripAnswer answer = Host::MeaningOf(parser.Head(), {});
  Fuzz::Require(answer.retryAfter.value_or(std::chrono::seconds(0)) <= std::chrono::hours(24), "pauses are bounded");
  Host::S_Address from, to;
  Host::ReadAddress("ntrip://user:password@host:2101/M", from);
  if (!Host::Redirect(from, parser.Head().Field("location"), to).empty()) return;
  Fuzz::Require(to.HostAndPort().size() == from.HostAndPort().size(), "no other server gets the password");
  if (!Host::CheckMount(Host::MountOf(to)).empty()) return;
  const std::string request = Host::ReaderHead({2, to.HostAndPort(), std::string(Host::MountOf(to)), "", ""}, {});
  Fuzz::Require(std::count(request.begin(), request.end(), '\n') == 6, "a place moved to adds no line to the request");
}

std::string DecodeChunks(const std::string& bytes, std::size_t largest) {
  Host::C_ChunkDecoder decoder;
  std::vector<unsigned char> data;
  InPieces(bytes, largest, [&](std::span<const unsigned char> piece) { decoder.Decode(piece, data); });
  Fuzz::Require(data.size() <= bytes.size(), "chunks hold no more than came");
  return std::string(data.begin(), data.end()) + (decoder.HasEnded() ? "end" : decoder.HasFailed() ? "bad" : "");
}

void CheckTable(const std::string& text) {
  const Host::S_SourceTable table = Host::ReadSourceTable(text);
  for (const Host::S_TableRow& row : table.rows) {
    Fuzz::Require(row.fields.size() == row.Columns().size(), "a row has all its fields");
    for (const Host::S_TableColumn& column : row.Columns()) row.Number(column.name);
  }
  const std::string why = Host::WhyTable(table, text.substr(0, 20));
  Fuzz::Require(std::all_of(why.begin(), why.end(), [](char c) { return c >= ' ' && c <= '~'; }), "messages are text");
  Host::BodyOf(text);
  Host::TitleOf(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Fuzz::C_Input input(data, size);
  const unsigned int kind = input.Below(3);
  const unsigned int largest = 1 + input.Below(64);
  const std::string rest = input.Rest();
  if (kind == 0) CheckHead(rest, largest);
  if (kind == 1)
    Fuzz::Require(DecodeChunks(rest, largest) == DecodeChunks(rest, rest.size() + 1), "chunks are cut anywhere");
  if (kind == 2) CheckTable(rest);
  return 0;
}
