/*
 * Runs the schema's statements on one connection inside one transaction; on failure it rolls back
 * and rethrows, so no half-made schema remains.
 */
#include "platform/sql/connection.h"
#include "server/schema.h"

namespace server {

void CreateSchema(sql::TConnection& connection) {
    const Dialect dialect = DialectOfDriver(connection.DriverName());
    connection.StartTransaction();
    try {
        for (const auto& statement : SchemaStatements(dialect))
            connection.ExecSQL(statement);
        connection.Commit();
    } catch (...) {
        connection.Rollback();
        throw;
    }
}

} // namespace server
