/*
 * Makes and removes the database behind a test. For SQLite, ServerArgs and Open just name the same
 * path in the temporary folder. For PostgreSQL the constructor creates a randomly named database
 * through the cluster's "postgres" database and becomes available only when that worked; the
 * destructor drops it the same way.
 */
#include "TestDatabase.h"

#include <libpq-fe.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "server/core/Secrets.h"

namespace dropshaft::test {
namespace {

bool Exec(const std::string& address, const std::string& sql) {
  PGconn* c = PQconnectdb(address.c_str());
  bool ok = PQstatus(c) == CONNECTION_OK;
  if (ok) {
    PGresult* r = PQexec(c, sql.c_str());
    // Only statements that return no rows pass: a SELECT would end in PGRES_TUPLES_OK and count as
    // a failure.
    ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok) ADD_FAILURE() << PQerrorMessage(c);
    PQclear(r);
  } else {
    ADD_FAILURE() << "PostgreSQL at DROPSHAFT_TEST_POSTGRES: " << PQerrorMessage(c);
  }
  // libpq needs this after a failed connection too, since the connection object is allocated all
  // the same.
  PQfinish(c);
  return ok;
}

// postgresql://host:port/db?x → the same address with another database.
std::string WithDatabase(const std::string& address, const std::string& name) {
  const auto scheme = address.find("://");
  const auto slash = address.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  const auto query = address.find('?');
  std::string base = slash == std::string::npos ? address.substr(0, query) : address.substr(0, slash);
  std::string rest = query == std::string::npos ? "" : address.substr(query);
  return base + "/" + name + rest;
}

}  // namespace

TestDatabase::TestDatabase(const std::string& engine) : engine_(engine) {
  if (engine == "sqlite") {
    available_ = true;
    return;
  }
  const char* cluster = std::getenv("DROPSHAFT_TEST_POSTGRES");
  if (!cluster || !*cluster) return;
  admin_ = WithDatabase(cluster, "postgres");
  std::string id = server::Secrets::Hex(server::Secrets::RandomBytes(6));
  name_ = "dropshaft_test_" + id;
  if (!Exec(admin_, "CREATE DATABASE " + name_)) return;
  address_ = WithDatabase(cluster, name_);
  available_ = true;
}

TestDatabase::~TestDatabase() {
  // FORCE ends connections that are still open, which would otherwise make the drop fail.
  if (!name_.empty() && available_) Exec(admin_, "DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
}

std::vector<std::string> TestDatabase::ServerArgs() const {
  if (engine_ == "sqlite") return {"--data", (folder_ / "data").string()};
  return {"--database", address_};
}

std::unique_ptr<server::Store> TestDatabase::Open(int connections) const {
  if (engine_ == "sqlite") return server::OpenSqliteStore((folder_ / "data").string(), connections);
  return server::OpenPostgresStore(address_, connections);
}

}  // namespace dropshaft::test
