#pragma once
// A fresh database for one test, in each engine the suite runs against:
// SQLite in a temporary folder, and PostgreSQL on the cluster that
// DROPSHAFT_TEST_POSTGRES names (a postgresql:// address; scripts/test
// starts a private one). Without that variable the PostgreSQL cases are
// skipped, saying why.

#include <memory>
#include <string>
#include <vector>

#include "server/store/Store.h"
#include "support/TempFolder.h"

namespace dropshaft::test {

class TestDatabase {
 public:
  explicit TestDatabase(const std::string& engine);
  ~TestDatabase();

  // False when the engine is not available here (the test skips).
  bool Available() const { return available_; }
  const std::string& Engine() const { return engine_; }
  // The server's options that name this database.
  std::vector<std::string> ServerArgs() const;
  std::unique_ptr<server::Store> Open(int connections = 4) const;

  // The engines every store and API test runs against.
  static std::vector<std::string> Engines() { return {"sqlite", "postgresql"}; }

 private:
  std::string engine_;
  bool available_ = false;
  TempFolder folder_;
  std::string address_;  // PostgreSQL: the test's own database
  std::string admin_;    // PostgreSQL: the cluster's maintenance database
  std::string name_;
};

}  // namespace dropshaft::test
