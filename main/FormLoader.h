#pragma once

#include "FormComponents.h"

#include <QString>

#include <any>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QJsonObject;
class QObject;
class QWidget;

namespace db {
class Connection;
class DataSource;
class Query;
} // namespace db

namespace report {
class PreviewShower;
class TfrDBDataSet;
} // namespace report

namespace window {

// Builds a window's components from its stored description and owns them: reads them in the
// order the description holds them, each created with its stored settings; resolves the
// references by which they name each other (a component may name one read after it); binds the
// controls' events to the window's handlers by name; runs each component's end of loading; and
// frees them in the reverse order of their creation. Components are found by their names.
class FormLoader {
public:
    using Handler = std::function<void(QObject* sender)>;
    using Handlers = std::map<QString, Handler>;

    // `form` is the window (its own settings, the parent of its report); `shower` shows the
    // reports' prepared pages.
    FormLoader(QWidget& form, report::PreviewShower* shower);
    ~FormLoader(); // frees what is still there
    FormLoader(const FormLoader&) = delete;
    FormLoader& operator=(const FormLoader&) = delete;

    // Reads the description, resolves its references (the grids among `controls` name their
    // data sources) and binds the window's and its buttons' events to `handlers`. Throws when
    // the description cannot be read or names what is not there; what was created goes first.
    void load(const QString& path, QWidget& controls, const Handlers& handlers);
    // Every component's end of loading, in reading order, each run through `step`.
    void endLoading(const std::function<void(const std::function<void()>&)>& step);
    // Frees the components in the reverse order of their creation.
    void free();

    // The window's create handler, if the description names one.
    const Handler& onCreate() const { return onCreate_; }

    // The component of that name and class, or nullptr.
    template <class T>
    T* find(std::string_view name) const
    {
        const auto found = components_.find(name);
        if (found == components_.end())
            return nullptr;
        T* const* component = std::any_cast<T*>(&found->second);
        return component ? *component : nullptr;
    }
    // The same without regard to letter case, as the report looks its components up.
    template <class T>
    T* findNoCase(std::string_view name) const
    {
        for (const auto& [key, component] : components_)
            if (T* const* typed = std::any_cast<T*>(&component); typed && sameNoCase(key, name))
                return *typed;
        return nullptr;
    }
    // The components as the report finds them.
    const report::ComponentLookup& components() const { return lookup_; }

private:
    template <class T>
    std::vector<T*> all() const
    {
        std::vector<T*> found;
        for (const auto& [name, component] : components_)
            if (T* const* typed = std::any_cast<T*>(&component))
                found.push_back(*typed);
        return found;
    }
    static bool sameNoCase(std::string_view a, std::string_view b);
    std::runtime_error error(const QString& what) const; // the description cannot be read
    template <class T, std::size_t N>
    T choice(const QJsonObject& object, const char* key, const std::pair<const char*, T> (&values)[N]) const;
    template <class T>
    T* named(const std::string& name) const; // throws when there is none

    void read(const QString& path);
    void readConnection(const std::string& name, const QJsonObject& object);
    void readDataSource(const std::string& name, const QJsonObject& object);
    void readQuery(const std::string& name, const QJsonObject& object);
    void readReportDataSet(const std::string& name, const QJsonObject& object);
    void readReport(const std::string& name, const QJsonObject& object);
    void readSkin(const std::string& name, const QJsonObject& object);
    // A component kind's reader: creates the component named `name` from its stored settings.
    using Reader = void (FormLoader::*)(const std::string& name, const QJsonObject& object);
    static const std::pair<const char*, Reader> readers_[];
    void resolveReferences();
    void bindEvents(const Handlers& handlers);

    QWidget& form_;
    QWidget* controls_ = nullptr;
    report::PreviewShower* shower_;
    QString path_;
    std::map<std::string, std::any, std::less<>> components_;
    std::vector<std::function<void()>> frees_;     // in creation order; run backwards
    std::vector<std::function<void()>> loadSteps_; // end of loading, in reading order
    std::vector<std::function<void()>> references_; // resolved once everything is read
    Handler onCreate_;
    FormComponents lookup_{*this};
};

} // namespace window
