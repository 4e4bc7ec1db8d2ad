#include "toolkit/KLogger.h"

#include "engine/base/TypeName.h"

namespace Velmora {
namespace {
// Function-local so that loggers built by other classes' static
// initialisation never see it unconstructed.
KLogger::Configuration& ActiveConfig() {
  static KLogger::Configuration config = KLogger::DEFAULT_CONFIG;
  return config;
}
}  // namespace

const KLogger::Configuration& KLogger::Config() { return ActiveConfig(); }

void KLogger::SetConfig(const Configuration& config) { ActiveConfig() = config; }

KLogger::KLogger(const std::type_info& type) : _name(engine::SimpleTypeName(type)) {}

KLogger::KLogger(std::string name) : _name(std::move(name)) {}

std::string KLogger::Name() const {
  const Configuration& config = Config();
  if (!config.InsertNamePrefix || _name.empty()) return {};
  if (config.UseRichText) return "<b>[" + _name + "]:</b> ";
  return "[" + _name + "]: ";
}

}  // namespace Velmora
