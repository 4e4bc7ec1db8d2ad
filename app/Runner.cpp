/*
 * Steps one session until it stops; a failed start still ends in Finish.
 */
#include "app/Runner.h"

namespace dropshaft {

int Runner::Run() {
  Session session(std::move(options_), std::move(platform_));
  if (session.Start()) {
    while (session.Step()) session.WaitForNextFrame();
  }
  return session.Finish();
}

}  // namespace dropshaft
