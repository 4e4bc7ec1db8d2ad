/*
 * Polls the service's user name into the button's caption and passes a newly typed name back, so
 * the caption changes only through Update.
 */
#include "game/flow/PlayerNameEntry.h"

#include "engine/application/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Entity.h"
#include "engine/ui/Text.h"
#include "game/clients/Clients.h"

namespace dropshaft {

void PlayerNameEntry::Start() {
  engine::Button* button = nameButton.Get();
  if (button == nullptr) return;
  button->onClick.AddListener([this] { Ask(); });
  Update();
}

void PlayerNameEntry::Update() {
  engine::Button* button = nameButton.Get();
  if (button == nullptr || !Clients::HasGameServices()) return;
  const std::string name = Clients::GameServices().UserName();
  // The name is read every frame, but the caption is looked up and written only when it differs.
  if (name == shown_) return;
  shown_ = name;
  if (auto* caption = button->GetEntity().GetComponentInChildren<engine::Text>())
    caption->text = name.empty() ? "SIGN IN FIRST" : name;
}

void PlayerNameEntry::Ask() {
  if (!Clients::HasGameServices() || Clients::GameServices().UserName().empty()) return;
  GetEngine().App().AskText(title, Clients::GameServices().UserName(), [](std::optional<std::string> typed) {
    // The answer may come after the service has gone, so that is checked again, and no value
    // leaves the name alone.
    if (typed && Clients::HasGameServices()) Clients::GameServices().SetUserName(*typed);
  });
}

}  // namespace dropshaft
