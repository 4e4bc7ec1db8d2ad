/*
 * Asks for the bare name of types from namespaces, enclosing types and templates, then does the
 * same from typeid names. SimpleTypeName takes a type or a raw name, while DemangledTypeName keeps
 * the full qualification.
 */
#include "engine/base/TypeName.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace outer::inner {
struct AudioController {};
struct Enclosing {
  struct Nested {};
  template <typename T>
  struct Box {};
};
template <typename K, typename V>
struct Table {};
}  // namespace outer::inner

namespace {
struct InAnonymousNamespace {};
}  // namespace

namespace {

using namespace outer::inner;

TEST(TypeNameTest, SimpleNameDropsNamespacesEnclosingTypesAndTemplateArguments) {
  EXPECT_EQ(engine::SimpleTypeName<AudioController>(), "AudioController");
  EXPECT_EQ(engine::SimpleTypeName<Enclosing::Nested>(), "Nested");
  EXPECT_EQ(engine::SimpleTypeName<Enclosing::Box<Enclosing::Nested>>(), "Box");
  // The arguments contain :: and nested <> themselves, so cutting at the last :: of the full name
  // would give the wrong part.
  EXPECT_EQ((engine::SimpleTypeName<Table<std::string, std::map<int, Enclosing::Nested>>>()), "Table");
  EXPECT_EQ(engine::SimpleTypeName<InAnonymousNamespace>(), "InAnonymousNamespace");
  EXPECT_EQ(engine::SimpleTypeName<int>(), "int");
}

TEST(TypeNameTest, TypeIndexNamesGiveTheSameSimpleName) {
  EXPECT_EQ(engine::SimpleTypeName(typeid(Enclosing::Nested).name()), "Nested");
  EXPECT_EQ(engine::DemangledTypeName(typeid(Enclosing::Nested).name()), "outer::inner::Enclosing::Nested");
}

}  // namespace
