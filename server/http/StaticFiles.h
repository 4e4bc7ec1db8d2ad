#pragma once

#include <optional>
#include <string>

#include "server/http/Message.h"

namespace server {

// The browser build's files, served as production serves them: the type of
// each (application/wasm, so the code compiles while it streams), the copy
// compressed at build time when the browser takes it (X.br for brotli, else
// X.gz for gzip, beside X, with Content-Encoding and Vary), and caching
// that never keeps an old version: every answer is revalidated (an ETag,
// answered 304 when unchanged). Only regular files inside the folder are
// served; a path that leaves it, names a hidden file or a folder is not.
class StaticFiles {
 public:
  explicit StaticFiles(std::string folder);
  bool Enabled() const { return !folder_.empty(); }
  // The answer for `path` ("/" is the page, dropshaft.html), or nothing when
  // there is no such file.
  std::optional<Response> Serve(const Request& request, const std::string& path) const;

  static const char* TypeOf(const std::string& name);

 private:
  std::string folder_;
};

}  // namespace server
