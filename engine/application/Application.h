#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// Process-wide settings and requests of a running game: quitting, opening a
// link, frame pacing, screen sleep, vibration, sharing and graphics quality
// levels.
class Application {
 public:
  Application();

  // The game asks to end; the host loop stops after the current frame.
  void Quit() { quitRequested_ = true; }
  bool QuitRequested() const { return quitRequested_; }

  // Opens a link with the system's opener (never through a shell). Headless
  // runs and tests only record it. Links that are not http(s) are refused.
  void OpenURL(const std::string& url);
  const std::vector<std::string>& OpenedUrls() const { return openedUrls_; }
  void SetUrlOpener(std::function<bool(const std::string&)> opener) { urlOpener_ = std::move(opener); }

  int TargetFrameRate() const { return targetFrameRate_; }
  void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
  int VSyncCount() const { return vSyncCount_; }
  void SetVSyncCount(int count) { vSyncCount_ = count; }
  // True: the screen never dims or sleeps while the game runs.
  bool NeverSleep() const { return neverSleep_; }
  void SetNeverSleep(bool never);
  void SetNeverSleepHandler(std::function<void(bool)> handler) { neverSleepHandler_ = std::move(handler); }

  // A short buzz the player feels (a phone's vibration, a game
  // controller's rumble), `milliseconds` long; nothing where the platform
  // has none. Headless runs and tests only record it.
  void Vibrate(int milliseconds);
  const std::vector<int>& Vibrations() const { return vibrations_; }
  // `present`, when given, says whether something can buzz right now (a
  // desktop's rumbling controller may come and go); without it a vibrator
  // set is one that can.
  void SetVibrator(std::function<void(int)> vibrator, std::function<bool()> present = {}) {
    vibrator_ = std::move(vibrator);
    vibratorPresent_ = std::move(present);
  }
  // Whether a buzz would be felt: false headless and where the platform
  // has no vibration, so a setting for it need not be offered.
  bool CanVibrate() const { return vibrator_ && (!vibratorPresent_ || vibratorPresent_()); }

  // Offers a text and a link to the platform's share sheet (a browser's Web
  // Share). CanShare says whether there is one; Share is false when there
  // is none or it refused at once.
  bool CanShare() const { return static_cast<bool>(sharer_); }
  bool Share(const std::string& text, const std::string& url);
  void SetSharer(std::function<bool(const std::string&, const std::string&)> sharer) { sharer_ = std::move(sharer); }

  // Graphics quality levels: "Low", "Medium", "High".
  const std::vector<std::string>& QualityNames() const { return qualityNames_; }
  int QualityLevel() const { return qualityLevel_; }
  // Sets the level and tells the renderer at once. Out-of-range indices are
  // clamped to the list, as the level has to name a real configuration.
  void SetQualityLevel(int index, bool applyExpensiveChanges = true);
  void SetQualityHandler(std::function<void(int)> handler) { qualityHandler_ = std::move(handler); }

  // Asks the player for a line of text (a name) with the platform's own
  // entry: `done` gets what was typed, or nothing when the player cancelled,
  // on a later frame. False, and `done` is never called, where the platform
  // has no text entry (headless runs, tests that set none).
  using TextAnswer = std::function<void(std::optional<std::string>)>;
  using TextAsker = std::function<void(const std::string& title, const std::string& current, TextAnswer done)>;
  bool AskText(const std::string& title, const std::string& current, TextAnswer done) {
    if (!textAsker_) return false;
    textAsker_(title, current, std::move(done));
    return true;
  }
  void SetTextAsker(TextAsker asker) { textAsker_ = std::move(asker); }
  bool CanAskText() const { return static_cast<bool>(textAsker_); }

  // Whether the High level draws its glow (lights around the ball and the
  // splashes); on unless the player switches it off. Not stored: it lasts
  // for the process.
  bool Bloom() const { return bloom_; }
  void SetBloom(bool bloom) { bloom_ = bloom; }
  // A desktop development run: keys steer, the log shows rich text.
  bool IsEditor() const { return isEditor_; }
  void SetIsEditor(bool editor) { isEditor_ = editor; }

 private:
  bool quitRequested_ = false;
  std::vector<std::string> openedUrls_;
  std::function<bool(const std::string&)> urlOpener_;
  int targetFrameRate_ = -1;
  int vSyncCount_ = 1;
  bool neverSleep_ = false;
  std::function<void(bool)> neverSleepHandler_;
  std::vector<std::string> qualityNames_{"Low", "Medium", "High"};
  int qualityLevel_ = 2;
  std::function<void(int)> qualityHandler_;
  bool isEditor_ = false;
  TextAsker textAsker_;
  bool bloom_ = true;
  std::vector<int> vibrations_;
  std::function<void(int)> vibrator_;
  std::function<bool()> vibratorPresent_;
  std::function<bool(const std::string&, const std::string&)> sharer_;
};

}  // namespace engine
