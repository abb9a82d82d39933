#pragma once
// YProvider: a provider on the server side. Given a client dataset's command text and parameters it
// runs the statement read-only on its query's connection and returns the rows as a data packet.
// A provider that does not accept command texts (AllowCommandText false) runs its query's own
// statement instead, taking the request's parameter values by name.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/data/data_packet.h"
#include "platform/data/params.h"
#include "platform/runtime/app_server.h"
#include "platform/runtime/yquery.h"
#include "platform/sql/connection.h"

namespace runtime {

class YProvider {
public:
    explicit YProvider(std::string name = {}) : Name(std::move(name)) {}

    std::string Name;
    // The query whose connection runs the statements (and whose statement a fixed provider runs);
    // not owned.
    YQuery* DataSet = nullptr;
    // The connection used when DataSet is not set; not owned.
    sql::TConnection* Connection = nullptr;
    bool AllowCommandText = true;

    // Statements run inside a read-only transaction (a savepoint inside an open one) that is rolled
    // back, so nothing they might change is kept. A refused statement raises EDatabaseError with the
    // database's message.
    data::DataPacket GetData(const std::string& commandText, const data::TParams& params);
    data::DataPacket GetData(const ProviderRequest& request) {
        return GetData(request.commandText, request.ToParams());
    }

private:
    sql::TConnection& connection() const;
};

// Runs a query on the connection so that it cannot change the database (see YProvider::GetData).
data::DataPacket QueryReadOnly(sql::TConnection& connection, const std::string& sql,
                               const data::TParams& params);

// Runs one statement as TConnection::QueryBetween does (between the statements of `before` and
// `after`); while statement timing is on, its time is added to the sums. The server's reader runs the
// clients' statements through it, so the sums are the time that those statements take in the
// database: on SQLite the statement alone, on PostgreSQL its round trip, which carries the start and
// end of its transaction. Timing is off by default, and then nothing is timed.
data::DataPacket TimedQuery(sql::TConnection& connection, const std::string& sql, const data::TParams& params,
                            const std::vector<std::string>& before = {}, const std::vector<std::string>& after = {});

struct StatementTimes {
    int64_t statements = 0;
    double seconds = 0;
};
void SetStatementTiming(bool on); // turning it on starts the sums at zero
StatementTimes StatementTiming();

} // namespace runtime

using runtime::YProvider;
