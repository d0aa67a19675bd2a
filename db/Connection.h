#pragma once

#include <memory>
#include <string>

namespace db {

class Provider;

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
    int connectionTimeout() const; // seconds, 15

    // Form loading: endLoading() connects when the stored Connected is on (throws on failure).
    void beginLoading();
    void setStoredConnected(bool connected);
    void endLoading();
    bool loading() const;

    void open();            // connect; throws DbError with the provider's message; no-op when connected
    void close();
    bool connected() const;
    Provider& provider();   // the live provider; only while connected

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace db
