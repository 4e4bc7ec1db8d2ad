/*
 * Checks how a JSON store loads, judges, keeps and writes its one file. The fixture plays the
 * owner: the store asks it for the document to write and hands it the document it read, and the
 * test chooses the decoder's answer before opening the store. Loading comes first and decides
 * whether the file stays, is moved aside or must be written back; flushing afterwards is checked
 * against the bytes on disk and the captured log lines.
 */
#include "engine/prefs/JsonFileStore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <new>
#include <string>

#include "engine/base/Log.h"
#include "support/HostileFiles.h"
#include "support/TempFolder.h"

namespace {

using dropshaft::test::EntryKind;
using dropshaft::test::MovedAside;
using dropshaft::test::TempFolder;
using engine::JsonFileStore;
using engine::JsonFileStoreDef;
using engine::LogCapture;
using engine::LogLevel;
using Decoding = JsonFileStore::Decoding;
using Json = nlohmann::json;
namespace fs = std::filesystem;

// A small store whose owner is the test: the document it holds, how often
// the decoder ran, and what the decoder answers.
class JsonFileStoreTest : public ::testing::Test {
 protected:
  JsonFileStoreDef Def(std::size_t maxBytes = 256, int maxDepth = 4) const {
    return {.folder = dir.Path(),
            .fileName = "data.json",
            .title = "The test store",
            .fallback = "the test starts empty",
            .maxBytes = maxBytes,
            .maxDepth = maxDepth};
  }

  // Both callbacks reach back into the fixture: writing takes whatever held contains at that
  // moment, and loading counts each decoder call before passing on its answer. The store must
  // therefore not outlive the fixture.
  std::unique_ptr<JsonFileStore> Open(JsonFileStoreDef def) {
    auto store = std::make_unique<JsonFileStore>(std::move(def), [this] { return held; });
    store->Load([this](const Json& document) {
      ++decoded;
      return answer(document);
    });
    return store;
  }
  std::unique_ptr<JsonFileStore> Open() { return Open(Def()); }

  void Write(const std::string& text) { TempFolder::WriteText(dir / "data.json", text); }

  TempFolder dir;
  Json held = Json::object();
  int decoded = 0;
  // By default the whole document is taken over. A test that wants another verdict replaces this
  // before calling Open, because loading happens there.
  std::function<Decoding(const Json&)> answer = [this](const Json& document) {
    held = document;
    return Decoding::Whole();
  };
};

// Objects and arrays count alike: the outer object, two arrays and the inner object make 4, the
// bound in Def. Replacing the 1 with [1] adds a fifth level, and the file is moved aside unparsed.
TEST_F(JsonFileStoreTest, NestingUpToTheBoundIsParsedAndOnePastItIsNot) {
  Write(R"({"a": [[{"b": 1}]]})");  // four levels
  auto store = Open();
  EXPECT_EQ(decoded, 1);
  EXPECT_EQ(held["a"][0][0]["b"], 1);
  EXPECT_TRUE(MovedAside(dir.Path(), "data.json").empty());

  decoded = 0;
  Write(R"({"a": [[{"b": [1]}]]})");  // five
  LogCapture log;
  store = Open();
  EXPECT_EQ(decoded, 0) << "never parsed, never decoded";
  ASSERT_EQ(log.Texts(LogLevel::Warning).size(), 1u);
  EXPECT_NE(log.Texts(LogLevel::Warning)[0].find("nested deeper than 4 levels"), std::string::npos);
  EXPECT_EQ(MovedAside(dir.Path(), "data.json").size(), 1u);
}

TEST_F(JsonFileStoreTest, BracketsInsideTextsAreNotNesting) {
  // The text holds 18 opening brackets, far over the bound of 4 if they counted. The escaped quote
  // must not end the string, or the six brackets after it would count; the escaped backslash at
  // the end must not hide the quote that does end it.
  const std::string text = R"({"a": "[[[[[[{{{{{{ \"[[[[[[ \\"})";
  Write(text);
  auto store = Open();
  EXPECT_EQ(decoded, 1);
  EXPECT_EQ(held, Json::parse(text));
}

// The parser would stop at a NUL byte and take what came before it as the
// whole document.
TEST_F(JsonFileStoreTest, ANulByteMakesTheFileDamagedWhateverPrecedesIt) {
  // The length is given because building from a plain C string would stop at the first NUL. The
  // first object fills bytes 0 to 7, which puts the NUL at byte 8 as the message says. The 18
  // bytes also take in the literal's own terminator.
  Write(std::string("{\"k\": 1}\0{\"k\": 2}", 18));
  LogCapture log;
  auto store = Open();
  EXPECT_EQ(decoded, 0);
  ASSERT_EQ(log.Texts(LogLevel::Warning).size(), 1u);
  EXPECT_NE(log.Texts(LogLevel::Warning)[0].find("a NUL byte at byte 8"), std::string::npos)
      << log.Texts(LogLevel::Warning)[0];
  EXPECT_EQ(MovedAside(dir.Path(), "data.json").size(), 1u);
}

TEST_F(JsonFileStoreTest, ADamagedDocumentIsMovedAsideWithTheReasonButNotItsContents) {
  Write(R"({"secret": "do-not-log-me"})");
  answer = [](const Json&) { return Decoding::Damaged("the answer is malformed"); };
  LogCapture log;
  auto store = Open();

  ASSERT_EQ(log.Lines().size(), 1u);
  const std::string line = log.Texts(LogLevel::Warning).at(0);
  EXPECT_NE(line.find("The test store " + (dir / "data.json").string() + " is damaged (the answer is malformed)"),
            std::string::npos)
      << line;
  EXPECT_NE(line.find("the test starts empty"), std::string::npos) << line;
  EXPECT_EQ(line.find("do-not-log-me"), std::string::npos) << line;
  // Nothing was taken from the damaged file, so there is nothing to write back, and the name stays
  // free until the owner changes something.
  EXPECT_FALSE(store->Dirty());
  EXPECT_FALSE(fs::exists(dir / "data.json"));
  ASSERT_EQ(MovedAside(dir.Path(), "data.json").size(), 1u);
  EXPECT_EQ(TempFolder::ReadText(MovedAside(dir.Path(), "data.json")[0]), R"({"secret": "do-not-log-me"})");
}

TEST_F(JsonFileStoreTest, ADocumentTakenInPartIsKeptAsideAndWrittenBackWhole) {
  Write(R"({"good": 1, "bad": null})");
  answer = [this](const Json& document) {
    held = {{"good", document["good"]}};
    return Decoding::Partly("held 1 entry of no known kind, which was dropped");
  };
  LogCapture log;
  auto store = Open();
  ASSERT_EQ(log.Texts(LogLevel::Warning).size(), 1u);
  EXPECT_NE(log.Texts(LogLevel::Warning)[0].find("held 1 entry of no known kind"), std::string::npos);
  // What the owner holds now differs from what was on disk, so the store counts as changed without
  // a call to MarkChanged. The flush then writes only the good entry, while the copy aside keeps
  // both.
  EXPECT_TRUE(store->Dirty());
  ASSERT_TRUE(store->FlushIfDirty());
  EXPECT_EQ(Json::parse(TempFolder::ReadText(dir / "data.json")), Json({{"good", 1}}));
  EXPECT_EQ(TempFolder::ReadText(MovedAside(dir.Path(), "data.json").at(0)), R"({"good": 1, "bad": null})");
}

// Out of memory says nothing about the file: it stays where it is, and is
// never written over by what this run holds.
TEST_F(JsonFileStoreTest, RunningOutOfMemoryWhileLoadingKeepsTheFileAndStopsWriting) {
  Write(R"({"best": 310})");
  answer = [](const Json&) -> Decoding { throw std::bad_alloc(); };
  LogCapture log;
  auto store = Open();

  const auto errors = log.Texts(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("not enough memory"), std::string::npos) << errors[0];
  EXPECT_FALSE(store->Persistent());
  // Even an explicit change followed by a flush must be refused, or the empty document held here
  // would replace the saved one.
  store->MarkChanged();
  EXPECT_FALSE(store->Flush());
  EXPECT_EQ(TempFolder::ReadText(dir / "data.json"), R"({"best": 310})");
  EXPECT_TRUE(MovedAside(dir.Path(), "data.json").empty());
}

TEST_F(JsonFileStoreTest, ADecoderThatMeetsAnUnexpectedTypeCountsTheFileDamaged) {
  Write(R"({"n": "not a number"})");
  answer = [](const Json& document) {
    [[maybe_unused]] const int n = document.at("n").get<int>();  // throws type_error
    return Decoding::Whole();
  };
  LogCapture log;
  auto store = Open();
  EXPECT_EQ(log.Texts(LogLevel::Warning).size(), 1u);
  EXPECT_EQ(MovedAside(dir.Path(), "data.json").size(), 1u);
  EXPECT_TRUE(store->Persistent());
}

// A store that grew past the cap would be moved aside at the next start;
// it is not written, and says so once.
TEST_F(JsonFileStoreTest, ADocumentLargerThanTheCapIsNotWritten) {
  auto store = Open();
  held = {{"small", 1}};
  store->MarkChanged();
  ASSERT_TRUE(store->Flush());
  const std::string before = TempFolder::ReadText(dir / "data.json");

  LogCapture log;
  // 300 characters alone exceed the 256 bytes allowed. Three attempts to write fail with one error
  // line between them, and the change stays pending. Once the document fits again, the next flush
  // writes it and logs that saving works again.
  held = {{"large", std::string(300, 'x')}};
  store->MarkChanged();
  EXPECT_FALSE(store->Flush());
  EXPECT_FALSE(store->FlushIfDirty());
  store->MarkChanged();
  EXPECT_FALSE(store->FlushIfDirty());
  const auto errors = log.Texts(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("larger than the 256 bytes"), std::string::npos) << errors[0];
  EXPECT_EQ(TempFolder::ReadText(dir / "data.json"), before);
  EXPECT_TRUE(store->Dirty());

  held = {{"small", 2}};
  store->MarkChanged();
  EXPECT_TRUE(store->FlushIfDirty());
  EXPECT_TRUE(log.Contains(LogLevel::Info, "The test store is saved to " + (dir / "data.json").string() + " again."));
}

// The hostile table against the bare store: whatever it was, the entry is
// moved aside as it stood and the decoder never sees it.
TEST_F(JsonFileStoreTest, HostileFilesNeverReachTheDecoder) {
  // The table is built with the same limits as Def, 256 bytes and 4 levels, so its oversized and
  // overly nested entries are over the store's own bounds.
  for (const auto& hostile : dropshaft::test::HostileFiles(256, 4)) {
    SCOPED_TRACE(hostile.name);
    TempFolder folder;
    hostile.make(folder / "data.json");
    // The kind is noted before loading, because afterwards the entry is no longer under this name.
    // Comparing it with the moved entry shows that a link or folder was moved as such, not copied
    // or followed.
    const std::string kind = EntryKind(folder / "data.json");
    JsonFileStoreDef def = Def();
    def.folder = folder.Path();
    decoded = 0;
    LogCapture log;
    auto store = Open(def);
    EXPECT_EQ(decoded, 0);
    EXPECT_EQ(log.Texts(LogLevel::Warning).size(), 1u);
    const auto aside = MovedAside(folder.Path(), "data.json");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(EntryKind(aside[0]), kind);
  }
}

TEST(JsonFileStore, AStoreInMemoryReadsAndWritesNothing) {
  int encoded = 0;
  JsonFileStore store({.folder = {}, .fileName = "data.json", .title = "The test store", .fallback = "nothing"}, [&] {
    ++encoded;
    return Json::object();
  });
  bool decoded = false;
  store.Load([&](const Json&) {
    decoded = true;
    return Decoding::Whole();
  });
  EXPECT_FALSE(decoded);
  EXPECT_FALSE(store.Persistent());
  EXPECT_TRUE(store.FilePath().empty());
  store.MarkChanged();
  // A store without a folder reports success and clears the change, so its owner needs no special
  // case. The encoder is never run, since there is nowhere to write its result.
  EXPECT_TRUE(store.Flush());
  EXPECT_FALSE(store.Dirty());
  EXPECT_EQ(encoded, 0);
}

}  // namespace
