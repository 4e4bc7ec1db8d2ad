/*
 * Turns strings into cached SDL textures, choosing for each string a font file that has its
 * characters. Opening a cache loads whole font files into memory and gives each face a chain of
 * indices into files_. Get and Measure walk that chain through FileFor, then take the font of the
 * wanted size from FontAt, which opens it on first use. Textures live in a list ordered by last
 * use, with a hash index of iterators into it, so the two change together. Replace swaps the
 * fallback file and empties both.
 */
#include "engine/sdl/FontCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <utility>

#include "engine/base/Log.h"
#include "engine/base/PrintableText.h"
#include "engine/prefs/AtomicFile.h"

namespace engine {
namespace {
// Enough for every label of a screen and a few screens' worth of changing
// numbers; the least recently drawn go first.
constexpr std::size_t kMaxTextures = 512;
// The size each file is opened at on loading, which proves that it is a font. That handle stays in
// the file's sizes, where FileFor asks it which characters the file has.
constexpr int kProbeSize = 16;
// Far above any font a game ships (DejaVu Sans is 0.7 MB).
constexpr std::size_t kMaxFontBytes = 64u << 20;

// TTF_Init counts its calls, so the check keeps that count from growing with each cache opened.
bool EnsureTtf() {
  if (TTF_WasInit() > 0) return true;
  return TTF_Init() == 0;
}

std::string Joined(const std::vector<std::string>& paths) {
  std::string looked;
  for (const std::string& path : paths) looked += (looked.empty() ? "" : ", ") + OneLine(path);
  return looked.empty() ? std::string("nowhere") : looked;
}

// The characters of `utf8`, one at a time; a byte that starts no character
// is passed over (SDL_ttf draws nothing for it in any face).
template <typename Each>
bool EveryCharacter(std::string_view utf8, Each&& each) {
  // Decodes UTF-8 by the lead byte, stopping at the first character `each` refuses. Empty text
  // gives true.
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    // Continuation bytes met as a lead, and a sequence cut off by the end of the text, are skipped
    // byte by byte, so nothing is read past the end.
    if (length == 0 || i + static_cast<std::size_t>(length) > utf8.size()) {
      ++i;
      continue;
    }
    // The mask keeps the lead's payload bits, and each further byte adds six. For C3 A9, length is
    // 2, 0xC3 & 0x1F is 3, and (3 << 6) | 0x29 gives 0xE9.
    std::uint32_t c = length == 1 ? lead : lead & (0x7Fu >> length);
    for (int k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
    i += static_cast<std::size_t>(length);
    if (!each(c)) return false;
  }
  return true;
}
}  // namespace

// A variable that is set but empty counts as unset.
std::vector<std::string> FontSearch::Candidates() const {
  std::vector<std::string> out;
  if (!variable.empty())
    if (const char* env = std::getenv(variable.c_str()); env != nullptr && env[0] != '\0') out.emplace_back(env);
  out.insert(out.end(), paths.begin(), paths.end());
  return out;
}

FontSet FontSet::Game() {
  // Debian's folders first, then those of other distributions.
  return FontSet{
      .text = {.name = "Inter SemiBold",
               .variable = "DROPSHAFT_FONT",
               .paths = {"/usr/share/fonts/opentype/inter/Inter-SemiBold.otf", "/usr/share/fonts/OTF/Inter-SemiBold.otf",
                         "/usr/share/fonts/inter/Inter-SemiBold.otf",
                         "/usr/share/fonts/rsms-inter-fonts/Inter-SemiBold.otf"}},
      .display = {.name = "League Spartan Bold",
                  .variable = "DROPSHAFT_DISPLAY_FONT",
                  .paths = {"/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Bold.otf",
                            "/usr/share/fonts/OTF/LeagueSpartan-Bold.otf",
                            "/usr/share/fonts/league-spartan/LeagueSpartan-Bold.otf"}},
      .fallback = {.name = "DejaVu Sans",
                   .variable = {},
                   .paths = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/TTF/DejaVuSans.ttf",
                             "/usr/share/fonts/dejavu/DejaVuSans.ttf",
                             "/usr/share/fonts/dejavu-sans-fonts/DejaVuSans.ttf",
                             "/usr/local/share/fonts/DejaVuSans.ttf"}},
  };
}

// Each step mixes a field into the hash so far. It may use only what Key's equality compares, or
// equal keys could land in different buckets.
std::size_t FontCache::KeyHash::operator()(const Key& k) const {
  std::size_t h = std::hash<std::string>{}(k.text);
  h ^= std::hash<const void*>{}(k.renderer) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  h ^= std::hash<int>{}(k.size) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  h ^= std::hash<std::uint32_t>{}(k.rgb) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  h ^= std::hash<int>{}(k.file) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h;
}

// The fonts read from their file's bytes, so they are closed here, before the members holding
// those bytes are destroyed.
FontCache::~FontCache() {
  for (Entry& e : entries_) SDL_DestroyTexture(e.value.texture);
  for (auto& file : files_)
    for (auto& [size, font] : file->sizes)
      if (font != nullptr) TTF_CloseFont(font);
}

TTF_Font* FontCache::OpenAt(File& file, int pixelSize) {
  // SDL reads the bytes in place without a copy, so file.bytes must neither change nor move while
  // a font is open. The cast fits because files are at most kMaxFontBytes long. The 1 below hands
  // the stream to SDL_ttf, which closes it even when opening fails.
  SDL_RWops* rw = SDL_RWFromConstMem(file.bytes.data(), static_cast<int>(file.bytes.size()));
  return rw != nullptr ? TTF_OpenFontRW(rw, 1, pixelSize) : nullptr;
}

std::unique_ptr<FontCache::File> FontCache::Load(const std::string& path) {
  // Read whole, and only when it is a regular file: a named pipe or a
  // device named as the font is passed over at once, never waited on.
  auto file = std::make_unique<File>();
  // The reason is dropped: a candidate that fails is no error while others are left to try.
  std::string error;
  if (AtomicFile::Read(path, file->bytes, error, kMaxFontBytes) != AtomicFile::ReadStatus::Ok) return nullptr;
  file->path = path;
  TTF_Font* probe = OpenAt(*file, kProbeSize);
  if (probe == nullptr) return nullptr;
  file->sizes[kProbeSize] = probe;
  return file;
}

std::unique_ptr<FontCache> FontCache::Open(const FontSet& set) {
  if (!EnsureTtf()) {
    Log::Error(std::string("Cannot start the font library, text will not be drawn: ") + TTF_GetError());
    return nullptr;
  }
  // The constructor is private, so std::make_unique cannot be used.
  std::unique_ptr<FontCache> cache(new FontCache());
  // Each face's first candidate that opens, or none (-1).
  const auto find = [&cache](const FontSearch& search) {
    for (const std::string& path : search.Candidates()) {
      if (auto file = Load(path)) {
        cache->files_.push_back(std::move(file));
        return static_cast<int>(cache->files_.size()) - 1;
      }
    }
    return -1;
  };
  const int text = find(set.text);
  const int display = find(set.display);
  const int fallback = find(set.fallback);
  if (text < 0 && display < 0 && fallback < 0) {
    std::vector<std::string> looked = set.text.Candidates();
    for (const FontSearch* s : {&set.display, &set.fallback})
      for (const std::string& path : s->Candidates()) looked.push_back(path);
    Log::Error("No font found (looked in: " + Joined(looked) + "; set DROPSHAFT_FONT to a font file); text will not be drawn");
    return nullptr;
  }

  // A variable that names no font, while the face was found elsewhere.
  for (const auto& [search, found] : {std::pair{&set.text, text}, std::pair{&set.display, display}}) {
    // A face found nowhere is left to the next warning, whose list of places includes the
    // variable's file.
    if (found < 0 || search->variable.empty()) continue;
    // The variable's file is tried first, so a face loaded from another path means that file
    // failed to load.
    const char* env = std::getenv(search->variable.c_str());
    if (env != nullptr && env[0] != '\0' && cache->files_[found]->path != env)
      Log::Warning(search->variable + " names " + OneLine(env) + ", which is not a font that can be read; using " +
                   OneLine(cache->files_[found]->path));
  }

  // A missing face is drawn in the fallback, else in the other face.
  const int textFile = text >= 0 ? text : fallback >= 0 ? fallback : display;
  // With text at 0, display missing and the fallback at 1, textFile is 0 and displayFile is 1.
  const int displayFile = display >= 0 ? display : fallback >= 0 ? fallback : textFile;
  std::vector<std::string> missing, looked;
  for (const auto& [search, found] : {std::pair{&set.text, text}, std::pair{&set.display, display}}) {
    if (found >= 0) continue;
    missing.push_back(search->name);
    for (const std::string& path : search->Candidates()) looked.push_back(path);
  }
  if (!missing.empty()) {
    const std::string names = missing.size() == 1 ? "Font " + missing[0] : "Fonts " + missing[0] + " and " + missing[1];
    // When both faces are missing, both are drawn in the fallback, so one path speaks for the two.
    const std::string& standIn = cache->files_[text < 0 ? textFile : displayFile]->path;
    Log::Warning(names + " not found (looked in: " + Joined(looked) + "); drawing " +
                 (missing.size() == 1 ? "its" : "their") + " text in " + OneLine(standIn));
  }

  // What a face lacks comes from the text face, then from the fallback.
  const auto chain = [&](int own) {
    // Duplicates are left out. With files 0, 1 and 2 for text, display and fallback, the chains
    // are {0, 2} and {1, 0, 2}.
    std::vector<int> files{own};
    for (int f : {textFile, fallback})
      if (f >= 0 && std::find(files.begin(), files.end(), f) == files.end()) files.push_back(f);
    return files;
  };
  cache->chains_[static_cast<int>(FontFace::Text)] = chain(textFile);
  cache->chains_[static_cast<int>(FontFace::Display)] = chain(displayFile);
  cache->fallback_ = fallback;
  return cache;
}

std::unique_ptr<FontCache> FontCache::OpenFirst(const std::vector<std::string>& paths) {
  if (!EnsureTtf()) {
    Log::Error(std::string("Cannot start the font library, text will not be drawn: ") + TTF_GetError());
    return nullptr;
  }
  for (const std::string& path : paths) {
    auto file = Load(path);
    if (!file) continue;
    std::unique_ptr<FontCache> cache(new FontCache());
    cache->files_.push_back(std::move(file));
    // Both faces share file 0, which is also the fallback, so Replace changes the font of both.
    cache->chains_[0] = cache->chains_[1] = {0};
    cache->fallback_ = 0;
    return cache;
  }
  Log::Error("No font found (looked in: " + Joined(paths) + "; set DROPSHAFT_FONT to a font file); text will not be drawn");
  return nullptr;
}

// The reference points into the loaded file, so it ends when Replace swaps that file out.
const std::string& FontCache::Path(FontFace face) const {
  return files_[chains_[static_cast<int>(face)].front()]->path;
}

// The new font is read and opened before anything in use is touched, so a failure leaves the cache
// as it was. On success, textures handed out earlier are destroyed.
bool FontCache::Replace(const std::string& path) {
  std::string error;
  auto file = std::make_unique<File>();
  if (AtomicFile::Read(path, file->bytes, error, kMaxFontBytes) != AtomicFile::ReadStatus::Ok) {
    Log::Warning("The font " + OneLine(path) + " cannot be read (" + OneLine(error) + "); the fonts in use stay");
    return false;
  }
  file->path = path;
  TTF_Font* probe = OpenAt(*file, kProbeSize);
  if (probe == nullptr) {
    Log::Warning("The font " + OneLine(path) + " is not a font SDL_ttf can read; the fonts in use stay");
    return false;
  }
  file->sizes[kProbeSize] = probe;
  // Keys name a file by its index, and the new font may take over an old index, so kept textures
  // would go on showing the old glyphs.
  for (Entry& e : entries_) SDL_DestroyTexture(e.value.texture);
  entries_.clear();
  index_.clear();
  if (fallback_ >= 0) {
    for (auto& [size, font] : files_[fallback_]->sizes)
      if (font != nullptr) TTF_CloseFont(font);
    // This frees the old bytes, so the fonts reading them had to be closed first.
    files_[fallback_] = std::move(file);
  } else {
    // Appending leaves the indices already in the chains valid, and the new file becomes the last
    // choice of each face.
    files_.push_back(std::move(file));
    fallback_ = static_cast<int>(files_.size()) - 1;
    for (auto& chain : chains_) chain.push_back(fallback_);
  }
  return true;
}

const std::string& FontCache::PathFor(std::string_view utf8, FontFace face) {
  return files_[FileFor(utf8, face)]->path;
}

int FontCache::FileFor(std::string_view utf8, FontFace face) {
  const std::vector<int>& chain = chains_[static_cast<int>(face)];
  for (int file : chain) {
    TTF_Font* probe = files_[file]->sizes[kProbeSize];
    if (probe == nullptr) continue;
    // Control characters such as a newline count as present, since they should not push a string
    // to another font.
    if (EveryCharacter(utf8, [probe](std::uint32_t c) { return c < 0x20 || TTF_GlyphIsProvided32(probe, c) != 0; }))
      return file;
  }
  return chain.front();
}

TTF_Font* FontCache::FontAt(int file, int pixelSize) {
  File& f = *files_[file];
  if (auto it = f.sizes.find(pixelSize); it != f.sizes.end()) return it->second;
  TTF_Font* font = OpenAt(f, pixelSize);
  // Remember failures too, so a broken size is reported once, not every frame.
  if (font == nullptr) Log::Error("Cannot open the font at size " + std::to_string(pixelSize) + ": " + TTF_GetError());
  f.sizes[pixelSize] = font;
  return font;
}

FontCache::TextTexture FontCache::Get(SDL_Renderer* renderer, std::string_view utf8, int pixelSize,
                                      std::uint32_t rgb, FontFace face) {
  if (utf8.empty() || pixelSize <= 0 || renderer == nullptr) return {};
  // Bits above the colour would otherwise make separate entries for the same picture.
  rgb &= 0xFFFFFFu;
  const int file = FileFor(utf8, face);
  // The key holds the file rather than the face, so two faces drawn from one file share a texture.
  // Its copy of the text also gives SDL_ttf the terminating zero a string_view may lack.
  Key key{renderer, pixelSize, rgb, file, std::string(utf8)};
  if (auto it = index_.find(key); it != index_.end()) {
    // Splicing moves the node to the front without invalidating iterators, so the index needs no
    // update.
    entries_.splice(entries_.begin(), entries_, it->second);
    return it->second->value;
  }
  TTF_Font* font = FontAt(file, pixelSize);
  if (font == nullptr) return {};
  // The narrowing casts keep the low byte of each shift: 0xFF8000 gives 255, 128, 0.
  const SDL_Color color{static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb), 255};
  SDL_Surface* surface = TTF_RenderUTF8_Blended(font, key.text.c_str(), color);
  if (surface == nullptr) return {};
  TextTexture value{SDL_CreateTextureFromSurface(renderer, surface), surface->w, surface->h};
  SDL_FreeSurface(surface);
  // Nothing is stored on failure, so the next call tries again.
  if (value.texture == nullptr) return {};
  SDL_SetTextureBlendMode(value.texture, SDL_BLENDMODE_BLEND);

  // The key is copied here because the index takes the original by move below.
  entries_.push_front(Entry{key, value});
  index_.emplace(std::move(key), entries_.begin());
  // The new entry is at the front, so it is not the one dropped. A texture from an earlier call
  // may be, so callers should not hold on to one across later calls.
  while (entries_.size() > kMaxTextures) {
    SDL_DestroyTexture(entries_.back().value.texture);
    index_.erase(entries_.back().key);
    entries_.pop_back();
  }
  return value;
}

std::pair<int, int> FontCache::Measure(std::string_view utf8, int pixelSize, FontFace face) {
  // The file is chosen as in Get, so the size matches what is drawn. Empty text has no width but
  // keeps the font's line height.
  const int file = FileFor(utf8, face);
  TTF_Font* font = FontAt(file, pixelSize);
  if (font == nullptr || utf8.empty()) return {0, font != nullptr ? TTF_FontHeight(font) : 0};
  int w = 0, h = 0;
  if (TTF_SizeUTF8(font, std::string(utf8).c_str(), &w, &h) != 0) return {0, 0};
  return {w, h};
}

void FontCache::ForgetRenderer(SDL_Renderer* renderer) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->key.renderer == renderer) {
      SDL_DestroyTexture(it->value.texture);
      // The index entry goes first, while the key in the list node still exists. Fonts stay open,
      // as they belong to no renderer.
      index_.erase(it->key);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine
