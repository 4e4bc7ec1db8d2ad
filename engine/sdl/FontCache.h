#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/Painter.h"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace engine {

// Where one face of the game's type is looked for: its name for the log,
// the environment variable that names its file instead (looked at first),
// and the usual places of Linux distributions.
struct FontSearch {
  std::string name;
  std::string variable;  // empty: none
  std::vector<std::string> paths;

  // The variable's file (when set), then the paths.
  std::vector<std::string> Candidates() const;
};

// The game's type: a text face for captions and a display face for the
// logo and the score, both under an open font licence from Debian's font
// packages, and DejaVu Sans, the font of old, for any character the two
// lack (a name in another script) and in place of a face that is missing.
struct FontSet {
  FontSearch text;
  FontSearch display;
  FontSearch fallback;

  // Inter SemiBold (fonts-inter, DROPSHAFT_FONT), League Spartan Bold
  // (fonts-league-spartan, DROPSHAFT_DISPLAY_FONT), DejaVu Sans
  // (fonts-dejavu-core).
  static FontSet Game();
};

// The game's faces at the pixel sizes asked for, and textures of the
// strings drawn with them, kept per renderer. Text that is drawn every
// frame (a score, a label) is rendered by SDL_ttf once and then reused.
// A string is drawn in its face when the face has every character of it,
// else in the text face, else in the fallback.
// Main thread only; the renderers it made textures for must outlive it, or
// call ForgetRenderer before destroying one.
class FontCache {
 public:
  ~FontCache();
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;

  // Finds the faces of `set`. A face that cannot be opened while another
  // font can takes the fallback's place (or the other face's), said in one
  // warning line for all that are missing; a variable naming a file that
  // is not a font while the face's usual file is there is one warning line
  // too. When no font at all can be opened, writes exactly one error line
  // (naming where it looked) and returns nullptr; the game then runs
  // without text.
  static std::unique_ptr<FontCache> Open(const FontSet& set = FontSet::Game());
  // Opens the first of `paths` that is a font SDL_ttf can read, as every
  // face; when none is, writes exactly one error line naming them and
  // returns nullptr.
  static std::unique_ptr<FontCache> OpenFirst(const std::vector<std::string>& paths);

  // The file a face is drawn from.
  const std::string& Path(FontFace face = FontFace::Text) const;

  // Takes the font at `path` as the fallback, instead of the one in use (or
  // as the fallback, when there was none): the whole font that arrived
  // after the first screen (a page starts with the glyphs of the game's
  // own texts and fetches the rest later). A cache opened from one file
  // (OpenFirst) replaces that file. Every string is drawn again from the
  // next frame on. False, with one warning line, when it cannot be opened:
  // the fonts in use stay.
  bool Replace(const std::string& path);

  // A texture of `utf8` at `pixelSize` in the colour `rgb` (0xRRGGBB; its
  // alpha is the glyphs' coverage, so fade it with an alpha mod), and its
  // size in pixels; nullptr for empty text or text SDL_ttf cannot render.
  // The colour is in the pixels rather than a colour mod because SDL's
  // software renderer blends a colour-modded texture on a slow path: in the
  // menu that was half of a frame. Captions keep their colours, so each
  // string is rendered about once. The texture belongs to the cache.
  struct TextTexture {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
  };
  TextTexture Get(SDL_Renderer* renderer, std::string_view utf8, int pixelSize, std::uint32_t rgb = 0xFFFFFF,
                  FontFace face = FontFace::Text);
  // Width and height of `utf8` at `pixelSize` without rendering it.
  std::pair<int, int> Measure(std::string_view utf8, int pixelSize, FontFace face = FontFace::Text);
  // The file `utf8` is drawn from in `face` (the face's, or a stand-in's
  // when the face lacks one of its characters).
  const std::string& PathFor(std::string_view utf8, FontFace face);

  // Drops the textures made for `renderer` (before it is destroyed).
  void ForgetRenderer(SDL_Renderer* renderer);
  // How many string textures are cached (tests and benchmarks).
  std::size_t CachedTextures() const { return entries_.size(); }

 private:
  // One font file, read once; every size is opened from its bytes.
  struct File {
    std::string path;
    std::string bytes;
    std::unordered_map<int, TTF_Font*> sizes;
  };
  FontCache() = default;
  static std::unique_ptr<File> Load(const std::string& path);
  static TTF_Font* OpenAt(File& file, int pixelSize);
  TTF_Font* FontAt(int file, int pixelSize);
  // The file to draw `utf8` from in `face`: the first of the face's chain
  // that has every character of it, else the face's own.
  int FileFor(std::string_view utf8, FontFace face);

  struct Key {
    SDL_Renderer* renderer;
    int size;
    std::uint32_t rgb;
    int file;
    std::string text;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const;
  };
  struct Entry {
    Key key;
    TextTexture value;
  };

  std::vector<std::unique_ptr<File>> files_;
  // Per face (Text, Display): the files to try, in order; never empty.
  std::array<std::vector<int>, 2> chains_;
  int fallback_ = -1;  // the file Replace replaces; -1: none yet
  // Most recently used first; the oldest go once the cache is full.
  std::list<Entry> entries_;
  std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> index_;
};

}  // namespace engine
