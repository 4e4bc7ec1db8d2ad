/*
 * Exercises PrefsStore from construction, which loads prefs.json from a folder, through changes in
 * memory to the flush that writes them back. Several tests open a second store on the same
 * TempFolder, so the values they check must have come from disk. LogCapture counts warnings and
 * errors, because one problem should be reported once and not every frame. A damaged file is moved
 * aside, an unreadable one is left where it is, and in both cases the store goes on working in
 * memory.
 */
#include "engine/prefs/PrefsStore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>
#include <set>

#include "engine/base/Log.h"
#include "support/HostileFiles.h"
#include "support/TempFolder.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::PrefsStore;
using dropshaft::test::TempFolder;
namespace fs = std::filesystem;

// Directory iteration has no defined order; a set lets a test compare the whole folder listing in
// one step.
std::set<std::string> FileNames(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// Files in the folder whose name starts with "prefs.json.corrupt-".
std::vector<fs::path> AsideFiles(const fs::path& folder) {
  std::vector<fs::path> out;
  // rfind with position 0 can match only at the start, so this is a prefix test that does not
  // search the rest of the name.
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().rfind("prefs.json.corrupt-", 0) == 0) out.push_back(e.path());
  return out;
}

TEST(PrefsStore, ValuesSurviveIntoANewStoreOnTheSameFolder) {
  TempFolder dir;
  {
    PrefsStore store(dir.Path());
    store.SetInt("music", 1);
    store.SetInt("min", std::numeric_limits<std::int32_t>::min());
    store.SetInt("max", std::numeric_limits<std::int32_t>::max());
    store.SetString("empty", "");
    store.SetString("text", "Grüße \"quoted\" \\ and\nnew line");
    store.SetString("k w/ odd:chars", "x");
    ASSERT_TRUE(store.Flush());
  }
  PrefsStore again(dir.Path());
  EXPECT_EQ(again.GetInt("music"), 1);
  EXPECT_EQ(again.GetInt("min"), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(again.GetInt("max"), std::numeric_limits<std::int32_t>::max());
  EXPECT_TRUE(again.HasKey("empty"));
  // The non-empty default tells a stored empty text from a missing key, which would return
  // "default".
  EXPECT_EQ(again.GetString("empty", "default"), "");
  EXPECT_EQ(again.GetString("text"), "Grüße \"quoted\" \\ and\nnew line");
  EXPECT_EQ(again.GetString("k w/ odd:chars"), "x");
  // Loading fills the store without counting as a change, so a start alone causes no write.
  EXPECT_FALSE(again.Dirty());
}

TEST(PrefsStore, FileIsAFlatJsonObjectOfIntegersAndTexts) {
  TempFolder dir;
  PrefsStore store(dir.Path());
  store.SetInt("quality", 3);
  store.SetString("name", "abc");
  ASSERT_TRUE(store.Flush());

  // The file is parsed with the JSON library and not through PrefsStore, which pins the format on
  // disk. A round trip through the store would also pass if reading and writing changed together.
  const auto doc = nlohmann::json::parse(TempFolder::ReadText(dir / "prefs.json"));
  EXPECT_EQ(doc, nlohmann::json({{"quality", 3}, {"name", "abc"}}));
  // nlohmann compares numbers by value, so 3.0 would equal 3 in the check above. This one makes
  // sure the number was written as an integer.
  EXPECT_TRUE(doc["quality"].is_number_integer());
}

TEST(PrefsStore, DeletedKeysStayDeletedAfterReload) {
  TempFolder dir;
  {
    PrefsStore store(dir.Path());
    store.SetInt("a", 1);
    store.SetInt("b", 2);
    // This flush puts "a" on disk, so the second flush has to take it out of the file again and
    // not merely leave it unwritten.
    store.Flush();
    store.DeleteKey("a");
    store.Flush();
  }
  {
    PrefsStore store(dir.Path());
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_EQ(store.GetInt("b"), 2);
    store.DeleteAll();
    store.Flush();
  }
  PrefsStore store(dir.Path());
  EXPECT_FALSE(store.HasKey("b"));
}

TEST(PrefsStore, AKeyOfTheOtherTypeReadsAsTheDefault) {
  PrefsStore store;
  store.SetInt("number", 7);
  store.SetString("text", "7");

  EXPECT_EQ(store.GetString("number", "fallback"), "fallback");
  // No conversion takes place: the text "7" asked for as an integer gives the default -1, not 7.
  EXPECT_EQ(store.GetInt("text", -1), -1);
  EXPECT_EQ(store.GetInt("missing"), 0);
  EXPECT_EQ(store.GetString("missing"), "");
  EXPECT_TRUE(store.HasKey("number"));
  EXPECT_TRUE(store.HasKey("text"));

  // Setting the other type replaces the value and its type.
  store.SetString("number", "now text");
  EXPECT_EQ(store.GetInt("number", 42), 42);
  EXPECT_EQ(store.GetString("number"), "now text");
}

// A file that is not a JSON object as a whole: moved aside byte for byte,
// one warning, empty store; the next flush writes a fresh file beside it.
TEST(PrefsStore, UnparsableFileIsMovedAsideAndTheStoreStartsEmpty) {
  // Some of these are valid JSON but not objects, such as the list and null. The cut-off object
  // and the two objects in a row check that nothing is salvaged from a file that fails as a whole.
  const std::vector<std::string> cases = {
      "not json at all", "", "{\"music\": 1", "[1, 2, 3]", "null", "\"just a text\"", "{\"a\":1}{\"b\":2}",
  };
  for (const auto& contents : cases) {
    SCOPED_TRACE(contents);
    TempFolder dir;
    TempFolder::WriteText(dir / "prefs.json", contents);
    LogCapture log;
    PrefsStore store(dir.Path());

    EXPECT_FALSE(store.HasKey("music"));
    // Nothing was kept from the file, so there is nothing to write back. When some entries
    // survive, the store starts dirty instead.
    EXPECT_FALSE(store.Dirty());
    const auto warnings = log.Texts(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("moved to"), std::string::npos);
    EXPECT_NE(warnings[0].find("starts from defaults"), std::string::npos);

    const auto aside = AsideFiles(dir.Path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(TempFolder::ReadText(aside[0]), contents);
    // The file was moved, not copied; the name is free for the next flush.
    EXPECT_FALSE(fs::exists(dir / "prefs.json"));

    store.SetInt("music", 0);
    ASSERT_TRUE(store.Flush());
    // Zero is also what GetInt gives for a missing key when no default is passed, so the read uses
    // 5 as its default to prove that the 0 was stored.
    EXPECT_EQ(PrefsStore(dir.Path()).GetInt("music", 5), 0);
    EXPECT_EQ(AsideFiles(dir.Path()).size(), 1u);
  }
}

// Values of a type we never write are judged one by one: they are dropped,
// the good ones are kept, and the original is kept aside.
TEST(PrefsStore, EntriesOfUnexpectedTypesAreDroppedAndTheRestKept) {
  TempFolder dir;
  // The last two numbers lie just outside 32 bits: 4294967296 is 2^32 and -2147483649 is one below
  // the minimum. Cut down to 32 bits they would turn into 0 and 2147483647, so they must be
  // dropped and not narrowed. Three of the ten entries are good, which leaves the 7 named in the
  // warning.
  const std::string original =
      R"({"good": 5, "neg": -3, "text": "t", "float": 1.5, "bool": true, "null": null,)"
      R"( "list": [1], "object": {"a": 1}, "big": 4294967296, "small": -2147483649})";
  TempFolder::WriteText(dir / "prefs.json", original);
  LogCapture log;
  PrefsStore store(dir.Path());

  EXPECT_EQ(store.GetInt("good"), 5);
  EXPECT_EQ(store.GetInt("neg"), -3);
  EXPECT_EQ(store.GetString("text"), "t");
  for (const char* dropped : {"float", "bool", "null", "list", "object", "big", "small"}) {
    EXPECT_FALSE(store.HasKey(dropped)) << dropped;
  }
  const auto warnings = log.Texts(LogLevel::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("held 7 entries"), std::string::npos) << warnings[0];

  const auto aside = AsideFiles(dir.Path());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(TempFolder::ReadText(aside[0]), original);

  // The good entries go back to disk at the first end-of-frame flush.
  EXPECT_TRUE(store.Dirty());
  ASSERT_TRUE(store.FlushIfDirty());
  // The rewritten file holds just the three good entries; the dropped ones survive in the copy
  // moved aside.
  EXPECT_EQ(nlohmann::json::parse(TempFolder::ReadText(dir / "prefs.json")),
            nlohmann::json({{"good", 5}, {"neg", -3}, {"text", "t"}}));
}

TEST(PrefsStore, AFileThatCannotBeReadIsNeverWrittenOver) {
  TempFolder dir;
  // A regular file whose reading fails, even for root (see AtomicFileTest).
  fs::create_symlink("/proc/self/mem", dir / "prefs.json");
  LogCapture log;
  PrefsStore store(dir.Path());

  EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
  store.SetInt("music", 1);
  EXPECT_EQ(store.GetInt("music"), 1);
  // Since the contents could not be read, a write might destroy good data. The store therefore
  // refuses to save, while gets and sets go on in memory.
  EXPECT_FALSE(store.Flush());
  EXPECT_FALSE(store.FlushIfDirty());
  EXPECT_FALSE(store.Persistent());
  EXPECT_EQ(dropshaft::test::EntryKind(dir / "prefs.json"), "link to /proc/self/mem");
  // The two refused flushes added no error to the one logged at construction.
  EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
}

// Whatever sits where the file belongs, the start is normal: one warning
// naming the reason, the entry moved aside as it stood, defaults; and the
// next start is clean.
TEST(PrefsStore, HostileFilesAreMovedAsideOnceAndTheNextStartIsClean) {
  for (const auto& hostile : dropshaft::test::HostileFiles()) {
    SCOPED_TRACE(hostile.name);
    TempFolder dir;
    hostile.make(dir / "prefs.json");
    // Taken before the store is built, because building it moves the entry away.
    const std::string kind = dropshaft::test::EntryKind(dir / "prefs.json");
    {
      LogCapture log;
      PrefsStore store(dir.Path());
      EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
      const auto warnings = log.Texts(LogLevel::Warning);
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_NE(warnings[0].find("is damaged"), std::string::npos) << warnings[0];
      EXPECT_NE(warnings[0].find("starts from defaults"), std::string::npos) << warnings[0];
      EXPECT_FALSE(store.HasKey("k"));
      EXPECT_TRUE(store.Persistent());
      store.SetInt("music", 0);
      ASSERT_TRUE(store.Flush());
    }
    const auto aside = dropshaft::test::MovedAside(dir.Path(), "prefs.json");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(dropshaft::test::EntryKind(aside[0]), kind) << "moved as it stood";

    // A second capture, opened after the first has gone out of scope, so that it holds only what
    // the second start logs.
    LogCapture log;
    PrefsStore again(dir.Path());
    // The streamed text is evaluated only when the check fails, that is when there is at least one
    // line, so front() is not called on an empty list.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
    EXPECT_EQ(again.GetInt("music", 5), 0);
    EXPECT_EQ(dropshaft::test::MovedAside(dir.Path(), "prefs.json").size(), 1u);
  }
}

// Runs as root too: a folder under a regular file cannot be created by anyone.
TEST(PrefsStore, UnwritableFolderGivesOneErrorAndKeepsWorkingInMemory) {
  TempFolder dir;
  TempFolder::WriteText(dir / "blocker", "a file where a folder should be");
  const fs::path folder = dir / "blocker" / "dropshaft";
  LogCapture log;
  PrefsStore store(folder);

  store.SetInt("music", 0);
  EXPECT_FALSE(store.Flush());
  store.SetString("name", "n");
  EXPECT_FALSE(store.Flush());
  // Stands for five frames without a new change. They report failure but do not log again, which
  // the single error below confirms.
  for (int frame = 0; frame < 5; ++frame) EXPECT_FALSE(store.FlushIfDirty());

  const auto errors = log.Texts(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("cannot be saved"), std::string::npos);
  EXPECT_EQ(store.GetInt("music", 9), 0);
  EXPECT_EQ(store.GetString("name"), "n");
  // A failed flush leaves the store dirty, so the unsaved values still count as waiting to be
  // written.
  EXPECT_TRUE(store.Dirty());

  // Once the folder can be made, nothing set was lost. The end-of-frame
  // flush waits for a change before trying again; an explicit Flush retries.
  fs::remove(dir / "blocker");
  EXPECT_FALSE(store.FlushIfDirty());
  EXPECT_TRUE(store.Flush());
  PrefsStore reloaded(folder);
  EXPECT_EQ(reloaded.GetInt("music", 9), 0);
  EXPECT_EQ(reloaded.GetString("name"), "n");
  EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
}

TEST(PrefsStore, DirtyOnlyWhenTheContentsChange) {
  TempFolder dir;
  PrefsStore store(dir.Path());
  EXPECT_FALSE(store.Dirty());
  // True means that nothing is left unsaved, so a clean store succeeds without creating a file.
  EXPECT_TRUE(store.FlushIfDirty());
  EXPECT_FALSE(fs::exists(dir / "prefs.json")) << "nothing to write yet";

  store.SetInt("a", 1);
  EXPECT_TRUE(store.Dirty());
  EXPECT_TRUE(store.FlushIfDirty());
  EXPECT_FALSE(store.Dirty());

  // Writing what is already there, or deleting what is not, changes nothing.
  store.SetInt("a", 1);
  store.DeleteKey("missing");
  EXPECT_FALSE(store.Dirty());

  // The text "1" replaces the integer 1. The change of type alone makes the store dirty.
  store.SetString("a", "1");
  EXPECT_TRUE(store.Dirty());
  store.Flush();
  store.DeleteKey("a");
  EXPECT_TRUE(store.Dirty());
  store.Flush();
  store.DeleteAll();
  EXPECT_FALSE(store.Dirty()) << "already empty";
}

TEST(PrefsStore, FlushLeavesOnlyTheStoreFileInTheFolder) {
  TempFolder dir;
  PrefsStore store(dir.Path());
  for (int i = 0; i < 3; ++i) {
    // The value differs on each pass, so each flush has something to write. A temporary or
    // moved-aside file left by any of them would show up in the listing.
    store.SetInt("count", i);
    ASSERT_TRUE(store.Flush());
  }
  EXPECT_EQ(FileNames(dir.Path()), std::set<std::string>{"prefs.json"});
}

TEST(PrefsStore, FlushCreatesAMissingDataFolder) {
  TempFolder dir;
  // Two levels are missing, so creating only the last folder would not be enough.
  const fs::path folder = dir / "share" / "dropshaft";
  PrefsStore store(folder);
  store.SetInt("a", 1);
  ASSERT_TRUE(store.Flush());
  EXPECT_EQ(PrefsStore(folder).GetInt("a"), 1);
}

TEST(PrefsStore, InMemoryStoreWorksAndFlushesTrivially) {
  PrefsStore store;
  EXPECT_FALSE(store.Persistent());
  EXPECT_TRUE(store.FilePath().empty());
  store.SetInt("a", 1);
  EXPECT_TRUE(store.Dirty());
  // With no folder, a flush has nowhere to write, yet it succeeds and clears the dirty flag.
  // Persistent() is what tells such a store from one that saves.
  EXPECT_TRUE(store.Flush());
  EXPECT_FALSE(store.Dirty());
  EXPECT_EQ(store.GetInt("a"), 1);
}

TEST(PrefsStore, InvalidUtf8IsRepairedWithAWarningSoTheFileStaysJson) {
  TempFolder dir;
  LogCapture log;
  {
    PrefsStore store(dir.Path());
    // The literal is split because a hex escape takes in all the hex digits that follow, and "b"
    // is one of them.
    store.SetString("bad", std::string("a\xff" "b"));
    // The repair happens on setting, not on saving: the bad byte is already U+FFFD in memory, so a
    // reader sees the same text before and after a reload.
    EXPECT_EQ(store.GetString("bad"), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(log.Texts(LogLevel::Warning).size(), 1u);
    ASSERT_TRUE(store.Flush());
  }
  EXPECT_EQ(PrefsStore(dir.Path()).GetString("bad"), "a\xEF\xBF\xBD" "b");
}

}  // namespace

namespace {
// A folder that can be read but not written: what was stored is read, later
// changes stay in memory, and nothing tries (and fails) to write every frame.
TEST(PrefsStoreReadOnly, KeepsWhatItReadAndChangesOnlyInMemory) {
  dropshaft::test::TempFolder dir;
  {
    engine::PrefsStore first(dir.Path());
    first.SetInt("best", 42);
    ASSERT_TRUE(first.Flush());
  }
  const std::string before = dropshaft::test::TempFolder::ReadText(dir / "prefs.json");
  engine::LogCapture log;
  engine::PrefsStore store(dir.Path());
  // Called after construction, so the values on disk have already been loaded.
  store.KeepChangesInMemory();
  EXPECT_EQ(store.GetInt("best"), 42);
  store.SetInt("best", 43);
  // Here a flush that writes nothing is a success, unlike one on a folder that fails. A caller
  // that flushes each frame therefore sees no error.
  EXPECT_TRUE(store.FlushIfDirty());
  EXPECT_TRUE(store.Flush());
  EXPECT_EQ(store.GetInt("best"), 43);
  EXPECT_FALSE(store.Persistent());
  EXPECT_EQ(dropshaft::test::TempFolder::ReadText(dir / "prefs.json"), before);
  EXPECT_TRUE(log.Lines().empty()) << "the caller has said it once";
}
}  // namespace
