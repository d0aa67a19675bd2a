#pragma once

namespace dbase {

class FolderCatalog;
class EngineStatement;

// What the virtual tables of one connection share with the engine: where the tables live, and
// which statement is being stepped (cursors opened meanwhile belong to it).
struct ModuleContext {
    FolderCatalog* catalog = nullptr;
    EngineStatement* stepping = nullptr;
};

} // namespace dbase
