/*
 * Gives a test its own PostgreSQL database by sending SQL over short-lived libpq connections, one
 * for each Run. The constructor makes up a name and creates the database, Execute works inside it,
 * and the destructor drops it. Creating and dropping go through the Maintenance connection,
 * because a session cannot drop the database it is connected to.
 */
#include "tests/server/postgres_database.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <stdexcept>

namespace servertest {
namespace {

struct ConnCloser {
    void operator()(PGconn* conn) const { PQfinish(conn); }
};
struct ResultClearer {
    void operator()(PGresult* result) const { PQclear(result); }
};

// libpq ends its messages with a line break, which would trail into the exception text. Null
// becomes an empty string.
std::string OneLine(const char* message) {
    std::string line = message ? message : "";
    while (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
}

void Run(const std::string& conninfo, const std::string& sql) {
    std::unique_ptr<PGconn, ConnCloser> conn(PQconnectdb(conninfo.c_str()));
    // PQconnectdb gives null only when memory runs out; a failed connection is an object with a
    // bad status, which conn still has to free.
    if (!conn || PQstatus(conn.get()) != CONNECTION_OK) {
        throw std::runtime_error("test PostgreSQL cluster unreachable (" + conninfo +
                                 "): " + OneLine(conn ? PQerrorMessage(conn.get()) : "no memory"));
    }
    std::unique_ptr<PGresult, ResultClearer> result(PQexec(conn.get(), sql.c_str()));
    const auto status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        throw std::runtime_error("test PostgreSQL: " + sql + ": " +
                                 OneLine(PQerrorMessage(conn.get())));
    }
}

/// Where CREATE and DROP DATABASE run: the environment's database, else "postgres".
std::string Maintenance() {
    const char* database = std::getenv("PGDATABASE");
    // An empty string lets libpq take PGDATABASE itself.
    return database && *database ? std::string() : std::string("dbname=postgres");
}

}  // namespace

bool PostgresDatabase::Wanted() {
    const char* wanted = std::getenv("STARFLOE_TEST_POSTGRES");
    return wanted && *wanted;
}

PostgresDatabase::PostgresDatabase() {
    // Test processes run side by side; the pid and a counter keep them apart, the random part
    // keeps a reused pid off a database a killed run left behind.
    static std::atomic<unsigned> counter{0};
    const unsigned salt = std::random_device{}() & 0xffffu;
    char name[64];
    std::snprintf(name, sizeof name, "sf_%ld_%u_%04x", static_cast<long>(::getpid()), ++counter,
                  salt);
    m_Name = name;
    m_ConnectionString = "dbname=" + m_Name;
    // template0 allows an encoding and locale that differ from the template's own.
    Run(Maintenance(), "CREATE DATABASE " + m_Name +
                           " ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0");
}

PostgresDatabase::~PostgresDatabase() {
    // An exception that left the destructor would end the test program, so a failed drop is only
    // reported.
    try {
        Run(Maintenance(), "DROP DATABASE IF EXISTS " + m_Name + " WITH (FORCE)");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "could not drop test database %s: %s\n", m_Name.c_str(), error.what());
    }
}

void PostgresDatabase::Execute(const std::string& sql) const {
    Run(m_ConnectionString, sql);
}

}  // namespace servertest
