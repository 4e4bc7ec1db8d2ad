/*
 * Answers a request with a file from one folder, or with nothing when the path is refused or no
 * such file can be read. Serve checks the path by its text, then checks where the file really lies
 * on disk. It then picks a compressed sibling if the client takes one, and builds the ETag from
 * the file it will send. The body is read last, so a client whose copy is current costs no read.
 */
#include "server/http/StaticFiles.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

namespace server {
namespace {

// Whether an Accept-Encoding header takes `name` (q=0 refuses it).
bool Accepts(const std::string& header, std::string_view name) {
  std::string_view rest = header;
  while (!rest.empty()) {
    const auto comma = rest.find(',');
    std::string_view part = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    const auto semi = part.find(';');
    std::string_view token = part.substr(0, semi);
    while (!token.empty() && token.back() == ' ') token.remove_suffix(1);
    if (token != name) continue;
    if (semi != std::string_view::npos) {
      std::string_view params = part.substr(semi + 1);
      const auto q = params.find("q=");
      if (q != std::string_view::npos) {
        // atof gives 0 for text that is no number, so an unreadable q refuses the coding just as
        // "q=0" or "q=0.000" does.
        const double value = std::atof(std::string(params.substr(q + 2)).c_str());
        if (value == 0) return false;
      }
    }
    return true;
  }
  return false;
}

// An empty file gives an empty string; nothing is returned only when the file cannot be opened.
std::optional<std::string> ReadWhole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// stat follows links, so a link to a regular file passes here; folders and devices do not. `info`
// is filled for the caller's ETag.
bool RegularFile(const std::filesystem::path& file, struct stat& info) {
  return ::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

StaticFiles::StaticFiles(std::string folder) : folder_(std::move(folder)) {}

const char* StaticFiles::TypeOf(const std::string& name) {
  const auto ext = std::filesystem::path(name).extension().string();
  static const std::pair<const char*, const char*> types[] = {
      {".html", "text/html; charset=utf-8"},   {".js", "text/javascript; charset=utf-8"},
      {".cjs", "text/javascript; charset=utf-8"}, {".wasm", "application/wasm"},
      {".data", "application/octet-stream"},   {".json", "application/json"},
      {".webmanifest", "application/manifest+json"}, {".png", "image/png"},
      {".ico", "image/x-icon"},                {".svg", "image/svg+xml"},
      {".txt", "text/plain; charset=utf-8"},   {".css", "text/css; charset=utf-8"},
  };
  // The extension keeps its dot and is compared by exact case, so ".PNG" gets the general type
  // below.
  for (const auto& [e, type] : types)
    if (ext == e) return type;
  return "application/octet-stream";
}

std::optional<Response> StaticFiles::Serve(const Request& request, const std::string& path) const {
  if (folder_.empty()) return std::nullopt;
  std::string name = path.empty() ? "dropshaft.html" : path;
  // One name per segment; none empty, hidden or climbing, no NUL or backslash.
  std::filesystem::path relative;
  std::size_t at = 0;
  // The bound is <= so that a trailing slash yields one last empty segment, which is refused: "a/"
  // has size 2, and the second round starts at 2.
  while (at <= name.size()) {
    const auto slash = name.find('/', at);
    const std::string segment = name.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
    if (segment.empty() || segment.front() == '.' || segment.find('\0') != std::string::npos ||
        segment.find('\\') != std::string::npos || segment.find('%') != std::string::npos)
      return std::nullopt;
    relative /= segment;
    if (slash == std::string::npos) break;
    at = slash + 1;
  }
  const std::filesystem::path file = std::filesystem::path(folder_) / relative;
  struct stat info {};
  if (!RegularFile(file, info)) return std::nullopt;
  // A link inside the folder that leads out of it is not followed.
  std::error_code ec;
  const auto real = std::filesystem::canonical(file, ec);
  const auto root = std::filesystem::canonical(folder_, ec);
  // The added "/" keeps a root of "/srv/web" from accepting "/srv/web-old/x". `ec` holds only the
  // second call's result; if the first failed, `real` is empty and fails the prefix test.
  if (ec || real.string().rfind(root.string() + "/", 0) != 0) return std::nullopt;

  std::filesystem::path sent = file;
  std::string encoding;
  // The order here is the preference: br wins over gzip whenever both are accepted and present,
  // whatever their q values.
  for (const auto& [coding, suffix] : {std::pair{"br", ".br"}, std::pair{"gzip", ".gz"}}) {
    struct stat compressed {};
    const std::filesystem::path candidate = file.string() + suffix;
    if (Accepts(request.acceptEncoding, coding) && RegularFile(candidate, compressed)) {
      sent = candidate;
      encoding = coding;
      info = compressed;
      break;
    }
  }
  // `info` describes the file being sent, so a changed or replaced file gets a new tag. The coding
  // at the end keeps the plain and compressed forms apart. Numbers are in hex: a size of 1024
  // shows as 400.
  const std::string etag = fmt::format("\"{:x}-{:x}-{:x}{}\"", static_cast<std::uint64_t>(info.st_ino),
                                       static_cast<std::uint64_t>(info.st_size),
                                       static_cast<std::uint64_t>(info.st_mtim.tv_sec) * 1000000000ull +
                                           static_cast<std::uint64_t>(info.st_mtim.tv_nsec),
                                       encoding.empty() ? "" : "-" + encoding);
  Response r;
  // The type comes from the file asked for, not the one sent: "app.js.br" would otherwise get the
  // type for an unknown extension.
  r.contentType = TypeOf(file.filename().string());
  // With no-cache a browser may store the file but must ask again before using it, which is what
  // brings If-None-Match back.
  r.headers.emplace_back("Cache-Control", "no-cache");
  r.headers.emplace_back("ETag", etag);
  r.headers.emplace_back("Vary", "Accept-Encoding");
  r.headers.emplace_back("X-Content-Type-Options", "nosniff");
  if (!encoding.empty()) r.headers.emplace_back("Content-Encoding", encoding);
  // The headers are set before this point, so the 304 carries the same ones as the full answer.
  if (request.ifNoneMatch == etag) {
    r.status = 304;
    return r;
  }
  auto body = ReadWhole(sent);
  if (!body) return std::nullopt;
  r.body = std::move(*body);
  return r;
}

}  // namespace server
