#pragma once

#include <functional>
#include <memory>
#include <string>

namespace db {

class Provider;
class Query;

// The database connection: the connection string goes to the provider with an empty user name
// and password; no login dialog.
class Connection {
public:
    explicit Connection(std::string name);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const std::string& name() const;
    const std::string& connectionString() const;
    void setConnectionString(std::string text);
    void setLoginPrompt(bool on);

    // Form loading: endLoading() connects when the stored Connected is on (throws on failure).
    void beginLoading();
    void setStoredConnected(bool connected);
    void endLoading();
    bool loading() const;

    void open();            // connect; throws DbError with the provider's message; no-op when connected
    void close();
    bool connected() const;
    Provider& provider();   // the live provider; only while connected

    // Makes the provider the connection string names (MSDASQL: the dBASE engine). Tests put
    // their own in; an empty factory restores the default. Throws on a failed connect.
    using ProviderFactory = std::function<std::unique_ptr<Provider>(const std::string& connectionString)>;
    static void setProviderFactory(ProviderFactory factory);

private:
    friend class Query;
    void attachQuery(Query* query);
    void detachQuery(Query* query);

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace db
