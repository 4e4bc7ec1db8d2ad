// A preparer without a thread (the browser's build) makes its clips only when
// asked, one a call, in the order given, skipping what a first play already
// made; one with a thread makes them all itself.
#include "engine/audio/ClipPreparer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::AudioClip;
using engine::AudioClipPtr;
using engine::ClipPreparer;

// Clips that write their names into `made` as they are made.
std::vector<AudioClipPtr> Clips(std::vector<std::string>& made, std::initializer_list<const char*> names) {
  std::vector<AudioClipPtr> clips;
  for (const char* name : names)
    clips.push_back(AudioClip::Deferred(name, 8000, 1, 2, [&made, name = std::string(name)] {
      made.push_back(name);
      return std::vector<float>{0.0f, 0.0f};
    }));
  return clips;
}

TEST(ClipPreparer, WithoutAThreadMakesOneClipACallInOrderSkippingMadeOnes) {
  std::vector<std::string> made;
  auto clips = Clips(made, {"bed", "rhythm", "lead"});
  ClipPreparer preparer(clips, /*background=*/false);
  EXPECT_TRUE(made.empty()) << "nothing is made before it is asked for";

  clips[1]->Render();  // played before its turn
  EXPECT_TRUE(preparer.MakeNext());
  EXPECT_TRUE(preparer.MakeNext());
  EXPECT_FALSE(preparer.MakeNext()) << "the list is done";
  EXPECT_EQ(made, (std::vector<std::string>{"rhythm", "bed", "lead"}));
}

TEST(ClipPreparer, WithAThreadMakesEveryClipAndLeavesNothingToAskFor) {
  if (!ClipPreparer::RunsInBackground()) GTEST_SKIP() << "this build has no threads";
  std::vector<std::string> made;
  auto clips = Clips(made, {"bed", "rhythm"});
  {
    ClipPreparer preparer(clips, /*background=*/true);
    EXPECT_FALSE(preparer.MakeNext());
    for (const auto& clip : clips) clip->Render();  // waits for the thread's rendering if it is under way
  }
  EXPECT_EQ(made.size(), 2u) << "each clip is made once";
}

}  // namespace
