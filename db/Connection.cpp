/*
 * Holds a named connection whose provider exists only while connected. open() builds the provider
 * through the installed factory or, when none is set, through defaultProvider. close() closes
 * every attached query before dropping the provider. Queries register through attachQuery and
 * detachQuery, and close() and the destructor walk a copy of that list so a query may detach
 * itself meanwhile. During form loading the stored Connected flag waits until endLoading().
 */
#include "Connection.h"

#include "DbError.h"
#include "DbaseProvider.h"
#include "Provider.h"
#include "ProviderMessage.h"
#include "Query.h"

#include "base/AsciiCase.h"
#include "dbase/engine/ConnectionString.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace db {

namespace {

std::unique_ptr<Provider> defaultProvider(const std::string& connectionString)
{
    // The Provider key of the connection string, lower-cased, with an absent key read as empty. So
    // "MSDASQL.1", "msdasql" or no key at all pick the dBASE provider, and any other name throws.
    const std::string name = base::lowerAscii(dbase::ConnectionString(connectionString).value("Provider").value_or(""));
    if (name.empty() || name == "msdasql" || name.rfind("msdasql.", 0) == 0)
        return std::make_unique<DbaseProvider>(connectionString);
    throw std::runtime_error("Provider cannot be found. It may not be properly installed.");
}

Connection::ProviderFactory& factory()
{
    // A function-local static, built on first use and shared by every Connection; an empty one
    // means the default provider.
    static Connection::ProviderFactory f;
    return f;
}

} // namespace

struct Connection::Impl {
    std::string name;
    std::string connectionString;
    bool loginPrompt = true;
    bool storedConnected = false;
    bool loading = false;
    std::unique_ptr<Provider> provider;
    std::vector<Query*> queries;
};

Connection::Connection(std::string name) : d(std::make_unique<Impl>())
{
    d->name = std::move(name);
}

Connection::~Connection()
{
    // Queries are closed while the provider still lives, then unbound so none keeps a pointer to
    // this connection.
    close();
    const std::vector<Query*> queries = d->queries;
    for (Query* q : queries)
        q->setConnection(nullptr);
}

const std::string& Connection::name() const { return d->name; }
const std::string& Connection::connectionString() const { return d->connectionString; }

void Connection::setConnectionString(std::string text)
{
    close();
    d->connectionString = std::move(text);
}

void Connection::setLoginPrompt(bool on) { d->loginPrompt = on; }

void Connection::beginLoading() { d->loading = true; }
void Connection::setStoredConnected(bool connected) { d->storedConnected = connected; }

void Connection::endLoading()
{
    d->loading = false;
    if (d->storedConnected)
        open();
}

bool Connection::loading() const { return d->loading; }

void Connection::open()
{
    if (d->provider)
        return;
    // No login dialog is ever shown: the provider gets no user name and no password.
    try {
        const ProviderFactory& f = factory();
        // A factory that returns null is treated like an unknown provider.
        std::unique_ptr<Provider> p = f ? f(d->connectionString) : defaultProvider(d->connectionString);
        if (!p)
            throw std::runtime_error("Provider cannot be found. It may not be properly installed.");
        d->provider = std::move(p);
    } catch (const DbError&) {
        throw;
    } catch (const std::exception& e) {
        throw DbError(providerMessage(e.what()));
    }
}

void Connection::close()
{
    if (!d->provider)
        return;
    const std::vector<Query*> queries = d->queries;
    for (Query* q : queries)
        q->close();
    d->provider.reset();
}

bool Connection::connected() const { return d->provider != nullptr; }

Provider& Connection::provider()
{
    if (!d->provider)
        throw DbError(d->name + ": Connection is closed");
    return *d->provider;
}

void Connection::setProviderFactory(ProviderFactory f)
{
    factory() = std::move(f);
}

void Connection::attachQuery(Query* query)
{
    // Attaching twice keeps one entry, so close() closes each query once.
    if (std::find(d->queries.begin(), d->queries.end(), query) == d->queries.end())
        d->queries.push_back(query);
}

void Connection::detachQuery(Query* query)
{
    d->queries.erase(std::remove(d->queries.begin(), d->queries.end(), query), d->queries.end());
}

} // namespace db
