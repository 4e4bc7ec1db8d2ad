#pragma once

#include <string>
#include <typeinfo>

namespace engine {

// The class name alone, without namespaces, enclosing classes or template
// arguments: "AudioController" for dropshaft::AudioController.
std::string SimpleTypeName(const std::type_info& type);

template <typename T>
std::string SimpleTypeName() {
  return SimpleTypeName(typeid(T));
}

}  // namespace engine
