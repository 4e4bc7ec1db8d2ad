#include "game/replay/Replay.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/prefs/AtomicFile.h"
#include "engine/prefs/UniqueKeys.h"
#include "engine/base/PrintableText.h"
#include "game/replay/InputTrack.h"
#include "game/replay/RunSeeds.h"

namespace dropshaft {
namespace {

using Json = nlohmann::json;

constexpr std::string_view FormatName = "dropshaft-replay";
constexpr std::int64_t MaxCount = std::int64_t{1} << 40;

// A field that breaks the rules; the message names the field.
struct BadField {
  std::string message;
};

[[noreturn]] void Bad(std::string message) { throw BadField{std::move(message)}; }

const Json& Field(const Json& object, const char* name) {
  const auto it = object.find(name);
  if (it == object.end()) Bad(fmt::format("the field {} is missing", name));
  return *it;
}

std::int64_t Whole(const Json& object, const char* name, std::int64_t lo, std::int64_t hi) {
  const Json& v = Field(object, name);
  std::int64_t value = 0;
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(hi)) Bad(fmt::format("{} is out of range", name));
    value = static_cast<std::int64_t>(u);
  } else if (v.is_number_integer()) {
    value = v.get<std::int64_t>();
  } else {
    Bad(fmt::format("{} is not a whole number", name));
  }
  if (value < lo || value > hi) Bad(fmt::format("{} is out of range", name));
  return value;
}

const std::string& Text(const Json& object, const char* name, std::size_t maxLength) {
  const Json& v = Field(object, name);
  if (!v.is_string()) Bad(fmt::format("{} is not a text", name));
  const auto& s = v.get_ref<const std::string&>();
  if (s.size() > maxLength) Bad(fmt::format("{} is too long", name));
  return s;
}

const Json& Object(const Json& object, const char* name) {
  const Json& v = Field(object, name);
  if (!v.is_object()) Bad(fmt::format("{} is not an object", name));
  return v;
}

std::string AdsName(const RunSettings& s) {
  if (!s.adsSupported) return "unsupported";
  return s.adsFail ? "fail" : "local";
}

std::optional<RunEnd> EndNamed(const std::string& name) {
  for (RunEnd end : {RunEnd::Menu, RunEnd::Restart, RunEnd::Cut})
    if (name == RunEndName(end)) return end;
  return std::nullopt;
}

// A replay's input as its document holds it: the texts of its channels,
// read where they lie (a long run's texts are most of the document), and
// how many frames its track has.
struct InputTexts {
  std::map<std::string, std::string_view> channels;
  std::size_t frames = 0;
};

// Every field of the document into `r` but the input, whose texts it gives.
InputTexts ParseHead(const Json& doc, Replay& r, std::string* versionOut) {
  if (!doc.is_object()) Bad("the document is not a JSON object");
  if (Text(doc, "format", 64) != FormatName) Bad("the document is not a replay");
  r.gameVersion = Text(doc, "version", 64);
  if (versionOut != nullptr) *versionOut = r.gameVersion;
  const auto format = Whole(doc, "formatVersion", 0, 1000);
  if (format == 1)
    Bad("the replay is of format 1, recorded before this game's input steps, continues and run score changed, "
        "so it cannot play out as it was recorded");
  if (format != Replay::FormatVersion) Bad("the replay's layout is not one this game reads");
  const Json& seed = Field(doc, "seed");
  if (!seed.is_number_unsigned() && !(seed.is_number_integer() && seed.get<std::int64_t>() >= 0))
    Bad("seed is not a whole number from 0 to 2^64-1");
  r.seed = seed.get<std::uint64_t>();
  if (doc.contains("daily")) {
    const std::string& date = Text(doc, "daily", 10);
    const auto day = ParseDate(date);
    if (!day) Bad("daily is not a date YYYY-MM-DD");
    // A daily run is the shaft of its date and no other: the label must
    // name the date whose seed the run played.
    if (r.seed != RunSeeds::Daily(*day)) Bad(fmt::format("seed is not the daily shaft's seed of {}", date));
    r.daily = date;
  }
  r.score = static_cast<int>(Whole(doc, "score", 0, std::numeric_limits<std::int32_t>::max()));
  if (doc.contains("player")) {
    r.player = Text(doc, "player", Replay::MaxPlayerNameBytes);
    if (!engine::IsOneLine(r.player)) Bad("player is not one line of printable text");
  }
  if (doc.contains("steeringHint")) {
    const Json& hint = doc["steeringHint"];
    if (!hint.is_boolean()) Bad("steeringHint is not true or false");
    r.steeringHint = hint.get<bool>();
  }

  const Json& settings = Object(doc, "settings");
  r.settings.inputMode = static_cast<InputMode>(Whole(settings, "inputMode", 0, 1));
  r.settings.tiltSensitivity = static_cast<TiltSensivity>(Whole(settings, "tiltSensitivity", 0, 2));
  const Json& keys = Field(settings, "desktopKeys");
  if (!keys.is_boolean()) Bad("desktopKeys is not true or false");
  r.settings.desktopKeys = keys.get<bool>();
  const Json& screen = Field(settings, "screen");
  if (!screen.is_array() || screen.size() != 2 || !screen[0].is_number_integer() || !screen[1].is_number_integer())
    Bad("screen is not [width, height]");
  const auto w = screen[0].get<std::int64_t>();
  const auto h = screen[1].get<std::int64_t>();
  if (!RunSettings::ScreenFits(w, h))
    Bad(fmt::format("screen is not a screen of a phone or a desktop (each side {} to {} pixels, at most {} pixels)",
                    RunSettings::MinScreenSide, RunSettings::MaxScreenSide, RunSettings::MaxScreenPixels));
  r.settings.screenWidth = static_cast<int>(w);
  r.settings.screenHeight = static_cast<int>(h);
  if (settings.contains("safeArea")) {
    // Absent: no insets, as every run recorded before the field was.
    const Json& area = settings["safeArea"];
    if (!area.is_array() || area.size() != 4 ||
        !std::all_of(area.begin(), area.end(), [](const Json& v) { return v.is_number_integer(); }))
      Bad("safeArea is not [top, right, bottom, left] in whole pixels");
    const auto inset = [&](std::size_t i) { return area[i].get<std::int64_t>(); };
    const auto fits = [&](std::size_t i, std::int64_t side) {
      return inset(i) >= 0 && inset(i) <= side / RunSettings::MaxInsetDivisor;
    };
    if (!fits(0, h) || !fits(1, w) || !fits(2, h) || !fits(3, w))
      Bad("safeArea is not a safe area of the screen (each inset 0 to an eighth of its side)");
    r.settings.safeArea = {static_cast<float>(inset(0)), static_cast<float>(inset(1)), static_cast<float>(inset(2)),
                           static_cast<float>(inset(3))};
  }
  const std::string& ads = Text(settings, "ads", 16);
  if (ads != "local" && ads != "unsupported" && ads != "fail") Bad("ads is not local, unsupported or fail");
  r.settings.adsSupported = ads != "unsupported";
  r.settings.adsFail = ads == "fail";

  const Json& run = Object(doc, "run");
  r.result.frames = Whole(run, "frames", 0, static_cast<std::int64_t>(InputTrack::MaxFrames));
  r.result.rows = Whole(run, "rows", 0, MaxCount);
  r.result.score = r.score;
  r.result.combo = static_cast<int>(Whole(run, "combo", 0, std::numeric_limits<std::int32_t>::max()));
  r.result.lost = static_cast<int>(Whole(run, "lost", 0, std::numeric_limits<std::int32_t>::max()));
  r.result.continues = static_cast<int>(Whole(run, "continues", 0, std::numeric_limits<std::int32_t>::max()));
  r.result.pauses = static_cast<int>(Whole(run, "pauses", 0, std::numeric_limits<std::int32_t>::max()));
  const auto end = EndNamed(Text(run, "end", 16));
  if (!end) Bad("end is not menu, restart or cut");
  r.result.end = *end;
  const std::string& check = Text(run, "check", 16);
  std::uint64_t checkValue = 0;
  const auto [ptr, ec] = std::from_chars(check.data(), check.data() + check.size(), checkValue, 16);
  if (check.size() != 16 || ec != std::errc() || ptr != check.data() + check.size())
    Bad("check is not 16 hexadecimal digits");
  r.result.check = checkValue;

  const Json& input = Object(doc, "input");
  InputTexts texts;
  texts.frames = static_cast<std::size_t>(Whole(input, "frames", 1, static_cast<std::int64_t>(InputTrack::MaxFrames) + 1));
  if (static_cast<std::int64_t>(texts.frames) != r.result.frames + 1)
    Bad("input.frames is not one more than run.frames (the lead frame and the run's)");
  const Json& channels = Object(input, "channels");
  for (const auto& [name, text] : channels.items()) {
    if (!text.is_string()) Bad("an input channel is not a text");
    texts.channels.emplace(name, text.get_ref<const std::string&>());
  }
  return texts;
}

Replay Parse(const Json& doc, std::string* versionOut) {
  Replay r;
  const InputTexts texts = ParseHead(doc, r, versionOut);
  std::string error;
  auto track = InputTrack::DecodeViews(texts.channels, texts.frames, error);
  if (!track) Bad(error);
  // The lead frame is the track's first; the run's frames are the rest,
  // taken from the track rather than copied (a long run holds much input).
  r.lead = track->First();
  r.frames = std::move(*track).WithoutFirstFrame();
  return r;
}

}  // namespace

bool RunSettings::SafeAreaFits(const engine::Insets& insets, int width, int height) {
  const auto fits = [](float inset, int side) {
    return inset >= 0.0f && inset == std::floor(inset) && inset <= static_cast<float>(side / MaxInsetDivisor);
  };
  return fits(insets.top, height) && fits(insets.right, width) && fits(insets.bottom, height) &&
         fits(insets.left, width);
}

engine::Insets RunSettings::FitSafeArea(const engine::Insets& insets, int width, int height) {
  const auto fit = [](float inset, int side) {
    const float whole = std::isfinite(inset) ? std::round(inset) : 0.0f;
    return std::clamp(whole, 0.0f, static_cast<float>(side / MaxInsetDivisor));
  };
  return {fit(insets.top, height), fit(insets.right, width), fit(insets.bottom, height), fit(insets.left, width)};
}

bool RunSettings::PlaysAlike(const RunSettings& other) const {
  RunSettings same = other;
  same.safeArea = safeArea;
  return same == *this;
}

std::string RunReport::Line() const {
  return fmt::format("run frames={} rows={} score={} combo={} lost={} continues={} pauses={} end={} check={:016x}",
                     frames, rows, score, combo, lost, continues, pauses, RunEndName(end), check);
}

const char* RunEndName(RunEnd end) {
  switch (end) {
    case RunEnd::Menu:
      return "menu";
    case RunEnd::Restart:
      return "restart";
    case RunEnd::Cut:
      return "cut";
  }
  return "cut";
}

namespace {

// The document of `r` but its input.
Json HeadDocument(const Replay& r) {
  const RunSettings& settings = r.settings;
  const RunReport& result = r.result;
  Json doc = Json::object();
  doc["format"] = FormatName;
  doc["formatVersion"] = Replay::FormatVersion;
  doc["version"] = r.gameVersion;
  doc["seed"] = r.seed;
  if (r.daily) doc["daily"] = *r.daily;
  doc["score"] = r.score;
  // Written only when set, so the runs of every other kind keep the
  // document they always had.
  if (r.steeringHint) doc["steeringHint"] = true;
  if (!r.player.empty()) doc["player"] = r.player;
  doc["settings"] = {{"inputMode", static_cast<int>(settings.inputMode)},
                     {"tiltSensitivity", static_cast<int>(settings.tiltSensitivity)},
                     {"desktopKeys", settings.desktopKeys},
                     {"screen", {settings.screenWidth, settings.screenHeight}},
                     {"ads", AdsName(settings)}};
  // Only a screen with insets says so: a desktop's runs keep their document.
  if (settings.safeArea != engine::Insets{}) {
    const engine::Insets& a = settings.safeArea;
    doc["settings"]["safeArea"] = {std::lround(a.top), std::lround(a.right), std::lround(a.bottom), std::lround(a.left)};
  }
  doc["run"] = {{"frames", result.frames},       {"rows", result.rows},
                {"combo", result.combo},         {"lost", result.lost},
                {"continues", result.continues}, {"pauses", result.pauses},
                {"end", RunEndName(result.end)}, {"check", fmt::format("{:016x}", result.check)}};
  return doc;
}

// The text of a document, as nlohmann::json's dump(1) lays it out: a
// member or item on a line of its own, indented one space a level, an empty
// object as {}. Keys are given in the order dump sorts them in.
class DocumentWriter {
 public:
  // `indent` spaces a level; `replace`: a text that is not UTF-8 is written
  // with replacement characters rather than refused.
  DocumentWriter(std::size_t reserve, std::size_t indent, bool replace) : indent_(indent), replace_(replace) {
    out_.reserve(reserve);
  }
  void Open(char bracket) {
    out_ += bracket;
    ++depth_;
    empty_ = true;
  }
  void Close(char bracket) {
    --depth_;
    if (!empty_) {
      out_ += '\n';
      out_.append(depth_ * indent_, ' ');
    }
    out_ += bracket;
    empty_ = false;
  }
  DocumentWriter& Key(std::string_view key) {
    Item();
    out_ += '"';
    out_ += key;
    out_ += "\": ";
    return *this;
  }
  void Item() {
    out_ += empty_ ? "\n" : ",\n";
    out_.append(depth_ * indent_, ' ');
    empty_ = false;
  }
  void Number(std::int64_t v) { out_ += fmt::format_int(v).str(); }
  void Unsigned(std::uint64_t v) { out_ += fmt::format_int(v).str(); }
  void Bool(bool v) { out_ += v ? "true" : "false"; }
  // A text that needs no escape (a name of ours, a channel's digits).
  void Plain(std::string_view text) {
    out_ += '"';
    out_ += text;
    out_ += '"';
  }
  // Any text, escaped as dump escapes it.
  void Text(const std::string& text) {
    out_ += replace_ ? Json(text).dump(-1, ' ', false, Json::error_handler_t::replace) : Json(text).dump();
  }
  std::string Finish() {
    out_ += '\n';
    return std::move(out_);
  }

 private:
  std::string out_;
  std::size_t depth_ = 0;
  std::size_t indent_;
  bool replace_;
  bool empty_ = true;
};

// The text of the document ToDocument makes, written straight out rather
// than through the document (most of a replay is its channels' texts, which
// dump would read character by character for escapes they never need).
// How a text is laid out: a replay file's (ToJson) or a store's (ToStoreText).
struct Layout {
  std::size_t indent;
  bool replace;
};
constexpr Layout FileLayout{1, false};
constexpr Layout StoreLayout{2, true};

std::string DocumentText(const Replay& r, std::size_t trackFrames, const std::map<std::string, std::string>& channels,
                         Layout layout = FileLayout) {
  std::size_t size = 1024 + r.player.size() + r.gameVersion.size();
  for (const auto& [name, text] : channels) size += name.size() + text.size() + 8 + 4 * layout.indent;
  DocumentWriter w(size, layout.indent, layout.replace);
  const RunSettings& settings = r.settings;
  const RunReport& result = r.result;
  w.Open('{');
  if (r.daily) w.Key("daily").Text(*r.daily);
  w.Key("format").Plain(FormatName);
  w.Key("formatVersion").Number(Replay::FormatVersion);
  w.Key("input").Open('{');
  w.Key("channels").Open('{');
  for (const auto& [name, text] : channels) w.Key(name).Plain(text);
  w.Close('}');
  w.Key("frames").Unsigned(trackFrames);
  w.Close('}');
  if (!r.player.empty()) w.Key("player").Text(r.player);
  w.Key("run").Open('{');
  w.Key("check").Plain(fmt::format("{:016x}", result.check));
  w.Key("combo").Number(result.combo);
  w.Key("continues").Number(result.continues);
  w.Key("end").Plain(RunEndName(result.end));
  w.Key("frames").Number(result.frames);
  w.Key("lost").Number(result.lost);
  w.Key("pauses").Number(result.pauses);
  w.Key("rows").Number(result.rows);
  w.Close('}');
  w.Key("score").Number(r.score);
  w.Key("seed").Unsigned(r.seed);
  w.Key("settings").Open('{');
  w.Key("ads").Plain(AdsName(settings));
  w.Key("desktopKeys").Bool(settings.desktopKeys);
  w.Key("inputMode").Number(static_cast<int>(settings.inputMode));
  if (settings.safeArea != engine::Insets{}) {
    const engine::Insets& a = settings.safeArea;
    w.Key("safeArea").Open('[');
    for (const float inset : {a.top, a.right, a.bottom, a.left}) {
      w.Item();
      w.Number(std::lround(inset));
    }
    w.Close(']');
  }
  w.Key("screen").Open('[');
  for (const int side : {settings.screenWidth, settings.screenHeight}) {
    w.Item();
    w.Number(side);
  }
  w.Close(']');
  w.Key("tiltSensitivity").Number(static_cast<int>(settings.tiltSensitivity));
  w.Close('}');
  if (r.steeringHint) w.Key("steeringHint").Bool(true);
  w.Key("version").Text(r.gameVersion);
  w.Close('}');
  return w.Finish();
}

// The channels of a replay's track: its lead frame as a tape keeps it (no
// more touches than a frame keeps), then its run's frames, not copied.
std::map<std::string, std::string> TrackChannels(const Replay& r) {
  return InputTrack::Encode(engine::InputTape{r.lead}.First(), r.frames);
}

}  // namespace

std::string Replay::ToJson() const { return DocumentText(*this, 1 + frames.Frames(), TrackChannels(*this)); }

std::string Replay::ToStoreText() const {
  return DocumentText(*this, 1 + frames.Frames(), TrackChannels(*this), StoreLayout);
}

nlohmann::json Replay::ToDocument() const {
  Json doc = HeadDocument(*this);
  doc["input"] = {{"frames", 1 + frames.Frames()}, {"channels", TrackChannels(*this)}};
  return doc;
}

std::optional<Replay> Replay::FromJson(std::string_view text, std::string& error) {
  return FromJson(text, error, nullptr);
}

namespace {

// Parses a replay's text into `doc`; false with `error` when it is no
// document a replay can be. (Not an optional of the document: the JSON type
// converts to nearly anything, an optional of itself included.)
bool ParseDocument(std::string_view text, Json& doc, std::string& error) {
  if (text.size() > Replay::MaxFileBytes) {
    error = fmt::format("the replay is larger than {} bytes", Replay::MaxFileBytes);
    return false;
  }
  // The parser would take a NUL byte as the end of its input.
  if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
    error = fmt::format("the replay is not valid JSON (a NUL byte at byte {})", nul);
    return false;
  }
  struct TooDeep {};
  engine::UniqueKeys keys;
  auto unique = keys.Callback();
  try {
    doc = Json::parse(text, [&unique](int depth, Json::parse_event_t event, Json& parsed) {
      if (depth > Replay::MaxDepth) throw TooDeep{};
      return unique(depth, event, parsed);
    });
  } catch (const TooDeep&) {
    error = fmt::format("the replay nests deeper than {} levels", Replay::MaxDepth);
    return false;
  } catch (const Json::exception& e) {
    error = fmt::format("the replay is not valid JSON ({})", engine::OneLine(e.what()));
    return false;
  }
  // Another reader of the same file could take the other value of such a key.
  if (keys.Duplicated()) {
    error = "the replay names one field twice in an object";
    return false;
  }
  return true;
}

// What `read` gives, or nothing with `error` when the document breaks a
// rule of its fields.
template <class Read>
auto Reading(std::string& error, Read&& read) -> std::optional<decltype(read())> {
  try {
    return read();
  } catch (const BadField& bad) {
    // Messages may quote the file (a channel's name): one printable line.
    error = engine::OneLine(bad.message, 2 * engine::DefaultMaxLineValue);
  } catch (const Json::exception& e) {
    error = fmt::format("the replay could not be read ({})", engine::OneLine(e.what()));
  }
  return std::nullopt;
}

}  // namespace

std::optional<Replay> Replay::FromJson(std::string_view text, std::string& error, std::string* versionOut) {
  Json doc;
  if (!ParseDocument(text, doc, error)) return std::nullopt;
  return FromDocument(doc, error, versionOut);
}

std::optional<Replay> Replay::FromDocument(const nlohmann::json& doc, std::string& error, std::string* versionOut) {
  return Reading(error, [&] { return Parse(doc, versionOut); });
}

std::optional<CanonicalReplay> Replay::Canonical(std::string_view text, std::string& error, std::string* versionOut) {
  Json doc;
  if (!ParseDocument(text, doc, error)) return std::nullopt;
  return Reading(error, [&] {
    CanonicalReplay out;
    const InputTexts texts = ParseHead(doc, out.head, versionOut);
    auto channels = InputTrack::Canonical(texts.channels, texts.frames, error);
    if (!channels) Bad(error);
    out.text = DocumentText(out.head, texts.frames, *channels);
    return out;
  });
}

std::optional<Replay> Replay::ReadFile(const std::filesystem::path& path, std::string& error, bool* missing,
                                       std::string* versionOut) {
  if (missing != nullptr) *missing = false;
  // Only a regular file of at most MaxFileBytes is read: a pipe, a device or
  // a file growing without end is refused before it could stall us.
  std::string text;
  std::string readError;
  switch (engine::AtomicFile::Read(path, text, readError, MaxFileBytes)) {
    case engine::AtomicFile::ReadStatus::Ok:
      break;
    case engine::AtomicFile::ReadStatus::Missing:
      if (missing != nullptr) *missing = true;
      error = fmt::format("there is no file {}", engine::OneLine(path.string()));
      return std::nullopt;
    case engine::AtomicFile::ReadStatus::Rejected:
    case engine::AtomicFile::ReadStatus::Failed:
      error = readError;
      return std::nullopt;
  }
  Json doc;
  if (!ParseDocument(text, doc, error)) return std::nullopt;
  // The document holds what the replay says now. (Assigning an empty
  // string would keep the buffer: only a swap gives it back.)
  std::string().swap(text);
  return FromDocument(doc, error, versionOut);
}

bool Replay::WriteFile(const std::filesystem::path& path, std::string& error) const {
  return engine::AtomicFile::WriteExport(path, ToJson(), error);
}

}  // namespace dropshaft
