#pragma once

#include <span>

namespace server {

// One step of a database's schema. Steps are applied in order, each in its
// own transaction together with the row that records it, so a crash leaves
// a database at one step or the next. A step, once landed, is never edited:
// a change is a new step.
struct Migration {
  int version;
  const char* sql;  // one or more statements
};

std::span<const Migration> SqliteMigrations();
std::span<const Migration> PostgresMigrations();

}  // namespace server
