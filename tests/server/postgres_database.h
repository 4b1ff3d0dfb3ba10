#pragma once

#include <string>

namespace servertest {

/// A fresh, empty PostgreSQL database for one test, on the cluster that the PG* environment names
/// (PGHOST, PGPORT, PGUSER, PGPASSWORD, as pg_virtualenv sets them); dropped, with any sessions
/// still on it, when the object goes.
///
///     if (!PostgresDatabase::Wanted()) GTEST_SKIP() << PostgresDatabase::kSkipReason;
///     PostgresDatabase database;
///     PostgresStore store(database.ConnectionString(), 4);
///
/// The connection string is "dbname=<name>" and leaves everything else to the environment, so it
/// works as it is for a starfloe-server started by the test (`--db`), which inherits it.
class PostgresDatabase {
public:
    static constexpr const char* kSkipReason =
        "PostgreSQL tests run when STARFLOE_TEST_POSTGRES=1, e.g. inside "
        "pg_virtualenv -- env STARFLOE_TEST_POSTGRES=1 starfloe_server_tests";

    /// True when STARFLOE_TEST_POSTGRES is set (to anything but ""): then the cluster must answer.
    static bool Wanted();

    /// Creates the database. Throws std::runtime_error, with libpq's reason, when the cluster
    /// cannot be reached or refuses.
    PostgresDatabase();
    ~PostgresDatabase();
    PostgresDatabase(const PostgresDatabase&) = delete;
    PostgresDatabase& operator=(const PostgresDatabase&) = delete;

    const std::string& Name() const { return m_Name; }
    const std::string& ConnectionString() const { return m_ConnectionString; }

    /// Runs SQL on the database from a connection of its own (e.g. to cut the store's sessions).
    /// Throws std::runtime_error when it fails.
    void Execute(const std::string& sql) const;

private:
    std::string m_Name;
    std::string m_ConnectionString;
};

}  // namespace servertest
