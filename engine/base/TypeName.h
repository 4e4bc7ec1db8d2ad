#pragma once

#include <string>
#include <typeinfo>

namespace engine {

// Class names for log lines: the demangled name without namespaces,
// enclosing types or template arguments, so "a::Outer<int>::Inner<b::C>"
// reads "Inner". Any thread.
std::string SimpleTypeName(const std::type_info& type);
// `mangledName` as std::type_info::name() gives it.
std::string SimpleTypeName(const char* mangledName);
// The demangled name as the compiler spells it (the mangled name when the
// runtime cannot demangle it).
std::string DemangledTypeName(const char* mangledName);

template <typename T>
std::string SimpleTypeName() {
  return SimpleTypeName(typeid(T));
}

}  // namespace engine
