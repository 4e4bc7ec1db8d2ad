#include "game/flow/DownloadButton.h"

#include "engine/application/Application.h"
#include "engine/core/Engine.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/flow/StoreLink.h"

namespace dropshaft {

bool DownloadButton::WasShown() { return engine::PlayerPrefs::GetInt(DownloadPanelConfig, 0) == 1; }

void DownloadButton::SetWasShown(bool shown) {
  engine::PlayerPrefs::SetInt(DownloadPanelConfig, shown ? 1 : 0);
  engine::PlayerPrefs::Flush();
}

void DownloadButton::Start() {
  if (engine::Entity* p = panel.Get()) p->SetActive(!WasShown());
  // Stored before anything else can happen, so a game closed at once does
  // not show the panel again.
  SetWasShown(true);
  if (engine::Button* button = dunmereDownloadButton.Get())
    button->onClick.AddListener([this] { GetEngine().App().OpenURL(StoreLink::Url()); });
}

}  // namespace dropshaft
