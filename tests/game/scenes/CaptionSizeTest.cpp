#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Entity.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/scenes/GameUi.h"
#include "game/scenes/MenuScene.h"
#include "game/widgets/UiKit.h"
#include "game/flow/FlowTestKit.h"

namespace {

// Every caption under `id`, shown or hidden (a panel not yet opened counts).
void CollectTexts(engine::Engine& engine, engine::EntityId id, std::vector<const engine::Text*>& out) {
  const engine::Entity* e = engine.Find(id);
  if (e == nullptr) return;
  if (const auto* text = e->GetComponent<engine::Text>()) out.push_back(text);
  for (engine::EntityId child : e->GetTransform().Children()) CollectTexts(engine, child, out);
}

// The menu (its settings panel, quit question and run choices included) and
// the game's UI (HUD, hint, pause panel, continue offer, toast) as the game
// builds them: no caption is smaller than the game's least size, so none is
// under 12 CSS pixels on a phone 360 pixels wide.
TEST(CaptionSize, NoCaptionOfAnyScreenIsSmallerThanTheLeast) {
  struct Screen {
    const char* name;
    void (*build)(engine::Engine&);
  };
  const Screen screens[] = {{"menu", dropshaft::scenes::BuildMenuScene}, {"game", dropshaft::scenes::BuildGameUi}};
  for (const Screen& screen : screens) {
    SCOPED_TRACE(screen.name);
    flow_test::FlowEnvironment env({.screenWidth = 360, .screenHeight = 640});
    screen.build(env.Engine());

    std::vector<const engine::Text*> texts;
    for (const engine::Canvas* canvas : env.Engine().FindObjectsOfType<engine::Canvas>())
      CollectTexts(env.Engine(), canvas->GetEntity().Id(), texts);
    EXPECT_GT(texts.size(), 10u) << "the walk found the captions";
    for (const engine::Text* t : texts)
      EXPECT_GE(t->fontSize, dropshaft::kSmallestCaption) << t->GetEntity().Name() << " \"" << t->text << "\"";
  }
}

}  // namespace
