// The browser build and the boards page, served by the server itself.
#include <gtest/gtest.h>

#include <filesystem>

#include "ServerProcess.h"
#include "TestDatabase.h"
#include "support/TempFolder.h"

namespace dropshaft::test {
namespace {

// Runs a real server process on a small made-up build. Every file's text says which copy it is, so
// a body alone shows whether the plain, gzip or brotli one was sent. The members are destroyed in
// reverse order: client and server go before the database and the folder they work on.
class WebRoutes : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto web = folder_ / "web";
    std::filesystem::create_directories(web / "sub");
    TempFolder::WriteText(web / "dropshaft.html", "<html>the page</html>");
    TempFolder::WriteText(web / "dropshaft.wasm", "plain wasm");
    TempFolder::WriteText(web / "dropshaft.wasm.br", "brotli wasm");
    TempFolder::WriteText(web / "dropshaft.wasm.gz", "gzip wasm");
    TempFolder::WriteText(web / "dropshaft.js", "plain js");
    // The script has no .br copy, unlike the wasm, so a browser that takes only brotli must get
    // the plain file.
    TempFolder::WriteText(web / "dropshaft.js.gz", "gzip js");
    TempFolder::WriteText(web / ".hidden", "secret");
    TempFolder::WriteText(folder_ / "outside.txt", "outside");
    // The link lies inside the served folder and its target outside, so checking the requested
    // path alone would not be enough to refuse it.
    std::filesystem::create_symlink(folder_ / "outside.txt", web / "out.txt");
    auto args = db_.ServerArgs();
    args.insert(args.end(), {"--web", web.string()});
    server_ = std::make_unique<ServerProcess>(args);
    // A server without a port ends the set-up here, before a client is made for it.
    ASSERT_GT(server_->Port(), 0);
    http_ = std::make_unique<HttpClient>(server_->Port());
  }

  HttpAnswer Get(const std::string& path, const std::vector<std::pair<std::string, std::string>>& headers = {}) {
    return http_->Send("GET", path, "", "", std::chrono::seconds(10), headers);
  }

  TempFolder folder_;
  TestDatabase db_{"sqlite"};
  std::unique_ptr<ServerProcess> server_;
  std::unique_ptr<HttpClient> http_;
};

TEST_F(WebRoutes, FilesGoOutWithTheirTypeAndTheCompressedCopyTheBrowserTakes) {
  struct Case {
    const char* path;
    const char* acceptEncoding;
    const char* body;
    const char* type;
    const char* encoding;  // "" for none
  };
  // Brotli wins over gzip when both are accepted and both copies exist. "br;q=0" names brotli in
  // order to refuse it, so looking for "br" in the header is not enough. The type stays that of
  // the plain file.
  const Case cases[] = {
      {"/", "", "<html>the page</html>", "text/html; charset=utf-8", ""},
      {"/dropshaft.html", "gzip, br", "<html>the page</html>", "text/html; charset=utf-8", ""},
      {"/dropshaft.wasm", "", "plain wasm", "application/wasm", ""},
      {"/dropshaft.wasm", "gzip, deflate, br", "brotli wasm", "application/wasm", "br"},
      {"/dropshaft.wasm", "gzip", "gzip wasm", "application/wasm", "gzip"},
      {"/dropshaft.wasm", "br;q=0, gzip", "gzip wasm", "application/wasm", "gzip"},
      {"/dropshaft.js", "br", "plain js", "text/javascript; charset=utf-8", ""},
      {"/dropshaft.js", "br, gzip", "gzip js", "text/javascript; charset=utf-8", "gzip"},
  };
  for (const auto& c : cases) {
    auto answer = Get(c.path, {{"Accept-Encoding", c.acceptEncoding}});
    ASSERT_EQ(answer.status, 200) << c.path;
    EXPECT_EQ(answer.body, c.body) << c.path << " " << c.acceptEncoding;
    EXPECT_EQ(answer.headers["content-type"], c.type) << c.path;
    EXPECT_EQ(answer.headers["content-encoding"], c.encoding) << c.path << " " << c.acceptEncoding;
    // Expected on plain answers too: a cache has to know that the same path can have another body
    // for another browser.
    EXPECT_EQ(answer.headers["vary"], "Accept-Encoding");
    EXPECT_EQ(answer.headers["cache-control"], "no-cache");
    // Revalidated: the same ETag is answered 304 with no body.
    const std::string etag = answer.headers["etag"];
    ASSERT_FALSE(etag.empty());
    // Asks with the same Accept-Encoding, so that the ETag is compared with the copy it came from.
    auto again = Get(c.path, {{"Accept-Encoding", c.acceptEncoding}, {"If-None-Match", etag}});
    EXPECT_EQ(again.status, 304) << c.path;
    EXPECT_TRUE(again.body.empty());
  }
}

TEST_F(WebRoutes, NothingOutsideTheBuildIsServed) {
  // A hidden file, a link leading out, a folder, parent steps written plainly and as %2e, an
  // encoded zero byte and a missing file all get the same 404. "/sub/../dropshaft.html" would lead
  // to a file that is served under its own name, and is still refused.
  for (const char* path : {"/.hidden", "/out.txt", "/sub", "/../outside.txt", "/sub/../dropshaft.html",
                           "/%2e%2e/outside.txt", "/dropshaft.html%00.png", "/nothing.js"}) {
    auto answer = Get(path);
    EXPECT_EQ(answer.status, 404) << path;
    EXPECT_EQ(answer.ErrorCode(), "not_found") << path;
  }
}

TEST_F(WebRoutes, TheBoardsPageListsTheTopOfAllTimeAndTodayWithWatchLinks) {
  auto page = Get("/boards");
  ASSERT_EQ(page.status, 200);
  EXPECT_EQ(page.headers["content-type"], "text/html; charset=utf-8");
  // Looks for pieces of the page's source; its script is not run here.
  for (const char* part : {"/v1/boards/", "?limit=100", "all-time", "\"daily-\" + today()", "WATCH",
                           "dropshaft.html?replay=", "textContent"})
    EXPECT_NE(page.body.find(part), std::string::npos) << part;
  // No name ever reaches the page as markup: it is filled in as text.
  EXPECT_EQ(page.body.find("innerHTML"), std::string::npos);
}

TEST(WebRoutesWithoutABuild, TheRootSaysHowToMakeOne) {
  TestDatabase db("sqlite");
  // Started without --web, so there is no build to serve.
  ServerProcess server(db.ServerArgs());
  HttpClient http(server.Port());
  auto answer = http.Get("/");
  EXPECT_EQ(answer.status, 404);
  EXPECT_NE(answer.body.find("scripts/web build"), std::string::npos);
  // The boards page comes from the server itself and does not need the build.
  EXPECT_EQ(http.Get("/boards").status, 200);
}

}  // namespace
}  // namespace dropshaft::test
