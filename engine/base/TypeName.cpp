/*
 * Turns compiler-mangled type names into short readable ones: the name is demangled, stripped of
 * template arguments, then cut after its last "::".
 */
#include "engine/base/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace engine {

std::string DemangledTypeName(const char* mangledName) {
  int status = 0;
  // __cxa_demangle allocates its result with malloc, so free must release it.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangledName, nullptr, nullptr, &status),
                                                   std::free);
  if (status != 0 || demangled == nullptr) return mangledName;
  return demangled.get();
}

std::string SimpleTypeName(const char* mangledName) {
  const std::string full = DemangledTypeName(mangledName);
  // Template arguments go first: they may hold "::" of their own.
  std::string outer;
  outer.reserve(full.size());
  int depth = 0;
  for (const char c : full) {
    if (c == '<') {
      ++depth;
    } else if (c == '>') {
      if (depth > 0) --depth;
    } else if (depth == 0) {
      outer.push_back(c);
    }
  }
  // "a::Outer<int>::Inner<b::C>" has become "a::Outer::Inner" here, so the last "::" precedes
  // "Inner".
  const auto last = outer.rfind("::");
  return last == std::string::npos ? outer : outer.substr(last + 2);
}

std::string SimpleTypeName(const std::type_info& type) { return SimpleTypeName(type.name()); }

}  // namespace engine
