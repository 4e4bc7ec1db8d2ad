/*
 * Turns SIGINT and SIGTERM into one flag: the handler only stores to it, and callers poll it.
 */
#include "app/StopSignal.h"

#include <csignal>

namespace dropshaft {
namespace {

volatile std::sig_atomic_t g_stop = 0;

extern "C" void OnStopSignal(int) { g_stop = 1; }

}  // namespace

void CatchStopSignals() {
  g_stop = 0;
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
}

bool StopSignalled() { return g_stop != 0; }

}  // namespace dropshaft
